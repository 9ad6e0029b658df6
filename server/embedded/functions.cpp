/*
 * Supplies the SQL functions that give a SQLite connection Oracle's behaviour for numbers, dates,
 * text and column checks. registerFunctions binds each one to the connection together with a
 * SessionState, which the callbacks read for formats, user and company, and which a few of them
 * change. A typical call answers null for null input, converts its arguments with asNumber or
 * asDate, and returns through resultNumber, resultText or resultExact. Failures become SQLite
 * errors carrying the message text, as no exception may leave a callback. Sums stay exact decimals
 * as long as they fit and go on as doubles after that.
 */
#include "functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "platform/files/host.h"
#include "column_rules.h"
#include "exact_decimal.h"
#include "oracle_format.h"
#include "platform/data/driver.h"
#include "platform/data/variant.h"

namespace server::embedded {

namespace {

// The pointer given at registration. SQLite only stores it, so the session must outlive every use
// of the connection's functions.
SessionState& state(sqlite3_context* ctx) { return *static_cast<SessionState*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
std::string text(sqlite3_value* v) {
    // The text is fetched before its length: the fetch may convert the value, and the byte count
    // must be that of the converted form.
    const auto* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

// An exact decimal beyond a double's digits (a sum) travels between the
// server's functions and to the driver as a BLOB of its canonical text: no
// text of a user's is ever taken for one.
bool isExact(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_BLOB; }
std::string exactText(sqlite3_value* v) {
    const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
    // SQLite gives a null pointer for a BLOB of no bytes; it reads as zero.
    return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string("0");
}

std::optional<ExactDecimal> exactValue(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: return ExactDecimal(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return ExactDecimal::fromDouble(sqlite3_value_double(v));
        case SQLITE_BLOB: return ExactDecimal::fromText(exactText(v));
        // Text gives nullopt even when it looks like a number, because reading it needs the
        // session's decimal character. Callers fall back on asNumber or on SQLite's own
        // conversion.
        default: return std::nullopt;
    }
}

// A whole number as an integer, a decimal a double carries as a double, any other as the exact BLOB.
void resultExact(sqlite3_context* ctx, const ExactDecimal& d) {
    if (auto w = d.whole()) return sqlite3_result_int64(ctx, *w);
    // Any decimal of up to 15 digits survives the trip through a double, so the BLOB form is kept
    // for longer ones.
    if (d.significantDigits() <= 15) return sqlite3_result_double(ctx, d.toDouble());
    const std::string t = d.text();
    sqlite3_result_blob(ctx, t.data(), int(t.size()), SQLITE_TRANSIENT);
}

// Oracle has no empty string: it is null.
void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
    // Below 9e15, which is under 2^53, a whole double is exact and can be handed over as an
    // integer: 3.0 becomes 3, while 2.5 stays a double.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else sqlite3_result_double(ctx, v);
}

// SQLite keeps a message as C text: a NUL from a value would cut it short.
void resultError(sqlite3_context* ctx, std::string message) {
    std::replace(message.begin(), message.end(), '\0', ' ');
    sqlite3_result_error(ctx, message.c_str(), int(message.size()));
}

// Runs f and turns a standard exception into the SQL error of this call. SQLite's C code calls
// these functions, and an exception must not unwind through it.
template <class F>
void guarded(sqlite3_context* ctx, F f) {
    try {
        f();
    } catch (const std::exception& e) {
        resultError(ctx, e.what());
    }
}

int currentYear() { return platform::data::decodeDateTime(localNow()).year; }

// A value of unknown type (a bound parameter) read as a number.
bool asNumber(sqlite3_context* ctx, sqlite3_value* v, double& out) {
    // False from this function means that the error is already set on ctx, so the caller must
    // return without setting a result. A BLOB that isn't a decimal text counts as 0.
    if (isExact(v)) {
        out = exactValue(v).value_or(ExactDecimal()).toDouble();
        return true;
    }
    if (isNumeric(v)) {
        out = sqlite3_value_double(v);
        if (numberInRange(out)) return true;
        resultError(ctx, kNumericOverflow);
        return false;
    }
    auto n = parseNumber(text(v), state(ctx).decimalChar);
    if (!n) {
        resultError(ctx, "ORA-01722: invalid number");
        return false;
    }
    out = *n;
    return true;
}

// Numbers are taken as day counts already and only checked for range; format matters for text
// alone. As with asNumber, false means the error is already set.
bool asDate(sqlite3_context* ctx, sqlite3_value* v, const std::string& format, double& out) {
    if (isNumeric(v)) {
        out = sqlite3_value_double(v);
        if (dateInRange(out)) return true;
        resultError(ctx, kDateOutOfRange);
        return false;
    }
    try {
        out = parseDate(text(v), format, currentYear());
        return true;
    } catch (const std::exception& e) {
        resultError(ctx, e.what());
        return false;
    }
}

// One row of the registration table. An args of -1 lets SQLite accept any number of arguments, so
// such a function must look at argc itself.
struct Fn {
    const char* name;
    int args;
    bool deterministic;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
};

// Answers null and leaves the enclosing function when argument i is null. It relies on the names
// ctx and argv being in scope, and inside a lambda it leaves the lambda only.
#define NULL_IN(i)                \
    if (isNull(argv[i])) {        \
        sqlite3_result_null(ctx); \
        return;                   \
    }

// TO_CHAR(n, format), with the session's group and decimal characters.
void numberWithFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    NULL_IN(0);
    NULL_IN(1);
    // Formatted from its text, since asNumber would cut the value down to a double's digits.
    if (isExact(argv[0]))
        return guarded(ctx, [&] {
            resultText(ctx, formatNumber(std::string_view(exactText(argv[0])), text(argv[1]), state(ctx).decimalChar,
                                         state(ctx).groupChar));
        });
    double v;
    if (!asNumber(ctx, argv[0], v)) return;
    guarded(ctx, [&] { resultText(ctx, formatNumber(v, text(argv[1]), state(ctx).decimalChar, state(ctx).groupChar)); });
}

// ora_put_*(value, ..., notNull, column): the value a column keeps, or the
// server's refusal (column_rules.h). notNull: 0 the column takes nulls,
// 1 an insert, 2 an update of a NOT NULL column.
bool putNull(sqlite3_context* ctx, sqlite3_value* v, sqlite3_value* notNull, sqlite3_value* column) {
    // True means that the result or the error is set and the caller must stop; false means there
    // is a value to store.
    if (!isNull(v)) return false;
    const int mode = sqlite3_value_int(notNull);
    if (mode) guarded(ctx, [&] { refuseNull(text(column), mode == 1 ? WriteKind::Insert : WriteKind::Update); });
    else sqlite3_result_null(ctx);
    return true;
}

// ora_put_number(value, precision, scale, notNull, column)
void putNumber(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (putNull(ctx, argv[0], argv[3], argv[4])) return;
    const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    guarded(ctx, [&] {
        // Integers take their own path because a double can't hold every 64-bit value: above 2^53
        // neighbouring integers merge.
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            sqlite3_result_int64(ctx, storedInteger(sqlite3_value_int64(argv[0]), precision, scale));
        else resultNumber(ctx, storedNumber(sqlite3_value_double(argv[0]), precision, scale));
    });
}

// ora_put_text(value, size, sizeInBytes, blankPadded, notNull, column)
void putText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (putNull(ctx, argv[0], argv[4], argv[5])) return;
    guarded(ctx, [&] {
        resultText(ctx, storedText(text(argv[0]), sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]) != 0,
                                   sqlite3_value_int(argv[3]) != 0, text(argv[5])));
    });
}

