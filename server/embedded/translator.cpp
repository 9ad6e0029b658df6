#include "translator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include "lexer.h"
#include "oracle_format.h"
#include "parser.h"

namespace server::embedded {

using platform::data::ColumnDesc;
using platform::data::DatabaseError;
using platform::data::SourceType;

using namespace sql;

namespace {

// ---------------------------------------------------------------- compiler

struct Col {
    std::string name;
    std::string sql;
    SqlType type;
};

struct Source {
    std::string match;   // alias, or the bare table name when not aliased
    bool aliased = false;
    std::string schema;  // tables only
    std::string table;
    bool isTable = false;
    std::string qualifier;  // SQLite name to qualify its columns
    std::vector<Col> cols;
};

struct Scope {
    std::vector<Source> sources;
    Scope* outer = nullptr;
};

struct CE {
    std::string sql;
    SqlType type;
};

struct GroupCtx {
    Scope* scope = nullptr;
    std::set<std::string> keys;
    bool active = false;
    bool sawAggregate = false;
    int aggDepth = 0;
    std::vector<std::pair<std::string, size_t>> pending;  // ungrouped columns
};

struct Output {
    std::string sql;
    std::vector<std::string> names;
    std::vector<SqlType> types;
};

SqlType numberType(int p = 0, int s = 0) {
    SqlType t;
    t.kind = SqlType::Number;
    t.precision = p;
    t.scale = s;
    return t;
}
SqlType textType(int size) {
    SqlType t;
    t.kind = SqlType::Text;
    t.size = size;
    return t;
}
SqlType dateType() {
    SqlType t;
    t.kind = SqlType::Date;
    return t;
}

int utf8Length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

const char* kindName(SqlType::Kind k) {
    switch (k) {
        case SqlType::Number: return "NUMBER";
        case SqlType::Text: return "CHAR";
        case SqlType::Date: return "DATE";
        default: return "UNKNOWN";
    }
}

// A number literal's value, infinite beyond a double's range.
double literalValue(const std::string& text) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc::result_out_of_range)
        return text.find_first_of("eE") != std::string::npos && text.find('-') != std::string::npos ? 0.0 : HUGE_VAL;
    return v;
}

std::string sqlString(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out + "'";
}

class Compiler {
public:
    Compiler(const Catalog& cat, const Parser& parser) : cat_(cat), parser_(parser), t_(parser.tokens()) {}

    std::vector<std::string> params;
    bool needsRole = false;

    Output query(const Query& q, Scope* outer) {
        Deeper level(*this, q.cores.front().tok);
        if (q.cores.size() > kMaxCompoundQueries)
            parser_.fail("invalid SQL statement: more than " + std::to_string(kMaxCompoundQueries) + " queries joined by UNION, MINUS or INTERSECT",
                         q.cores[kMaxCompoundQueries].tok);
        if (q.cores.size() == 1) return core(q.cores[0], outer, &q.order);
        Output out;
        std::vector<Output> branches;
        for (const auto& c : q.cores) branches.push_back(core(c, outer, nullptr));
        out.names = branches[0].names;
        out.types = branches[0].types;
        for (size_t b = 0; b < branches.size(); ++b) {
            if (branches[b].types.size() != out.types.size())
                parser_.fail("ORA-01789: query block has incorrect number of result columns", q.cores[b].tok);
            if (b) out.sql += " " + q.ops[b - 1] + " ";
            out.sql += branches[b].sql;
            for (size_t i = 0; i < out.types.size() && b; ++i) {
                SqlType& t = out.types[i];
                const SqlType& o = branches[b].types[i];
                if (t.kind == SqlType::Null || t.kind == SqlType::Unknown) {
                    if (o.kind != SqlType::Null) t = o;
                    continue;
                }
                if (o.kind == SqlType::Null || o.kind == SqlType::Unknown) continue;
                if (o.kind != t.kind)
                    parser_.fail("ORA-01790: expression must have same datatype as corresponding expression",
                                 q.cores[b].items.size() > i ? q.cores[b].items[i].first : q.cores[b].tok);
                if (t.kind == SqlType::Text) {
                    const bool known = (t.size || t.sizeFromDateFormat) && (o.size || o.sizeFromDateFormat);
                    t.size = known ? std::max(t.size, o.size) : 0;
                    t.sizeFromDateFormat = known && (t.sizeFromDateFormat || o.sizeFromDateFormat);
                }
                if (t.kind == SqlType::Number && (t.precision != o.precision || t.scale != o.scale))
                    t.precision = t.scale = 0;
            }
        }
        if (!q.order.empty()) {
            out.sql += " ORDER BY ";
            for (size_t i = 0; i < q.order.size(); ++i) {
                const OrderItem& o = q.order[i];
                size_t pos = position(*o.e, out.names);
                if (!pos)
                    parser_.fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", o.e->first);
                out.sql += (i ? ", " : "") + std::to_string(pos) + orderSuffix(o);
            }
        }
        return out;
    }

    // Statement-level entry points.
    std::shared_ptr<Translation> select(const Query& q) {
        auto tr = std::make_shared<Translation>();
        Output o = query(q, nullptr);
        tr->kind = Translation::Kind::Query;
        tr->sql = o.sql;
        tr->types = o.types;
        for (size_t i = 0; i < o.names.size(); ++i) tr->columns.push_back(describe(o.names[i], o.types[i]));
        return tr;
    }

