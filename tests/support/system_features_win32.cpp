/*
 * Gives the Windows side of the feature questions: fixed answers where the tests must leave a case
 * out, and wide-character system calls for links and the program's path. Names come in as UTF-8
 * and pass through wide() first.
 */
#include "tests/support/system_features.h"

#include <windows.h>

#include <cstdlib>
#include <iterator>
#include <string>

namespace testsupport {

namespace {

// The first call measures and the second converts. Empty or unconvertible text gives an empty
// string.
std::wstring wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    for (auto& c : w)
        if (c == L'/') c = L'\\';  // a link's target is taken as written
    return w;
}

}  // namespace

bool makeFifo(const std::string&) { return false; }

bool makeSymbolicLink(const std::string& target, const std::string& link) {
    // Windows keeps file links and folder links apart, so the kind must be known beforehand. A
    // target that does not exist gets a file link.
    const DWORD targetAttributes = GetFileAttributesW(wide(target).c_str());
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (targetAttributes != INVALID_FILE_ATTRIBUTES && (targetAttributes & FILE_ATTRIBUTE_DIRECTORY))
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(), flags)) return false;
    // Success is believed only once a reparse point is found at the name.
    const DWORD made = GetFileAttributesW(wide(link).c_str());
    return made != INVALID_FILE_ATTRIBUTES && (made & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool isSymbolicLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool hasModeBits() { return false; }
unsigned modeOf(const std::string&) { return 0; }
bool ignoresPermissions() { return false; }
std::string programName() { return __argv && __argv[0] ? __argv[0] : ""; }

std::string runningProgram() {
    wchar_t buffer[32768];
    // The returned length excludes the terminating null, so the UTF-8 text below carries none
    // either.
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    std::string utf8(size_t(WideCharToMultiByte(CP_UTF8, 0, buffer, int(n), nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, int(n), utf8.data(), int(utf8.size()), nullptr, nullptr);
    return utf8;
}

const char* brazilianLocale() { return "Portuguese_Brazil.1252"; }
bool offscreenHasFonts() { return false; }
bool canFork() { return false; }
int runForked(const std::function<int()>&) { return -1; }

}  // namespace testsupport
