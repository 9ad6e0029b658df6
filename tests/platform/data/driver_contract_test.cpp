// One behaviour for every driver of the data layer: the same table of cases
// runs over the embedded server and over ODBC to a real PostgreSQL server,
// through connections and queries as the module uses them.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "platform/data/odbc/odbc_driver.h"
#include "platform/data/query.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "tests/support/postgres_server.h"

using namespace platform::data;

namespace {

// Both servers generate this many boxes, and the bulk test expects to read exactly as many back.
constexpr int kBoxes = 100000;

// ---- the servers under test ----

class Server {
public:
    virtual ~Server() = default;
    // Prepares a connection without opening it. The session starts when the first statement of a
    // test needs it.
    virtual void configure(Connection& connection) const = 0;
    // Decides whether a case marked needsExactDecimals runs on this server or is passed over.
    virtual bool keepsExactDecimals() const = 0;
    // The generated box table is filled on first use: only one test reads it.
    virtual void addBoxes() = 0;
    // The server's own code is part of what it says.
    virtual void expectServerCode(const DatabaseError& e, const char* oracleCode, const char* sqlState) const = 0;
};

// The rows both servers hold besides the generated boxes.
struct Table {
    const char* name;
    // Column i names value i of every row, so the lists must keep the same order and length; both
    // servers build their inserts from this pairing.
    std::vector<std::string> columns;
    std::vector<std::vector<Variant>> rows;
};

// The expected results further down are worked out from these rows, so a change here means
// changing the cases too. Some tests write to the same tables and delete their rows again, because
// the server is shared by the tests of one process.
const std::vector<Table>& fixtureTables() {
    const auto n = [](int64_t v) { return Variant(v); };
    static const std::vector<Table> tables = {
        {"triva_fis.empresa",
         {"codigo_empresa", "razao_social", "sif"},
         {{n(1), Variant("FRIGORÍFICO ALFA LTDA"), n(1234)}, {n(5), Variant("BETA ALIMENTOS S/A"), Variant::null()}}},
        {"triva_pec.destino_abate",
         {"id_destino_abate", "descricao", "sigla"},
         {{n(1), Variant("UNIÃO EUROPÉIA"), Variant("UE")},
          {n(2), Variant("CHINA"), Variant::null()},
          {n(3), Variant("O'HARA: ?"), Variant("X")}}},
        {"triva_pec.registro_abate",
         {"id_registro_abate", "codigo_empresa", "data_abate", "sequencia", "peso_carcaca"},
         {{n(1), n(1), Variant::date(encodeDate(2024, 3, 5)), n(1), Variant(123.456)},
          {n(2), n(1), Variant::date(encodeDateTime(2024, 3, 5, 13, 45, 10)), n(2), Variant(98.7)},
          {n(3), n(1), Variant::date(encodeDate(2024, 3, 6)), n(3), Variant::null()}}},
    };
    return tables;
}

// Turns a fixture value into SQL text for the PostgreSQL script. Quotes inside a text are doubled,
// so O'HARA: ? becomes 'O''HARA: ?'. Types without a case of their own are written unquoted, which
// suits the numbers in the fixture.
std::string sqlLiteral(const Variant& v) {
    switch (v.type()) {
        case VarType::Null: return "NULL";
        case VarType::String: {
            std::string out = "'";
            for (char c : v.toString()) out += c == '\'' ? std::string("''") : std::string(1, c);
            return out + "'";
        }
        case VarType::Date: {
            // The time of day is always written, down to whole seconds: the second slaughter
            // record gives TIMESTAMP '2024-03-05 13:45:10', and a plain date gives 00:00:00.
            const DateParts p = decodeDateTime(v.toDateTime());
            char text[40];
            std::snprintf(text, sizeof text, "TIMESTAMP '%04d-%02d-%02d %02d:%02d:%02d'", p.year, p.month, p.day, p.hour,
                          p.minute, p.second);
            return text;
        }
        default: return v.toString();
    }
}

std::string madeUp() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string s = "P";
    // The size of the array includes its closing NUL, hence the minus one: the index runs from 0
    // to 35. The result has 21 characters, all capitals or digits, so it needs no escaping inside
    // the quoted password of SET ROLE.
    for (int i = 0; i < 20; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}

class EmbeddedServer : public Server {
public:
    // The order matters: the path and both passwords are set before createDatabase reads them, and
    // the file exists before the writer opens it. The fixture rows of all tables are committed
    // together at the end, before a test connection can look for them.
    EmbeddedServer() {
        db_.path = dir_.file("plant.db");
        db_.rolePassword = madeUp();
        db_.password = madeUp();
        server::embedded::createDatabase(db_.path, {db_.rolePassword, {{db_.user, db_.password, {}}}});
        server::embedded::registerEmbeddedDriver();
        server::embedded::DatabaseWriter writer(db_.path);
        for (const Table& t : fixtureTables()) {
            auto inserter = writer.prepare(t.name, t.columns);
            for (const auto& row : t.rows) inserter.row(row);
        }
        writer.commit();
    }
    void addBoxes() override {
        server::embedded::DatabaseWriter writer(db_.path);
        auto boxes = writer.prepare("triva_pcp.lote_entrada", testsupport::boxColumns());
        for (int64_t i = 1; i <= kBoxes; ++i) boxes.row(testsupport::boxRow(i));
        writer.commit();
    }
    void configure(Connection& connection) const override {
        connection.setDriverId("Ora");
        db_.configure(connection);
        const std::string role = "SET ROLE TRIVA_USER IDENTIFIED BY \"" + db_.rolePassword + "\"";
        // The hook runs when the connection opens, long after configure has returned, so it takes
        // its own copy of the role statement. A reference to the local text would dangle by then.
        connection.setAfterConnect([role](Connection& c) { c.execute(role, {}); });
    }
    bool keepsExactDecimals() const override { return false; }  // SQLite holds 64-bit integers and doubles
    void expectServerCode(const DatabaseError& e, const char* oracleCode, const char*) const override {
        // Searching backwards from position 0 can only match at the start, so this demands that
        // the message begins with the Oracle code and not merely contains it.
        EXPECT_EQ(std::string(e.what()).rfind(oracleCode, 0), 0u) << e.what();
    }

private:
    testsupport::TempDir dir_;
    testsupport::TestDatabase db_;
};

class PostgresOverOdbc : public Server {
public:
    PostgresOverOdbc() {
        // The fixture becomes one script with an INSERT per row, run in a single call. A row of
        // the company table turns into INSERT INTO triva_fis.empresa (codigo_empresa,
        // razao_social, sif) VALUES (5, 'BETA ALIMENTOS S/A', NULL).
        std::string rows;
        for (const Table& t : fixtureTables()) {
            std::string columns;
            for (const auto& c : t.columns) columns += (columns.empty() ? "" : ", ") + c;
            for (const auto& row : t.rows) {
                std::string values;
                for (const auto& v : row) values += (values.empty() ? "" : ", ") + sqlLiteral(v);
                rows += "INSERT INTO " + std::string(t.name) + " (" + columns + ") VALUES (" + values + ");\n";
            }
        }
        pg_.runSql(rows);
        registerDriver("ODBC", odbc::makeOdbcDriver());
    }
    void addBoxes() override { pg_.addBoxes(kBoxes); }
    const testsupport::PostgresServer& postgres() const { return pg_; }
    void configure(Connection& connection) const override {
        connection.setDriverId("ODBC");
        // The whole ODBC connection string travels in the Database parameter; the user name and
        // password go separately, and the driver joins them to it.
        connection.params().setValue("Database", pg_.connectionString());
        connection.params().setValue("User_Name", pg_.user());
        connection.params().setValue("Password", pg_.password());
    }
    bool keepsExactDecimals() const override { return true; }
    void expectServerCode(const DatabaseError& e, const char*, const char* sqlState) const override {
        // The message wording is left to the server here and only the SQLSTATE is compared, so
        // oracleCode goes unused.
        EXPECT_EQ(e.sqlState(), sqlState) << e.what();
    }

private:
    testsupport::PostgresServer pg_;
};

enum class Kind { Embedded, PostgresOdbc };

// GoogleTest appends this to the test name, as in QueriesGiveTheSameColumnsAndRows/Embedded. It
// allows only letters, digits and underscores there, and each kind needs a different name.
std::string kindName(const ::testing::TestParamInfo<Kind>& info) {
    return info.param == Kind::Embedded ? "Embedded" : "OdbcPostgres";
}

// Each test process builds only the server its test runs on.
Server& server(Kind kind) {
    static std::unique_ptr<Server> embedded, postgres;
    // A reference, so the server built below is stored in the static pointer and found again by
    // the next call. It then lives until the process ends, together with whatever the tests have
    // written to it.
    auto& slot = kind == Kind::Embedded ? embedded : postgres;
    if (!slot)
        slot =
            kind == Kind::Embedded ? std::unique_ptr<Server>(new EmbeddedServer) : std::unique_ptr<Server>(new PostgresOverOdbc);
    return *slot;
}

class DriverContract : public ::testing::TestWithParam<Kind> {
protected:
    // Each test gets a new connection, while the server behind it is reused.
    void SetUp() override { server(GetParam()).configure(conn); }
    Server& srv() const { return server(GetParam()); }
    Connection conn;
};

// ---- comparing values ----

::testing::AssertionResult sameValue(const Variant& expected, const Variant& actual) {
    auto fail = [&] {
        return ::testing::AssertionFailure() << "expected " << varTypeName(expected.type()) << " '" << expected.toString()
                                             << "', got " << varTypeName(actual.type()) << " '" << actual.toString() << "'";
    };
    // An expected null accepts a null or an empty value, and any other expectation fails on
    // either. After this check both sides hold something, so the cases below need not think of
    // null.
    if (expected.isNull() || actual.isNullOrEmpty())
        return expected.isNull() && actual.isNullOrEmpty() ? ::testing::AssertionSuccess() : fail();
    switch (expected.type()) {
        case VarType::String:
            return actual.type() == VarType::String && actual.toString() == expected.toString() ? ::testing::AssertionSuccess()
                                                                                                : fail();
        case VarType::Date:
            // Date values count in days, so 0.5 / 86400 is half a second. That absorbs the
            // rounding of a time stored as a fraction of a day, yet still tells neighbouring
            // seconds apart.
            return actual.type() == VarType::Date && std::fabs(actual.toDateTime() - expected.toDateTime()) < 0.5 / 86400
                       ? ::testing::AssertionSuccess()
                       : fail();
        case VarType::Decimal:
            // Compared as text, since going through a double would lose the digits these cases are
            // about.
            return actual.type() == VarType::Decimal && actual.toString() == expected.toString() ? ::testing::AssertionSuccess()
                                                                                                 : fail();
        default: {
            // Any numeric type will do, because the servers may deliver the same number as an
            // integer or as a double.
            if (!actual.isNumber()) return fail();
            const double e = expected.toDouble(), a = actual.toDouble();
            // The tolerance is relative for large values and absolute below 1: an expected 222.156
            // allows a difference of about 0.0000002, and an expected 0 allows 0.000000001.
            return std::fabs(a - e) <= 1e-9 * std::max(1.0, std::fabs(e)) ? ::testing::AssertionSuccess() : fail();
        }
    }
}

// ---- the table of cases ----

struct ExpectedColumn {
    const char* name;
    FieldType type = FieldType::Unknown;  // Unknown: the servers may type it differently
    int size = 0;                         // checked when not 0
};

struct QueryCase {
    const char* name;
    const char* sql;
    // Names are given without the colon. A name used several times in the statement is listed
    // once, and its value has to reach every use.
    ParamValues params;
    std::vector<ExpectedColumn> columns;
    // Rows are compared by position, so a case that returns more than one needs an order by in its
    // statement.
    std::vector<std::vector<Variant>> rows;
    bool needsExactDecimals = false;
};

// Makes a double even for whole numbers, so identifiers are also bound as floats here, unlike the
// 64-bit integers used to fill the tables.
Variant n(double v) { return Variant(v); }
Variant d(int y, int m, int day, int h = 0, int mi = 0, int s = 0) { return Variant::date(encodeDateTime(y, m, day, h, mi, s)); }

// The texts of these cases hold colons, question marks, quotes and comments on purpose: only a
// real marker may be bound. In the third case :nome, :x, :y and :z must stay as they are, which
// leaves :id as the only parameter.
const std::vector<QueryCase>& queryCases() {
    // The expected rows follow from the fixture. With :c = 1 the repeated name finds companies 1
    // and 1 + 4 = 5. The date range from 5 March up to but excluding 6 March keeps the record of
    // 13:45:10 and drops the third. The sum is 123.456 + 98.7 = 222.156, because sum skips the
    // null weight while count(*) still counts its row, giving 3.
    static const std::vector<QueryCase> cases = {
        {"typed columns, a float parameter and a null",
         "select codigo_empresa, razao_social, sif from triva_fis.empresa where codigo_empresa = :codigo",
         {{"codigo", n(5)}},
         {{"CODIGO_EMPRESA", FieldType::SmallInt}, {"RAZAO_SOCIAL", FieldType::String, 60}, {"SIF", FieldType::Integer}},
         {{n(5), Variant("BETA ALIMENTOS S/A"), Variant::null()}}},
        {"a repeated name is bound at every use",
         "select codigo_empresa from triva_fis.empresa where codigo_empresa = :c or codigo_empresa = :c + 4 "
         "order by codigo_empresa",
         {{"C", n(1)}},
         {{"codigo_empresa", FieldType::SmallInt}},
         {{n(1)}, {n(5)}}},
        {"markers in texts, quoted names and comments stay as written",
         "select descricao, ':nome' \"Texto :x\" /* :y */ from triva_pec.destino_abate\n"
         "where id_destino_abate = :id -- :z",
         {{"id", n(3)}},
         {{"DESCRICAO", FieldType::String, 60}, {"Texto :x"}},
         {{Variant("O'HARA: ?"), Variant(":nome")}}},
        {"texts with accents match",
         "select id_destino_abate from triva_pec.destino_abate where descricao = :d or sigla = :s order by 1",
         {{"d", Variant("UNIÃO EUROPÉIA")}, {"s", Variant("X")}},
         {{"ID_DESTINO_ABATE", FieldType::FMTBcd}},
         {{n(1)}, {n(3)}}},
        {"dates travel typed both ways, with their time of day",
         "select id_registro_abate, data_abate from triva_pec.registro_abate\n"
         "where data_abate >= :desde and data_abate < :ate order by 1",
         {{"desde", d(2024, 3, 5)}, {"ate", d(2024, 3, 6)}},
         {{"ID_REGISTRO_ABATE", FieldType::FMTBcd}, {"DATA_ABATE", FieldType::SQLTimeStamp}},
         {{n(1), d(2024, 3, 5)}, {n(2), d(2024, 3, 5, 13, 45, 10)}}},
        {"a fractional float equals the stored decimal and no more",
         "select id_registro_abate, peso_carcaca from triva_pec.registro_abate\n"
         "where peso_carcaca = :igual or peso_carcaca > :acima order by 1",
         {{"igual", n(98.7)}, {"acima", n(123.456)}},
         {{"ID_REGISTRO_ABATE"}, {"PESO_CARCACA", FieldType::Float}},
         {{n(2), n(98.7)}}},
        {"a null is neither zero nor empty",
         "select id_registro_abate, peso_carcaca from triva_pec.registro_abate where peso_carcaca is null",
         {},
         {{"ID_REGISTRO_ABATE"}, {"PESO_CARCACA", FieldType::Float}},
         {{n(3), Variant::null()}}},
        {"aggregates over decimals",
         "select sum(peso_carcaca) total, count(*) quantos, max(data_abate) ultimo from triva_pec.registro_abate",
         {},
         {{"TOTAL"}, {"QUANTOS"}, {"ULTIMO", FieldType::SQLTimeStamp}},
         {{n(222.156), n(3), d(2024, 3, 6)}}},
        {"an empty result still describes its columns",
         "select codigo_empresa, razao_social from triva_fis.empresa where codigo_empresa = :codigo",
         {{"codigo", n(99)}},
         {{"CODIGO_EMPRESA", FieldType::SmallInt}, {"RAZAO_SOCIAL", FieldType::String, 60}},
         {}},
        {"a whole number wider than a double keeps every digit",
         "select cast(123456789012345678901234567890 as numeric(38)) grande from dual",
         {},
         {{"GRANDE", FieldType::FMTBcd}},
         {{Variant::decimal("123456789012345678901234567890")}},
         true},
    };
    return cases;
}

TEST_P(DriverContract, QueriesGiveTheSameColumnsAndRows) {
    for (const QueryCase& c : queryCases()) {
        SCOPED_TRACE(c.name);
        // The 30-digit number does not fit a 64-bit integer, and a double would round it, so the
        // case has no meaning on a server limited to those two.
        if (c.needsExactDecimals && !srv().keepsExactDecimals()) continue;
        Query q(&conn);
        q.setSql(c.sql);
        // Parameters can be reached only after setSql, since they come from the statement text.
        for (const auto& [name, value] : c.params) q.paramByName(name).setValue(value);
        ASSERT_NO_THROW(q.open());
        // The loops below index fields by the expected columns, so a different count has to end
        // the test here.
        ASSERT_EQ(q.fieldCount(), int(c.columns.size()));
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const Field& f = q.field(int(i));
            EXPECT_TRUE(sameName(f.name(), c.columns[i].name)) << f.name();
            if (c.columns[i].type != FieldType::Unknown) {
                // Comparing the type names makes a failure readable. The std::string on one side
                // forces a comparison by content instead of by pointer.
                EXPECT_EQ(fieldTypeName(f.type()), std::string(fieldTypeName(c.columns[i].type))) << f.name();
            }
            if (c.columns[i].size) {
                EXPECT_EQ(f.size(), c.columns[i].size) << f.name();
            }
        }
        size_t row = 0;
        for (; !q.eof(); q.next(), ++row) {
            // Stops before c.rows is read past its end. A result that is too short is caught by
            // the count after the loop.
            ASSERT_LT(row, c.rows.size()) << "more rows than expected";
            for (size_t i = 0; i < c.columns.size(); ++i)
                EXPECT_TRUE(sameValue(c.rows[row][i], q.field(int(i)).value())) << "row " << row << " column " << i;
        }
        EXPECT_EQ(row, c.rows.size());
    }
}

