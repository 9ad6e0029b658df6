#pragma once
// The host's connection text: NAME=VALUE lines in Latin-1.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class ConnectionText {
public:
    // Lines end with CR, LF or CR LF. The name is everything before the first
    // "=", the value everything after it; neither is trimmed. Lines without
    // "=" are ignored. A null pointer reads as empty text.
    static ConnectionText parse(const char* ansi);

    // The value of the first line whose name matches regardless of letter
    // case; empty when there is none.
    std::string value(std::string_view name) const;

    // Every NAME=VALUE line in order, converted to UTF-8.
    const std::vector<std::pair<std::string, std::string>>& lines() const { return lines_; }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

// Latin-1 to UTF-8.
std::string latin1ToUtf8(std::string_view latin1);

}  // namespace host
