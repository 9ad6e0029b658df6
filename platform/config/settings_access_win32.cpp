// Who may read and change a settings file, from its owner and ACL: the file's
// owner, the administrators and the system are trusted; anyone else allowed
// to change the file (or to delete it from its folder) makes it unusable, and
// anyone else allowed to read it earns a warning, except the local group
// R213 of the clerks who run the report (the installer lets it read the
// file, as the group r213 reads /etc/r213/r213.ini on Linux).
#include "platform/config/settings.h"

#include "platform/files/host.h"
#include "platform/files/win32_text.h"

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include <string>

namespace platform::config {

namespace {

struct Access {
    bool readable = false, writable = false;
    bool known = false;          // the system gave the owner and ACL
    std::string reader, writer;  // who, for the message
};

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != 0; }

// TrustedInstaller (NT SERVICE\TrustedInstaller) owns the system's own files.
bool isTrustedInstaller(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return false;
    const bool is = std::wstring(text) == L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
    LocalFree(text);
    return is;
}

PSID currentUser() {
    static std::string buffer = [] {
        std::string b;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return b;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        b.resize(size);
        if (size == 0 || !GetTokenInformation(token, TokenUser, b.data(), size, &size)) b.clear();
        CloseHandle(token);
        return b;
    }();
    return buffer.empty() ? nullptr : reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
}

// The local group whose members may read the settings (never change them);
// nullptr when the machine has no such group.
PSID readersGroup() {
    static std::string buffer = [] {
        std::string b(SECURITY_MAX_SID_SIZE, '\0');
        DWORD size = DWORD(b.size());
        wchar_t domain[256];
        DWORD domainSize = 256;
        SID_NAME_USE use;
        if (!LookupAccountNameW(nullptr, L"R213", b.data(), &size, domain, &domainSize, &use) ||
            (use != SidTypeAlias && use != SidTypeGroup && use != SidTypeWellKnownGroup))
            b.clear();
        return b;
    }();
    return buffer.empty() ? nullptr : PSID(buffer.data());
}

bool trusted(PSID sid, PSID owner) {
    const PSID user = currentUser();
    return (owner && EqualSid(sid, owner)) || (user && EqualSid(sid, user)) || isWellKnown(sid, WinLocalSystemSid) ||
           isWellKnown(sid, WinBuiltinAdministratorsSid) || isTrustedInstaller(sid);
}

std::string nameOf(PSID sid) {
    wchar_t name[256], domain[256];
    DWORD nameSize = 256, domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use))
        return domainSize > 0 && domain[0] ? files::narrow(domain) + "\\" + files::narrow(name) : files::narrow(name);
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return "?";
    std::string s = files::narrow(text);
    LocalFree(text);
    return s;
}

Access accessOf(const std::string& path, DWORD writeMask) {
    Access access;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(files::widen(path).c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                              &owner, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
        return access;
    access.known = true;
    if (owner && !trusted(owner, nullptr)) {
        access.writable = true;  // an owner may always rewrite the ACL
        access.writer = nameOf(owner) + " (its owner)";
    }
    if (!dacl) {  // no ACL at all: everyone may do everything
        access.readable = access.writable = true;
        access.reader = access.writer = "Everyone";
    }
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        const PSID sid = PSID(const_cast<DWORD*>(&allowed->SidStart));
        if (trusted(sid, owner)) continue;
        const ACCESS_MASK mask = allowed->Mask;
        if ((mask & writeMask) && !access.writable) {
            access.writable = true;
            access.writer = nameOf(sid);
        }
        const PSID readers = readersGroup();
        if ((mask & (FILE_READ_DATA | GENERIC_READ | GENERIC_ALL)) && !access.readable && !(readers && EqualSid(sid, readers))) {
            access.readable = true;
            access.reader = nameOf(sid);
        }
    }
    LocalFree(descriptor);
    return access;
}

constexpr DWORD kFileWrite = FILE_WRITE_DATA | FILE_APPEND_DATA | WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_WRITE | GENERIC_ALL;
// Rights on a folder that let someone put another file in this one's place.
constexpr DWORD kFolderReplace = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

}  // namespace

std::string settingsRefusal(const std::string& path) {
    const Access file = accessOf(path, kFileWrite);
    if (file.writable)
        return "the settings file " + path + " can be changed by others than its owner and the administrators (" + file.writer +
               "); remove their write access (Properties, Security)";
    const std::string folder = files::folderOfPath(path);
    const Access dir = accessOf(folder, kFolderReplace);
    if (dir.writable)
        return "the settings file " + path + " is in a folder where others can replace it (" + folder + ": " + dir.writer +
               "); move it or remove their access to the folder";
    return {};
}

std::string exposedSettingsWarning(const std::string& path) {
    const Access file = accessOf(path, kFileWrite);
    if (!file.readable) return {};
    return "the settings file " + path + " holds secrets but others than its owner and the administrators may read it (" +
           file.reader + "); remove their read access (Properties, Security)";
}

}  // namespace platform::config
