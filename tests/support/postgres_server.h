#pragma once
// A throw-away PostgreSQL 15 server for tests of the ODBC driver: a fresh
// cluster in a temporary folder, listening only on a socket in that folder,
// run as "nobody" when the tests run as root, stopped and removed at the end.
// It holds the plant's tables (from the embedded server's Oracle DDL, with
// the types spelled for PostgreSQL), a one-row "dual" table and a login role
// for the application whose password is made up per run.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/data/variant.h"

#include "tests/support/test_database.h"

namespace testsupport {

class PostgresServer {
public:
    PostgresServer();  // throws std::runtime_error with the server's log when it cannot start
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // An ODBC connection string (psqlODBC, Unicode) to the plant database,
    // without user or password.
    std::string connectionString() const;
    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }  // holds ';' and '}' on purpose
    const std::string& socketFolder() const { return dir_.path(); }

    // Fills the box table (triva_pcp.lote_entrada) with boxRow(1..count).
    void addBoxes(int count) const;

    // Runs SQL as the cluster's owner through psql; throws with psql's output on failure.
    void runSql(const std::string& sql) const;
    // The psql command line (without -c/-f) for the plant database as the cluster's owner.
    std::string psqlCommand() const;

private:
    TempDir dir_;
    std::string user_ = "expedicao";
    std::string password_;
    bool started_ = false;
};

// Box i of the generated box table, in the columns of boxColumns(): the same
// rows on every server (PostgresServer::addBoxes, or written into an
// embedded database).
std::vector<platform::data::Variant> boxRow(int64_t i);
const std::vector<std::string>& boxColumns();

// The plant schema's CREATE statements in PostgreSQL's spelling.
std::string plantSchemaForPostgres();

// Where PostgreSQL's programs live (initdb, pg_ctl, psql).
std::string postgresBin();

}  // namespace testsupport
