/*
 * Runs SQL through the ODBC API and turns what comes back into Variant values. OdbcDriver::connect
 * opens a Link, which the Session and its Statements share, so the connection closes when the last
 * of them is gone. Session::run binds the parameters, executes and returns the Statement; execute
 * then drops it, while open wraps it in a Cursor. The Cursor plans a transfer for each column,
 * fetches blocks or single rows, and cellValue decodes the bytes. Text crosses the API as UTF-16,
 * and return codes that fail a check become a DatabaseError through raise.
 */
#include "platform/data/odbc/odbc_driver.h"

// Windows' ODBC headers need its base types first.
#if defined(_WIN32)
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/data/utf8.h"

namespace platform::data::odbc {

namespace {

using WideText = std::basic_string<SQLWCHAR>;

// ---- UTF-8 <-> UTF-16 (SQLWCHAR is 16 bits wide on unixODBC and Windows) ----

WideText toWide(std::string_view text) {
    WideText out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const Utf8Char c = decodeUtf8At(text, i);
        i += c.length;
        char32_t cp = c.codePoint;
        // Code points beyond 16 bits become a surrogate pair. U+1F600 less 0x10000 is 0xf600: its
        // upper bits (0x3d) give 0xd83d and its lower ten (0x200) give 0xde00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<SQLWCHAR>(0xd800 + (cp >> 10)));
            out.push_back(static_cast<SQLWCHAR>(0xdc00 + (cp & 0x3ff)));
        } else {
            out.push_back(static_cast<SQLWCHAR>(cp));
        }
    }
    return out;
}

std::string fromWide(const SQLWCHAR* text, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        char32_t cp = text[i];
        // A high surrogate counts as half of a pair only if a low one follows within the given
        // units. 0xd83d 0xde00 gives U+1F600 again, and the ++i steps over the low half so that it
        // is not read a second time.
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < units && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
            cp = 0x10000 + ((cp - 0xd800) << 10) + (text[++i] - 0xdc00);
        else if (cp >= 0xd800 && cp < 0xe000) cp = kReplacementCharacter;  // a lone surrogate is no character
        appendUtf8(out, cp);
    }
    return out;
}

// ---- errors ----

