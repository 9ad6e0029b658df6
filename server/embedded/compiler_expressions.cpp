// Expressions: operators, conditions, CASE, subqueries and functions.

#include "compiler.h"

#include <algorithm>
#include <cmath>

namespace server::embedded::compiler {

// Entry point for every nested expression: it counts the depth, then compiles through exprInner().
// In a grouped query, text equal to a GROUP BY key drops the ungrouped columns recorded since
// mark: with GROUP BY a + b, selecting a + b may record a and b on the way down, but the whole
// matches the key and both are taken off again. Entries from before mark belong to other
// expressions and stay.
TypedSql Compiler::expr(const Expr& e, NameScope& scope) {
    Deeper level(*this, e.first);
    const size_t mark = group_ ? group_->pending.size() : 0;
    TypedSql r = exprInner(e, scope);
    if (group_ && group_->active && group_->keys.count(r.sql)) group_->pending.resize(mark);
    return r;
}

TypedSql Compiler::exprInner(const Expr& e, NameScope& scope) {
    // Cleared on each entry, so a literal compiled after a column does not keep that column's
    // name.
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

TypedSql Compiler::stringLiteral(const Expr& e) {
    if (e.text.empty()) return {"NULL", SqlType{SqlType::Null}};  // Oracle's empty string is null
    // The size counts characters, not bytes; concatenation() and caseExpr() work out the sizes of
    // their results from it.
    return {sqlString(e.text), textType(utf8Length(e.text))};
}

// The double serves only for the range check. The literal goes out as its own text, so no digits
// are lost in a conversion, with a zero added where the point has no digit beside it: .5 becomes
// 0.5 and 5. becomes 5.0.
TypedSql Compiler::numberLiteral(const Expr& e) {
    if (!numberInRange(literalValue(e.text))) parser_.fail(kNumericOverflow, e.first);
    std::string n = e.text;
    if (n.front() == '.') n = "0" + n;
    if (n.back() == '.') n += "0";
    return {n, numberType()};
}

TypedSql Compiler::unaryExpr(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    if (e.text == "NOT") return {"(NOT " + a.sql + ")", numberType()};
    a = convert(a, SqlType::Number, e.first);
    // Negating an exact decimal as 0 minus the value keeps it exact, and the kept type lets
    // operators further out stay exact too.
    if (a.type.exactDecimal && e.text == "-") return {"ora_sub(0, " + a.sql + ")", a.type};
    // The parentheses are needed: a minus applied to a minus gives (-(-5)), where two adjacent
    // signs would start an SQL comment.
    return {"(" + e.text + a.sql + ")", numberType()};
}

TypedSql Compiler::existsExpr(const Expr& e, NameScope& scope) {
    // Passing this scope as the outer one lets the subquery refer to columns of the enclosing
    // query. How many columns it selects does not matter to EXISTS, so the count is not checked.
    CompiledQuery o = query(*e.sub, &scope);
    return {"EXISTS (" + o.sql + ")", numberType()};
}

TypedSql Compiler::inQuery(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    CompiledQuery o = query(*e.sub, &scope);
    // The column count is known only once the subquery has been compiled, so this check has to
    // follow query().
    if (o.types.size() != 1) parser_.fail("ORA-00913: too many values", e.first);
    return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + o.sql + "))", numberType()};
}

TypedSql Compiler::inList(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    std::string list;
    for (size_t i = 1; i < e.args.size(); ++i) {
        TypedSql x = expr(*e.args[i], scope);
        // Each item is unified with a copy of the left side. Only when that changes the copy's
        // text does it replace a, so a conversion one item calls for is in place when the next
        // item is unified.
        TypedSql l = a;
        unify(l, x, e.args[i]->first);
        if (l.sql != a.sql) a = l;
        list += (i > 1 ? ", " : "") + x.sql;
    }
    return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + list + "))", numberType()};
}

TypedSql Compiler::between(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    TypedSql lo = expr(*e.args[1], scope);
    TypedSql hi = expr(*e.args[2], scope);
    TypedSql a2 = a;
    unify(a, lo, e.first);
    unify(a2, hi, e.first);
    return {"(" + a.sql + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " + hi.sql + ")", numberType()};
}

