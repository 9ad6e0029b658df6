// Times one shipment day of the pre-shipment report through the driver seam,
// on a year of plant history and on a month, and prints the medians.
//
//   bench_shipment_day [--settings FILE] [--data DIR] [--runs N] [--explain]
//
// The plants are generated once into DIR (default: bench-data in the build
// tree) and reused; their shipment listings are kept beside them. They are
// made with the settings' secrets, so reuse them with the same settings.
// --explain prints SQLite's plan of each translated statement on the
// 365-day file instead of timing.
//
// Beside the driver-level steps it lays the same shipment's report out as
// the report screen does, and counts how often that layout runs the
// register query (once per printing of a product's group), so the
// per-product figure reads against what the report really costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/src/report/bench_plant.h"
#include "platform/config/settings.h"
#include "platform/data/driver.h"
#include "server/demo/database_sink.h"
#include "server/demo/setup.h"
#include "server/embedded/catalog.h"
#include "server/embedded/database.h"
#include "server/embedded/functions.h"
#include "server/embedded/translator.h"
#include "src/report/report_statements.h"

#include <sqlite3.h>
#include <QGuiApplication>
#include "server/embedded/driver.h"
#include "src/report/pre_shipment_report.h"
#include "src/session/global_library.h"

namespace {

namespace fs = std::filesystem;
using namespace server::demo;
namespace statements = ::report::statements;
using platform::data::ParamValues;
using platform::data::Variant;

struct Plant {
    int days;
    fs::path file;
    std::vector<Shipment> shipments;
};

std::vector<Shipment> readListing(const fs::path& p) {
    std::ifstream in(p);
    std::vector<Shipment> out;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream f(line);
        Shipment s;
        std::string date;
        f >> s.company >> date >> s.destination >> s.orders >> s.boxes;
        s.date = parseIsoDate(date);
        out.push_back(s);
    }
    return out;
}

