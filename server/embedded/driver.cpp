#include "server/embedded/driver.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

#include "catalog.h"
#include "functions.h"
#include "oracle_format.h"
#include "platform/data/driver.h"
#include "platform/files/host.h"
#include "platform/files/native.h"
#include "server_store.h"
#include "sha256.h"
#include "translator.h"

namespace server::embedded {

using namespace platform::data;

namespace {

std::atomic<int64_t> gStatements{0};
std::atomic<int64_t> gPartRuns{0};

// SQLite's refusals of a translated statement, in Oracle's words. Those about
// nesting point at the statement's deepest place; most of the others are
// refused with their position by the translator before SQLite sees them.
struct EngineRefusal {
    const char* engine;  // the start of SQLite's message
    const char* oracle;
    bool nesting;
};
const EngineRefusal kEngineRefusals[] = {
    {"parser stack overflow", "ORA-00900: invalid SQL statement: nested too deeply for the server", true},
    {"Expression tree is too large", "ORA-00900: invalid SQL statement: nested too deeply for the server", true},
    {"too many terms in compound SELECT",
     "ORA-00900: invalid SQL statement: more than 500 queries joined by UNION, MINUS or INTERSECT", false},
    {"too many columns", "ORA-01792: maximum number of columns in a table or view is 1000", false},
    {"at most 64 tables in a join", "ORA-00900: invalid SQL statement: more than 64 tables joined in one query", false},
    {"misuse of aggregate", "ORA-00934: group function is not allowed here", false},
    {"misuse of window function", "ORA-30483: window functions are not allowed here", false},
    {"integer overflow", kNumericOverflow, false},
    {"too many arguments on function", "ORA-00939: too many arguments for function", false},
    {"string or blob too big", "ORA-01489: result of string concatenation is too long", false},
    {"unrecognized token", "ORA-00911: invalid character", false},
};

[[noreturn]] void raise(sqlite3* db, int rc, const Translation* tr = nullptr) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (msg.rfind("ORA-", 0) == 0) throw DatabaseError(msg);
    for (const auto& r : kEngineRefusals)
        if (msg.rfind(r.engine, 0) == 0)
            throw DatabaseError(std::string(r.oracle) + (r.nesting && tr ? " at " + tr->deepest : std::string()));
    if (auto unique = Catalog::instance().uniqueViolation(msg)) throw DatabaseError(*unique);
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) throw DatabaseError("ORA-00054: resource busy (" + msg + ")");
    throw DatabaseError("ORA-00603: server error: " + msg);
}

// A double that an int64 holds exactly, as the server stores whole numbers.
bool wholeNumber(double d) { return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15; }

// A parameter's value as the server binds it: whole numbers as integers (5.0
// matches NUMBER 5 and a date its stored day), Oracle's empty string as null.
// Compared, it tells whether a kept part read the same values.
struct BoundValue {
    enum Kind { Null, Integer, Real, Text } kind = Null;
    int64_t integer = 0;
    double real = 0;
    std::string text;
    bool operator==(const BoundValue&) const = default;
};

BoundValue boundValue(const Variant& v) {
    BoundValue b;
    switch (v.type()) {
        case VarType::Empty:
        case VarType::Null: break;
        case VarType::Boolean:
        case VarType::Int32:
        case VarType::Int64:
            b.kind = BoundValue::Integer;
            b.integer = v.type() == VarType::Boolean ? int64_t(v.toBool()) : v.toInt64();
            break;
        case VarType::Double:
        case VarType::Decimal:
        case VarType::Date: {
            const double d = v.type() == VarType::Date ? v.toDateTime() : v.toDouble();
            const bool whole = wholeNumber(d);
            b.kind = whole ? BoundValue::Integer : BoundValue::Real;
            if (whole) b.integer = static_cast<int64_t>(d);
            else b.real = d;
            break;
        }
        case VarType::String:
            b.text = v.toString();
            if (!b.text.empty()) b.kind = BoundValue::Text;
            break;
    }
    return b;
}

void bindValue(sqlite3_stmt* s, int at, const BoundValue& b) {
    switch (b.kind) {
        case BoundValue::Null: sqlite3_bind_null(s, at); break;
        case BoundValue::Integer: sqlite3_bind_int64(s, at, b.integer); break;
        case BoundValue::Real: sqlite3_bind_double(s, at, b.real); break;
        case BoundValue::Text: sqlite3_bind_text(s, at, b.text.c_str(), int(b.text.size()), SQLITE_TRANSIENT); break;
    }
}

