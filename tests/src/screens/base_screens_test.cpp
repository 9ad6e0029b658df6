// The base screen's Enter navigation and provider-flag helpers, and the
// report-parameter base's guard around its run buttons.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "platform/data/memory_dataset.h"
#include "platform/ui/guard.h"
#include "src/screens/cf_print_form7.h"

namespace {

using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::MemoryDataSet;
using platform::data::ProviderFlag;
using platform::data::ProviderFlags;
using screens::TCF_Global_Form7;
using screens::TCF_Print_Form7;

// Puts the texts of message boxes into a list instead of on the screen, for as long as the object
// lives. The hook that was installed before is kept and put back at the end, so one recorder may
// live inside another's lifetime as long as they end in reverse order.
struct RecordedMessages {
    std::vector<QString> texts;
    platform::ui::MessageHook previous;
    RecordedMessages() {
        // The hook holds a pointer to this object, so a copied or moved recorder would leave the
        // texts going to the old place.
        previous = platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { texts.push_back(text); });
    }
    ~RecordedMessages() { platform::ui::setMessageHook(previous); }
};

class EnterNavigation : public ::testing::Test {
protected:
    // Builds three edits one below the other, in the order Enter is expected to visit them. The
    // wait matters: a widget gets the application's focus only while its window is active, and the
    // tests read QApplication::focusWidget().
    void SetUp() override {
        for (int i = 0; i < 3; ++i) {
            auto* e = new QLineEdit(&form);
            e->setGeometry(10, 50 + 25 * i, 100, 21);
            edits.push_back(e);
        }
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    TCF_Global_Form7 form;
    std::vector<QLineEdit*> edits;
};

TEST_F(EnterNavigation, EnterMovesOnAndTheEditNeverSeesIt) {
    edits[0]->setFocus();
    // The spy shows who handled the key. Focus moving to the next edit would not be enough, since
    // an edit that also saw Enter would emit returnPressed; a count of 0 means the key was taken
    // before the edit.
    QSignalSpy returns(edits[0], &QLineEdit::returnPressed);
    QTest::keyClick(edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    EXPECT_EQ(returns.count(), 0);
    QTest::keyClick(edits[1], Qt::Key_Enter);  // the keypad's Enter too
    EXPECT_EQ(QApplication::focusWidget(), edits[2]);
}

TEST_F(EnterNavigation, EnterOnTheLastControlWrapsToTheFirst) {
    edits[2]->setFocus();
    QTest::keyClick(edits[2], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);
}

TEST_F(EnterNavigation, OtherKeysAreLeftToTheControl) {
    edits[0]->setFocus();
    QTest::keyClicks(edits[0], "ab");
    // Escape must neither move the focus nor alter the text, so "ab" is still there and the first
    // edit still has the focus when Tab is tried.
    QTest::keyClick(edits[0], Qt::Key_Escape);
    EXPECT_EQ(edits[0]->text(), QStringLiteral("ab"));
    EXPECT_EQ(QApplication::focusWidget(), edits[0]);
    QTest::keyClick(edits[0], Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]) << "Tab keeps its own meaning";
}

TEST_F(EnterNavigation, InADataGridEnterMovesTheColumnAndWraps) {
    QStandardItemModel model(2, 3);
    auto* grid = new QTableView(&form);
    grid->setModel(&model);
    grid->setGeometry(150, 50, 300, 100);
    grid->show();
    grid->setFocus();
    // Starts in row 1 of a grid of two rows and three columns. Enter goes from column 0 to 1, and
    // later from column 2 back to 0, with the row staying 1 both times: it never steps to another
    // row.
    grid->setCurrentIndex(model.index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid) << "the focus stays in the grid";
    grid->setCurrentIndex(model.index(1, 2));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), 0);
    EXPECT_EQ(grid->currentIndex().row(), 1);
}

