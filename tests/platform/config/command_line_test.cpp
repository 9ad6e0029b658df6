// Options given once each, values where they belong, numbers and dates in
// exactly one spelling.
#include <gtest/gtest.h>

#include "platform/config/command_line.h"

namespace {

using platform::config::CommandLine;
using platform::config::UsageError;

std::string refusal(const std::vector<std::string>& args) {
    CommandLine line({"--db", "--days"}, {"--force"});
    try {
        line.parse(args);
    } catch (const UsageError& e) {
        return e.what();
    }
    return "accepted";
}

TEST(CommandLine, RefusesWhatItDoesNotKnowOrGetsTwice) {
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--db", "a", "--days", "3", "--force"}, "accepted"},
        {{"--db", "a", "--db", "b"}, "--db is given more than once"},
        {{"--force", "--force"}, "--force is given more than once"},
        {{"--bogus", "1"}, "unknown option --bogus"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--db"}, "missing value after --db"},
        {{"--db", "--days", "3"}, "missing value after --db"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--db", "a", "b"}, "unexpected argument 'b'"},
        {{"-h", "--help"}, "--help is given more than once"},
    };
    for (const auto& c : cases) EXPECT_EQ(refusal(c.args), c.says) << testing::PrintToString(c.args);
}

TEST(CommandLine, GivesValuesFlagsAndNamesWhatIsRequired) {
    CommandLine line({"--db", "--days"}, {"--force"});
    line.parse({"--days", "-1", "--force"});  // a negative number is a value, not an option
    EXPECT_EQ(line.value("--days"), "-1");
    EXPECT_TRUE(line.has("--force"));
    EXPECT_FALSE(line.has("--help"));
    EXPECT_EQ(line.value("--db"), std::nullopt);
    try {
        line.required("--db");
        FAIL() << "no --db given";
    } catch (const UsageError& e) {
        EXPECT_STREQ(e.what(), "--db is required");
    }
}

TEST(CommandLine, WholeNumbersInTheirRangeOnly) {
    using platform::config::wholeNumber;
    EXPECT_EQ(wholeNumber("--days", "3650", 1, 3650), 3650);
    EXPECT_EQ(wholeNumber("--days", "0007", 1, 3650), 7);
    EXPECT_EQ(wholeNumber("--order", "0", 0, 9), 0);
    for (const char* bad :
         {"0", "3651", "2147483647", "99999999999999999999999", "-1", "+5", "1e3", " 5", "5 ", "", "abc", "0x10"}) {
        try {
            wholeNumber("--days", bad, 1, 3650);
            ADD_FAILURE() << bad << " accepted";
        } catch (const UsageError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("--days needs a whole number from 1 to 3650, not '") + bad + "'");
        }
    }
}

TEST(CommandLine, DatesExactlyAsYearMonthDay) {
    using platform::config::isoDate;
    const auto d = isoDate("--date", "2024-02-29");
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 2);
    EXPECT_EQ(d.day, 29);
    for (const char* bad : {"2023-02-29", "2026-13-01", "2026-00-10", "2026-04-31", "2026-4-01", "2026-04-1 ", "26-04-2026",
                            "2026/04/01", "+026-04-01", "2026-04-01T00", "20260401", "0000-01-01", "2026-04-0x", ""})
        EXPECT_THROW(isoDate("--date", bad), UsageError) << bad;
}

}  // namespace
