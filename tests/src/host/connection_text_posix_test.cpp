// The connection text where the host's character set is the process
// locale's (POSIX systems; on Windows it is the ANSI code page).
#include "src/host/connection_text.h"

#include <gtest/gtest.h>

#include "tests/support/scoped_locale.h"

using host::ConnectionText;

namespace {

// The text is in the process locale's character set.
TEST(ConnectionText, ReadInTheLocalesCharacterSet) {
    struct Case {
        const char* locale;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"C.UTF-8", "SERVER NAME=/home/jos\xC3\xA9/planta \xE2\x82\xAC.db", "/home/jos\xC3\xA9/planta \xE2\x82\xAC.db"},
        {"C.UTF-8",
         "SERVER NAME=a\xE9"
         "b",
         "a\xEF\xBF\xBD"
         "b"},  // not UTF-8: the byte is replaced, not guessed
        {"C", "SERVER NAME=/home/jos\xE9", "/home/jos\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const testsupport::ScopedCharacterSet locale(c.locale);
        ASSERT_TRUE(locale.ok()) << c.locale;
        EXPECT_EQ(ConnectionText::parse(c.text).value("SERVER NAME"), c.expected) << c.locale << " " << c.text;
    }
}

}  // namespace
