#pragma once
// A small embedded database for tests: two companies, two destinations, one
// user who may see both, and the module's settings pointing at it.

#include <string>

#include "platform/data/connection.h"

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct TestDatabase {
    std::string path;
    std::string rolePassword;
    std::string user = "EXPEDICAO";
    std::string password;
    // The offline point-of-sale account, with the role as a default role.
    std::string pdvUser = "TRIVA$PDV";
    std::string pdvPassword;
    std::string settingsPath;  // an r213.ini with the role's name and password

    // Fills a connection's parameters the way the host's connection text does.
    void configure(platform::data::Connection& connection, const std::string& defaultCompany = "") const;
    // The host's connection text for this database.
    std::string connectionText(const std::string& defaultCompany = "") const;
};

// Companies 1 ("FRIGORÍFICO ALFA LTDA", SIF 1234) and 5 ("BETA ALIMENTOS S/A",
// SIF 4321); destinations 1 "UNIÃO EUROPÉIA" and 2 "CHINA"; the users above,
// both allowed every company. Also registers
// the embedded driver and points R213_SETTINGS at the settings file.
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

}  // namespace testsupport
