// Long and deep statements on a thread with a small stack, as a host's worker
// thread may have: long flat chains run, deep nesting is refused with its
// position, and nothing takes the process down.
#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <string>

#include "platform/data/driver.h"
#include "tests/support/plant_suite.h"

using namespace testsupport;
using platform::data::DatabaseError;
using platform::data::Variant;

namespace {

// 524,288 bytes for each worker thread. The nesting tests below depend on this being small:
// raising it would let deeper recursion pass unnoticed.
constexpr size_t kSmallStack = 512 * 1024;

// Runs work on a new thread with a 512 KB stack and waits for it.
void onSmallStack(const std::function<void()>& work) {
    // The ASSERT lines return from this function alone, not from the calling test, so a test goes
    // on to its next case after a failed thread setup.
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, kSmallStack), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so work has to travel through the void* argument. An exception leaving this body would end
    // the process, which is why the callers catch inside their own work.
    auto body = [](void* arg) -> void* {
        (*static_cast<const std::function<void()>*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&work)), 0);
    // The thread holds a pointer to work, and the callers' lambdas refer to locals of the test, so
    // returning before the join would leave both dangling.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// n must not be negative: size_t(n) would turn it into a huge reservation. Zero gives an empty
// string.
std::string repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// "x op x op ... x" with n terms.
std::string chain(const std::string& term, const std::string& op, int n) {
    // The first term goes in before the loop, so n terms get n - 1 operators, and an n below 1
    // still gives one term. The caller puts the spaces into op.
    std::string out = term;
    for (int i = 1; i < n; ++i) out += op + term;
    return out;
}

class Limits : public PlantSuite {};

}  // namespace

