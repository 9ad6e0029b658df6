#pragma once
// Numbers to and from text with a point before the decimals, whatever the
// process locale says. A Qt application on Unix takes LC_NUMERIC from the
// user's environment, and under a Brazilian one strtod and printf work with
// a comma: "1.5" would read as 1.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::data {

// The number `text` starts with, after blanks, as strtod reads it in the C
// locale (sign, digits, point, exponent, "inf", "nan"; no hexadecimal).
// Beyond a double's range: plus or minus HUGE_VAL, or 0 for a tiny one.
// `used` gets how many characters were read.
std::optional<double> readNumber(std::string_view text, size_t* used = nullptr);

// As printf's "%.Ng" in the C locale.
std::string numberText(double value, int significantDigits = 15);

}  // namespace platform::data
