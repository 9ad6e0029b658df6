#pragma once
// Facts of the installed product: the version every program prints, the
// system-wide place of the settings file and where the event log goes when
// the folder beside the program cannot take it. The places differ by
// system (installation_posix.cpp, installation_win32.cpp).

#include <string>
#include <vector>

namespace platform::config {

// The product version, as the package carries it.
const char* productVersion();

// "PROGRAM VERSION\n", what every program prints for --version.
std::string versionLine(const std::string& program);

// The settings file of an installed system: "/etc/r213/r213.ini" for the
// Debian package, "%ProgramData%\\R213\\r213.ini" on Windows.
std::string systemSettingsPath();

// Where the event log goes when the folder beside the host program cannot be
// written (an installed host's folder is not the clerk's), best first:
// "%ProgramData%\\R213\\LogPDV" on Windows, the user's state folder
// ("$XDG_STATE_HOME/r213/LogPDV", by default "~/.local/state/r213/LogPDV")
// on Linux. Empty when the system names none (no home folder).
std::vector<std::string> logFallbackFolders();

// The first candidate that exists (as any kind of file: a file that cannot
// be used is reported by its reader, never silently skipped); the last
// candidate when none does, so that a message names where it belongs.
std::string firstExisting(const std::vector<std::string>& candidates);

}  // namespace platform::config
