// Writes the pre-shipment control report of one shipment to PDF or to a
// report archive, or its figures to a spreadsheet, or the reports of every
// destination of a day, without a window: the same statements, layout and
// band logic as the report screen.

#include <QGuiApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "apps/r213-report/arguments.h"
#include "apps/r213-report/day_reports.h"
#include "apps/r213-report/report_files.h"
#include "apps/r213-report/view_archive.h"
#include "platform/config/installation.h"
#include "platform/config/settings.h"
#include "platform/data/query.h"
#include "platform/files/host.h"
#include "platform/files/native.h"
#include "platform/files/output_file.h"
#include "src/host/database_driver.h"
#include "src/report/pre_shipment_report.h"
#include "src/report/report_statements.h"
#include "src/report/shipment_csv.h"
#include "src/session/global_library.h"

namespace {

using r213report::code;
using r213report::DocumentKind;

[[noreturn]] void fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "r213-report: %s\n", message.c_str());
    if (code == 2) std::fputs(r213report::kUsage, stderr);
    std::exit(code);
}

r213report::Arguments parse(int argc, char** argv) {
    try {
        auto args = r213report::parseArguments(platform::config::CommandLine::arguments(argc, argv));
        if (args.help) {
            std::fputs(r213report::kUsage, stdout);
            std::exit(0);
        }
        if (args.version) {
            std::fputs(platform::config::versionLine("r213-report").c_str(), stdout);
            std::exit(0);
        }
        return args;
    } catch (const platform::config::UsageError& e) {
        fail(e.what(), 2);
    }
}

// The settings the report cannot connect without, checked before anything
// else so that a missing file is named as such, not as a refused login.
platform::config::Settings reportSettings(const r213report::Arguments& args, const std::string& path) {
    const auto settings = platform::config::loadRequiredSettings(
        path, !args.settings.empty(),
        {{"demo.password", "R213_DEMO_PASSWORD"}, {"database.role_password", "R213_ROLE_PASSWORD"}});
    if (const std::string warning = platform::config::exposedSettingsWarning(path); !warning.empty())
        std::fprintf(stderr, "r213-report: warning: %s\n", warning.c_str());
    return settings;
}

void warnNothingMatched(const r213report::Arguments& args) {
    std::string shipment =
        "company " + code(args.company) + ", date " + r213report::isoDay(args.date) + ", destination " + code(args.destination);
    if (args.order) shipment += ", order " + code(args.order);
    std::fprintf(stderr, "r213-report: no rows matched %s\n", shipment.c_str());
}

bool visibleCompany(platform::data::Connection& connection, double company) {
    platform::data::Query q(&connection);
    q.setSql(report::statements::Q_Empresa);
    for (q.open(); !q.eof(); q.next())
        if (q.fieldByName("CODIGO_EMPRESA").asFloat() == company) return true;
    return false;
}

void writeCsv(report::PreShipmentReport& report, platform::files::OutputFile& out) {
    const QByteArray csv = report::shipmentCsv(report);
    out.write(csv.constData(), size_t(csv.size()));
    out.commit();
    std::printf("%s\t%lld lines\n", out.path().c_str(), static_cast<long long>(csv.count('\n')));
}

// The one shipment of the arguments, into the output checked beforehand.
void writeShipment(report::PreShipmentReport& report, const r213report::Arguments& args, platform::files::OutputFile& out) {
    report.run(r213report::shipmentOf(args, args.destination, args.order));
    // An unknown destination or order is still the report's own answer
    // (one page), but the person who typed it should hear about it.
    if (report.Q_Relatorio.isEmpty()) warnNothingMatched(args);
    if (!args.csv.empty()) writeCsv(report, out);
    else r213report::writeDocument(report, args.pdf.empty() ? DocumentKind::Archive : DocumentKind::Pdf, out);
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    if (argc == 3 && std::strcmp(argv[1], "--view") == 0) return viewArchive(argc, argv, argv[2]);
    const r213report::Arguments args = parse(argc, argv);
    if (!args.settings.empty()) platform::files::setEnvironment("R213_SETTINGS", args.settings);
    // Without a display, pages are laid out and written all the same.
    if (!platform::files::hasDisplay() && !std::getenv("QT_QPA_PLATFORM"))
        platform::files::setEnvironment("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    int exitCode = 0;
    try {
        const std::string settingsPath = session::moduleSettingsPath();
        const auto settings = reportSettings(args, settingsPath);
        const std::string driver = session::loadModuleSettings().driver;
        host::installDatabaseDriver(driver);
        // With ODBC the database is a data source or a connection string, not a file.
        if (platform::data::sameName(driver, "embedded"))
            if (const int error = platform::files::canRead(args.db))
                fail("cannot open the database " + args.db + ": " + platform::files::errorText(error));
        const std::vector<platform::files::InputInUse> inputs = {{args.db, "the database"}, {settingsPath, "the settings file"}};
        // The output is checked before connecting: a wrong path costs no session.
        std::optional<platform::files::OutputFile> out;
        if (args.all) {
            platform::files::checkWritableFolder(args.outputFolder());
        } else {
            platform::files::removeStalePartials(args.output());
            out.emplace(args.output(), inputs);
        }

        session::ScopedGlobalLibrary library;
        auto& connection = library.DBXConnection;
        auto& p = connection.params();
        p.setValue("Database", args.db);
        p.setValue("User_Name", settings.value("demo.user", "R213_DEMO_USER", "EXPEDICAO"));
        p.setValue("Password", settings.value("demo.password", "R213_DEMO_PASSWORD"));
        p.setValue("DEFAULT COMPANY", code(args.company));
        connection.open();
        if (!visibleCompany(connection, args.company))
            throw std::runtime_error("company " + code(args.company) + " is unknown to this database");

        report::PreShipmentReport report(connection);
        if (args.all) exitCode = r213report::writeDayReports(report, args, inputs, started);
        else writeShipment(report, args, *out);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    return exitCode;
}
