// Name resolution: tables of the catalogue, FROM items, columns and parameters.

#include "compiler.h"

#include <algorithm>

namespace server::embedded::compiler {

// One name part is looked up with an empty schema, two parts as schema and table. The list must
// hold at least one part, and a failure points at the first part's token.
const TableDef* Compiler::table(const std::vector<Name>& n) {
    const std::string schema = n.size() == 2 ? n[0].canon() : std::string();
    const std::string name = n.back().canon();
    const TableDef* t = cat_.find(schema, name);
    if (!t) parser_.fail("ORA-00942: table or view does not exist", n[0].tok);
    // Session::prepared answers a translation that needs the role with the same ORA-00942 while
    // the role is off, so a forbidden table looks like a missing one.
    needsRole = true;
    return t;
}

RowSource Compiler::tableSource(const TableDef& t, const std::optional<Name>& alias, const std::string& qualifier,
                                const std::vector<Name>&) {
    RowSource s;
    s.isTable = true;
    s.schema = t.schema;
    s.table = t.name;
    s.aliased = alias.has_value();
    // An alias replaces the table name for matching: after FROM pedido p, p.x resolves and
    // pedido.x does not.
    s.match = alias ? alias->canon() : t.name;
    s.qualifier = qualifier;
    // A file the server did not write may hold '' in a text column: Oracle
    // has no empty string, so it reads as the null the server would have stored.
    for (const auto& c : t.columns) {
        const std::string column = qualifier + "." + c.sqlName;
        s.cols.push_back({c.name, c.type.kind == SqlType::Text ? "NULLIF(" + column + ", '')" : column, c.type});
    }
    return s;
}

bool Compiler::sourceMatches(const RowSource& s, const std::vector<Name>& q) const {
    if (q.size() == 1) return s.match == q[0].canon();
    if (q.size() == 2) return s.isTable && !s.aliased && s.schema == q[0].canon() && s.table == q[1].canon();
    return false;
}

// Records a column only outside an aggregate and only for the scope being grouped, so the argument
// of a SUM and the columns of an outer query stay out of pending.
void Compiler::noteColumn(const std::string& sql, NameScope& scope, size_t tok) {
    if (group_ && group_->active && group_->aggDepth == 0 && group_->scope == &scope) group_->pending.emplace_back(sql, tok);
}

// Gives the 1-based position of a name and reuses it on repeats: :a, :b, :a yield 1, 2, 1, with
// two entries in params and three in paramReads_. The position is taken before push_back, which
// may invalidate the iterator.
int Compiler::param(const std::string& name) {
    const auto known = std::find(params.begin(), params.end(), name);
    const int at = int(known - params.begin()) + 1;
    if (known == params.end()) params.push_back(name);
    paramReads_.push_back(at);
    return at;
}

TypedSql Compiler::ref(const Expr& e, NameScope& scope) {
    const auto& p = e.parts;
    if (p.size() == 1 && !p[0].quoted) {
        const std::string w = upperAscii(p[0].text);
        if (w == "USER") return {"ora_user()", textType(30)};
        if (w == "SYSDATE") {
            ++clockReads_;
            return {"ora_sysdate()", dateType()};
        }
        if (w == "ROWNUM")
            parser_.fail("unsupported construct 'ROWNUM' (only ROWNUM = 0 in a WHERE clause is supported)", e.first);
    }
    // Scopes are searched from the innermost outwards, and the first one holding the column wins.
    // The search inside a scope runs on after a hit, because a second hit there makes the name
    // ambiguous.
    for (NameScope* s = &scope; s; s = s->outer) {
        const SourceColumn* found = nullptr;
        const std::string colName = p.back().canon();
        bool sourceSeen = false;
        for (const auto& src : s->sources) {
            if (p.size() == 2 && src.match != p[0].canon()) continue;
            if (p.size() == 3 && !sourceMatches(src, {p[0], p[1]})) continue;
            if (p.size() > 3) continue;
            if (p.size() >= 2) sourceSeen = true;
            for (const auto& c : src.cols) {
                if (c.name != colName) continue;
                if (found) parser_.fail("ORA-00918: column ambiguously defined", e.first);
                found = &c;
            }
            const bool soleTable = p.size() == 1 && !p[0].quoted && s->sources.size() == 1;
            // ROWID needs a qualifier or a single FROM item, and a real column of that name goes
            // first. The member rowidHolder_ keeps the pointer valid after the loop; the next
            // ROWID overwrites it, so the result is copied out.
            if (!found && (p.size() >= 2 || soleTable) && src.isTable && colName == "ROWID") {
                rowidHolder_ = SourceColumn{"ROWID", "CAST(" + src.qualifier + ".rowid AS TEXT)", textType(18)};
                found = &rowidHolder_;
            }
        }
        if (found) {
            noteColumn(found->sql, *s, e.first);  // outer-query columns are not this query's grouping
            TypedSql r{found->sql, found->type};
            lastRefName_ = found->name;
            return r;
        }
        // Once a qualifier has matched an item here, a missing column is final: outer queries are
        // not tried.
        if (sourceSeen) parser_.fail("ORA-00904: \"" + p[0].canon() + "\".\"" + colName + "\": invalid identifier", e.first);
    }
    // A function called without parentheses.
    if (auto f = serverFunction(e, scope)) return *f;
    std::string shown;
    for (const auto& n : p) shown += (shown.empty() ? "\"" : ".\"") + n.canon() + "\"";
    parser_.fail("ORA-00904: " + shown + ": invalid identifier", e.first);
}

std::string Compiler::fullName(const std::vector<Name>& parts) const {
    std::string s;
    for (const auto& n : parts) s += (s.empty() ? "" : ".") + n.canon();
    return s;
}

}  // namespace server::embedded::compiler
