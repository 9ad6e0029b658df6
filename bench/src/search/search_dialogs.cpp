// Times the lookup search dialog on a generated product table:
//  - all rows: 200,000 rows in memory, the local filter of each keystroke of
//    a typed word (median and worst);
//  - paged: a 1,000,000-row statement, Open until the first packet is shown,
//    and a word search's rewrite plus reopen, beside the server's own time
//    for the rewritten statement; then the grid scrolled through every row
//    and back to the top, with the process's resident memory, paged and
//    (for comparison) with all 1,000,000 rows in memory;
// and, for each statement, SQLite's raw time for its translation.
//
//   bench_search_dialogs [--rows N] [--runs N]
//
// The database lives in a temporary folder removed at the end; its role and
// user passwords are random and never printed.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

#include <QScrollBar>
#include <QTableView>

#include "platform/config/settings.h"
#include "platform/ui/data_grid.h"
#include "server/embedded/catalog.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "server/embedded/functions.h"
#include "server/embedded/translator.h"
#include "src/search/pesquisa_global_kv.h"
#include "src/session/global_library.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::data::Variant;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::string randomText(size_t n) {
    static const char chars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}

const char* const kCuts[] = {"CONTRA FILÉ", "ALCATRA", "PICANHA", "MAMINHA", "FRALDINHA", "COXÃO MOLE", "ACÉM", "CUPIM"};

struct Plant {
    std::string file, user = "BENCH", password;
};

Plant makePlant(const fs::path& dir, int rows) {
    Plant plant;
    plant.file = (dir / "products.db").string();
    plant.password = randomText(16);
    const std::string role = randomText(24);
    server::embedded::createDatabase(plant.file, {role, {{plant.user, plant.password, {}}}});
    server::embedded::DatabaseWriter writer(plant.file);
    auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "unidade"});
    char text[80];
    for (int i = 1; i <= rows; ++i) {
        std::snprintf(text, sizeof text, "%s %07d", kCuts[i % 8], i);
        produto.row({Variant(int64_t{i}), Variant(int64_t{100000 + i}), Variant(std::string(text)), Variant("KG")});
    }
    writer.commit();
    platform::config::Settings settings;
    settings.set("database.role", "TRIVA_USER");
    settings.set("database.role_password", role);
    const std::string settingsPath = (dir / "r213.ini").string();
    settings.save(settingsPath);
    setenv("R213_SETTINGS", settingsPath.c_str(), 1);
    return plant;
}

// SQLite alone: the translated statement, stepping `rows` rows (all when < 0).
double rawSqliteMs(const std::string& file, const std::string& oracleSql, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    server::embedded::SessionState state;
    server::embedded::registerFunctions(db, &state);
    for (const auto& sql : server::embedded::Catalog::instance().sessionStatements())
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    const auto t = server::embedded::translate(oracleSql, server::embedded::Catalog::instance());
    const auto start = Clock::now();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, t->sql.c_str(), -1, &stmt, nullptr);
    int n = 0;
    while ((rows < 0 || n < rows) && sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(stmt); ++c, ++n) sqlite3_column_value(stmt, c);
    const double ms = msSince(start);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return ms;
}

// The server's own time: the statement through the connection, first `rows` rows.
double serverMs(platform::data::Connection& connection, const std::string& sql, int rows) {
    platform::data::Query query(&connection);
    query.setSql(sql);
    platform::data::MemoryDataSet data;
    data.setSource(&query);
    data.setPacketRecords(rows);
    const auto start = Clock::now();
    data.open();
    return msSince(start);
}

// Resident memory of this process, in MB.
double residentMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void whileShown(QDialog* dialog, std::function<void()> step) {
    QTimer::singleShot(0, dialog, [dialog, step] {
        QCoreApplication::processEvents();
        step();
        dialog->reject();
    });
}

}  // namespace

