/*
 * Drives a preview window's find bar with simulated keys and clicks, and checks which matches it
 * finds, which one it shows and what is marked on the pages. The fixture builds a five-page report
 * whose row texts let the page of a match be worked out by hand, shows the window and waits for
 * the pages. A test then opens the bar, types a text and compares page number, count label,
 * highlights and scroll position, mostly through one shared check. Bar, viewer and page field sit
 * in the same window, so a step made in one is verified in the others.
 */
#include "src/screens/preview_find_bar.h"

#include <gtest/gtest.h>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <string>

#include "platform/reporting/data_pipeline.h"
#include "platform/reporting/report.h"
#include "src/screens/preview7.h"

using platform::data::Variant;
using platform::reporting::MemoryPipeline;
using platform::reporting::PageViewer;
using platform::reporting::Report;
using screens::PreviewFindBar;
using screens::TCF_Preview7;

namespace {

// Forty rows, eight to a portrait page (five pages): "caixa N" on even rows, "CAIXA N" on odd ones.
struct BoxesReport {
    // The report is given the address of these rows, so they are declared before it and destroyed
    // after it.
    MemoryPipeline rows;
    Report report;

    BoxesReport() {
        rows.setFields({"T"});
        // Row i lands on page (i - 1) / 8 + 1, with integer division: row 16 is on page 2, row 17
        // on page 3. The page lists expected further down follow from this.
        for (int i = 1; i <= 40; ++i)
            rows.appendRow({Variant((std::string(i % 2 ? "CAIXA " : "caixa ") + std::to_string(i)).c_str())});
        report.pageSetup().paperWidthMm = 210;
        report.pageSetup().paperHeightMm = 297;
        report.setPipeline(&rows);
        report.detail().setHeightMm(35);
        report.detail().addDataText(QStringLiteral("txtT"), QStringLiteral("T"), 10, 5, 60, 6);
    }
};

class FindBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        preview = std::make_unique<TCF_Preview7>();
        preview->ppViewer1->setReport(&fixture.report);
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(preview.get()));
        QCoreApplication::processEvents();
        // The page count is final only once generating has ended, so it is checked after this wait
        // of at most five seconds. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !viewer().isGenerating(); }, 5000));
        ASSERT_EQ(viewer().pageCount(), 5);
    }

    PageViewer& viewer() { return *preview->ppViewer1; }
    PreviewFindBar& bar() { return *preview->FindBar; }
    void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(target, Qt::Key(key), mods);
        QCoreApplication::processEvents();
    }
    // Ctrl+F goes to the page field, which shows that the shortcut works from outside the bar. The
    // text is then typed one key at a time, so the bar also meets each shorter beginning of it.
    void find(const QString& text) {
        press(preview->NumEdit1, Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(bar().isVisible());
        ASSERT_TRUE(bar().textBox->hasFocus());
        QTest::keyClicks(bar().textBox, text);
        QCoreApplication::processEvents();
    }
    // The page on show and the count, with the current match strongly marked and in view.
    void expectCurrent(int page, int current, int total) {
        EXPECT_EQ(viewer().absolutePageNo(), page);
        EXPECT_EQ(preview->NumEdit1->Value(), page);
        EXPECT_EQ(bar().countLabel->text(), QStringLiteral("%1 de %2").arg(current).arg(total));
        // The highlights cover the matches of all pages, not just the one on show. This check must
        // be fatal, because the index current - 1 below relies on the size.
        ASSERT_EQ(viewer().highlights().size(), size_t(total));
        int strong = 0;
        for (const auto& h : viewer().highlights()) strong += h.strong;
        EXPECT_EQ(strong, 1);
        const auto& mark = viewer().highlights()[size_t(current - 1)];
        EXPECT_TRUE(mark.strong);
        EXPECT_EQ(mark.page, page);
        // Turns the mark's millimetres on the page into pixels of the scrolled area, which begins
        // with the page gap. The mark is in view when both edges lie between the scroll value and
        // that value plus the client height.
        const double top = PageViewer::kPageGap + mark.boxMm.top() * viewer().pixelsPerMm();
        const double bottom = PageViewer::kPageGap + mark.boxMm.bottom() * viewer().pixelsPerMm();
        const int scrolled = viewer().verticalScrollBar()->value();
        EXPECT_GE(top, scrolled);
        EXPECT_LE(bottom, scrolled + viewer().clientHeight());
    }

    // Declared before the window so that it is destroyed after it: the viewer was given the
    // address of this report.
    BoxesReport fixture;
    std::unique_ptr<TCF_Preview7> preview;
};

struct FindCase {
    const char* name;
    const char* text;
    bool matchCase;
    std::vector<int> pages;  // the page of each match, in order
};

// googletest finds this overload through the argument's namespace and names a failing case by it
// instead of dumping its bytes.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindOnEveryPage : public FindBarTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindOnEveryPage, CountsEachMatchingElementAndShowsTheFirst) {
    const FindCase& c = GetParam();
    // Taken before the search and compared at the end: an unchanged count shows that the search
    // did not go back to the first row of the data.
    const int generated = fixture.rows.firstCount();
    bar().matchCase->setChecked(c.matchCase);
    find(QString::fromUtf8(c.text));
    std::vector<int> pages;
    for (const auto& m : bar().matches()) pages.push_back(m.page);
    EXPECT_EQ(pages, c.pages);
    if (c.pages.empty()) {
        EXPECT_EQ(bar().countLabel->text(), QStringLiteral("Nenhuma ocorrência"));
        EXPECT_TRUE(viewer().highlights().empty());
    } else {
        expectCurrent(c.pages.front(), 1, int(c.pages.size()));
    }
    EXPECT_EQ(fixture.rows.firstCount(), generated) << "finding must not run the report again";
}

