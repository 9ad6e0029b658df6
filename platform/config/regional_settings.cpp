#include "platform/config/regional_settings.h"

#include <QString>

namespace platform::config {

namespace {
RegionalSettings& stored() {
    static RegionalSettings settings = RegionalSettings::fromSystem();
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

RegionalSettings RegionalSettings::fromLocale(const QLocale& locale) {
    RegionalSettings settings;
    settings.decimalSeparator = firstChar(locale.decimalPoint(), QLatin1Char('.'));
    settings.thousandSeparator = firstChar(locale.groupSeparator(), QLatin1Char(','));
    settings.dateSeparator = separatorIn(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    settings.timeSeparator = separatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return settings;
}

const RegionalSettings& RegionalSettings::current() { return stored(); }

void RegionalSettings::setCurrent(const RegionalSettings& settings) { stored() = settings; }

}  // namespace platform::config
