/*
 * Runs programs for tests and starts copies of the test program itself as helpers. startHelper
 * marks a copy with an environment variable, which startedAsHelper reads during static
 * initialization, ending the copy there. A "wait" copy lasts until its standard input closes,
 * which LiveProcess brings about when destroyed; another role ends at once, as deadProcessId
 * needs.
 */
#include "tests/support/child_process.h"

#include <QProcess>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/files/host.h"

namespace testsupport {

namespace {

constexpr const char* kHelperVariable = "R213_TEST_HELPER";

// A copy of a test program started by the functions below does its part
// before any test (or GUI) starts, and ends.
const bool startedAsHelper = [] {
    const char* role = std::getenv(kHelperVariable);
    if (!role) return false;
    if (std::strcmp(role, "wait") == 0) {
        char c;
        while (std::fread(&c, 1, 1, stdin) == 1) {
        }
    }
    // Leaves without running static destructors or exit handlers, as the program is only partly
    // initialized.
    std::_Exit(0);
}();

QStringList toQt(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& s : list) out << QString::fromStdString(s);
    return out;
}

void startHelper(QProcess& p, const char* role) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QString::fromLatin1(kHelperVariable), QString::fromLatin1(role));
    p.setProcessEnvironment(e);
    p.start(QString::fromStdString(platform::files::programFile()), {});
    p.waitForStarted(60000);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args, const Environment& env) {
    (void)startedAsHelper;
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // Removals come first, so a name in both lists ends up set.
    for (const auto& name : env.unset) e.remove(QString::fromStdString(name));
    for (const auto& [name, value] : env.set) e.insert(QString::fromStdString(name), QString::fromStdString(value));
    p.setProcessEnvironment(e);
    // Read as text: a Windows program's lines end in CR LF.
    p.start(QString::fromStdString(program), toQt(args), QIODevice::ReadWrite | QIODevice::Text);
    ProgramResult result;
    // Also false at once when the program could not start; exitCode then stays -1 and err begins
    // with the reason.
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        result.err = "did not end: " + p.errorString().toStdString() + "\n";
    } else {
        result.crashed = p.exitStatus() == QProcess::CrashExit;
        if (!result.crashed) result.exitCode = p.exitCode();
    }
    result.out += p.readAllStandardOutput().toStdString();
    result.err += p.readAllStandardError().toStdString();
    return result;
}

int deadProcessId() {
    QProcess p;
    startHelper(p, "exit");
    // Read before the wait, because QProcess reports 0 once the process has ended.
    const int id = int(p.processId());
    p.waitForFinished(60000);
    return id;
}

struct LiveProcess::Running {
    QProcess process;
};

LiveProcess::LiveProcess() : running_(std::make_unique<Running>()) {
    startHelper(running_->process, "wait");
    id_ = int(running_->process.processId());
}

LiveProcess::~LiveProcess() {
    // End of input ends the helper's read loop; kill is only for one still running after a minute.
    running_->process.closeWriteChannel();
    if (!running_->process.waitForFinished(60000)) running_->process.kill();
    running_->process.waitForFinished();
}

}  // namespace testsupport
