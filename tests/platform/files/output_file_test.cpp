// An output never lands on an input in use, a folder or a device, never
// leaves half a file in place of a whole one, and says why in the system's
// words; partial files of dead runs are cleaned, nobody else's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/files/output_file.h"

namespace {

namespace fs = std::filesystem;
using platform::files::OutputError;
using platform::files::OutputFile;
using platform::files::Streams;

class Output : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/r213-output-XXXXXX";
        dir_ = ::mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        std::ofstream(path(name)) << text;
        ::chmod(path(name).c_str(), mode);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(path(name));
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    fs::path dir_;
};

TEST_F(Output, RefusesInputsInUseFoldersAndDevicesWhereAFileIsNeeded) {
    write("plant.db", "database");
    write("r213.ini", "secrets", 0600);
    ASSERT_EQ(::link(path("plant.db").c_str(), path("hard-link.pdf").c_str()), 0);
    fs::create_symlink(path("r213.ini"), path("sym-link.raf"));
    fs::create_directory(path("folder.pdf"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::vector<platform::files::InputInUse> inputs = {{path("plant.db"), "the database"},
                                                             {path("r213.ini"), "the settings file"}};
    const struct {
        std::string target;
        Streams streams;
        const char* says;
    } cases[] = {
        {path("plant.db"), Streams::WriteDirectly, "it is the database in use"},
        {path("hard-link.pdf"), Streams::WriteDirectly, "it is the database in use"},
        {path("sym-link.raf"), Streams::WriteDirectly, "it is a symbolic link"},
        {dir_.string() + "/./r213.ini", Streams::WriteDirectly, "it is the settings file in use"},
        {path("folder.pdf"), Streams::WriteDirectly, "it is a folder"},
        {path("missing/out.pdf"), Streams::WriteDirectly, "does not exist"},
        {path("fifo"), Streams::Refuse, "it is a device or FIFO"},
    };
    for (const auto& c : cases) {
        try {
            OutputFile out(c.target, inputs, c.streams);
            ADD_FAILURE() << c.target << " accepted";
        } catch (const OutputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(read("plant.db"), "database");
    EXPECT_EQ(read("r213.ini"), "secrets");
    EXPECT_TRUE(fs::is_symlink(path("sym-link.raf")));
    EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder.pdf", "hard-link.pdf", "plant.db", "r213.ini", "sym-link.raf"}));
}

TEST_F(Output, ReplacesARegularFileWholeKeepingItsMode) {
    write("r.pdf", "old", 0640);
    {
        OutputFile out(path("r.pdf"));
        out.write("new", 3);
        EXPECT_EQ(read("r.pdf"), "old") << "the old file stays until the new one is complete";
        EXPECT_EQ(fs::path(out.writePath()).filename().string(), ".r.pdf.r213-partial-" + std::to_string(::getpid()));
        out.commit();
    }
    EXPECT_EQ(read("r.pdf"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(path("r.pdf").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    {
        OutputFile abandoned(path("r.pdf"));
        abandoned.write("half", 4);
    }
    EXPECT_EQ(read("r.pdf"), "new");
}

// A name planted as a symbolic link (another user's, in a shared folder) is
// refused: neither what it points at nor the link itself changes, and no
// partial file is left on either side.
TEST_F(Output, NeverWritesThroughASymbolicLink) {
    fs::create_directory(path("private"));
    write("private/keep.conf", "keep");
    fs::create_symlink(path("private/keep.conf"), path("R213-1-2026-10-31-2.pdf"));
    fs::create_symlink(path("private/gone.conf"), path("broken.pdf"));
    fs::create_symlink(path("private"), path("folder.pdf"));
    for (const char* name : {"R213-1-2026-10-31-2.pdf", "broken.pdf", "folder.pdf"}) {
        try {
            OutputFile out(path(name));
            out.write("%PDF", 4);
            out.commit();
            ADD_FAILURE() << name << " written";
        } catch (const OutputError& e) {
            EXPECT_NE(std::string(e.what()).find(path(name) + ": it is a symbolic link"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(fs::is_symlink(path(name))) << name;
    }
    // A link put at the partial file's name: the partial file is made new or not at all.
    const std::string partial = platform::files::partialPath(path("r.pdf"), ::getpid());
    fs::create_symlink(path("private/keep.conf"), partial);
    EXPECT_THROW(
        {
            OutputFile out(path("r.pdf"));
            out.write("%PDF", 4);
        },
        OutputError);
    EXPECT_TRUE(fs::is_symlink(partial));
    EXPECT_EQ(read("private/keep.conf"), "keep");
    EXPECT_FALSE(fs::exists(path("private/gone.conf")));
    EXPECT_EQ(names(), (std::vector<std::string>{fs::path(partial).filename().string(), "R213-1-2026-10-31-2.pdf", "broken.pdf",
                                                 "folder.pdf", "private"}));
    std::vector<std::string> privately;
    for (const auto& e : fs::directory_iterator(path("private"))) privately.push_back(e.path().filename().string());
    std::sort(privately.begin(), privately.end());
    EXPECT_EQ(privately, std::vector<std::string>{"keep.conf"});
}

TEST_F(Output, WritesAFifoDirectlyInsteadOfReplacingIt) {
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::ifstream in(path("pipe"));
        std::ostringstream s;
        s << in.rdbuf();
        received = s.str();
    });
    {
        OutputFile out(path("pipe"));
        EXPECT_TRUE(out.isStream());
        out.write("%PDF-1.4", 8);
        out.commit();
    }
    reader.join();
    EXPECT_EQ(received, "%PDF-1.4");
    struct stat st {};
    ASSERT_EQ(::lstat(path("pipe").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(names(), (std::vector<std::string>{"pipe"}));
}

// In a child limited to a small file size, the write fails with EFBIG; the
// message must carry the system's words, and the old file survive.
TEST_F(Output, AFailedWriteSaysWhyInTheSystemsWords) {
    write("r.raf", "old");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string said = "no error";
        try {
            OutputFile out(path("r.raf"));
            const std::string big(4096, 'x');
            out.write(big.data(), big.size());
            out.commit();
        } catch (const OutputError& e) {
            said = e.what();
        }
        (void)!::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    char buffer[512] = {};
    const ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string said(buffer, size_t(std::max<ssize_t>(n, 0)));
    EXPECT_NE(said.find(std::strerror(EFBIG)), std::string::npos) << said;
    EXPECT_EQ(said.find("Unknown error"), std::string::npos) << said;
    EXPECT_EQ(read("r.raf"), "old");
    EXPECT_EQ(names(), (std::vector<std::string>{"r.raf"}));
}

TEST_F(Output, CleansPartialFilesOfDeadRunsOnly) {
    // A child that has exited gives a pid that is certainly dead.
    const pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string deadPid = std::to_string(dead), livePid = std::to_string(::getppid());
    const std::vector<std::string> stale = {".r.pdf.r213-partial-" + deadPid, ".plant.db.r213-partial-" + deadPid + "-journal",
                                            ".plant.db.r213-partial-" + deadPid + "-wal"};
    const std::vector<std::string> kept = {".r.pdf.r213-partial-" + livePid, "r.pdf.r213-partial-" + deadPid,
                                           ".r.pdf.r213-partial-" + deadPid + ".bak", "r.pdf.AbC123", "r.pdf"};
    for (const auto& name : stale) write(name, "x");
    for (const auto& name : kept) write(name, "x");
    fs::create_directory(path(".dir.r213-partial-" + deadPid));
    EXPECT_EQ(platform::files::removeStalePartials(path("r.pdf")), int(stale.size()));
    std::vector<std::string> expected = kept;
    expected.push_back(".dir.r213-partial-" + deadPid);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

}  // namespace
