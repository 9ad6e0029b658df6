// The built-in functions: one table of names, arities and the way each compiles.

#include "compiler.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace server::embedded::compiler {

namespace {
// Stands for no upper limit in the table; a function with this bound has to set any cap itself, as
// coalesce does with kMaxCallArguments.
constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();
}  // namespace

// One row of the table. Because the compile method is handed the row's fn, several names can share
// a method: TRIM, LTRIM and RTRIM all go to trimmed and differ only in the SQLite function
// written.
struct Compiler::Builtin {
    std::string_view name;
    size_t minArgs, maxArgs;
    // The method must suit the row's fn: DECODE and TO_CHAR have a null fn and methods that leave
    // that parameter unnamed, while the methods that build a std::string from fn need a real name.
    BuiltinCompiler compile;
    // The SQLite function the call becomes, where it is one: SQLite's own or
    // one of the server's (functions.cpp).
    const char* fn;
};

// The comparison is exact, so the name has to arrive in upper case. The result points into a
// static table and stays valid for the life of the program; null means there is no such function.
const Compiler::Builtin* Compiler::findBuiltin(std::string_view name) {
    static const Builtin table[] = {
        {"NVL", 2, 2, &Compiler::nvl, "coalesce"},
        {"COALESCE", 1, kAnyCount, &Compiler::coalesce, "coalesce"},
        {"DECODE", 3, kAnyCount, &Compiler::decode, nullptr},
        {"TO_CHAR", 1, 2, &Compiler::toChar, nullptr},
        {"TO_NUMBER", 1, 1, &Compiler::toNumber, "ora_to_number"},
        {"TO_DATE", 1, 2, &Compiler::toDate, "ora_to_date"},
        {"UPPER", 1, 1, &Compiler::sameText, "ora_upper"},
        {"LOWER", 1, 1, &Compiler::sameText, "ora_lower"},
        {"CHR", 1, 1, &Compiler::chr, "ora_chr"},
        {"SUBSTR", 2, 3, &Compiler::substr, "ora_substr"},
        {"LENGTH", 1, 1, &Compiler::length, "length"},
        {"TRIM", 1, 1, &Compiler::trimmed, "trim"},
        {"LTRIM", 1, 1, &Compiler::trimmed, "ltrim"},
        {"RTRIM", 1, 1, &Compiler::trimmed, "rtrim"},
        {"ABS", 1, 1, &Compiler::absolute, "abs"},
        {"ROUND", 1, 2, &Compiler::rounded, "ora_round"},
        {"TRUNC", 1, 2, &Compiler::truncated, "ora_trunc"},
    };
    const auto* f = std::find_if(std::begin(table), std::end(table), [&](const Builtin& b) { return b.name == name; });
    return f == std::end(table) ? nullptr : f;
}

// Looks the name up, checks the argument count and hands over to the row's method. The arguments
// are taken by value, so a method may overwrite them in place, as toChar does.
TypedSql Compiler::builtin(const Expr& e, const std::string& n, std::vector<TypedSql> a) {
    const Builtin* f = findBuiltin(n);
    if (!f) parser_.fail("unsupported construct: function '" + n + "'", e.first);
    // Has to come before the call below, since the compile methods index a[0] and a[1] without
    // looking at the size.
    arity(e, f->minArgs, f->maxArgs);
    return (this->*f->compile)(e, a, f->fn);
}

// Converts argument i to the wanted kind, with an error placed at that argument and not at the
// start of the call. The vectors a and e.args must run in parallel.
std::string Compiler::argument(const Expr& e, const std::vector<TypedSql>& a, size_t i, SqlType::Kind k) {
    return convert(a[i], k, e.args[i]->first).sql;
}

TypedSql Compiler::nvl(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    // The first argument decides the type unless it is a null without a type: NVL(NULL, 5) is a
    // number. The second argument is then converted to that type.
    SqlType t = a[0].type.kind == SqlType::Null ? a[1].type : a[0].type;
    return {std::string(fn) + "(" + a[0].sql + ", " + convert(a[1], t.kind, e.first).sql + ")", t};
}