int main(int argc, char** argv) {
    int pagedRows = 1000000, runs = 5;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--rows") pagedRows = std::atoi(argv[i + 1]);
        if (arg == "--runs") runs = std::atoi(argv[i + 1]);
    }
    const int allRows = std::min(200000, pagedRows);
    // Each figure as it comes, also when the output is a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::string pattern = (fs::temp_directory_path() / "r213-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    int status = 0;
    try {
        std::printf("generating %d products...\n", pagedRows);
        const Plant plant = makePlant(dir, pagedRows);
        server::embedded::registerEmbeddedDriver();
        session::ScopedGlobalLibrary library;
        auto& p = library.DBXConnection.params();
        p.setValue("Database", plant.file);
        p.setValue("User_Name", plant.user);
        p.setValue("Password", plant.password);
        p.setValue("DEFAULT COMPANY", "1");
        library.DBXConnection.open();

        const std::string base =
            "select p.codigo_produto \"Código\", p.descricao \"Descrição\", p.unidade \"Unidade\" "
            "from triva_ven.produto p";
        const std::string allSql = base + " where p.sequencial_produto <= " + std::to_string(allRows);

        // All rows: one keystroke's local filter.
        {
            search::TF_PesquisaGlobal_kv dialog(nullptr);
            dialog.qryPesquisa.setConnection(&library.DBXConnection);
            std::vector<double> keystrokes;
            double openMs = 0;
            const auto openStart = Clock::now();
            const QString word = QStringLiteral("picanha 00123");
            whileShown(&dialog, [&] {
                openMs = msSince(openStart);
                for (int run = 0; run < runs; ++run) {
                    dialog.Word_Search->clear();
                    QCoreApplication::processEvents();
                    for (QChar c : word) {
                        const auto start = Clock::now();
                        QTest::keyClick(dialog.Word_Search, c.toLatin1());
                        QCoreApplication::processEvents();
                        keystrokes.push_back(msSince(start));
                    }
                }
                std::printf("  rows left after \"%s\": %d\n", qPrintable(word), dialog.grid()->model()->rowCount());
            });
            dialog.Open(allSql, 1, 2, 3, search::pgStyle::pgWordSearch, -1, "");
            std::printf("all rows, %d rows: Open + show %.1f ms (raw SQLite, all rows: %.1f ms)\n", allRows, openMs,
                        rawSqliteMs(plant.file, "SELECT * FROM (" + dialog.Select() + ")", -1));
            std::printf("  one keystroke's local filter: median %.2f ms, worst %.2f ms over %zu keystrokes (target <= 30 ms)\n",
                        median(keystrokes), *std::max_element(keystrokes.begin(), keystrokes.end()), keystrokes.size());
        }

        // Paged: Open to the first packet shown, then a search's rewrite and reopen.
        const int packet = 100;
        std::vector<double> openTimes, searchTimes, serverTimes, rawOpen, rawSearch;
        for (int run = 0; run < runs; ++run) {
            search::TF_PesquisaGlobal_kv dialog(nullptr);
            dialog.qryPesquisa.setConnection(&library.DBXConnection);
            std::string searched;
            int held = 0;
            const auto start = Clock::now();
            whileShown(&dialog, [&] {
                openTimes.push_back(msSince(start));
                held = dialog.grid()->model()->rowCount();
                dialog.ComboBox2->setCurrentIndex(static_cast<int>(search::TOperador::Contendo));
                dialog.Word_Search->setText(QStringLiteral("cupim 00099"));
                const auto searchStart = Clock::now();
                dialog.B_LocalizaClick();
                QCoreApplication::processEvents();
                searchTimes.push_back(msSince(searchStart));
                searched = dialog.qryPesquisa.sql();
            });
            dialog.Open(base, 1, 2, 3, search::pgStyle::pgWordSearch, packet, "");
            serverTimes.push_back(serverMs(library.DBXConnection, searched, packet));
            rawOpen.push_back(rawSqliteMs(plant.file, "SELECT * FROM (\n" + base + "\n)", packet));
            rawSearch.push_back(rawSqliteMs(plant.file, searched, packet));
            if (run == 0)
                std::printf("paged, %d rows, packet %d: the grid held %d rows after showing\n", pagedRows, packet, held);
        }
        std::printf("  Open to first packet shown: median %.1f ms (target <= 100 ms; raw SQLite first packet %.2f ms)\n",
                    median(openTimes), median(rawOpen));
        std::printf(
            "  search rewrite + reopen: median %.1f ms; server's own time %.1f ms (target <= server + 20 ms); "
            "raw SQLite %.1f ms\n",
            median(searchTimes), median(serverTimes), median(rawSearch));

        // Scrolled from the first row to the last, then back to the top: paged,
        // and with every row in memory for comparison.
        for (const int size : {packet, -1}) {
            search::TF_PesquisaGlobal_kv dialog(nullptr);
            dialog.qryPesquisa.setConnection(&library.DBXConnection);
            const double beforeOpen = residentMb();
            double before = 0, most = 0, atEnd = 0, ms = 0;
            int rows = 0, mostHeld = 0;
            whileShown(&dialog, [&] {
                QTableView* table = dialog.grid()->table();
                before = most = residentMb();
                const auto start = Clock::now();
                int step = 0;
                do {
                    table->scrollToBottom();
                    QCoreApplication::processEvents();
                    mostHeld = std::max(mostHeld, dialog.cdsPesquisa.heldRows());
                    if (step++ % 500 == 0) most = std::max(most, residentMb());
                } while (dialog.grid()->model()->canFetchMore({}));
                table->scrollToTop();
                QCoreApplication::processEvents();
                ms = msSince(start);
                rows = dialog.grid()->model()->rowCount();
                atEnd = residentMb();
                most = std::max(most, atEnd);
            });
            dialog.Open(base, 1, 2, 3, search::pgStyle::pgWordSearch, size, "");
            std::printf(
                "%s, scrolled through %d rows and back in %.1f s: resident memory %.1f MB before Open, "
                "%.1f MB at the start of the scroll, at most %.1f MB, %.1f MB at its end "
                "(the dataset held at most %d rows)\n",
                size < 0 ? "all rows" : "paged", rows, ms / 1000.0, beforeOpen, before, most, atEnd, mostHeld);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_search_dialogs: %s\n", e.what());
        status = 1;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
