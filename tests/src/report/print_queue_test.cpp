// "Imprime" through a real print queue: a CUPS server of the test's own
// (tests/support/cups-server.sh: its own port, spool and configuration)
// with the PDF queue R213_PDF. The preview's print button, the real print
// dialog choosing that queue, the job's output compared word by word and box
// by box with the preview's pages; and what the clerk is told when the queue
// is stopped, deleted while the dialog is open, or its spool is full.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "platform/config/regional_settings.h"
#include "platform/reporting/pdf_device.h"
#include "platform/ui/guard.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/screens/preview7.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;
using report::TF_RControlePreEmbarqueV2;

const QString kQueue = QStringLiteral("R213_PDF");

// The server, started once for every test before Qt looks for printers.
struct CupsServer {
    std::string folder;   // the server's own, inside a folder the test made
    std::string address;  // 127.0.0.1:PORT, also CUPS_SERVER
    std::string skipped;  // why the tests cannot run here
    bool fullSpoolPossible = false;
};
CupsServer* server = nullptr;

std::string sourceFile(const std::string& relative) { return std::string(R213_SOURCE_DIR) + "/" + relative; }

// Runs a command; its standard output, and whether it exited 0.
std::pair<QString, bool> run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(60000)) return {QString(), false};
    return {QString::fromUtf8(p.readAllStandardOutput()), p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0};
}
bool admin(const QString& program, QStringList arguments) {
    arguments.prepend(QString::fromStdString(server->address));
    arguments.prepend(QStringLiteral("-h"));
    const auto [out, ok] = run(QFile::exists("/usr/sbin/" + program) ? "/usr/sbin/" + program : program, arguments);
    return ok;
}
QString outputPdf() { return QString::fromStdString(server->folder + "/out/R213_PDF.pdf"); }
// Jobs the server has printed, by its log (lpstat forgets a deleted queue's;
// a job whose document the server refused is cancelled, never completed).
int printedJobs() {
    QFile log(QString::fromStdString(server->folder + "/logs/error_log"));
    if (!log.open(QIODevice::ReadOnly)) return 0;
    return int(log.readAll().count("] Job completed."));
}
bool pendingJobs() {
    const auto [out, ok] = run(QStringLiteral("lpstat"), {"-h", QString::fromStdString(server->address), "-o", kQueue});
    return !out.trimmed().isEmpty();
}

// The words and their boxes of each page, as the package test compares them.
QString wordsOf(const QString& pdf, const QString& out) {
    const auto [words, ok] =
        run(QStringLiteral("bash"), {"-c", QStringLiteral("'%1' '%2' | grep -E '<page|<word' > '%3'")
                                               .arg(QString::fromStdString(sourceFile("scripts/pdf-words.sh")), pdf, out)});
    return ok ? out : QString();
}

