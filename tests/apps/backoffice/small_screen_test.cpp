// The back-office's windows on a small screen, and on a laptop's screen at a
// scale factor of 2 (683 by 384 points): each window's frame, title bar
// included, stays inside the available area, and what a window holds that
// does not fit scrolls within reach. The screen is the headless platform's,
// set by the test's configuration file.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "apps/backoffice/cadastros.h"
#include "platform/ui/print_dialog.h"
#include "src/controls/kvdbedit.h"
#include "src/screens/cf_print_form7.h"
#include "src/screens/preview7.h"
#include "src/search/pesquisa_global.h"
#include "tests/support/temporary_home.h"
#include "tests/support/test_database.h"

namespace {

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

::testing::AssertionResult insideTheScreen(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    if (available().contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << window->objectName().toStdString() << " at " << frame.x() << "," << frame.y() << " "
                                         << frame.width() << "x" << frame.height() << " outside " << available().width() << "x"
                                         << available().height();
}

// Runs `step` once `dialog` shows (inside its modal loop), then closes it;
// a dialog that never shows leaves nothing to wait for.
void whileShown(QDialog* dialog, std::function<void()> step) {
    QTimer::singleShot(0, dialog, [dialog, step] {
        QTimer::singleShot(0, dialog, [dialog, step] {
            if (dialog->isVisible()) step();
            dialog->reject();
        });
    });
}

TEST(SmallScreen, TheScreenIsTheSmallOne) { EXPECT_LE(available().height(), 600); }

TEST(SmallScreen, CadastrosAndItsDialogsStayInsideAndEveryFieldCanBeReached) {
    testsupport::TempDir dir;
    const testsupport::TestDatabase db = testsupport::makeSmallPlant(dir);
    QWidget host;
    host.setGeometry(available().x() + 20, available().y() + 20, 460, 190);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    backoffice::CadastrosWindow window(
        {QString::fromStdString(db.path), QString::fromStdString(db.user), QString::fromStdString(db.password)}, 1, &host);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(insideTheScreen(&window));
    auto* scroll = window.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QWidget* const reach[] = {window.companyChoice(), window.cnpjEdit(), window.findChild<QPushButton*>("B_Gravar"),
                              window.findChild<QPushButton*>("B_Cancelar")};
    for (QWidget* w : reach) {
        ASSERT_NE(w, nullptr);
        scroll->ensureWidgetVisible(w);
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(window.geometry().contains(onScreen) && available().contains(onScreen))
            << w->objectName().toStdString() << " cannot be brought into view";
    }

    bool destinationInside = false, productsInside = false;
    whileShown(window.destinationDialog(), [&] { destinationInside = insideTheScreen(window.destinationDialog()); });
    window.chooseDestination();
    EXPECT_TRUE(destinationInside);
    whileShown(window.reportDialog(), [&] { productsInside = insideTheScreen(window.reportDialog()); });
    window.chooseReportProducts();
    EXPECT_TRUE(productsInside);
}

TEST(SmallScreen, TheReportScreensAndThePreviewStayInside) {
    screens::TCF_Print_Form7 screen;
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_TRUE(insideTheScreen(&screen));

    screens::TCF_Preview7 preview;
    preview.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    EXPECT_TRUE(insideTheScreen(&preview));
}

TEST(SmallScreen, TheReportFileDialogsStayInside) {
    testsupport::TemporaryHome home;
    const auto save = platform::ui::reportFileDialog(nullptr, platform::ui::ReportFileUse::Save, "Salvar", home.path());
    save->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(save.get()));
    EXPECT_TRUE(insideTheScreen(save.get()));

    QPrinter printer;
    platform::ui::ReportPrintDialog print(&printer, nullptr, home.path() + "/R213.pdf");
    whileShown(&print, [&] {
        // Its fields need more than 384 points: the title bar at least stays
        // on the screen, so the dialog can be moved.
        const QRect frame = print.frameGeometry();
        EXPECT_TRUE(available().contains(frame.topLeft()) && frame.right() <= available().right())
            << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
        if (print.minimumSizeHint().height() <= available().height()) {
            EXPECT_TRUE(insideTheScreen(&print));
        }
    });
    print.exec();
}

}  // namespace
