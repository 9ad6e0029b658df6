// The host's start: help and version without a display (Qt without one ends
// the process), and a start that cannot go on said in a box on a screen, not
// only on a stderr that nobody reads when the menu started the host.
#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "apps/backoffice/start.h"
#include "platform/config/installation.h"
#include "platform/ui/guard.h"

namespace {

// exitCode is -1 when the process crashed, a value that no test here expects, so a crash cannot
// pass for a refusal.
struct Result {
    int exitCode;
    QString out, err;
};

// Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM unless given.
Result backoffice(const QStringList& args, const QStringList& env = {}) {
    // The caller's display, settings and password variables are dropped first and the test's own
    // pairs added after, so a test can give QT_QPA_PLATFORM back.
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "R213_SETTINGS", "R213_DEMO_PASSWORD"})
        e.remove(QString::fromLatin1(name));
    // Splits at the first '=' only: "A=b=c" sets A to "b=c".
    for (const QString& pair : env) e.insert(pair.section('=', 0, 0), pair.section('=', 1));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(R213_BACKOFFICE), args);
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// None of these runs gets a platform. Help and version must therefore answer before the display is
// needed, while a plain start must stop at that point with exit code 1, the code a wrong option
// gives too.
TEST(BackofficeStart, AnswersHelpAndVersionWithoutADisplay) {
    const Result help = backoffice({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.contains(QLatin1String("--settings <file>"))) << help.out.toStdString();
    const Result version = backoffice({"--version"});
    EXPECT_EQ(version.exitCode, 0) << version.err.toStdString();
    // Compared whole, so the output must match versionLine to the last byte, line ending included.
    EXPECT_EQ(version.out.toStdString(), platform::config::versionLine("backoffice"));
    const Result wrong = backoffice({"--no-such-option"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(QLatin1String("no-such-option"))) << wrong.err.toStdString();
    const Result start = backoffice({});
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_TRUE(start.err.contains(QLatin1String("needs a display"))) << start.err.toStdString();
}

// Settings that cannot be used end with exit code 2, apart from the 1 of a wrong option or an
// absent display. The offscreen platform carries both runs past the display check, so that the
// settings are what stops them.
TEST(BackofficeStart, ASettingsFileItCannotUseEndsTheStartNamingWhy) {
    QTemporaryDir dir;
    const QString twice = dir.filePath(QStringLiteral("twice.ini"));
    QFile f(twice);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[demo]\ndatabase=plant.db\npassword=x\n[database]\ndriver=embedded\ndriver=odbc\n");
    // Closing flushes the text to disk before the child process reads it.
    f.close();
    const Result r = backoffice({"--settings", twice}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains(QLatin1String("line 6: database.driver is set again (first on line 5)"))) << r.err.toStdString();
    const Result missing = backoffice({"--settings", dir.filePath(QStringLiteral("none.ini"))}, {"QT_QPA_PLATFORM=offscreen"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.err.contains(QLatin1String("it does not exist"))) << missing.err.toStdString();
}

TEST(BackofficeStart, AFailedStartIsShownInABoxWhenTheWindowsAreSeen) {
    EXPECT_FALSE(platform::ui::windowsAreSeen()) << "the offscreen platform of the tests shows nobody anything";
    QStringList shown;
    // The hook holds a reference to `shown`, so the previous hook has to be back before this test
    // returns. The checks in between are EXPECTs, which do not return early.
    const auto previous = platform::ui::setMessageHook([&](platform::ui::MessageKind kind, const QString&, const QString& text) {
        if (kind == platform::ui::MessageKind::Error) shown << text;
    });
    // The third argument decides whether a box appears; the second comes back unchanged as the
    // exit code, 2 here and 1 in the next call.
    EXPECT_EQ(backoffice::startFailed(QStringLiteral("the settings file x.ini lacks demo.password"), 2, true), 2);
    EXPECT_EQ(backoffice::startFailed(QStringLiteral("not shown"), 1, false), 1);
    platform::ui::setMessageHook(previous);
    // One entry proves that the second call showed no box. It is an ASSERT because shown[0] is
    // read next.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("O Back-office não pôde iniciar."))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("the settings file x.ini lacks demo.password")));
}

}  // namespace