// "[unixODBC][Driver Manager]..." or "[Oracle][ODBC][Ora]ORA-..." : the
// bracketed names are the layers in between, not the server's words.
std::string withoutComponentNames(std::string text) {
    while (!text.empty() && text[0] == '[') {
        const size_t close = text.find(']');
        // An unclosed bracket is kept as message text. Without this break, close + 1 would wrap to
        // 0, erase nothing and loop for ever.
        if (close == std::string::npos) break;
        text.erase(0, close + 1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    return text;
}

// Collects the handle's diagnostic records into one exception. It must run before another ODBC
// call on the same handle, since such a call discards the records. SQLSTATE and native code come
// from the first record; the texts of all records are joined line by line.
[[noreturn]] void raise(SQLSMALLINT handleType, SQLHANDLE handle, const char* action) {
    std::string message, state;
    SQLINTEGER native = 0;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR sqlState[6] = {};
        SQLINTEGER code = 0;
        SQLWCHAR text[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc =
            SQLGetDiagRecW(handleType, handle, record, sqlState, &code, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc)) break;
        // The reported length is that of the whole message, which can exceed the buffer. It is cut
        // to 2047 units, the room left beside the terminator.
        const size_t units = std::min<size_t>(size_t(std::max<SQLSMALLINT>(length, 0)), std::size(text) - 1);
        const std::string line = withoutComponentNames(fromWide(text, units));
        if (record == 1) {
            state = fromWide(sqlState, 5);
            native = code;
        }
        // Several layers often repeat the same words, so a line already contained in the message
        // is dropped. The first record has given its state and code by now, even if its text is
        // empty.
        if (line.empty() || message.find(line) != std::string::npos) continue;
        if (!message.empty()) message += '\n';
        message += line;
    }
    if (message.empty()) message = std::string("The ODBC driver reported a failure without a message (") + action + ")";
    throw DatabaseError(message, state, int(native));
}

// Success with information passes, so warnings and truncation do not raise. SQL_NO_DATA does not
// count as success: callers for which it is a normal answer must test for it before they check.
void checkHandle(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* action) {
    if (!SQL_SUCCEEDED(rc)) raise(handleType, handle, action);
}

// ---- handles ----

SQLHENV environment() {
    // Initialised once, even when several threads arrive together. If the allocation throws, the
    // static stays uninitialised and the next call tries again.
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw DatabaseError("The ODBC driver manager could not be started");
        // The version has to be declared before a connection handle can be allocated from the
        // environment, so it is set before the handle is given out.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

// One server session; statements keep it alive while they run.
struct Link {
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    ~Link() {
        // A connected handle cannot be freed, so disconnecting comes first. After a failed connect
        // the flag is still false and only the handle is released.
        if (connected) SQLDisconnect(dbc);
        if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    }
};

// Owns one statement handle, hence no copying. The destructor body frees the handle before the
// link member is released, so the connection still exists at that moment.
struct Statement {
    std::shared_ptr<Link> link;
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Statement(std::shared_ptr<Link> l) : link(std::move(l)) {
        // When the allocation fails there is no statement to ask, so the diagnostics are read from
        // the connection handle.
        checkHandle(SQLAllocHandle(SQL_HANDLE_STMT, link->dbc, &h), SQL_HANDLE_DBC, link->dbc, "new statement");
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, h); }
    void check(SQLRETURN rc, const char* action) const { checkHandle(rc, SQL_HANDLE_STMT, h, action); }
};

// ---- exact decimals <-> SQL_NUMERIC_STRUCT ----

// The struct's 128-bit little-endian magnitude, scale and sign as decimal text.
std::string numericText(const SQL_NUMERIC_STRUCT& n) {
    unsigned char bytes[SQL_MAX_NUMERIC_LEN];
    std::memcpy(bytes, n.val, sizeof bytes);
    std::string digits;
    // Starts true so that a zero magnitude still passes once through the loop and yields the digit
    // "0".
    bool nonZero = true;
    while (nonZero) {  // divide by ten until nothing is left
        unsigned remainder = 0;
        nonZero = false;
        // Long division from the most significant byte down, each remainder carried into the byte
        // below. One pass leaves the quotient in bytes and the lowest decimal digit as remainder,
        // which is why digits are put in at the front.
        for (int i = SQL_MAX_NUMERIC_LEN - 1; i >= 0; --i) {
            const unsigned value = (remainder << 8) | bytes[i];
            bytes[i] = static_cast<unsigned char>(value / 10);
            remainder = value % 10;
            nonZero = nonZero || bytes[i] != 0;
        }
        digits.insert(digits.begin(), char('0' + remainder));
    }
    const int scale = n.scale;
    // A negative scale counts zeros to the left of the point: 5 at scale -2 is "500".
    if (scale < 0) digits.append(size_t(-scale), '0');
    if (scale > 0) {
        // Zeros are added until one digit stands before the point. Magnitude 5 at scale 2 is
        // padded to "005" and becomes "0.05"; 12345 at scale 2 needs none and becomes "123.45".
        if (digits.size() <= size_t(scale)) digits.insert(0, size_t(scale) - digits.size() + 1, '0');
        digits.insert(digits.size() - size_t(scale), 1, '.');
    }
    // In this struct sign 1 means positive and 0 negative.
    return n.sign ? digits : "-" + digits;
}

// Whole numbers that fit stay integers, decimals a double can carry become
// doubles, and longer ones keep every digit.
Variant decimalValue(const std::string& text) {
    const bool fraction = text.find('.') != std::string::npos;
    if (!fraction) {
        int64_t whole = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), whole);
        // Both tests are needed: the number must fit 64 bits and the whole text must have been
        // consumed. A 20-digit number fails the first and goes on as a decimal.
        if (ec == std::errc() && end == text.data() + text.size()) return Variant(whole);
    }
    const Variant exact = Variant::decimal(text);
    std::string digits;
    for (char c : exact.toString())
        if (c >= '0' && c <= '9') digits += c;
    // Leading zeros do not count as significant, so "0.05" has one such digit. Up to 15 decimal
    // digits survive the trip through a double; "12345678901234567.5" has 18 and stays a decimal.
    const size_t first = digits.find_first_not_of('0');
    const size_t significant = first == std::string::npos ? 0 : digits.size() - first;
    if (significant <= 15) return Variant(exact.toDouble());
    return exact;
}

