#pragma once
// Report definitions: bands of elements over data pipelines, laid out by
// generate() into the page model. Band handlers run during layout only.

#include "platform/reporting/data_pipeline.h"
#include "platform/reporting/format_settings.h"
#include "platform/reporting/page_model.h"
#include "platform/reporting/units.h"

#include <QColor>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::reporting {

class Band;
class ReportBase;
class Report;
class ChildReport;
class Generator;

class Element {
public:
    enum class Kind { Label, DataText, SystemVariable, Shape, Line, SubReport };
    virtual ~Element();

    Kind kind() const { return kind_; }
    const QString& name() const { return name_; }
    Band& band() const { return *band_; }

    // Geometry relative to the band's top left, in millimetres.
    double leftMm() const { return x_; }
    double topMm() const { return y_; }
    double widthMm() const { return w_; }
    double heightMm() const { return h_; }
    void setGeometryMm(double x, double y, double w, double h);
    void setLeftMm(double v) { x_ = v; }
    void setTopMm(double v) { y_ = v; }
    void setWidthMm(double v) { w_ = v; }
    void setHeightMm(double v) { h_ = v; }

    // The same in the report's unit (Report::units()), as band logic sets them.
    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setLeft(double v);
    void setTop(double v);
    void setWidth(double v);
    void setHeight(double v);

    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }

protected:
    Element(Kind kind, Band& band, QString name);

private:
    Unit unit() const;
    Kind kind_;
    Band* band_;
    QString name_;
    double x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    bool visible_ = true;
};

class TextElement : public Element {
public:
    // The text as it prints for the current row and page.
    virtual QString text() const = 0;

    const FontSpec& font() const { return font_; }
    void setFont(const FontSpec& f) { font_ = f; }
    FontSpec& font() { return font_; }
    Align alignment() const { return align_; }
    void setAlignment(Align a) { align_ = a; }
    QColor textColor() const { return color_; }
    void setTextColor(QColor c) { color_ = c; }
    // Opaque texts paint their box in the background colour first.
    bool isTransparent() const { return transparent_; }
    void setTransparent(bool t) { transparent_ = t; }
    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(QColor c) { background_ = c; }
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool w) { wordWrap_ = w; }
    // A stretching text grows its box (and a growing band) to fit its lines.
    bool stretches() const { return stretch_; }
    void setStretch(bool s) { stretch_ = s; }
    // A line wider than the box is cut at the box's sides (the default), or left to overflow.
    bool clipsToBox() const { return clip_; }
    void setClipsToBox(bool c) { clip_ = c; }
    // A line wider than the box may spread, keeping its alignment, into these
    // band-relative bounds (the cell a heading labels); beyond them it is cut.
    void setOverflowBoundsMm(double leftMm, double widthMm) { overflow_ = {leftMm, widthMm}; }
    const std::optional<std::pair<double, double>>& overflowBoundsMm() const { return overflow_; }
    // A figure (a number, or a text formatted from one) is never cut, as a cut
    // figure reads as another: wider than its box, it prints whole in a smaller
    // size of its font, down to kSmallestFigurePt, and below that as a row of
    // '#' across the box. Decided at layout, so every device shows the same.
    bool holdsFigure() const { return figure_; }
    void setHoldsFigure(bool f) { figure_ = f; }
    static constexpr float kSmallestFigurePt = 5;
    // A text read against another (a traceability code against the carcass
    // label) is never cut nor hidden: wider than its box, it prints whole in
    // the largest size of its font that fits, below kSmallestFigurePt if it
    // must, down to kSmallestWholeTextPt; wider still at that size, it breaks
    // between characters onto further lines rather than lose one.
    bool printsWhole() const { return whole_; }
    void setPrintsWhole(bool w) { whole_ = w; }
    static constexpr float kSmallestWholeTextPt = 1;
    // A text whose lines reach below its band (a row's two-line caption) may
    // stand there only where the next row leaves its place empty: the next
    // row of the same band, printed right below on the same page, with this
    // text hidden. Anywhere else (the next row prints its own text there, or
    // the listing or the page ends) it is fitted into its own row: its lines
    // joined on one, in a smaller size of its font where one line is too
    // wide, down to kSmallestFigurePt. Decided at layout, as figures are.
    bool runsIntoNextRow() const { return intoNextRow_; }
    void setRunsIntoNextRow(bool r) { intoNextRow_ = r; }

