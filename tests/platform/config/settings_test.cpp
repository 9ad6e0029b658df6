// Settings files: which file was looked for and what it lacks, a warning when
// others may read the secrets, and a rewrite that keeps the file's mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/config/secret.h"
#include "platform/config/settings.h"
#include "platform/files/host.h"
#include "platform/files/native.h"
#include "tests/support/system_features.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::config::loadRequiredSettings;

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { platform::files::unsetEnvironment("R213_TEST_SECRET"); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const char* name, const char* text, unsigned mode) const {
        std::ofstream(path(name), std::ios::binary) << text;
        platform::files::setModeOf(path(name), mode);
    }
    std::string refusal(const std::string& file, bool named) const {
        try {
            loadRequiredSettings(file, named, {{"demo.password", "R213_TEST_SECRET"}});
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "accepted";
    }
    testsupport::TempDir folder_{"r213-settings-"};
    fs::path dir_ = folder_.path();
};

TEST_F(SettingsFile, NamesTheFileLookedForAndWhatIsMissing) {
    write("good.ini", "[demo]\npassword=x\n", 0600);
    write("empty.ini", "[demo]\nuser=y\n", 0600);
    fs::create_directory(path("folder.ini"));
    struct Case {
        std::string file;
        bool named;
        std::string says;
    };
    std::vector<Case> cases = {
        {path("good.ini"), true, "accepted"},
        {path("missing.ini"), true, "it does not exist"},
        {path("missing.ini"), false, "looked for " + path("missing.ini") + " (it does not exist)"},
        {path("folder.ini"), false, "it is a folder"},
        {path("empty.ini"), false, "the settings file " + path("empty.ini") + " lacks demo.password (or R213_TEST_SECRET)"},
    };
    if (testsupport::makeFifo(path("fifo.ini"))) cases.push_back({path("fifo.ini"), true, "it is a device or FIFO"});
    if (testsupport::makeSymbolicLink(path("gone.ini"), path("dangling.ini")))
        cases.push_back({path("dangling.ini"), false, "it is a symbolic link to a file that does not exist"});
    for (const auto& c : cases) {
        const std::string said = refusal(c.file, c.named);
        EXPECT_NE(said.find(c.says), std::string::npos) << c.file << ": " << said;
        if (said != "accepted") {
            EXPECT_NE(said.find(c.file), std::string::npos) << said;
        }
    }
    // The environment alone will do when no file is named.
    platform::files::setEnvironment("R213_TEST_SECRET", "from-env");
    EXPECT_EQ(refusal(path("missing.ini"), false), "accepted");
    EXPECT_EQ(refusal(path("empty.ini"), false), "accepted");
    platform::files::unsetEnvironment("R213_TEST_SECRET");
}

// What one line holds is refused, with its line, when it is a key set a
// second time (whoever appended it would win), longer than any setting or
// password needs (a password is hashed thousands of times at each log-in).
TEST(SettingsText, RefusesASecondValueAndWhatNoSettingNeedsNamingTheLine) {
    const std::string longest(platform::config::kMaxSecretBytes, 'p');
    const struct {
        std::string text;
        std::string says;  // empty: read, with role_password "pw"
    } cases[] = {
        {"[database]\nrole_password=pw\n", ""},
        {"\xEF\xBB\xBF[database]\r\nrole_password=pw\r\n", ""},
        {"[database]\nrole_password=pw\n[demo]\nrole_password=pw\n", ""},
        {"[database]\nrole_password=pw\ndriver=embedded\n; odbc\ndriver=odbc\n",
         "line 5: database.driver is set again (first on line 3)"},
        {"[database]\nrole_password=pw\n[demo]\nuser=X\n[database]\nrole_password = other\n",
         "line 6: database.role_password is set again (first on line 2)"},
        {"[database]\nrole_password=pw\n; " + std::string(4096, 'x') + "\n", "line 3: longer than 4096 bytes"},
        {"[database]\nrole_password=" + longest + "p\n", "line 2: database.role_password is longer than 1024 bytes"},
    };
    for (const auto& c : cases) {
        std::string said;
        try {
            said = platform::config::Settings::parse(c.text).value("database.role_password");
            EXPECT_EQ(said, "pw") << c.text.substr(0, 80);
        } catch (const std::runtime_error& e) {
            said = e.what();
            EXPECT_EQ(said.substr(0, c.says.size()), c.says) << c.text.substr(0, 80);
        }
        EXPECT_EQ(c.says.empty(), said == "pw") << said;
    }
    EXPECT_EQ(platform::config::Settings::parse("[database]\nrole_password=" + longest + "\n").value("database.role_password"),
              longest);
}

TEST_F(SettingsFile, AFileTooLargeOrALineRefusedIsNamedWithTheLine) {
    write("dup.ini", "[demo]\npassword=x\npassword=y\n", 0600);
    write("huge.ini", "", 0600);
    fs::resize_file(path("huge.ini"), (2 << 20));
    for (const auto& [name, says] : {std::pair{"dup.ini", ", line 3: demo.password is set again (first on line 2)"},
                                     std::pair{"huge.ini", ": larger than 1 MB"}}) {
        try {
            platform::config::Settings::load(path(name));
            ADD_FAILURE() << name << " read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, 14 + path(name).size() + std::strlen(says)),
                      "settings file " + path(name) + says);
        }
    }
    // A password from the environment is held to the same bound.
    platform::files::setEnvironment("R213_TEST_SECRET", std::string(platform::config::kMaxSecretBytes + 1, 'p'));
    EXPECT_THROW(platform::config::Settings().value("demo.password", "R213_TEST_SECRET"), std::runtime_error);
    platform::files::unsetEnvironment("R213_TEST_SECRET");
}

// The group is the file's readers (root:r213 0640 on an installed system);
// anyone else reading it, or the group changing it, is warned about.
TEST_F(SettingsFile, WarnsWhenOthersMayReadIt) {
    if (!testsupport::hasModeBits()) GTEST_SKIP() << "a Windows file's readers are in its ACL (settings_win32_test.cpp)";
    const std::pair<unsigned, bool> cases[] = {{0600, false}, {0400, false}, {0640, false}, {0660, true},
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
    // A Windows file's rights are its ACL (settings_win32_test.cpp).
    if (testsupport::hasModeBits()) {
        EXPECT_EQ(testsupport::modeOf(path("new.ini")), 0600u);
    }
    write("kept.ini", "old\n", 0640);
    s.save(path("kept.ini"));
    if (testsupport::hasModeBits()) {
        EXPECT_EQ(testsupport::modeOf(path("kept.ini")), 0640u);
    }
    EXPECT_EQ(platform::config::Settings::load(path("kept.ini")).value("demo.password"), "x");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2) << "no temporary file left";
}

}  // namespace
