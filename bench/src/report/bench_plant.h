#pragma once
// What the report benchmarks share: their options, and a demo plant
// generated afresh into the build tree's bench-data folder with the
// settings' secrets.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/data/connection.h"
#include "platform/data/driver.h"
#include "server/demo/database_sink.h"
#include "server/demo/setup.h"
#include "server/embedded/driver.h"
#include "server/embedded/functions.h"
#include "src/session/module_settings.h"

namespace bench {

// "--settings FILE" and the whole-number options a benchmark names, each
// with its default; the settings file is handed on as R213_SETTINGS.
inline std::map<std::string, int> reportBenchOptions(int argc, char** argv, std::map<std::string, int> numbers) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--settings") setenv("R213_SETTINGS", argv[i + 1], 1);
        else if (numbers.count(opt)) numbers[opt] = std::max(1, std::stoi(argv[i + 1]));
    }
    return numbers;
}

struct BenchPlant {
    std::filesystem::path db;
    server::embedded::ServerSetup setup;
    std::vector<server::demo::Shipment> shipments;

    // The plant's first user on the given connection, through the embedded server.
    void logIn(platform::data::Connection& connection) const {
        server::embedded::registerEmbeddedDriver();
        auto& p = connection.params();
        p.setValue("Database", db.string());
        p.setValue("User_Name", setup.users.at(0).name);
        p.setValue("Password", setup.users.at(0).password);
    }

    const server::demo::Shipment& busiest() const {
        return *std::max_element(shipments.begin(), shipments.end(),
                                 [](const auto& a, const auto& b) { return a.boxes < b.boxes; });
    }
};

// A driver session of the plant's first user, with the application role and
// the regional settings, as the module's session begins.
inline std::unique_ptr<platform::data::DriverSession> openRoleSession(const std::filesystem::path& db,
                                                                      const server::embedded::ServerSetup& setup) {
    server::embedded::registerEmbeddedDriver();
    platform::data::ConnectionParams params;
    params["DATABASE"] = db.string();
    params["USER_NAME"] = setup.users.at(0).name;
    params["PASSWORD"] = setup.users.at(0).password;
    auto session = platform::data::findDriver("Ora")->connect(params);
    session->execute("SET ROLE TRIVA_USER IDENTIFIED BY \"" + setup.rolePassword + "\"", {});
    session->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    return session;
}

// The parameters of the keys and the main query for one shipment, every order.
inline platform::data::ParamValues shipmentParams(int64_t company, platform::data::DateTime date, int64_t destination) {
    platform::data::ParamValues p;
    p["codigo_empresa"] = platform::data::Variant(static_cast<double>(company));
    p["data"] = platform::data::Variant::date(date);
    p["sequencial_pedido"] = platform::data::Variant(0.0);
    p["id_destino_abate"] = platform::data::Variant(static_cast<double>(destination));
    return p;
}

// A plant of `days` working days (seed 2024, as the demo's), slaughtering
// `scale` times the demo's animals a day, written as
// bench-data/NAME-<days>d[-x<scale>].db.
inline BenchPlant generateBenchPlant(const std::string& name, int days, int scale = 1) {
    BenchPlant plant;
    plant.setup = server::demo::serverSetup(platform::config::Settings::load(session::moduleSettingsPath()));
    const std::filesystem::path dir = R213_BENCH_DATA_DIR;
    std::filesystem::create_directories(dir);
    plant.db = dir / (name + "-" + std::to_string(days) + "d" + (scale > 1 ? "-x" + std::to_string(scale) : "") + ".db");
    std::filesystem::remove(plant.db);
    server::demo::PlantOptions options;
    options.days = days;
    options.seed = 2024;
    options.scale = scale;
    options.traceability = server::embedded::traceabilityCode;
    plant.shipments = server::demo::writePlantDatabase(plant.db.string(), plant.setup, options).shipments;
    return plant;
}

}  // namespace bench
