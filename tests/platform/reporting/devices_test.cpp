#include "register_fixture.h"

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_painter.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/print_progress.h"
#include "platform/reporting/printer_device.h"
#include "platform/ui/print_dialog.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temporary_home.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <limits>

namespace {

using namespace fixture;

constexpr double kMmPerPt = 25.4 / 72.0;

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // millimetres
    int page;
};

std::vector<Word> wordsOf(const QString& pdf) {
    const QString html = run("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> out;
    int page = 0;
    static const QRegularExpression rx(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = rx.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        out.push_back({m.captured(5), m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt,
                       m.captured(3).toDouble() * kMmPerPt, m.captured(4).toDouble() * kMmPerPt, page});
    }
    return out;
}

const Word* find(const std::vector<Word>& words, const QString& text, int page = 1) {
    for (const auto& w : words)
        if (w.text == text && w.page == page) return &w;
    return nullptr;
}

// Texts at known places, in the three alignments and two sizes.
struct Placed {
    QString text;
    double x, y, w;
    Align align;
    float size;
    bool bold;
};

std::shared_ptr<Document> placedDocument(const std::vector<Placed>& items) {
    Report report;
    MemoryPipeline one({"X"}, {{Variant(1)}});
    report.setPipeline(&one);
    report.detail().setHeightMm(100);
    for (const auto& p : items) {
        auto& l = report.detail().addLabel(p.text, p.text, p.x, p.y, p.w, 6);
        l.setAlignment(p.align);
        l.font().sizePt = p.size;
        l.font().bold = p.bold;
    }
    report.detail().addShape("box", 100, 60, 20, 10).setFillColor(Qt::black);
    return report.generate();
}

TEST(PdfDevice, TextsLandWhereTheLayoutPutThemAndFontsAreEmbeddedSubsets) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.pdf");
    const std::vector<Placed> items = {{"Produto:", 1.588, 1.323, 15.344, Align::Right, 10, true},
                                       {"Registros", 13.169, 20.728, 32.978, Align::Centre, 10, false},
                                       {"VELMORIA", 0, 40.529, 26.374, Align::Left, 8, false},
                                       {"1.234.567,000", 200, 30, 40, Align::Right, 8, false}};
    const auto doc = placedDocument(items);
    writePdf(*doc, path);
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const auto words = wordsOf(path);
    ASSERT_FALSE(words.empty()) << "pdftotext gave nothing";
    const double margin = 6.35;
    for (const auto& p : items) {
        const Word* w = find(words, p.text);
        ASSERT_NE(w, nullptr) << p.text.toStdString();
        const double left = margin + p.x, right = left + p.w;
        const double width = w->xMax - w->xMin;
        switch (p.align) {
            case Align::Left: EXPECT_NEAR(w->xMin, left, 0.5) << p.text.toStdString(); break;
            case Align::Right: EXPECT_NEAR(w->xMax, right, 0.5) << p.text.toStdString(); break;
            case Align::Centre: EXPECT_NEAR(w->xMin, left + (p.w - width) / 2, 0.5) << p.text.toStdString(); break;
        }
        EXPECT_NEAR(w->yMin, margin + p.y, 0.5) << p.text.toStdString();
        // The glyphs are as wide on paper as layout measured them.
        const Primitive* prim = doc->pages[0].findText(p.text);
        EXPECT_NEAR(width, doc->pages[0].lines[prim->firstLine].widthMm, 0.5) << p.text.toStdString();
    }
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+(841.89|842) x 595(.2\\d+)? pts"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));
    // Columns: name, type, encoding, embedded, subset, unicode map, object, generation.
    const QString fonts = run("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    for (const QString& line : fonts.split('\n').mid(2)) {
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(line.contains(QRegularExpression("Identity-H\\s+yes\\s"))) << "not embedded: " << line.toStdString();
    }
    // Only the glyphs used travel: the file is a fraction of one font file.
    const QFileInfo ttf("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    ASSERT_TRUE(ttf.exists());
    EXPECT_LT(QFileInfo(path).size(), ttf.size() / 4);
}

// The file holds the bytes the writer wrote, not a text file's (every line
// feed stays one byte, as the cross-reference table's offsets count them),
// and the report's font travels in it: Liberation Sans, or Arial itself on
// a Windows PC.
TEST(PdfDevice, TheFileIsTheWritersBytesAndCarriesTheReportsFont) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.pdf");
    writePdf(*placedDocument({{"RELATÓRIO", 10, 10, 60, Align::Left, 12, true}, {"Peso:", 10, 20, 30, Align::Left, 8, false}}),
             path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    const qsizetype start = bytes.lastIndexOf("startxref");
    ASSERT_GT(start, 0);
    const qsizetype xref = bytes.mid(start + 9).trimmed().split('\n').value(0).trimmed().toLongLong();
    ASSERT_TRUE(bytes.mid(xref).startsWith("xref")) << "startxref points at byte " << xref;
    // "xref", then "0 COUNT", then a 20-byte entry per object: offset, generation, n or f.
    const QList<QByteArray> header = bytes.mid(xref, 64).split('\n');
    ASSERT_GE(header.size(), 2);
    const int count = header[1].trimmed().split(' ').value(1).toInt();
    ASSERT_GT(count, 5);
    const qsizetype entries = bytes.indexOf('\n', bytes.indexOf('\n', xref) + 1) + 1;
    int objects = 0;
    for (int i = 0; i < count; ++i) {
        const QByteArray entry = bytes.mid(entries + 20 * i, 20);
        if (entry.mid(17, 1) != "n") continue;
        const qsizetype at = entry.left(10).toLongLong();
        EXPECT_TRUE(bytes.mid(at).startsWith(QByteArray::number(i) + " 0 obj")) << "object " << i << " not at byte " << at;
        ++objects;
    }
    EXPECT_GT(objects, 5);
    EXPECT_TRUE(bytes.contains("/FontFile2"));
    EXPECT_TRUE(
        QRegularExpression("/FontName\\s*/[A-Z]{6}\\+(LiberationSans|Arial)").match(QString::fromLatin1(bytes)).hasMatch());
}

// Liberation Sans has Arial's widths: a word measures on Windows (Arial,
// or Liberation Sans standing in for it under wine) what it measures on
// Linux, to the hundredth of a millimetre.
TEST(TextMeasure, AWordIsAsWideAsWithArialsMetrics) {
    const auto doc = placedDocument({{"RELATÓRIO", 10, 10, 60, Align::Left, 12, true},
                                     {"Rastreabilidade", 10, 20, 60, Align::Left, 8, false},
                                     {"1.234.567,000", 10, 30, 60, Align::Left, 8, false}});
    const struct {
        const char* text;
        double widthMm;
    } words[] = {{"RELATÓRIO", 24.928}, {"Rastreabilidade", 19.610}, {"1.234.567,000", 18.048}};  // as laid out on Linux
    for (const auto& w : words) {
        const Primitive* p = doc->pages[0].findText(QString::fromUtf8(w.text));
        ASSERT_NE(p, nullptr) << w.text;
        EXPECT_NEAR(doc->pages[0].lines[p->firstLine].widthMm, w.widthMm, 0.01) << w.text;
    }
}

// The same paint path draws images: at any resolution the ink covers the
// same millimetres, as wide as layout measured the text.
TEST(ImageDevice, TextCoversTheSameMillimetresAtEveryResolution) {
    const auto doc = placedDocument({{"Registros Analisados", 20, 20, 60, Align::Left, 10, false}});
    const Page& page = doc->pages[0];
    const Primitive* text = page.findText("Registros Analisados");
    ASSERT_NE(text, nullptr);
    const double measured = page.lines[text->firstLine].widthMm;
    std::vector<std::pair<double, double>> extents;  // ink left and right, mm
    for (double dpi : {96.0, 300.0, 600.0}) {
        const QImage image = renderPage(page, dpi);
        const double mmPerPixel = 25.4 / dpi;
        // Ink of the text only: the rows of its box.
        int left = image.width(), right = -1;
        for (int y = int(text->y / mmPerPixel); y < int((text->y + text->h) / mmPerPixel); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, left) << dpi;
        extents.emplace_back(left * mmPerPixel, (right + 1) * mmPerPixel);
        // Ink sits inside the advance width, short of it by the side bearings only.
        EXPECT_NEAR(left * mmPerPixel, text->x, 0.5) << dpi;
        EXPECT_NEAR((right + 1 - left) * mmPerPixel, measured, 0.8) << dpi;
    }
    for (const auto& e : extents) {
        EXPECT_NEAR(e.first, extents.back().first, 0.3);
        EXPECT_NEAR(e.second, extents.back().second, 0.3);
    }
}

// A right-aligned code longer than its cell shows its right part, cut at the
// cell's left edge, and leaves the neighbouring cell clean.
TEST(ImageDevice, LinesWiderThanTheirBoxAreCutAtItsSides) {
    Report report;
    MemoryPipeline one({"CODE"}, {{Variant("BR4000000 BR4007919 BR4015838 BR4023757")}});
    report.setPipeline(&one);
    for (bool clip : {true, false}) {
        report.detail().setHeightMm(10);
        auto& t = report.detail().addDataText(clip ? "clipped" : "free", "CODE", 60, clip ? 0 : 5, 20, 4);
        t.setAlignment(Align::Right);
        t.setClipsToBox(clip);
    }
    report.detail().addLabel("fits", "ok", 100, 0, 20, 4);
    const auto doc = report.generate();
    const Page& page = doc->pages[0];
    ASSERT_EQ(page.items.size(), 3u);
    EXPECT_TRUE(page.items[0].flags & Primitive::Clip);
    EXPECT_FALSE(page.items[1].flags & Primitive::Clip);  // told to overflow
    EXPECT_FALSE(page.items[2].flags & Primitive::Clip);  // fits
    const double dpi = 200, mmPerPixel = 25.4 / dpi;
    const QImage image = renderPage(page, dpi);
    auto inkLeftOf = [&](const Primitive& p) {
        int left = image.width();
        for (int y = int(p.y / mmPerPixel); y < int((p.y + p.h) / mmPerPixel); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 160) left = std::min(left, x);
        return left * mmPerPixel;
    };
    EXPECT_GE(inkLeftOf(page.items[0]), page.items[0].x - mmPerPixel);
    EXPECT_LT(inkLeftOf(page.items[1]), page.items[1].x - 10);
}

// A stroke weight that is not a number equals no other, not even itself: the
// run of lines it starts must still end, and the box after it be drawn.
TEST(ImageDevice, EveryItemIsPaintedWhateverItsNumbers) {
    Page page;
    page.widthMm = page.heightMm = 50;
    Primitive line;
    line.kind = Primitive::Line;
    line.x = line.y = 5;
    line.w = 10;
    line.penPt = std::numeric_limits<float>::quiet_NaN();
    Primitive box;
    box.kind = Primitive::Rect;
    box.x = box.y = 20;
    box.w = box.h = 10;
    box.fill = qRgb(0, 0, 0);
    page.items = {line, line, box};
    const double dpi = 72, pixelsPerMm = dpi / 25.4;
    const QImage image = renderPage(page, dpi);
    EXPECT_EQ(image.pixelColor(int(25 * pixelsPerMm), int(25 * pixelsPerMm)), QColor(Qt::black));
}

TEST(PdfDevice, AFailedWriteLeavesNoFileAndReportsIt) {
    QTemporaryDir dir;
    const auto doc = placedDocument({{"x", 0, 0, 10, Align::Left, 10, false}});
    EXPECT_THROW(writePdf(*doc, dir.filePath("missing/Report.pdf")), OutputError);
    EXPECT_FALSE(QFile::exists(dir.filePath("missing/Report.pdf")));
    EXPECT_TRUE(defaultPdfPath().endsWith("/Report.pdf"));
    EXPECT_TRUE(defaultArchivePath().endsWith("/ReportArchive.raf"));
}

TEST(PrinterDevice, PrintsTheChosenPageRangeAndNothingWhenCancelled) {
    QTemporaryDir dir;
    RegisterReport f({{1, "P1", 1, 3}, {2, "P2", 1, 3}, {3, "P3", 1, 3}});
    const QString out = dir.filePath("printed.pdf");
    auto dialog = [&](bool accept, int from, int to) {
        return [=](QPrinter& printer, int, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out);
            printer.setFromTo(from, to);
            return accept;
        };
    };
    // Cancel: no layout, no output.
    EXPECT_FALSE(printReport(f.report, nullptr, dialog(false, 0, 0)));
    EXPECT_EQ(f.headerPrints, 0);
    EXPECT_FALSE(QFile::exists(out));

    ASSERT_TRUE(printReport(f.report, nullptr, dialog(true, 2, 3)));
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const QString info = run("pdfinfo", {out});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    const auto words = wordsOf(out);
    EXPECT_NE(find(words, "P2", 1), nullptr);
    EXPECT_NE(find(words, "P3", 2), nullptr);
    EXPECT_EQ(find(words, "P1", 1), nullptr);
    // Printed at paper scale: the page footer's number sits at the right margin.
    const Word* number = find(words, "2", 1);
    ASSERT_NE(number, nullptr);
    EXPECT_NEAR(number->xMax, 6.35 + 282, 0.5);
}

