#pragma once
// A test suite sharing one server plant (makeServerPlant), made once for all
// its tests.

#include <gtest/gtest.h>

#include "tests/support/test_database.h"

namespace testsupport {

class PlantSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plant_ = new Plant(makeServerPlant); }
    static void TearDownTestSuite() {
        delete plant_;
        plant_ = nullptr;
    }
    static inline Plant* plant_ = nullptr;
};

}  // namespace testsupport
