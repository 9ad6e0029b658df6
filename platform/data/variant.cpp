#include "variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "platform/data/number_text.h"

namespace platform::data {

namespace {

// Years are counted from March, so the leap day falls at the end and month lengths follow one
// formula. Whole 400-year eras of 146097 days are split off first, rounding down for negative
// years. For 1970-01-01 the year becomes 1969: era 4, year 369 of it, day 306, which adds up to
// 719468 and so gives 0.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;  // days since 1970-01-01
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 counted from 1970-01-01.
constexpr int64_t kUnixToDelphi = -25569;

}  // namespace

DateTime encodeDate(int year, int month, int day) { return static_cast<double>(daysFromCivil(year, month, day) - kUnixToDelphi); }

DateTime encodeDateTime(int year, int month, int day, int hour, int minute, int second) {
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    const double date = encodeDate(year, month, day);
    // Before the epoch the fraction counts away from zero, as the date-time convention has it.
    return date >= 0 ? date + time : date - time;
}

DateParts decodeDateTime(DateTime value) {
    double dayPart = std::trunc(value);
    // The fraction is a time of day on either side of the epoch, matching encodeDateTime: -1.25 is
    // 29 December 1899 at 06:00.
    double frac = std::fabs(value - dayPart);
    int64_t seconds = std::llround(frac * 86400.0);
    // Rounding can reach a full day: 0.999999 gives 86400 seconds, which must become midnight of
    // the next day rather than hour 24. Below zero the day part moves away from zero, as the
    // fraction does.
    if (seconds >= 86400) {
        seconds -= 86400;
        dayPart += value >= 0 ? 1 : -1;
    }
    DateParts p{};
    civilFromDays(static_cast<int64_t>(dayPart) + kUnixToDelphi, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    return p;
}

const char* varTypeName(VarType type) {
    switch (type) {
        case VarType::Empty: return "Empty";
        case VarType::Null: return "Null";
        case VarType::Boolean: return "Boolean";
        case VarType::Int32: return "Integer";
        case VarType::Int64: return "Int64";
        case VarType::Double: return "Double";
        case VarType::String: return "UnicodeString";
        case VarType::Date: return "Date";
        case VarType::Decimal: return "FMTBcd";
    }
    return "Unknown";
}

ConversionError::ConversionError(VarType from, VarType to)
    : std::runtime_error(std::string("Could not convert variant of type (") + varTypeName(from) + ") into type (" +
                         varTypeName(to) + ")") {}

Variant Variant::null() {
    Variant v;
    v.type_ = VarType::Null;
    return v;
}
Variant::Variant(bool v) : type_(VarType::Boolean), v_(v) {}
// Widened so that both integer types can be read with get<int64_t>; only the tag remembers the
// width.
Variant::Variant(int32_t v) : type_(VarType::Int32), v_(int64_t{v}) {}
Variant::Variant(int64_t v) : type_(VarType::Int64), v_(v) {}
Variant::Variant(double v) : type_(VarType::Double), v_(v) {}
Variant::Variant(std::string v) : type_(VarType::String), v_(std::move(v)) {}
// Without this overload a string literal would convert to bool rather than to text. The pointer
// must not be null.
Variant::Variant(const char* v) : type_(VarType::String), v_(std::string(v)) {}
Variant Variant::date(DateTime value) {
    Variant v(value);
    v.type_ = VarType::Date;
    return v;
}

// Checks the text, then reduces it to its shortest spelling: "007" becomes "7", "1.500" becomes
// "1.5" and "-0.0" becomes "0". Empty text, a bare "-" and a point without digits on both sides
// all throw.
Variant Variant::decimal(std::string text) {
    size_t i = text.empty() || text[0] != '-' ? 0 : 1;
    const size_t point = text.find('.');
    const size_t intEnd = point == std::string::npos ? text.size() : point;
    auto allDigits = [&](size_t from, size_t to) {
        if (from >= to) return false;
        for (size_t k = from; k < to; ++k)
            if (text[k] < '0' || text[k] > '9') return false;
        return true;
    };
    if (!allDigits(i, intEnd) || (point != std::string::npos && !allDigits(point + 1, text.size())))
        throw std::invalid_argument("not a decimal number: " + text);
    // One spelling per value, so that equal decimals compare equal as text.
    if (point != std::string::npos) {
        // The point itself stops this loop at the latest. If nothing is left after it, as in
        // "2.000", the point goes too.
        size_t end = text.size();
        while (text[end - 1] == '0') --end;
        text.erase(end == point + 1 ? point : end);
    }
    while (i + 1 < text.size() && text[i] == '0' && text[i + 1] != '.') text.erase(i, 1);
    if (text == "-0") text = "0";
    Variant v;
    v.type_ = VarType::Decimal;
    v.v_ = std::move(text);
    return v;
}

bool Variant::isNumber() const {
    return type_ == VarType::Int32 || type_ == VarType::Int64 || type_ == VarType::Double || type_ == VarType::Decimal;
}

namespace {

// Text to number as the variant rules read it: the whole text must be a number.
bool parseNumber(const std::string& text, double& out) {
    // A decimal comma is turned into a point first, so "1,5" reads as 1.5. Spaces after the number
    // are allowed; any other leftover character makes the text fail.
    if (text.empty()) return false;
    std::string s = text;
    // Accept the plant's decimal comma as well as the point.
    for (char& c : s)
        if (c == ',') c = '.';
    size_t used = 0;
    const std::optional<double> number = readNumber(s, &used);
    if (!number) return false;
    out = *number;
    while (used < s.size() && s[used] == ' ') ++used;
    return used == s.size();
}

}  // namespace

double Variant::toDouble() const {
    switch (type_) {
        case VarType::Empty: return 0;
        // True counts as -1, so it compares equal to the integer -1 and not to 1.
        case VarType::Boolean: return std::get<bool>(v_) ? -1 : 0;
        case VarType::Int32:
        case VarType::Int64: return static_cast<double>(std::get<int64_t>(v_));
        case VarType::Double:
        case VarType::Date: return std::get<double>(v_);
        case VarType::String: {
            double d;
            if (!parseNumber(std::get<std::string>(v_), d)) throw ConversionError(type_, VarType::Double);
            return d;
        }
        case VarType::Decimal: {
            const auto& text = std::get<std::string>(v_);
            double d = 0;
            std::from_chars(text.data(), text.data() + text.size(), d);
            return d;
        }
        case VarType::Null: break;
    }
    throw ConversionError(type_, VarType::Double);
}

int64_t Variant::toInt64() const {
    switch (type_) {
        case VarType::Int32:
        case VarType::Int64: return std::get<int64_t>(v_);
        case VarType::Null: throw ConversionError(type_, VarType::Int64);
        case VarType::Decimal: {
            const auto& text = std::get<std::string>(v_);
            int64_t whole = 0;
            // A whole decimal is read digit by digit, because a double would round one such as
            // 9007199254740993. With a fraction the read stops at the point, and the value goes
            // through the double below: 2.5 gives 3.
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
            if (ec == std::errc::result_out_of_range) throw ConversionError(type_, VarType::Int64);
            if (end == text.data() + text.size()) return whole;
            [[fallthrough]];
        }
        default: {
            const double d = toDouble();
            // Written as a negated range so that NaN fails as well. The bounds lie just inside the
            // int64_t range, which keeps llround defined.
            if (!(d >= -9.2e18 && d <= 9.2e18)) throw ConversionError(type_, VarType::Int64);
            return std::llround(d);
        }
    }
}

int32_t Variant::toInt32() const {
    if (type_ == VarType::Null) throw ConversionError(type_, VarType::Int32);
    const int64_t v = type_ == VarType::Int32 || type_ == VarType::Int64 ? std::get<int64_t>(v_) : [&] {
        const double d = toDouble();
        // Half a unit is allowed at each end because rounding comes later. 2147483647.5 passes
        // here, rounds up to 2147483648 and is then refused by the integer check below.
        if (!(d >= std::numeric_limits<int32_t>::min() - 0.5 && d <= std::numeric_limits<int32_t>::max() + 0.5))
            throw ConversionError(type_, VarType::Int32);
        return static_cast<int64_t>(std::llround(d));
    }();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        throw ConversionError(type_, VarType::Int32);
    return static_cast<int32_t>(v);
}

bool Variant::toBool() const {
    if (type_ == VarType::Boolean) return std::get<bool>(v_);
    if (type_ == VarType::Null) throw ConversionError(type_, VarType::Boolean);
    // Only these spellings are taken as words; other text must be a number, so "0" is false, "2"
    // is true and "yes" throws.
    if (type_ == VarType::String) {
        const auto& s = std::get<std::string>(v_);
        if (s == "True" || s == "true" || s == "TRUE") return true;
        if (s == "False" || s == "false" || s == "FALSE") return false;
    }
    return toDouble() != 0;
}

DateTime Variant::toDateTime() const {
    if (type_ == VarType::Null) throw ConversionError(type_, VarType::Date);
    // Text is refused even when it holds a number. Other types are read as a day count, and Empty
    // gives day 0.
    if (type_ == VarType::String) throw ConversionError(type_, VarType::Date);
    return toDouble();
}

std::string Variant::toString() const {
    switch (type_) {
        case VarType::Empty:
        case VarType::Null: return {};
        case VarType::Boolean: return std::get<bool>(v_) ? "True" : "False";
        case VarType::Int32:
        case VarType::Int64: return std::to_string(std::get<int64_t>(v_));
        case VarType::String:
        case VarType::Decimal: return std::get<std::string>(v_);
        case VarType::Double: return numberText(std::get<double>(v_));
        case VarType::Date: {
            const DateParts p = decodeDateTime(std::get<double>(v_));
            char buf[40];
            // A time that rounds to midnight is left out: 1.5 gives "31/12/1899 12:00:00", but 1.0
            // gives "31/12/1899".
            if (p.hour || p.minute || p.second)
                std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", p.day, p.month, p.year, p.hour, p.minute,
                              p.second);
            else std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", p.day, p.month, p.year);
            return buf;
        }
    }
    return {};
}

bool Variant::operator==(const Variant& other) const {
    if (isNull() || other.isNull()) return isNull() && other.isNull();
    if (isEmpty() || other.isEmpty()) return isEmpty() && other.isEmpty();
    if (type_ == VarType::Decimal && other.type_ == VarType::Decimal)
        return std::get<std::string>(v_) == std::get<std::string>(other.v_);
    // Text equals only text: "1" differs from the number 1, and from the decimal 1 although both
    // are stored as strings. No parsing happens, so comparing with text cannot throw a
    // ConversionError.
    if (type_ == VarType::String || other.type_ == VarType::String) {
        if (type_ == other.type_) return std::get<std::string>(v_) == std::get<std::string>(other.v_);
        return false;
    }
    return toDouble() == other.toDouble();
}

}  // namespace platform::data
