#pragma once
// The server's catalogue: the plant tables with their Oracle column types,
// read from the schema text compiled into the library.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server::embedded {

struct SqlType {
    enum Kind { Unknown, Number, Text, Date, Null };
    Kind kind = Unknown;
    int precision = 0;  // NUMBER(p,s); 0 when not declared
    int scale = 0;
    int size = 0;  // VARCHAR2(n), in the column's units (ColumnDef); 0 when unknown
    // TO_CHAR of a date without format: its width is the session's date format's.
    bool sizeFromDateFormat = false;
    // A sum, or arithmetic on one: may hold an exact decimal with more digits
    // than a double keeps, so its + - * are the server's exact ones.
    bool exactDecimal = false;
};

struct ColumnDef {
    std::string name;     // upper-case, as Oracle keeps unquoted names
    std::string sqlName;  // the column in the SQLite file
    SqlType type;
    bool notNull = false;      // NOT NULL, or part of the primary key
    bool sizeInBytes = false;  // VARCHAR2(n) or (n BYTE); (n CHAR) counts characters
    bool blankPadded = false;  // CHAR(n): stored padded to n
};

// A primary key or unique constraint (or unique index), by the name Oracle
// gives it in ORA-00001.
struct KeyDef {
    std::string name;                  // upper-case, without its schema
    std::vector<std::string> columns;  // upper-case
    bool primary = false;
};

struct TableDef {
    std::string schema;      // upper-case
    std::string name;        // upper-case
    std::string sqlName;     // the table in the SQLite file
    bool temporary = false;  // per session (a TEMP table per connection)
    std::vector<ColumnDef> columns;
    std::vector<KeyDef> keys;
    const ColumnDef* column(std::string_view upperName) const;
    // The column that is SQLite's row id (a whole-number key of one column), or null.
    const ColumnDef* rowidColumn() const;
    // Whether the column is part of a primary key or unique constraint.
    bool inKey(std::string_view upperName) const;
};

class Catalog {
public:
    // The catalogue of the compiled-in schema.
    static const Catalog& instance();
    // Parses Oracle DDL (CREATE [GLOBAL TEMPORARY] TABLE, CREATE [UNIQUE] INDEX).
    static Catalog parse(std::string_view ddl);

    // schema may be empty: then the table name must be unique across schemas.
    const TableDef* find(std::string_view upperSchema, std::string_view upperName) const;
    const std::vector<TableDef>& tables() const { return tables_; }
    // Oracle's ORA-00001 for SQLite's "UNIQUE constraint failed: t.a, t.b",
    // naming the constraint whose columns those are; nullopt for any other message.
    std::optional<std::string> uniqueViolation(std::string_view sqliteMessage) const;
    // SQLite statements creating the shared tables and their indexes.
    const std::vector<std::string>& fileStatements() const { return fileStatements_; }
    // SQLite statements creating the per-session tables on a new connection.
    const std::vector<std::string>& sessionStatements() const { return sessionStatements_; }

private:
    std::vector<TableDef> tables_;
    std::vector<std::string> fileStatements_;
    std::vector<std::string> sessionStatements_;
};

}  // namespace server::embedded
