// The host's "Arquivo" menu opens a report archive in the preview window.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "apps/backoffice/archive_menu.h"
#include "platform/reporting/archive_device.h"
#include "platform/reporting/data_pipeline.h"
#include "platform/reporting/report.h"
#include "platform/ui/guard.h"
#include "src/screens/preview7.h"
#include "tests/support/system_features.h"
#include "tests/support/temporary_home.h"

namespace {

using platform::data::Variant;

// Twelve numbered rows, four to a page: three pages.
std::shared_ptr<platform::reporting::Document> threePages() {
    // The report is handed a pointer to these rows, so they are declared before it and outlive it;
    // generate() runs while both still exist.
    platform::reporting::MemoryPipeline rows;
    rows.setFields({"N"});
    for (int i = 1; i <= 12; ++i) rows.appendRow({Variant(i)});
    platform::reporting::Report report;
    report.pageSetup().paperWidthMm = 210;
    report.pageSetup().paperHeightMm = 297;
    report.setPipeline(&rows);
    // Four 65 mm bands take 260 mm of the 297 mm page and a fifth would need 325 mm, so twelve
    // rows fill exactly three pages. A change to this height or to the paper changes the page
    // count checked below.
    report.detail().setHeightMm(65);
    report.detail().addDataText(QStringLiteral("txtN"), QStringLiteral("N"), 10, 5, 40, 6);
    return report.generate();
}

TEST(ArchiveMenu, OpensTheChosenArchiveInThePreviewAndRefusesADamagedOne) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("ReportArchive.raf"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.raf"));
    const auto document = threePages();
    platform::reporting::writeArchive(*document, good);
    {
        // The inner block closes the file, so its bytes are on disk before the menu reads it. The
        // first 40 bytes of a real archive begin correctly and then stop, which earns a different
        // refusal from a file that was never an archive.
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(platform::reporting::archiveBytes(*document).left(40));
    }
    QStringList messages;
    const auto previousHook =
        platform::ui::setMessageHook([&](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });

    QWidget host;
    QString chosen;
    // The chooser reads `chosen` by reference when the action runs, so setting the variable before
    // trigger() stands in for picking a file in a dialog.
    QAction* open = backoffice::addArchiveMenu(new QMenuBar(&host), &host, [&](QWidget*) { return chosen; });
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));

    // Findings are copied out while the preview is open, because the checks run after trigger()
    // returns, when it has been closed.
    struct Seen {
        int pages = 0;
        bool ownedByHost = false, reportless = false, samePages = false;
        QString title;
    } seen;
    // Queued before trigger(), since that call returns only after the preview closes: the timer
    // fires in the event loop running meanwhile, inspects the window and closes it.
    QTimer::singleShot(0, [&] {
        screens::TCF_Preview7* preview = screens::F_Preview7.data();
        // With no preview, `seen` keeps its zero and false defaults, so the checks below fail
        // instead of this lambda using a null pointer.
        if (!preview) return;
        if (QTest::qWaitForWindowExposed(preview)) {
            seen.pages = preview->ppViewer1->pageCount();
            seen.ownedByHost = preview->parentWidget() == &host;
            seen.reportless = preview->ppViewer1->report() == nullptr;
            // Compares contents, not pointers: the document read back from the file must equal the
            // one written to it.
            seen.samePages = *preview->ppViewer1->document() == *document;
            seen.title = preview->windowTitle();
        }
        preview->close();
    });
    chosen = good;
    open->trigger();
    EXPECT_EQ(seen.pages, 3);
    EXPECT_TRUE(seen.ownedByHost);
    EXPECT_TRUE(seen.reportless);
    EXPECT_TRUE(seen.samePages);
    EXPECT_EQ(seen.title, QStringLiteral("Visualização – ReportArchive.raf"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    // What the clerk reads when a file cannot be shown, in Portuguese.
    const QString notArchive = dir.filePath(QStringLiteral("notes.raf"));
    {
        QFile file(notArchive);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain text under the archive extension shows that the refusal comes from the content,
        // not from the file's name.
        file.write("Relatório de pesagem do dia 12, não um arquivo de relatório.");
    }
    const QString missing = dir.filePath(QStringLiteral("missing.raf"));
    const std::pair<QString, QString> refusals[] = {
        {damaged, QStringLiteral("O arquivo de relatório está danificado: termina antes do fim")},
        {notArchive, QStringLiteral("O arquivo não é um arquivo de relatório")},
        {missing, QStringLiteral("O arquivo %1 não existe").arg(missing)},
    };
    for (const auto& [file, message] : refusals) {
        messages.clear();
        chosen = file;
        open->trigger();
        // Comparing whole lists checks the wording and also that exactly one message appeared.
        EXPECT_EQ(messages, QStringList{message});
        EXPECT_TRUE(screens::F_Preview7.isNull());
    }

    // A FIFO given as an archive would wait for a writer for ever and freeze the host.
    chosen = dir.filePath(QStringLiteral("pipe.raf"));
    if (testsupport::makeFifo(chosen.toStdString())) {
        messages.clear();
        open->trigger();
        // Stops here if the list is empty, as last() needs an element.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.last().contains(QStringLiteral("não é um arquivo comum"))) << messages.last().toStdString();
        EXPECT_TRUE(screens::F_Preview7.isNull());
    }
    // The hook writes into this test's local list, so it must not stay installed after the list is
    // gone.
    platform::ui::setMessageHook(previousHook);
}

// The open dialog starts in the documents folder, offers archives by the
// name of their kind and lists one as such, not as the system's type for
// ".raf" (a camera's raw picture).
TEST(ArchiveMenu, TheOpenDialogNamesArchivesByTheirKind) {
    testsupport::TemporaryHome home;
    if (!home.holdsDocuments()) GTEST_SKIP() << "this system's documents folder is not under the test's home";
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString archive = documents + QStringLiteral("/dia.raf");
    platform::reporting::writeArchive(*threePages(), archive);
    QStringList filters;
    QString folder, type;
    // chooseArchive() blocks while its dialog is open, so this step is queued first and finds the
    // dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        if (auto* files = dialog->findChild<QFileSystemModel*>()) {
            const QModelIndex index = files->index(archive);
            // The model gathers file details in the background, so the type can be empty at first;
            // this polls for up to five seconds.
            if (QTest::qWaitFor([&] { return !files->type(index).isEmpty(); }, 5000)) type = files->type(index);
        }
        // Rejecting ends the dialog and gives the empty path expected below.
        dialog->reject();
    });
    EXPECT_TRUE(backoffice::chooseArchive(nullptr).isEmpty());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Arquivo de relatório (*.raf)")});
    EXPECT_EQ(folder, documents);
    EXPECT_EQ(type, QStringLiteral("Arquivo de relatório"));
}

}  // namespace