// The dialog's file output: the chosen pages as an archive (".raf") that
// reopens with those pages, or as a PDF; a cancelled job leaves the file that
// was there.
TEST(PrinterDevice, FileOutputWritesTheChosenPagesWholeOrNotAtAll) {
    QTemporaryDir dir;
    RegisterReport f({{1, "P1", 1, 3}, {2, "P2", 1, 3}, {3, "P3", 1, 3}});
    const auto doc = f.report.generate();
    auto printerTo = [&](const QString& name, int from, int to) {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        preparePrinter(*printer, *doc);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dir.filePath(name));
        printer->setFromTo(from, to);
        return printer;
    };
    ASSERT_TRUE(sendToPrinter(*doc, *printerTo("ReportArchive.raf", 2, 3)));
    const auto archived = readArchive(dir.filePath("ReportArchive.raf"));
    ASSERT_EQ(archived->pageCount(), 2);
    EXPECT_TRUE(archived->pages[0] == doc->pages[1]);
    EXPECT_TRUE(archived->pages[1] == doc->pages[2]);

    QFile old(dir.filePath("Report.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier report");
    old.close();
    std::vector<int> asked;
    EXPECT_FALSE(sendToPrinter(*doc, *printerTo("Report.pdf", 0, 0), [&](int done, int total) {
        asked.push_back(done);
        EXPECT_EQ(total, 3);
        return done < 2;
    }));
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("an earlier report"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "a temporary file was left";

    // A file that cannot be written is reported to the clerk in Portuguese, whichever its kind.
    for (const QString name : {"missing/Report.pdf", "missing/ReportArchive.raf"}) {
        try {
            sendToPrinter(*doc, *printerTo(name, 0, 0));
            ADD_FAILURE() << name.toStdString() << " was written";
        } catch (const OutputError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()),
                      QStringLiteral("Não foi possível gravar o arquivo %1. Verifique se a pasta existe e se há "
                                     "permissão para gravar nela.")
                          .arg(dir.filePath(name)));
        }
    }
}

