// A settings file that someone else could have changed may name their server
// and receive the passwords: it is refused before it is read, from its mode
// bits, its owner and its folder's.
#include "platform/config/settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

class SettingsRefusal : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "r213-refusal-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string write(const fs::path& folder, mode_t mode) const {
        const std::string path = (folder / "r213.ini").string();
        std::ofstream(path) << "[database]\nrole_password=x\n";
        ::chmod(path.c_str(), mode);
        return path;
    }
    fs::path dir;
};

TEST_F(SettingsRefusal, AFileOthersCanChangeIsNotRead) {
    const struct {
        mode_t file;
        mode_t folder;
        bool refused;
        const char* why;
    } cases[] = {
        {0600, 0700, false, "the owner's alone"},
        {0640, 0755, false, "read by its group, the system file's way"},
        {0644, 0755, false, "read by all: warned about, not refused"},
        {0660, 0700, true, "its group can change it"},
        {0622, 0700, true, "anyone can change it"},
        {0600, 0777, true, "anyone can replace it in its folder"},
        {0600, 0770, true, "the folder's group can replace it"},
        {0600, 01777, false, "a sticky folder lets nobody replace another's file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const fs::path folder = dir / std::to_string(&c - cases);
        fs::create_directories(folder);
        const std::string path = write(folder, c.file);
        ::chmod(folder.c_str(), c.folder);
        const std::string refusal = platform::config::settingsRefusal(path);
        EXPECT_EQ(!refusal.empty(), c.refused) << refusal;
        if (c.refused) {
            EXPECT_NE(refusal.find(path), std::string::npos) << refusal;
            try {
                (void)platform::config::Settings::load(path);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()), refusal);
            }
        } else {
            EXPECT_EQ(platform::config::Settings::load(path).value("database.role_password"), "x");
        }
    }
}

TEST_F(SettingsRefusal, AFileOfAnotherUsersIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    const std::string path = write(dir, 0600);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_NE(platform::config::settingsRefusal(path).find("another user"), std::string::npos);
}

}  // namespace
