// A command started through PATH finds its settings beside its own file (or
// the system's), never in the folder it happens to run in.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ProgramFolder, ACommandStartedThroughPathIgnoresTheCurrentFolder) {
    QTemporaryDir desk;
    ASSERT_TRUE(desk.isValid());
    // Unusable as settings: read from the current folder it would stop the command.
    ASSERT_TRUE(QDir(desk.path()).mkdir(QStringLiteral("r213.ini")));
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("R213_SETTINGS"));
    e.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(R213_REPORT)).absolutePath());
    e.insert(QStringLiteral("R213_DEMO_PASSWORD"), QStringLiteral("demo"));
    e.insert(QStringLiteral("R213_ROLE_PASSWORD"), QStringLiteral("role"));
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    p.setWorkingDirectory(desk.path());
    // As a shell starts it: found on PATH, argv[0] the bare name.
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("exec r213-report --db absent.db --company 1 --date 2026-11-13 "
                                                  "--destination 7 --pdf out.pdf")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // It goes on past the settings, to the database that is not there.
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("absent.db"))) << err.toStdString();
    EXPECT_FALSE(err.contains(QStringLiteral("r213.ini"))) << err.toStdString();
}

}  // namespace
