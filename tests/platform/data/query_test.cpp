/*
 * Checks how named parameters are found in SQL and how a query binds, opens, reads and reports
 * errors, against an in-memory driver instead of a database. The first two tests call the text
 * functions directly on tables of statements. The rest share a fixture: results and errors stored
 * on the fake server under a statement's text are what the query meets when it runs that text, and
 * the server's params and log show what reached it. A test must therefore store its result before
 * opening the query.
 */
#include <gtest/gtest.h>

#include "fake_driver.h"
#include "platform/data/query.h"

using namespace platform::data;

namespace {

using Names = std::vector<std::string>;

// Names that differ only in case count as one and keep the spelling of their first use, so
// :SEQUENCIAL_PEDIDO adds nothing after :sequencial_pedido. A doubled quote does not end a
// literal, which keeps :inside hidden, and an unterminated literal runs to the end of the text.
// Neither := nor :: starts a name.
TEST(ScanParamNames, FindsEachNameOnceOutsideLiteralsAndComments) {
    const struct {
        const char* sql;
        Names expected;
    } cases[] = {
        {"select * from t where a = :a and b = :B", {"a", "B"}},
        {"decode(:sequencial_pedido, 0, x, :SEQUENCIAL_PEDIDO)", {"sequencial_pedido"}},
        {"where a = ':not_a_param' and b = :real", {"real"}},
        {"where a = 'it''s :inside' and b = :after", {"after"}},
        {"select x \"Hora:min\" from dual where y = :y", {"y"}},
        {"-- and l.x = :commented\n and y = :live", {"live"}},
        {"/* :skip\n :skip2 */ where z = :z /* :w */", {"z"}},
        {"BEGIN x := :val; END;", {"val"}},
        {"select a::text from t", {}},
        {"BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(:empresa); END;", {"empresa"}},
        {"where a=:p1 and b=:p_2$#", {"p1", "p_2$#"}},
        {"where a = 'unterminated :x", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(scanParamNames(c.sql), c.expected) << c.sql;
}

// Unlike the scan above, repeated names are not merged: :a and :A become two markers and two
// entries, so the entry at each position names the value for the marker at that position.
TEST(PositionalMarkers, EveryUseOfANameBecomesAMarkerOutsideLiteralsAndComments) {
    const struct {
        const char* sql;
        const char* expected;
        Names names;
    } cases[] = {
        {"where a = :a or b = :A + 4", "where a = ? or b = ? + 4", {"a", "A"}},
        {"select ':x' \"Hora:min\" /* :y */ from dual where z = :z -- :w",
         "select ':x' \"Hora:min\" /* :y */ from dual where z = ? -- :w",
         {"z"}},
        {"BEGIN x := :val; END;", "BEGIN x := ?; END;", {"val"}},
        {"select a::text from t where b = :b", "select a::text from t where b = ?", {"b"}},
        {"no parameters", "no parameters", {}},
    };
    for (const auto& c : cases) {
        const PositionalStatement p = toPositionalMarkers(c.sql);
        EXPECT_EQ(p.sql, c.expected);
        EXPECT_EQ(p.names, c.names) << c.sql;
    }
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = fake::install("FakeQuery");
        // The first row's PESO is a real 0.0 and the second row's is null, the pair that
        // NullIsNotZero tells apart.
        server->results["select * from empresa"] = {
            {fake::num("CODIGO_EMPRESA", 4, 0), fake::text("RAZAO_SOCIAL", 60), fake::num("PESO", 12, 3), fake::date("DATA")},
            {{Variant(int32_t{1}), Variant("(01) Frigorífico"), Variant(0.0), Variant::date(45000)},
             {Variant(int32_t{2}), Variant::null(), Variant::null(), Variant::null()},
             {Variant(int32_t{3}), Variant("(03) Outra"), Variant(1.5), Variant::date(45001.25)}}};
        server->errors["select broken"] = "ORA-00942: table or view does not exist";
        q.setSql("select * from empresa");
    }
    std::shared_ptr<fake::Server> server;
    // Members are constructed before SetUp runs, so the connection is given this name before the
    // driver is installed under it.
    Connection conn{"FakeQuery"};
    // Declared after conn because it holds its address: members are destroyed in reverse order, so
    // the query goes first.
    Query q{&conn};
};

// Five markers give four parameters, since :CODIGO is the same one as :codigo. The one never
// assigned, :nada, is still sent, as null, and the setter used decides the type sent:
// setAsFloat(12) arrives as a Double.
TEST_F(QueryTest, BindingSendsTypedValuesAndNullWhenUnbound) {
    q.setSql("select * from empresa where a = :codigo and d = :data and s = :nome and n = :nada and c = :CODIGO");
    ASSERT_EQ(q.params().count(), 4);
    q.paramByName("CODIGO").setAsFloat(12);
    q.paramByName("data").setAsDate(encodeDateTime(2024, 3, 5, 14, 30, 0));
    q.paramByName("nome").setAsString("ABC");
    EXPECT_THROW(q.paramByName("missing"), DataSetError);
    q.execSQL();
    const ParamValues& sent = server->params.back();
    EXPECT_EQ(sent.at("codigo").type(), VarType::Double);
    EXPECT_EQ(sent.at("codigo").toDouble(), 12.0);
    EXPECT_EQ(sent.at("DATA").type(), VarType::Date);
    EXPECT_EQ(sent.at("data").toDateTime(), encodeDate(2024, 3, 5));  // time of day dropped
    EXPECT_EQ(sent.at("nome"), Variant("ABC"));
    EXPECT_TRUE(sent.at("nada").isNull());
}

// New text rebuilds the parameter list but carries values over by name, ignoring case: :A keeps
// the 7 given to :a, :b disappears with its 8, and :c starts as null.
TEST_F(QueryTest, ChangingTheTextKeepsValuesOfNamesThatRemain) {
    q.setSql("select :a, :b from dual");
    q.paramByName("a").setAsInteger(7);
    q.paramByName("b").setAsInteger(8);
    q.setSql("select :A, :c from dual");
    ASSERT_EQ(q.params().count(), 2);
    EXPECT_EQ(q.paramByName("a").value().toInt32(), 7);
    EXPECT_TRUE(q.paramByName("c").isNull());
}

TEST_F(QueryTest, LineEditingRewritesTheStatement) {
    q.setSql("SELECT * FROM (\nselect :x from dual\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
    ASSERT_EQ(q.lineCount(), 5);
    // Line numbers start at 0. Inserting at 4 puts the WHERE text before the ORDER BY comment, and
    // deleting 3 then removes the WHERE comment, so the new line moves up into its place. Doing
    // the deletion first would shift the index the insertion needs.
    q.insertLine(4, "WHERE \"Nome\" LIKE 'A%' ");
    q.deleteLine(3);
    q.addLine("ORDER BY \"Nome\"");
    EXPECT_EQ(q.sql(),
              "SELECT * FROM (\nselect :x from dual\n)\nWHERE \"Nome\" LIKE 'A%' \n/* Clausula ORDER BY */\n"
              "ORDER BY \"Nome\"");
    EXPECT_EQ(q.line(1), "select :x from dual");
    EXPECT_EQ(q.params().count(), 1);
    // The statement now has six lines, 0 to 5, so 6 is the first index out of range.
    EXPECT_THROW(q.deleteLine(6), DataSetError);
    EXPECT_THROW(q.insertLine(-1, ""), DataSetError);
    q.clearSql();
    EXPECT_EQ(q.lineCount(), 0);
}

TEST_F(QueryTest, NullIsNotZero) {
    q.open();
    q.next();  // the row of nulls
    // The as... getters turn null into 0 or an empty string, while value() keeps the null and
    // refuses to convert it. Only isNull() or value() can tell a missing weight from a weight of
    // zero.
    const Field& peso = q.fieldByName("peso");
    EXPECT_TRUE(peso.isNull());
    EXPECT_EQ(peso.asFloat(), 0.0);
    EXPECT_THROW(peso.value().toDouble(), ConversionError);
    EXPECT_EQ(q.fieldByName("RAZAO_SOCIAL").asString(), "");
    q.first();
    EXPECT_FALSE(q.fieldByName("PESO").isNull());
    EXPECT_EQ(q.fieldByName("PESO").value().toDouble(), 0.0);
}

TEST_F(QueryTest, FieldsCarryMappedTypesAndValues) {
    q.open();
    ASSERT_EQ(q.fieldCount(), 4);
    // The column's precision and scale choose the type: 4 digits with no decimals become SmallInt,
    // while 12 with 3 decimals become Float.
    EXPECT_EQ(q.field(0).type(), FieldType::SmallInt);
    EXPECT_EQ(q.field(1).type(), FieldType::String);
    EXPECT_EQ(q.field(1).size(), 60);
    EXPECT_EQ(q.field(2).type(), FieldType::Float);
    EXPECT_EQ(q.field(3).type(), FieldType::SQLTimeStamp);
    EXPECT_EQ(q.fieldByName("razao_social").asString(), "(01) Frigorífico");
    EXPECT_EQ(q.fieldByName("DATA").value().type(), VarType::Date);
    EXPECT_EQ(q.fieldNames(), (std::vector<std::string>{"CODIGO_EMPRESA", "RAZAO_SOCIAL", "PESO", "DATA"}));
    try {
        q.fieldByName("NOPE");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_STREQ(e.what(), "Field 'NOPE' not found");
    }
    // findField answers an unknown name with a null pointer, where fieldByName throws.
    EXPECT_EQ(q.findField("nope"), nullptr);
    EXPECT_THROW(q.field(4), DataSetError);
    // A query is read-only.
    EXPECT_THROW(q.fieldByName("PESO").setAsFloat(1), DataSetError);
}

TEST_F(QueryTest, ForwardReadingAndFirstRunsAgain) {
    q.open();
    std::vector<int> codes;
    for (; !q.eof(); q.next()) codes.push_back(q.fieldByName("CODIGO_EMPRESA").asInteger());
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
    // Running past the last row leaves the record number on it, at 3, rather than moving on to 4.
    EXPECT_EQ(q.recNo(), 3);
    q.first();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.recNo(), 1);
    EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), 1);
    // Rows are only read forward, so going back to the first one opens the statement a second
    // time, which the server's log shows.
    EXPECT_EQ(std::count(server->log.begin(), server->log.end(), "open select * from empresa"), 2);
    q.first();  // already there: no new run
    EXPECT_EQ(std::count(server->log.begin(), server->log.end(), "open select * from empresa"), 2);
}

