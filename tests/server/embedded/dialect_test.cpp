// Statements of the Oracle dialect run unchanged on the embedded server and
// give Oracle's rows, names and types.
#include <gtest/gtest.h>

#include "platform/data/driver.h"
#include "tests/support/plant_suite.h"

using namespace testsupport;
using platform::data::ColumnDesc;
using platform::data::DatabaseError;
using platform::data::ParamValues;
using platform::data::SourceType;
using platform::data::Variant;

namespace {

// The fixture adds nothing of its own. It gives the tests their suite name and the inherited
// plant_, whose db opens the sessions they run on.
class Dialect : public PlantSuite {};

// Wraps a text literal as an expected cell. It takes a C string, so a text holding a NUL byte
// would end there; the NUL case further down builds a std::string with an explicit length instead.
Variant s(const char* v) { return Variant(v); }

// Entries are filled by position. The nls flag stands last and has a default, so an entry names it
// only to turn it off; a field added ahead of it would shift the values of the entries already
// written.
struct Golden {
    const char* what;
    const char* sql;
    // Names go in without the colon and need not match the statement's letter case: DATA serves
    // :data, id serves :ID and CAMPO serves :campo. One entry covers repeated uses of a name, as
    // with :p, which the DECODE case reads twice.
    ParamValues params;
    // Rows in the order they must arrive. An empty list means no row at all, while a row holding
    // Variant::null() means one row with a null cell. Cases that expect several different rows
    // carry an ORDER BY, since their order would otherwise be open.
    Rows expected;
    // Picks the session. The same to_char(data_faturamento) of order 10 gives 05/03/24 when this
    // is true and 05-MAR-24 when it is false.
    bool nls = true;  // after TRIVA.SET_NLS_PARAMETERS
};

}  // namespace

