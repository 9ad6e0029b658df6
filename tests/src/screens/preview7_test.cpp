/*
 * Drives the preview window over a five-page report built in memory and checks paging, zooming,
 * printing, closing and layout. Most tests share a fixture that records messages and beeps, shows
 * the window and waits until the pages are laid out; they then send keys or clicks and compare the
 * viewer with the page field. Tests that open the window modally queue a timer first, because the
 * opening call returns only once the window is closed: the callback looks, stores what it saw and
 * closes. The archive tests write a document to disk and open it again without its report.
 */
#include "src/screens/preview7.h"

#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/data_pipeline.h"
#include "platform/reporting/print_progress.h"
#include "platform/reporting/report.h"
#include "platform/ui/beep.h"
#include "platform/ui/guard.h"
#include "platform/ui/translations.h"
#include "src/screens/cf_print_form7.h"
#include "tests/support/scoped_locale.h"
#include "tests/support/system_features.h"
#include "tests/support/text_colour.h"

using platform::data::Variant;
using platform::reporting::MemoryPipeline;
using platform::reporting::PageViewer;
using platform::reporting::Report;
using screens::TCF_Preview7;
using screens::TCF_Print_Form7;

namespace {

// The tests below count on five pages, and on page 3 as the middle one. Another number of rows
// changes the page count and with it the expected pages.
constexpr int kRows = 40;

// Forty numbered rows, eight to a portrait page: five pages, each taller than the viewer.
struct NumberedReport {
    // The report is given the address of the rows, so they are declared first and destroyed last,
    // and a copy of this struct would still point at the original's rows.
    MemoryPipeline rows;
    Report report;

    NumberedReport() {
        rows.setFields({"N"});
        for (int i = 1; i <= kRows; ++i) rows.appendRow({Variant(i)});
        report.pageSetup().paperWidthMm = 210;
        report.pageSetup().paperHeightMm = 297;
        report.setPipeline(&rows);
        // The band height sets eight rows to a page: eight bands take 280 of the 297 mm, and a
        // ninth would need 315.
        report.detail().setHeightMm(35);
        report.detail().addDataText(QStringLiteral("txtN"), QStringLiteral("N"), 10, 5, 40, 6);
    }
};

// Error boxes and beeps recorded instead of shown.
struct Recorder {
    QStringList messages;
    int beeps = 0;
    // Both hooks hold a pointer to this object, so it must stay where it was built. The destructor
    // empties the hooks rather than restoring earlier ones, so a recorder nested in another would
    // leave the outer one deaf.
    Recorder() {
        platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
        platform::ui::setBeepHook([this] { ++beeps; });
    }
    ~Recorder() {
        platform::ui::setMessageHook({});
        platform::ui::setBeepHook({});
    }
};

// The window shown (not modally) over the report, at its layout size, with
// the page field entered the way opening enters it.
class PreviewTest : public ::testing::Test {
protected:
    // The report is set before the window is shown, because showing it is what starts the
    // generation. Tests begin only when all pages exist; a page count or a jump to the last page
    // would otherwise depend on timing.
    void SetUp() override {
        preview = std::make_unique<TCF_Preview7>();
        preview->ppViewer1->setReport(&fixture.report);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
        QCoreApplication::processEvents();
        // Pages after the first are laid out on the event loop.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !preview->ppViewer1->isGenerating(); }, 5000));
    }

    PageViewer& viewer() { return *preview->ppViewer1; }
    QScrollBar& vbar() { return *viewer().verticalScrollBar(); }
    int bottom() { return vbar().maximum(); }
    int step() { return vbar().singleStep(); }

    // Selecting everything first makes the typed digits replace the number in the field. Without
    // it a 4 typed beside the 1 already there would ask for a page such as 14.
    void typeIntoPageField(const QString& text) {
        preview->NumEdit1->setFocus();
        preview->NumEdit1->selectAll();
        QTest::keyClicks(preview->NumEdit1, text);
    }
    void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // A shortcut reaches the active window only; under wine another
        // test's window, on the same desktop, may have taken that.
        if (!target->window()->isActiveWindow()) {
            target->window()->activateWindow();
            (void)QTest::qWaitForWindowActive(target->window());
        }
        // Events are processed straight after the key, so that work it has queued is done before
        // the caller checks anything.
        QTest::keyClick(target, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }

