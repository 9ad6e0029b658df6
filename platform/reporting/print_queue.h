#pragma once
// The system's print queues, as printing a report needs them: whether the
// printer the dialog chose can take a job now, and the job itself. On Linux
// a job is the report's pages as a PDF handed to CUPS, whose answer is
// read (Qt's own CUPS printing drops it); on Windows the pages are painted
// on the printer through GDI and the spooler takes them. Refusals are in
// the clerk's words (Portuguese). One side per system (print_queue_cups.cpp,
// print_queue_win32.cpp).

#include <QString>

namespace platform::reporting {

// Why `printer` cannot take a job now (gone, stopped, refusing jobs), in
// the clerk's words; empty when it can.
QString printerRefusal(const QString& printer);

// Whether jobs go to the queue as a PDF file (submitPdf) rather than painted
// on the printer.
bool queueTakesPdf();

// Hands a finished PDF to the queue as one job of `copies` copies on paper
// of the given size. Throws files::OutputError in the clerk's words when the
// queue refuses it (the printer gone, stopped, not accepting, a full spool).
void submitPdf(const QString& printer, const QString& pdfPath, const QString& title, int copies, double widthMm, double heightMm);

}  // namespace platform::reporting
