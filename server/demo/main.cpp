// r213-demo-db: writes a demo plant database and lists its shipments.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/config/command_line.h"
#include "platform/config/installation.h"
#include "platform/files/host.h"
#include "platform/files/output_file.h"
#include "server/demo/database_sink.h"
#include "server/demo/setup.h"
#include "server/embedded/database.h"
#include "server/embedded/functions.h"

namespace {

using platform::config::CommandLine;
using platform::config::UsageError;
using platform::config::wholeNumber;
using server::demo::PlantOptions;

constexpr int kMostDays = 3650;  // ten years of working days

const std::string kUsage =
    "usage: r213-demo-db --days N --seed S --out FILE [--settings FILE] [--end YYYY-MM-DD] [--force]\n"
    "       r213-demo-db --help | --version\n"
    "  Writes a plant of N working days (Monday to Saturday, N from 1 to " +
    std::to_string(kMostDays) +
    ") ending on --end\n"
    "  (default 2026-11-28), then lists its shipments, tab-separated.\n"
    "  FILE may replace an earlier plant database; any other file only with --force.\n"
    "  Secrets come from the settings file or the environment:\n"
    "  database.role_password (R213_ROLE_PASSWORD), demo.user (R213_DEMO_USER),\n"
    "  demo.password (R213_DEMO_PASSWORD).\n";

template <class T>
bool parseNumber(const std::string& text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int usage(const std::string& problem) {
    std::cerr << "r213-demo-db: " << problem << "\n" << kUsage;
    return 2;
}

// Parses the command line into options; throws UsageError.
PlantOptions plantOptions(const CommandLine& line) {
    PlantOptions options;
    options.days = int(wholeNumber("--days", line.required("--days"), 1, kMostDays));
    if (!parseNumber(line.required("--seed"), options.seed)) throw UsageError("--seed needs a whole number");
    if (line.has("--end")) {
        try {
            options.end = server::demo::parseIsoDate(*line.value("--end"));
        } catch (const std::invalid_argument& e) {
            throw UsageError(e.what());
        }
    }
    return options;
}

// Replacing a file that is not a plant database needs the caller to insist.
void refuseForeignFile(const platform::files::OutputFile& file, bool force) {
    std::error_code ec;
    if (!force && std::filesystem::exists(file.path(), ec) && !server::embedded::isPlantDatabase(file.path()))
        throw std::runtime_error("refusing to replace " + file.path() +
                                 ": it is not a plant database (give --force to replace it)");
}

}  // namespace

int main(int argc, char** argv) {
    using namespace server::demo;
    CommandLine line({"--days", "--seed", "--out", "--settings", "--end"}, {"--force"});
    PlantOptions options;
    std::string out, settingsPath;
    try {
        line.parse(CommandLine::arguments(argc, argv));
        if (line.has("--help")) {
            std::cout << kUsage;
            return 0;
        }
        if (line.has("--version")) {
            std::cout << platform::config::versionLine("r213-demo-db");
            return 0;
        }
        options = plantOptions(line);
        out = line.required("--out");
        settingsPath = line.value("--settings").value_or("");
    } catch (const UsageError& e) {
        return usage(e.what());
    }

    try {
        // A settings file named but missing is a mistake, not an empty configuration.
        if (!settingsPath.empty() && !std::filesystem::exists(settingsPath))
            throw std::runtime_error("settings file not found: " + settingsPath);
        const auto settings =
            settingsPath.empty() ? platform::config::Settings() : platform::config::Settings::load(settingsPath);
        if (const std::string warning = platform::config::exposedSettingsWarning(settingsPath); !warning.empty())
            std::cerr << "r213-demo-db: warning: " << warning << "\n";
        const auto setup = serverSetup(settings);
        // The output is checked before any work: never the settings file in
        // use, a folder or a device.
        platform::files::removeStalePartials(out);
        platform::files::OutputFile file(out, {{settingsPath, "the settings file"}}, platform::files::Streams::Refuse);
        refuseForeignFile(file, line.has("--force"));
        options.traceability = server::embedded::traceabilityCode;
        if (platform::files::standardErrorIsTerminal())
            options.progress = [](int day, int days) {
                std::fprintf(stderr, "\rr213-demo-db: day %d of %d", day, days);
                if (day == days) std::fputc('\n', stderr);
            };
        const auto start = std::chrono::steady_clock::now();
        const PlantSummary summary = writePlantDatabase(file, setup, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << shipmentListing(summary.shipments) << std::flush;
        std::fprintf(stderr, "r213-demo-db: %s: %lld animals, %lld boxes (%lld in stock), %lld orders, %lld rows in %.1f s\n",
                     out.c_str(), static_cast<long long>(summary.animals), static_cast<long long>(summary.boxes),
                     static_cast<long long>(summary.stockBoxes), static_cast<long long>(summary.orders),
                     static_cast<long long>(summary.rows), seconds);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "r213-demo-db: " << e.what() << "\n";
        return 1;
    }
}