// ora_put_date(value, notNull, column)
void putDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (putNull(ctx, argv[0], argv[1], argv[2])) return;
    guarded(ctx, [&] { resultNumber(ctx, storedDate(sqlite3_value_double(argv[0]))); });
}

// ora_add, ora_sub, ora_mul: + - * with a sum as an operand, exact as Oracle's.
double plus(double a, double b) { return a + b; }
double minus(double a, double b) { return a - b; }
double times(double a, double b) { return a * b; }

// Tries op on exact decimals first, so 0.1 + 0.2 gives 0.3 and not 0.30000000000000004. If an
// operand has no exact form or the result needs more than 38 digits, both operands are read again
// as doubles and inexact is applied.
template <bool (ExactDecimal::*op)(const ExactDecimal&), double (*inexact)(double, double)>
void exactArithmetic(sqlite3_context* ctx, int, sqlite3_value** argv) {
    NULL_IN(0);
    NULL_IN(1);
    auto a = exactValue(argv[0]), b = exactValue(argv[1]);
    if (a && b && ((*a).*op)(*b)) return resultExact(ctx, *a);
    double x, y;
    // Stops at the first operand that fails, so the error of that one is reported.
    if (!asNumber(ctx, argv[0], x) || !asNumber(ctx, argv[1], y)) return;
    const double r = inexact(x, y);
    if (!numberInRange(r)) return resultError(ctx, kNumericOverflow);
    resultNumber(ctx, r);
}

