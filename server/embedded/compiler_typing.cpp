// Types of compiled expressions, and Oracle's implicit conversions between them.

#include "compiler.h"

#include "platform/data/utf8.h"

#include <charconv>
#include <cmath>

namespace server::embedded::compiler {

SqlType numberType(int precision, int scale) {
    SqlType t;
    t.kind = SqlType::Number;
    t.precision = precision;
    t.scale = scale;
    return t;
}

SqlType textType(int size) {
    SqlType t;
    t.kind = SqlType::Text;
    t.size = size;
    return t;
}

SqlType dateType() {
    SqlType t;
    t.kind = SqlType::Date;
    return t;
}

const char* kindName(SqlType::Kind k) {
    switch (k) {
        case SqlType::Number: return "NUMBER";
        case SqlType::Text: return "CHAR";
        case SqlType::Date: return "DATE";
        default: return "UNKNOWN";
    }
}

// from_chars leaves the value untouched when out of range, so the text decides: 1e-999 becomes 0
// and 1e999 becomes HUGE_VAL. Text that does not begin with a number gives 0.
double literalValue(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return text.find_first_of("eE") != std::string::npos && text.find('-') != std::string::npos ? 0.0 : HUGE_VAL;
    return v;
}

std::string sqlString(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        // A quote is doubled to stay inside the literal: O'Brien becomes 'O''Brien'.
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

// A null fits every kind, so it is left as it is. An Unknown source still counts as different from
// a known target, which makes convert wrap it in a run-time function.
bool Compiler::needsConversion(SqlType::Kind from, SqlType::Kind to) {
    if (to == SqlType::Unknown || to == SqlType::Null || from == SqlType::Null) return false;
    return from != to;
}

// Text is parsed, while Unknown goes through the ora_as_ functions. Number to Date and Date to
// Number leave the switch without a result and end in ORA-00932.
TypedSql Compiler::convert(TypedSql c, SqlType::Kind to, size_t tok) {
    const SqlType::Kind from = c.type.kind;
    if (!needsConversion(from, to)) return c;
    switch (to) {
        case SqlType::Number:
            if (from == SqlType::Text) return {"ora_to_number(" + c.sql + ")", numberType()};
            if (from == SqlType::Unknown) return {"ora_as_number(" + c.sql + ")", numberType()};
            break;
        case SqlType::Date:
            if (from == SqlType::Text) return {"ora_to_date(" + c.sql + ")", dateType()};
            if (from == SqlType::Unknown) return {"ora_as_date(" + c.sql + ")", dateType()};
            break;
        case SqlType::Text: return toText(c);
        default: break;
    }
    parser_.fail(std::string("ORA-00932: inconsistent datatypes: expected ") + kindName(to) + " got " + kindName(from), tok);
}

TypedSql Compiler::toText(const TypedSql& c) {
    switch (c.type.kind) {
        case SqlType::Number: return {"ora_num_text(" + c.sql + ")", textType(40)};
        case SqlType::Date: {
            SqlType t = textType(0);
            // The length depends on the session's date format, which is not known here. Cursor
            // later widens the column to the length of a sample date in that format.
            t.sizeFromDateFormat = true;
            return {"ora_date_text(" + c.sql + ")", t};
        }
        case SqlType::Unknown: return {"ora_any_text(" + c.sql + ")", textType(0)};
        default: return c;
    }
}

// Changes at most one side. Text yields to a number or date, so '5' against 5 compares as numbers,
// and a number against a date is refused.
void Compiler::unify(TypedSql& a, TypedSql& b, size_t tok) {
    const auto ka = a.type.kind, kb = b.type.kind;
    if (ka == kb || ka == SqlType::Null || kb == SqlType::Null) return;
    if (ka == SqlType::Unknown) {
        // Beside text an Unknown value stays unconverted; only a number or date on the other side
        // forces its kind. The mirrored case below follows the same rule.
        if (kb != SqlType::Text) a = convert(a, kb, tok);
        return;
    }
    if (kb == SqlType::Unknown) {
        if (ka != SqlType::Text) b = convert(b, ka, tok);
        return;
    }
    if (ka == SqlType::Text) a = convert(a, kb, tok);
    else if (kb == SqlType::Text) b = convert(b, ka, tok);
    else parser_.fail(std::string("ORA-00932: inconsistent datatypes: expected ") + kindName(ka) + " got " + kindName(kb), tok);
}

}  // namespace server::embedded::compiler
