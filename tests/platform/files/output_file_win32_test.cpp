// Outputs on Windows: a file another program holds open (a clerk's
// spreadsheet open in Excel, a PDF in a viewer that locks it) cannot be
// replaced; the write fails saying so and the old file stays whole.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/files/output_file.h"
#include "platform/files/win32_text.h"
#include "tests/platform/files/output_folder.h"

namespace {

using platform::files::OutputError;
using platform::files::OutputFile;

TEST_F(Output, AFileAnotherProgramHoldsOpenFailsClearlyAndStaysWhole) {
    const struct {
        const char* holder;
        DWORD access, share;
    } holders[] = {
        {"a spreadsheet that shares nothing", GENERIC_READ | GENERIC_WRITE, 0},
        {"a viewer that lets others read only", GENERIC_READ, FILE_SHARE_READ},
    };
    for (const auto& h : holders) {
        SCOPED_TRACE(h.holder);
        write("dia.csv", "Linha;Peso\r\nRegistro;1,000\r\n");
        const HANDLE held = CreateFileW(platform::files::widen(path("dia.csv")).c_str(), h.access, h.share, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        try {
            OutputFile out(path("dia.csv"));
            out.write("Linha;Peso\r\nRegistro;2,000\r\n", 28);
            out.commit();
            ADD_FAILURE() << "replaced while held open";
        } catch (const OutputError& e) {
            EXPECT_NE(std::string(e.what()).find("Cannot replace the file " + path("dia.csv") +
                                                 ": it is open in another program; close it there and try again"),
                      std::string::npos)
                << e.what();
        }
        CloseHandle(held);
        EXPECT_EQ(read("dia.csv"), "Linha;Peso\r\nRegistro;1,000\r\n");
        EXPECT_EQ(names(), std::vector<std::string>{"dia.csv"}) << "no partial file left";
    }
    // Closed in the other program, the same write goes through.
    OutputFile out(path("dia.csv"));
    out.write("Linha;Peso\r\n", 12);
    out.commit();
    EXPECT_EQ(read("dia.csv"), "Linha;Peso\r\n");
}

}  // namespace
