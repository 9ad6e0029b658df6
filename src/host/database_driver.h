#pragma once
// Which database server the module talks to: the module setting
// "[database] driver" (R213_DRIVER) names it, "embedded" (the default) or
// "odbc". The chosen driver answers to the connections' driver id "Ora", so
// nothing above the data layer knows which one runs. Only the module's entry
// and each program call this, once, from the setting.

#include <string>

namespace host {

// Throws std::runtime_error for a driver name it does not know.
void installDatabaseDriver(const std::string& driver);

}  // namespace host
