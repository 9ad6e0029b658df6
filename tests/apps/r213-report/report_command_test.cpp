// The unattended report command on a generated demo plant: its refusals, and
// a real PDF whose text stands where the layout puts it.

#include <QGuiApplication>

#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "platform/files/native.h"
#include "platform/reporting/archive_device.h"
#include "platform/reporting/pdf_device.h"
#include "tests/apps/r213-report/report_command.h"
#include "tests/support/child_process.h"
#include "tests/support/gui_platform.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/system_features.h"

namespace {

// A PDF's text page by page, the minute of issue masked (taken when each footer printed).
QStringList pagesOfPdf(const QString& file) {
    static const QRegularExpression issued(QStringLiteral("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    QString text = run(QStringLiteral("pdftotext"), {"-layout", file, "-"}).out;
    return text.replace(issued, QStringLiteral("<issued>")).split(QLatin1Char('\f'));
}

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
    EXPECT_TRUE(neither.err.contains(QLatin1String("exactly one of --pdf, --archive and --csv")));
}

TEST_F(ReportCommand, WritesADemoShipmentWhoseTextStandsWhereTheLayoutPutsIt) {
    const QString pdf = dir->filePath(QStringLiteral("demo.pdf"));
    const CommandResult r = run(QStringLiteral(R213_REPORT), args(pdf));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(pdf)) << r.out.toStdString();
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".tmp")));
    EXPECT_TRUE(QDir(dir->path()).entryList({QStringLiteral("*.pdf*")}).size() == 1) << "no temporary file left";

    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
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
    for (const Expected& e :
         {Expected{"RELATÓRIO", -1, margin + 18.528}, Expected{"Produto:", -1, margin + 24.871 + 1.323},
          Expected{"Peso:", margin + 77.334, margin + 24.871 + 6.305}, Expected{"Registros", -1, margin + 24.871 + 20.728},
          Expected{"Rastreabilidade", -1, margin + 24.871 + 22.717}, Expected{"VELMORIA", margin, -1}}) {
        SCOPED_TRACE(e.word);
        auto it = first.find(QString::fromUtf8(e.word));
        ASSERT_NE(it, first.end());
        if (e.x >= 0) {
            EXPECT_NEAR(it->second.first, e.x, 0.5);
        }
        if (e.y >= 0) {
            EXPECT_NEAR(it->second.second, e.y, 0.5);
        }
    }
}

// The register rows and product totals a report's PDF prints, read back with pdftotext.
struct PrintedFigures {
    QStringList rows;                          // revision date, code, the five figures, one string each
    std::map<QString, QString> productTotals;  // product code -> boxes and weight, digits only
};

QString digits(QString text) { return text.remove(QRegularExpression(QStringLiteral("[^\\d]"))); }

PrintedFigures figuresOfPdf(const QString& pdf) {
    const CommandResult text = run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    EXPECT_EQ(text.exitCode, 0);
    PrintedFigures f;
    const QRegularExpression row(
        QStringLiteral("(\\d\\d/\\d\\d/\\d{4})\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*$"));
    const QRegularExpression product(QStringLiteral("Produto:\\s+(\\d+)\\s"));
    const QRegularExpression totals(QStringLiteral("Volume:\\s+([\\d.,]+)\\s+Peso:\\s+([\\d.,]+)"));
    QString code;
    for (const QString& line : text.out.split('\n')) {
        if (const auto m = product.match(line); m.hasMatch()) code = m.captured(1);
        if (const auto m = totals.match(line); m.hasMatch())
            f.productTotals[code] = digits(m.captured(1)) + ' ' + digits(m.captured(2));
        if (const auto m = row.match(line); m.hasMatch())
            f.rows << QStringList{m.captured(1), m.captured(2), m.captured(3), m.captured(4),
                                  m.captured(5), m.captured(6), m.captured(7)}
                          .join(' ');
    }
    return f;
}