// Fills the struct from plain decimal text with an optional minus sign and point. "-12.50" gives
// sign 0, scale 2, precision 4 and magnitude 1250, stored as the bytes 0xe2 0x04. The text must
// not be empty, since its first character is read at once.
SQL_NUMERIC_STRUCT numericStruct(const std::string& canonical, SQLCHAR& precision) {
    SQL_NUMERIC_STRUCT n{};
    n.sign = canonical[0] == '-' ? 0 : 1;
    const size_t point = canonical.find('.');
    n.scale = static_cast<SQLSCHAR>(point == std::string::npos ? 0 : canonical.size() - point - 1);
    std::string digits;
    for (char c : canonical)
        if (c >= '0' && c <= '9') digits += c;
    // Zeros count here too, a leading one included. 38 digits stay below 2^128, so the
    // multiplication below cannot run out of the 16 bytes.
    if (digits.size() > 38) throw DatabaseError("The decimal " + canonical + " has more than 38 digits");
    precision = static_cast<SQLCHAR>(std::max<size_t>(digits.size(), 1));
    for (char c : digits) {  // magnitude = magnitude * 10 + digit
        unsigned carry = unsigned(c - '0');
        // Goes from the lowest byte up. The carry is at most 9, because 255 * 10 + 9 is 2559 and
        // 2559 >> 8 is 9.
        for (unsigned char& byte : n.val) {
            const unsigned value = byte * 10u + carry;
            byte = static_cast<unsigned char>(value & 0xff);
            carry = value >> 8;
        }
    }
    n.precision = precision;
    return n;
}

// ---- dates ----

SQL_TIMESTAMP_STRUCT timestampOf(DateTime value) {
    const DateParts p = decodeDateTime(value);
    // The fraction stays zero, in keeping with the column size of 19 ("yyyy-mm-dd hh:mm:ss") and
    // zero decimal digits with which bindOne announces the value.
    SQL_TIMESTAMP_STRUCT t{};
    t.year = static_cast<SQLSMALLINT>(p.year);
    t.month = static_cast<SQLUSMALLINT>(p.month);
    t.day = static_cast<SQLUSMALLINT>(p.day);
    t.hour = static_cast<SQLUSMALLINT>(p.hour);
    t.minute = static_cast<SQLUSMALLINT>(p.minute);
    t.second = static_cast<SQLUSMALLINT>(p.second);
    return t;
}

DateTime dateTimeOf(const SQL_TIMESTAMP_STRUCT& t) {
    const DateTime whole = encodeDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
    const double fraction = t.fraction / 1e9 / 86400.0;  // nanoseconds
    // Before day zero the time of day counts away from zero, so the fraction is subtracted there.
    // Half a second is 500000000 / 1e9 / 86400, about 0.0000058 of a day.
    return whole >= 0 ? whole + fraction : whole - fraction;
}

// ---- parameters ----

// Buffers for one statement's parameter values; they must stay put until the
// statement has run, so the list is sized once.
class BoundParams {
public:
    // Binds names[i] to marker i + 1, as ODBC counts markers from 1. A name without a value throws
    // here, before anything has been sent; values that no name asks for are ignored.
    void bind(const Statement& st, const PositionalStatement& text, const ParamValues& values) {
        slots_.resize(text.names.size());
        for (size_t i = 0; i < text.names.size(); ++i) {
            auto it = values.find(text.names[i]);
            if (it == values.end()) throw DatabaseError("No value for the parameter :" + text.names[i]);
            bindOne(st, SQLUSMALLINT(i + 1), slots_[i], it->second);
        }
    }

private:
    // Storage for one marker. The driver is given addresses inside the slot and reads them at
    // execution; the indicator is used for every type, of the others just the member that fits the
    // value.
    struct Slot {
        SQLLEN indicator = 0;
        int64_t whole = 0;
        double real = 0;
        SQL_TIMESTAMP_STRUCT stamp{};
        SQL_NUMERIC_STRUCT numeric{};
        WideText text;
    };

