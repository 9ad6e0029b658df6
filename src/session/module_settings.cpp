#include "module_settings.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/config/installation.h"
#include "platform/config/settings.h"

namespace session {

std::string settingsPathBeside(const std::string& binaryFile) {
    if (const char* env = std::getenv("R213_SETTINGS"); env && *env) return env;
    const auto slash = binaryFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : binaryFile.substr(0, slash);
    return platform::config::firstExisting({folder + "/r213.ini", platform::config::systemSettingsPath()});
}

std::string moduleSettingsPath() {
    Dl_info info{};
    // The file of whatever binary holds this function: libr213.so in the
    // host, the program itself for the commands.
    const bool found = dladdr(reinterpret_cast<void*>(&moduleSettingsPath), &info) && info.dli_fname;
    return settingsPathBeside(found ? info.dli_fname : "r213.ini");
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