// SUM and SUM(...) OVER: exact while the sum has at most 38 digits, as the
// real server's; beyond that only what a double keeps.
// The state lives in SQLite's aggregate memory, aligned for 8 bytes only: the
// exact sum (16-byte aligned) is copied in and out.
struct SumState {
    bool inexact;
    long long count;  // values in the frame
    double approximate;
    unsigned char exact[sizeof(ExactDecimal)];
};

ExactDecimal exactSum(const SumState& s) {
    ExactDecimal d;
    std::memcpy(static_cast<void*>(&d), s.exact, sizeof d);
    return d;
}

// Adds a value to the sum, or takes it out again when a window frame moves past it. Once a sum has
// turned inexact it stays so, even if later removals would bring it back within 38 digits.
void accumulate(sqlite3_context* ctx, sqlite3_value* v, bool remove) {
    auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));  // zeroed: a sum of 0
    if (!s) return sqlite3_result_error_nomem(ctx);
    // Counted apart from the sum, as a frame emptied by removals must give null while values that
    // cancel out must give 0.
    s->count += remove ? -1 : 1;
    const auto d = exactValue(v);
    if (!s->inexact && d) {
        ExactDecimal sum = exactSum(*s);
        // Works on a copy that is written back only on success, so the state still holds the last
        // good sum when the step fails.
        if (remove ? sum.subtract(*d) : sum.add(*d)) {
            std::memcpy(s->exact, static_cast<const void*>(&sum), sizeof sum);
            return;
        }
    }
    // The first failure carries the exact sum so far over into the double; later calls must not
    // overwrite what has been added since.
    if (!s->inexact) s->approximate = exactSum(*s).toDouble();
    s->inexact = true;
    const double x = d ? d->toDouble() : sqlite3_value_double(v);
    s->approximate += remove ? -x : x;
}

void sumResult(sqlite3_context* ctx) {
    // A size of 0 asks for the existing state without creating one, so the pointer is null when no
    // row was counted. The sum is then null, as in Oracle.
    const auto* s = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) return sqlite3_result_null(ctx);
    if (!s->inexact) return resultExact(ctx, exactSum(*s));
    if (!numberInRange(s->approximate)) return resultError(ctx, kNumericOverflow);
    resultNumber(ctx, s->approximate);
}

void registerSum(sqlite3* db, SessionState* session) {
    const auto step = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        // Nulls are skipped here and in the inverse step alike, which keeps the count and the sum
        // in balance as rows enter and leave a frame.
        if (!isNull(argv[0])) accumulate(ctx, argv[0], false);
    };
    const auto inverse = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        if (!isNull(argv[0])) accumulate(ctx, argv[0], true);
    };
    // sumResult is both the final and the current-value callback. That works because it only reads
    // the state, so it can be called after each row of a window.
    if (sqlite3_create_window_function(db, "ora_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, step, sumResult, sumResult,
                                       inverse, nullptr) != SQLITE_OK)
        throw platform::data::DatabaseError(std::string("could not register ora_sum: ") + sqlite3_errmsg(db));
}

