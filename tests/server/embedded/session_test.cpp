// Log-in, the role, the session's server objects and the private scratch list.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/config/secret.h"
#include "platform/data/driver.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "server/embedded/functions.h"
#include "tests/support/plant_suite.h"
#include "tests/support/system_features.h"

using namespace testsupport;
using platform::data::DatabaseError;
using platform::data::Variant;

namespace {

// The tests share plant_, which comes from the base fixture. Those that alter a database file do
// it on a copy or on one of their own; the others read plant_'s tables or write rows of
// TRIVA.CLAUSULA_IN, which belong to one session. Keep to that, or one test's changes show up in
// another's.
class Session : public PlantSuite {
protected:
    // Catches DatabaseError alone: another exception leaves the helper and fails the test. When f
    // succeeds the result is "no error", which holds no ORA code, so a search for the expected
    // code fails and prints that text.
    std::string errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DatabaseError& e) {
            return e.what();
        }
        return "no error";
    }
};

// Callers bind k as the double 1.0, so the count also depends on a floating-point bind matching
// the integer key 1.
const char* kKeyCount = "select count(*) n from TRIVA.CLAUSULA_IN where chave = :k";

}  // namespace

TEST_F(Session, LogonIsCheckedAgainstTheStoredUsers) {
    auto driver = platform::data::findDriver("Ora");
    // The path lies beside the real file, in a directory that exists. A driver that opened the
    // file in create mode would therefore succeed and leave a new file, which the check after the
    // loop looks for.
    const std::string missing = plant_->db.path + ".nao-existe";
    struct Case {
        std::string db, user, password, expected;
    };
    // A wrong password, an unknown user and an empty password share one code, so the code does not
    // reveal which user names exist. In the second case the password is valid, but for another
    // user. The last case has correct credentials, so its error can come only from the path.
    const Case cases[] = {
        {plant_->db.path, "ANALISTA", plant_->db.passwordOf("ANALISTA") + "x", "ORA-01017"},
        {plant_->db.path, "NINGUEM", plant_->db.passwordOf("ANALISTA"), "ORA-01017"},
        {plant_->db.path, "ANALISTA", "", "ORA-01017"},
        {missing, "ANALISTA", plant_->db.passwordOf("ANALISTA"), "ORA-12154"},
    };
    for (const auto& c : cases) {
        const std::string msg = errorOf([&] {
            driver->connect({{"DATABASE", c.db}, {"USER_NAME", c.user}, {"PASSWORD", c.password}});
        });
        EXPECT_NE(msg.find(c.expected), std::string::npos) << msg;
        // Searching for an empty string succeeds at position 0, so the leak check would fail for
        // the empty password whatever the message says.
        if (!c.password.empty()) {
            EXPECT_EQ(msg.find(c.password), std::string::npos) << "a password in a message";
        }
    }
    EXPECT_FALSE(std::filesystem::exists(missing)) << "a missing database must not be created";
    // The user name is not case-sensitive; USER answers upper-case.
    auto s = driver->connect(
        {{"DATABASE", plant_->db.path}, {"USER_NAME", "analista"}, {"PASSWORD", plant_->db.passwordOf("ANALISTA")}});
    EXPECT_EQ(show(fetch(*s, "select user usuario from dual")), show(Rows{{Variant("ANALISTA")}}));
}

