#pragma once
// Settings files: INI text ("[section]" lines, "key=value" lines, ";" or "#"
// comments). Secrets (role and point-of-sale passwords) live only here or in
// the environment, never in code.

#include <map>
#include <optional>
#include <string>

namespace platform::config {

class Settings {
public:
    Settings() = default;
    // A missing file gives empty settings; a file that exists but cannot be read throws.
    static Settings load(const std::string& path);
    static Settings parse(const std::string& text);

    // "section.key"; the environment variable, when set and named, wins over the file.
    std::optional<std::string> get(const std::string& key, const char* envOverride = nullptr) const;
    std::string value(const std::string& key, const char* envOverride = nullptr,
                      const std::string& fallback = {}) const;
    void set(const std::string& key, const std::string& value) { values_[key] = value; }

    // Writes through a temporary file and a rename, readable by the owner only.
    void save(const std::string& path) const;

private:
    std::map<std::string, std::string> values_;
};

}  // namespace platform::config
