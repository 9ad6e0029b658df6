// Settings files on Windows, whose rights are the file's ACL: a file others
// may change is refused (it could name their server and receive the
// passwords), one others may read is warned about. The files are made with
// the ACLs an administrator would give them in Properties, Security.
//
// Wine keeps no ACL of its own: it shows one made from the Unix mode bits
// (this user, and Everyone for the others' bits). A case whose ACL the
// system did not keep as made is skipped, and says so.
#include <gtest/gtest.h>
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/files/win32_text.h"
#include "tests/support/temporary_folder.h"

namespace {

using platform::files::narrow;
using platform::files::widen;

// The standard permissions of the Security tab.
constexpr DWORD kReadAndExecute = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE;
constexpr DWORD kModify = kReadAndExecute | FILE_GENERIC_WRITE | DELETE;
constexpr DWORD kFullControl = FILE_ALL_ACCESS;

struct Grant {
    WELL_KNOWN_SID_TYPE who;
    DWORD rights;
};

std::string sidText(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return "?";
    const std::string s = narrow(text);
    LocalFree(text);
    return s;
}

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

// Read and change as the settings rule counts them: reading the data;
// writing or adding to it, deleting it, or changing its ACL or owner.
std::pair<bool, bool> readsAndChanges(DWORD rights) {
    if (rights & GENERIC_ALL) return {true, true};
    return {(rights & (FILE_READ_DATA | GENERIC_READ)) != 0,
            (rights & (FILE_WRITE_DATA | FILE_APPEND_DATA | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE)) != 0};
}

// A DACL of exactly this user's full control and the grants.
class Acl {
public:
    Acl(const std::vector<Grant>& grants, bool inherited) {
        sids_.push_back(userSid());
        for (const Grant& g : grants) sids_.push_back(wellKnownSid(g.who));
        std::vector<EXPLICIT_ACCESS_W> entries(sids_.size());
        for (size_t i = 0; i < sids_.size(); ++i) {
            EXPLICIT_ACCESS_W& e = entries[i];
            e.grfAccessPermissions = i == 0 ? kFullControl : grants[i - 1].rights;
            e.grfAccessMode = GRANT_ACCESS;
            e.grfInheritance = inherited ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
            e.Trustee.TrusteeForm = TRUSTEE_IS_SID;
            e.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
            e.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sids_[i].data());
        }
        EXPECT_EQ(SetEntriesInAclW(ULONG(entries.size()), entries.data(), nullptr, &acl_), DWORD(ERROR_SUCCESS));
        InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&descriptor_, TRUE, acl_, FALSE);
        SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        attributes_.lpSecurityDescriptor = &descriptor_;
    }
    ~Acl() { LocalFree(acl_); }
    Acl(const Acl&) = delete;
    Acl& operator=(const Acl&) = delete;
    SECURITY_ATTRIBUTES* attributes() { return &attributes_; }
    PACL acl() const { return acl_; }

private:
    std::vector<std::vector<unsigned char>> sids_;
    PACL acl_ = nullptr;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
};

// Who besides this user, the system and the administrators the name's DACL
// lets read or change it, by SID.
std::map<std::string, std::pair<bool, bool>> othersOf(const std::string& path) {
    std::map<std::string, std::pair<bool, bool>> others;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(widen(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot read the ACL of " << path;
        return others;
    }
    const std::string user = sidText(userSid().data());
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace) || static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        if (static_cast<ACE_HEADER*>(ace)->AceFlags & INHERIT_ONLY_ACE) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = PSID(const_cast<DWORD*>(&allowed->SidStart));
        const std::string who = sidText(sid);
        if (who == user || IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) continue;
        auto& [reads, changes] = others[who];
        const auto [r, c] = readsAndChanges(allowed->Mask);
        reads = reads || r;
        changes = changes || c;
    }
    LocalFree(descriptor);
    return others;
}

std::map<std::string, std::pair<bool, bool>> othersIn(const std::vector<Grant>& grants) {
    std::map<std::string, std::pair<bool, bool>> others;
    for (const Grant& g : grants) {
        if (g.who == WinLocalSystemSid || g.who == WinBuiltinAdministratorsSid) continue;
        auto& [reads, changes] = others[sidText(wellKnownSid(g.who).data())];
        const auto [r, c] = readsAndChanges(g.rights);
        reads = reads || r;
        changes = changes || c;
    }
    return others;
}

// Whether the system kept what the grants give others.
bool kept(const std::string& path, const std::vector<Grant>& grants) { return othersOf(path) == othersIn(grants); }

// Given the ACL as Properties, Security would, when the system did not keep
// the one the name was made with (wine takes from that only what the umask
// leaves).
bool setAcl(const std::string& path, Acl& acl) {
    return SetNamedSecurityInfoW(widen(path).data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl.acl(),
                                 nullptr) == ERROR_SUCCESS;
}

