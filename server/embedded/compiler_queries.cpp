// Queries and statements: FROM, WHERE, GROUP BY, compound queries, ORDER BY, DML and calls.

#include "compiler.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "sha256.h"

namespace server::embedded::compiler {

// Compiles a whole query. A single core takes the ORDER BY itself; several cores are compiled one
// by one, their column types merged, and their texts joined by the set operators. The names come
// from the first branch.
CompiledQuery Compiler::query(const Query& q, NameScope* outer) {
    Deeper level(*this, q.cores.front().tok);
    if (q.cores.size() > kMaxCompoundQueries)
        parser_.fail("invalid SQL statement: more than " + std::to_string(kMaxCompoundQueries) +
                         " queries joined by UNION, MINUS or INTERSECT",
                     q.cores[kMaxCompoundQueries].tok);
    // Passing the order down lets a single query sort by an expression. The compound case below
    // accepts just select-list positions and names.
    if (q.cores.size() == 1) return core(q.cores[0], outer, &q.order);
    CompiledQuery out;
    std::vector<CompiledQuery> branches;
    for (const auto& c : q.cores) {
        // Marks how far the parameter and clock reads have got before the branch is compiled. What
        // was added after the mark belongs to this branch, nested queries included: a mark of 2
        // and a later size of 5 give the last three reads.
        const size_t reads = paramReads_.size(), clock = clockReads_;
        branches.push_back(core(c, outer, nullptr));
        out.branches.push_back(
            {branches.back().sql, {paramReads_.begin() + std::ptrdiff_t(reads), paramReads_.end()}, clockReads_ != clock});
    }
    out.names = branches[0].names;
    out.types = branches[0].types;
    for (size_t b = 0; b < branches.size(); ++b) {
        if (branches[b].types.size() != out.types.size())
            parser_.fail("ORA-01789: query block has incorrect number of result columns", q.cores[b].tok);
        if (b) out.sql += " " + q.ops[b - 1] + " ";
        out.sql += branches[b].sql;
        // The first branch seeds the merged types, so the merging starts with the second.
        for (size_t i = 0; i < out.types.size() && b; ++i) {
            SqlType& t = out.types[i];
            const SqlType& o = branches[b].types[i];
            // A column without a kind so far takes it from the first later branch that has one; in
            // the opposite case, below, the type found so far stands.
            if (t.kind == SqlType::Null || t.kind == SqlType::Unknown) {
                if (o.kind != SqlType::Null) t = o;
                continue;
            }
            if (o.kind == SqlType::Null || o.kind == SqlType::Unknown) continue;
            if (o.kind != t.kind)
                parser_.fail("ORA-01790: expression must have same datatype as corresponding expression",
                             q.cores[b].items.size() > i ? q.cores[b].items[i].first : q.cores[b].tok);
            if (t.kind == SqlType::Text) {
                // The wider text wins, so sizes 3 and 10 give 10. If either size is unknown the
                // merged one is 0, which keepsRules reads as unproven.
                const bool known = (t.size || t.sizeFromDateFormat) && (o.size || o.sizeFromDateFormat);
                t.size = known ? std::max(t.size, o.size) : 0;
                t.sizeFromDateFormat = known && (t.sizeFromDateFormat || o.sizeFromDateFormat);
            }
            // Numbers of different shape have no common precision here, so both fields go to 0 and
            // a later write to a column with a precision is checked row by row.
            if (t.kind == SqlType::Number && (t.precision != o.precision || t.scale != o.scale)) t.precision = t.scale = 0;
            t.exactDecimal = t.exactDecimal || o.exactDecimal;
        }
    }
    // The clause is also kept apart in orderBy, because reusableParts puts it after its own
    // SELECT.
    if (!q.order.empty()) {
        out.orderBy = " ORDER BY ";
        for (size_t i = 0; i < q.order.size(); ++i) {
            const OrderItem& o = q.order[i];
            size_t pos = position(*o.e, out.names);
            // position gives 0 for a term that is neither a number nor a select-list name; a
            // compound query has no single row source to evaluate it against.
            if (!pos) parser_.fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", o.e->first);
            out.orderBy += (i ? ", " : "") + std::to_string(pos) + orderSuffix(o);
        }
        out.sql += out.orderBy;
    }
    return out;
}

// A UNION is a set: its rows are the same however its branches are grouped,
// and SQLite hands them out ordered by every column (after the ORDER BY
// terms), so they also come in the same order. Branches reading the same
// parameters make one part, kept in a table of the session; the statement
// then reads the tables. UNION ALL, MINUS and INTERSECT keep their text, and
// so does a UNION that reads the clock.
std::shared_ptr<const ReusableParts> Compiler::reusableParts(const Query& q, const CompiledQuery& o) {
    // query fills branches for compound queries only, so a single query leaves here with null.
    if (o.branches.size() < 2) return nullptr;
    for (size_t b = 0; b < o.branches.size(); ++b)
        if (o.branches[b].readsClock || (b && q.ops[b - 1] != "UNION")) return nullptr;
    auto reuse = std::make_shared<ReusableParts>();
    const auto digest = sha256(o.sql);
    // The name comes from the first 8 bytes of the digest of the whole text, so the same statement
    // finds its own tables again in a session while other statements use different ones.
    const std::string stem = "temp.ora_part_" + toHex(std::string_view(reinterpret_cast<const char*>(digest.data()), 8)) + "_";
    // keys[i] is the parameter set of parts[i]. The pointers lead into o.branches, which must not
    // change while they are in use.
    std::vector<const std::set<int>*> keys;
    for (const auto& branch : o.branches) {
        // Branches reading {1}, {1, 2} and {1} give two parts: the first holds branches one and
        // three joined by UNION, the second holds branch two.
        auto same = std::find_if(keys.begin(), keys.end(), [&](const std::set<int>* k) { return *k == branch.params; });
        if (same == keys.end()) {
            keys.push_back(&branch.params);
            ReusableParts::Part part;
            part.table = stem + std::to_string(keys.size());
            part.params.assign(branch.params.begin(), branch.params.end());
            part.fill = "INSERT INTO " + part.table + " " + branch.sql;
            reuse->parts.push_back(std::move(part));
        } else {
            reuse->parts[size_t(same - keys.begin())].fill += " UNION " + branch.sql;
        }
    }
    std::string columns;
    // The columns are declared without a type, so SQLite applies no affinity and stores the values
    // as the branches produced them.
    for (size_t i = 1; i <= o.types.size(); ++i) columns += (i > 1 ? ", c" : "c") + std::to_string(i);
    for (auto& part : reuse->parts) {
        // The table may be left from an earlier run, hence IF NOT EXISTS; clear then has to empty
        // it before fill, or old rows would show up in the result.
        part.create = "CREATE TABLE IF NOT EXISTS " + part.table + " (" + columns + ")";
        part.clear = "DELETE FROM " + part.table;
        reuse->sql += (reuse->sql.empty() ? "SELECT * FROM " : " UNION SELECT * FROM ") + part.table;
    }
    // The ORDER BY consists of column positions, so the same text fits the SELECT over the part
    // tables.
    reuse->sql += o.orderBy;
    return reuse;
}

// sql holds the complete statement in any case; reuse is a second way to get the same rows and is
// null where it does not apply.
std::shared_ptr<Translation> Compiler::select(const Query& q) {
    auto tr = std::make_shared<Translation>();
    CompiledQuery o = query(q, nullptr);
    tr->kind = Translation::Kind::Query;
    tr->sql = o.sql;
    tr->reuse = reusableParts(q, o);
    tr->types = o.types;
    for (size_t i = 0; i < o.names.size(); ++i) tr->columns.push_back(describe(o.names[i], o.types[i]));
    return tr;
}

// Returns the text of one DELETE, UPDATE or INSERT. An UPDATE that writes a key column also fills
// keysAtEnd with a sequence of statements.
std::string Compiler::dml(const Stmt& s) {
    const TableDef* t = table(s.target);
    NameScope scope;
    // The written statement gives the table no alias, so columns are qualified by the table's own
    // SQL name, while s.alias still lets the source text refer to it.
    RowSource src = tableSource(*t, s.alias, t->sqlName, s.target);
    scope.sources.push_back(src);
    if (s.k == Stmt::Delete) {
        std::string sql = "DELETE FROM " + t->sqlName;
        if (s.where) sql += " WHERE " + where(*s.where, scope);
        return sql;
    }
    if (s.k == Stmt::Update) {
        std::string sql = "UPDATE " + t->sqlName + " SET ";
        // Keeps the new value of each written column, keyed by its definition in the table, for
        // updateByReplacing.
        std::map<const ColumnDef*, std::string> written;
        bool writesKey = false;
        for (size_t i = 0; i < s.cols.size(); ++i) {
            const ColumnDef* c = t->column(s.cols[i].canon());
            if (!c) parser_.fail("ORA-00904: \"" + s.cols[i].canon() + "\": invalid identifier", s.cols[i].tok);
            const Expr& v = *s.values[i];
            const std::string value = columnValue(expr(v, scope), &v, *t, *c, WriteKind::Update, v.first).sql;
            sql += (i ? ", " : "") + c->sqlName + " = " + value;
            written[c] = value;
            writesKey = writesKey || t->inKey(c->name);
        }
        const std::string condition = s.where ? " WHERE " + where(*s.where, scope) : std::string();
        // The plain UPDATE is still built and returned; the sequence is stored beside it.
        if (writesKey) keysAtEnd = updateByReplacing(*t, written, condition);
        return sql + condition;
    }
    // INSERT
    std::vector<const ColumnDef*> cols;
    // Without a column list the values go to the table's columns in their declared order.
    if (s.cols.empty()) {
        for (const auto& c : t->columns) cols.push_back(&c);
    } else {
        for (const auto& n : s.cols) {
            const ColumnDef* c = t->column(n.canon());
            if (!c) parser_.fail("ORA-00904: \"" + n.canon() + "\": invalid identifier", n.tok);
            cols.push_back(c);
        }
    }
    // A NOT NULL column left out is written a null, which its rule refuses row by row.
    std::vector<const ColumnDef*> missing;
    for (const auto& c : t->columns)
        if (c.notNull && std::find(cols.begin(), cols.end(), &c) == cols.end()) missing.push_back(&c);
    std::string sql = "INSERT INTO " + t->sqlName + " (";
    for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i]->sqlName;
    for (const ColumnDef* c : missing) sql += ", " + c->sqlName;
    sql += ") ";
    // Yields the values for the columns in missing, in the order in which they were appended to
    // the column list above; the two must stay in step.
    auto missingValues = [&] {
        std::string out;
        for (const ColumnDef* c : missing)
            out += ", " + columnValue({"NULL", SqlType{SqlType::Null}}, nullptr, *t, *c, WriteKind::Insert, s.tok).sql;
        return out;
    };
    // Nothing is in scope here, so an expression in VALUES cannot name a column of the target
    // table.
    NameScope empty;
    if (!s.values.empty()) {
        if (s.values.size() != cols.size())
            parser_.fail(s.values.size() > cols.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.tok);
        sql += "VALUES (";
        for (size_t i = 0; i < cols.size(); ++i) {
            const Expr& v = *s.values[i];
            sql += (i ? ", " : "") + columnValue(expr(v, empty), &v, *t, *cols[i], WriteKind::Insert, v.first).sql;
        }
        return sql + missingValues() + ")";
    }
    CompiledQuery o = query(*s.q, nullptr);
    if (o.types.size() != cols.size())
        parser_.fail(o.types.size() > cols.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.tok);
    // A literal of a plain select list keeps the rules or not by its value.
    auto sourceOf = [&](size_t i) -> const Expr* {
        // With several branches a column has no single source expression, so its value is then
        // judged by type alone.
        if (s.q->cores.size() != 1) return nullptr;
        const auto& items = s.q->cores[0].items;
        // A star may widen to several columns, so an item stands for the column at its position
        // only when the counts agree.
        return items.size() == cols.size() && !items[i].star ? items[i].e.get() : nullptr;
    };
    // The query is wrapped in an outer SELECT only if a missing column has to be added or a value
    // changed. If each column stays plain s.c1, s.c2 and so on, its text is inserted directly.
    bool wrap = !missing.empty();
    std::string outer = "SELECT ";
    for (size_t i = 0; i < cols.size(); ++i) {
        const TypedSql c{"s.c" + std::to_string(i + 1), o.types[i]};
        const TypedSql v = columnValue(c, sourceOf(i), *t, *cols[i], WriteKind::Insert, s.tok);
        wrap = wrap || v.sql != c.sql;
        outer += (i ? ", " : "") + v.sql;
    }
    if (!wrap) return sql + o.sql;
    // The names c1, c2 used through s are the ones core gives to its select list.
    return sql + outer + missingValues() + " FROM (" + o.sql + ") AS s";
}

