#pragma once
// Settings files: INI text ("[section]" lines, "key=value" lines, ";" or "#"
// comments). Secrets (role and point-of-sale passwords) live only here or in
// the environment, never in code.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::config {

class Settings {
public:
    Settings() = default;
    Settings(const Settings&) = default;
    Settings(Settings&&) = default;
    Settings& operator=(const Settings&) = default;
    Settings& operator=(Settings&&) = default;
    ~Settings();  // values are wiped: some are passwords
    // A missing file gives empty settings; a file that exists but cannot be
    // read, or that parse refuses, throws std::runtime_error naming the file.
    static Settings load(const std::string& path);
    // A UTF-8 byte-order mark at the start is skipped. Refuses, naming the
    // line (std::runtime_error "line N: ..."), a key set twice in one
    // section, a line longer than kMaxLineBytes and a password (a key ending
    // in "password") longer than kMaxSecretBytes.
    static Settings parse(const std::string& text);
    static constexpr std::size_t kMaxLineBytes = 4096;
    static constexpr std::size_t kMaxFileBytes = 1 << 20;

    // "section.key"; the environment variable, when set and named, wins over
    // the file. A variable longer than a settings line, or than a password
    // for a password, is refused (std::runtime_error naming it).
    std::optional<std::string> get(const std::string& key, const char* envOverride = nullptr) const;
    std::string value(const std::string& key, const char* envOverride = nullptr, const std::string& fallback = {}) const;
    void set(const std::string& key, const std::string& value) { values_[key] = value; }

    // Writes through a temporary file and a rename: a new file readable by the
    // owner only, a replaced file with the mode it had.
    void save(const std::string& path) const;

private:
    std::map<std::string, std::string> values_;
};

// A value a command cannot run without: its key and the variable that may
// give it instead.
struct RequiredSetting {
    const char* key;
    const char* env;
};

// Loads the settings a command needs from path. A file named on the command
// line (named) must be a readable regular file; otherwise a missing file is
// fine when the environment gives every required value. Throws
// std::runtime_error naming the file looked for and what is missing.
Settings loadRequiredSettings(const std::string& path, bool named, const std::vector<RequiredSetting>& required);

// Why a settings file must not be used, empty when it may: someone other
// than its owner (and the system's administrators) could change it, or
// replace it in its folder. load() refuses such a file.
std::string settingsRefusal(const std::string& path);

// A warning when others than the owner and the file's group may read the
// file (it holds secrets); empty otherwise.
std::string exposedSettingsWarning(const std::string& path);

}  // namespace platform::config
