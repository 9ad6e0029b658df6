#pragma once
// Translates one statement of the Oracle dialect into SQLite SQL plus calls of
// the session functions registered on the connection (functions.h). Works on
// tokens and a small syntax tree typed from the catalogue; anything outside
// the supported subset is refused with an error naming it and its position.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "platform/data/driver.h"

namespace server::embedded {

// The parts of a query a session may keep between runs: each is run into a
// table of the session, and `sql` reads the tables. A part is run again only
// when a parameter it reads has another value or data was written since; the
// rows and their order are those of the query's own text.
struct ReusableParts {
    struct Part {
        std::string table;  // "temp.<name>"
        std::string create, clear, fill;
        std::vector<int> params;  // the 1-based parameters it reads
    };
    std::string sql;
    std::vector<Part> parts;
};

struct Translation {
    enum class Kind { Query, Statement, Block, Commit };
    Kind kind = Kind::Statement;
    std::string sql;                                        // SQLite text (Query, Statement)
    std::vector<std::string> params;                        // ?1, ?2, ... by upper-case name
    std::vector<platform::data::ColumnDesc> columns;        // Query
    std::vector<SqlType> types;                             // Query, one per column
    std::shared_ptr<const ReusableParts> reuse;             // Query: null when no part can be kept
    bool needsRole = false;                                 // reads or writes a plant table
    std::string deepest;                                    // "line L, column C" where the statement nests deepest
    std::vector<std::shared_ptr<const Translation>> steps;  // Block
    // Statement, an UPDATE that writes a key column: the same update as
    // statements that check the keys once every row has its new values, as
    // the real server does at the end of a statement. Run in its place when
    // `sql`, checked row by row, trips over a key another matched row holds.
    std::vector<std::string> keysAtEnd;
};

// Throws platform::data::DatabaseError. Not for SET ROLE (see isSetRole).
std::shared_ptr<const Translation> translate(std::string_view sql, const Catalog& catalog);

// SET ROLE <role> IDENTIFIED BY <password>: true and the parts when the text is one.
// Throws on a malformed SET ROLE.
bool parseSetRole(std::string_view sql, std::string& role, std::string& password);

}  // namespace server::embedded
