#include "catalog.h"

#include <algorithm>
#include <cstdio>

#include "lexer.h"
#include "platform/data/driver.h"
#include "server/embedded/schema_sql.h"

namespace server::embedded {

using platform::data::DatabaseError;

const ColumnDef* TableDef::column(std::string_view upperName) const {
    for (const auto& c : columns)
        if (c.name == upperName) return &c;
    return nullptr;
}

const ColumnDef* TableDef::rowidColumn() const {
    for (const KeyDef& k : keys) {
        if (!k.primary || k.columns.size() != 1) continue;
        const ColumnDef* c = column(k.columns[0]);
        return c && c->type.kind == SqlType::Number && c->type.scale == 0 ? c : nullptr;
    }
    return nullptr;
}

bool TableDef::inKey(std::string_view upperName) const {
    for (const KeyDef& k : keys)
        if (std::find(k.columns.begin(), k.columns.end(), upperName) != k.columns.end()) return true;
    return false;
}

namespace {

class DdlParser {
public:
    explicit DdlParser(std::string_view text) : toks_(tokenize(text)) {}

    Catalog run(std::vector<TableDef>& tables, std::vector<std::string>& file, std::vector<std::string>& session) {
        while (!at(TokenKind::End)) {
            if (peekSymbol(";")) {
                ++pos_;
                continue;
            }
            expectWord("CREATE");
            bool temporary = false, unique = false;
            if (acceptWord("GLOBAL")) {
                expectWord("TEMPORARY");
                temporary = true;
            }
            if (acceptWord("UNIQUE")) unique = true;
            if (acceptWord("TABLE")) {
                tables.push_back(table(temporary));
                (temporary ? session : file).push_back(createTable(tables.back()));
            } else {
                expectWord("INDEX");
                auto [ixSchema, ixName] = qualifiedName();
                expectWord("ON");
                auto [schema, name] = qualifiedName();
                TableDef* t = nullptr;
                for (auto& d : tables)
                    if (d.schema == schema && d.name == name) t = &d;
                if (!t) fail("index on an unknown table " + schema + "." + name);
                std::vector<std::string> indexed;
                std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + (t->temporary ? "temp." : "") +
                                  lowerAscii(ixSchema) + "__" + lowerAscii(ixName) + " ON " + t->sqlName + " (";
                expectSymbol("(");
                for (bool first = true;; first = false) {
                    const std::string col = upperAscii(word());
                    const ColumnDef* c = t->column(col);
                    if (!c) fail("index on an unknown column " + col);
                    indexed.push_back(col);
                    sql += (first ? "" : ", ") + c->sqlName;
                    if (acceptSymbol(")")) break;
                    expectSymbol(",");
                }
                sql += ")";
                // Oracle names a unique index's violation after the index.
                if (unique) t->keys.push_back({ixName, indexed, false});
                (t->temporary ? session : file).push_back(sql);
            }
            expectSymbol(";");
        }
        return {};
    }

private:
    TableDef table(bool temporary) {
        TableDef t;
        auto [schema, name] = qualifiedName();
        t.schema = schema;
        t.name = name;
        t.sqlName = lowerAscii(schema) + "__" + lowerAscii(name);
        t.temporary = temporary;
        expectSymbol("(");
        for (;;) {
            std::string constraint = constraintName();
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                key(t, std::move(constraint), true, columnList());
            } else if (acceptWord("UNIQUE")) {
                key(t, std::move(constraint), false, columnList());
            } else {
                if (!constraint.empty()) fail("expected PRIMARY KEY or UNIQUE after CONSTRAINT");
                t.columns.push_back(column());
                columnConstraints(t);
            }
            if (acceptSymbol(")")) break;
            expectSymbol(",");
        }
        if (acceptWord("ON")) {
            expectWord("COMMIT");
            expectWord("PRESERVE");
            expectWord("ROWS");
        }
        for (const KeyDef& k : t.keys)
            for (const auto& col : k.columns)
                if (!t.column(col)) fail("key on an unknown column " + col);
        // Oracle's primary key columns are NOT NULL.
        for (ColumnDef& c : t.columns)
            for (const KeyDef& k : t.keys)
                if (k.primary && std::count(k.columns.begin(), k.columns.end(), c.name)) c.notNull = true;
        return t;
    }