// The rows an UPDATE matches, with their new values, into a table of the
// session; then out of the table and back in. The keys are then checked
// once every row has its new values, as the real server checks them at the
// end of the statement, and not row by row as SQLite's own UPDATE does.
// Tables whose key is not the row id keep their row ids (ROWID).
std::vector<std::string> Compiler::updateByReplacing(const TableDef& t, const std::map<const ColumnDef*, std::string>& written,
                                                     const std::string& condition) {
    const std::string held = "temp.ora_updated_rows";
    // Without a column that stands for the row id, the old id has to be written back explicitly.
    // Otherwise it comes back through that column, with its new value if it was written.
    const bool keepRowid = !t.rowidColumn();
    std::string values = "rowid AS ora_rowid", targets = keepRowid ? "rowid" : "", sources = keepRowid ? "ora_rowid" : "";
    for (const auto& c : t.columns) {
        const auto w = written.find(&c);
        // The new values are computed in this SELECT from the old rows, before anything changes;
        // unwritten columns are copied. With keys 1 and 2 and SET id = id + 1, the table holds 2
        // and 3 before either row goes back, so they do not collide.
        values += ", " + (w == written.end() ? t.sqlName + "." + c.sqlName : w->second) + " AS " + c.sqlName;
        targets += (targets.empty() ? "" : ", ") + c.sqlName;
        sources += (sources.empty() ? "" : ", ") + c.sqlName;
    }
    // The order matters: hold the rows, delete them by their old row id, insert the new ones, drop
    // the table. The drop frees the fixed name for the next such UPDATE.
    return {
        "CREATE TEMP TABLE ora_updated_rows AS SELECT " + values + " FROM " + t.sqlName + condition,
        "DELETE FROM " + t.sqlName + " WHERE rowid IN (SELECT ora_rowid FROM " + held + ")",
        "INSERT INTO " + t.sqlName + " (" + targets + ") SELECT " + sources + " FROM " + held,
        "DROP TABLE " + held,
    };
}