// "caixa 3" fits row 3 on page 1, rows 30 to 32 on page 4 and 33 to 39 on page 5, eleven in all.
// With the case respected only the even rows 30, 32, 34, 36 and 38 remain.
INSTANTIATE_TEST_SUITE_P(Preview, FindOnEveryPage,
                         ::testing::Values(FindCase{"AnyCase", "caixa 3", false, {1, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5}},
                                           FindCase{"MatchCase", "caixa 3", true, {4, 4, 5, 5, 5}},
                                           FindCase{"OneElementOnTheLastPage", "CAIXA 39", true, {5}},
                                           FindCase{"NoMatch", "palete", false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FindBarTest, NextAndPreviousWrapAroundByKeysAndButtons) {
    find(QStringLiteral("caixa 1"));  // 1 and 10..19 : pages 1, 2 (10..16), 3 (17..19)
    const std::vector<int> pages{1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3};
    ASSERT_EQ(bar().matchCount(), int(pages.size()));
    expectCurrent(1, 1, 11);
    // Forward through all with Enter in the text box and F3 from the page field, then round to the first.
    for (int i = 2; i <= 11; ++i) {
        // Odd steps use Enter and even ones F3, so both keys are shown to advance the same
        // position by one.
        if (i % 2) press(bar().textBox, Qt::Key_Return);
        else press(preview->NumEdit1, Qt::Key_F3);
        expectCurrent(pages[size_t(i - 1)], i, 11);
    }
    bar().nextButton->click();
    expectCurrent(1, 1, 11);
    // Backward from the first wraps to the last.
    press(bar().textBox, Qt::Key_F3, Qt::ShiftModifier);
    expectCurrent(3, 11, 11);
    bar().previousButton->click();
    expectCurrent(3, 10, 11);
}

TEST_F(FindBarTest, TypingStartsFromThePageOnShowAndTheCaseChoiceSearchesAgain) {
    // Row 3 on page 1 is match 1, but the search begins at page 4, where row 30 is match 2 of 11.
    // With the case respected row 3 drops out, and the same row 30 becomes match 1 of 5.
    viewer().gotoPage(4);
    find(QStringLiteral("caixa 3"));
    expectCurrent(4, 2, 11);
    bar().matchCase->setChecked(true);
    QCoreApplication::processEvents();
    expectCurrent(4, 1, 5);
}

// A longer word that finds nothing goes back to where the typing started,
// not left on the page a shorter word's match turned to; the mark covers the
// text found, not the whole cell.
TEST_F(FindBarTest, AWordThatMissesGoesBackToWhereTheTypingStarted) {
    // Typing starts on page 2 and moves to page 5 for "caixa 39". The added "x" leaves no match,
    // so the viewer must return to page 2, not stay on 5.
    viewer().gotoPage(2);
    find(QStringLiteral("caixa 39"));
    expectCurrent(5, 1, 1);
    const auto& mark = viewer().highlights().front().boxMm;
    const QRectF cell = bar().matches().front().boxMm;
    EXPECT_LT(mark.width(), cell.width() / 2) << "the mark covers the text, not the cell";
    EXPECT_LE(mark.height(), cell.height());
    QTest::keyClicks(bar().textBox, QStringLiteral("x"));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar().countLabel->text(), QStringLiteral("Nenhuma ocorrência"));
    EXPECT_EQ(viewer().absolutePageNo(), 2);
}

TEST_F(FindBarTest, EscapeClosesTheBarFirstAndTheWindowSecond) {
    QSignalSpy closed(preview.get(), &TCF_Preview7::closed);
    // The first pass presses Escape in the text box, the second in the page field. Both must close
    // only the bar and hand the focus to the page field.
    for (bool fromPageField : {false, true}) {
        find(QStringLiteral("caixa"));
        ASSERT_FALSE(viewer().highlights().empty());
        QWidget* focus = fromPageField ? static_cast<QWidget*>(preview->NumEdit1) : bar().textBox;
        focus->setFocus();
        press(focus, Qt::Key_Escape);
        EXPECT_FALSE(bar().isVisible());
        EXPECT_TRUE(viewer().highlights().empty());
        EXPECT_TRUE(preview->isVisible());
        EXPECT_EQ(closed.count(), 0);
        EXPECT_TRUE(preview->NumEdit1->hasFocus());
        bar().textBox->clear();
    }
    // The bar is already closed here, so the same key now reaches the window itself.
    press(preview->NumEdit1, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(FindBarTest, TheExitItemOfTheMenuStillClosesTheWindowWithTheBarOpen) {
    find(QStringLiteral("caixa"));
    QSignalSpy closed(preview.get(), &TCF_Preview7::closed);
    preview->Sair1->trigger();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(FindBarTest, TheMagnifierOpensTheBarAndAnotherDocumentIsSearchedAfresh) {
    preview->B_Localizar->performClick();
    ASSERT_TRUE(bar().isVisible());
    QTest::keyClicks(bar().textBox, QStringLiteral("CAIXA 1"));
    bar().matchCase->setChecked(true);
    EXPECT_EQ(bar().matchCount(), 6);  // 1, 11, 13, 15, 17, 19
    fixture.rows.appendRow({Variant("CAIXA 100")});
    viewer().generate();
    EXPECT_TRUE(viewer().highlights().empty());
    // The new row and generate() have made the old matches stale. F3 must therefore search again
    // and stop at match 1 of 7, not step on to match 2 of the old list.
    press(bar().textBox, Qt::Key_F3);
    EXPECT_EQ(bar().matchCount(), 7);
    expectCurrent(1, 1, 7);
}

}  // namespace
