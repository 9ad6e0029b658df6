#pragma once
// UTF-8 writing shared by the layers that turn code points back into text.

#include <string>

namespace platform::data {

// Appends one code point (at most U+10FFFF) as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace platform::data
