// The report command's line: each option once, known options only, numbers
// and dates in one spelling, exactly one output.
#include <gtest/gtest.h>

#include <sstream>

#include "apps/r213-report/arguments.h"

namespace {

using r213report::parseArguments;

// Splits at white space, so it cannot produce an empty argument or one that holds a blank, tab or
// line break. Tests that need such arguments build the vector themselves.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Complete but for an output option. The trailing blank lets a case append its own options
// directly; kDay does the same for a whole day, with --all in place of a destination.
const std::string kBase = "--db p.db --company 1 --date 2026-11-13 --destination 7 ";
const std::string kDay = "--db p.db --company 1 --date 2026-11-13 --all ";

// Each report is one "NAME<tab>N pages" line of output: an output named
// with a tab or a line break would split its record.
TEST(ReportArguments, RefusesAnOutputNamedWithAControlCharacter) {
    // Three options with four names each make twelve refusals. The names hold a tab, a line feed,
    // a carriage return and, in the last one, the delete character 0x7f, which lies above the
    // printable ASCII range.
    for (const std::string option : {"--pdf", "--archive", "--csv"}) {
        for (const std::string& name :
             {std::string("a\tb.pdf"), std::string("a\nb.pdf"), std::string("a\rb"), std::string("a\x7f")}) {
            std::vector<std::string> args = words(kBase);
            // The name is added after the split, since words() would cut it at the tab or line
            // break.
            args.insert(args.end(), {option, name});
            EXPECT_THROW(parseArguments(args), platform::config::UsageError) << option << " " << name;
        }
    }
    // The folder options are tried on kDay, because without --all they would be refused for that
    // reason instead. Here the whole message is compared, not a part of it.
    for (const std::string option : {"--pdf-dir", "--archive-dir"}) {
        std::vector<std::string> args = words(kDay);
        args.insert(args.end(), {option, "day\n2026"});
        try {
            parseArguments(args);
            // Reached only when nothing was thrown; an exception of another type leaves the try
            // block and fails the test by itself.
            ADD_FAILURE() << option << " accepted";
        } catch (const platform::config::UsageError& e) {
            EXPECT_EQ(std::string(e.what()),
                      option + " holds a tab, a line break or another control character: name the output otherwise");
        }
    }
    // Any other byte is a name: accented, not UTF-8, blanks.
    const std::string name =
        "sa\xed"
        "da e sa\xc3\xad"
        "da.raf";
    // The name mixes a lone 0xed, which is not valid UTF-8, with 0xc3 0xad, which is. Its literal
    // is broken after each escape because the d and a that follow are hexadecimal digits and would
    // be read as part of it.
    std::vector<std::string> args = words(kBase);
    args.insert(args.end(), {"--archive", name});
    EXPECT_EQ(parseArguments(args).archive, name);
}

// Each line breaks one rule and names the words its message must hold. Among the dates, 2026-11-1
// lacks a digit, while 2026-02-29 is well spelled but 2026 is no leap year. A destination of 16
// digits is refused, whereas the test below accepts an order of 15.
TEST(ReportArguments, RefusesWithTheReason) {
    const struct {
        std::string line;
        const char* says;
    } cases[] = {
        {kBase + "--pdf a.pdf --pdf b.pdf", "--pdf is given more than once"},
        {kBase + "--company 2 --pdf a.pdf", "--company is given more than once"},
        {kBase + "--pdf a.pdf --verbose", "unknown option --verbose"},
        {kBase + "--pdf", "missing value after --pdf"},
        {kBase + "--pdf a.pdf extra", "unexpected argument 'extra'"},
        {kBase + "--pdf a.pdf --archive a.raf", "give exactly one of --pdf, --archive and --csv"},
        {kBase + "--csv a.csv --pdf a.pdf", "give exactly one of --pdf, --archive and --csv"},
        {kBase, "give exactly one of --pdf, --archive and --csv"},
        {"--db p.db --company 1 --date 2026-11-13 --pdf a.pdf", "--destination is required"},
        {"--db p.db --company 1 --date 2026-11-1 --destination 7 --pdf a.pdf", "--date needs YYYY-MM-DD"},
        {"--db p.db --company 1 --date 2026-02-29 --destination 7 --pdf a.pdf", "--date needs YYYY-MM-DD"},
        {"--db p.db --company 1 --date 13/11/2026 --destination 7 --pdf a.pdf", "--date needs YYYY-MM-DD"},
        {"--db p.db --company 1.5 --date 2026-11-13 --destination 7 --pdf a.pdf", "--company needs a whole number"},
        {"--db p.db --company 1 --date 2026-11-13 --destination 1234567890123456 --pdf a.pdf",
         "--destination needs a whole number"},
        {kBase + "--order -3 --pdf a.pdf", "--order needs a whole number"},
        {kDay + "--pdf-dir out --destination 7", "--destination cannot be given with --all"},
        {kDay + "--pdf-dir out --order 5", "--order cannot be given with --all"},
        {kDay + "--pdf-dir out --pdf a.pdf", "--pdf cannot be given with --all"},
        {kDay + "--archive-dir out --archive a.raf", "--archive cannot be given with --all"},
        {kDay + "--pdf-dir out --csv a.csv", "--csv cannot be given with --all"},
        {kDay, "--all needs exactly one of --pdf-dir and --archive-dir"},
        {kDay + "--pdf-dir out --archive-dir out", "--all needs exactly one of --pdf-dir and --archive-dir"},
        {kBase + "--pdf-dir out", "--pdf-dir needs --all"},
        {kBase + "--pdf a.pdf --archive-dir out", "--archive-dir needs --all"},
        {kDay + "--pdf-dir out --all", "--all is given more than once"},
    };
    // A line that is accepted is reported and the loop goes on, so one run shows every case that
    // fails.
    for (const auto& c : cases) {
        try {
            parseArguments(words(c.line));
            ADD_FAILURE() << c.line << " accepted";
        } catch (const platform::config::UsageError& e) {
            // The expected words may stand anywhere in the message, so text around them can change
            // without breaking the table.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.line << ": " << e.what();
        }
    }
    // An empty database name counts as unusable even though the option has a value. The list is
    // spelled out because words() would lose the empty string.
    EXPECT_THROW(parseArguments({"--db", "", "--company", "1", "--date", "2026-11-13", "--destination", "7", "--pdf", "a.pdf"}),
                 platform::config::UsageError);
}

// Fifteen digits stay below 2^53, about 9.007e15, so the order number is held exactly in a double
// and can be compared with ==.
TEST(ReportArguments, ReadsAShipmentAndItsOutput) {
    const auto a = parseArguments(words(kBase + "--order 123456789012345 --archive out.raf --settings r.ini"));
    EXPECT_EQ(a.db, "p.db");
    EXPECT_EQ(a.company, 1);
    EXPECT_EQ(a.destination, 7);
    EXPECT_EQ(a.order, 123456789012345.0);
    // Folds the date into one number: 2026 * 10000 + 11 * 100 + 13 = 20261113.
    EXPECT_EQ(a.date.year * 10000 + a.date.month * 100 + a.date.day, 20261113);
    // output() yields the archive's name here, as no PDF was asked for; a caller need not know
    // which option was used.
    EXPECT_EQ(a.output(), "out.raf");
    EXPECT_TRUE(a.pdf.empty());
    EXPECT_EQ(a.settings, "r.ini");
    // Help is accepted alone, without the options a report requires.
    EXPECT_TRUE(parseArguments({"-h"}).help);
}

// With --all the result is a folder: outputFolder() answers from whichever folder option was
// given, and output(), meant for a single file, stays empty.
TEST(ReportArguments, ReadsADayAndItsFolder) {
    const auto a = parseArguments(words(kDay + "--archive-dir out/day"));
    EXPECT_TRUE(a.all);
    EXPECT_EQ(a.outputFolder(), "out/day");
    EXPECT_TRUE(a.pdfDir.empty());
    EXPECT_TRUE(a.output().empty());
    EXPECT_EQ(parseArguments(words(kDay + "--pdf-dir pdfs")).pdfDir, "pdfs");
    // An empty folder name is refused like the empty database name above.
    EXPECT_THROW(parseArguments({"--db", "p.db", "--company", "1", "--date", "2026-11-13", "--all", "--pdf-dir", ""}),
                 platform::config::UsageError);
}

}  // namespace
