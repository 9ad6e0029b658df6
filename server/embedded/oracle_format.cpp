/*
 * Converts numbers and dates to text and back by Oracle's format models, and maps the letter case
 * of UTF-8 text. A number passes through Decimal, a sign with two digit strings: toDecimal or
 * fromCanonical fills it, roundTo cuts it to a number of places, and decimalText or formatDecimal
 * writes it, so rounding works on decimal digits rather than on binary fractions. formatDate and
 * parseDate walk their format from left to right, testing longer elements before shorter ones that
 * begin alike. Refused input is thrown as a DatabaseError, except by parseNumber, which returns an
 * empty optional.
 */
#include "oracle_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/data/driver.h"
#include "platform/data/number_text.h"
#include "platform/data/utf8.h"
#include "platform/data/variant.h"
#include "platform/files/host.h"

namespace server::embedded {

using platform::data::DatabaseError;

namespace {

// A number as decimal digits, taken from its shortest round-tripping text so
// that values such as 1.0005 round as the decimal the user wrote.
struct Decimal {
    // Kept apart from the digits, so that rounding and the zero test work on the magnitude alone.
    bool negative = false;
    std::string whole;     // no leading zeros; empty for zero
    std::string fraction;  // no trailing zeros
};

Decimal toDecimal(double v) {
    Decimal d;
    // Zero, and also infinity and NaN, come back as the empty Decimal, which holds no digits at
    // all.
    if (v == 0 || !std::isfinite(v)) return d;
    d.negative = v < 0;
    char buf[64];
    // The exponent form puts exactly one digit before the point, so the exponent alone tells where
    // the point belongs. 1.0005 prints as 1.000500000000000e+00.
    std::snprintf(buf, sizeof buf, "%.15e", std::fabs(v));
    // d.ddddddddddddddde±XX
    std::string digits;
    const char* p = buf;
    // Copying digits only drops the decimal point, whichever character the C locale prints for it,
    // and leaves p on the 'e' with the signed exponent behind it.
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exp = std::atoi(p + 1);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    if (digits.empty()) return d;
    // digits[0] has weight 10^exp.
    const int pointAt = exp + 1;  // digits before the decimal point
    if (pointAt <= 0) {
        // 0.05 has the digit 5 and exponent -2, so pointAt is -1 and one zero goes in front,
        // giving the fraction 05.
        d.fraction = std::string(size_t(-pointAt), '0') + digits;
    } else if (size_t(pointAt) >= digits.size()) {
        // 1200 has the digits 12 and exponent 3, so pointAt is 4 and two zeros are appended.
        d.whole = digits + std::string(size_t(pointAt) - digits.size(), '0');
    } else {
        // 12.5 has the digits 125 and exponent 1, so the first two digits are whole and the rest
        // is fraction.
        d.whole = digits.substr(0, size_t(pointAt));
        d.fraction = digits.substr(size_t(pointAt));
    }
    d.whole.erase(0, d.whole.find_first_not_of('0') == std::string::npos ? d.whole.size() : d.whole.find_first_not_of('0'));
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
    return d;
}

// A canonical decimal text ("-12.50", "0.001"); the caller has checked its form.
Decimal fromCanonical(std::string_view text) {
    Decimal d;
    d.negative = !text.empty() && text.front() == '-';
    if (d.negative) text.remove_prefix(1);
    // Without a point, find gives npos and min turns it into the text's length, so everything
    // counts as whole digits.
    const size_t point = std::min(text.find('.'), text.size());
    d.whole = std::string(text.substr(0, point));
    d.fraction = point < text.size() ? std::string(text.substr(point + 1)) : std::string();
    // The 0 of "0.001" is dropped here, since an empty whole part is how Decimal spells zero.
    d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
    return d;
}

// Rounds half away from zero to `places` fraction digits; fraction gets exactly that many.
void roundTo(Decimal& d, size_t places) {
    // Padding may leave trailing zeros in the fraction, so the rule that Decimal has none no
    // longer holds after this call.
    if (d.fraction.size() <= places) {
        d.fraction.resize(places, '0');
        return;
    }
    // The first dropped digit decides alone. Because the sign is stored separately, rounding the
    // magnitude up is rounding away from zero.
    const bool up = d.fraction[places] >= '5';
    d.fraction.resize(places);
    if (!up) return;
    // Whole and fraction are joined so that a carry can cross the decimal point. 9.996 to two
    // places becomes 999, which carries to 1000 and splits into 10 and 00.
    std::string all = d.whole + d.fraction;
    int i = int(all.size()) - 1;
    for (; i >= 0; --i) {
        if (all[size_t(i)] == '9') {
            all[size_t(i)] = '0';
        } else {
            ++all[size_t(i)];
            break;
        }
    }
    // The carry ran past the leftmost digit, or there were no digits left: 0.7 to zero places
    // arrives here as an empty string and becomes 1.
    if (i < 0) all.insert(all.begin(), '1');
    // Split from the right, because the inserted digit may have made the string longer.
    d.whole = all.substr(0, all.size() - places);
    d.fraction = all.substr(all.size() - places);
    d.whole.erase(0, std::min(d.whole.find_first_not_of('0'), d.whole.size()));
}

// Looks for a nonzero fraction digit instead of an empty fraction, because roundTo pads with
// zeros.
bool isZero(const Decimal& d) { return d.whole.empty() && d.fraction.find_first_not_of('0') == std::string::npos; }

[[noreturn]] void badFormat(std::string_view format, std::string_view what) {
    throw DatabaseError("ORA-01481: invalid number format model '" + std::string(format) + "' (" + std::string(what) + ")");
}

// Must stay in upper case, because startsWithCI folds just the text it searches. The first three
// letters double as the MON abbreviation, and month 1 is at index 0.
const char* kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                         "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Sunday is index 0, which the weekday arithmetic in formatDate relies on.
const char* kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

// Applies the letter case of the format element to a name: MON, Mon, mon.
std::string caseLike(std::string_view element, std::string name) {
    // Callers pass the format from the element onwards, which must not be empty. The first letter
    // sets the case of the first character and the second letter that of all the others, so Month
    // gives January and MONTH gives JANUARY.
    const bool firstUpper = std::isupper(static_cast<unsigned char>(element[0]));
    const bool secondUpper = element.size() > 1 && std::isupper(static_cast<unsigned char>(element[1]));
    for (size_t i = 0; i < name.size(); ++i) {
        const bool up = i == 0 ? firstUpper : secondUpper;
        name[i] =
            char(up ? std::toupper(static_cast<unsigned char>(name[i])) : std::tolower(static_cast<unsigned char>(name[i])));
    }
    return name;
}

std::string pad(long long v, int width) {
    char buf[32];
    // The width is a minimum: longer numbers are written in full, and a minus sign counts towards
    // it.
    std::snprintf(buf, sizeof buf, "%0*lld", width, v);
    return buf;
}

bool startsWithCI(std::string_view s, size_t at, std::string_view w) {
    // The offset must not lie beyond the end of s, or the unsigned subtraction would wrap round
    // and let the loop read outside the text.
    if (s.size() - at < w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(s[at + i])) != w[i]) return false;
    return true;
}

// Maps one code point to one code point, so the number of characters stays the same although the
// number of bytes may change. That is why the result is built anew and not written over the input.
template <class Map>
std::string mapCase(std::string_view s, Map map) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const platform::data::Utf8Char c = platform::data::decodeUtf8At(s, i);
        i += c.length;
        platform::data::appendUtf8(out, static_cast<char32_t>(map(c.codePoint)));
    }
    return out;
}