TEST_P(DriverContract, RefusedStatementsCarryTheServerMessageAndLeaveTheSessionUsable) {
    // The flag chooses execSQL for the statement that returns no rows. The two codes name the same
    // refusal, once as Oracle reports it and once as a SQLSTATE; each server checks its own.
    struct ErrorCase {
        const char* sql;
        bool execute;
        const char* oracleCode;
        const char* sqlState;
    };
    const ErrorCase cases[] = {
        {"select * from triva_fis.nao_existe", false, "ORA-00942", "42P01"},
        {"insert into triva_fis.empresa (codigo_empresa) values (:codigo)", true, "ORA-00001", "23505"},
        {"select codigo_empresa from triva_fis.empresa where codigo_inexistente = 1", false, "ORA-00904", "42703"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        Query q(&conn);
        q.setSql(c.sql);
        // Only the insert has a parameter. Company 1 is already in the fixture, so the value 1
        // provokes the duplicate key.
        if (q.params().count()) q.params()[0].setAsFloat(1);
        try {
            c.execute ? q.execSQL() : q.open();
            ADD_FAILURE() << "the server accepted it";
        } catch (const DatabaseError& e) {
            EXPECT_FALSE(std::string(e.what()).empty());
            srv().expectServerCode(e, c.oracleCode, c.sqlState);
        }
        EXPECT_FALSE(q.active());
        // A second query on the same connection shows that the refusal did not spoil the session.
        // PostgreSQL, for one, rejects further statements in a failed transaction until it is
        // rolled back. The count of 2 also proves that the refused insert left no row.
        Query after(&conn);
        after.setSql("select count(*) n from triva_fis.empresa");
        after.open();
        EXPECT_EQ(after.fieldByName("N").asInteger(), 2);
    }
}

TEST_P(DriverContract, StatementsWithoutRowsRunAnUntouchedDeleteIsNoErrorAndAnEmptyTextIsNull) {
    Query q(&conn);
    q.setSql("delete from triva.clausula_in where chave = :chave");
    q.paramByName("chave").setAsFloat(9);
    // No row has this key yet, so the delete touches nothing and must still succeed.
    q.execSQL();
    q.setSql("insert into triva.clausula_in (chave, numero) values (:chave, :numero)");
    // The values go in unsorted, so reading 3, 5, 7 shows the order by at work. The statement is
    // set once and run three times, with both parameters given anew each time.
    for (double numero : {7.0, 3.0, 5.0}) {
        q.paramByName("chave").setAsFloat(9);
        q.paramByName("numero").setAsFloat(numero);
        q.execSQL();
    }
    Query read(&conn);
    read.setSql("select numero from triva.clausula_in where chave = :chave order by numero");
    read.paramByName("chave").setAsFloat(9);
    std::vector<double> numbers;
    for (read.open(); !read.eof(); read.next()) numbers.push_back(read.fieldByName("NUMERO").asFloat());
    EXPECT_EQ(numbers, (std::vector<double>{3, 5, 7}));
    read.close();
    // Setting a new text replaces the insert and its parameters, so the key has to be given again.
    // The delete returns the table to its former state for other tests on this server.
    q.setSql("delete from triva.clausula_in where chave = :chave");
    q.paramByName("chave").setAsFloat(9);
    q.execSQL();

    // An empty text is null, as on Oracle.
    q.setSql("insert into triva_pec.destino_abate (id_destino_abate, descricao, sigla) values (:id, :descricao, :sigla)");
    // Identifier 9 is outside the fixture's 1 to 3, so the row collides with none of them and can
    // be deleted by its number at the end.
    q.paramByName("id").setAsFloat(9);
    q.paramByName("descricao").setAsString("EGITO");
    q.paramByName("sigla").setAsString("");
    q.execSQL();
    read.setSql("select sigla from triva_pec.destino_abate where id_destino_abate = 9");
    read.open();
    EXPECT_TRUE(read.fieldByName("SIGLA").isNull());
    read.close();
    q.setSql("delete from triva_pec.destino_abate where id_destino_abate = 9");
    q.execSQL();
}

TEST_P(DriverContract, AHundredThousandRowsComeWholeAndInOrder) {
    srv().addBoxes();
    Query q(&conn);
    q.setSql(
        "select id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto, peso,\n"
        "       data_impressa, id_item_pedido_lote\n  from triva_pcp.lote_entrada order by id_lote_entrada");
    q.open();
    ASSERT_EQ(q.fieldCount(), 8);
    int64_t i = 0;
    int mismatches = 0;
    for (; !q.eof(); q.next()) {
        // Box numbers start at 1, so the counter is raised before use. The expected row is
        // computed again from its number, which also reveals a lost, repeated or misplaced row.
        const auto expected = testsupport::boxRow(++i);
        // After five mismatches the values are no longer compared, which keeps one systematic
        // difference from printing up to 800,000 failures. The rows are still counted to the end.
        for (int c = 0; c < 8 && mismatches < 5; ++c) {
            const auto same = sameValue(expected[size_t(c)], q.field(c).value());
            if (!same) ++mismatches;
            EXPECT_TRUE(same) << "box " << i << " column " << q.field(c).name();
        }
    }
    EXPECT_EQ(i, kBoxes);
}

// ---- what only the ODBC driver has to do ----

class OdbcDriverTest : public ::testing::Test {
protected:
    // The cast relies on server() building a PostgresOverOdbc for this kind, whatever other kinds
    // exist.
    const testsupport::PostgresServer& pg() { return static_cast<PostgresOverOdbc&>(server(Kind::PostgresOdbc)).postgres(); }
    // These parameters go straight to the driver without a Connection, using the upper-case names
    // it looks up.
    ConnectionParams params() {
        return {{"DATABASE", pg().connectionString()}, {"USER_NAME", pg().user()}, {"PASSWORD", pg().password()}};
    }
    std::vector<Variant> firstRow(const std::string& sql, const ParamValues& values = {}) {
        // Every call opens its own session. The cursor is declared after it and so is destroyed
        // first, while its session still exists.
        auto session = odbc::makeOdbcDriver()->connect(params());
        auto cursor = session->open(sql, values);
        std::vector<Variant> row;
        EXPECT_TRUE(cursor->next(row));
        return row;
    }
};

TEST_F(OdbcDriverTest, ConnectionStringsQuoteWhatTheSyntaxUses) {
    // A plain database name becomes a DSN, whereas a text that is already a connection string is
    // kept and its final semicolon is not doubled. Without a password no PWD is written. The
    // password a;b}c= with its trailing space needs braces, and the closing brace inside it is
    // doubled, giving {a;b}}c= }.
    const struct {
        ConnectionParams params;
        const char* expected;
    } cases[] = {
        {{{"DATABASE", "PLANT"}, {"USER_NAME", "EXPEDICAO"}, {"PASSWORD", "abc"}}, "DSN=PLANT;UID=EXPEDICAO;PWD=abc"},
        {{{"DATABASE", "Driver={X};DBQ=h:1521/P;"}, {"USER_NAME", "u"}}, "Driver={X};DBQ=h:1521/P;UID=u"},
        {{{"DATABASE", "PLANT"}, {"PASSWORD", "a;b}c= "}}, "DSN=PLANT;PWD={a;b}}c= }"},
    };
    for (const auto& c : cases) EXPECT_EQ(odbc::connectionString(c.params), c.expected);

    // Refused rather than passed on as something else: a password cut at its
    // NUL, a user name whose braces the server would take as part of it.
    const struct {
        // The NUL case passes its length, 8 + 1 + 2 = 11, because a std::string made from the
        // literal alone would end at the NUL and the case would test nothing.
        ConnectionParams params;
        const char* says;
    } refused[] = {
        {{{"DATABASE", "PLANT"}, {"USER_NAME", "u"}, {"PASSWORD", std::string("Plain123\0zz", 11)}}, "it holds a NUL"},
        {{{"DATABASE", "PLANT"}, {"USER_NAME", "EXP;EDICAO"}, {"PASSWORD", "abc"}}, "The user name cannot"},
        {{{"DATABASE", "PLANT"}, {"USER_NAME", "{EXPEDICAO}"}, {"PASSWORD", "abc"}}, "The user name cannot"},
        {{{"DATABASE", "PLANT"}, {"USER_NAME", "A=B"}, {"PASSWORD", "abc"}}, "The user name cannot"},
    };
    for (const auto& c : refused) {
        try {
            odbc::connectionString(c.params);
            ADD_FAILURE() << "accepted " << c.params.at("USER_NAME");
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find("Plain123"), std::string::npos) << "never the password";
        }
    }
}

