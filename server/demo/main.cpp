// r213-demo-db: writes a demo plant database and lists its shipments.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "server/demo/database_sink.h"
#include "server/demo/setup.h"
#include "server/embedded/functions.h"

namespace {

const char* const kUsage =
    "usage: r213-demo-db --days N --seed S --out FILE [--settings FILE] [--end YYYY-MM-DD]\n"
    "  Writes a plant of N working days (Monday to Saturday) ending on --end\n"
    "  (default 2026-11-28), then lists its shipments, tab-separated.\n"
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

}  // namespace

int main(int argc, char** argv) {
    using namespace server::demo;
    PlantOptions options;
    options.days = 0;
    std::string out, settingsPath, seedText;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= argc) return usage("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--days") {
            if (!parseNumber(value, options.days) || options.days < 1) return usage("--days needs a whole number of at least 1");
        } else if (arg == "--seed") {
            if (!parseNumber(value, options.seed)) return usage("--seed needs a whole number");
            seedText = value;
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--settings") {
            settingsPath = value;
        } else if (arg == "--end") {
            try {
                options.end = parseIsoDate(value);
            } catch (const std::exception& e) {
                return usage(e.what());
            }
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (options.days == 0) return usage("--days is required");
    if (seedText.empty()) return usage("--seed is required");
    if (out.empty()) return usage("--out is required");

    try {
        // A settings file named but missing is a mistake, not an empty configuration.
        if (!settingsPath.empty() && !std::filesystem::exists(settingsPath))
            throw std::runtime_error("settings file not found: " + settingsPath);
        const auto settings = settingsPath.empty() ? platform::config::Settings() : platform::config::Settings::load(settingsPath);
        const auto setup = serverSetup(settings);
        options.traceability = server::embedded::traceabilityCode;
        if (isatty(STDERR_FILENO))
            options.progress = [](int day, int days) {
                std::fprintf(stderr, "\rr213-demo-db: day %d of %d", day, days);
                if (day == days) std::fputc('\n', stderr);
            };
        const auto start = std::chrono::steady_clock::now();
        const PlantSummary summary = writePlantDatabase(out, setup, options);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout << shipmentListing(summary.shipments) << std::flush;
        std::fprintf(stderr, "r213-demo-db: %s: %lld animals, %lld boxes (%lld in stock), %lld orders, %lld rows in %.1f s\n", out.c_str(),
                     static_cast<long long>(summary.animals), static_cast<long long>(summary.boxes), static_cast<long long>(summary.stockBoxes),
                     static_cast<long long>(summary.orders), static_cast<long long>(summary.rows), seconds);
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "r213-demo-db: " << e.what() << "\n";
        return 1;
    }
}
