#pragma once
// A small hand-made plant in a fresh embedded database file, with the rows
// the tests work their expected results out from (see plant_fixture.cpp).

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/driver.h"

namespace fixture {

using Row = std::vector<platform::data::Variant>;
using Rows = std::vector<Row>;

class Plant {
public:
    Plant();  // creates the file and writes the rows
    ~Plant();
    Plant(const Plant&) = delete;
    Plant& operator=(const Plant&) = delete;

    const std::string& path() const { return path_; }
    const std::string& rolePassword() const { return rolePassword_; }
    // "ANALISTA" sees company 5 only; "GERENTE" sees every company.
    std::string password(const std::string& user) const;

    // A session of the user, logged in; with the role enabled when asked.
    std::unique_ptr<platform::data::DriverSession> session(const std::string& user = "ANALISTA", bool role = true) const;

private:
    std::string dir_, path_, rolePassword_, analista_, gerente_;
};

// A test suite sharing one plant file, made once for all its tests.
class PlantSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plant_ = new Plant(); }
    static void TearDownTestSuite() {
        delete plant_;
        plant_ = nullptr;
    }
    static inline Plant* plant_ = nullptr;
};

Rows fetch(platform::data::DriverSession& s, const std::string& sql, const platform::data::ParamValues& params = {});
std::string show(const platform::data::Variant& v);
std::string show(const Rows& rows);
platform::data::Variant day(int y, int m, int d);
platform::data::Variant i64(int64_t v);
std::string randomText(size_t length);

}  // namespace fixture
