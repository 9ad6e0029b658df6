#pragma once
// Oracle's NUMBER arithmetic for sums: exact decimals of up to 38 digits, so
// that a sum of values at a column's largest prints every digit the real
// server prints. A value is a whole number of units of 10^-scale.

#include <optional>
#include <string>
#include <string_view>

#include "server/embedded/int128.h"

namespace server::embedded {

class ExactDecimal {
public:
    ExactDecimal() = default;
    explicit ExactDecimal(long long whole) : units_(whole) {}

    // v's decimal value: its shortest text, as the user wrote it (0.1 is 0.1).
    // nullopt beyond 38 digits, for infinities and NaN.
    static std::optional<ExactDecimal> fromDouble(double v);
    // A canonical decimal text: optional '-', digits, optional '.' and digits.
    static std::optional<ExactDecimal> fromText(std::string_view text);

    // Exact; false (and this unchanged) when the result needs more than 38 digits.
    bool add(const ExactDecimal& b);
    bool subtract(const ExactDecimal& b);
    bool multiply(const ExactDecimal& b);

    // Digits before the point and after it, without trailing zeros.
    int significantDigits() const;
    bool isWhole() const;
    // The whole number, when it is one within 64 bits.
    std::optional<long long> whole() const;
    // The nearest double.
    double toDouble() const;
    // Canonical text ("-12.5", "0.001", "300"), as platform::data::Variant::decimal takes it.
    std::string text() const;

private:
    ExactDecimal(Int128 units, int scale) : units_(units), scale_(scale) {}
    bool rescale(int scale);  // to more places
    void normalize();         // no trailing fraction zeros

    Int128 units_ = 0;
    int scale_ = 0;
};

}  // namespace server::embedded
