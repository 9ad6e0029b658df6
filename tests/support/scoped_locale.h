#pragma once
// Switches one category of the process's locale (the character set unless
// told otherwise) for one test and puts the previous one back afterwards.

#include <clocale>
#include <string>

namespace testsupport {

class ScopedCharacterSet {
public:
    explicit ScopedCharacterSet(const char* locale, int category = LC_CTYPE)
        : category_(category), saved_(std::setlocale(category, nullptr)) {
        ok_ = std::setlocale(category, locale) != nullptr;
    }
    ~ScopedCharacterSet() { std::setlocale(category_, saved_.c_str()); }
    ScopedCharacterSet(const ScopedCharacterSet&) = delete;
    ScopedCharacterSet& operator=(const ScopedCharacterSet&) = delete;
    // Whether the locale exists on this machine.
    bool ok() const { return ok_; }

private:
    int category_;
    std::string saved_;
    bool ok_ = false;
};

}  // namespace testsupport