TypedSql Compiler::isNull(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    return {"(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"), numberType()};
}

TypedSql Compiler::like(const Expr& e, NameScope& scope) {
    // Both operands become text first, so a number or a date is matched by its text form. The
    // optional third argument is the escape character.
    TypedSql a = toText(expr(*e.args[0], scope));
    TypedSql b = toText(expr(*e.args[1], scope));
    std::string sql = "(" + a.sql + (e.negated ? " NOT LIKE " : " LIKE ") + b.sql;
    if (e.args.size() > 2) sql += " ESCAPE " + toText(expr(*e.args[2], scope)).sql;
    return {sql + ")", numberType()};
}

TypedSql Compiler::scalarSubquery(const Expr& e, NameScope& scope) {
    CompiledQuery o = query(*e.sub, &scope);
    if (o.types.size() != 1) parser_.fail("ORA-00913: too many values", e.first);
    // The subquery stands for a single value, so the expression takes the type of its one column
    // and converts like any other operand.
    return {"(" + o.sql + ")", o.types[0]};
}

TypedSql Compiler::binary(const Expr& e, NameScope& scope) {
    TypedSql a = expr(*e.args[0], scope);
    TypedSql b = expr(*e.args[1], scope);
    unify(a, b, e.args[1]->first);
    // A comparison has the number type because SQLite's truth values are the numbers 0 and 1.
    return {"(" + a.sql + " " + e.text + " " + b.sql + ")", numberType()};
}

TypedSql Compiler::chain(const Expr& e, NameScope& scope) {
    // All operators of a chain share one precedence level, so the first decides for the whole: AND
    // or OR up to 1, products at 3, and otherwise a mix of +, - and ||.
    const int level = precedence(e.ops.front());
    if (level <= 1) {
        std::vector<std::string> terms;
        for (const auto& a : e.args) terms.push_back(expr(*a, scope).sql);
        // inRuns() expects an operator before every term, so the first is doubled: a AND b AND c
        // has three terms and gets three ANDs. The leading one is never written.
        std::vector<std::string> ops{e.ops.front()};
        ops.insert(ops.end(), e.ops.begin(), e.ops.end());
        return {inRuns(std::move(terms), std::move(ops), false), numberType()};
    }
    if (level == 3) return product(e, scope);
    TypedSql acc = expr(*e.args[0], scope);
    // The loop has no step of its own: each branch consumes at least one operand and moves i past
    // its run. For a || b || c + 1 the first pass makes ora_cat(a, b, c) and leaves i at 3, and
    // the second hands that text to sum() as the left operand of + 1.
    for (size_t i = 1; i < e.args.size();) {
        if (e.ops[i - 1] == "||") {
            std::vector<TypedSql> parts{acc};
            for (; i < e.args.size() && e.ops[i - 1] == "||"; ++i) parts.push_back(expr(*e.args[i], scope));
            acc = concatenation(parts);
        } else {
            acc = sum(e, i, acc, scope);
        }
    }
    return acc;
}

TypedSql Compiler::concatenation(const std::vector<TypedSql>& parts) {
    std::vector<std::string> texts;
    int size = 0;
    bool known = true;
    for (const TypedSql& part : parts) {
        TypedSql a = toText(part);
        texts.push_back(a.sql);
        if (a.type.kind == SqlType::Null) continue;
        // Size 0 means unknown, and a single part of unknown size makes the total unknown. Null
        // parts add nothing and leave it known.
        if (!a.type.size) known = false;
        size += a.type.size;
    }
    // Each round packs the texts into calls of up to kMaxCallArguments: 250 parts become three
    // calls of 100, 100 and 50, and the next round joins those in one. The body runs at least
    // once, so even a single part is wrapped in ora_cat.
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

// Follows the type from left to right: a date minus a date is a number, a date with a number stays
// a date, a number plus a date is a date, and a number minus a date is refused. So d1 - d2 + 1 is
// a number and 1 + d1 a date. The run ends before the next ||, where i is left for chain() to go
// on.
TypedSql Compiler::sum(const Expr& e, size_t& i, TypedSql acc, NameScope& scope) {
    if (acc.type.kind != SqlType::Date) acc = convert(acc, SqlType::Number, e.args[i - 1]->first);
    std::vector<std::string> terms{acc.sql}, ops{"+"};
    SqlType type = acc.type;
    for (; i < e.args.size() && e.ops[i - 1] != "||"; ++i) {
        const std::string& op = e.ops[i - 1];
        TypedSql b = expr(*e.args[i], scope);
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
            // One exact operand makes the running type exact, and if the final type is exact, the
            // whole run, earlier terms included, is written by exactChain(). A later date resets
            // the type and with it the flag.
            const bool exact = type.exactDecimal || b.type.exactDecimal;
            type = numberType();
            type.exactDecimal = exact;
        }
        terms.push_back(b.sql);
        ops.push_back(op);
    }
    if (type.exactDecimal) return {exactChain(terms, ops), type};
    return {inRuns(std::move(terms), std::move(ops), true), type};
}