    std::string dml(const Stmt& s) {
        const TableDef* t = table(s.target);
        Scope scope;
        Source src = tableSource(*t, s.alias, t->sqlName, s.target);
        scope.sources.push_back(src);
        if (s.k == Stmt::Delete) {
            std::string sql = "DELETE FROM " + t->sqlName;
            if (s.where) sql += " WHERE " + where(*s.where, scope);
            return sql;
        }
        if (s.k == Stmt::Update) {
            std::string sql = "UPDATE " + t->sqlName + " SET ";
            for (size_t i = 0; i < s.cols.size(); ++i) {
                const ColumnDef* c = t->column(s.cols[i].canon());
                if (!c) parser_.fail("ORA-00904: \"" + s.cols[i].canon() + "\": invalid identifier", s.cols[i].tok);
                sql += (i ? ", " : "") + c->sqlName + " = " + convert(expr(*s.values[i], scope), c->type.kind, s.values[i]->first).sql;
            }
            if (s.where) sql += " WHERE " + where(*s.where, scope);
            return sql;
        }
        // INSERT
        std::vector<const ColumnDef*> cols;
        if (s.cols.empty()) {
            for (const auto& c : t->columns) cols.push_back(&c);
        } else {
            for (const auto& n : s.cols) {
                const ColumnDef* c = t->column(n.canon());
                if (!c) parser_.fail("ORA-00904: \"" + n.canon() + "\": invalid identifier", n.tok);
                cols.push_back(c);
            }
        }
        std::string sql = "INSERT INTO " + t->sqlName + " (";
        for (size_t i = 0; i < cols.size(); ++i) sql += (i ? ", " : "") + cols[i]->sqlName;
        sql += ") ";
        Scope empty;
        if (!s.values.empty()) {
            if (s.values.size() != cols.size())
                parser_.fail(s.values.size() > cols.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.tok);
            sql += "VALUES (";
            for (size_t i = 0; i < cols.size(); ++i)
                sql += (i ? ", " : "") + convert(expr(*s.values[i], empty), cols[i]->type.kind, s.values[i]->first).sql;
            return sql + ")";
        }
        Output o = query(*s.q, nullptr);
        if (o.types.size() != cols.size())
            parser_.fail(o.types.size() > cols.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.tok);
        bool wrap = false;
        for (size_t i = 0; i < cols.size(); ++i)
            if (needsConversion(o.types[i].kind, cols[i]->type.kind)) wrap = true;
        if (!wrap) return sql + o.sql;
        std::string outer = "SELECT ";
        for (size_t i = 0; i < cols.size(); ++i) {
            CE c{"s.c" + std::to_string(i + 1), o.types[i]};
            outer += (i ? ", " : "") + convert(c, cols[i]->type.kind, s.tok).sql;
        }
        return sql + outer + " FROM (" + o.sql + ") AS s";
    }

    std::string call(const Stmt& s) {
        std::string name;
        for (const auto& n : s.callName) name += (name.empty() ? "" : ".") + n.canon();
        Scope empty;
        if (name == "TRIVA.SET_NLS_PARAMETERS") {
            if (!s.args.empty()) parser_.fail("PLS-00306: wrong number or types of arguments in call to 'SET_NLS_PARAMETERS'", s.tok);
            return "SELECT ora_set_nls()";
        }
        if (name == "TRIVA.PKG_TRIVA.SET_EMPRESA") {
            if (s.args.size() != 1) parser_.fail("PLS-00306: wrong number or types of arguments in call to 'SET_EMPRESA'", s.tok);
            return "SELECT ora_set_empresa(" + convert(expr(*s.args[0], empty), SqlType::Number, s.args[0]->first).sql + ")";
        }
        parser_.fail("PLS-00201: identifier '" + name + "' must be declared", s.tok);
    }

private:
    static ColumnDesc describe(const std::string& name, const SqlType& t) {
        ColumnDesc d;
        d.name = name;
        switch (t.kind) {
            case SqlType::Number:
                d.source = SourceType::Decimal;
                d.precision = t.precision;
                d.scale = t.scale;
                break;
            case SqlType::Text:
            case SqlType::Null:
                d.source = SourceType::Text;
                d.size = t.size;
                break;
            case SqlType::Date: d.source = SourceType::DateTime; break;
            default: d.source = SourceType::Unknown; break;
        }
        return d;
    }

    static std::string orderSuffix(const OrderItem& o) {
        std::string s = o.desc ? " DESC" : "";
        const int nulls = o.nulls ? o.nulls : (o.desc ? 1 : 2);  // Oracle sorts nulls as the largest value
        return s + (nulls == 1 ? " NULLS FIRST" : " NULLS LAST");
    }

