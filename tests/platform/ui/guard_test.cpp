/*
 * Checks that an exception thrown in a handler ends as one message box and a failed result instead
 * of escaping into Qt's event handling. The fixture's hook takes the place of the boxes and
 * collects them in a list, which a test clears when it needs a fresh count. The same behaviour is
 * tried through a direct call, a guarded signal connection and menu items reached by their
 * shortcuts.
 */
#include "platform/ui/guard.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTest>

#include <memory>
#include <stdexcept>

#include "platform/ui/popup_menu.h"

namespace ui = platform::ui;

namespace {

struct Shown {
    ui::MessageKind kind;
    QString title;
    QString text;
};

class GuardTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setMessageHook([this](ui::MessageKind kind, const QString& title, const QString& text) {
            shown.push_back({kind, title, text});
        });
    }
    // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
    void TearDown() override { ui::setMessageHook({}); }
    std::vector<Shown> shown;
    // Never shown itself; it is the widget handed to the guard functions.
    QWidget screen;
};

TEST_F(GuardTest, FailuresShowTheirMessageSilentAbortShowsNothing) {
    const struct {
        const char* name;
        std::function<void()> handler;
        // What guarded() returns: true only when the handler ran to its end. A silent abort gives
        // false as well, so the caller learns of it although no box appears.
        bool completes;
        const char* message;  // nullptr: no box
    } cases[] = {
        {"normal end", [] {}, true, nullptr},
        {"error", [] { throw std::runtime_error("Could not convert variant of type (Null) into type (Double)"); }, false,
         "Could not convert variant of type (Null) into type (Double)"},
        {"accented message", [] { throw std::runtime_error("Data/hora do servidor é muito diferente"); }, false,
         "Data/hora do servidor é muito diferente"},
        {"silent abort", [] { ui::abortSilently(); }, false, nullptr},
        {"not a std::exception", [] { throw 42; }, false, "Erro inesperado."},
    };
    for (const auto& c : cases) {
        shown.clear();
        EXPECT_EQ(ui::guarded(&screen, c.handler), c.completes) << c.name;
        if (c.message) {
            // Fatal on purpose, since the next lines read shown[0].
            ASSERT_EQ(shown.size(), 1u) << c.name;
            EXPECT_EQ(shown[0].kind, ui::MessageKind::Error) << c.name;
            EXPECT_EQ(shown[0].text, QString::fromUtf8(c.message)) << c.name;
            EXPECT_EQ(shown[0].title, QStringLiteral("R213")) << c.name;
        } else {
            EXPECT_TRUE(shown.empty()) << c.name;
        }
    }
}

TEST_F(GuardTest, SignalHandlersRunGuardedAndKeepWorking) {
    QAction action;
    int runs = 0;
    bool fail = true;
    ui::connectGuarded(&action, &QAction::triggered, &screen, [&](bool) {
        ++runs;
        if (fail) throw std::runtime_error("ORA-00942: table or view does not exist");
    });
    action.trigger();  // would terminate the program without the guard
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), "ORA-00942: table or view does not exist");
    // The connection has to survive the exception: the second trigger runs the handler again,
    // which makes two runs but still one box.
    fail = false;
    action.trigger();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(shown.size(), 1u);

    // A slot that takes none of the signal's arguments.
    int plain = 0;
    // Added to the same action, so the first handler runs on this trigger too. It adds no box
    // because fail is now false.
    ui::connectGuarded(&action, &QAction::triggered, &screen, [&] { ++plain; });
    action.trigger();
    EXPECT_EQ(plain, 1);
}

TEST_F(GuardTest, WarningAndErrorBoxesGoThroughTheHook) {
    ui::showWarning(&screen, QStringLiteral("Aviso"));
    ui::showError(&screen, QStringLiteral("Erro"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(shown[0].text.toStdString(), "Aviso");
    EXPECT_EQ(shown[1].kind, ui::MessageKind::Error);
}

// Menu shortcuts act only in a window the menu is attached to, and their
// handlers are guarded.
TEST_F(GuardTest, MenuShortcutsActWhereAttached) {
    // Builds a new window and menu for each run, presses both shortcuts and returns how often the
    // print handler ran. Boxes from the Escape handler stay in shown for the caller to check.
    const auto run = [&](bool attach) {
        auto window = std::make_unique<QWidget>();
        auto* menu = new QMenu(window.get());
        int prints = 0;
        ui::addMenuItem(menu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QKeySequence(QStringLiteral("Ctrl+P")),
                        [&] { ++prints; });
        ui::addMenuSeparator(menu, QStringLiteral("N2"));
        ui::addMenuItem(menu, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                        [] { throw std::runtime_error("falhou"); });
        // The menu is a child of the window in both runs, so the second run shows that parentage
        // alone does not make the shortcuts work.
        if (attach) ui::attachMenu(window.get(), menu);
        window->show();
        window->activateWindow();
        // Shortcuts fire only in the active window, so the keys must wait for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_P, Qt::ControlModifier);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        // The separator counts as an action too, hence 3 for two items.
        EXPECT_EQ(menu->actions().size(), 3);
        EXPECT_EQ(menu->actions()[0]->objectName(), QStringLiteral("Imprime1"));
        return prints;
    };
    EXPECT_EQ(run(true), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text.toStdString(), "falhou");
    // Drops the box of the first run, so the check below sees only what the unattached menu did.
    shown.clear();
    EXPECT_EQ(run(false), 0);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
