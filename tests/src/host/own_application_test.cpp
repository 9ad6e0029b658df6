// A host without a Qt application object: the module brings its own, and
// everything it made is gone once the host unloads it.

#include <gtest/gtest.h>

#include <QApplication>

#include "platform/files/host.h"
#include "src/host/r213_loader.h"
#include "tests/support/test_database.h"

namespace {

TEST(ModuleWithoutHostApplication, CreatesItsOwnAndTakesItAwayOnUnload) {
    testsupport::TempDir dir;
    const auto db = testsupport::makeSmallPlant(dir);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    for (int round = 0; round < 2; ++round) {  // a host may load the module again
        SCOPED_TRACE(round);
        r213::LoadedModule module(R213_MODULE_PATH);
        // On Windows the module starts on its first call, not while the
        // system's loader holds its lock.
        if (!platform::files::moduleStartsOnFirstCall()) {
            EXPECT_NE(QCoreApplication::instance(), nullptr) << "the module's own application object, from the load";
        }
        const std::string text = db.connectionText("5");
        module.dbSync(0, 0, text.c_str());
        EXPECT_NE(QCoreApplication::instance(), nullptr) << "the module's own application object";
        module.openReport(0, 0);  // a modeless screen, left open for the unload to take away
        ASSERT_TRUE(module.unload());
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "gone with the module";
    }
}

}  // namespace