TEST_F(Session, PlantTablesNeedTheRole) {
    // With false the session opens without the role. The plant's tables then answer ORA-00942, the
    // code for a table that does not exist, both for a query and for a DELETE.
    auto s = plant_->db.session("ANALISTA", false);
    EXPECT_NE(errorOf([&] { fetch(*s, "select sigla from triva_pec.destino_abate"); }).find("ORA-00942"), std::string::npos);
    EXPECT_NE(errorOf([&] { s->execute("DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 1", {}); }).find("ORA-00942"), std::string::npos);
    EXPECT_EQ(fetch(*s, "select 1 x from dual").size(), 1u) << "DUAL needs no role";

    // The wrong password begins with the right one. Looking for rolePassword in the message thus
    // catches an echo of the typed statement as well as a leak of the stored value.
    const std::string wrong = "SET ROLE TRIVA_USER IDENTIFIED BY " + plant_->db.rolePassword + "X";
    const std::string msg = errorOf([&] { s->execute(wrong, {}); });
    EXPECT_NE(msg.find("ORA-01979"), std::string::npos) << msg;
    EXPECT_EQ(msg.find(plant_->db.rolePassword), std::string::npos) << "the password must not show";
    // A refused SET ROLE must leave the session as it was, with the tables still hidden.
    EXPECT_NE(errorOf([&] { fetch(*s, "select sigla from triva_pec.destino_abate"); }).find("ORA-00942"), std::string::npos);

    // The password may come quoted, and the statement may end with a semicolon.
    s->execute("set role triva_user identified by \"" + plant_->db.rolePassword + "\" ;", {});
    EXPECT_EQ(fetch(*s, "select sigla from triva_pec.destino_abate").size(), 3u);
    // The password is the right one here, so ORA-01924 can come only from the role's name. The
    // session already has its role at this point.
    EXPECT_NE(errorOf([&] { s->execute("SET ROLE OUTRO IDENTIFIED BY " + plant_->db.rolePassword, {}); }).find("ORA-01924"),
              std::string::npos);
}

TEST_F(Session, EveryStatementIsCounted) {
    auto s = plant_->db.session();
    // Taken after the session is open, so that whatever log-in and SET ROLE add to the counter
    // stays out of the difference.
    const auto before = server::embedded::statementCount();
    fetch(*s, "select 1 x from dual");
    // A block counts once, however many calls it holds: the query, this block of two calls and the
    // failing query below make 3.
    s->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; TRIVA.PKG_TRIVA.SET_EMPRESA(1); END;", {});
    // The returned text is dropped on purpose: errorOf only keeps the exception from ending the
    // test, since a statement that fails must be counted too.
    errorOf([&] { fetch(*s, "select nada from dual"); });
    EXPECT_EQ(server::embedded::statementCount(), before + 3);
}