struct Connection {
    sqlite3* db = nullptr;
    SessionState state;
    std::map<std::string, std::shared_ptr<const Translation>> cache;
    // Prepared statements ready for reuse, by the text they were prepared
    // from; the pool keeps the translation holding that text alive, so that
    // an address is never reused for another text.
    struct Pool {
        std::shared_ptr<const Translation> owner;
        std::vector<sqlite3_stmt*> statements;
    };
    std::map<const std::string*, Pool> idle;

    // The tables of kept query parts (ReusableParts), by name: what they
    // hold and as of when.
    // An entry is made once its table exists.
    struct PartState {
        std::string fill;  // the text that filled it; empty while it holds nothing valid
        std::vector<BoundValue> params;
        int64_t writes = 0, dataVersion = 0;
        int readers = 0;  // open cursors reading it: it is not refilled under them
    };
    std::map<std::string, PartState> parts;
    static constexpr size_t kMaxPartTables = 256;
    // Statements this session ran that may have written: its own writes,
    // the scratch keys included, which the file's data version does not count.
    int64_t writes = 0;
    sqlite3_stmt* dataVersionStatement = nullptr;

    ~Connection() {
        dropIdle();
        sqlite3_finalize(dataVersionStatement);
        sqlite3_close_v2(db);
    }