    static void bindOne(const Statement& st, SQLUSMALLINT at, Slot& s, const Variant& v) {
        auto bind = [&](SQLSMALLINT cType, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits, void* data, SQLLEN length) {
            st.check(SQLBindParameter(st.h, at, SQL_PARAM_INPUT, cType, sqlType, size, digits, data, length, &s.indicator),
                     "bind a parameter");
        };
        switch (v.type()) {
            case VarType::Empty:
            // A null carries no type of its own, so it goes as a one-character VARCHAR with no
            // data; the indicator alone says that it is null.
            case VarType::Null: s.indicator = SQL_NULL_DATA; return bind(SQL_C_WCHAR, SQL_VARCHAR, 1, 0, nullptr, 0);
            case VarType::Boolean:
            case VarType::Int32:
            case VarType::Int64:
                s.whole = v.type() == VarType::Boolean ? (v.toBool() ? 1 : 0) : v.toInt64();
                // 19 is the number of digits in the largest 64-bit integer. The indicator may stay
                // 0, since for fixed-size C types only the null mark in it matters.
                return bind(SQL_C_SBIGINT, SQL_BIGINT, 19, 0, &s.whole, 0);
            case VarType::Double: {
                // A double goes as the shortest decimal that reads back as it
                // (0.1 as 0.1), so that it equals the server's decimal columns.
                s.real = v.toDouble();
                char digits[32];
                // Fixed notation, because numericStruct does not understand exponents. 1e300 does
                // not fit the 32 characters, so to_chars reports an error and the value goes as a
                // binary double from s.real.
                const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, s.real, std::chars_format::fixed);
                const std::string text(digits, ec == std::errc() ? end : digits);
                if (ec == std::errc() && text.size() <= 39) return bindDecimal(st, at, s, Variant::decimal(text).toString());
                return bind(SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &s.real, 0);
            }
            case VarType::Date:
                s.stamp = timestampOf(v.toDateTime());
                return bind(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0, &s.stamp, sizeof s.stamp);
            case VarType::Decimal: return bindDecimal(st, at, s, v.toString());
            case VarType::String: {
                s.text = toWide(v.toString());
                // Oracle's empty string is null; every driver of the layer says so.
                if (s.text.empty()) {
                    s.indicator = SQL_NULL_DATA;
                    return bind(SQL_C_WCHAR, SQL_VARCHAR, 1, 0, nullptr, 0);
                }
                // The length is in bytes and leaves out the terminator, whereas the column size
                // passed below counts UTF-16 units.
                s.indicator = SQLLEN(s.text.size() * sizeof(SQLWCHAR));
                // Sent as VARCHAR, not WVARCHAR: a national-character bind would
                // make the server convert the column and pass its index by.
                return bind(SQL_C_WCHAR, SQL_VARCHAR, s.text.size(), 0, s.text.data(), s.indicator);
            }
        }
    }

    static void bindDecimal(const Statement& st, SQLUSMALLINT at, Slot& s, const std::string& canonical) {
        SQLCHAR precision = 0;
        s.numeric = numericStruct(canonical, precision);
        s.indicator = sizeof s.numeric;
        st.check(SQLBindParameter(st.h, at, SQL_PARAM_INPUT, SQL_C_NUMERIC, SQL_DECIMAL, precision, s.numeric.scale, &s.numeric,
                                  sizeof s.numeric, &s.indicator),
                 "bind a decimal parameter");
        // The struct's own precision and scale count only once they are in the descriptor.
        SQLHDESC apd = SQL_NULL_HDESC;
        st.check(SQLGetStmtAttr(st.h, SQL_ATTR_APP_PARAM_DESC, &apd, 0, nullptr), "bind a decimal parameter");
        // The order matters: setting the type resets precision and scale to defaults, and changing
        // any of these fields unbinds the record. The data pointer therefore comes last and binds
        // it again.
        SQLSetDescField(apd, at, SQL_DESC_TYPE, reinterpret_cast<SQLPOINTER>(SQL_C_NUMERIC), 0);
        SQLSetDescField(apd, at, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(SQLLEN(precision)), 0);
        SQLSetDescField(apd, at, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(SQLLEN(s.numeric.scale)), 0);
        SQLSetDescField(apd, at, SQL_DESC_DATA_PTR, &s.numeric, 0);
    }

    std::vector<Slot> slots_;
};

// ---- result columns ----

// How a column's values come over: the C type asked of the driver.
enum class Transfer { Whole, Real, Numeric, Stamp, Text, LongText };

// How one column is described to the caller and how its bytes are fetched. Width is 0 for
// LongText, which gets no row buffer.
struct ColumnPlan {
    ColumnDesc desc;
    Transfer transfer = Transfer::Text;
    SQLSMALLINT cType = SQL_C_WCHAR;
    size_t width = 0;  // bytes per row in the buffer
};

// Longer texts are read in pieces. At this limit a column takes (2 * 4000 + 1) * 2 = 16002 bytes
// per row.
constexpr int kLongTextChars = 4000;

