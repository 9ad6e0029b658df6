#include "platform/config/installation.h"

#include <cstdlib>

namespace platform::config {

std::string systemSettingsPath() { return R213_SYSTEM_SETTINGS; }

std::vector<std::string> logFallbackFolders() {
    // The XDG base directories: state that outlives a session but is not the user's documents.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') return {std::string(state) + "/r213/LogPDV"};
    if (const char* home = std::getenv("HOME"); home && *home == '/') return {std::string(home) + "/.local/state/r213/LogPDV"};
    return {};
}

}  // namespace platform::config
