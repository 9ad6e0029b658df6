#include "src/host/connection_text.h"

#include <cstring>

#include "platform/config/code_page.h"

namespace host {

namespace {

// Case folding over the Latin-1 letters; the names that matter are ASCII.
char32_t fold(char32_t c)
{
    if ((c >= U'a' && c <= U'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return c - 0x20;
    return c;
}

// Decodes the next character of UTF-8 up to U+07FF; other bytes stand for themselves.
char32_t next(std::string_view s, std::size_t& i)
{
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if ((c & 0xE0) == 0xC0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        return (char32_t(c & 0x1F) << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

bool sameName(std::string_view a, std::string_view b)
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size())
        if (fold(next(a, i)) != fold(next(b, j)))
            return false;
    return i == a.size() && j == b.size();
}

}  // namespace

ConnectionText ConnectionText::parse(const char* ansi)
{
    ConnectionText result;
    if (!ansi)
        return result;
    const std::string text = platform::config::systemToUtf8(std::string_view(ansi, std::strlen(ansi)));
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::size_t eq = line.find('=');
        if (eq != std::string_view::npos)
            result.lines_.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
        if (end == std::string::npos)
            break;
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return result;
}

std::string ConnectionText::value(std::string_view name) const
{
    for (const auto& [n, v] : lines_)
        if (sameName(n, name))
            return v;
    return {};
}

}  // namespace host
