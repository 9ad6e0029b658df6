// Times fetching the plant's box table (100,000 rows, every column) through
// the data layer's ODBC driver from a PostgreSQL server, against psql's own
// \timing for the same statement with its output going to a file. Prints the
// best of several runs of each and their ratio (target: at most 2).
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
    std::printf("rows\t%d\nodbc_data_layer_ms\t%.1f\npsql_ms\t%.1f\nratio\t%.2f\t(target <= 2.00)\n", rows, bestOdbc,
                bestPsql, bestOdbc / bestPsql);
    return 0;
}
