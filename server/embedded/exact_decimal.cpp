/*
 * Keeps a decimal as a 128-bit whole number of units plus a count of decimal places, so sums and
 * products are worked out on whole numbers. Doubles enter through fromDouble, which hands fromText
 * the values its quick search can't match. A result of more than 38 digits is refused and the
 * operand keeps its old value, so the caller can go on in floating point. add leaves trailing
 * fraction zeros in place; whole, isWhole and text drop them on a copy.
 */
#include "exact_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace server::embedded {

namespace {

constexpr int kMaxDigits = 38;  // Oracle's NUMBER precision
// 10^22 is the last power of ten a double holds exactly, so a division by an entry rounds only
// once.
constexpr double kPowers[] = {1,    1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

Int128 tenTo(int n) {
    Int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

const Int128 kLimit = tenTo(kMaxDigits);

bool within(Int128 v) { return v < kLimit && v > -kLimit; }

}  // namespace

std::optional<ExactDecimal> ExactDecimal::fromDouble(double v) {
    // Most values have a few decimals: v is then the nearest double to m / 10^k.
    if (std::fabs(v) < 1e15) {
        // The smallest k that gives v back wins. For 0.1, k = 0 gives m = 0 and fails; k = 1 gives
        // m = 1, and 1 / 10 == 0.1, so the result is 1 unit at scale 1.
        for (int k = 0; k <= 15; ++k) {
            const double m = std::nearbyint(v * kPowers[k]);
            if (std::fabs(m) >= 1e15) break;
            if (m / kPowers[k] == v) return ExactDecimal(static_cast<long long>(m), k);
        }
    }
    if (!std::isfinite(v)) return std::nullopt;
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);  // shortest: d.ddde±x
    std::string_view s(buf, size_t(r.ptr - buf));
    const size_t e = s.find('e');
    int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
    std::string digits;
    for (char c : s.substr(0, e))
        if (c >= '0' && c <= '9') digits += c;
    // digits d0 d1 ... dn stand for d0.d1...dn * 10^exponent
    exponent -= int(digits.size()) - 1;
    auto text = std::string(v < 0 ? "-" : "") + digits;
    if (exponent >= 0) return fromText(text + std::string(size_t(exponent), '0'));
    const size_t places = size_t(-exponent);
    if (places > size_t(kMaxDigits) + digits.size()) return std::nullopt;
    // Pads so that one digit stands before the point: 1.25e-7 has digits 125 and 9 places, becomes
    // 0000000125, then 0.000000125.
    std::string body = digits.size() > places ? digits : std::string(places - digits.size() + 1, '0') + digits;
    body.insert(body.size() - places, ".");
    return fromText(std::string(v < 0 ? "-" : "") + body);
}

std::optional<ExactDecimal> ExactDecimal::fromText(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    Int128 units = 0;
    int scale = 0, digits = 0;
    bool point = false, any = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        any = true;
        if (point) ++scale;
        if (units || c != '0') ++digits;
        // Checked before the multiplication, so units can't outgrow 128 bits. Leading zeros don't
        // count: 0.001 is one digit at scale 3.
        if (digits > kMaxDigits) return std::nullopt;
        units = units * 10 + (c - '0');
    }
    if (!any) return std::nullopt;
    ExactDecimal d(negative ? -units : units, scale);
    d.normalize();
    return d;
}

bool ExactDecimal::rescale(int scale) {
    if (scale <= scale_) return true;
    // Zero fits at any scale. For other values this also keeps tenTo from overflowing.
    if (scale - scale_ > kMaxDigits) return units_ == 0 ? (scale_ = scale, true) : false;
    Int128 v;
    if (checkedMultiply(units_, tenTo(scale - scale_), &v) || !within(v)) return false;
    units_ = v;
    scale_ = scale;
    return true;
}

void ExactDecimal::normalize() {
    while (scale_ > 0 && units_ % 10 == 0) {
        units_ /= 10;
        --scale_;
    }
}

bool ExactDecimal::add(const ExactDecimal& b) {
    ExactDecimal x = *this, y = b;
    // Each copy is brought to the larger scale: 1.5 + 0.25 becomes 150 + 25 units at scale 2. A
    // failure here touches only the copies.
    if (!x.rescale(y.scale_) || !y.rescale(x.scale_)) return false;
    Int128 sum;
    if (checkedAdd(x.units_, y.units_, &sum) || !within(sum)) return false;
    units_ = sum;
    scale_ = x.scale_;
    return true;
}

bool ExactDecimal::subtract(const ExactDecimal& b) { return add(ExactDecimal(-b.units_, b.scale_)); }

bool ExactDecimal::multiply(const ExactDecimal& b) {
    Int128 product;
    if (checkedMultiply(units_, b.units_, &product) || !within(product)) return false;
    ExactDecimal r(product, scale_ + b.scale_);
    // Must come before the scale check, since a product can end in zeros: 0.5 * 0.2 is 10 units at
    // scale 2, then 1 at scale 1.
    r.normalize();
    if (r.scale_ > kMaxDigits) return false;
    *this = r;
    return true;
}

int ExactDecimal::significantDigits() const {
    int n = 0;
    for (Int128 v = units_; v != 0; v /= 10) ++n;
    return n;
}

bool ExactDecimal::isWhole() const {
    ExactDecimal d = *this;
    d.normalize();
    return d.scale_ == 0;
}

std::optional<long long> ExactDecimal::whole() const {
    ExactDecimal d = *this;
    d.normalize();
    if (d.scale_ != 0 || d.units_ > Int128(INT64_MAX) || d.units_ < Int128(INT64_MIN)) return std::nullopt;
    return static_cast<long long>(d.units_);
}

double ExactDecimal::toDouble() const {
    // Both exact in a double, the quotient is the nearest double to the decimal.
    if (units_ < Int128(1LL << 53) && units_ > -Int128(1LL << 53) && scale_ <= 22)
        return static_cast<double>(static_cast<long long>(units_)) / kPowers[scale_];
    const std::string t = text();
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

std::string ExactDecimal::text() const {
    ExactDecimal d = *this;
    d.normalize();
    Int128 v = d.units_ < 0 ? -d.units_ : d.units_;
    std::string digits;
    // Runs at least once, so that zero prints as "0".
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v != 0);
    if (d.scale_ > 0) {
        if (digits.size() <= size_t(d.scale_)) digits.insert(0, size_t(d.scale_) - digits.size() + 1, '0');
        digits.insert(digits.size() - size_t(d.scale_), ".");
    }
    return (d.units_ < 0 ? "-" : "") + digits;
}

}  // namespace server::embedded
