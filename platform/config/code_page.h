#pragma once
// The system's 8-bit character set: the one the process locale names (UTF-8
// on a current Linux desktop). When the locale names none (the C locale's
// plain ASCII) or one the C library cannot convert, Latin-1, which takes
// every byte.

#include <string>
#include <string_view>

namespace platform::config {

// The character set's name as the C library gives it ("UTF-8", "ISO-8859-1").
std::string systemCodePage();

// 8-bit text of the system's character set to UTF-8; a byte that is no
// character of it becomes U+FFFD.
std::string systemToUtf8(std::string_view text);

// UTF-8 to the system's character set; a character it lacks, and a
// malformed byte, become '?'.
std::string utf8ToSystem(std::string_view utf8);

}  // namespace platform::config
