/*
 * Drives a real PageViewer window and checks what it shows: page number, status text, zoom, scroll
 * range, painted pixels and render count. A viewer gets its pages here from a finished document,
 * from an archive, or from a report that it lays out itself, either at once with generate() or in
 * slices with startGenerating(). Sliced layout advances while the event loop runs, so tests that
 * follow it to its end pump processEvents until isGenerating() turns false. RegisterReport
 * supplies the reports, and its headerPrints counter shows whether bands ran again.
 */
#include "register_fixture.h"

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace fixture;
using platform::reporting::PageViewer;

// A document of `pages` pages, each with one black box at the same place.
std::shared_ptr<Document> boxes(int pages) {
    auto doc = std::make_shared<Document>();
    for (int i = 0; i < pages; ++i) {
        Page page;
        page.widthMm = doc->widthMm;
        page.heightMm = doc->heightMm;
        page.fonts = doc->fonts;
        Primitive box;
        box.kind = Primitive::Rect;
        box.x = 50;
        box.y = 40;
        box.w = 20;
        box.h = 20;
        box.fill = qRgb(0, 0, 0);
        page.items.push_back(box);
        doc->pages.push_back(page);
    }
    return doc;
}

// The window is exposed before a test body runs, because client size and scroll ranges depend on a
// laid out window. The callbacks are set after that, so pageChanges and statuses start with what
// the test itself causes.
struct ViewerFixture : ::testing::Test {
    PageViewer viewer;
    int pageChanges = 0;
    std::vector<QString> statuses;
    void SetUp() override {
        viewer.resize(900, 600);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
        viewer.setOnPageChange([this] { ++pageChanges; });
        viewer.setOnStatusChange([this] { statuses.push_back(viewer.statusText()); });
    }
};

TEST_F(ViewerFixture, NavigationStaysWithinTheDocumentAndReportsEveryChange) {
    viewer.setDocument(boxes(5));
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.statusText(), "Page 1 of 5");
    // Out of range moves clamp: nextPage on page 5 stays on 5, gotoPage(0) lands on 1 and
    // gotoPage(99) on 5. Each step starts from the page the one before left, so their order
    // matters.
    struct Step {
        std::function<void()> action;
        int page;
    };
    const std::vector<Step> steps = {
        {[&] { viewer.nextPage(); }, 2},  {[&] { viewer.lastPage(); }, 5},   {[&] { viewer.nextPage(); }, 5},
        {[&] { viewer.priorPage(); }, 4}, {[&] { viewer.gotoPage(3); }, 3},  {[&] { viewer.gotoPage(0); }, 1},
        {[&] { viewer.priorPage(); }, 1}, {[&] { viewer.gotoPage(99); }, 5}, {[&] { viewer.firstPage(); }, 1},
    };
    int previous = 1;
    for (size_t i = 0; i < steps.size(); ++i) {
        const int changesBefore = pageChanges;
        steps[i].action();
        EXPECT_EQ(viewer.absolutePageNo(), steps[i].page) << "step " << i;
        // A move that ends on the same page must not fire the callback: the second nextPage goes
        // from 5 to 5 and adds 0.
        EXPECT_EQ(pageChanges - changesBefore, steps[i].page != previous ? 1 : 0) << "step " << i;
        EXPECT_EQ(viewer.statusText(), QString("Page %1 of 5").arg(steps[i].page)) << "step " << i;
        previous = steps[i].page;
    }
    EXPECT_EQ(statuses.back(), "Page 1 of 5");

    // A page scrolled to its bottom: the next page shows from its top.
    viewer.setZoomPercentage(150);
    QScrollBar* bar = viewer.verticalScrollBar();
    // At 96 dpi a 210 mm tall page at 150% is about 1190 pixels high, well over the 600 pixel
    // window, so there is a scroll range to test.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    viewer.nextPage();
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(ViewerFixture, ZoomModes) {
    viewer.setDocument(boxes(1));
    // Pixels per millimetre at 100%: 96 dpi / 25.4 gives about 3.78.
    const double actualSize = viewer.logicalDpiX() / 25.4;
    struct Case {
        std::function<void()> set;
        PageViewer::ZoomMode mode;
        std::function<void(double)> check;
    };
    const int gap = PageViewer::kPageGap;
    const std::vector<Case> cases = {
        {[&] { viewer.setZoomMode(PageViewer::ZoomMode::PageWidth); }, PageViewer::ZoomMode::PageWidth,
         [&](double s) { EXPECT_NEAR(297 * s + 2 * gap, viewer.clientWidth(), 1.0); }},
        {[&] { viewer.setZoomMode(PageViewer::ZoomMode::WholePage); }, PageViewer::ZoomMode::WholePage,
         [&](double s) {
             EXPECT_LE(297 * s + 2 * gap, viewer.clientWidth() + 1.0);
             EXPECT_LE(210 * s + 2 * gap, viewer.clientHeight() + 1.0);
             EXPECT_EQ(viewer.verticalScrollBar()->maximum(), 0);
         }},
        {[&] { viewer.setZoomPercentage(100); }, PageViewer::ZoomMode::Percentage,
         [&](double s) { EXPECT_DOUBLE_EQ(s, actualSize); }},
        {[&] { viewer.setZoomPercentage(50); }, PageViewer::ZoomMode::Percentage,
         [&](double s) { EXPECT_DOUBLE_EQ(s, actualSize / 2); }},
        {[&] { viewer.setZoomPercentage(150); }, PageViewer::ZoomMode::Percentage,
         [&](double s) {
             EXPECT_DOUBLE_EQ(s, actualSize * 1.5);
             // Scrolled to the bottom, the page's lower edge is in view.
             EXPECT_EQ(viewer.verticalScrollBar()->maximum(), viewer.verticalRange() - viewer.clientHeight());
         }},
    };
    // The cases share one viewer and run in order, so the percentage read after the loop is that
    // of the last case.
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(viewer.zoomMode(), c.mode);
        c.check(viewer.pixelsPerMm());
    }
    EXPECT_EQ(viewer.zoomPercentage(), 150);
}