std::string decimalText(const Decimal& d, char decimalChar) {
    // Tested before the sign is written, so zero prints as a plain 0 even when its text began with
    // a minus. Expects an unrounded Decimal, as padding zeros would be printed.
    if (d.whole.empty() && d.fraction.empty()) return "0";
    std::string s = d.negative ? "-" : "";
    s += d.whole;
    if (!d.fraction.empty()) {
        s += decimalChar;
        s += d.fraction;
    }
    return s;
}

std::string formatDecimal(Decimal d, std::string_view format, char decimalChar, char groupChar) {
    std::string_view f = format;
    bool fm = false;
    if (f.size() >= 2 && startsWithCI(f, 0, "FM")) {
        fm = true;
        f.remove_prefix(2);
    }
    // Integer slots: '9', '0', or a group character to print; fraction slots: '9' or '0'.
    std::string intSlots, fracSlots;
    bool seenPoint = false;
    std::string pointText;
    for (char ch : f) {
        const char u = char(std::toupper(static_cast<unsigned char>(ch)));
        if (u == '9' || u == '0') {
            (seenPoint ? fracSlots : intSlots) += u;
        } else if (u == 'G' || u == ',') {
            if (seenPoint) badFormat(format, "group separator after the decimal point");
            intSlots += u == 'G' ? 'G' : ',';
        } else if (u == 'D' || u == '.') {
            if (seenPoint) badFormat(format, "two decimal points");
            seenPoint = true;
            // D prints the session's decimal character, while a point in the format prints as a
            // point in any session.
            pointText = u == 'D' ? std::string(1, decimalChar) : ".";
        } else {
            badFormat(format, std::string("element '") + ch + "' is not supported");
        }
    }
    // One column more than the format without its FM prefix, for the sign.
    const int width = int(f.size()) + 1;
    // Rounding has to precede the overflow test because it can add an integer digit: 99.5 with 99
    // becomes 100, which no longer fits and gives three # characters.
    roundTo(d, fracSlots.size());
    size_t digitSlots = 0;
    for (char s : intSlots)
        if (s == '9' || s == '0') ++digitSlots;
    if (d.whole.size() > digitSlots) return std::string(size_t(width), '#');
    const bool zero = isZero(d);
    // A negative value that rounds to nothing, such as -0.004 with 9.99, loses its minus here.
    if (zero) d.negative = false;

    // Leading zeros print from the leftmost '0' slot on.
    const size_t forcedFrom = intSlots.find('0');
    std::string body;       // rendered right to left, then reversed
    size_t digitIndex = 0;  // counts digit slots from the right
    bool wholeZeroPrinted = false;
    for (size_t k = intSlots.size(); k-- > 0;) {
        const char s = intSlots[k];
        if (s == '9' || s == '0') {
            char out = ' ';
            if (digitIndex < d.whole.size()) {
                out = d.whole[d.whole.size() - 1 - digitIndex];
            } else if (forcedFrom != std::string::npos && k >= forcedFrom) {
                out = '0';
            } else if (digitIndex == 0 && d.whole.empty() && zero && fracSlots.empty() && !wholeZeroPrinted) {
                out = '0';  // a zero value still shows its integer zero
                wholeZeroPrinted = true;
            }
            body += out;
            ++digitIndex;
        } else {
            // The mark differs from both digits and blanks, so the later pass cannot confuse it
            // with a printed character.
            body += '\x01';  // group position: decided once the digits are known
        }
    }
    // One character was added per slot, so after reversing, body[k] and intSlots[k] are the same
    // position again.
    std::reverse(body.begin(), body.end());
    // A group character prints only between printed digits.
    for (size_t k = 0; k < body.size(); ++k) {
        if (body[k] != '\x01') continue;
        bool digitLeft = false;
        for (size_t j = 0; j < k; ++j)
            if (body[j] >= '0' && body[j] <= '9') digitLeft = true;
        // 12 with 9,999 has no digit left of the comma, so the comma turns into a blank and the
        // column width is kept.
        body[k] = digitLeft ? (intSlots[k] == 'G' ? groupChar : ',') : ' ';
    }
    if (seenPoint) body += pointText;
    // Fraction digits; FM drops trailing zeros of '9' slots.
    std::string frac = d.fraction;
    // The fraction has one digit per slot after roundTo, so both strings share an index. A '0'
    // slot stops the trimming: 1.5 gives 1.5 with FM9.99 but 1.50 with FM9.90. The decimal point
    // itself stays, so 5 with FM9.99 gives "5.".
    if (fm) {
        size_t keep = frac.size();
        while (keep > 0 && fracSlots[keep - 1] == '9' && frac[keep - 1] == '0') --keep;
        frac.resize(keep);
    }
    body += frac;
    const size_t firstNonBlank = std::min(body.find_first_not_of(' '), body.size());
    // The sign stands directly before the first printed character, not at the left edge: -12 with
    // 9999 gives two blanks and then -12.
    std::string out = body.substr(0, firstNonBlank) + (d.negative ? "-" : " ") + body.substr(firstNonBlank);
    if (fm) {
        const size_t a = out.find_first_not_of(' ');
        const size_t b = out.find_last_not_of(' ');
        // Without any printed character there is nothing to cut out, and the result is empty.
        out = a == std::string::npos ? std::string() : out.substr(a, b - a + 1);
    }
    return out;
}

}  // namespace

