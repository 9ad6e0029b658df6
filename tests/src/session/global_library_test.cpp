/*
 * Tests the session library's two database connections against a small test plant: what opening
 * the main one sends, which company the session then has, what offline mode leaves out, and how
 * the second connection's parameters are built from the main one's. Tests that reach the server
 * first fill the main parameters with db.configure, then open the connection or let a statement
 * open it. Session functions such as EmpresaAtual are given no connection and work on the library
 * the fixture holds. Work done is checked through recorded statements or through differences in
 * the embedded server's statement count.
 */
#include "src/session/global_library.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/config/regional_settings.h"
#include "platform/data/driver.h"
#include "platform/data/query.h"
#include "platform/files/host.h"
#include "server/embedded/driver.h"
#include "tests/support/golden_texts.h"
#include "tests/support/statement_recorder.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Connection;
using platform::data::Query;

class GlobalLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        library = std::make_unique<session::ScopedGlobalLibrary>();
    }
    // The library goes first, while the database and its folder still exist.
    void TearDown() override { library.reset(); }
    Connection& main() { return library->DBXConnection; }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
};

TEST_F(GlobalLibraryTest, CreationLeavesBothConnectionsClosed) {
    EXPECT_FALSE(library->DBXConnection.connected());
    EXPECT_FALSE(library->SQLconectionThreads.connected());
    EXPECT_FALSE(library->ePDVOFFLine());
}

TEST_F(GlobalLibraryTest, OpeningSetsTheCompanyOfTheConnectionText) {
    struct Case {
        char decimalSeparator;
        const char* defaultCompany;
        int expected;
    };
    // Absent, a number, a decimal with the regional separator, and text that is no number.
    const platform::config::RegionalSettings saved = platform::config::RegionalSettings::current();
    // The same text changes meaning with the separator: "12,0" gives 12 under a comma but 0 under
    // a point, and "5.0" does the reverse. Text that does not parse gives company 0 rather than an
    // error.
    for (const Case& c : {Case{',', "", 0}, Case{',', "5", 5}, Case{',', "12,0", 12}, Case{',', "abc", 0}, Case{',', "5.0", 0},
                          Case{'.', "5.0", 5}, Case{'.', "12,0", 0}}) {
        SCOPED_TRACE(std::string(c.defaultCompany) + " with " + c.decimalSeparator);
        platform::config::RegionalSettings regional;
        regional.decimalSeparator = QLatin1Char(c.decimalSeparator);
        platform::config::RegionalSettings::setCurrent(regional);
        // The company is set while opening, so a connection left open from the previous case would
        // still show that case's company.
        main().close();
        db.configure(main(), c.defaultCompany);
        main().open();
        EXPECT_EQ(session::EmpresaAtual().toInt32(), c.expected);
        EXPECT_EQ(session::EmpresaAtual().type(), platform::data::VarType::Int32);
    }
    // The regional settings are shared by the whole process. The checks in the loop are EXPECTs,
    // which do not leave the test, so a failed one still gets here.
    platform::config::RegionalSettings::setCurrent(saved);
}

// The data module's statement texts, as the table beside this test words them.
std::map<QString, std::string> sessionStatements() {
    std::map<QString, std::string> texts;
    // A row without exactly two fields is dropped and a repeated name overwrites the earlier one,
    // so either mistake in the table shows up in the count below.
    for (const QStringList& row : testsupport::goldenTable(QStringLiteral(R213_TEST_TEXTS "/session_statements.tsv")))
        if (row.size() == 2) texts[row[0]] = row[1].toStdString();
    EXPECT_EQ(texts.size(), 4u);
    return texts;
}

// Opening the main connection sends the role, then the language settings,
// then the company (a Double), each as written, and nothing else; the
// session queries and the company change send their own texts.
TEST_F(GlobalLibraryTest, TheSessionsStatementsAreSentAsWrittenAndInOrder) {
    const auto texts = sessionStatements();
    testsupport::StatementRecorder recorder;
    db.configure(main(), "5");
    main().open();
    // A reference to the recorder's own list: after clear() the same name shows only the second
    // batch, which is why the indexes start at 0 again there.
    const auto& sent = recorder.sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].sql, "SET ROLE TRIVA_USER IDENTIFIED BY \"" + db.rolePassword + "\"");
    EXPECT_EQ(sent[1].sql, texts.at("language settings"));
    EXPECT_TRUE(sent[1].params.empty());
    EXPECT_EQ(sent[2].sql, texts.at("company"));
    ASSERT_EQ(sent[2].params.size(), 1u);
    EXPECT_EQ(sent[2].params.at("empresa").type(), platform::data::VarType::Double);
    EXPECT_EQ(sent[2].params.at("empresa").toDouble(), 5.0);

    recorder.clear();
    library->SetEmpresa(12);
    (void)session::EmpresaAtual();
    (void)session::DataHoraServidor();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].sql, texts.at("company"));
    EXPECT_EQ(sent[0].params.at("empresa").type(), platform::data::VarType::Double);
    EXPECT_EQ(sent[0].params.at("empresa").toDouble(), 12.0);
    EXPECT_EQ(sent[1].sql, texts.at("current company"));
    EXPECT_EQ(sent[2].sql, texts.at("server clock"));
}

