// GoogleTest main for widget tests: one QApplication for the whole run.
#include <gtest/gtest.h>
#include <QApplication>

#include "tests/support/gui_platform.h"

int main(int argc, char** argv) {
    testsupport::useTestPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("R213"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
