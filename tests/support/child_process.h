#pragma once
// Programs run by a test to their end, and processes whose number a test
// needs (one that has ended, one that still runs), the same on every system.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult {
    int exitCode = -1;     // -1 when it did not start or did not end by itself
    bool crashed = false;  // ended by a signal or an unhandled exception
    std::string out, err;
};

struct Environment {
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
};

// Runs a program with the caller's environment changed as told, and waits
// for it (five minutes at most).
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, const Environment& env = {});

// The number of a process that has certainly ended: a copy of this program
// that exited at once.
int deadProcessId();

// A copy of this program that waits, doing nothing, until this is destroyed.
class LiveProcess {
public:
    LiveProcess();
    ~LiveProcess();
    LiveProcess(const LiveProcess&) = delete;
    LiveProcess& operator=(const LiveProcess&) = delete;
    int id() const { return id_; }

private:
    struct Running;
    std::unique_ptr<Running> running_;
    int id_ = 0;
};

}  // namespace testsupport
