#include "platform/reporting/printer_device.h"

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_painter.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/print_progress.h"
#include "platform/reporting/print_queue.h"
#include "platform/reporting/report.h"
#include "platform/reporting/units.h"
#include "platform/ui/print_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <utility>

namespace platform::reporting {

namespace {

PrintDialogFn& installedDialog() {
    static PrintDialogFn dialog = showPrintDialog;
    return dialog;
}

const PrintDialogFn& chosen(const PrintDialogFn& dialog) { return dialog ? dialog : installedDialog(); }

// The pages the dialog chose, 1-based and inclusive; from > to when none.
std::pair<int, int> chosenRange(const QPrinter& printer, int count) {
    const int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    const int to = std::min(printer.toPage() > 0 ? printer.toPage() : count, count);
    return {from, to};
}

bool isFileOutput(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// The file name the print dialog offers while a job asks for it.
QString& jobFileName() {
    static QString name;
    return name;
}
QString& lastPrintFolder() {
    static QString folder;
    return folder;
}

// Runs the job's print dialog with the job's file name on offer; a file
// output it accepts is where the next dialog offers to write.
bool askForJob(const PrintDialogFn& dialog, QPrinter& printer, int pageCount, QWidget* parent, const QString& fileName) {
    const QString previous = std::exchange(jobFileName(), fileName);
    struct Restore {
        const QString& name;
        ~Restore() { jobFileName() = name; }
    } restore{previous};
    if (!chosen(dialog)(printer, pageCount, parent)) return false;
    if (isFileOutput(printer)) rememberPrintFolder(printer.outputFileName());
    return true;
}

// The print job under its cancel window, which shows before any page does.
bool printUnderCancelWindow(const Document& doc, QPrinter& printer, PrintProgressDialog& window) {
    return sendToPrinter(doc, printer, [&](int done, int total) { return window.continueWith(done, total); });
}

}  // namespace

QString offeredPrintFile() {
    const QString& job = jobFileName();
    const QString name = job.isEmpty() ? QFileInfo(defaultPdfPath()).fileName() : job;
    const QString documents = QFileInfo(defaultPdfPath()).absolutePath();
    for (const QString& folder : {lastPrintFolder(), documents, QDir::homePath()})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir(folder).filePath(name);
    return QDir::current().filePath(name);
}

void rememberPrintFolder(const QString& file) { lastPrintFolder() = QFileInfo(file).absolutePath(); }

bool showPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
    // Qt's own default is "<document name>.pdf" in the home folder; the
    // documents folder of the report's own default may not exist.
    platform::ui::ReportPrintDialog dialog(&printer, parent, offeredPrintFile());
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 9999);
    return dialog.exec() == QDialog::Accepted;
}

PrintDialogFn setPrintDialog(PrintDialogFn dialog) {
    PrintDialogFn previous = std::move(installedDialog());
    installedDialog() = dialog ? std::move(dialog) : PrintDialogFn(showPrintDialog);
    return previous;
}

void preparePrinter(QPrinter& printer, const Document& doc, const QString& documentName) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(doc.widthMm, doc.heightMm));
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(documentName);
}

namespace {

// The chosen pages as a PDF in a temporary file, handed to the queue as one job.
bool printThroughQueue(const Document& doc, QPrinter& printer, int from, int to, const PageProgressFn& progress) {
    Document pages;
    pages.widthMm = doc.widthMm;
    pages.heightMm = doc.heightMm;
    pages.fonts = doc.fonts;
    pages.pages.assign(doc.pages.begin() + (from - 1), doc.pages.begin() + to);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw OutputError(QStringLiteral("Não foi possível preparar a impressão: não há pasta temporária (%1).")
                              .arg(folder.errorString())
                              .toStdString());
    const QString pdf = folder.filePath(QStringLiteral("job.pdf"));
    if (!writePdf(pages, pdf, printer.docName(), progress)) return false;
    submitPdf(printer.printerName(), pdf, printer.docName(), std::max(1, printer.copyCount()), doc.widthMm, doc.heightMm);
    return true;
}

}  // namespace