// Several cases lean on the same plant rows, so changing those rows moves more than one result.
// Lot item 1 must weigh 10.5: peso * 2 prints as 21 with no decimal point, and peso / 4 as 2,625
// with the session's comma. In the window case count(1) runs per item and the outer sum per
// product: items 1, 3 and 5 share a product and each show 2 + 1 + 2 = 5, while items 2 and 4 show
// 1 + 1 = 2.
TEST_F(Dialect, GoldenStatements) {
    // With :p bound to 0, DECODE yields the column itself, so each order equals itself and all
    // four stay; with 11 the default would apply and keep only order 11. A number column compared
    // with a text literal converts the text: ids 1 to 3 are all below 10, so '10' gives no row,
    // whereas compared as text, 2 and 3 would sort after '10' and pass. A SUBSTR length far past
    // the end, even 1e60, simply means the rest of the text.
    const Golden cases[] = {
        {"DECODE matches null to null", "select decode(null, null, 'igual', 'diferente') r from dual", {}, {{s("igual")}}},
        {"DECODE without a match and default is null", "select decode(1, 2, 'x') r from dual", {}, {{Variant::null()}}},
        {"DECODE wildcard on a bound zero",
         "select sequencial_pedido from triva_ven.pedido where sequencial_pedido = decode(:p, 0, sequencial_pedido, :p) order by "
         "1",
         {{"p", Variant(0.0)}},
         {{i64(10)}, {i64(11)}, {i64(12)}, {i64(13)}}},
        {"NVL",
         "select nvl(utiliza_desclassificacao_banda, 0) v from triva_pec.parametros order by codigo_empresa",
         {},
         {{i64(1)}, {i64(0)}}},
        {"the empty string is null", "select nvl('', 'vazio') v from dual", {}, {{s("vazio")}}},
        {"CHR", "select 'a' || chr(13) || 'b' t from dual", {}, {{s("a\rb")}}},
        {"LIKE is case-sensitive", "select sigla from triva_pec.destino_abate where descricao LIKE 'uni%'", {}, {}},
        {"LIKE matches", "select sigla from triva_pec.destino_abate where descricao LIKE 'Uni_o%'", {}, {{s("UE")}}},
        {"UPPER maps accented letters",
         "select id_destino_abate from triva_pec.destino_abate where Upper(descricao) LIKE '%UNIÃO%' ",
         {},
         {{i64(2)}}},
        {"a number concatenated prints no decimal point",
         "select d.descricao || '  ('||id_destino_abate||')' descricao from triva_pec.destino_abate d where id_destino_abate = 2",
         {},
         {{s("União Europeia  (2)")}}},
        {"a computed whole number concatenated",
         "select 'x' || (peso * 2) || '|' || (peso / 4) t from triva_ven.item_pedido_lote where id_item_pedido_lote = 1",
         {},
         {{s("x21|2,625")}}},
        {"TO_CHAR with 09",
         "select to_char(codigo_empresa,'09') c from triva_fis.empresa order by 1",
         {},
         {{s(" 05")}, {s(" 12")}}},
        {"TO_CHAR with the session's characters",
         "select to_char(sum(peso),'FM999G999G999G990D990') p from triva_ven.item_pedido_lote",
         {},
         {{s("1.074,250")}}},
        {"TO_CHAR of a number",
         "select to_char(count(*)) n, to_char(sum(peso)) p from triva_ven.item_pedido_lote",
         {},
         {{s("7"), s("1074,25")}}},
        {"TO_CHAR of a date, session format",
         "select to_char(data_faturamento) d from triva_ven.pedido where sequencial_pedido = 10",
         {},
         {{s("05/03/24")}}},
        {"TO_CHAR of a date, Oracle's default format",
         "select to_char(data_faturamento) d from triva_ven.pedido where sequencial_pedido = 10",
         {},
         {{s("05-MAR-24")}},
         false},
        {"date minus a number is a date",
         "select data_faturamento - 1 d from triva_ven.pedido where sequencial_pedido = 10",
         {},
         {{day(2024, 3, 4)}}},
        {"a date parameter equals the stored date",
         "select sequencial_pedido from triva_ven.pedido p where p.data_faturamento = :data order by 1",
         {{"DATA", day(2024, 3, 5)}},
         {{i64(10)}, {i64(11)}, {i64(12)}}},
        {"a whole double matches a NUMBER",
         "select sequencial_pedido from triva_ven.pedido where sequencial_pedido = :p",
         {{"p", Variant(11.0)}},
         {{i64(11)}}},
        {"a fraction stays a double",
         "select peso from triva_ven.item_pedido_lote where id_item_pedido_lote = :ID",
         {{"id", Variant(3.0)}},
         {{Variant(20.25)}}},
        {"UNION removes duplicates",
         "select sigla s from triva_pec.destino_abate where id_destino_abate < 3 union select 'MI' x from dual order by 1",
         {},
         {{s("MI")}, {s("UE")}}},
        {"UNION ALL keeps them", "select 'a' x from dual union all select 'a' from dual", {}, {{s("a")}, {s("a")}}},
        {"positional ORDER BY, nulls last",
         "select id_destino_abate, sigla from triva_pec.destino_abate order by 2 desc",
         {},
         {{i64(2), s("UE")}, {i64(1), s("MI")}, {i64(3), s("CN")}}},
        {"nulls sort last ascending",
         "select procedencia_final from triva_pec.registro_abate where id_lote_abate in (40, 41) order by 1",
         {},
         {{i64(1)}, {i64(2)}, {i64(2)}, {i64(3)}, {Variant::null()}}},
        {"v.* among other columns",
         "select v.sigla s2, v.*, user u from (select sigla, id_destino_abate from triva_pec.destino_abate where "
         "id_destino_abate = 3) v",
         {},
         {{s("CN"), s("CN"), i64(3), s("ANALISTA")}}},
        {"subquery alias without AS, mixed case",
         "select Sub_Q.total from (select count(*) total from triva_pec.destino_abate) Sub_Q",
         {},
         {{i64(3)}}},
        {"comments are ignored, strings kept", "select /* a 'quote' */ '--x' x -- it's \"here\"\n from dual", {}, {{s("--x")}}},
        {"a table is referable by its bare name",
         "select empresa.codigo_empresa from triva_fis.empresa where EMPRESA.UF = 'GO'",
         {},
         {{i64(5)}}},
        {"a nested aggregate inside a window",
         "select sequencial_item_pedido, count(1) n, sum(count(1)) over(partition by sequencial_produto) t from "
         "triva_ven.item_pedido_lote "
         "group by sequencial_produto, sequencial_item_pedido order by 1",
         {},
         {{i64(1), i64(2), i64(5)},
          {i64(2), i64(1), i64(2)},
          {i64(3), i64(1), i64(5)},
          {i64(4), i64(1), i64(2)},
          {i64(5), i64(2), i64(5)}}},
        {"ROWNUM = 0 gives no rows", "SELECT * FROM (select sigla from triva_pec.destino_abate) WHERE ROWNUM = 0", {}, {}},
        {"a number column against a text literal compares as numbers",
         "SELECT * FROM (select id_destino_abate \"Código\" from triva_pec.destino_abate) WHERE \"Código\" >= '10' ",
         {},
         {}},
        {"a number column against a text literal, matching",
         "SELECT * FROM (select id_destino_abate \"Código\" from triva_pec.destino_abate) WHERE \"Código\" >= '2' ORDER BY "
         "\"Código\"",
         {},
         {{i64(2)}, {i64(3)}}},
        {"the search dialog's statement",
         "SELECT * FROM (\nselect sigla \"Sigla\", descricao \"Descrição\" from triva_pec.destino_abate\n)\n/* Clausula WHERE "
         "*/\n"
         "WHERE Upper(\"Descrição\") LIKE '%UNIÃO%' \n/* Clausula ORDER BY */\nORDER BY \"Sigla\" ASC",
         {},
         {{s("UE"), s("União Europeia")}}},
        {"a text parameter against a number column",
         "SELECT * FROM (select id_destino_abate \"Código\", sigla \"Sigla\" from triva_pec.destino_abate) WHERE \"Código\" = "
         ":campo",
         {{"CAMPO", s("3")}},
         {{i64(3), s("CN")}}},
        {"a date column against a text literal in the session format",
         "SELECT * FROM (select sequencial_pedido \"Pedido\", data_faturamento \"Data\" from triva_ven.pedido) WHERE \"Data\" > "
         "'05/03/24' ",
         {},
         {{i64(13), day(2024, 3, 6)}}},
        {"ROWID of the only table",
         "select rowid \"ROWID\", Lower(sigla) s from triva_pec.destino_abate where sigla = 'CN'",
         {},
         {{s("3"), s("cn")}}},
        {"LEFT JOIN",
         "select d.sigla, count(ov.id_ordem_venda) n from triva_pec.destino_abate d left join triva_ven.ordem_venda ov "
         "on ov.id_destino_abate = d.id_destino_abate group by d.sigla order by 1",
         {},
         {{s("CN"), i64(1)}, {s("MI"), i64(0)}, {s("UE"), i64(3)}}},
        {"MINUS",
         "select id_destino_abate from triva_pec.destino_abate minus select id_destino_abate from triva_ven.ordem_venda",
         {},
         {{i64(1)}}},
        {"text functions count characters",
         "select substr('Frigorífico', 5, 3) a, substr('abc', -2) b, length('ção') c, trim('  x ') d from dual",
         {},
         {{s("orí"), s("bc"), i64(3), s("x")}}},
        {"SUBSTR with a length past the end of any number",
         "select substr('Frigorífico', 5, 1e60) a, substr('abc', 2, 9223372036854775807) b from dual",
         {},
         {{s("orífico"), s("bc")}}},
        {"number and date functions",
         "select round(2.5) a, round(1.2345, 2) b, trunc(-2.7) c, to_number('1,5') d, to_date('05/03/24') e from dual",
         {},
         {{i64(3), Variant(1.23), i64(-2), Variant(1.5), day(2024, 3, 5)}}},
        {"blank trimming, ABS, TRUNC of a date and COALESCE past an empty string",
         "select ltrim('  x ') a, rtrim(' x  ') b, trim('   ') c, abs(-2.5) d, trunc(to_date('05/03/24') + 0.75) e, "
         "coalesce(null, '', 'z') f, coalesce(null) g from dual",
         {},
         {{s("x "), s(" x"), Variant::null(), Variant(2.5), day(2024, 3, 5), s("z"), Variant::null()}}},
        {"ROW_NUMBER over an order",
         "select row_number() over (order by sigla desc) r, sigla from triva_pec.destino_abate order by 1",
         {},
         {{i64(1), s("UE")}, {i64(2), s("MI")}, {i64(3), s("CN")}}},
        {"the report search dialog's statement, ordered by two columns",
         "SELECT T.*  FROM (\nselect id_destino_abate \"Código\", sigla \"Sigla\", 1 ativo from triva_pec.destino_abate order by "
         "2\n) T \n"
         "/* Clausula WHERE */\nWHERE Lower(\"Sigla\") LIKE '%' \n/* Clausula ORDER BY */\nORDER BY \"Sigla\" ASC, \"Código\" "
         "ASC",
         {},
         {{i64(3), s("CN"), i64(1)}, {i64(1), s("MI"), i64(1)}, {i64(2), s("UE"), i64(1)}}},
        {"EXISTS with a correlated column",
         "select d.sigla from triva_pec.destino_abate d where exists (select 1 from triva_ven.ordem_venda ov where "
         "ov.id_destino_abate = d.id_destino_abate) order by 1",
         {},
         {{s("CN")}, {s("UE")}}},
        {"CASE and IS NULL",
         "select case when procedencia_final is null then 'sem' else 'com' end c, count(*) n from triva_pec.registro_abate group "
         "by case when procedencia_final is null then 'sem' else 'com' end order by 1",
         {},
         {{s("com"), i64(5)}, {s("sem"), i64(1)}}},
    };
    // Both sessions are open on the same database at once, and this one never runs the settings
    // block. The case for Oracle's default date format therefore also shows that the other
    // session's settings do not leak into it.
    auto plain = plant_->db.session();
    auto nls = plant_->db.session();
    // Must run before the loop: to_number('1,5'), to_date('05/03/24') and the masks with G and D
    // give the expected values only under these settings.
    nls->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rows got;
        // The try sits inside the loop, so a statement that throws costs only its own case and the
        // rest of the table still runs.
        try {
            got = fetch(c.nls ? *nls : *plain, c.sql, c.params);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // Skips the comparison after an error. The rows are still empty then, which would
            // match a case that expects no rows and add a second, misleading failure to the
            // others.
            continue;
        }
        // Both sides are compared as the text show makes of them, so a mismatch prints readable
        // rows, with the statement after them.
        EXPECT_EQ(show(got), show(c.expected)) << c.sql;
    }
}

