// An output never lands on an input in use, a folder or a device, never
// leaves half a file in place of a whole one, and says why in the system's
// words; partial files of dead runs are cleaned, nobody else's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/native.h"
#include "platform/files/output_file.h"
#include "tests/platform/files/output_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/system_features.h"

namespace {

namespace fs = std::filesystem;
using platform::files::OutputError;
using platform::files::OutputFile;
using platform::files::Streams;
using testsupport::isSymbolicLink;

// Each refusal comes from the constructor, before anything is written, and the message must name
// the reason.
TEST_F(Output, RefusesInputsInUseFoldersAndDevicesWhereAFileIsNeeded) {
    write("plant.db", "database");
    write("r213.ini", "secrets", 0600);
    // A second name for the same file: comparing paths as text would miss it, as it would the
    // "/./" spelling among the cases below.
    fs::create_hard_link(path("plant.db"), path("hard-link.pdf"));
    const bool link = testsupport::makeSymbolicLink(path("r213.ini"), path("sym-link.raf"));
    fs::create_directory(path("folder.pdf"));
    const bool fifo = testsupport::makeFifo(path("fifo"));
    // The description becomes part of the message: "the database" is reported as "it is the
    // database in use".
    const std::vector<platform::files::InputInUse> inputs = {{path("plant.db"), "the database"},
                                                             {path("r213.ini"), "the settings file"}};
    struct Case {
        std::string target;
        Streams streams;
        const char* says;
    };
    // These use the mode that lets streams through, to show that it does not relax the other
    // refusals.
    std::vector<Case> cases = {
        {path("plant.db"), Streams::WriteDirectly, "it is the database in use"},
        {path("hard-link.pdf"), Streams::WriteDirectly, "it is the database in use"},
        {dir_.string() + "/./r213.ini", Streams::WriteDirectly, "it is the settings file in use"},
        {path("folder.pdf"), Streams::WriteDirectly, "it is a folder"},
        {path("missing/out.pdf"), Streams::WriteDirectly, "does not exist"},
    };
    std::vector<std::string> expected = {"folder.pdf", "hard-link.pdf", "plant.db", "r213.ini"};
    // Links and FIFOs cannot be made on every system, so their cases and expected names are added
    // only where creation succeeded.
    if (link) {
        cases.push_back({path("sym-link.raf"), Streams::WriteDirectly, "it is a symbolic link"});
        expected.push_back("sym-link.raf");
    }
    if (fifo) {
        // Refuse is what matters here: with WriteDirectly a FIFO is a valid target.
        cases.push_back({path("fifo"), Streams::Refuse, "it is a device or FIFO"});
        expected.push_back("fifo");
    }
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
    if (link) {
        EXPECT_TRUE(isSymbolicLink(path("sym-link.raf")));
    }
    // names() returns a sorted list, and the names appended above are out of order: "fifo" belongs
    // before "folder.pdf". An equal list also proves that no refusal left a partial file behind.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

// Data goes to a hidden file beside the target, named with the process id, and takes the target's
// place only at commit. Mode 0640 differs from the 0644 that write() gives by default, so a
// replacement that ignored the old mode would show.
TEST_F(Output, ReplacesARegularFileWholeKeepingItsMode) {
    write("r.pdf", "old", 0640);
    {
        OutputFile out(path("r.pdf"));
        out.write("new", 3);
        EXPECT_EQ(read("r.pdf"), "old") << "the old file stays until the new one is complete";
        EXPECT_EQ(fs::path(out.writePath()).filename().string(),
                  ".r.pdf.r213-partial-" + std::to_string(platform::files::currentProcessId()));
        out.commit();
    }
    EXPECT_EQ(read("r.pdf"), "new");
    if (testsupport::hasModeBits()) {
        EXPECT_EQ(testsupport::modeOf(path("r.pdf")), 0640u);
    }
    {
        // Destroyed without a commit, the output must drop its partial file and leave the target
        // as it was.
        OutputFile abandoned(path("r.pdf"));
        abandoned.write("half", 4);
    }
    EXPECT_EQ(read("r.pdf"), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"r.pdf"});
}

// Every file is binary: a line feed stays one byte, a carriage return stays
// where it was and Ctrl-Z ends nothing, whichever way the file is opened.
TEST_F(Output, WritesReadsAndAppendsTheBytesAsTheyAre) {
    const std::string bytes("%PDF-1.4\n\r\n\x1a\n\x00end\r", 17);
    {
        OutputFile out(path("r.pdf"));
        out.write(bytes.data(), bytes.size());
        out.commit();
    }
    EXPECT_EQ(read("r.pdf"), bytes);

    const int fd = platform::files::openForReading(path("r.pdf"));
    ASSERT_GE(fd, 0);
    // The buffer is larger than the file, so a byte added by translation would show in the count
    // as well as in the contents.
    std::string back(64, '\0');
    const long n = platform::files::readSome(fd, back.data(), back.size());
    platform::files::closeFile(fd);
    ASSERT_GE(n, 0);
    back.resize(size_t(n));
    EXPECT_EQ(back, bytes);

    // Opening for appending must keep what is there: the three bytes land after the existing ones,
    // and their line feeds stay single.
    const int log = platform::files::openForAppending(path("r.pdf"), 0600);
    ASSERT_GE(log, 0);
    EXPECT_EQ(platform::files::writeSome(log, "\n+\n", 3), 3);
    platform::files::closeFile(log);
    EXPECT_EQ(read("r.pdf"), bytes + "\n+\n");
}

// A name planted as a symbolic link (another user's, in a shared folder) is
// refused: neither what it points at nor the link itself changes, and no
// partial file is left on either side.
TEST_F(Output, NeverWritesThroughASymbolicLink) {
    fs::create_directory(path("private"));
    write("private/keep.conf", "keep");
    if (!testsupport::makeSymbolicLink(path("private/keep.conf"), path("R213-1-2026-10-31-2.pdf")))
        GTEST_SKIP() << "this system makes no symbolic links (wine 8 makes neither links nor reparse points)";
    // This link's target does not exist. A check that followed the link would find nothing there
    // and go on to create gone.conf in the private folder.
    ASSERT_TRUE(testsupport::makeSymbolicLink(path("private/gone.conf"), path("broken.pdf")));
    // A link to a folder must be reported as a link, not as the folder it leads to.
    ASSERT_TRUE(testsupport::makeSymbolicLink(path("private"), path("folder.pdf")));
    for (const char* name : {"R213-1-2026-10-31-2.pdf", "broken.pdf", "folder.pdf"}) {
        try {
            OutputFile out(path(name));
            out.write("%PDF", 4);
            out.commit();
            ADD_FAILURE() << name << " written";
        } catch (const OutputError& e) {
            EXPECT_NE(std::string(e.what()).find(path(name) + ": it is a symbolic link"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(isSymbolicLink(path(name))) << name;
    }
    // A link put at the partial file's name: the partial file is made new or not at all.
    const std::string partial = platform::files::partialPath(path("r.pdf"), platform::files::currentProcessId());
    // The partial name is built from this process's own id, so the link sits exactly where the
    // output below will try to create its file.
    ASSERT_TRUE(testsupport::makeSymbolicLink(path("private/keep.conf"), partial));
    EXPECT_THROW(
        {
            OutputFile out(path("r.pdf"));
            out.write("%PDF", 4);
        },
        OutputError);
    EXPECT_TRUE(isSymbolicLink(partial));
    EXPECT_EQ(read("private/keep.conf"), "keep");
    EXPECT_FALSE(fs::exists(path("private/gone.conf")));
    // The sort is by character value, so the dot comes first, then the capital R, then the
    // lower-case names. r.pdf is absent because its output never got as far as a commit.
    EXPECT_EQ(names(), (std::vector<std::string>{fs::path(partial).filename().string(), "R213-1-2026-10-31-2.pdf", "broken.pdf",
                                                 "folder.pdf", "private"}));
    // names() lists only the top folder, so the private one is listed separately to show that
    // nothing was created through the links.
    std::vector<std::string> privately;
    for (const auto& e : fs::directory_iterator(path("private"))) privately.push_back(e.path().filename().string());
    std::sort(privately.begin(), privately.end());
    EXPECT_EQ(privately, std::vector<std::string>{"keep.conf"});
}

TEST_F(Output, CleansPartialFilesOfDeadRunsOnly) {
    // Must stay in scope until the cleaning is done, because its id marks a partial file as still
    // in use.
    const testsupport::LiveProcess live;
    const std::string deadPid = std::to_string(testsupport::deadProcessId()), livePid = std::to_string(live.id());
    ASSERT_NE(deadPid, "0");
    ASSERT_NE(livePid, "0");
    // Cleaning covers the whole folder, not only the given target: partial files for plant.db go
    // too, along with their -journal and -wal companions.
    const std::vector<std::string> stale = {".r.pdf.r213-partial-" + deadPid, ".plant.db.r213-partial-" + deadPid + "-journal",
                                            ".plant.db.r213-partial-" + deadPid + "-wal"};
    // Each name misses the pattern in one way: an id that is still running, no leading dot, an
    // extra ending, or no partial marker at all.
    const std::vector<std::string> kept = {".r.pdf.r213-partial-" + livePid, "r.pdf.r213-partial-" + deadPid,
                                           ".r.pdf.r213-partial-" + deadPid + ".bak", "r.pdf.AbC123", "r.pdf"};
    for (const auto& name : stale) write(name, "x");
    for (const auto& name : kept) write(name, "x");
    // The name fits and the id is dead, but it is a folder, so it must be neither removed nor
    // counted.
    fs::create_directory(path(".dir.r213-partial-" + deadPid));
    EXPECT_EQ(platform::files::removeStalePartials(path("r.pdf")), int(stale.size()));
    std::vector<std::string> expected = kept;
    expected.push_back(".dir.r213-partial-" + deadPid);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
}

}  // namespace
