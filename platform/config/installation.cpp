#include "platform/config/installation.h"

#include "platform/files/native.h"

namespace platform::config {

const char* productVersion() { return R213_VERSION; }

std::string versionLine(const std::string& program) { return program + " " + productVersion() + "\n"; }

std::string firstExisting(const std::vector<std::string>& candidates) {
    for (const auto& path : candidates) {
        if (platform::files::examine(path).exists()) return path;
    }
    return candidates.empty() ? std::string() : candidates.back();
}

}  // namespace platform::config