TEST_F(Session, ServerObjects) {
    // Both sessions stay open side by side through the test, so a setting kept for the whole
    // process rather than per session would show up in the other one.
    auto analista = plant_->db.session("ANALISTA");
    auto gerente = plant_->db.session("GERENTE");
    const char* company = "select TRIVA.PKG_TRIVA.Get_Empresa EMPRESA from dual";
    EXPECT_EQ(show(fetch(*analista, company)), show(Rows{{Variant::null()}})) << "null until set";
    // The company is bound as the double 5.0 and must read back as the integer 5.
    analista->execute("BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(5.0)}});
    EXPECT_EQ(show(fetch(*analista, company)), show(Rows{{i64(5)}}));
    EXPECT_EQ(show(fetch(*gerente, company)), show(Rows{{Variant::null()}})) << "the company is the session's own";
    // An alias written without quotes gives an upper-case column name; the quoted "Data" further
    // down keeps its case.
    EXPECT_EQ(analista->open(company, {})->columns()[0].name, "EMPRESA");

    // The answer depends on the user: ANALISTA gets 1 for company 5 and 0 for 12, GERENTE gets 1
    // for both. GERENTE has set no company by then, so the right does not come from SET_EMPRESA.
    const char* rights = "select codigo_empresa, TRIVA.PERMISSAO_EMPRESA(codigo_empresa) p from triva_fis.empresa order by 1";
    EXPECT_EQ(show(fetch(*analista, rights)), show(Rows{{i64(5), i64(1)}, {i64(12), i64(0)}}));
    EXPECT_EQ(show(fetch(*gerente, rights)), show(Rows{{i64(5), i64(1)}, {i64(12), i64(1)}}));

    // NLS settings change the session's texts from Oracle's defaults.
    const char* texts = "select to_char(0.5) n, to_char(data_faturamento) d from triva_ven.pedido where sequencial_pedido = 10";
    // By default 0.5 has no leading zero and the month is an English abbreviation.
    EXPECT_EQ(show(fetch(*gerente, texts)), show(Rows{{Variant(".5"), Variant("05-MAR-24")}}));
    gerente->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    // The statement text is the same as before the settings changed, so a result or format
    // remembered by text would give the old answer here.
    EXPECT_EQ(show(fetch(*gerente, texts)), show(Rows{{Variant(",5"), Variant("05/03/24")}}));

    // SYSDATE is local time, typed as a date.
    auto c = gerente->open("SELECT SYSDATE \"Data\" FROM DUAL", {});
    EXPECT_EQ(c->columns()[0].name, "Data");
    Row r;
    // An ASSERT, because r[0] below may be read only when a row has arrived.
    ASSERT_TRUE(c->next(r));
    ASSERT_EQ(r[0].type(), platform::data::VarType::Date);
    // Date values count in days, so 1.0 / 24 / 60 is one minute: enough for the time between the
    // two clock readings, yet far less than an error of a whole time zone.
    EXPECT_LT(std::fabs(r[0].toDateTime() - server::embedded::localNow()), 1.0 / 24 / 60);

    // The part 065 is the day of the year: 5 March 2024 is 31 + 29 + 5 = 65, with the leap day
    // counted, and it is padded to three digits. The final 24 is the year.
    const char* code =
        "select triva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif, :d) c "
        "from triva_fis.empresa emp where emp.codigo_empresa = 5";
    EXPECT_EQ(show(fetch(*gerente, code, {{"d", day(2024, 3, 5)}})), show(Rows{{Variant("1234-05-065-24")}}));
}

TEST_F(Session, FailingBlockStopsAndUndoesItself) {
    auto s = plant_->db.session();
    // Removes the rows under key 3 and then inserts 40, so the test knows its starting value
    // exactly.
    s->execute(
        "BEGIN DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 3; INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 40); END;", {});
    // Gives 40 + 2 = 42. The statement says :mais and the bind is named MAIS, so bind names have
    // to match without regard to case.
    s->execute("UPDATE TRIVA.CLAUSULA_IN c SET NUMERO = c.NUMERO + :mais WHERE CHAVE = 3", {{"MAIS", Variant(2.0)}});
    // The DELETE and the insert of 7 succeed before 1/0 fails, and the insert of 9 comes after it.
    // Undoing the block must bring back the deleted row and drop the 7, and stopping must keep the
    // 9 out.
    const std::string msg = errorOf([&] {
        s->execute(
            "BEGIN\n DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 3;\n INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, :n);\n"
            " INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (3, 1/0);\n INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) "
            "VALUES (3, 9);\nEND;",
            {{"N", Variant(7.0)}});
    });
    EXPECT_NE(msg.find("ORA-01476"), std::string::npos) << msg;
    // 42 also shows how far the undo goes: it ends at the start of the block. The UPDATE before it
    // was given no COMMIT and must still hold, otherwise the answer would be 40.
    EXPECT_EQ(show(fetch(*s, "select numero from TRIVA.CLAUSULA_IN where chave = 3")), show(Rows{{i64(42)}}));
}

TEST_F(Session, ScratchListIsPrivateToItsSessionAndSurvivesCommits) {
    auto a = plant_->db.session();
    auto b = plant_->db.session();
    // The insert takes its rows from a plant table of three rows, hence the count of 3 below.
    a->execute(
        "BEGIN DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 1; INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) "
        "select 1, id_tabela_pcp from triva_pcp.tabela_pcp; END;",
        {});
    // An Oracle temporary table may empty itself at commit. This one has to keep its rows, because
    // the program's later queries in the session read them.
    a->execute("COMMIT", {});
    EXPECT_EQ(show(fetch(*a, kKeyCount, {{"k", Variant(1.0)}})), show(Rows{{i64(3)}}));
    EXPECT_EQ(show(fetch(*b, kKeyCount, {{"k", Variant(1.0)}})), show(Rows{{i64(0)}}));
    // The same key in both sessions: if they shared storage, the next count for a would be 4.
    b->execute("INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 99)", {});
    EXPECT_EQ(show(fetch(*a, kKeyCount, {{"k", Variant(1.0)}})), show(Rows{{i64(3)}}));
}

// Another process on the same file sees none of a session's scratch list,
// and its rows stay its own.
TEST_F(Session, ScratchListOfAnotherProcessIsItsOwn) {
    if (!testsupport::canFork()) GTEST_SKIP() << "another process on the same file is made with fork";
    auto a = plant_->db.session();
    a->execute(
        "BEGIN DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 1; INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) "
        "select 1, id_tabela_pcp from triva_pcp.tabela_pcp; END;",
        {});
    a->execute("COMMIT", {});
    // The child opens a session of its own, since a SQLite connection must not be carried across a
    // fork. It reports through its return code, because a failed EXPECT in the child would not
    // reach the parent's test result.
    const int code = testsupport::runForked([&] {
        auto c = plant_->db.session();
        Row r;
        auto cur = c->open(kKeyCount, {{"k", Variant(1.0)}});
        // No row at all counts as a failure too: count(*) has to return one row even when nothing
        // matches.
        if (!cur->next(r) || r[0].toInt64() != 0) return 2;
        cur.reset();
        c->execute("INSERT INTO TRIVA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 77)", {});
        return 0;
    });
    EXPECT_EQ(code, 0) << "2: the other process saw rows; 3: it failed";
    // Lists the values instead of counting them, so that the child's 77 would be visible if it
    // reached this session.
    EXPECT_EQ(show(fetch(*a, "select numero from TRIVA.CLAUSULA_IN where chave = 1 order by 1")),
              show(Rows{{i64(7)}, {i64(8)}, {i64(9)}}));
}

TEST_F(Session, CursorOutlivesItsSessionSafely) {
    auto s = plant_->db.session();
    // No row is read before the session is released, so the first step of the query happens
    // afterwards. The cursor itself has to keep alive whatever it needs from the connection.
    auto c = s->open("select sigla from triva_pec.destino_abate order by 1", {});
    s.reset();
    Row r;
    EXPECT_TRUE(c->next(r));
}

TEST_F(Session, DatabaseFileKeepsNoPasswordInTheClearAndIsNeverOverwritten) {
    std::ifstream in(plant_->db.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Without this, a file that could not be read would give an empty string, and the searches
    // below would pass without checking anything.
    ASSERT_FALSE(bytes.empty());
    const TestDatabase& db = plant_->db;
    for (const std::string& secret : {db.rolePassword, db.password, db.pdvPassword, db.analystPassword, db.managerPassword})
        EXPECT_EQ(bytes.find(secret), std::string::npos);
    // createDatabase must throw for a path that already exists, before it truncates or extends the
    // file; comparing sizes shows that it did neither.
    const auto size = std::filesystem::file_size(plant_->db.path);
    EXPECT_THROW(server::embedded::createDatabase(plant_->db.path, {"x", {}}), DatabaseError);
    EXPECT_EQ(std::filesystem::file_size(plant_->db.path), size);
}

// Each log-in hashes its password thousands of times: a password longer
// than any the settings take is refused unhashed, and never stored.
TEST_F(Session, PasswordsLongerThanAnySettingTakesAreRefused) {
    // One text sits exactly on the limit and the other a single byte over it, so an off-by-one in
    // the comparison fails one half of this test.
    const std::string longest(platform::config::kMaxSecretBytes, 'p'), tooLong = longest + "p";
    TempDir dir;
    // Each case has one password too long and the other short, so the role's and the user's limits
    // are checked separately.
    const struct { std::string role, user; } refused[] = {{tooLong, "pw"}, {"pw", tooLong}};
    for (const auto& c : refused) {
        const std::string msg = errorOf([&] {
            server::embedded::createDatabase(dir.file("x.db"), {c.role, {{"U", c.user, {}}}});
        });
        EXPECT_EQ(msg.substr(0, 9), "ORA-00988") << msg;
        // Both cases use the same path. A file left by the first would make createDatabase refuse
        // the second for being there already, with the length unchecked.
        EXPECT_FALSE(std::filesystem::exists(dir.file("x.db")));
    }
    // The limit itself is accepted, for the role and the user alike, and both passwords must then
    // work at log-in and SET ROLE.
    server::embedded::createDatabase(dir.file("plant.db"), {longest, {{"U", longest, {}}}});
    auto driver = platform::data::findDriver("Ora");
    auto login = [&](const std::string& password) {
        return driver->connect({{"DATABASE", dir.file("plant.db")}, {"USER_NAME", "U"}, {"PASSWORD", password}});
    };
    auto s = login(longest);
    s->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + longest, {});
    // 1 << 20 is 1,048,576 characters. When such a password is offered rather than stored, the
    // answer is the ordinary one for a wrong password, not ORA-00988. The first 9 characters are
    // "ORA-" and its five digits.
    EXPECT_EQ(errorOf([&] { login(std::string(1 << 20, 'p')); }).substr(0, 9), "ORA-01017");
    EXPECT_EQ(errorOf([&] { s->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + std::string(1 << 20, 'p'), {}); }).substr(0, 9),
              "ORA-01979");
}

