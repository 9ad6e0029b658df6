/*
 * Parses texts made of name=value lines and checks the value found for a name and the list of
 * lines kept. Values are compared as UTF-8, whatever character set the text came in, so the table
 * test first fixes the process locale.
 */
#include "src/host/connection_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/scoped_locale.h"

using host::ConnectionText;

namespace {

TEST(ConnectionText, Values) {
    // A locale without a character set of its own: the text is Latin-1.
    const testsupport::ScopedCharacterSet plain("C");
    // Under a UTF-8 locale a lone byte such as \xE7 would not be read as a letter, and the Latin-1
    // rows would fail for the wrong reason.
    ASSERT_TRUE(plain.ok());
    struct Case {
        const char* what;
        const char* text;
        const char* name;
        const char* expected;
    };
    // The first matching line decides even when its value is empty, so the row with a later 3
    // still gives an empty string, the same as an absent name. The signs \xD7 and \xF7 lie 0x20
    // apart like a pair of upper and lower case letters, but must not match each other.
    const Case cases[] = {
        {"upper case", "SERVER NAME=plant\r\nUSER NAME=expedicao", "SERVER NAME", "plant"},
        {"lower-case names in the text", "server name=plant\r\nuser name=expedicao", "SERVER NAME", "plant"},
        {"lower-case name asked", "SERVER NAME=plant", "server name", "plant"},
        {"space before =", "SERVER NAME =plant", "SERVER NAME", ""},
        {"space before = makes its own name", "SERVER NAME =plant", "SERVER NAME ", "plant"},
        {"space after = stays in the value", "PASSWORD= s3 ", "PASSWORD", " s3 "},
        {"further = stay in the value", "PASSWORD=a=b==", "PASSWORD", "a=b=="},
        {"first line wins", "USER NAME=first\nUSER NAME=second", "USER NAME", "first"},
        {"first line wins across case", "user name=first\nUSER NAME=second", "USER NAME", "first"},
        {"LF", "A=1\nDEFAULT COMPANY=7\nB=2", "DEFAULT COMPANY", "7"},
        {"CR", "A=1\rDEFAULT COMPANY=7\rB=2", "DEFAULT COMPANY", "7"},
        {"CR LF", "A=1\r\nDEFAULT COMPANY=7\r\nB=2", "DEFAULT COMPANY", "7"},
        {"LF CR is two breaks", "A=1\n\rDEFAULT COMPANY=7", "DEFAULT COMPANY", "7"},
        {"CR LF does not leak a CR into the value", "DEFAULT COMPANY=7\r\n", "DEFAULT COMPANY", "7"},
        {"lone CR at the end", "DEFAULT COMPANY=7\r", "DEFAULT COMPANY", "7"},
        {"lines without = ignored", "SERVER NAME\nplant\nSERVER NAME=db", "SERVER NAME", "db"},
        {"empty value", "DEFAULT COMPANY=\nDEFAULT COMPANY=3", "DEFAULT COMPANY", ""},
        {"absent name", "SERVER NAME=plant", "DEFAULT COMPANY", ""},
        {"empty text", "", "SERVER NAME", ""},
        {"Latin-1 value", "PASSWORD=a\xE7\xE3o\xA0!", "PASSWORD", "a\xC3\xA7\xC3\xA3o\xC2\xA0!"},
        {"Latin-1 name, other case", "SENHA_\xC7\xC3O=x", "senha_\xC3\xA7\xC3\xA3o", "x"},
        {"signs are not letters: \xC3\xB7 is not \xC3\x97", "A\xD7=x", "a\xC3\xB7", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectionText::parse(c.text).value(c.name), c.expected) << c.what;
}

// Mixes all three line breaks. A line starting with = is kept under an empty name, lines without =
// are dropped, and names and values keep their case and blanks.
TEST(ConnectionText, LinesInOrder) {
    const ConnectionText t = ConnectionText::parse("=lead\r\nno equals\n\nA=1\rb= 2 ");
    const std::vector<std::pair<std::string, std::string>> expected = {{"", "lead"}, {"A", "1"}, {"b", " 2 "}};
    EXPECT_EQ(t.lines(), expected);
    // A null pointer is accepted and gives no lines.
    EXPECT_TRUE(ConnectionText::parse(nullptr).lines().empty());
}

}  // namespace