// Chooses the transfer from the type, size and digits the driver reports. The lambda writes into
// desc as well as plan, so desc may be moved into the plan only after the switch.
ColumnPlan planColumn(ColumnDesc desc, SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits) {
    ColumnPlan plan;
    auto as = [&](SourceType source, Transfer transfer, SQLSMALLINT cType, size_t width) {
        desc.source = source;
        plan.transfer = transfer;
        plan.cType = cType;
        plan.width = width;
    };
    switch (sqlType) {
        case SQL_BIT:
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            desc.precision = int(size);
            as(SourceType::Decimal, Transfer::Whole, SQL_C_SBIGINT, sizeof(int64_t));
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            desc.precision = int(size);
            desc.scale = digits;
            // 18 digits always fit a signed 64-bit integer, 19 may not. So (10, 0) is read as a
            // whole number and (12, 2) or (20, 0) as a numeric struct. An unknown size of 0, or a
            // scale outside 0 to size, leaves the double.
            if (digits == 0 && size >= 1 && size <= 18) as(SourceType::Decimal, Transfer::Whole, SQL_C_SBIGINT, sizeof(int64_t));
            else if (size >= 1 && size <= 38 && digits >= 0 && digits <= SQLSMALLINT(size))
                as(SourceType::Decimal, Transfer::Numeric, SQL_C_NUMERIC, sizeof(SQL_NUMERIC_STRUCT));
            else as(SourceType::Decimal, Transfer::Real, SQL_C_DOUBLE, sizeof(double));
            break;
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            // A binary float has no declared decimal precision.
            as(SourceType::Decimal, Transfer::Real, SQL_C_DOUBLE, sizeof(double));
            break;
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        // Plain dates are asked for as timestamps as well, so one decoding path serves them all;
        // their time fields come as zero.
        case SQL_DATETIME: as(SourceType::DateTime, Transfer::Stamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)); break;
        default: {
            const bool text = sqlType == SQL_CHAR || sqlType == SQL_VARCHAR || sqlType == SQL_WCHAR || sqlType == SQL_WVARCHAR ||
                              sqlType == SQL_LONGVARCHAR || sqlType == SQL_WLONGVARCHAR;
            // Size 0 marks a text that is too long or whose length the driver cannot tell, and
            // also a type not handled above. These are read as LongText. A VARCHAR of 10 gets (2 *
            // 10 + 1) * 2 = 42 bytes.
            desc.size = text && size <= SQLULEN(kLongTextChars) ? int(size) : 0;
            const SourceType source = text ? SourceType::Text : SourceType::Unknown;
            if (desc.size > 0)  // room for a surrogate pair per character and the terminator
                as(source, Transfer::Text, SQL_C_WCHAR, (2 * size_t(desc.size) + 1) * sizeof(SQLWCHAR));
            else as(source, Transfer::LongText, SQL_C_WCHAR, 0);
        }
    }
    plan.desc = std::move(desc);
    return plan;
}

// Decodes one cell from raw bytes, whether they come from a block buffer or from unboundValue. The
// null test must come first, as the data of a null cell means nothing. Values are copied out with
// memcpy because a byte buffer promises no alignment.
Variant cellValue(const ColumnPlan& c, const unsigned char* data, SQLLEN indicator) {
    if (indicator == SQL_NULL_DATA) return Variant::null();
    switch (c.transfer) {
        case Transfer::Whole: {
            int64_t v;
            std::memcpy(&v, data, sizeof v);
            return Variant(v);
        }
        case Transfer::Real: {
            double v;
            std::memcpy(&v, data, sizeof v);
            return Variant(v);
        }
        case Transfer::Numeric: {
            SQL_NUMERIC_STRUCT v;
            std::memcpy(&v, data, sizeof v);
            return decimalValue(numericText(v));
        }
        case Transfer::Stamp: {
            SQL_TIMESTAMP_STRUCT v;
            std::memcpy(&v, data, sizeof v);
            return Variant::date(dateTimeOf(v));
        }
        case Transfer::Text:
        case Transfer::LongText: {
            // For a truncated value the indicator holds the full length, not what was stored, so
            // it is limited to the buffer less its terminator. SQL_NO_TOTAL is negative, turns
            // into a huge size_t and is limited in the same way.
            const size_t units = std::min(size_t(indicator), c.width - sizeof(SQLWCHAR)) / sizeof(SQLWCHAR);
            return Variant(fromWide(reinterpret_cast<const SQLWCHAR*>(data), units));
        }
    }
    return Variant::null();
}