// On a printer the pages already sent stay printed, each of them whole.
TEST(PrinterDevice, ACancelOnThePrinterStopsAtAPageBoundary) {
    QTemporaryDir dir;
    RegisterReport f({{1, "P1", 1, 3}, {2, "P2", 1, 3}, {3, "P3", 1, 3}});
    const auto doc = f.report.generate();
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, *doc);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("spooled.pdf"));
    EXPECT_FALSE(printDocument(*doc, printer, [](int done, int) { return done < 2; }));
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const QString info = run("pdfinfo", {dir.filePath("spooled.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
    const auto words = wordsOf(dir.filePath("spooled.pdf"));
    for (int page : {1, 2}) {
        EXPECT_NE(find(words, QStringLiteral("P%1-3").arg(page), page), nullptr) << page;  // the last row
        EXPECT_NE(find(words, QString::number(page), page), nullptr) << page;              // the footer
    }
}

// The engine's cancel window: which page of how many, and a Cancel that
// takes effect before the next page. A job cancelled from it leaves no file.
TEST(PrintProgress, TheCancelWindowCountsPagesAndItsCancelStopsTheJob) {
    {
        PrintProgressDialog window;
        window.show();
        EXPECT_TRUE(window.continueWith(0, 4));
        EXPECT_EQ(window.messageLabel()->text(), QStringLiteral("Printing page 1 of 4"));
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.continueWith(1, 4));
    }
    QTemporaryDir dir;
    RegisterReport f({{1, "P1", 1, 200}});
    const QString out = dir.filePath("Report.pdf");
    auto toFile = [&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        return true;
    };
    QStringList seen;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* window = qobject_cast<PrintProgressDialog*>(QApplication::activeModalWidget());
        if (!window) return;
        const QString text = window->messageLabel()->text();
        if (seen.isEmpty() || seen.back() != text) seen << text;
        if (text.startsWith(QLatin1String("Printing page ")) && !text.startsWith(QLatin1String("Printing page 1 ")))
            QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    });
    watcher.start();
    EXPECT_FALSE(printReport(f.report, nullptr, toFile));
    watcher.stop();
    EXPECT_FALSE(QFile::exists(out));
    const int pages = f.headerPrints;  // laid out once, whole, before the first page printed
    ASSERT_GT(pages, 3);
    EXPECT_FALSE(seen.filter(QRegularExpression(QStringLiteral("^Printing page \\d+ of %1$").arg(pages))).isEmpty())
        << seen.join('|').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("Printing page %1 of %1").arg(pages))) << seen.join('|').toStdString();
}

