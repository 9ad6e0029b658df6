/*
 * Holds what datasets have in common: fields over the current row, refusal of edits by default,
 * and events to observers. A derived class builds the fields with createFields, fills them for a
 * row with loadFields and reports changes through notify, which is silent while controls are
 * disabled.
 */
#include "platform/data/dataset.h"

#include <cctype>

namespace platform::data {

DataSet::~DataSet() {
    // Views and data sources hold plain pointers to the dataset: tell them,
    // even while controls are disabled.
    disabled_ = 0;
    // The derived part is already destroyed here, so an observer may drop its reference but must
    // not call eof() or another pure virtual method.
    notify(DataSetEvent::Destroying);
}

Field& DataSet::field(int index) const {
    if (index < 0 || index >= fieldCount()) throw DataSetError("Field index " + std::to_string(index) + " out of range");
    return *fields_[index];
}

Field* DataSet::findField(std::string_view name) const {
    // When two columns share a name, the first one is found.
    for (const auto& f : fields_)
        if (sameName(f->name(), name)) return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(std::string_view name) const {
    if (Field* f = findField(name)) return *f;
    throw DataSetError("Field '" + std::string(name) + "' not found");
}

std::vector<std::string> DataSet::fieldNames() const {
    std::vector<std::string> names;
    for (const auto& f : fields_) names.push_back(f->name());
    return names;
}

std::vector<FieldDef> DataSet::fieldDefs() const {
    std::vector<FieldDef> defs;
    for (const auto& f : fields_) defs.push_back(f->def());
    return defs;
}

void DataSet::edit() { throw DataSetError("Cannot modify a read-only dataset"); }
void DataSet::append() { throw DataSetError("Cannot modify a read-only dataset"); }
void DataSet::post() {}
void DataSet::cancel() {}

void DataSet::fieldChanging(Field&) { throw DataSetError("Cannot modify a read-only dataset"); }

int DataSet::addObserver(DataSetObserver observer) {
    // Ids count upwards and are not reused after a removal, so an old id cannot remove a newer
    // observer.
    const int id = nextObserverId_++;
    observers_.push_back({id, std::move(observer)});
    return id;
}

void DataSet::removeObserver(int id) {
    std::erase_if(observers_, [id](const ObserverEntry& e) { return e.id == id; });
}

void DataSet::disableControls() { ++disabled_; }

void DataSet::enableControls() {
    // Calls nest: two disables need two enables, and a surplus enable is ignored. Events held back
    // meanwhile are not replayed; this one DataChanged stands for them.
    if (disabled_ > 0 && --disabled_ == 0) notify(DataSetEvent::DataChanged);
}

// Sends no event; the caller must notify observers itself.
void DataSet::setState(DataSetState state) { state_ = state; }

void DataSet::notify(DataSetEvent event) {
    if (disabled_ > 0) return;
    // An observer may add or remove observers while being called.
    const auto snapshot = observers_;
    // An observer removed during this round is still called in it; one added waits for the next
    // event.
    for (const auto& e : snapshot) e.fn(*this, event);
}

void DataSet::createFields(const std::vector<FieldDef>& defs) {
    // Destroys the old Field objects, so references and pointers to them end here.
    fields_.clear();
    for (size_t i = 0; i < defs.size(); ++i) fields_.push_back(std::make_unique<Field>(this, defs[i], static_cast<int>(i)));
}

void DataSet::destroyFields() { fields_.clear(); }

void DataSet::loadFields(const std::vector<Variant>* row) {
    // Stores values as they are, without conversion, fieldChanging or an event. A row of two
    // values leaves a third field Null.
    for (size_t i = 0; i < fields_.size(); ++i) fields_[i]->value_ = row && i < row->size() ? (*row)[i] : Variant::null();
}

std::vector<Variant> DataSet::fieldValues() const {
    std::vector<Variant> values;
    for (const auto& f : fields_) values.push_back(f->value_);
    return values;
}

void DataSet::checkActive() const {
    if (!active()) throw DataSetError("Cannot perform this operation on a closed dataset");
}

}  // namespace platform::data