bool makeFile(const std::string& path, const std::string& text, const std::vector<Grant>& grants) {
    Acl acl(grants, false);
    const HANDLE h =
        CreateFileW(widen(path).c_str(), GENERIC_WRITE, 0, acl.attributes(), CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool wrote = WriteFile(h, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    CloseHandle(h);
    return wrote && (kept(path, grants) || setAcl(path, acl));
}

bool makeFolder(const std::string& path, const std::vector<Grant>& grants, bool inherited) {
    Acl acl(grants, inherited);
    return CreateDirectoryW(widen(path).c_str(), acl.attributes()) != 0 && (kept(path, grants) || setAcl(path, acl));
}

struct Case {
    const char* name;
    std::vector<Grant> grants;
    const char* refusedFor;  // who the refusal names; null: not refused
    const char* warnedOf;    // who the warning names; null: no warning
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class SettingsAcl : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override { ASSERT_TRUE(makeFolder(folder_, {}, false)); }
    testsupport::TempDir dir_{"r213-settings-acl-"};
    std::string folder_ = dir_.file("settings");
};

TEST_P(SettingsAcl, OthersWhoMayChangeTheFileRefuseItOthersWhoMayReadItWarn) {
    const Case& c = GetParam();
    const std::string file = folder_ + "\\r213.ini";
    ASSERT_TRUE(makeFile(file, "[database]\nrole_password=x\n", c.grants));
    if (!kept(file, c.grants)) GTEST_SKIP() << "this system keeps no such ACL (wine keeps only what Unix mode bits say)";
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
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsAcl,
    ::testing::Values(Case{"ItsOwnerOnly", {}, nullptr, nullptr},
                      Case{"TheAdministratorsAndTheSystemToo",
                           {{WinBuiltinAdministratorsSid, kFullControl}, {WinLocalSystemSid, kFullControl}},
                           nullptr,
                           nullptr},
                      Case{"UsersMayRead", {{WinBuiltinUsersSid, kReadAndExecute}}, nullptr, "Users"},
                      Case{"EveryoneMayRead", {{WinWorldSid, kReadAndExecute}}, nullptr, "Everyone"},
                      Case{"UsersMayWrite", {{WinBuiltinUsersSid, FILE_GENERIC_WRITE}}, "Users", nullptr},
                      Case{"EveryoneMayModify", {{WinWorldSid, kModify}}, "Everyone", "Everyone"},
                      Case{"EveryoneMayAddToIt", {{WinWorldSid, FILE_APPEND_DATA | SYNCHRONIZE}}, "Everyone", nullptr},
                      Case{"AuthenticatedUsersMayChangeItsAcl",
                           {{WinAuthenticatedUserSid, READ_CONTROL | WRITE_DAC}},
                           "Authenticated Users",
                           nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Whoever may delete files in the folder may put another file in this one's place.
TEST(SettingsAclFolder, AFolderWhereOthersMayReplaceTheFileRefusesIt) {
    const testsupport::TempDir dir("r213-settings-acl-");
    const struct {
        const char* folder;
        std::vector<Grant> grants;
        bool refused;
    } folders[] = {
        {"readable", {{WinWorldSid, kReadAndExecute}}, false},
        {"shared", {{WinWorldSid, kModify | FILE_DELETE_CHILD}}, true},
    };
    for (const auto& f : folders) {
        SCOPED_TRACE(f.folder);
        const std::string folder = dir.file(f.folder), file = folder + "\\r213.ini";
        ASSERT_TRUE(makeFolder(folder, f.grants, false));
        ASSERT_TRUE(makeFile(file, "[database]\nrole_password=x\n", {}));
        if (!kept(folder, f.grants)) GTEST_SKIP() << "this system keeps no such ACL (wine keeps only what Unix mode bits say)";
        const std::string refusal = platform::config::settingsRefusal(file);
        if (f.refused) {
            EXPECT_NE(refusal.find("is in a folder where others can replace it"), std::string::npos) << refusal;
            EXPECT_NE(refusal.find("Everyone"), std::string::npos) << refusal;
        } else {
            EXPECT_EQ(refusal, "");
        }
    }
}

// A settings file the module writes anew is its owner's only, even in a
// folder whose files everyone may read; rewritten, it stays so.
TEST(SettingsAclFolder, ANewFileIsTheOwnersOnly) {
    const testsupport::TempDir dir("r213-settings-acl-");
    const std::string folder = dir.file("readable"), file = folder + "\\new.ini";
    ASSERT_TRUE(makeFolder(folder, {{WinWorldSid, kReadAndExecute}}, true));
    platform::config::Settings s;
    s.set("database.role_password", "x");
    s.save(file);
    EXPECT_EQ(othersOf(file), (std::map<std::string, std::pair<bool, bool>>{}));
    EXPECT_EQ(platform::config::exposedSettingsWarning(file), "");
    EXPECT_EQ(platform::config::settingsRefusal(file), "");
    s.set("database.role_password", "y");
    s.save(file);
    EXPECT_EQ(othersOf(file), (std::map<std::string, std::pair<bool, bool>>{}));
    EXPECT_EQ(platform::config::Settings::load(file).value("database.role_password"), "y");
}

}  // namespace