TEST_F(OdbcDriverTest, RefusedLogonsSayWhyAndNeverShowThePassword) {
    const std::string password = pg().password();
    struct Case {
        const char* what;
        ConnectionParams params;
        const char* says;
    };
    // Each case fails at a different stage: at the server's password check, at reaching the
    // server, and in the driver manager before any server is involved.
    const Case cases[] = {
        {"wrong password",
         {{"DATABASE", pg().connectionString()}, {"USER_NAME", pg().user()}, {"PASSWORD", password + "x"}},
         "password authentication failed"},
        {"unreachable server",
         {{"DATABASE", "Driver={PostgreSQL Unicode};Servername=" + pg().socketFolder() + "/nowhere;Database=plant"},
          {"USER_NAME", pg().user()},
          {"PASSWORD", password}},
         "No such file or directory"},
        {"unknown data source",
         {{"DATABASE", "NO_SUCH_DSN"}, {"USER_NAME", "u"}, {"PASSWORD", password}},
         "Data source name not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            odbc::makeOdbcDriver()->connect(c.params);
            ADD_FAILURE() << "connected";
        } catch (const DatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
            // The wrong password is the real one with an x added, so searching for the real one
            // finds either.
            EXPECT_EQ(std::string(e.what()).find(password), std::string::npos);
            // A SQLSTATE has exactly five characters, so this shows that the driver passed one on
            // for failures of each origin.
            EXPECT_EQ(e.sqlState().size(), 5u);
        }
    }
}