    // Members are destroyed in reverse order: first the window, then the report it shows, and the
    // hooks last, so a message during closing is still recorded.
    Recorder recorder;
    NumberedReport fixture;
    std::unique_ptr<TCF_Preview7> preview;
};

TEST_F(PreviewTest, OpeningGeneratesOnceAndFocusComingBackDoesNotGenerateAgain) {
    ASSERT_TRUE(preview->executed());
    ASSERT_EQ(viewer().pageCount(), 5);
    // The number of times the rows were taken back to the first one serves as the measure of
    // layout work. If it stays the same, nothing was generated in between. The document's address
    // is compared as well, to notice a document that was swapped.
    const int firstCalls = fixture.rows.firstCount();
    EXPECT_GT(firstCalls, 0);
    const auto* document = viewer().document().get();
    EXPECT_TRUE(preview->NumEdit1->hasFocus());
    EXPECT_EQ(preview->NumEdit1->Value(), 1);
    EXPECT_EQ(preview->L_Status->text(), viewer().statusText());
    EXPECT_NE(preview->L_Status->text(), QStringLiteral("..."));
    EXPECT_EQ(preview->AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));

    // Out to the zoom list and back, by the menu's shortcuts, twice over.
    for (int round = 0; round < 2; ++round) {
        press(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(preview->AdrockComboBox1->hasFocus());
        press(preview->AdrockComboBox1, Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(preview->NumEdit1->hasFocus());
    }
    EXPECT_EQ(fixture.rows.firstCount(), firstCalls);
    EXPECT_EQ(viewer().document().get(), document);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

TEST_F(PreviewTest, EnterGoesToTheTypedPageAndKeepsTheFocus) {
    // Goes forward, back and to the last page. Each number differs from the page shown before it,
    // so an Enter that did nothing would be noticed.
    for (int page : {4, 2, 5}) {
        typeIntoPageField(QString::number(page));
        press(preview->NumEdit1, Qt::Key_Return);
        EXPECT_EQ(viewer().absolutePageNo(), page);
        EXPECT_EQ(preview->NumEdit1->Value(), page);
        EXPECT_TRUE(preview->NumEdit1->hasFocus());
    }
    // The key goes on to the field, which refuses the character with a beep each time.
    EXPECT_EQ(recorder.beeps, 3);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

// Under a Brazilian LC_NUMERIC the C library writes numbers with a comma;
// the page field still reads the page it hands on.
TEST_F(PreviewTest, EnterGoesToTheTypedPageUnderABrazilianNumberLocale) {
    const testsupport::ScopedCharacterSet numbers(testsupport::brazilianLocale(), LC_NUMERIC);
    // Without the locale, numbers would be written the usual way and the test would prove nothing,
    // so it fails here instead of passing.
    ASSERT_TRUE(numbers.ok()) << "the install script generates " << testsupport::brazilianLocale();
    typeIntoPageField(QStringLiteral("3"));
    press(preview->NumEdit1, Qt::Key_Return);
    EXPECT_EQ(viewer().absolutePageNo(), 3);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

TEST_F(PreviewTest, NavigationButtonsMoveThroughThePagesAndUpdateThePageField) {
    struct Step {
        platform::ui::SpeedButton* button;
        int page;
    };
    // Each step starts where the one before it ended: last page 5, previous 4, first 1, next 2.
    // Changing the order changes the expected pages.
    for (const Step& s : {Step{preview->SpeedButton6, 5}, Step{preview->SpeedButton4, 4}, Step{preview->SpeedButton3, 1},
                          Step{preview->SpeedButton5, 2}}) {
        s.button->performClick();
        EXPECT_EQ(viewer().absolutePageNo(), s.page) << s.button->objectName().toStdString();
        EXPECT_EQ(preview->NumEdit1->Value(), s.page);
        EXPECT_EQ(preview->L_Status->text(), viewer().statusText());
    }
}

enum class Start { Top, Middle, Bottom };

// One key pressed in the page field, with where the view starts and where it should end. The
// expected position is a function because the scroll range and the line increment are known only
// once the window is laid out.
struct KeyCase {
    const char* name;
    Start start;
    int key;
    Qt::KeyboardModifiers mods;
    int page;  // expected page, starting from page 3
    // expected vertical position from the start position, the bottom and the line increment
    std::function<int(int start, int bottom, int step)> position;
};

// GoogleTest finds this function by its name and argument type and uses it to print a case;
// otherwise a failure would show the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class PageFieldKeys : public PreviewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PageFieldKeys, ScrollOrTurnThePage) {
    const KeyCase& c = GetParam();
    // Page 3 of five has pages on both sides, so a turn in either direction, a jump to an end and
    // no turn at all give different numbers.
    viewer().gotoPage(3);
    // Guards the ten-line cases. In a shorter range the scroll bar would stop at its end, and the
    // sum the case expects would be out of range.
    ASSERT_GT(bottom(), 10 * step()) << "the page must be taller than ten increments below the view";
    // The middle is half the range. As the range is more than ten increments, there is room for at
    // least one line up and one down from there.
    const int start = c.start == Start::Top ? 0 : c.start == Start::Bottom ? bottom() : bottom() / 2;
    vbar().setValue(start);
    press(preview->NumEdit1, c.key, c.mods);
    EXPECT_EQ(viewer().absolutePageNo(), c.page);
    EXPECT_EQ(vbar().value(), c.position(start, bottom(), step()));
    EXPECT_EQ(preview->NumEdit1->Value(), c.page);
    EXPECT_TRUE(preview->NumEdit1->hasFocus());
}

const auto same = [](int start, int, int) { return start; };

// PageUp and PageDown turn the page only from the edge they move towards, and otherwise scroll ten
// increments: with an increment of 20, PageDown from 0 lands on 200 of the same page. Turning back
// shows the previous page from its bottom, so that reading goes on upwards. The last argument
// names each test after its case, and such names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Preview, PageFieldKeys,
    ::testing::Values(
        KeyCase{"PageDownAtBottomShowsNextPageFromTop", Start::Bottom, Qt::Key_PageDown, Qt::NoModifier, 4,
                [](int, int, int) { return 0; }},
        KeyCase{"PageDownAboveBottomScrollsTenLines", Start::Top, Qt::Key_PageDown, Qt::NoModifier, 3,
                [](int s, int, int step) { return s + 10 * step; }},
        KeyCase{"PageUpAtTopShowsPreviousPageFromBottom", Start::Top, Qt::Key_PageUp, Qt::NoModifier, 2,
                [](int, int bottom, int) { return bottom; }},
        KeyCase{"PageUpBelowTopScrollsTenLines", Start::Bottom, Qt::Key_PageUp, Qt::NoModifier, 3,
                [](int s, int, int step) { return s - 10 * step; }},
        KeyCase{"CtrlHomeGoesToFirstPage", Start::Middle, Qt::Key_Home, Qt::ControlModifier, 1,
                [](int, int, int) { return 0; }},  // a new page shows from its top
        KeyCase{"CtrlEndGoesToLastPage", Start::Middle, Qt::Key_End, Qt::ControlModifier, 5, [](int, int, int) { return 0; }},
        KeyCase{"CtrlShiftHomeOnlyScrollsToTop", Start::Middle, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier, 3,
                [](int, int, int) { return 0; }},
        KeyCase{"HomeScrollsToTop", Start::Middle, Qt::Key_Home, Qt::NoModifier, 3, [](int, int, int) { return 0; }},
        KeyCase{"EndScrollsToBottom", Start::Middle, Qt::Key_End, Qt::NoModifier, 3, [](int, int bottom, int) { return bottom; }},
        KeyCase{"DownScrollsOneLine", Start::Middle, Qt::Key_Down, Qt::NoModifier, 3,
                [](int s, int, int step) { return s + step; }},
        KeyCase{"UpScrollsOneLine", Start::Middle, Qt::Key_Up, Qt::NoModifier, 3, [](int s, int, int step) { return s - step; }},
        KeyCase{"OtherKeysLeaveTheViewAlone", Start::Middle, Qt::Key_F5, Qt::NoModifier, 3, same}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, PageDownFromTheTopTurnsThePageWhenTheWholePageIsInView) {
    preview->AdrockComboBox1->setCurrentIndex(1);  // "Página Inteira"
    // Setting the index from code does not emit activated, which Qt keeps for a choice by the
    // user, so the signal is sent by hand here and in the other zoom tests.
    emit preview->AdrockComboBox1->activated(1);
    // With nothing to scroll, the top is also the bottom, and so PageDown turns the page at once.
    ASSERT_EQ(bottom(), 0);
    press(preview->NumEdit1, Qt::Key_PageDown);
    EXPECT_EQ(viewer().absolutePageNo(), 2);
}

TEST_F(PreviewTest, LeftAndRightScrollAcrossAZoomedPage) {
    preview->AdrockComboBox1->setCurrentIndex(8);  // "150%"
    emit preview->AdrockComboBox1->activated(8);
    QScrollBar& hbar = *viewer().horizontalScrollBar();
    // Half of a range longer than two increments leaves at least one increment on each side, so
    // neither end cuts a step short.
    ASSERT_GT(hbar.maximum(), 2 * hbar.singleStep());
    hbar.setValue(hbar.maximum() / 2);
    const int start = hbar.value();
    press(preview->NumEdit1, Qt::Key_Right);
    EXPECT_EQ(hbar.value(), start + hbar.singleStep());
    // The first Left undoes the Right and the second goes one increment past the starting point,
    // so both directions are measured from the same place.
    press(preview->NumEdit1, Qt::Key_Left);
    press(preview->NumEdit1, Qt::Key_Left);
    EXPECT_EQ(hbar.value(), start - hbar.singleStep());
}

struct ZoomCase {
    const char* entry;
    PageViewer::ZoomMode mode;
    int percentage;  // in percentage mode
};

TEST_F(PreviewTest, ZoomEntriesSetTheViewerAndGiveTheFocusBackToThePageField) {
    const ZoomCase cases[] = {
        {"Página Inteira", PageViewer::ZoomMode::WholePage, 0},
        {"Tamanho Normal", PageViewer::ZoomMode::Percentage, 100},
        {"10%", PageViewer::ZoomMode::Percentage, 10},
        {"25%", PageViewer::ZoomMode::Percentage, 25},
        {"50%", PageViewer::ZoomMode::Percentage, 50},
        {"75%", PageViewer::ZoomMode::Percentage, 75},
        {"100%", PageViewer::ZoomMode::Percentage, 100},
        {"150%", PageViewer::ZoomMode::Percentage, 150},
        {"Largura da Página", PageViewer::ZoomMode::PageWidth, 0},
    };
    QStringList entries;
    for (int i = 0; i < preview->AdrockComboBox1->count(); ++i) entries << preview->AdrockComboBox1->itemText(i);
    // The order matters beyond this test: others choose entries by index, with 0 for the page
    // width, 1 for the whole page and 8 for 150%.
    EXPECT_EQ(entries,
              (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%", "75%", "100%", "150%"}));
    // The page width comes last although it heads the list. It is the entry shown on opening, so
    // choosing it first would prove nothing; here it has to replace 150%.
    for (const ZoomCase& c : cases) {
        const QString entry = QString::fromUtf8(c.entry);
        // The list takes the focus anew for each entry, so finding it in the page field afterwards
        // is the work of that entry and not left over from the last one.
        preview->AdrockComboBox1->setFocus();
        const int index = preview->AdrockComboBox1->findText(entry);
        ASSERT_GE(index, 0) << c.entry;
        preview->AdrockComboBox1->setCurrentIndex(index);
        emit preview->AdrockComboBox1->activated(index);
        EXPECT_EQ(viewer().zoomMode(), c.mode) << c.entry;
        if (c.mode == PageViewer::ZoomMode::Percentage) {
            EXPECT_EQ(viewer().zoomPercentage(), c.percentage) << c.entry;
        }
        EXPECT_TRUE(preview->NumEdit1->hasFocus()) << c.entry;
    }
}

TEST_F(PreviewTest, NormalSizeAndHundredPercentGiveTheSameZoom) {
    auto zoomOf = [&](const char* entry) {
        const int index = preview->AdrockComboBox1->findText(QString::fromUtf8(entry));
        preview->AdrockComboBox1->setCurrentIndex(index);
        emit preview->AdrockComboBox1->activated(index);
        return std::pair(viewer().pixelsPerMm(), vbar().maximum());
    };
    const auto normal = zoomOf("Tamanho Normal");
    // 150% is chosen in between so that "100%" has to bring the size back itself. Without this
    // step, an entry that did nothing would still match the normal size.
    const auto wide = zoomOf("150%");
    const auto hundred = zoomOf("100%");
    EXPECT_EQ(normal, hundred);
    EXPECT_NE(normal, wide);
}

struct BadPageCase {
    const char* name;
    const char* typed;
    const char* message;   // empty: accepted
    int page;              // page shown afterwards, starting from page 2
    bool leaveByShortcut;  // leave the field for the zoom list instead of pressing Enter
};

void PrintTo(const BadPageCase& c, std::ostream* os) { *os << c.name; }

class GoToPage : public PreviewTest, public ::testing::WithParamInterface<BadPageCase> {};

TEST_P(GoToPage, NumbersOutsideAnIntegerAreRefusedWithTheConversionError) {
    const BadPageCase& c = GetParam();
    viewer().gotoPage(2);
    preview->NumEdit1->setFocus();
    // The text is put in whole rather than typed, so how the field treats single keys plays no
    // part and only the conversion on leaving or Enter is tested.
    preview->NumEdit1->setText(QString::fromLatin1(c.typed));
    if (c.leaveByShortcut) press(preview->NumEdit1, Qt::Key_Z, Qt::ControlModifier);
    else press(preview->NumEdit1, Qt::Key_Return);
    if (*c.message) {
        ASSERT_EQ(recorder.messages.size(), 1);
        EXPECT_EQ(recorder.messages.front().toStdString(), c.message);
    } else {
        EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
    }
    // A refused number leaves page 2 showing. An accepted one goes to the viewer, which holds it
    // within the report: 2147483647 ends on page 5 and -2147483648 on page 1.
    EXPECT_EQ(viewer().absolutePageNo(), c.page);
    EXPECT_TRUE(preview->isVisible());
}

// The cases sit on both sides of the 32-bit range: 2147483647 passes and 2147483648 is refused.
// The message quotes the converted value and not the typed text, which is why a 1 with twenty
// zeros comes back as 1E20.
INSTANTIATE_TEST_SUITE_P(
    Preview, GoToPage,
    ::testing::Values(BadPageCase{"ElevenDigits", "99999999999", "'99999999999' is not a valid integer value", 2, false},
                      BadPageCase{"OnePastTheLargest", "2147483648", "'2147483648' is not a valid integer value", 2, false},
                      BadPageCase{"WrittenInScientificForm", "100000000000000000000", "'1E20' is not a valid integer value", 2,
                                  false},
                      BadPageCase{"LeavingTheField", "99999999999", "'99999999999' is not a valid integer value", 2, true},
                      BadPageCase{"LargestGoesToTheViewer", "2147483647", "", 5, false},
                      BadPageCase{"SmallestGoesToTheViewer", "-2147483648", "", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, EscapeClosesTheWindowWhereverTheFocusIs) {
    for (QWidget* focus : {static_cast<QWidget*>(preview->NumEdit1), static_cast<QWidget*>(preview->AdrockComboBox1)}) {
        // Escape closed the window in the first round, so the second has to show it again before
        // the zoom list can take the focus.
        if (!preview->isVisible()) {
            preview->show();
            ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
            QCoreApplication::processEvents();
        }
        focus->setFocus();
        QSignalSpy closed(preview.get(), &TCF_Preview7::closed);
        press(focus, Qt::Key_Escape);
        EXPECT_EQ(closed.count(), 1) << focus->objectName().toStdString();
        EXPECT_FALSE(preview->isVisible()) << focus->objectName().toStdString();
    }
}

// Escape closes the window, but not while the zoom list is open: there it
// closes the list; Enter in the open list picks its entry.
TEST_F(PreviewTest, KeysInTheOpenZoomListStayInTheList) {
    QComboBox* zoom = preview->AdrockComboBox1;
    // Tells whether the list really opened. The callers stop if it did not, since Escape would
    // then reach the closed list and close the window.
    auto openList = [&] {
        zoom->setFocus();
        zoom->showPopup();
        return QTest::qWaitFor([&] { return zoom->view()->isVisible(); });
    };
    ASSERT_TRUE(openList());
    press(zoom->view(), Qt::Key_Escape);
    EXPECT_TRUE(preview->isVisible()) << "Escape in the open list closed the window";
    EXPECT_FALSE(zoom->view()->isVisible());
    EXPECT_EQ(zoom->currentIndex(), 0);

    ASSERT_TRUE(openList());
    // Down moves from entry 0, left unchanged by the Escape above, to entry 1, the whole page.
    press(zoom->view(), Qt::Key_Down);
    press(zoom->view(), Qt::Key_Return);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(zoom->currentText(), QStringLiteral("Página Inteira"));
    EXPECT_EQ(viewer().zoomMode(), PageViewer::ZoomMode::WholePage);
    // Asks the window which child holds its focus. Unlike hasFocus(), this does not need the
    // window to be active, which may lag behind the closing of the list.
    EXPECT_EQ(preview->focusWidget(), preview->NumEdit1);
}

TEST_F(PreviewTest, ShowingAgainGeneratesAgainOnce) {
    const int firstCalls = fixture.rows.firstCount();
    preview->close();
    preview->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview->executed());
    // One show costs one generation: the count after the second show is exactly twice the count
    // after the first.
    EXPECT_EQ(fixture.rows.firstCount(), 2 * firstCalls);
    EXPECT_EQ(preview->AdrockComboBox1->currentIndex(), 0);
}

TEST_F(PreviewTest, CtrlPPrintsThroughThePrintDialog) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("preview.pdf"));
    const int laidOut = fixture.rows.firstCount();
    // Empty until the dialog is asked for, so a shortcut that never reached the dialog differs
    // from one that passed a wrong page count. It is emptied again before the second print.
    std::optional<int> dialogPages;
    bool accept = false;
    // Takes the place of the system's dialog and sends the output to a file. The answer is read
    // through a reference at each call, so the same function first cancels and later accepts.
    preview->PrintDialog = [&](QPrinter& printer, int pageCount, QWidget*) {
        dialogPages = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    };

    press(preview->NumEdit1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogPages, 5);
    EXPECT_FALSE(QFile::exists(pdf)) << "cancelled dialog printed";

    accept = true;
    dialogPages.reset();
    preview->AdrockComboBox1->setFocus();
    press(preview->AdrockComboBox1, Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(dialogPages, 5);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
    // Printing uses the pages already laid out, so the rows are not read from the start again.
    EXPECT_EQ(fixture.rows.firstCount(), laidOut) << "printing laid the report out again";
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

// The report-parameter base's Preview (window owned by the application) and
// a screen's own preview window (owned by the screen) run the same way.
TEST(PreviewModal, ThePrintScreenShowsTheReportModallyAndReleasesTheWindow) {
    Recorder recorder;
    NumberedReport fixture;
    screens::TCF_Print_Form7 screen;
    for (QWidget* owner : {static_cast<QWidget*>(nullptr), static_cast<QWidget*>(&screen)}) {
        SCOPED_TRACE(owner ? "owned by the screen" : "owned by the application");
        struct Seen {
            bool current = false, modal = false, executed = false;
            int pages = 0;
            QWidget* owner = nullptr;
        } seen;
        // Queued before the window opens, because the call below blocks in its own event loop and
        // only a callback running inside that loop can look at the window. The locals it refers to
        // are still alive then, as this function is waiting.
        QTimer::singleShot(0, [&] {
            // With no window there is nothing to look at. The callback leaves and the fields keep
            // their false values, so the checks after the call report it.
            TCF_Preview7* preview = screens::F_Preview7;
            if (!preview) return;
            if (QTest::qWaitForWindowActive(preview)) {
                QCoreApplication::processEvents();
                seen.current = true;
                seen.modal = preview->isModal() && preview->isVisible();
                seen.executed = preview->executed();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->ppViewer1->isGenerating(); }, 5000));
                seen.pages = preview->ppViewer1->pageCount();
                seen.owner = preview->parentWidget();
                QTest::keyClick(preview->NumEdit1, Qt::Key_Escape);
            }
            // Never leave the modal loop running, whatever happened above.
            if (screens::F_Preview7 && screens::F_Preview7->isVisible()) screens::F_Preview7->close();
        });
        if (owner) TCF_Print_Form7::showPreview(owner, fixture.report);
        else screen.Preview(&screen, fixture.report);
        EXPECT_TRUE(seen.current);
        EXPECT_TRUE(seen.modal);
        EXPECT_TRUE(seen.executed);
        EXPECT_EQ(seen.pages, 5);
        EXPECT_EQ(seen.owner, owner);
        // An object marked for later deletion goes only when its deferred delete event is
        // delivered, which plain event processing may not do here. Sending these events now lets
        // the check see the global pointer turn null, and the next round starts without an old
        // window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(screens::F_Preview7.isNull());
    }
}

TEST(PreviewLayout, ToolbarAndPageFieldBeforeAnyReport) {
    TCF_Preview7 preview;
    // The window is never shown in this test, so its layout has to be applied by hand before
    // positions and sizes can be read.
    preview.layout()->setGeometry(preview.rect());
    EXPECT_EQ(preview.ToolBar1->height(), 55);
    EXPECT_EQ(preview.B_Imprime->geometry(), QRect(65, 0, 65, 50));
    EXPECT_EQ(preview.NumEdit1->geometry(), QRect(61, 19, 34, 24));
    // The page field starts on the first page, before anything is generated.
    EXPECT_EQ(preview.NumEdit1->Value(), 1);
    EXPECT_EQ(preview.NumEdit1->DisplayText(), QStringLiteral("1"));
    EXPECT_EQ(preview.Imprime1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

// "Paginação" and "Zoom" stay navy on the button-coloured toolbar.
TEST(PreviewLayout, GroupCaptionsAreNavy) {
    TCF_Preview7 preview;
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    const QColor navy(0, 0, 128);
    for (QLabel* label : {preview.Label2, preview.Label3}) {
        SCOPED_TRACE(label->text().toStdString());
        EXPECT_EQ(testsupport::effectiveTextColour(*label), navy);
        EXPECT_TRUE(testsupport::drawsNavy(*label));
    }
}

// Every zoom entry fits the closed list's text area and the open list.
TEST(PreviewLayout, TheZoomListShowsItsLongestEntryWhole) {
    TCF_Preview7 preview;
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QComboBox& zoom = *preview.AdrockComboBox1;
    QStyleOptionComboBox option;
    option.initFrom(&zoom);
    option.editable = false;
    // The style is asked for the part of the closed list that holds text, which leaves out the
    // arrow and the frame. The full width of the box would make a cut-off entry look as if it
    // fitted.
    const QRect textArea = zoom.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &zoom);
    int longest = 0;
    for (int i = 0; i < zoom.count(); ++i) longest = std::max(longest, zoom.fontMetrics().horizontalAdvance(zoom.itemText(i)));
    EXPECT_GE(textArea.width(), longest);
    // The groups right of the list make room for it.
    EXPECT_LE(zoom.parentWidget()->geometry().right(), preview.PanelFind->geometry().left());
    zoom.showPopup();
    QAbstractItemView* list = zoom.view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
    zoom.hidePopup();
}

// Under a Portuguese locale the engine's cancel window speaks Portuguese.
TEST(PrintProgressWindow, SpeaksPortugueseUnderAPortugueseLocale) {
    // Declared before the window, so the translations are in force when its texts are set and are
    // removed only after it is gone.
    const platform::ui::Translations translations(QLocale(QLocale::Portuguese, QLocale::Brazil));
    platform::reporting::PrintProgressDialog window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Imprimindo"));
    EXPECT_EQ(window.cancelButton()->text(), QStringLiteral("Cancelar"));
    // The number counts pages already done and the text names the one in progress, so 2 reads as
    // page 3, here and in the printing message below.
    window.showLayoutProgress(2);
    EXPECT_EQ(window.messageLabel()->text(), QStringLiteral("Calculando página 3"));
    window.continueWith(2, 164);
    EXPECT_EQ(window.messageLabel()->text(), QStringLiteral("Imprimindo página 3 de 164"));
    QTest::mouseClick(window.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(window.messageLabel()->text(), QStringLiteral("Cancelando"));
}

// The preview prints to an archive through the dialog's file output; the
// archive opens again in a preview window, without the report, page for page.
TEST(PreviewArchive, PrintsToAnArchiveThatAPreviewOpensAgainPageForPage) {
    Recorder recorder;
    NumberedReport fixture;
    QTemporaryDir dir;
    const QString raf = dir.filePath(QStringLiteral("ReportArchive.raf"));
    TCF_Preview7 preview;
    preview.ppViewer1->setReport(&fixture.report);
    // The window is not shown, and so nothing has started the generation; it is asked for directly
    // to have a document to print.
    preview.ppViewer1->generate();
    // The format is PDF but the file name ends in .raf, and what reaches the disk is an archive
    // that readArchive can read.
    preview.PrintDialog = [&](QPrinter& printer, int, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(raf);
        return true;
    };
    QTest::mouseClick(preview.B_Imprime, Qt::LeftButton);
    ASSERT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
    const auto archived = platform::reporting::readArchive(raf);
    // Compares the contents of the two documents, not their addresses, since the one from the file
    // is a separate object.
    EXPECT_TRUE(*archived == *preview.ppViewer1->document());

    TCF_Preview7 again;
    struct Seen {
        int pages = 0, lastPage = 0;
        bool reportless = false;
    } seen;
    QTimer::singleShot(0, [&] {
        if (QTest::qWaitForWindowActive(&again)) {
            QCoreApplication::processEvents();
            seen.pages = again.ppViewer1->pageCount();
            seen.reportless = again.ppViewer1->report() == nullptr;
            QTest::keyClick(again.NumEdit1, Qt::Key_End, Qt::ControlModifier);
            seen.lastPage = again.ppViewer1->absolutePageNo();
            QTest::keyClick(again.NumEdit1, Qt::Key_Escape);
        }
        // Closes the window if Escape did not or if it never became active; otherwise the modal
        // call below would not return.
        if (again.isVisible()) again.close();
    });
    // The archive is read a second time, so this window shows a document of its own, and the
    // comparison with the first reading is one of contents.
    again.ExecuteDocument(platform::reporting::readArchive(raf));
    EXPECT_TRUE(seen.reportless);
    EXPECT_EQ(seen.pages, 5);
    EXPECT_EQ(seen.lastPage, 5);
    EXPECT_TRUE(*again.ppViewer1->document() == *archived);
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join('\n').toStdString();
}

// An archive named with bytes that are not UTF-8, as a command line can
// name it: the system's name reaches the file, where Qt's would name another.
TEST(PreviewArchive, ShowsAnArchiveWhoseNameIsNotUtf8) {
    NumberedReport fixture;
    QTemporaryDir dir;
    // The byte ED followed by a "d" is not valid UTF-8. The literal is split because a hex escape
    // takes in every hex digit after it, and the "da" would become part of the number.
    const std::string name = QFile::encodeName(dir.path()).toStdString() +
                             "/sa\xed"
                             "da.raf";
    const auto document = fixture.report.generate();
    {
        // The inner block ends the output file's life before the archive is opened for viewing, so
        // it is not read while still being written.
        platform::files::OutputFile out(name);
        platform::reporting::writeArchive(*document, out);
    }
    int pages = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        if (screens::F_Preview7 && QTest::qWaitForWindowActive(screens::F_Preview7.data())) {
            pages = screens::F_Preview7->ppViewer1->pageCount();
            title = screens::F_Preview7->windowTitle();
            screens::F_Preview7->close();
        }
    });
    screens::showArchiveNamed(name);
    EXPECT_EQ(pages, document->pageCount());
    // Only the end of the title is compared, as the byte before it has no character of its own in
    // UTF-8 that the test could expect.
    EXPECT_TRUE(title.endsWith(QStringLiteral("da.raf"))) << title.toStdString();
    // Decoding the name to a QString loses the odd byte, so encoding it again gives the name of a
    // file that does not exist. This is why showArchiveNamed takes the raw bytes.
    EXPECT_THROW(platform::reporting::readArchive(QFile::decodeName(QByteArray::fromStdString(name))),
                 platform::reporting::OutputError)
        << "Qt's name for the file names another";
}

}  // namespace
