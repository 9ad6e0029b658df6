#include "platform/config/code_page.h"

#include "platform/data/utf8.h"

#include <windows.h>

#include <string>

namespace platform::config {

// The ANSI code page is what an 8-bit host hands over (Windows-1252 on the
// plant's Portuguese desktops).
std::string systemCodePage() {
    const UINT page = GetACP();
    return page == CP_UTF8 ? std::string("UTF-8") : "CP" + std::to_string(page);
}

std::string systemToUtf8(std::string_view text) {
    if (GetACP() == CP_UTF8) return platform::data::encodeUtf8(platform::data::decodeUtf8(text));
    std::string out;
    out.reserve(text.size() * 2);
    // One byte at a time would split double-byte code pages; the ANSI page of
    // a Latin desktop has one byte a character, so the whole text converts at
    // once and a byte the page lacks comes back as U+FFFD.
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0) return out;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    for (size_t i = 0; i < wide.size(); ++i) {
        char32_t c = char32_t(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(wide[++i]) - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF) c = platform::data::kReplacementCharacter;
        platform::data::appendUtf8(out, c);
    }
    return out;
}

std::string utf8ToSystem(std::string_view utf8) {
    const std::u32string chars = platform::data::decodeUtf8(utf8);
    if (GetACP() == CP_UTF8) return platform::data::encodeUtf8(chars);
    std::string out;
    out.reserve(utf8.size());
    for (char32_t c : chars) {
        wchar_t units[2];
        int count = 1;
        if (c >= 0x10000) {
            units[0] = wchar_t(0xD800 + ((c - 0x10000) >> 10));
            units[1] = wchar_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            count = 2;
        } else {
            units[0] = wchar_t(c);
        }
        char bytes[8];
        BOOL lacked = FALSE;
        // No best fit: a character the page lacks is '?', never a look-alike.
        const int n = c == platform::data::kReplacementCharacter
                          ? 0
                          : WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, units, count, bytes, sizeof bytes, "?", &lacked);
        if (n <= 0 || lacked) out += '?';
        else out.append(bytes, size_t(n));
    }
    return out;
}

}  // namespace platform::config