TEST_F(Limits, LongFlatChainsRun) {
    struct Case {
        const char* what;
        std::string sql;
        Rows expected;
    };
    // 0 and then 3 to 1001 make 1,000 values. Of the destination ids 1, 2 and 3 only 3 is among
    // them, so the query finds CN alone.
    std::string inList = "0";
    for (int i = 1; i < 1000; ++i) inList += ", " + std::to_string(i + 2);  // 3, 4, ... but not 2
    // Each result depends on the whole chain being evaluated, from left to right: 5000 - 1000 * 2
    // = 3000; 70 groups of 99 * 3 - 297 = 0; 2^20 / 2^19 = 2; 3,000 * 2 letters = 6000. In the
    // 1,000 OR-ed conditions only the last one matches a row.
    const Case cases[] = {
        {"a sum of 7,000 terms", "select " + chain("1", "+", 7000) + " n from dual", {{i64(7000)}}},
        {"a sum of 1,000 terms with minus", "select 5000 - " + chain("2", " - ", 1000) + " n from dual", {{i64(3000)}}},
        {"a sum of 7,000 terms with minus after each hundred",
         "select 0" + repeat(repeat(" + 3", 99) + " - 297", 70) + " n from dual",
         {{i64(0)}}},
        {"a product and quotient", "select " + chain("2", " * ", 20) + repeat(" / 2", 19) + " n from dual", {{i64(2)}}},
        {"1,000 OR-ed conditions",
         "select sigla from triva_pec.destino_abate where " + chain("id_destino_abate = 9", " or ", 999) +
             " or id_destino_abate = 2",
         {{Variant("UE")}}},
        {"7,000 OR-ed conditions",
         "select count(*) from triva_pec.destino_abate where " + chain("id_destino_abate > 1", " OR ", 7000),
         {{i64(2)}}},
        {"7,000 AND-ed conditions",
         "select count(*) from triva_pec.destino_abate where " + chain("id_destino_abate > 1", " and ", 7000),
         {{i64(2)}}},
        {"an IN list of 1,000 values",
         "select sigla from triva_pec.destino_abate where id_destino_abate in (" + inList + ") order by 1",
         {{Variant("CN")}}},
        {"3,000 concatenations", "select length(" + chain("'ab'", " || ", 3000) + ") n from dual", {{i64(6000)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        onSmallStack([&] {
            // SCOPED_TRACE belongs to the thread that set it, so failures on the worker thread do
            // not carry it; the messages repeat c.what for that reason.
            try {
                auto session = plant_->db.session();
                EXPECT_EQ(show(fetch(*session, c.sql)), show(c.expected)) << c.what;
            } catch (const std::exception& e) {
                ADD_FAILURE() << c.what << ": " << e.what();
            }
        });
    }
}

TEST_F(Limits, DeepNestingIsRefusedWithItsPosition) {
    struct Case {
        const char* what;
        std::string sql;
        const char* position;
    };
    const std::string deep = "select 1 x from dual where 1 = 1 and\n  ";
    // Columns follow from the length of the repeated piece. Parentheses: 3 + 94 = 97, the 95th
    // one. NOT: 3 + 93 * 4 = 375, the 94th. CASE: 3 + 93 * 21 + 10 = 1966, the condition after the
    // 94th "case when ". Subqueries: 3 + 13 * 8 + 1 = 108, the word select inside the 14th
    // parenthesis.
    const Case cases[] = {
        {"5,200 nested parentheses", deep + repeat("(", 5200) + "1" + repeat(")", 5200) + " = 1", "line 2, column 97"},
        {"5,000 nested subqueries", deep + repeat("(select ", 5000) + "1" + repeat(" from dual)", 5000) + " = 1",
         "line 2, column 108"},
        {"20,000 NOTs", deep + repeat("not ", 20000) + "1 = 1", "line 2, column 375"},
        {"10,000 nested NVL", deep + repeat("nvl(", 10000) + "1" + repeat(", 1)", 10000) + " = 1", "line 2, column 379"},
        {"10,000 nested CASE", deep + repeat("case when 1 = 1 then ", 10000) + "1" + repeat(" end", 10000) + " = 1",
         "line 2, column 1966"},
        {"7,000 signs", deep + repeat("- ", 7000) + "1 = -1", "line 2, column 189"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        onSmallStack([&] {
            try {
                auto session = plant_->db.session();
                fetch(*session, c.sql);
                ADD_FAILURE() << c.what << ": accepted";
            } catch (const DatabaseError& e) {
                const std::string msg = e.what();
                // rfind from position 0 can match only at the start, so this checks the prefix of
                // the message; the position after it is checked separately.
                EXPECT_EQ(msg.rfind("ORA-00900: invalid SQL statement: nested more than 100 levels deep at ", 0), 0u)
                    << c.what << ": " << msg;
                EXPECT_NE(msg.find(c.position), std::string::npos) << c.what << ": " << msg;
            }
        });
    }
}

// Just within the limit every shape is compiled on the small stack; SQLite
// itself takes far less nesting, and says so in Oracle's words.
TEST_F(Limits, NestingJustWithinTheLimitCompilesOnASmallStack) {
    const std::string select = "select 1 x from dual where 1 = 1 and\n  ";
    // The repeat counts stay below the places where the test above is refused, for example 92
    // parentheses against the 95th. The mixed shape opens 4 parentheses 23 times, again 92.
    const std::string shapes[] = {
        select + repeat("(", 92) + "1" + repeat(")", 92) + " = 1",
        select + repeat("not ", 92) + "1 = 1",
        select + repeat("nvl(", 92) + "1" + repeat(", 1)", 92) + " = 1",
        select + repeat("case when 1 = 1 then ", 45) + "1" + repeat(" end", 45) + " = 1",
        select + repeat("- ", 92) + "1 = -1",
        select + repeat("(1 + (2 * (3 || (", 23) + "1" + repeat("))))", 23) + " = 1",
        select + repeat("1 in (select 1 from dual where ", 12) + "1 = 1" + repeat(")", 12),
        select + repeat("exists (select nvl(nvl(nvl(1, 1), 1), 1) from dual where ", 10) + "1 = 1" + repeat(")", 10),
    };
    for (const auto& sql : shapes) {
        // Two outcomes pass: the single row 1, or the refusal that names SQLite's own lower limit.
        // The message about 100 levels fails here, and the column is left open.
        onSmallStack([&] {
            try {
                auto session = plant_->db.session();
                const Rows rows = fetch(*session, sql);
                EXPECT_EQ(show(rows), show(Rows{{i64(1)}})) << sql.substr(0, 80);
            } catch (const DatabaseError& e) {
                EXPECT_EQ(std::string(e.what()).rfind(
                              "ORA-00900: invalid SQL statement: nested too deeply for the server at line 2, ", 0),
                          0u)
                    << sql.substr(0, 80) << ": " << e.what();
            }
        });
    }
}

TEST_F(Limits, NestingWithinTheLimitButBeyondSQLiteShowsTheDeepestPlace) {
    onSmallStack([&] {
        try {
            auto session = plant_->db.session();
            // Each division nests once in SQLite; the deepest place is the select list.
            fetch(*session,
                  "select x from (select\n  " + repeat("(", 5) + "1" + repeat(" / 1", 300) + repeat(")", 5) + " x from dual)");
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            EXPECT_STREQ(e.what(), "ORA-00900: invalid SQL statement: nested too deeply for the server at line 2, column 8");
        }
    });
}
