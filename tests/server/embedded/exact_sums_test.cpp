// Sums of NUMBER values are the real server's exact decimal sums, whatever
// values the columns hold and however many rows: every digit prints.
#include <gtest/gtest.h>

#include <string>

#include "platform/data/driver.h"
#include "server/embedded/database.h"
#include "tests/support/plant_suite.h"

using namespace testsupport;
using platform::data::ParamValues;
using platform::data::Variant;

namespace {

// This value has no exact form as a double, so plain floating-point addition over thousands of
// rows could not be relied on for the last thousandth.
constexpr double kHeaviest = 999999999.999;  // NUMBER(12,3) at its largest

// Production tables 1 to 4 hold 300, 729, 999 and 9,999 boxes at the heaviest
// weight; table 5 boxes of the largest and smallest weights that cancel out
// but for a thousandth; table 6 no box.
class ExactSums : public ::testing::Test {
protected:
    // Runs once before the suite's first test. The tests then share one filled plant, so a test
    // that wrote to it would change what the others read.
    static void SetUpTestSuite() {
        plant_ = new Plant(makeServerPlant);
        server::embedded::DatabaseWriter w(plant_->db.path);
        auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "id_tabela_pcp", "peso"});
        // One counter runs through both loops, so no id repeats: the first box gets 100001.
        int64_t id = 100000;
        // A sum of n such boxes is n times 1,000,000,000 less n thousandths, which makes the
        // expected digits easy to check: 300 boxes give 299,999,999,999.700.
        for (const auto& [table, boxes] : {std::pair{1, 300}, {2, 729}, {3, 999}, {4, 9999}})
            for (int i = 0; i < boxes; ++i) lote.row({i64(++id), i64(table), Variant(kHeaviest)});
        for (const double kg : {kHeaviest, -kHeaviest, 0.001, kHeaviest, -kHeaviest}) lote.row({i64(++id), i64(5), Variant(kg)});
        // Commits before any test opens a session, so the tests read the finished rows.
        w.commit();
    }
    static void TearDownTestSuite() {
        delete plant_;
        plant_ = nullptr;
    }
    // Owned by the suite: created in SetUpTestSuite and deleted in TearDownTestSuite. It is static
    // because those two functions are.
    static inline Plant* plant_ = nullptr;
};

// Builds a query over the boxes of one table. Table 6 has none, yet a sum over it still returns
// one row, holding null.
std::string boxes(const std::string& select, int table) {
    return "select " + select + " from triva_pcp.lote_entrada where id_tabela_pcp = " + std::to_string(table);
}

}  // namespace

TEST_F(ExactSums, SumsAtTheLimitsAreExact) {
    const char* weight = "to_char(sum(peso),'FM999G999G999G990D990')";  // the register's mask: 12 integer digits
    // One group more than the mask above. The sum of 9,999 boxes has 13 integer digits; the
    // narrower mask holds 12 and prints 20 number signs instead, its full width with the sign.
    const char* wider = "to_char(sum(peso),'FM999G999G999G999G990D990')";
    struct Case {
        const char* what;
        std::string sql;
        // The kind of value counts too: text from TO_CHAR or concatenation, a double while the sum
        // fits one, and otherwise an exact decimal, as for the 16 digits of 9998999999990.001.
        Variant expected;
    };
    // The difference can be traced by hand: 9998999999990.001 less 299999999999.700 is
    // 9698999999990.301. The last case adds 1 to the largest signed 64-bit integer, so the sum no
    // longer fits that type.
    const Case cases[] = {
        {"300 boxes", boxes(weight, 1), Variant("299.999.999.999,700")},
        {"729 boxes", boxes(weight, 2), Variant("728.999.999.999,271")},
        {"999 boxes", boxes(weight, 3), Variant("998.999.999.999,001")},
        {"9,999 boxes: more digits than a double keeps", boxes(wider, 4), Variant("9.998.999.999.990,001")},
        {"9,999 boxes past the register's mask, as the real server prints them", boxes(weight, 4), Variant(std::string(20, '#'))},
        {"signs that cancel", boxes(weight, 5), Variant("0,001")},
        {"no rows: null", boxes("sum(peso)", 6), Variant::null()},
        {"a sum a double keeps reaches the caller as a number", boxes("sum(peso)", 1), Variant(299999999999.7)},
        {"a longer sum reaches the caller as an exact decimal", boxes("sum(peso)", 4), Variant::decimal("9998999999990.001")},
        {"TO_CHAR without a format", boxes("to_char(sum(peso))", 4), Variant("9998999999990,001")},
        {"concatenated", boxes("'=' || sum(peso)", 4), Variant("=9998999999990,001")},
        {"the analytic sum over grouped sums",
         "select distinct sum(sum(peso)) over () from triva_pcp.lote_entrada where id_tabela_pcp between 1 and 4 group by "
         "id_tabela_pcp",
         Variant::decimal("12026999999987.973")},
        {"the analytic sum by partition",
         "select max(t) from (select sum(peso) over (partition by id_tabela_pcp) t from triva_pcp.lote_entrada where "
         "id_tabela_pcp in (3, 4))",
         Variant::decimal("9998999999990.001")},
        {"the difference of two sums, as the stock register takes it",
         "select to_char(a.s - b.s, 'FM999G999G999G999G990D990') from (" + boxes("sum(peso) s", 4) + ") a, (" +
             boxes("sum(peso) s", 1) + ") b",
         Variant("9.698.999.999.990,301")},
        {"a sum times a number", boxes("sum(peso) * 3", 4), Variant::decimal("29996999999970.003")},
        {"a sum negated", boxes("-sum(peso)", 4), Variant::decimal("-9998999999990.001")},
        {"whole numbers past 64 bits", "select sum(x) from (select 9223372036854775807 x from dual union all select 1 from dual)",
         Variant::decimal("9223372036854775808")},
    };
    auto s = plant_->db.session();
    // The expected texts use a dot between groups and a decimal comma, which come from these
    // settings.
    s->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // Every case gives exactly one row with one cell, so the expected value is wrapped to
            // match.
            EXPECT_EQ(show(fetch(*s, c.sql)), show(Rows{{c.expected}})) << c.sql;
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << c.sql;
        }
    }
}
