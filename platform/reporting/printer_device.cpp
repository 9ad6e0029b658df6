#include "platform/reporting/printer_device.h"

#include "platform/reporting/page_painter.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/report.h"
#include "platform/reporting/units.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace platform::reporting {

bool showPrintDialog(QPrinter& printer, int pageCount, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setMinMax(1, pageCount > 0 ? pageCount : 9999);
    return dialog.exec() == QDialog::Accepted;
}

void preparePrinter(QPrinter& printer, const Document& doc, const QString& documentName) {
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutFor(doc.widthMm, doc.heightMm));
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(documentName);
}

bool printDocument(const Document& doc, QPrinter& printer) {
    const int count = doc.pageCount();
    if (count == 0) return false;
    int from = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int to = printer.toPage() > 0 ? printer.toPage() : count;
    to = std::min(to, count);
    if (from > to) return false;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // The printer's resolution is only reliable now that painting has begun.
    const double scale = printer.logicalDpiX() / kMmPerInch;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QRectF pageRect = printer.pageRect(QPrinter::DevicePixel);
    // With full-page printing the origin is the paper's corner; otherwise shift back by the margin.
    const QPointF origin = printer.fullPage() ? QPointF() : paper.topLeft() - pageRect.topLeft();
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    bool first = true;
    for (int c = 0; c < copies; ++c)
        for (int i = from; i <= to; ++i) {
            if (!first && !printer.newPage()) {
                painter.end();
                return false;
            }
            first = false;
            paintPage(painter, doc.pages[size_t(i - 1)], scale, origin);
        }
    return painter.end();
}

bool printDocumentWithDialog(const Document& doc, QWidget* parent, const PrintDialogFn& dialog) {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, doc);
    if (!dialog(printer, doc.pageCount(), parent)) return false;
    return printDocument(doc, printer);
}

bool printReport(Report& report, QWidget* parent, const PrintDialogFn& dialog) {
    QPrinter printer(QPrinter::HighResolution);
    const PageSetup& s = report.pageSetup();
    Document paper;
    paper.widthMm = float(s.paperWidthMm);
    paper.heightMm = float(s.paperHeightMm);
    preparePrinter(printer, paper, s.documentName);
    if (!dialog(printer, 0, parent)) return false;
    const std::shared_ptr<Document> doc = report.generate();
    if (doc->cancelled) return false;
    return printDocument(*doc, printer);
}

}  // namespace platform::reporting
