#pragma once
// Facts of the installed product that the build decides once: the version
// every program prints and the system-wide place of the settings file.

#include <string>
#include <vector>

namespace platform::config {

// The product version, as the package carries it.
const char* productVersion();

// "PROGRAM VERSION\n", what every program prints for --version.
std::string versionLine(const std::string& program);

// The settings file of an installed system ("/etc/r213/r213.ini" for a package).
std::string systemSettingsPath();

// The first candidate that exists (as any kind of file: a file that cannot
// be used is reported by its reader, never silently skipped); the last
// candidate when none does, so that a message names where it belongs.
std::string firstExisting(const std::vector<std::string>& candidates);

}  // namespace platform::config
