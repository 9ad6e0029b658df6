#include "platform/ui/locale_settings.h"

#include <QLocale>

namespace platform::ui {

namespace {
LocaleSettings& stored() {
    static LocaleSettings settings = LocaleSettings::fromSystem();
    return settings;
}

QChar firstChar(const QString& text, QChar fallback) { return text.isEmpty() ? fallback : text.front(); }
}  // namespace

LocaleSettings LocaleSettings::fromSystem() {
    const QLocale locale = QLocale::system();
    LocaleSettings settings;
    settings.decimalSeparator = firstChar(locale.decimalPoint(), QLatin1Char('.'));
    settings.thousandSeparator = firstChar(locale.groupSeparator(), QLatin1Char(','));
    return settings;
}

const LocaleSettings& LocaleSettings::current() { return stored(); }

void LocaleSettings::setCurrent(const LocaleSettings& settings) { stored() = settings; }

}  // namespace platform::ui
