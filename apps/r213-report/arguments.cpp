/*
 * Turns the command line into a checked Arguments value or throws UsageError. parseArguments()
 * reads what both modes share, then hands over to one of two readers: a whole day into a folder,
 * or one shipment into one file. Each reader first refuses the other mode's options, then demands
 * exactly one output, so later code can tell the output kind from which name is not empty.
 */
#include "apps/r213-report/arguments.h"

#include <initializer_list>

namespace r213report {

using platform::config::CommandLine;
using platform::config::UsageError;

const char* const kUsage =
    "usage: r213-report --db DATABASE --company N --date YYYY-MM-DD --destination N [--order N]\n"
    "                   (--pdf OUT.pdf | --archive OUT.raf | --csv OUT.csv) [--settings FILE]\n"
    "       r213-report --db DATABASE --company N --date YYYY-MM-DD --all\n"
    "                   (--pdf-dir FOLDER | --archive-dir FOLDER) [--settings FILE]\n"
    "       r213-report --view FILE.raf      (shows an archive in the preview window)\n"
    "       r213-report --help | --version\n"
    "--csv writes the figures as a spreadsheet (UTF-8, ';' separators, decimal comma).\n"
    "--destination 0 reports every destination of the day in one report.\n"
    "--all writes the report of every destination with a shipment that day, one file each\n"
    "named R213-COMPANY-DATE-DESTINATION.pdf (or .raf) in an existing folder; a negative\n"
    "destination is named in parentheses (R213-1-2026-11-13-(-7).pdf). A destination whose\n"
    "code is 0 cannot be reported alone (0 means every destination): it gets no file, is\n"
    "named on stderr and the exit is 1; --destination 0 holds its shipments.\n"
    "Each option is given once; numbers are whole, up to 15 digits.\n"
    "DATABASE is the embedded database file, or with [database] driver=odbc (R213_DRIVER)\n"
    "an ODBC data source name or connection string.\n"
    "The database user and password come from the settings file ([demo] user, password)\n"
    "or R213_DEMO_USER / R213_DEMO_PASSWORD; the role from [database] (see the README).\n";

namespace {

constexpr long long kLargestCode = 999'999'999'999'999;  // 15 digits: exact as a double

// Throws when the option is missing, is not a whole number, or lies outside min to kLargestCode.
// The limit is below 2^53, so the conversion to double loses nothing.
double code(const CommandLine& line, const std::string& option, long long min) {
    return double(platform::config::wholeNumber(option, line.required(option), min, kLargestCode));
}

// An absent option gives an empty string, while one given with an empty value is an error. Callers
// can therefore read empty as "not given".
std::string fileName(const CommandLine& line, const std::string& option, const char* what = "a file name") {
    const std::string name = line.value(option).value_or("");
    if (line.has(option) && name.empty()) throw UsageError(option + " needs " + what);
    return name;
}

// An output's name is printed as the first field of a "NAME<tab>N pages"
// line: a tab or a line break in it would split that record.
std::string outputName(const CommandLine& line, const std::string& option, const char* what = "a file name") {
    std::string name = fileName(line, option, what);
    // The cast matters where char is signed: the UTF-8 byte 0xC3 would read as -61, fall below
    // 0x20 and make every accented name fail.
    for (const char c : name)
        if ((unsigned char)c < 0x20 || c == 0x7f)
            throw UsageError(option + " holds a tab, a line break or another control character: name the output otherwise");
    return name;
}

// Throws at the first option present, in the order of the list, so one message is given even when
// several do not fit.
void refuseAny(const CommandLine& line, std::initializer_list<const char*> options, const std::string& why) {
    for (const char* option : options)
        if (line.has(option)) throw UsageError(option + std::string(" ") + why);
}

// One file per destination of the day, into a folder.
void readDayOutputs(const CommandLine& line, Arguments& a) {
    refuseAny(line, {"--destination", "--order", "--pdf", "--archive", "--csv"},
              "cannot be given with --all (it writes every destination of the day)");
    // Equal answers mean both or neither were given, and both cases are refused.
    if (line.has("--pdf-dir") == line.has("--archive-dir"))
        throw UsageError("--all needs exactly one of --pdf-dir and --archive-dir");
    a.pdfDir = outputName(line, "--pdf-dir", "a folder name");
    a.archiveDir = outputName(line, "--archive-dir", "a folder name");
}

// One shipment, into one file.
void readShipmentOutput(const CommandLine& line, Arguments& a) {
    refuseAny(line, {"--pdf-dir", "--archive-dir"}, "needs --all");
    // The minimum of 0 means a negative destination cannot be asked for here; such a destination
    // is reached through --all.
    a.destination = code(line, "--destination", 0);
    if (line.has("--order")) a.order = code(line, "--order", 0);
    // Each option present counts 1, so --pdf with --csv gives 2, none gives 0, and both are
    // refused.
    if (int(line.has("--pdf")) + int(line.has("--archive")) + int(line.has("--csv")) != 1)
        throw UsageError("give exactly one of --pdf, --archive and --csv");
    a.pdf = outputName(line, "--pdf");
    a.archive = outputName(line, "--archive");
    a.csv = outputName(line, "--csv");
}

}  // namespace

Arguments parseArguments(const std::vector<std::string>& args) {
    // Options in the first list take a value; --all in the second stands alone.
    CommandLine line({"--db", "--pdf", "--archive", "--csv", "--pdf-dir", "--archive-dir", "--settings", "--company",
                      "--destination", "--order", "--date"},
                     {"--all"});
    line.parse(args);
    Arguments a;
    // Returns before the required options are checked, so --help works by itself. The || stops at
    // help: with both given, version stays false.
    if ((a.help = line.has("--help")) || (a.version = line.has("--version"))) return a;
    a.db = fileName(line, "--db");
    if (a.db.empty()) throw UsageError("--db is required");
    a.company = code(line, "--company", 0);
    a.date = platform::config::isoDate("--date", line.required("--date"));
    // The assignment inside the condition is intended: it records the mode and chooses the reader.
    if ((a.all = line.has("--all"))) readDayOutputs(line, a);
    else readShipmentOutput(line, a);
    a.settings = fileName(line, "--settings");
    return a;
}

}  // namespace r213report
