#pragma once
// The test plant: an embedded database file in a temporary folder, with the
// accounts below and a settings file that names the role's password. One
// maker lays out the file (makeDatabase); the row sets the module's tests and
// the server's statement tests work their expected results out from are
// written on it by the makers and adders below.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/driver.h"
#include "tests/support/temporary_folder.h"

namespace testsupport {

// Letters and digits, drawn afresh: passwords made per run.
std::string randomText(size_t length);

struct TestDatabase {
    std::string path;
    std::string rolePassword;
    // The module's user, allowed every company.
    std::string user = "EXPEDICAO";
    std::string password;
    // The offline point-of-sale account, with the role as a default role.
    std::string pdvUser = "TRIVA$PDV";
    std::string pdvPassword;
    // Two users for the server's rights: "ANALISTA" sees company 5 only,
    // "GERENTE" every company.
    std::string analystPassword;
    std::string managerPassword;
    std::string settingsPath;  // an r213.ini with the role's name and password

    // Fills a connection's parameters the way the host's connection text does.
    void configure(platform::data::Connection& connection, const std::string& defaultCompany = "") const;
    // The host's connection text for this database.
    std::string connectionText(const std::string& defaultCompany = "") const;

    // The password of one of the accounts above, by its name in any case.
    const std::string& passwordOf(const std::string& account) const;
    // A session of the account straight on the embedded driver, logged in;
    // with the role enabled when asked.
    std::unique_ptr<platform::data::DriverSession> session(const std::string& account = "ANALISTA", bool role = true) const;
};

// The file with the schema, the role and the accounts above, and no rows.
// Also registers the embedded driver and points R213_SETTINGS at the
// settings file.
TestDatabase makeDatabase(const TempDir& dir);

// A test database in a temporary folder of its own, removed with it.
struct Plant {
    using Maker = TestDatabase (*)(const TempDir& dir);
    explicit Plant(Maker make);
    TempDir dir;
    TestDatabase db;
};

// ---- The module's plant

// Companies 1 ("FRIGORÍFICO ALFA LTDA", SIF 1234) and 5 ("BETA ALIMENTOS S/A",
// SIF 4321); destinations 1 "UNIÃO EUROPÉIA" and 2 "CHINA".
TestDatabase makeSmallPlant(const TempDir& dir);

// One shipment day, worked out by hand (see the .cpp for the rows):
// company 1 invoices on 2024-03-05 order 100 (destination 1: two boxes of
// product 10, "CONTRA FILÉ", 10,5 and 20,25 kg), order 101 (destination 1:
// one box of product 10, 5 kg, and one of product 11, "ALCATRA", 7 kg) and
// order 102 (destination 2: one box of product 11, 3 kg). Product 10 has one
// box more in stock. All boxes come from production table 1 (item 1, slaughter
// 2024-03-03, code "TRC-1"), fed by slaughter lot 1 (registers 1 and 2).
void addShipmentDay(const TestDatabase& db);
inline constexpr int kShipmentYear = 2024, kShipmentMonth = 3, kShipmentDay = 5;

// A bigger day on 2024-03-07: company 1, destination 2 ("CHINA"), order 1200
// with 1234 boxes of product 12 ("PICANHA") weighing 12.345,678 kg in all,
// printed over 40 days (2024-01-01 onwards), all shipped; from production
// table 2, fed by slaughter lot 2. Its register table runs over pages.
void addLargeShipment(const TestDatabase& db);
inline constexpr int kLargeDay = 7, kLargePrintDays = 40, kLargeBoxes = 1234;

// ---- The embedded server's plant

// The rows the server's statement tests work their expected results out
// from (see the .cpp), on a database of its own: its companies and
// destinations are not the small plant's.
TestDatabase makeServerPlant(const TempDir& dir);

// Reading rows back, and showing them in a failure message.
using Row = std::vector<platform::data::Variant>;
using Rows = std::vector<Row>;
Rows fetch(platform::data::DriverSession& s, const std::string& sql, const platform::data::ParamValues& params = {});
std::string show(const platform::data::Variant& v);
std::string show(const Rows& rows);
platform::data::Variant day(int y, int m, int d);
platform::data::Variant i64(int64_t v);

}  // namespace testsupport
