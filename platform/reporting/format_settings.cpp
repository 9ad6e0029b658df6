#include "platform/reporting/format_settings.h"

#include <charconv>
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

namespace {

struct NumberPattern {
    QString prefix, suffix;
    bool grouping = false;
    int minInt = 0, minFrac = 0, maxFrac = 0;
};

NumberPattern numberPattern(const QString& fullPattern) {
    // Only the first section of "pos;neg;zero" patterns is honoured; negatives get a sign.
    const QString pattern = fullPattern.section(QLatin1Char(';'), 0, 0);
    qsizetype begin = 0;
    while (begin < pattern.size() && !isNumberPatternChar(pattern.at(begin))) ++begin;
    qsizetype end = pattern.size();
    while (end > begin && !isNumberPatternChar(pattern.at(end - 1))) --end;
    NumberPattern p;
    p.prefix = pattern.left(begin);
    p.suffix = pattern.mid(end);
    const QString core = pattern.mid(begin, end - begin);
    const qsizetype point = core.indexOf(QLatin1Char('.'));
    const QString intPattern = point < 0 ? core : core.left(point);
    const QString fracPattern = point < 0 ? QString() : core.mid(point + 1);
    p.grouping = intPattern.contains(QLatin1Char(','));
    p.minInt = int(intPattern.count(QLatin1Char('0')));
    p.minFrac = int(fracPattern.count(QLatin1Char('0')));
    p.maxFrac = p.minFrac + int(fracPattern.count(QLatin1Char('#')));
    return p;
}

// fixed: the magnitude's digits, rounded to the pattern's most decimals ("1234.500").
QString layOut(const QString& fixed, bool negative, const NumberPattern& p, const FormatSettings& settings) {
    const qsizetype dot = fixed.indexOf(QLatin1Char('.'));
    QString intDigits = dot < 0 ? fixed : fixed.left(dot);
    QString fracDigits = dot < 0 ? QString() : fixed.mid(dot + 1);
    while (fracDigits.size() > p.minFrac && fracDigits.endsWith(QLatin1Char('0'))) fracDigits.chop(1);
    while (intDigits.size() > 1 && intDigits.startsWith(QLatin1Char('0'))) intDigits.remove(0, 1);
    if (intDigits == QLatin1String("0") && p.minInt == 0) intDigits.clear();
    while (intDigits.size() < p.minInt) intDigits.prepend(QLatin1Char('0'));

    bool allZero = true;
    for (QChar c : intDigits + fracDigits)
        if (c != QLatin1Char('0')) allZero = false;

    QString out = p.prefix;
    if (negative && !allZero) out.append(QLatin1Char('-'));
    out.append(p.grouping ? groupDigits(intDigits, settings.thousandSeparator) : intDigits);
    if (!fracDigits.isEmpty()) {
        out.append(settings.decimalSeparator);
        out.append(fracDigits);
    }
    out.append(p.suffix);
    return out;
}

// An exact decimal's magnitude rounded half away from zero to `places` decimals.
QString fixedDigits(const QString& canonical, int places) {
    QString digits = canonical.startsWith(QLatin1Char('-')) ? canonical.mid(1) : canonical;
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    const bool up = fraction.size() > places && fraction.at(places) >= QLatin1Char('5');
    fraction = fraction.left(places).leftJustified(places, QLatin1Char('0'));
    QString all = whole + fraction;
    for (qsizetype i = all.size() - 1; up && i >= 0; --i) {
        if (all.at(i) != QLatin1Char('9')) {
            all[i] = QChar(all.at(i).unicode() + 1);
            break;
        }
        all[i] = QLatin1Char('0');
        if (i == 0) all.prepend(QLatin1Char('1'));
    }
    if (places == 0) return all;
    return all.left(all.size() - places) + QLatin1Char('.') + all.right(places);
}

}  // namespace

QString formatNumber(double value, const QString& fullPattern, const FormatSettings& settings) {
    if (!std::isfinite(value)) return QString::number(value);
    // Rounded from the shortest decimal that reads back as the double, the
    // decimal the server gave (2.0015 is 2.00149999... in binary and rounds up).
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    if (ec != std::errc()) return QString::number(value);
    return formatDecimal(QString::fromLatin1(text, end - text), fullPattern, settings);
}

QString formatDecimal(const QString& canonical, const QString& fullPattern, const FormatSettings& settings) {
    const NumberPattern p = numberPattern(fullPattern);
    return layOut(fixedDigits(canonical, p.maxFrac), canonical.startsWith(QLatin1Char('-')), p, settings);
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
            case 'd':
                number(p.day, width);
                afterHour = false;
                break;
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
            case 'h':
                number(p.hour, width);
                afterHour = true;
                break;
            case 'n':
                number(p.minute, width);
                afterHour = false;
                break;
            case 's':
                number(p.second, width);
                afterHour = false;
                break;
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
            if (!pattern.isEmpty()) return formatDecimal(QString::number(value.toInt64()), pattern, settings);
            return QString::number(value.toInt64());
        case VarType::Double:
        case VarType::Decimal: {
            // A decimal with more digits than a double keeps prints every one of them.
            if (!pattern.isEmpty() && value.type() == VarType::Decimal)
                return formatDecimal(QString::fromStdString(value.toString()), pattern, settings);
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
