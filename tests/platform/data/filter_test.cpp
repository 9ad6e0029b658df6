/*
 * Exercises the local filter: parse() turns text into an expression bound to a list of fields, and
 * matches() evaluates it against one row of values. matching() joins the two over a small fixed
 * table and returns the ids that pass, which most predicate checks compare. Pattern matching and
 * value comparison are also tested directly, since wildcards and ordering depend on them.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/data/filter.h"

using namespace platform::data;

namespace {

// A row is matched by position, so this order has to agree with the columns built in rows().
const std::vector<FieldDef> kFields = {
    {"ID", FieldType::Integer},    {"NOME", FieldType::String, 40},   {"PESO", FieldType::Float},
    {"CODIGO", FieldType::FMTBcd}, {"DATA", FieldType::SQLTimeStamp},
};

// Each case has a row to tell it apart: row 2 has no weight, row 3 no date, row 4 no name, and row
// 5 has a time of day. The codes 5, 12, 120 and 212 order differently as numbers and as text,
// where "5" would come after "12".
std::vector<std::vector<Variant>> rows() {
    const Variant null = Variant::null();
    return {
        {Variant(1), Variant("ABC"), Variant(12.5), Variant(int64_t{12}), Variant::date(encodeDate(2024, 3, 5))},
        {Variant(2), Variant("abc def"), null, Variant(int64_t{120}), Variant::date(encodeDate(2024, 3, 6))},
        {Variant(3), Variant("Descrição"), Variant(0.0), Variant(int64_t{5}), null},
        {Variant(4), null, Variant(7.0), Variant(int64_t{12}), Variant::date(encodeDate(2024, 1, 1))},
        {Variant(5), Variant("O'Brien"), Variant(-3.0), Variant(int64_t{212}),
         Variant::date(encodeDateTime(2024, 3, 5, 14, 0, 0))},
    };
}

std::set<int> matching(const std::string& text) {
    // Parsed once and reused for each row; a FilterError from bad text passes on to the caller.
    const FilterExpression f = FilterExpression::parse(text, kFields);
    std::set<int> ids;
    for (const auto& r : rows())
        if (f.matches(r)) ids.insert(r[0].toInt32());
    // Column 0 holds the ID, so the result names rows and does not depend on their order.
    return ids;
}

// A null satisfies neither a comparison nor its opposite: row 4 is absent from both NOME = 'ABC'
// and NOME <> 'ABC', and PESO = 0 finds row 3 but not the null in row 2. AND binds tighter than
// OR, so ID = 1 OR ID = 2 AND PESO = 0 keeps row 1; read from left to right it would select
// nothing.
TEST(Filter, PredicatesSelectTheExpectedRows) {
    const struct {
        // Date text is day first, and without a time it means midnight. DATA = '05/03/2024'
        // therefore finds row 1 but not row 5, which is at 14:00 that day, and < '05/03/2024
        // 14:00' leaves row 5 out as well.
        const char* expr;
        // Text compares by case, with lower case after upper case, so NOME >= 'O' includes "abc
        // def". Upper and Lower fold accented letters too, and one underscore stands for one
        // character, ç or ã included.
        std::set<int> ids;
    } cases[] = {
        // The search dialogs' predicates, with the trailing blank they carry.
        {"NOME LIKE 'ABC%' ", {1}},
        {"NOME LIKE '%def' ", {2}},
        {"NOME LIKE '%c%' ", {2, 3}},
        {"NOME LIKE '_BC' ", {1}},
        {"NOME LIKE 'Descri__o' ", {3}},
        {"NOME = 'ABC' ", {1}},
        {"NOME <> 'ABC' ", {2, 3, 5}},
        {"NOME < 'B' ", {1}},
        {"NOME >= 'O' ", {2, 5}},
        {"NOME <= 'ABC' ", {1}},
        {"NOME > 'ABC' ", {2, 3, 5}},
        {"NOME = 'O''Brien' ", {5}},
        // Wildcards searched as text through an escape, and quoted names with a doubled quote.
        {"NOME LIKE '%\\_%' ESCAPE '\\' ", {}},
        {"NOME LIKE 'O''%' ESCAPE '\\' ", {5}},
        {"\"NOME\" LIKE '%c%' ", {2, 3}},
        // Numeric equality written bare, and numbers compared with text literals.
        {"CODIGO = 12", {1, 4}},
        {"CODIGO = '12' ", {1, 4}},
        {"CODIGO > 12", {2, 5}},
        {"CODIGO <= '12' ", {1, 3, 4}},
        {"ID = 3", {3}},
        {"PESO = 0", {3}},
        {"PESO < 0", {5}},
        {"PESO >= -3", {1, 3, 4, 5}},
        {"PESO = 12.5", {1}},
        {"PESO IS NULL", {2}},
        {"NOT PESO IS NULL", {1, 3, 4, 5}},
        {"NOME IS NOT NULL", {1, 2, 3, 5}},
        {"DATA = '05/03/2024' ", {1}},
        {"DATA >= '05/03/2024' ", {1, 2, 5}},
        {"DATA < '05/03/2024 14:00' ", {1, 4}},
        {"Upper(NOME) LIKE 'ABC%' ", {1, 2}},
        {"Upper(NOME) LIKE '%ÇÃO' ", {3}},
        {"Upper(NOME) LIKE '%RIÇ%' ", {3}},
        {"Lower(NOME) LIKE '%c d%' ", {2}},
        {"lower(nome) = 'abc' ", {1}},
        {"id = 1 or (CODIGO = 12 and PESO > 10)", {1}},
        {"(ID = 2 OR ID = 3) AND NOME LIKE '%c%' ", {2, 3}},
        {"ID <> 3 AND ID <> 4", {1, 2, 5}},
        {"ID = 1 OR ID = 2 AND PESO = 0", {1}},
        {"nome NOT LIKE 'A%' ", {2, 3, 5}},
        {"\"Nome\" = 'ABC'", {1}},
        {"[PESO] > 7", {1}},
        {"NOT (ID = 1 OR ID = 2)", {3, 4, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(matching(c.expr), c.ids) << c.expr;
}

TEST(Filter, ExpressionsThatCannotBeReadAreRefused) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The cases below keep pointers into this string, so it has to be declared before them and
    // outlive the loop.
    const std::string tooDeep = "nested more than 100 levels deep";
    // Parentheses, NOT and function calls each reach the limit at 101. The million open
    // parentheses never close, yet the depth is what gets reported, so the check happens on the
    // way down and not once the text has been read.
    const struct {
        std::string expr;
        const char* message;  // part of what() that must appear
    } cases[] = {
        {"CODIGO = abc", "Field 'abc' not found"},
        {"CODIGO = 'abc' ", "not a valid number"},
        {"DATA = '31/31/2024' ", "not a valid date"},
        {"NOME LIKE", "value expected"},
        {"NOME = 'x", "unterminated"},
        {"(ID = 1", ""},
        {"ID = 1 ID = 2", "unexpected"},
        {"ID = 12abc", "malformed number"},
        {"ID ! 1", "unexpected"},
        {"ID", "comparison expected"},
        {"(ID AND ID = 1)", "comparison expected"},
        {"(ID) AND ID = 1", "comparison expected"},
        // Nesting is bounded, so that no text runs the parser or the evaluation out of stack.
        {repeat("(", 101) + "ID = 1" + repeat(")", 101), tooDeep.c_str()},
        {repeat("(", 1000000), tooDeep.c_str()},
        {repeat("NOT ", 101) + "ID = 1", tooDeep.c_str()},
        {repeat("Upper(", 101) + "NOME" + repeat(")", 101) + " = 'X'", tooDeep.c_str()},
    };
    for (const auto& c : cases) {
        try {
            // No row is evaluated: unknown fields and literals that do not suit their field's type
            // are already refused while parsing.
            FilterExpression::parse(c.expr, kFields);
            // Records the failure without leaving the function, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.expr;
        } catch (const FilterError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.expr << " -> " << e.what();
        }
    }
}

// Within the bound any nesting is read, at once (a parenthesis is read
// once, never tried as a condition and again as an operand), and a chain of
// ANDs or ORs is as long as the text makes it.
TEST(Filter, DeepNestingWithinTheBoundAndLongChainsAreRead) {
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // Exactly 100 levels are accepted, one fewer than the refused cases above.
    EXPECT_EQ(matching(repeat("(", 100) + "ID = 3" + repeat(")", 100)), std::set<int>{3});
    // Here the parentheses enclose an operand, not a condition; only the comparison after the last
    // one tells the two apart.
    EXPECT_EQ(matching(repeat("(", 99) + "ID" + repeat(")", 99) + " = 3"), std::set<int>{3});
    // An even number of NOTs cancels out, leaving ID = 3.
    EXPECT_EQ(matching(repeat("NOT ", 100) + "ID = 3"), (std::set<int>{3}));
    // No row has ID 9, so each level falls through to the next and only the innermost ID = 4
    // decides.
    EXPECT_EQ(matching(repeat("(ID = 9 OR ", 50) + "ID = 4" + repeat(")", 50)), std::set<int>{4});
    // Fifty thousand links do not count as nesting, and evaluating them must not fail either.
    EXPECT_EQ(matching(repeat("ID = 1 OR ", 50000) + "ID = 2"), (std::set<int>{1, 2}));
    EXPECT_EQ(matching(repeat("ID <> 9 AND ", 50000) + "ID <> 4"), (std::set<int>{1, 2, 3, 5}));
}

// With no escape argument, % and _ are wildcards wherever they stand. In "aba" the run "ab" uses
// up the b, and the remaining "a" cannot supply "ba", so %ab%ba% fails; "abba" has room for both.
TEST(Filter, LikeWildcards) {
    const struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"", "%", true},
        {"", "_", false},
        {"abc", "a%%c", true},
        {"aXbXc", "a%b%c", true},
        {"ab", "a%b%c", false},
        {"abc", "abc", true},
        {"abc", "ab", false},
        {"ção", "_ã_", true},
        {"50%", "50%", true},
        {"abcabd", "%abd", true},
        {"ABC", "abc", false},
        // Runs between % signs never overlap, and they keep their order.
        {"aba", "%ab%ba%", false},
        {"abba", "%ab%ba%", true},
        {"ab", "ab%b", false},
        {"ba", "%a%b%", false},
        {"ÇÃO", "%Ã%", true},
        {"ÇÃO", "%ÃÇ%", false},
    };
    for (const auto& c : cases) EXPECT_EQ(likeMatch(c.value, c.pattern), c.match) << c.value << " LIKE " << c.pattern;
}

// Read after C++ unescaping, the pattern %50\%% means anything, "50", a real percent sign,
// anything: it accepts "MAMINHA 50%" and rejects "MAMINHA 500". A doubled escape, as in %\\%,
// stands for one real backslash.
TEST(Filter, LikeEscapeMakesWildcardsLiteral) {
    const struct {
        const char* value;
        const char* pattern;
        bool match;
    } cases[] = {
        {"MAMINHA 50%", "%50\\%%", true}, {"MAMINHA 500", "%50\\%%", false}, {"A_B", "A\\_B", true},
        {"AXB", "A\\_B", false},          {"C \\ D", "%\\\\%", true},        {"C D", "%\\\\%", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(likeMatch(c.value, c.pattern, U'\\'), c.match) << c.value << " LIKE " << c.pattern << " ESCAPE";
    const std::vector<FieldDef> quoted = {{"A\"B", FieldType::String, 10}};
    // Inside a quoted name a doubled quote is one quote character, so "A""B" finds the field A"B.
    EXPECT_TRUE(FilterExpression::parse("\"A\"\"B\" = 'x'", quoted).matches({Variant("x")}));
}

TEST(Filter, CompareValuesOrdersNullFirstAndNumbersByValue) {
    // Null sorts below any number tried here, even a large negative one, and two nulls are equal,
    // which gives sorting a definite place for them.
    EXPECT_LT(compareValues(Variant::null(), Variant(-1e9)), 0);
    EXPECT_EQ(compareValues(Variant::null(), Variant::null()), 0);
    EXPECT_LT(compareValues(Variant(9), Variant(int64_t{10})), 0);  // not as text "9" > "10"
    EXPECT_GT(compareValues(Variant("b"), Variant("B")), 0);
    // Numbers of different stored types compare by value, so a double 2.0 equals an integer 2.
    EXPECT_EQ(compareValues(Variant(2.0), Variant(2)), 0);
}

}  // namespace
