/*
 * Implements the file layer on Win32 calls while presenting POSIX habits: UTF-8 names are widened
 * on the way in, Windows errors become errno values, and handles are wrapped as C descriptors.
 * Examining a name or a descriptor ends in entryOf, which reads attributes and identity from a
 * handle and derives a mode from the file's ACL. Creating with an owner-only mode goes the other
 * way, through PrivateSecurity, which builds an ACL that ownershipOf later recognizes as private.
 * The user's SID, read once and kept for the process, is shared by both directions.
 */
#include "platform/files/native.h"
#include "platform/files/win32_text.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>

namespace platform::files {

std::wstring widen(std::string_view utf8) {
    if (utf8.empty()) return {};
    // The first call only measures; the second fills a buffer of exactly that size. The length is
    // passed explicitly, so the view needs no terminator and none is counted in the result. If
    // measuring fails, the result is an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), n, nullptr, nullptr);
    return utf8;
}

// Several Windows errors fold into one errno, and callers rely on the grouping: a missing folder
// or drive counts as ENOENT, which examineWith reports as plain absence. Sharing and lock
// conflicts have no errno here and get the module's own code. A code not listed becomes EIO.
int errnoFromWindows(unsigned long error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return kHeldByAnotherProgram;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER: return EINVAL;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    default: return EIO;
    }
}

namespace {

struct HandleCloser {
    void operator()(HANDLE h) const {
        // Win32 calls signal failure by either value, depending on the function, so both are left
        // alone.
        if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

Handle openHandle(const std::string& path, DWORD access, DWORD flags) {
    // Sharing everything keeps an examination from getting in the way of programs that have the
    // file open. FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder at all.
    HANDLE h = CreateFileW(widen(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
    // CreateFileW fails with INVALID_HANDLE_VALUE, which is not null; turning it into null lets
    // callers test with `!h`.
    return Handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// The token user's SID of this process, read once.
PSID userSid() {
    // The SID returned below points into this buffer, so the buffer must live as long as the
    // process. A failed read is kept too: later calls then get null without trying again.
    static std::unique_ptr<unsigned char[]> buffer = [] {
        std::unique_ptr<unsigned char[]> b;
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return b;
        DWORD size = 0;
        // With no buffer this call is expected to fail; it is made for the size it reports.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        if (size > 0) {
            b.reset(new unsigned char[size]);
            if (!GetTokenInformation(token, TokenUser, b.get(), size, &size)) b.reset();
        }
        CloseHandle(token);
        return b;
    }();
    return buffer ? reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid : nullptr;
}

struct Ownership {
    bool mine = false;
    bool privately = false;  // no one but the owner, the system and the administrators may open it
};

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) { return IsWellKnownSid(sid, type) != 0; }

// Walks the DACL and gives up privacy at the first entry that allows someone else in. With entries
// for the system, the administrators and then Users, the third ends the loop with privately false,
// and entryOf shows 0666. If the security data cannot be read, both answers stay false.
Ownership ownershipOf(HANDLE h) {
    Ownership o;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl,
                        nullptr, &descriptor) != ERROR_SUCCESS &&
        GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor) !=
            ERROR_SUCCESS)
        return o;
    const PSID user = userSid();
    o.mine = owner && user && EqualSid(owner, user);
    // A null DACL means that access is unrestricted, so it starts as not private. A DACL that is
    // present but has no entries allows no one and stays private.
    o.privately = dacl != nullptr;
    for (DWORD i = 0; dacl && i < dacl->AceCount && o.privately; ++i) {
        void* ace = nullptr;
        if (!GetAce(dacl, i, &ace)) continue;
        const auto* header = static_cast<ACE_HEADER*>(ace);
        // A deny entry grants nothing, and an inherit-only entry applies to children rather than
        // to this object, so neither can make the file less private.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE)) continue;
        const PSID sid = PSID(const_cast<DWORD*>(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart));
        o.privately = (owner && EqualSid(sid, owner)) || (user && EqualSid(sid, user)) ||
                      isWellKnown(sid, WinLocalSystemSid) || isWellKnown(sid, WinBuiltinAdministratorsSid);
    }
    // owner and dacl point inside the descriptor, so it may be freed only once the loop is done
    // with them.
    LocalFree(descriptor);
    return o;
}

// A DACL for a new file whose mode lets no one but its owner in: this
// user, the system and the administrators, nothing inherited from the folder.
struct PrivateSecurity {
    // Every early exit leaves ready false, and the openers check it before they use the
    // attributes.
    PrivateSecurity() {
        LPWSTR user = nullptr;
        if (!userSid() || !ConvertSidToStringSidW(userSid(), &user)) return;
        // P keeps the folder's inheritable entries out. Each A entry allows full access (FA): SY
        // is the system, BA the administrators, and the last one names the user by SID string.
        const std::wstring sddl = L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;" + std::wstring(user) + L")";
        LocalFree(user);
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                 &attributes.lpSecurityDescriptor, nullptr))
            ready = true;
    }
    ~PrivateSecurity() { LocalFree(attributes.lpSecurityDescriptor); }
    // A copy would share the descriptor pointer, and the two destructors would free it twice.
    PrivateSecurity(const PrivateSecurity&) = delete;
    PrivateSecurity& operator=(const PrivateSecurity&) = delete;
    SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    bool ready = false;
};

