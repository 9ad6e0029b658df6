#include "apps/r213-report/arguments.h"

namespace r213report {

using platform::config::CommandLine;
using platform::config::UsageError;

const char* const kUsage =
    "usage: r213-report --db DATABASE --company N --date YYYY-MM-DD --destination N [--order N]\n"
    "                   (--pdf OUT.pdf | --archive OUT.raf | --csv OUT.csv) [--settings FILE]\n"
    "       r213-report --view FILE.raf      (shows an archive in the preview window)\n"
    "--csv writes the figures as a spreadsheet (UTF-8, ';' separators, decimal comma).\n"
    "Each option is given once; numbers are whole, up to 15 digits.\n"
    "DATABASE is the embedded database file, or with [database] driver=odbc (R213_DRIVER)\n"
    "an ODBC data source name or connection string.\n"
    "The database user and password come from the settings file ([demo] user, password)\n"
    "or R213_DEMO_USER / R213_DEMO_PASSWORD; the role from [database] (see the README).\n";

namespace {

constexpr long long kLargestCode = 999'999'999'999'999;  // 15 digits: exact as a double

double code(const CommandLine& line, const std::string& option, long long min) {
    return double(platform::config::wholeNumber(option, line.required(option), min, kLargestCode));
}

std::string fileName(const CommandLine& line, const std::string& option) {
    const std::string name = line.value(option).value_or("");
    if (line.has(option) && name.empty()) throw UsageError(option + " needs a file name");
    return name;
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& args) {
    CommandLine line({"--db", "--pdf", "--archive", "--csv", "--settings", "--company", "--destination", "--order", "--date"});
    line.parse(args);
    Arguments a;
    if ((a.help = line.has("--help"))) return a;
    a.db = fileName(line, "--db");
    if (a.db.empty()) throw UsageError("--db is required");
    a.company = code(line, "--company", 0);
    a.date = platform::config::isoDate("--date", line.required("--date"));
    a.destination = code(line, "--destination", 0);
    if (line.has("--order")) a.order = code(line, "--order", 0);
    if (int(line.has("--pdf")) + int(line.has("--archive")) + int(line.has("--csv")) != 1)
        throw UsageError("give exactly one of --pdf, --archive and --csv");
    a.pdf = fileName(line, "--pdf");
    a.archive = fileName(line, "--archive");
    a.csv = fileName(line, "--csv");
    a.settings = fileName(line, "--settings");
    return a;
}

}  // namespace r213report