// The SQL names and their callbacks. A name may appear more than once with different argument
// counts, as ora_to_date does; SQLite picks the row by the number of arguments in the call.
const Fn kFunctions[] = {
    {"ora_add", 2, true, exactArithmetic<&ExactDecimal::add, plus>},
    {"ora_sub", 2, true, exactArithmetic<&ExactDecimal::subtract, minus>},
    {"ora_mul", 2, true, exactArithmetic<&ExactDecimal::multiply, times>},
    {"ora_put_number", 5, true, putNumber},
    {"ora_put_text", 6, true, putText},
    {"ora_put_date", 3, true, putDate},
    {"ora_num_text", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         if (isExact(argv[0])) return resultText(ctx, numberText(std::string_view(exactText(argv[0])), state(ctx).decimalChar));
         double v;
         if (asNumber(ctx, argv[0], v)) resultText(ctx, numberText(v, state(ctx).decimalChar));
     }},
    {"ora_num_fmt", 2, true, numberWithFormat},
    {"ora_date_text", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d))
             guarded(ctx, [&] { resultText(ctx, formatDate(d, state(ctx).dateFormat)); });
     }},
    {"ora_date_fmt", 2, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         double d;
         // Two formats are at work: a text value is read with the session's date format, and the
         // result is written with the one in the second argument.
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) guarded(ctx, [&] { resultText(ctx, formatDate(d, text(argv[1]))); });
     }},
    {"ora_any_text", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         // The stored type decides, not the look of the value: numbers get the session's decimal
         // character, and text passes unchanged.
         if (isExact(argv[0])) resultText(ctx, numberText(std::string_view(exactText(argv[0])), state(ctx).decimalChar));
         else if (isNumeric(argv[0])) resultText(ctx, numberText(sqlite3_value_double(argv[0]), state(ctx).decimalChar));
         else resultText(ctx, text(argv[0]));
     }},
    // Text that is not a number fails the same way a number column would.
    {"ora_any_fmt", 2, true, numberWithFormat},
    {"ora_to_number", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double v;
         if (asNumber(ctx, argv[0], v)) resultNumber(ctx, v);
     }},
    {"ora_as_number", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double v;
         // Numbers and exact BLOBs pass through untouched, so a long sum keeps all its digits;
         // only text is parsed.
         if (isNumeric(argv[0]) || isExact(argv[0])) sqlite3_result_value(ctx, argv[0]);
         else if (asNumber(ctx, argv[0], v)) resultNumber(ctx, v);
     }},
    {"ora_to_date", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, d);
     }},
    {"ora_to_date", 2, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         double d;
         guarded(ctx, [&] {
             if (asDate(ctx, argv[0], text(argv[1]), d)) resultNumber(ctx, d);
         });
     }},
    {"ora_as_date", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (isNumeric(argv[0])) sqlite3_result_value(ctx, argv[0]);
         else if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, d);
     }},
    {"ora_trunc_date", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         // The fraction of a day count is the time of day, so 45000.75 becomes 45000.
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, std::trunc(d));
     }},
    {"ora_round", 2, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         // Negative places work too: 1234 with -2 gives f = 0.01, 12.34 rounds to 12, and the
         // result is 1200. Halves go away from zero.
         const double f = std::pow(10.0, double(sqlite3_value_int(argv[1])));
         resultNumber(ctx, std::round(sqlite3_value_double(argv[0]) * f) / f);
     }},
    {"ora_trunc", 2, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         const double f = std::pow(10.0, double(sqlite3_value_int(argv[1])));
         // Cuts towards zero: -1.29 with 1 place becomes -12.9, then -12, then -1.2.
         resultNumber(ctx, std::trunc(sqlite3_value_double(argv[0]) * f) / f);
     }},
    {"ora_div", 2, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         const double b = sqlite3_value_double(argv[1]);
         // SQLite's own division would answer null here, where Oracle raises an error.
         if (b == 0) return resultError(ctx, "ORA-01476: divisor is equal to zero");
         resultNumber(ctx, sqlite3_value_double(argv[0]) / b);
     }},
    {"ora_upper", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         resultText(ctx, upperText(text(argv[0])));
     }},
    {"ora_lower", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         resultText(ctx, lowerText(text(argv[0])));
     }},
    {"ora_chr", 1, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         guarded(ctx, [&] { resultText(ctx, chrText(sqlite3_value_int64(argv[0]))); });
     }},
    {"ora_substr", -1, true,
     [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
         for (int i = 0; i < argc; ++i) NULL_IN(i);
         // Characters, not bytes; position 0 counts as 1, negative positions from the end.
         const std::string s = text(argv[0]);
         // Byte offsets at which characters start; UTF-8 continuation bytes have the form 10xxxxxx
         // and are skipped. "ação" has its starts at 0, 1, 3 and 5, so n is 4.
         std::vector<size_t> starts;
         for (size_t i = 0; i < s.size(); ++i)
             if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
         const long long n = static_cast<long long>(starts.size());
         long long pos = sqlite3_value_int64(argv[1]);
         if (pos == 0) pos = 1;
         // -1 becomes n, the last character. A position before the start falls below 1 and gives
         // null in the next check, which also catches an empty string.
         if (pos < 0) pos = n + pos + 1;
         if (pos < 1 || pos > n) return sqlite3_result_null(ctx);
         long long len = argc > 2 ? sqlite3_value_int64(argv[2]) : n;
         if (len < 1) return sqlite3_result_null(ctx);
         const long long endChar = len >= n - (pos - 1) ? n : pos - 1 + len;  // a huge length would overflow
         // For "ação" from position 2 with length 2, endChar is 3, so bytes 1 up to 5 are taken:
         // "çã".
         const size_t b = starts[size_t(pos - 1)];
         const size_t e = endChar >= n ? s.size() : starts[size_t(endChar)];
         resultText(ctx, s.substr(b, e - b));
     }},
    {"ora_cat", -1, true,
     [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
         std::string s;
         // A null operand adds nothing instead of making the whole result null, as Oracle's ||
         // does. If all are null the empty result becomes null in resultText.
         for (int i = 0; i < argc; ++i)
             if (!isNull(argv[i])) s += text(argv[i]);
         resultText(ctx, s);
     }},
    {"ora_sysdate", 0, false,
     [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, localNow() + state(ctx).clockOffsetDays); }},
    {"ora_user", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, state(ctx).user); }},
    {"ora_get_empresa", 0, false,
     [](sqlite3_context* ctx, int, sqlite3_value**) {
         if (state(ctx).company) resultNumber(ctx, *state(ctx).company);
         else sqlite3_result_null(ctx);
     }},
    {"ora_set_empresa", 1, false,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         // A null argument clears the company, after which ora_get_empresa answers null.
         if (isNull(argv[0])) state(ctx).company.reset();
         else state(ctx).company = sqlite3_value_double(argv[0]);
         sqlite3_result_null(ctx);
     }},
    {"ora_set_nls", 0, false,
     [](sqlite3_context* ctx, int, sqlite3_value**) {
         // Changes the session itself, so later conversions on this connection read and write
         // dates and numbers in these forms.
         state(ctx).dateFormat = "DD/MM/RR";
         state(ctx).decimalChar = ',';
         state(ctx).groupChar = '.';
         sqlite3_result_null(ctx);
     }},
    {"ora_permissao_empresa", 1, false,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         const auto& s = state(ctx);
         const double company = sqlite3_value_double(argv[0]);
         // An empty list permits every company. With companies 1 and 3 in the list, 3 gives 1 and
         // 2 gives 0.
         int allowed = s.companies.empty();
         for (int c : s.companies)
             if (double(c) == company) allowed = 1;
         sqlite3_result_int(ctx, allowed);
     }},
    {"ora_cod_rastreabilidade", 3, true,
     [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         for (int i = 0; i < 3; ++i) NULL_IN(i);
         double d;
         if (asDate(ctx, argv[2], state(ctx).dateFormat, d))
             resultText(ctx, traceabilityCode(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), d));
     }},
};

}  // namespace

