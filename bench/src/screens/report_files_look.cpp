// The dialogs through which a clerk saves and opens report files, each
// pictured into a folder for a look by eye: the print dialog as a shipment's
// print job opens it (the shipment's own file name in a folder that exists),
// the print dialog with its file output (an archive's name, then a PDF's,
// and its list of destinations open), the save dialog with its list of file
// kinds open, and the dialog that opens an archive, listing the archive's folder.
//
//   report_files_look ARCHIVE OUTPUT_FOLDER
//
// The home folder is a temporary one for the run (the dialogs read the
// documents folder and write Qt's settings there), removed at the end.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/reporting/printer_device.h"
#include "platform/ui/print_dialog.h"
#include "platform/ui/translations.h"

namespace {

QString outDir;

void save(QWidget* widget, const QString& name) {
    QTest::qWait(200);
    const QString path = outDir + QLatin1Char('/') + name;
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// The whole screen: what a widget's own picture leaves out (an open list, the title).
void saveScreen(const QString& name) {
    QTest::qWait(200);
    const QString path = outDir + QLatin1Char('/') + name;
    QGuiApplication::primaryScreen()->grabWindow(0).save(path);
    std::printf("%s\n", qPrintable(path));
}

}  // namespace

// Each dialog in turn; 1 when one cannot be shown.
int picture(const QFileInfo& archive, const QString& home) {
    const QString folder = archive.absolutePath();

    // A shipment's print job: the dialog offers the shipment's own name in a
    // folder that exists (this home has no documents folder).
    platform::reporting::Document one;
    one.pages.emplace_back();
    platform::reporting::printDocumentWithDialog(
        one, nullptr,
        [](QPrinter& printer, int pages, QWidget*) {
            platform::ui::ReportPrintDialog offer(&printer, nullptr, platform::reporting::offeredPrintFile());
            offer.setMinMax(1, pages);
            offer.show();
            if (!QTest::qWaitForWindowExposed(&offer)) return false;
            if (auto* entries = offer.findChild<QComboBox*>(QStringLiteral("printers")))
                entries->setCurrentIndex(entries->count() - 1);
            save(&offer, QStringLiteral("print_dialog_offered.png"));
            if (auto* name = offer.findChild<QLineEdit*>(QStringLiteral("filename")))
                std::printf("  offered: %s (folder there: %s)\n", qPrintable(name->text()),
                            QFileInfo(QFileInfo(name->text()).absolutePath()).isDir() ? "yes" : "no");
            return false;
        },
        QStringLiteral("R213-1-2026-08-22-7.pdf"));

    // The print dialog, its file output chosen: the kind follows the name typed.
    QPrinter printer;
    platform::ui::ReportPrintDialog print(&printer, nullptr, QDir(home).filePath("Documents/Report.pdf"));
    print.setMinMax(1, 26);
    print.show();
    if (!QTest::qWaitForWindowExposed(&print)) return 1;
    auto* printers = print.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* fileName = print.findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* kind = print.findChild<QLabel*>(QStringLiteral("type"));
    if (!printers || !fileName || !kind) {
        std::fputs("the print dialog has no file output\n", stderr);
        return 1;
    }
    printers->setCurrentIndex(printers->count() - 1);
    printers->showPopup();
    saveScreen(QStringLiteral("print_dialog_destinations.png"));
    printers->hidePopup();
    fileName->setText(archive.absoluteFilePath());
    save(&print, QStringLiteral("print_dialog_archive.png"));
    std::printf("  %s: %s\n", qPrintable(fileName->text()), qPrintable(kind->text()));
    fileName->setText(QDir(folder).filePath(archive.completeBaseName() + QStringLiteral(".pdf")));
    save(&print, QStringLiteral("print_dialog_pdf.png"));
    std::printf("  %s: %s\n", qPrintable(fileName->text()), qPrintable(kind->text()));
    print.reject();

    // "..." beside the name: the save dialog offers both kinds.
    const auto saving = platform::ui::reportFileDialog(nullptr, platform::ui::ReportFileUse::Save,
                                                       QStringLiteral("Imprimir para arquivo"), archive.absoluteFilePath());
    saving->show();
    if (!QTest::qWaitForWindowExposed(saving.get())) return 1;
    if (auto* kinds = saving->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        kinds->showPopup();
        saveScreen(QStringLiteral("save_dialog_kinds.png"));
        kinds->hidePopup();
    }
    std::printf("  kinds: %s\n", qPrintable(saving->nameFilters().join(QStringLiteral(" | "))));
    saving->reject();

    // The host's "Abrir relatório arquivado...": the archive listed by its kind.
    const auto opening = platform::ui::reportFileDialog(nullptr, platform::ui::ReportFileUse::OpenArchive,
                                                        QStringLiteral("Abrir relatório arquivado"), folder);
    opening->show();
    if (!QTest::qWaitForWindowExposed(opening.get())) return 1;
    if (auto* files = opening->findChild<QFileSystemModel*>()) {
        const QModelIndex index = files->index(archive.absoluteFilePath());
        if (!QTest::qWaitFor([&] { return !files->type(index).isEmpty(); }, 5000)) std::puts("  the folder did not load");
        std::printf("  %s listed as: %s\n", qPrintable(archive.fileName()), qPrintable(files->type(index)));
    }
    save(opening.get(), QStringLiteral("open_archive_dialog.png"));
    opening->reject();
    return 0;
}

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc != 3) {
        std::fputs("usage: report_files_look ARCHIVE OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    std::string home = (fs::temp_directory_path() / "r213-look-home-XXXXXX").string();
    if (!mkdtemp(home.data())) return 1;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    int status = 0;
    {
        QApplication app(argc, argv);
        // Qt's own texts in the dialogs in the user's language, as the module installs them.
        const platform::ui::Translations translations;
        outDir = QString::fromLocal8Bit(argv[2]);
        QDir().mkpath(outDir);
        status = picture(QFileInfo(QString::fromLocal8Bit(argv[1])), QString::fromStdString(home));
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return status;
}
