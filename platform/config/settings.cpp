#include "settings.h"

#include "platform/config/secret.h"
#include "platform/files/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <string.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace platform::config {

namespace {

std::string_view trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

Settings::~Settings() {
    for (auto& entry : values_) wipe(entry.second);
}

// Read in place, without stream buffers: the file holds passwords, and every
// buffer that held one is wiped (see secret.h).
Settings Settings::parse(const std::string& text) {
    Settings s;
    std::string_view rest = text, section;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        std::string& value = s.values_[section.empty() ? std::string(key) : std::string(section) + "." + std::string(key)];
        wipe(value);
        value = trim(line.substr(eq + 1));
    }
    return s;
}

Settings Settings::load(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {};
        throw std::runtime_error("Cannot read settings file " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    SecretText text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) text.text().reserve(static_cast<size_t>(st.st_size) + 1);
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            explicit_bzero(chunk, sizeof chunk);
            throw std::runtime_error("Cannot read settings file " + path + ": " + std::strerror(error));
        }
        if (got == 0) break;
        text.text().append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    explicit_bzero(chunk, sizeof chunk);
    return parse(text.text());
}

std::optional<std::string> Settings::get(const std::string& key, const char* envOverride) const {
    if (envOverride) {
        if (const char* env = std::getenv(envOverride); env && *env) return std::string(env);
    }
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

std::string Settings::value(const std::string& key, const char* envOverride, const std::string& fallback) const {
    return get(key, envOverride).value_or(fallback);
}

void Settings::save(const std::string& path) const {
    std::map<std::string, std::map<std::string, std::string>> sections;
    for (const auto& [key, value] : values_) {
        const auto dot = key.find('.');
        if (dot == std::string::npos) sections[""][key] = value;
        else sections[key.substr(0, dot)][key.substr(dot + 1)] = value;
    }
    std::ostringstream out;
    for (const auto& [section, entries] : sections) {
        if (!section.empty()) out << '[' << section << "]\n";
        for (const auto& [k, v] : entries) out << k << '=' << v << '\n';
    }
    // A new file is readable by its owner only; a replaced one keeps its mode.
    files::OutputFile file(path, {}, files::Streams::Refuse, 0600);
    const std::string text = out.str();
    file.write(text.data(), text.size());
    file.commit();
}

namespace {

// Why the file cannot be read as settings; empty when it can.
std::string unusableBecause(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? "it does not exist" : std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a settings file";
    if (!S_ISREG(st.st_mode)) return "it is a device or FIFO, not a settings file";
    if (::access(path.c_str(), R_OK) != 0) return "it cannot be read: " + std::string(std::strerror(errno));
    return {};
}

}  // namespace

Settings loadRequiredSettings(const std::string& path, bool named, const std::vector<RequiredSetting>& required) {
    const std::string unusable = unusableBecause(path);
    const bool missing = unusable == "it does not exist";
    if (!unusable.empty() && (named || !missing)) throw std::runtime_error("settings file " + path + ": " + unusable);
    const Settings settings = missing ? Settings() : Settings::load(path);
    std::string absent;
    for (const auto& r : required)
        if (settings.value(r.key, r.env).empty())
            absent += std::string(absent.empty() ? "" : ", ") + r.key + " (or " + r.env + ")";
    if (absent.empty()) return settings;
    if (missing)
        throw std::runtime_error("no settings file: looked for " + path + " (it does not exist) and the environment lacks " +
                                 absent + "; name one with --settings");
    throw std::runtime_error("the settings file " + path + " lacks " + absent);
}

std::string exposedSettingsWarning(const std::string& path) {
    struct stat st {};
    // The group may read: a system's file is shared with its readers through
    // its group (root:r213, 0640). Others may not, nor may the group change it.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 027) == 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    return "the settings file " + path + " holds secrets but is open to others than its owner and group (mode " + mode +
           "); chmod 600 it, or 640 with a group of its readers";
}

}  // namespace platform::config
