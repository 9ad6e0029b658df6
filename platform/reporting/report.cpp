/*
 * Builds the tree a report is made of and works out the text its elements print. A report owns its
 * bands, a band owns its elements, and a sub-report element owns a child report with a detail band
 * of its own. Back pointers lead from an element through its band and that band's owner to the
 * root report, which holds the units, formats, page setup and clock for the whole tree. Text is
 * computed on request from the pipeline's current row or the root's state, so the pipeline must
 * already stand on the wanted row.
 */
#include "platform/reporting/report.h"

#include "platform/reporting/text_measure.h"

#include <QDateTime>

#include <stdexcept>

namespace platform::reporting {

data::DateTime currentDateTime() {
    // Date and time come from one reading of the clock, so a call around midnight cannot pair the
    // old day with the new time. Milliseconds are dropped.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return data::encodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

// ---- elements -------------------------------------------------------------

Element::Element(Kind kind, Band& band, QString name) : kind_(kind), band_(&band), name_(std::move(name)) {}
Element::~Element() = default;

void Element::setGeometryMm(double x, double y, double w, double h) {
    x_ = x;
    y_ = y;
    w_ = w;
    h_ = h;
}

// Looked up on each call, so Report::setUnits() changes the numbers left() and the others give
// without moving an element: the stored values stay in millimetres.
Unit Element::unit() const { return band_->owner().root().units(); }
double Element::left() const { return fromMm(x_, unit()); }
double Element::top() const { return fromMm(y_, unit()); }
double Element::width() const { return fromMm(w_, unit()); }
double Element::height() const { return fromMm(h_, unit()); }
void Element::setLeft(double v) { x_ = toMm(v, unit()); }
void Element::setTop(double v) { y_ = toMm(v, unit()); }
void Element::setWidth(double v) { w_ = toMm(v, unit()); }
void Element::setHeight(double v) { h_ = toMm(v, unit()); }

Label::Label(Band& band, QString name) : TextElement(Kind::Label, band, std::move(name)) {}

DataText::DataText(Band& band, QString name) : TextElement(Kind::DataText, band, std::move(name)) {}

// The UTF-8 copy spares text() a conversion for each row. The cached index belonged to the old
// name, so it is dropped.
void DataText::setField(const QString& f) {
    field_ = f;
    fieldUtf8_ = f.toStdString();
    indexFor_ = nullptr;
}

// Resolved on each call, so an element without its own pipeline follows a later
// ReportBase::setPipeline().
DataPipeline* DataText::pipeline() const { return pipeline_ ? pipeline_ : band().owner().pipeline(); }

void DataText::setPipeline(DataPipeline* p) {
    pipeline_ = p;
    indexFor_ = nullptr;
}

QString DataText::text() const {
    const DataPipeline* p = pipeline();
    if (!p || p->eof()) return {};
    const FormatSettings& settings = band().owner().root().formatSettings();
    // The index is kept per pipeline address, which also catches a change of the owner's pipeline
    // that setPipeline() here never sees.
    if (indexFor_ != p) {
        index_ = p->fieldIndex(fieldUtf8_);
        indexFor_ = p;
    }
    // With a negative index, or a null from fieldAt, the value is fetched by name instead.
    if (index_ >= 0)
        if (const data::Variant* v = p->fieldAt(index_)) return formatValue(*v, format_, settings);
    return formatValue(p->fieldValue(fieldUtf8_), format_, settings);
}

SystemVariable::SystemVariable(Band& band, QString name) : TextElement(Kind::SystemVariable, band, std::move(name)) {}

QString SystemVariable::text() const {
    const Report& r = band().owner().root();
    const FormatSettings& s = r.formatSettings();
    switch (variable_) {
        // The display format plays no part here: page 3 with the default word gives "Page 3".
        case Variable::PageNumber: return r.pageWord() + QLatin1Char(' ') + QString::number(r.pageNumber());
        case Variable::Date: return formatDateTime(r.now(), format_.isEmpty() ? s.shortDateFormat : format_, s);
        case Variable::Time: return formatDateTime(r.now(), format_.isEmpty() ? s.longTimeFormat : format_, s);
        case Variable::DateTime:
            return formatDateTime(r.now(), format_.isEmpty() ? s.shortDateFormat + QLatin1Char(' ') + s.longTimeFormat : format_,
                                  s);
    }
    return {};
}

Shape::Shape(Band& band, QString name) : Element(Kind::Shape, band, std::move(name)) {}
Line::Line(Band& band, QString name) : Element(Kind::Line, band, std::move(name)) {}

// The child is given the root, not the report around it, so sub-reports nested at any depth share
// one page setup and one set of units.
SubReport::SubReport(Band& band, QString name)
    : Element(Kind::SubReport, band, std::move(name)), child_(std::make_unique<ChildReport>(band.owner().root())) {}
// Defined here because ChildReport is still incomplete where the header declares this class, and
// unique_ptr needs the full type to delete it.
SubReport::~SubReport() = default;

// ---- bands, groups, reports -----------------------------------------------

Band::Band(ReportBase& owner, QString name, double heightMm) : owner_(&owner), name_(std::move(name)), height_(heightMm) {}

double Band::widthMm() const { return owner_->root().pageSetup().printableWidthMm(); }

template <class T>
T& Band::add(std::unique_ptr<T> e, double x, double y, double w, double h) {
    e->setGeometryMm(x, y, w, h);
    // Taken before the move empties `e`. The element lives on the heap, so the reference stays
    // valid as the vector grows.
    T& ref = *e;
    elements_.push_back(std::move(e));
    return ref;
}

Label& Band::addLabel(const QString& name, const QString& text, double x, double y, double w, double h) {
    auto& l = add(std::make_unique<Label>(*this, name), x, y, w, h);
    l.setText(text);
    return l;
}

DataText& Band::addDataText(const QString& name, const QString& field, double x, double y, double w, double h) {
    auto& d = add(std::make_unique<DataText>(*this, name), x, y, w, h);
    d.setField(field);
    return d;
}

SystemVariable& Band::addSystemVariable(const QString& name, SystemVariable::Variable v, double x, double y, double w, double h) {
    auto& s = add(std::make_unique<SystemVariable>(*this, name), x, y, w, h);
    s.setVariable(v);
    return s;
}

Shape& Band::addShape(const QString& name, double x, double y, double w, double h) {
    return add(std::make_unique<Shape>(*this, name), x, y, w, h);
}

Line& Band::addLine(const QString& name, Line::Position pos, double x, double y, double w, double h) {
    auto& l = add(std::make_unique<Line>(*this, name), x, y, w, h);
    l.setPosition(pos);
    return l;
}

SubReport& Band::addSubReport(const QString& name, double x, double y, double w, double h) {
    return add(std::make_unique<SubReport>(*this, name), x, y, w, h);
}

// Depth first in the order of adding, ignoring case. The first match wins, and a sub-report's own
// name is tried before its contents.
Element* Band::find(const QString& name) const {
    for (const auto& e : elements_) {
        if (e->name().compare(name, Qt::CaseInsensitive) == 0) return e.get();
        if (e->kind() == Element::Kind::SubReport)
            if (Element* inner = static_cast<SubReport&>(*e).report().detail().find(name)) return inner;
    }
    return nullptr;
}

// The band may only store the owner's address here: root() is still pure virtual while this
// constructor runs.
ReportBase::ReportBase() : detail_(*this, QStringLiteral("Detail"), 5.0) {}
ReportBase::~ReportBase() = default;

// The band names are built from name_, as `name` has been moved from by then; this relies on name_
// being declared before the bands. "Customer" gives "CustomerHeader" and "CustomerFooter".
Group::Group(Report& report, QString name, QString breakField)
    : name_(std::move(name)),
      breakField_(std::move(breakField)),
      header_(report, name_ + QStringLiteral("Header"), 5.0),
      footer_(report, name_ + QStringLiteral("Footer"), 0.0) {}

Report::Report() : pageHeader_(*this, QStringLiteral("PageHeader"), 0.0), pageFooter_(*this, QStringLiteral("PageFooter"), 0.0) {}

Report::~Report() = default;

Group& Report::addGroup(const QString& name, const QString& breakField) {
    groups_.push_back(std::make_unique<Group>(*this, name, breakField));
    return *groups_.back();
}

// A fixed time wins over a set clock, and that over the computer's time.
data::DateTime Report::now() const {
    if (fixedNow_) return *fixedNow_;
    return clock_ ? clock_() : currentDateTime();
}

std::shared_ptr<Document> generateWatched(Report& report, const std::function<void(int)>& watch) {
    const std::function<void(int)> own = report.progressCallback();
    // Puts the report's own callback back even when generate() throws. Otherwise the report would
    // keep a lambda whose references to `watch` and `own` end with this call.
    struct Restore {
        Report& report;
        const std::function<void(int)>& own;
        ~Restore() { report.setProgressCallback(own); }
    } restore{report, own};
    report.setProgressCallback([&](int pages) {
        watch(pages);
        if (own) own(pages);
    });
    return report.generate();
}

// Page header, detail and page footer are searched before the groups, outermost group first, so a
// name used twice yields the earlier one in that order.
Element* Report::findElement(const QString& name) const {
    auto* self = const_cast<Report*>(this);
    for (Band* b : {&self->pageHeader_, &self->detail(), &self->pageFooter_})
        if (Element* e = b->find(name)) return e;
    for (const auto& g : groups_) {
        if (Element* e = g->header().find(name)) return e;
        if (Element* e = g->footer().find(name)) return e;
    }
    return nullptr;
}

}  // namespace platform::reporting
