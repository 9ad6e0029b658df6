// Pagination: bands are measured, then placed; a band that does not fit
// moves to a new page, which prints the page footer, the page header and the
// headers of the open groups again. An inline sub-report splits across pages
// and resumes at the row after the last one placed, by index, so a handler
// that reopens its query on the reprinted header neither repeats nor loses rows.

#include "platform/reporting/report.h"
#include "platform/reporting/text_measure.h"

#include <cmath>
#include <optional>

namespace platform::reporting {

namespace {

constexpr double kEpsilonMm = 1e-6;

struct Cancelled {};

QRgb rgba(const QColor& c) { return c.rgba(); }

// Stands in for a report without data source: its bands print once.
class SingleRowPipeline : public DataPipeline {
public:
    void first() override { pos_ = 0; }
    void next() override { pos_ = 1; }
    bool eof() const override { return pos_ > 0; }
    data::Variant fieldValue(std::string_view name) const override {
        throw std::out_of_range("Field '" + std::string(name) + "' not found: the report has no data pipeline");
    }

private:
    int pos_ = 0;
};

}  // namespace

class Generator {
    // A text of a placed row reaching below it, until the next placement settles it.
    struct Overflow {
        size_t page = 0;
        size_t item = 0;  // the text's primitive on that page (in the scratch buffer until committed)
        const Band* band = nullptr;
        const TextElement* element = nullptr;
    };

public:
    explicit Generator(Report& r) : r_(r), doc_(std::make_shared<Document>()), measure_(doc_->fonts) {
        const PageSetup& s = r_.pageSetup();
        doc_->widthMm = float(s.paperWidthMm);
        doc_->heightMm = float(s.paperHeightMm);
    }

    std::shared_ptr<Document> run() {
        while (!step()) {
        }
        return doc_;
    }

    // Lays out the next row of the main pipeline (the first call also opens
    // it, the call after the last row closes the report); true once the
    // report is complete or cancelled. Exceptions from pipelines and
    // handlers propagate, and the layout cannot go on after one.
    bool step() {
        if (finished_) return true;
        if (failed_) throw std::logic_error("The report's layout stopped at an error and cannot go on");
        try {
            failed_ = true;
            if (!started_) start();
            else if (main_->eof()) finish();
            else layOutRow();
            failed_ = false;
        } catch (const Cancelled&) {
            failed_ = false;
            doc_->cancelled = true;
            finished_ = true;
        }
        return finished_;
    }

    bool finished() const { return finished_; }
    const std::shared_ptr<Document>& document() const { return doc_; }
    // Pages laid out to the end, footer included; the last page of an
    // unfinished layout may still grow.
    int completePages() const { return finished_ ? doc_->pageCount() : completePages_; }

private:
    // ---- main loop ----

    void start() {
        started_ = true;
        r_.cancel_.store(false);
        r_.pageNo_ = 0;
        resetFieldCaches();
        main_ = r_.pipeline() ? r_.pipeline() : &single_;
        const size_t n = r_.groups().size();
        open_.assign(n, false);
        breakValues_.assign(n, data::Variant());
        main_->first();
        if (main_->eof()) {
            // No data: one blank page.
            newPageObject();
            finished_ = true;
            return;
        }
        startPage();
        layOutRow();
    }

    void layOutRow() {
        DataPipeline& main = *main_;
        const auto& groups = r_.groups();
        const size_t n = groups.size();
        const bool firstRow = pos_ == 0;
        size_t level = firstRow ? 0 : n;
        if (!firstRow)
            for (size_t i = 0; i < n; ++i)
                if (!(main.fieldValue(breakField(i)) == breakValues_[i])) {
                    level = i;
                    break;
                }
        if (level < n) {
            if (!firstRow) {
                bool newPage = false;
                for (size_t i = level; i < n; ++i) newPage = newPage || groups[i]->startsNewPage();
                // Footers, and the page footer of a page that ends here, show the group's last row.
                main.seek(pos_ - 1);
                closeGroups(level);
                if (newPage) endPage();
                main.seek(pos_);
                if (newPage) startPage();
            }
            for (size_t i = level; i < n; ++i) {
                breakValues_[i] = main.fieldValue(breakField(i));
                open_[i] = true;
                printBand(groups[i]->header(), true);
            }
        }
        printDetail(r_.detail());
        main.next();
        ++pos_;
    }

    void finish() {
        main_->seek(pos_ - 1);
        closeGroups(0);
        endPage();
        finished_ = true;
    }

    std::string breakField(size_t i) const { return r_.groups()[i]->breakField().toStdString(); }

