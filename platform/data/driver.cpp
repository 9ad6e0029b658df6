/*
 * Splits texts, finds named parameters in statements, compares names and keeps the registry of
 * drivers. toPositionalMarkers builds on the scanner forEachParamMarker, which alone decides what
 * counts as a parameter. NameLess folds case just as sameName does, so two names are one map key
 * exactly when sameName calls them equal.
 */
#include "driver.h"

#include <algorithm>
#include <cctype>

namespace platform::data {

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    size_t pos = 0;
    // The <= gives a text that ends in a newline one more, empty line: for "a\n" the second pass
    // starts at 2, the size, and pushes "". The lines are views into the text, which must outlive
    // them.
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

namespace {

bool nameStart(char c) {
    // The cast matters: isalpha is undefined for negative char values. Bytes from 0x80 up count as
    // letters, so UTF-8 names stay whole.
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || u >= 0x80;
}
bool namePart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == '$' || c == '#' || u >= 0x80;
}

}  // namespace

void forEachParamMarker(std::string_view sql, const std::function<void(size_t at, size_t length)>& found) {
    const size_t n = sql.size();
    size_t i = 0;
    while (i < n) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A doubled quote inside stays inside; scanning on past it does that.
            size_t j = i + 1;
            while (j < n && sql[j] != c) ++j;
            // With no closing quote j is n, so the scan ends and the rest is skipped.
            i = j + 1;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            const size_t j = sql.find('\n', i);
            i = j == std::string_view::npos ? n : j + 1;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            const size_t j = sql.find("*/", i + 2);
            i = j == std::string_view::npos ? n : j + 2;
        } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
            // Both colons are passed at once; otherwise the second one in "a::b" would start a
            // parameter.
            i += 2;
        } else if (c == ':' && i + 1 < n && nameStart(sql[i + 1])) {
            size_t j = i + 1;
            while (j < n && namePart(sql[j])) ++j;
            // The colon is included: "x=:ab" reports offset 2 and length 3.
            found(i, j - i);
            i = j;
        } else {
            ++i;
        }
    }
}

PositionalStatement toPositionalMarkers(std::string_view sql) {
    PositionalStatement out;
    size_t copied = 0;
    // Here copied marks the end of the last parameter. "a=:x,b=:x" becomes "a=?,b=?" with the
    // names "x" and "x".
    forEachParamMarker(sql, [&](size_t at, size_t length) {
        out.sql.append(sql.substr(copied, at - copied));
        out.sql += '?';
        out.names.emplace_back(sql.substr(at + 1, length - 1));
        copied = at + length;
    });
    out.sql.append(sql.substr(copied));
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool NameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int ca = std::toupper(static_cast<unsigned char>(a[i]));
        const int cb = std::toupper(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    // When one name begins the other, the shorter sorts first.
    return a.size() < b.size();
}

namespace {
std::map<std::string, std::shared_ptr<Driver>, NameLess>& registry() {
    // Created at the first call, so a driver may be registered during static initialisation in any
    // order.
    static std::map<std::string, std::shared_ptr<Driver>, NameLess> drivers;
    return drivers;
}
}  // namespace

// An id that differs only in case replaces the earlier driver.
void registerDriver(const std::string& id, std::shared_ptr<Driver> driver) { registry()[id] = std::move(driver); }

std::shared_ptr<Driver> findDriver(const std::string& id) {
    auto it = registry().find(id);
    if (it == registry().end()) throw DatabaseError("Driver \"" + id + "\" is not registered");
    return it->second;
}

}  // namespace platform::data