// Turns a value into what is written to column c. It is converted to the column's kind, then
// either left plain, if keepsRules can prove it fits, or wrapped in the ora_put function of that
// kind. source is the expression behind the value, or null if there is none to look at.
TypedSql Compiler::columnValue(TypedSql v, const Expr* source, const TableDef& t, const ColumnDef& c, WriteKind kind,
                               size_t tok) {
    v = convert(std::move(v), c.type.kind, tok);
    if (keepsRules(v, source, c)) return v;
    // Tells the SQL function whether null is allowed (0) or refused, and in the latter case
    // whether for an INSERT (1) or an UPDATE (2).
    const std::string notNull = c.notNull ? (kind == WriteKind::Insert ? "1" : "2") : "0";
    const std::string name = sqlString(quotedColumn(t, c));
    switch (c.type.kind) {
        case SqlType::Number:
            return {"ora_put_number(" + v.sql + ", " + std::to_string(c.type.precision) + ", " + std::to_string(c.type.scale) +
                        ", " + notNull + ", " + name + ")",
                    c.type};
        case SqlType::Text:
            return {"ora_put_text(" + v.sql + ", " + std::to_string(c.type.size) + ", " + (c.sizeInBytes ? "1" : "0") + ", " +
                        (c.blankPadded ? "1" : "0") + ", " + notNull + ", " + name + ")",
                    c.type};
        default: return {"ora_put_date(" + v.sql + ", " + notNull + ", " + name + ")", c.type};
    }
}

