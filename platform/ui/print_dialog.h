#pragma once
// The print dialog with its page-range option: printer choice and the pages
// to print, or cancelled. Replaceable by a hook so that printing can be
// driven without a modal dialog.

#include <QPrinter>

#include <functional>
#include <optional>

namespace platform::ui {

struct PageRange {
    bool allPages = true;
    int fromPage = 0;  // 1-based, inclusive; meaningful when allPages is false
    int toPage = 0;
    int copies = 1;
};

// `printer` receives the choices (printer, file output, copies). Pages outside
// [minPage, maxPage] cannot be chosen. std::nullopt when the user cancels.
std::optional<PageRange> runPrintDialog(QPrinter& printer, QWidget* parent, int minPage = 1, int maxPage = 9999);

using PrintDialogHook = std::function<std::optional<PageRange>(QPrinter& printer, int minPage, int maxPage)>;
PrintDialogHook setPrintDialogHook(PrintDialogHook hook);  // empty restores the dialog

}  // namespace platform::ui
