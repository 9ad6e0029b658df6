#include "platform/data/memory_dataset.h"

#include <algorithm>
#include <cctype>
#include <numeric>

#include "platform/data/query.h"

namespace platform::data {

namespace {

// The smallest buffer of the grid mode: a view's worth of rows on any screen.
constexpr int kMinBufferRows = 512;

std::string upperAscii(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

}  // namespace

MemoryDataSet::~MemoryDataSet() {
    // Observers must not hear from a half-destroyed object.
    disableControls();
    rows_.clear();
}

void MemoryDataSet::open() {
    if (active()) return;
    try {
        if (source_) {
            if (source_->active()) source_->first();
            else source_->open();
            createFields(source_->fieldDefs());
            rows_.clear();
            allFetched_ = false;
            setState(DataSetState::Browse);
            if (filtered_ || !order_.empty()) bufferOnly_ = false;
            if (packetRecords_ < 0 || !order_.empty())
                while (!allFetched_) fetchPacketRaw();
            else fetchPacketRaw();
            base_ = currentRow_ = 0;
            sourceAt_ = seen_ = static_cast<int>(rows_.size());
        } else {
            if (createdDefs_.empty()) throw DataSetError("Missing data provider or data packet");
            createFields(createdDefs_);
            rows_.clear();
            allFetched_ = true;
            setState(DataSetState::Browse);
        }
        resolveOrder();
        filterExpr_.reset();
        if (filtered_) compileFilter();
    } catch (...) {
        rows_.clear();
        view_.clear();
        destroyFields();
        setState(DataSetState::Inactive);
        throw;
    }
    rebuildView(std::nullopt);
    // A filter may hide a whole packet; the first visible row may be further on.
    if (view_.empty() && !allFetched_) {
        disableControls();
        fetchMoreForward();
        enableControls();
        rebuildView(std::nullopt);
    }
    notify(DataSetEvent::Opened);
}

void MemoryDataSet::close() {
    if (!active()) return;
    rows_.clear();
    view_.clear();
    current_ = 0;
    base_ = seen_ = sourceAt_ = currentRow_ = 0;
    eof_ = bof_ = true;
    filterExpr_.reset();
    orderFields_.clear();
    destroyFields();
    setState(DataSetState::Inactive);
    if (source_ && source_->active()) source_->close();
    notify(DataSetEvent::Closed);
}

void MemoryDataSet::createDataSet(std::vector<FieldDef> defs) {
    close();
    source_ = nullptr;
    createdDefs_ = std::move(defs);
    open();
}

void MemoryDataSet::appendRecord(std::vector<Variant> values) {
    checkActive();
    autoPost();
    if (static_cast<int>(values.size()) != fieldCount())
        throw DataSetError("appendRecord: " + std::to_string(values.size()) + " values for " + std::to_string(fieldCount()) +
                           " fields");
    for (int i = 0; i < fieldCount(); ++i) values[i] = toFieldValue(field(i).type(), values[i]);
    rows_.push_back(std::move(values));
    rebuildView(static_cast<int>(rows_.size()) - 1);
    notify(DataSetEvent::DataChanged);
}

int MemoryDataSet::fetchPacketRaw() {
    if (allFetched_ || !source_ || !source_->active()) {
        allFetched_ = true;
        return 0;
    }
    const int n = source_->fetchRows(packetRecords_ < 0 ? -1 : std::max(packetRecords_, 1), rows_);
    if (source_->eof()) allFetched_ = true;
    return n;
}

int MemoryDataSet::fetchIntoBuffer(int count) {
    const int n = source_->fetchRows(count, rows_);
    sourceAt_ += n;
    seen_ = std::max(seen_, sourceAt_);
    if (source_->eof()) allFetched_ = true;
    const int capacity = std::max(2 * packetRecords_, kMinBufferRows);
    if (static_cast<int>(rows_.size()) > capacity) {
        const int drop = static_cast<int>(rows_.size()) - capacity;
        rows_.erase(rows_.begin(), rows_.begin() + drop);
        base_ += drop;
    }
    return n;
}

void MemoryDataSet::bufferMoved() {
    view_.resize(rows_.size());
    std::iota(view_.begin(), view_.end(), 0);
    current_ = std::clamp(currentRow_ - base_, 0, std::max(0, static_cast<int>(rows_.size()) - 1));
}

bool MemoryDataSet::holdRow(int row) {
    if (!buffering()) return row >= 0 && row < static_cast<int>(view_.size());
    if (!active() || row < 0 || (row >= seen_ && allFetched_)) return false;
    if (row >= base_ && row < base_ + static_cast<int>(rows_.size())) return true;
    // The buffer ends a packet past the row, so scrolling on reads forward.
    const int start = std::max(0, row - (std::max(2 * packetRecords_, kMinBufferRows) - packetRecords_));
    if (row < base_) {
        source_->first();
        sourceAt_ = 0;
        rows_.clear();
    }
    if (sourceAt_ < start) {
        rows_.clear();
        sourceAt_ += source_->skipRows(start - sourceAt_);
        seen_ = std::max(seen_, sourceAt_);
        if (source_->eof()) allFetched_ = true;
    }
    if (rows_.empty()) base_ = sourceAt_;
    // Up to the rows already known only: new rows come through getNextPacket, which tells the observers.
    while (row >= base_ + static_cast<int>(rows_.size()) && !source_->eof())
        fetchIntoBuffer(row < seen_ ? std::min(packetRecords_, seen_ - sourceAt_) : packetRecords_);
    bufferMoved();
    return row >= base_ && row < base_ + static_cast<int>(rows_.size());
}

void MemoryDataSet::bofEofAfterStep(bool moved, bool backward) {
    if (moved) {
        bof_ = eof_ = false;
    } else if (backward) {
        bof_ = true;
    } else {
        eof_ = true;
    }
    bufferMoved();
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::moveToRow(int row) {
    if (!holdRow(std::max(row, 0))) {
        row = std::max(0, seen_ - 1);
        holdRow(row);
    }
    currentRow_ = seen_ ? std::clamp(row, 0, seen_ - 1) : 0;
    bufferMoved();
    bof_ = eof_ = seen_ == 0;
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::endBuffering() {
    const bool was = buffering();
    bufferOnly_ = false;
    if (!was || !active()) return;
    const int keep = currentRow_;
    source_->first();
    rows_.clear();
    source_->fetchRows(-1, rows_);
    allFetched_ = true;
    base_ = 0;
    sourceAt_ = seen_ = static_cast<int>(rows_.size());
    rebuildView(keep);
}

int MemoryDataSet::recNo() const {
    if (buffering()) return seen_ ? currentRow_ + 1 : 0;
    return view_.empty() ? 0 : current_ + 1;
}

int MemoryDataSet::getNextPacket() {
    if (!active() || allFetched_) return 0;
    autoPost();
    if (buffering()) {
        const int before = seen_;
        // The buffer at the last row known, the source right after it.
        if (seen_ > 0) holdRow(seen_ - 1);
        if (sourceAt_ == seen_ && !source_->eof()) fetchIntoBuffer(packetRecords_);
        bufferMoved();
        if (before == 0 && seen_) syncFields();
        if (seen_ > before) notify(DataSetEvent::DataChanged);
        return seen_ - before;
    }
    const size_t before = rows_.size();
    const int n = fetchPacketRaw();
    for (size_t r = before; r < rows_.size(); ++r)
        if (rowVisible(static_cast<int>(r))) view_.push_back(static_cast<int>(r));
    if (!view_.empty() && before == 0) syncFields();
    if (n) notify(DataSetEvent::DataChanged);
    return n;
}

void MemoryDataSet::fetchAll() {
    endBuffering();
    if (!active() || allFetched_) return;
    autoPost();
    const std::optional<int> keep = view_.empty() ? std::nullopt : std::optional<int>(view_[current_]);
    while (!allFetched_) fetchPacketRaw();
    rebuildView(keep);
    notify(DataSetEvent::DataChanged);
}

bool MemoryDataSet::fetchMoreForward() {
    while (!allFetched_) {
        const size_t before = view_.size();
        getNextPacket();
        if (view_.size() > before) return true;
    }
    return false;
}

bool MemoryDataSet::rowVisible(int row) const { return !filterExpr_ || filterExpr_->matches(rows_[row]); }

int MemoryDataSet::compareRows(int a, int b) const {
    for (size_t k = 0; k < orderFields_.size(); ++k) {
        int c = compareValues(rows_[a][orderFields_[k]], rows_[b][orderFields_[k]]);
        if (order_[k].descending) c = -c;
        if (c) return c;
    }
    return 0;
}

void MemoryDataSet::rebuildView(std::optional<int> keepRow) {
    const int oldPos = current_;
    view_.clear();
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r)
        if (rowVisible(r)) view_.push_back(r);
    if (!orderFields_.empty())
        std::stable_sort(view_.begin(), view_.end(), [this](int a, int b) { return compareRows(a, b) < 0; });
    current_ = 0;
    if (keepRow) {
        auto it = std::find(view_.begin(), view_.end(), *keepRow);
        if (it != view_.end()) current_ = static_cast<int>(it - view_.begin());
        else current_ = std::clamp(oldPos, 0, std::max(0, static_cast<int>(view_.size()) - 1));
        bof_ = eof_ = view_.empty();
    } else {
        bof_ = true;
        eof_ = view_.empty();
    }
    syncFields();
}

void MemoryDataSet::syncFields() {
    if (buffering()) {
        // Outside the buffer the fields keep the current row as they read it.
        const int at = currentRow_ - base_;
        if (seen_ == 0) loadFields(nullptr);
        else if (at >= 0 && at < static_cast<int>(rows_.size())) loadFields(&rows_[at]);
        return;
    }
    loadFields(view_.empty() ? nullptr : &rows_[view_[current_]]);
}

void MemoryDataSet::moveTo(int viewIndex) {
    current_ = std::clamp(viewIndex, 0, std::max(0, static_cast<int>(view_.size()) - 1));
    bof_ = eof_ = view_.empty();
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::autoPost() {
    if (isEditing(state())) post();
}

void MemoryDataSet::first() {
    checkActive();
    autoPost();
    if (buffering()) {
        moveToRow(0);
        bof_ = true;
        return;
    }
    if (view_.empty()) fetchMoreForward();
    current_ = 0;
    bof_ = true;
    eof_ = view_.empty();
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::next() {
    checkActive();
    autoPost();
    if (buffering()) {
        const bool more = holdRow(currentRow_ + 1);
        if (more) ++currentRow_;
        bofEofAfterStep(more);
        return;
    }
    if (current_ + 1 < static_cast<int>(view_.size()) || fetchMoreForward()) {
        ++current_;
        bof_ = eof_ = false;
    } else {
        eof_ = true;
    }
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::prior() {
    checkActive();
    autoPost();
    if (buffering()) {
        const bool more = currentRow_ > 0 && holdRow(currentRow_ - 1);
        if (more) --currentRow_;
        bofEofAfterStep(more, true);
        return;
    }
    if (current_ > 0) {
        --current_;
        bof_ = eof_ = false;
    } else {
        bof_ = true;
    }
    syncFields();
    notify(DataSetEvent::RowChanged);
}

void MemoryDataSet::last() {
    checkActive();
    autoPost();
    endBuffering();
    fetchAll();
    current_ = std::max(0, static_cast<int>(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
    syncFields();
    notify(DataSetEvent::RowChanged);
}

int MemoryDataSet::moveBy(int distance) {
    checkActive();
    autoPost();
    if (buffering()) {
        const int start = currentRow_;
        moveToRow(start + distance);
        const int moved = currentRow_ - start;
        bof_ = seen_ == 0 || (distance < 0 && moved > distance);
        eof_ = seen_ == 0 || (distance > 0 && moved < distance);
        return moved;
    }
    const int start = current_;
    int target = start + distance;
    while (target >= static_cast<int>(view_.size()) && fetchMoreForward()) {
    }
    const int size = static_cast<int>(view_.size());
    current_ = size == 0 ? 0 : std::clamp(target, 0, size - 1);
    const int moved = current_ - start;
    bof_ = size == 0 || (distance < 0 && moved > distance);
    eof_ = size == 0 || (distance > 0 && moved < distance);
    syncFields();
    notify(DataSetEvent::RowChanged);
    return moved;
}

void MemoryDataSet::setRecNo(int recNo) {
    checkActive();
    autoPost();
    if (buffering()) {
        moveToRow(recNo - 1);
        return;
    }
    while (recNo > static_cast<int>(view_.size()) && fetchMoreForward()) {
    }
    moveTo(recNo - 1);
}

const Variant& MemoryDataSet::valueAt(int row, int fieldIndex) const {
    if (buffering()) {
        // A row outside the buffer is read again; the buffer is not what the caller sees.
        if (!const_cast<MemoryDataSet*>(this)->holdRow(row)) throw DataSetError("Row " + std::to_string(row) + " out of range");
        row -= base_;
    } else if (row < 0 || row >= static_cast<int>(view_.size())) {
        throw DataSetError("Row " + std::to_string(row) + " out of range");
    }
    if (state() == DataSetState::Edit && row == current_) return field(fieldIndex).value();
    const auto& values = rows_[view_[row]];
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(values.size()))
        throw DataSetError("Field index " + std::to_string(fieldIndex) + " out of range");
    return values[fieldIndex];
}

void MemoryDataSet::compileFilter() {
    filterExpr_.reset();
    if (trim(filterText_).empty()) return;
    filterExpr_ = std::make_unique<FilterExpression>(FilterExpression::parse(filterText_, fieldDefs()));
}

void MemoryDataSet::applyFilter() {
    try {
        compileFilter();
    } catch (...) {
        // An expression that cannot be read leaves every row visible.
        filtered_ = false;
        filterExpr_.reset();
        rebuildView(std::nullopt);
        notify(DataSetEvent::DataChanged);
        throw;
    }
    rebuildView(std::nullopt);
    notify(DataSetEvent::DataChanged);
}

void MemoryDataSet::setFilter(std::string text) {
    if (active()) autoPost();
    if (active() && filtered_) endBuffering();
    filterText_ = std::move(text);
    if (filtered_ && active()) applyFilter();
}

void MemoryDataSet::setFiltered(bool on) {
    if (on == filtered_) return;
    if (active()) autoPost();
    filtered_ = on;
    if (!active()) return;
    if (on) {
        endBuffering();
        applyFilter();
    } else {
        filterExpr_.reset();
        rebuildView(std::nullopt);
        notify(DataSetEvent::DataChanged);
    }
}

void MemoryDataSet::resolveOrder() {
    std::vector<int> fields;
    for (const SortKey& k : order_) fields.push_back(fieldByName(k.field).index());
    orderFields_ = std::move(fields);
}

void MemoryDataSet::setOrder(std::vector<SortKey> keys) {
    if (!active()) {
        order_ = std::move(keys);
        return;
    }
    autoPost();
    endBuffering();
    std::vector<SortKey> old = std::move(order_);
    order_ = std::move(keys);
    try {
        resolveOrder();
    } catch (...) {
        order_ = std::move(old);
        resolveOrder();
        throw;
    }
    const std::optional<int> keep = view_.empty() ? std::nullopt : std::optional<int>(view_[current_]);
    while (!allFetched_) fetchPacketRaw();
    rebuildView(keep);
    notify(DataSetEvent::DataChanged);
}

void MemoryDataSet::setIndexFieldNames(std::string_view names) {
    std::vector<SortKey> keys;
    size_t pos = 0;
    while (pos <= names.size()) {
        size_t end = names.find(';', pos);
        if (end == std::string_view::npos) end = names.size();
        std::string name = trim(names.substr(pos, end - pos));
        if (!name.empty()) keys.push_back({name, false});
        pos = end + 1;
    }
    setOrder(std::move(keys));
}

int MemoryDataSet::compareKey(int row, const std::vector<Variant>& keys) const {
    for (size_t k = 0; k < keys.size() && k < orderFields_.size(); ++k) {
        const int f = orderFields_[k];
        int c = compareValues(rows_[row][f], toFieldValue(field(f).type(), keys[k]));
        if (order_[k].descending) c = -c;
        if (c) return c;
    }
    return 0;
}

int MemoryDataSet::lowerBound(const std::vector<Variant>& keys) const {
    if (orderFields_.empty()) throw DataSetError("No index currently active");
    auto it = std::partition_point(view_.begin(), view_.end(), [&](int r) { return compareKey(r, keys) < 0; });
    return static_cast<int>(it - view_.begin());
}

void MemoryDataSet::findNearest(const std::vector<Variant>& keys) {
    checkActive();
    autoPost();
    const int pos = lowerBound(keys);
    if (view_.empty()) return;
    moveTo(std::min(pos, static_cast<int>(view_.size()) - 1));
}

bool MemoryDataSet::findKey(const std::vector<Variant>& keys) {
    checkActive();
    autoPost();
    const int pos = lowerBound(keys);
    if (pos >= static_cast<int>(view_.size()) || compareKey(view_[pos], keys) != 0) return false;
    moveTo(pos);
    return true;
}

bool MemoryDataSet::locate(std::string_view fieldName, const Variant& value, LocateOptions options) {
    checkActive();
    const Field& f = fieldByName(fieldName);
    fetchAll();  // ends the grid mode too
    const bool asText =
        options.caseInsensitive || options.partialKey || f.type() == FieldType::String || f.type() == FieldType::WideString;
    Variant wanted = value;
    std::string wantedText;
    if (!value.isNullOrEmpty()) {
        if (asText) {
            wantedText = value.toString();
            if (options.caseInsensitive) wantedText = upperAscii(wantedText);
        } else {
            wanted = toFieldValue(f.type(), value);
        }
    }
    for (int i = 0; i < static_cast<int>(view_.size()); ++i) {
        const Variant& v = rows_[view_[i]][f.index()];
        bool match;
        if (value.isNullOrEmpty() || v.isNullOrEmpty()) {
            match = value.isNullOrEmpty() && v.isNullOrEmpty();
        } else if (asText) {
            std::string text = v.toString();
            if (options.caseInsensitive) text = upperAscii(text);
            match = options.partialKey ? text.starts_with(wantedText) : text == wantedText;
        } else {
            match = compareValues(v, wanted) == 0;
        }
        if (match) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

void MemoryDataSet::edit() {
    checkActive();
    if (isEditing(state())) return;
    // An edited row must stay where post writes it.
    endBuffering();
    if (view_.empty()) throw DataSetError("Cannot edit an empty dataset");
    setState(DataSetState::Edit);
    notify(DataSetEvent::StateChanged);
}

void MemoryDataSet::append() {
    checkActive();
    autoPost();
    endBuffering();
    loadFields(nullptr);
    setState(DataSetState::Insert);
    notify(DataSetEvent::StateChanged);
}

void MemoryDataSet::fieldChanging(Field&) {
    if (!isEditing(state())) throw DataSetError("Dataset not in edit or insert mode");
}

void MemoryDataSet::post() {
    if (!isEditing(state())) return;
    int row;
    if (state() == DataSetState::Insert) {
        rows_.push_back(fieldValues());
        row = static_cast<int>(rows_.size()) - 1;
    } else {
        row = view_[current_];
        rows_[row] = fieldValues();
    }
    const bool added = state() == DataSetState::Insert;
    setState(DataSetState::Browse);
    // The edited row may now sort elsewhere or fall outside the filter; without
    // either the view stands as it is (bulk ticking posts every row).
    if (added || filterExpr_ || !orderFields_.empty()) rebuildView(row);
    else syncFields();
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::DataChanged);
}

void MemoryDataSet::cancel() {
    if (!isEditing(state())) return;
    setState(DataSetState::Browse);
    syncFields();
    notify(DataSetEvent::StateChanged);
    notify(DataSetEvent::DataChanged);
}

}  // namespace platform::data