TEST_F(ViewerFixture, PaintsThePageAtItsPositionAndRendersOnlyThePageOnShow) {
    viewer.setZoomPercentage(100);
    viewer.setDocument(boxes(3));
    const QImage shot = viewer.viewport()->grab().toImage();
    EXPECT_EQ(viewer.renderCount(), 1);
    const double s = viewer.pixelsPerMm();
    const int gap = PageViewer::kPageGap;
    // Maps page millimetres to the grabbed image, with the view scrolled to the top left corner.
    // At 96 dpi, x = 60 mm is 226 pixels after the gap. The image holds device pixels, so the
    // point is multiplied by the device pixel ratio.
    auto pixel = [&](double xMm, double yMm) {
        const QPoint p(int(gap + xMm * s), int(gap + yMm * s));
        return shot.pixelColor(p * shot.devicePixelRatio());
    };
    EXPECT_EQ(pixel(60, 50), QColor(Qt::black));                       // inside the box
    EXPECT_EQ(pixel(40, 50), viewer.palette().color(QPalette::Base));  // on the page beside it
    viewer.viewport()->grab();
    EXPECT_EQ(viewer.renderCount(), 1);  // nothing changed: the rendered page is reused
    viewer.nextPage();
    viewer.viewport()->grab();
    EXPECT_EQ(viewer.renderCount(), 2);
}

// A page 1 mm wide and 2 m tall, shown at page width, is over a million
// pixels tall: only the part in view is rendered, and it is the right part.
TEST_F(ViewerFixture, RendersOnlyWhatIsInViewWhateverThePageSize) {
    auto doc = boxes(1);
    doc->widthMm = doc->pages[0].widthMm = 1;
    doc->heightMm = doc->pages[0].heightMm = 2000;
    Primitive& box = doc->pages[0].items[0];
    box.x = 0;
    box.w = 1;
    // The box covers 1999.8 to 1999.9 mm, which leaves 0.1 mm of blank page under it. The samples
    // below lie 0.15, 0.05 and 0.3 mm above the edge: inside, under and over the box.
    box.y = 1999.8f;
    box.h = 0.1f;
    viewer.setZoomMode(PageViewer::ZoomMode::PageWidth);
    viewer.setDocument(doc);
    const double s = viewer.pixelsPerMm();
    ASSERT_GT(2000 * s, 1e6);
    viewer.verticalScrollBar()->setValue(viewer.verticalScrollBar()->maximum());
    const QImage shot = viewer.viewport()->grab().toImage();
    const double dpr = viewer.viewport()->devicePixelRatioF();
    // Twice the viewport in device pixels. A render of the full page height would break this bound
    // by far.
    const QSize bound = viewer.viewport()->size() * 2 * dpr;
    EXPECT_LE(viewer.renderedSize().width(), bound.width() + 2);
    EXPECT_LE(viewer.renderedSize().height(), bound.height() + 2);
    // Scrolled to the end, the page's lower edge stands just above the gap under it.
    const int bottom = viewer.clientHeight() - PageViewer::kPageGap;
    auto pixel = [&](double mmAboveTheEdge) {
        return shot.pixelColor(QPoint(viewer.clientWidth() / 2, bottom - int(mmAboveTheEdge * s)) * shot.devicePixelRatio());
    };
    EXPECT_EQ(pixel(0.15), QColor(Qt::black));
    EXPECT_EQ(pixel(0.05), viewer.palette().color(QPalette::Base));
    EXPECT_EQ(pixel(0.3), viewer.palette().color(QPalette::Base));
}

