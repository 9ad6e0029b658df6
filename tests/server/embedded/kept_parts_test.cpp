// The parts of a query a session keeps between runs: the rows and their
// order are those of the whole text, and a kept part never shows rows of an
// earlier shipment or from before a write, whoever wrote.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "platform/data/driver.h"
#include "server/embedded/driver.h"
#include "src/report/report_statements.h"
#include "tests/support/plant_suite.h"
#include "tests/support/system_features.h"

using namespace testsupport;
using platform::data::DriverSession;
using platform::data::ParamValues;
using platform::data::Variant;
namespace statements = report::statements;

namespace {

struct Shipment {
    double order;
    Variant date;
};

class KeptParts : public PlantSuite {
protected:
    static std::unique_ptr<DriverSession> reportSession() {
        auto s = plant_->db.session("GERENTE");
        s->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
        s->execute("BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(5.0)}});
        return s;
    }
    static void load(DriverSession& s, const Shipment& shipment) {
        s.execute(statements::Q_InsereOP, {{"codigo_empresa", Variant(5.0)},
                                           {"data", shipment.date},
                                           {"sequencial_pedido", Variant(shipment.order)},
                                           {"id_destino_abate", Variant(0.0)}});
        s.execute(statements::Q_InsereRegistroAbate, {});
    }
    static ParamValues product(double p) { return {{"SEQUENCIAL_PRODUTO", Variant(p)}}; }
    // The registers as a session that has kept nothing shows them.
    static std::string afresh(const Shipment& shipment, double p) {
        auto s = reportSession();
        load(*s, shipment);
        return show(fetch(*s, statements::Q_Registros, product(p)));
    }
    // The slaughter registers of the shipment's lot 42 change with this
    // register's pen of the bleeding rail.
    static std::string railWrite(int pen) {
        return "UPDATE triva_pec.registro_abate SET procedencia_calha = " + std::to_string(pen) +
               " WHERE id_registro_abate = 1004";
    }
};

// The same text with one more branch, which gives no rows but reads the
// clock: such a UNION is run whole, as written.
std::string runWhole(std::string sql, size_t columns) {
    std::string branch = " union select null";
    for (size_t i = 1; i < columns; ++i) branch += ", null";
    branch += " from dual where sysdate is null ";
    const size_t order = sql.rfind("order by");
    sql.insert(order == std::string::npos ? sql.size() : order, branch);
    return sql;
}

}  // namespace

TEST_F(KeptParts, SameRowsInTheSameOrderAsTheWholeText) {
    auto s = reportSession();
    load(*s, {0, day(2024, 3, 5)});
    struct Case {
        std::string sql;
        ParamValues params;
        size_t columns;
    };
    const std::string tiesAndNulls =
        "select id_destino_abate d, procedencia_curral c from triva_pec.registro_abate "
        "union select id_destino_abate, procedencia_final from triva_pec.registro_abate where codigo_empresa = :e "
        "union select 2, null from dual "
        "union select id_destino_abate, procedencia_camara from triva_pec.registro_abate where id_lote_abate = :lot ";
    const Case cases[] = {
        {statements::Q_Registros, product(100), 9},
        {statements::Q_Registros, product(200), 9},
        {statements::Q_Registros, product(999), 9},
        // Rows tied on the ORDER BY keys, duplicates across branches, nulls.
        {tiesAndNulls + "order by 1 desc", {{"e", Variant(5.0)}, {"lot", Variant(40.0)}}, 2},
        {tiesAndNulls + "order by 2 nulls first, 1", {{"e", Variant(5.0)}, {"lot", Variant(41.0)}}, 2},
        {tiesAndNulls, {{"e", Variant(12.0)}, {"lot", Variant(42.0)}}, 2},
        {"select sigla, descricao from triva_pec.destino_abate union select uf, cidade from triva_fis.empresa", {}, 2},
    };
    for (const auto& c : cases) {
        const std::string kept = show(fetch(*s, c.sql, c.params));
        EXPECT_EQ(show(fetch(*s, c.sql, c.params)), kept) << c.sql << "\n(kept twice)";
        EXPECT_EQ(kept, show(fetch(*s, runWhole(c.sql, c.columns), c.params))) << c.sql;
    }
}

TEST_F(KeptParts, SlaughterRegistersRunOncePerShipment) {
    auto s = reportSession();
    for (const Shipment& shipment : {Shipment{0, day(2024, 3, 5)}, Shipment{0, day(2024, 3, 6)}}) {
        load(*s, shipment);
        const int64_t before = server::embedded::keptPartRuns();
        for (double p : {100.0, 200.0, 100.0}) fetch(*s, statements::Q_Registros, product(p));
        // Kinds 1 to 4 once; the product's kinds on each change of product.
        EXPECT_EQ(server::embedded::keptPartRuns() - before, 1 + 3);
    }
}

TEST_F(KeptParts, NeverRowsOfAnEarlierShipmentOrFromBeforeAWrite) {
    auto s = reportSession();
    const Shipment first{10, day(2024, 3, 5)}, second{0, day(2024, 3, 6)};
    load(*s, first);
    const std::string ofFirst = show(fetch(*s, statements::Q_Registros, product(100)));
    EXPECT_EQ(ofFirst, afresh(first, 100));

    // New scratch keys: another shipment's slaughter lots.
    load(*s, second);
    std::string last = show(fetch(*s, statements::Q_Registros, product(100)));
    EXPECT_EQ(last, afresh(second, 100));
    EXPECT_NE(last, ofFirst);

    struct Writer {
        const char* who;
        std::function<void(const std::string&)> write;
    };
    auto other = plant_->db.session();
    std::vector<Writer> writers = {
        {"this session", [&](const std::string& sql) { s->execute(sql, {}); }},
        {"another session", [&](const std::string& sql) { other->execute(sql, {}); }},
    };
    // Another process on the same file, where one can be forked.
    if (testsupport::canFork())
        writers.push_back({"another process", [&](const std::string& sql) {
                               const int code = testsupport::runForked([&] {
                                   plant_->db.session()->execute(sql, {});
                                   return 0;
                               });
                               ASSERT_EQ(code, 0) << "the other process failed to write";
                           }});
    int pen = 2;
    for (const auto& writer : writers) {
        pen = pen == 2 ? 9 : 2;
        writer.write(railWrite(pen));
        const std::string now = show(fetch(*s, statements::Q_Registros, product(100)));
        EXPECT_EQ(now, afresh(second, 100)) << "after a write by " << writer.who;
        EXPECT_NE(now, last) << "the write by " << writer.who << " changes the registers";
        last = now;
    }

    // A cursor still reading keeps its rows; one opened after a write sees it.
    auto reading = s->open(statements::Q_Registros, product(100));
    Row row;
    ASSERT_TRUE(reading->next(row));
    Rows before{row};
    s->execute(railWrite(pen = pen == 2 ? 9 : 2), {});
    EXPECT_EQ(show(fetch(*s, statements::Q_Registros, product(100))), afresh(second, 100));
    while (reading->next(row)) before.push_back(row);
    EXPECT_EQ(show(before), last);
}

namespace {

// A text of two parts (the branches without parameters, and the one reading :x).
std::string twoParts(int i) {
    return "select " + std::to_string(i) + " n from dual union select :x from dual union select " + std::to_string(i) +
           " + 1 from dual order by 1";
}
std::string twoPartsRows(int i, int x) {
    std::set<int64_t> values{i, i + 1, x};
    Rows rows;
    for (int64_t v : values) rows.push_back({i64(v)});
    return show(rows);
}

}  // namespace

TEST_F(KeptParts, ManyTextsEachWithPartsStayRight) {
    // Texts built from typed words bring parts of their own; the session
    // drops unread ones beyond its bound and makes them again when needed.
    auto s = reportSession();
    for (int i = 0; i < 300; ++i) ASSERT_EQ(show(fetch(*s, twoParts(i), {{"x", Variant(-1.0)}})), twoPartsRows(i, -1)) << i;
    auto reading = s->open(twoParts(299), {{"x", Variant(-1.0)}});
    for (int i = 0; i < 300; i += 37) EXPECT_EQ(show(fetch(*s, twoParts(i), {{"x", Variant(7.0)}})), twoPartsRows(i, 7)) << i;
    Row row;
    ASSERT_TRUE(reading->next(row));
    EXPECT_EQ(show(row[0]), show(i64(-1)));
}

TEST_F(KeptParts, AStatementReachingTheBoundKeepsItsOwnParts) {
    // One text of a single part first: the bound then falls between the
    // two parts of a later text, whose first part, just filled, it reads next.
    auto s = reportSession();
    ASSERT_EQ(show(fetch(*s, "select 0 n from dual union select 1 from dual")), show(Rows{{i64(0)}, {i64(1)}}));
    for (int i = 0; i < 300; ++i) ASSERT_EQ(show(fetch(*s, twoParts(i), {{"x", Variant(-1.0)}})), twoPartsRows(i, -1)) << i;
}