    // 1-based select-list position an ORDER BY item names, 0 when it names none.
    size_t position(const Expr& e, const std::vector<std::string>& names) {
        if (e.k == Expr::Num) {
            const double v = literalValue(e.text);
            if (v != std::floor(v) || v < 1 || v > double(names.size()))
                parser_.fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.first);
            return size_t(v);
        }
        if (e.k == Expr::Ref && e.parts.size() == 1) {
            size_t found = 0;
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == e.parts[0].canon()) {
                    if (found) parser_.fail("ORA-00960: ambiguous column naming in select list", e.first);
                    found = i + 1;
                }
            return found;
        }
        return 0;
    }

    const TableDef* table(const std::vector<Name>& n) {
        const std::string schema = n.size() == 2 ? n[0].canon() : std::string();
        const std::string name = n.back().canon();
        const TableDef* t = cat_.find(schema, name);
        if (!t) parser_.fail("ORA-00942: table or view does not exist", n[0].tok);
        needsRole = true;
        return t;
    }

    Source tableSource(const TableDef& t, const std::optional<Name>& alias, const std::string& qualifier,
                       const std::vector<Name>&) {
        Source s;
        s.isTable = true;
        s.schema = t.schema;
        s.table = t.name;
        s.aliased = alias.has_value();
        s.match = alias ? alias->canon() : t.name;
        s.qualifier = qualifier;
        for (const auto& c : t.columns) s.cols.push_back({c.name, qualifier + "." + c.sqlName, c.type});
        return s;
    }

    // semi: a semi-join's inner side: select only *semi->select, leave out the correlating conjunct.
    struct SemiJoin {
        const Expr* select;
        const Expr* skip;
    };

    Output core(const Core& c, Scope* outer, const std::vector<OrderItem>* order, const SemiJoin* semi = nullptr) {
        if (c.from.size() > kMaxJoinedTables)
            parser_.fail("invalid SQL statement: more than " + std::to_string(kMaxJoinedTables) + " tables joined in one query", c.from[kMaxJoinedTables].tok);
        const bool savedBarred = aggregatesBarred_;
        aggregatesBarred_ = true;
        Scope scope;
        scope.outer = outer;
        std::string from;
        for (size_t i = 0; i < c.from.size(); ++i) {
            const FromItem& f = c.from[i];
            const std::string alias = "t" + std::to_string(++aliasCounter_);
            std::string text;
            if (f.sub) {
                Output o = query(*f.sub, outer);  // no correlation into the FROM list
                Source s;
                s.aliased = f.alias.has_value();
                s.match = f.alias ? f.alias->canon() : std::string();
                s.qualifier = alias;
                for (size_t k = 0; k < o.names.size(); ++k)
                    s.cols.push_back({o.names[k], alias + ".c" + std::to_string(k + 1), o.types[k]});
                scope.sources.push_back(std::move(s));
                text = "(" + o.sql + ") AS " + alias;
            } else if (f.table.size() == 1 && f.table[0].canon() == "DUAL") {
                Source s;
                s.match = f.alias ? f.alias->canon() : "DUAL";
                s.aliased = f.alias.has_value();
                s.qualifier = alias;
                s.cols.push_back({"DUMMY", alias + ".dummy", textType(1)});
                scope.sources.push_back(std::move(s));
                text = "(SELECT 'X' AS dummy) AS " + alias;
            } else {
                const TableDef* t = table(f.table);
                scope.sources.push_back(tableSource(*t, f.alias, alias, f.table));
                text = (t->temporary ? "temp." : "main.") + t->sqlName + " AS " + alias;
            }
            if (i == 0) from = text;
            else if (f.join.empty()) from += ", " + text;
            else {
                from += " " + f.join + " " + text;
                if (f.on) from += " ON " + where(*f.on, scope);
            }
        }

        GroupCtx group;
        group.scope = &scope;
        GroupCtx* savedGroup = group_;
        group_ = &group;
        std::string whereSql, groupSql, havingSql;
        if (c.where) whereSql = where(*c.where, scope, semi ? semi->skip : nullptr);
        for (size_t i = 0; i < c.group.size(); ++i) {
            CE g = expr(*c.group[i], scope);
            group.keys.insert(g.sql);
            groupSql += (i ? ", " : "") + g.sql;
        }
        group.pending.clear();
        group.active = true;
        aggregatesBarred_ = false;

        Output out;
        std::string items;
        auto add = [&](const std::string& name, const CE& ce) {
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
                    if (!it.starQual.empty() && !sourceMatches(s, it.starQual)) continue;
                    any = true;
                    for (const auto& col : s.cols) {
                        if (!group.keys.count(col.sql)) noteColumn(col.sql, scope, it.first);
                        add(col.name, {col.sql, col.type});
                    }
                }
                if (!any) parser_.fail("ORA-00904: invalid identifier", it.first);
                continue;
            }
            CE ce = expr(*it.e, scope);
            std::string name;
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
                std::string term = pos ? std::to_string(pos) : expr(*o.e, scope).sql;
                orderSql += (i ? ", " : "") + term + orderSuffix(o);
            }
        }
        if ((!c.group.empty() || group.sawAggregate) && !group.pending.empty())
            parser_.fail(c.group.empty() ? "ORA-00937: not a single-group group function"
                                         : "ORA-00979: not a GROUP BY expression",
                         group.pending.front().second);
        group_ = savedGroup;
        aggregatesBarred_ = savedBarred;
        if (out.names.size() > kMaxColumns)
            parser_.fail("ORA-01792: maximum number of columns in a table or view is " + std::to_string(kMaxColumns), c.tok);

        out.sql = std::string("SELECT ") + (c.distinct ? "DISTINCT " : "") + items + " FROM " + from;
        if (!whereSql.empty()) out.sql += " WHERE " + whereSql;
        if (!groupSql.empty()) out.sql += " GROUP BY " + groupSql;
        if (!havingSql.empty()) out.sql += " HAVING " + havingSql;
        if (!orderSql.empty()) out.sql += " ORDER BY " + orderSql;
        return out;
    }

    bool sourceMatches(const Source& s, const std::vector<Name>& q) const {
        if (q.size() == 1) return s.match == q[0].canon();
        if (q.size() == 2) return s.isTable && !s.aliased && s.schema == q[0].canon() && s.table == q[1].canon();
        return false;
    }

    // Oracle names an unaliased expression after its text, upper-cased, without blanks.
    std::string expressionName(size_t first, size_t last) const {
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
        return s.substr(0, 30);
    }

    // A WHERE or ON condition: ROWNUM = 0 is the one ROWNUM form accepted.
    std::string where(const Expr& e, Scope& scope, const Expr* skip = nullptr) {
        if (&e == skip) return "1";
        if (isAndChain(e)) {
            std::vector<std::string> terms;
            for (const auto& a : e.args) terms.push_back(where(*a, scope, skip));
            return inRuns(std::move(terms), std::vector<std::string>(e.args.size(), "AND"), false);
        }
        if (e.k == Expr::Binary && e.text == "=") {
            const Expr* a = e.args[0].get();
            const Expr* b = e.args[1].get();
            if (isRownum(*b)) std::swap(a, b);
            if (isRownum(*a) && b->k == Expr::Num && literalValue(b->text) == 0) return "0";
        }
        if (e.k == Expr::Exists) {
            if (auto sql = semiJoin(e, scope)) return *sql;
        }
        return expr(e, scope).sql;
    }

    // A condition "EXISTS (select .. from T c where .. and c.x = outer.y)" of
    // a WHERE clause is the same as "outer.y IN (select c.x from T c where ..)",
    // which lets SQLite drive the outer join from the subquery's rows instead
    // of testing every outer row.
    std::optional<std::string> semiJoin(const Expr& e, Scope& scope) {
        const Query& q = *e.sub;
        if (q.cores.size() != 1 || !q.order.empty()) return std::nullopt;
        const Core& c = q.cores[0];
        if (!c.where || !c.group.empty() || c.having) return std::nullopt;
        for (const auto& f : c.from)
            if (!f.join.empty()) return std::nullopt;
        auto inner = [&](const Expr& x) {
            if (x.k != Expr::Ref || x.parts.size() != 2) return false;
            for (const auto& f : c.from) {
                const std::string match = f.alias ? f.alias->canon() : (f.table.empty() ? std::string() : f.table.back().canon());
                if (match == x.parts[0].canon()) return true;
            }
            return false;
        };
        std::vector<const Expr*> conjuncts;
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
        CE left = expr(*outerSide, scope);
        SemiJoin semi{innerSide, link};
        Output o = core(c, &scope, nullptr, &semi);
        if (left.type.kind != o.types[0].kind) return std::nullopt;
        return "(" + left.sql + " IN (" + o.sql + "))";
    }

    static bool isAndChain(const Expr& e) { return e.k == Expr::Chain && e.ops.front() == "AND"; }

    static bool isRownum(const Expr& e) {
        return e.k == Expr::Ref && e.parts.size() == 1 && !e.parts[0].quoted && upperAscii(e.parts[0].text) == "ROWNUM";
    }

    void noteColumn(const std::string& sql, Scope& scope, size_t tok) {
        if (group_ && group_->active && group_->aggDepth == 0 && group_->scope == &scope)
            group_->pending.emplace_back(sql, tok);
    }

