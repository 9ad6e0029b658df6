/*
 * Starts a private PostgreSQL cluster in a temporary folder, loads it with the plant schema
 * translated from Oracle's DDL plus a login role, and stops it at the end. The constructor's steps
 * build on one another: initdb, access rules, server start, database, then tables and role through
 * runSql. A command that exits with an error becomes an exception carrying its output. boxRow and
 * addBoxes compute the same test rows twice, in C++ and in SQL, so a change to one formula must be
 * made in the other.
 */
#include "tests/support/postgres_server.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

const char* const kOwner = "r213owner";

// A file that cannot be opened gives an empty string, not an error; plantSchemaForPostgres checks
// for that itself.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path);
}

// PostgreSQL refuses to run as root; the server then runs as "nobody".
std::string asServerUser(const std::string& command) { return geteuid() == 0 ? "runuser -u nobody -- " + command : command; }

// The calling shell opens outputFile, so with asServerUser it is written by the test's own user
// and not by "nobody".
void run(const std::string& command, const std::string& outputFile) {
    if (std::system((command + " >" + outputFile + " 2>&1").c_str()) != 0)
        throw std::runtime_error("failed: " + command + "\n" + readFile(outputFile));
}

std::string madeUpPassword() {
    static const char chars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string s;
    for (int i = 0; i < 16; ++i) s += chars[device() % (sizeof chars - 1)];
    // Characters the connection-string syntax uses must survive the quoting.
    return s + ";}x=";
}

}  // namespace

const std::vector<std::string>& boxColumns() {
    static const std::vector<std::string> columns = {"id_lote_entrada",    "codigo_empresa",     "id_tabela_pcp",
                                                     "id_item_tabela_pcp", "sequencial_produto", "peso",
                                                     "data_impressa",      "id_item_pedido_lote"};
    return columns;
}

// Values follow the order of boxColumns(). Box 7 gets company 2, table 8, item 7, product 10,
// 1.007 kg, printed 2024-01-08 00:00:07, and a null last column because 7 % 7 is 0.
std::vector<platform::data::Variant> boxRow(int64_t i) {
    using platform::data::Variant;
    const double printed = platform::data::encodeDate(2024, 1, 1) + double(i % 90) + double(i % 86400) / 86400.0;
    return {Variant(i),
            Variant(int64_t{1 + i % 3}),
            Variant(int64_t{1 + i % 50}),
            Variant(i),
            Variant(int64_t{10 + i % 7}),
            Variant(1 + double(i % 40000) / 1000.0),
            Variant::date(printed),
            i % 7 == 0 ? Variant::null() : Variant(i)};
}

void PostgresServer::addBoxes(int count) const {
    runSql(
        "INSERT INTO triva_pcp.lote_entrada SELECT i, 1 + i % 3, 1 + i % 50, i, 10 + i % 7, 1 + (i % 40000) / 1000.0,"
        " TIMESTAMP '2024-01-01' + (i % 90) * INTERVAL '1 day' + (i % 86400) * INTERVAL '1 second',"
        " CASE WHEN i % 7 = 0 THEN NULL ELSE i END FROM generate_series(1, " +
        std::to_string(count) +
        ") AS i;"
        " ANALYZE triva_pcp.lote_entrada;");
}

std::string postgresBin() {
    if (const char* env = std::getenv("R213_POSTGRES_BIN"); env && *env) return env;
    return "/usr/lib/postgresql/15/bin";
}

std::string plantSchemaForPostgres() {
    std::string ddl = readFile(std::string(R213_SOURCE_DIR) + "/server/embedded/schema.sql");
    if (ddl.empty()) throw std::runtime_error("cannot read the plant schema");
    // Comments go first, so that the replacements below see only statements.
    ddl = std::regex_replace(ddl, std::regex("--[^\n]*"), "");
    ddl = std::regex_replace(ddl, std::regex("\\bVARCHAR2\\b", std::regex::icase), "VARCHAR");
    // VARCHAR(40 CHAR) becomes VARCHAR(40): PostgreSQL takes no length unit.
    ddl = std::regex_replace(ddl, std::regex("(\\d+) (CHAR|BYTE)\\)", std::regex::icase), "$1)");
    ddl = std::regex_replace(ddl, std::regex("\\bNUMBER\\b", std::regex::icase), "NUMERIC");
    // Oracle's DATE holds a time to the second and PostgreSQL's does not; TIMESTAMP(0) keeps it.
    ddl = std::regex_replace(ddl, std::regex("\\bDATE\\b", std::regex::icase), "TIMESTAMP(0)");
    // The scratch key list is a plain table here: each test owns its server.
    ddl = std::regex_replace(ddl, std::regex("GLOBAL TEMPORARY ", std::regex::icase), "");
    // PostgreSQL accepts ON COMMIT only on temporary tables, which this one no longer is.
    ddl = std::regex_replace(ddl, std::regex("\\)\\s*ON COMMIT PRESERVE ROWS", std::regex::icase), ")");
    // An index lives in its table's schema and is named without one.
    ddl = std::regex_replace(ddl, std::regex("(CREATE INDEX )\\w+\\.", std::regex::icase), "$1");
    return "CREATE SCHEMA triva; CREATE SCHEMA triva_fis; CREATE SCHEMA triva_pec;\n"
           "CREATE SCHEMA triva_pcp; CREATE SCHEMA triva_ven;\n" +
           ddl + "\nCREATE TABLE dual (dummy VARCHAR(1)); INSERT INTO dual VALUES ('X');\n";
}

