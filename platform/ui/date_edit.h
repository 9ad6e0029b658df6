#pragma once
// Date edit: masked "dd/mm/yyyy" input, date only, with a drop-down calendar
// (its button, F4 or Alt+Down). An empty field is the no-date value, day
// -700000 counted from 30 December 1899.

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

#include "platform/data/variant.h"

namespace platform::ui {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr platform::data::DateTime kNoDate = -700000;

    explicit DateEdit(QWidget* parent = nullptr);

    // The date shown; kNoDate when the field is empty. While the user is half
    // way through typing a date, the last complete one.
    platform::data::DateTime date() const;
    // The time of day is dropped; kNoDate (or anything before year 1) empties the field.
    void setDate(platform::data::DateTime value);
    bool isEmptyDate() const { return date() == kNoDate; }
    void clearDate() { setDate(kNoDate); }

    static QDate toQDate(platform::data::DateTime value);
    static platform::data::DateTime fromQDate(const QDate& date);

    // Opens the drop-down calendar on the date shown (today when empty).
    void showCalendar();
    QCalendarWidget* calendar() const { return calendar_; }

signals:
    void dateChanged(double value);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the text says: a date, empty, or neither (incomplete or impossible).
    enum class Parse { Date, Empty, Invalid };
    Parse parse(QDate* out) const;
    void commit();
    void showDate(platform::data::DateTime value);

    platform::data::DateTime committed_ = kNoDate;
    QCalendarWidget* calendar_ = nullptr;
};

}  // namespace platform::ui