class ProviderFlagsTest : public ::testing::Test {
protected:
    void SetUp() override {
        data.createDataSet({FieldDef{"ID", FieldType::Integer}, FieldDef{"NOME", FieldType::String, 20},
                            FieldDef{"OBS", FieldType::String, 20}});
        data.open();
        // Leaving pfInWhere alone on OBS lets the tests tell a flag taken away from a flag added.
        // ID and NOME keep the defaults of a new field, pfInUpdate with pfInWhere.
        data.fieldByName("OBS").setProviderFlags({ProviderFlag::pfInWhere});  // not writable
    }
    ProviderFlags flags(const char* name) { return data.fieldByName(name).providerFlags(); }
    MemoryDataSet data;
};

TEST_F(ProviderFlagsTest, SetFlagKeyMarksKeysAndTakesTheOthersOutOfTheWhereClause) {
    const ProviderFlags key{ProviderFlag::pfInUpdate, ProviderFlag::pfInWhere, ProviderFlag::pfInKey};
    // The names come in another order than the fields, and both still become keys: a field's place
    // in the list has no effect.
    TCF_Global_Form7::SetFlagKey(data, {"NOME", "ID"});
    EXPECT_EQ(flags("ID"), key);
    EXPECT_EQ(flags("NOME"), key);
    EXPECT_EQ(flags("OBS"), ProviderFlags{}) << "loses pfInWhere, gains nothing";
}

TEST_F(ProviderFlagsTest, SetFlagKeyComparesNamesCaseSensitively) {
    TCF_Global_Form7::SetFlagKey(data, {"id"});
    // "id" does not match the field "ID", so the field is treated as one of the others: from
    // pfInUpdate and pfInWhere it drops to pfInUpdate alone.
    EXPECT_EQ(flags("ID"), ProviderFlags{ProviderFlag::pfInUpdate});
    EXPECT_FALSE(flags("ID").has(ProviderFlag::pfInKey));
}

TEST_F(ProviderFlagsTest, SetFlagKeyWithNoKeysChangesNothing) {
    // An empty list is a case of its own. Handled like any other list, it would make every field a
    // non-key and strip pfInWhere from all three, so the flags are noted before the call and
    // compared after it.
    const auto before = std::vector{flags("ID"), flags("NOME"), flags("OBS")};
    TCF_Global_Form7::SetFlagKey(data, {});
    EXPECT_EQ((std::vector{flags("ID"), flags("NOME"), flags("OBS")}), before);
}

TEST_F(ProviderFlagsTest, SetFlagFieldSetsExactlyAndStopsAtAnUnknownName) {
    // Required is switched on first so that finding it off afterwards proves that SetFlagField
    // cleared it.
    data.fieldByName("ID").setRequired(true);
    const ProviderFlags only{ProviderFlag::pfInKey};
    // Names are handled in list order. ID is set, and set again without harm, then NADA throws, so
    // NOME behind it keeps its defaults while the change already made to ID stays: nothing is
    // rolled back.
    EXPECT_THROW(TCF_Global_Form7::SetFlagField(data, {"ID", "ID", "NADA", "NOME"}, only), std::exception);
    EXPECT_EQ(flags("ID"), only);
    EXPECT_FALSE(data.fieldByName("ID").required());
    EXPECT_EQ(flags("NOME"), (ProviderFlags{ProviderFlag::pfInUpdate, ProviderFlag::pfInWhere})) << "not reached";
}

// A field whose leave check shows a message, as a validating edit does.
// The style draws a control's focus frame only while its window carries this
// attribute; Qt itself sets it for Tab and the arrows only.
TEST(FocusMarks, ShownWhenTheScreenOpensAndAfterEnter) {
    TCF_Global_Form7 form;
    auto* edit = new QLineEdit(&form);
    edit->setGeometry(10, 50, 100, 21);
    auto* combo = new QComboBox(&form);
    combo->addItems({QStringLiteral("UNIÃO EUROPÉIA"), QStringLiteral("CHINA")});
    combo->setGeometry(10, 80, 100, 21);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_TRUE(form.testAttribute(Qt::WA_KeyboardFocusChange)) << "on opening";
    edit->setFocus(Qt::MouseFocusReason);
    // Opening the window has already set the attribute, so it must be cleared here; otherwise the
    // last check would pass even if Enter did nothing to it.
    form.setAttribute(Qt::WA_KeyboardFocusChange, false);  // as after a click
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), combo);
    EXPECT_TRUE(form.testAttribute(Qt::WA_KeyboardFocusChange)) << "after Enter";
}