TEST_F(OdbcDriverTest, DecimalsComeAsWholeNumbersDoublesOrExactDecimals) {
    // The expected type follows from the value and not from the declared precision. The largest
    // 64-bit integer stays whole, and 2.50 fits a double and loses its last zero. With 20
    // significant digits, 12345678901234567.891 is beyond a double, so it must arrive as an exact
    // decimal.
    const struct {
        const char* expression;
        Variant expected;
    } cases[] = {
        {"cast(9223372036854775807 as numeric(19))", Variant(int64_t{9223372036854775807})},
        {"cast(-0.0000000001 as numeric(20,10))", Variant(-1e-10)},
        {"cast(2.50 as numeric(10,2))", Variant(2.5)},
        {"cast(12345678901234567.891 as numeric(38,3))", Variant::decimal("12345678901234567.891")},
        {"cast(-99999999999999999999999999999999999999 as numeric(38))",
         Variant::decimal("-99999999999999999999999999999999999999")},
        {"cast(-0.00000000000000000001234567890123456 as numeric(38,37))",
         Variant::decimal("-0.00000000000000000001234567890123456")},
    };
    for (const auto& c : cases) {
        const auto row = firstRow(std::string("select ") + c.expression + " from dual");
        ASSERT_EQ(row.size(), 1u);
        // The type is checked apart from the text, because a double and a decimal can print the
        // same digits.
        EXPECT_EQ(row[0].type(), c.expected.type()) << c.expression << " gave " << row[0].toString();
        EXPECT_EQ(row[0].toString(), c.expected.toString()) << c.expression;
    }
}

TEST_F(OdbcDriverTest, ExactDecimalsAndLongTextsTravelWhole) {
    const auto decimal = Variant::decimal("-12345678901234567890123.456");
    std::string text;
    // Each repetition takes 2 + 2 + 1 + 3 + 4 = 12 bytes in UTF-8, so the text is 36,000 bytes
    // long.
    for (int i = 0; i < 3000; ++i) text += "ção€𝄞";  // 2-, 3- and 4-byte characters across the read pieces
    const auto row =
        firstRow("select cast(:d as numeric(38,3)), cast(:t as text) from dual", {{"d", decimal}, {"t", Variant(text)}});
    ASSERT_EQ(row.size(), 2u);
    // Its 26 digits exceed a double, so equal text proves that the value was exact both as a
    // parameter and as a result.
    EXPECT_EQ(row[0].toString(), decimal.toString());
    EXPECT_EQ(row[1].toString(), text);
}

// The TEST_P bodies above run only through this line, once for each kind. A further driver needs
// its value here, a name in kindName and a branch in server().
INSTANTIATE_TEST_SUITE_P(Drivers, DriverContract, ::testing::Values(Kind::Embedded, Kind::PostgresOdbc), kindName);

}  // namespace