// Nests to the left so the order of evaluation is kept: a - b + c becomes ora_add(ora_sub(a, b),
// c). ops[0] is a placeholder that is never read.
std::string Compiler::exactChain(const std::vector<std::string>& terms, const std::vector<std::string>& ops) {
    std::string sql = terms.front();
    for (size_t i = 1; i < terms.size(); ++i)
        sql = std::string(ops[i] == "-" ? "ora_sub(" : ops[i] == "*" ? "ora_mul(" : "ora_add(") + sql + ", " + terms[i] + ")";
    return sql;
}

std::string Compiler::inRuns(std::vector<std::string> terms, std::vector<std::string> ops, bool signs) {
    static constexpr size_t kRun = 100;
    while (terms.size() > kRun) {
        std::vector<std::string> runs, leads;
        for (size_t i = 0; i < terms.size(); i += kRun) {
            // The operator before a run's first term moves in front of the run's parenthesis. In a
            // sum, if that is a minus, it applies to the whole run, so the signs inside are
            // turned: - x + y - z becomes - (x - y + z).
            const std::string& lead = ops[i];
            std::string run = "(" + terms[i];
            for (size_t k = i + 1; k < std::min(terms.size(), i + kRun); ++k) {
                const bool turn = signs && lead == "-";
                run += " " + (turn ? std::string(ops[k] == "-" ? "+" : "-") : ops[k]) + " " + terms[k];
            }
            runs.push_back(run + ")");
            leads.push_back(lead);
        }
        // The runs are the next round's terms, each still paired with its leading operator. With
        // 250 terms one round leaves three, which are then written in a single pair of
        // parentheses.
        terms = std::move(runs);
        ops = std::move(leads);
    }
    std::string sql = "(" + terms.front();
    for (size_t i = 1; i < terms.size(); ++i) sql += " " + ops[i] + " " + terms[i];
    return sql + ")";
}

TypedSql Compiler::product(const Expr& e, NameScope& scope) {
    std::vector<std::string> factors;
    bool exact = false, divides = false;
    for (size_t i = 0; i < e.args.size(); ++i) {
        TypedSql x = expr(*e.args[i], scope);
        // Dates are refused before the conversion to a number, so a product reports a date operand
        // at its own place.
        if (x.type.kind == SqlType::Date)
            parser_.fail("ORA-00932: inconsistent datatypes: expected NUMBER got DATE", e.args[i]->first);
        x = convert(x, SqlType::Number, e.args[i]->first);
        exact = exact || x.type.exactDecimal;
        divides = divides || (i && e.ops[i - 1] == "/");
        factors.push_back(x.sql);
    }
    // A sum multiplied stays exact; a quotient is the server's rounded one either way.
    if (exact && !divides) {
        SqlType t = numberType();
        t.exactDecimal = true;
        return {exactChain(factors, std::vector<std::string>(factors.size(), "*")), t};
    }
    // As many ora_div( as there are divisions open first, and each divisor closes one. So a / b *
    // c / d becomes (ora_div(ora_div(a, b) * c, d)), which keeps the order from left to right.
    std::string sql = "(";
    for (const auto& op : e.ops)
        if (op == "/") sql += "ora_div(";
    for (size_t i = 0; i < factors.size(); ++i) {
        if (i == 0) sql += factors[i];
        else if (e.ops[i - 1] == "/") sql += ", " + factors[i] + ")";
        else sql += " * " + factors[i];
    }
    return {sql + ")", numberType()};
}