    void closeGroups(size_t level) {
        const auto& groups = r_.groups();
        for (size_t i = groups.size(); i-- > level;) {
            if (!open_[i]) continue;
            // Still open while its footer prints: a footer pushed to a new page gets the header above it.
            printBand(groups[i]->footer(), true);
            open_[i] = false;
        }
    }

    // ---- pages ----

    void newPageObject() {
        doc_->pages.emplace_back();
        page_ = &doc_->pages.back();
        page_->widthMm = doc_->widthMm;
        page_->heightMm = doc_->heightMm;
        page_->fonts = doc_->fonts;
    }

    void startPage() {
        if (r_.cancel_.load()) throw Cancelled{};
        newPageObject();
        ++r_.pageNo_;
        const PageSetup& s = r_.pageSetup();
        y_ = s.marginTopMm;
        bodyTop_ = y_;
        Band& footer = r_.pageFooter();
        bodyBottom_ = s.paperHeightMm - s.marginBottomMm - (footer.isVisible() ? footer.heightMm() : 0.0);
        printBand(r_.pageHeader(), false);
        reprintOpenGroupHeaders();
        bodyTop_ = y_;
    }

    void reprintOpenGroupHeaders() {
        struct Reprinting {
            bool& flag;
            explicit Reprinting(bool& f) : flag(f) { flag = true; }
            ~Reprinting() { flag = false; }
        } reprinting(r_.reprintingHeaders_);
        const auto& groups = r_.groups();
        for (size_t i = 0; i < groups.size(); ++i)
            if (open_[i] && groups[i]->reprintsHeader()) printBand(groups[i]->header(), false);
    }

    void endPage() {
        const PageSetup& s = r_.pageSetup();
        Band& footer = r_.pageFooter();
        const double top = s.paperHeightMm - s.marginBottomMm - footer.heightMm();
        if (footer.beforePrint) footer.beforePrint(footer);
        if (footer.isVisible()) {
            prepare(footer, 0);
            commit(top);
        }
        if (footer.afterPrint) footer.afterPrint(footer);
        // Nothing more goes on this page: a text reaching below its row stays in its row.
        settleOverflow(nullptr);
        completePages_ = doc_->pageCount();
        if (r_.progress_) r_.progress_(doc_->pageCount());
    }

    void breakPage() {
        endPage();
        startPage();
    }

    bool pageHasBody() const { return y_ > bodyTop_ + kEpsilonMm; }
    bool fits(double height) const { return y_ + height <= bodyBottom_ + kEpsilonMm; }

    // ---- bands ----

    void printBand(Band& band, bool mayBreak) {
        if (!band.grows() && mayBreak && band.isVisible() && !fits(band.heightMm()) && pageHasBody()) breakPage();
        if (band.beforePrint) band.beforePrint(band);
        if (!band.isVisible()) return;
        double h = prepare(band, 0);
        if (band.grows() && mayBreak && !fits(h) && pageHasBody()) {
            breakPage();
            if (band.beforePrint) band.beforePrint(band);
            if (!band.isVisible()) return;
            h = prepare(band, 0);
        }
        commit(y_);
        y_ += h;
        if (band.afterPrint) band.afterPrint(band);
    }

    void printDetail(Band& band) {
        SubReport* sub = nullptr;
        for (const auto& e : band.elements())
            if (e->kind() == Element::Kind::SubReport && e->isVisible()) {
                sub = static_cast<SubReport*>(e.get());
                break;
            }
        if (!sub) {
            printBand(band, true);
            return;
        }
        if (band.beforePrint) band.beforePrint(band);
        if (!band.isVisible()) return;
        Band& row = sub->report().detail();
        // The band starts where at least its own height and a first row fit.
        const double need = std::max(band.heightMm(), sub->topMm() + row.heightMm());
        double staticHeight = prepare(band, 0);
        if (!fits(std::max(need, staticHeight)) && pageHasBody()) {
            breakPage();
            if (band.beforePrint) band.beforePrint(band);
            if (!band.isVisible()) return;
            staticHeight = prepare(band, 0);
        }
        const double bandTop = y_;
        const int startPageCount = doc_->pageCount();
        commit(bandTop);
        double cy = bandTop + sub->topMm();
        listSubReport(sub->report(), sub->leftMm(), cy);
        y_ = doc_->pageCount() == startPageCount ? std::max(bandTop + staticHeight, cy) : cy;
        if (band.afterPrint) band.afterPrint(band);
    }

