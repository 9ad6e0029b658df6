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
    std::string settingsPath;  // an r213.ini with the role's name and password

    // Fills a connection's parameters the way the host's connection text does.
    void configure(platform::data::Connection& connection, const std::string& defaultCompany = "") const;
    // The host's connection text for this database.
    std::string connectionText(const std::string& defaultCompany = "") const;
};

// Companies 1 ("FRIGORÍFICO ALFA LTDA", SIF 1234) and 5 ("BETA ALIMENTOS S/A",
// SIF 4321); destinations 1 "UNIÃO EUROPÉIA" and 2 "CHINA". Also registers
// the embedded driver and points R213_SETTINGS at the settings file.
TestDatabase makeSmallPlant(const TempDir& dir);

}  // namespace testsupport
