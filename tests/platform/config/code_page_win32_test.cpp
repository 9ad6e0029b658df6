// Text in the system's character set on Windows: the ANSI code page
// (Windows-1252 on the plant's Portuguese desktops), whatever the C
// library's locale says, both ways.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/config/code_page.h"
#include "tests/support/scoped_locale.h"

namespace {

TEST(CodePage, TheAnsiCodePageBothWays) {
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page is " << GetACP() << ", not Windows-1252";
    const testsupport::ScopedCharacterSet plain("C");  // not what decides on Windows
    EXPECT_EQ(platform::config::systemCodePage(), "CP1252");
    struct Case {
        const char* what;
        std::string system, utf8;
    };
    const Case cases[] = {
        {"Latin-1 letters", "Relat\xF3rio Pr\xE9 Embarque \xA0\xFF", "Relatório Pré Embarque \u00A0\u00FF"},
        {"the page's own signs",
         "\x80 \x93"
         "a"
         "\x94 \x96 \x9C",
         "€ “a” – œ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::config::systemToUtf8(c.system), c.utf8) << c.what;
        EXPECT_EQ(platform::config::utf8ToSystem(c.utf8), c.system) << c.what;
    }
    // The five bytes the page leaves undefined read as Windows itself (and a
    // Delphi host) reads them, as the control characters of their numbers.
    EXPECT_EQ(platform::config::systemToUtf8("a\x81\x8D\x8F\x90\x9Dz"), "a\u0081\u008D\u008F\u0090\u009Dz");
    // A character the page lacks is a question mark, never a look-alike; so
    // is a malformed byte.
    EXPECT_EQ(platform::config::utf8ToSystem("ā \xF0\x9F\x90\x84 a\xC3"), "? ? a?");
}

}  // namespace