// The frame every screen inherits, and the print menu of report screens.
TEST(ScreenLayout, ToolbarStripSeparatorsAndPrintMenu) {
    TCF_Print_Form7 screen;
    EXPECT_EQ(screen.Panel_ToolBar->geometry(), QRect(0, 0, 481, 37));
    EXPECT_EQ(screen.Panel_TopToolBar->height(), 5);
    EXPECT_EQ(screen.ToolBar1->geometry(), QRect(0, 5, 481, 30));
    EXPECT_EQ(screen.Bevel_Panel->geometry(), QRect(0, 34, 481, 3));
    ASSERT_NE(screen.Template_Separator1, nullptr);
    EXPECT_EQ(screen.Template_Separator1->parentWidget(), screen.ToolBar1);
    EXPECT_EQ(screen.Template_Separator1->geometry(), QRect(0, 0, 4, 26));
    QList<QWidget*> toolbarItems = screen.ToolBar1->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // Qt adds helper widgets of its own to a toolbar, and one of them could come first in the
    // child list. With an empty list, value(0) gives a null pointer and the check fails instead of
    // crashing.
    toolbarItems.removeIf([](QWidget* w) { return w->objectName().startsWith(QLatin1String("qt_")); });  // Qt's own
    EXPECT_EQ(toolbarItems.value(0), screen.Template_Separator1) << "the toolbar's first item";
    EXPECT_EQ(screen.B_Visualiza->geometry(), QRect(5, 2, 65, 26));
    EXPECT_EQ(screen.Template_Separator2->geometry().left(), 135);
    EXPECT_EQ(screen.Template_Separator2->width(), 8);

    struct Item {
        const char* name;
        const char* caption;
        QKeySequence shortcut;
    };
    const Item items[] = {{"Visualiza1", "&Visualiza", QKeySequence(Qt::CTRL | Qt::Key_I)},
                          {"Imprime1", "&Imprime", QKeySequence(Qt::CTRL | Qt::Key_P)},
                          {"N2", "", QKeySequence()},
                          {"Sair1", "&Sair", QKeySequence(Qt::CTRL | Qt::Key_F4)}};
    const QList<QAction*> actions = screen.Print_PopupMenu->actions();
    // The loop below indexes both lists up to 3, so a menu of another length has to stop the test
    // here.
    ASSERT_EQ(actions.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(items[i].name);
        EXPECT_EQ(actions[i]->objectName(), QLatin1String(items[i].name));
        EXPECT_EQ(actions[i]->text(), QString::fromUtf8(items[i].caption));
        EXPECT_EQ(actions[i]->shortcut(), items[i].shortcut);
    }
}

TEST(ScreenLayout, ScreensOpenInTheMiddleOfTheScreen) {
    TCF_Global_Form7 base;
    TCF_Print_Form7 report;
    for (QWidget* screen : {static_cast<QWidget*>(&base), static_cast<QWidget*>(&report)}) {
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
        const QRect area = screen->screen()->availableGeometry();
        // Half of an odd width or height is rounded, so the two centres may differ by one pixel.
        // The frame's geometry is used because the title bar and borders count as part of the
        // window.
        EXPECT_LE(std::abs(screen->frameGeometry().center().x() - area.center().x()), 1);
        EXPECT_LE(std::abs(screen->frameGeometry().center().y() - area.center().y()), 1);
    }
}

// Stands in for an edit that validates when it is left: each loss of focus is counted and gives a
// warning. With the message hook installed the warning opens no box, so the message itself does
// not move the focus again.
class CheckedEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    int leaves = 0;

