#pragma once
// The host's connection text: NAME=VALUE lines in the system's character set.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class ConnectionText {
public:
    // Lines end with CR, LF or CR LF. The name is everything before the first
    // "=", the value everything after it; neither is trimmed. Lines without
    // "=" are ignored. A null pointer reads as empty text. The text is in the
    // system's character set (the process locale's; Latin-1 when it has none).
    static ConnectionText parse(const char* ansi);

    // The value of the first line whose name matches regardless of letter
    // case; empty when there is none.
    std::string value(std::string_view name) const;

    // Every NAME=VALUE line in order, converted to UTF-8.
    const std::vector<std::pair<std::string, std::string>>& lines() const { return lines_; }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
};

}  // namespace host