// Answers whether the value is sure to fit the column unchanged. False merely costs a check on
// each row, whereas a wrong true would store a value that breaks the column's rules, so a doubtful
// case must give false.
bool Compiler::keepsRules(const TypedSql& v, const Expr* source, const ColumnDef& c) {
    // An expression may turn out null whatever its type says, so a NOT NULL column is left to the
    // row check. This has to precede the next line, which accepts nulls.
    if (c.notNull) return false;
    if (v.type.kind == SqlType::Null) return true;
    switch (c.type.kind) {
        case SqlType::Number: {
            // Precision 0 marks a number column without limits.
            if (!c.type.precision) return true;
            if (source && source->k == Expr::Num) {
                const double value = literalValue(source->text);
                try {
                    // A literal fits if storing it would not alter it: for precision 3 and scale
                    // 1, 12.5 stays as it is, while 12.55 needs rounding and goes through the
                    // check.
                    return storedNumber(value, c.type.precision, c.type.scale) == value;
                } catch (const DatabaseError&) {
                    return false;  // refused when the row is written, as the server does
                }
            }
            const SqlType& f = v.type;
            // Both the decimals and the digits before the point must fit. Precision 5, scale 2
            // fits into 7, 3 because 2 <= 3 and 3 <= 4; it does not fit into 6, 4, which leaves
            // two digits before the point.
            return f.precision && f.scale <= c.type.scale && f.precision - f.scale <= c.type.precision - c.type.scale;
        }
        case SqlType::Text:
            // The size has to be known and no larger than the column's. Padding would change the
            // value, and a limit in bytes cannot be judged from a size in characters.
            return v.type.size && !c.blankPadded && !c.sizeInBytes && !v.type.sizeFromDateFormat && v.type.size <= c.type.size;
        // Date arithmetic can leave Oracle's range; the real server refuses such a date when it is written.
        default: return false;
    }
}

