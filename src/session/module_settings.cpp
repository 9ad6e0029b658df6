#include "module_settings.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/config/settings.h"

namespace session {

std::string moduleSettingsPath() {
    if (const char* env = std::getenv("R213_SETTINGS"); env && *env) return env;
    Dl_info info{};
    // The file of whatever binary holds this function: libr213.so in production.
    if (dladdr(reinterpret_cast<void*>(&moduleSettingsPath), &info) && info.dli_fname) {
        std::string path = info.dli_fname;
        const auto slash = path.rfind('/');
        return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/r213.ini";
    }
    return "r213.ini";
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
