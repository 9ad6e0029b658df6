/*
 * Shows a report document one page at a time in a scrolling widget, and lays the report out either
 * at once or in slices between events. While layout_ is set, doc_ is still growing and only
 * complete pages count. New documents come in through setDocument, and page changes go through
 * showPage, which first lays out as far as it needs. Scroll ranges, painting and showArea share
 * the scale from pixelsPerMm. Painting renders the part in view into a cached pixmap.
 */
#include "platform/reporting/page_viewer.h"

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_painter.h"
#include "platform/reporting/report.h"
#include "platform/reporting/units.h"

#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <limits>

namespace platform::reporting {

PageViewer::PageViewer(QWidget* parent) : QAbstractScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

PageViewer::~PageViewer() = default;

// The old document is set aside until the new one is ready. If generating throws, it is put back
// with its page, highlights and cache untouched, because setDocument has not run, and the caller
// gets the exception.
void PageViewer::generate() {
    if (!report_) return;
    stopGenerating();
    auto previous = std::move(doc_);
    doc_.reset();
    std::shared_ptr<Document> doc;
    try {
        doc = generateWatched(*report_, [this](int pages) { setStatus(tr("Calculating page %1").arg(pages + 1)); });
    } catch (...) {
        doc_ = std::move(previous);
        setStatus(QString());
        throw;
    }
    setDocument(std::move(doc));
}

void PageViewer::startGenerating() {
    if (!report_) return;
    stopGenerating();
    auto layout = std::make_unique<IncrementalLayout>(*report_);
    // Page 1 is laid out now, and nothing more, so it is there when the
    // caller returns; an error reaches the caller like generate()'s.
    bool done = false;
    while (!done && layout->completePages() == 0) done = layout->step();
    auto doc = layout->document();
    // layout_ is set before setDocument, which keeps a layout only if it belongs to the document
    // handed in; pageCount then goes by the complete pages from the start.
    if (!done) layout_ = std::move(layout);
    setDocument(std::move(doc));
    if (layout_) QTimer::singleShot(0, this, &PageViewer::layOutSlice);
}

void PageViewer::setSliceBudget(std::chrono::milliseconds time, int rows) {
    sliceTime_ = time;
    sliceRows_ = rows;
}

void PageViewer::layOutSlice() {
    if (!layout_) return;
    ++slices_;
    const int before = layout_->completePages();
    const auto deadline = std::chrono::steady_clock::now() + sliceTime_;
    int rows = 0;
    try {
        // The limits are checked before each step, so a step under way may overrun the time. With
        // sliceRows_ 3, rows++ lets 0, 1 and 2 through, which makes three steps; 0 means no row
        // limit.
        layOutWhile([&] { return (sliceRows_ == 0 || rows++ < sliceRows_) && std::chrono::steady_clock::now() < deadline; });
    } catch (...) {
        // No caller waits behind a timer, so the exception goes to the handler; layOutWhile has
        // already dropped the layout and no further slice is queued.
        if (onLayoutError_) onLayoutError_(std::current_exception());
        return;
    }
    if (layout_) QTimer::singleShot(0, this, &PageViewer::layOutSlice);
    if (!layout_ || layout_->completePages() != before) pageStatus();
}

void PageViewer::layOutUntil(int pages) {
    if (!layout_) return;
    layOutWhile([&] { return layout_->completePages() < pages; });
    pageStatus();
}

// Dropping layout_ is what marks the document as no longer growing, both at the end and on an
// error, where the pages laid out so far stay in doc_. The condition is asked before each step and
// may use layout_, which lives until the loop ends.
void PageViewer::layOutWhile(const std::function<bool()>& more) {
    try {
        bool done = false;
        while (!done && more()) done = layout_->step();
        if (done) layout_.reset();
    } catch (...) {
        layout_.reset();
        pageStatus();
        throw;
    }
}

void PageViewer::finishGenerating() { layOutUntil(std::numeric_limits<int>::max()); }

void PageViewer::stopGenerating() {
    if (!layout_) return;
    layout_.reset();
    pageStatus();
}

int PageViewer::pageCount() const {
    if (layout_) return layout_->completePages();
    return doc_ ? doc_->pageCount() : 0;
}

void PageViewer::pageStatus() {
    const int count = pageCount();
    if (count == 0) setStatus(QString());
    else if (layout_) setStatus(tr("Page %1 of %2…").arg(page_).arg(count));
    else setStatus(tr("Page %1 of %2").arg(page_).arg(count));
}

void PageViewer::setDocument(std::shared_ptr<const Document> doc) {
    if (layout_ && doc != layout_->document()) layout_.reset();
    doc_ = std::move(doc);
    highlights_.clear();
    cache_ = QPixmap();
    // Page numbers start at 1, so 0 matches no page in the cache check and, as page_, stands for
    // none shown.
    cachePage_ = 0;
    page_ = 0;
    relayout();
    // Forced because an empty document leaves page_ at 0, and listeners must still hear of the
    // change.
    showPage(1, true);
}

void PageViewer::openArchive(const QString& path) { setDocument(readArchive(path)); }

void PageViewer::firstPage() { showPage(1, false); }
void PageViewer::priorPage() { showPage(page_ - 1, false); }
void PageViewer::nextPage() { showPage(page_ + 1, false); }
void PageViewer::lastPage() {
    finishGenerating();
    showPage(pageCount(), false);
}
void PageViewer::gotoPage(int pageNo) { showPage(pageNo, false); }

void PageViewer::showPage(int pageNo, bool force) {
    layOutUntil(pageNo);
    const int count = pageCount();
    // With 3 pages, 9 becomes 3 and 0 becomes 1. An empty document is handled apart, since
    // std::clamp needs a lower bound that is not above the upper one.
    const int target = count == 0 ? 0 : std::clamp(pageNo, 1, count);
    if (target == page_ && !force) return;
    page_ = target;
    // A new page shows from its top; callers that want its bottom scroll after the change.
    verticalScrollBar()->setValue(0);
    viewport()->update();
    pageStatus();
    if (onPageChange_) onPageChange_();
}

void PageViewer::setHighlights(std::vector<Highlight> highlights) {
    highlights_ = std::move(highlights);
    viewport()->update();
}

namespace {

// The scroll position that shows [start, start + length) in a window of `visible`, moving as little as possible.
int scrolledInto(int current, int visible, int start, int length) {
    // In a window of 400 at position 100, an area from 450 to 550 gives 550 - 400 = 150, and one
    // starting at 40 gives 40. An area longer than the window shows from its start.
    if (start < current || length > visible) return start;
    if (start + length > current + visible) return start + length - visible;
    return current;
}

}  // namespace

void PageViewer::showArea(int pageNo, const QRectF& boxMm) {
    // The page change comes first: it may lay out more pages, and it sets the vertical scroll
    // position to 0.
    gotoPage(pageNo);
    const double s = pixelsPerMm();
    const QRect box = QRectF(boxMm.topLeft() * s, boxMm.size() * s).toAlignedRect().translated(kPageGap, kPageGap);
    const int margin = kPageGap / 2;
    QScrollBar* v = verticalScrollBar();
    v->setValue(scrolledInto(v->value(), viewport()->height(), box.top() - margin, box.height() + 2 * margin));
    QScrollBar* h = horizontalScrollBar();
    if (h->maximum() > 0)
        h->setValue(scrolledInto(h->value(), viewport()->width(), box.left() - margin, box.width() + 2 * margin));
}

void PageViewer::setStatus(const QString& text) {
    if (text == status_) return;
    status_ = text;
    if (onStatusChange_) onStatusChange_();
}

void PageViewer::setZoomMode(ZoomMode mode) {
    zoomMode_ = mode;
    relayout();
}

void PageViewer::setZoomPercentage(int percent) {
    zoomPercentage_ = std::max(1, percent);
    zoomMode_ = ZoomMode::Percentage;
    relayout();
}

double PageViewer::pixelsPerMm() const {
    const double w = doc_ ? doc_->widthMm : 297.0;
    const double h = doc_ ? doc_->heightMm : 210.0;
    const double availW = std::max(1, viewport()->width() - 2 * kPageGap);
    const double availH = std::max(1, viewport()->height() - 2 * kPageGap);
    switch (zoomMode_) {
        case ZoomMode::PageWidth: return availW / w;
        case ZoomMode::WholePage: return std::min(availW / w, availH / h);
        case ZoomMode::Percentage: break;
    }
    // At 100 percent and 96 dpi this is 96 / 25.4, about 3.78 pixels per millimetre, so a 297 mm
    // page is 1123 pixels wide.
    return zoomPercentage_ / 100.0 * logicalDpiX() / kMmPerInch;
}

QSize PageViewer::pageSizePx() const {
    if (!doc_) return {};
    const double s = pixelsPerMm();
    return QSize(int(std::lround(doc_->widthMm * s)), int(std::lround(doc_->heightMm * s)));
}

int PageViewer::horizontalRange() const { return pageSizePx().width() + 2 * kPageGap; }
int PageViewer::verticalRange() const { return pageSizePx().height() + 2 * kPageGap; }
int PageViewer::clientHeight() const { return viewport()->height(); }
int PageViewer::clientWidth() const { return viewport()->width(); }

void PageViewer::relayout() {
    // Page-width mode must not flip the vertical bar on and off as the width changes.
    const QSize page = pageSizePx();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A range of 0 hides the bar. In page-width mode the page and its gaps fill the viewport's
    // width, so the horizontal bar has nothing to scroll.
    h->setRange(0, std::max(0, page.width() + 2 * kPageGap - viewport()->width()));
    h->setPageStep(viewport()->width());
    v->setRange(0, std::max(0, page.height() + 2 * kPageGap - viewport()->height()));
    v->setPageStep(viewport()->height());
    viewport()->update();
}

QPoint PageViewer::pageOrigin() const {
    const QSize page = pageSizePx();
    const int contentW = page.width() + 2 * kPageGap;
    // A page that fits with its gaps is centred: 600 pixels in a view of 1000 start at 200. A
    // wider one follows the scroll bar.
    const int x =
        contentW < viewport()->width() ? (viewport()->width() - page.width()) / 2 : kPageGap - horizontalScrollBar()->value();
    const int y = kPageGap - verticalScrollBar()->value();
    return {x, y};
}

void PageViewer::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void PageViewer::scrollContentsBy(int, int) { viewport()->update(); }

void PageViewer::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!doc_ || page_ < 1 || page_ > pageCount()) return;
    const QSize size = pageSizePx();
    if (size.isEmpty()) return;
    const QPoint origin = pageOrigin();
    const QRect visible = QRect(QPoint(), size).intersected(viewport()->rect().translated(-origin));
    painter.fillRect(QRect(origin + QPoint(3, 3), size), palette().color(QPalette::Shadow));
    if (visible.isEmpty()) return;
    renderAround(visible);
    painter.drawPixmap(origin + cacheArea_.topLeft(), cache_);
    // Highlights are painted over the cached page, so changing them needs no new render.
    paintHighlights(painter, origin, pixelsPerMm());
}

