// The data layer against the real embedded server: mapping of declared
// column types, binding, the column probe of the search dialogs, packets.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/data/memory_dataset.h"
#include "platform/data/query.h"
#include "server/embedded/database.h"
#include "server/embedded/embedded_driver.h"
#include "tests/support/system_features.h"
#include "tests/support/temporary_folder.h"

using namespace platform::data;

namespace {

// Made up per run. It opens with a letter: the role's password is written
// unquoted in SET ROLE, where an identifier cannot start with a digit.
std::string randomText(size_t n) {
    // The first 26 characters are the letters, so a draw limited to the first 26 positions can
    // only give a letter.
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::string s;
    // The first draw is taken modulo 26 and later ones modulo 36; sizeof counts the terminating
    // NUL, and the minus one keeps it out of the text.
    for (size_t i = 0; i < n; ++i) s += chars[rd() % (i == 0 ? 26 : sizeof chars - 1)];
    return s;
}

// Builds a fresh database file for each test, with one user, one password-protected role and two
// small tables, and leaves conn configured but not open. dir is declared first and conn last, so
// conn is destroyed before the folder its file lives in.
class EmbeddedServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.file("plant.db");
        rolePassword = randomText(29);
        const std::string password = randomText(12);
        // Both passwords must be the very strings used again below: password for the login,
        // rolePassword for the SET ROLE statement in the hook.
        server::embedded::createDatabase(path, {rolePassword, {{"EXPEDICAO", password, {}}}});
        {
            // The inner scope ends the writer, after its commit, before a connection can open the
            // same file.
            server::embedded::DatabaseWriter w(path);
            auto e = w.prepare("triva_fis.empresa", {"codigo_empresa", "razao_social", "sif"});
            e.row({Variant(int64_t{1}), Variant("FRIGORÍFICO ALFA LTDA"), Variant(int64_t{1234})});
            // The null sif is what the binding test reads back through isNull().
            e.row({Variant(int64_t{5}), Variant("BETA ALIMENTOS S/A"), Variant::null()});
            auto d = w.prepare("triva_pec.destino_abate", {"id_destino_abate", "descricao", "sigla"});
            const char* names[] = {"UNIÃO EUROPÉIA", "CHINA", "RÚSSIA", "CHILE", "ARÁBIA SAUDITA", "HONG KONG", "EGITO"};
            // Ids run from 1 in array order, so CHINA is 2 and CHILE is 4; the tests below count
            // on these numbers.
            for (int i = 0; i < 7; ++i) d.row({Variant(int64_t{i + 1}), Variant(names[i]), Variant::null()});
            w.commit();
        }
        // conn was constructed with its driver name before SetUp ran, so the registration has to
        // be in place by the time a test first opens it, not earlier.
        server::embedded::registerEmbeddedDriver();
        conn.params().setValue("Database", path);
        conn.params().setValue("User_Name", "EXPEDICAO");
        conn.params().setValue("Password", password);
        // Runs when a session has been made. It executes a statement on the connection that is
        // just being set up, and setups counts the runs, so a test can tell how many sessions were
        // started.
        conn.setAfterConnect([this](Connection& c) {
            ++setups;
            Query role(&c);
            role.setSql("SET ROLE TRIVA_USER IDENTIFIED BY " + rolePassword);
            role.execSQL();
        });
    }
    // TearDown runs before the members are destroyed, so the session ends while the path and the
    // folder still exist.
    void TearDown() override { conn.close(); }

    testsupport::TempDir dir{"r213-data-"};
    std::string path, rolePassword;
    int setups = 0;
    Connection conn{"Ora"};
};

TEST_F(EmbeddedServerTest, OpenOnDemandBindingAndMappedTypes) {
    Query q(&conn);
    // The text after -- is a comment, so :ignored must not be collected as a parameter; only
    // :codigo counts. It is then found as CODIGO, since parameter names ignore case.
    q.setSql(
        "select codigo_empresa, razao_social, sif, sysdate agora, count(*) over() total\n"
        "  from triva_fis.empresa\n where codigo_empresa = :codigo -- :ignored\n");
    ASSERT_EQ(q.params().count(), 1);
    // A floating-point 5 bound against a whole-number column must still select company 5.
    q.paramByName("CODIGO").setAsFloat(5);
    q.open();
    // Nothing opened conn explicitly: q.open() did, and the hook ran once although it executes a
    // query of its own on that connection.
    EXPECT_EQ(setups, 1);
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").type(), FieldType::SmallInt);  // NUMBER(4)
    EXPECT_EQ(q.fieldByName("SIF").type(), FieldType::Integer);              // NUMBER(6)
    EXPECT_EQ(q.fieldByName("RAZAO_SOCIAL").type(), FieldType::String);
    EXPECT_EQ(q.fieldByName("AGORA").type(), FieldType::SQLTimeStamp);
    EXPECT_EQ(q.fieldByName("CODIGO_EMPRESA").asInteger(), 5);
    EXPECT_EQ(q.fieldByName("RAZAO_SOCIAL").asString(), "BETA ALIMENTOS S/A");
    EXPECT_TRUE(q.fieldByName("SIF").isNull());
    // The window count is taken after the where clause, so it gives 1 and not the 2 rows of the
    // table.
    EXPECT_EQ(q.fieldByName("TOTAL").asInteger(), 1);
    q.next();
    EXPECT_TRUE(q.eof());
}

