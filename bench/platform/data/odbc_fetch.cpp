// Times fetching the plant's box table (100,000 rows, every column) through
// the data layer's ODBC driver from a PostgreSQL server, against psql's own
// \timing for the same statement with its output going to a file. Prints the
// best of several runs of each and their ratio (target: at most 2), and the
// same fetch through the bare ODBC API: the ODBC driver's own share.
//
//   bench_odbc_fetch [--rows N] [--runs N]
//
// The server is a fresh PostgreSQL 15 cluster in a temporary folder (run as
// "nobody" when started as root), stopped at the end.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "platform/data/odbc/odbc_driver.h"
#include "platform/data/query.h"
#include "tests/support/postgres_server.h"

namespace {

const char* const kStatement =
    "SELECT id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso, "
    "data_impressa, id_item_pedido_lote FROM triva_pcp.lote_entrada";

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Opens the statement on a connected session and reads every field of every row.
double timeDataLayer(platform::data::Connection& connection, int expectedRows) {
    platform::data::Query q(&connection);
    q.setSql(kStatement);
    const auto start = Clock::now();
    q.open();
    int rows = 0;
    double checksum = 0;
    for (; !q.eof(); q.next(), ++rows)
        for (int c = 0; c < q.fieldCount(); ++c)
            if (!q.field(c).isNull()) checksum += q.field(c).asFloat();
    const double ms = millisecondsSince(start);
    if (rows != expectedRows) {
        std::fprintf(stderr, "read %d rows, expected %d\n", rows, expectedRows);
        std::exit(1);
    }
    return checksum > 0 ? ms : ms;
}

// The ODBC driver's own floor: the same statement through the bare ODBC API,
// columns bound in blocks of 1,024 rows as doubles and timestamps, no values
// built. What the data layer adds is the difference to this.
double timeBareOdbc(const testsupport::PostgresServer& pg, int expectedRows) {
    SQLHENV env;
    SQLHDBC dbc;
    SQLHSTMT st;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string text = platform::data::odbc::connectionString(
        {{"DATABASE", pg.connectionString()}, {"USER_NAME", pg.user()}, {"PASSWORD", pg.password()}});
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQLSMALLINT(text.size()), nullptr,
                                        0, nullptr, SQL_DRIVER_NOPROMPT))) {
        std::fprintf(stderr, "bare ODBC connect failed\n");
        std::exit(1);
    }
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
    constexpr SQLULEN kBlock = 1024;
    constexpr int kColumns = 8;
    std::vector<double> numbers(kBlock * kColumns);
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(kBlock);
    std::vector<SQLLEN> indicators(kBlock * kColumns);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kBlock), 0);
    SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    const auto start = Clock::now();
    SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kStatement)), SQL_NTS);
    for (SQLUSMALLINT c = 0; c < kColumns; ++c) {
        if (c == 6)
            SQLBindCol(st, c + 1, SQL_C_TYPE_TIMESTAMP, stamps.data(), sizeof(SQL_TIMESTAMP_STRUCT), &indicators[c * kBlock]);
        else SQLBindCol(st, c + 1, SQL_C_DOUBLE, &numbers[c * kBlock], sizeof(double), &indicators[c * kBlock]);
    }
    int rows = 0;
    double checksum = 0;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        rows += int(fetched);
        for (SQLULEN r = 0; r < fetched; ++r) checksum += numbers[r] + stamps[r].day;
    }
    const double ms = millisecondsSince(start);
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    if (rows != expectedRows) {
        std::fprintf(stderr, "bare ODBC read %d rows, expected %d\n", rows, expectedRows);
        std::exit(1);
    }
    return checksum > 0 ? ms : ms;
}

// psql's own time for the same statement, its rows written to a file.
double bestPsqlTime(const testsupport::PostgresServer& pg, int runs) {
    const std::string folder = pg.socketFolder();
    std::ofstream script(folder + "/bench.sql");
    script << "\\timing on\n\\o " << folder << "/rows.txt\n";
    for (int i = 0; i < runs; ++i) script << kStatement << ";\n";
    script.close();
    const std::string timings = folder + "/timings.txt";
    if (std::system((pg.psqlCommand() + " -f " + folder + "/bench.sql >" + timings + " 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "psql failed\n");
        std::exit(1);
    }
    std::ifstream in(timings);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const std::regex time("Time: ([0-9.]+) ms");
    double best = 1e300;
    for (std::sregex_iterator it(all.begin(), all.end(), time), end; it != end; ++it)
        best = std::min(best, std::stod((*it)[1].str()));
    if (best == 1e300) {
        std::fprintf(stderr, "no timing in psql's output:\n%s\n", all.c_str());
        std::exit(1);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int rows = 100000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--rows") rows = std::atoi(argv[i + 1]);
        else if (opt == "--runs") runs = std::atoi(argv[i + 1]);
    }
    testsupport::PostgresServer pg;
    pg.addBoxes(rows);
    platform::data::registerDriver("ODBC", platform::data::odbc::makeOdbcDriver());
    platform::data::Connection connection("ODBC");
    connection.params().setValue("Database", pg.connectionString());
    connection.params().setValue("User_Name", pg.user());
    connection.params().setValue("Password", pg.password());
    connection.open();

    timeDataLayer(connection, rows);  // warm the server's cache and the driver
    double bestOdbc = 1e300;
    for (int i = 0; i < runs; ++i) bestOdbc = std::min(bestOdbc, timeDataLayer(connection, rows));
    const double bestPsql = bestPsqlTime(pg, runs + 1);
    double bestBare = 1e300;
    for (int i = 0; i < runs + 1; ++i) bestBare = std::min(bestBare, timeBareOdbc(pg, rows));
    std::printf("rows\t%d\nodbc_data_layer_ms\t%.1f\nbare_odbc_ms\t%.1f\npsql_ms\t%.1f\nratio\t%.2f\t(target <= 2.00)\n", rows,
                bestOdbc, bestBare, bestPsql, bestOdbc / bestPsql);
    return 0;
}
