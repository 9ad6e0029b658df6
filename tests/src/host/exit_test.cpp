// Hosts that end without unloading the module must still end cleanly, with
// a modeless screen open and whether or not they called LibExit.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/support/test_database.h"

namespace {

struct Ending {
    int code = -1;
    int signal = 0;
    std::string err;
};

Ending runHost(const std::vector<std::string>& args, const std::string& errFile) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(R213_EXIT_HOST)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!std::freopen(errFile.c_str(), "w", stderr)) ::_exit(126);
        // The module stays loaded, so what Qt holds is left to the process's
        // end by design: only the way the process ends is checked here.
        ::setenv("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1", 1);
        ::execv(R213_EXIT_HOST, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    std::ifstream in(errFile);
    std::ostringstream err;
    err << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0, err.str()};
}

TEST(HostExit, EndsCleanlyWithAModelessScreenOpenAndTheModuleStillLoaded) {
    testsupport::TempDir dir;
    const auto db = testsupport::makeSmallPlant(dir);
    for (const char* application : {"host-app", "own-app"})
        for (const char* release : {"libexit", "no-libexit"})
            for (const char* ending : {"return", "exit"}) {
                const std::string what = std::string(application) + " " + release + " " + ending;
                SCOPED_TRACE(what);
                const Ending e = runHost({application, release, ending, db.connectionText("1")}, dir.file("err.txt"));
                EXPECT_EQ(e.signal, 0) << strsignal(e.signal) << "\n" << e.err;
                EXPECT_EQ(e.code, 0) << e.err;
            }
}

}  // namespace
