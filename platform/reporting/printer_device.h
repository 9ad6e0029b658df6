#pragma once
// Printing: the print dialog (with a page range) comes first; cancelling it
// prints nothing. Scale is taken from the printer once painting has begun.

#include "platform/reporting/page_model.h"

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace platform::reporting {

class Report;

// Shows the print dialog for a report of `pageCount` pages (0: not known yet);
// returns false when the user cancels. Replaceable so callers and tests can
// decide without a window.
using PrintDialogFn = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
bool showPrintDialog(QPrinter& printer, int pageCount, QWidget* parent);

// Sets up the printer for the document: paper, orientation, no duplex, name.
void preparePrinter(QPrinter& printer, const Document& doc, const QString& documentName = QStringLiteral("Report"));

// Prints the pages in the printer's range (fromPage/toPage, 0 for all), the
// printer's copy count honoured. Returns false when nothing could be printed.
bool printDocument(const Document& doc, QPrinter& printer);

// Dialog, then print. A report is laid out only after the dialog is accepted.
bool printDocumentWithDialog(const Document& doc, QWidget* parent, const PrintDialogFn& dialog = showPrintDialog);
bool printReport(Report& report, QWidget* parent, const PrintDialogFn& dialog = showPrintDialog);

}  // namespace platform::reporting
