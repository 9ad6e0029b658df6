#pragma once
// Display formats of data texts: number patterns (",0", "#,##0.000") and
// date-time patterns ("dd/mm/yyyy", "dd/mm/yyyy hh:mm") rendered with the
// separators of a settable format-settings object.

#include "platform/config/regional_settings.h"
#include "platform/data/variant.h"

#include <QChar>
#include <QLocale>
#include <QString>

namespace platform::reporting {

// A report's own copy of the regional separators, with the formats of dates
// and times shown without a pattern.
struct FormatSettings : config::RegionalSettings {
    // Used for dates shown without a format of their own.
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");

    // Separators of a locale (the computer's regional settings by default).
    static FormatSettings fromLocale(const QLocale& locale = QLocale::system());
};

// Number pattern: '0' a required digit, '#' an optional digit, ',' anywhere in
// the integer part turns on grouping, '.' starts the decimals. Text outside
// those characters is kept as a literal prefix or suffix. Rounded half away
// from zero from the shortest decimal text of the double (which is the
// server's decimal whenever a driver carries one as a double), never from its
// binary value.
QString formatNumber(double value, const QString& pattern, const FormatSettings& settings);
// The same for an exact decimal's canonical text (data::Variant::decimal), rounded half away from zero.
QString formatDecimal(const QString& canonical, const QString& pattern, const FormatSettings& settings);

// Date-time pattern: d dd m mm yy yyyy h hh n nn s ss; "m"/"mm" right after an
// hour means minutes. '/' and ':' print as the date and time separators.
QString formatDateTime(data::DateTime value, const QString& pattern, const FormatSettings& settings);

// A field value as a data text shows it. Null prints as nothing. With no
// pattern, numbers print plainly (no grouping) and dates in the short format.
QString formatValue(const data::Variant& value, const QString& pattern, const FormatSettings& settings);

}  // namespace platform::reporting