// Reads an executed statement forward in one of two modes. Without long texts, columns are bound
// to buffers and arrive in blocks; with at least one, nothing is bound and each cell is fetched by
// SQLGetData. An empty buffers_ marks the second mode.
class Cursor : public DriverCursor {
public:
    explicit Cursor(std::unique_ptr<Statement> st) : st_(std::move(st)) {
        SQLSMALLINT count = 0;
        st_->check(SQLNumResultCols(st_->h, &count), "describe the result");
        // No columns means no result set, as after an UPDATE. The statement has already been
        // executed when this is found out.
        if (count == 0) throw DatabaseError("The statement returns no rows");
        bool longText = false;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLWCHAR name[256];
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            st_->check(
                SQLDescribeColW(st_->h, i, name, SQLSMALLINT(std::size(name)), &nameLength, &sqlType, &size, &digits, &nullable),
                "describe a column");
            ColumnDesc desc;
            // The driver reports the full length even when it had to cut the name, so at most the
            // 255 units beside the terminator are read.
            desc.name = fromWide(name, std::min<size_t>(size_t(std::max<SQLSMALLINT>(nameLength, 0)), 255));
            plans_.push_back(planColumn(std::move(desc), sqlType, size, digits));
            longText = longText || plans_.back().transfer == Transfer::LongText;
            columns_.push_back(plans_.back().desc);
        }
        // Long texts are read piece by piece, so such results come a row at a time.
        rowsPerBlock_ = longText ? 1 : blockRows();
        if (!longText) bindColumns();
    }

    const std::vector<ColumnDesc>& columns() const override { return columns_; }

    // Hands out the next row of the current block and fetches another when it is used up. Both
    // counters start at 0, so the first call fetches too. At the end it returns false and leaves
    // row untouched.
    bool next(std::vector<Variant>& row) override {
        if (current_ >= fetched_ && !fetchBlock()) return false;
        row.clear();
        // Columns are visited from left to right, the order in which many drivers insist on
        // SQLGetData being called.
        for (size_t c = 0; c < plans_.size(); ++c) {
            if (plans_[c].transfer == Transfer::LongText) {
                row.push_back(longText(SQLUSMALLINT(c + 1)));
                continue;
            }
            // The block size alone does not tell the modes apart: rows wider than 256 KB are also
            // fetched singly, yet into bound buffers.
            if (rowsPerBlock_ == 1 && buffers_.empty()) {
                row.push_back(unboundValue(c));
                continue;
            }
            const auto& buffer = buffers_[c];
            row.push_back(cellValue(plans_[c], buffer.data.data() + current_ * plans_[c].width, buffer.indicators[current_]));
        }
        ++current_;
        return true;
    }

