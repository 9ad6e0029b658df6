// The connection text from a Windows host is in the ANSI code page
// (Windows-1252 on the plant's Portuguese desktops), whatever the C
// library's locale says.
#include "src/host/connection_text.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/support/scoped_locale.h"

using host::ConnectionText;

namespace {

TEST(ConnectionText, ReadInTheAnsiCodePage) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not Windows-1252";
    const testsupport::ScopedCharacterSet plain("C");  // not what decides on Windows
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"SERVER NAME=C:\\Usu\xE1rios\\Jos\xE9\\planta \x80.db", "C:\\Usu\xC3\xA1rios\\Jos\xC3\xA9\\planta \xE2\x82\xAC.db"},
        {"SERVER NAME=\x93"
         "a"
         "\x94 \x96 \x9C",
         "\xE2\x80\x9C"
         "a"
         "\xE2\x80\x9D \xE2\x80\x93 \xC5\x93"},  // the page's own letters
        {"SERVER NAME=a\x81z", "a\u0081z"},      // undefined in the page: as Windows (and the host) reads it
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectionText::parse(c.text).value("SERVER NAME"), c.expected) << c.text;
}

}  // namespace
