// Settings files: which file was looked for and what it lacks, a warning when
// others may read the secrets, and a rewrite that keeps the file's mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/config/settings.h"

namespace {

namespace fs = std::filesystem;
using platform::config::loadRequiredSettings;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/r213-settings-XXXXXX";
        dir_ = ::mkdtemp(pattern);
        ::unsetenv("R213_TEST_SECRET");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const char* name, const char* text, mode_t mode) const {
        std::ofstream(path(name)) << text;
        ::chmod(path(name).c_str(), mode);
    }
    std::string refusal(const std::string& file, bool named) const {
        try {
            loadRequiredSettings(file, named, {{"demo.password", "R213_TEST_SECRET"}});
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "accepted";
    }
    fs::path dir_;
};

TEST_F(SettingsFile, NamesTheFileLookedForAndWhatIsMissing) {
    write("good.ini", "[demo]\npassword=x\n", 0600);
    write("empty.ini", "[demo]\nuser=y\n", 0600);
    fs::create_directory(path("folder.ini"));
    ASSERT_EQ(::mkfifo(path("fifo.ini").c_str(), 0600), 0);
    const struct {
        std::string file;
        bool named;
        std::string says;
    } cases[] = {
        {path("good.ini"), true, "accepted"},
        {path("missing.ini"), true, "it does not exist"},
        {path("missing.ini"), false, "looked for " + path("missing.ini") + " (it does not exist)"},
        {path("folder.ini"), false, "it is a folder"},
        {path("fifo.ini"), true, "it is a device or FIFO"},
        {path("empty.ini"), false, "the settings file " + path("empty.ini") + " lacks demo.password (or R213_TEST_SECRET)"},
    };
    for (const auto& c : cases) {
        const std::string said = refusal(c.file, c.named);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.file << ": " << said;
        if (said != "accepted") {
            EXPECT_NE(said.find(c.file), std::string::npos) << said;
        }
    }
    // The environment alone will do when no file is named.
    ::setenv("R213_TEST_SECRET", "from-env", 1);
    EXPECT_EQ(refusal(path("missing.ini"), false), "accepted");
    EXPECT_EQ(refusal(path("empty.ini"), false), "accepted");
    ::unsetenv("R213_TEST_SECRET");
}

// The group is the file's readers (root:r213 0640 on an installed system);
// anyone else reading it, or the group changing it, is warned about.
TEST_F(SettingsFile, WarnsWhenOthersMayReadIt) {
    const std::pair<mode_t, bool> cases[] = {{0600, false}, {0400, false}, {0640, false}, {0660, true},
                                             {0644, true},  {0604, true},  {0602, true}};
    for (const auto& [mode, warns] : cases) {
        write("r213.ini", "[demo]\npassword=x\n", mode);
        const std::string warning = platform::config::exposedSettingsWarning(path("r213.ini"));
        EXPECT_EQ(!warning.empty(), warns) << std::oct << mode << ": " << warning;
    }
}

TEST_F(SettingsFile, ARewriteKeepsTheModeANewFileIsTheOwnersOnly) {
    platform::config::Settings s;
    s.set("demo.password", "x");
    s.save(path("new.ini"));
    struct stat st {};
    ASSERT_EQ(::stat(path("new.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    write("kept.ini", "old\n", 0640);
    s.save(path("kept.ini"));
    ASSERT_EQ(::stat(path("kept.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(platform::config::Settings::load(path("kept.ini")).value("demo.password"), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no temporary file left";
}

}  // namespace
