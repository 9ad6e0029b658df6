// Prints a report archive on a printer by name, as "Imprime" does: the
// engine's printing under its cancel window, the dialog standing in for the
// clerk's choice of the printer. For the print tests under wine, where the
// dialog is the system's own.
// Usage: print_archive ARCHIVE.raf PRINTER
#include <QApplication>
#include <QPrinter>

#include <cstdio>
#include <exception>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/printer_device.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: print_archive ARCHIVE.raf PRINTER\n");
        return 2;
    }
    try {
        const auto doc = platform::reporting::readArchive(QString::fromLocal8Bit(argv[1]));
        const QString name = QString::fromLocal8Bit(argv[2]);
        bool found = false;
        const auto chooseThePrinter = [&](QPrinter& printer, int, QWidget*) {
            printer.setPrinterName(name);
            found = printer.printerName() == name;
            return found;
        };
        const bool printed = platform::reporting::printDocumentWithDialog(*doc, nullptr, chooseThePrinter);
        if (!found) {
            std::fprintf(stderr, "print_archive: no printer %s\n", argv[2]);
            return 1;
        }
        if (!printed) {
            std::fprintf(stderr, "print_archive: nothing printed\n");
            return 1;
        }
        std::printf("print_archive: %d pages to %s\n", doc->pageCount(), argv[2]);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "print_archive: %s\n", e.what());
        return 1;
    }
}