TEST_F(ReportCommand, TheSpreadsheetCarriesTheFiguresThePdfPrints) {
    const QString pdf = dir->filePath(QStringLiteral("figures.pdf"));
    const QString csv = dir->filePath(QStringLiteral("figures.csv"));
    QStringList csvArgs = args(pdf);
    csvArgs[csvArgs.indexOf(QStringLiteral("--pdf"))] = QStringLiteral("--csv");
    csvArgs.last() = csv;
    for (const QStringList& a : {args(pdf), csvArgs}) {
        const CommandResult r = run(QStringLiteral(R213_REPORT), a);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
    EXPECT_EQ(QDir(dir->path()).entryList({QStringLiteral(".figures*")}, QDir::Hidden | QDir::Files).size(), 0)
        << "no partial file left";

    const QByteArray bytes = contents(csv);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF")) << "a byte-order mark first";
    // Written as bytes: each line ends in one CR LF, never a text file's CR CR LF.
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    EXPECT_FALSE(bytes.contains("\r\r"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    const QStringList header = lines[0].split(';');
    EXPECT_EQ(header.mid(0, 5), (QStringList{"Linha", "Produto", "Descrição", "Pedido", "Registros Analisados"}));
    EXPECT_EQ(header.last(), QStringLiteral("Peso Líquido"));

    PrintedFigures written;
    const QRegularExpression date(QStringLiteral("^(\\d\\d/\\d\\d/\\d{4}|-)$"));
    // The production date is the server's text, two-digit year and all.
    const QRegularExpression serverDate(QStringLiteral("^(\\d\\d/\\d\\d/\\d\\d|-)$"));
    const QRegularExpression weight(QStringLiteral("^(-|-?\\d{1,3}(\\.\\d{3})*,\\d{3}|-?\\d+,\\d{3})$"));
    for (const QString& line : lines.mid(1)) {
        const QStringList c = line.split(';');
        ASSERT_EQ(c.size(), header.size()) << line.toStdString();
        if (c[0] == QStringLiteral("Total do produto")) {
            EXPECT_TRUE(written.productTotals.emplace(c[1], digits(c[10]) + ' ' + digits(c[11])).second)
                << "one total line per product: " << line.toStdString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+,\\d{3}$")).match(c[11]).hasMatch()) << line.toStdString();
            continue;
        }
        ASSERT_EQ(c[0], QStringLiteral("Registro"));
        EXPECT_TRUE(date.match(c[5]).hasMatch() && serverDate.match(c[9]).hasMatch()) << line.toStdString();
        EXPECT_TRUE(weight.match(c[11]).hasMatch()) << line.toStdString();
        written.rows << c.mid(5).join(' ');
    }
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const PrintedFigures printed = figuresOfPdf(pdf);
    ASSERT_FALSE(printed.rows.isEmpty());
    EXPECT_EQ(written.productTotals, printed.productTotals);
    QStringList a = written.rows, b = printed.rows;
    a.sort();
    b.sort();
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a, b);
}

// The archive holds the very pages of the PDF: drawn again, it reads the same
// page for page.
TEST_F(ReportCommand, WritesAnArchiveWithThePagesOfThePdf) {
    const QString raf = dir->filePath(QStringLiteral("demo.raf"));
    const QString pdf = dir->filePath(QStringLiteral("same.pdf"));
    QStringList a = args(raf);
    a[a.indexOf(QStringLiteral("--pdf"))] = QStringLiteral("--archive");
    const CommandResult r = run(QStringLiteral(R213_REPORT), a);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(run(QStringLiteral(R213_REPORT), args(pdf)).exitCode, 0);
    const auto archived = platform::reporting::readArchive(raf);
    const QString redrawn = dir->filePath(QStringLiteral("redrawn.pdf"));
    platform::reporting::writePdf(*archived, redrawn);
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const QStringList expected = pagesOfPdf(pdf);
    ASSERT_GT(expected.size(), 2);
    EXPECT_EQ(archived->pageCount(), expected.size() - 1);  // the text ends with a form feed
    EXPECT_EQ(pagesOfPdf(redrawn), expected);
}

// An archive from elsewhere shown with --view: a FIFO, a folder and an
// archive whose one line has a stroke weight that is not a number are
// refused with a message, never waited on or drawn for ever.
TEST_F(ReportCommand, ViewsOnlyAnIntactArchiveInARegularFile) {
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("pipe.raf")), nan = folder.filePath(QStringLiteral("nan.raf"));
    platform::reporting::Document doc;
    platform::reporting::Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    platform::reporting::Primitive line;
    line.kind = platform::reporting::Primitive::Line;
    line.w = 100;
    line.penPt = std::numeric_limits<float>::quiet_NaN();
    page.items.push_back(line);
    doc.pages.push_back(page);
    QFile file(nan);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(platform::reporting::archiveBytes(doc)), 80);
    file.close();
    struct Case {
        QString path, says;
    };
    std::vector<Case> cases = {
        {folder.path(), folder.path() + QStringLiteral(": não é um arquivo comum")},
        {nan, QStringLiteral("O arquivo de relatório está danificado")},
    };
    if (testsupport::makeFifo(fifo.toStdString())) cases.push_back({fifo, fifo + QStringLiteral(": não é um arquivo comum")});
    for (const auto& c : cases) {
        const CommandResult r = run(QStringLiteral(R213_REPORT), {QStringLiteral("--view"), c.path});
        EXPECT_EQ(r.exitCode, 1) << c.path.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
    }
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Each file of the day reads page for page as the single run for its
// destination, and the archives hold as many pages.
TEST_F(ReportCommand, WritesEveryDestinationOfTheDayAsTheSingleRunDoes) {
    QTemporaryDir pdfs, archives, single;
    const CommandResult r = run(QStringLiteral(R213_REPORT), dayArgs("--pdf-dir", pdfs.path()));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const CommandResult archived = run(QStringLiteral(R213_REPORT), dayArgs("--archive-dir", archives.path()));
    ASSERT_EQ(archived.exitCode, 0) << archived.err.toStdString();

    QStringList pdfNames, archiveNames;
    for (const QString& d : dayDestinations) {
        pdfNames << dayReportName(d, "pdf");
        archiveNames << dayReportName(d, "raf");
    }
    const auto filesIn = [](const QTemporaryDir& folder) {
        return sorted(QDir(folder.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot));
    };
    ASSERT_EQ(filesIn(pdfs), sorted(pdfNames));
    ASSERT_EQ(filesIn(archives), sorted(archiveNames));

    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    int pages = 0;
    for (const QString& d : dayDestinations) {
        SCOPED_TRACE(d.toStdString());
        const QString alone = single.filePath(d + QStringLiteral(".pdf"));
        ASSERT_EQ(run(QStringLiteral(R213_REPORT), args(alone, {day[0], day[1], d})).exitCode, 0);
        const QStringList expected = pagesOfPdf(alone);
        const int count = int(expected.size()) - 1;  // the text ends with a form feed
        ASSERT_GT(count, 0);
        pages += count;
        const QString written = pdfs.filePath(dayReportName(d, "pdf"));
        EXPECT_EQ(pagesOfPdf(written), expected);
        EXPECT_TRUE(r.out.contains(written + QStringLiteral("\t%1 pages\n").arg(count))) << r.out.toStdString();
        EXPECT_EQ(platform::reporting::readArchive(archives.filePath(dayReportName(d, "raf")))->pageCount(), count);
    }
    const QString summary = QStringLiteral("%1 reports, %2 pages, ").arg(dayDestinations.size()).arg(pages);
    EXPECT_TRUE(r.out.contains(summary)) << r.out.toStdString();
    EXPECT_TRUE(archived.out.contains(summary)) << archived.out.toStdString();
}

// A folder, and a FIFO that would wait for a reader for ever (another
// folder where there are no FIFOs), at two names.
TEST_F(ReportCommand, AFailedReportOfTheDayIsNamedAndTheOthersAreWritten) {
    ASSERT_GE(dayDestinations.size(), 3) << "the test needs a day with a destination beside the two blocked";
    QTemporaryDir folder;
    const QString blocked = dayDestinations[1], piped = dayDestinations[2];
    ASSERT_TRUE(QDir(folder.path()).mkdir(dayReportName(blocked, "pdf")));
    const bool fifo = testsupport::makeFifo(folder.filePath(dayReportName(piped, "pdf")).toStdString());
    if (!fifo) {
        ASSERT_TRUE(QDir(folder.path()).mkdir(dayReportName(piped, "pdf")));
    }
    const CommandResult r = run(QStringLiteral(R213_REPORT), dayArgs("--pdf-dir", folder.path()));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("destination %1: ").arg(blocked)) &&
                r.err.contains(QLatin1String("it is a folder")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("destination %1: ").arg(piped)) &&
                r.err.contains(QLatin1String(fifo ? "it is a device or FIFO" : "it is a folder")))
        << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 of %1 reports failed").arg(dayDestinations.size()))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("%1 reports, ").arg(dayDestinations.size() - 2))) << r.out.toStdString();
    for (const QString& d : dayDestinations) {
        if (d == blocked || d == piped) continue;
        EXPECT_TRUE(contents(folder.filePath(dayReportName(d, "pdf"))).startsWith("%PDF-")) << d.toStdString();
    }
    EXPECT_TRUE(QDir(folder.path()).entryList({QStringLiteral(".*r213-partial*")}, QDir::Hidden | QDir::Files).isEmpty());
}

