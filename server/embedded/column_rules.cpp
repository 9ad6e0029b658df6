/*
 * Checks values against a column's declared limits before they are stored. The stored* functions
 * hand back the value to keep or throw a DatabaseError, so a caller must write the returned value,
 * which may be rounded or padded, and not its own copy. They share no state; the quoted column
 * name is passed in for the messages that mention it.
 */
#include "column_rules.h"

#include <cmath>

#include "oracle_format.h"
#include "platform/data/driver.h"

namespace server::embedded {

using platform::data::DatabaseError;

namespace {

[[noreturn]] void tooManyDigits() {
    throw DatabaseError("ORA-01438: value larger than specified precision allowed for this column");
}

}  // namespace

std::string quotedColumn(const TableDef& table, const ColumnDef& column) {
    return "\"" + table.schema + "\".\"" + table.name + "\".\"" + column.name + "\"";
}

void refuseNull(std::string_view quotedColumn, WriteKind kind) {
    if (kind == WriteKind::Insert) throw DatabaseError("ORA-01400: cannot insert NULL into (" + std::string(quotedColumn) + ")");
    throw DatabaseError("ORA-01407: cannot update (" + std::string(quotedColumn) + ") to NULL");
}

double storedNumber(double v, int precision, int scale) {
    if (!precision) return v;
    const double d = roundDecimal(v, scale);
    // Tested after rounding, which can add a digit: in NUMBER(5,2) 999.996 becomes 1000.00,
    // reaches 10^3 and is refused.
    if (std::fabs(d) >= std::pow(10.0, precision - scale)) tooManyDigits();
    return d;
}

long long storedInteger(long long v, int precision, int scale) {
    const int digits = precision - scale;
    // 10^18 is the largest power of ten a long long holds, so a wider limit could not be computed
    // without overflow.
    if (!precision || digits > 18) return v;
    long long limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    if (v >= limit || v <= -limit) tooManyDigits();
    return v;
}

std::string storedText(std::string text, int size, bool sizeInBytes, bool blankPadded, std::string_view quotedColumn) {
    const int length = sizeInBytes ? int(text.size()) : utf8Length(text);
    if (length > size)
        throw DatabaseError("ORA-12899: value too large for column " + std::string(quotedColumn) +
                            " (actual: " + std::to_string(length) + ", maximum: " + std::to_string(size) + ")");
    // The length check keeps this count from going negative; a blank is one byte and one
    // character, so it fits either unit.
    if (blankPadded) text.append(size_t(size - length), ' ');
    return text;
}

std::string storedText(std::string text, const ColumnDef& column, std::string_view quotedColumn) {
    return storedText(std::move(text), column.type.size, column.sizeInBytes, column.blankPadded, quotedColumn);
}

double storedDate(double days) {
    if (!dateInRange(days)) throw DatabaseError(kDateOutOfRange);
    return days;
}

}  // namespace server::embedded
