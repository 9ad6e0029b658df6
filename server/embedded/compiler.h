#pragma once
// The statement compiler behind translate(). It resolves names through the
// nested scopes of a statement (compiler_scope.cpp), types expressions as
// Oracle's implicit conversions do (compiler_typing.cpp), and writes the
// SQLite text of queries and statements (compiler_queries.cpp), of
// expressions (compiler_expressions.cpp) and of built-in functions
// (compiler_functions.cpp).

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog.h"
#include "column_rules.h"
#include "lexer.h"
#include "oracle_format.h"
#include "parser.h"
#include "translator.h"

namespace server::embedded::compiler {

using platform::data::ColumnDesc;
using platform::data::DatabaseError;
using platform::data::SourceType;
using namespace sql;

// A column a FROM item offers: its name there, its SQLite text, its type.
struct SourceColumn {
    std::string name;
    std::string sql;
    SqlType type;
};

// A table or subquery of a FROM clause.
struct RowSource {
    std::string match;  // alias, or the bare table name when not aliased
    bool aliased = false;
    std::string schema;  // tables only
    std::string table;
    bool isTable = false;
    std::string qualifier;  // SQLite name to qualify its columns
    std::vector<SourceColumn> cols;
};

// The FROM items a query's names resolve against, then its outer query's.
struct NameScope {
    std::vector<RowSource> sources;
    NameScope* outer = nullptr;
};

// A compiled expression: SQLite text and the Oracle type it has.
struct TypedSql {
    std::string sql;
    SqlType type;
};

// What GROUP BY allows while a grouped query's select list compiles.
struct Grouping {
    NameScope* scope = nullptr;
    std::set<std::string> keys;
    bool active = false;
    bool sawAggregate = false;
    int aggDepth = 0;
    std::vector<std::pair<std::string, size_t>> pending;  // ungrouped columns
};

struct CompiledQuery {
    std::string sql;
    std::vector<std::string> names;
    std::vector<SqlType> types;
    // A compound query's parts, as compiled: each branch with the parameters
    // it reads (1-based) and whether it reads the clock, and the ORDER BY text.
    struct Branch {
        std::string sql;
        std::set<int> params;
        bool readsClock = false;
    };
    std::vector<Branch> branches;
    std::string orderBy;
};

SqlType numberType(int precision = 0, int scale = 0);
SqlType textType(int size);
SqlType dateType();
const char* kindName(SqlType::Kind k);
// A number literal's value, infinite beyond a double's range.
double literalValue(const std::string& text);
std::string sqlString(std::string_view s);

class Compiler {
public:
    Compiler(const Catalog& cat, const Parser& parser) : cat_(cat), parser_(parser), t_(parser.tokens()) {}

    // Statement-level entry points.
    std::shared_ptr<Translation> select(const Query& q);
    std::string dml(const Stmt& s);
    std::string call(const Stmt& s);

    std::vector<std::string> params;  // ?1, ?2, ... by upper-case name
    bool needsRole = false;           // reads or writes a plant table
    // An UPDATE that writes a key column: the same update as statements that
    // take the rows out and put them back (translator.h, Translation::keysAtEnd).
    std::vector<std::string> keysAtEnd;

private:
    // ---- queries and statements (compiler_queries.cpp)
    CompiledQuery query(const Query& q, NameScope* outer);
    // The parts of a top-level UNION that a session may keep between runs (translator.h).
    static std::shared_ptr<const ReusableParts> reusableParts(const Query& q, const CompiledQuery& o);
    // semi: a semi-join's inner side: select only *semi->select, leave out the correlating conjunct.
    struct SemiJoin {
        const Expr* select;
        const Expr* skip;
    };
    CompiledQuery core(const Core& c, NameScope* outer, const std::vector<OrderItem>* order, const SemiJoin* semi = nullptr);
    static ColumnDesc describe(const std::string& name, const SqlType& t);
    static std::string orderSuffix(const OrderItem& o);
    // 1-based select-list position an ORDER BY item names, 0 when it names none.
    size_t position(const Expr& e, const std::vector<std::string>& names);
    // Oracle names an unaliased expression after its text, upper-cased, without blanks.
    std::string expressionName(size_t first, size_t last) const;
    // A WHERE or ON condition: ROWNUM = 0 is the one ROWNUM form accepted.
    std::string where(const Expr& e, NameScope& scope, const Expr* skip = nullptr);
    // A condition "EXISTS (select .. from T c where .. and c.x = outer.y)" of
    // a WHERE clause is the same as "outer.y IN (select c.x from T c where ..)",
    // which lets SQLite drive the outer join from the subquery's rows instead
    // of testing every outer row.
    std::optional<std::string> semiJoin(const Expr& e, NameScope& scope);
    static bool isAndChain(const Expr& e) { return e.k == Expr::Chain && e.ops.front() == "AND"; }
    static bool isRownum(const Expr& e);
    // The value a DML statement writes to a column: converted to the column's
    // type and held to its rules (ora_put_*), unless its type already keeps
    // them. source: the value's expression where known.
    TypedSql columnValue(TypedSql v, const Expr* source, const TableDef& t, const ColumnDef& c, WriteKind kind, size_t tok);
    static bool keepsRules(const TypedSql& v, const Expr* source, const ColumnDef& c);
    std::vector<std::string> updateByReplacing(const TableDef& t, const std::map<const ColumnDef*, std::string>& written,
                                               const std::string& condition);

