/*
 * Pins how named parameters, connections and queries behave together, without a real database. The
 * connection tests share a fixture that installs a fake server, gives it one canned result and
 * prepares a closed connection. Opening that connection, directly or through a query, runs the
 * before-connect hook, the driver's connect and then the after-connect hook. The tests judge the
 * outcome by the fake's log, its last connect parameters and its live session count, so the order
 * of calls is checked as well as the final state.
 */
#include <gtest/gtest.h>

#include "fake_driver.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"

using namespace platform::data;

namespace {

TEST(ParamList, NamesIgnoreCaseAndKeepOrder) {
    ParamList p;
    // Either line ending separates entries and the blank line adds none. A name with nothing after
    // its equals sign still counts, which makes four entries; contains() is what tells it from a
    // missing name, since value() gives an empty text for both.
    p.setText("DriverName=Oracle\r\nRowsetSize=20\n\nErrorResourceFile=\nBlobSize=-1");
    EXPECT_EQ(p.count(), 4);
    EXPECT_EQ(p.value("rowsetsize"), "20");
    EXPECT_TRUE(p.contains("ERRORRESOURCEFILE"));
    EXPECT_EQ(p.value("ErrorResourceFile"), "");
    EXPECT_EQ(p.value("Missing"), "");
    EXPECT_FALSE(p.contains("Missing"));

    p.setValue("DRIVERNAME", "Oracle (Core Lab)");  // replaced in place
    p.setValue("EnableBCD", "False");               // appended
    p.remove("blobsize");
    // The replaced entry keeps its first place and its original spelling, DriverName, although it
    // was set as DRIVERNAME.
    EXPECT_EQ(p.text(), "DriverName=Oracle (Core Lab)\nRowsetSize=20\nErrorResourceFile=\nEnableBCD=False\n");

    ParamList copy;
    copy.setValue("Old", "1");
    copy = p;
    EXPECT_EQ(copy.text(), p.text());
    copy.clear();
    EXPECT_TRUE(copy.empty());
}

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = fake::install("FakeConn");
        // The canned result is keyed by the statement text, so the queries below must spell it
        // exactly like this.
        server->results["select 1 x from dual"] = {{fake::num("X", 1, 0)}, {{Variant(1)}}};
        conn.params().setValue("Database", "plant");
        conn.params().setValue("User_Name", "shipping");
    }
    std::shared_ptr<fake::Server> server;
    Connection conn{"FakeConn"};
};

TEST_F(ConnectionTest, StatementOnClosedConnectionOpensItAndRunsSetUpFirst) {
    int setups = 0;
    conn.setAfterConnect([&](Connection& c) {
        ++setups;
        // This query runs on the connection being set up, which must already count as open here;
        // otherwise execSQL would open it again and re-enter the hook.
        Query q(&c);
        q.setSql("BEGIN SETUP; END;");
        q.execSQL();
    });
    Query q(&conn);
    q.setSql("select 1 x from dual");
    EXPECT_FALSE(conn.connected());
    q.open();
    q.close();
    q.open();
    EXPECT_TRUE(conn.connected());
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(server->log, (std::vector<std::string>{"connect", "exec BEGIN SETUP; END;", "open select 1 x from dual",
                                                     "open select 1 x from dual"}));
    EXPECT_EQ(server->lastConnect.at("DATABASE"), "plant");
}

TEST_F(ConnectionTest, FailingAfterConnectLeavesItOpenAndSkipsTheStatement) {
    conn.setAfterConnect([](Connection&) { throw DatabaseError("ORA-01979: missing or invalid password for role"); });
    Query q(&conn);
    q.setSql("select 1 x from dual");
    try {
        q.open();
        FAIL() << "expected the set-up error";
    } catch (const DatabaseError& e) {
        EXPECT_STREQ(e.what(), "ORA-01979: missing or invalid password for role");
    }
    EXPECT_TRUE(conn.connected());
    EXPECT_FALSE(q.active());
    EXPECT_EQ(server->log, std::vector<std::string>{"connect"});
    // Open already: the next statement runs without a second set-up.
    q.open();
    EXPECT_TRUE(q.active());
}

TEST_F(ConnectionTest, BeforeConnectShapesTheParametersTheDriverSees) {
    Connection main("FakeConn");
    main.params().setText("Database=plant\nUser_Name=u\nPassword=p\nDEFAULT COMPANY=5");
    conn.setBeforeConnect([&](Connection& c) {
        c.params() = main.params();
        c.params().setValue("EnableBCD", "False");
    });
    conn.open();
    EXPECT_EQ(server->lastConnect.at("default company"), "5");
    EXPECT_EQ(server->lastConnect.at("ENABLEBCD"), "False");
    // Four entries copied from main plus EnableBCD make five. The assignment drops what the
    // fixture had set.
    EXPECT_EQ(conn.params().count(), 5);
}

TEST_F(ConnectionTest, CloseEndsQueriesBeforeTheSession) {
    Query q(&conn);
    q.setSql("select 1 x from dual");
    q.open();
    EXPECT_EQ(server->liveSessions, 1);
    conn.close();
    EXPECT_FALSE(q.active());
    EXPECT_EQ(server->liveSessions, 0);
    conn.close();  // twice is harmless
}

TEST_F(ConnectionTest, UnknownDriverAndConnectRefusal) {
    Connection nowhere("NoSuchDriver");
    EXPECT_THROW(nowhere.open(), DatabaseError);
    EXPECT_FALSE(nowhere.connected());
    server->errors["connect"] = "ORA-01017: invalid username/password; logon denied";
    int setups = 0;
    conn.setAfterConnect([&](Connection&) { ++setups; });
    EXPECT_THROW(conn.open(), DatabaseError);
    EXPECT_FALSE(conn.connected());
    EXPECT_EQ(setups, 0);
}

TEST_F(ConnectionTest, QueryOutlivingItsConnectionIsDetached) {
    auto owned = std::make_unique<Connection>("FakeConn");
    Query q(owned.get());
    q.setSql("select 1 x from dual");
    q.open();
    owned.reset();
    // The query holds a plain pointer, so the dying connection has to clear it; a later open then
    // raises an error instead of following a dangling pointer.
    EXPECT_EQ(q.connection(), nullptr);
    EXPECT_FALSE(q.active());
    EXPECT_THROW(q.open(), DataSetError);
}

}  // namespace
