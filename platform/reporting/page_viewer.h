#pragma once
// The screen device: shows one page of a document at a time, renders only the
// part of the page on show (at the screen's device pixel ratio) and keeps it
// until the page or the zoom changes or the view scrolls past it.

#include "platform/reporting/page_model.h"
#include "platform/reporting/printer_device.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QRectF>

#include <chrono>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace platform::reporting {

class Report;
class IncrementalLayout;

class PageViewer : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget* parent = nullptr);
    ~PageViewer() override;

    // Attaches a report; generate() lays it out into the viewer.
    void setReport(Report* report) { report_ = report; }
    Report* report() const { return report_; }
    void generate();
    // Lays the attached report out in slices on the event loop instead: page
    // 1 shows as soon as it is laid out, the page count and the status follow
    // the pages laid out so far, and input is answered between slices. Going
    // to a page not laid out yet, and printing, lay out as far as they need.
    // A slice's error goes to the layout-error callback and ends the layout.
    void startGenerating();
    bool isGenerating() const { return layout_ != nullptr; }
    // Lays the rest out now.
    void finishGenerating();
    // Drops an unfinished layout: the pages laid out stay, no band runs again.
    void stopGenerating();
    void setOnLayoutError(std::function<void(std::exception_ptr)> cb) { onLayoutError_ = std::move(cb); }
    // What one slice may lay out: rows of the report's main data for at most
    // `time`, and at most `rows` of them (0: as many as the time allows). By
    // default 20 ms: long enough for a product or two, short enough that a
    // key waits no longer. A test bounds the rows, so that what it sees does
    // not depend on how fast the machine is.
    void setSliceBudget(std::chrono::milliseconds time, int rows = 0);
    // Slices laid out since the viewer was made.
    int slicesLaidOut() const { return slices_; }

    void setDocument(std::shared_ptr<const Document> doc);
    const std::shared_ptr<const Document>& document() const { return doc_; }
    // Shows a report archive written earlier (throws OutputError when unreadable).
    void openArchive(const QString& path);

    // Pages on show; while the report is laid out, those laid out so far.
    int pageCount() const;
    // The page on show, counted from the first page of the whole output (0: none).
    int absolutePageNo() const { return page_; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Numbers outside the document go to its first or last page.
    void gotoPage(int pageNo);

    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoomMode(ZoomMode mode);
    int zoomPercentage() const { return zoomPercentage_; }
    // Switches to percentage mode; 100 shows the page at its real size.
    void setZoomPercentage(int percent);
    // Screen pixels (device-independent) per millimetre of paper at the current zoom.
    double pixelsPerMm() const;
    // Free space around the page, in pixels.
    static constexpr int kPageGap = 30;

    // Boxes laid translucently over the pages (texts found); strong ones stand out.
    struct Highlight {
        int page = 0;
        QRectF boxMm;
        bool strong = false;
    };
    void setHighlights(std::vector<Highlight> highlights);
    const std::vector<Highlight>& highlights() const { return highlights_; }
    // Turns to the page and scrolls just enough to bring the box (millimetres on that page) into view.
    void showArea(int pageNo, const QRectF& boxMm);

    QString statusText() const { return status_; }
    void setOnPageChange(std::function<void()> cb) { onPageChange_ = std::move(cb); }
    void setOnStatusChange(std::function<void()> cb) { onStatusChange_ = std::move(cb); }

    // Prints what the viewer shows (laying the attached report out first when nothing is shown yet).
    bool print(const PrintDialogFn& dialog = {});

    // The scroll box as band-free code sees it: the whole height of the
    // scrolled content and the visible part of it.
    int verticalRange() const;
    int horizontalRange() const;
    int clientHeight() const;
    int clientWidth() const;
    // How many times a page has been rendered (pages are rendered lazily).
    int renderCount() const { return renders_; }
    // Device pixels of the part of the page on show that is kept rendered.
    QSize renderedSize() const { return cache_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSizePx() const;
    QPoint pageOrigin() const;
    void relayout();
    void setStatus(const QString& text);
    void showPage(int pageNo, bool force);
    void renderAround(const QRect& visible);
    void paintHighlights(QPainter& painter, QPoint origin, double scale) const;
    void layOutSlice();
    void layOutUntil(int pages);
    // Steps the layout while more() holds; drops it once complete or failed (rethrown).
    void layOutWhile(const std::function<bool()>& more);
    void pageStatus();

    Report* report_ = nullptr;
    std::unique_ptr<IncrementalLayout> layout_;
    std::function<void(std::exception_ptr)> onLayoutError_;
    std::chrono::milliseconds sliceTime_{20};
    int sliceRows_ = 0;
    int slices_ = 0;
    std::shared_ptr<const Document> doc_;
    int page_ = 0;
    ZoomMode zoomMode_ = ZoomMode::PageWidth;
    int zoomPercentage_ = 100;
    QString status_;
    std::function<void()> onPageChange_, onStatusChange_;
    QPixmap cache_;
    QRect cacheArea_;  // the part of the page (pixels from its top left) that cache_ holds
    int cachePage_ = 0;
    double cacheScale_ = 0;
    double cacheDpr_ = 0;
    int renders_ = 0;
    std::vector<Highlight> highlights_;
};

}  // namespace platform::reporting
