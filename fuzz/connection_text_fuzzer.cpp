// Any bytes as the host's connection text (read up to its first NUL, as the
// export reads it), in a UTF-8 locale and in one without a character set:
// the reader gives NAME=VALUE lines with no line break in them and no "=" in
// a name, valid UTF-8, and the value of a line's name is that of the first
// line with it. A crash, a hang or a sanitizer report is a finding. Set
// R213_FUZZ_SEEDS to a folder to have the tests' cases written there first.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/utf8.h"
#include "src/host/connection_text.h"

namespace {

const char* const kSeeds[] = {
    "SERVER NAME=plant.db\r\nUSER NAME=EXPEDICAO\r\nPASSWORD=pw\r\nDEFAULT COMPANY=1\r\n",
    "server name=plant\nuser name=first\nUSER NAME=second\rDEFAULT COMPANY=\n\r=lead\r\nno equals\n",
    "PASSWORD= s3 =a=b==\r",
    "SERVER NAME=/home/jos\xC3\xA9/planta \xE2\x82\xAC.db\nSENHA_\xC7\xC3O=a\xE7\xE3o\xA0!\nA\xD7=x\n",
    "SERVER NAME=Driver={PostgreSQL Unicode};Server=localhost;Port=5432;Database=plant\r\nDEFAULT COMPANY=5,0\r\n",
};

bool validUtf8(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = platform::data::decodeUtf8At(s, i);
        if (c.length == 0 || platform::data::encodeUtf8(std::u32string(1, c.codePoint)) != s.substr(i, c.length)) return false;
        i += c.length;
    }
    return true;
}

void check(const std::string& text) {
    const auto parsed = host::ConnectionText::parse(text.c_str());
    const auto& lines = parsed.lines();
    for (const auto& [name, value] : lines) {
        if (name.find_first_of("=\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos) std::abort();
        if (!validUtf8(name) || !validUtf8(value)) std::abort();
    }
    if (!lines.empty() && parsed.value(lines.front().first) != lines.front().second) std::abort();
    for (const char* name : {"SERVER NAME", "USER NAME", "PASSWORD", "DEFAULT COMPANY"}) (void)parsed.value(name);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("R213_FUZZ_SEEDS")) {
        std::filesystem::create_directories(seeds);
        int n = 0;
        for (const char* seed : kSeeds)
            std::ofstream(std::filesystem::path(seeds) / ("seed-" + std::to_string(++n) + ".txt"), std::ios::binary) << seed;
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const char* locale : {"C.UTF-8", "C"}) {
        if (!std::setlocale(LC_ALL, locale)) std::abort();
        check(text);
    }
    return 0;
}
