// Hosts that end without unloading the module must still end cleanly, with
// a modeless screen open and whether or not they called LibExit.

#include <gtest/gtest.h>

#include "tests/support/child_process.h"
#include "tests/support/test_database.h"

namespace {

testsupport::ProgramResult runHost(const std::vector<std::string>& args) {
    // The module stays loaded, so what Qt holds is left to the process's
    // end by design: only the way the process ends is checked here.
    return testsupport::runProgram(R213_EXIT_HOST, args, {{{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}}, {}});
}

TEST(HostExit, EndsCleanlyWithAModelessScreenOpenAndTheModuleStillLoaded) {
    testsupport::TempDir dir;
    const auto db = testsupport::makeSmallPlant(dir);
    for (const char* application : {"host-app", "own-app"})
        for (const char* release : {"libexit", "no-libexit"})
            for (const char* ending : {"return", "exit"}) {
                const std::string what = std::string(application) + " " + release + " " + ending;
                SCOPED_TRACE(what);
                const testsupport::ProgramResult e = runHost({application, release, ending, db.connectionText("1")});
                EXPECT_FALSE(e.crashed) << e.err;
                EXPECT_EQ(e.exitCode, 0) << e.err;
            }
}

}  // namespace
