#pragma once
// The module's own settings: the application role and the offline
// point-of-sale account. They are read from "r213.ini" beside the module's
// library file (or the file named by R213_SETTINGS), each value overridable
// by an environment variable. They are never logged or shown.

#include <string>

namespace session {

struct ModuleSettings {
    std::string roleName;      // [database] role          / R213_ROLE
    std::string rolePassword;  // [database] role_password / R213_ROLE_PASSWORD
    std::string pdvUser;       // [database] pdv_user      / R213_PDV_USER
    std::string pdvPassword;   // [database] pdv_password  / R213_PDV_PASSWORD
};

// Path of the settings file the module reads.
std::string moduleSettingsPath();
ModuleSettings loadModuleSettings();

}  // namespace session
