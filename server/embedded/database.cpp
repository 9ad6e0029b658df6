/*
 * Creates the SQLite file that plays the Oracle server, checks log-ins and the role password
 * against it, keeps its clock offset and bulk-loads plant rows. createDatabase writes the
 * catalogue's tables, the role and the users in one transaction, and the log-in checks later read
 * the salts and hashes stored there. A DatabaseWriter holds one write transaction from
 * construction to commit(). Its prepare() turns a table and column list into an Inserter, whose
 * row() puts each value through the column's rules before binding it. Inserters work on the
 * writer's connection, so their rows belong to that transaction only when added before commit().
 */
#include "database.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalog.h"
#include "column_rules.h"
#include "lexer.h"
#include "platform/config/secret.h"
#include "platform/data/driver.h"
#include "server_store.h"
#include "sha256.h"

namespace server::embedded {

using platform::data::DatabaseError;
using platform::data::Variant;
using platform::data::VarType;

namespace {

// A clock set more than a thousand years off is no clock setting.
constexpr double kMaxClockOffsetDays = 366000;

void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and then freed before the throw.
        std::string m = err ? err : "error";
        sqlite3_free(err);
        throw DatabaseError("ORA-00603: server error: " + m);
    }
}

// Owns one prepared statement and finalizes it at the end of the scope, also when an exception
// passes. It has to go before its connection is closed, since sqlite3_close refuses while a
// statement is still alive.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const std::string& sql) {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            throw DatabaseError(std::string("ORA-00603: server error: ") + sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary such as a fresh hash.
    // Positions count from 1.
    void text(int i, const std::string& v) { sqlite3_bind_text(s, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT); }
};

// A file whose server tables were altered by hand or by another program.
[[noreturn]] void damaged(const std::string& what) {
    throw DatabaseError("ORA-01578: ORACLE data block corrupted (" + what + ")");
}

// A text column of a server table, which is never null in a file this server made.
std::string storedText(sqlite3_stmt* st, int column, const char* what) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    if (!p) damaged(std::string("server table without ") + what);
    // The byte count is asked for after sqlite3_column_text, so that it measures the UTF-8 text
    // just returned.
    return std::string(p, size_t(sqlite3_column_bytes(st, column)));
}

// The whole item must be a number that fits an int: "12" gives 12, while "12x" stops the parser
// before the end and counts as damage.
int storedCompany(const std::string& item) {
    int value = 0;
    const auto r = std::from_chars(item.data(), item.data() + item.size(), value);
    if (r.ec != std::errc() || r.ptr != item.data() + item.size()) damaged("company list of a user holds \"" + item + "\"");
    return value;
}

}  // namespace