    ColumnDef column() {
        ColumnDef c;
        c.name = upperAscii(word());
        c.sqlName = lowerAscii(c.name);
        const std::string type = upperAscii(word());
        if (type == "NUMBER") {
            c.type.kind = SqlType::Number;
            if (acceptSymbol("(")) {
                c.type.precision = std::stoi(number());
                if (acceptSymbol(",")) c.type.scale = std::stoi(number());
                expectSymbol(")");
            }
        } else if (type == "VARCHAR2" || type == "CHAR") {
            c.type.kind = SqlType::Text;
            c.blankPadded = type == "CHAR";
            expectSymbol("(");
            c.type.size = std::stoi(number());
            // Without a unit Oracle counts bytes (its default length semantics).
            c.sizeInBytes = !acceptWord("CHAR");
            if (c.sizeInBytes) acceptWord("BYTE");
            expectSymbol(")");
        } else if (type == "DATE") {
            c.type.kind = SqlType::Date;
        } else {
            fail("unsupported column type " + type);
        }
        return c;
    }

    // Constraints written after a column: [CONSTRAINT name] PRIMARY KEY | UNIQUE | NOT NULL.
    void columnConstraints(TableDef& t) {
        for (;;) {
            std::string constraint = constraintName();
            const std::string col = t.columns.back().name;
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                key(t, std::move(constraint), true, {col});
            } else if (acceptWord("UNIQUE")) {
                key(t, std::move(constraint), false, {col});
            } else if (acceptWord("NOT")) {
                expectWord("NULL");
                t.columns.back().notNull = true;
            } else {
                if (!constraint.empty()) fail("expected PRIMARY KEY, UNIQUE or NOT NULL after CONSTRAINT");
                return;
            }
        }
    }

    std::string constraintName() { return acceptWord("CONSTRAINT") ? upperAscii(word()) : std::string(); }

    std::vector<std::string> columnList() {
        std::vector<std::string> cols;
        expectSymbol("(");
        for (;;) {
            cols.push_back(upperAscii(word()));
            if (acceptSymbol(")")) break;
            expectSymbol(",");
        }
        return cols;
    }

    // An unnamed constraint gets a system name, as Oracle gives one (SYS_Cnnnnnn).
    void key(TableDef& t, std::string name, bool primary, std::vector<std::string> columns) {
        if (primary)
            for (const KeyDef& k : t.keys)
                if (k.primary) fail("table " + t.name + " has two primary keys");
        if (name.empty()) {
            const std::string number = std::to_string(++unnamedKeys_);
            name = "SYS_C" + std::string(number.size() < 7 ? 7 - number.size() : 0, '0') + number;
        }
        t.keys.push_back({std::move(name), std::move(columns), primary});
    }

    std::string createTable(const TableDef& t) {
        std::string sql = std::string("CREATE ") + (t.temporary ? "TEMP " : "") + "TABLE " + t.sqlName + " (";
        const KeyDef* pk = nullptr;
        for (const KeyDef& k : t.keys)
            if (k.primary) pk = &k;
        // A whole-number single-column key becomes the row id: one lookup instead of two.
        const ColumnDef* rowid = t.rowidColumn();
        bool first = true;
        for (const auto& c : t.columns) {
            sql += first ? "" : ", ";
            first = false;
            sql += c.sqlName + " ";
            if (&c == rowid) {
                sql += "INTEGER PRIMARY KEY";
                continue;
            }
            switch (c.type.kind) {
                case SqlType::Number:
                    sql += c.type.precision
                               ? "NUMBER(" + std::to_string(c.type.precision) + "," + std::to_string(c.type.scale) + ")"
                               : "NUMBER";
                    break;
                case SqlType::Text: sql += "VARCHAR2(" + std::to_string(c.type.size) + ")"; break;
                default: sql += "DATE"; break;
            }
            if (c.notNull) sql += " NOT NULL";
        }
        for (const KeyDef& k : t.keys) {
            if (&k == pk && rowid) continue;
            sql += k.primary ? ", PRIMARY KEY (" : ", UNIQUE (";
            for (size_t i = 0; i < k.columns.size(); ++i) sql += (i ? ", " : "") + lowerAscii(k.columns[i]);
            sql += ")";
        }
        return sql + ")";
    }

