#include "platform/ui/field_text.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <stdexcept>

#include "platform/config/regional_settings.h"
#include "platform/data/field.h"

namespace platform::ui {

using platform::data::Field;
using platform::data::FieldType;
using platform::data::Variant;
using platform::data::VarType;

namespace {

const QDate kDayZero(1899, 12, 30);

QString numberText(const Variant& value) {
    if (value.type() == VarType::Int32 || value.type() == VarType::Int64) return QString::number(value.toInt64());
    QString text = QString::number(value.toDouble(), 'g', 15);
    return text.replace(QLatin1Char('.'), config::RegionalSettings::current().decimalSeparator);
}

QString dateText(double days) {
    const double whole = std::floor(days);
    const QDate date = kDayZero.addDays(static_cast<qint64>(whole));
    const int seconds = static_cast<int>(std::lround((days - whole) * 86400.0));
    if (seconds == 0 || seconds == 86400) return date.toString(QStringLiteral("dd/MM/yyyy"));
    return date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') +
           QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
}

// The clerk reads these: in Portuguese, whatever the process's locale.
[[noreturn]] void notValid(const QString& text, const char* what) {
    throw std::runtime_error("'" + text.toStdString() + "' não é " + what);
}

Variant integerValue(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) notValid(text, "um número inteiro válido");
    return Variant(static_cast<int64_t>(v));
}

Variant floatValue(const QString& text) {
    QString plain = text;
    const QChar separator = config::RegionalSettings::current().decimalSeparator;
    if (separator != QLatin1Char('.')) {
        if (plain.contains(QLatin1Char('.'))) notValid(text, "um número válido");
        plain.replace(separator, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v)) notValid(text, "um número válido");
    return Variant(v);
}

Variant dateValue(const QString& text) {
    for (const char* format : {"dd/MM/yyyy", "dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "d/M/yyyy"}) {
        const QDateTime when = QDateTime::fromString(text, QString::fromLatin1(format));
        if (!when.isValid()) continue;
        const double days = static_cast<double>(kDayZero.daysTo(when.date())) + when.time().msecsSinceStartOfDay() / 86400000.0;
        return Variant::date(days);
    }
    notValid(text, "uma data válida");
}

}  // namespace

QString fieldText(const Field& field) {
    const Variant& value = field.value();
    if (value.isNullOrEmpty()) return {};
    switch (field.type()) {
        case FieldType::ShortInt:
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Float:
        case FieldType::FMTBcd: return numberText(value);
        case FieldType::SQLTimeStamp: return dateText(value.toDateTime());
        case FieldType::Boolean: return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        default: return QString::fromStdString(value.toString());
    }
}

namespace {

// A number the field's type cannot hold ('99999999999' in an integer field).
void setNumber(Field& field, const Variant& value, const QString& text) {
    try {
        field.setValue(value);
    } catch (const platform::data::ConversionError&) {
        throw std::runtime_error("'" + text.toStdString() + "' não cabe no campo " + field.name());
    }
}

}  // namespace

void setFieldText(Field& field, const QString& text) {
    const FieldType type = field.type();
    if (type == FieldType::String || type == FieldType::WideString || type == FieldType::Unknown) {
        field.setValue(Variant(text.toStdString()));
        return;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        field.clear();
        return;
    }
    switch (type) {
        case FieldType::Float: setNumber(field, floatValue(trimmed), trimmed); return;
        case FieldType::FMTBcd: {
            const bool whole = !trimmed.contains(config::RegionalSettings::current().decimalSeparator);
            setNumber(field, whole ? integerValue(trimmed) : floatValue(trimmed), trimmed);
            return;
        }
        case FieldType::SQLTimeStamp: field.setValue(dateValue(trimmed)); return;
        case FieldType::Boolean: {
            const QString upper = trimmed.toUpper();
            if (upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE"))
                notValid(text, "um valor lógico válido (True ou False)");
            field.setValue(Variant(upper == QLatin1String("TRUE")));
            return;
        }
        default: setNumber(field, integerValue(trimmed), trimmed); return;
    }
}

}  // namespace platform::ui