// Leaves the transaction to the caller, as createDatabase does with BEGIN and COMMIT, because a
// throw partway leaves tables and earlier users written. Password lengths are checked before the
// first table is made, empty names and passwords user by user.
void createServerTables(sqlite3* db, const std::string& rolePassword, const std::vector<DatabaseUser>& users) {
    // A log-in hashes its password thousands of times; none longer than the settings take is stored.
    auto tooLong = [](const std::string& password) { return password.size() > platform::config::kMaxSecretBytes; };
    if (tooLong(rolePassword) || std::any_of(users.begin(), users.end(), [&](const auto& u) { return tooLong(u.password); }))
        throw DatabaseError("ORA-00988: missing or invalid password(s): longer than " +
                            std::to_string(platform::config::kMaxSecretBytes) + " bytes");
    exec(db, "CREATE TABLE server_role (name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL)");
    exec(db, "CREATE TABLE server_user (name TEXT PRIMARY KEY, salt TEXT NOT NULL, hash TEXT NOT NULL, companies TEXT)");
    // Users whose default roles include TRIVA_USER.
    exec(db, "CREATE TABLE server_default_role (name TEXT PRIMARY KEY)");
    {
        Stmt st(db, "INSERT INTO server_role VALUES ('TRIVA_USER', ?, ?)");
        // The salt is stored beside the hash because checkRolePassword must hash the typed
        // password with the same salt to compare the two.
        const std::string salt = newSalt();
        st.text(1, salt);
        st.text(2, passwordHash(salt, rolePassword));
        if (sqlite3_step(st.s) != SQLITE_DONE) throw DatabaseError(std::string("ORA-00603: ") + sqlite3_errmsg(db));
    }
    for (const DatabaseUser& user : users) {
        if (user.name.empty() || user.password.empty()) throw DatabaseError("ORA-00988: missing or invalid password for a user");
        // Names are kept in upper case and checkLogin raises its input too, so letter case does
        // not matter at log-in. Two users given as "ana" and "ANA" collide on the primary key.
        const std::string name = upperAscii(user.name);
        Stmt st(db, "INSERT INTO server_user VALUES (?, ?, ?, ?)");
        const std::string salt = newSalt();
        std::string list;
        // Companies 1, 5 and 12 become "1,5,12". An empty list is stored as an empty text, which
        // checkLogin reads back as no companies listed.
        for (int c : user.companies) list += (list.empty() ? "" : ",") + std::to_string(c);
        st.text(1, name);
        st.text(2, salt);
        st.text(3, passwordHash(salt, user.password));
        st.text(4, list);
        if (sqlite3_step(st.s) != SQLITE_DONE)
            throw DatabaseError("ORA-01920: user name '" + name + "' conflicts with another user");
        // The row itself is the flag: hasRoleByDefault only asks whether the upper-case name is
        // present.
        if (user.roleByDefault) {
            Stmt role(db, "INSERT INTO server_default_role VALUES (?)");
            role.text(1, name);
            if (sqlite3_step(role.s) != SQLITE_DONE) throw DatabaseError(std::string("ORA-00603: ") + sqlite3_errmsg(db));
        }
    }
}

namespace {
// Databases made before default roles existed have no such table: no default role.
bool hasRoleByDefault(sqlite3* db, const std::string& name) {
    sqlite3_stmt* st = nullptr;
    // A missing table shows up as a failed prepare. Finalizing the null statement afterwards does
    // nothing.
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM server_default_role WHERE name = ?", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}
}  // namespace

// Gives nothing for an unknown user, a wrong password, and an empty or overlong one alike, so the
// caller cannot tell them apart. The length is tested before any hashing, and a row without salt
// or hash throws instead.
std::optional<StoredUser> checkLogin(sqlite3* db, const std::string& name, const std::string& password) {
    if (name.empty() || password.empty() || password.size() > platform::config::kMaxSecretBytes) return std::nullopt;
    Stmt st(db, "SELECT salt, hash, companies FROM server_user WHERE name = ?");
    st.text(1, upperAscii(name));
    if (sqlite3_step(st.s) != SQLITE_ROW) {
        passwordHash("x", password);  // same work whether or not the user exists
        return std::nullopt;
    }
    const std::string salt = storedText(st.s, 0, "a user's salt");
    const std::string hash = storedText(st.s, 1, "a user's password hash");
    // This pointer belongs to the statement and is valid until the next step or finalize, so it
    // must be read while st lives. Unlike salt and hash, a null is accepted here.
    const auto* list = reinterpret_cast<const char*>(sqlite3_column_text(st.s, 2));
    if (!sameText(passwordHash(salt, password), hash)) return std::nullopt;
    StoredUser u;
    u.name = upperAscii(name);
    u.roleByDefault = hasRoleByDefault(db, u.name);
    std::stringstream ss(list ? list : "");
    std::string item;
    // Empty pieces are skipped, so an empty list gives no companies and "1,,5" gives 1 and 5.
    while (std::getline(ss, item, ','))
        if (!item.empty()) u.companies.push_back(storedCompany(item));
    return u;
}

// Reads the file's header directly, without opening a connection. The comparison takes 16 bytes to
// include the zero that ends SQLite's signature, and byte 18 is the format's write version, 2 for
// WAL. A missing file or one shorter than 20 bytes gives false.
bool walMode(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char header[20] = {};
    return in.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2;
}

bool isPlantDatabase(const std::string& path) {
    // immutable: no lock, no journal, nothing written beside the file.
    sqlite3* db = nullptr;
    std::string uri = "file:";
    for (const char c : path) {
        // These characters have a meaning of their own in a URI: an unescaped ? in the path would
        // start the options early. A file "a#1.db" is passed as "a%231.db".
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += c;
        }
    }
    uri += "?immutable=1";
    bool plant = false;
    // SQLite reads the file only when a statement needs it, so a file that is no database can open
    // well and then fail in the prepare. Either way the answer is false, not an error.
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        plant = sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'server_role'", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return plant;
}