class PrintQueue : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server->skipped.empty()) GTEST_SKIP() << server->skipped;
        db = testsupport::makeSmallPlant(dir);
        testsupport::addShipmentDay(db);
        library = std::make_unique<session::ScopedGlobalLibrary>();
        db.configure(library->DBXConnection, "1");
        previousHook = platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages.push_back(text); });
        screen = std::make_unique<TF_RControlePreEmbarqueV2>();
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        screen->cxDateEditData->setDate(
            platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay));
        screen->DBLookupComboBox1->setValue(Variant(int64_t{1}));
    }
    void TearDown() override {
        screen.reset();
        if (library) platform::ui::setMessageHook(previousHook);
        library.reset();
    }

    // Opens the preview, presses its "Imprime" once per entry of `visits`
    // (each meets the real print dialog with R213_PDF chosen: it may change
    // the server meanwhile, and says whether to accept), then closes the
    // preview. Saves the preview's pages as a PDF at `reference`.
    struct Visit {
        std::function<void()> beforePressing, whileTheDialogIsOpen;
        bool queueListed = false;  // R213_PDF was among the dialog's printers
        bool previewStillShown = false;
    };
    void printFromPreview(std::vector<Visit>& visits, const QString& reference = {}) {
        QTimer::singleShot(0, [&] {
            screens::TCF_Preview7* preview = screens::F_Preview7;
            if (preview && QTest::qWaitForWindowActive(preview) &&
                QTest::qWaitFor([&] { return preview->executed() && !preview->ppViewer1->isGenerating(); }, 10000)) {
                if (!reference.isEmpty()) platform::reporting::writePdf(*preview->ppViewer1->document(), reference);
                for (Visit& visit : visits) {
                    if (visit.beforePressing) visit.beforePressing();
                    QTimer::singleShot(0, [&] {
                        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                        if (!QTest::qWaitFor(
                                [&] { return (dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget())); }, 5000))
                            return;
                        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                        const int index = printers ? printers->findText(kQueue) : -1;
                        visit.queueListed = index >= 0;
                        if (index < 0) return dialog->reject();
                        printers->setCurrentIndex(index);
                        if (visit.whileTheDialogIsOpen) visit.whileTheDialogIsOpen();
                        dialog->accept();
                    });
                    QTest::mouseClick(preview->B_Imprime, Qt::LeftButton);
                    visit.previewStillShown = screens::F_Preview7 == preview && preview->isVisible();
                }
            }
            if (screens::F_Preview7) screens::F_Preview7->close();
        });
        QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    }

    // Waits until the server has printed a job after `before` and written it out.
    bool jobDone(int before) {
        return QTest::qWaitFor([&] { return printedJobs() > before && !pendingJobs() && QFileInfo(outputPdf()).size() > 0; },
                               30000);
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
    std::unique_ptr<TF_RControlePreEmbarqueV2> screen;
    platform::ui::MessageHook previousHook;
    std::vector<QString> messages;
};

TEST_F(PrintQueue, ImprimeSendsThePreviewsPagesToTheQueueChosenInTheDialog) {
    const int before = printedJobs();
    QFile::remove(outputPdf());
    std::vector<Visit> visits(1);
    const QString reference = QString::fromStdString(dir.file("preview.pdf"));
    printFromPreview(visits, reference);
    ASSERT_TRUE(visits[0].queueListed) << "the print dialog does not list R213_PDF";
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    ASSERT_TRUE(jobDone(before)) << "the job did not finish";
    const QString printed = wordsOf(outputPdf(), QString::fromStdString(dir.file("printed.words")));
    const QString expected = wordsOf(reference, QString::fromStdString(dir.file("preview.words")));
    ASSERT_FALSE(printed.isEmpty());
    ASSERT_FALSE(expected.isEmpty());
    const auto [worst, same] = run(QString::fromStdString(sourceFile("scripts/same-pages.sh")), {expected, printed, "0.01"});
    EXPECT_TRUE(same) << "the printed pages differ from the preview's: " << worst.toStdString();
    const auto [pages, counted] = run(QStringLiteral("grep"), {"-c", "<page", printed});
    EXPECT_EQ(pages.trimmed(), QStringLiteral("2"));
}

