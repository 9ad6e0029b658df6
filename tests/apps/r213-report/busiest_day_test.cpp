// The demo plant's busiest day written whole, as the shipping office prints
// it, and read back by a PDF reader: no two texts stand over each other on
// any page (a two-line kind caption once overprinted the next row's own).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/config/settings.h"
#include "tests/support/test_database.h"

namespace {

// exitCode is -1 after a crash, so the checks for 0 fail on it.
struct CommandResult {
    int exitCode;
    QString out, err;
};

// Settings and passwords from the caller's environment are removed, which leaves the file passed
// with --settings to supply them. The wait has no time limit, since a whole plant and a whole day
// of reports are made through here.
CommandResult run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"R213_SETTINGS", "R213_DEMO_PASSWORD", "R213_DEMO_USER", "R213_ROLE_PASSWORD"}) e.remove(name);
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(e);
    p.start(program, args);
    p.waitForFinished(-1);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// The box runs from the upper left corner to the lower right one, with y growing down the page.
struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // points
};

// The words of each page as pdftotext places them.
std::vector<std::vector<Word>> wordsByPage(const QString& pdf) {
    // The "-" sends the result to standard output. The exit code is not looked at: a failed run
    // gives no text and so no pages, which the caller refuses.
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out;
    // Groups 1 to 4 are the box and group 5 the text, which is why the text comes first from group
    // 5 when a Word is filled. Entities such as &amp; stay undecoded, which matters only for the
    // failure message.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<std::vector<Word>> pages;
    // The piece before the first "<page " is the document's head and is dropped. A page without
    // words still adds an empty entry, so index p remains page p + 1.
    for (const QString& page : html.split(QStringLiteral("<page "), Qt::SkipEmptyParts).mid(1)) {
        pages.emplace_back();
        for (auto it = word.globalMatch(page); it.hasNext();) {
            const auto m = it.next();
            pages.back().push_back({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                    m.captured(4).toDouble()});
        }
    }
    return pages;
}

// Two boxes overlap only if they share more than kTouch both across and down. Spans 10 to 20 and
// 19.995 to 30 share 0.005 and merely touch; 10 to 20 and 15 to 30 share 5. Boxes that lie apart
// give a negative number.
bool overlap(const Word& a, const Word& b) {
    constexpr double kTouch = 0.01;  // words of one line may touch at their edges
    return std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kTouch &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kTouch;
}

// The demo generator and the report command run as separate processes and share one settings file,
// so both work with the same generated passwords. The generator's listing then chooses the company
// and date to print.
TEST(BusiestDay, NoTwoTextsOfAPageStandOverEachOther) {
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("r213.ini"));
    platform::config::Settings s;
    s.set("database.role", "TRIVA_USER");
    s.set("database.role_password", "R" + testsupport::randomText(28));
    s.set("demo.user", "EXPEDICAO");
    s.set("demo.password", testsupport::randomText(16));
    s.save(settings.toStdString());
    // The demo's own plant, as run-demo.sh makes it.
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    const CommandResult plant =
        run(QStringLiteral(R213_DEMO_DB), {"--days", "90", "--seed", "2024", "--out", db, "--settings", settings});
    ASSERT_EQ(plant.exitCode, 0) << plant.err.toStdString();
    // The busiest day: the company and date with the most boxes.
    std::map<QStringList, int> boxes;
    // The first line holds the headings. Fields 0 and 1, company and date, form the key and field
    // 4 is the box count, so destinations of one day add up: 120 and 80 boxes make 200. Lines
    // without exactly five fields are passed over.
    for (const QString& line : plant.out.split('\n', Qt::SkipEmptyParts).mid(1)) {
        const QStringList f = line.split('\t');
        if (f.size() == 5) boxes[f.mid(0, 2)] += f[4].toInt();
    }
    // With an empty map max_element would return end(), which must not be dereferenced.
    ASSERT_FALSE(boxes.empty());
    // Among equal days the first in the map's order wins, so the choice does not vary between runs
    // on the same listing.
    const auto busiest = std::max_element(boxes.begin(), boxes.end(), [](auto& a, auto& b) { return a.second < b.second; });
    const QStringList day = busiest->first;

    const QString folder = dir.filePath(QStringLiteral("day"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const CommandResult reports = run(QStringLiteral(R213_REPORT), {"--db", db, "--settings", settings, "--company", day[0],
                                                                    "--date", day[1], "--all", "--pdf-dir", folder});
    ASSERT_EQ(reports.exitCode, 0) << reports.err.toStdString();
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_GE(pdfs.size(), 2) << "the busiest day ships to several destinations";

    int pages = 0;
    for (const QString& name : pdfs) {
        const auto words = wordsByPage(QDir(folder).filePath(name));
        ASSERT_FALSE(words.empty()) << name.toStdString();
        for (size_t p = 0; p < words.size(); ++p) {
            ++pages;
            // Counts the overlaps of one page and reports the first three, so a badly set page
            // does not flood the output. The count rises only for pairs that overlap, as && skips
            // it otherwise.
            int shown = 0;
            // Starting j after i compares each pair once and no word with itself: 4 words give 6
            // pairs.
            for (size_t i = 0; i < words[p].size(); ++i)
                for (size_t j = i + 1; j < words[p].size(); ++j)
                    if (overlap(words[p][i], words[p][j]) && shown++ < 3)
                        ADD_FAILURE() << name.toStdString() << " page " << p + 1 << ": \"" << words[p][i].text.toStdString()
                                      << "\" over \"" << words[p][j].text.toStdString() << "\"";
        }
    }
    // Guards against a hollow success: with few pages there would be little to overlap.
    EXPECT_GT(pages, 100) << "the busiest day's reports";
}

}  // namespace