void setServerClockOffset(const std::string& path, double days) {
    // Written as a negated comparison so that NaN is refused too, since any comparison with it is
    // false. Exactly 366000 days either way is still accepted.
    if (!(std::fabs(days) <= kMaxClockOffsetDays))
        throw DatabaseError("ORA-02097: parameter cannot be modified because specified value is invalid (clock offset of " +
                            std::to_string(days) + " days)");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string m = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw DatabaseError("ORA-01119: cannot open database file \"" + path + "\": " + m);
    }
    // The statement lives inside the try block, so it is finalized before either close below runs.
    try {
        // createServerTables makes no such table, so the first offset set may have to create it.
        // The primary key lets the REPLACE below keep a single row for the offset.
        exec(db, "CREATE TABLE IF NOT EXISTS server_parameter (name TEXT PRIMARY KEY, value TEXT NOT NULL)");
        Stmt st(db, "INSERT OR REPLACE INTO server_parameter VALUES ('clock_offset_days', ?)");
        // to_string keeps six decimals, so the offset is stored to a millionth of a day, about
        // 0.09 seconds: 0.1234567 is kept as 0.123457.
        st.text(1, std::to_string(days));
        if (sqlite3_step(st.s) != SQLITE_DONE) throw DatabaseError(std::string("ORA-00603: ") + sqlite3_errmsg(db));
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

double serverClockOffset(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    // Databases made before the parameter existed have no table: no offset.
    if (sqlite3_prepare_v2(db, "SELECT value FROM server_parameter WHERE name = 'clock_offset_days'", -1, &st, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(st);
        return 0;
    }
    double days = 0;
    // The value is stored as text and converted here. Without a row the offset stays 0, and the
    // range is tested again because the file may have been changed since it was set.
    if (sqlite3_step(st) == SQLITE_ROW) days = sqlite3_column_double(st, 0);
    sqlite3_finalize(st);
    if (!(std::fabs(days) <= kMaxClockOffsetDays)) damaged("server clock offset out of range");
    return days;
}

// A missing role row gives false just like a wrong password, while a row lacking its salt or hash
// is reported as damage.
bool checkRolePassword(sqlite3* db, const std::string& password) {
    if (password.size() > platform::config::kMaxSecretBytes) return false;
    Stmt st(db, "SELECT salt, hash FROM server_role WHERE name = 'TRIVA_USER'");
    if (sqlite3_step(st.s) != SQLITE_ROW) return false;
    const std::string salt = storedText(st.s, 0, "the role's salt");
    const std::string hash = storedText(st.s, 1, "the role's password hash");
    return sameText(passwordHash(salt, password), hash);
}

void createDatabase(const std::string& path, const ServerSetup& setup) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) throw DatabaseError("ORA-01119: database file \"" + path + "\" already exists");
    // Tested before the file is opened for creation, so this refusal leaves nothing on disk.
    if (setup.rolePassword.empty()) throw DatabaseError("ORA-00988: missing or invalid password for role TRIVA_USER");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, nullptr) !=
        SQLITE_OK) {
        std::string m = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        throw DatabaseError("ORA-01119: cannot create database file \"" + path + "\": " + m);
    }
    try {
        exec(db, "BEGIN");
        for (const auto& s : Catalog::instance().fileStatements()) exec(db, s);
        createServerTables(db, setup.rolePassword, setup.users);
        exec(db, "COMMIT");
        sqlite3_close(db);
    } catch (...) {
        // Closing comes before removing: it drops the unfinished transaction and releases the
        // file, which some platforms will not delete while open. The removals report through ec,
        // so they cannot replace the exception being rethrown.
        sqlite3_close(db);
        std::filesystem::remove(path, ec);  // no half-made database left behind
        std::filesystem::remove(path + "-journal", ec);
        throw;
    }
}

// ---------------------------------------------------------------- writer

struct DatabaseWriter::Impl {
    sqlite3* db = nullptr;
    bool open = false;  // transaction in progress
};