    void listSubReport(ChildReport& child, double xOffset, double& cy) {
        DataPipeline* p = child.pipeline();
        if (!p) return;
        Band& row = child.detail();
        p->first();
        int64_t placed = 0;  // rows of this listing consumed so far
        auto breakInList = [&] {
            y_ = cy;
            breakPage();
            cy = y_;
            // The reprinted group header may have reopened the query: go back to our row.
            p->seek(placed);
        };
        while (!p->eof()) {
            y_ = cy;
            if (!row.grows() && row.isVisible() && !fits(row.heightMm()) && pageHasBody()) {
                breakInList();
                if (p->eof()) break;
            }
            if (row.beforePrint) row.beforePrint(row);
            if (row.isVisible()) {
                double h = prepare(row, xOffset);
                if (row.grows() && !fits(h) && pageHasBody()) {
                    breakInList();
                    if (p->eof()) break;
                    if (row.beforePrint) row.beforePrint(row);
                    h = row.isVisible() ? prepare(row, xOffset) : 0.0;
                }
                if (row.isVisible()) {
                    commit(cy);
                    cy += h;
                    if (row.afterPrint) row.afterPrint(row);
                }
            }
            p->next();
            ++placed;
        }
        y_ = cy;
    }

    // Builds the band's primitives relative to its top into the scratch
    // buffers and returns the band's height.
    double prepare(Band& band, double xOffset) {
        items_.clear();
        lines_.clear();
        preparedBand_ = &band;
        overflowing_.reset();
        const PageSetup& s = r_.pageSetup();
        const double left = s.marginLeftMm + xOffset;
        double height = band.heightMm();
        for (const auto& ep : band.elements()) {
            Element& e = *ep;
            if (!e.isVisible()) continue;
            switch (e.kind()) {
                case Element::Kind::Label:
                case Element::Kind::DataText:
                case Element::Kind::SystemVariable: {
                    auto& t = static_cast<TextElement&>(e);
                    const uint16_t font = fontOf(t);
                    const uint32_t first = uint32_t(lines_.size());
                    measure_.breakLines(font, t.text(), float(t.widthMm()), t.wordWrap(), lines_);
                    const uint32_t count = uint32_t(lines_.size()) - first;
                    double h = t.heightMm();
                    if (t.stretches()) {
                        h = std::max(h, count * double(measure_.font(font).lineSpacingMm));
                        if (band.grows()) height = std::max(height, t.topMm() + h);
                    }
                    if (!t.isTransparent()) {
                        Primitive bg;
                        bg.kind = Primitive::Rect;
                        bg.x = float(left + t.leftMm());
                        bg.y = float(t.topMm());
                        bg.w = float(t.widthMm());
                        bg.h = float(h);
                        bg.penPt = 0;
                        bg.fill = rgba(t.backgroundColor());
                        items_.push_back(bg);
                    }
                    Primitive p;
                    p.kind = Primitive::Text;
                    p.align = t.alignment();
                    p.font = font;
                    p.x = float(left + t.leftMm());
                    p.y = float(t.topMm());
                    p.w = float(t.widthMm());
                    p.h = float(h);
                    p.color = rgba(t.textColor());
                    p.firstLine = first;
                    p.lineCount = count;
                    const double widest = widestLine(first, count);
                    if (widest > t.widthMm() + kEpsilonMm && t.overflowBoundsMm()) {
                        const auto [boxLeft, boxWidth] = spreadBox(t, *t.overflowBoundsMm());
                        p.x = float(left + boxLeft);
                        p.w = float(boxWidth);
                    }
                    if ((t.holdsFigure() || t.printsWhole()) && widest > p.w + kEpsilonMm) shrinkToFit(t, p);
                    else if (t.clipsToBox() && widest > p.w + kEpsilonMm) p.flags |= Primitive::Clip;
                    const double linesBottom = t.topMm() + count * double(measure_.font(font).lineSpacingMm);
                    if (t.runsIntoNextRow() && !overflowing_ && linesBottom > band.heightMm() + kEpsilonMm)
                        overflowing_ = Overflow{0, items_.size(), &band, &t};
                    items_.push_back(p);
                    break;
                }
                case Element::Kind::Shape: {
                    auto& sh = static_cast<Shape&>(e);
                    Primitive p;
                    p.kind = Primitive::Rect;
                    p.x = float(left + sh.leftMm());
                    p.y = float(sh.topMm());
                    p.w = float(sh.widthMm());
                    p.h = float(sh.heightMm());
                    p.penPt = float(sh.penWidthPt());
                    p.color = rgba(sh.outlineColor());
                    p.fill = rgba(sh.fillColor());
                    items_.push_back(p);
                    break;
                }
                case Element::Kind::Line: {
                    auto& l = static_cast<Line&>(e);
                    const double x = l.followsBandWidth() ? 0.0 : l.leftMm();
                    const double w = l.followsBandWidth() ? band.widthMm() : l.widthMm();
                    Primitive p;
                    p.kind = Primitive::Line;
                    p.penPt = float(l.weightPt());
                    p.color = rgba(l.color());
                    double x1 = left + x, y1 = l.topMm(), dx = 0, dy = 0;
                    switch (l.position()) {
                        case Line::Position::Top: dx = w; break;
                        case Line::Position::Bottom:
                            y1 += l.heightMm();
                            dx = w;
                            break;
                        case Line::Position::Left: dy = l.heightMm(); break;
                        case Line::Position::Right:
                            x1 += w;
                            dy = l.heightMm();
                            break;
                    }
                    p.x = float(x1);
                    p.y = float(y1);
                    p.w = float(dx);
                    p.h = float(dy);
                    items_.push_back(p);
                    break;
                }
                case Element::Kind::SubReport: break;  // listed by printDetail
            }
        }
        return height;
    }

