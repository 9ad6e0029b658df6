#include "platform/files/output_file.h"

#include "platform/files/native.h"

#include <cerrno>
#include <regex>

namespace platform::files {

namespace {

constexpr const char* kPartialMark = ".r213-partial-";
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

size_t lastSeparator(const std::string& path) {
    for (size_t i = path.size(); i > 0; --i)
        if (isSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

std::string folderOf(const std::string& path) {
    const auto slash = lastSeparator(path);
    if (slash == std::string::npos) return ".";
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link at the output's name may be someone else's in a shared
// folder: its target is never written, and the link is not replaced either
// (the sticky bit forbids that for another user's link anyway).
void refuseLink(const std::string& path, const Entry& entry) {
    if (entry.kind == EntryKind::Link)
        throw OutputError("Cannot write " + path + ": it is a symbolic link; remove it or name another file");
}

void refuseInputs(const std::string& path, const Entry& target, const std::vector<InputInUse>& inputs) {
    for (const auto& input : inputs) {
        if (input.path.empty()) continue;
        if (examineTarget(input.path).sameFileAs(target))
            throw OutputError("Refusing to write " + path + ": it is " + input.what + " in use (" + input.path + ")");
    }
}

// Only a regular file of this user's goes: a link or anything else someone
// put at a partial file's name stays as it is.
bool removeIfOurs(const std::string& path) {
    const Entry entry = examine(path);
    if (entry.kind != EntryKind::Regular || !entry.ownedByUser) return false;
    return removeFile(path);
}

}  // namespace

void checkWritableFolder(const std::string& folder) {
    const std::string cannot = "Cannot write into the folder " + folder;
    if (folder.empty()) throw OutputError("No output folder named");
    const Entry entry = examineTarget(folder);
    if (!entry.exists())
        throw OutputError(cannot + (entry.error == 0 ? ": it does not exist" : ": " + errorText(entry.error)));
    if (entry.kind != EntryKind::Folder) throw OutputError(cannot + ": it is not a folder");
    if (const int error = canCreateFilesIn(folder)) throw OutputError(cannot + ": " + errorText(error));
}

std::string partialPath(const std::string& output, int pid) {
    const auto slash = lastSeparator(output);
    return (slash == std::string::npos ? "" : output.substr(0, slash + 1)) + "." + nameOf(output) + kPartialMark +
           std::to_string(pid);
}

OutputFile::OutputFile(const std::string& path, const std::vector<InputInUse>& inputs, Streams streams, unsigned newFileMode)
    : target_(path), mode_(newFileMode) {
    if (path.empty()) throw OutputError("No output file named");
    const Entry entry = examine(target_);
    if (entry.exists()) {
        refuseLink(path, entry);
        if (entry.kind == EntryKind::Folder) throw OutputError("Cannot write " + path + ": it is a folder");
        refuseInputs(path, entry, inputs);
        stream_ = entry.kind == EntryKind::Stream;
        if (!stream_ && entry.kind != EntryKind::Regular)
            throw OutputError("Cannot write " + path + ": it is not a regular file");
        if (stream_ && streams == Streams::Refuse)
            throw OutputError("Cannot write " + path + ": it is a device or FIFO, not a regular file");
        replacing_ = !stream_;
        if (replacing_) mode_ = entry.mode;
    } else if (entry.error != 0) {
        fail("Cannot write " + path, entry.error);
    } else if (examineTarget(folderOf(target_)).kind != EntryKind::Folder) {
        throw OutputError("Cannot write " + path + ": the folder " + folderOf(target_) + " does not exist");
    }
    writePath_ = stream_ ? target_ : partialPath(target_, currentProcessId());
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) closeFile(fd_);
    if (stream_ || committed_) return;
    removeIfOurs(writePath_);
    for (const char* journal : kJournals) removeIfOurs(writePath_ + journal);
}

void OutputFile::fail(const std::string& doing, int error) const {
    if (error == kHeldByAnotherProgram) throw OutputHeldOpen(doing + ": " + errorText(error));
    throw OutputError(doing + ": " + errorText(error));
}

int OutputFile::descriptor() {
    if (fd_ >= 0) return fd_;
    // A link put in place after the checks is not followed either.
    fd_ = stream_ ? openStreamForWriting(writePath_) : openNewFile(writePath_, mode_);
    if (fd_ < 0) fail("Cannot create the file " + target_, errno);
    // The umask narrows a new file; a replaced file keeps its mode exactly.
    if (replacing_ && !setMode(fd_, mode_)) fail("Cannot set the mode of " + writePath_, errno);
    return fd_;
}

void OutputFile::write(const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    const int fd = descriptor();
    while (size > 0) {
        const long n = writeSome(fd, p, size);
        if (n < 0) fail("Cannot write the file " + target_, errno);
        p += n;
        size -= size_t(n);
    }
}

void OutputFile::commit() {
    if (fd_ >= 0) {
        const int fd = fd_;
        fd_ = -1;
        const bool synced = stream_ || syncFile(fd);
        const int syncError = errno;
        if (!closeFile(fd) && !stream_) fail("Cannot write the file " + target_, errno);
        if (!synced) fail("Cannot write the file " + target_, syncError);
    }
    if (stream_) {
        committed_ = true;
        return;
    }
    if (replacing_ && !setModeOf(writePath_, mode_)) fail("Cannot set the mode of " + writePath_, errno);
    if (const int error = replaceFile(writePath_, target_)) fail("Cannot replace the file " + target_, error);
    committed_ = true;
}

int removeStalePartials(const std::string& output) {
    const std::string folder = folderOf(output);
    static const std::regex partial(R"(^\..+\.r213-partial-([0-9]{1,9})(-journal|-wal|-shm)?$)");
    int removed = 0;
    for (const std::string& name : folderNames(folder)) {
        std::smatch m;
        if (!std::regex_match(name, m, partial)) continue;
        const int pid = std::stoi(m[1].str());
        if (pid == currentProcessId() || processAlive(pid)) continue;
        if (removeIfOurs(folder + "/" + name)) ++removed;
    }
    return removed;
}

}  // namespace platform::files