// The result has the type of the first argument that is not a plain null, and the arguments are
// converted to it.
TypedSql Compiler::coalesce(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    // The table sets no upper bound, so the cap is checked here; the error points at the first
    // argument beyond it.
    if (a.size() > kMaxCallArguments)
        parser_.fail("ORA-00939: too many arguments for function", e.args[kMaxCallArguments]->first);
    SqlType t{SqlType::Null};
    for (const auto& x : a)
        if (t.kind == SqlType::Null) t = x.type;
    std::string sql = std::string(fn) + "(";
    for (size_t i = 0; i < a.size(); ++i) sql += (i ? ", " : "") + convert(a[i], t.kind, e.first).sql;
    // SQLite's coalesce needs at least two arguments, so COALESCE(x) becomes coalesce(x, NULL),
    // which has the same value.
    return {sql + (a.size() == 1 ? ", NULL)" : ")"), t};
}

// Becomes a CASE with one WHEN for each search and result pair. The subject's SQL is repeated in
// each WHEN, and IS is used because = would yield null for two nulls.
TypedSql Compiler::decode(const Expr& e, std::vector<TypedSql>& a, const char*) {
    // Compared in the type of the first search value; two nulls are equal.
    TypedSql subject = a[0];
    // A search value of null or unknown kind says nothing about the comparison type, so the
    // subject then keeps its own.
    const SqlType::Kind searchKind = a[1].type.kind;
    if (searchKind != SqlType::Null && searchKind != SqlType::Unknown && subject.type.kind != searchKind)
        subject = convert(subject, searchKind, e.first);
    // Collects the positions of the results, which decide the type. DECODE(x, 1, 'a', 2, 'b', 'c')
    // has six arguments: results at 2 and 4, and the default at 5 because the count is even.
    std::vector<size_t> results;
    for (size_t i = 2; i < a.size(); i += 2) results.push_back(i);
    if (a.size() % 2 == 0) results.push_back(a.size() - 1);  // the default
    SqlType t{SqlType::Null};
    for (size_t r : results)
        if (t.kind == SqlType::Null) t = a[r].type;
    std::string sql = "CASE";
    // Walks the pairs from position 1. Afterwards i stands on the default if there is one: with
    // six arguments it stops at 5 and writes an ELSE, with five it stops at 5 too, past the end,
    // and an unmatched CASE yields null.
    size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
        TypedSql s = convert(a[i], subject.type.kind, e.args[i]->first);
        sql += " WHEN " + subject.sql + " IS " + s.sql + " THEN " + convert(a[i + 1], t.kind, e.first).sql;
    }
    if (i < a.size()) sql += " ELSE " + convert(a[i], t.kind, e.first).sql;
    // The text is as wide as its widest result: sizes 1 and 3 give 3. Size 0 means unknown, and
    // one unknown result makes the whole size unknown; null results do not count.
    if (t.kind == SqlType::Text) {
        int size = 0;
        for (size_t r : results) {
            if (a[r].type.kind == SqlType::Null) continue;
            if (!a[r].type.size) {
                size = 0;
                break;
            }
            size = std::max(size, a[r].type.size);
        }
        t.size = size;
    }
    return {sql + " END", t};
}

TypedSql Compiler::toChar(const Expr& e, std::vector<TypedSql>& a, const char*) {
    // Without a format this is the plain conversion to text.
    if (a.size() == 1) return toText(a[0]);
    const bool literalFormat = e.args[1]->k == Expr::Str;
    switch (a[0].type.kind) {
        case SqlType::Date:
            // Formats the value 0 and drops the result, just to have a bad literal format refused
            // while compiling. A format computed by an expression cannot be checked before the
            // statement runs.
            if (literalFormat) atFormat(e, [&] { formatDate(0, e.args[1]->text); });
            return {"ora_date_fmt(" + a[0].sql + ", " + argument(e, a, 1, SqlType::Text) + ")",
                    textType(literalFormat ? utf8Length(e.args[1]->text) : 0)};
        // A format applied to text means a number format, so the text is made a number first and
        // then handled as one.
        case SqlType::Text: a[0] = convert(a[0], SqlType::Number, e.first); [[fallthrough]];
        case SqlType::Number:
        case SqlType::Null:
            if (literalFormat) atFormat(e, [&] { formatNumber(0, e.args[1]->text, ',', '.'); });  // refuses a bad format now
            return {"ora_num_fmt(" + a[0].sql + ", " + argument(e, a, 1, SqlType::Text) + ")",
                    textType(literalFormat ? formattedNumberWidth(e.args[1]->text) : 0)};
        // The kind is not settled here, so the value is passed on as it is and the size stays
        // unknown.
        default: return {"ora_any_fmt(" + a[0].sql + ", " + argument(e, a, 1, SqlType::Text) + ")", textType(0)};
    }
}

