#pragma once
// UTF-8, read and written the same way by every layer: the local filter, the
// ODBC driver, the code-page conversions, the connection text and the
// embedded server. Bytes that are not well-formed UTF-8 read as U+FFFD, one
// for each maximal subpart of an ill-formed sequence (the Unicode Standard's
// recommended practice, which browsers and most decoders follow): a stray
// continuation byte, a lead byte that can never start a sequence (C0, C1,
// F5-FF), an overlong form, a surrogate or a code point past U+10FFFF each
// give one U+FFFD per byte that could not continue; a sequence cut short
// gives one U+FFFD for what was there.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::data {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

struct Utf8Char {
    char32_t codePoint;
    std::size_t length;  // bytes read, at least 1
};

// The character that starts at s[i]; i must be below s.size().
Utf8Char decodeUtf8At(std::string_view s, std::size_t i);

std::u32string decodeUtf8(std::string_view s);
std::string encodeUtf8(std::u32string_view s);
// Characters, as decodeUtf8 counts them.
std::size_t utf8CharacterCount(std::string_view s);

// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Letter case without a locale: ASCII and the Latin-1 letters (U+00C0 to
// U+00FE but the multiplication and division signs), which covers Portuguese.
char32_t upperLatin1(char32_t c);
char32_t lowerLatin1(char32_t c);

}  // namespace platform::data