// columns and names run parallel to the statement's parameters: entry i belongs to parameter i +
// 1. The statement is owned here, but the connection, table and column definitions are borrowed.
struct DatabaseWriter::Inserter::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    const TableDef* table = nullptr;
    std::vector<const ColumnDef*> columns;
    std::vector<std::string> names;  // as the server's messages name them
    std::string missing;             // a NOT NULL column not written, if any
    ~Impl() { sqlite3_finalize(stmt); }
};

DatabaseWriter::DatabaseWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw DatabaseError("ORA-12154: no database file \"" + path + "\"");
    if (sqlite3_open_v2(path.c_str(), &impl_->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::string m = sqlite3_errmsg(impl_->db);
        sqlite3_close(impl_->db);
        throw DatabaseError("ORA-00603: server error: " + m);
    }
    // Waits up to 10 seconds for another connection's lock. It is set before BEGIN IMMEDIATE,
    // which takes the write lock at once, so a busy file fails here and not at a later row.
    sqlite3_busy_timeout(impl_->db, 10000);
    // SQLite does not let this setting change inside a transaction, so it comes before BEGIN.
    exec(impl_->db, "PRAGMA synchronous = NORMAL");
    exec(impl_->db, "BEGIN IMMEDIATE");
    impl_->open = true;
}

DatabaseWriter::~DatabaseWriter() {
    if (impl_ && impl_->db) {
        // Calls SQLite directly because the exec helper throws, and an exception leaving a
        // destructor would end the program.
        if (impl_->open) sqlite3_exec(impl_->db, "ROLLBACK", nullptr, nullptr, nullptr);
        // close_v2 lets an Inserter outlive the writer: the connection is freed only when its last
        // statement is finalized.
        sqlite3_close_v2(impl_->db);
    }
}

DatabaseWriter::Inserter::Inserter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here and not in the header, because unique_ptr can delete Impl only where its
// definition is known.
DatabaseWriter::Inserter::~Inserter() = default;
DatabaseWriter::Inserter::Inserter(Inserter&&) noexcept = default;
DatabaseWriter::Inserter& DatabaseWriter::Inserter::operator=(Inserter&&) noexcept = default;

DatabaseWriter::Inserter DatabaseWriter::prepare(std::string_view table, std::vector<std::string> columns) {
    if (!impl_->open) throw DatabaseError("ORA-00603: the writer has already committed");
    // "triva_ven.pedido" is looked up as TRIVA_VEN and PEDIDO; without a dot the schema is empty.
    // Session-temporary tables are refused as if they did not exist.
    const size_t dot = table.find('.');
    const std::string schema = dot == std::string_view::npos ? std::string() : upperAscii(table.substr(0, dot));
    const std::string name = upperAscii(dot == std::string_view::npos ? table : table.substr(dot + 1));
    const TableDef* t = Catalog::instance().find(schema, name);
    if (!t || t->temporary) throw DatabaseError("ORA-00942: table or view does not exist: " + std::string(table));
    auto impl = std::make_unique<Inserter::Impl>();
    impl->db = impl_->db;
    impl->table = t;
    std::string sql = "INSERT INTO " + t->sqlName + " (";
    std::string marks;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The statement is built from the catalogue's own column names and one mark per column, so
        // two columns give "(a, b) VALUES (?, ?)". The caller's spelling serves only for the
        // lookup and the messages.
        const ColumnDef* c = t->column(upperAscii(columns[i]));
        if (!c) throw DatabaseError("ORA-00904: \"" + upperAscii(columns[i]) + "\": invalid identifier in " + std::string(table));
        impl->columns.push_back(c);
        impl->names.push_back(quotedColumn(*t, *c));
        sql += (i ? ", " : "") + c->sqlName;
        marks += i ? ", ?" : "?";
    }
    sql += ") VALUES (" + marks + ")";
    // Remembers the first NOT NULL column left out, in table order. Columns are compared by
    // address, which relies on column() returning pointers into t->columns. The refusal itself
    // waits for row(), so preparing still succeeds.
    for (const ColumnDef& c : t->columns)
        if (c.notNull && impl->missing.empty() &&
            std::find(impl->columns.begin(), impl->columns.end(), &c) == impl->columns.end())
            impl->missing = quotedColumn(*t, c);
    if (sqlite3_prepare_v2(impl_->db, sql.c_str(), -1, &impl->stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("ORA-00603: server error: ") + sqlite3_errmsg(impl_->db));
    return Inserter(std::move(impl));
}

