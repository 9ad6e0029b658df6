#include "functions.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "oracle_format.h"
#include "platform/data/driver.h"
#include "platform/data/variant.h"

namespace server::embedded {

namespace {

SessionState& state(sqlite3_context* ctx) { return *static_cast<SessionState*>(sqlite3_user_data(ctx)); }

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool isNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}
std::string text(sqlite3_value* v) {
    const auto* p = sqlite3_value_text(v);
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(sqlite3_value_bytes(v))) : std::string();
}

// Oracle has no empty string: it is null.
void resultText(sqlite3_context* ctx, const std::string& s) {
    if (s.empty()) sqlite3_result_null(ctx);
    else sqlite3_result_text(ctx, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9e15) sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else sqlite3_result_double(ctx, v);
}

// SQLite keeps a message as C text: a NUL from a value would cut it short.
void resultError(sqlite3_context* ctx, std::string message) {
    std::replace(message.begin(), message.end(), '\0', ' ');
    sqlite3_result_error(ctx, message.c_str(), int(message.size()));
}

template <class F>
void guarded(sqlite3_context* ctx, F f) {
    try {
        f();
    } catch (const std::exception& e) {
        resultError(ctx, e.what());
    }
}

int currentYear() {
    return platform::data::decodeDateTime(localNow()).year;
}

// A value of unknown type (a bound parameter) read as a number.
bool asNumber(sqlite3_context* ctx, sqlite3_value* v, double& out) {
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

bool asDate(sqlite3_context* ctx, sqlite3_value* v, const std::string& format, double& out) {
    if (isNumeric(v)) {
        out = sqlite3_value_double(v);
        if (dateInRange(out)) return true;
        resultError(ctx, kDateOutOfRange);
        return false;
    }
    auto d = parseDate(text(v), format, currentYear());
    if (!d) {
        resultError(ctx, "ORA-01861: literal does not match format string");
        return false;
    }
    out = *d;
    return true;
}

struct Fn {
    const char* name;
    int args;
    bool deterministic;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
};

#define NULL_IN(i)            \
    if (isNull(argv[i])) {    \
        sqlite3_result_null(ctx); \
        return;               \
    }

// TO_CHAR(n, format), with the session's group and decimal characters.
void numberWithFormat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    NULL_IN(0);
    NULL_IN(1);
    double v;
    if (!asNumber(ctx, argv[0], v)) return;
    guarded(ctx, [&] { resultText(ctx, formatNumber(v, text(argv[1]), state(ctx).decimalChar, state(ctx).groupChar)); });
}