// Only the part of the page in view is rendered, with half a view around it
// for scrolling: whatever the page size and the zoom, the pixmap is never
// larger than about four views.
void PageViewer::renderAround(const QRect& visible) {
    const double scale = pixelsPerMm();
    const double dpr = viewport()->devicePixelRatioF();
    if (!cache_.isNull() && cachePage_ == page_ && cacheScale_ == scale && cacheDpr_ == dpr && cacheArea_.contains(visible))
        return;
    // A view of 800 by 600 gets 400 more on the left and right and 300 above and below, so 1600 by
    // 1200 before it is cut to the page.
    const int dx = visible.width() / 2, dy = visible.height() / 2;
    const QRect area = visible.adjusted(-dx, -dy, dx, dy).intersected(QRect(QPoint(), pageSizePx()));
    QPixmap pixmap(QSize(int(std::ceil(area.width() * dpr)), int(std::ceil(area.height() * dpr))));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(palette().color(QPalette::Base));
    QPainter pagePainter(&pixmap);
    // The negative origin puts the area's top left corner at the pixmap's. The index relies on
    // paintEvent's check of page_.
    paintPage(pagePainter, doc_->pages[size_t(page_ - 1)], scale, -area.topLeft());
    pagePainter.end();
    cache_ = pixmap;
    cacheArea_ = area;
    cachePage_ = page_;
    cacheScale_ = scale;
    cacheDpr_ = dpr;
    ++renders_;
}

void PageViewer::paintHighlights(QPainter& painter, QPoint origin, double scale) const {
    for (const Highlight& h : highlights_) {
        if (h.page != page_) continue;
        const QRectF box(origin + h.boxMm.topLeft() * scale, h.boxMm.size() * scale);
        painter.fillRect(box, h.strong ? QColor(255, 140, 0, 140) : QColor(255, 225, 0, 90));
        if (h.strong) {
            painter.setPen(QPen(QColor(220, 90, 0), 1.5));
            painter.drawRect(box);
        }
    }
}

bool PageViewer::print(const PrintDialogFn& dialog) {
    finishGenerating();  // the whole report, laid out once
    if (!doc_ && report_) generate();
    if (!doc_) return false;
    setStatus(tr("Printing"));
    // A document can be open with no report set, as from an archive; the file name is then empty.
    const bool printed = printDocumentWithDialog(*doc_, this, dialog, report_ ? report_->pageSetup().fileName : QString());
    pageStatus();
    return printed;
}

}  // namespace platform::reporting