    void commit(double top) {
        settleOverflow(preparedBand_);
        if (overflowing_) {
            overflowing_->page = doc_->pages.size() - 1;
            overflowing_->item += page_->items.size();
            pending_ = overflowing_;
            overflowing_.reset();
        }
        const uint32_t lineBase = uint32_t(page_->lines.size());
        for (Primitive p : items_) {
            p.y = float(p.y + top);
            if (p.kind == Primitive::Text) p.firstLine += lineBase;
            page_->items.push_back(p);
        }
        for (auto& l : lines_) page_->lines.push_back(std::move(l));
        items_.clear();
        lines_.clear();
    }

    // The text reaching below its row waits for what comes next on the page.
    // It may stay as it is only when `next`, about to be placed, is the next
    // row of the same band with that text hidden.
    void settleOverflow(const Band* next) {
        if (!pending_) return;
        const bool cellLeftEmpty =
            next == pending_->band && pending_->page == doc_->pages.size() - 1 && !pending_->element->isVisible();
        if (!cellLeftEmpty) fitIntoRow(*pending_);
        pending_.reset();
    }

    // The text's lines joined on one line in its box, at its size when that
    // fits, else at the largest quarter point size that does (not below
    // kSmallestFigurePt, where it is cut at the box's sides).
    void fitIntoRow(const Overflow& o) {
        Page& page = doc_->pages[o.page];
        Primitive& p = page.items[o.item];
        QString joined;
        for (uint32_t i = p.firstLine; i < p.firstLine + p.lineCount; ++i) joined += page.lines[i].text + QLatin1Char(' ');
        joined = joined.simplified();
        const DocumentFont original = measure_.font(p.font);
        FontSpec spec = original.spec;
        uint16_t font = p.font;
        float width = measure_.widthMm(font, joined);
        if (width > p.w + kEpsilonMm) {
            for (float size = std::floor(float(spec.sizePt * p.w / width) * 4) / 4; size >= TextElement::kSmallestFigurePt;
                 size -= 0.25f) {
                spec.sizePt = size;
                font = fontOf(spec);
                width = measure_.widthMm(font, joined);
                if (width <= p.w + kEpsilonMm) break;
            }
            if (width > p.w + kEpsilonMm) p.flags |= Primitive::Clip;
        }
        const uint32_t first = p.firstLine, dropped = p.lineCount - 1;
        page.lines[first] = TextLine{joined, width};
        page.lines.erase(page.lines.begin() + first + 1, page.lines.begin() + first + 1 + dropped);
        for (Primitive& other : page.items)
            if (other.kind == Primitive::Text && other.firstLine > first) other.firstLine -= dropped;
        p.lineCount = 1;
        // On the same baseline.
        p.y += original.ascentMm - measure_.font(font).ascentMm;
        p.font = font;
    }

    // A figure or a whole text wider than its box: its lines again in the
    // largest quarter point size that fits, on the same baseline. Below the
    // smallest size a figure turns into a row of '#', and a whole text breaks
    // between characters at its smallest size.
    void shrinkToFit(const TextElement& t, Primitive& p) {
        const QString text = t.text();
        const DocumentFont original = measure_.font(p.font);
        const float smallest = t.printsWhole() ? TextElement::kSmallestWholeTextPt : TextElement::kSmallestFigurePt;
        FontSpec spec = t.font();
        auto useFont = [&](uint16_t font) {
            p.font = font;
            p.y += original.ascentMm - measure_.font(font).ascentMm;
        };
        const double widest = widestLine(p.firstLine, p.lineCount);
        for (float size = std::floor(float(spec.sizePt * p.w / widest) * 4) / 4; size >= smallest; size -= 0.25f) {
            spec.sizePt = size;
            const uint16_t font = fontOf(spec);
            relayLines(p, font, text);
            if (widestLine(p.firstLine, p.lineCount) <= p.w + kEpsilonMm) return useFont(font);
        }
        if (t.printsWhole()) {
            spec.sizePt = smallest;
            const uint16_t font = fontOf(spec);
            relayLines(p, font, text, true);
            return useFont(font);
        }
        const float hashWidth = measure_.widthMm(p.font, QStringLiteral("#"));
        relayLines(p, p.font, QString(std::max(1, int(std::floor((p.w + kEpsilonMm) / hashWidth))), QLatin1Char('#')));
    }