PostgresServer::PostgresServer() : password_(madeUpPassword()) {
    const std::string bin = postgresBin();
    const std::string& dir = dir_.path();
    const std::string data = dir + "/data";
    // initdb runs as "nobody" and has to create the data folder in here.
    if (geteuid() == 0 && std::system(("chown nobody:nogroup " + dir).c_str()) != 0)
        throw std::runtime_error("cannot hand " + dir + " to nobody");
    // Trust applies only until pg_hba.conf is replaced below, before the server first reads it.
    // There the first matching line wins, so the owner's line must precede the one for all users.
    run(asServerUser(bin + "/initdb -D " + data + " -U " + kOwner + " -A trust -E UTF8 --no-locale --no-sync"),
        dir + "/initdb.out");
    // The owner over the private socket without a password; everyone else with one.
    writeFile(data + "/pg_hba.conf", std::string("local all ") + kOwner + " trust\nlocal all all scram-sha-256\n");
    // -w waits up to 60 seconds for the server to be ready, since the psql calls below connect at
    // once.
    run(asServerUser(bin + "/pg_ctl -D " + data + " -l " + dir + "/server.log -w -t 60 -o \"-k " + dir +
                     " -c listen_addresses='' -c fsync=off -c full_page_writes=off\" start"),
        dir + "/pg_ctl.out");
    started_ = true;
    // The driver's settings of our own: the system's turn its communication
    // log on, which would write into the system's temporary folder.
    writeFile(dir + "/odbcinst.ini", "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\nCommLog=0\nDebug=0\n");
    // unixODBC looks for odbcinst.ini in this folder. The variable holds for the whole process,
    // and the section name written above must match the Driver in connectionString().
    setenv("ODBCSYSINI", dir.c_str(), 1);
    // psqlCommand() connects to "plant", so creating that database needs a command of its own
    // through "postgres".
    run(bin + "/psql -X -q -v ON_ERROR_STOP=1 -h " + dir + " -U " + kOwner + " -d postgres -c 'CREATE DATABASE plant'",
        dir + "/psql.out");
    // The grants come last because ON ALL TABLES covers only tables that already exist.
    runSql(plantSchemaForPostgres() + "CREATE ROLE " + user_ + " LOGIN PASSWORD '" + password_ + "';\n" +
           "GRANT USAGE ON SCHEMA triva, triva_fis, triva_pec, triva_pcp, triva_ven TO " + user_ + ";\n" +
           "GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public, triva, triva_fis, triva_pec, "
           "triva_pcp, triva_ven TO " +
           user_ + ";\n");
}

PostgresServer::~PostgresServer() {
    if (!started_) return;
    const std::string& dir = dir_.path();
    // An immediate stop skips the final checkpoint, as the data is thrown away. -w matters: dir_
    // removes the folder right after this body, and the server must be gone by then.
    std::system((asServerUser(postgresBin() + "/pg_ctl -D " + dir + "/data -m immediate -w stop") + " >" + dir + "/stop.out 2>&1")
                    .c_str());
}

std::string PostgresServer::connectionString() const {
    // A server name that starts with a slash is taken as the folder of the Unix socket; the port
    // is part of the socket's file name.
    return "Driver={PostgreSQL Unicode};Servername=" + dir_.path() + ";Port=5432;Database=plant";
}

std::string PostgresServer::psqlCommand() const {
    return postgresBin() + "/psql -X -q -v ON_ERROR_STOP=1 -h " + dir_.path() + " -U " + kOwner + " -d plant";
}

// Passing the SQL in a file keeps its quotes and semicolons away from the shell. The file name is
// fixed, so calls on one server must not overlap.
void PostgresServer::runSql(const std::string& sql) const {
    const std::string file = dir_.file("setup.sql");
    writeFile(file, sql);
    run(psqlCommand() + " -f " + file, dir_.file("psql.out"));
    std::filesystem::remove(file);
}

}  // namespace testsupport
