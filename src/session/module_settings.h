#pragma once
// The module's own settings: the application role, the offline
// point-of-sale account and the database driver. They are read from "r213.ini" beside the module's
// library file (or the file named by R213_SETTINGS), each value overridable
// by an environment variable. They are never logged or shown.

#include <string>

#include "platform/config/secret.h"

namespace session {

struct ModuleSettings {
    std::string roleName;      // [database] role          / R213_ROLE
    platform::config::SecretText rolePassword;  // [database] role_password / R213_ROLE_PASSWORD
    std::string pdvUser;       // [database] pdv_user      / R213_PDV_USER
    platform::config::SecretText pdvPassword;   // [database] pdv_password  / R213_PDV_PASSWORD
    std::string driver;                         // [database] driver        / R213_DRIVER ("embedded" or "odbc")
};

// Read afresh for every connect, so that the passwords are in memory only
// while one needs them.
using ModuleSettingsSource = ModuleSettings (*)();

// Path of the settings file the module reads.
std::string moduleSettingsPath();
ModuleSettings loadModuleSettings();

}  // namespace session
