#include "platform/ui/lookup_combobox.h"

#include <QSignalBlocker>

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