protected:
    void focusOutEvent(QFocusEvent* e) override {
        QLineEdit::focusOutEvent(e);
        ++leaves;
        platform::ui::showWarning(this, QStringLiteral("Valor inválido"));
    }
};

// A report screen with an action of its own behind the Visualiza button. The handler looks up the
// action at the moment of the click, so a test can replace it after the screen is built.
class GuardedScreen : public TCF_Print_Form7 {
public:
    GuardedScreen() {
        B_VisualizaOnClick = [this](QObject* sender) { action(sender); };
        FormCreate(this);
    }
    std::function<void(QObject*)> action = [](QObject*) {};
};

// The recorder is declared before the screen, so the hook is in place before the screen is built
// and stays until the screen is gone.
class RunGuard : public ::testing::Test {
protected:
    void SetUp() override {
        screen.show();
        QApplication::setActiveWindow(&screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    }
    RecordedMessages messages;
    GuardedScreen screen;
};

TEST_F(RunGuard, ASecondClickWhileAnActionRunsDoesNothing) {
    int runs = 0;
    // Clicks both buttons from inside the running action, which is how a second click arrives when
    // an action handles events. Without the guard the inner click would call the action again and
    // again; with it the count stays 1.
    screen.action = [&](QObject* sender) {
        ++runs;
        EXPECT_EQ(sender, screen.B_Visualiza);
        EXPECT_TRUE(screen.botaoClicado());
        screen.B_Visualiza->click();  // delivered while the first still runs
        screen.B_Imprime->click();
    };
    screen.B_Visualiza->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(messages.texts.empty()) << "refused silently";
    EXPECT_FALSE(screen.botaoClicado());
}

TEST_F(RunGuard, AnErrorReleasesTheGuardAndTheNextClickWorks) {
    int runs = 0;
    screen.action = [&](QObject*) {
        // Only the first run throws, and the count goes up before that. The second click therefore
        // shows both that the guard was released and that a good run adds no message.
        if (++runs == 1) throw std::runtime_error("servidor fora do ar");
    };
    screen.B_Visualiza->click();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], QStringLiteral("servidor fora do ar"));
    EXPECT_FALSE(screen.botaoClicado());
    screen.B_Visualiza->click();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(messages.texts.size(), 1u);
}

TEST_F(RunGuard, AFailingLeaveCheckShowsItsMessageAndTheActionStillRuns) {
    auto* edit = new CheckedEdit(&screen);
    edit->setGeometry(10, 60, 100, 21);
    edit->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    int runs = 0;
    screen.action = [&](QObject*) { ++runs; };
    screen.Visualiza1Click(&screen);  // the menu item goes through the same guard
    EXPECT_EQ(edit->leaves, 1);
    // Comparing the whole list also proves that the message came only once. The warning does not
    // stop the action, so the run is still counted.
    EXPECT_EQ(messages.texts, std::vector<QString>{QStringLiteral("Valor inválido")});
    EXPECT_EQ(runs, 1);
}

TEST_F(RunGuard, WithoutADerivedActionTheButtonsOnlyTakeTheFocus) {
    TCF_Print_Form7 plain;
    plain.FormCreate(&plain);
    plain.show();
    auto* edit = new QLineEdit(&plain);
    edit->show();
    // The fixture's own screen was made active in SetUp. The plain one has to take over, or its
    // edit could not hold the focus that the clicks are meant to take away.
    QApplication::setActiveWindow(&plain);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&plain));
    edit->setFocus();
    plain.B_Visualiza->click();
    plain.B_Imprime->click();
    EXPECT_NE(QApplication::focusWidget(), edit);
    EXPECT_TRUE(messages.texts.empty());
}

TEST_F(RunGuard, ExitButtonAndMenuCloseTheScreen) {
    QSignalSpy closed(&screen, &TCF_Global_Form7::closed);
    screen.Sair1Click(&screen);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(screen.isVisible());
}

}  // namespace
