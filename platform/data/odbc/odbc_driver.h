#pragma once
// A data-layer driver for any database server reached through ODBC
// (unixODBC on Linux, the system's driver manager on Windows).
//
// Connection parameters: "DATABASE" names a data source (DSN) or holds a
// whole connection string (anything with '=' in it, such as
// "Driver={Oracle 19 ODBC driver};DBQ=plant-db:1521/PLANT"); "USER_NAME" and
// "PASSWORD" are added as UID and PWD. Statements go to the server as written,
// with ":name" parameters turned into markers. Results are read forward-only
// in blocks of rows. Dates, numbers and texts travel typed (timestamp, numeric
// and UTF-16 structures), never as text in the session's formats.

#include <memory>
#include <string>

#include "platform/data/driver.h"

namespace platform::data::odbc {

std::shared_ptr<Driver> makeOdbcDriver();

// The connection string for a connection's parameters. Values with
// characters the string syntax uses are put in braces; a user name that
// would need them, or a user name or password holding a NUL, is refused
// with DatabaseError.
std::string connectionString(const ConnectionParams& params);

}  // namespace platform::data::odbc
