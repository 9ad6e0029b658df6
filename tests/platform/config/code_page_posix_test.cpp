// Text in the system's character set where the process locale names it (POSIX
// systems), read into the module's UTF-8.

#include <gtest/gtest.h>

#include "platform/config/code_page.h"
#include "platform/data/utf8.h"
#include "tests/support/ill_formed_utf8.h"
#include "tests/support/scoped_locale.h"

TEST(CodePage, UnderAUtf8LocaleIllFormedBytesReadAsEveryLayerReadsThem) {
    testsupport::ScopedCharacterSet utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    ASSERT_EQ(platform::config::systemCodePage(), "UTF-8");
    for (const auto& c : testsupport::kUtf8Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(platform::config::systemToUtf8(c.bytes), platform::data::encodeUtf8(c.characters));
    }
}

TEST(CodePage, UnderLatin1EveryByteIsALetter) {
    testsupport::ScopedCharacterSet ascii("C");
    ASSERT_TRUE(ascii.ok());
    EXPECT_EQ(platform::config::systemToUtf8("caf\xE9!"), "caf\u00E9!");
    EXPECT_EQ(platform::config::utf8ToSystem("caf\u00E9!"), "caf\xE9!");
}