TypedSql Compiler::toNumber(const Expr&, std::vector<TypedSql>& a, const char* fn) {
    // A value that is already a number is passed through without a call.
    return {a[0].type.kind == SqlType::Number ? a[0].sql : std::string(fn) + "(" + a[0].sql + ")", numberType()};
}

TypedSql Compiler::toDate(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    std::string sql = std::string(fn) + "(" + argument(e, a, 0, SqlType::Text);
    // The format is added only when given, so the SQL function is called with one argument or with
    // two.
    if (a.size() == 2) sql += ", " + argument(e, a, 1, SqlType::Text);
    return {sql + ")", dateType()};
}

TypedSql Compiler::sameText(const Expr&, std::vector<TypedSql>& a, const char* fn) {
    TypedSql x = toText(a[0]);
    // A null keeps its null type, so that an enclosing NVL or COALESCE can still take its type
    // from another argument.
    return {std::string(fn) + "(" + x.sql + ")", x.type.kind == SqlType::Null ? x.type : textType(x.type.size)};
}

TypedSql Compiler::chr(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    return {std::string(fn) + "(" + argument(e, a, 0, SqlType::Number) + ")", textType(1)};
}

TypedSql Compiler::substr(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    TypedSql x = toText(a[0]);
    std::string sql = std::string(fn) + "(" + x.sql + ", " + argument(e, a, 1, SqlType::Number);
    if (a.size() == 3) sql += ", " + argument(e, a, 2, SqlType::Number);
    // The size of the source is kept as an upper bound, because a substring cannot be longer than
    // its text; the length argument is not used to narrow it.
    return {sql + ")", textType(x.type.size)};
}

TypedSql Compiler::length(const Expr&, std::vector<TypedSql>& a, const char* fn) {
    // The length is that of the value's text form, so a number is converted first.
    return {std::string(fn) + "(" + toText(a[0]).sql + ")", numberType()};
}

// Oracle trims blanks only, and a text trimmed to nothing is null.
TypedSql Compiler::trimmed(const Expr&, std::vector<TypedSql>& a, const char* fn) {
    TypedSql x = toText(a[0]);
    return {"nullif(" + std::string(fn) + "(" + x.sql + ", ' '), '')", textType(x.type.size)};
}

TypedSql Compiler::absolute(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    return {std::string(fn) + "(" + argument(e, a, 0, SqlType::Number) + ")", numberType()};
}

TypedSql Compiler::rounded(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    // truncated also ends here for a date with a format, so TRUNC(d, 'MM') is refused by this
    // line.
    if (a[0].type.kind == SqlType::Date) parser_.unsupported(e.first);
    // The number of digits is written out as 0 when left out, so the SQL function gets two
    // arguments either way.
    return {std::string(fn) + "(" + argument(e, a, 0, SqlType::Number) + ", " +
                (a.size() == 2 ? argument(e, a, 1, SqlType::Number) : "0") + ")",
            numberType()};
}

// TRUNC of a date is its day; to a unit of a format it is not supported.
TypedSql Compiler::truncated(const Expr& e, std::vector<TypedSql>& a, const char* fn) {
    if (a[0].type.kind == SqlType::Date && a.size() == 1) return {"ora_trunc_date(" + a[0].sql + ")", dateType()};
    return rounded(e, a, fn);
}

}  // namespace server::embedded::compiler