protected:
    using Element::Element;

private:
    FontSpec font_;
    Align align_ = Align::Left;
    QColor color_ = Qt::black;
    bool transparent_ = true;
    QColor background_ = Qt::white;
    bool wordWrap_ = false;
    bool stretch_ = false;
    bool clip_ = true;
    bool figure_ = false;
    bool whole_ = false;
    bool intoNextRow_ = false;
    std::optional<std::pair<double, double>> overflow_;
};

class Label : public TextElement {
public:
    Label(Band& band, QString name);
    QString text() const override { return text_; }
    void setText(const QString& t) { text_ = t; }

private:
    QString text_;
};

class DataText : public TextElement {
public:
    DataText(Band& band, QString name);
    // The field's value of the pipeline's current row, formatted.
    QString text() const override;

    const QString& field() const { return field_; }
    void setField(const QString& f);
    // Defaults to the pipeline of the report that owns the band.
    DataPipeline* pipeline() const;
    void setPipeline(DataPipeline* p);
    const QString& displayFormat() const { return format_; }
    void setDisplayFormat(const QString& f) { format_ = f; }

private:
    friend class Generator;
    QString field_;
    std::string fieldUtf8_;
    DataPipeline* pipeline_ = nullptr;
    QString format_;
    mutable const DataPipeline* indexFor_ = nullptr;
    mutable int index_ = -1;
};

class SystemVariable : public TextElement {
public:
    enum class Variable { DateTime, Date, Time, PageNumber };
    SystemVariable(Band& band, QString name);
    QString text() const override;

    Variable variable() const { return variable_; }
    void setVariable(Variable v) { variable_ = v; }
    const QString& displayFormat() const { return format_; }
    void setDisplayFormat(const QString& f) { format_ = f; }

private:
    Variable variable_ = Variable::PageNumber;
    QString format_;
};

class Shape : public Element {
public:
    Shape(Band& band, QString name);
    QColor outlineColor() const { return outline_; }
    void setOutlineColor(QColor c) { outline_ = c; }
    QColor fillColor() const { return fill_; }
    void setFillColor(QColor c) { fill_ = c; }
    double penWidthPt() const { return penPt_; }
    void setPenWidthPt(double w) { penPt_ = w; }

private:
    QColor outline_ = Qt::black;
    QColor fill_ = Qt::white;
    double penPt_ = 0.75;
};

class Line : public Element {
public:
    // Which edge of the element's box the line is drawn on.
    enum class Position { Top, Bottom, Left, Right };
    Line(Band& band, QString name);
    Position position() const { return position_; }
    void setPosition(Position p) { position_ = p; }
    double weightPt() const { return weightPt_; }
    void setWeightPt(double w) { weightPt_ = w; }
    QColor color() const { return color_; }
    void setColor(QColor c) { color_ = c; }
    // While on, the line runs from the band's left edge across its whole width.
    bool followsBandWidth() const { return followsBand_; }
    void setFollowsBandWidth(bool f) { followsBand_ = f; }

private:
    Position position_ = Position::Top;
    double weightPt_ = 0.75;
    QColor color_ = Qt::black;
    bool followsBand_ = false;
};

class SubReport : public Element {
public:
    SubReport(Band& band, QString name);
    ~SubReport() override;
    ChildReport& report() { return *child_; }
    const ChildReport& report() const { return *child_; }

private:
    std::unique_ptr<ChildReport> child_;
};

