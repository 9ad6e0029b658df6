// Secrets for a demo database come from the settings; a missing one stops
// the generator with a message that names the setting and shows no value.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/files/host.h"
#include "server/demo/setup.h"

namespace server::demo {
namespace {

using platform::config::Settings;

// The environment overrides the settings text, so a variable left in the developer's shell would
// change the results. The fixture clears the five variables around each test.
class DemoSetup : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"R213_ROLE_PASSWORD", "R213_DEMO_USER", "R213_DEMO_PASSWORD", "R213_PDV_USER", "R213_PDV_PASSWORD"})
            platform::files::unsetEnvironment(v);
    }
    // Clears again what a test has set, so later tests in the same process do not see it. Values
    // from before the run are not put back.
    void TearDown() override { SetUp(); }
};

TEST_F(DemoSetup, TakesRoleAndUserFromTheSettings) {
    // The first case leaves the user names out, the second gives them, and the third leaves them
    // empty, which must bring the same defaults as leaving them out.
    struct Case {
        const char* ini;
        const char* user;
        const char* password;
        const char* pdvUser;
    } cases[] = {
        {"[database]\nrole_password=R0LE\npdv_password=pdv1\n[demo]\npassword=pw1\n", "EXPEDICAO", "pw1", "TRIVA$PDV"},
        {"[database]\nrole_password=R0LE\npdv_user=CAIXA1\npdv_password=pdv1\n[demo]\nuser=CONFERENTE\npassword=pw2\n",
         "CONFERENTE", "pw2", "CAIXA1"},
        {"[database]\nrole_password=R0LE\npdv_user=\npdv_password=pdv1\n[demo]\nuser=\npassword=pw3\n", "EXPEDICAO", "pw3",
         "TRIVA$PDV"},
    };
    for (const auto& c : cases) {
        const auto setup = serverSetup(Settings::parse(c.ini));
        EXPECT_EQ(setup.rolePassword, "R0LE") << c.ini;
        // Fatal because the lines below index both users. The order is fixed: the demo user first,
        // the point-of-sale user second.
        ASSERT_EQ(setup.users.size(), 2u);
        EXPECT_EQ(setup.users[0].name, c.user) << c.ini;
        EXPECT_EQ(setup.users[0].password, c.password) << c.ini;
        EXPECT_TRUE(setup.users[0].companies.empty()) << "the demo user sees every company";
        EXPECT_FALSE(setup.users[0].roleByDefault) << "the demo user enables the role itself";
        EXPECT_EQ(setup.users[1].name, c.pdvUser) << c.ini;
        EXPECT_EQ(setup.users[1].password, "pdv1") << c.ini;
        EXPECT_TRUE(setup.users[1].companies.empty());
        EXPECT_TRUE(setup.users[1].roleByDefault) << "the point-of-sale account runs no set-up";
    }
}

// The name alone is not enough: without pdv_password the account is left out and no error is
// raised, unlike the role and demo passwords.
TEST_F(DemoSetup, NoPointOfSaleUserWithoutItsPassword) {
    const auto setup = serverSetup(Settings::parse("[database]\nrole_password=R0LE\npdv_user=CAIXA1\n[demo]\npassword=pw1\n"));
    ASSERT_EQ(setup.users.size(), 1u);
    EXPECT_EQ(setup.users[0].name, "EXPEDICAO");
}

TEST_F(DemoSetup, EnvironmentWinsOverTheFile) {
    // Each of the three values is also set in the text below with different content, so the checks
    // show which source won.
    platform::files::setEnvironment("R213_ROLE_PASSWORD", "FROMENV");
    platform::files::setEnvironment("R213_DEMO_USER", "EMBARQUE");
    platform::files::setEnvironment("R213_DEMO_PASSWORD", "envpw");
    const auto setup =
        serverSetup(Settings::parse("[database]\nrole_password=FILE\npdv_password=filepdv\n[demo]\nuser=X\npassword=filepw\n"));
    EXPECT_EQ(setup.rolePassword, "FROMENV");
    EXPECT_EQ(setup.users.at(0).name, "EMBARQUE");
    EXPECT_EQ(setup.users.at(0).password, "envpw");
}

TEST_F(DemoSetup, RefusesAMissingSecretWithoutShowingTheOther) {
    // Each secret is tried both left out and empty, and both must be refused. The other secret is
    // present each time, so that a leak could show.
    struct Case {
        const char* ini;
        const char* names;
        const char* secret;  // present in the file, must not leak into the message
    } cases[] = {
        {"[demo]\npassword=userSecret9\n", "database.role_password", "userSecret9"},
        {"[database]\nrole_password=\n[demo]\npassword=userSecret9\n", "database.role_password", "userSecret9"},
        {"[database]\nrole_password=ROLESECRET7\n", "demo.password", "ROLESECRET7"},
        {"[database]\nrole_password=ROLESECRET7\n[demo]\npassword=\n", "demo.password", "ROLESECRET7"},
    };
    for (const auto& c : cases) {
        try {
            serverSetup(Settings::parse(c.ini));
            // Reached only when nothing was thrown. It is not fatal, so the remaining cases still
            // run.
            ADD_FAILURE() << "accepted: " << c.ini;
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            // The message must name the setting as section.key, so that the reader knows what to
            // fill in.
            EXPECT_NE(message.find(c.names), std::string::npos) << message;
            EXPECT_EQ(message.find(c.secret), std::string::npos) << message;
        }
    }
}

}  // namespace
}  // namespace server::demo
