#pragma once
// Switches the process's character-set locale for one test and puts the
// previous one back afterwards.

#include <clocale>
#include <string>

namespace testsupport {

class ScopedCharacterSet {
public:
    explicit ScopedCharacterSet(const char* locale) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
        ok_ = std::setlocale(LC_CTYPE, locale) != nullptr;
    }
    ~ScopedCharacterSet() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    ScopedCharacterSet(const ScopedCharacterSet&) = delete;
    ScopedCharacterSet& operator=(const ScopedCharacterSet&) = delete;
    // Whether the locale exists on this machine.
    bool ok() const { return ok_; }

private:
    std::string saved_;
    bool ok_ = false;
};

}  // namespace testsupport
