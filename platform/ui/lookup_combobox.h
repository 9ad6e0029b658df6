#pragma once
// Lookup picker: shows the list field of its rows and holds the key field of
// the chosen row as its value. Until a row is chosen or a value is set, the
// value is Null, which is not 0. A value that no row carries is kept and
// shows no text.

#include <QComboBox>
#include <QString>

#include <vector>

#include "platform/data/variant.h"

namespace platform::data {
class MemoryDataSet;
}

namespace platform::ui {

struct LookupRow {
    platform::data::Variant key;
    QString text;
};

class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit LookupComboBox(QWidget* parent = nullptr);

    // Names of the rows' key and list fields, as the layouts give them
    // ("CODIGO_EMPRESA", "RAZAO_SOCIAL"); the data binding reads them.
    void setKeyFieldName(const QString& name) { keyField_ = name; }
    const QString& keyFieldName() const { return keyField_; }
    void setListFieldName(const QString& name) { listField_ = name; }
    const QString& listFieldName() const { return listField_; }

    // Takes its rows from the visible rows of `dataSet` (key and list fields
    // by the names above) and follows the dataset as it opens, closes and
    // changes. Not owned; the dataset may be destroyed before or after the
    // picker; detach (nullptr) only while it is alive.
    void setListSource(platform::data::MemoryDataSet* dataSet);
    platform::data::MemoryDataSet* listSource() const { return source_; }
    // Reads the rows from the list source again.
    void reloadRows();

    // Replaces the rows; the value is kept and shown again if a row carries it.
    void setRows(std::vector<LookupRow> rows);
    const std::vector<LookupRow>& rows() const { return rows_; }

    const platform::data::Variant& value() const { return value_; }
    void setValue(const platform::data::Variant& value);

    // Key equality as the picker sees it: numbers by value whatever their
    // width, text by text, Null and Empty never match a row.
    static bool sameKey(const platform::data::Variant& a, const platform::data::Variant& b);

signals:
    void valueChanged();

private:
    void showValue();
    void rowChosen(int index);

    platform::data::MemoryDataSet* source_ = nullptr;
    int observerId_ = 0;
    QString keyField_;
    QString listField_;
    std::vector<LookupRow> rows_;
    platform::data::Variant value_ = platform::data::Variant::null();
};

}  // namespace platform::ui