Plant preparePlant(int days, const fs::path& dir, const server::embedded::ServerSetup& setup) {
    Plant plant{days, dir / ("plant-" + std::to_string(days) + "d.db"), {}};
    const fs::path listing = plant.file.string() + ".shipments.tsv";
    if (fs::exists(plant.file) && fs::exists(listing)) {
        plant.shipments = readListing(listing);
        return plant;
    }
    fs::create_directories(dir);
    fs::remove(plant.file);
    PlantOptions options;
    options.days = days;
    options.seed = 2024;
    options.traceability = server::embedded::traceabilityCode;
    const auto start = std::chrono::steady_clock::now();
    const PlantSummary summary = writePlantDatabase(plant.file.string(), setup, options);
    std::fprintf(stderr, "generated %d days (%lld rows) in %.1f s\n", days, static_cast<long long>(summary.rows),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::ofstream(listing) << shipmentListing(summary.shipments);
    plant.shipments = summary.shipments;
    return plant;
}

// A busy day, but not the busiest: the shipment at the 90th percentile of boxes
// among the last month's, so both plants are timed on comparable work.
Shipment pickShipment(const std::vector<Shipment>& all) {
    std::vector<Shipment> recent;
    const DateTime last = all.back().date;
    for (const auto& s : all)
        if (s.date > last - 36) recent.push_back(s);
    std::sort(recent.begin(), recent.end(), [](const Shipment& a, const Shipment& b) {
        return std::tie(a.boxes, a.date, a.company, a.destination) < std::tie(b.boxes, b.date, b.company, b.destination);
    });
    return recent[recent.size() * 9 / 10];
}

struct RunCounts {
    size_t mainRows = 0, products = 0, registerRows = 0;
    double ms[4] = {};  // key 1, key 2, main query, register queries
};

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

RunCounts runShipmentDay(platform::data::DriverSession& session, const Shipment& s) {
    const ParamValues shipment = bench::shipmentParams(s.company, s.date, s.destination);

    RunCounts counts;
    auto t = Clock::now();
    session.execute(statements::Q_InsereOP, shipment);
    counts.ms[0] = msSince(t);
    t = Clock::now();
    session.execute(statements::Q_InsereRegistroAbate, {});
    counts.ms[1] = msSince(t);

    std::vector<double> products;
    t = Clock::now();
    {
        auto cursor = session.open(statements::Q_Relatorio, shipment);
        size_t column = 0;
        for (; column < cursor->columns().size(); ++column)
            if (cursor->columns()[column].name == "SEQUENCIAL_PRODUTO") break;
        if (column == cursor->columns().size()) throw std::runtime_error("the main query has no SEQUENCIAL_PRODUTO column");
        std::vector<Variant> row;
        while (cursor->next(row)) {
            ++counts.mainRows;
            const double product = row[column].toDouble();
            // The report reopens the registers at each product group header.
            if (products.empty() || products.back() != product) products.push_back(product);
        }
    }
    counts.ms[2] = msSince(t);
    counts.products = products.size();
    t = Clock::now();
    for (double product : products) {
        ParamValues p;
        p["SEQUENCIAL_PRODUTO"] = Variant(product);
        auto cursor = session.open(statements::Q_Registros, p);
        std::vector<Variant> row;
        while (cursor->next(row)) ++counts.registerRows;
    }
    counts.ms[3] = msSince(t);
    return counts;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The shipment's report laid out as the report screen runs it: keys, main
// query, then the layout, whose group headers open the register query.
void timeReportLayout(const Plant& plant, const Shipment& s, const std::string& user, const std::string& password, int runs) {
    session::ScopedGlobalLibrary library;
    auto& p = library.DBXConnection.params();
    p.setValue("Database", plant.file.string());
    p.setValue("User_Name", user);
    p.setValue("Password", password);
    library.DBXConnection.open();
    report::PreShipmentReport r(library.DBXConnection);
    report::Shipment shipment;
    shipment.company = Variant(static_cast<double>(s.company));
    shipment.date = s.date;
    shipment.destination = Variant(static_cast<double>(s.destination));
    std::vector<double> layouts;
    int64_t registerQueries = 0;
    int pages = 0;
    for (int i = 0; i <= runs; ++i) {  // the first run warms the caches
        r.run(shipment);
        const int64_t before = server::embedded::statementCount();
        const auto start = Clock::now();
        pages = r.ppRelatorio.generate()->pageCount();
        if (i) layouts.push_back(msSince(start));
        registerQueries = server::embedded::statementCount() - before;
    }
    std::printf("          the report's layout: %d pages, register query run %lld times; median %.1f ms (statements included)\n",
                pages, static_cast<long long>(registerQueries), median(layouts));
}

double medianMs(const Plant& plant, const server::embedded::ServerSetup& setup, const std::string& user,
                const std::string& password, int runs) {
    const Shipment s = pickShipment(plant.shipments);
    const auto session = bench::openRoleSession(plant.file, setup);

    RunCounts counts = runShipmentDay(*session, s);  // warm the page cache and the statement caches
    std::vector<double> times, steps[4];
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        counts = runShipmentDay(*session, s);
        times.push_back(msSince(start));
        for (int k = 0; k < 4; ++k) steps[k].push_back(counts.ms[k]);
    }
    const double total = median(times);
    std::sort(times.begin(), times.end());
    std::printf(
        "%3d days: shipment company %lld, %s, destination %lld (%d orders, %d boxes): %zu main rows, %zu products, %zu register "
        "rows; "
        "median %.1f ms over %d runs (min %.1f, max %.1f)\n",
        plant.days, static_cast<long long>(s.company), isoDate(s.date).c_str(), static_cast<long long>(s.destination), s.orders,
        s.boxes, counts.mainRows, counts.products, counts.registerRows, total, runs, times.front(), times.back());
    std::printf(
        "          medians by step: key 1 %.1f ms, key 2 %.1f ms, main query %.1f ms, register queries %.1f ms (%.2f ms per "
        "product)\n",
        median(steps[0]), median(steps[1]), median(steps[2]), median(steps[3]),
        counts.products ? median(steps[3]) / static_cast<double>(counts.products) : 0.0);
    if (counts.mainRows == 0) throw std::runtime_error("the shipment gave no rows: the timing means nothing");
    timeReportLayout(plant, s, user, password, runs);
    return total;
}

void printPlan(sqlite3* db, const server::embedded::Translation& t) {
    if (t.kind == server::embedded::Translation::Kind::Block) {
        for (const auto& step : t.steps) printPlan(db, *step);
        return;
    }
    std::printf("  %s\n", t.sql.c_str());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + t.sql).c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::printf("    (no plan: %s)\n", sqlite3_errmsg(db));
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        std::printf("    %4d %4d %s\n", sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
    sqlite3_finalize(stmt);
}

// The plans SQLite picks for the translated statements of one run.
void explainPlans(const fs::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + file.string());
    server::embedded::SessionState state;
    server::embedded::registerFunctions(db, &state);
    for (const auto& sql : server::embedded::Catalog::instance().sessionStatements())
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    const std::pair<const char*, std::string_view> runStatements[] = {
        {"Q_InsereOP", statements::Q_InsereOP},
        {"Q_InsereRegistroAbate", statements::Q_InsereRegistroAbate},
        {"Q_Relatorio", statements::Q_Relatorio},
        {"Q_Registros", statements::Q_Registros}};
    for (const auto& [name, sql] : runStatements) {
        std::printf("%s\n", name);
        printPlan(db, *server::embedded::translate(sql, server::embedded::Catalog::instance()));
    }
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);  // the report's layout measures its texts with the platform's fonts
    std::string settingsPath;
    fs::path dataDir = R213_BENCH_DATA_DIR;
    int runs = 15;
    bool explain = false;
    for (int i = 1; i < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--explain") {
            explain = true;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::cerr << "usage: bench_shipment_day [--settings FILE] [--data DIR] [--runs N] [--explain]\n";
            return 2;
        }
        if (arg == "--settings") settingsPath = argv[i + 1];
        else if (arg == "--data") dataDir = argv[i + 1];
        else if (arg == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::cerr << "usage: bench_shipment_day [--settings FILE] [--data DIR] [--runs N] [--explain]\n";
            return 2;
        }
    }
    try {
        // A settings file named but missing is a mistake, not an empty configuration.
        if (!settingsPath.empty() && !std::filesystem::exists(settingsPath))
            throw std::runtime_error("settings file not found: " + settingsPath);
        if (!settingsPath.empty())
            setenv("R213_SETTINGS", settingsPath.c_str(), 1);  // the report's session reads the role from it
        const auto settings =
            settingsPath.empty() ? platform::config::Settings() : platform::config::Settings::load(settingsPath);
        const auto setup = serverSetup(settings);
        server::embedded::registerEmbeddedDriver();
        const Plant year = preparePlant(365, dataDir, setup);
        const Plant month = preparePlant(30, dataDir, setup);
        if (explain) {
            explainPlans(year.file);
            return 0;
        }
        const auto& user = setup.users.front();
        const double y = medianMs(year, setup, user.name, user.password, runs);
        const double m = medianMs(month, setup, user.name, user.password, runs);
        std::printf("ratio 365/30 days: %.2f\n", y / m);
        std::printf("goal (median <= 250 ms on 365 days, <= 1.5x the 30-day time): %s\n",
                    y <= 250.0 && y <= 1.5 * m ? "met" : "MISSED");
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "bench_shipment_day: " << e.what() << "\n";
        return 1;
    }
}