// Checks what a cursor tells about its columns before any row is read. The statement gives no
// rows, so names, types and sizes have to come from the statement and the tables, not from values.
TEST_F(Dialect, ResultNamesAndTypes) {
    auto session = plant_->db.session();
    session->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    // Uses open instead of fetch because the test needs the cursor's column list. The three tables
    // are joined without a condition, which does no harm here: ROWNUM = 0 drops every row and
    // leaves the columns.
    auto c = session->open(
        "SELECT * FROM (select la.data_abate-1 revisao, to_char(la.data_abate) dia, la.numero_lote, d.sigla \"Código "
        "\"\"x\"\"\", "
        "count(*) over () N, 'abc' lit, to_char(p.peso,'FM999G999G999G990D990') peso_txt, p.peso, sysdate "
        "from triva_pec.lote_abate la, triva_pec.destino_abate d, triva_pec.pesagem_desossa p) WHERE ROWNUM = 0",
        {});
    struct Expect {
        // An unquoted name or alias comes back in capitals, so revisao gives REVISAO. A quoted one
        // keeps its case and accents, and a doubled quote inside it stands for one.
        const char* name;
        // A date minus a number stays a DateTime, TO_CHAR makes Text, and a count is a Decimal
        // like a number column.
        SourceType type;
        // Precision and scale matter for Decimal columns and size for Text; the others are 0. A
        // count has no declared precision, so it shows 0 and 0. The size of a TO_CHAR is its
        // longest result: 8 for a date such as 05/03/24, and 20 for the weight mask, which has 15
        // digits, three group marks, a decimal mark and room for a sign.
        int precision, scale, size;
    };
    // Entries follow the order of the select list, since the loop pairs them with the columns by
    // index.
    const Expect expected[] = {
        {"REVISAO", SourceType::DateTime, 0, 0, 0},    {"DIA", SourceType::Text, 0, 0, 8},
        {"NUMERO_LOTE", SourceType::Decimal, 6, 0, 0}, {"Código \"x\"", SourceType::Text, 0, 0, 10},
        {"N", SourceType::Decimal, 0, 0, 0},           {"LIT", SourceType::Text, 0, 0, 3},
        {"PESO_TXT", SourceType::Text, 0, 0, 20},      {"PESO", SourceType::Decimal, 12, 3, 0},
        {"SYSDATE", SourceType::DateTime, 0, 0, 0},
    };
    // Fatal on purpose: the loop indexes the cursor's columns by the length of the expected list
    // and would read past the end if the cursor had fewer.
    ASSERT_EQ(c->columns().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ColumnDesc& d = c->columns()[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(d.name, expected[i].name);
        EXPECT_EQ(d.source, expected[i].type);
        EXPECT_EQ(d.precision, expected[i].precision);
        EXPECT_EQ(d.scale, expected[i].scale);
        EXPECT_EQ(d.size, expected[i].size);
    }
    Row r;
    // The very first read must report the end, which shows that ROWNUM = 0 was applied while the
    // columns above stayed complete.
    EXPECT_FALSE(c->next(r));

    // A date through a union and a subquery, first branch a literal null.
    auto u = session->open(
        "select x.d from (select null d from dual union select data_abate - 1 from triva_pec.lote_abate where id_lote_abate = "
        "40) x "
        "where x.d is not null",
        {});
    // The first branch of the union is a bare null and carries no type, so the DateTime has to
    // come from the second branch and pass through the subquery.
    EXPECT_EQ(u->columns()[0].source, SourceType::DateTime);
    // Fatal because the next line reads the row. The null row is filtered out by the outer WHERE,
    // so the date is the first one to arrive.
    ASSERT_TRUE(u->next(r));
    // Lot 40 was slaughtered on 28 February 2024, and the statement takes one day off.
    EXPECT_EQ(show(r[0]), show(day(2024, 2, 27)));
}

// Each statement must be refused with a DatabaseError whose message helps to find the spot.
// Getting rows back, even plausible ones, counts as a failure.
TEST_F(Dialect, UnsupportedOrWrongStatementsNameWhatAndWhere) {
    struct Case {
        const char* sql;
        // Fragments that must all occur in the message, in no set order. Several cases give only
        // the ORA code and so leave the place unchecked.
        std::vector<const char*> parts;
    };
    const Case cases[] = {
        {"select sigla from triva_pec.destino_abate where rownum < 5", {"ROWNUM", "line 1, column 49"}},
        {"select sigla from triva_pec.destino_abate\n where rownum = 1", {"ROWNUM", "line 2, column 8"}},
        {"select sigla, rownum from triva_pec.destino_abate", {"ROWNUM", "line 1, column 15"}},
        {"MERGE INTO x USING y ON (1=1)", {"unsupported construct 'MERGE'", "line 1, column 1"}},
        {"select * from triva_pec.destino_abate connect by prior sigla = sigla", {"'connect'", "line 1, column 39"}},
        {"select a.sigla from triva_pec.destino_abate a, triva_ven.ordem_venda b\nwhere a.id_destino_abate(+) = "
         "b.id_destino_abate",
         {"outer join", "line 2, column 25"}},
        {"select regexp_replace(sigla, 'a', 'b') from triva_pec.destino_abate", {"REGEXP_REPLACE", "line 1, column 8"}},
        {"select nao_existe from triva_pec.destino_abate", {"ORA-00904", "NAO_EXISTE", "line 1, column 8"}},
        {"select sigla from triva_pec.nao_existe", {"ORA-00942"}},
        {"select sigla, count(*) from triva_pec.destino_abate", {"ORA-00937", "line 1, column 8"}},
        {"select sigla, count(*) from triva_pec.destino_abate group by descricao", {"ORA-00979"}},
        {"select sigla from triva_pec.destino_abate union select id_destino_abate from triva_pec.destino_abate", {"ORA-01790"}},
        {"select sequencial_pedido from triva_ven.pedido p, triva_ven.container c", {"ORA-00918"}},
        {"select 'abc from dual", {"unterminated string", "line 1, column 8"}},
        {"select data_faturamento + data_faturamento from triva_ven.pedido", {"ORA-00932"}},
        {"with x as (select 1 from dual) select * from x", {"'with'", "line 1, column 1"}},
        {"select nvl(1) x from dual", {"ORA-00909", "line 1, column 8"}},
        {"select substr('abc', 1, 2, 3) x from dual", {"ORA-00909", "line 1, column 8"}},
        {"select decode(1, 2) x from dual", {"ORA-00909", "line 1, column 8"}},
        {"select x.y from (select 1 y from dual) x where abs() = 1", {"ORA-00909", "line 1, column 48"}},
        {"select round(sysdate) x from dual", {"unsupported construct", "line 1, column 8"}},
        {"select trunc(sysdate, 'MM') x from dual", {"unsupported construct", "line 1, column 8"}},
    };
    // One session serves all the cases, so a refused statement must also leave it fit to run the
    // next one.
    auto session = plant_->db.session();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            // Reaching the line after this call means the server took the statement. Only
            // DatabaseError is caught below; another kind of exception would leave the test body
            // and the remaining cases would not run.
            fetch(*session, c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            const std::string msg = e.what();
            for (const char* part : c.parts) EXPECT_NE(msg.find(part), std::string::npos) << msg;
            // The search starts at position 1, so a code at the very start is allowed and a second
            // one anywhere later is not. This catches an error that was wrapped in another one
            // with its own code.
            EXPECT_EQ(msg.find("ORA-", 1), std::string::npos) << "one code per message: " << msg;
        }
    }
}