TEST_F(EmbeddedServerTest, ColumnProbeAndPacketsWithLocalFilter) {
    Query probe(&conn);
    // ROWNUM = 0 returns no rows but still describes the columns, which is all a probe needs. The
    // quoted aliases must come back with their case and accents intact.
    probe.setSql(
        "SELECT * FROM (select id_destino_abate \"Código\", descricao \"Descrição\" "
        "from triva_pec.destino_abate) WHERE ROWNUM = 0");
    probe.open();
    EXPECT_TRUE(probe.eof());
    EXPECT_EQ(probe.fieldNames(), (std::vector<std::string>{"Código", "Descrição"}));
    EXPECT_EQ(probe.field(0).type(), FieldType::FMTBcd);  // NUMBER(10) keeps its decimal type

    Query q(&conn);
    q.setSql(
        "SELECT * FROM (\nselect id_destino_abate, descricao from triva_pec.destino_abate\n)\n"
        "/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY 1");
    MemoryDataSet cds;
    cds.setSource(&q);
    // Seven rows arrive as packets of 3, 3 and 1. CHINA (2) is in the first and CHILE (4) in the
    // second, so the loop has to fetch past the rows the filter hides, and reaching eof means the
    // last packet was read too.
    cds.setPacketRecords(3);
    cds.setFilter("DESCRICAO LIKE 'CH%' ");
    cds.setFiltered(true);
    cds.open();
    std::vector<int64_t> ids;
    for (; !cds.eof(); cds.next()) ids.push_back(cds.fieldByName("ID_DESTINO_ABATE").asLargeInt());
    EXPECT_EQ(ids, (std::vector<int64_t>{2, 4}));
    EXPECT_TRUE(cds.allFetched());
    cds.setFiltered(false);
    cds.setIndexFieldNames("DESCRICAO");
    // In description order the rows are ARÁBIA SAUDITA, CHILE, CHINA, EGITO and so on; the first
    // one not below "E" is EGITO.
    cds.findNearest({Variant("E")});
    EXPECT_EQ(cds.fieldByName("DESCRICAO").asString(), "EGITO");
    // The probe and the packet query shared one session, so the role was set only once.
    EXPECT_EQ(setups, 1);
}

TEST_F(EmbeddedServerTest, RefusedStatementCarriesTheServerMessage) {
    Query q(&conn);
    q.setSql("select * from triva_fis.nao_existe");
    try {
        q.open();
        FAIL() << "the server accepted an unknown table";
    } catch (const DatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-"), std::string::npos) << e.what();
    }
    // A refused statement leaves the query closed but must not cost the connection its session.
    EXPECT_FALSE(q.active());
    EXPECT_TRUE(conn.connected());
}

}  // namespace

// A Qt application takes LC_NUMERIC from the user's environment; under a
// Brazilian one the C library reads "1.5" as 1 and prints 1.5 as "1,5".
// Numbers must read and print the same whatever it is.
class BrazilianNumericLocale : public EmbeddedServerTest {
protected:
    // The base SetUp comes first, so the database is built under the old locale. The current name
    // is copied into a string because a later setlocale call may overwrite the buffer it returns.
    // A skip here still runs TearDown, which by then has a saved name to restore.
    void SetUp() override {
        EmbeddedServerTest::SetUp();
        saved = setlocale(LC_NUMERIC, nullptr);
        if (!setlocale(LC_NUMERIC, testsupport::brazilianLocale()))
            GTEST_SKIP() << "no " << testsupport::brazilianLocale() << " locale on this machine";
    }
    void TearDown() override {
        // The locale belongs to the whole process, so it is put back before other tests run.
        setlocale(LC_NUMERIC, saved.c_str());
        EmbeddedServerTest::TearDown();
    }
    std::string saved;
};

TEST_F(BrazilianNumericLocale, NumbersReadAndPrintAsInTheCLocale) {
    struct Case {
        const char* text;
        double value;
    };
    // Both comma and point are read as the decimal mark, blanks around the number are ignored, and
    // exponents are accepted.
    for (const Case& c : {Case{"1,5", 1.5}, Case{"2.25", 2.25}, Case{" -7,125 ", -7.125}, Case{"1e3", 1000}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Variant(c.text).toDouble(), c.value);
    }
    // Text left over after the number is an error; the readable part "1,5" is not returned.
    EXPECT_THROW(Variant("1,5x").toDouble(), ConversionError);
    EXPECT_EQ(Variant(1234.5).toString(), "1234.5");

    Query q(&conn);
    // Column A converts a literal and B a bound string, so the server's own number reading is
    // covered on both routes.
    q.setSql("select to_number('1.5') a, to_number(:v) b from dual");
    q.paramByName("V").setAsString("3.75");
    q.open();
    EXPECT_EQ(q.fieldByName("A").asFloat(), 1.5);
    EXPECT_EQ(q.fieldByName("B").asFloat(), 3.75);

    MemoryDataSet destinations;
    Query all(&conn);
    all.setSql("select id_destino_abate from triva_pec.destino_abate");
    destinations.setSource(&all);
    // The decimal literal has to be read under the comma locale as well; ids 6 and 7 pass.
    destinations.setFilter("ID_DESTINO_ABATE > 5.5");
    destinations.setFiltered(true);
    destinations.open();
    int count = 0;
    for (; !destinations.eof(); destinations.next()) ++count;
    EXPECT_EQ(count, 2);
}
