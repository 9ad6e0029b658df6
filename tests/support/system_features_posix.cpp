/*
 * Answers the tests' questions about the system with POSIX calls; failures come back as false, 0
 * or -1, not as exceptions.
 */
#include "tests/support/system_features.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

bool makeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool makeSymbolicLink(const std::string& target, const std::string& link) { return ::symlink(target.c_str(), link.c_str()) == 0; }

bool isSymbolicLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the target.
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool hasModeBits() { return true; }

unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0;
}

std::string programName() { return program_invocation_name; }
std::string runningProgram() { return "/proc/self/exe"; }

bool ignoresPermissions() { return ::geteuid() == 0; }

const char* brazilianLocale() { return "pt_BR.UTF-8"; }

bool offscreenHasFonts() { return true; }

bool canFork() { return true; }

int runForked(const std::function<int()>& child) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Stays 3 when child throws: the exception must not unwind into the copied test program.
        // _exit then ends the copy without running exit handlers or flushing buffers inherited
        // from the parent.
        int code = 3;
        try {
            code = child();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