class Band {
public:
    Band(ReportBase& owner, QString name, double heightMm);
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    const QString& name() const { return name_; }
    ReportBase& owner() const { return *owner_; }
    double heightMm() const { return height_; }
    void setHeightMm(double h) { height_ = h; }
    // A growing band is as tall as its stretching texts and sub-reports need.
    bool grows() const { return grows_; }
    void setGrows(bool g) { grows_ = g; }
    bool isVisible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    // Printable width of the report page.
    double widthMm() const;

    Label& addLabel(const QString& name, const QString& text, double x, double y, double w, double h);
    DataText& addDataText(const QString& name, const QString& field, double x, double y, double w, double h);
    SystemVariable& addSystemVariable(const QString& name, SystemVariable::Variable v, double x, double y, double w, double h);
    Shape& addShape(const QString& name, double x, double y, double w, double h);
    Line& addLine(const QString& name, Line::Position pos, double x, double y, double w, double h);
    SubReport& addSubReport(const QString& name, double x, double y, double w, double h);

    Element* find(const QString& name) const;
    const std::vector<std::unique_ptr<Element>>& elements() const { return elements_; }

    // Called while pages are laid out, never while they are rendered. A band
    // that does not fit and moves to the next page gets its before-print
    // again there; after-print runs once, when the band has been placed.
    std::function<void(Band&)> beforePrint;
    std::function<void(Band&)> afterPrint;

private:
    template <class T>
    T& add(std::unique_ptr<T> e, double x, double y, double w, double h);
    ReportBase* owner_;
    QString name_;
    double height_;
    bool grows_ = false;
    bool visible_ = true;
    std::vector<std::unique_ptr<Element>> elements_;
};

// Data and detail band: what a report and a sub-report's child have in common.
class ReportBase {
public:
    virtual ~ReportBase();
    DataPipeline* pipeline() const { return pipeline_; }
    void setPipeline(DataPipeline* p) { pipeline_ = p; }
    Band& detail() { return detail_; }
    const Band& detail() const { return detail_; }
    virtual Report& root() = 0;
    virtual const Report& root() const = 0;

protected:
    ReportBase();

private:
    DataPipeline* pipeline_ = nullptr;
    Band detail_;
};

class ChildReport : public ReportBase {
public:
    explicit ChildReport(Report& root) : root_(&root) {}
    Report& root() override { return *root_; }
    const Report& root() const override { return *root_; }

private:
    Report* root_;
};

class Group {
public:
    Group(Report& report, QString name, QString breakField);
    const QString& name() const { return name_; }
    const QString& breakField() const { return breakField_; }
    void setBreakField(const QString& f) { breakField_ = f; }
    // Each group after the first starts on a new page.
    bool startsNewPage() const { return newPage_; }
    void setStartsNewPage(bool v) { newPage_ = v; }
    // The header prints again at the top of each further page of the group.
    bool reprintsHeader() const { return reprint_; }
    void setReprintsHeader(bool v) { reprint_ = v; }
    Band& header() { return header_; }
    Band& footer() { return footer_; }

private:
    QString name_, breakField_;
    bool newPage_ = false;
    bool reprint_ = true;
    Band header_, footer_;
};

struct PageSetup {
    double paperWidthMm = 297;
    double paperHeightMm = 210;
    double marginLeftMm = 6.35, marginTopMm = 6.35, marginRightMm = 6.35, marginBottomMm = 6.35;
    QString documentName = QStringLiteral("Report");
    // The file the print dialog offers for its file output, without a
    // folder; empty: the document name with ".pdf".
    QString fileName;

    double printableWidthMm() const { return paperWidthMm - marginLeftMm - marginRightMm; }
    double printableHeightMm() const { return paperHeightMm - marginTopMm - marginBottomMm; }
};

class Report : public ReportBase {
public:
    Report();
    ~Report() override;
    Report& root() override { return *this; }
    const Report& root() const override { return *this; }