// Knows two procedures by their full dotted name; each becomes a SELECT that calls a function of
// the server. Any other name is refused.
std::string Compiler::call(const Stmt& s) {
    std::string name;
    for (const auto& n : s.callName) name += (name.empty() ? "" : ".") + n.canon();
    NameScope empty;
    if (name == "TRIVA.SET_NLS_PARAMETERS") {
        if (!s.args.empty()) parser_.fail("PLS-00306: wrong number or types of arguments in call to 'SET_NLS_PARAMETERS'", s.tok);
        return "SELECT ora_set_nls()";
    }
    if (name == "TRIVA.PKG_TRIVA.SET_EMPRESA") {
        if (s.args.size() != 1) parser_.fail("PLS-00306: wrong number or types of arguments in call to 'SET_EMPRESA'", s.tok);
        // The empty scope keeps the argument from naming columns.
        return "SELECT ora_set_empresa(" + convert(expr(*s.args[0], empty), SqlType::Number, s.args[0]->first).sql + ")";
    }
    // No return follows, so fail must not come back.
    parser_.fail("PLS-00201: identifier '" + name + "' must be declared", s.tok);
}

ColumnDesc Compiler::describe(const std::string& name, const SqlType& t) {
    ColumnDesc d;
    d.name = name;
    switch (t.kind) {
        case SqlType::Number:
            d.source = SourceType::Decimal;
            d.precision = t.precision;
            d.scale = t.scale;
            break;
        case SqlType::Text:
        // A column that is null throughout has no kind of its own and is described as text.
        case SqlType::Null:
            d.source = SourceType::Text;
            d.size = t.size;
            break;
        case SqlType::Date: d.source = SourceType::DateTime; break;
        default: d.source = SourceType::Unknown; break;
    }
    return d;
}

std::string Compiler::orderSuffix(const OrderItem& o) {
    std::string s = o.desc ? " DESC" : "";
    // nulls is 0 when the query does not say, 1 for first and otherwise last. SQLite sorts nulls
    // as the smallest value, so the place is written out each time: a bare DESC becomes DESC NULLS
    // FIRST.
    const int nulls = o.nulls ? o.nulls : (o.desc ? 1 : 2);  // Oracle sorts nulls as the largest value
    return s + (nulls == 1 ? " NULLS FIRST" : " NULLS LAST");
}

// Gives the 1-based select-list position a sort term refers to, or 0 if it refers to none. On 0,
// core compiles the term as an expression and query refuses it.
size_t Compiler::position(const Expr& e, const std::vector<std::string>& names) {
    if (e.k == Expr::Num) {
        const double v = literalValue(e.text);
        // With three columns, 0, 4 and 1.5 are all refused; the checks also make the cast below
        // exact.
        if (v != std::floor(v) || v < 1 || v > double(names.size()))
            parser_.fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.first);
        return size_t(v);
    }
    if (e.k == Expr::Ref && e.parts.size() == 1) {
        size_t found = 0;
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == e.parts[0].canon()) {
                // The scan goes on after a match in order to notice a second column of the same
                // name.
                if (found) parser_.fail("ORA-00960: ambiguous column naming in select list", e.first);
                found = i + 1;
            }
        return found;
    }
    return 0;
}

