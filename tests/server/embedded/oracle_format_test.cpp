// Oracle's number and date texts, and its case mapping.
#include <gtest/gtest.h>

#include <tuple>

#include <fstream>
#include <iterator>

#include "platform/data/driver.h"
#include "platform/data/utf8.h"
#include "platform/data/variant.h"
#include "server/embedded/functions.h"
#include "server/embedded/oracle_format.h"
#include "tests/support/ill_formed_utf8.h"

using namespace server::embedded;

TEST(OracleFormat, NumberWithFormat) {
    struct Case {
        double value;
        const char* format;
        // The characters that D and G in the mask print; a literal point or comma in a mask does
        // not use them.
        char dec, grp;
        const char* expected;
    };
    // Without FM the text has a fixed width with a leading place for the sign: 5 in "09" gives a
    // blank and 05, and -5 fills that place with the minus. 123 needs three digits where "09" has
    // two, so all three places become #. With FM the padding goes, but digits under a 0 of the
    // mask stay, hence "0,000" for zero.
    const Case cases[] = {
        {5, "09", '.', ',', " 05"},
        {12, "09", '.', ',', " 12"},
        {123, "09", '.', ',', "###"},
        {-5, "09", '.', ',', "-05"},
        {5, "999", '.', ',', "   5"},
        {0, "999", '.', ',', "   0"},
        {1234.5, "FM999G999G999G990D990", ',', '.', "1.234,500"},
        {1234567.5, "FM999G999G999G990D990", ',', '.', "1.234.567,500"},
        {0, "FM999G999G999G990D990", ',', '.', "0,000"},
        {0.5, "FM999G999G999G990D990", ',', '.', "0,500"},
        {21.5, "FM999G999G999G990D990", ',', '.', "21,500"},
        {-1234.5, "FM999G999G999G990D990", ',', '.', "-1.234,500"},
        {1234.5, "FM999G999G999G990D990", '.', ',', "1,234.500"},  // Oracle's default characters
        {1.0005, "FM990D000", ',', '.', "1,001"},                  // rounds half away from zero, in decimal
        {2.5, "FM990", ',', '.', "3"},
        {1.5, "FM9D99", '.', ',', "1.5"},             // FM drops the trailing zeros of 9 slots
        {1234.5, "9,999.99", ',', '.', " 1,234.50"},  // literal , and . ignore the session
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(c.value, c.format, c.dec, c.grp), c.expected) << c.value << " " << c.format;
    // A mask element that is not supported is refused, not skipped or printed as it stands.
    EXPECT_THROW(formatNumber(1, "FM$999", '.', ','), platform::data::DatabaseError);
    // 12 digits, 3 group marks, 1 decimal mark and 3 decimals make 19, and the sign makes 20; FM
    // adds nothing. The report's PESO_LIQUIDO column is expected with the same size of 20.
    EXPECT_EQ(formattedNumberWidth("FM999G999G999G990D990"), 20);
    EXPECT_EQ(formattedNumberWidth("09"), 3);
}

TEST(OracleFormat, ShortestNumberText) {
    struct Case {
        double value;
        char dec;
        const char* expected;
    };
    // No zero stands before the decimal mark, and large values print without an exponent. The
    // double sum 0.1 + 0.2 is 0.30000000000000004, so the expected .3 shows that the text is cut
    // to fewer digits than a double can carry.
    const Case cases[] = {{5, '.', "5"},
                          {5.0, ',', "5"},
                          {0.5, '.', ".5"},
                          {-0.25, ',', "-,25"},
                          {1020.25, ',', "1020,25"},
                          {0.1 + 0.2, '.', ".3"},
                          {1e20, '.', "100000000000000000000"},
                          {0, '.', "0"},
                          {-7, '.', "-7"}};
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value, c.dec), c.expected) << c.value;
}

TEST(OracleFormat, ParseNumberUsesTheSessionDecimal) {
    EXPECT_EQ(parseNumber(" 12 ", '.'), 12.0);
    EXPECT_EQ(parseNumber("1,5", ','), 1.5);
    // A text that is not a number as a whole gives no value: the other decimal mark, a trailing
    // letter and the empty text are all refused without an exception. Blanks around the number are
    // accepted, as in " 12 ".
    EXPECT_FALSE(parseNumber("1,5", '.'));
    EXPECT_FALSE(parseNumber("12a", '.'));
    EXPECT_FALSE(parseNumber("", '.'));
}