const Fn kFunctions[] = {
    {"ora_num_text", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double v;
         if (asNumber(ctx, argv[0], v)) resultText(ctx, numberText(v, state(ctx).decimalChar));
     }},
    {"ora_num_fmt", 2, true, numberWithFormat},
    {"ora_date_text", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d))
             guarded(ctx, [&] { resultText(ctx, formatDate(d, state(ctx).dateFormat)); });
     }},
    {"ora_date_fmt", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d))
             guarded(ctx, [&] { resultText(ctx, formatDate(d, text(argv[1]))); });
     }},
    {"ora_any_text", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         if (isNumeric(argv[0])) resultText(ctx, numberText(sqlite3_value_double(argv[0]), state(ctx).decimalChar));
         else resultText(ctx, text(argv[0]));
     }},
    // Text that is not a number fails the same way a number column would.
    {"ora_any_fmt", 2, true, numberWithFormat},
    {"ora_to_number", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double v;
         if (asNumber(ctx, argv[0], v)) resultNumber(ctx, v);
     }},
    {"ora_as_number", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double v;
         if (isNumeric(argv[0])) sqlite3_result_value(ctx, argv[0]);
         else if (asNumber(ctx, argv[0], v)) resultNumber(ctx, v);
     }},
    {"ora_to_date", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, d);
     }},
    {"ora_to_date", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         double d;
         guarded(ctx, [&] {
             if (asDate(ctx, argv[0], text(argv[1]), d)) resultNumber(ctx, d);
         });
     }},
    {"ora_as_date", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (isNumeric(argv[0])) sqlite3_result_value(ctx, argv[0]);
         else if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, d);
     }},
    {"ora_trunc_date", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         double d;
         if (asDate(ctx, argv[0], state(ctx).dateFormat, d)) resultNumber(ctx, std::trunc(d));
     }},
    {"ora_round", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         const double f = std::pow(10.0, double(sqlite3_value_int(argv[1])));
         resultNumber(ctx, std::round(sqlite3_value_double(argv[0]) * f) / f);
     }},
    {"ora_trunc", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         const double f = std::pow(10.0, double(sqlite3_value_int(argv[1])));
         resultNumber(ctx, std::trunc(sqlite3_value_double(argv[0]) * f) / f);
     }},
    {"ora_div", 2, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         NULL_IN(1);
         const double b = sqlite3_value_double(argv[1]);
         if (b == 0) return resultError(ctx, "ORA-01476: divisor is equal to zero");
         resultNumber(ctx, sqlite3_value_double(argv[0]) / b);
     }},
    {"ora_upper", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         resultText(ctx, upperText(text(argv[0])));
     }},
    {"ora_lower", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         resultText(ctx, lowerText(text(argv[0])));
     }},
    {"ora_chr", 1, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         guarded(ctx, [&] { resultText(ctx, chrText(sqlite3_value_int64(argv[0]))); });
     }},
    {"ora_substr", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
         for (int i = 0; i < argc; ++i) NULL_IN(i);
         // Characters, not bytes; position 0 counts as 1, negative positions from the end.
         const std::string s = text(argv[0]);
         std::vector<size_t> starts;
         for (size_t i = 0; i < s.size(); ++i)
             if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
         const long long n = static_cast<long long>(starts.size());
         long long pos = sqlite3_value_int64(argv[1]);
         if (pos == 0) pos = 1;
         if (pos < 0) pos = n + pos + 1;
         if (pos < 1 || pos > n) return sqlite3_result_null(ctx);
         long long len = argc > 2 ? sqlite3_value_int64(argv[2]) : n;
         if (len < 1) return sqlite3_result_null(ctx);
         const long long endChar = len >= n - (pos - 1) ? n : pos - 1 + len;  // a huge length would overflow
         const size_t b = starts[size_t(pos - 1)];
         const size_t e = endChar >= n ? s.size() : starts[size_t(endChar)];
         resultText(ctx, s.substr(b, e - b));
     }},
    {"ora_cat", -1, true, [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
         std::string s;
         for (int i = 0; i < argc; ++i)
             if (!isNull(argv[i])) s += text(argv[i]);
         resultText(ctx, s);
     }},
    {"ora_sysdate", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
         sqlite3_result_double(ctx, localNow() + state(ctx).clockOffsetDays);
     }},
    {"ora_user", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, state(ctx).user); }},
    {"ora_get_empresa", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
         if (state(ctx).company) resultNumber(ctx, *state(ctx).company);
         else sqlite3_result_null(ctx);
     }},
    {"ora_set_empresa", 1, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         if (isNull(argv[0])) state(ctx).company.reset();
         else state(ctx).company = sqlite3_value_double(argv[0]);
         sqlite3_result_null(ctx);
     }},
    {"ora_set_nls", 0, false, [](sqlite3_context* ctx, int, sqlite3_value**) {
         state(ctx).dateFormat = "DD/MM/RR";
         state(ctx).decimalChar = ',';
         state(ctx).groupChar = '.';
         sqlite3_result_null(ctx);
     }},
    {"ora_permissao_empresa", 1, false, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         NULL_IN(0);
         const auto& s = state(ctx);
         const double company = sqlite3_value_double(argv[0]);
         int allowed = s.companies.empty();
         for (int c : s.companies)
             if (double(c) == company) allowed = 1;
         sqlite3_result_int(ctx, allowed);
     }},
    {"ora_cod_rastreabilidade", 3, true, [](sqlite3_context* ctx, int, sqlite3_value** argv) {
         for (int i = 0; i < 3; ++i) NULL_IN(i);
         double d;
         if (asDate(ctx, argv[2], state(ctx).dateFormat, d))
             resultText(ctx, traceabilityCode(sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]), d));
     }},
};

}  // namespace

void registerFunctions(sqlite3* db, SessionState* session) {
    for (const Fn& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0);
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, session, f.f, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw platform::data::DatabaseError(std::string("could not register ") + f.name + ": " + sqlite3_errmsg(db));
    }
}

std::string traceabilityCode(long long company, long long sif, double date) {
    const auto p = platform::data::decodeDateTime(date);
    const int dayOfYear = int(std::floor(date) - platform::data::encodeDate(p.year, 1, 1)) + 1;
    char dayAndYear[32];
    std::snprintf(dayAndYear, sizeof dayAndYear, "-%03d-%02d", dayOfYear, p.year % 100);
    return formatNumber(static_cast<double>(sif), kInspectionNumberMask, '.', ',') + "-" +
           formatNumber(static_cast<double>(company), kCompanyMask, '.', ',') + dayAndYear;
}

double localNow() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return platform::data::encodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

}  // namespace server::embedded
