/*
 * Implements a forward-only query over a Connection, together with its named parameters. Changing
 * the SQL closes the query and rebuilds the parameter list from the markers in the text. Opening
 * creates the fields from the cursor's columns and loads the first row at once; after that readRow
 * supplies the rows for all navigation. The state, eof_, recNo_ and row_ have to change together,
 * which is why open undoes them all on failure.
 */
#include "platform/data/query.h"

#include <cctype>
#include <cmath>

namespace platform::data {

// Lists names in order of first appearance. A name that sameName finds equal to an earlier one is
// skipped, so the first spelling stays. The marker's leading character is cut off.
std::vector<std::string> scanParamNames(std::string_view sql) {
    std::vector<std::string> names;
    forEachParamMarker(sql, [&](size_t at, size_t length) {
        const std::string_view name = sql.substr(at + 1, length - 1);
        for (const auto& s : names)
            if (sameName(s, name)) return;
        names.emplace_back(name);
    });
    return names;
}

void Param::setAsFloat(double v) {
    type_ = ParamType::Float;
    value_ = Variant(v);
}
void Param::setAsInteger(int32_t v) {
    type_ = ParamType::Integer;
    value_ = Variant(v);
}
void Param::setAsLargeInt(int64_t v) {
    type_ = ParamType::LargeInt;
    value_ = Variant(v);
}
void Param::setAsString(std::string v) {
    type_ = ParamType::String;
    value_ = Variant(std::move(v));
}
void Param::setAsDate(DateTime v) {
    type_ = ParamType::Date;
    // Drops the time of day by cutting towards zero: 1.75 becomes 1 and -1.75 becomes -1.
    value_ = Variant::date(std::trunc(v));
}
void Param::setAsDateTime(DateTime v) {
    type_ = ParamType::DateTime;
    value_ = Variant::date(v);
}
void Param::setAsBoolean(bool v) {
    type_ = ParamType::Boolean;
    value_ = Variant(v);
}
// Derives the type from the value, except that a null leaves the type as it was. A decimal is
// typed Float, but the value itself is stored unchanged.
void Param::setValue(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null: value_ = Variant::null(); return;
        case VarType::Boolean: type_ = ParamType::Boolean; break;
        case VarType::Int32: type_ = ParamType::Integer; break;
        case VarType::Int64: type_ = ParamType::LargeInt; break;
        case VarType::Double:
        case VarType::Decimal: type_ = ParamType::Float; break;
        case VarType::String: type_ = ParamType::String; break;
        case VarType::Date: type_ = ParamType::DateTime; break;
    }
    value_ = v;
}
void Param::clear() { value_ = Variant::null(); }

// The pointer leads into items_, so it is invalid after rebuild.
Param* Params::find(std::string_view name) {
    for (Param& p : items_)
        if (sameName(p.name(), name)) return &p;
    return nullptr;
}

Param& Params::byName(std::string_view name) {
    if (Param* p = find(name)) return *p;
    throw DataSetError("Parameter '" + std::string(name) + "' not found");
}

ParamValues Params::values() const {
    ParamValues out;
    for (const Param& p : items_) out[p.name()] = p.isNull() ? Variant::null() : p.value();
    return out;
}

// Parameters whose names remain keep their type and value, so editing the SQL does not lose them.
// The old list must stay intact until the new one is complete, because find searches it.
void Params::rebuild(const std::vector<std::string>& names) {
    std::vector<Param> next;
    for (const auto& name : names) {
        const Param* old = find(name);
        next.push_back(old ? *old : Param(name));
    }
    items_ = std::move(next);
}

Query::~Query() {
    close();
    if (connection_) connection_->detach(this);
}

// The cursor belongs to the old connection, so it is closed before the switch. Null is allowed and
// just detaches.
void Query::setConnection(Connection* connection) {
    if (connection == connection_) return;
    close();
    if (connection_) connection_->detach(this);
    connection_ = connection;
    if (connection_) connection_->attach(this);
}

// The other methods that edit the text end here, so that closing and rescanning cannot be missed.
void Query::setSqlLines(std::vector<std::string> lines) {
    close();
    lines_ = std::move(lines);
    params_.rebuild(scanParamNames(sql()));
}

std::string Query::sql() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i) out += '\n';
        out += lines_[i];
    }
    return out;
}

