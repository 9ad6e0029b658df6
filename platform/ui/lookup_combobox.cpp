#include "platform/ui/lookup_combobox.h"

#include <QPointer>
#include <QSignalBlocker>

#include "platform/data/memory_dataset.h"

namespace platform::ui {

using platform::data::Variant;
using platform::data::VarType;

LookupComboBox::LookupComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &LookupComboBox::rowChosen);
}

bool LookupComboBox::sameKey(const Variant& a, const Variant& b) {
    if (a.isNullOrEmpty() || b.isNullOrEmpty()) return false;
    const bool aText = a.type() == VarType::String, bText = b.type() == VarType::String;
    if (aText || bText) return aText && bText && a.toString() == b.toString();
    return a.toDouble() == b.toDouble();
}

void LookupComboBox::setListSource(platform::data::MemoryDataSet* dataSet) {
    if (source_ && observerId_) source_->removeObserver(observerId_);
    source_ = dataSet;
    observerId_ = 0;
    if (source_) {
        // The dataset may outlive the picker: the observer checks that the picker still exists.
        observerId_ = source_->addObserver(
            [self = QPointer<LookupComboBox>(this)](platform::data::DataSet& changed, platform::data::DataSetEvent event) {
                using platform::data::DataSetEvent;
                if (!self || &changed != self->source_) return;
                if (event == DataSetEvent::Opened || event == DataSetEvent::Closed || event == DataSetEvent::DataChanged)
                    self->reloadRows();
            });
    }
    reloadRows();
}

void LookupComboBox::reloadRows() {
    std::vector<LookupRow> rows;
    if (source_ && source_->active()) {
        // Unknown field names fail here, naming the field, like any field lookup.
        const int key = source_->fieldByName(keyField_.toStdString()).index();
        const int list = source_->fieldByName(listField_.toStdString()).index();
        const int count = source_->recordCount();
        rows.reserve(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row)
            rows.push_back({source_->valueAt(row, key), QString::fromStdString(source_->valueAt(row, list).toString())});
    }
    setRows(std::move(rows));
}

void LookupComboBox::setRows(std::vector<LookupRow> rows) {
    rows_ = std::move(rows);
    const QSignalBlocker block(this);
    clear();
    for (const LookupRow& row : rows_) addItem(row.text);
    showValue();
}

void LookupComboBox::setValue(const Variant& value) {
    const bool changed = !(value_.type() == value.type() && (value_.isNullOrEmpty() || value_ == value));
    value_ = value;
    showValue();
    if (changed) emit valueChanged();
}

void LookupComboBox::showValue() {
    int index = -1;
    for (size_t i = 0; i < rows_.size(); ++i)
        if (sameKey(rows_[i].key, value_)) {
            index = static_cast<int>(i);
            break;
        }
    const QSignalBlocker block(this);
    setCurrentIndex(index);
}

void LookupComboBox::rowChosen(int index) {
    if (index < 0 || index >= static_cast<int>(rows_.size())) return;
    setValue(rows_[static_cast<size_t>(index)].key);
}

}  // namespace platform::ui