private:
    struct Buffer {
        std::vector<unsigned char> data;
        std::vector<SQLLEN> indicators;
    };

    size_t blockRows() const {
        size_t rowBytes = 0;
        for (const auto& p : plans_) rowBytes += p.width + sizeof(SQLLEN);
        // Aims at about 256 KB per block, within 1 to 1024 rows. One 64-bit column needs 16 bytes
        // with its indicator, which would give 16384 rows and is cut to 1024; a single
        // 4000-character column gives 16.
        return std::clamp<size_t>((256 * 1024) / std::max<size_t>(rowBytes, 1), 1, 1024);
    }

    void bindColumns() {
        st_->check(SQLSetStmtAttr(st_->h, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
                   "set column-wise binding");
        st_->check(SQLSetStmtAttr(st_->h, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerBlock_), 0),
                   "set the block size");
        // The driver keeps this address and those of the buffers and writes to them at each fetch.
        // The Cursor must therefore not move, nor its buffers be resized, once they are bound.
        st_->check(SQLSetStmtAttr(st_->h, SQL_ATTR_ROWS_FETCHED_PTR, &fetched_, 0), "set the fetched-rows counter");
        const SQLHDESC ard = rowDescriptor();
        buffers_.resize(plans_.size());
        for (size_t c = 0; c < plans_.size(); ++c) {
            const ColumnPlan& p = plans_[c];
            Buffer& b = buffers_[c];
            b.data.assign(p.width * rowsPerBlock_, 0);
            b.indicators.assign(rowsPerBlock_, 0);
            const auto column = SQLUSMALLINT(c + 1);
            st_->check(SQLBindCol(st_->h, column, p.cType, b.data.data(), SQLLEN(p.width), b.indicators.data()), "bind a column");
            if (p.transfer == Transfer::Numeric) {
                describeNumeric(ard, column, p);
                // Changing the descriptor fields has unbound the column, so its data pointer is
                // set once more.
                SQLSetDescField(ard, column, SQL_DESC_DATA_PTR, b.data.data(), 0);
            }
        }
    }

    // The descriptor belongs to the statement and goes with it, so callers must not free it.
    SQLHDESC rowDescriptor() {
        SQLHDESC ard = SQL_NULL_HDESC;
        st_->check(SQLGetStmtAttr(st_->h, SQL_ATTR_APP_ROW_DESC, &ard, 0, nullptr), "read the row descriptor");
        return ard;
    }

    // Without precision and scale in the descriptor a driver may deliver the
    // digits at scale 0, dropping the fraction.
    static void describeNumeric(SQLHDESC ard, SQLUSMALLINT column, const ColumnPlan& p) {
        SQLSetDescField(ard, column, SQL_DESC_TYPE, reinterpret_cast<SQLPOINTER>(SQL_C_NUMERIC), 0);
        SQLSetDescField(ard, column, SQL_DESC_PRECISION, reinterpret_cast<SQLPOINTER>(SQLLEN(p.desc.precision)), 0);
        SQLSetDescField(ard, column, SQL_DESC_SCALE, reinterpret_cast<SQLPOINTER>(SQLLEN(p.desc.scale)), 0);
    }

    bool fetchBlock() {
        if (done_) return false;
        // Nothing reports a row count when no columns are bound. SQLFetch then brings one row, so
        // the count is set by hand.
        if (buffers_.empty()) fetched_ = 1;
        const SQLRETURN rc = SQLFetch(st_->h);
        // Tested before the check, which would turn the normal end of the rows into an error. Once
        // done_ is set, later calls return without asking the driver.
        if (rc == SQL_NO_DATA) {
            done_ = true;
            return false;
        }
        st_->check(rc, "fetch rows");
        current_ = 0;
        if (fetched_ == 0) {
            done_ = true;
            return false;
        }
        return true;
    }

    // Reads one short cell of the current row when nothing is bound. It is called once per cell,
    // since a second SQLGetData on the same column would not deliver the value again.
    Variant unboundValue(size_t c) {
        const ColumnPlan& p = plans_[c];
        std::vector<unsigned char> data(p.width);
        SQLLEN indicator = 0;
        if (p.transfer == Transfer::Numeric) describeNumeric(rowDescriptor(), SQLUSMALLINT(c + 1), p);
        // SQL_ARD_TYPE makes the driver take type, precision and scale from the row descriptor.
        // Asking for SQL_C_NUMERIC directly would use the default scale and lose the fraction.
        st_->check(SQLGetData(st_->h, SQLUSMALLINT(c + 1), p.transfer == Transfer::Numeric ? SQL_ARD_TYPE : p.cType, data.data(),
                              SQLLEN(data.size()), &indicator),
                   "read a value");
        return cellValue(p, data.data(), indicator);
    }

    // Repeated SQLGetData calls on one column continue where the last one stopped. The pieces are
    // joined as UTF-16 and converted at the end, so a surrogate pair split between two pieces
    // comes out whole.
    Variant longText(SQLUSMALLINT column) {
        WideText text;
        SQLWCHAR piece[4096];
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(st_->h, column, SQL_C_WCHAR, piece, sizeof piece, &indicator);
            if (rc == SQL_NO_DATA) break;
            st_->check(rc, "read a long text");
            if (indicator == SQL_NULL_DATA) return Variant::null();
            const size_t room = std::size(piece) - 1;
            // The indicator tells how much was left before this call, or that the driver does not
            // know; a piece holds at most 4095 units plus the terminator. A text of 10000 units
            // arrives as 4095, 4095 and 1810.
            const size_t units = indicator == SQL_NO_TOTAL || size_t(indicator) / sizeof(SQLWCHAR) > room
                                     ? room
                                     : size_t(indicator) / sizeof(SQLWCHAR);
            text.append(piece, units);
            // Plain success means that the rest fitted. Truncation answers with information
            // instead and leads to another round.
            if (rc == SQL_SUCCESS) break;
        }
        return Variant(fromWide(text.data(), text.size()));
    }

    std::unique_ptr<Statement> st_;
    std::vector<ColumnPlan> plans_;
    std::vector<ColumnDesc> columns_;
    std::vector<Buffer> buffers_;
    size_t rowsPerBlock_ = 1;
    SQLULEN fetched_ = 0;
    size_t current_ = 0;
    bool done_ = false;
};

// Runs statements on a shared Link. A cursor's statement holds the Link too, so a cursor may
// outlive the session that opened it.
class Session : public DriverSession {
public:
    explicit Session(std::shared_ptr<Link> link) : link_(std::move(link)) {}

    void execute(std::string_view sql, const ParamValues& params) override {
        auto st = run(sql, params);
        // Drain what a batch or a block may have left pending.
        while (SQL_SUCCEEDED(SQLMoreResults(st->h))) {
        }
    }