// A session without a company (the server's function returns null): the
// current company reads as a 32-bit integer holding 0, not as a null.
TEST_F(GlobalLibraryTest, TheCurrentCompanyOfASessionWithoutOneIsZero) {
    // The session starts with company 5, so the null set below really replaces a value.
    db.configure(main(), "5");
    main().open();
    Query q(&main());
    q.setSql("BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(NULL); END;");
    q.execSQL();
    Query check(&main());
    check.setSql("select TRIVA.PKG_TRIVA.Get_Empresa EMPRESA from dual");
    check.open();
    // Checked first because a server that had stored 0 would also make the last two checks pass,
    // without the null ever being read.
    ASSERT_TRUE(check.fieldByName("EMPRESA").isNull()) << "the server keeps no company";
    const platform::data::Variant company = session::EmpresaAtual();
    EXPECT_EQ(company.type(), platform::data::VarType::Int32);
    EXPECT_EQ(company.toInt32(), 0);
}

// SetEmpresa changes the server session, not the stored "DEFAULT COMPANY", so reopening goes back
// to the parameter: the company runs 1, 5, 1.
TEST_F(GlobalLibraryTest, SetEmpresaLastsUntilTheNextOpen) {
    db.configure(main(), "1");
    main().open();
    library->SetEmpresa(5);
    EXPECT_EQ(session::EmpresaAtual().toInt32(), 5);
    EXPECT_EQ(main().params().value("DEFAULT COMPANY"), "1");
    main().close();
    main().open();
    EXPECT_EQ(session::EmpresaAtual().toInt32(), 1);
}

// Nothing here calls open(): the query inside EmpresaAtual does it. Reading 5 shows that the
// set-up ran before that query, not after it.
TEST_F(GlobalLibraryTest, AStatementOnAClosedConnectionOpensItWithTheSetUp) {
    db.configure(main(), "5");
    EXPECT_EQ(session::EmpresaAtual().toInt32(), 5);
    EXPECT_TRUE(main().connected());
}

TEST_F(GlobalLibraryTest, OfflineModeRunsNoSetUpStatement) {
    library->setePDVOFFLine(true);
    db.configure(main(), "5");
    // The count runs on for the whole embedded server, so only its difference over the open means
    // anything.
    const auto before = server::embedded::statementCount();
    main().open();
    EXPECT_EQ(server::embedded::statementCount(), before);
    EXPECT_TRUE(main().connected());
}

// The second connection's set-up runs the same statements, and none of them offline.
TEST_F(GlobalLibraryTest, SecondConnectionSetUpRunsOnlyOnline) {
    db.configure(main(), "5");
    main().open();
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "online");
        // Gives both rounds a known company that differs from the configured 5, and comes before
        // the count is taken so that its own statement is not included.
        library->SetEmpresa(0);
        library->setePDVOFFLine(offline);
        const auto before = server::embedded::statementCount();
        // The handler is called directly and given the main connection, whose session EmpresaAtual
        // reads. Online it sends three statements and the company goes from 0 to 5; offline it
        // sends none and the 0 stays.
        library->SQLconectionThreadsAfterConnect(main());
        EXPECT_EQ(server::embedded::statementCount(), before + (offline ? 0 : 3));
        library->setePDVOFFLine(false);
        EXPECT_EQ(session::EmpresaAtual().toInt32(), offline ? 0 : 5);
    }
}

TEST_F(GlobalLibraryTest, AFailingSetUpStopsThereAndLeavesTheConnectionOpen) {
    session::TGlobal_Library wrong;
    db.configure(wrong.DBXConnection, "5");
    const auto before = server::embedded::statementCount();
    // The password is read when the connect needs it, not when the module starts.
    platform::files::setEnvironment("R213_ROLE_PASSWORD", "WRONGPASSWORD1");
    // The connect itself succeeds and the set-up after it fails at its first statement, so the
    // language settings and the company are never sent. An exception from open() therefore does
    // not mean that the connection is closed.
    EXPECT_THROW(wrong.DBXConnection.open(), std::exception);
    platform::files::unsetEnvironment("R213_ROLE_PASSWORD");
    EXPECT_TRUE(wrong.DBXConnection.connected());
    EXPECT_EQ(server::embedded::statementCount(), before + 1) << "only the set-role command ran";
}