// A shared day folder where report names were planted as symbolic links: a
// broken one and one to another folder's file. Those two reports fail and
// are named; what the links point at is untouched; the others are written.
TEST_F(ReportCommand, ANameTakenByALinkFailsOnlyItsOwnReportOfTheDay) {
    ASSERT_GE(dayDestinations.size(), 3) << "the test needs a day with a destination beside the two links";
    QTemporaryDir folder, elsewhere;
    const QString keep = elsewhere.filePath(QStringLiteral("keep.conf"));
    QFile keepFile(keep);
    ASSERT_TRUE(keepFile.open(QIODevice::WriteOnly) && keepFile.write("keep") == 4);
    keepFile.close();
    const QString broken = dayDestinations.front(), pointing = dayDestinations.back();
    if (!testsupport::makeSymbolicLink(elsewhere.filePath(QStringLiteral("gone.conf")).toStdString(),
                                       folder.filePath(dayReportName(broken, "pdf")).toStdString()))
        GTEST_SKIP() << "this system makes no symbolic links (wine 8 makes neither links nor reparse points)";
    ASSERT_TRUE(testsupport::makeSymbolicLink(keep.toStdString(), folder.filePath(dayReportName(pointing, "pdf")).toStdString()));

    const CommandResult r = run(QStringLiteral(R213_REPORT), dayArgs("--pdf-dir", folder.path()));
    EXPECT_EQ(r.exitCode, 1);
    for (const QString& d : {broken, pointing})
        EXPECT_TRUE(r.err.contains(QStringLiteral("destination %1: Cannot write %2: it is a symbolic link")
                                       .arg(d, folder.filePath(dayReportName(d, "pdf")))))
            << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("2 of %1 reports failed").arg(dayDestinations.size()))) << r.err.toStdString();
    for (const QString& d : dayDestinations) {
        const QFileInfo written(folder.filePath(dayReportName(d, "pdf")));
        if (d == broken || d == pointing)
            EXPECT_TRUE(testsupport::isSymbolicLink(written.filePath().toStdString())) << d.toStdString();
        else EXPECT_TRUE(contents(written.filePath()).startsWith("%PDF-")) << d.toStdString();
    }
    EXPECT_EQ(contents(keep), QByteArray("keep"));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("keep.conf")});
}