Entry entryOf(HANDLE h) {
    Entry e;
    // The type is asked first because the queries below are meant for disk files; a console or
    // pipe has no attributes or file index to read.
    const DWORD type = GetFileType(h);
    if (type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE) {
        e.kind = EntryKind::Stream;
        return e;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        e.kind = EntryKind::Other;
        return e;
    }
    // The order matters: a junction carries the directory attribute as well as the reparse one and
    // must be reported as a link.
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) e.kind = EntryKind::Link;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) e.kind = EntryKind::Folder;
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) e.kind = EntryKind::Other;
    else e.kind = EntryKind::Regular;
    e.volume = info.dwVolumeSerialNumber;
    // Windows gives the index in two 32-bit halves: high 1 and low 2 make 4294967298. Dropping the
    // high half could make different files look the same.
    e.index = (uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    e.size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const Ownership ownership = ownershipOf(h);
    // The mode a POSIX system would show: the owner's only, or anyone's.
    e.mode = e.kind == EntryKind::Folder ? 0777 : ownership.privately ? 0600 : 0666;
    e.ownedByUser = ownership.mine;
    return e;
}

Entry examineWith(const std::string& path, DWORD flags) {
    // READ_CONTROL is needed to read the owner and the DACL. When it is refused, the second try
    // still gets kind, size and identity, but ownership stays unknown: a file then shows mode 0666
    // and is not marked as the user's.
    Handle h = openHandle(path, FILE_READ_ATTRIBUTES | READ_CONTROL, flags);
    if (!h) h = openHandle(path, FILE_READ_ATTRIBUTES, flags);
    if (!h) {
        Entry e;
        // Taken before GetFileAttributesW, which may replace the last error.
        const int error = errnoFromWindows(GetLastError());
        // A name that exists but cannot even be opened is not missing.
        const DWORD attributes = GetFileAttributesW(widen(path).c_str());
        // Only the kind is known on this path; size, identity, mode and ownership keep their
        // defaults, and error stays 0.
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            e.kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? EntryKind::Link
                     : attributes & FILE_ATTRIBUTE_DIRECTORY   ? EntryKind::Folder
                                                               : EntryKind::Regular;
            return e;
        }
        // Plain absence is no error, as in the POSIX implementation.
        e.error = error == ENOENT ? 0 : error;
        return e;
    }
    return entryOf(h.get());
}

int descriptorFor(HANDLE h, int flags) {
    // On success the descriptor owns the handle, and _close closes both. On failure the handle is
    // closed here, so callers must not touch it after this call either way.
    const int fd = _open_osfhandle(intptr_t(h), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        errno = EMFILE;
    }
    return fd;
}

int failWith(int error) {
    errno = error;
    return -1;
}

}  // namespace

// With the flag, the reparse point itself is opened and seen as a link; without it, the system
// follows the link to its target.
Entry examine(const std::string& path) { return examineWith(path, FILE_FLAG_OPEN_REPARSE_POINT); }
Entry examineTarget(const std::string& path) { return examineWith(path, 0); }

Entry examineOpen(int fd) {
    // The handle still belongs to the descriptor, so it is borrowed here and never put into a
    // Handle, which would close it under the caller.
    const HANDLE h = HANDLE(_get_osfhandle(fd));
    if (h == INVALID_HANDLE_VALUE) {
        Entry e;
        e.error = EBADF;
        return e;
    }
    return entryOf(h);
}

std::string errorText(int error) {
    if (error == kHeldByAnotherProgram) return "it is open in another program; close it there and try again";
    return std::strerror(error);
}

int openNewFile(const std::string& path, unsigned mode) {
    // A mode for the owner alone (a settings file's 0600, a private file
    // replaced) is an ACL for the owner alone; otherwise the folder's
    // inherited ACL rules, as the umask does.
    std::optional<PrivateSecurity> security;
    // 077 covers the group and other bits: 0600 & 077 is 0 and asks for the private ACL, while
    // 0644 & 077 is 044 and leaves the folder's ACL in charge.
    if ((mode & 077) == 0) security.emplace();
    // Failing is deliberate: going on would create a file meant to be private with whatever access
    // the folder hands down.
    if (security && !security->ready) return failWith(EACCES);
    // CREATE_NEW fails on anything at the name, a link or junction included.
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, security ? &security->attributes : nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failWith(errnoFromWindows(GetLastError()));
    return descriptorFor(h, _O_WRONLY);
}