// Compiles one SELECT block. The sources come first because the other clauses resolve names
// against them; the SQL is put together at the end. With semi, the select list is replaced by that
// one expression.
CompiledQuery Compiler::core(const Core& c, NameScope* outer, const std::vector<OrderItem>* order, const SemiJoin* semi) {
    if (c.from.size() > kMaxJoinedTables)
        parser_.fail("invalid SQL statement: more than " + std::to_string(kMaxJoinedTables) + " tables joined in one query",
                     c.from[kMaxJoinedTables].tok);
    // Aggregates are barred in ON, WHERE and GROUP BY and allowed again from the select list on.
    // core is entered again for subqueries, so the caller's setting is saved and put back.
    const bool savedBarred = aggregatesBarred_;
    aggregatesBarred_ = true;
    NameScope scope;
    scope.outer = outer;
    std::string from;
    for (size_t i = 0; i < c.from.size(); ++i) {
        const FromItem& f = c.from[i];
        // The counter runs on through nested queries, so an inner alias cannot hide an outer one
        // that a correlated column refers to.
        const std::string alias = "t" + std::to_string(++aliasCounter_);
        std::string text;
        if (f.sub) {
            CompiledQuery o = query(*f.sub, outer);  // no correlation into the FROM list
            RowSource s;
            s.aliased = f.alias.has_value();
            s.match = f.alias ? f.alias->canon() : std::string();
            s.qualifier = alias;
            // The subquery's columns are reached as t1.c1, t1.c2, matching the names core writes
            // after AS, and not by their source names, which may repeat.
            for (size_t k = 0; k < o.names.size(); ++k)
                s.cols.push_back({o.names[k], alias + ".c" + std::to_string(k + 1), o.types[k]});
            scope.sources.push_back(std::move(s));
            text = "(" + o.sql + ") AS " + alias;
        } else if (f.table.size() == 1 && f.table[0].canon() == "DUAL") {
            // DUAL needs no stored table: a subquery of one row with the column DUMMY takes its
            // place.
            RowSource s;
            s.match = f.alias ? f.alias->canon() : "DUAL";
            s.aliased = f.alias.has_value();
            s.qualifier = alias;
            s.cols.push_back({"DUMMY", alias + ".dummy", textType(1)});
            scope.sources.push_back(std::move(s));
            text = "(SELECT 'X' AS dummy) AS " + alias;
        } else {
            const TableDef* t = table(f.table);
            scope.sources.push_back(tableSource(*t, f.alias, alias, f.table));
            // The schema is spelled out because SQLite looks for an unqualified name among the
            // temporary tables first.
            text = (t->temporary ? "temp." : "main.") + t->sqlName + " AS " + alias;
        }
        if (i == 0) from = text;
        else if (f.join.empty()) from += ", " + text;
        else {
            from += " " + f.join + " " + text;
            // The condition is compiled while scope holds the sources up to this one, so it cannot
            // refer to tables further right.
            if (f.on) from += " ON " + where(*f.on, scope);
        }
    }

    Grouping group;
    group.scope = &scope;
    // group_ points to a local of this call, so the outer pointer has to be restored before
    // returning.
    Grouping* savedGroup = group_;
    group_ = &group;
    std::string whereSql, groupSql, havingSql;
    if (c.where) whereSql = where(*c.where, scope, semi ? semi->skip : nullptr);
    for (size_t i = 0; i < c.group.size(); ++i) {
        TypedSql g = expr(*c.group[i], scope);
        // Keys are kept as compiled SQL text; the star expansion below looks its columns up by
        // that text.
        group.keys.insert(g.sql);
        groupSql += (i ? ", " : "") + g.sql;
    }
    // Columns noted while compiling WHERE and the keys do not have to be grouped; those noted from
    // here on do.
    group.pending.clear();
    group.active = true;
    aggregatesBarred_ = false;

    CompiledQuery out;
    std::string items;
    auto add = [&](const std::string& name, const TypedSql& ce) {
        out.names.push_back(name);
        out.types.push_back(ce.type);
        items += (items.empty() ? "" : ", ") + ce.sql + " AS c" + std::to_string(out.names.size());
    };
    if (semi) add("C", expr(*semi->select, scope));
    for (const auto& it : c.items) {
        if (semi) break;
        if (it.star) {
            bool any = false;
            for (const auto& s : scope.sources) {
                // A qualified star takes just the sources its qualifier matches; if none is left,
                // the error below reports it.
                if (!it.starQual.empty() && !sourceMatches(s, it.starQual)) continue;
                any = true;
                for (const auto& col : s.cols) {
                    // Star columns do not pass through expr, so an ungrouped one is noted here for
                    // the grouping check at the end.
                    if (!group.keys.count(col.sql)) noteColumn(col.sql, scope, it.first);
                    add(col.name, {col.sql, col.type});
                }
            }
            if (!any) parser_.fail("ORA-00904: invalid identifier", it.first);
            continue;
        }
        TypedSql ce = expr(*it.e, scope);
        std::string name;
        // An alias comes first, then the name of a plain column, then the text of the expression.
        // lastRefName_ belongs to the compiler and not to the item, so it is read right after the
        // item is compiled.
        if (it.alias) name = it.alias->canon();
        else if (it.e->k == Expr::Ref && lastRefName_) name = *lastRefName_;
        else name = expressionName(it.first, it.last);
        add(name, ce);
    }
    if (c.having) havingSql = where(*c.having, scope);

    std::string orderSql;
    if (order) {
        for (size_t i = 0; i < order->size(); ++i) {
            const OrderItem& o = (*order)[i];
            size_t pos = position(*o.e, out.names);
            // A position is written as a number. Any other term is compiled in this scope while
            // grouping is active, so its columns take part in the check below.
            std::string term = pos ? std::to_string(pos) : expr(*o.e, scope).sql;
            orderSql += (i ? ", " : "") + term + orderSuffix(o);
        }
    }
    // Waits until all clauses are compiled, because an aggregate may come after the column it
    // affects: in SELECT a, COUNT(*) the column a is noted before the aggregate is seen. The error
    // points at the first such column.
    if ((!c.group.empty() || group.sawAggregate) && !group.pending.empty())
        parser_.fail(c.group.empty() ? "ORA-00937: not a single-group group function" : "ORA-00979: not a GROUP BY expression",
                     group.pending.front().second);
    group_ = savedGroup;
    aggregatesBarred_ = savedBarred;
    // Counted after the stars have been widened, since a short select list can still give many
    // columns.
    if (out.names.size() > kMaxColumns)
        parser_.fail("ORA-01792: maximum number of columns in a table or view is " + std::to_string(kMaxColumns), c.tok);

    out.sql = std::string("SELECT ") + (c.distinct ? "DISTINCT " : "") + items + " FROM " + from;
    if (!whereSql.empty()) out.sql += " WHERE " + whereSql;
    if (!groupSql.empty()) out.sql += " GROUP BY " + groupSql;
    if (!havingSql.empty()) out.sql += " HAVING " + havingSql;
    if (!orderSql.empty()) out.sql += " ORDER BY " + orderSql;
    return out;
}

