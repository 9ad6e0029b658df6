/*
 * Sends real key, mouse, clipboard and focus events to a numeric edit control and checks its text,
 * caret, beeps, callbacks and painted pixels. One fixture gives every test a fresh active window
 * whose edit starts without the focus, fixed separators, and hooks that count beeps and collect
 * messages. The case tables feed parameterised tests that load a text, place the caret or
 * selection, send the input and compare the outcome. Entering the field rewrites its text and
 * selects all of it, so the tests that depend on an exact text or caret set them after focusing.
 */
#include "src/controls/numedit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <string>

#include "platform/config/regional_settings.h"
#include "platform/ui/beep.h"
#include "platform/ui/guard.h"

using controls::TNumEdit;
using platform::config::RegionalSettings;

namespace {

// A shown window holding the edit and a second field to move the focus to,
// with Brazilian separators and counted beeps.
class NumEditTest : public ::testing::Test {
protected:
    // Runs in a fixed order: the settings are saved before they are replaced, the hooks are in
    // place before the edit exists, and the focus is moved only once the window is active.
    void SetUp() override {
        savedLocale = RegionalSettings::current();
        // The first character separates the decimals and the second groups the thousands, so
        // 1234.5 is displayed as 1.234,50.
        RegionalSettings::setCurrent({QLatin1Char(','), QLatin1Char('.')});
        // Both hooks capture the fixture, so TearDown has to take them out before the fixture is
        // destroyed.
        platform::ui::setBeepHook([this] { ++beeps; });
        platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        edit = new TNumEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setFixedSize(160, 26);
        window->show();
        window->activateWindow();
        // Focus events reach a widget only in the active window. A failed assertion in SetUp also
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Opening a window enters its first field, which is the edit here. Moving the focus away
        // lets each test begin with an unfocused edit and makes focusEdit a true entry.
        other->setFocus();
    }
    // The window goes first because it owns edit and other; while they are being destroyed the
    // hooks still point at living counters. The saved settings come back last, so the next test
    // does not inherit these separators.
    void TearDown() override {
        window.reset();
        platform::ui::setBeepHook({});
        platform::ui::setMessageHook({});
        RegionalSettings::setCurrent(savedLocale);
    }