// Nothing is written when there is nothing to write or nowhere to write it.
TEST_F(ReportCommand, ADayWithoutShipmentsOrWithoutAFolderWritesNothing) {
    QTemporaryDir folder;
    QFile plain(folder.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString readOnly = folder.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("read-only")));
    platform::files::setModeOf(readOnly.toStdString(), 0555);
    struct Case {
        const char* what;
        QStringList args;
        int exitCode;
        QString says;
    };
    std::vector<Case> cases = {
        {"a day without shipments", dayArgs("--pdf-dir", folder.path(), QStringLiteral("2001-01-01")), 0,
         QStringLiteral("no shipment for company %1 on 2001-01-01; nothing written").arg(day[0])},
        {"a missing folder", dayArgs("--pdf-dir", folder.filePath(QStringLiteral("missing"))), 1,
         QStringLiteral("it does not exist")},
        {"a file for a folder", dayArgs("--archive-dir", plain.fileName()), 1, QStringLiteral("it is not a folder")},
        {"a destination as well", dayArgs("--pdf-dir", folder.path()) + QStringList{"--destination", dayDestinations[0]}, 2,
         QStringLiteral("--destination cannot be given with --all")},
    };
    // Only mode bits make a folder read-only (to anyone but root).
    if (testsupport::hasModeBits() && !testsupport::ignoresPermissions())
        cases.push_back({"a read-only folder", dayArgs("--pdf-dir", readOnly), 1, QString::fromLocal8Bit(std::strerror(EACCES))});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandResult r = run(QStringLiteral(R213_REPORT), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_EQ(sorted(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)),
                  (QStringList{"plain-file", "read-only"}));
        EXPECT_TRUE(QDir(readOnly).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    platform::files::setModeOf(readOnly.toStdString(), 0755);
}

