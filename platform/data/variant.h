#pragma once
// A value as the data layer carries it: a null state distinct from zero and
// from empty text, whole and fractional numbers, text (UTF-8) and date-times.
// A server decimal with more digits than a double holds stays an exact
// decimal (its canonical text: optional '-', digits, optional '.' and digits).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

namespace platform::data {

// Date-times are counts of days since 30 December 1899; the fraction is the time of day.
using DateTime = double;

DateTime encodeDate(int year, int month, int day);
DateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second);
struct DateParts {
    int year, month, day, hour, minute, second;
};
DateParts decodeDateTime(DateTime value);  // rounded to the nearest second

enum class VarType { Empty, Null, Boolean, Int32, Int64, Double, String, Date, Decimal };

// The names the conversion error uses ("Null", "Double", ...).
const char* varTypeName(VarType type);

// Raised when a value cannot take the asked type:
// "Could not convert variant of type (Null) into type (Double)".
class ConversionError : public std::runtime_error {
public:
    ConversionError(VarType from, VarType to);
};

class Variant {
public:
    Variant() = default;  // Empty (unassigned)
    static Variant null();
    Variant(bool v);
    Variant(int32_t v);
    Variant(int64_t v);
    Variant(double v);
    Variant(std::string v);
    Variant(const char* v);
    static Variant date(DateTime v);
    // Throws std::invalid_argument unless `canonical` is a canonical decimal text.
    static Variant decimal(std::string canonical);

    VarType type() const { return type_; }
    bool isNull() const { return type_ == VarType::Null; }
    bool isEmpty() const { return type_ == VarType::Empty; }
    bool isNullOrEmpty() const { return type_ == VarType::Null || type_ == VarType::Empty; }
    bool isNumber() const;

    // Conversions follow the variant rules: Null and Empty convert to nothing
    // numeric (ConversionError), Empty to "" and 0 where the rules allow it.
    double toDouble() const;
    int32_t toInt32() const;
    int64_t toInt64() const;
    bool toBool() const;
    DateTime toDateTime() const;
    std::string toString() const;  // Null gives ""

    bool operator==(const Variant& other) const;

private:
    VarType type_ = VarType::Empty;
    std::variant<std::monostate, bool, int64_t, double, std::string> v_;
};

}  // namespace platform::data