// Each refusal is told in Portuguese, nothing reaches the queue, the preview
// stays; once the queue is back, the same preview prints.
TEST_F(PrintQueue, AQueueThatCannotTakeTheJobIsToldAndThePreviewStaysUsable) {
    const QString spool = QString::fromStdString(server->folder + "/spool");
    struct Case {
        const char* what;
        std::function<void()> before, whileOpen, after;
        QString told;
        QString orTold = {};  // where the server's answer depends on timing
    };
    std::vector<Case> cases = {
        {"a stopped queue",
         [] {
             ASSERT_TRUE(admin("cupsdisable", {"-r", "sem papel", kQueue}));
         },
         {},
         [] { ASSERT_TRUE(admin("cupsenable", {kQueue})); },
         QStringLiteral("A impressora \"R213_PDF\" está parada (sem papel)")},
        {"a queue deleted while the dialog is open",
         {},
         [] {
             ASSERT_TRUE(admin("lpadmin", {"-x", kQueue}));
         },
         [] {
             ASSERT_TRUE(admin("lpadmin", {"-p", kQueue, "-E", "-v", "file://" + outputPdf(), "-P",
                                           QString::fromStdString(sourceFile("tests/support/r213-pdf.ppd"))}));
         },
         QStringLiteral("A impressora \"R213_PDF\" não existe mais")},
    };
    if (server->fullSpoolPossible) {
        // The spool is a small file system seen only by the server: filled through its view of it.
        int pid = 0;
        std::ifstream(server->folder + "/cupsd.pid") >> pid;
        const QString filler = QStringLiteral("/proc/%1/root%2/filler").arg(pid).arg(spool);
        cases.push_back({"a full spool folder",
                         [filler] {
                             run(QStringLiteral("dd"), {"if=/dev/zero", "of=" + filler, "bs=64k", "count=1024"});
                             ASSERT_TRUE(QFile::exists(filler));
                         },
                         {},
                         [filler] { QFile::remove(filler); },
                         QStringLiteral("não tem espaço para o relatório"),
                         // A server whose spool fills while the job arrives may drop the connection instead.
                         QStringLiteral("O servidor de impressão recusou o relatório para a impressora \"R213_PDF\"")});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        const int before = printedJobs();
        QFile::remove(outputPdf());
        if (c.before) c.before();
        std::vector<Visit> visits(2);
        visits[0].whileTheDialogIsOpen = c.whileOpen;
        // The queue repaired, a second press in the same preview prints.
        visits[1].beforePressing = c.after;
        printFromPreview(visits);
        ASSERT_TRUE(visits[0].queueListed);
        EXPECT_TRUE(visits[0].previewStillShown);
        ASSERT_FALSE(messages.empty()) << "the clerk was told nothing";
        EXPECT_TRUE(messages.front().contains(c.told) || (!c.orTold.isEmpty() && messages.front().contains(c.orTold)))
            << messages.front().toStdString();
        EXPECT_TRUE(messages.front().contains(QStringLiteral("Nada foi"))) << messages.front().toStdString();
        EXPECT_EQ(messages.size(), 1u) << messages.back().toStdString();
        EXPECT_TRUE(jobDone(before)) << "the repaired queue did not print";
        EXPECT_EQ(printedJobs(), before + 1) << "the refused job was printed";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The server comes first: Qt and CUPS read CUPS_SERVER once.
    char folder[] = "/tmp/r213_cups_XXXXXX";
    CupsServer cups;
    server = &cups;
    if (!::mkdtemp(folder)) return 1;
    ::chmod(folder, 0755);  // the server runs as lp
    cups.folder = std::string(folder) + "/cups";
    cups.fullSpoolPossible = ::geteuid() == 0 && std::system("command -v unshare >/dev/null") == 0;
    // Listing the tests needs no server.
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::string(argv[i]) == "--gtest_list_tests";
    const std::string start = (cups.fullSpoolPossible ? "SPOOL_LIMIT_KB=16384 " : "") +
                              sourceFile("tests/support/cups-server.sh") + " start " + cups.folder + " > " + folder +
                              "/address 2> " + folder + "/start.log";
    const int status = listing ? 0 : std::system(start.c_str());
    if (status != 0) {
        std::ifstream log(std::string(folder) + "/start.log");
        cups.skipped = "no CUPS server: " + std::string(std::istreambuf_iterator<char>(log), {});
    } else {
        std::ifstream address(std::string(folder) + "/address");
        std::getline(address, cups.address);
        ::setenv("CUPS_SERVER", cups.address.c_str(), 1);
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        platform::config::RegionalSettings plant;
        plant.decimalSeparator = QLatin1Char(',');
        plant.thousandSeparator = QLatin1Char('.');
        platform::config::RegionalSettings::setCurrent(plant);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    std::system((sourceFile("tests/support/cups-server.sh") + " stop " + cups.folder).c_str());
    std::system((std::string("rm -rf ") + folder).c_str());
    return result;
}
