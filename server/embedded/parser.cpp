/*
 * Reads a token list into statement, query and expression trees by recursive descent. program()
 * picks a block or a single statement, statements call query() and expr(), and expr() descends
 * from OR through AND, NOT, comparisons, sums, products and signs to primary(), which comes back
 * to expr() for whatever stands in parentheses. All methods share the position p_, which moves
 * past what has been read. The list has to finish with an End token, since tokens are indexed
 * without a bounds check. Constructs that are not handled are refused with an error naming the
 * place.
 */
#include "parser.h"

#include <memory>
#include <set>

namespace server::embedded::sql {

namespace {

// Counts the values of an IN list, without the expression tested against them.
constexpr size_t kMaxListValues = 1000;

// Words that end an expression or an alias.
const std::set<std::string> kReserved = {
    "SELECT", "FROM",     "WHERE", "GROUP",  "ORDER",   "HAVING",  "UNION",  "MINUS",  "INTERSECT", "ON",       "JOIN",   "INNER",
    "LEFT",   "RIGHT",    "FULL",  "CROSS",  "CONNECT", "START",   "AND",    "OR",     "NOT",       "WHEN",     "THEN",   "ELSE",
    "END",    "AS",       "IS",    "IN",     "LIKE",    "BETWEEN", "BY",     "WITH",   "FOR",       "INTO",     "VALUES", "SET",
    "CASE",   "DISTINCT", "ALL",   "EXISTS", "NULL",    "PRIOR",   "ESCAPE", "OVER",   "PARTITION", "ASC",      "DESC",   "NULLS",
    "OUTER",  "NATURAL",  "USING", "MODEL",  "PIVOT",   "UNPIVOT", "FETCH",  "OFFSET", "LIMIT",     "RETURNING"};

}  // namespace

std::string nestingTooDeep() {
    // Carries its own ORA code, so fail() puts no second one in front.
    return "ORA-00900: invalid SQL statement: nested more than " + std::to_string(kMaxNesting) + " levels deep";
}

// The numbers matter only for equality, by which chain() decides whether an operator may join an
// existing chain. + - and || share level 2, just as additive() reads them in one loop.
int precedence(const std::string& op) {
    if (op == "OR") return 0;
    if (op == "AND") return 1;
    if (op == "*" || op == "/") return 3;
    return 2;
}

// One more level of the expression or query being read. Deep nesting is
// refused here, before any recursion can run out of stack; a thread with
// 512 KB of stack reads and compiles kMaxNesting levels.
class Parser::Nesting {
public:
    explicit Nesting(Parser& p, int levels = 1) : p_(p), levels_(levels) {
        p_.depth_ += levels;
        // The deepest point and its token are recorded before the limit is tested, so a refused
        // level is included.
        if (p_.depth_ > p_.deepest_) {
            p_.deepest_ = p_.depth_;
            p_.deepestTok_ = p_.p_;
        }
        if (p_.depth_ > kMaxNesting) {
            // The destructor does not run for an object whose constructor throws, so the levels
            // are given back by hand.
            p_.depth_ -= levels;
            p_.fail(nestingTooDeep());
        }
    }
    ~Nesting() { p_.depth_ -= levels_; }
    // A copy would subtract the same levels a second time when destroyed.
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

private:
    Parser& p_;
    int levels_;
};

// Yields the statements of a BEGIN ... END block, or exactly one statement without a block.
// Anything left over after the optional last semicolon is refused.
std::vector<Stmt> Parser::program() {
    std::vector<Stmt> out;
    if (isWord("BEGIN")) {
        ++p_;
        while (!isWord("END")) {
            // Without this test a block lacking END would be reported as an unexpected statement
            // instead.
            if (at(TokenKind::End)) fail("END of the block is missing");
            // Empty statements are skipped, so a block may yield an empty list.
            if (acceptSym(";")) continue;
            out.push_back(blockStatement());
            // The semicolon may be missing after the last statement before END.
            if (!isWord("END")) expectSym(";");
        }
        ++p_;
        acceptSym(";");
        if (!at(TokenKind::End)) unsupported();
        return out;
    }
    out.push_back(statement(false));
    acceptSym(";");
    if (!at(TokenKind::End)) unsupported();
    return out;
}

void Parser::fail(const std::string& what, size_t at) const {
    // Messages that bring their own ORA or PLS code keep it; others, such as "alias expected", get
    // the general ORA-00900 in front.
    const bool coded = what.rfind("ORA-", 0) == 0 || what.rfind("PLS-", 0) == 0;
    throw DatabaseError((coded ? "" : "ORA-00900: ") + what + " at " + where(t_[at]));
}

void Parser::fail(const std::string& what) const { fail(what, p_); }

void Parser::unsupported() const { unsupported(p_); }

// Names the token with the marks it had in the source, so a string, a quoted name and a bind
// variable can be told apart in the message. The End token has nothing to show and gets its own
// text.
void Parser::unsupported(size_t at) const {
    const Token& k = t_[at];
    if (k.kind == TokenKind::End) fail("unexpected end of statement", at);
    std::string shown = k.kind == TokenKind::String   ? "'" + k.text + "'"
                        : k.kind == TokenKind::Quoted ? "\"" + k.text + "\""
                        : k.kind == TokenKind::Bind   ? ":" + k.text
                                                      : k.text;
    fail("unsupported construct '" + shown + "'", at);
}

Stmt Parser::blockStatement() {
    Stmt s;
    s.tok = p_;
    // An opening parenthesis counts as the start of a query here, as it does in statement().
    if (isWord("SELECT") || isSym("(")) fail("SELECT without INTO is not allowed in a block");
    // NULL does nothing: the statement goes back with just its token set.
    if (isWord("NULL")) {
        ++p_;
        return s;
    }
    if (isWord("DELETE") || isWord("INSERT") || isWord("UPDATE") || isWord("COMMIT")) return statement(true);
    // Refused by name, since these words would otherwise pass for the name of a procedure in the
    // call below.
    if (isWord("DECLARE") || isWord("BEGIN") || isWord("IF") || isWord("FOR") || isWord("LOOP") || isWord("WHILE") ||
        isWord("EXECUTE") || isWord("RAISE") || isWord("RETURN"))
        unsupported();
    if (!at(TokenKind::Word) && !at(TokenKind::Quoted)) unsupported();
    // Whatever is left must be a procedure call, with a name of one or more parts joined by dots.
    s.k = Stmt::Call;
    s.callName.push_back(name());
    while (acceptSym(".")) s.callName.push_back(name());
    // The name just read was the target of an assignment, not a procedure.
    if (isSym(":=")) unsupported();
    // Parentheses are optional, and "p" and "p()" both give an empty argument list.
    if (acceptSym("(")) {
        if (!acceptSym(")")) {
            for (;;) {
                s.args.push_back(expr());
                if (acceptSym(")")) break;
                expectSym(",");
            }
        }
    }
    return s;
}

// Reads one statement up to, but not including, its semicolon, which program() handles.
Stmt Parser::statement(bool inBlock) {
    Stmt s;
    s.tok = p_;
    if (isWord("SELECT") || isSym("(")) {
        if (inBlock) fail("SELECT without INTO is not allowed in a block");
        s.k = Stmt::Select;
        s.q = query();
        return s;
    }
    if (acceptWord("COMMIT")) {
        acceptWord("WORK");
        s.k = Stmt::Commit;
        return s;
    }
    if (acceptWord("DELETE")) {
        s.k = Stmt::Delete;
        // FROM may be left out, so DELETE t and DELETE FROM t read alike.
        acceptWord("FROM");
        s.target = qualified();
        // An alias is any word here that is not reserved, which keeps WHERE for the condition.
        if (at(TokenKind::Word) && !isWord("WHERE") && !reserved()) s.alias = name();
        if (acceptWord("WHERE")) s.where = expr();
        return s;
    }
    if (acceptWord("INSERT")) {
        s.k = Stmt::Insert;
        expectWord("INTO");
        s.target = qualified();
        if (at(TokenKind::Word) && !reserved()) s.alias = name();
        // Without a column list, cols stays empty. The number of values is not compared with it
        // here.
        if (acceptSym("(")) {
            for (;;) {
                s.cols.push_back(name());
                if (acceptSym(")")) break;
                expectSym(",");
            }
        }
        if (acceptWord("VALUES")) {
            expectSym("(");
            for (;;) {
                s.values.push_back(expr());
                if (acceptSym(")")) break;
                expectSym(",");
            }
        } else {
            // Without VALUES the rows must come from a query.
            s.q = query();
        }
        return s;
    }
    if (acceptWord("UPDATE")) {
        s.k = Stmt::Update;
        s.target = qualified();
        if (at(TokenKind::Word) && !isWord("SET") && !reserved()) s.alias = name();
        expectWord("SET");
        // cols and values grow together, so values[i] is the new value of cols[i].
        for (;;) {
            s.cols.push_back(name());
            expectSym("=");
            s.values.push_back(expr());
            if (!acceptSym(",")) break;
        }
        if (acceptWord("WHERE")) s.where = expr();
        return s;
    }
    unsupported();
}

std::unique_ptr<Query> Parser::query() {
    // A query weighs kQueryLevels levels against the nesting limit, where an expression weighs
    // one.
    Nesting level(*this, kQueryLevels);
    auto q = std::make_unique<Query>();
    if (isWord("WITH")) unsupported();
    // ops[i] stands between cores[i] and cores[i + 1], so there is one operator fewer than cores.
    // They are kept in the order written, without grouping.
    q->cores.push_back(core());
    for (;;) {
        if (acceptWord("UNION")) {
            q->ops.push_back(acceptWord("ALL") ? "UNION ALL" : "UNION");
        } else if (acceptWord("MINUS")) {
            // MINUS is stored under the standard SQL name of the same operation.
            q->ops.push_back("EXCEPT");
        } else if (acceptWord("INTERSECT")) {
            q->ops.push_back("INTERSECT");
        } else {
            break;
        }
        q->cores.push_back(core());
    }
    // Read after the last core, because ORDER BY sorts the combined result and not the last
    // SELECT.
    if (acceptWord("ORDER")) {
        expectWord("BY");
        q->order = orderList();
    }
    if (isWord("FOR") || isWord("FETCH") || isWord("OFFSET")) unsupported();
    return q;
}

// Serves both the ORDER BY of a query and the one inside OVER.
std::vector<OrderItem> Parser::orderList() {
    std::vector<OrderItem> out;
    for (;;) {
        OrderItem o;
        o.e = expr();
        if (acceptWord("DESC")) o.desc = true;
        else acceptWord("ASC");
        if (acceptWord("NULLS")) {
            // 1 puts nulls first and 2 puts them last; without NULLS the field keeps its default,
            // so the two cases stay distinct from "not said".
            if (acceptWord("FIRST")) o.nulls = 1;
            else {
                expectWord("LAST");
                o.nulls = 2;
            }
        }
        out.push_back(std::move(o));
        if (!acceptSym(",")) break;
    }
    return out;
}

Core Parser::core() {
    Core c;
    // The parenthesis has already been passed, so the error points one token back.
    if (acceptSym("(")) unsupported(p_ - 1);  // parenthesised set branches
    c.tok = p_;
    expectWord("SELECT");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE")) c.distinct = true;
    else acceptWord("ALL");
    for (;;) {
        c.items.push_back(selectItem());
        if (!acceptSym(",")) break;
    }
    if (isWord("INTO")) unsupported();
    // FROM is required: a SELECT without a table is refused.
    if (!acceptWord("FROM")) fail("ORA-00923: FROM keyword not found where expected");
    c.from.push_back(fromItem());
    // Comma items and joins go into one flat list in source order. Joined items carry the join
    // text and, except for CROSS JOIN, a condition; comma items have no join text set.
    for (;;) {
        if (acceptSym(",")) {
            c.from.push_back(fromItem());
            continue;
        }
        std::string join;
        // Remembers the first word of the join, which later replaces the table's position in
        // f.tok.
        const size_t at0 = p_;
        if (acceptWord("INNER")) {
            expectWord("JOIN");
            // INNER JOIN and plain JOIN end up with the same text, as do LEFT JOIN and LEFT OUTER
            // JOIN.
            join = "JOIN";
        } else if (acceptWord("LEFT")) {
            acceptWord("OUTER");
            expectWord("JOIN");
            join = "LEFT JOIN";
        } else if (acceptWord("CROSS")) {
            expectWord("JOIN");
            join = "CROSS JOIN";
        } else if (acceptWord("JOIN")) {
            join = "JOIN";
        } else if (isWord("RIGHT") || isWord("FULL") || isWord("NATURAL")) {
            unsupported();
        } else {
            break;
        }
        FromItem f = fromItem();
        f.join = join;
        f.tok = at0;
        // CROSS JOIN takes no condition; the other joins must have ON.
        if (join != "CROSS JOIN") {
            if (isWord("USING")) unsupported();
            expectWord("ON");
            f.on = expr();
        }
        c.from.push_back(std::move(f));
    }
    if (acceptWord("WHERE")) c.where = expr();
    if (isWord("CONNECT") || isWord("START")) unsupported();
    if (acceptWord("GROUP")) {
        expectWord("BY");
        // Tested before expr(), which would take ROLLUP(a, b) for an ordinary function call.
        if (isWord("ROLLUP") || isWord("CUBE") || isWord("GROUPING")) unsupported();
        for (;;) {
            c.group.push_back(expr());
            if (!acceptSym(",")) break;
        }
    }
    if (acceptWord("HAVING")) c.having = expr();
    return c;
}

// first and last mark the item's tokens, both inclusive and without the alias, since last is set
// before the alias is read.
SelectItem Parser::selectItem() {
    SelectItem it;
    it.first = p_;
    if (acceptSym("*")) {
        it.star = true;
        it.last = p_ - 1;
        return it;
    }
    // name.* or schema.name.*
    if (at(TokenKind::Word) || at(TokenKind::Quoted)) {
        // Reads names ahead to find out whether a star ends them. For a.b + 1 it does not, and the
        // position goes back so that expr() reads the item from its start. Words like CASE are
        // also read as names here, which the same step back undoes.
        size_t save = p_;
        std::vector<Name> q;
        q.push_back(name());
        bool isStar = false;
        while (acceptSym(".")) {
            if (acceptSym("*")) {
                isStar = true;
                break;
            }
            // A dot without a name behind it is left for expr() to deal with after the step back.
            if (!at(TokenKind::Word) && !at(TokenKind::Quoted)) break;
            q.push_back(name());
        }
        if (isStar) {
            it.star = true;
            it.starQual = q;
            it.last = p_ - 1;
            return it;
        }
        p_ = save;
    }
    it.e = expr();
    it.last = p_ - 1;
    if (acceptWord("AS")) {
        it.alias = aliasName();
    } else if (at(TokenKind::Quoted) || (at(TokenKind::Word) && !reserved())) {
        it.alias = aliasName();
    }
    return it;
}

// Accepts reserved words too, which is possible because the callers have already seen AS or ruled
// them out.
Name Parser::aliasName() {
    if (!at(TokenKind::Word) && !at(TokenKind::Quoted)) fail("alias expected");
    return name();
}

FromItem Parser::fromItem() {
    FromItem f;
    f.tok = p_;
    if (acceptSym("(")) {
        // WITH passes this test but is refused by query(), which reports it as the unsupported
        // construct.
        if (!isWord("SELECT") && !isWord("WITH")) unsupported();
        f.sub = query();
        expectSym(")");
    } else {
        // Caught before qualified(), which would read TABLE as the name of a table.
        if (isWord("TABLE") || isWord("LATERAL")) unsupported();
        f.table = qualified();
        if (isSym("@")) unsupported();
    }
    if (acceptWord("AS")) unsupported(p_ - 1);  // Oracle takes no AS before a table alias
    if (at(TokenKind::Quoted) || (at(TokenKind::Word) && !reserved())) f.alias = name();
    return f;
}

std::vector<Name> Parser::qualified() {
    std::vector<Name> n;
    n.push_back(name());
    while (acceptSym(".")) n.push_back(name());
    // Two parts are the most, as in schema.table. The error points at the first part, not at the
    // position reached.
    if (n.size() > 2) fail("table name with more than two parts", n[0].tok);
    return n;
}

// ---------------------------------------------------------------- expressions

ExprP Parser::expr() {
    // Parentheses, arguments and CASE parts all come through here, so this one guard counts their
    // nesting. It lasts until the whole expression has been read.
    Nesting level(*this);
    return orExpr();
}

ExprP Parser::mk(Expr::Kind k, size_t first) {
    auto e = std::make_unique<Expr>();
    e->k = k;
    e->first = first;
    return e;
}

// The positions of both operands are read before the operands are moved into the new node.
ExprP Parser::binary(std::string op, ExprP a, ExprP b) {
    auto e = mk(Expr::Binary, a->first);
    e->text = std::move(op);
    e->last = b->last;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

ExprP Parser::chain(ExprP first, std::string op, ExprP next) {
    // Operators of one level are collected in a flat node: a + b - c becomes args a, b, c with ops
    // + and -. A long run of ORs therefore adds no depth to the tree. Another level, as in (a + b)
    // * c, starts a new chain around the first one.
    if (first->k != Expr::Chain || precedence(first->ops.front()) != precedence(op)) {
        auto c = mk(Expr::Chain, first->first);
        c->args.push_back(std::move(first));
        first = std::move(c);
    }
    // Must be read before next is moved away below.
    first->last = next->last;
    first->ops.push_back(std::move(op));
    first->args.push_back(std::move(next));
    return first;
}

// The operator that binds loosest is read outermost: each operand is a complete AND expression, so
// a OR b AND c groups as a OR (b AND c).
ExprP Parser::orExpr() {
    ExprP a = andExpr();
    while (acceptWord("OR")) a = chain(std::move(a), "OR", andExpr());
    return a;
}

ExprP Parser::andExpr() {
    ExprP a = notExpr();
    while (acceptWord("AND")) a = chain(std::move(a), "AND", notExpr());
    return a;
}

ExprP Parser::notExpr() {
    if (isWord("NOT")) {
        // NOT NOT a recurses here without passing through expr(), so it has to count its own
        // levels.
        Nesting level(*this);
        const size_t first = p_++;
        auto e = mk(Expr::Unary, first);
        e->text = "NOT";
        // The operand reaches down to a comparison, so NOT a = b means NOT (a = b).
        e->args.push_back(notExpr());
        e->last = e->args[0]->last;
        return e;
    }
    return comparison();
}

// Reads at most one comparison after the left operand. In a = b = c the second = is left over, and
// the caller refuses it.
ExprP Parser::comparison() {
    ExprP a = additive();
    static const char* ops[] = {"=", "<>", "!=", "^=", "<", "<=", ">", ">="};
    for (const char* op : ops)
        if (isSym(op)) {
            ++p_;
            if (isWord("ANY") || isWord("SOME") || isWord("ALL")) unsupported();
            std::string o = op;
            // The three spellings of "not equal" are stored as one.
            if (o == "!=" || o == "^=") o = "<>";
            return binary(o, std::move(a), additive());
        }
    bool negated = false;
    // NOT may introduce LIKE, IN or BETWEEN; when none of them follows, the position returns to
    // the NOT.
    const size_t save = p_;
    if (acceptWord("NOT")) negated = true;
    if (acceptWord("LIKE")) {
        auto e = mk(Expr::Like, a->first);
        e->negated = negated;
        e->args.push_back(std::move(a));
        e->args.push_back(additive());
        // A third argument is present only when ESCAPE was written.
        if (acceptWord("ESCAPE")) e->args.push_back(additive());
        e->last = p_ - 1;
        return e;
    }
    if (acceptWord("IN")) {
        expectSym("(");
        if (isWord("SELECT")) {
            auto e = mk(Expr::InQuery, a->first);
            e->negated = negated;
            e->args.push_back(std::move(a));
            e->sub = query();
            expectSym(")");
            e->last = p_ - 1;
            return e;
        }
        auto e = mk(Expr::InList, a->first);
        e->negated = negated;
        e->args.push_back(std::move(a));
        for (;;) {
            // args already holds the tested expression, so a size above 1000 means that 1000
            // values have been read and another one would follow.
            if (e->args.size() > kMaxListValues)
                fail("ORA-01795: maximum number of expressions in a list is " + std::to_string(kMaxListValues));
            e->args.push_back(expr());
            if (acceptSym(")")) break;
            expectSym(",");
        }
        e->last = p_ - 1;
        return e;
    }
    if (acceptWord("BETWEEN")) {
        auto e = mk(Expr::Between, a->first);
        e->negated = negated;
        e->args.push_back(std::move(a));
        // The bounds are read with additive() because expr() would swallow the AND between them.
        e->args.push_back(additive());
        expectWord("AND");
        e->args.push_back(additive());
        e->last = p_ - 1;
        return e;
    }
    if (negated) p_ = save;
    if (acceptWord("IS")) {
        auto e = mk(Expr::IsNull, a->first);
        // Here NOT stands after IS, apart from the NOT handled above.
        e->negated = acceptWord("NOT");
        expectWord("NULL");
        e->args.push_back(std::move(a));
        e->last = p_ - 1;
        return e;
    }
    return a;
}

ExprP Parser::additive() {
    ExprP a = multiplicative();
    // || is read in the same loop as + and -, so a || b + c groups from left to right.
    while (isSym("||") || isSym("+") || isSym("-")) {
        std::string op = t_[p_++].text;
        a = chain(std::move(a), std::move(op), multiplicative());
    }
    return a;
}

// Called for each operand of a sum, which makes * and / bind tighter than + and -.
ExprP Parser::multiplicative() {
    ExprP a = unary();
    while (isSym("*") || isSym("/")) {
        std::string op = t_[p_++].text;
        a = chain(std::move(a), std::move(op), unary());
    }
    return a;
}

ExprP Parser::unary() {
    if (isSym("-") || isSym("+")) {
        // A row of signs recurses without passing through expr(), so each sign counts as a level
        // of its own.
        Nesting level(*this);
        const size_t first = p_;
        std::string op = t_[p_++].text;
        auto e = mk(Expr::Unary, first);
        e->text = op;
        // The sign takes just the next operand: -a * b groups as (-a) * b.
        e->args.push_back(unary());
        e->last = e->args[0]->last;
        return e;
    }
    return primary();
}

ExprP Parser::primary() {
    const size_t first = p_;
    // Stays bound to the first token even after p_ moves; the tests further down use it only while
    // p_ still stands there.
    const Token& k = t_[p_];
    if (k.kind == TokenKind::Number) {
        auto e = mk(Expr::Num, first);
        e->text = k.text;
        e->last = p_++;
        return e;
    }
    if (k.kind == TokenKind::String) {
        auto e = mk(Expr::Str, first);
        e->text = k.text;
        e->last = p_++;
        return e;
    }
    if (k.kind == TokenKind::Bind) {
        auto e = mk(Expr::Bind, first);
        // Folded to upper case, so :id and :ID are the same variable.
        e->text = upperAscii(k.text);
        e->last = p_++;
        return e;
    }
    if (acceptSym("(")) {
        if (isWord("SELECT")) {
            auto e = mk(Expr::ScalarSub, first);
            e->sub = query();
            expectSym(")");
            e->last = p_ - 1;
            return e;
        }
        ExprP inner = expr();
        if (isSym(",")) unsupported();  // row values
        expectSym(")");
        // Parentheses get no node of their own; the inner node's token range is widened to take
        // them in.
        inner->first = first;
        inner->last = p_ - 1;
        return inner;
    }
    if (acceptWord("NULL")) {
        auto e = mk(Expr::Null, first);
        e->last = first;
        return e;
    }
    if (acceptWord("CASE")) {
        // args holds the optional operand, then WHEN and THEN in pairs, then the optional ELSE;
        // hasOperand and hasElse tell how to split them. CASE x WHEN 1 THEN 'a' ELSE 'b' END gives
        // x, 1, 'a', 'b'.
        auto e = mk(Expr::Case, first);
        if (!isWord("WHEN")) {
            e->hasOperand = true;
            e->args.push_back(expr());
        }
        if (!isWord("WHEN")) fail("WHEN expected");
        while (acceptWord("WHEN")) {
            e->args.push_back(expr());
            expectWord("THEN");
            e->args.push_back(expr());
        }
        if (acceptWord("ELSE")) {
            e->hasElse = true;
            e->args.push_back(expr());
        }
        expectWord("END");
        e->last = p_ - 1;
        return e;
    }
    if (acceptWord("EXISTS")) {
        auto e = mk(Expr::Exists, first);
        expectSym("(");
        e->sub = query();
        expectSym(")");
        e->last = p_ - 1;
        return e;
    }
    // Refused before names are read, since DATE would otherwise pass for a column and the literal
    // behind it for a stray token. A quoted "DATE" is still a name.
    if (k.kind == TokenKind::Word && (upperAscii(k.text) == "PRIOR" || upperAscii(k.text) == "DATE" ||
                                      upperAscii(k.text) == "TIMESTAMP" || upperAscii(k.text) == "INTERVAL"))
        unsupported();
    if (k.kind == TokenKind::Word && reserved()) unsupported();
    if (k.kind != TokenKind::Word && k.kind != TokenKind::Quoted) unsupported();
    std::vector<Name> parts;
    parts.push_back(name());
    // The dot is passed only when a name follows, so a trailing dot is left for the caller to
    // refuse.
    while (isSym(".") && (t_[p_ + 1].kind == TokenKind::Word || t_[p_ + 1].kind == TokenKind::Quoted)) {
        ++p_;
        parts.push_back(name());
    }
    if (isSym("(")) {
        // the outer join operator (+)
        if (t_[p_ + 1].kind == TokenKind::Symbol && t_[p_ + 1].text == "+" && t_[p_ + 2].text == ")")
            fail("unsupported construct 'outer join operator (+)'", p_);
        ++p_;
        auto e = mk(Expr::Func, first);
        e->parts = std::move(parts);
        e->hasParens = true;
        if (acceptSym("*")) {
            // COUNT(*) sets a flag and leaves args empty, which sets it apart from a call without
            // arguments.
            e->star = true;
        } else if (!isSym(")")) {
            if (acceptWord("DISTINCT")) e->distinct = true;
            else acceptWord("ALL");
            for (;;) {
                e->args.push_back(expr());
                if (!acceptSym(",")) break;
            }
        }
        expectSym(")");
        if (isWord("WITHIN") || isWord("KEEP")) unsupported();
        if (acceptWord("OVER")) {
            // Set even for an empty OVER (), where partition and order both stay empty.
            e->window = true;
            expectSym("(");
            if (acceptWord("PARTITION")) {
                expectWord("BY");
                for (;;) {
                    e->partition.push_back(expr());
                    if (!acceptSym(",")) break;
                }
            }
            if (acceptWord("ORDER")) {
                expectWord("BY");
                e->order = orderList();
            }
            if (isWord("ROWS") || isWord("RANGE")) unsupported();
            expectSym(")");
        }
        e->last = p_ - 1;
        return e;
    }
    // A name without parentheses is a reference, whatever it turns out to stand for; nothing is
    // looked up here.
    auto e = mk(Expr::Ref, first);
    e->parts = std::move(parts);
    e->last = p_ - 1;
    return e;
}

// ---------------------------------------------------------------- tokens

bool Parser::at(TokenKind k) const { return t_[p_].kind == k; }

bool Parser::isSym(const char* s) const { return at(TokenKind::Symbol) && t_[p_].text == s; }

// w must be given in upper case. A quoted name does not match, so "FROM" in quotes is never a
// keyword.
bool Parser::isWord(const char* w) const { return at(TokenKind::Word) && upperAscii(t_[p_].text) == w; }

bool Parser::reserved() const { return at(TokenKind::Word) && kReserved.count(upperAscii(t_[p_].text)); }

// Moves on only when the symbol matches, so callers can try one alternative after another.
bool Parser::acceptSym(const char* s) {
    if (!isSym(s)) return false;
    ++p_;
    return true;
}

bool Parser::acceptWord(const char* w) {
    if (!isWord(w)) return false;
    ++p_;
    return true;
}

void Parser::expectSym(const char* s) {
    // At the end of the input the message says what is missing; elsewhere it names the token found
    // instead.
    if (!acceptSym(s)) {
        if (at(TokenKind::End)) fail(std::string("'") + s + "' expected before the end of the statement");
        unsupported();
    }
}

void Parser::expectWord(const char* w) {
    if (!acceptWord(w)) {
        if (at(TokenKind::End)) fail(std::string(w) + " expected before the end of the statement");
        unsupported();
    }
}

// Takes reserved words as well, so callers test reserved() first where one would end the
// construct. The text keeps its letter case, with quoted telling how it was written.
Name Parser::name() {
    if (!at(TokenKind::Word) && !at(TokenKind::Quoted)) unsupported();
    Name n;
    n.text = t_[p_].text;
    n.quoted = at(TokenKind::Quoted);
    n.tok = p_++;
    return n;
}

}  // namespace server::embedded::sql
