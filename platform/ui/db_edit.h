#pragma once
// The data-aware edit: shows one field of the current row of a data source's
// dataset, puts the data source into edit mode when the user changes the
// text, and writes the text back to the field when the field is left.

#include <QPointer>
#include <QString>

#include "platform/ui/data_source.h"
#include "platform/ui/edit.h"

namespace platform::data {
class Field;
}

namespace platform::ui {

class DBEdit : public Edit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    void setDataSource(DataSource* source);
    DataSource* dataSource() const { return source_; }
    void setDataField(const QString& name);
    const QString& dataField() const { return fieldName_; }

    // The bound field of the open dataset; nullptr when there is none.
    platform::data::Field* field() const;

    // The text differs from the field since the user changed it.
    bool modified() const { return modified_; }
    // Writes a changed text to the field (errors as setFieldText raises them).
    void updateRecord();
    // Shows the field again, dropping what was typed.
    void reset();

protected:
    // The standard processing: a character the field's type cannot hold is
    // dropped with a beep; Escape shows the field again.
    void KeyPress(QChar& key) override;
    // Writes the record; when that fails, shows the error and takes the focus
    // back. Then OnExit.
    void DoExit() override;

    // The user changed the text from `before` to `after`; a subclass may
    // change what stays (and where the caret goes). The default keeps it.
    virtual QString adjustEditedText(const QString& before, const QString& after, int& cursor);

    // The field's text as the edit shows it, and a shown text as the field
    // stores it; the same text both ways unless a subclass formats it.
    virtual QString shownText(const QString& stored) const { return stored; }
    virtual QString storedText(const QString& shown) const { return shown; }

private:
    void showField();
    void onTextEdited(const QString& text);
    bool validCharacter(QChar key) const;

    QPointer<DataSource> source_;
    QString fieldName_;
    bool modified_ = false;
    QString shownText_;  // the text before the user's last change
};

}  // namespace platform::ui
