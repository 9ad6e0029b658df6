#include "platform/files/output_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

namespace platform::files {

namespace {

constexpr const char* kPartialMark = ".r213-partial-";
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link at the output's name may be someone else's in a shared
// folder: its target is never written, and the link is not replaced either
// (the sticky bit forbids that for another user's link anyway).
void refuseLink(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        throw OutputError("Cannot write " + path + ": it is a symbolic link; remove it or name another file");
}

void refuseInputs(const std::string& path, const struct stat& target, const std::vector<InputInUse>& inputs) {
    for (const auto& input : inputs) {
        struct stat st {};
        if (input.path.empty() || ::stat(input.path.c_str(), &st) != 0) continue;
        if (st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            throw OutputError("Refusing to write " + path + ": it is " + input.what + " in use (" + input.path + ")");
    }
}

// Only a regular file of this user's goes: a link or anything else someone
// put at a partial file's name stays as it is.
bool removeIfOurs(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
    return ::unlink(path.c_str()) == 0;
}

bool processAlive(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

void checkWritableFolder(const std::string& folder) {
    struct stat st {};
    const std::string cannot = "Cannot write into the folder " + folder;
    if (folder.empty()) throw OutputError("No output folder named");
    if (::stat(folder.c_str(), &st) != 0)
        throw OutputError(cannot + (errno == ENOENT ? ": it does not exist" : ": " + std::string(std::strerror(errno))));
    if (!S_ISDIR(st.st_mode)) throw OutputError(cannot + ": it is not a folder");
    if (::access(folder.c_str(), W_OK | X_OK) != 0) throw OutputError(cannot + ": " + std::strerror(errno));
}

std::string partialPath(const std::string& output, pid_t pid) {
    const std::string folder = folderOf(output);
    return (output.find('/') == std::string::npos ? "" : folder + "/") + "." + nameOf(output) + kPartialMark +
           std::to_string(pid);
}

OutputFile::OutputFile(const std::string& path, const std::vector<InputInUse>& inputs, Streams streams, mode_t newFileMode)
    : target_(path), mode_(newFileMode) {
    if (path.empty()) throw OutputError("No output file named");
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0) {
        refuseLink(path, st);
        if (S_ISDIR(st.st_mode)) throw OutputError("Cannot write " + path + ": it is a folder");
        refuseInputs(path, st, inputs);
        stream_ = S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode);
        if (!stream_ && !S_ISREG(st.st_mode)) throw OutputError("Cannot write " + path + ": it is not a regular file");
        if (stream_ && streams == Streams::Refuse)
            throw OutputError("Cannot write " + path + ": it is a device or FIFO, not a regular file");
        replacing_ = !stream_;
        if (replacing_) mode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail("Cannot write " + path, errno);
    } else {
        struct stat folder {};
        if (::stat(folderOf(target_).c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            throw OutputError("Cannot write " + path + ": the folder " + folderOf(target_) + " does not exist");
    }
    writePath_ = stream_ ? target_ : partialPath(target_, ::getpid());
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (stream_ || committed_) return;
    removeIfOurs(writePath_);
    for (const char* journal : kJournals) removeIfOurs(writePath_ + journal);
}

void OutputFile::fail(const std::string& doing, int error) const { throw OutputError(doing + ": " + std::strerror(error)); }

int OutputFile::descriptor() {
    if (fd_ >= 0) return fd_;
    // A link put in place after the checks is not followed either.
    const int flags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (stream_ ? 0 : O_CREAT | O_EXCL);
    fd_ = ::open(writePath_.c_str(), flags, mode_);
    if (fd_ < 0) fail("Cannot create the file " + target_, errno);
    // The umask narrows a new file; a replaced file keeps its mode exactly.
    if (replacing_ && ::fchmod(fd_, mode_) != 0) fail("Cannot set the mode of " + writePath_, errno);
    return fd_;
}

void OutputFile::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    const int fd = descriptor();
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("Cannot write the file " + target_, errno);
        p += n;
        size -= size_t(n);
    }
}

void OutputFile::commit() {
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        const bool synced = stream_ || ::fsync(fd) == 0;
        const int syncError = errno;
        if (::close(fd) != 0 && !stream_) fail("Cannot write the file " + target_, errno);
        if (!synced) fail("Cannot write the file " + target_, syncError);
    }
    if (stream_) {
        committed_ = true;
        return;
    }
    if (replacing_ && ::chmod(writePath_.c_str(), mode_) != 0) fail("Cannot set the mode of " + writePath_, errno);
    if (::rename(writePath_.c_str(), target_.c_str()) != 0) fail("Cannot replace the file " + target_, errno);
    committed_ = true;
}

int removeStalePartials(const std::string& output) {
    const std::string folder = folderOf(output);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;
    static const std::regex partial(R"(^\..+\.r213-partial-([0-9]{1,9})(-journal|-wal|-shm)?$)");
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        std::cmatch m;
        if (!std::regex_match(entry->d_name, m, partial)) continue;
        const pid_t pid = pid_t(std::stol(m[1].str()));
        if (pid == ::getpid() || processAlive(pid)) continue;
        if (removeIfOurs(folder + "/" + entry->d_name)) ++removed;
    }
    ::closedir(dir);
    return removed;
}

}  // namespace platform::files
