#include "platform/ui/db_edit.h"

#include <QSignalBlocker>

#include <exception>

#include "platform/config/regional_settings.h"
#include "platform/data/field.h"
#include "platform/ui/beep.h"
#include "platform/ui/field_text.h"
#include "platform/ui/guard.h"
#include "platform/ui/typed_keys.h"

namespace platform::ui {

using platform::data::FieldType;

DBEdit::DBEdit(QWidget* parent) : Edit(parent) {
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { shownText_ = text; });
}

void DBEdit::setDataSource(DataSource* source) {
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataSource::dataChanged, this, &DBEdit::showField);
        connect(source_, &DataSource::stateChanged, this, [this] {
            // Post and cancel end the edit: what the field holds now shows.
            if (!platform::data::isEditing(source_->state())) showField();
        });
        connect(source_, &QObject::destroyed, this, &DBEdit::showField);
    }
    modified_ = false;
    showField();
}

void DBEdit::setDataField(const QString& name) {
    fieldName_ = name;
    modified_ = false;
    showField();
}

platform::data::Field* DBEdit::field() const {
    if (!source_ || !source_->dataSet() || !source_->dataSet()->active() || fieldName_.isEmpty()) return nullptr;
    return source_->dataSet()->findField(fieldName_.toStdString());
}

void DBEdit::showField() {
    if (modified_ && field()) return;
    modified_ = false;
    const platform::data::Field* f = field();
    const QString shown = f ? shownText(fieldText(*f)) : QString();
    // The same text again keeps the selection and the caret.
    if (shown != text()) setText(shown);
}

void DBEdit::reset() {
    modified_ = false;
    showField();
    selectAll();
}

void DBEdit::updateRecord() {
    platform::data::Field* f = field();
    if (!modified_ || !f) return;
    if (!source_->edit()) return;
    modified_ = false;
    try {
        setFieldText(*f, storedText(text()));
    } catch (...) {
        modified_ = true;
        throw;
    }
    showField();
}

bool DBEdit::validCharacter(QChar key) const {
    const platform::data::Field* f = field();
    if (!f || key.unicode() < 32) return true;
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    const bool sign = key == QLatin1Char('+') || key == QLatin1Char('-');
    switch (f->type()) {
        case FieldType::ShortInt:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt: return digit || sign;
        case FieldType::Float:
        case FieldType::FMTBcd:
            return digit || sign || key == QLatin1Char('E') || key == QLatin1Char('e') ||
                   key == config::RegionalSettings::current().decimalSeparator;
        default: return true;
    }
}

void DBEdit::KeyPress(QChar& key) {
    Edit::KeyPress(key);
    if (key.isNull()) return;
    if (!validCharacter(key)) {
        beep();
        key = QChar();
        return;
    }
    if (key.unicode() == kEscapeChar && field()) {
        reset();
        key = QChar();
    }
}

QString DBEdit::adjustEditedText(const QString&, const QString& after, int&) { return after; }

void DBEdit::onTextEdited(const QString& text) {
    const QString before = shownText_;
    bool editing = false;
    // A dataset that refuses the edit shows its error; the text goes back.
    if (field()) guarded(this, [&] { editing = source_->edit(); });
    if (!editing) {
        beep();
        const QSignalBlocker block(this);
        setText(before);
        shownText_ = before;
        return;
    }
    int cursor = cursorPosition();
    const QString kept = adjustEditedText(before, text, cursor);
    if (kept != text) {
        setText(kept);
        setCursorPosition(cursor);
    }
    modified_ = true;
}

void DBEdit::DoExit() {
    std::exception_ptr error;
    try {
        updateRecord();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        // The field keeps the focus and the typed text until it can be written.
        refuseExit([&] { guarded(this, [&] { std::rethrow_exception(error); }); });
        return;
    }
    Edit::DoExit();
}

}  // namespace platform::ui
