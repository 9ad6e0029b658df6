#include "platform/config/installation.h"

#include "platform/files/win32_text.h"

#include <shlobj.h>
#include <windows.h>

namespace platform::config {

namespace {

// The machine's folder for programs' shared data (C:\ProgramData), as the
// environment names it (so that a test may move it), else as the shell does.
std::string programData() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ProgramData", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return files::narrow(std::wstring_view(buffer, n));
    PWSTR known = nullptr;
    std::string folder;
    if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &known) == S_OK) folder = files::narrow(known);
    CoTaskMemFree(known);
    return folder.empty() ? std::string("C:\\ProgramData") : folder;
}

}  // namespace

std::string systemSettingsPath() { return programData() + "\\R213\\r213.ini"; }

std::vector<std::string> logFallbackFolders() { return {programData() + "\\R213\\LogPDV"}; }

}  // namespace platform::config
