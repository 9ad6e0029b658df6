#pragma once
// The rules the real server holds every written value to, refused in its own
// codes and words: a text no longer than its column, a number rounded to its
// column's scale and within its precision, a date within Oracle's range, no
// null in a NOT NULL column. The translated INSERT and UPDATE (through the
// session functions ora_put_*) and the bulk writer (database.h) both apply
// these functions, so both refuse the same values the same way.

#include <string>
#include <string_view>

#include "catalog.h"

namespace server::embedded {

enum class WriteKind { Insert, Update };

// "SCHEMA"."TABLE"."COLUMN", as Oracle names a column in its messages.
std::string quotedColumn(const TableDef& table, const ColumnDef& column);

// ORA-01400 for an insert, ORA-01407 for an update.
[[noreturn]] void refuseNull(std::string_view quotedColumn, WriteKind kind);

// What NUMBER(precision, scale) keeps of v: v's decimal value rounded half
// away from zero to `scale` places; ORA-01438 when more integer digits than
// precision - scale remain. NUMBER without precision keeps v as it is.
double storedNumber(double v, int precision, int scale);
long long storedInteger(long long v, int precision, int scale);

// What VARCHAR2(size) or CHAR(size) keeps of text: CHAR pads with blanks to
// size; ORA-12899 when longer than size (bytes or characters, as declared).
std::string storedText(std::string text, int size, bool sizeInBytes, bool blankPadded, std::string_view quotedColumn);
std::string storedText(std::string text, const ColumnDef& column, std::string_view quotedColumn);

// ORA-01841 outside Oracle's dates.
double storedDate(double days);

}  // namespace server::embedded
