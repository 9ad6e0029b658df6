#pragma once
// Windows only: the module's UTF-8 names as the system's UTF-16 and back,
// and the system's error codes as errno values.

#include <string>
#include <string_view>

namespace platform::files {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
int errnoFromWindows(unsigned long error);

}  // namespace platform::files