TEST_F(ReportCommand, NeverWritesOverItsInputsAFolderOrAMissingFolder) {
    const QString link = dir->filePath(QStringLiteral("settings-link.raf"));
    QFile::remove(link);
    std::filesystem::create_hard_link(pathOf(settings), pathOf(link));
    const QByteArray dbBefore = contents(db), settingsBefore = contents(settings);
    QTemporaryDir elsewhere;
    const QString keep = elsewhere.filePath(QStringLiteral("keep.conf")), planted = dir->filePath(QStringLiteral("planted.out"));
    QFile keepFile(keep);
    ASSERT_TRUE(keepFile.open(QIODevice::WriteOnly) && keepFile.write("keep") == 4);
    keepFile.close();
    const bool planting = testsupport::makeSymbolicLink(keep.toStdString(), planted.toStdString());
    struct Case {
        const char* what;
        const char* kind;
        QString target;
        const char* says;
    };
    std::vector<Case> cases = {
        {"the database", "--pdf", db, "it is the database in use"},
        {"the settings file by another name", "--archive", link, "it is the settings file in use"},
        {"a folder", "--pdf", dir->path(), "it is a folder"},
        {"a missing folder", "--archive", dir->filePath(QStringLiteral("missing/r.raf")), "does not exist"},
    };
    // Where the system makes symbolic links (wine 8 makes none).
    if (planting)
        cases.insert(cases.end(), {{"a link, as a PDF", "--pdf", planted, "it is a symbolic link"},
                                   {"a link, as an archive", "--archive", planted, "it is a symbolic link"},
                                   {"a link, as a spreadsheet", "--csv", planted, "it is a symbolic link"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList a = args(c.target);
        a[a.indexOf(QStringLiteral("--pdf"))] = QLatin1String(c.kind);
        const CommandResult r = run(QStringLiteral(R213_REPORT), a);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    EXPECT_EQ(contents(db), dbBefore);
    EXPECT_EQ(contents(settings), settingsBefore);
    EXPECT_EQ(contents(keep), QByteArray("keep"));
    if (planting) {
        EXPECT_TRUE(testsupport::isSymbolicLink(planted.toStdString()));
    }
    QFile::remove(link);
    QFile::remove(planted);
}

TEST_F(ReportCommand, NamesTheSettingsFileItLookedForAndWhatIsWrong) {
    const QString missing = dir->filePath(QStringLiteral("missing.ini"));
    const QString fifo = dir->filePath(QStringLiteral("settings.fifo"));
    const bool madeFifo = testsupport::makeFifo(fifo.toStdString());
    const QString out = dir->filePath(QStringLiteral("settings.pdf"));
    struct Case {
        const char* what;
        QString settingsOption;  // empty: none given
        QStringList env;
        QString says;
    };
    std::vector<Case> cases = {
        {"named and missing", missing, {}, missing + QStringLiteral(": it does not exist")},
        {"a folder", dir->path(), {}, QStringLiteral("it is a folder")},
        {"none where the module looks",
         {},
         {QStringLiteral("R213_SETTINGS=") + missing},
         QStringLiteral("looked for ") + missing + QStringLiteral(" (it does not exist)")},
    };
    if (madeFifo) cases.push_back({"a FIFO", fifo, {}, QStringLiteral("it is a device or FIFO")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList a = args(out);
        const int at = a.indexOf(QStringLiteral("--settings"));
        if (c.settingsOption.isEmpty()) a.remove(at, 2);
        else a[at + 1] = c.settingsOption;
        const CommandResult r = run(QStringLiteral(R213_REPORT), a, c.env);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains(QLatin1String("ORA-01017"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    QFile::remove(fifo);
}

TEST_F(ReportCommand, WarnsOfReadableSettingsAndOfAShipmentWithNoRows) {
    const QString open = dir->filePath(QStringLiteral("open.ini"));
    QFile::remove(open);
    ASSERT_TRUE(QFile::copy(settings, open));
    // A Windows file's readers are its ACL (tested with the settings).
    platform::files::setModeOf(open.toStdString(), 0644);
    const QString out = dir->filePath(QStringLiteral("nothing.pdf"));
    QStringList a = args(out);
    a[a.indexOf(QStringLiteral("--settings")) + 1] = open;
    a[a.indexOf(QStringLiteral("--destination")) + 1] = QStringLiteral("987654");
    const CommandResult r = run(QStringLiteral(R213_REPORT), a);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("1 pages"))) << r.out.toStdString();
    if (testsupport::hasModeBits()) {
        EXPECT_TRUE(r.err.contains(QLatin1String("warning: the settings file ") + open)) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String("(mode 0644)"))) << r.err.toStdString();
    }
    EXPECT_TRUE(r.err.contains(QLatin1String("no rows matched")) && r.err.contains(QLatin1String("destination 987654")))
        << r.err.toStdString();

    const CommandResult quiet = run(QStringLiteral(R213_REPORT), args(out));
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains(QLatin1String("warning"))) << quiet.err.toStdString();
    EXPECT_FALSE(quiet.err.contains(QLatin1String("no rows matched"))) << quiet.err.toStdString();
}

TEST_F(ReportCommand, CleansPartialFilesOfKilledRuns) {
    const int dead = testsupport::deadProcessId();
    const QString out = dir->filePath(QStringLiteral("again.pdf"));
    const QString stale = dir->filePath(QStringLiteral(".again.pdf.r213-partial-%1").arg(dead));
    QFile f(stale);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const CommandResult r = run(QStringLiteral(R213_REPORT), args(out));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(out));
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::useTestPlatform();
    QGuiApplication app(argc, argv);  // the archive is drawn again with the report's fonts
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