    void exec(const std::string& sql) {
        char* err = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : "error";
            sqlite3_free(err);
            throw DatabaseError(m.rfind("ORA-", 0) == 0 ? m : "ORA-00603: server error: " + m);
        }
    }

    std::shared_ptr<const Translation> translation(std::string_view sql) {
        auto it = cache.find(std::string(sql));
        if (it != cache.end()) return it->second;
        auto tr = translate(sql, Catalog::instance());
        if (cache.size() >= 512) {  // texts built from typed search words keep coming
            cache.clear();
            dropIdle();
        }
        cache.emplace(std::string(sql), tr);
        return tr;
    }

    void dropIdle() {
        for (auto& [t, pool] : idle)
            for (auto* s : pool.statements) sqlite3_finalize(s);
        idle.clear();
    }

    sqlite3_stmt* statement(const std::string& sql, const Translation& tr) {
        auto& list = idle[&sql].statements;
        if (!list.empty()) {
            sqlite3_stmt* s = list.back();
            list.pop_back();
            return s;
        }
        sqlite3_stmt* s = nullptr;
        const int rc = sqlite3_prepare_v3(db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s, nullptr);
        if (rc != SQLITE_OK) raise(db, rc, &tr);
        return s;
    }

    void release(const std::shared_ptr<const Translation>& tr, const std::string& sql, sqlite3_stmt* s) {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        Pool& pool = idle[&sql];
        pool.owner = tr;
        auto& list = pool.statements;
        if (list.size() < 2) list.push_back(s);
        else sqlite3_finalize(s);
    }

    static const Variant& value(const Translation& tr, int at, const ParamValues& params) {
        const std::string& name = tr.params[size_t(at - 1)];
        auto it = params.find(name);
        if (it == params.end()) throw DatabaseError("ORA-01008: not all variables bound (:" + name + ")");
        return it->second;
    }

    void bind(sqlite3_stmt* s, const Translation& tr, const ParamValues& params) {
        for (int at = 1; at <= int(tr.params.size()); ++at) bindValue(s, at, boundValue(value(tr, at, params)));
    }

    // Runs sql (tr's text or one of its parts') to its end; params: bound
    // when given. With keysMayTrip, a key that trips gives false instead of
    // the server's refusal.
    bool runToEnd(const std::shared_ptr<const Translation>& tr, const std::string& sql, const ParamValues* params,
                  bool keysMayTrip = false) {
        sqlite3_stmt* s = statement(sql, *tr);
        try {
            if (params) bind(s, *tr, *params);
            int rc;
            while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE) {
                const int code = sqlite3_extended_errcode(db);
                if (keysMayTrip && (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)) {
                    release(tr, sql, s);
                    return false;
                }
                raise(db, rc, tr.get());
            }
        } catch (...) {
            release(tr, sql, s);
            throw;
        }
        release(tr, sql, s);
        return true;
    }

    // Another connection's commits (another process's too) change it.
    int64_t dataVersion() {
        if (!dataVersionStatement) {
            const int rc =
                sqlite3_prepare_v3(db, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &dataVersionStatement, nullptr);
            if (rc != SQLITE_OK) raise(db, rc);
        }
        const int rc = sqlite3_step(dataVersionStatement);
        const int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(dataVersionStatement, 0) : -1;
        sqlite3_reset(dataVersionStatement);
        if (rc != SQLITE_ROW) raise(db, rc);
        return version;
    }

    // Brings tr's kept parts up to date for these parameters: a part is run
    // again when a parameter it reads has another value or anything was
    // written since it was filled. False when a part that must be run again
    // is still read by an open cursor: the caller then runs tr's own text.
    bool refreshParts(const std::shared_ptr<const Translation>& tr, const ParamValues& params) {
        const int64_t version = dataVersion();
        std::vector<std::pair<const ReusableParts::Part*, std::vector<BoundValue>>> stale;
        for (const auto& part : tr->reuse->parts) {
            std::vector<BoundValue> key;
            for (int at : part.params) key.push_back(boundValue(value(*tr, at, params)));
            const auto known = parts.find(part.table);
            if (known != parts.end()) {
                const PartState& held = known->second;
                if (held.fill == part.fill && held.params == key && held.writes == writes && held.dataVersion == version)
                    continue;
                if (held.readers) return false;
            }
            stale.emplace_back(&part, std::move(key));
        }
        for (auto& [part, key] : stale) fill(tr, *part, std::move(key), version, params);
        return true;
    }

    void fill(const std::shared_ptr<const Translation>& tr, const ReusableParts::Part& part, std::vector<BoundValue> key,
              int64_t version, const ParamValues& params) {
        auto at = parts.find(part.table);
        if (at == parts.end()) {
            if (parts.size() >= kMaxPartTables) dropUnreadParts(*tr->reuse);
            exec(part.create);
            at = parts.emplace(part.table, PartState{}).first;
        }
        PartState& held = at->second;
        held.fill.clear();
        ++gPartRuns;
        runToEnd(tr, part.clear, nullptr);
        runToEnd(tr, part.fill, &params);
        held.fill = part.fill;
        held.params = std::move(key);
        held.writes = writes;
        held.dataVersion = version;
    }

    // Texts built from typed words may each bring parts of their own. The
    // parts of the statement being run stay: it reads them next.
    void dropUnreadParts(const ReusableParts& running) {
        auto runningReads = [&](const std::string& table) {
            return std::any_of(running.parts.begin(), running.parts.end(), [&](const auto& p) { return p.table == table; });
        };
        for (auto it = parts.begin(); it != parts.end();) {
            if (it->second.readers || runningReads(it->first)) {
                ++it;
                continue;
            }
            try {
                exec("DROP TABLE IF EXISTS " + it->first);
                it = parts.erase(it);
            } catch (const DatabaseError&) {
                it->second.fill.clear();
                ++it;
            }
        }
    }
};

Variant readValue(sqlite3_stmt* s, int i, const SqlType& type, char decimalChar) {
    const int t = sqlite3_column_type(s, i);
    if (t == SQLITE_NULL) return Variant::null();
    auto number = [&]() -> Variant {
        if (t == SQLITE_INTEGER) return Variant(static_cast<int64_t>(sqlite3_column_int64(s, i)));
        const double d = sqlite3_column_double(s, i);
        if (wholeNumber(d)) return Variant(static_cast<int64_t>(d));
        return Variant(d);
    };
    auto text = [&]() {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return Variant(std::string(p, size_t(sqlite3_column_bytes(s, i))));
    };
    if (t == SQLITE_FLOAT && !numberInRange(sqlite3_column_double(s, i))) throw DatabaseError(kNumericOverflow);
    if (t == SQLITE_BLOB) {  // an exact decimal beyond a double's digits (functions.cpp)
        const auto* p = static_cast<const char*>(sqlite3_column_blob(s, i));
        const std::string exact(p, size_t(sqlite3_column_bytes(s, i)));
        if (type.kind == SqlType::Text || type.kind == SqlType::Null)
            return Variant(numberText(std::string_view(exact), decimalChar));
        return Variant::decimal(exact);
    }
    switch (type.kind) {
        case SqlType::Date:
            if (!dateInRange(sqlite3_column_double(s, i))) throw DatabaseError(kDateOutOfRange);
            return Variant::date(sqlite3_column_double(s, i));
        case SqlType::Number: return t == SQLITE_TEXT ? text() : number();
        case SqlType::Text:
        case SqlType::Null:
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return Variant(numberText(sqlite3_column_double(s, i), decimalChar));
            return text();
        default: return (t == SQLITE_INTEGER || t == SQLITE_FLOAT) ? number() : text();
    }
}

