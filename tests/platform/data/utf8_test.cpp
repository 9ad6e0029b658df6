// One UTF-8 reader for the whole module: the same bytes read the same.

#include <gtest/gtest.h>

#include "platform/data/utf8.h"
#include "tests/support/ill_formed_utf8.h"

using namespace platform::data;

TEST(Utf8, IllFormedSequencesReadAsOneReplacementPerMaximalSubpart) {
    for (const auto& c : testsupport::kUtf8Cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decodeUtf8(c.bytes), c.characters);
        EXPECT_EQ(utf8CharacterCount(c.bytes), c.characters.size());
        EXPECT_EQ(encodeUtf8(decodeUtf8(c.bytes)), encodeUtf8(c.characters)) << "well-formed after one pass";
    }
}

TEST(Utf8, LatinLettersChangeCaseButNotTheSigns) {
    EXPECT_EQ(upperLatin1(U'\u00E7'), U'\u00C7');
    EXPECT_EQ(lowerLatin1(U'\u00C3'), U'\u00E3');
    EXPECT_EQ(upperLatin1(U'\u00F7'), U'\u00F7');  // division sign
    EXPECT_EQ(lowerLatin1(U'\u00D7'), U'\u00D7');  // multiplication sign
    EXPECT_EQ(upperLatin1(U'\u00FF'), U'\u00FF');  // its capital lies outside Latin-1
    EXPECT_EQ(upperLatin1(kReplacementCharacter), kReplacementCharacter);
}
