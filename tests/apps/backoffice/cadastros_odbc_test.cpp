// The back-office's Cadastros window over the ODBC driver, against a
// PostgreSQL server the test starts: the window follows the driver setting
// as the module does, and a server that cannot run the session's set-up is
// refused with that server's own words.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <cstdlib>
#include <string>

#include "apps/backoffice/cadastros.h"
#include "src/host/database_driver.h"
#include "tests/support/postgres_server.h"

namespace {

TEST(CadastrosOverOdbc, TalksToTheServerTheSettingNames) {
    const testsupport::PostgresServer server;
    const std::string rolePassword = "Papel" + std::to_string(::getpid());  // made up, as a site's would be
    ::setenv("R213_ROLE_PASSWORD", rolePassword.c_str(), 1);
    host::installDatabaseDriver("odbc");
    try {
        backoffice::CadastrosWindow window({QString::fromStdString(server.connectionString()),
                                            QString::fromStdString(server.user()), QString::fromStdString(server.password())},
                                           1);
        FAIL() << "PostgreSQL has no Oracle roles; the session's set-up cannot run there";
    } catch (const std::exception& e) {
        // PostgreSQL's own refusal of SET ROLE ... IDENTIFIED BY: the
        // statement reached it, so the window used the ODBC driver.
        EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find(server.password()), std::string::npos) << "no secret in the message";
        EXPECT_EQ(std::string(e.what()).find(rolePassword), std::string::npos) << "no secret in the message";
    }
    host::installDatabaseDriver("embedded");
    ::unsetenv("R213_ROLE_PASSWORD");
}

}  // namespace
