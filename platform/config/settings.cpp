#include "settings.h"

#include "platform/config/secret.h"
#include "platform/files/host.h"
#include "platform/files/native.h"
#include "platform/files/output_file.h"

#include <algorithm>
#include <cerrno>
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

// Passwords: role_password, pdv_password, password.
bool isSecret(std::string_view key) {
    constexpr std::string_view kSuffix = "password";
    return key.size() >= kSuffix.size() && key.substr(key.size() - kSuffix.size()) == kSuffix;
}

[[noreturn]] void refuseLine(size_t line, const std::string& why) {
    throw std::runtime_error("line " + std::to_string(line) + ": " + why);
}

// A symbolic link whose target is missing is no missing file: someone made it.
bool danglingLink(const std::string& path) {
    return files::examine(path).kind == files::EntryKind::Link && !files::examineTarget(path).exists();
}
constexpr const char* kDangling = "it is a symbolic link to a file that does not exist";

}  // namespace

Settings::~Settings() {
    for (auto& entry : values_) wipe(entry.second);
}

// Read in place, without stream buffers: the file holds passwords, and every
// buffer that held one is wiped (see secret.h). No message quotes a value.
Settings Settings::parse(const std::string& text) {
    Settings s;
    std::map<std::string, size_t> setOn;  // the line that set each key
    std::string_view rest = text, section;
    // Editors on Windows start a UTF-8 file with a byte-order mark.
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    for (size_t number = 1; !rest.empty(); ++number) {
        const auto end = rest.find('\n');
        const std::string_view raw = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (raw.size() > kMaxLineBytes)
            refuseLine(number, "longer than " + std::to_string(kMaxLineBytes) + " bytes, more than any setting needs");
        const std::string_view line = trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        const std::string name = section.empty() ? std::string(key) : std::string(section) + "." + std::string(key);
        // A second value would silently win over the first: whoever added it
        // may not be whoever wrote the first.
        if (const auto first = setOn.find(name); first != setOn.end())
            refuseLine(number, name + " is set again (first on line " + std::to_string(first->second) + ")");
        if (isSecret(key) && value.size() > kMaxSecretBytes)
            refuseLine(number, name + " is longer than " + std::to_string(kMaxSecretBytes) + " bytes, more than any password");
        setOn.emplace(name, number);
        s.values_[name] = value;
    }
    return s;
}

Settings Settings::load(const std::string& path) {
    const int fd = files::openForReading(path);
    if (fd < 0) {
        const int error = errno;
        if (danglingLink(path)) throw std::runtime_error("settings file " + path + ": " + kDangling);
        if (error == ENOENT) return {};
        throw std::runtime_error("Cannot read settings file " + path + ": " + files::errorText(error));
    }
    // A file someone else could have changed may name their server and
    // receive the passwords: it is not read at all.
    if (const std::string refusal = settingsRefusal(path); !refusal.empty()) {
        files::closeFile(fd);
        throw std::runtime_error(refusal);
    }
    SecretText text;
    if (const files::Entry entry = files::examineOpen(fd); entry.kind == files::EntryKind::Regular && entry.size <= kMaxFileBytes)
        text.text().reserve(static_cast<size_t>(entry.size) + 1);
    char chunk[4096];
    for (;;) {
        const long got = files::readSome(fd, chunk, sizeof chunk);
        if (got < 0 || text.text().size() + size_t(std::max(got, 0L)) > kMaxFileBytes) {
            const int error = errno;
            files::closeFile(fd);
            files::wipeBytes(chunk, sizeof chunk);
            if (got >= 0)
                throw std::runtime_error("settings file " + path + ": larger than " + std::to_string(kMaxFileBytes >> 20) +
                                         " MB, more than any settings file needs");
            throw std::runtime_error("Cannot read settings file " + path + ": " + files::errorText(error));
        }
        if (got == 0) break;
        text.text().append(chunk, static_cast<size_t>(got));
    }
    files::closeFile(fd);
    files::wipeBytes(chunk, sizeof chunk);
    try {
        return parse(text.text());
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("settings file " + path + ", " + e.what());
    }
}

std::optional<std::string> Settings::get(const std::string& key, const char* envOverride) const {
    if (envOverride) {
        if (const char* env = std::getenv(envOverride); env && *env) {
            const size_t most = isSecret(key) ? kMaxSecretBytes : kMaxLineBytes;
            if (std::strlen(env) > most)
                throw std::runtime_error(std::string(envOverride) + " is longer than " + std::to_string(most) +
                                         " bytes, more than " + (isSecret(key) ? "any password" : "any setting needs"));
            return std::string(env);
        }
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
    const files::Entry entry = files::examineTarget(path);
    if (!entry.exists() && danglingLink(path)) return kDangling;
    if (!entry.exists()) return entry.error == 0 ? "it does not exist" : files::errorText(entry.error);
    if (entry.kind == files::EntryKind::Folder) return "it is a folder, not a settings file";
    if (entry.kind != files::EntryKind::Regular) return "it is a device or FIFO, not a settings file";
    if (const int error = files::canRead(path)) return "it cannot be read: " + files::errorText(error);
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

}  // namespace platform::config