using testsupport::TemporaryHome;

// The print dialog's file output is offered in a folder that exists (the
// documents folder may not), named by its kind as the name changes; showing
// it creates nothing.
TEST(PrintDialog, OffersAFileInAFolderThatExistsAndNamesBothKinds) {
    {
        QPrinter probe;
        const platform::ui::ReportPrintDialog widgets(&probe, nullptr, QString());
        if (!widgets.findChild<QComboBox*>(QStringLiteral("printers")))
            GTEST_SKIP() << "the system's own print dialog (Windows), not Qt's: it has no widgets to drive";
    }
    TemporaryHome home;
    const QString documents = home.path() + "/Documents";
    QString offered, fileEntry, pdfKind, archiveKind;
    bool entryWhole = false;
    QTimer driver;
    driver.setInterval(0);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        driver.stop();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* kind = dialog->findChild<QLabel*>(QStringLiteral("type"));
        if (!name || !printers || !kind) return dialog->reject();
        offered = name->text();
        printers->setCurrentIndex(printers->count() - 1);
        fileEntry = printers->currentText();
        QCoreApplication::processEvents();
        entryWhole = printers->width() >= printers->fontMetrics().horizontalAdvance(fileEntry) + 20;
        name->setText(home.path() + "/dia.raf");
        archiveKind = kind->text();
        name->setText(home.path() + "/Report.pdf");
        pdfKind = kind->text();
        dialog->reject();
    });
    driver.start();
    QPrinter printer;
    EXPECT_FALSE(showPrintDialog(printer, 3, nullptr));
    EXPECT_EQ(offered, home.path() + "/Report.pdf") << "no documents folder: the home folder";
    EXPECT_FALSE(QFileInfo::exists(documents)) << "showing the dialog created the documents folder";
    EXPECT_EQ(fileEntry, QStringLiteral("Imprimir para arquivo (PDF ou arquivo de relatório)"));
    EXPECT_TRUE(entryWhole) << "the file entry's name shows cut";
    EXPECT_EQ(archiveKind, QStringLiteral("Arquivo de relatório"));
    EXPECT_EQ(pdfKind, QStringLiteral("Relatório em PDF"));
}