// These statements are well formed, and what goes wrong depends on values: a zero divisor, a text
// that is no number, a parameter without a value.
TEST_F(Dialect, RuntimeErrorsCarryOracleMessages) {
    auto session = plant_->db.session();
    // Each statement is paired with the code its message must contain. Comparing the number column
    // with 'abc' needs a conversion to a number, as with '10' in the golden cases, and here that
    // conversion fails.
    const std::pair<const char*, const char*> cases[] = {
        {"select 1/0 x from dual", "ORA-01476"},
        {"SELECT * FROM (select id_destino_abate \"Código\" from triva_pec.destino_abate) WHERE \"Código\" = 'abc' ",
         "ORA-01722"},
        {"select sigla from triva_pec.destino_abate where id_destino_abate = :faltando", "ORA-01008"},
    };
    for (const auto& [sql, code] : cases) {
        SCOPED_TRACE(sql);
        try {
            // No parameters are passed, which is what leaves :faltando without a value in the last
            // case.
            fetch(*session, sql);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(code), std::string::npos) << e.what();
        }
    }
}

// What SQLite would refuse after translation, or compute out of Oracle's
// range, reaches the caller in Oracle's words, with the place where known.
TEST_F(Dialect, EngineLimitsAndOverflowsInOracleWords) {
    auto lines = [](const std::string& first, const std::string& next, int count) {
        std::string out = first;
        for (int i = 0; i < count; ++i) out += "\n" + next;
        return out;
    };
    std::string manyColumns = "select 1 c0";
    // With c0 this makes 1001 columns, one more than the limit.
    for (int i = 1; i <= 1000; ++i) manyColumns += ", 1";
    std::string manyArguments = "select coalesce(null";
    // With the leading null this makes 101 arguments. The text up to null is 20 characters long
    // and each repeat adds 3, so the last argument stands at column 20 + 300 = 320, the place the
    // message must give.
    for (int i = 1; i <= 100; ++i) manyArguments += ", 1";
    struct Case {
        // A std::string and not a C string as in the tests above, because many statements are
        // built at run time and one holds a NUL byte.
        std::string sql;
        std::vector<const char*> parts;
    };
    // The size cases go one past the limit: 501 queries, 65 tables. The product of three 1e100 is
    // 1e300, which a double can hold but an Oracle NUMBER cannot, so it must still be refused; it
    // comes from a calculation, and no place is asked for, unlike the literal 1e999. The NUL
    // statement passes its length, 24, because a C string would end at the NUL.
    const Case cases[] = {
        {lines("select 1 x from dual", "union all select 1 from dual", 500),
         {"ORA-00900: invalid SQL statement: more than 500 queries joined by UNION, MINUS or INTERSECT", "line 501, column 11"}},
        {manyColumns + " from dual", {"ORA-01792: maximum number of columns in a table or view is 1000", "line 1, column 1"}},
        {lines("select 1 x from dual t0", ", dual t", 64),
         {"ORA-00900: invalid SQL statement: more than 64 tables", "line 65, column 3"}},
        {manyArguments + ") x from dual", {"ORA-00939: too many arguments for function", "line 1, column 320"}},
        {"select sigla from triva_pec.destino_abate where count(*) > 1", {"ORA-00934", "line 1, column 49"}},
        {"select sigla from triva_pec.destino_abate a join triva_pec.destino_abate b on max(a.sigla) = b.sigla",
         {"ORA-00934", "line 1, column 79"}},
        {"select count(*) from triva_pec.destino_abate group by count(*)", {"ORA-00934", "line 1, column 55"}},
        {"select sigla from triva_pec.destino_abate where row_number() over (order by sigla) = 1",
         {"ORA-30483", "line 1, column 49"}},
        {"select max(count(*)) from triva_pec.destino_abate", {"group function inside a group function", "line 1, column 12"}},
        {"select 1e999 x from dual", {"ORA-01426: numeric overflow", "line 1, column 8"}},
        {"select 1e100 * 1e100 * 1e100 x from dual", {"ORA-01426: numeric overflow"}},
        {"select sysdate + 1e9 d from dual", {"ORA-01841: (full) year must be between -4713 and +9999"}},
        {"select to_char(sysdate - 1e9) d from dual", {"ORA-01841"}},
        {"select to_char(1, '99X') x from dual", {"ORA-01481", "'X'", "line 1, column 19"}},
        {"select to_char(sysdate,\n 'YYYY-Q') x from dual", {"ORA-01821", "line 2, column 2"}},
        {std::string("select 'a\0b' x from dual", 24), {"ORA-00911: invalid character (NUL byte) at line 1, column 10"}},
        {"select 1" + lines("", "/ 1", 300) + " x from dual",
         {"ORA-00900: invalid SQL statement: nested too deeply for the server"}},
    };
    auto session = plant_->db.session();
    for (const auto& c : cases) {
        // Cuts the trace to 120 characters, since the built statements run to hundreds of lines or
        // columns.
        SCOPED_TRACE(c.sql.substr(0, 120));
        try {
            fetch(*session, c.sql);
            ADD_FAILURE() << "accepted";
        } catch (const DatabaseError& e) {
            const std::string msg = e.what();
            for (const char* part : c.parts) EXPECT_NE(msg.find(part), std::string::npos) << msg;
            // Matters most here, where an error raised by the engine is put into Oracle's words:
            // the result must carry one code, not one inside another.
            EXPECT_EQ(msg.find("ORA-", 1), std::string::npos) << "one code per message: " << msg;
        }
    }
}