bool printDocument(const Document& doc, QPrinter& printer, const PageProgressFn& progress) {
    const auto [from, to] = chosenRange(printer, doc.pageCount());
    if (from > to) return false;
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        // A printer gone or stopped since the dialog listed it is said so, before any work.
        if (const QString refusal = printerRefusal(printer.printerName()); !refusal.isEmpty())
            throw OutputError(refusal.toStdString());
        if (queueTakesPdf()) return printThroughQueue(doc, printer, from, to, progress);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw OutputError(QStringLiteral("Não foi possível imprimir na impressora \"%1\". Nada foi impresso; escolha outra "
                                         "impressora ou peça ao responsável que a verifique.")
                              .arg(printer.printerName())
                              .toStdString());
    // The printer's resolution is only reliable now that painting has begun.
    const double scale = printer.logicalDpiX() / kMmPerInch;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
    // With full-page printing the origin is the paper's corner; otherwise shift back by the margin.
    const QPointF origin = printer.fullPage() ? QPointF() : paper.topLeft() - pageRect.topLeft();
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const int total = copies * (to - from + 1);
    int done = 0;
    for (int c = 0; c < copies; ++c)
        for (int i = from; i <= to; ++i, ++done) {
            if (progress && !progress(done, total)) {
                painter.end();
                return false;
            }
            if (done > 0 && !printer.newPage()) {
                painter.end();
                return false;
            }
            paintPage(painter, doc.pages[size_t(i - 1)], scale, origin);
        }
    return painter.end();
}

bool printToFile(const Document& doc, QPrinter& printer, const PageProgressFn& progress) {
    const auto [from, to] = chosenRange(printer, doc.pageCount());
    if (from > to) return false;
    Document pages;
    pages.widthMm = doc.widthMm;
    pages.heightMm = doc.heightMm;
    pages.fonts = doc.fonts;
    pages.pages.assign(doc.pages.begin() + (from - 1), doc.pages.begin() + to);
    const QString path = printer.outputFileName();
    try {
        if (QFileInfo(path).suffix().compare(QLatin1String("raf"), Qt::CaseInsensitive) == 0) {
            if (progress && !progress(0, 1)) return false;
            writeArchive(pages, path);
            return true;
        }
        return writePdf(pages, path, printer.docName(), progress);
    } catch (const files::OutputHeldOpen&) {
        throw OutputError(QStringLiteral("O arquivo %1 está aberto em outro programa. Feche-o nesse programa e tente de novo.")
                              .arg(path)
                              .toStdString());
    } catch (const OutputError& error) {
        // The file layer words its reasons for the command line; the clerk reads Portuguese.
        throw OutputError(QStringLiteral("Não foi possível gravar o arquivo %1. Verifique se a pasta existe e "
                                         "se há permissão para gravar nela.")
                              .arg(path)
                              .toStdString());
    }
}

bool sendToPrinter(const Document& doc, QPrinter& printer, const PageProgressFn& progress) {
    return isFileOutput(printer) ? printToFile(doc, printer, progress) : printDocument(doc, printer, progress);
}

bool printDocumentWithDialog(const Document& doc, QWidget* parent, const PrintDialogFn& dialog, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, doc);
    if (!askForJob(dialog, printer, doc.pageCount(), parent, fileName)) return false;
    PrintProgressDialog window(parent);
    window.show();
    return printUnderCancelWindow(doc, printer, window);
}

bool printReport(Report& report, QWidget* parent, const PrintDialogFn& dialog) {
    QPrinter printer(QPrinter::HighResolution);
    const PageSetup& s = report.pageSetup();
    Document paper;
    paper.widthMm = float(s.paperWidthMm);
    paper.heightMm = float(s.paperHeightMm);
    preparePrinter(printer, paper, s.documentName);
    if (!askForJob(dialog, printer, 0, parent, s.fileName)) return false;
    PrintProgressDialog window(parent);
    window.show();
    // Let the window appear before layout, which handles no events at all.
    QApplication::processEvents();
    if (window.cancelled()) return false;
    const std::shared_ptr<Document> doc = generateWatched(report, [&window](int pages) { window.showLayoutProgress(pages); });
    if (doc->cancelled) return false;
    return printUnderCancelWindow(*doc, printer, window);
}

}  // namespace platform::reporting
