// Any bytes as a settings file: the reader either gives settings or refuses
// them with std::runtime_error, and what it gives keeps its word (no value
// longer than a line may be, no password longer than a password may be, no
// blank around a value); the same bytes read from a file give the same.
// Any other exception, a crash or a sanitizer report is a finding. Set
// R213_FUZZ_SEEDS to a folder to have the tests' cases written there first.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/config/secret.h"
#include "platform/config/settings.h"

namespace {

using platform::config::Settings;

const char* const kSeeds[] = {
    ("[database]\nrole=TRIVA_USER\nrole_password=R0LE\npdv_user=TRIVA$PDV\npdv_password=pdv\ndriver=embedded\n"
     "[demo]\nuser=EXPEDICAO\npassword=pw\ndatabase=plant.db\n"),
    "; comment\n# comment\n[database]\r\nrole_password = spaced value \r\n",
    "\xEF\xBB\xBF[database]\nrole_password=after a byte-order mark\n",
    "[database]\ndriver=embedded\n[demo]\nuser=x\n[database]\ndriver=odbc\n",
    "[demo]\npassword=a\npassword=b\n",
    "top=level\n[]\nempty=section\n[ spaced ]\nkey=\n=no key\nno equals\n[unclosed\n",
};

std::filesystem::path gFile;

void removeFile() {
    std::error_code ignored;
    std::filesystem::remove_all(gFile.parent_path(), ignored);
}

// Every key any program reads.
const char* const kKeys[] = {"database.role",         "database.role_password", "database.pdv_user",
                             "database.pdv_password", "database.driver",        "demo.user",
                             "demo.password",         "demo.database"};

// The values the keys have, or the refusal.
std::string outcome(const std::function<Settings()>& read) {
    std::string out;
    try {
        const Settings s = read();
        for (const char* key : kKeys) {
            const std::optional<std::string> v = s.get(key);
            if (!v) {
                out += "-\n";
                continue;
            }
            const std::string_view k(key);
            const size_t most =
                k.substr(k.size() - 8) == "password" ? platform::config::kMaxSecretBytes : Settings::kMaxLineBytes;
            if (v->size() > most) std::abort();
            // Values are trimmed of blanks, tabs and line ends (not of every control character).
            auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
            if (!v->empty() && (blank(v->front()) || blank(v->back()))) std::abort();
            out += *v + "\n";
        }
    } catch (const std::runtime_error& e) {
        out = std::string("refused: ") + e.what();
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* seeds = std::getenv("R213_FUZZ_SEEDS")) {
        std::filesystem::create_directories(seeds);
        int n = 0;
        for (const char* seed : kSeeds)
            std::ofstream(std::filesystem::path(seeds) / ("seed-" + std::to_string(++n) + ".ini"), std::ios::binary) << seed;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "r213-fuzz-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gFile = std::filesystem::path(pattern) / "r213.ini";
    std::atexit(removeFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string parsed = outcome([&] { return Settings::parse(text); });
    std::ofstream(gFile, std::ios::binary | std::ios::trunc) << text;
    const std::string loaded = outcome([&] { return Settings::load(gFile.string()); });
    // The file's refusal names the file before the line: compare what follows.
    const std::string prefix = "refused: settings file " + gFile.string() + ", ";
    if (loaded.rfind(prefix, 0) == 0 ? parsed != "refused: " + loaded.substr(prefix.size()) : parsed != loaded) std::abort();
    return 0;
}