// reading: the kept parts whose tables the statement reads, or null.
class Cursor : public DriverCursor {
public:
    Cursor(std::shared_ptr<Connection> conn, std::shared_ptr<const Translation> tr, const std::string& sql, sqlite3_stmt* s,
           const ReusableParts* reading)
        : conn_(std::move(conn)), tr_(std::move(tr)), sql_(sql), stmt_(s), reading_(reading) {
        columns_ = tr_->columns;
        for (size_t i = 0; i < columns_.size(); ++i)
            if (tr_->types[i].sizeFromDateFormat)
                columns_[i].size =
                    std::max(columns_[i].size, int(formatDate(encodeDate(2024, 12, 31), conn_->state.dateFormat).size()));
        countReaders(+1);
        try {
            step();  // errors surface at open
        } catch (...) {
            done();
            throw;
        }
    }
    ~Cursor() override { done(); }

    const std::vector<ColumnDesc>& columns() const override { return columns_; }

    bool next(std::vector<Variant>& row) override {
        if (!hasRow_) return false;
        row.clear();
        for (size_t i = 0; i < columns_.size(); ++i)
            row.push_back(readValue(stmt_, int(i), tr_->types[i], conn_->state.decimalChar));
        step();
        return true;
    }

private:
    void countReaders(int by) {
        if (reading_)
            for (const auto& part : reading_->parts) conn_->parts[part.table].readers += by;
    }

    void done() {
        countReaders(-1);
        conn_->release(tr_, sql_, stmt_);
    }

    void step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            hasRow_ = true;
        } else if (rc == SQLITE_DONE) {
            hasRow_ = false;
        } else {
            hasRow_ = false;
            raise(conn_->db, rc, tr_.get());
        }
    }

    std::shared_ptr<Connection> conn_;
    std::shared_ptr<const Translation> tr_;
    const std::string& sql_;  // tr_'s text or its parts' reading text
    sqlite3_stmt* stmt_;
    const ReusableParts* reading_;
    std::vector<ColumnDesc> columns_;
    bool hasRow_ = false;
};

// A password read out of a command, overwritten before its memory is freed.
struct WipedText {
    std::string text;
    ~WipedText() { platform::files::wipeBytes(text.data(), text.size()); }
};

class Session : public DriverSession {
public:
    explicit Session(std::shared_ptr<Connection> c) : conn_(std::move(c)) {}

    void execute(std::string_view sql, const ParamValues& params) override {
        ++gStatements;
        ++conn_->writes;
        std::string role;
        WipedText password;
        if (parseSetRole(sql, role, password.text)) return setRole(role, password.text);
        auto tr = prepared(sql);
        if (tr->kind != Translation::Kind::Block) return run(tr, params);
        // A failing block leaves nothing of what it did, as on the real server.
        conn_->exec("SAVEPOINT block");
        try {
            for (const auto& step : tr->steps) run(step, params);
        } catch (...) {
            conn_->exec("ROLLBACK TO block");
            conn_->exec("RELEASE block");
            throw;
        }
        conn_->exec("RELEASE block");
    }

    std::unique_ptr<DriverCursor> open(std::string_view sql, const ParamValues& params) override {
        ++gStatements;
        std::string role;
        WipedText password;
        if (parseSetRole(sql, role, password.text)) throw DatabaseError("ORA-24374: SET ROLE returns no rows");
        auto tr = prepared(sql);
        if (tr->kind != Translation::Kind::Query) throw DatabaseError("ORA-24374: the statement returns no rows");
        const ReusableParts* reading = tr->reuse && conn_->refreshParts(tr, params) ? tr->reuse.get() : nullptr;
        const std::string& text = reading ? reading->sql : tr->sql;
        sqlite3_stmt* s = conn_->statement(text, *tr);
        if (!reading) {
            try {
                conn_->bind(s, *tr, params);
            } catch (...) {
                conn_->release(tr, text, s);
                throw;
            }
        }
        return std::make_unique<Cursor>(conn_, tr, text, s, reading);
    }

private:
    std::shared_ptr<const Translation> prepared(std::string_view sql) {
        auto tr = conn_->translation(sql);
        if (tr->needsRole && !conn_->state.roleEnabled) throw DatabaseError("ORA-00942: table or view does not exist");
        return tr;
    }