    std::unique_ptr<DriverCursor> open(std::string_view sql, const ParamValues& params) override {
        return std::make_unique<Cursor>(run(sql, params));
    }

private:
    // Returns a statement that has been executed and whose parameters are unbound again. The bound
    // values live in a local variable, so they have to be released from the handle before this
    // method returns.
    std::unique_ptr<Statement> run(std::string_view sql, const ParamValues& params) {
        const PositionalStatement text = toPositionalMarkers(sql);
        auto st = std::make_unique<Statement>(link_);
        BoundParams bound;
        bound.bind(*st, text, params);
        WideText wide = toWide(text.sql);
        const SQLRETURN rc = SQLExecDirectW(st->h, wide.data(), SQLINTEGER(wide.size()));
        // A searched UPDATE or DELETE that touched no row answers "no data".
        if (rc != SQL_NO_DATA) st->check(rc, "run a statement");
        // The parameters were read at execution; the buffers may go now.
        SQLFreeStmt(st->h, SQL_RESET_PARAMS);
        return st;
    }

    std::shared_ptr<Link> link_;
};

// Holds no state: each connect builds its own Link, and connections have just the environment
// handle in common.
class OdbcDriver : public Driver {
public:
    std::unique_ptr<DriverSession> connect(const ConnectionParams& params) override {
        // Created before the handle is allocated, so that its destructor cleans up whichever later
        // step throws.
        auto link = std::make_shared<Link>();
        const SQLHENV env = environment();
        checkHandle(SQLAllocHandle(SQL_HANDLE_DBC, env, &link->dbc), SQL_HANDLE_ENV, env, "new connection");
        // In seconds. It takes effect only if it is set before connecting.
        SQLSetConnectAttr(link->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(20)), 0);
        std::string narrow = connectionString(params);
        WideText text = toWide(narrow);
        std::fill(narrow.begin(), narrow.end(), '\0');
        const SQLRETURN rc = SQLDriverConnectW(link->dbc, nullptr, text.data(), SQLSMALLINT(text.size()), nullptr, 0, nullptr,
                                               SQL_DRIVER_NOPROMPT);
        // The string holds the password: it goes as soon as it has been used.
        std::fill(text.begin(), text.end(), SQLWCHAR(0));
        // Checked after the wipe, because this call may throw and would skip it.
        checkHandle(rc, SQL_HANDLE_DBC, link->dbc, "connect");
        // Set only after success, so that ~Link does not disconnect a connection that never came
        // about.
        link->connected = true;
        return std::make_unique<Session>(std::move(link));
    }
};

// A value the connection string's syntax can carry as it is.
bool plain(const std::string& value) {
    return !value.empty() && value.find_first_of(";{}=") == std::string::npos && value.front() != ' ' && value.back() != ' ';
}

// Inside braces a closing brace is doubled: "p;w}d" becomes "{p;w}}d}". An empty value comes out
// as "{}".
std::string quoted(const std::string& value) {
    if (plain(value)) return value;
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    return out + "}";
}

std::string parameter(const ConnectionParams& params, const char* name) {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

}  // namespace

// Builds, for example, "DSN=plant;UID=app;PWD={a;b}". An empty or absent user name or password
// adds nothing.
std::string connectionString(const ConnectionParams& params) {
    // Trailing semicolons and blanks are taken off, since each part added below brings its own
    // separator.
    std::string server = parameter(params, "DATABASE");
    while (!server.empty() && (server.back() == ';' || server.back() == ' ')) server.pop_back();
    // An '=' marks a ready connection string, which must not be quoted: braces would turn its
    // keywords into one value.
    std::string out = server.find('=') == std::string::npos ? "DSN=" + quoted(server) : server;
    // Drivers take a braced password apart but not always a braced user
    // name (PostgreSQL's keeps the braces as part of the name); and the
    // driver reads either only up to a NUL.
    if (const std::string user = parameter(params, "USER_NAME"); !user.empty()) {
        if (!plain(user) || user.find('\0') != std::string::npos)
            throw DatabaseError(
                "The user name cannot go to an ODBC driver: it may not hold ';', '{', '}', '=' or a "
                "NUL, nor begin or end with a blank");
        out += ";UID=" + user;
    }
    if (const std::string password = parameter(params, "PASSWORD"); !password.empty()) {
        if (password.find('\0') != std::string::npos)
            throw DatabaseError("The password cannot go to an ODBC driver: it holds a NUL character");
        out += ";PWD=" + quoted(password);
    }
    return out;
}

std::shared_ptr<Driver> makeOdbcDriver() { return std::make_shared<OdbcDriver>(); }

}  // namespace platform::data::odbc
