// Which settings file a binary reads when none is named on its command line:
// the environment's, the one beside the binary, else the system's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/config/installation.h"
#include "platform/files/host.h"
#include "src/session/module_settings.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(ModuleSettingsPath, EnvironmentThenBesideTheBinaryThenTheSystem) {
    const testsupport::TempDir folder("r213-module-settings-");
    const fs::path dir = folder.path();
    const std::string library = (dir / "libr213.so").string();
    const std::string beside = (dir / "r213.ini").string();
    const std::string named = (dir / "named.ini").string();
    const std::string system = platform::config::systemSettingsPath();
    platform::files::unsetEnvironment("R213_SETTINGS");

    EXPECT_EQ(fs::path(session::settingsPathBeside(library)), fs::path(system)) << "nothing beside the library";
    std::ofstream(beside) << "[database]\n";
    EXPECT_EQ(fs::path(session::settingsPathBeside(library)), fs::path(beside));
    fs::create_directory(dir / "sub");
    EXPECT_EQ(fs::path(session::settingsPathBeside((dir / "sub" / "libr213.so").string())), fs::path(system))
        << "only the binary's own folder counts";
    platform::files::setEnvironment("R213_SETTINGS", named);
    EXPECT_EQ(fs::path(session::settingsPathBeside(library)), fs::path(named))
        << "the environment wins, even over a file that exists";
    platform::files::setEnvironment("R213_SETTINGS", "");
    EXPECT_EQ(fs::path(session::settingsPathBeside(library)), fs::path(beside)) << "an empty variable names nothing";
    platform::files::unsetEnvironment("R213_SETTINGS");
    // A file beside the binary that cannot be used is still the one chosen, so its reader says what is wrong.
    fs::remove(beside);
    fs::create_directory(beside);
    EXPECT_EQ(fs::path(session::settingsPathBeside(library)), fs::path(beside));
}

TEST(ModuleSettingsPath, TheSystemFileLivesInTheInstallsConfigurationFolder) {
    const std::string system = platform::config::systemSettingsPath();
    EXPECT_TRUE(fs::path(system).is_absolute()) << system;
    EXPECT_EQ(fs::path(system).filename(), "r213.ini");
    EXPECT_EQ(fs::path(system).parent_path().filename(), "r213");
}

}  // namespace