    void relayLines(Primitive& p, uint16_t font, const QString& text, bool wrap = false) {
        lines_.resize(p.firstLine);
        measure_.breakLines(font, text, p.w, wrap, lines_);
        p.lineCount = uint32_t(lines_.size()) - p.firstLine;
    }

    double widestLine(uint32_t first, uint32_t count) const {
        double widest = 0;
        for (uint32_t i = first; i < first + count; ++i) widest = std::max(widest, double(lines_[i].widthMm));
        return widest;
    }

    // The text's box stretched into its bounds as far as its alignment lets
    // it grow: rightwards, leftwards, or evenly about its centre.
    static std::pair<double, double> spreadBox(const TextElement& t, std::pair<double, double> bounds) {
        const double boundsLeft = std::min(bounds.first, t.leftMm());
        const double boundsRight = std::max(bounds.first + bounds.second, t.leftMm() + t.widthMm());
        switch (t.alignment()) {
            case Align::Left: return {t.leftMm(), boundsRight - t.leftMm()};
            case Align::Right: return {boundsLeft, t.leftMm() + t.widthMm() - boundsLeft};
            case Align::Centre: break;
        }
        const double centre = t.leftMm() + t.widthMm() / 2;
        const double half = std::min(centre - boundsLeft, boundsRight - centre);
        return {centre - half, 2 * half};
    }

    uint16_t fontOf(const TextElement& t) { return fontOf(t.font()); }
    uint16_t fontOf(const FontSpec& font) {
        // A handful of fonts serve a whole report; look the last ones up first.
        for (const auto& [spec, index] : fontCache_)
            if (spec == font) return index;
        const uint16_t index = measure_.fontIndex(font);
        fontCache_.emplace_back(font, index);
        return index;
    }

    void resetFieldCaches() {
        // Column numbers are looked up again in every run: the data may have been reopened.
        auto reset = [](Band& b, auto& self) -> void {
            for (const auto& e : b.elements()) {
                if (e->kind() == Element::Kind::DataText) static_cast<DataText&>(*e).indexFor_ = nullptr;
                if (e->kind() == Element::Kind::SubReport) self(static_cast<SubReport&>(*e).report().detail(), self);
            }
        };
        reset(r_.pageHeader(), reset);
        reset(r_.pageFooter(), reset);
        reset(r_.detail(), reset);
        for (const auto& g : r_.groups()) {
            reset(g->header(), reset);
            reset(g->footer(), reset);
        }
    }

    Report& r_;
    std::shared_ptr<Document> doc_;
    TextMeasurer measure_;
    SingleRowPipeline single_;
    DataPipeline* main_ = nullptr;
    int64_t pos_ = 0;  // rows of the main pipeline laid out
    bool started_ = false, finished_ = false, failed_ = false;
    int completePages_ = 0;
    Page* page_ = nullptr;
    double y_ = 0, bodyTop_ = 0, bodyBottom_ = 0;
    std::vector<bool> open_;
    std::vector<data::Variant> breakValues_;
    std::vector<Primitive> items_;
    std::vector<TextLine> lines_;
    std::vector<std::pair<FontSpec, uint16_t>> fontCache_;
    const Band* preparedBand_ = nullptr;
    std::optional<Overflow> overflowing_;  // found by the last prepare()
    std::optional<Overflow> pending_;
};

std::shared_ptr<Document> Report::generate() { return Generator(*this).run(); }

IncrementalLayout::IncrementalLayout(Report& report) : generator_(std::make_unique<Generator>(report)) {}
IncrementalLayout::~IncrementalLayout() = default;
bool IncrementalLayout::step() { return generator_->step(); }
bool IncrementalLayout::finished() const { return generator_->finished(); }
std::shared_ptr<const Document> IncrementalLayout::document() const { return generator_->document(); }
int IncrementalLayout::completePages() const { return generator_->completePages(); }

}  // namespace platform::reporting
