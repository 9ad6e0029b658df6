#include "platform/config/command_line.h"

#include <algorithm>
#include <cctype>

namespace platform::config {

namespace {

bool looksLikeOption(const std::string& word) {
    return word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]));
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

CommandLine::CommandLine(std::set<std::string> valued, std::set<std::string> flags)
    : valued_(std::move(valued)), flags_(std::move(flags)) {
    flags_.insert("--help");
    flags_.insert("--version");
}

std::vector<std::string> CommandLine::arguments(int argc, char** argv) { return {argv + std::min(argc, 1), argv + argc}; }

void CommandLine::parse(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string name = args[i] == "-h" ? "--help" : args[i];
        const bool valued = valued_.count(name) != 0;
        if (!valued && !flags_.count(name))
            throw UsageError(looksLikeOption(name) ? "unknown option " + name : "unexpected argument '" + name + "'");
        if (has(name)) throw UsageError(name + " is given more than once");
        if (!valued) {
            given_[name];
            continue;
        }
        if (i + 1 >= args.size() || looksLikeOption(args[i + 1])) throw UsageError("missing value after " + name);
        given_[name] = args[++i];
    }
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
    const auto it = given_.find(name);
    if (it == given_.end()) return std::nullopt;
    return it->second;
}

std::string CommandLine::required(const std::string& name) const {
    if (auto v = value(name)) return *v;
    throw UsageError(name + " is required");
}

long long wholeNumber(const std::string& option, const std::string& text, long long min, long long max) {
    const auto refuse = [&] {
        return UsageError(option + " needs a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                          ", not '" + text + "'");
    };
    if (!allDigits(text)) throw refuse();
    const size_t first = std::min(text.find_first_not_of('0'), text.size() - 1);
    if (text.size() - first > 18) throw refuse();
    const long long n = std::stoll(text.substr(first));
    if (n < min || n > max) throw refuse();
    return n;
}

CalendarDate isoDate(const std::string& option, const std::string& text) {
    const auto fail = [&] { return UsageError(option + " needs YYYY-MM-DD (a day that exists), not '" + text + "'"); };
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') throw fail();
    const std::string y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d)) throw fail();
    const CalendarDate date{std::stoi(y), std::stoi(m), std::stoi(d)};
    if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1 || date.day > daysInMonth(date.year, date.month))
        throw fail();
    return date;
}

}  // namespace platform::config