    // The assertion leaves only this helper: a failure is recorded, but the calling test runs on.
    void focusEdit() {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    // Plain characters are clicked as typed; \b is Backspace, \r Enter, \x1b
    // Escape, \x03 \x16 \x18 Ctrl+C, Ctrl+V, Ctrl+X.
    void type(const std::string& keys) {
        for (char c : keys) {
            // Control codes count the letters from 1, so Key_A + c - 1 gives the key: \x03 is A +
            // 2 = C, \x16 is A + 21 = V and \x18 is A + 23 = X.
            if (c == '\x03' || c == '\x16' || c == '\x18') QTest::keyClick(edit, Qt::Key(Qt::Key_A + c - 1), Qt::ControlModifier);
            else if (c == '\b') QTest::keyClick(edit, Qt::Key_Backspace);
            else if (c == '\r') QTest::keyClick(edit, Qt::Key_Return);
            else if (c == '\x1b') QTest::keyClick(edit, Qt::Key_Escape);
            else QTest::keyClick(edit, c);
        }
    }

    RegionalSettings savedLocale;
    // Counts over the whole test and is not reset between steps, so an expected count covers all
    // input sent so far.
    int beeps = 0;
    QStringList messages;
    std::unique_ptr<QWidget> window;
    // Owned by the window through its parent, as is other, so neither is deleted here.
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

// One row of the typing table: the state before the keys, the keys in the code that type() reads,
// and the state after them.
struct KeyCase {
    const char* name;
    int decimals;
    const char* text;
    int caret;  // -1: the whole text selected
    std::string keys;
    const char* expectedText;
    int expectedCaret;
    int expectedBeeps;
    // Comes last and has a default, so rows without a partial selection can leave it out. It has
    // no effect when caret is -1.
    int selected = 0;  // characters selected from the caret on
};

// GoogleTest finds this function by argument-dependent lookup and prints the case name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class NumEditKeys : public NumEditTest, public ::testing::WithParamInterface<KeyCase> {};

// The text is set after the focus because entry would reformat it, and the caret after the text
// because setText moves it to the end.
TEST_P(NumEditKeys, TypingFollowsTheNumberRules) {
    const KeyCase& c = GetParam();
    edit->setDecimals(c.decimals);
    focusEdit();
    edit->setText(QString::fromUtf8(c.text));
    // setSelection leaves the caret at the end of the selection. With 12,34 and one character
    // selected from 3, typing 9 replaces the 3 and gives 12,94 with the caret at 4.
    if (c.caret < 0) edit->selectAll();
    else if (c.selected > 0) edit->setSelection(c.caret, c.selected);
    else edit->setCursorPosition(c.caret);
    type(c.keys);
    EXPECT_EQ(edit->text().toStdString(), c.expectedText);
    EXPECT_EQ(edit->cursorPosition(), c.expectedCaret);
    EXPECT_EQ(beeps, c.expectedBeeps);
}

// With two decimals, a separator typed behind the 1 of 12345 would give 1,2345, which is cut to
// 1,23. In 12,34 a digit typed at position 4 pushes out the last one and gives 12,39, while at the
// end it is refused with a beep. Backspace, copy and an empty cut at the same place must not push
// out a digit. A minus flips the sign and the caret stays by its digit, so it moves from 1 to 2
// when 15 becomes -15. The letters row beeps five times, once for each refused key.
INSTANTIATE_TEST_SUITE_P(
    Pipeline, NumEditKeys,
    ::testing::Values(KeyCase{"DotTypesTheLocaleSeparator", 2, "12", 2, ".", "12,", 3, 0},
                      KeyCase{"SecondSeparatorJumpsBehindTheFirst", 2, "1,5", 0, ",", "1,5", 2, 0},
                      KeyCase{"SeparatorCutsToDecimalsFirst", 2, "12345", 1, ",", "1,23", 2, 0},
                      KeyCase{"SeparatorOverWholeSelectionReplacesIt", 2, "1,5", -1, ".", ",", 1, 0},
                      KeyCase{"FullFractionAtEndRefusesDigit", 2, "12,34", 5, "5", "12,34", 5, 1},
                      KeyCase{"FullFractionInsideDropsLastDigit", 2, "12,34", 4, "9", "12,39", 5, 0},
                      KeyCase{"BackspaceInsideFullFraction", 2, "12,34", 4, "\b", "12,4", 3, 0},
                      KeyCase{"DigitOverASelectionInAFullFractionReplacesIt", 2, "12,34", 3, "9", "12,94", 4, 0, 1},
                      KeyCase{"CopyInsideAFullFractionKeepsEveryDigit", 2, "12,34", 4, "\x03", "12,34", 4, 0},
                      KeyCase{"CutOfNothingInsideAFullFractionKeepsEveryDigit", 2, "12,34", 4, "\x18", "12,34", 4, 0},
                      KeyCase{"SeparatorRefusedWithoutDecimals", 0, "12", 2, ".,", "12", 2, 2},
                      KeyCase{"MinusMakesNegativeKeepingCaretByDigit", 2, "15", 1, "-", "-15", 2, 0},
                      KeyCase{"MinusMakesPositiveKeepingCaretByDigit", 2, "-15", 2, "-", "15", 1, 0},
                      KeyCase{"MinusTwiceGivesBackTheNumber", 2, "15", 2, "--", "15", 2, 0},
                      KeyCase{"MinusOnZeroChangesNothing", 2, "0", 1, "-", "0", 1, 0},
                      KeyCase{"MinusOverWholeSelectionIsTyped", 2, "15", -1, "-", "-", 1, 0},
                      KeyCase{"NothingInFrontOfTheMinus", 2, "-15", 0, "7", "-15", 0, 1},
                      KeyCase{"DigitOverASelectedMinusReplacesIt", 2, "-15", 0, "7", "75", 1, 0, 2},
                      KeyCase{"LettersEnterEscapeRefused", 2, "15", 2, "a\r\x1bZ ", "15", 2, 5},
                      KeyCase{"DigitsAndSeparatorTyped", 2, "", 0, "12.5", "12,5", 4, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// setText still works on a read-only field, so the number can be loaded. The keys cover the sign
// flip, a digit, the separator and Backspace, since a flip changes the text away from the caret
// and has to respect the flag as well.
TEST_F(NumEditTest, ReadOnlyFieldKeepsItsNumber) {
    edit->setReadOnly(true);
    focusEdit();
    edit->setText(QStringLiteral("15"));
    edit->setCursorPosition(1);
    type("-7,\b");
    EXPECT_EQ(edit->text().toStdString(), "15");
}

// With no decimals and no other rule against an 8, the width of the field is the only thing that
// can refuse one of the twenty digits.
TEST_F(NumEditTest, CharacterThatWouldNotFitIsRefused) {
    edit->setFixedSize(40, 26);
    edit->setDecimals(0);
    focusEdit();
    edit->setText(QString());
    type(std::string(20, '8'));
    EXPECT_GE(beeps, 1);
    EXPECT_LT(edit->text().length(), 20);
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
    // Shown grouped once the field is left, the number is still whole.
    other->setFocus();
    // Grouping only adds points, so taking them out must give back the typed digits; a shortened
    // or cut number would differ.
    EXPECT_EQ(edit->DisplayText().remove(QLatin1Char('.')), edit->text());
    // The text is right aligned, so a number too wide for the field would stick out on the left.
    EXPECT_GE(edit->DisplayTextRect().left(), edit->contentsRect().left());
}

// One row of the clipboard table. A selected count of 0 just places the caret, and keys holds the
// shortcut that pastes.
struct PasteCase {
    const char* name;
    int decimals;
    const char* text;
    int caret;
    int selected;
    const char* clipboard;
    QKeySequence keys;
    const char* expectedText;
    int expectedBeeps;
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.name; }

class NumEditPaste : public NumEditTest, public ::testing::WithParamInterface<PasteCase> {};

// A pasted text goes in whole when the result is a number typing could give, and not at all otherwise.
TEST_P(NumEditPaste, PastedTextFollowsTheNumberRules) {
    const PasteCase& c = GetParam();
    edit->setDecimals(c.decimals);
    focusEdit();
    edit->setText(QString::fromUtf8(c.text));
    edit->setSelection(c.caret, c.selected);
    // The clipboard is shared by the whole application, so every case fills it anew before
    // pasting.
    QGuiApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
    QTest::keySequence(edit, c.keys);
    EXPECT_EQ(edit->text().toStdString(), c.expectedText);
    EXPECT_EQ(beeps, c.expectedBeeps);
}

// Both shortcuts paste, and both have to go through the same check of the resulting number.
const QKeySequence kCtrlV(Qt::CTRL | Qt::Key_V);
const QKeySequence kShiftInsert(Qt::SHIFT | Qt::Key_Insert);

// The whole result is judged, not the single characters. Pasting 9 at position 4 of 12,34 would
// give 12,394 with three decimals and is refused, whereas typing the same 9 pushes out the last
// digit. A point in the pasted text is read as the decimal separator: -3.25 becomes -3,25, and
// 1.000 is refused when no decimals are allowed.
INSTANTIATE_TEST_SUITE_P(Clipboard, NumEditPaste,
                         ::testing::Values(PasteCase{"LettersAndAMinusInsideRefusedWhole", 2, "5", 1, 0, "ab-9", kCtrlV, "5", 1},
                                           PasteCase{"DigitsGoInAtTheCaret", 0, "15", 1, 0, "23", kCtrlV, "1235", 0},
                                           PasteCase{"ANumberReplacesTheSelection", 2, "1,5", 0, 3, "-3.25", kCtrlV, "-3,25", 0},
                                           PasteCase{"NoMoreDecimalsThanAllowed", 2, "12,34", 4, 0, "9", kCtrlV, "12,34", 1},
                                           PasteCase{"NothingInFrontOfTheMinus", 0, "-15", 0, 0, "7", kCtrlV, "-15", 1},
                                           PasteCase{"SecondSeparatorRefused", 2, "1,5", 3, 0, ",2", kCtrlV, "1,5", 1},
                                           PasteCase{"SeparatorRefusedWithoutDecimals", 0, "12", 2, 0, "1.000", kCtrlV, "12", 1},
                                           PasteCase{"BlanksAroundACopiedNumberIgnored", 0, "", 0, 0, " 42\n", kCtrlV, "42", 0},
                                           PasteCase{"ShiftInsertGoesByTheSameRule", 0, "5", 1, 0, "x", kShiftInsert, "5", 1}),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(NumEditTest, ContextMenuPasteGoesByTheSameRule) {
    edit->setDecimals(0);
    focusEdit();
    edit->setText(QStringLiteral("5"));
    QGuiApplication::clipboard()->setText(QStringLiteral("ab-9"));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    // The menu must open without blocking: sendEvent has to return while it is still up, so that
    // it can be found as the active popup.
    QApplication::sendEvent(edit, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QAction* paste = nullptr;
    for (QAction* action : menu->actions())
        if (controls::isPasteAction(action)) paste = action;
    ASSERT_NE(paste, nullptr);
    // Triggered before the menu is closed, while the action is sure to exist still.
    paste->trigger();
    menu->close();
    EXPECT_EQ(edit->text().toStdString(), "5");
    EXPECT_EQ(beeps, 1);
}

// Grouping points, a minus that is not in front and a second separator are passed over, so 12-3
// gives 123 and 1,2,3 gives 1.23. Text without digits gives 0.
TEST_F(NumEditTest, TextToValue) {
    // A text equal to the control's own object name counts as 0, not as the 1 that its digit would
    // suggest.
    edit->setObjectName(QStringLiteral("NumEdit1"));
    const struct {
        const char* text;
        long double value;
    } cases[] = {
        {"1.234,5", 1234.5L}, {"12-3", 123}, {"-", 0},        {"", 0},    {"-1,5", -1.5L},
        {"1,2,3", 1.23L},     {"abc", 0},    {"NumEdit1", 0}, {" 7 ", 7},
    };
    // Compared exactly, so the value has to be computed in long double: 1.23 rounded to a double
    // differs from 1.23L where long double is wider.
    for (const auto& c : cases) EXPECT_EQ(edit->TextToValue(QString::fromUtf8(c.text)), c.value) << c.text;
}

// 0.125 and 0.5 are exact in binary and therefore true ties; they go up to 0,13 and 1. Rounding
// comes before grouping, so 999.999 gains a digit and a point as 1.000,00. A negative number that
// rounds to zero loses its minus.
TEST_F(NumEditTest, DisplayAndFixedForms) {
    const struct {
        long double value;
        int decimals;
        bool grouped;
        const char* display;
    } cases[] = {
        {1234.5L, 2, true, "1.234,50"}, {1234.5L, 2, false, "1234,50"}, {-1234567.891L, 2, true, "-1.234.567,89"},
        {0.125L, 2, true, "0,13"},      {0.5L, 0, true, "1"},           {-0.001L, 2, true, "0,00"},
        {123456, 0, true, "123.456"},   {100, 0, true, "100"},          {999.999L, 2, true, "1.000,00"},
        {7, 3, false, "7,000"},
    };
    for (const auto& c : cases) {
        // Decimals are set before the value because lowering them later would round the text
        // already there.
        edit->setDecimals(c.decimals);
        edit->setShowSeparator(c.grouped);
        edit->setValue(c.value);
        EXPECT_EQ(edit->DisplayText().toStdString(), c.display) << static_cast<double>(c.value);
    }
}

// Goes by the value, not by the typed characters: an empty text, 0 and a lone minus all count as
// zero and turn up empty, both in the display and on entry.
TEST_F(NumEditTest, ZeroShownEmptyWhenAsked) {
    edit->setDecimals(0);
    edit->setZeroEmpty(true);
    const struct {
        const char* typed;
        const char* display;
        const char* onEntry;
    } cases[] = {{"", "", ""}, {"0", "", ""}, {"-", "", ""}, {"1234", "1.234", "1234"}};
    for (const auto& c : cases) {
        edit->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->DisplayText().toStdString(), c.display) << c.typed;
        focusEdit();
        EXPECT_EQ(edit->text().toStdString(), c.onEntry) << c.typed;
        // Leaving the field at the end of each round makes the next focusEdit a new entry and lets
        // the next text be set while unfocused.
        other->setFocus();
    }
    edit->setValue(0);
    EXPECT_TRUE(edit->text().isEmpty());
}

// The third decimal is rounded, not cut off: 1,236 becomes 1,24, where cutting would leave 1,23.
TEST_F(NumEditTest, LoweringDecimalsRoundsTheText) {
    edit->setDecimals(3);
    edit->setValue(1.236L);
    EXPECT_EQ(edit->text().toStdString(), "1,236");
    edit->setDecimals(2);
    EXPECT_EQ(edit->text().toStdString(), "1,24");
}

// Entry fills up the two default decimals but adds no grouping, so 1234,5 becomes 1234,50 and not
// 1.234,50. OnEnter runs once and receives the edit itself.
TEST_F(NumEditTest, FocusEnterNormalisesAndSelectsAll) {
    edit->setText(QStringLiteral("1234,5"));
    int entries = 0;
    edit->OnEnter = [&](QObject* sender) {
        EXPECT_EQ(sender, edit);
        ++entries;
    };
    focusEdit();
    EXPECT_EQ(edit->text().toStdString(), "1234,50");
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(entries, 1);
}

// The first control of a window is entered when the window opens; switching
// to another window and back is neither leaving nor entering it.
TEST_F(NumEditTest, WindowOpeningEntersTheFirstField) {
    QWidget preview;
    auto* page = new TNumEdit(&preview);
    page->setDecimals(0);
    page->setValue(1);
    page->setFixedSize(60, 24);
    int entries = 0, exits = 0;
    // Set before the window is shown, since opening it is what causes the first entry.
    page->OnEnter = [&](QObject*) { ++entries; };
    page->OnExit = [&](QObject*) { ++exits; };
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    ASSERT_TRUE(page->hasFocus());
    EXPECT_EQ(entries, 1);

    // Another window takes the focus and gives it back. The page stays the focus widget of its own
    // window all the while, so neither counter may move.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    EXPECT_TRUE(page->hasFocus());
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(exits, 0);
}

// The click that brings the focus must not leave a bare caret where it landed, because the whole
// text gets selected. A second click finds the focus already there and just places the caret,
// which clears the selection.
TEST_F(NumEditTest, ClickSelectsAllOnlyWhenItBringsTheFocus) {
    edit->setValue(1234.5L);
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(10, edit->height() / 2));
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText().toStdString(), "1234,50");
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 6, edit->height() / 2));
    EXPECT_FALSE(edit->hasSelectedText());
}

// One row of the range table: the two bounds, the text to leave with, whether OnOutOfRange is set,
// and whether the focus may move on.
struct RangeCase {
    const char* name;
    double minValue, maxValue;
    const char* text;
    bool withHandler;
    bool accepted;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class NumEditRange : public NumEditTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(NumEditRange, LeavingChecksTheRange) {
    const RangeCase& c = GetParam();
    edit->setMinValue(c.minValue);
    edit->setMaxValue(c.maxValue);
    int outOfRange = 0, exits = 0, otherEntries = 0;
    if (c.withHandler)
        edit->OnOutOfRange = [&](QObject* sender) {
            EXPECT_EQ(sender, edit);
            ++outOfRange;
        };
    edit->OnExit = [&](QObject*) { ++exits; };
    focusEdit();
    int entries = 0;
    // Set after the first entry, so any count means that the field was left and entered again.
    edit->OnEnter = [&](QObject*) { ++entries; };
    edit->setText(QString::fromUtf8(c.text));
    // Clears any selection, so a fully selected text afterwards can only come from the refusal.
    edit->setCursorPosition(1);
    // Counts the focus events that reach the other field and returns false to let them through.
    // This tells a focus that never moved from one that moved and was brought back.
    struct FocusSpy : QObject {
        int* count;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::FocusIn) ++*count;
            return false;
        }
    } spy;
    spy.count = &otherEntries;
    other->installEventFilter(&spy);
    QTest::keyClick(edit, Qt::Key_Tab);
    other->removeEventFilter(&spy);

    if (c.accepted) {
        EXPECT_TRUE(other->hasFocus());
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(beeps, 0);
        EXPECT_EQ(otherEntries, 1);
    } else {
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(exits, 0);
        EXPECT_EQ(otherEntries, 0);
        EXPECT_EQ(entries, 0);  // never left, so not entered again
        EXPECT_EQ(edit->selectedText().toStdString(), c.text);
        // The handler takes the place of the beep: a refusal does one or the other, not both.
        EXPECT_EQ(outOfRange, c.withHandler ? 1 : 0);
        EXPECT_EQ(beeps, c.withHandler ? 0 : 1);
    }
}

// Both bounds at zero mean no limit, so -99999 passes. A single zero is a real bound: 0 to 10
// refuses -1, and -5 to 0 refuses 1. The bounds belong to the range, so 10 is accepted with a
// maximum of 10.
INSTANTIATE_TEST_SUITE_P(Exit, NumEditRange,
                         ::testing::Values(RangeCase{"AboveMaxBeeps", 1, 10, "11", false, false},
                                           RangeCase{"BelowMinCallsHandler", 1, 10, "0,5", true, false},
                                           RangeCase{"InsideIsAccepted", 1, 10, "10", true, true},
                                           RangeCase{"BothBoundsZeroAcceptsAnything", 0, 0, "-99999", false, true},
                                           RangeCase{"MinZeroStillBoundsBelow", 0, 10, "-1", false, false},
                                           RangeCase{"MaxZeroStillBoundsAbove", -5, 0, "1", true, false},
                                           RangeCase{"MaxZeroAcceptsInside", -5, 0, "-3", false, true}),
                         [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// An exception must not travel through Qt's event delivery, so the control catches it and passes
// its text on as a message. The fixture's message hook collects that text.
TEST_F(NumEditTest, ErrorInExitHandlerIsShownAndTheFieldStaysUsable) {
    edit->OnExit = [](QObject*) { throw std::runtime_error("'99999999999' is not a valid integer value"); };
    focusEdit();
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front().toStdString(), "'99999999999' is not a valid integer value");
    focusEdit();
    type("5");
    EXPECT_EQ(edit->text().toStdString(), "5");
}

// The unfocused control draws the grouped number itself, where the rules put it.
TEST_F(NumEditTest, UnfocusedDrawsGroupedNumber) {
    edit->setValue(1234.5L);
    ASSERT_FALSE(edit->hasFocus());
    const QRect area = edit->DisplayTextRect();
    const QRect inner = edit->contentsRect().adjusted(3, 3, -3, -3);
    // Right aligned: the text ends next to the right edge of the contents.
    EXPECT_GT(area.right(), inner.right() - 8);
    EXPECT_GE(area.left(), inner.left());

    // Each picture starts from the same transparent pixels, so two renders differ only in what the
    // control paints.
    const auto renderEdit = [&] {
        QImage image(edit->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        edit->render(&image);
        return image;
    };
    const QImage drawn = renderEdit();

    // Reference: the expected text drawn with the edit's font and colours at that place.
    QImage expected = drawn.copy();
    {
        QPainter p(&expected);
        p.fillRect(area.adjusted(-1, 0, 1, 0), edit->palette().base());
        p.setFont(edit->font());
        p.setPen(edit->palette().color(QPalette::Text));
        // drawText with a point takes the baseline, not the top, hence the added ascent.
        p.drawText(QPoint(area.x(), area.y() + edit->fontMetrics().ascent()), QStringLiteral("1.234,50"));
    }
    EXPECT_EQ(drawn, expected);

    // Ink really is there, and it is not the plain editing text.
    QImage blank = drawn.copy();
    {
        QPainter p(&blank);
        p.fillRect(area.adjusted(-1, 0, 1, 0), edit->palette().base());
    }
    // Rules out a match in which the text cannot be seen, as with equal text and base colours.
    EXPECT_NE(drawn, blank);
    // Without grouping the same value reads 1234,50, so the picture has to change.
    edit->setShowSeparator(false);
    EXPECT_NE(renderEdit(), drawn);
}

// The short text 5,00 leaves room on both sides of the field, so the three alignments give clearly
// different places.
TEST_F(NumEditTest, AlignmentPlacesTheDrawnText) {
    edit->setValue(5);
    const QRect contents = edit->contentsRect();
    edit->setAlignment(Qt::AlignLeft);
    const QRect left = edit->DisplayTextRect();
    edit->setAlignment(Qt::AlignHCenter);
    const QRect centre = edit->DisplayTextRect();
    edit->setAlignment(Qt::AlignRight);
    const QRect right = edit->DisplayTextRect();
    EXPECT_LT(left.left() - contents.left(), 8);
    EXPECT_LT(contents.right() - right.right(), 8);
    // The two side gaps may differ a little, because halving an odd remainder rounds and
    // QRect::right() is the last pixel inside.
    EXPECT_LE(std::abs((centre.left() - contents.left()) - (contents.right() - centre.right())), 2);
}

// A control without a parent that is never shown has its defaults from construction alone. Its
// text is empty and its value 0, yet the display reads 0,00, because zero is shown unless
// setZeroEmpty asks otherwise.
TEST_F(NumEditTest, InitialState) {
    TNumEdit fresh;
    EXPECT_EQ(fresh.Decimals(), 2);
    EXPECT_EQ(fresh.Alignment(), Qt::AlignRight);
    EXPECT_TRUE(fresh.ShowSeparator());
    EXPECT_TRUE(fresh.text().isEmpty());
    EXPECT_EQ(fresh.Value(), 0);
    EXPECT_EQ(fresh.DisplayText().toStdString(), "0,00");
}

}  // namespace
