#include "driver.h"

#include <cctype>
#include <algorithm>

namespace platform::data {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool NameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
}

namespace {
std::map<std::string, std::shared_ptr<Driver>, NameLess>& registry() {
    static std::map<std::string, std::shared_ptr<Driver>, NameLess> drivers;
    return drivers;
}
}  // namespace

void registerDriver(const std::string& id, std::shared_ptr<Driver> driver) { registry()[id] = std::move(driver); }

std::shared_ptr<Driver> findDriver(const std::string& id) {
    auto it = registry().find(id);
    if (it == registry().end()) throw DatabaseError("Driver \"" + id + "\" is not registered");
    return it->second;
}

}  // namespace platform::data
