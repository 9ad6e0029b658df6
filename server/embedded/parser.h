#pragma once
// A recursive-descent parser of the supported Oracle subset: statements,
// anonymous blocks, queries with their expressions. Anything else is refused
// with an error naming the construct and its line and column.

#include <string>
#include <vector>

#include "platform/data/driver.h"
#include "syntax_tree.h"

namespace server::embedded::sql {

using platform::data::DatabaseError;

// Levels of parentheses, subqueries, function arguments, NOT and signs one
// statement may nest.
inline constexpr int kMaxNesting = 100;
// A query compiles through far larger frames than an expression: it counts as this many levels.
inline constexpr int kQueryLevels = 6;

// The refusal of a statement nested beyond kMaxNesting levels.
std::string nestingTooDeep();

// Precedence level of a chained operator: OR, AND, additive, multiplicative.
int precedence(const std::string& op);

class Parser {
public:
    explicit Parser(const std::vector<Token>& toks) : t_(toks) {}

    const std::vector<Token>& tokens() const { return t_; }
    // Where the statement nests deepest: the place to show when the
    // statement proves too deep for the engine that runs it.
    const Token& deepestToken() const { return t_[deepestTok_]; }

    std::vector<Stmt> program();

    [[noreturn]] void fail(const std::string& what, size_t at) const;
    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void unsupported() const;
    [[noreturn]] void unsupported(size_t at) const;

private:
    Stmt blockStatement();
    Stmt statement(bool inBlock);
    std::unique_ptr<Query> query();
    std::vector<OrderItem> orderList();
    Core core();
    SelectItem selectItem();
    Name aliasName();
    FromItem fromItem();
    std::vector<Name> qualified();

    // ---------------------------------------------------------------- expressions

    ExprP expr();
    ExprP mk(Expr::Kind k, size_t first);
    ExprP binary(std::string op, ExprP a, ExprP b);

    // One more level of the expression or query being read, refused beyond kMaxNesting.
    class Nesting;

    // Appends "op next" to a chain of op's precedence level, starting one when
    // first is not such a chain. Left associativity makes a parenthesised
    // left operand of the same level the same chain.
    ExprP chain(ExprP first, std::string op, ExprP next);
    ExprP orExpr();
    ExprP andExpr();
    ExprP notExpr();
    ExprP comparison();
    ExprP additive();
    ExprP multiplicative();
    ExprP unary();
    ExprP primary();

    // ---------------------------------------------------------------- tokens

    bool at(TokenKind k) const;
    bool isSym(const char* s) const;
    bool isWord(const char* w) const;
    bool reserved() const;
    bool acceptSym(const char* s);
    bool acceptWord(const char* w);
    void expectSym(const char* s);
    void expectWord(const char* w);
    Name name();

    const std::vector<Token>& t_;
    size_t p_ = 0;
    int depth_ = 0;
    int deepest_ = 0;
    size_t deepestTok_ = 0;
};

}  // namespace server::embedded::sql
