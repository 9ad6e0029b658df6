// The event log on Windows is in the ANSI code page (Windows-1252 on the
// plant's Portuguese desktops), whatever the C library's locale says.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/src/session/event_log_folder.h"

namespace {

TEST_F(EventLog, WrittenInTheAnsiCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not Windows-1252";
    log("Relatório “pré” € 5 \xF0\x9F\x90\x84", "", oct9);
    EXPECT_EQ(readBytes(logDir / "Notificacoes_241009.txt"), "09/10/2024 14:05:07 - Relat\xF3rio \x93pr\xE9\x94 \x80 5 ?\r\n");
}

}  // namespace
