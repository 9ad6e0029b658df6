#include "module_settings.h"

#include <cstdlib>

#include "platform/config/installation.h"
#include "platform/config/settings.h"
#include "platform/files/host.h"

namespace session {

std::string settingsPathBeside(const std::string& binaryFile) {
    if (const char* env = std::getenv("R213_SETTINGS"); env && *env) return env;
    // Beside a binary the system could not name: nowhere (never the current folder).
    if (binaryFile.empty()) return platform::config::systemSettingsPath();
    const std::string folder = platform::files::folderOfPath(binaryFile);
    return platform::config::firstExisting({folder + "/r213.ini", platform::config::systemSettingsPath()});
}

std::string moduleSettingsPath() {
    // The file of whatever binary holds this function (libr213 in the host,
    // the program itself for the commands), as the system names it: a
    // program started through PATH is not in the current folder.
    std::string binary = platform::files::moduleFileOf(reinterpret_cast<const void*>(&moduleSettingsPath));
    if (binary.empty()) binary = platform::files::programFile();
    return settingsPathBeside(binary);
}

ModuleSettings loadModuleSettings() {
    const auto file = platform::config::Settings::load(moduleSettingsPath());
    ModuleSettings s;
    s.roleName = file.value("database.role", "R213_ROLE", "TRIVA_USER");
    s.rolePassword = platform::config::SecretText(file.value("database.role_password", "R213_ROLE_PASSWORD"));
    s.pdvUser = file.value("database.pdv_user", "R213_PDV_USER", "TRIVA$PDV");
    s.pdvPassword = platform::config::SecretText(file.value("database.pdv_password", "R213_PDV_PASSWORD"));
    s.driver = file.value("database.driver", "R213_DRIVER", "embedded");
    return s;
}

}  // namespace session
