// Windows only, run under wine by ctest: the settings file's ACL rules read
// from real files (wine keeps an ACL as the file's mode bits: the owner's
// and Everyone's entries), the system's settings place and the event log's
// fallback in %ProgramData%.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/config/installation.h"
#include "platform/config/settings.h"
#include "src/session/event_log.h"

namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder() {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        path_ =
            fs::path(base) / ("r213_windows_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64()));
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The running user's SID, as SDDL writes it.
std::wstring userSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    LPWSTR text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
    std::wstring sid = text ? text : L"";
    LocalFree(text);
    return sid;
}

// Makes the file anew with the ACL in SDDL, "ME" standing for this user.
// `widen`: set it again on the file as it is, for rights a new file cannot
// get (under wine a new file's rights pass through the umask).
void makeWithAcl(const fs::path& file, std::wstring sddl, const std::string& text, bool widen) {
    for (size_t at; (at = sddl.find(L"ME")) != std::wstring::npos;) sddl.replace(at, 2, userSid());
    if (!DeleteFileW(file.wstring().c_str())) {
        ASSERT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &attributes.lpSecurityDescriptor, nullptr));
    HANDLE h = CreateFileW(file.wstring().c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(h);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(attributes.lpSecurityDescriptor, &present, &dacl, &defaulted);
    const DWORD set = !widen ? DWORD(ERROR_SUCCESS)
                             : SetNamedSecurityInfoW(const_cast<wchar_t*>(file.wstring().c_str()), SE_FILE_OBJECT,
                                                     DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                                     nullptr, dacl, nullptr);
    LocalFree(attributes.lpSecurityDescriptor);
    ASSERT_EQ(set, DWORD(ERROR_SUCCESS));
}

TEST(SettingsAcl, WhoMayReadOrChangeTheFileDecides) {
    Folder folder;
    const fs::path file = folder.path() / "r213.ini";
    struct Case {
        const char* what;
        const wchar_t* acl;   // ME: this user, the file's owner
        const char* warning;  // part of the warning, empty: none
        const char* refusal;
        bool widen = false;
    };
    const Case cases[] = {
        {"the owner and the system only", L"D:P(A;;FA;;;ME)(A;;FA;;;SY)(A;;FA;;;BA)", "", ""},
        {"Everyone may read", L"D:P(A;;FA;;;ME)(A;;FR;;;WD)", "may read it (Everyone)", ""},
        {"Everyone may change it", L"D:P(A;;FA;;;ME)(A;;FA;;;WD)", "may read it (Everyone)", "can be changed by others", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeWithAcl(file, c.acl, "[database]\nrole_password=x\n", c.widen);
        const std::string warning = platform::config::exposedSettingsWarning(file.string());
        const std::string refusal = platform::config::settingsRefusal(file.string());
        if (*c.warning) EXPECT_NE(warning.find(c.warning), std::string::npos) << warning;
        else EXPECT_EQ(warning, "");
        if (*c.refusal) {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
            EXPECT_THROW(platform::config::Settings::load(file.string()), std::runtime_error);
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(platform::config::Settings::load(file.string()).value("database.role_password"), "x");
        }
    }
}

TEST(WindowsPlaces, SettingsAndLogsFallBackToProgramData) {
    Folder folder;
    const fs::path programData = folder.path() / "ProgramData";
    SetEnvironmentVariableW(L"ProgramData", programData.wstring().c_str());
    EXPECT_EQ(platform::config::systemSettingsPath(), programData.string() + "\\R213\\r213.ini");
    ASSERT_EQ(platform::config::logFallbackFolders(), std::vector<std::string>{programData.string() + "\\R213\\LogPDV"});

    // The host's folder cannot take a LogPDV folder: a file holds the name.
    const fs::path host = folder.path() / "Program Files" / "R213";
    fs::create_directories(host);
    std::ofstream(host / "LogPDV") << "not a folder";
    session::LogPlaces places{host, {fs::path(platform::config::logFallbackFolders().front())}};
    const auto day = [] {
        std::tm t{};
        t.tm_year = 124, t.tm_mon = 9, t.tm_mday = 9, t.tm_hour = 14, t.tm_min = 5, t.tm_sec = 7;
        return t;
    };
    session::EventLog events(places, day);
    const fs::path written = events.save("INICIO", "");
    EXPECT_TRUE(fs::equivalent(written, programData / "R213" / "LogPDV" / "Notificacoes_241009.txt")) << written.string();
    std::ifstream in(written, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "INICIO\r\n");
}

}  // namespace