TEST_F(GlobalLibraryTest, SecondConnectionCopiesTheMainParametersWhole) {
    db.configure(main(), "5");
    // A parameter of the test's own, to show that the copy is not limited to a list of known
    // names.
    main().params().setValue("Extra", "x");
    library->SQLconectionThreadsBeforeConnect(library->SQLconectionThreads);
    // The lists are compared whole, order included: the main entries as they stand, then EnableBCD
    // at the end.
    auto expected = main().params().items();
    expected.emplace_back("EnableBCD", "False");
    EXPECT_EQ(library->SQLconectionThreads.params().items(), expected);
}

TEST_F(GlobalLibraryTest, OfflineSecondConnectionNamesThePointOfSaleDriverAndAccount) {
    session::TGlobal_Library offline;
    offline.setePDVOFFLine(true);
    db.configure(offline.DBXConnection, "5");
    platform::files::setEnvironment("R213_PDV_PASSWORD", "pdvsecret123");
    offline.SQLconectionThreadsBeforeConnect(offline.SQLconectionThreads);
    // The handler has already put the password into the parameters, so the variable can go before
    // the checks and does not reach later tests.
    platform::files::unsetEnvironment("R213_PDV_PASSWORD");
    const auto& p = offline.SQLconectionThreads.params();
    EXPECT_EQ(p.value("DriverName"), "Oracle (Core Lab)");
    EXPECT_EQ(p.value("ConnectionName"), "Oracle (Core Lab)");
    EXPECT_EQ(p.value("LibraryName"), "dbexpoda.dll");
    EXPECT_EQ(p.value("GetDriverFunc"), "getSQLDriverORA");
    EXPECT_EQ(p.value("DATABASE"), db.path);
    EXPECT_EQ(p.value("USER_NAME"), "TRIVA$PDV");
    EXPECT_EQ(p.value("PASSWORD"), "pdvsecret123");
    EXPECT_EQ(p.value("DEFAULT COMPANY"), "5");
    EXPECT_EQ(p.value("EnableBCD"), "False");
    EXPECT_EQ(p.value("RowsetSize"), "20") << "stored parameters stay";
}

// The account the offline second connection logs on with exists, and its
// default role lets it read the plant without any set-up statement.
TEST_F(GlobalLibraryTest, ThePointOfSaleAccountReadsThePlantWithoutTheSetUp) {
    library->setePDVOFFLine(true);
    db.configure(main(), "5");
    library->SQLconectionThreadsBeforeConnect(library->SQLconectionThreads);
    const auto& p = library->SQLconectionThreads.params();
    // Connecting through the driver itself bypasses the connection object and its events, so no
    // role, language or company statement runs before the select.
    auto session = platform::data::findDriver("Ora")->connect(
        {{"DATABASE", p.value("DATABASE")}, {"USER_NAME", p.value("USER_NAME")}, {"PASSWORD", p.value("PASSWORD")}});
    auto rows = session->open("select count(*) n from triva_pec.destino_abate", {});
    std::vector<platform::data::Variant> row;
    ASSERT_TRUE(rows->next(row));
    EXPECT_EQ(row.at(0).toInt32(), 2);
}

TEST_F(GlobalLibraryTest, ServerClockIsADateTimeNearTheLocalClock) {
    db.configure(main(), "1");
    const double server = session::DataHoraServidor();
    const auto now = std::time(nullptr);
    const std::tm local = platform::files::localTime(now);
    const double expected = platform::data::encodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                                           local.tm_min, local.tm_sec);
    // Date-times count in days, so 5.0 / 86400 allows five seconds between the server's clock and
    // the local one.
    EXPECT_NEAR(server, expected, 5.0 / 86400);
}

TEST(StrToFloatDef, ReadsNumbersTheModuleWay) {
    struct Case {
        const char* text;
        double expected;
    };
    // The comma is the decimal separator here: "1,5" reads as 1.5, while "1.5" falls back to the
    // default, 0. Outer spaces and an exponent are accepted; a lone sign is not a number.
    for (const Case& c : {Case{"5", 5}, Case{"-3", -3}, Case{"1,5", 1.5}, Case{"", 0}, Case{"1.5", 0}, Case{"x1", 0},
                          Case{" 7 ", 7}, Case{"1e2", 100}, Case{"-", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(session::strToFloatDef(c.text, 0), c.expected);
    }
}

}  // namespace
