// Drives the real libr213 through its four exports, in the host's order,
// against the embedded server.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QTimer>
#include <functional>

#include "server/embedded/database.h"
#include "src/host/r213_loader.h"
#include "tests/support/gui_platform.h"
#include "tests/support/test_database.h"

namespace {

// The module under test, at the path the build gives.
class LoadedModule : public r213::LoadedModule {
public:
    LoadedModule() : r213::LoadedModule(R213_MODULE_PATH) {}
};

std::vector<QWidget*> reportScreens() {
    std::vector<QWidget*> screens;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RControlePreEmbarqueV2")) screens.push_back(w);
    return screens;
}

QString companyShown(QWidget* screen) {
    auto* picker = screen->findChild<QComboBox*>(QStringLiteral("DBLookupComboBoxEmpresa"));
    return picker ? picker->currentText() : QStringLiteral("<no picker>");
}

// Runs `f` (which blocks in a modal loop) and, once the loop runs, reports
// the active modal window to `inspect` and closes it.
void whileModal(const std::function<void()>& f, const std::function<void(QWidget*)>& inspect) {
    bool seen = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) return;
        seen = true;
        inspect(modal);
        modal->close();
    });
    timer.start();
    f();
    timer.stop();
    EXPECT_TRUE(seen) << "no modal window appeared";
}

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override { db = testsupport::makeSmallPlant(dir); }
    testsupport::TempDir dir;
    testsupport::TestDatabase db;
};

TEST_F(ExportsTest, HostOrderWithLowerCaseNamesAndACompanyChange) {
    LoadedModule module;
    std::string text =
        "server name=" + db.path + "\nuser name=" + db.user + "\npassword=" + db.password + "\ndefault company=1\n";
    module.dbSync(0, 0, text.c_str());
    module.openReport(0, 0);
    module.setEmpresa(5);
    module.openReport(0, 0);
    const auto screens = reportScreens();
    ASSERT_EQ(screens.size(), 2u) << "each modeless call adds a screen";
    EXPECT_TRUE(companyShown(screens[0]).contains(QStringLiteral("ALFA")) ||
                companyShown(screens[1]).contains(QStringLiteral("ALFA")));
    EXPECT_TRUE(companyShown(screens[0]).contains(QStringLiteral("( 05) BETA")) ||
                companyShown(screens[1]).contains(QStringLiteral("( 05) BETA")));
    for (QWidget* s : screens) EXPECT_EQ(s->windowTitle(), QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    module.exit();
}

// The module's windows speak Portuguese under any locale: the engine's texts
// (the preview's status line) and Qt's own (the print dialog, the buttons).
TEST_F(ExportsTest, TheModuleSpeaksPortugueseUnderAnyLocale) {
    const QLocale processLocale;
    QLocale::setDefault(QLocale::c());  // as under LANG=C
    {
        LoadedModule module;
        EXPECT_EQ(QCoreApplication::translate("platform::reporting::PageViewer", "Page %1 of %2"),
                  QStringLiteral("Página %1 de %2"));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
        module.exit();
    }
    QLocale::setDefault(processLocale);
}

TEST_F(ExportsTest, CompanyFromTheConnectionText) {
    struct Case {
        const char* line;
        QString shown;
    };
    // No company, an empty one and one that is no number all open with company 0, which no row carries.
    for (const Case& c :
         {Case{"", QString()}, Case{"DEFAULT COMPANY=\r\n", QString()}, Case{"DEFAULT COMPANY=abc\r\n", QString()},
          Case{"DEFAULT COMPANY=5\r\n", QStringLiteral("( 05) BETA ALIMENTOS S/A")}}) {
        SCOPED_TRACE(c.line);
        LoadedModule module;
        const std::string text = db.connectionText() + c.line;
        module.dbSync(0, 0, text.c_str());
        module.openReport(0, 0);
        const auto screens = reportScreens();
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_EQ(companyShown(screens[0]), c.shown);
        module.exit();
    }
}

TEST_F(ExportsTest, ASpaceBeforeTheEqualsSignSuppliesNoDatabase) {
    LoadedModule module;
    const std::string text = "SERVER NAME =" + db.path + "\r\nUSER NAME=" + db.user + "\r\nPASSWORD=" + db.password;
    EXPECT_THROW(module.dbSync(0, 0, text.c_str()), std::exception);
}

TEST_F(ExportsTest, ModalScreenShowsAndIsFreedWhenClosed) {
    LoadedModule module;
    const std::string text = db.connectionText("1");
    module.dbSync(0, 0, text.c_str());
    QString title;
    whileModal([&] { module.openReport(0, 1); }, [&](QWidget* w) { title = w->windowTitle(); });
    EXPECT_EQ(title, QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    QApplication::processEvents();
    EXPECT_TRUE(reportScreens().empty()) << "a modal screen is freed after it closes";
}

// The server's clock set ahead of or behind the local one. The local clock
// keeps running between the server's reading and the module's, so the exact
// boundary is approached from inside by a margin the test cannot eat up.
TEST_F(ExportsTest, ModalCallsCompareTheClocks) {
    const double second = 1.0 / 86400;
    struct Case {
        double offsetDays;
        bool screen;
    };
    for (const Case& c : {Case{0.125 - 2 * second, true}, Case{-0.125 + 2 * second, true}, Case{0.125 + 60 * second, false},
                          Case{-0.125 - 60 * second, false}}) {
        SCOPED_TRACE(c.offsetDays);
        server::embedded::setServerClockOffset(db.path, c.offsetDays);
        LoadedModule module;
        const std::string text = db.connectionText("1");
        module.dbSync(0, 0, text.c_str());
        QString seen;
        whileModal([&] { module.openReport(0, 1); },
                   [&](QWidget* w) {
                       auto* box = qobject_cast<QMessageBox*>(w);
                       seen = box ? box->text() : w->windowTitle();
                   });
        EXPECT_EQ(seen, c.screen ? QStringLiteral("R213 - Relatório Controle Pré Embarque")
                                 : QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        QApplication::processEvents();
        EXPECT_TRUE(reportScreens().empty()) << "the screen is freed in both cases";
        module.exit();
    }
}

TEST_F(ExportsTest, ModelessCallsSkipTheComparisonButReadTheServerClock) {
    server::embedded::setServerClockOffset(db.path, 2.0);
    {
        LoadedModule module;
        const std::string text = db.connectionText("1");
        module.dbSync(0, 0, text.c_str());
        module.openReport(0, 0);
        EXPECT_EQ(reportScreens().size(), 1u) << "shown despite a server clock two days ahead";
    }
    // Without a reachable database the reading fails and nothing is shown.
    LoadedModule detached;
    EXPECT_THROW(detached.openReport(0, 0), std::exception);
    for (QWidget* screen : reportScreens()) EXPECT_FALSE(screen->isVisible());
}

TEST_F(ExportsTest, ExportsAfterLibExitFailCleanly) {
    LoadedModule module;
    module.exit();
    const std::string text = db.connectionText("1");
    EXPECT_THROW(module.dbSync(0, 0, text.c_str()), std::exception);
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::useTestPlatform();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