public:
    CE expr(const Expr& e, Scope& scope) {
        Deeper level(*this, e.first);
        const size_t mark = group_ ? group_->pending.size() : 0;
        CE r = exprInner(e, scope);
        if (group_ && group_->active && group_->keys.count(r.sql)) group_->pending.resize(mark);
        return r;
    }

private:
    static bool needsConversion(SqlType::Kind from, SqlType::Kind to) {
        if (to == SqlType::Unknown || to == SqlType::Null || from == SqlType::Null) return false;
        return from != to;
    }

    CE convert(CE c, SqlType::Kind to, size_t tok) {
        const SqlType::Kind from = c.type.kind;
        if (!needsConversion(from, to)) return c;
        switch (to) {
            case SqlType::Number:
                if (from == SqlType::Text) return {"ora_to_number(" + c.sql + ")", numberType()};
                if (from == SqlType::Unknown) return {"ora_as_number(" + c.sql + ")", numberType()};
                break;
            case SqlType::Date:
                if (from == SqlType::Text) return {"ora_to_date(" + c.sql + ")", dateType()};
                if (from == SqlType::Unknown) return {"ora_as_date(" + c.sql + ")", dateType()};
                break;
            case SqlType::Text: return toText(c);
            default: break;
        }
        parser_.fail(std::string("ORA-00932: inconsistent datatypes: expected ") + kindName(to) + " got " + kindName(from), tok);
    }

    CE toText(const CE& c) {
        switch (c.type.kind) {
            case SqlType::Number: return {"ora_num_text(" + c.sql + ")", textType(40)};
            case SqlType::Date: {
                SqlType t = textType(0);
                t.sizeFromDateFormat = true;
                return {"ora_date_text(" + c.sql + ")", t};
            }
            case SqlType::Unknown: return {"ora_any_text(" + c.sql + ")", textType(0)};
            default: return c;
        }
    }

    // Brings the two sides of a comparison to one type, as Oracle's implicit conversion does.
    void unify(CE& a, CE& b, size_t tok) {
        const auto ka = a.type.kind, kb = b.type.kind;
        if (ka == kb || ka == SqlType::Null || kb == SqlType::Null) return;
        if (ka == SqlType::Unknown) {
            if (kb != SqlType::Text) a = convert(a, kb, tok);
            return;
        }
        if (kb == SqlType::Unknown) {
            if (ka != SqlType::Text) b = convert(b, ka, tok);
            return;
        }
        if (ka == SqlType::Text) a = convert(a, kb, tok);
        else if (kb == SqlType::Text) b = convert(b, ka, tok);
        else parser_.fail(std::string("ORA-00932: inconsistent datatypes: expected ") + kindName(ka) + " got " + kindName(kb), tok);
    }

    std::optional<std::string> lastRefName_;  // output name of the column reference just compiled

    // Each kind compiles in a function of its own: the recursion through
    // nested expressions then costs only small stack frames.
    CE exprInner(const Expr& e, Scope& scope) {
        lastRefName_.reset();
        switch (e.k) {
            case Expr::Num: return numberLiteral(e);
            case Expr::Str: return stringLiteral(e);
            case Expr::Null: return {"NULL", SqlType{SqlType::Null}};
            case Expr::Bind: return {"?" + std::to_string(param(e.text)), SqlType{}};
            case Expr::Ref: return ref(e, scope);
            case Expr::Unary: return unaryExpr(e, scope);
            case Expr::Binary: return binary(e, scope);
            case Expr::Chain: return chain(e, scope);
            case Expr::Func: return func(e, scope);
            case Expr::Case: return caseExpr(e, scope);
            case Expr::Exists: return existsExpr(e, scope);
            case Expr::InQuery: return inQuery(e, scope);
            case Expr::InList: return inList(e, scope);
            case Expr::Between: return between(e, scope);
            case Expr::IsNull: return isNull(e, scope);
            case Expr::Like: return like(e, scope);
            case Expr::ScalarSub: return scalarSubquery(e, scope);
        }
        parser_.unsupported(e.first);
    }

    static CE stringLiteral(const Expr& e) {
        if (e.text.empty()) return {"NULL", SqlType{SqlType::Null}};  // Oracle's empty string is null
        return {sqlString(e.text), textType(utf8Length(e.text))};
    }

    CE numberLiteral(const Expr& e) {
        if (!numberInRange(literalValue(e.text))) parser_.fail(kNumericOverflow, e.first);
        std::string n = e.text;
        if (n.front() == '.') n = "0" + n;
        if (n.back() == '.') n += "0";
        return {n, numberType()};
    }

    CE unaryExpr(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        if (e.text == "NOT") return {"(NOT " + a.sql + ")", numberType()};
        a = convert(a, SqlType::Number, e.first);
        return {"(" + e.text + a.sql + ")", numberType()};
    }

    CE existsExpr(const Expr& e, Scope& scope) {
        Output o = query(*e.sub, &scope);
        return {"EXISTS (" + o.sql + ")", numberType()};
    }

    CE inQuery(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        Output o = query(*e.sub, &scope);
        if (o.types.size() != 1) parser_.fail("ORA-00913: too many values", e.first);
        return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + o.sql + "))", numberType()};
    }

    CE inList(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        std::string list;
        for (size_t i = 1; i < e.args.size(); ++i) {
            CE x = expr(*e.args[i], scope);
            CE l = a;
            unify(l, x, e.args[i]->first);
            if (l.sql != a.sql) a = l;
            list += (i > 1 ? ", " : "") + x.sql;
        }
        return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + list + "))", numberType()};
    }

    CE between(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        CE lo = expr(*e.args[1], scope);
        CE hi = expr(*e.args[2], scope);
        CE a2 = a;
        unify(a, lo, e.first);
        unify(a2, hi, e.first);
        return {"(" + a.sql + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql + ")", numberType()};
    }

    CE isNull(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        return {"(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"), numberType()};
    }

    CE like(const Expr& e, Scope& scope) {
        CE a = toText(expr(*e.args[0], scope));
        CE b = toText(expr(*e.args[1], scope));
        std::string sql = "(" + a.sql + (e.negated ? " NOT LIKE " : " LIKE ") + b.sql;
        if (e.args.size() > 2) sql += " ESCAPE " + toText(expr(*e.args[2], scope)).sql;
        return {sql + ")", numberType()};
    }

    CE scalarSubquery(const Expr& e, Scope& scope) {
        Output o = query(*e.sub, &scope);
        if (o.types.size() != 1) parser_.fail("ORA-00913: too many values", e.first);
        return {"(" + o.sql + ")", o.types[0]};
    }

    int param(const std::string& name) {
        for (size_t i = 0; i < params.size(); ++i)
            if (params[i] == name) return int(i) + 1;
        params.push_back(name);
        return int(params.size());
    }

    CE binary(const Expr& e, Scope& scope) {
        CE a = expr(*e.args[0], scope);
        CE b = expr(*e.args[1], scope);
        unify(a, b, e.args[1]->first);
        return {"(" + a.sql + " " + e.text + " " + b.sql + ")", numberType()};
    }

    // A chain is written as flat as it was read: one pair of parentheses
    // around the run, so that its length costs no nesting in SQLite either.
    CE chain(const Expr& e, Scope& scope) {
        const int level = precedence(e.ops.front());
        if (level <= 1) {
            std::vector<std::string> terms;
            for (const auto& a : e.args) terms.push_back(expr(*a, scope).sql);
            std::vector<std::string> ops{e.ops.front()};
            ops.insert(ops.end(), e.ops.begin(), e.ops.end());
            return {inRuns(std::move(terms), std::move(ops), false), numberType()};
        }
        if (level == 3) return product(e, scope);
        CE acc = expr(*e.args[0], scope);
        for (size_t i = 1; i < e.args.size();) {
            if (e.ops[i - 1] == "||") {
                std::vector<CE> parts{acc};
                for (; i < e.args.size() && e.ops[i - 1] == "||"; ++i) parts.push_back(expr(*e.args[i], scope));
                acc = concatenation(parts);
            } else {
                acc = sum(e, i, acc, scope);
            }
        }
        return acc;
    }

    // a || b || ...: calls of at most kMaxCallArguments parts, calls of
    // calls beyond that, so SQLite's limit on arguments is never reached.
    CE concatenation(const std::vector<CE>& parts) {
        std::vector<std::string> texts;
        int size = 0;
        bool known = true;
        for (const CE& part : parts) {
            CE a = toText(part);
            texts.push_back(a.sql);
            if (a.type.kind == SqlType::Null) continue;
            if (!a.type.size) known = false;
            size += a.type.size;
        }
        do {
            std::vector<std::string> calls;
            for (size_t i = 0; i < texts.size(); i += kMaxCallArguments) {
                std::string sql = "ora_cat(";
                for (size_t k = i; k < std::min(texts.size(), i + kMaxCallArguments); ++k) sql += (k > i ? ", " : "") + texts[k];
                calls.push_back(sql + ")");
            }
            texts = std::move(calls);
        } while (texts.size() > 1);
        return {texts.front(), textType(known ? size : 0)};
    }

    // The run of + and - from args[i], after acc: numbers, or a date and days.
    CE sum(const Expr& e, size_t& i, CE acc, Scope& scope) {
        if (acc.type.kind != SqlType::Date) acc = convert(acc, SqlType::Number, e.args[i - 1]->first);
        std::vector<std::string> terms{acc.sql}, ops{"+"};
        SqlType type = acc.type;
        for (; i < e.args.size() && e.ops[i - 1] != "||"; ++i) {
            const std::string& op = e.ops[i - 1];
            CE b = expr(*e.args[i], scope);
            const size_t at = e.args[i]->first;
            if (type.kind == SqlType::Date && b.type.kind == SqlType::Date && op == "-") {
                type = numberType();
            } else if (type.kind == SqlType::Date) {
                b = convert(b, SqlType::Number, at);
            } else if (b.type.kind == SqlType::Date && op == "+") {
                type = dateType();
            } else if (b.type.kind == SqlType::Date) {
                parser_.fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE", at);
            } else {
                b = convert(b, SqlType::Number, at);
                type = numberType();
            }
            terms.push_back(b.sql);
            ops.push_back(op);
        }
        return {inRuns(std::move(terms), std::move(ops), true), type};
    }

    // "(t0 op1 t1 op2 t2 ...)", ops[i] before terms[i]. SQLite's expressions
    // nest once per operator and stop at a depth of 1,000, so a long chain
    // is written as parenthesised runs of kRun terms, runs of runs beyond
    // that. OR and AND regroup freely; in a sum a run after a minus has its
    // signs turned (a - b + c is a - (b - c)), so only rounding can differ.
    static std::string inRuns(std::vector<std::string> terms, std::vector<std::string> ops, bool signs) {
        static constexpr size_t kRun = 100;
        while (terms.size() > kRun) {
            std::vector<std::string> runs, leads;
            for (size_t i = 0; i < terms.size(); i += kRun) {
                const std::string& lead = ops[i];
                std::string run = "(" + terms[i];
                for (size_t k = i + 1; k < std::min(terms.size(), i + kRun); ++k) {
                    const bool turn = signs && lead == "-";
                    run += " " + (turn ? std::string(ops[k] == "-" ? "+" : "-") : ops[k]) + " " + terms[k];
                }
                runs.push_back(run + ")");
                leads.push_back(lead);
            }
            terms = std::move(runs);
            ops = std::move(leads);
        }
        std::string sql = "(" + terms.front();
        for (size_t i = 1; i < terms.size(); ++i) sql += " " + ops[i] + " " + terms[i];
        return sql + ")";
    }

    // a * b / c ...: Oracle's division is ora_div (null over zero is null,
    // a number over zero an error). Each ora_div takes all that precedes it,
    // so all of them open at the front and the text grows linearly.
    CE product(const Expr& e, Scope& scope) {
        std::string sql = "(";
        for (const auto& op : e.ops)
            if (op == "/") sql += "ora_div(";
        for (size_t i = 0; i < e.args.size(); ++i) {
            CE x = expr(*e.args[i], scope);
            if (x.type.kind == SqlType::Date)
                parser_.fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE", e.args[i]->first);
            x = convert(x, SqlType::Number, e.args[i]->first);
            if (i == 0) sql += x.sql;
            else if (e.ops[i - 1] == "/") sql += ", " + x.sql + ")";
            else sql += " * " + x.sql;
        }
        return {sql + ")", numberType()};
    }

    CE caseExpr(const Expr& e, Scope& scope) {
        std::string sql = "CASE";
        size_t i = 0;
        std::optional<CE> operand;
        if (e.hasOperand) operand = expr(*e.args[i++], scope);
        const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
        SqlType type{SqlType::Null};
        std::vector<CE> results;
        std::vector<std::string> conds;
        for (; i < pairsEnd; i += 2) {
            CE w = expr(*e.args[i], scope);
            if (operand) {
                CE o = *operand;
                unify(o, w, e.args[i]->first);
                conds.push_back(o.sql + " = " + w.sql);
            } else {
                conds.push_back(w.sql);
            }
            results.push_back(expr(*e.args[i + 1], scope));
        }
        if (e.hasElse) results.push_back(expr(*e.args.back(), scope));
        for (const auto& r : results)
            if (type.kind == SqlType::Null && r.type.kind != SqlType::Null) type = r.type;
        for (size_t k = 0; k < conds.size(); ++k)
            sql += " WHEN " + conds[k] + " THEN " + convert(results[k], type.kind, e.first).sql;
        if (e.hasElse) sql += " ELSE " + convert(results.back(), type.kind, e.first).sql;
        if (type.kind == SqlType::Text) {
            int size = 0;
            for (const auto& r : results) {
                if (r.type.kind == SqlType::Null) continue;
                if (!r.type.size) { size = 0; break; }
                size = std::max(size, r.type.size);
            }
            type.size = size;
        }
        return {sql + " END", type};
    }

    CE ref(const Expr& e, Scope& scope) {
        const auto& p = e.parts;
        if (p.size() == 1 && !p[0].quoted) {
            const std::string w = upperAscii(p[0].text);
            if (w == "USER") return {"ora_user()", textType(30)};
            if (w == "SYSDATE") return {"ora_sysdate()", dateType()};
            if (w == "ROWNUM") parser_.fail("unsupported construct 'ROWNUM' (only ROWNUM = 0 in a WHERE clause is supported)", e.first);
        }
        for (Scope* s = &scope; s; s = s->outer) {
            const Col* found = nullptr;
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
                if (!found && (p.size() >= 2 || soleTable) && src.isTable && colName == "ROWID") {
                    rowidHolder_ = Col{"ROWID", "CAST(" + src.qualifier + ".rowid AS TEXT)", textType(18)};
                    found = &rowidHolder_;
                }
            }
            if (found) {
                noteColumn(found->sql, *s, e.first);  // outer-query columns are not this query's grouping
                CE r{found->sql, found->type};
                lastRefName_ = found->name;
                return r;
            }
            if (sourceSeen)
                parser_.fail("ORA-00904: \"" + p[0].canon() + "\".\"" + colName + "\": invalid identifier", e.first);
        }
        // A function called without parentheses.
        if (auto f = serverFunction(e, scope)) return *f;
        std::string shown;
        for (const auto& n : p) shown += (shown.empty() ? "\"" : ".\"") + n.canon() + "\"";
        parser_.fail("ORA-00904: " + shown + ": invalid identifier", e.first);
    }
    Col rowidHolder_;

    std::string fullName(const std::vector<Name>& parts) const {
        std::string s;
        for (const auto& n : parts) s += (s.empty() ? "" : ".") + n.canon();
        return s;
    }

    void arity(const Expr& e, size_t lo, size_t hi) {
        if (e.args.size() < lo || e.args.size() > hi || (e.star && fullName(e.parts) != "COUNT"))
            parser_.fail("ORA-00909: invalid number of arguments", e.first);
    }

    std::optional<CE> serverFunction(const Expr& e, Scope& scope) {
        const std::string n = fullName(e.parts);
        if (n == "TRIVA.PKG_TRIVA.GET_EMPRESA") {
            arity(e, 0, 0);
            return CE{"ora_get_empresa()", numberType()};
        }
        if (n == "TRIVA.PERMISSAO_EMPRESA") {
            arity(e, 1, 1);
            return CE{"ora_permissao_empresa(" + convert(expr(*e.args[0], scope), SqlType::Number, e.first).sql + ")", numberType()};
        }
        if (n == "TRIVA_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE") {
            arity(e, 3, 3);
            return CE{"ora_cod_rastreabilidade(" + convert(expr(*e.args[0], scope), SqlType::Number, e.first).sql + ", " +
                          convert(expr(*e.args[1], scope), SqlType::Number, e.first).sql + ", " +
                          convert(expr(*e.args[2], scope), SqlType::Date, e.first).sql + ")",
                      textType(4000)};
        }
        return std::nullopt;
    }

    // Runs check, a trial of a literal format, and puts the format's place on its refusal.
    template <class Check>
    void atFormat(const Expr& e, Check check) {
        try {
            check();
        } catch (const DatabaseError& err) {
            parser_.fail(err.what(), e.args[1]->first);
        }
    }

    static const std::set<std::string>& aggregates() {
        static const std::set<std::string> names = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
        return names;
    }
    static const std::set<std::string>& ranking() {
        static const std::set<std::string> names = {"ROW_NUMBER", "RANK", "DENSE_RANK"};
        return names;
    }

    // The dispatch only: the frames on the way down to the arguments stay small.
    CE func(const Expr& e, Scope& scope) {
        if (auto f = serverFunction(e, scope)) {
            if (e.window) parser_.unsupported(e.first);
            return *f;
        }
        const std::string n = fullName(e.parts);
        if (aggregates().count(n) || ranking().count(n)) return groupFunction(e, n, scope);
        if (e.window || e.star || e.distinct) parser_.unsupported(e.first);
        return builtin(e, n, arguments(e, scope));
    }

    std::vector<CE> arguments(const Expr& e, Scope& scope) {
        std::vector<CE> a;
        for (const auto& x : e.args) a.push_back(expr(*x, scope));
        return a;
    }

    CE groupFunction(const Expr& e, const std::string& n, Scope& scope) {
        const auto& ranking = this->ranking();
        {
            if (ranking.count(n) && (!e.window || !e.args.empty()))
                parser_.fail("ORA-30484: missing window specification for this function", e.first);
            if (e.window && aggregatesBarred_) parser_.fail("ORA-30483: window functions are not allowed here", e.first);
            if (!e.window && (aggregatesBarred_ || !group_)) parser_.fail("ORA-00934: group function is not allowed here", e.first);
            if (!e.window && group_->aggDepth > 0) parser_.fail("unsupported construct: a group function inside a group function", e.first);
            CE r;
            if (!ranking.count(n)) {
                arity(e, e.star ? 0 : 1, e.star ? 0 : 1);
                if (group_) {
                    group_->sawAggregate = group_->sawAggregate || !e.window;
                    if (!e.window) ++group_->aggDepth;
                }
                CE a = e.star ? CE{"*", numberType()} : expr(*e.args[0], scope);
                if (group_ && !e.window) --group_->aggDepth;
                if (n == "SUM" || n == "AVG") a = convert(a, SqlType::Number, e.first);
                const std::string fn = lowerAscii(n);
                r.sql = fn + "(" + (e.distinct ? "DISTINCT " : "") + a.sql + ")";
                r.type = (n == "MIN" || n == "MAX") ? a.type : numberType();
                if (n == "MIN" || n == "MAX") r.type.precision = a.type.precision;
            } else {
                r.sql = lowerAscii(n) + "()";
                r.type = numberType();
            }
            if (e.window) {
                std::string over;
                for (size_t i = 0; i < e.partition.size(); ++i)
                    over += (i ? ", " : "PARTITION BY ") + expr(*e.partition[i], scope).sql;
                for (size_t i = 0; i < e.order.size(); ++i)
                    over += (i ? ", " : (over.empty() ? "ORDER BY " : " ORDER BY ")) + expr(*e.order[i].e, scope).sql + orderSuffix(e.order[i]);
                r.sql += " OVER (" + over + ")";
            }
            return r;
        }
        parser_.unsupported(e.first);
    }

    // Functions of already compiled arguments.
    CE builtin(const Expr& e, const std::string& n, std::vector<CE> a) {
        auto arg = [&](size_t i, SqlType::Kind k) { return convert(a[i], k, e.args[i]->first).sql; };
        if (n == "NVL") {
            arity(e, 2, 2);
            SqlType t = a[0].type.kind == SqlType::Null ? a[1].type : a[0].type;
            return {"coalesce(" + a[0].sql + ", " + convert(a[1], t.kind, e.first).sql + ")", t};
        }
        if (n == "COALESCE") {
            if (a.empty()) arity(e, 1, 1);
            if (a.size() > kMaxCallArguments) parser_.fail("ORA-00939: too many arguments for function", e.args[kMaxCallArguments]->first);
            SqlType t{SqlType::Null};
            for (const auto& x : a)
                if (t.kind == SqlType::Null) t = x.type;
            std::string sql = "coalesce(";
            for (size_t i = 0; i < a.size(); ++i) sql += (i ? ", " : "") + convert(a[i], t.kind, e.first).sql;
            return {sql + (a.size() == 1 ? ", NULL)" : ")"), t};
        }
        if (n == "DECODE") {
            if (a.size() < 3) arity(e, 3, 3);
            // Compared in the type of the first search value; two nulls are equal.
            CE subject = a[0];
            const SqlType::Kind searchKind = a[1].type.kind;
            if (searchKind != SqlType::Null && searchKind != SqlType::Unknown && subject.type.kind != searchKind)
                subject = convert(subject, searchKind, e.first);
            std::vector<size_t> results;
            for (size_t i = 2; i < a.size(); i += 2) results.push_back(i);
            if (a.size() % 2 == 0) results.push_back(a.size() - 1);  // the default
            SqlType t{SqlType::Null};
            for (size_t r : results)
                if (t.kind == SqlType::Null) t = a[r].type;
            std::string sql = "CASE";
            size_t i = 1;
            for (; i + 1 < a.size(); i += 2) {
                CE s = convert(a[i], subject.type.kind, e.args[i]->first);
                sql += " WHEN " + subject.sql + " IS " + s.sql + " THEN " + convert(a[i + 1], t.kind, e.first).sql;
            }
            if (i < a.size()) sql += " ELSE " + convert(a[i], t.kind, e.first).sql;
            if (t.kind == SqlType::Text) {
                int size = 0;
                for (size_t r : results) {
                    if (a[r].type.kind == SqlType::Null) continue;
                    if (!a[r].type.size) {
                        size = 0;
                        break;
                    }
                    size = std::max(size, a[r].type.size);
                }
                t.size = size;
            }
            return {sql + " END", t};
        }
        if (n == "TO_CHAR") {
            arity(e, 1, 2);
            if (a.size() == 1) return toText(a[0]);
            const bool literalFormat = e.args[1]->k == Expr::Str;
            switch (a[0].type.kind) {
                case SqlType::Date:
                    if (literalFormat) atFormat(e, [&] { formatDate(0, e.args[1]->text); });
                    return {"ora_date_fmt(" + a[0].sql + ", " + arg(1, SqlType::Text) + ")",
                            textType(literalFormat ? utf8Length(e.args[1]->text) : 0)};
                case SqlType::Text:
                    a[0] = convert(a[0], SqlType::Number, e.first);
                    [[fallthrough]];
                case SqlType::Number:
                case SqlType::Null:
                    if (literalFormat) atFormat(e, [&] { formatNumber(0, e.args[1]->text, ',', '.'); });  // refuses a bad format now
                    return {"ora_num_fmt(" + a[0].sql + ", " + arg(1, SqlType::Text) + ")",
                            textType(literalFormat ? formattedNumberWidth(e.args[1]->text) : 0)};
                default:
                    return {"ora_any_fmt(" + a[0].sql + ", " + arg(1, SqlType::Text) + ")", textType(0)};
            }
        }
        if (n == "TO_NUMBER") {
            arity(e, 1, 1);
            return {a[0].type.kind == SqlType::Number ? a[0].sql : "ora_to_number(" + a[0].sql + ")", numberType()};
        }
        if (n == "TO_DATE") {
            arity(e, 1, 2);
            if (a.size() == 1) return {"ora_to_date(" + arg(0, SqlType::Text) + ")", dateType()};
            return {"ora_to_date(" + arg(0, SqlType::Text) + ", " + arg(1, SqlType::Text) + ")", dateType()};
        }
        if (n == "UPPER" || n == "LOWER") {
            arity(e, 1, 1);
            CE x = toText(a[0]);
            return {(n == "UPPER" ? "ora_upper(" : "ora_lower(") + x.sql + ")", x.type.kind == SqlType::Null ? x.type : textType(x.type.size)};
        }
        if (n == "CHR") {
            arity(e, 1, 1);
            return {"ora_chr(" + arg(0, SqlType::Number) + ")", textType(1)};
        }
        if (n == "SUBSTR") {
            arity(e, 2, 3);
            CE x = toText(a[0]);
            std::string sql = "ora_substr(" + x.sql + ", " + arg(1, SqlType::Number);
            if (a.size() == 3) sql += ", " + arg(2, SqlType::Number);
            return {sql + ")", textType(x.type.size)};
        }
        if (n == "LENGTH") {
            arity(e, 1, 1);
            return {"length(" + toText(a[0]).sql + ")", numberType()};
        }
        if (n == "TRIM" || n == "LTRIM" || n == "RTRIM") {
            arity(e, 1, 1);
            CE x = toText(a[0]);
            return {"nullif(" + lowerAscii(n) + "(" + x.sql + ", ' '), '')", textType(x.type.size)};
        }
        if (n == "ABS") {
            arity(e, 1, 1);
            return {"abs(" + arg(0, SqlType::Number) + ")", numberType()};
        }
        if (n == "ROUND" || n == "TRUNC") {
            arity(e, 1, 2);
            if (a[0].type.kind == SqlType::Date) {
                if (n == "ROUND" || a.size() == 2) parser_.unsupported(e.first);
                return {"ora_trunc_date(" + a[0].sql + ")", dateType()};
            }
            return {"ora_" + lowerAscii(n) + "(" + arg(0, SqlType::Number) + ", " + (a.size() == 2 ? arg(1, SqlType::Number) : "0") + ")",
                    numberType()};
        }
        parser_.fail("unsupported construct: function '" + n + "'", e.first);
    }

    // A backstop to the parser's limit: a tree node per precedence level can
    // sit between two of the levels the parser counts.
    static constexpr int kMaxDepth = kMaxNesting * 8;
    class Deeper {
    public:
        Deeper(Compiler& c, size_t tok) : c_(c) {
            if (++c_.depth_ > kMaxDepth) {
                --c_.depth_;
                c_.parser_.fail(nestingTooDeep(), tok);
            }
        }
        ~Deeper() { --c_.depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        Compiler& c_;
    };
    int depth_ = 0;
    // SQLite's own limits, refused here where the place is known.
    static constexpr size_t kMaxCompoundQueries = 500;
    static constexpr size_t kMaxJoinedTables = 64;
    static constexpr size_t kMaxColumns = 1000;
    static constexpr size_t kMaxCallArguments = 100;
    // Group functions are barred from FROM, WHERE and GROUP BY of the query being compiled.
    bool aggregatesBarred_ = false;

    const Catalog& cat_;
    const Parser& parser_;
    const std::vector<Token>& t_;
    GroupCtx* group_ = nullptr;
    int aliasCounter_ = 0;
};

}  // namespace

