#pragma once
// The embedded server as the "Ora" driver of the data layer.
//
// Connection parameters: "DATABASE" (path of an existing database file made
// by createDatabase), "USER_NAME", "PASSWORD". Each session is its own SQLite
// connection with Oracle semantics (see translator.h). Plant tables are
// readable only after "SET ROLE TRIVA_USER IDENTIFIED BY <password>", as on
// the real server: before that they answer ORA-00942.

#include <cstdint>

namespace server::embedded {

// Registers the driver under the id "Ora", in place of any other.
void registerEmbeddedDriver();

// Statements received by every embedded session of this process so far.
int64_t statementCount();

// Times a kept part of a query (a UNION's branches reading the same
// parameters, kept in the session between runs) was run again.
int64_t keptPartRuns();

}  // namespace server::embedded
