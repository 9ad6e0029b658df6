// A host without a Qt application object: the module brings its own, and
// everything it made is gone once the host unloads it.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QApplication>

#include "src/host/r213.h"
#include "tests/support/test_database.h"

namespace {

TEST(ModuleWithoutHostApplication, CreatesItsOwnAndTakesItAwayOnUnload) {
    testsupport::TempDir dir;
    const auto db = testsupport::makeSmallPlant(dir);
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    for (int round = 0; round < 2; ++round) {  // a host may load the module again
        SCOPED_TRACE(round);
        void* module = dlopen(R213_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(module, nullptr) << dlerror();
        EXPECT_NE(QCoreApplication::instance(), nullptr) << "the module's own application object";
        auto dbSync = reinterpret_cast<R213_DBSyncXE>(dlsym(module, "DBSyncXE"));
        auto open = reinterpret_cast<R213_Ex_F_RControlePreEmbarqueV2>(dlsym(module, "Ex_F_RControlePreEmbarqueV2"));
        auto libExit = reinterpret_cast<R213_LibExit>(dlsym(module, "LibExit"));
        const std::string text = db.connectionText("5");
        dbSync(0, 0, text.c_str());
        open(0, 0);  // a modeless screen, left open for the unload to take away
        libExit();
        ASSERT_EQ(dlclose(module), 0);
        EXPECT_EQ(QCoreApplication::instance(), nullptr) << "gone with the module";
    }
}

}  // namespace