    std::pair<std::string, std::string> qualifiedName() {
        std::string a = upperAscii(word());
        if (!acceptSymbol(".")) fail("table " + a + " needs a schema");
        return {a, upperAscii(word())};
    }
    bool at(TokenKind k) const { return toks_[pos_].kind == k; }
    bool peekSymbol(const char* s) const { return at(TokenKind::Symbol) && toks_[pos_].text == s; }
    bool acceptSymbol(const char* s) {
        if (!peekSymbol(s)) return false;
        ++pos_;
        return true;
    }
    void expectSymbol(const char* s) {
        if (!acceptSymbol(s)) fail(std::string("expected '") + s + "'");
    }
    bool acceptWord(const char* w) {
        if (at(TokenKind::Word) && upperAscii(toks_[pos_].text) == w) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expectWord(const char* w) {
        if (!acceptWord(w)) fail(std::string("expected ") + w);
    }
    std::string word() {
        if (!at(TokenKind::Word)) fail("expected a name");
        return toks_[pos_++].text;
    }
    std::string number() {
        if (!at(TokenKind::Number)) fail("expected a number");
        return toks_[pos_++].text;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw DatabaseError("schema: " + what + " at " + where(toks_[pos_]));
    }

    std::vector<Token> toks_;
    size_t pos_ = 0;
    int unnamedKeys_ = 0;
};

}  // namespace

Catalog Catalog::parse(std::string_view ddl) {
    Catalog c;
    DdlParser(ddl).run(c.tables_, c.fileStatements_, c.sessionStatements_);
    return c;
}

const Catalog& Catalog::instance() {
    static const Catalog catalog = parse(kSchemaSql);
    return catalog;
}

const TableDef* Catalog::find(std::string_view upperSchema, std::string_view upperName) const {
    const TableDef* found = nullptr;
    for (const auto& t : tables_) {
        if (t.name != upperName) continue;
        if (!upperSchema.empty()) {
            if (t.schema == upperSchema) return &t;
        } else {
            if (found) return nullptr;  // ambiguous without its schema
            found = &t;
        }
    }
    return found;
}

std::optional<std::string> Catalog::uniqueViolation(std::string_view message) const {
    constexpr std::string_view prefix = "UNIQUE constraint failed: ";
    if (message.substr(0, prefix.size()) != prefix) return std::nullopt;
    message.remove_prefix(prefix.size());
    std::string table;
    std::vector<std::string> columns;
    while (!message.empty()) {
        const size_t end = std::min(message.find(", "), message.size());
        const std::string_view item = message.substr(0, end);
        const size_t dot = item.find('.');
        if (dot == std::string_view::npos) return std::nullopt;
        table = std::string(item.substr(0, dot));
        columns.push_back(upperAscii(item.substr(dot + 1)));
        message.remove_prefix(std::min(end + 2, message.size()));
    }
    for (const TableDef& t : tables_) {
        if (t.sqlName != table) continue;
        for (const KeyDef& k : t.keys)
            if (k.columns == columns) return "ORA-00001: unique constraint (" + t.schema + "." + k.name + ") violated";
    }
    return std::nullopt;
}

}  // namespace server::embedded
