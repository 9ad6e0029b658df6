#pragma once
// The syntax tree of the supported Oracle subset, as the parser builds it and
// the translator compiles it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lexer.h"

namespace server::embedded::sql {

struct Name {
    std::string text;
    bool quoted = false;
    size_t tok = 0;
    std::string canon() const { return quoted ? text : upperAscii(text); }
};

struct Expr;
struct Query;
using ExprP = std::unique_ptr<Expr>;

struct OrderItem {
    ExprP e;
    bool desc = false;
    int nulls = 0;  // 0 default, 1 first, 2 last
};

struct Expr {
    // Binary is one comparison; Chain is a left-associative run of operators
    // of one precedence level (OR; AND; + - ||; * /), kept flat however long.
    enum Kind {
        Num,
        Str,
        Null,
        Bind,
        Ref,
        Unary,
        Binary,
        Chain,
        Func,
        Case,
        Exists,
        InList,
        InQuery,
        Between,
        IsNull,
        Like,
        ScalarSub
    };
    Kind k = Null;
    std::string text;              // number, string, bind name, operator
    std::vector<std::string> ops;  // Chain: ops[i] joins args[i] and args[i + 1]
    std::vector<Name> parts;       // Ref, Func
    std::vector<ExprP> args;
    std::unique_ptr<Query> sub;
    bool negated = false;
    bool distinct = false;
    bool star = false;        // COUNT(*)
    bool hasOperand = false;  // CASE x WHEN ...
    bool hasElse = false;
    bool hasParens = false;  // Func written with ()
    bool window = false;
    std::vector<ExprP> partition;
    std::vector<OrderItem> order;
    size_t first = 0, last = 0;  // token range
};

struct SelectItem {
    ExprP e;
    bool star = false;
    std::vector<Name> starQual;
    std::optional<Name> alias;
    size_t first = 0, last = 0;
};

struct FromItem {
    std::vector<Name> table;
    std::unique_ptr<Query> sub;
    std::optional<Name> alias;
    std::string join;  // "" comma, "JOIN", "LEFT JOIN", "CROSS JOIN"
    ExprP on;
    size_t tok = 0;
};

struct Core {
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprP where;
    std::vector<ExprP> group;
    ExprP having;
    size_t tok = 0;
};

struct Query {
    std::vector<Core> cores;
    std::vector<std::string> ops;
    std::vector<OrderItem> order;
};

struct Stmt {
    enum Kind { Select, Insert, Delete, Update, Call, Commit, Nothing };
    Kind k = Nothing;
    std::unique_ptr<Query> q;
    std::vector<Name> target;
    std::optional<Name> alias;
    std::vector<Name> cols;
    std::vector<ExprP> values;
    ExprP where;
    std::vector<Name> callName;
    std::vector<ExprP> args;
    size_t tok = 0;
};

}  // namespace server::embedded::sql