// Names a column after its source tokens, joined without blanks and with unquoted words in upper
// case: nvl(a, 1) becomes NVL(A,1).
std::string Compiler::expressionName(size_t first, size_t last) const {
    std::string s;
    for (size_t i = first; i <= last && i < t_.size(); ++i) {
        const Token& k = t_[i];
        switch (k.kind) {
            case TokenKind::Word: s += upperAscii(k.text); break;
            case TokenKind::Quoted: s += k.text; break;
            case TokenKind::String: s += sqlString(k.text); break;
            case TokenKind::Bind: s += ":" + upperAscii(k.text); break;
            default: s += k.text; break;
        }
    }
    // The cut is made at 30 bytes, not characters.
    return s.substr(0, 30);
}

// Compiles a condition, with shortcuts that hold just where the condition decides whether a row is
// kept; anything else goes to expr. The term at the address skip is replaced by 1, since semiJoin
// already expresses it through IN.
std::string Compiler::where(const Expr& e, NameScope& scope, const Expr* skip) {
    if (&e == skip) return "1";
    if (isAndChain(e)) {
        std::vector<std::string> terms;
        // Each term of an AND chain is again a condition of its own, so the shortcuts and skip
        // reach it. Terms under OR or NOT go through expr and do not get them.
        for (const auto& a : e.args) terms.push_back(where(*a, scope, skip));
        return inRuns(std::move(terms), std::vector<std::string>(e.args.size(), "AND"), false);
    }
    if (e.k == Expr::Binary && e.text == "=") {
        const Expr* a = e.args[0].get();
        const Expr* b = e.args[1].get();
        // Puts ROWNUM on the left, so 0 = ROWNUM is recognised too. Row numbers start at 1, so the
        // comparison with 0 holds for no row and becomes 0.
        if (isRownum(*b)) std::swap(a, b);
        if (isRownum(*a) && b->k == Expr::Num && literalValue(b->text) == 0) return "0";
    }
    if (e.k == Expr::Exists) {
        if (auto sql = semiJoin(e, scope)) return *sql;
    }
    return expr(e, scope).sql;
}

