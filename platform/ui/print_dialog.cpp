#include "platform/ui/print_dialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>

#include <algorithm>

#include "platform/ui/screen_fit.h"

namespace platform::ui {

namespace {

// The two kinds of report file, as every dialog that saves or opens one names them.
const QString kPdfFiles = QStringLiteral("Relatório em PDF (*.pdf)");
const QString kArchiveFiles = QStringLiteral("Arquivo de relatório (*.raf)");

PrintDialogHook& currentHook() {
    static PrintDialogHook hook;
    return hook;
}

bool isArchiveName(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("raf"), Qt::CaseInsensitive) == 0;
}

// The file list's "Type" column: the system would call an archive a camera's raw picture.
class ReportFileTypes : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override {
        if (info.isFile()) {
            const QString suffix = info.suffix().toLower();
            if (suffix == QLatin1String("raf") || suffix == QLatin1String("pdf")) return reportFileKind(info.fileName());
        }
        return QFileIconProvider::type(info);
    }
};

// The name with the ending of the kind chosen in the dialog's list.
QString withKindOf(const QString& path, const QString& filter) {
    const QString suffix = filter == kArchiveFiles ? QStringLiteral("raf") : QStringLiteral("pdf");
    const QFileInfo info(path);
    if (path.isEmpty() || info.suffix().compare(suffix, Qt::CaseInsensitive) == 0) return path;
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return QDir(info.path()).filePath(base + QLatin1Char('.') + suffix);
}

}  // namespace

QString reportFileKind(const QString& path) {
    return isArchiveName(path) ? QStringLiteral("Arquivo de relatório") : QStringLiteral("Relatório em PDF");
}

std::unique_ptr<QFileDialog> reportFileDialog(QWidget* parent, ReportFileUse use, const QString& caption, const QString& start) {
    auto dialog = std::make_unique<QFileDialog>(parent, caption);
    // The platform's own dialog would name the kinds its own way.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto* types = new ReportFileTypes;
    dialog->setIconProvider(types);
    QObject::connect(dialog.get(), &QObject::destroyed, [types] { delete types; });
    const bool saving = use == ReportFileUse::Save;
    dialog->setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters(saving ? QStringList{kPdfFiles, kArchiveFiles} : QStringList{kArchiveFiles});
    // The files listed with their kinds, the size and type columns as wide as
    // a report file's size and kind ("Arq...rio" otherwise).
    dialog->setViewMode(QFileDialog::Detail);
    QSize size = dialog->sizeHint().expandedTo(QSize(800, 480));
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 40));  // room for the frame
    dialog->resize(size);
    if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QFontMetrics metrics(list->font());
        constexpr int kMargin = 24;
        list->header()->resizeSection(1, metrics.horizontalAdvance(QStringLiteral("999,9 KiB")) + kMargin);
        list->header()->resizeSection(2, metrics.horizontalAdvance(reportFileKind(QStringLiteral("x.raf"))) + kMargin);
    }
    const QFileInfo info(start);
    if (saving && !info.isDir()) {
        dialog->selectNameFilter(isArchiveName(start) ? kArchiveFiles : kPdfFiles);
        if (info.dir().exists()) dialog->setDirectory(info.dir());
        dialog->selectFile(info.fileName());
        QFileDialog* d = dialog.get();
        QObject::connect(d, &QFileDialog::filterSelected, d, [d](const QString& filter) {
            if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(withKindOf(name->text(), filter)).fileName());
        });
    } else if (info.exists()) {
        dialog->setDirectory(info.isDir() ? start : info.path());
    }
    return dialog;
}

QString chooseReportFile(QWidget* parent, ReportFileUse use, const QString& caption, const QString& start) {
    const auto dialog = reportFileDialog(parent, use, caption, start);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
    const QString chosen = dialog->selectedFiles().constFirst();
    return use == ReportFileUse::Save ? withKindOf(chosen, dialog->selectedNameFilter()) : chosen;
}

ReportPrintDialog::ReportPrintDialog(QPrinter* printer, QWidget* parent, const QString& offeredFile)
    : QPrintDialog(printer, parent) {
    setOption(QAbstractPrintDialog::PrintPageRange, true);
    setOption(QAbstractPrintDialog::PrintToFile, true);
    setOption(QAbstractPrintDialog::PrintSelection, false);
    auto* fileName = findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
    if (fileName && !offeredFile.isEmpty()) fileName->setText(offeredFile);
    if (fileName) connect(fileName, &QLineEdit::textChanged, this, [this] { showFileKind(); });
    if (printers) connect(printers, &QComboBox::currentIndexChanged, this, [this] { showFileKind(); });
    if (auto* browseButton = findChild<QAbstractButton*>(QStringLiteral("fileBrowser"))) {
        // Qt's own browsing offers no kinds; this one offers both.
        disconnect(browseButton, &QAbstractButton::clicked, nullptr, nullptr);
        connect(browseButton, &QAbstractButton::clicked, this, [this] { browse(); });
    }
    showFileKind();
}

void ReportPrintDialog::showEvent(QShowEvent* event) {
    QPrintDialog::showEvent(event);
    // Qt adds the file entry, last in the list, on showing and calls it a PDF only.
    auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
    if (printers && printers->count() > 0) {
        printers->setItemText(printers->count() - 1, QStringLiteral("Imprimir para arquivo (PDF ou arquivo de relatório)"));
        // Qt sizes the dialog for its own, shorter name: this one would show cut.
        printers->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        printers->setMinimumWidth(printers->sizeHint().width());
        if (layout()) layout()->activate();
        resize(std::max(width(), minimumSizeHint().width()), height());
    }
    // Widened, it may reach past the screen's edge.
    fitIntoScreen(this, frameGeometry().center());
    showFileKind();
}

void ReportPrintDialog::showFileKind() {
    auto* fileName = findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* type = findChild<QLabel*>(QStringLiteral("type"));
    if (fileName && type && fileName->isEnabled()) type->setText(reportFileKind(fileName->text()));
}

void ReportPrintDialog::browse() {
    auto* fileName = findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* printers = findChild<QComboBox*>(QStringLiteral("printers"));
    if (!fileName) return;
    const QString chosen = chooseReportFile(this, ReportFileUse::Save, QStringLiteral("Imprimir para arquivo"), fileName->text());
    if (chosen.isEmpty()) return;
    fileName->setText(chosen);
    if (printers) printers->setCurrentIndex(printers->count() - 1);
}

std::optional<PageRange> runPrintDialog(QPrinter& printer, QWidget* parent, int minPage, int maxPage,
                                        const QString& offeredFile) {
    if (const auto& hook = currentHook()) return hook(printer, minPage, maxPage);

    ReportPrintDialog dialog(&printer, parent, offeredFile);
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