int openStreamForWriting(const std::string& path) {
    // A missing name passes this check and fails in CreateFileW, where OPEN_EXISTING yields ENOENT
    // and never creates a file.
    const Entry e = examine(path);
    if (e.kind == EntryKind::Link) return failWith(ELOOP);
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failWith(errnoFromWindows(GetLastError()));
    return descriptorFor(h, _O_WRONLY);
}

int openForReading(const std::string& path) {
    // Shared for writing too: a file another program has open still reads.
    // A folder opens as well, as on POSIX systems, so that the caller sees
    // what it is rather than a refusal.
    HANDLE h = CreateFileW(widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failWith(errnoFromWindows(GetLastError()));
    return descriptorFor(h, _O_RDONLY);
}

int openForAppending(const std::string& path, unsigned mode) {
    // Named for what stands there, as on POSIX systems; the checks after the
    // open close the race.
    const Entry named = examine(path);
    if (named.exists() && named.kind != EntryKind::Regular)
        return failWith(named.kind == EntryKind::Link ? ELOOP : named.kind == EntryKind::Folder ? EISDIR : EINVAL);
    std::optional<PrivateSecurity> security;
    if ((mode & 077) == 0) security.emplace();
    if (security && !security->ready) return failWith(EACCES);
    // Append access without general write access makes the system put each write at the end of the
    // file. OPEN_ALWAYS opens or creates in one call; the security attributes count only when it
    // creates, so an existing file keeps its ACL. The reparse flag opens a link itself, so that
    // the check below can see it.
    HANDLE h = CreateFileW(widen(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           security ? &security->attributes : nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failWith(errnoFromWindows(GetLastError()));
    // Judges the handle actually opened, since the name may have changed hands after the first
    // examination.
    const Entry e = entryOf(h);
    if (e.kind != EntryKind::Regular) {
        CloseHandle(h);
        return failWith(e.kind == EntryKind::Link ? ELOOP : EINVAL);
    }
    return descriptorFor(h, _O_WRONLY | _O_APPEND);
}

long writeSome(int fd, const void* data, size_t size) {
    // _write returns an int, so one call is capped at INT_MAX bytes. Asked for 3000000000, it
    // tries 2147483647 at most, and the caller must loop for the rest.
    const unsigned chunk = size > INT_MAX ? unsigned(INT_MAX) : unsigned(size);
    const int n = _write(fd, data, chunk);
    return n;
}

long readSome(int fd, void* data, size_t size) {
    const unsigned chunk = size > INT_MAX ? unsigned(INT_MAX) : unsigned(size);
    return _read(fd, data, chunk);
}

bool syncFile(int fd) { return _commit(fd) == 0; }
bool closeFile(int fd) { return _close(fd) == 0; }
// Access was settled by the ACL when the file was created, so there are no permission bits to
// apply, and reporting success lets shared callers go on.
bool setMode(int, unsigned) { return true; }
bool setModeOf(const std::string&, unsigned) { return true; }

int replaceFile(const std::string& from, const std::string& to) {
    const std::wstring target = widen(to);
    // Write-through holds the return until the move has reached the disk. Copying is not allowed
    // by these flags, so a move to another volume fails instead of turning into a copy that could
    // stop halfway.
    if (MoveFileExW(widen(from).c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    // Saved first, because the probe below sets a last error of its own.
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        // A file open in a program that shares it for reading only reads as
        // access denied here; asking to delete it tells the two apart.
        HANDLE h = CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        // Only a sharing violation proves that another program holds the target. Any other outcome
        // of the probe falls through to the original error, which becomes EACCES.
        if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) return kHeldByAnotherProgram;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    return errnoFromWindows(error);
}

bool removeFile(const std::string& path) { return DeleteFileW(widen(path).c_str()) != 0; }

int canRead(const std::string& path) {
    // Opening for real tests the ACL and other programs' sharing modes together. A folder passes
    // as well, since openForReading accepts folders.
    const int fd = openForReading(path);
    if (fd < 0) return errno;
    _close(fd);
    return 0;
}

int canCreateFilesIn(const std::string& folder) {
    // Rights come from the folder's ACL, which only trying reads truly.
    const std::string probe = folder + "\\.r213-probe-" + std::to_string(GetCurrentProcessId());
    // CREATE_NEW never touches an existing file, and the process number keeps two processes from
    // colliding on the name. FILE_FLAG_DELETE_ON_CLOSE removes the probe when its handle is
    // closed, so no separate delete is needed.
    HANDLE h = CreateFileW(widen(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return errnoFromWindows(GetLastError());
    CloseHandle(h);
    return 0;
}

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(widen(folder + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileW has already filled in the first entry, so the body runs before the next one
    // is fetched.
    do {
        const std::string name = narrow(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return names;
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

int currentProcessId() { return int(GetCurrentProcessId()); }

bool processAlive(int pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    // Being refused access means that the process is there; other failures count as not running.
    if (!h) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // A finished process can still be opened while someone holds a handle to it, so opening it is
    // not proof enough and the exit code decides.
    const bool running = GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    CloseHandle(h);
    return running;
}

}  // namespace platform::files
