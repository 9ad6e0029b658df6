#pragma once
// Oracle's conversions between numbers, dates and text, and its case mapping.
// Pure functions: the session's formats and characters come in as arguments.

#include <optional>
#include <string>
#include <string_view>

namespace server::embedded {

// TO_CHAR(n): the shortest decimal text, with the session's decimal character
// (0.5 gives ".5", as Oracle writes it).
std::string numberText(double value, char decimalChar);
// The same of an exact decimal's canonical text (ExactDecimal::text).
std::string numberText(std::string_view exact, char decimalChar);
// v's decimal value (its shortest text, as the user wrote it) rounded half
// away from zero to `places` decimals, as Oracle rounds a NUMBER.
double roundDecimal(double v, int places);
// TO_CHAR(n, fmt) for the format elements 9 0 G D , . and the FM prefix.
// Throws platform::data::DatabaseError for any other element.
std::string formatNumber(double value, std::string_view format, char decimalChar, char groupChar);
std::string formatNumber(std::string_view exact, std::string_view format, char decimalChar, char groupChar);
// Width Oracle reports for TO_CHAR(n, fmt).
int formattedNumberWidth(std::string_view format);
// TO_NUMBER(text): blanks around are allowed; the decimal character is the session's.
std::optional<double> parseNumber(std::string_view text, char decimalChar);

// Dates are days since 1899-12-30, the fraction being the time of day.
// Elements: YYYY RRRR YY RR MM MON MONTH DD DY HH HH12 HH24 MI SS AM PM, FM,
// punctuation and "quoted text". Throws DatabaseError on anything else.
std::string formatDate(double days, std::string_view format);
// Oracle's dates run from 4712 BC to AD 9999; its numbers below 1e126.
bool dateInRange(double days);
bool numberInRange(double value);
inline constexpr const char* kDateOutOfRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
inline constexpr const char* kNumericOverflow = "ORA-01426: numeric overflow";
// TO_DATE(text, format); throws Oracle's refusal of a text that is no date
// in that format (ORA-01858, ORA-01840, ORA-01843, ORA-01839, ORA-01830, ...).
double parseDate(std::string_view text, std::string_view format, int currentYear);

// Characters of a UTF-8 text.
int utf8Length(std::string_view utf8);

std::string upperText(std::string_view utf8);
std::string lowerText(std::string_view utf8);
// CHR(n): the character of that code (UTF-8), n below 128 gives one byte.
std::string chrText(long long code);

}  // namespace server::embedded