std::string numberText(double value, char decimalChar) { return decimalText(toDecimal(value), decimalChar); }

// Skips the double altogether, so digits beyond its precision survive.
std::string numberText(std::string_view exact, char decimalChar) { return decimalText(fromCanonical(exact), decimalChar); }

double roundDecimal(double v, int places) {
    static constexpr double kPowers[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // Most values have no more decimals than kept: v is then the nearest double to m / 10^places.
    if (places >= 0 && places <= 15 && std::fabs(v) < 1e15) {
        // m serves just as a test and is not returned. 1.25 to two places gives 125, and 125 / 100
        // is 1.25 again, so v already has few enough decimals. 1.005 fails the test and goes on to
        // the digit-wise rounding, which gives 1.01.
        const double m = std::nearbyint(v * kPowers[places]);
        if (m / kPowers[places] == v) return v;
    }
    // roundTo takes an unsigned count, so a negative number of places must not get past this line.
    if (!std::isfinite(v) || places < 0) return v;
    Decimal d = toDecimal(v);
    roundTo(d, size_t(places));
    // An empty whole part needs a 0 in front, and the final 0 supplies a digit after the point
    // when places is 0. from_chars reads a point whatever the locale is.
    const std::string text = (d.negative ? "-" : "") + (d.whole.empty() ? "0" : d.whole) + "." + d.fraction + "0";
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

// Has to agree with the width computed in formatDecimal: 9,999.99 gives 9, with or without FM. The
// elements themselves are not checked here.
int formattedNumberWidth(std::string_view format) {
    std::string_view f = format;
    if (f.size() >= 2 && startsWithCI(f, 0, "FM")) f.remove_prefix(2);
    return int(f.size()) + 1;
}

std::string formatNumber(double value, std::string_view format, char decimalChar, char groupChar) {
    return formatDecimal(toDecimal(value), format, decimalChar, groupChar);
}

std::string formatNumber(std::string_view exact, std::string_view format, char decimalChar, char groupChar) {
    return formatDecimal(fromCanonical(exact), format, decimalChar, groupChar);
}

std::optional<double> parseNumber(std::string_view text, char decimalChar) {
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return std::nullopt;
    size_t b = text.find_last_not_of(" \t\r\n");
    std::string s(text.substr(a, b - a + 1));
    // The decimal character is tested first, so with a decimal comma "1,5" reads as 1.5, while
    // with a decimal point the same text is refused.
    for (auto& c : s)
        if (c == decimalChar) c = '.';
        else if (c == ',') return std::nullopt;  // a group character is not a number
    size_t used = 0;
    const std::optional<double> number = platform::data::readNumber(s, &used);
    // A text that is read only in part, such as a number with letters after it, is refused as a
    // whole.
    if (!number || used != s.size()) return std::nullopt;
    const double v = *number;
    // Limits the spelling to plain decimal and exponent form, so words such as inf or nan are
    // refused whatever readNumber makes of them.
    for (char c : s)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    return v;
}

bool dateInRange(double days) {
    static const double first = platform::data::encodeDate(-4712, 1, 1);
    static const double last = platform::data::encodeDate(10000, 1, 1);
    // The upper limit is the first day outside the range and is excluded, so any time of day on 31
    // December 9999 still fits. NaN fails both comparisons.
    return days >= first && days < last;
}

// Infinity and NaN compare false here and so count as out of range.
bool numberInRange(double value) { return std::fabs(value) < 1e126; }

std::string formatDate(double days, std::string_view format) {
    if (!dateInRange(days)) throw DatabaseError(kDateOutOfRange);
    const auto p = platform::data::decodeDateTime(days);
    std::string out;
    size_t i = 0;
    bool fm = false;
    // FM turns the zero padding off from where it stands, and a second FM turns it on again.
    auto num = [&](long long v, int width) { return fm ? std::to_string(v) : pad(v, width); };
    while (i < format.size()) {
        const char c = format[i];
        if (c == '"') {
            const size_t e = format.find('"', i + 1);
            if (e == std::string_view::npos) throw DatabaseError("ORA-01861: literal does not match format string");
            // The text between the quotes is copied as it stands, without looking for elements in
            // it.
            out += format.substr(i + 1, e - i - 1);
            i = e + 1;
            continue;
        }
        if (std::string_view("/-,.:; ").find(c) != std::string_view::npos) {
            out += c;
            ++i;
            continue;
        }
        // Taken before take() moves i, so that caseLike sees the letters of the element itself.
        const std::string_view rest = format.substr(i);
        auto take = [&](std::string_view w) {
            if (!startsWithCI(format, i, w)) return false;
            i += w.size();
            return true;
        };
        if (take("FM")) fm = !fm;
        else if (take("YYYY") || take("RRRR")) out += num(p.year, 4);
        else if (take("YY") || take("RR")) out += pad(p.year % 100, 2);
        else if (take("MONTH")) {
            std::string name = caseLike(rest, kMonths[p.month - 1]);
            // Nine characters is the length of SEPTEMBER, so names line up in a column unless FM
            // is on.
            if (!fm) name.resize(9, ' ');
            out += name;
        } else if (take("MON")) out += caseLike(rest, std::string(kMonths[p.month - 1]).substr(0, 3));
        else if (take("MM")) out += num(p.month, 2);
        else if (take("DY")) {
            // Day 0 gives 13 % 7 = 6, SATURDAY. Adding 7 keeps the result in range for days before
            // it, where % yields a negative remainder.
            const long long dow = ((static_cast<long long>(std::floor(days)) % 7) + 7 + 6) % 7;  // 1899-12-30 was a Saturday
            out += caseLike(rest, std::string(kDays[dow]).substr(0, 3));
        } else if (take("DD")) out += num(p.day, 2);
        else if (take("HH24")) out += num(p.hour, 2);
        else if (take("HH12") || take("HH")) out += num(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
        else if (take("MI")) out += num(p.minute, 2);
        else if (take("SS")) out += num(p.second, 2);
        else if (take("AM") || take("PM")) out += caseLike(rest, p.hour < 12 ? "AM" : "PM");
        else throw DatabaseError("ORA-01821: date format not recognized: '" + std::string(format) + "'");
    }
    return out;
}

namespace {
constexpr const char* kNonNumeric = "ORA-01858: a non-numeric character was found where a numeric was expected";
constexpr const char* kTooShort = "ORA-01840: input value not long enough for date format";
constexpr const char* kBadMonth = "ORA-01843: not a valid month";
[[noreturn]] void refuse(const char* message) { throw DatabaseError(message); }
}  // namespace

double parseDate(std::string_view text, std::string_view format, int currentYear) {
    // Parts that the format does not name keep these starting values.
    int year = currentYear, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, ampm = false;
    // t is the position in the text and i the position in the format; they advance independently.
    size_t t = 0, i = 0;
    auto skipBlanks = [&] {
        while (t < text.size() && text[t] == ' ') ++t;
    };
    // The number of digits read.
    auto digits = [&](int maxLen, int& value) {
        skipBlanks();
        // Stops at maxLen digits, so parts may follow one another without separators: 20240131
        // reads with YYYYMMDD.
        size_t start = t;
        while (t < text.size() && int(t - start) < maxLen && std::isdigit(static_cast<unsigned char>(text[t]))) ++t;
        if (t == start) refuse(t < text.size() ? kNonNumeric : kTooShort);
        // At most four digits get here, so stoi cannot overflow.
        value = std::stoi(std::string(text.substr(start, t - start)));
        return int(t - start);
    };
    // RR and RRRR: a year of one or two digits falls in the century that
    // keeps it within 50 years of now; more digits are the year as written.
    auto roundYear = [&](int written, int v) {
        if (written > 2) return v;
        // With 2024 as the current year, 49 becomes 2049 and 50 becomes 1950. With 1998, 03
        // becomes 2003 and 97 stays 1997.
        const int century = currentYear / 100 * 100;
        const int yy = currentYear % 100;
        return v < 50 ? (yy < 50 ? century + v : century + 100 + v) : (yy < 50 ? century - 100 + v : century + v);
    };
    while (i < format.size()) {
        const char c = format[i];
        auto take = [&](std::string_view w) {
            if (!startsWithCI(format, i, w)) return false;
            i += w.size();
            return true;
        };
        if (std::string_view("/-,.:; ").find(c) != std::string_view::npos) {
            ++i;
            // A separator in the format matches any one character that is neither letter nor
            // digit, or nothing, so 2024/01/31 and 20240131 both fit YYYY-MM-DD.
            if (t < text.size() && !std::isalnum(static_cast<unsigned char>(text[t]))) ++t;
            continue;
        }
        int v = 0;
        if (take("FM")) continue;
        if (take("YYYY")) {
            digits(4, year);  // as written: '0001' is the year 1, '24' the year 24
        } else if (take("RRRR") || take("RR")) {
            const int written = digits(4, v);
            year = roundYear(written, v);
        } else if (take("YY")) {
            digits(2, v);
            // YY stays in the current century, unlike RR: in 2024, 97 means 2097.
            year = currentYear / 100 * 100 + v;
        } else if (take("MONTH") || take("MON")) {
            skipBlanks();
            bool found = false;
            for (int m = 0; m < 12 && !found; ++m) {
                const std::string name = kMonths[m];
                // The full name is tried before its three letters, otherwise JANUARY would leave
                // UARY behind in the text. Both spellings fit either element.
                if (startsWithCI(text, t, name)) {
                    t += name.size();
                    month = m + 1;
                    found = true;
                } else if (startsWithCI(text, t, name.substr(0, 3))) {
                    t += 3;
                    month = m + 1;
                    found = true;
                }
            }
            if (!found) refuse(kBadMonth);
        } else if (take("MM")) {
            digits(2, month);
        } else if (take("DD")) {
            digits(2, day);
        } else if (take("HH24")) {
            digits(2, hour);
        } else if (take("HH12") || take("HH")) {
            digits(2, hour);
        } else if (take("MI")) {
            digits(2, minute);
        } else if (take("SS")) {
            digits(2, second);
        } else if (take("AM") || take("PM")) {
            skipBlanks();
            ampm = true;
            // Either element accepts either half of the day; the text decides.
            pm = startsWithCI(text, t, "PM");
            if (!pm && !startsWithCI(text, t, "AM")) refuse("ORA-01855: AM/A.M. or PM/P.M. required");
            t += 2;
        } else {
            throw DatabaseError("ORA-01821: date format not recognized: '" + std::string(format) + "'");
        }
    }
    skipBlanks();
    if (t < text.size()) refuse("ORA-01830: date format picture ends before converting entire input string");
    // These checks come before the table lookup below, which uses month - 1 as its index.
    if (month < 1 || month > 12) refuse(kBadMonth);
    if (day < 1 || day > 31) refuse("ORA-01847: day of month must be between 1 and last day of month");
    if (ampm && (hour < 1 || hour > 12)) refuse("ORA-01849: hour must be between 1 and 12");
    if (hour > 23) refuse("ORA-01850: hour must be between 0 and 23");
    if (minute > 59) refuse("ORA-01851: minutes must be between 0 and 59");
    if (second > 59) refuse("ORA-01852: seconds must be between 0 and 59");
    if (year == 0) refuse(kDateOutOfRange);
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. The check for 1 to 12 must run first,
    // on the hour as written.
    if (ampm) hour = hour % 12 + (pm ? 12 : 0);
    // February has 29 here; the leap year test takes the last day away in other years, such as
    // 1900 but not 2000.
    static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > mdays[month - 1] || (month == 2 && day == 29 && !leap)) refuse("ORA-01839: date not valid for month specified");
    return platform::data::encodeDateTime(year, month, day, hour, minute, second);
}

int utf8Length(std::string_view utf8) { return static_cast<int>(platform::data::utf8CharacterCount(utf8)); }

std::string upperText(std::string_view utf8) {
    return mapCase(utf8, [](uint32_t c) { return uint32_t(platform::files::upperCase(char32_t(c))); });
}

std::string lowerText(std::string_view utf8) {
    return mapCase(utf8, [](uint32_t c) { return uint32_t(platform::files::lowerCase(char32_t(c))); });
}

std::string chrText(long long code) {
    std::string out;
    const auto c = static_cast<uint32_t>(code);
    // Tests the 64-bit code rather than c, because the cast cuts off the high bits and would turn
    // 4294967361 into 65.
    if (code < 0 || code > 0x10FFFF) throw DatabaseError("ORA-01722: invalid number");
    platform::data::appendUtf8(out, c);
    return out;
}

}  // namespace server::embedded