void Query::setSql(std::string_view text) {
    const auto parts = splitLines(text);
    setSqlLines(std::vector<std::string>(parts.begin(), parts.end()));
}

void Query::addLine(std::string line) { insertLine(lineCount(), std::move(line)); }

void Query::insertLine(int index, std::string line) {
    // An index equal to the line count is valid and appends, which addLine relies on; deleteLine
    // refuses it.
    if (index < 0 || index > lineCount()) throw DataSetError("Line index " + std::to_string(index) + " out of range");
    auto lines = lines_;
    lines.insert(lines.begin() + index, std::move(line));
    setSqlLines(std::move(lines));
}

void Query::deleteLine(int index) {
    if (index < 0 || index >= lineCount()) throw DataSetError("Line index " + std::to_string(index) + " out of range");
    auto lines = lines_;
    lines.erase(lines.begin() + index);
    setSqlLines(std::move(lines));
}

void Query::clearSql() { setSqlLines({}); }

void Query::execSQL() {
    close();
    if (!connection_) throw DataSetError("No connection assigned to the query");
    connection_->execute(sql(), params_.values());
}

void Query::open() {
    if (active()) return;
    if (!connection_) throw DataSetError("No connection assigned to the query");
    cursor_ = connection_->openCursor(sql(), params_.values());
    // From here on a failure would leave the query half open, so the handler restores the closed
    // state before passing the exception on.
    try {
        std::vector<FieldDef> defs;
        for (const ColumnDesc& c : cursor_->columns()) defs.push_back(connection_->describe(c));
        createFields(defs);
        setState(DataSetState::Browse);
        eof_ = false;
        recNo_ = readRow() ? 1 : 0;
    } catch (...) {
        cursor_.reset();
        row_.clear();
        destroyFields();
        setState(DataSetState::Inactive);
        eof_ = true;
        recNo_ = 0;
        throw;
    }
    notify(DataSetEvent::Opened);
}

void Query::close() {
    if (!active()) return;
    cursor_.reset();
    row_.clear();
    eof_ = true;
    recNo_ = 0;
    destroyFields();
    setState(DataSetState::Inactive);
    notify(DataSetEvent::Closed);
}

// Loads one row into the fields. At the end it only sets eof_, so the last row stays visible.
// Columns missing from the raw row become null, and row_ is replaced only after all values have
// been converted.
bool Query::readRow() {
    std::vector<Variant> raw;
    if (!cursor_->next(raw)) {
        eof_ = true;
        return false;
    }
    std::vector<Variant> row;
    row.reserve(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        row.push_back(toFieldValue(field(i).type(), i < static_cast<int>(raw.size()) ? raw[i] : Variant::null()));
    row_ = std::move(row);
    loadFields(&row_);
    return true;
}

void Query::first() {
    checkActive();
    // Already on the first row. With a single row, next sets eof_ while recNo_ stays 1, and then
    // the statement does have to run again.
    if (recNo_ <= 1 && !eof_) return;
    if (recNo_ == 0) return;  // no rows: running it again would not change that
    // Forward-only: going back means running the statement again.
    cursor_ = connection_->openCursor(sql(), params_.values());
    eof_ = false;
    recNo_ = readRow() ? 1 : 0;
    notify(DataSetEvent::RowChanged);
}

void Query::next() {
    checkActive();
    if (eof_) return;
    // The number moves only if there was a row, but listeners are told about reaching the end as
    // well.
    if (readRow()) ++recNo_;
    notify(DataSetEvent::RowChanged);
}

// Counts the rows left behind: on row 1 of 3, skipRows(5) returns 3 and ends at eof. No event is
// sent.
int Query::skipRows(int count) {
    checkActive();
    int n = 0;
    while (!eof_ && n < count) {
        ++n;
        if (readRow()) ++recNo_;
    }
    return n;
}

// Appends to out, starting with the current row; a negative count takes all that remain. From row
// 1 of 3, a count of 2 delivers rows 1 and 2 and stops on row 3.
int Query::fetchRows(int count, std::vector<std::vector<Variant>>& out) {
    checkActive();
    int n = 0;
    while (!eof_ && (count < 0 || n < count)) {
        out.push_back(row_);
        ++n;
        if (readRow()) ++recNo_;
    }
    return n;
}

}  // namespace platform::data
