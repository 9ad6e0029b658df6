#include "platform/reporting/format_settings.h"

#include <cmath>

namespace platform::reporting {

FormatSettings FormatSettings::fromLocale(const QLocale& locale) {
    FormatSettings s;
    static_cast<config::RegionalSettings&>(s) = config::RegionalSettings::fromLocale(locale);
    return s;
}

namespace {

bool isNumberPatternChar(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') || c == QLatin1Char('.');
}

QString groupDigits(const QString& digits, QChar separator) {
    if (digits.size() <= 3) return digits;
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (i - lead) % 3 == 0) out.append(separator);
        out.append(digits.at(i));
    }
    return out;
}

}  // namespace

QString formatNumber(double value, const QString& fullPattern, const FormatSettings& settings) {
    // Only the first section of "pos;neg;zero" patterns is honoured; negatives get a sign.
    const QString pattern = fullPattern.section(QLatin1Char(';'), 0, 0);
    qsizetype begin = 0;
    while (begin < pattern.size() && !isNumberPatternChar(pattern.at(begin))) ++begin;
    qsizetype end = pattern.size();
    while (end > begin && !isNumberPatternChar(pattern.at(end - 1))) --end;
    const QString prefix = pattern.left(begin);
    const QString suffix = pattern.mid(end);
    const QString core = pattern.mid(begin, end - begin);
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? core : core.left(point);
    const QString fracPattern = point < 0 ? QString() : core.mid(point + 1);
    const bool grouping = intPattern.contains(QLatin1Char(','));
    const int minInt = int(intPattern.count(QLatin1Char('0')));
    const int minFrac = int(fracPattern.count(QLatin1Char('0')));
    const int maxFrac = minFrac + int(fracPattern.count(QLatin1Char('#')));

    if (!std::isfinite(value)) return QString::number(value);
    const QString fixed = QString::number(std::fabs(value), 'f', maxFrac);
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    QString fracDigits = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (fracDigits.size() > minFrac && fracDigits.endsWith(QLatin1Char('0'))) fracDigits.chop(1);
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0'))) intDigits.remove(0, 1);
    if (intDigits == QLatin1String("0") && minInt == 0) intDigits.clear();
    while (intDigits.size() < minInt) intDigits.prepend(QLatin1Char('0'));

    bool allZero = true;
    for (QChar c : intDigits + fracDigits)
        if (c != QLatin1Char('0')) allZero = false;

    QString out = prefix;
    if (value < 0 && !allZero) out.append(QLatin1Char('-'));
    out.append(grouping ? groupDigits(intDigits, settings.thousandSeparator) : intDigits);
    if (!fracDigits.isEmpty()) {
        out.append(settings.decimalSeparator);
        out.append(fracDigits);
    }
    out.append(suffix);
    return out;
}

QString formatDateTime(data::DateTime value, const QString& pattern, const FormatSettings& settings) {
    const data::DateParts p = data::decodeDateTime(value);
    QString out;
    out.reserve(pattern.size() + 4);
    bool afterHour = false;
    auto number = [&out](int v, int width) { out.append(QString::number(v).rightJustified(width, QLatin1Char('0'))); };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == lower) ++run;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype close = pattern.indexOf(c, i + 1);
            const qsizetype stop = close < 0 ? pattern.size() : close;
            out.append(pattern.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        const int width = run >= 2 ? 2 : 1;
        switch (lower.unicode()) {
            case 'd': number(p.day, width); afterHour = false; break;
            case 'm':
                if (afterHour) number(p.minute, width);
                else number(p.month, width);
                afterHour = false;
                break;
            case 'y':
                if (run <= 2) number(p.year % 100, 2);
                else number(p.year, 4);
                afterHour = false;
                break;
            case 'h': number(p.hour, width); afterHour = true; break;
            case 'n': number(p.minute, width); afterHour = false; break;
            case 's': number(p.second, width); afterHour = false; break;
            case '/': out.append(QString(run, settings.dateSeparator)); break;
            case ':': out.append(QString(run, settings.timeSeparator)); break;
            default: out.append(pattern.mid(i, run)); break;
        }
        i += run;
    }
    return out;
}

QString formatValue(const data::Variant& value, const QString& pattern, const FormatSettings& settings) {
    using data::VarType;
    switch (value.type()) {
        case VarType::Null:
        case VarType::Empty: return {};
        case VarType::Date: {
            if (!pattern.isEmpty()) return formatDateTime(value.toDateTime(), pattern, settings);
            const double v = value.toDateTime();
            QString text = formatDateTime(v, settings.shortDateFormat, settings);
            if (v != std::trunc(v)) text += QLatin1Char(' ') + formatDateTime(v, settings.longTimeFormat, settings);
            return text;
        }
        case VarType::Int32:
        case VarType::Int64:
            if (!pattern.isEmpty()) return formatNumber(value.toDouble(), pattern, settings);
            return QString::number(value.toInt64());
        case VarType::Double:
        case VarType::Decimal: {
            if (!pattern.isEmpty()) return formatNumber(value.toDouble(), pattern, settings);
            QString text = value.type() == VarType::Decimal ? QString::fromStdString(value.toString())
                                                            : QString::number(value.toDouble(), 'g', 15);
            text.replace(QLatin1Char('.'), settings.decimalSeparator);
            return text;
        }
        case VarType::String:
        case VarType::Boolean: break;
    }
    return QString::fromStdString(value.toString());
}

}  // namespace platform::reporting
