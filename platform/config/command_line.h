#pragma once
// Command lines of the form "--name value" and "--flag": every option is
// known in advance and given at most once, so a typo or a pasted-twice
// option stops the command instead of being silently ignored or overridden.

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::config {

// A mistake on the command line: the command prints it with its usage.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CommandLine {
public:
    // valued: options followed by a value; flags: options standing alone.
    // "--help" and "-h" are always known (as the flag "--help"), and so is "--version".
    CommandLine(std::set<std::string> valued, std::set<std::string> flags = {});

    static std::vector<std::string> arguments(int argc, char** argv);

    // Throws UsageError on an unknown option, a value missing, an option
    // given twice or a word that belongs to no option.
    void parse(const std::vector<std::string>& args);

    bool has(const std::string& name) const { return given_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    // Throws UsageError "NAME is required" when absent.
    std::string required(const std::string& name) const;

private:
    std::set<std::string> valued_, flags_;
    std::map<std::string, std::string> given_;
};

// A whole number in decimal digits only, from min to max; the message names
// the option and the range.
long long wholeNumber(const std::string& option, const std::string& text, long long min, long long max);

struct CalendarDate {
    int year = 0, month = 0, day = 0;
};
// Exactly YYYY-MM-DD, a day that exists.
CalendarDate isoDate(const std::string& option, const std::string& text);

}  // namespace platform::config