TEST_F(Session, WriterStoresOracleValuesAndRefusesWrongOnes) {
    Plant plant(makeServerPlant);  // a file of its own: this test writes
    {
        // The block ends the writer before the next one opens the same file.
        server::embedded::DatabaseWriter w(plant.db.path);
        auto ins = w.prepare("triva_pec.pesagem_desossa", {"id_pesagem_desossa", "peso", "data_pesagem"});
        // The value comes back as 1.235 below: the column keeps three decimals and rounds, where
        // cutting off would give 1.234.
        ins.row({i64(900), Variant(1.23456), Variant::date(platform::data::encodeDateTime(2024, 3, 5, 10, 30, 0))});
        // In order: text that is no number, a plain number for a date column, a number too large
        // for its column, a key already used by the good row, and two values for three columns.
        const std::vector<std::pair<std::vector<Variant>, const char*>> bad = {
            {{i64(901), Variant("x"), Variant::null()}, "ORA-01722"},
            {{i64(902), Variant(1.0), Variant(45000.0)}, "ORA-00932"},
            {{i64(903), Variant(1e12), Variant::null()}, "ORA-01438"},
            {{i64(900), Variant(1.0), Variant::null()}, "ORA-00001"},
            {{i64(904), Variant(1.0)}, "ORA-00947"},
        };
        // The same prepared insert takes all the bad rows in turn, so each refusal must leave it
        // usable and must not disturb row 900, which is committed later.
        for (const auto& [values, code] : bad) {
            const std::string msg = errorOf([&] { ins.row(values); });
            EXPECT_NE(msg.find(code), std::string::npos) << msg;
        }
        auto dest = w.prepare("triva_pec.destino_abate", {"id_destino_abate", "sigla"});
        // Eleven characters are more than sigla holds; the text is refused, not shortened.
        EXPECT_NE(errorOf([&] { dest.row({i64(9), Variant("ABCDEFGHIJK")}); }).find("ORA-12899"), std::string::npos);
        // An unknown column is reported by prepare, before a row is given.
        EXPECT_NE(errorOf([&] { w.prepare("triva_pec.destino_abate", {"nada"}); }).find("ORA-00904"), std::string::npos);
        w.commit();
    }
    {
        server::embedded::DatabaseWriter w(plant.db.path);
        // The row itself is valid, so its absence below is due to the missing commit alone.
        w.prepare("triva_pec.destino_abate", {"id_destino_abate"}).row({i64(77)});
        // no commit: discarded
    }
    auto s = plant.db.session();
    EXPECT_EQ(show(fetch(*s, "select peso, data_pesagem from triva_pec.pesagem_desossa where id_pesagem_desossa = 900")),
              show(Rows{{Variant(1.235), Variant::date(platform::data::encodeDateTime(2024, 3, 5, 10, 30, 0))}}));
    EXPECT_EQ(show(fetch(*s, "select count(*) from triva_pec.destino_abate where id_destino_abate = 77")), show(Rows{{i64(0)}}));
}