    // ---- names (compiler_scope.cpp)
    const TableDef* table(const std::vector<Name>& n);
    RowSource tableSource(const TableDef& t, const std::optional<Name>& alias, const std::string& qualifier,
                          const std::vector<Name>&);
    bool sourceMatches(const RowSource& s, const std::vector<Name>& q) const;
    TypedSql ref(const Expr& e, NameScope& scope);
    std::string fullName(const std::vector<Name>& parts) const;
    void noteColumn(const std::string& sql, NameScope& scope, size_t tok);
    int param(const std::string& name);

    // ---- types (compiler_typing.cpp)
    static bool needsConversion(SqlType::Kind from, SqlType::Kind to);
    TypedSql convert(TypedSql c, SqlType::Kind to, size_t tok);
    TypedSql toText(const TypedSql& c);
    // Brings the two sides of a comparison to one type, as Oracle's implicit conversion does.
    void unify(TypedSql& a, TypedSql& b, size_t tok);

    // ---- expressions (compiler_expressions.cpp)
    TypedSql expr(const Expr& e, NameScope& scope);
    // Each kind compiles in a function of its own: the recursion through
    // nested expressions then costs only small stack frames.
    TypedSql exprInner(const Expr& e, NameScope& scope);
    static TypedSql stringLiteral(const Expr& e);
    TypedSql numberLiteral(const Expr& e);
    TypedSql unaryExpr(const Expr& e, NameScope& scope);
    TypedSql existsExpr(const Expr& e, NameScope& scope);
    TypedSql inQuery(const Expr& e, NameScope& scope);
    TypedSql inList(const Expr& e, NameScope& scope);
    TypedSql between(const Expr& e, NameScope& scope);
    TypedSql isNull(const Expr& e, NameScope& scope);
    TypedSql like(const Expr& e, NameScope& scope);
    TypedSql scalarSubquery(const Expr& e, NameScope& scope);
    TypedSql binary(const Expr& e, NameScope& scope);
    // A chain is written as flat as it was read: one pair of parentheses
    // around the run, so that its length costs no nesting in SQLite either.
    TypedSql chain(const Expr& e, NameScope& scope);
    // a || b || ...: calls of at most kMaxCallArguments parts, calls of
    // calls beyond that, so SQLite's limit on arguments is never reached.
    TypedSql concatenation(const std::vector<TypedSql>& parts);
    // The run of + and - from args[i], after acc: numbers, or a date and days.
    TypedSql sum(const Expr& e, size_t& i, TypedSql acc, NameScope& scope);
    // "(t0 op1 t1 op2 t2 ...)", ops[i] before terms[i]. SQLite's expressions
    // nest once per operator and stop at a depth of 1,000, so a long chain
    // is written as parenthesised runs of kRun terms, runs of runs beyond
    // that. OR and AND regroup freely; in a sum a run after a minus has its
    // signs turned (a - b + c is a - (b - c)), so only rounding can differ.
    static std::string inRuns(std::vector<std::string> terms, std::vector<std::string> ops, bool signs);
    // The same chain over a sum: the server's exact ora_add, ora_sub and ora_mul, left to right.
    static std::string exactChain(const std::vector<std::string>& terms, const std::vector<std::string>& ops);
    // a * b / c ...: Oracle's division is ora_div (null over zero is null,
    // a number over zero an error). Each ora_div takes all that precedes it,
    // so all of them open at the front and the text grows linearly.
    TypedSql product(const Expr& e, NameScope& scope);
    TypedSql caseExpr(const Expr& e, NameScope& scope);
    void arity(const Expr& e, size_t lo, size_t hi);
    std::optional<TypedSql> serverFunction(const Expr& e, NameScope& scope);
    // Runs check, a trial of a literal format, and puts the format's place on its refusal.
    template <class Check>
    void atFormat(const Expr& e, Check check) {
        try {
            check();
        } catch (const DatabaseError& err) {
            parser_.fail(err.what(), e.args[1]->first);
        }
    }
    static const std::set<std::string>& aggregates();
    static const std::set<std::string>& ranking();
    // The dispatch only: the frames on the way down to the arguments stay small.
    TypedSql func(const Expr& e, NameScope& scope);
    std::vector<TypedSql> arguments(const Expr& e, NameScope& scope);
    TypedSql groupFunction(const Expr& e, const std::string& n, NameScope& scope);
    // Functions of already compiled arguments, each one entry of one table
    // (compiler_functions.cpp): its name, its arity and how it compiles.
    TypedSql builtin(const Expr& e, const std::string& n, std::vector<TypedSql> a);
    struct Builtin;
    static const Builtin* findBuiltin(std::string_view name);
    // fn: the SQLite function the call becomes, as its entry names it.
    using BuiltinCompiler = TypedSql (Compiler::*)(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    std::string argument(const Expr& e, const std::vector<TypedSql>& a, size_t i, SqlType::Kind k);
    TypedSql nvl(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql coalesce(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql decode(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql toChar(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql toNumber(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql toDate(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    // UPPER and LOWER: a text of the same size.
    TypedSql sameText(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql chr(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql substr(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql length(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql trimmed(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql absolute(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql rounded(const Expr& e, std::vector<TypedSql>& a, const char* fn);
    TypedSql truncated(const Expr& e, std::vector<TypedSql>& a, const char* fn);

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
    // Every parameter read and clock reading, in compiling order: what a
    // branch read is what it added.
    std::vector<int> paramReads_;
    size_t clockReads_ = 0;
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
    Grouping* group_ = nullptr;
    int aliasCounter_ = 0;
    std::optional<std::string> lastRefName_;  // output name of the column reference just compiled
    SourceColumn rowidHolder_;
};

}  // namespace server::embedded::compiler