TypedSql Compiler::caseExpr(const Expr& e, NameScope& scope) {
    std::string sql = "CASE";
    size_t i = 0;
    std::optional<TypedSql> operand;
    if (e.hasOperand) operand = expr(*e.args[i++], scope);
    const size_t pairsEnd = e.args.size() - (e.hasElse ? 1 : 0);
    SqlType type{SqlType::Null};
    std::vector<TypedSql> results;
    std::vector<std::string> conds;
    for (; i < pairsEnd; i += 2) {
        TypedSql w = expr(*e.args[i], scope);
        if (operand) {
            // Each WHEN value is unified with a fresh copy of the operand, since values of
            // different types may convert it differently. For that reason the simple form is
            // written as separate conditions, with the operand repeated in each.
            TypedSql o = *operand;
            unify(o, w, e.args[i]->first);
            conds.push_back(o.sql + " = " + w.sql);
        } else {
            conds.push_back(w.sql);
        }
        results.push_back(expr(*e.args[i + 1], scope));
    }
    if (e.hasElse) results.push_back(expr(*e.args.back(), scope));
    // The first result that is not null sets the type, and the others are converted to it. If all
    // are null the type stays Null.
    for (const auto& r : results)
        if (type.kind == SqlType::Null && r.type.kind != SqlType::Null) type = r.type;
    for (size_t k = 0; k < conds.size(); ++k) sql += " WHEN " + conds[k] + " THEN " + convert(results[k], type.kind, e.first).sql;
    if (e.hasElse) sql += " ELSE " + convert(results.back(), type.kind, e.first).sql;
    if (type.kind == SqlType::Text) {
        int size = 0;
        for (const auto& r : results) {
            // The size is the largest among the results: 'ab' and 'abcd' give 4. A null result is
            // skipped, while one of unknown size makes the whole unknown, written as 0.
            if (r.type.kind == SqlType::Null) continue;
            if (!r.type.size) {
                size = 0;
                break;
            }
            size = std::max(size, r.type.size);
        }
        type.size = size;
    }
    return {sql + " END", type};
}

// Both bounds are inclusive. A star is accepted for COUNT alone, whatever the bounds.
void Compiler::arity(const Expr& e, size_t lo, size_t hi) {
    if (e.args.size() < lo || e.args.size() > hi || (e.star && fullName(e.parts) != "COUNT"))
        parser_.fail("ORA-00909: invalid number of arguments", e.first);
}

// Recognises functions by their full dotted name and gives nullopt for any other, so func() can go
// on looking. Each arity() check must come before the arguments are read, as args is indexed
// directly afterwards.
std::optional<TypedSql> Compiler::serverFunction(const Expr& e, NameScope& scope) {
    const std::string n = fullName(e.parts);
    if (n == "TRIVA.PKG_TRIVA.GET_EMPRESA") {
        arity(e, 0, 0);
        return TypedSql{"ora_get_empresa()", numberType()};
    }
    if (n == "TRIVA.PERMISSAO_EMPRESA") {
        arity(e, 1, 1);
        return TypedSql{"ora_permissao_empresa(" + convert(expr(*e.args[0], scope), SqlType::Number, e.first).sql + ")",
                        numberType()};
    }
    if (n == "TRIVA_PCP.PKG_PARAMETROS.FORMATA_COD_RASTREABILIDADE") {
        arity(e, 3, 3);
        return TypedSql{"ora_cod_rastreabilidade(" + convert(expr(*e.args[0], scope), SqlType::Number, e.first).sql + ", " +
                            convert(expr(*e.args[1], scope), SqlType::Number, e.first).sql + ", " +
                            convert(expr(*e.args[2], scope), SqlType::Date, e.first).sql + ")",
                        textType(4000)};
    }
    return std::nullopt;
}

const std::set<std::string>& Compiler::aggregates() {
    static const std::set<std::string> names = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
    return names;
}