// The first print to a file with the dialog's defaults, by its own button:
// the offered file is the report's own name in a folder that exists, so Qt's
// check lets it through ("não é gravável" before, for a documents folder
// that did not exist); the folder a file went to is offered next time, as
// long as it exists.
TEST(PrintDialog, TheDefaultsPrintToAFileAtOnceAndItsFolderIsOfferedNext) {
    {
        QPrinter probe;
        const platform::ui::ReportPrintDialog widgets(&probe, nullptr, QString());
        if (!widgets.findChild<QComboBox*>(QStringLiteral("printers")))
            GTEST_SKIP() << "the system's own print dialog (Windows), not Qt's: it has no widgets to drive";
    }
    TemporaryHome home;
    const QString documents = home.path() + "/Documents";
    const QString other = home.path() + "/expedicao";
    struct Run {
        QString offered;
        QStringList refusals;
        bool printed = false;
    };
    // One print: the file entry chosen, the name changed when asked, the dialog's own accept button pressed.
    auto print = [](const QString& fileName, const QString& typed) {
        Run run;
        QTimer driver;
        driver.setInterval(0);
        bool pressed = false;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    run.refusals << box->text();
                    box->done(QMessageBox::Ok);
                    return;
                }
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (pressed) return dialog->reject();  // refused: give up
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!name || !printers || !buttons) return dialog->reject();
            printers->setCurrentIndex(printers->count() - 1);
            run.offered = name->text();
            if (!typed.isEmpty()) name->setText(typed);
            pressed = true;
            // Queued: a box the click opens must meet this driver again.
            for (QAbstractButton* b : buttons->buttons())
                if (buttons->buttonRole(b) == QDialogButtonBox::AcceptRole)
                    QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
        });
        driver.start();
        const auto doc = placedDocument({{"R213", 10, 10, 40, Align::Left, 10, false}});
        run.printed = printDocumentWithDialog(*doc, nullptr, {}, fileName);
        return run;
    };

    const Run first = print(QStringLiteral("R213-1-2024-03-05-1.pdf"), {});
    EXPECT_EQ(first.offered, home.path() + "/R213-1-2024-03-05-1.pdf");
    EXPECT_TRUE(first.refusals.isEmpty()) << first.refusals.join('|').toStdString();
    EXPECT_TRUE(first.printed);
    EXPECT_TRUE(QFileInfo(home.path() + "/R213-1-2024-03-05-1.pdf").size() > 0);

    ASSERT_TRUE(QDir().mkpath(documents));
    ASSERT_TRUE(QDir().mkpath(other));
    const Run second = print(QStringLiteral("R213-1-2024-03-06-2.pdf"), other + "/dia 6.pdf");
    EXPECT_EQ(second.offered, home.path() + "/R213-1-2024-03-06-2.pdf") << "the folder last printed to";
    EXPECT_TRUE(second.printed && QFileInfo::exists(other + "/dia 6.pdf"));
    const Run third = print(QStringLiteral("R213-1-2024-03-07-2.pdf"), {});
    EXPECT_EQ(third.offered, other + "/R213-1-2024-03-07-2.pdf");
    ASSERT_TRUE(QDir(other).removeRecursively());
    const Run fourth = print({}, {});
    EXPECT_EQ(fourth.offered, documents + "/Report.pdf") << "the last folder is gone: the documents folder";
    EXPECT_TRUE(fourth.refusals.isEmpty() && fourth.printed);
}

