#pragma once
// The module's own settings: the application role, the offline
// point-of-sale account and the database driver. They are read from the file
// named by R213_SETTINGS, else "r213.ini" beside the module's library file,
// else the system's (/etc/r213/r213.ini for the package), each value
// overridable by an environment variable. They are never logged or shown.

#include <string>

#include "platform/config/secret.h"

namespace session {

struct ModuleSettings {
    std::string roleName;                       // [database] role          / R213_ROLE
    platform::config::SecretText rolePassword;  // [database] role_password / R213_ROLE_PASSWORD
    std::string pdvUser;                        // [database] pdv_user      / R213_PDV_USER
    platform::config::SecretText pdvPassword;   // [database] pdv_password  / R213_PDV_PASSWORD
    std::string driver;                         // [database] driver        / R213_DRIVER ("embedded" or "odbc")
};

// Read afresh for every connect, so that the passwords are in memory only
// while one needs them.
using ModuleSettingsSource = ModuleSettings (*)();

// The settings file for a binary (the module's library file, or a program):
// R213_SETTINGS, else "r213.ini" beside the binary if it exists, else the
// system's, which is also the answer when none exists.
std::string settingsPathBeside(const std::string& binaryFile);
// The settings file the binary holding this code reads when none is named on
// a command line.
std::string moduleSettingsPath();
ModuleSettings loadModuleSettings();

}  // namespace session