// Call it before any statement that uses these functions is prepared. No destructor is passed, so
// SQLite never frees the session. A refusal throws at once and leaves the functions before it
// registered.
void registerFunctions(sqlite3* db, SessionState* session) {
    for (const Fn& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, session, f.f, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw platform::data::DatabaseError(std::string("could not register ") + f.name + ": " + sqlite3_errmsg(db));
    }
    registerSum(db, session);
}

// Joins the formatted sif, the formatted company, the day of the year and the two-digit year with
// hyphens. The separators passed to formatNumber are fixed, so the session's number settings don't
// alter the code.
std::string traceabilityCode(long long company, long long sif, double date) {
    const auto p = platform::data::decodeDateTime(date);
    // floor drops the time of day and the + 1 makes 1 January day 1: 1 February 2024 is day 32 and
    // gives "-032-24".
    const int dayOfYear = int(std::floor(date) - platform::data::encodeDate(p.year, 1, 1)) + 1;
    char dayAndYear[32];
    std::snprintf(dayAndYear, sizeof dayAndYear, "-%03d-%02d", dayOfYear, p.year % 100);
    return formatNumber(static_cast<double>(sif), kInspectionNumberMask, '.', ',') + "-" +
           formatNumber(static_cast<double>(company), kCompanyMask, '.', ',') + dayAndYear;
}

double localNow() {
    const std::tm tm = platform::files::localTime(std::time(nullptr));
    // std::tm counts years from 1900 and months from 0, hence the two corrections.
    return platform::data::encodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace server::embedded
