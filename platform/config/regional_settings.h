#pragma once
// The regional settings numbers, dates and times are written and read with:
// the module's own texts, the screens' edits and the report engine all take
// their separators from here. The module-wide settings are the system's, read
// once; tests (and a host with its own idea of the locale) may replace them.

#include <QChar>
#include <QLocale>

namespace platform::config {

struct RegionalSettings {
    // The plant's own convention, until a locale's is read.
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');

    static RegionalSettings fromLocale(const QLocale& locale);
    static RegionalSettings fromSystem() { return fromLocale(QLocale::system()); }
    static const RegionalSettings& current();
    static void setCurrent(const RegionalSettings& settings);
};

}  // namespace platform::config