bool parseSetRole(std::string_view sql, std::string& role, std::string& password) {
    // Read by words rather than tokens: a password may hold any character.
    // Never quote the statement in an error: it holds a password.
    size_t i = 0;
    auto nextWord = [&]() {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        const size_t start = i;
        while (i < sql.size() && !std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        return sql.substr(start, i - start);
    };
    if (upperAscii(nextWord()) != "SET" || upperAscii(nextWord()) != "ROLE") return false;
    const std::string_view roleWord = nextWord();
    if (roleWord.empty() || upperAscii(nextWord()) != "IDENTIFIED" || upperAscii(nextWord()) != "BY")
        throw DatabaseError("ORA-00900: invalid SET ROLE statement");
    std::string_view rest = sql.substr(i);
    auto trim = [](std::string_view& v) {
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
    };
    trim(rest);
    if (!rest.empty() && rest.back() == ';') {
        rest.remove_suffix(1);
        trim(rest);
    }
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') {
        password = std::string(rest.substr(1, rest.size() - 2));
    } else {
        for (char c : rest)
            if (std::isspace(static_cast<unsigned char>(c)) || c == '"')
                throw DatabaseError("ORA-00933: SQL command not properly ended (SET ROLE)");
        password = std::string(rest);
    }
    if (password.empty()) throw DatabaseError("ORA-00988: missing or invalid password(s)");
    role = roleWord.size() >= 2 && roleWord.front() == '"' && roleWord.back() == '"'
               ? std::string(roleWord.substr(1, roleWord.size() - 2))
               : upperAscii(roleWord);
    return true;
}