TEST_F(ViewerFixture, GeneratesTheAttachedReportAndReopensItsArchive) {
    RegisterReport f({{1, "P1", 1, 60}, {2, "P2", 1, 2}});
    int callerProgress = 0;
    // Set before the viewer gets the report: generate() has to show its own progress without
    // displacing this callback.
    f.report.setProgressCallback([&](int) { ++callerProgress; });
    viewer.setReport(&f.report);
    viewer.generate();
    const int pages = viewer.pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(callerProgress, pages);  // the caller's callback ran alongside the viewer's status
    EXPECT_TRUE(f.report.progressCallback());
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(pageChanges, 1);
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses.front(), "Calculating page 2");
    EXPECT_EQ(statuses.back(), QString("Page 1 of %1").arg(pages));

    QTemporaryDir dir;
    writeArchive(*viewer.document(), dir.filePath("ReportArchive.raf"));
    PageViewer other;
    other.openArchive(dir.filePath("ReportArchive.raf"));
    EXPECT_EQ(other.pageCount(), pages);
    EXPECT_TRUE(*other.document() == *viewer.document());
}

TEST_F(ViewerFixture, AFailedGenerationKeepsWhatWasShown) {
    viewer.setDocument(boxes(2));
    RegisterReport f({{1, "P1", 1, 3}});
    // The exception leaves generate() and reaches the caller, and the count of 2 checked
    // afterwards is that of the document set before.
    f.report.detail().beforePrint = [](Band&) { throw std::runtime_error("server error"); };
    viewer.setReport(&f.report);
    EXPECT_THROW(viewer.generate(), std::runtime_error);
    EXPECT_EQ(viewer.pageCount(), 2);
}

// Many products, each on pages of its own: enough rows that laying the
// whole report out takes many slices.
std::vector<Product> manyProducts(int count) {
    std::vector<Product> products;
    for (int i = 1; i <= count; ++i) products.push_back({i, "P" + std::to_string(i), 1, 40});
    return products;
}

TEST_F(ViewerFixture, LaysTheReportOutInSlicesAndEndsWithTheSamePages) {
    // Laid out in one go, this report is the reference. The sliced run needs a RegisterReport of
    // its own, since the pipelines and the headerPrints counter are part of the object.
    RegisterReport whole(manyProducts(300));
    const auto expected = whole.report.generate();

    RegisterReport f(manyProducts(300));
    // Ten rows a slice, with time enough for them on any machine.
    viewer.setSliceBudget(std::chrono::hours(1), 10);
    viewer.setReport(&f.report);
    viewer.startGenerating();
    ASSERT_TRUE(viewer.isGenerating()) << "300 products fit no single slice";
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    const int first = viewer.pageCount();
    EXPECT_GE(first, 1);
    EXPECT_LT(first, expected->pageCount());
    EXPECT_EQ(viewer.statusText(), QString("Page 1 of %1…").arg(first));

    // The count grows slice by slice between events, page 1 staying on show;
    // every product takes as many pages, so a slice adds ten products' pages
    // at most. Each slice that completes pages says so in the status line
    // (on Windows one call of processEvents may run every slice).
    const int perProduct = expected->pageCount() / 300;
    // perProduct comes from an integer division, so it means something only if the page total
    // divides evenly by the 300 products.
    ASSERT_EQ(perProduct * 300, expected->pageCount());
    const int slicesBefore = viewer.slicesLaidOut();
    std::vector<int> counts{first};
    // Replaces the fixture's callback, so it keeps filling statuses itself. counts starts with the
    // pages of the first slice, which keeps back() valid and gives the first difference its base.
    viewer.setOnStatusChange([&] {
        statuses.push_back(viewer.statusText());
        if (viewer.pageCount() != counts.back()) counts.push_back(viewer.pageCount());
    });
    while (viewer.isGenerating()) QCoreApplication::processEvents();
    const int slices = viewer.slicesLaidOut() - slicesBefore;
    // Each product starts a page, so the first slice's pages stand for at most that many products.
    // With first = 20, the other 280 need at least 28 slices of ten.
    EXPECT_GE(slices, (300 - first) / 10);
    EXPECT_GT(counts.size(), 2u);
    for (size_t i = 1; i < counts.size(); ++i) EXPECT_LE(counts[i] - counts[i - 1], 10 * perProduct) << "slice " << i;
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(viewer.absolutePageNo(), 1);
    EXPECT_EQ(viewer.statusText(), QString("Page 1 of %1").arg(expected->pageCount()));
    EXPECT_TRUE(*viewer.document() == *expected);
    EXPECT_EQ(f.headerPrints, whole.headerPrints) << "each band laid out once";
}

