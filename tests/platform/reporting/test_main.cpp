// Layout needs font metrics and the devices need a GUI application; tests run headless.
#include <gtest/gtest.h>
#include <QApplication>

#include "tests/support/gui_platform.h"

int main(int argc, char** argv) {
    testsupport::useTestPlatform(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
