#include "settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace platform::config {

namespace {
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

Settings Settings::parse(const std::string& text) {
    Settings s;
    std::istringstream in(text);
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        s.values_[section.empty() ? key : section + "." + key] = trim(line.substr(eq + 1));
    }
    return s;
}

Settings Settings::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
        throw std::runtime_error("Cannot read settings file " + path + ": " + std::strerror(errno));
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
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
        if (dot == std::string::npos)
            sections[""][key] = value;
        else
            sections[key.substr(0, dot)][key.substr(dot + 1)] = value;
    }
    std::ostringstream out;
    for (const auto& [section, entries] : sections) {
        if (!section.empty()) out << '[' << section << "]\n";
        for (const auto& [k, v] : entries) out << k << '=' << v << '\n';
    }
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw std::runtime_error("Cannot write settings file " + tmp);
        ::chmod(tmp.c_str(), 0600);
        f << out.str();
        if (!f.flush()) throw std::runtime_error("Cannot write settings file " + tmp);
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0)
        throw std::runtime_error("Cannot replace settings file " + path + ": " + std::strerror(errno));
}

}  // namespace platform::config