    PageSetup& pageSetup() { return pageSetup_; }
    const PageSetup& pageSetup() const { return pageSetup_; }
    Band& pageHeader() { return pageHeader_; }
    Band& pageFooter() { return pageFooter_; }
    // Groups nest in the order they are added (the first is the outermost).
    Group& addGroup(const QString& name, const QString& breakField);
    const std::vector<std::unique_ptr<Group>>& groups() const { return groups_; }

    // Unit of the positions band logic reads and sets through Element::setLeft() and friends.
    Unit units() const { return units_; }
    void setUnits(Unit u) { units_ = u; }
    const FormatSettings& formatSettings() const { return format_; }
    void setFormatSettings(const FormatSettings& f) { format_ = f; }
    // The engine's word before a page number.
    const QString& pageWord() const { return pageWord_; }
    void setPageWord(const QString& w) { pageWord_ = w; }
    // Fixes the date-time system variables print (otherwise the clock when each one prints).
    void setNow(std::optional<data::DateTime> now) { fixedNow_ = now; }
    // The clock date-time system variables read; the computer's local time by default.
    void setClock(std::function<data::DateTime()> clock) { clock_ = std::move(clock); }
    // "Screen" or "Printer": where the caller means to send the report.
    const QString& deviceType() const { return deviceType_; }
    void setDeviceType(const QString& t) { deviceType_ = t; }

    Element* findElement(const QString& name) const;

    // Lays the report out. Band handlers run here. Exceptions from pipelines
    // and handlers propagate; a cancel request ends with doc->cancelled set.
    std::shared_ptr<Document> generate();
    void setProgressCallback(std::function<void(int pagesLaidOut)> cb) { progress_ = std::move(cb); }
    const std::function<void(int)>& progressCallback() const { return progress_; }
    // May be called from a progress callback or another thread.
    void requestCancel() { cancel_.store(true); }

    // During generation: the page being laid out (1-based).
    int pageNumber() const { return pageNo_; }
    // The date and time a system variable prints now.
    data::DateTime now() const;
    // True while the headers of open groups print again at the top of a
    // further page, so a handler can tell a reprint from a group's start.
    bool reprintingHeaders() const { return reprintingHeaders_; }

private:
    friend class Generator;
    PageSetup pageSetup_;
    Band pageHeader_, pageFooter_;
    std::vector<std::unique_ptr<Group>> groups_;
    Unit units_ = Unit::Millimetre;
    FormatSettings format_ = FormatSettings::fromLocale();
    QString pageWord_ = QStringLiteral("Page");
    std::optional<data::DateTime> fixedNow_;
    QString deviceType_ = QStringLiteral("Screen");
    std::function<void(int)> progress_;
    std::atomic<bool> cancel_{false};
    std::function<data::DateTime()> clock_;
    int pageNo_ = 0;
    bool reprintingHeaders_ = false;
};

// Lays a report out one row of its main pipeline at a time, for a viewer
// that shows the first pages while the rest are laid out. Band handlers run
// in step(); the report and its data must stay as they are until the layout
// is finished or dropped. Dropping it unfinished stops the layout there.
class IncrementalLayout {
public:
    explicit IncrementalLayout(Report& report);
    ~IncrementalLayout();
    IncrementalLayout(const IncrementalLayout&) = delete;
    IncrementalLayout& operator=(const IncrementalLayout&) = delete;

    // Lays out a little more; true once the report is complete or cancelled.
    // Exceptions from pipelines and handlers propagate and end the layout.
    bool step();
    bool finished() const;
    // The pages so far: the first completePages() of them are final.
    std::shared_ptr<const Document> document() const;
    int completePages() const;

private:
    std::unique_ptr<Generator> generator_;
};

// Lays the report out with `watch` told of each page laid out, besides the
// report's own progress callback (which stays as it was).
std::shared_ptr<Document> generateWatched(Report& report, const std::function<void(int pagesLaidOut)>& watch);

// The current local time as a day count since 30 December 1899.
data::DateTime currentDateTime();

}  // namespace platform::reporting
