/*
 * Implements the file layer on POSIX calls, each function a thin wrapper that hands back a
 * descriptor, a flag, an error code or an Entry. The three examining functions differ only in the
 * stat call they make; entryOf and failed turn its outcome into the same Entry shape. Openers
 * leave -1 and errno for the caller, while replaceFile, canRead and canCreateFilesIn return the
 * errno value itself. No state is kept between calls, so descriptors belong to the caller until
 * closeFile.
 */
#include "platform/files/native.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform::files {

namespace {

Entry entryOf(const struct stat& st) {
    Entry e;
    if (S_ISREG(st.st_mode)) e.kind = EntryKind::Regular;
    else if (S_ISDIR(st.st_mode)) e.kind = EntryKind::Folder;
    else if (S_ISLNK(st.st_mode)) e.kind = EntryKind::Link;
    else if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) e.kind = EntryKind::Stream;
    else e.kind = EntryKind::Other;
    e.volume = uint64_t(st.st_dev);
    e.index = uint64_t(st.st_ino);
    e.size = uint64_t(st.st_size);
    e.mode = unsigned(st.st_mode & 07777);
    e.ownedByUser = st.st_uid == ::geteuid();
    return e;
}

// Absence is an ordinary answer, so ENOENT becomes error 0 with kind Missing. Other codes, such as
// EACCES for a folder that may not be searched, are kept so the caller can tell "not there" from
// "could not look".
Entry failed(int error) {
    Entry e;
    e.error = error == ENOENT ? 0 : error;
    return e;
}

}  // namespace

Entry examine(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? entryOf(st) : failed(errno);
}

Entry examineTarget(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? entryOf(st) : failed(errno);
}

Entry examineOpen(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? entryOf(st) : failed(errno);
}

std::string errorText(int error) {
    if (error == kHeldByAnotherProgram) return "it is open in another program; close it there and try again";
    return std::strerror(error);
}

int openNewFile(const std::string& path, unsigned mode) {
    // O_EXCL makes the existence check and the creation one step. The process umask still takes
    // bits away from mode: 0666 under umask 022 gives 0644.
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

int openStreamForWriting(const std::string& path) { return ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC); }

int openForReading(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO for reading would wait until some process opened it for
    // writing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fd;
    // Non-blocking only for the open: a regular file reads the same either way.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

int openForAppending(const std::string& path, unsigned mode) {
    // Named for what stands there; the checks after the open close the race.
    struct stat named {};
    // Refusing here gives a precise errno before anything is opened. A name that is missing
    // passes, since creating it is the job of the second open below.
    if (::lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
        errno = S_ISLNK(named.st_mode) ? ELOOP : S_ISDIR(named.st_mode) ? EISDIR : EINVAL;
        return -1;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // O_EXCL means a file that another process creates between the two opens gives EEXIST instead
    // of being joined.
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
    if (fd < 0) return fd;
    struct stat st {};
    // What was really opened decides, whatever the earlier lstat saw. errno is set after close,
    // which could overwrite it.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

long writeSome(int fd, const void* data, size_t size) {
    // Only an interrupted call is repeated. A short count goes back as it is, so a caller with
    // more to write has to loop.
    for (;;) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

long readSome(int fd, void* data, size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        return long(n);
    }
}

bool syncFile(int fd) { return ::fsync(fd) == 0; }
bool closeFile(int fd) { return ::close(fd) == 0; }
bool setMode(int fd, unsigned mode) { return ::fchmod(fd, mode_t(mode)) == 0; }
bool setModeOf(const std::string& path, unsigned mode) { return ::chmod(path.c_str(), mode_t(mode)) == 0; }

int replaceFile(const std::string& from, const std::string& to) {
    // rename swaps the name atomically but only within one file system; across two it fails with
    // EXDEV and both files stay.
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

bool removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

int canRead(const std::string& path) { return ::access(path.c_str(), R_OK) == 0 ? 0 : errno; }

// Creating an entry takes write permission on the folder and search permission to reach names
// inside it, so W_OK alone would not do.
int canCreateFilesIn(const std::string& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno; }

std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool isSeparator(char c) { return c == '/'; }

int currentProcessId() { return int(::getpid()); }

// Signal 0 delivers nothing and only runs the checks. EPERM proves that the process exists but
// belongs to someone else.
bool processAlive(int pid) { return ::kill(pid_t(pid), 0) == 0 || errno == EPERM; }

}  // namespace platform::files
