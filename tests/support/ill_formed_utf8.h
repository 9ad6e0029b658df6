#pragma once
// Byte strings every reader of UTF-8 in the module must read alike, with the
// characters they read as: U+FFFD for each maximal subpart of an ill-formed
// sequence (what browsers and Python's "replace" give too).

#include <string>

namespace testsupport {

struct Utf8Case {
    const char* what;
    std::string bytes;
    std::u32string characters;
};

inline const Utf8Case kUtf8Cases[] = {
    {"stray continuation byte", "\x80", U"\uFFFD"},
    {"C0 never leads (overlong ASCII)", "\xC0\x80", U"\uFFFD\uFFFD"},
    {"C1 never leads", "\xC1\xBF", U"\uFFFD\uFFFD"},
    {"overlong three-byte form", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"F5 never leads", "\xF5\x80", U"\uFFFD\uFFFD"},
    {"cut short at the end", "\xE2\x82", U"\uFFFD"},
    {"cut short before ASCII",
     "\xE2\x82"
     "A",
     U"\uFFFDA"},
    {"four-byte form cut short", "\xF0\x9F\x98", U"\uFFFD"},
    {"FF amid ASCII",
     "a\xFF"
     "b",
     U"a\uFFFDb"},
    {"a Latin-1 byte", "caf\xE9!", U"caf\uFFFD!"},
    {"well-formed Portuguese", "a\xC3\xA7\xC3\xA3o", U"a\u00E7\u00E3o"},
    {"well-formed four-byte form", "\xF0\x9F\x98\x80", U"\U0001F600"},
};

}  // namespace testsupport
