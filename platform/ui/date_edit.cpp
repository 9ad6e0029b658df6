#include "platform/ui/date_edit.h"

#include <QAction>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QStyle>

#include <cmath>

#include "platform/ui/beep.h"

namespace platform::ui {

namespace {
const QDate kEpoch(1899, 12, 30);
const QString kFormat = QStringLiteral("dd/MM/yyyy");
}  // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent) {
    setInputMask(QStringLiteral("99/99/9999;_"));
    showDate(kNoDate);
    QAction* dropDown = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    connect(dropDown, &QAction::triggered, this, &DateEdit::showCalendar);
}

void DateEdit::showCalendar() {
    if (!calendar_) {
        calendar_ = new QCalendarWidget(this);
        calendar_->setWindowFlags(Qt::Popup);
        // One click on a day picks it, as Enter does.
        const auto choose = [this](const QDate& chosen) {
            calendar_->hide();
            setDate(fromQDate(chosen));
            setFocus(Qt::PopupFocusReason);
        };
        connect(calendar_, &QCalendarWidget::clicked, this, choose);
        connect(calendar_, &QCalendarWidget::activated, this, choose);
    }
    const platform::data::DateTime shown = date();
    calendar_->setSelectedDate(shown == kNoDate ? QDate::currentDate() : toQDate(shown));
    calendar_->move(mapToGlobal(rect().bottomLeft()));
    calendar_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

QDate DateEdit::toQDate(platform::data::DateTime value) {
    if (!std::isfinite(value)) return {};
    return kEpoch.addDays(static_cast<qint64>(std::floor(value)));
}

platform::data::DateTime DateEdit::fromQDate(const QDate& date) {
    return date.isValid() ? static_cast<platform::data::DateTime>(kEpoch.daysTo(date)) : kNoDate;
}

DateEdit::Parse DateEdit::parse(QDate* out) const {
    const QString digits = text().remove(QLatin1Char('/')).trimmed();
    if (digits.isEmpty()) return Parse::Empty;
    const QDate d = QDate::fromString(text(), kFormat);
    if (!d.isValid()) return Parse::Invalid;
    *out = d;
    return Parse::Date;
}

platform::data::DateTime DateEdit::date() const {
    QDate d;
    switch (parse(&d)) {
        case Parse::Date: return fromQDate(d);
        case Parse::Empty: return kNoDate;
        case Parse::Invalid: break;
    }
    return committed_;
}

void DateEdit::setDate(platform::data::DateTime value) {
    const QDate d = toQDate(value);
    const platform::data::DateTime day = d.isValid() && d.year() >= 1 ? fromQDate(d) : kNoDate;
    showDate(day);
    if (day != committed_) {
        committed_ = day;
        emit dateChanged(day);
    }
}

void DateEdit::showDate(platform::data::DateTime value) {
    setText(value == kNoDate ? QString() : toQDate(value).toString(kFormat));
}

void DateEdit::commit() {
    QDate d;
    switch (parse(&d)) {
        case Parse::Date: setDate(fromQDate(d)); break;
        case Parse::Empty: setDate(kNoDate); break;
        case Parse::Invalid:
            // An impossible or incomplete date goes back to the last good one.
            beep();
            showDate(committed_);
            break;
    }
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) commit();
    QLineEdit::focusOutEvent(event);
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 || (event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) commit();
    QLineEdit::keyPressEvent(event);
}

}  // namespace platform::ui
