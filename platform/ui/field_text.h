#pragma once
// A field's value as a control shows and edits it, and back: numbers with the
// regional decimal separator, dates as dd/mm/yyyy, Null as an empty text.

#include <QString>

namespace platform::data {
class Field;
}

namespace platform::ui {

QString fieldText(const platform::data::Field& field);

// Writes `text` to the field (the dataset must be editing). An empty text
// makes a number or a date Null. A text that is not a value of the field's
// type raises an error naming it, in the clerk's Portuguese ("'abc' não é um
// número inteiro válido", "'99999999999' não cabe no campo SIF").
void setFieldText(platform::data::Field& field, const QString& text);

}  // namespace platform::ui