TEST(OracleFormat, Dates) {
    using platform::data::encodeDate;
    using platform::data::encodeDateTime;
    // Day 5 and month 3 differ, so a swap of DD and MM would show in the results.
    const double d = encodeDate(2024, 3, 5);
    EXPECT_EQ(formatDate(d, "DD/MM/RR"), "05/03/24");
    EXPECT_EQ(formatDate(d, "DD-MON-RR"), "05-MAR-24");
    EXPECT_EQ(formatDate(d, "dd/mm/yyyy"), "05/03/2024");
    // The letter case of the mask element decides that of the name: DY gives TUE, Mon gives Mar.
    EXPECT_EQ(formatDate(d, "DY Mon"), "TUE Mar");
    EXPECT_EQ(formatDate(encodeDateTime(2024, 3, 5, 14, 7, 9), "YYYY-MM-DD HH24:MI:SS"), "2024-03-05 14:07:09");
    EXPECT_THROW(formatDate(d, "DD/Q"), platform::data::DatabaseError);

    // The last argument is the current year, passed in so that the century chosen for a two-digit
    // year does not depend on the day the test runs.
    EXPECT_EQ(parseDate("05/03/24", "DD/MM/RR", 2026), d);
    EXPECT_EQ(parseDate("05-MAR-24", "DD-MON-RR", 2026), d);
    EXPECT_EQ(parseDate("05/03/99", "DD/MM/RR", 2026), encodeDate(1999, 3, 5));
    // YYYY takes the year as written; RR and RRRR round a year of two digits
    // only, into the century within 50 years of now.
    const std::tuple<const char*, const char*, int, double> years[] = {
        {"01/01/0001", "DD/MM/YYYY", 2026, encodeDate(1, 1, 1)},      {"01/01/24", "DD/MM/YYYY", 2026, encodeDate(24, 1, 1)},
        {"31/12/9999", "DD/MM/YYYY", 2026, encodeDate(9999, 12, 31)}, {"01/01/0001", "DD/MM/RRRR", 2026, encodeDate(1, 1, 1)},
        {"01/01/24", "DD/MM/RRRR", 2026, encodeDate(2024, 1, 1)},     {"01/01/99", "DD/MM/RRRR", 2026, encodeDate(1999, 1, 1)},
        {"01/01/24", "DD/MM/RRRR", 2080, encodeDate(2124, 1, 1)},     {"01/01/0024", "DD/MM/RR", 2026, encodeDate(24, 1, 1)},
        {"01/01/1999", "DD/MM/RR", 2026, encodeDate(1999, 1, 1)},
    };
    // With 2026 as the current year, 24 becomes 2024 and 99 becomes 1999. With 2080, 24 becomes
    // 2124, which is 44 years away where 2024 would be 56. A year written with four digits, such
    // as 0024, stays the year 24 even under RR.
    for (const auto& [text, format, now, date] : years) EXPECT_EQ(parseDate(text, format, now), date) << text << " " << format;
    // A text that is no date in the format is refused with the code Oracle's conversion gives.
    const std::tuple<const char*, const char*, const char*> refused[] = {
        {"31/02/24", "DD/MM/RR", "ORA-01839"},
        {"29/02/23", "DD/MM/RR", "ORA-01839"},
        {"05/03/24x", "DD/MM/RR", "ORA-01830"},
        {"ab/03/24", "DD/MM/RR", "ORA-01858"},
        {"05/13/24", "DD/MM/RR", "ORA-01843"},
        {"32/01/24", "DD/MM/RR", "ORA-01847"},
        {"05/03", "DD/MM/RR", "ORA-01840"},
        {"05-XYZ-24", "DD-MON-RR", "ORA-01843"},
        {"05/03/24 24:00", "DD/MM/RR HH24:MI", "ORA-01850"},
    };
    // Day 32 fits no month and gives ORA-01847, while 31 February is a possible day number in the
    // wrong month and gives ORA-01839.
    for (const auto& [text, format, code] : refused) {
        try {
            parseDate(text, format, 2026);
            ADD_FAILURE() << text << " accepted";
        } catch (const platform::data::DatabaseError& e) {
            // The first nine characters are the code, as in "ORA-01839"; the wording after it is
            // free to change.
            EXPECT_EQ(std::string(e.what()).substr(0, 9), code) << text << ": " << e.what();
        }
    }
    // The counterpart of the refused 29/02/23: 2024 is a leap year.
    EXPECT_EQ(parseDate("29/02/24", "DD/MM/RR", 2026), encodeDate(2024, 2, 29));
}

