#include "driver.h"

#include <cctype>
#include <algorithm>

namespace platform::data {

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