TEST_F(QueryTest, EmptyResultIsEofAtOnce) {
    // Columns without rows: the query still opens and knows its fields, and reading one gives null
    // instead of throwing.
    server->results["select nothing"] = {{fake::num("X", 10, 0)}, {}};
    q.setSql("select nothing");
    q.open();
    EXPECT_TRUE(q.active());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.fieldCount(), 1);
    EXPECT_TRUE(q.fieldByName("X").isNull());
}

TEST_F(QueryTest, ServerRefusalCarriesTheServerMessage) {
    q.setSql("select broken");
    try {
        q.open();
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "ORA-00942: table or view does not exist");
    }
    // A failed open leaves the query inactive, and the same text fails through execSQL as well.
    EXPECT_FALSE(q.active());
    EXPECT_THROW(q.execSQL(), DatabaseError);
}

TEST_F(QueryTest, FetchRowsTakesPacketsFromTheCurrentRow) {
    q.open();
    std::vector<std::vector<Variant>> rows;
    // Each call appends to rows and returns only the number it added: 2, then 1, then 0. After the
    // first packet the third row is still to be read, so eof stays false.
    EXPECT_EQ(q.fetchRows(2, rows), 2);
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(q.fetchRows(2, rows), 1);
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.fetchRows(2, rows), 0);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][0].toInt32(), 3);
    EXPECT_TRUE(rows[1][1].isNull());
}

TEST_F(QueryTest, ObserversHearOpenMovesAndClose) {
    std::vector<DataSetEvent> events;
    const int id = q.addObserver([&](DataSet&, DataSetEvent e) { events.push_back(e); });
    q.open();
    q.next();
    q.close();
    // The observer holds a reference to the local events, and q outlives this function, so it must
    // be removed before the test ends. The second open also shows that a removed observer hears
    // nothing.
    q.removeObserver(id);
    q.open();
    EXPECT_EQ(events, (std::vector<DataSetEvent>{DataSetEvent::Opened, DataSetEvent::RowChanged, DataSetEvent::Closed}));
}

}  // namespace
