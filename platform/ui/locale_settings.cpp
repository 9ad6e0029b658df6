#include "platform/ui/locale_settings.h"

#include <QLocale>

namespace platform::ui {

namespace {
LocaleSettings& stored() {
    static LocaleSettings settings = LocaleSettings::fromSystem();
    return settings;
}

QChar firstChar(const QString& text, QChar fallback) { return text.isEmpty() ? fallback : text.front(); }

// The first character of a date or time format that is neither a field letter, a quote nor a blank.
QChar separatorIn(const QString& format, QChar fallback) {
    for (QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\'')) return c;
    return fallback;
}
}  // namespace

LocaleSettings LocaleSettings::fromSystem() {
    const QLocale locale = QLocale::system();
    LocaleSettings settings;
    settings.decimalSeparator = firstChar(locale.decimalPoint(), QLatin1Char('.'));
    settings.thousandSeparator = firstChar(locale.groupSeparator(), QLatin1Char(','));
    settings.dateSeparator = separatorIn(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    settings.timeSeparator = separatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return settings;
}

const LocaleSettings& LocaleSettings::current() { return stored(); }

void LocaleSettings::setCurrent(const LocaleSettings& settings) { stored() = settings; }

}  // namespace platform::ui