namespace {

// Binds what the column keeps of v, or refuses v as the server would.
void bindColumn(sqlite3_stmt* stmt, int at, const ColumnDef& c, const std::string& where, const Variant& v) {
    // An empty string counts as null, as in Oracle, so it is refused in a NOT NULL column.
    if (v.isNullOrEmpty()) {
        if (c.notNull) refuseNull(where, WriteKind::Insert);
        sqlite3_bind_null(stmt, at);
        return;
    }
    switch (c.type.kind) {
        case SqlType::Date: {
            if (v.type() != VarType::Date) throw DatabaseError("ORA-00932: inconsistent datatypes: expected DATE for " + where);
            const double d = storedDate(v.toDateTime());
            // A date without a time part is stored as an integer and one with a time as a real:
            // 45000.0 becomes 45000, 45000.5 stays. The driver binds date parameters by the same
            // split.
            if (d == std::floor(d)) sqlite3_bind_int64(stmt, at, static_cast<sqlite3_int64>(d));
            else sqlite3_bind_double(stmt, at, d);
            break;
        }
        case SqlType::Number: {
            if (!v.isNumber() && v.type() != VarType::Boolean) throw DatabaseError("ORA-01722: invalid number for " + where);
            // Integers keep a path of their own because a double would lose digits beyond 2^53:
            // 9007199254740993 would come back as 9007199254740992.
            if (v.type() == VarType::Int32 || v.type() == VarType::Int64) {
                sqlite3_bind_int64(stmt, at, storedInteger(v.toInt64(), c.type.precision, c.type.scale));
                break;
            }
            const double d = storedNumber(v.toDouble(), c.type.precision, c.type.scale);
            // Below 9e15, just under 2^53, whole doubles convert exactly, so 12.0 is stored as the
            // integer 12. Fractions and larger values stay real.
            if (d == std::floor(d) && std::fabs(d) < 9e15) sqlite3_bind_int64(stmt, at, static_cast<sqlite3_int64>(d));
            else sqlite3_bind_double(stmt, at, d);
            break;
        }
        default: {
            // Nothing is converted to text here: a number or date given for a text column is
            // refused.
            if (v.type() != VarType::String) throw DatabaseError("ORA-00932: inconsistent datatypes: expected CHAR for " + where);
            const std::string s = storedText(v.toString(), c, where);
            sqlite3_bind_text(stmt, at, s.c_str(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

}  // namespace

void DatabaseWriter::Inserter::row(const std::vector<Variant>& values) {
    Impl& m = *impl_;
    if (values.size() != m.columns.size())
        throw DatabaseError(values.size() > m.columns.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values");
    // SQLite refuses to bind to a statement that has been stepped and not reset. The old bindings
    // survive the reset, but the loop below replaces each of them.
    sqlite3_reset(m.stmt);
    // A NOT NULL column left out is a null written to it.
    if (!m.missing.empty()) refuseNull(m.missing, WriteKind::Insert);
    for (size_t i = 0; i < values.size(); ++i) bindColumn(m.stmt, int(i) + 1, *m.columns[i], m.names[i], values[i]);
    const int rc = sqlite3_step(m.stmt);
    if (rc != SQLITE_DONE) {
        // The message is copied before the reset, since later SQLite calls may overwrite it. A key
        // violation undoes only this row and leaves the transaction open.
        const std::string msg = sqlite3_errmsg(m.db);
        sqlite3_reset(m.stmt);
        if (auto unique = Catalog::instance().uniqueViolation(msg)) throw DatabaseError(*unique);
        throw DatabaseError("ORA-00603: server error: " + msg);
    }
}

void DatabaseWriter::commit() {
    // A second commit() does nothing.
    if (!impl_->open) return;
    exec(impl_->db, "COMMIT");
    // Cleared only after COMMIT has succeeded; if it throws, the destructor still rolls back.
    impl_->open = false;
    // Statistics let the planner pick the selective index for each join.
    exec(impl_->db, "ANALYZE");
}

}  // namespace server::embedded