const std::set<std::string>& Compiler::ranking() {
    static const std::set<std::string> names = {"ROW_NUMBER", "RANK", "DENSE_RANK"};
    return names;
}

TypedSql Compiler::func(const Expr& e, NameScope& scope) {
    if (auto f = serverFunction(e, scope)) {
        if (e.window) parser_.unsupported(e.first);
        return *f;
    }
    const std::string n = fullName(e.parts);
    // Group functions branch off before arguments() runs, because groupFunction() has to raise
    // aggDepth while their argument compiles.
    if (aggregates().count(n) || ranking().count(n)) return groupFunction(e, n, scope);
    if (e.window || e.star || e.distinct) parser_.unsupported(e.first);
    return builtin(e, n, arguments(e, scope));
}

std::vector<TypedSql> Compiler::arguments(const Expr& e, NameScope& scope) {
    std::vector<TypedSql> a;
    for (const auto& x : e.args) a.push_back(expr(*x, scope));
    return a;
}

TypedSql Compiler::groupFunction(const Expr& e, const std::string& n, NameScope& scope) {
    const auto& ranking = this->ranking();
    {
        if (ranking.count(n) && (!e.window || !e.args.empty()))
            parser_.fail("ORA-30484: missing window specification for this function", e.first);
        if (e.window && aggregatesBarred_) parser_.fail("ORA-30483: window functions are not allowed here", e.first);
        // This also guards the next check, which reads group_ without testing it. With a window
        // group_ may be null, hence the tests further down.
        if (!e.window && (aggregatesBarred_ || !group_)) parser_.fail("ORA-00934: group function is not allowed here", e.first);
        if (!e.window && group_->aggDepth > 0)
            parser_.fail("unsupported construct: a group function inside a group function", e.first);
        TypedSql r;
        if (!ranking.count(n)) {
            // With a star no arguments may follow, and arity() lets only COUNT through, so SUM(*)
            // is refused.
            arity(e, e.star ? 0 : 1, e.star ? 0 : 1);
            if (group_) {
                group_->sawAggregate = group_->sawAggregate || !e.window;
                // Raised only while the argument compiles, so the inner call of SUM(MAX(x)) finds
                // a depth above 0 and is refused. Window functions do not count as aggregates
                // here.
                if (!e.window) ++group_->aggDepth;
            }
            TypedSql a = e.star ? TypedSql{"*", numberType()} : expr(*e.args[0], scope);
            if (group_ && !e.window) --group_->aggDepth;
            if (n == "SUM" || n == "AVG") a = convert(a, SqlType::Number, e.first);
            // SUM adds decimals exactly, as the real server does; SQLite's adds doubles.
            const std::string fn = n == "SUM" ? "ora_sum" : lowerAscii(n);
            r.sql = fn + "(" + (e.distinct ? "DISTINCT " : "") + a.sql + ")";
            r.type = (n == "MIN" || n == "MAX") ? a.type : numberType();
            // SUM marks its result exact, so operators around it use the exact functions: SUM(a) -
            // SUM(b) goes through ora_sub. MIN and MAX pass on what their argument has; AVG and
            // COUNT are plain numbers.
            r.type.exactDecimal = n == "SUM" || ((n == "MIN" || n == "MAX") && a.type.exactDecimal);
            if (n == "MIN" || n == "MAX") r.type.precision = a.type.precision;
        } else {
            r.sql = lowerAscii(n) + "()";
            r.type = numberType();
        }
        if (e.window) {
            // Compiled after aggDepth is back down, so the window's own expressions are not taken
            // as part of the argument. With neither partition nor order the text is OVER (), which
            // SQLite accepts.
            std::string over;
            for (size_t i = 0; i < e.partition.size(); ++i)
                over += (i ? ", " : "PARTITION BY ") + expr(*e.partition[i], scope).sql;
            for (size_t i = 0; i < e.order.size(); ++i)
                over += (i ? ", " : (over.empty() ? "ORDER BY " : " ORDER BY ")) + expr(*e.order[i].e, scope).sql +
                        orderSuffix(e.order[i]);
            r.sql += " OVER (" + over + ")";
        }
        return r;
    }
    parser_.unsupported(e.first);
}

}  // namespace server::embedded::compiler
