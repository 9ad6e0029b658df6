/*
 * Chooses a field type for each result column, converts values to it and gives typed access to
 * them. describeColumn takes the type from the mapping rules, or from a default for the source
 * type; toFieldValue then fits a value to that type. A write through Field::setValue passes the
 * owner's check, this conversion and a DataChanged event, in that order.
 */
#include "platform/data/field.h"

#include <cmath>
#include <limits>

#include "platform/data/dataset.h"

namespace platform::data {

const char* fieldTypeName(FieldType type) {
    switch (type) {
        case FieldType::Unknown: return "Unknown";
        case FieldType::String: return "String";
        case FieldType::WideString: return "WideString";
        case FieldType::Boolean: return "Boolean";
        case FieldType::ShortInt: return "ShortInt";
        case FieldType::SmallInt: return "SmallInt";
        case FieldType::Integer: return "Integer";
        case FieldType::LargeInt: return "LargeInt";
        case FieldType::Float: return "Float";
        case FieldType::FMTBcd: return "FMTBcd";
        case FieldType::SQLTimeStamp: return "SQLTimeStamp";
    }
    // Reached only when type holds a value outside the enumeration. Having no default case lets a
    // compiler warn about a new type that is missing above.
    return "Unknown";
}

bool isIntegerType(FieldType type) {
    return type == FieldType::ShortInt || type == FieldType::SmallInt || type == FieldType::Integer ||
           type == FieldType::LargeInt;
}

bool isNumericType(FieldType type) { return isIntegerType(type) || type == FieldType::Float || type == FieldType::FMTBcd; }

// The digit limits keep whole numbers within their fields: 2 digits reach 99 of 127, 4 digits 9999
// of 32767, and 8 digits fit 32 bits. From 9 digits on, no whole-number rule applies and
// describeColumn falls back to FMTBcd.
const std::vector<TypeMapRule>& moduleTypeRules() {
    // Precision 0 (undeclared, as for count(*) or sums) is left out of the
    // whole-number rules on purpose: such values can be any size, and an
    // 8-bit field would overflow; they stay decimals.
    static const std::vector<TypeMapRule> rules = {
        {SourceType::Decimal, 0, 38, 1, 38, FieldType::Float},
        {SourceType::Decimal, 1, 2, 0, 0, FieldType::ShortInt},
        {SourceType::Decimal, 3, 4, 0, 0, FieldType::SmallInt},
        {SourceType::Decimal, 5, 8, 0, 0, FieldType::Integer},
        {SourceType::DateTime, 0, 1000, -1000, 1000, FieldType::SQLTimeStamp},
    };
    return rules;
}

FieldDef describeColumn(const ColumnDesc& column, const std::vector<TypeMapRule>& rules) {
    FieldDef def;
    def.name = column.name;
    def.precision = column.precision;
    def.scale = column.scale;
    // The first rule that fits wins, so where ranges overlap the order of the rules matters. All
    // bounds are inclusive: a Decimal of precision 8 and scale 2 becomes Float, with scale 0 it
    // becomes Integer.
    for (const TypeMapRule& r : rules) {
        if (r.source == column.source && column.precision >= r.precisionMin && column.precision <= r.precisionMax &&
            column.scale >= r.scaleMin && column.scale <= r.scaleMax) {
            def.type = r.target;
            if (def.type == FieldType::String || def.type == FieldType::WideString) def.size = column.size;
            return def;
        }
    }
    // No rule fitted. A Decimal of precision 10 and scale 0 ends here, as does one with precision
    // 0 and scale 0 under the module's rules.
    switch (column.source) {
        case SourceType::Decimal: def.type = FieldType::FMTBcd; break;
        case SourceType::Text:
            def.type = FieldType::String;
            def.size = column.size;
            break;
        case SourceType::DateTime: def.type = FieldType::SQLTimeStamp; break;
        case SourceType::Unknown: def.type = FieldType::Unknown; break;
    }
    return def;
}

Variant toFieldValue(FieldType type, const Variant& value) {
    if (value.isNullOrEmpty()) return Variant::null();
    switch (type) {
        case FieldType::String:
        case FieldType::WideString: return value.type() == VarType::String ? value : Variant(value.toString());
        case FieldType::Boolean: return Variant(value.toBool());
        case FieldType::ShortInt:
        case FieldType::SmallInt:
        case FieldType::Integer: {
            const int32_t v = value.toInt32();
            // A limit of 0 means no further check, since toInt32 already gives an Integer. For
            // ShortInt the range is -128 to 127: -128 passes, 128 throws.
            const int32_t limit = type == FieldType::ShortInt ? 127 : type == FieldType::SmallInt ? 32767 : 0;
            if (limit && (v > limit || v < -limit - 1)) throw ConversionError(value.type(), VarType::Int32);
            return Variant(v);
        }
        case FieldType::LargeInt: return Variant(value.toInt64());
        case FieldType::Float: return Variant(value.toDouble());
        case FieldType::FMTBcd: {
            // Integers and decimals skip the double below, which could cost them digits.
            if (value.type() == VarType::Int32 || value.type() == VarType::Int64) return Variant(value.toInt64());
            if (value.type() == VarType::Decimal) return value;
            const double d = value.toDouble();
            // Below 2^53, about 9.007e15, a double holds whole numbers exactly, so the cast loses
            // nothing: 12.0 becomes the integer 12, while 12.5 stays a double. NaN and infinity
            // fail the test and stay doubles too.
            if (std::trunc(d) == d && std::fabs(d) < 9.0e15) return Variant(static_cast<int64_t>(d));
            return Variant(d);
        }
        case FieldType::SQLTimeStamp: return Variant::date(value.toDateTime());
        case FieldType::Unknown: return value;
    }
    return value;
}

Field::Field(DataSet* owner, FieldDef def, int index) : owner_(owner), def_(std::move(def)), index_(index) {}

// The getters read Null as zero, empty text or false; only isNull tells it from a real value of
// that kind.
double Field::asFloat() const { return isNull() ? 0.0 : value_.toDouble(); }
int32_t Field::asInteger() const { return isNull() ? 0 : value_.toInt32(); }
int64_t Field::asLargeInt() const { return isNull() ? 0 : value_.toInt64(); }
std::string Field::asString() const { return isNull() ? std::string() : value_.toString(); }
DateTime Field::asDateTime() const { return isNull() ? 0.0 : value_.toDateTime(); }
bool Field::asBoolean() const { return isNull() ? false : value_.toBool(); }

void Field::setValue(const Variant& v) {
    // Comes first because it may throw, as it does by default, and the old value then stays. A
    // failed conversion on the next line also leaves the value alone and sends no event.
    owner_->fieldChanging(*this);
    value_ = toFieldValue(def_.type, v);
    owner_->notify(DataSetEvent::DataChanged);
}

}  // namespace platform::data
