// The unattended report command with driver=odbc against a real PostgreSQL
// server: the path is live (the server itself refuses the first Oracle-only
// statement, in its own words), and a refused logon or an unreachable server
// ends with a clear message and no output file.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/config/settings.h"
#include "tests/support/postgres_server.h"

namespace {

struct Case {
    const char* what;
    bool wrongPassword;
    bool unreachable;
    const char* message;
};

TEST(ReportOverOdbc, EndsWithTheServersOwnMessageAndNoFile) {
    testsupport::PostgresServer pg;
    QTemporaryDir dir;
    const std::string rolePassword = "ROLE" + pg.password().substr(0, 12);
    const Case cases[] = {
        {"a live server that speaks no Oracle", false, false, "syntax error at or near \"IDENTIFIED\""},
        {"a wrong password", true, false, "password authentication failed"},
        {"an unreachable server", false, true, "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::config::Settings s;
        s.set("database.driver", "odbc");
        s.set("database.role", "TRIVA_USER");
        s.set("database.role_password", rolePassword);
        s.set("demo.user", pg.user());
        s.set("demo.password", c.wrongPassword ? pg.password() + "x" : pg.password());
        const QString settings = dir.filePath(QStringLiteral("r213.ini"));
        s.save(settings.toStdString());
        const std::string server = c.unreachable
                                       ? "Driver={PostgreSQL Unicode};Servername=" + pg.socketFolder() + "/nowhere;Database=plant"
                                       : pg.connectionString();
        const QString out = dir.filePath(QStringLiteral("report.pdf"));

        QProcess p;
        p.start(QStringLiteral(R213_REPORT), {"--db", QString::fromStdString(server), "--settings", settings, "--company", "1",
                                              "--date", "2024-03-05", "--destination", "1", "--pdf", out});
        ASSERT_TRUE(p.waitForFinished(120000));
        const std::string err = p.readAllStandardError().toStdString();
        EXPECT_EQ(p.exitCode(), 1) << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(err.find(pg.password()), std::string::npos) << "the user's password was shown";
        EXPECT_EQ(err.find(rolePassword), std::string::npos) << "the role's password was shown";
        EXPECT_FALSE(QFile::exists(out));
    }
}

}  // namespace
