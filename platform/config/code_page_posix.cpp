#include "platform/config/code_page.h"

#include "platform/data/utf8.h"

#include <iconv.h>
#include <langinfo.h>
#include <cerrno>

namespace platform::config {

namespace {

constexpr const char* kLatin1 = "ISO-8859-1";

bool isAscii(const std::string& name) {
    return name.empty() || name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

// How many bytes the character starting at `s[i]` takes, ill-formed
// sequences counted as the shared UTF-8 reader counts them.
std::size_t utf8Length(std::string_view s, std::size_t i) { return platform::data::decodeUtf8At(s, i).length; }

// Converts with iconv; where the input holds something the conversion
// refuses, `skip` says how many input bytes to pass over and `replacement`
// stands in their place.
template <class Skip>
std::string convert(std::string_view in, const char* to, const char* from, std::string_view replacement, Skip skip) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    char buffer[4096];
    std::size_t done = 0;
    while (done < in.size()) {
        char* source = const_cast<char*>(in.data() + done);
        std::size_t sourceLeft = in.size() - done;
        char* target = buffer;
        std::size_t targetLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &source, &sourceLeft, &target, &targetLeft);
        const int error = errno;
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        done = in.size() - sourceLeft;
        if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
        // EILSEQ or EINVAL (cut short at the end): replace and go on.
        out += replacement;
        done += skip(in, done);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string systemCodePage() {
    const char* name = nl_langinfo(CODESET);
    const std::string codeset = name ? name : "";
    if (isAscii(codeset)) return kLatin1;
    iconv_t probe = iconv_open("UTF-8", codeset.c_str());
    if (probe == reinterpret_cast<iconv_t>(-1)) return kLatin1;
    iconv_close(probe);
    return codeset;
}

std::string systemToUtf8(std::string_view text) {
    const std::string codePage = systemCodePage();
    // UTF-8 in: only ill-formed bytes change, and they read as everywhere else.
    if (codePage == "UTF-8") return platform::data::encodeUtf8(platform::data::decodeUtf8(text));
    return convert(text, "UTF-8", codePage.c_str(), "\xEF\xBF\xBD", [](std::string_view, std::size_t) { return std::size_t{1}; });
}

std::string utf8ToSystem(std::string_view utf8) {
    const std::string codePage = systemCodePage();
    return convert(utf8, codePage.c_str(), "UTF-8", "?", utf8Length);
}

}  // namespace platform::config
