// The two-word integer stands in for the native 128-bit one on 32-bit x86:
// where both exist they must agree on every operation the sums use.
#include "server/embedded/int128.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace server::embedded {
namespace {

// The remainder takes the sign of the number, so each digit is turned positive by itself and v is
// not negated: -42 gives -2, then -4, and the text "-42". The loop runs at least once, which makes
// zero "0".
std::string text(WideInt v) {
    const bool negative = v.negative();
    std::string digits;
    do {
        const int d = v % 10;
        digits.insert(digits.begin(), char('0' + (d < 0 ? -d : d)));
        v /= 10;
    } while (!(v == WideInt(0)));
    return (negative ? "-" : "") + digits;
}

// Multiplies without an overflow check, so n may be at most 38: 10^39 no longer fits.
WideInt tenTo(int n) {
    WideInt p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

TEST(WideInt, HoldsThirtyEightDigitsAndSaysWhenAProductOrSumOverflows) {
    const WideInt nines = tenTo(38) - 1;
    EXPECT_EQ(text(nines), std::string(38, '9'));
    EXPECT_EQ(text(-nines), "-" + std::string(38, '9'));
    WideInt out;
    EXPECT_FALSE(checkedMultiply(tenTo(19), tenTo(19), &out));
    EXPECT_EQ(text(out), "1" + std::string(38, '0'));
    EXPECT_FALSE(checkedMultiply(-tenTo(20), tenTo(18), &out));
    EXPECT_EQ(text(out), "-1" + std::string(38, '0'));
    EXPECT_FALSE(checkedMultiply(tenTo(20), tenTo(18), &out));  // 10^38 < 2^127
    EXPECT_TRUE(checkedMultiply(tenTo(20), tenTo(19), &out));   // 10^39 > 2^127
    EXPECT_TRUE(checkedMultiply(tenTo(30), -tenTo(10), &out));
    WideInt big = 1;
    for (int i = 0; i < 126; ++i) big = big + big;  // 2^126
    EXPECT_TRUE(checkedAdd(big, big, &out));        // 2^127 is past the top
    EXPECT_FALSE(checkedAdd(-big, -big, &out));     // -2^127 is the bottom
    // Here out is operand and result at once. It still holds -2^127 from the line above, so one
    // less is past the bottom.
    EXPECT_TRUE(checkedAdd(out, WideInt(-1), &out));
    EXPECT_LT(-tenTo(38), tenTo(0));
    EXPECT_GT(tenTo(37), tenTo(36) * 9);
    EXPECT_EQ(static_cast<long long>(WideInt(-42)), -42);
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Native;
__extension__ typedef unsigned __int128 NativeMagnitude;

WideInt wide(Native v) {
    // Built from 32-bit parts by the operations under test.
    const bool negative = v < 0;
    // Negated as an unsigned value, because the lowest native number has no positive counterpart
    // in the signed type.
    NativeMagnitude m = negative ? -static_cast<NativeMagnitude>(v) : static_cast<NativeMagnitude>(v);
    WideInt r = 0;
    // Takes the parts from the highest down, at shifts 96, 64, 32 and 0; 65536 * 65536 is 2^32,
    // one part's width.
    for (int shift = 96; shift >= 0; shift -= 32) r = r * (WideInt(1) * 65536 * 65536) + WideInt((long long)((m >> shift) & 0xffffffffu));
    return negative ? -r : r;
}

TEST(WideInt, AgreesWithTheNativeTypeOnRandomOperands) {
    std::mt19937_64 random(2024);
    auto operand = [&]() -> Native {
        // Choosing the length first, 0 to 38 digits, gives small operands as often as large ones,
        // so products land on both sides of the limit.
        const int digits = int(random() % 39);
        Native v = 0;
        for (int i = 0; i < digits; ++i) v = v * 10 + Native(random() % 10);
        return random() % 2 ? -v : v;
    };
    for (int i = 0; i < 20000; ++i) {
        const Native a = operand(), b = operand();
        Native nativeSum, nativeProduct;
        WideInt sum, product;
        const bool sumOverflow = __builtin_add_overflow(a, b, &nativeSum);
        ASSERT_EQ(checkedAdd(wide(a), wide(b), &sum), sumOverflow);
        // After an overflow just the flags are compared, not the values.
        if (!sumOverflow) {
            ASSERT_TRUE(sum == wide(nativeSum));
        }
        const bool productOverflow = __builtin_mul_overflow(a, b, &nativeProduct);
        // The stand-in refuses -2^127 too; no decimal comes near it.
        const bool wideOverflow = checkedMultiply(wide(a), wide(b), &product);
        // -2^127 is written as -(2^126) * 2 because 2^127 itself does not fit the signed type.
        ASSERT_EQ(wideOverflow, productOverflow || nativeProduct == -(Native(1) << 126) * 2);
        if (!wideOverflow) {
            ASSERT_TRUE(product == wide(nativeProduct));
        }
        ASSERT_TRUE(wide(a) / 10 == wide(a / 10));
        // Division rounds toward zero, so a negative operand leaves a negative or zero remainder.
        ASSERT_EQ(wide(a) % 10, int(a % 10));
        ASSERT_EQ(wide(a) < wide(b), a < b);
    }
}
#endif

}  // namespace
}  // namespace server::embedded
