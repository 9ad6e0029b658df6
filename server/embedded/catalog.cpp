#include "catalog.h"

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
                const TableDef* t = nullptr;
                for (const auto& d : tables)
                    if (d.schema == schema && d.name == name) t = &d;
                if (!t) fail("index on an unknown table " + schema + "." + name);
                std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " +
                                  (t->temporary ? "temp." : "") + lowerAscii(ixSchema) + "__" + lowerAscii(ixName) +
                                  " ON " + t->sqlName + " (";
                expectSymbol("(");
                for (bool first = true;; first = false) {
                    const std::string col = upperAscii(word());
                    const ColumnDef* c = t->column(col);
                    if (!c) fail("index on an unknown column " + col);
                    sql += (first ? "" : ", ") + c->sqlName;
                    if (acceptSymbol(")")) break;
                    expectSymbol(",");
                }
                sql += ")";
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
        std::vector<std::string> pk;
        for (;;) {
            if (acceptWord("PRIMARY")) {
                expectWord("KEY");
                expectSymbol("(");
                for (;;) {
                    pk.push_back(upperAscii(word()));
                    if (acceptSymbol(")")) break;
                    expectSymbol(",");
                }
            } else {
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
                    expectSymbol("(");
                    c.type.size = std::stoi(number());
                    expectSymbol(")");
                } else if (type == "DATE") {
                    c.type.kind = SqlType::Date;
                } else {
                    fail("unsupported column type " + type);
                }
                for (;;) {
                    if (acceptWord("PRIMARY")) {
                        expectWord("KEY");
                        pk.push_back(c.name);
                    } else if (acceptWord("NOT")) {
                        expectWord("NULL");
                        notNull_.push_back(c.name);
                    } else {
                        break;
                    }
                }
                t.columns.push_back(c);
            }
            if (acceptSymbol(")")) break;
            expectSymbol(",");
        }
        if (acceptWord("ON")) {
            expectWord("COMMIT");
            expectWord("PRESERVE");
            expectWord("ROWS");
        }
        pk_ = pk;
        return t;
    }

    std::string createTable(const TableDef& t) {
        std::string sql = std::string("CREATE ") + (t.temporary ? "TEMP " : "") + "TABLE " + t.sqlName + " (";
        bool first = true;
        for (const auto& c : t.columns) {
            sql += first ? "" : ", ";
            first = false;
            sql += c.sqlName + " ";
            const bool soleIntegerKey = pk_.size() == 1 && pk_[0] == c.name && c.type.kind == SqlType::Number &&
                                        c.type.scale == 0;
            // A whole-number single-column key becomes the row id: one lookup instead of two.
            if (soleIntegerKey) {
                sql += "INTEGER PRIMARY KEY";
                continue;
            }
            switch (c.type.kind) {
                case SqlType::Number:
                    sql += c.type.precision ? "NUMBER(" + std::to_string(c.type.precision) + "," +
                                                  std::to_string(c.type.scale) + ")"
                                            : "NUMBER";
                    break;
                case SqlType::Text: sql += "VARCHAR2(" + std::to_string(c.type.size) + ")"; break;
                default: sql += "DATE"; break;
            }
            for (const auto& nn : notNull_)
                if (nn == c.name) sql += " NOT NULL";
        }
        if (pk_.size() > 1 || (pk_.size() == 1 && t.column(pk_[0]) && t.column(pk_[0])->type.kind != SqlType::Number)) {
            sql += ", PRIMARY KEY (";
            for (size_t i = 0; i < pk_.size(); ++i) sql += (i ? ", " : "") + lowerAscii(pk_[i]);
            sql += ")";
        }
        notNull_.clear();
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
    std::vector<std::string> pk_;
    std::vector<std::string> notNull_;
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

}  // namespace server::embedded