TEST(OracleFormat, CaseMappingCoversAccentedLetters) {
    EXPECT_EQ(upperText("descrição ção"), "DESCRIÇÃO ÇÃO");
    EXPECT_EQ(lowerText("UNIÃO EUROPÉIA"), "união européia");
    EXPECT_EQ(upperText("abc-123"), "ABC-123");
    EXPECT_EQ(chrText(13), "\r");
    // 231 is the Latin-1 code of ç, and the result is its UTF-8 text of two bytes, not the single
    // byte 231.
    EXPECT_EQ(chrText(231), "ç");
}

TEST(OracleFormat, CaseMappingReadsIllFormedBytesAsEveryLayerDoes) {
    for (const auto& c : testsupport::kUtf8Cases) {
        SCOPED_TRACE(c.what);
        // The expected text starts from the characters the shared case lists for its bytes, maps
        // each one and encodes them again. upperText and lowerText must therefore decode broken
        // bytes exactly as the table says.
        std::u32string upper = c.characters, lower = c.characters;
        for (char32_t& ch : upper) ch = platform::data::upperLatin1(ch);
        for (char32_t& ch : lower) ch = platform::data::lowerLatin1(ch);
        EXPECT_EQ(upperText(c.bytes), platform::data::encodeUtf8(upper));
        EXPECT_EQ(lowerText(c.bytes), platform::data::encodeUtf8(lower));
    }
}

TEST(OracleFormat, TraceabilityCode) {
    struct Case {
        // The company comes first in the arguments but second in the printed code, so swapped
        // arguments would still give a plausible text.
        long long company, sif;
        const char* expected;
    };
    // Up to the limits of the columns (sif NUMBER(6), codigo_empresa NUMBER(4)), every digit prints.
    const Case cases[] = {
        {5, 1234, "1234-05-065-24"},
        {12, 77, "0077-12-065-24"},
        {0, 0, "0000-00-065-24"},
        {99, 9999, "9999-99-065-24"},
        {100, 10000, "10000-100-065-24"},
        {9999, 999999, "999999-9999-065-24"},
        {-9999, -999999, "-999999--9999-065-24"},
    };
    // 5 March 2024 is day 31 + 29 + 5 = 65, printed as 065, followed by the two-digit year. Four
    // digits for sif and two for the company are minimum widths: 77 becomes 0077, while 10000
    // prints in full. A negative number keeps its sign next to the separator, hence the double
    // hyphen.
    for (const Case& c : cases)
        EXPECT_EQ(traceabilityCode(c.company, c.sif, platform::data::encodeDate(2024, 3, 5)), c.expected) << c.expected;
    EXPECT_EQ(traceabilityCode(12, 77, platform::data::encodeDate(2023, 12, 31)), "0077-12-365-23");
}

// The Oracle package's function formats with the embedded server's masks.
TEST(OracleFormat, TraceabilityMasksAreTheOraclePackages) {
    std::ifstream in(std::string(R213_SOURCE_DIR) + "/server/oracle/formata_cod_rastreabilidade.sql");
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The search is for the exact text, spaces and quotes included, so reformatting these calls in
    // the script fails the test even when the masks still agree.
    EXPECT_NE(script.find(std::string("TO_CHAR(p_sif, '") + server::embedded::kInspectionNumberMask + "')"), std::string::npos);
    EXPECT_NE(script.find(std::string("TO_CHAR(p_codigo_empresa, '") + server::embedded::kCompanyMask + "')"), std::string::npos);
}
