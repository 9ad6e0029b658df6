// Settings files on Windows, whose rights are the file's ACL: a file others
// may change is refused (it could name their server and receive the
// passwords), one others may read is warned about. The ACLs are set here as
// an administrator would, in Properties, Security.
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/files/win32_text.h"
#include "tests/support/temporary_folder.h"

namespace {

using platform::files::widen;

struct Grant {
    WELL_KNOWN_SID_TYPE who;
    DWORD rights;
};

std::vector<unsigned char> wellKnownSid(WELL_KNOWN_SID_TYPE type) {
    std::vector<unsigned char> sid(SECURITY_MAX_SID_SIZE);
    DWORD size = DWORD(sid.size());
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size)) ADD_FAILURE() << "no SID of type " << type;
    return sid;
}

std::vector<unsigned char> userSid() {
    HANDLE token = nullptr;
    std::vector<unsigned char> sid;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> info(size);
    if (GetTokenInformation(token, TokenUser, info.data(), size, &size)) {
        const PSID user = reinterpret_cast<TOKEN_USER*>(info.data())->User.Sid;
        sid.assign(static_cast<unsigned char*>(user), static_cast<unsigned char*>(user) + GetLengthSid(user));
    }
    CloseHandle(token);
    return sid;
}

// Makes the name's DACL exactly this (nothing inherited): this user with
// full control, then the grants; inherited by what is made inside a folder
// when asked.
void setAcl(const std::string& path, const std::vector<Grant>& grants, bool inherited = false) {
    std::vector<std::vector<unsigned char>> sids = {userSid()};
    for (const Grant& g : grants) sids.push_back(wellKnownSid(g.who));
    std::vector<EXPLICIT_ACCESS_W> entries(sids.size());
    for (size_t i = 0; i < sids.size(); ++i) {
        EXPLICIT_ACCESS_W& e = entries[i];
        e.grfAccessPermissions = i == 0 ? FILE_ALL_ACCESS : grants[i - 1].rights;
        e.grfAccessMode = GRANT_ACCESS;
        e.grfInheritance = inherited ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
        e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        e.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
        e.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sids[i].data());
    }
    PACL acl = nullptr;
    ASSERT_EQ(SetEntriesInAclW(ULONG(entries.size()), entries.data(), nullptr, &acl), DWORD(ERROR_SUCCESS));
    const DWORD set =
        SetNamedSecurityInfoW(widen(path).data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, acl, nullptr);
    LocalFree(acl);
    ASSERT_EQ(set, DWORD(ERROR_SUCCESS)) << path;
}

class SettingsAcl : public ::testing::Test {
protected:
    void SetUp() override { setAcl(dir_.path(), {}); }
    std::string path(const char* name) const { return dir_.file(name); }
    testsupport::TempDir dir_{"r213-settings-acl-"};
};

TEST_F(SettingsAcl, OthersWhoMayChangeTheFileRefuseItOthersWhoMayReadItWarn) {
    struct Case {
        const char* what;
        std::vector<Grant> grants;
        const char* refusedFor;  // who the refusal names; null: not refused
        const char* warnedOf;    // who the warning names; null: no warning
    };
    const Case cases[] = {
        {"its owner only", {}, nullptr, nullptr},
        {"the administrators and the system too",
         {{WinBuiltinAdministratorsSid, FILE_ALL_ACCESS}, {WinLocalSystemSid, FILE_ALL_ACCESS}},
         nullptr,
         nullptr},
        {"the Users group may read", {{WinBuiltinUsersSid, FILE_GENERIC_READ}}, nullptr, "Users"},
        {"Everyone may read", {{WinWorldSid, FILE_GENERIC_READ}}, nullptr, "Everyone"},
        {"the Users group may write", {{WinBuiltinUsersSid, FILE_GENERIC_WRITE}}, "Users", nullptr},
        {"Everyone may change it", {{WinWorldSid, FILE_GENERIC_READ | FILE_GENERIC_WRITE}}, "Everyone", "Everyone"},
        {"Everyone may add to it", {{WinWorldSid, FILE_APPEND_DATA}}, "Everyone", nullptr},
        {"the authenticated users may change its ACL", {{WinAuthenticatedUserSid, WRITE_DAC}}, "Authenticated Users", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = path("r213.ini");
        std::ofstream(file, std::ios::binary) << "[database]\nrole_password=x\n";
        setAcl(file, c.grants);
        const std::string refusal = platform::config::settingsRefusal(file);
        const std::string warning = platform::config::exposedSettingsWarning(file);
        if (c.refusedFor) {
            EXPECT_NE(refusal.find("the settings file " + file + " can be changed by others"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find(c.refusedFor), std::string::npos) << refusal;
            EXPECT_THROW(platform::config::Settings::load(file), std::runtime_error);
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_EQ(platform::config::Settings::load(file).value("database.role_password"), "x");
        }
        if (c.warnedOf) {
            EXPECT_NE(warning.find("the settings file " + file + " holds secrets but others"), std::string::npos) << warning;
            EXPECT_NE(warning.find(c.warnedOf), std::string::npos) << warning;
        } else {
            EXPECT_EQ(warning, "");
        }
        std::filesystem::remove(file);
    }
}

// Whoever may delete files in the folder may put another file in this one's place.
TEST_F(SettingsAcl, AFolderWhereOthersMayReplaceTheFileRefusesIt) {
    const std::string file = path("r213.ini");
    std::ofstream(file, std::ios::binary) << "[database]\nrole_password=x\n";
    setAcl(file, {});
    setAcl(dir_.path(), {{WinBuiltinUsersSid, FILE_GENERIC_READ | FILE_DELETE_CHILD}});
    const std::string refusal = platform::config::settingsRefusal(file);
    EXPECT_NE(refusal.find("is in a folder where others can replace it"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Users"), std::string::npos) << refusal;
    setAcl(dir_.path(), {{WinBuiltinUsersSid, FILE_GENERIC_READ}});
    EXPECT_EQ(platform::config::settingsRefusal(file), "");
}

// A settings file the module writes anew is its owner's only, even in a
// folder whose files the Users group may read.
TEST_F(SettingsAcl, ANewFileIsTheOwnersOnlyARewriteKeepsNoOneElseOut) {
    setAcl(dir_.path(), {{WinBuiltinUsersSid, FILE_GENERIC_READ}}, true);
    platform::config::Settings s;
    s.set("database.role_password", "x");
    s.save(path("new.ini"));
    EXPECT_EQ(platform::config::exposedSettingsWarning(path("new.ini")), "");
    EXPECT_EQ(platform::config::settingsRefusal(path("new.ini")), "");
    s.set("database.role_password", "y");
    s.save(path("new.ini"));
    EXPECT_EQ(platform::config::exposedSettingsWarning(path("new.ini")), "");
    EXPECT_EQ(platform::config::Settings::load(path("new.ini")).value("database.role_password"), "y");
}

}  // namespace
