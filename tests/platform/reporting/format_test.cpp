/*
 * Runs the value formatters on fixed inputs and compares the text they return. The parameterised
 * suite sends each row of its table through formatValue with the separators of plant(), while the
 * plain test calls formatNumber and formatDateTime with other separators. Together they show that
 * ',', '.' and '/' in a pattern mark positions, and that the characters printed there come from
 * FormatSettings.
 */
#include "platform/reporting/format_settings.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::reporting;
using platform::data::encodeDateTime;
using platform::data::Variant;

FormatSettings plant() {
    FormatSettings s;
    s.decimalSeparator = ',';
    s.thousandSeparator = '.';
    s.dateSeparator = '/';
    s.timeSeparator = ':';
    return s;
}

// The pattern and the expected text are UTF-8 and are decoded before use. An empty pattern asks
// for the default text of the value's type: 1.5 gives "1,5", and a date at midnight leaves out its
// time.
struct FormatCase {
    Variant value;
    const char* pattern;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << "\"" << c.pattern << "\" -> \"" << c.expected << "\""; }

class DisplayFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormats, PrintWithThePlantSeparators) {
    const auto& c = GetParam();
    EXPECT_EQ(formatValue(c.value, QString::fromUtf8(c.pattern), plant()), QString::fromUtf8(c.expected));
}

// The rows fix edge cases as well as masks: 999.6 rounds into a new group as "1.000", -0.2 rounds
// to "0" without a sign, text passes through the number mask untouched and null prints nothing.
// 9007199254740993 is 2^53 + 1, which a double cannot hold, so its last digit survives only if
// int64 values stay integers.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFormats,
    ::testing::Values(FormatCase{Variant(int64_t(1234)), ",0", "1.234"}, FormatCase{Variant(1234567.4), ",0", "1.234.567"},
                      FormatCase{Variant(999.6), ",0", "1.000"}, FormatCase{Variant(0.0), ",0", "0"},
                      FormatCase{Variant(-1234.0), ",0", "-1.234"}, FormatCase{Variant(-0.2), ",0", "0"},
                      FormatCase{Variant(12345.678), "#,##0.000", "12.345,678"}, FormatCase{Variant(0.5), "#,##0.000", "0,500"},
                      FormatCase{Variant(1234567.0), "#,##0.000", "1.234.567,000"}, FormatCase{Variant(2.5), "0.##", "2,5"},
                      FormatCase{Variant(12.0), "R$ #,##0.00", "R$ 12,00"}, FormatCase{Variant(int64_t(1234567)), "", "1234567"},
                      FormatCase{Variant(1.5), "", "1,5"}, FormatCase{Variant("12.345"), ",0", "12.345"},
                      FormatCase{Variant::null(), ",0", ""},
                      // Rounded from the decimal, not from the binary double just below it.
                      FormatCase{Variant(186.1395), "#,##0.000", "186,140"}, FormatCase{Variant(-1.0005), "0.000", "-1,001"},
                      FormatCase{Variant(0.0005), "0.000", "0,001"},
                      FormatCase{Variant(1.0e21), ",0", "1.000.000.000.000.000.000.000"},
                      FormatCase{Variant(int64_t(9007199254740993)), ",0", "9.007.199.254.740.993"},
                      FormatCase{Variant::date(encodeDateTime(2024, 3, 5, 0, 0, 0)), "dd/mm/yyyy", "05/03/2024"},
                      FormatCase{Variant::date(encodeDateTime(2024, 12, 31, 23, 59, 0)), "dd/mm/yyyy hh:mm", "31/12/2024 23:59"},
                      FormatCase{Variant::date(encodeDateTime(2024, 3, 5, 7, 4, 9)), "d/m/yy h:nn:ss", "5/3/24 7:04:09"},
                      FormatCase{Variant::date(encodeDateTime(2024, 3, 5, 0, 0, 0)), "", "05/03/2024"},
                      FormatCase{Variant::date(encodeDateTime(2024, 3, 5, 8, 30, 0)), "", "05/03/2024 08:30:00"}));

TEST(DisplayFormats, SeparatorsComeFromTheSettings) {
    FormatSettings s = plant();
    s.decimalSeparator = '.';
    s.thousandSeparator = ',';
    s.dateSeparator = '-';
    EXPECT_EQ(formatNumber(12345.678, "#,##0.000", s), "12,345.678");
    EXPECT_EQ(formatDateTime(encodeDateTime(2024, 3, 5, 0, 0, 0), "dd/mm/yyyy", s), "05-03-2024");
    // The same mask follows a locale: German groups with '.' and uses ',' for decimals.
    const FormatSettings german = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatNumber(1234.5, "#,##0.0", german), "1.234,5");
}

}  // namespace