// Saving offers both kinds; the file list names an archive by its kind, not
// as the system's type for ".raf" (a camera's raw picture).
TEST(PrintDialog, ReportFileDialogsNameBothKinds) {
    TemporaryHome home;
    QTemporaryDir dir;
    const QString archive = dir.filePath("dia.raf");
    QFile(archive).open(QIODevice::WriteOnly);
    const auto save =
        platform::ui::reportFileDialog(nullptr, platform::ui::ReportFileUse::Save, "Salvar", dir.filePath("dia.pdf"));
    EXPECT_EQ(save->nameFilters(), (QStringList{"Relatório em PDF (*.pdf)", "Arquivo de relatório (*.raf)"}));
    const auto open = platform::ui::reportFileDialog(nullptr, platform::ui::ReportFileUse::OpenArchive, "Abrir", dir.path());
    EXPECT_EQ(open->nameFilters(), QStringList{"Arquivo de relatório (*.raf)"});
    auto* files = open->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    const QModelIndex index = files->index(archive);
    EXPECT_TRUE(QTest::qWaitFor([&] { return files->type(index) == QStringLiteral("Arquivo de relatório"); }, 5000))
        << files->type(index).toStdString();
    // Listed with the kinds, the kind's name whole.
    open->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(open.get()));
    auto* list = open->findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible()) << "the list without its columns";
    EXPECT_GE(list->columnWidth(2), list->fontMetrics().horizontalAdvance(QStringLiteral("Arquivo de relatório")));
}

}  // namespace
