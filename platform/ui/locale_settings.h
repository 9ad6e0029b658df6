#pragma once
// The regional settings numbers are written and read with. Taken from the
// system once; tests (and a host with its own idea of the locale) may replace them.

#include <QChar>

namespace platform::ui {

struct LocaleSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');

    static LocaleSettings fromSystem();
    static const LocaleSettings& current();
    static void setCurrent(const LocaleSettings& settings);
};

}  // namespace platform::ui
