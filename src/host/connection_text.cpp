/*
 * Splits a system code page text of name=value lines into UTF-8 pairs, kept in order, and finds a
 * value by name whatever the case of its ASCII or Latin-1 letters.
 */
#include "src/host/connection_text.h"

#include <cstring>

#include "platform/config/code_page.h"
#include "platform/data/utf8.h"

namespace host {

namespace {

// The names that matter are ASCII; Latin-1 letters fold too.
char32_t next(std::string_view s, std::size_t& i) {
    const platform::data::Utf8Char c = platform::data::decodeUtf8At(s, i);
    i += c.length;
    return platform::data::upperLatin1(c.codePoint);
}

bool sameName(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (next(a, i) != next(b, j)) return false;
    // Both must end together, so a name that only begins the other does not match.
    return i == a.size() && j == b.size();
}

}  // namespace

ConnectionText ConnectionText::parse(const char* ansi) {
    ConnectionText result;
    if (!ansi) return result;
    const std::string text = platform::config::systemToUtf8(std::string_view(ansi, std::strlen(ansi)));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        // The first '=' splits: "A=b=c" gives "A" and "b=c". Lines without one are dropped; blanks
        // stay.
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            result.lines_.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
        if (end == std::string::npos) break;
        // CR LF counts as one break, as does a lone CR or LF.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

std::string ConnectionText::value(std::string_view name) const {
    // The first of duplicate names wins; a missing name reads like an empty value.
    for (const auto& [n, v] : lines_)
        if (sameName(n, name)) return v;
    return {};
}

}  // namespace host
