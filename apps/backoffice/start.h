#pragma once
// The host's start: what it answers before any window (help, version, a
// wrong option, no window system to start on) and how it reports a start
// that cannot go on.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/ui/display.h"

namespace backoffice {

// Parses the arguments (the program's name first) before any application
// object exists: --help, --version and an unknown option are answered on
// stdout or stderr, and so is the lack of a window system, which Qt would
// answer by ending the process. The exit code when answered; nullopt to
// start. --help-all, which lists Qt's own options, is left to the started
// program when there is a window system.
std::optional<int> answerBeforeWindows(QCommandLineParser& cli, const QStringList& arguments);

// A start that cannot go on: "backoffice: MESSAGE" on stderr, and the
// message in a box when the windows are seen (the menu's entry starts the
// host without a terminal). Returns code.
int startFailed(const QString& message, int code, bool inABox = platform::ui::windowsAreSeen());

}  // namespace backoffice
