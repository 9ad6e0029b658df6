/*
 * Runs the demo generator and the report command as child processes and hands tests their exit
 * code and output. The fixture writes a settings file, generates one plant with it and reads the
 * generator's tab-separated listing to choose a busy shipment and a day with several destinations.
 * These choices live in static members shared by the suite's tests, and args() and dayArgs() turn
 * them into command lines. Set-up must therefore succeed before either is called, and a test that
 * changes the shared folder affects those after it.
 */
#pragma once
// The unattended report command run on a demo plant it generates once for
// the suite, and the shipments of that plant the tests report on.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <filesystem>
#include <map>
#include <string>

#include "platform/config/settings.h"
#include "tests/support/gui_platform.h"

// exitCode is -1 when the process crashed.
struct CommandResult {
    int exitCode;
    QString out, err;
};

// The command's environment: no secrets or settings path from the caller's
// unless the test gives them ("NAME=value").
inline QProcessEnvironment commandEnvironment(const QStringList& env) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"R213_SETTINGS", "R213_DEMO_PASSWORD", "R213_DEMO_USER", "R213_ROLE_PASSWORD"}) e.remove(name);
    testsupport::useTestPlatform(e);
    // Added last, so a test's pair wins over both the removals and the platform settings. Only the
    // first '=' splits, so a value may hold more of them.
    for (const QString& pair : env) e.insert(pair.section('=', 0, 0), pair.section('=', 1));
    return e;
}

// Expects a process already started and waits up to five minutes. It is apart from run() so that a
// test can prepare its process differently and still collect the result in the same way.
inline CommandResult finished(QProcess& p) {
    p.waitForFinished(300000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline CommandResult run(const QString& program, const QStringList& args, const QStringList& env = {}) {
    QProcess p;
    p.setProcessEnvironment(commandEnvironment(env));
    // Read as text: a Windows program's lines end in CR LF.
    p.start(program, args, QIODevice::ReadWrite | QIODevice::Text);
    return finished(p);
}

// A file that cannot be opened and an empty one both give an empty array; a test that must tell
// them apart has to check existence itself.
inline QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Goes through UTF-16 because Windows would read a narrow string in its code page and spoil
// accented names.
inline std::filesystem::path pathOf(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

class ReportCommand : public ::testing::Test {
protected:
    // The order matters: the settings are saved before the generator runs, since it is given that
    // file, and the listing is read only after exit code 0. A failed ASSERT leaves this function
    // at once, with the later members unset.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        settings = dir->filePath(QStringLiteral("r213.ini"));
        platform::config::Settings s;
        s.set("database.role", "TRIVA_USER");
        s.set("database.role_password", "9ROLE" + std::to_string(QDateTime::currentMSecsSinceEpoch()));
        s.set("demo.user", "EXPEDICAO");
        s.set("demo.password", "pw" + std::to_string(QDateTime::currentMSecsSinceEpoch() % 100000));
        s.save(settings.toStdString());
        db = dir->filePath(QStringLiteral("plant.db"));
        const CommandResult gen =
            run(QStringLiteral(R213_DEMO_DB), {"--days", "6", "--seed", "7", "--out", db, "--settings", settings});
        ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
        // The busiest shipment of the listing: company, date, destination, orders, boxes.
        int most = -1;
        // Skips the headings and looks only at lines of five fields. The comparison is strict, so
        // the first of equally large shipments is kept; starting at -1, `most` stays there if no
        // line fits, and the check below fails.
        for (const QString& line : gen.out.split('\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList f = line.split('\t');
            if (f.size() == 5 && f[4].toInt() > most) {
                most = f[4].toInt();
                shipment = f;
            }
        }
        ASSERT_GT(most, 0) << "the plant shipped nothing";
        pickTheDayWithMostDestinations(gen.out);
        ASSERT_GE(dayDestinations.size(), 2) << "no day of the plant ships to several destinations";
    }
    // Deleting the QTemporaryDir also removes the folder with the plant, the settings and whatever
    // the tests wrote there.
    static void TearDownTestSuite() { delete dir; }

    // Gathers the destinations under their company and date, then keeps the longest list. Lines
    // for company 1 on one date with destinations 3 and 7 give that day the list 3, 7. On a tie
    // the first day in the map's order stays.
    static void pickTheDayWithMostDestinations(const QString& listing) {
        std::map<QStringList, QStringList> destinationsOn;  // company and date -> destinations
        for (const QString& line : listing.split('\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList f = line.split('\t');
            if (f.size() == 5) destinationsOn[f.mid(0, 2)] << f[2];
        }
        for (const auto& [companyAndDate, destinations] : destinationsOn)
            if (destinations.size() > dayDestinations.size()) {
                day = companyAndDate;
                dayDestinations = destinations;
            }
    }

    // The default is evaluated at each call, so it is the shipment chosen in set-up and not the
    // empty list from program start. Tests find options by name and replace them, such as --pdf by
    // --archive.
    static QStringList args(const QString& out, const QStringList& of = shipment) {
        return {"--db", db, "--settings", settings, "--company", of[0], "--date", of[1], "--destination", of[2], "--pdf", out};
    }
    // The whole day: kind is --pdf-dir or --archive-dir.
    static QStringList dayArgs(const char* kind, const QString& folder, const QString& date = day[1]) {
        return {"--db", db, "--settings", settings, "--company", day[0], "--date", date, "--all", QLatin1String(kind), folder};
    }
    static QString dayReportName(const QString& destination, const char* extension) {
        // For company 1, 2024-03-05, destination 7 and "pdf" this gives R213-1-2024-03-05-7.pdf.
        // The destination goes in as passed, so a caller with a negative code must add the
        // parentheses.
        return QStringLiteral("R213-%1-%2-%3.%4").arg(day[0], day[1], destination, QLatin1String(extension));
    }

    // A plain pointer, so that the folder is made in set-up and removed in tear-down rather than
    // at program start and exit.
    static inline QTemporaryDir* dir = nullptr;
    static inline QString settings, db;
    static inline QStringList shipment;
    static inline QStringList day, dayDestinations;  // company and date; destinations in the listing's order
};
