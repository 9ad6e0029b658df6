// The day's reports when a destination's code is one the statements or a
// file name could misread: 0, which the statements take for every
// destination, and a negative code, whose sign is one more dash in a name.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QProcess>

#include "tests/support/gui_platform.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/test_database.h"

namespace {

struct CommandResult {
    int exitCode;
    QString out, err;
};

// Runs the command on the given plant. Database and settings paths go on the command line, the
// user and password through the environment, and the test's own arguments follow.
CommandResult runReport(const testsupport::TestDatabase& db, const QStringList& args) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    testsupport::useTestPlatform(e);
    e.insert(QStringLiteral("R213_DEMO_USER"), QString::fromStdString(db.user));
    e.insert(QStringLiteral("R213_DEMO_PASSWORD"), QString::fromStdString(db.password));
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(R213_REPORT),
            QStringList{"--db", QString::fromStdString(db.path), "--settings", QString::fromStdString(db.settingsPath)} + args);
    // Waits up to five minutes.
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The "-" makes pdftotext write to standard output. Without the tool the result is an empty
// string, so the test checks for it before trusting what a text lacks.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The small plant's day with "UNIÃO EUROPÉIA" coded 0 and "CHINA" coded -2,
// written into the file as another program would.
TEST(DayDestinationCodes, ZeroIsRefusedAloneAndANegativeCodeIsNamedInParentheses) {
    testsupport::TempDir dir;
    const testsupport::TestDatabase db = testsupport::makeSmallPlant(dir);
    // Adds the shipments of 2024-03-05 that the reports below are asked for; it must come before
    // the codes are changed.
    testsupport::addShipmentDay(db);
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(db.path.c_str(), &file), SQLITE_OK);
    // Each code changes in both the destination table and the sales orders, so the orders still
    // find their destination: 2 becomes -2 and 1 becomes 0. This is an EXPECT, so the file is
    // closed even when a statement fails.
    EXPECT_EQ(sqlite3_exec(file,
                           "update triva_pec__destino_abate set id_destino_abate = -2 where id_destino_abate = 2;"
                           "update triva_ven__ordem_venda set id_destino_abate = -2 where id_destino_abate = 2;"
                           "update triva_pec__destino_abate set id_destino_abate = 0 where id_destino_abate = 1;"
                           "update triva_ven__ordem_venda set id_destino_abate = 0 where id_destino_abate = 1;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(file);
    // Closed before the command runs, so this connection holds no lock on the file the other
    // process opens.
    sqlite3_close(file);

    const QString folder = QString::fromStdString(dir.file("day"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const CommandResult r = runReport(db, {"--company", "1", "--date", "2024-03-05", "--all", "--pdf-dir", folder});
    // One refused destination makes the exit code 1, yet the other report is still written: the
    // day goes on past a failure.
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("destination 0: not written: 0 stands for every destination")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QLatin1String("1 of 2 reports failed (destination 0)"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("1 reports, "))) << r.out.toStdString();
    // Lists hidden files and folders too, so neither a report for destination 0 nor a leftover
    // temporary file goes unnoticed. The parentheses keep the code's minus apart from the dash
    // before it.
    ASSERT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString(),
              "R213-1-2024-03-05-(-2).pdf");
    // Everything up to here needs no PDF tools and is checked regardless. The skip returns from
    // the test, so the whole-day report below is left out as well.
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const QString china = pdfText(folder + QStringLiteral("/R213-1-2024-03-05-(-2).pdf"));
    EXPECT_TRUE(china.contains(QLatin1String("EXPORTADAS PARA CHINA"))) << china.toStdString();
    // CONTRA FILÉ belongs to the shipment of the destination now coded 0. Its absence here, and
    // its presence in the whole day's report below, show that the two selections differ.
    EXPECT_FALSE(china.contains(QStringLiteral("CONTRA FILÉ"))) << "the report holds its own destination only";

    // The whole day, destination 0's shipments with it, is one report.
    const QString whole = QString::fromStdString(dir.file("whole.pdf"));
    // Given alone, 0 selects every destination and succeeds, though the same code was refused as
    // one destination of an --all run.
    const CommandResult all = runReport(db, {"--company", "1", "--date", "2024-03-05", "--destination", "0", "--pdf", whole});
    ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
    const QString text = pdfText(whole);
    EXPECT_TRUE(text.contains(QStringLiteral("EXPORTADAS PARA UNIÃO EUROPÉIA")) && text.contains(QStringLiteral("CONTRA FILÉ")))
        << text.toStdString();
}

}  // namespace
