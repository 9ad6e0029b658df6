/*
 * Turns UTF-8 bytes into code points and back. One decoder reads a single character and reports
 * how many bytes it took; the whole-string decoder and the character counter both step by that
 * length, so they agree on damaged input too. Encoding goes the other way, appending one code
 * point at a time.
 */
#include "platform/data/utf8.h"

namespace platform::data {

namespace {

bool isContinuation(unsigned char b, unsigned char low = 0x80, unsigned char high = 0xBF) { return b >= low && b <= high; }

}  // namespace

Utf8Char decodeUtf8At(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) return {lead, 1};
    std::size_t length;
    char32_t cp;
    // The second byte's range is narrower after some leads: that is what
    // rules out overlong forms, surrogates and code points past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {kReplacementCharacter, 1};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size()) return {kReplacementCharacter, k};
        const auto b = static_cast<unsigned char>(s[i + k]);
        // The byte that broke the sequence is left out of the length, so the next call reads it
        // afresh: E2 41 gives U+FFFD and then 'A'.
        if (k == 1 ? !isContinuation(b, low, high) : !isContinuation(b)) return {kReplacementCharacter, k};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, length};
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so this is enough room for any input.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Utf8Char c = decodeUtf8At(s, i);
        out.push_back(c.codePoint);
        i += c.length;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s) appendUtf8(out, cp);
    return out;
}

std::size_t utf8CharacterCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += decodeUtf8At(s, i).length) ++n;
    return n;
}

// The lead byte takes the top bits and each later byte six more: U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t upperLatin1(char32_t c) {
    // 0xF7 is the division sign, not a letter. U+00FF stays as it is, since its capital lies
    // outside Latin-1.
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

char32_t lowerLatin1(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}

}  // namespace platform::data