TEST_F(Session, ManyDistinctStatementTextsEachKeepTheirOwnResult) {
    // More texts than the translation cache holds, as typed search words make them.
    auto s = plant_->db.session();
    // The first round runs 700 texts; the second repeats every seventh, from 0 to 693. Those
    // repeats include texts the cache has had to drop, which must be translated again without
    // picking up another text's result.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 700; i += (round ? 7 : 1)) {
            const std::string sql = "select " + std::to_string(i) + " x from dual";
            const Rows got = fetch(*s, sql);
            ASSERT_EQ(show(got), show(Rows{{i64(i)}})) << sql;
        }
}

TEST_F(Session, DamagedServerTablesGiveAClearError) {
    struct Case {
        const char* what;
        const char* alteration;
        bool setRole;  // the damage shows at SET ROLE rather than at log-in
    };
    // The null cases rename the table and rebuild it with plain columns, because the original
    // would refuse the null. In '5,abc' the valid first entry must not hide the second, and
    // 99999999999 is above 2147483647, the largest 32-bit int.
    const Case cases[] = {
        // A hand-made file need not keep this server's NOT NULL constraints.
        {"a user without salt",
         "alter table server_user rename to old_user; create table server_user (name text, salt text, hash text, companies text);"
         "insert into server_user select * from old_user; update server_user set salt = null where name = 'ANALISTA'",
         false},
        {"a user without hash",
         "alter table server_user rename to old_user; create table server_user (name text, salt text, hash text, companies text);"
         "insert into server_user select * from old_user; update server_user set hash = null where name = 'ANALISTA'",
         false},
        {"a company list that is no number", "update server_user set companies = '5,abc' where name = 'ANALISTA'", false},
        {"a company number beyond an int", "update server_user set companies = '99999999999' where name = 'ANALISTA'", false},
        {"a role without hash",
         "alter table server_role rename to old_role; create table server_role (name text, salt text, hash text);"
         "insert into server_role select * from old_role; update server_role set hash = null",
         true},
        {"a clock offset of 1e300 days",
         "create table if not exists server_parameter (name text primary key, value text not null);"
         "insert or replace into server_parameter values ('clock_offset_days', '1e300')",
         false},
    };
    const std::filesystem::path dir = std::filesystem::path(plant_->db.path).parent_path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string copy = (dir / "damaged.db").string();
        // Each case starts from a fresh copy, so the damages do not add up and the shared database
        // stays whole.
        std::filesystem::copy_file(plant_->db.path, copy, std::filesystem::copy_options::overwrite_existing);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, c.alteration, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Closed before the driver connects, so that the log-in meets a finished file with no
        // other connection on it.
        sqlite3_close(db);
        const std::string msg = errorOf([&] {
            auto s = platform::data::findDriver("Ora")->connect(
                {{"DATABASE", copy}, {"USER_NAME", "ANALISTA"}, {"PASSWORD", plant_->db.passwordOf("ANALISTA")}});
            // Where setRole is false the connect itself has to throw; if it did not, msg would be
            // "no error".
            if (c.setRole) s->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + plant_->db.rolePassword, {});
        });
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the text.
        EXPECT_EQ(msg.rfind("ORA-01578: ORACLE data block corrupted (", 0), 0u) << msg;
        std::filesystem::remove(copy);
    }
    // The setter gets the same value that was planted by hand above. It is given the shared file,
    // not a copy, so it has to refuse before it stores anything.
    EXPECT_THROW(server::embedded::setServerClockOffset(plant_->db.path, 1e300), DatabaseError);
}