    void run(const std::shared_ptr<const Translation>& tr, const ParamValues& params) {
        if (tr->kind == Translation::Kind::Commit) return;  // every statement commits on its own
        if (tr->keysAtEnd.empty()) {
            conn_->runToEnd(tr, tr->sql, &params);
            return;
        }
        // SQLite checks a key at each row it updates; the real server once
        // the statement has updated them all (pk = pk + 1 over 1, 2, 3).
        conn_->exec("SAVEPOINT keys_at_end");
        try {
            if (!conn_->runToEnd(tr, tr->sql, &params, true)) {
                conn_->exec("ROLLBACK TO keys_at_end");
                for (const std::string& step : tr->keysAtEnd) conn_->runToEnd(tr, step, &params);
            }
        } catch (...) {
            conn_->exec("ROLLBACK TO keys_at_end");
            conn_->exec("RELEASE keys_at_end");
            throw;
        }
        conn_->exec("RELEASE keys_at_end");
    }

    void setRole(const std::string& role, const std::string& password) {
        if (role != "TRIVA_USER") throw DatabaseError("ORA-01924: role '" + role + "' not granted or does not exist");
        if (!checkRolePassword(conn_->db, password))
            throw DatabaseError("ORA-01979: missing or invalid password for role 'TRIVA_USER'");
        conn_->state.roleEnabled = true;
    }

    std::shared_ptr<Connection> conn_;
};

// A database written in WAL mode cannot be read without files beside it;
// in a read-only folder say so, rather than "unable to open database file".
void refuseUnreadableWal(const std::string& path) {
    const std::string folder = std::filesystem::absolute(path).parent_path().string();
    std::error_code ec;
    if (!walMode(path) || platform::files::canCreateFilesIn(folder) == 0 || std::filesystem::exists(path + "-shm", ec)) return;
    throw DatabaseError("ORA-01157: cannot read the database file \"" + path +
                        "\": it is in WAL mode, which needs a writable folder (" + folder + ")");
}

class EmbeddedDriver : public Driver {
public:
    std::unique_ptr<DriverSession> connect(const ConnectionParams& params) override {
        auto get = [&](const char* k) {
            auto it = params.find(k);
            return it == params.end() ? std::string() : it->second;
        };
        const std::string path = get("DATABASE");
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            throw DatabaseError("ORA-12154: TNS:could not resolve the connect identifier specified (no database file \"" + path +
                                "\")");
        // A reader opens the file read-only: it then works in a read-only
        // folder and leaves no journal files of its own behind.
        const bool readOnly = sameName(get("READONLY"), "True");
        if (readOnly) refuseUnreadableWal(path);
        auto conn = std::make_shared<Connection>();
        const int rc = sqlite3_open_v2(path.c_str(), &conn->db,
                                       (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) raise(conn->db, rc);
        sqlite3_busy_timeout(conn->db, 10000);
        const auto user = checkLogin(conn->db, get("USER_NAME"), get("PASSWORD"));
        if (!user) throw DatabaseError("ORA-01017: invalid username/password; logon denied");
        conn->state.user = user->name;
        conn->state.companies = user->companies;
        conn->state.roleEnabled = user->roleByDefault;
        conn->state.clockOffsetDays = serverClockOffset(conn->db);
        registerFunctions(conn->db, &conn->state);
        conn->exec("PRAGMA case_sensitive_like = ON");
        conn->exec("PRAGMA temp_store = MEMORY");
        for (const auto& s : Catalog::instance().sessionStatements()) conn->exec(s);
        return std::make_unique<Session>(std::move(conn));
    }
};

}  // namespace

void registerEmbeddedDriver() { registerDriver("Ora", std::make_shared<EmbeddedDriver>()); }

int64_t statementCount() { return gStatements.load(); }

int64_t keptPartRuns() { return gPartRuns.load(); }

}  // namespace server::embedded