std::shared_ptr<const Translation> translate(std::string_view sql, const Catalog& catalog) {
    const auto toks = tokenize(sql);
    Parser parser(toks);
    if (toks.front().kind == TokenKind::End) throw DatabaseError("ORA-00900: empty statement");
    const bool block = toks.front().kind == TokenKind::Word && upperAscii(toks.front().text) == "BEGIN";
    std::vector<Stmt> stmts = parser.program();
    auto compileOne = [&](const Stmt& s) -> std::shared_ptr<Translation> {
        Compiler c(catalog, parser);
        std::shared_ptr<Translation> tr;
        switch (s.k) {
            case Stmt::Select: tr = c.select(*s.q); break;
            case Stmt::Commit:
                tr = std::make_shared<Translation>();
                tr->kind = Translation::Kind::Commit;
                return tr;
            case Stmt::Nothing:
                tr = std::make_shared<Translation>();
                tr->kind = Translation::Kind::Commit;  // nothing to run
                return tr;
            case Stmt::Call:
                tr = std::make_shared<Translation>();
                tr->sql = c.call(s);
                break;
            default:
                tr = std::make_shared<Translation>();
                tr->sql = c.dml(s);
                break;
        }
        tr->params = c.params;
        tr->needsRole = c.needsRole;
        tr->deepest = where(parser.deepestToken());
        return tr;
    };
    if (!block) return compileOne(stmts.front());
    auto tr = std::make_shared<Translation>();
    tr->kind = Translation::Kind::Block;
    for (const auto& s : stmts) {
        auto step = compileOne(s);
        tr->needsRole = tr->needsRole || step->needsRole;
        tr->steps.push_back(step);
    }
    return tr;
}

}  // namespace server::embedded
