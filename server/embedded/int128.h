#pragma once
// A signed 128-bit integer for exact decimal sums: 38 decimal digits fit with
// room for a product's carry. GCC and Clang have one on 64-bit targets; 32-bit
// x86 (the plant's Windows desktops) has none, so there a two-word type stands
// in with the few operations the sums need. Both are tested against each
// other where the native one exists.

#include <cstdint>

namespace server::embedded {

// Two's complement in two 64-bit words; the operations a decimal needs, with
// the overflow checks done where they happen.
class WideInt {
public:
    constexpr WideInt() = default;
    constexpr WideInt(long long v) : hi_(v < 0 ? ~uint64_t(0) : 0), lo_(uint64_t(v)) {}  // NOLINT: as an integer converts

    constexpr bool negative() const { return int64_t(hi_) < 0; }
    friend constexpr bool operator==(const WideInt& a, const WideInt& b) { return a.hi_ == b.hi_ && a.lo_ == b.lo_; }
    friend constexpr bool operator<(const WideInt& a, const WideInt& b) {
        return int64_t(a.hi_) != int64_t(b.hi_) ? int64_t(a.hi_) < int64_t(b.hi_) : a.lo_ < b.lo_;
    }
    friend constexpr bool operator>(const WideInt& a, const WideInt& b) { return b < a; }
    friend constexpr bool operator<=(const WideInt& a, const WideInt& b) { return !(b < a); }
    friend constexpr bool operator>=(const WideInt& a, const WideInt& b) { return !(a < b); }

    constexpr WideInt operator-() const {
        WideInt r;
        r.lo_ = ~lo_ + 1;
        r.hi_ = ~hi_ + (r.lo_ == 0 ? 1 : 0);
        return r;
    }
    friend constexpr WideInt operator+(const WideInt& a, const WideInt& b) {
        WideInt r;
        r.lo_ = a.lo_ + b.lo_;
        r.hi_ = a.hi_ + b.hi_ + (r.lo_ < a.lo_ ? 1 : 0);
        return r;
    }
    friend constexpr WideInt operator-(const WideInt& a, const WideInt& b) { return a + -b; }
    // Wraps on overflow, as the native type does; checkedMultiply says when.
    friend constexpr WideInt operator*(const WideInt& a, const WideInt& b) {
        WideInt r = multiplyWords(a.lo_, b.lo_);
        r.hi_ += a.hi_ * b.lo_ + a.lo_ * b.hi_;
        return r;
    }
    // Division truncates toward zero, the remainder takes the dividend's sign.
    friend constexpr WideInt operator/(const WideInt& a, int divisor) {
        WideInt quotient;
        int remainder = 0;
        divide(a, divisor, quotient, remainder);
        return quotient;
    }
    friend constexpr int operator%(const WideInt& a, int divisor) {
        WideInt quotient;
        int remainder = 0;
        divide(a, divisor, quotient, remainder);
        return remainder;
    }
    constexpr WideInt& operator*=(const WideInt& b) { return *this = *this * b; }
    constexpr WideInt& operator/=(int divisor) { return *this = *this / divisor; }

    constexpr explicit operator bool() const { return hi_ != 0 || lo_ != 0; }
    // The low 64 bits, as a cast of the native type gives them.
    constexpr explicit operator long long() const { return (long long)(lo_); }

    friend constexpr bool checkedAdd(const WideInt& a, const WideInt& b, WideInt* out) {
        const WideInt sum = a + b;
        // Overflow only when both have one sign and the sum the other.
        const bool overflow = a.negative() == b.negative() && sum.negative() != a.negative();
        *out = sum;
        return overflow;
    }
    friend constexpr bool checkedMultiply(const WideInt& a, const WideInt& b, WideInt* out) {
        const bool negative = a.negative() != b.negative();
        const WideInt x = a.negative() ? -a : a, y = b.negative() ? -b : b;
        // -2^127 has no magnitude of its own; the sums never come near it.
        if (x.negative() || y.negative()) return true;
        if (x.hi_ != 0 && y.hi_ != 0) return true;
        WideInt m = multiplyWords(x.lo_, y.lo_);
        const WideInt cross1 = multiplyWords(x.hi_, y.lo_), cross2 = multiplyWords(x.lo_, y.hi_);
        if (cross1.hi_ != 0 || cross2.hi_ != 0) return true;
        const uint64_t cross = cross1.lo_ + cross2.lo_;
        if (cross < cross1.lo_) return true;
        const uint64_t hi = m.hi_ + cross;
        if (hi < m.hi_ || int64_t(hi) < 0) return true;
        m.hi_ = hi;
        *out = negative ? -m : m;
        return false;
    }

private:
    // The full product of two words, by halves.
    static constexpr WideInt multiplyWords(uint64_t a, uint64_t b) {
        const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
        const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
        const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
        WideInt r;
        r.lo_ = (middle << 32) | (p00 & 0xffffffffu);
        r.hi_ = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
        return r;
    }
    // Long division of the magnitude by a positive divisor, 32 bits at a time.
    static constexpr void divide(const WideInt& a, int divisor, WideInt& quotient, int& remainder) {
        const bool negative = a.negative();
        const WideInt m = negative ? -a : a;
        const uint32_t limbs[4] = {uint32_t(m.hi_ >> 32), uint32_t(m.hi_), uint32_t(m.lo_ >> 32), uint32_t(m.lo_)};
        uint32_t q[4] = {};
        uint64_t rest = 0;
        const uint64_t d = uint64_t(divisor);
        for (int i = 0; i < 4; ++i) {
            const uint64_t part = (rest << 32) | limbs[i];
            q[i] = uint32_t(part / d);
            rest = part % d;
        }
        quotient.hi_ = (uint64_t(q[0]) << 32) | q[1];
        quotient.lo_ = (uint64_t(q[2]) << 32) | q[3];
        if (negative) quotient = -quotient;
        remainder = negative ? -int(rest) : int(rest);
    }

    uint64_t hi_ = 0, lo_ = 0;
};

#if defined(__SIZEOF_INT128__)
// The native type where there is one: named once, as the extension it is.
__extension__ typedef __int128 Int128;
inline bool checkedAdd(Int128 a, Int128 b, Int128* out) { return __builtin_add_overflow(a, b, out); }
inline bool checkedMultiply(Int128 a, Int128 b, Int128* out) { return __builtin_mul_overflow(a, b, out); }
#else
using Int128 = WideInt;
#endif

}  // namespace server::embedded
