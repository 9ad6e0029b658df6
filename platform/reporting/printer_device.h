#pragma once
// Printing: the print dialog (with a page range) comes first; cancelling it
// prints nothing. The report is laid out after the dialog, then its pages go
// to the printer one by one under the cancel window; a cancel stops at a page
// boundary. The dialog's file output writes a PDF, or an archive when the
// name ends in ".raf", through a temporary file. Scale is taken from the
// printer once painting has begun.

#include "platform/reporting/page_model.h"

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace platform::reporting {

class Report;

// Shows the print dialog for a report of `pageCount` pages (0: not known yet),
// offering the job's file (offeredPrintFile) as its file output; returns
// false when the user cancels. A file output the user accepts makes its
// folder the one offered next.
using PrintDialogFn = std::function<bool(QPrinter& printer, int pageCount, QWidget* parent)>;
bool showPrintDialog(QPrinter& printer, int pageCount, QWidget* parent);

// The file the print dialog offers now: the print job's file name
// (PageSetup::fileName; "Report.pdf" for none) in the folder a file output
// last went to while that folder exists, else in the user's documents folder
// when there is one, else in the home folder. A folder that exists: the
// dialog's defaults can be printed to at once.
QString offeredPrintFile();
// Makes the folder of `file` the one offered next (for this process).
void rememberPrintFolder(const QString& file);
// The dialog printing uses when the caller names none: showPrintDialog unless
// replaced (a host or a test deciding without a window). Returns the previous
// one; an empty one restores showPrintDialog.
PrintDialogFn setPrintDialog(PrintDialogFn dialog);

// Asked before each page whether to print it: pages done so far, pages in the job.
using PageProgressFn = std::function<bool(int done, int total)>;

// Sets up the printer for the document: paper, orientation, no duplex, name.
void preparePrinter(QPrinter& printer, const Document& doc, const QString& documentName = QStringLiteral("Report"));

// Paints the pages in the printer's range (fromPage/toPage, 0 for all) on the
// printer itself, the printer's copy count honoured. Returns false when
// nothing could be printed or the job was cancelled (whole pages printed
// before the cancel stay printed).
bool printDocument(const Document& doc, QPrinter& printer, const PageProgressFn& progress = {});
// The print dialog's file output: the chosen pages as a PDF, or as an archive
// when the file name ends in ".raf". A cancelled job leaves no file (and
// whatever was at the path untouched). Throws OutputError when it cannot write.
bool printToFile(const Document& doc, QPrinter& printer, const PageProgressFn& progress = {});
// Either of the two, as the dialog left the printer.
bool sendToPrinter(const Document& doc, QPrinter& printer, const PageProgressFn& progress = {});

// Dialog, then print under the cancel window. A report is laid out only after
// the dialog is accepted. An empty `dialog` means the one set by setPrintDialog.
// The dialog offers `fileName` (the report's PageSetup::fileName) for its file output.
bool printDocumentWithDialog(const Document& doc, QWidget* parent, const PrintDialogFn& dialog = {},
                             const QString& fileName = {});
bool printReport(Report& report, QWidget* parent, const PrintDialogFn& dialog = {});

}  // namespace platform::reporting
