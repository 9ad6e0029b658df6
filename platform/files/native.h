#pragma once
// The file system as the module needs it, the same on Linux and Windows:
// names are UTF-8, every file is binary, links (and Windows' reparse points)
// are seen as links and never followed where a name is examined without
// following. One implementation per system (native_posix.cpp,
// native_win32.cpp); callers never test which one runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform::files {

enum class EntryKind { Missing, Regular, Folder, Link, Stream /* FIFO or character device */, Other };

// What stands at a name. `error` is the system's error when the name could
// not be examined at all (kind Missing then); 0 otherwise.
struct Entry {
    EntryKind kind = EntryKind::Missing;
    int error = 0;
    uint64_t volume = 0, index = 0;  // the file's identity, whatever its name
    uint64_t size = 0;
    // POSIX permission bits. On Windows, where ACLs rule, a file's is 0600
    // when no one but its owner, the system and the administrators may open
    // it, 0666 otherwise; a folder's 0777.
    unsigned mode = 0;
    bool ownedByUser = false;

    bool exists() const { return kind != EntryKind::Missing; }
    bool sameFileAs(const Entry& other) const {
        return exists() && other.exists() && volume == other.volume && index == other.index;
    }
};

// The entry itself (a link is a link) or, following links, what it names.
Entry examine(const std::string& path);
Entry examineTarget(const std::string& path);

// An error code of the module's own beside the system's errno values: the
// file is held open by another program (a spreadsheet, say) that forbids
// writing it.
constexpr int kHeldByAnotherProgram = 100001;
// The system's words for an error code.
std::string errorText(int error);

// Descriptors, binary on every system; -1 and errno on failure.
// Fails if anything stands at the name; never through a link. On Windows a
// mode for the owner alone gives the file an ACL for its owner alone.
int openNewFile(const std::string& path, unsigned mode);
int openStreamForWriting(const std::string& path);  // an existing FIFO or device, not through a link
int openForReading(const std::string& path);        // never blocks on a FIFO
// Appends to an existing regular file (not through a link, not blocking on a
// FIFO: anything else fails with ELOOP or EINVAL), or creates it with mode.
int openForAppending(const std::string& path, unsigned mode);
// The bytes written (or read); -1 and errno on failure. Retries interruptions.
long writeSome(int fd, const void* data, size_t size);
long readSome(int fd, void* data, size_t size);
bool syncFile(int fd);                // to the disk before a rename
bool closeFile(int fd);               // false and errno when the last bytes could not be written
Entry examineOpen(int fd);            // what an open descriptor is
bool setMode(int fd, unsigned mode);  // POSIX permissions; nothing to do on Windows
bool setModeOf(const std::string& path, unsigned mode);

// Puts `from` in place of `to` in one step (the old `to` stays whole when it
// fails); 0 or the error code.
int replaceFile(const std::string& from, const std::string& to);
bool removeFile(const std::string& path);
// 0 when this user can read the file, else the error code.
int canRead(const std::string& path);
// 0 when this user can create files in the folder, else the error code.
int canCreateFilesIn(const std::string& folder);
// The names in a folder (not "." nor ".."); empty when it cannot be read.
std::vector<std::string> folderNames(const std::string& folder);

// The one folder separator every path the module builds uses; Windows takes
// '/' as well as '\'.
bool isSeparator(char c);

int currentProcessId();
// Whether a process of that number runs (or may run: one we cannot ask about).
bool processAlive(int pid);

}  // namespace platform::files
