#pragma once
// Writing a command's output file without ever destroying something else:
// never over an input in use (the same file by device and inode, whatever
// its name), never a device or FIFO replaced by a regular file, never through
// a symbolic link, and never a half-written file in place of a complete one.

#include <stdexcept>
#include <string>
#include <vector>

namespace platform::files {

class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file is open in another program that forbids replacing it (Windows: a
// spreadsheet, a PDF viewer); closing it there lets the same write succeed.
class OutputHeldOpen : public OutputError {
public:
    using OutputError::OutputError;
};

// A file the output must never be, and what to call it in the message
// ("the database", "the settings file").
struct InputInUse {
    std::string path;
    std::string what;
};

enum class Streams {
    WriteDirectly,  // a FIFO or character device is written as it is
    Refuse,         // only a regular file will do (a database, say)
};

// The output being written. A regular file, or a new one, is written as
// ".NAME.r213-partial-PID" beside it and renamed over it by commit(), with
// the mode of the file it replaces; a FIFO or character device is written
// directly. Checks the target when constructed: a symbolic link (or a Windows
// reparse point), a folder, a
// missing folder, a block device or socket, or an input in use is refused
// with OutputError. The partial file is made new (never opened through a
// link) in the folder the output's name is in.
class OutputFile {
public:
    OutputFile(const std::string& path, const std::vector<InputInUse>& inputs = {}, Streams streams = Streams::WriteDirectly,
               unsigned newFileMode = 0666);
    ~OutputFile();  // without commit(), the partial file and its journals are removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const std::string& path() const { return target_; }
    // Where the bytes go: the partial file, or the target itself for a stream.
    const std::string& writePath() const { return writePath_; }
    bool isStream() const { return stream_; }
    // Opens writePath() for writing on first use.
    int descriptor();
    // Throws OutputError with the system's words ("No space left on device").
    void write(const void* data, size_t size);
    // Puts the complete file in place. Whoever wrote through writePath() by
    // name must have closed it first. A target another program holds open
    // (Windows) fails, and the old file stays as it was.
    void commit();

private:
    [[noreturn]] void fail(const std::string& doing, int error) const;

    std::string target_, writePath_;
    bool stream_ = false, committed_ = false;
    bool replacing_ = false;
    unsigned mode_ = 0;
    int fd_ = -1;
};

// Refuses with OutputError a folder to write new files into that is missing,
// is not a folder, or that this user cannot create files in.
void checkWritableFolder(const std::string& folder);

// The partial file's name for an output and a process.
std::string partialPath(const std::string& output, int pid);

// Removes, from the output's folder, the partial files (and their SQLite
// journals) of runs that died: our naming only, owned by this user, and
// only when the process that named them is gone. Returns how many.
int removeStalePartials(const std::string& output);

}  // namespace platform::files
