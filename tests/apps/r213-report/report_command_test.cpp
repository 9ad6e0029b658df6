// The unattended report command on a generated demo plant: its refusals, and
// a real PDF whose text stands where the layout puts it.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/config/settings.h"

namespace {

struct CommandResult {
    int exitCode;
    QString out, err;
};

CommandResult run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

class ReportCommand : public ::testing::Test {
protected:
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
        const CommandResult gen = run(QStringLiteral(R213_DEMO_DB), {"--days", "6", "--seed", "7", "--out", db, "--settings", settings});
        ASSERT_EQ(gen.exitCode, 0) << gen.err.toStdString();
        // The busiest shipment of the listing: company, date, destination, orders, boxes.
        int most = -1;
        for (const QString& line : gen.out.split('\n', Qt::SkipEmptyParts).mid(1)) {
            const QStringList f = line.split('\t');
            if (f.size() == 5 && f[4].toInt() > most) {
                most = f[4].toInt();
                shipment = f;
            }
        }
        ASSERT_GT(most, 0) << "the plant shipped nothing";
    }
    static void TearDownTestSuite() { delete dir; }

    static QStringList args(const QString& out) {
        return {"--db", db, "--settings", settings, "--company", shipment[0], "--date", shipment[1],
                "--destination", shipment[2], "--pdf", out};
    }

    static QTemporaryDir* dir;
    static QString settings, db;
    static QStringList shipment;
};
QTemporaryDir* ReportCommand::dir = nullptr;
QString ReportCommand::settings, ReportCommand::db;
QStringList ReportCommand::shipment;

TEST_F(ReportCommand, RefusesWhatItCannotRunWithAMessageAndNoFile) {
    const QString out = dir->filePath(QStringLiteral("refused.pdf"));
    struct Case {
        const char* what;
        QStringList change;  // pairs of option and new value
        const char* message;
    };
    const std::vector<Case> cases = {
        {"bad date", {"--date", "13/11/2026"}, "--date needs YYYY-MM-DD"},
        {"bad company", {"--company", "abc"}, "--company needs a whole number"},
        {"unknown company", {"--company", "77"}, "company 77 is unknown"},
        {"missing database", {"--db", "/nonexistent/plant.db"}, "cannot open the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList a = args(out);
        const int at = a.indexOf(c.change[0]);
        a[at + 1] = c.change[1];
        const CommandResult r = run(QStringLiteral(R213_REPORT), a);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    const CommandResult neither = run(QStringLiteral(R213_REPORT), args(out).mid(0, 10));
    EXPECT_NE(neither.exitCode, 0);
    EXPECT_TRUE(neither.err.contains(QLatin1String("exactly one of --pdf and --archive")));
}

TEST_F(ReportCommand, WritesADemoShipmentWhoseTextStandsWhereTheLayoutPutsIt) {
    const QString pdf = dir->filePath(QStringLiteral("demo.pdf"));
    const CommandResult r = run(QStringLiteral(R213_REPORT), args(pdf));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(pdf)) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".tmp")));
    EXPECT_TRUE(QDir(dir->path()).entryList({QStringLiteral("*.pdf*")}).size() == 1) << "no temporary file left";

    const CommandResult text = run(QStringLiteral("pdftotext"), {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    ASSERT_EQ(text.exitCode, 0);
    const double mm = 25.4 / 72, margin = 6.35;
    std::map<QString, std::pair<double, double>> first;  // first occurrence: xMin, yMin in mm
    const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = word.globalMatch(text.out); it.hasNext();) {
        const auto m = it.next();
        first.try_emplace(m.captured(3), m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm);
    }
    struct Expected {
        const char* word;
        double x, y;  // the box's left and top on the page (a centred text only checks the top)
    };
    for (const Expected& e : {Expected{"RELATÓRIO", -1, margin + 18.528}, Expected{"Produto:", -1, margin + 24.871 + 1.323},
                              Expected{"Peso:", margin + 77.334, margin + 24.871 + 6.305},
                              Expected{"Registros", -1, margin + 24.871 + 20.728},
                              Expected{"Rastreabilidade", -1, margin + 24.871 + 22.717},
                              Expected{"VELMORIA", margin, -1}}) {
        SCOPED_TRACE(e.word);
        auto it = first.find(QString::fromUtf8(e.word));
        ASSERT_NE(it, first.end());
        if (e.x >= 0) EXPECT_NEAR(it->second.first, e.x, 0.5);
        if (e.y >= 0) EXPECT_NEAR(it->second.second, e.y, 0.5);
    }
}

TEST_F(ReportCommand, WritesAnArchiveToo) {
    const QString raf = dir->filePath(QStringLiteral("demo.raf"));
    QStringList a = args(raf);
    a[a.indexOf(QStringLiteral("--pdf"))] = QStringLiteral("--archive");
    const CommandResult r = run(QStringLiteral(R213_REPORT), a);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GT(QFile(raf).size(), 0);
}

}  // namespace
