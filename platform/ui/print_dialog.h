#pragma once
// The print dialog with its page-range option: printer choice and the pages
// to print, or cancelled. Its file output writes either kind of report file,
// named by kind: a PDF, or an archive the preview opens again. Replaceable by
// a hook so that printing can be driven without a modal dialog.

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::ui {

// "Relatório em PDF" or "Arquivo de relatório" by the name's ending (".raf": an archive).
QString reportFileKind(const QString& path);

// A file dialog for report files: saving offers both kinds, opening an
// archive offers archives; the file list names each kind as above.
enum class ReportFileUse { Save, OpenArchive };
std::unique_ptr<QFileDialog> reportFileDialog(QWidget* parent, ReportFileUse use, const QString& caption, const QString& start);
// The chosen file, or an empty name when the user gives up.
QString chooseReportFile(QWidget* parent, ReportFileUse use, const QString& caption, const QString& start);

// Qt's print dialog offering `offeredFile` as its file output. Qt checks
// that file before the dialog can be accepted: its folder must exist.
class ReportPrintDialog : public QPrintDialog {
    Q_OBJECT
public:
    ReportPrintDialog(QPrinter* printer, QWidget* parent, const QString& offeredFile);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showFileKind();
    void browse();
};

struct PageRange {
    bool allPages = true;
    int fromPage = 0;  // 1-based, inclusive; meaningful when allPages is false
    int toPage = 0;
    int copies = 1;
};

// `printer` receives the choices (printer, file output, copies). Pages outside
// [minPage, maxPage] cannot be chosen. std::nullopt when the user cancels.
std::optional<PageRange> runPrintDialog(QPrinter& printer, QWidget* parent, int minPage = 1, int maxPage = 9999,
                                        const QString& offeredFile = {});

using PrintDialogHook = std::function<std::optional<PageRange>(QPrinter& printer, int minPage, int maxPage)>;
PrintDialogHook setPrintDialogHook(PrintDialogHook hook);  // empty restores the dialog

}  // namespace platform::ui
