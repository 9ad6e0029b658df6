// Writes the pre-shipment control report of one shipment to PDF or to a
// report archive, without a window: the same statements, layout and band
// logic as the report screen.

#include <unistd.h>

#include <QDate>
#include <QGuiApplication>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/config/settings.h"
#include "platform/data/query.h"
#include "platform/reporting/archive_device.h"
#include "platform/reporting/pdf_device.h"
#include "server/embedded/driver.h"
#include "src/report/pre_shipment_report.h"
#include "src/report/report_statements.h"
#include "src/session/global_library.h"

namespace {

const char* const kUsage =
    "usage: r213-report --db FILE --company N --date YYYY-MM-DD --destination N [--order N]\n"
    "                   (--pdf OUT.pdf | --archive OUT.raf) [--settings FILE]\n"
    "The database user and password come from the settings file ([demo] user, password)\n"
    "or R213_DEMO_USER / R213_DEMO_PASSWORD; the role from [database] (see the README).\n";

struct Arguments {
    std::string db, pdf, archive, settings;
    std::optional<double> company, destination;
    double order = 0;
    std::optional<QDate> date;
};

[[noreturn]] void fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "r213-report: %s\n", message.c_str());
    if (code == 2) std::fputs(kUsage, stderr);
    std::exit(code);
}

std::optional<double> wholeNumber(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 15)
        return std::nullopt;
    return std::stod(text);
}

Arguments parse(int argc, char** argv) {
    Arguments a;
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc) fail("missing value after " + opt);
        const std::string value = argv[++i];
        if (opt == "--db") a.db = value;
        else if (opt == "--pdf") a.pdf = value;
        else if (opt == "--archive") a.archive = value;
        else if (opt == "--settings") a.settings = value;
        else if (opt == "--company") {
            if (!(a.company = wholeNumber(value))) fail("--company needs a whole number, not '" + value + "'");
        } else if (opt == "--destination") {
            if (!(a.destination = wholeNumber(value))) fail("--destination needs a whole number, not '" + value + "'");
        } else if (opt == "--order") {
            const auto order = wholeNumber(value);
            if (!order) fail("--order needs a whole number, not '" + value + "'");
            a.order = *order;
        } else if (opt == "--date") {
            const QDate d = QDate::fromString(QString::fromStdString(value), Qt::ISODate);
            if (!d.isValid() || value.size() != 10) fail("--date needs YYYY-MM-DD, not '" + value + "'");
            a.date = d;
        } else {
            fail("unknown option " + opt);
        }
    }
    if (a.db.empty()) fail("--db is required");
    if (!a.company) fail("--company is required");
    if (!a.date) fail("--date is required");
    if (!a.destination) fail("--destination is required");
    if (a.pdf.empty() == a.archive.empty()) fail("give exactly one of --pdf and --archive");
    return a;
}

bool visibleCompany(platform::data::Connection& connection, double company) {
    platform::data::Query q(&connection);
    q.setSql(report::statements::Q_Empresa);
    for (q.open(); !q.eof(); q.next())
        if (q.fieldByName("CODIGO_EMPRESA").asFloat() == company) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const Arguments args = parse(argc, argv);
    if (!args.settings.empty()) setenv("R213_SETTINGS", args.settings.c_str(), 1);
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    if (access(args.db.c_str(), R_OK) != 0) fail("cannot open the database " + args.db + ": " + std::strerror(errno), 1);
    try {
        const auto settings = platform::config::Settings::load(session::moduleSettingsPath());
        server::embedded::registerEmbeddedDriver();
        session::TGlobal_Library library;
        session::Global_Library = &library;
        auto& connection = library.DBXConnection;
        auto& p = connection.params();
        p.setValue("Database", args.db);
        p.setValue("User_Name", settings.value("demo.user", "R213_DEMO_USER", "EXPEDICAO"));
        p.setValue("Password", settings.value("demo.password", "R213_DEMO_PASSWORD"));
        p.setValue("DEFAULT COMPANY", std::to_string(static_cast<long long>(*args.company)));
        connection.open();
        if (!visibleCompany(connection, *args.company))
            fail("company " + std::to_string(static_cast<long long>(*args.company)) + " is unknown to this database",
                 1);

        report::PreShipmentReport report(connection);
        report::Shipment shipment;
        shipment.company = platform::data::Variant(*args.company);
        shipment.date = platform::data::encodeDate(args.date->year(), args.date->month(), args.date->day());
        shipment.destination = platform::data::Variant(*args.destination);
        shipment.order = args.order;
        report.run(shipment);

        const bool terminal = isatty(STDERR_FILENO);
        report.ppRelatorio.setProgressCallback([terminal](int pages) {
            if (terminal) std::fprintf(stderr, "\rpages laid out: %d", pages);
        });
        const auto document = report.ppRelatorio.generate();
        if (terminal) std::fputc('\n', stderr);
        const QString out = QString::fromStdString(args.pdf.empty() ? args.archive : args.pdf);
        if (!args.pdf.empty())
            platform::reporting::writePdf(*document, out);
        else
            platform::reporting::writeArchive(*document, out);
        session::Global_Library = nullptr;
        std::printf("%s\t%d pages\n", out.toLocal8Bit().constData(), document->pageCount());
    } catch (const std::exception& e) {
        session::Global_Library = nullptr;
        fail(e.what(), 1);
    }
    return 0;
}