// Each action needs pages that the slices have not reached, so it has to carry the layout on
// before it returns. lastPage and print need the end of the report; gotoPage(200) needs 200 pages
// and leaves the rest to later slices, so generation is still on.
TEST_F(ViewerFixture, GoingFurtherThanTheLayoutWaitsForIt) {
    struct Case {
        const char* what;
        std::function<void(PageViewer&)> action;
        bool wholeReport;
    };
    const Case cases[] = {
        {"last page", [](PageViewer& v) { v.lastPage(); }, true},
        {"a page further on", [](PageViewer& v) { v.gotoPage(200); }, false},
        {"printing", [](PageViewer& v) { v.print([](QPrinter&, int, QWidget*) { return false; }); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegisterReport whole(manyProducts(300));
        const int total = whole.report.generate()->pageCount();
        RegisterReport f(manyProducts(300));
        viewer.setReport(&f.report);
        viewer.startGenerating();
        ASSERT_TRUE(viewer.isGenerating());
        c.action(viewer);
        EXPECT_EQ(viewer.isGenerating(), !c.wholeReport);
        EXPECT_GE(viewer.pageCount(), c.wholeReport ? total : 200);
        if (c.wholeReport) {
            EXPECT_EQ(f.headerPrints, whole.headerPrints) << "no second layout";
        }
        // The reports of this round are destroyed at the end of the loop body while the viewer
        // lives on, so slicing must end first.
        viewer.stopGenerating();
    }
}

TEST_F(ViewerFixture, StoppingEndsTheLayoutAndAFailedSliceIsReported) {
    RegisterReport f(manyProducts(300));
    viewer.setReport(&f.report);
    viewer.startGenerating();
    ASSERT_TRUE(viewer.isGenerating());
    viewer.stopGenerating();
    // Counters are taken right after the stop. Twenty rounds of events then give a slice still
    // queued the chance to run and change them.
    const int headers = f.headerPrints;
    const int pages = viewer.pageCount();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(f.headerPrints, headers) << "no band runs once stopped";
    EXPECT_EQ(viewer.pageCount(), pages);
    EXPECT_EQ(viewer.statusText(), QString("Page 1 of %1").arg(pages));

    RegisterReport failing(manyProducts(300));
    // Throws once more than 250 headers have printed, so that earlier slices succeed. In a slice
    // run by the event loop, no caller of startGenerating is left to catch the error, so it
    // arrives through the layout error callback as an exception_ptr.
    failing.report.detail().beforePrint = [&](Band&) {
        if (failing.headerPrints > 250) throw std::runtime_error("server error");
    };
    std::vector<std::string> errors;
    viewer.setOnLayoutError([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            errors.push_back(x.what());
        }
    });
    viewer.setReport(&failing.report);
    viewer.startGenerating();
    while (viewer.isGenerating()) QCoreApplication::processEvents();
    // Exactly one entry: the failure ends the layout, and the slice is not tried again.
    EXPECT_EQ(errors, std::vector<std::string>{"server error"});
    EXPECT_GE(viewer.pageCount(), 1) << "the pages laid out before the error stay";
}

}  // namespace
