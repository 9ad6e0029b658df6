#pragma once
// A fresh folder of the test's own under the system's temporary folder,
// made new (never one that was there) and removed with its content.

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace testsupport {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "r213-test-") {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device device;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            char suffix[16];
            std::snprintf(suffix, sizeof suffix, "%08x", unsigned(device()));
            const std::filesystem::path candidate = base / (prefix + suffix);
            std::error_code error;
            // False, without an error, when the name was taken.
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
                path_ = candidate.string();
            } else if (error) {
                throw std::runtime_error("cannot create a temporary folder in " + base.string() + ": " + error.message());
            }
        }
        if (path_.empty()) throw std::runtime_error("cannot create a temporary folder in " + base.string());
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

}  // namespace testsupport