// Rewrites EXISTS (SELECT ... FROM i WHERE i.a = o.b AND ...) as o.b IN (SELECT i.a ...), and
// gives nullopt where EXISTS has to stay. With nulls, IN can yield null where EXISTS yields false;
// as a condition both drop the row, but under NOT they would differ, so this must not be called
// from a place where the value itself counts.
std::optional<std::string> Compiler::semiJoin(const Expr& e, NameScope& scope) {
    const Query& q = *e.sub;
    // Set operators, ORDER BY, grouping and explicit joins are left alone; moving a condition out
    // of WHERE is done for plain comma joins only.
    if (q.cores.size() != 1 || !q.order.empty()) return std::nullopt;
    const Core& c = q.cores[0];
    if (!c.where || !c.group.empty() || c.having) return std::nullopt;
    for (const auto& f : c.from)
        if (!f.join.empty()) return std::nullopt;
    // Recognises a column of the subquery by its qualifier, which must be an alias or the last
    // part of a table name. An unqualified name could belong to either side and is not accepted.
    auto inner = [&](const Expr& x) {
        if (x.k != Expr::Ref || x.parts.size() != 2) return false;
        for (const auto& f : c.from) {
            const std::string match = f.alias ? f.alias->canon() : (f.table.empty() ? std::string() : f.table.back().canon());
            if (match == x.parts[0].canon()) return true;
        }
        return false;
    };
    std::vector<const Expr*> conjuncts;
    // Flattens nested AND chains with a stack. The order in which terms come out does not matter,
    // since at most one link is accepted.
    std::vector<const Expr*> todo{c.where.get()};
    while (!todo.empty()) {
        const Expr* x = todo.back();
        todo.pop_back();
        if (isAndChain(*x)) {
            for (const auto& a : x->args) todo.push_back(a.get());
        } else {
            conjuncts.push_back(x);
        }
    }
    const Expr* link = nullptr;
    const Expr* innerSide = nullptr;
    const Expr* outerSide = nullptr;
    for (const Expr* x : conjuncts) {
        if (x->k != Expr::Binary || x->text != "=") continue;
        const Expr& a = *x->args[0];
        const Expr& b = *x->args[1];
        // A qualified column whose qualifier is not in the subquery's FROM is taken to belong to
        // an enclosing query.
        const bool aOuter = a.k == Expr::Ref && a.parts.size() == 2 && !inner(a);
        const bool bOuter = b.k == Expr::Ref && b.parts.size() == 2 && !inner(b);
        if (inner(a) && bOuter) {
            if (link) return std::nullopt;  // correlated twice: keep EXISTS
            link = x, innerSide = &a, outerSide = &b;
        } else if (inner(b) && aOuter) {
            if (link) return std::nullopt;
            link = x, innerSide = &b, outerSide = &a;
        }
    }
    if (!link) return std::nullopt;
    TypedSql left = expr(*outerSide, scope);
    // The link is passed as skip, so WHERE i.a = o.b AND i.c = 1 keeps its second term and has 1
    // in place of the first.
    SemiJoin semi{innerSide, link};
    // The scope is still handed over, because the remaining terms may refer to the outer query as
    // well.
    CompiledQuery o = core(c, &scope, nullptr, &semi);
    // Neither side of the IN is converted, so it is used only when both have the same kind.
    if (left.type.kind != o.types[0].kind) return std::nullopt;
    return "(" + left.sql + " IN (" + o.sql + "))";
}

// A quoted "ROWNUM" is an ordinary column name and does not count; unquoted, the case is ignored.
bool Compiler::isRownum(const Expr& e) {
    return e.k == Expr::Ref && e.parts.size() == 1 && !e.parts[0].quoted && upperAscii(e.parts[0].text) == "ROWNUM";
}

}  // namespace server::embedded::compiler
