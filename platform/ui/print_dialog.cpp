#include "platform/ui/print_dialog.h"

#include <QPrintDialog>

namespace platform::ui {

namespace {
PrintDialogHook& currentHook() {
    static PrintDialogHook hook;
    return hook;
}
}  // namespace

std::optional<PageRange> runPrintDialog(QPrinter& printer, QWidget* parent, int minPage, int maxPage) {
    if (const auto& hook = currentHook()) return hook(printer, minPage, maxPage);

    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setMinMax(minPage, maxPage);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    PageRange range;
    range.copies = printer.copyCount();
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        range.allPages = false;
        range.fromPage = printer.fromPage();
        range.toPage = printer.toPage();
    }
    return range;
}

PrintDialogHook setPrintDialogHook(PrintDialogHook hook) {
    PrintDialogHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

}  // namespace platform::ui
