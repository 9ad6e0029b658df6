/*
 * Turns a filter text such as CODIGO = 12 AND NOME LIKE 'A%' into a tree of nodes and tests rows
 * against it. FilterExpression::parse runs the Parser, which looks one token ahead, resolves
 * column names to positions, converts literals to suit the column they meet and prepares literal
 * LIKE patterns, so those costs and errors come before a row is tested. matches then walks the
 * tree: test answers conditions, value and text supply operands. Logic has two values, with no SQL
 * "unknown": a comparison or LIKE that meets Null is simply false. The tree keeps no reference to
 * the text or the fields, but rows must hold their values in the order of those fields.
 */
#include "platform/data/filter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/data/number_text.h"
#include "platform/data/utf8.h"

namespace platform::data {

namespace {

// Works on code points because the bytes of a multi-byte character cannot be cased one by one.
// Each code point maps to exactly one other, so the number of characters stays the same.
std::string mapCase(std::string_view s, bool upper) {
    std::u32string u = decodeUtf8(s);
    for (char32_t& c : u) c = upper ? upperLatin1(c) : lowerLatin1(c);
    return encodeUtf8(u);
}

// Takes a comma or a point as the decimal mark, so "1,5" and "1.5" both give 1.5. The text counts
// only when readNumber uses it up to the last character, and `out` is left untouched on failure.
bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::string t = s;
    for (char& c : t)
        if (c == ',') c = '.';
    if (std::isspace(static_cast<unsigned char>(t[0]))) return false;
    size_t used = 0;
    const std::optional<double> number = readNumber(t, &used);
    if (!number || used != t.size()) return false;
    out = *number;
    return true;
}

// dd/mm/yyyy with an optional hh:nn[:ss].
bool parseDate(const std::string& s, DateTime& out) {
    int d, m, y, hh = 0, nn = 0, ss = 0, used = 0;
    // %n stores how many bytes were read, which shows whether a time part follows. For "01/02/2024
    // 10:30" the date and the space take 11 bytes, and the rest is read from there.
    const int got = std::sscanf(s.c_str(), "%d/%d/%d %n", &d, &m, &y, &used);
    if (got != 3) return false;
    if (static_cast<size_t>(used) < s.size()) {
        int used2 = 0;
        // The seconds are optional: used2 is set after the minutes and set again only if seconds
        // are read. With "10:30" it stays 5, and 11 + 5 must equal the full length of 16, so
        // trailing characters make the text invalid.
        const int t = std::sscanf(s.c_str() + used, "%d:%d%n:%d%n", &hh, &nn, &used2, &ss, &used2);
        if (t < 2 || static_cast<size_t>(used + used2) != s.size()) return false;
    }
    if (m < 1 || m > 12 || d < 1 || d > 31 || hh > 23 || nn > 59 || ss > 59) return false;
    out = encodeDateTime(y, m, d, hh, nn, ss);
    return true;
}

}  // namespace

namespace {

// A LIKE pattern read once and matched against many values. Without `_` it is
// literal runs between `%` signs, matched on the UTF-8 bytes themselves (a
// valid UTF-8 run can only match at a character boundary); with `_` it falls
// back to matching character by character.
class LikePattern {
public:
    // Escapes are resolved first, so that afterwards only the `literal` flag tells a plain % from
    // a wildcard. With escape '!', the pattern 50!%% gives the literals 5, 0, % and one wildcard,
    // hence the runs "50%" and "".
    LikePattern(std::string_view pattern, char32_t escape) {
        const std::u32string raw = decodeUtf8(pattern);
        pieces_.reserve(raw.size());
        for (size_t i = 0; i < raw.size(); ++i) {
            // An escape in the last position has nothing to protect and is read like any other
            // character. An escape of 0 means none is in force.
            if (escape && raw[i] == escape && i + 1 < raw.size()) pieces_.push_back({raw[++i], true});
            else pieces_.push_back({raw[i], raw[i] != U'%' && raw[i] != U'_'});
        }
        runs_.emplace_back();
        for (const Piece& p : pieces_) {
            if (p.literal) {
                runs_.back() += encodeUtf8(std::u32string(1, p.c));
            } else if (p.c == U'%') {
                // Each wildcard % opens a new run, so there is one run more than there are such
                // signs: A%B% gives "A", "B" and "". An empty last run lets the value end in
                // anything.
                runs_.emplace_back();
            } else {
                byRuns_ = false;
            }
        }
    }

    bool matches(std::string_view value) const { return byRuns_ ? matchRuns(value) : matchPieces(decodeUtf8(value)); }

private:
    struct Piece {
        char32_t c;
        bool literal;
    };

    // runs_[0] starts the value, runs_.back() ends it, the others follow in order between.
    bool matchRuns(std::string_view v) const {
        const std::string& first = runs_.front();
        // A single run means the pattern has no wildcard %, and the whole value must equal it.
        if (runs_.size() == 1) return v == first;
        const std::string& last = runs_.back();
        // The length test comes first to keep the two ends from sharing bytes: ab%ba must not
        // match "aba", although that value both starts with "ab" and ends with "ba". It also keeps
        // the substr offset from wrapping below zero.
        if (v.size() < first.size() + last.size() || v.substr(0, first.size()) != first ||
            v.substr(v.size() - last.size()) != last)
            return false;
        std::string_view middle = v.substr(first.size(), v.size() - first.size() - last.size());
        for (size_t i = 1; i + 1 < runs_.size(); ++i) {
            // Taking the leftmost hit is enough, since it leaves the most text for the later runs,
            // so no going back is needed. For a%b%c%d and "axbycd" the middle is "xbyc"; finding
            // "b" leaves "yc", where "c" is found. An empty run, from %%, is found at once and
            // uses nothing.
            const size_t at = middle.find(runs_[i]);
            if (at == std::string_view::npos) return false;
            middle.remove_prefix(at + runs_[i].size());
        }
        return true;
    }

    // Walks value and pattern together and remembers only the latest %. On a mismatch that % takes
    // in one more character and matching resumes just after it. With %a_ and "aab", the first try
    // uses up the pattern at "aa" with "b" left over; the % then takes the first "a", and "ab"
    // fits.
    bool matchPieces(const std::u32string& v) const {
        const auto& p = pieces_;
        auto any = [&](size_t i) { return !p[i].literal && p[i].c == U'%'; };
        size_t vi = 0, pi = 0;
        size_t starP = std::u32string::npos, starV = 0;
        while (vi < v.size()) {
            // A % is excluded here, so a piece that is not literal must be `_`, which accepts
            // whatever character stands at vi.
            if (pi < p.size() && !any(pi) && (!p[pi].literal || p[pi].c == v[vi])) {
                ++vi;
                ++pi;
            } else if (pi < p.size() && any(pi)) {
                starP = pi++;
                starV = vi;
            } else if (starP != std::u32string::npos) {
                pi = starP + 1;
                vi = ++starV;
            } else {
                return false;
            }
        }
        while (pi < p.size() && any(pi)) ++pi;
        return pi == p.size();
    }

    std::vector<Piece> pieces_;
    std::vector<std::string> runs_;
    bool byRuns_ = true;
};

// Upper- or lower-cases `s` in place; plain ASCII without a round trip through code points.
void mapCaseInPlace(std::string& s, bool upper) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            // One byte outside ASCII sends the whole text through mapCase. The return must follow
            // at once, because the assignment replaces the buffer this loop is iterating over.
            s = mapCase(s, upper);
            return;
        }
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
}

}  // namespace

bool likeMatch(std::string_view value, std::string_view pattern, char32_t escape) {
    return LikePattern(pattern, escape).matches(value);
}

// Gives -1, 0 or 1. Null sorts before everything else and equals Null. Numbers, dates and booleans
// are compared as doubles; as soon as one side is something else both are compared as text, byte
// by byte, so "10" comes before "9".
int compareValues(const Variant& a, const Variant& b) {
    const bool an = a.isNullOrEmpty(), bn = b.isNullOrEmpty();
    if (an || bn) return an == bn ? 0 : an ? -1 : 1;
    auto numeric = [](const Variant& v) { return v.isNumber() || v.type() == VarType::Date || v.type() == VarType::Boolean; };
    if (numeric(a) && numeric(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const std::string x = a.toString(), y = b.toString();
    const int c = x.compare(y);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// --- expression tree ------------------------------------------------------

struct FilterExpression::Node {
    // The kinds form two groups: Field, Literal, Upper and Lower are operands answered by value(),
    // the other six are conditions answered by test().
    enum class Kind { And, Or, Not, Compare, Like, IsNull, Field, Literal, Upper, Lower } kind;
    std::string op;       // for Compare
    char32_t escape = 0;  // for Like: the character that makes the next one literal
    // Set by IS NOT NULL and NOT LIKE. A NOT written before a condition becomes a Not node of its
    // own instead.
    bool negate = false;
    // Position in the fields given to the parser, and so in each row; stays -1 for nodes that are
    // not a Field.
    int field = -1;
    FieldType fieldType = FieldType::Unknown;
    Variant literal;
    // `a` is the sole or left operand, or the condition under a Not; `b` is the right side of
    // Compare and Like. And and Or leave both empty and use `terms`.
    std::unique_ptr<Node> a, b;
    std::vector<std::unique_ptr<Node>> terms;  // for And and Or: one flat list however long the chain
    std::optional<LikePattern> pattern;        // for Like with a literal pattern, read once

    // The value as text into `out` (reusing its buffer); false for Null.
    bool text(const std::vector<Variant>& row, std::string& out) const {
        if (kind == Kind::Upper || kind == Kind::Lower) {
            if (!a->text(row, out)) return false;
            mapCaseInPlace(out, kind == Kind::Upper);
            return true;
        }
        // Points straight at the row's value, so that a plain column is not copied for each row. A
        // row too short for the field falls through to value(), which gives Null.
        const Variant* v = kind == Kind::Field && field < static_cast<int>(row.size()) ? &row[field] : nullptr;
        Variant computed;
        if (!v) {
            computed = value(row);
            v = &computed;
        }
        if (v->isNullOrEmpty()) return false;
        out = v->toString();
        return true;
    }

    explicit Node(Kind k) : kind(k) {}

    Variant value(const std::vector<Variant>& row) const {
        switch (kind) {
            case Kind::Field: return field < static_cast<int>(row.size()) ? row[field] : Variant::null();
            case Kind::Literal: return literal;
            case Kind::Upper:
            case Kind::Lower: {
                const Variant v = a->value(row);
                if (v.isNullOrEmpty()) return Variant::null();
                return Variant(mapCase(v.toString(), kind == Kind::Upper));
            }
            // Conditions go to test(), whose own default comes back here for operands. This ends
            // only because every kind has a case in one of the two; a new kind handled in neither
            // would recurse without end.
            default: return Variant(test(row));
        }
    }

    // A Null operand makes Compare and Like false even when negated, so A <> 1 and A NOT LIKE 'x%'
    // both reject a Null A. A Not node just inverts the answer, so NOT (A = 1) accepts that same
    // row.
    bool test(const std::vector<Variant>& row) const {
        switch (kind) {
            case Kind::And: return std::all_of(terms.begin(), terms.end(), [&](const auto& t) { return t->test(row); });
            case Kind::Or: return std::any_of(terms.begin(), terms.end(), [&](const auto& t) { return t->test(row); });
            case Kind::Not: return !a->test(row);
            case Kind::IsNull: return a->value(row).isNullOrEmpty() != negate;
            case Kind::Like: {
                if (pattern) {
                    // Kept between rows to reuse its memory, and one per thread, so that threads
                    // testing rows at the same time do not share the buffer.
                    thread_local std::string value;
                    return a->text(row, value) && pattern->matches(value) != negate;
                }
                // Reached when the pattern comes from a column or function, or is a Null literal;
                // the pattern is then read anew for each row.
                const Variant v = a->value(row), p = b->value(row);
                if (v.isNullOrEmpty() || p.isNullOrEmpty()) return false;
                return likeMatch(v.toString(), p.toString(), escape) != negate;
            }
            case Kind::Compare: {
                const Variant x = a->value(row), y = b->value(row);
                if (x.isNullOrEmpty() || y.isNullOrEmpty()) return false;
                const int c = compareValues(x, y);
                if (op == "=") return c == 0;
                if (op == "<>") return c != 0;
                if (op == "<") return c < 0;
                if (op == "<=") return c <= 0;
                if (op == ">") return c > 0;
                return c >= 0;
            }
            default: {
                const Variant v = value(row);
                return !v.isNullOrEmpty() && v.toBool();
            }
        }
    }
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

// `text` holds the content with quotes removed and doubled quotes reduced to one. `pos` is the
// 0-based byte offset where the token starts.
struct Token {
    enum class Kind { End, Name, QuotedName, String, Number, Op, LParen, RParen } kind;
    std::string text;
    size_t pos;
};

// Recursive descent with one token of lookahead: tok_ is the token not yet consumed and pos_ the
// offset just behind it. Each parse method starts on its first token and leaves tok_ on the first
// one it did not use. The text and the fields are only referenced, so they must outlive the
// parser.
class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDef>& fields) : text_(text), fields_(fields) { advance(); }

    NodePtr parseAll() {
        NodePtr n = parseOr();
        if (tok_.kind != Token::Kind::End) fail("unexpected '" + tok_.text + "'");
        return n;
    }

private:
    // Reports the start of the current token, counted from 1: for ID = 'x the unterminated text is
    // reported at position 6, where its quote opens.
    [[noreturn]] void fail(const std::string& what) const {
        throw FilterError("Filter expression: " + what + " at position " + std::to_string(tok_.pos + 1));
    }

    // Only unquoted names count as keywords, so a column called AND or NULL can still be reached
    // as "AND" or [NULL].
    bool isKeyword(const char* kw) const { return tok_.kind == Token::Kind::Name && sameName(tok_.text, kw); }

    void advance() {
        const size_t n = text_.size();
        while (pos_ < n && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
        // Set before the token is read, so that a fail() during reading already points at it.
        tok_.pos = pos_;
        tok_.text.clear();
        if (pos_ >= n) {
            tok_.kind = Token::Kind::End;
            return;
        }
        const char c = text_[pos_];
        const auto u = static_cast<unsigned char>(c);
        if (c == '\'') {
            std::string s;
            size_t i = pos_ + 1;
            for (;; ++i) {
                if (i >= n) fail("unterminated text");
                if (text_[i] == '\'') {
                    // A doubled quote stands for one and does not end the text: 'O''Brien' gives
                    // O'Brien.
                    if (i + 1 < n && text_[i + 1] == '\'') {
                        s += '\'';
                        ++i;
                        continue;
                    }
                    break;
                }
                s += text_[i];
            }
            tok_ = {Token::Kind::String, s, pos_};
            pos_ = i + 1;
        } else if (c == '"' || c == '[') {
            // Inside "...", a doubled quote stands for one.
            const char close = c == '"' ? '"' : ']';
            std::string name;
            size_t i = pos_ + 1;
            for (;; ++i) {
                if (i >= n) fail("unterminated name");
                if (text_[i] == close) {
                    if (close == '"' && i + 1 < n && text_[i + 1] == '"') {
                        name += '"';
                        ++i;
                        continue;
                    }
                    break;
                }
                name += text_[i];
            }
            tok_ = {Token::Kind::QuotedName, name, pos_};
            pos_ = i + 1;
        } else if (std::isdigit(u) || (c == '.' && pos_ + 1 < n && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
            size_t i = pos_;
            while (i < n && (std::isdigit(static_cast<unsigned char>(text_[i])) || text_[i] == '.')) ++i;
            // The exponent is taken only when a digit follows, after an optional sign. Otherwise
            // the `e` is left in place, and the letter check below rejects 1e as malformed.
            if (i < n && (text_[i] == 'e' || text_[i] == 'E')) {
                size_t j = i + 1;
                if (j < n && (text_[j] == '+' || text_[j] == '-')) ++j;
                if (j < n && std::isdigit(static_cast<unsigned char>(text_[j]))) {
                    i = j;
                    while (i < n && std::isdigit(static_cast<unsigned char>(text_[i]))) ++i;
                }
            }
            // A letter directly after a number is an error rather than the start of a name. The
            // message shows the text up to that letter: 12abc is reported as '12a'.
            if (i < n && (std::isalpha(static_cast<unsigned char>(text_[i])) || text_[i] == '_')) {
                tok_.pos = pos_;
                tok_.text = std::string(text_.substr(pos_, i - pos_ + 1));
                fail("malformed number '" + tok_.text + "'");
            }
            tok_ = {Token::Kind::Number, std::string(text_.substr(pos_, i - pos_)), pos_};
            pos_ = i;
        } else if (std::isalpha(u) || c == '_' || u >= 0x80) {
            size_t i = pos_;
            while (i < n) {
                // Bytes from 0x80 up belong to multi-byte UTF-8 characters, so accented column
                // names need no quotes.
                const auto d = static_cast<unsigned char>(text_[i]);
                if (!(std::isalnum(d) || d == '_' || d == '$' || d == '#' || d >= 0x80)) break;
                ++i;
            }
            tok_ = {Token::Kind::Name, std::string(text_.substr(pos_, i - pos_)), pos_};
            pos_ = i;
        } else if (c == '(' || c == ')') {
            tok_ = {c == '(' ? Token::Kind::LParen : Token::Kind::RParen, std::string(1, c), pos_};
            ++pos_;
        } else if (c == '=' || c == '<' || c == '>' || c == '!' || c == '-') {
            std::string op(1, c);
            if (pos_ + 1 < n && (text_[pos_ + 1] == '=' || (c == '<' && text_[pos_ + 1] == '>'))) op += text_[pos_ + 1];
            if (op == "!") {
                tok_.text = op;
                fail("unexpected '!'");
            }
            tok_ = {Token::Kind::Op, op == "!=" ? "<>" : op, pos_};
            pos_ += op.size();
        } else {
            tok_.text = std::string(1, c);
            fail("unexpected '" + tok_.text + "'");
        }
    }

    // Nesting (parentheses, NOT, Upper and Lower) is bounded, so that no text
    // runs the parser or the evaluation out of stack; AND and OR chains are
    // flat lists, however long.
    static constexpr int kMaxDepth = 100;
    // Holds its levels for as long as it is in scope, so it must be a named local that outlives
    // the recursive call it guards.
    class Nest {
    public:
        Nest(Parser& p, int levels = 1) : p_(p), levels_(levels) {
            p_.depth_ += levels_;
            if (p_.depth_ > kMaxDepth) p_.fail("nested more than " + std::to_string(kMaxDepth) + " levels deep");
        }
        ~Nest() { p_.depth_ -= levels_; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& p_;
        int levels_;
    };

    // inParens: the text may also be a lone operand ("(ID) = 1").
    NodePtr parseChain(const char* keyword, Node::Kind kind, bool inParens) {
        // OR chains are made of AND chains and those of NOT conditions, so AND binds tighter: A =
        // 1 OR B = 2 AND C = 3 becomes Or(A, And(B, C)). Only the first term inherits inParens,
        // since a term after a keyword has to be a full condition.
        NodePtr first = kind == Node::Kind::Or ? parseChain("AND", Node::Kind::And, inParens) : parseNot(inParens);
        // Without the keyword the term is handed back as it is, so no And or Or node holds a
        // single term.
        if (!isKeyword(keyword)) return first;
        auto n = std::make_unique<Node>(kind);
        n->terms.push_back(std::move(first));
        while (isKeyword(keyword)) {
            advance();
            n->terms.push_back(kind == Node::Kind::Or ? parseChain("AND", Node::Kind::And, false) : parseNot(false));
        }
        return n;
    }
    NodePtr parseOr(bool inParens = false) { return parseChain("OR", Node::Kind::Or, inParens); }

    NodePtr parseNot(bool inParens) {
        int nots = 0;
        for (; isKeyword("NOT"); advance()) ++nots;
        // The NOTs are counted in a loop but become nested nodes, each one a level of recursion in
        // test(), so they are charged against the depth limit together. Without a NOT this adds
        // nothing.
        const Nest nest(*this, nots);
        // After a NOT a lone operand is no longer accepted: (NOT ID) fails with "comparison
        // expected".
        NodePtr n = parseCondition(inParens && nots == 0);
        for (int i = 0; i < nots; ++i) {
            auto negated = std::make_unique<Node>(Node::Kind::Not);
            negated->a = std::move(n);
            n = std::move(negated);
        }
        return n;
    }

    // operandMayEnd: inside parentheses, an operand the closing one follows
    // is the operand itself ("(ID) = 1" reads "(ID)" so, without going back).
    NodePtr parseCondition(bool operandMayEnd) {
        NodePtr left;
        if (tok_.kind == Token::Kind::LParen) {
            // A parenthesis opens a whole condition or an operand.
            const Nest nest(*this);
            advance();
            NodePtr inner = parseOr(true);
            if (tok_.kind != Token::Kind::RParen) fail("')' expected");
            advance();
            // A finished condition is complete in itself. Anything else was an operand in
            // parentheses and goes on below as the left side of IS, LIKE or a comparison.
            if (isCondition(*inner)) return inner;
            left = std::move(inner);
        } else {
            left = parseOperand();
        }
        if (operandMayEnd && tok_.kind == Token::Kind::RParen) return left;
        if (isKeyword("IS")) {
            advance();
            auto n = std::make_unique<Node>(Node::Kind::IsNull);
            if (isKeyword("NOT")) {
                n->negate = true;
                advance();
            }
            if (!isKeyword("NULL")) fail("NULL expected");
            advance();
            n->a = std::move(left);
            return n;
        }
        bool negate = false;
        if (isKeyword("NOT")) {
            negate = true;
            advance();
            if (!isKeyword("LIKE")) fail("LIKE expected");
        }
        if (isKeyword("LIKE")) {
            advance();
            auto n = std::make_unique<Node>(Node::Kind::Like);
            n->negate = negate;
            n->a = std::move(left);
            n->b = parseOperand();
            if (isKeyword("ESCAPE")) {
                advance();
                if (tok_.kind != Token::Kind::String) fail("escape character expected");
                const std::u32string e = decodeUtf8(tok_.text);
                // Counted in code points, so an accented letter of two bytes is still one
                // character.
                if (e.size() != 1) fail("the escape must be one character");
                n->escape = e[0];
                advance();
            }
            // Has to wait until ESCAPE has been read, as the pattern is split with that character.
            // A Null literal gets no prepared pattern and is left to test(), which answers false.
            if (n->b->kind == Node::Kind::Literal && !n->b->literal.isNullOrEmpty())
                n->pattern.emplace(n->b->literal.toString(), n->escape);
            return n;
        }
        if (tok_.kind != Token::Kind::Op || tok_.text == "-") fail("comparison expected");
        auto n = std::make_unique<Node>(Node::Kind::Compare);
        n->op = tok_.text;
        advance();
        n->a = std::move(left);
        n->b = parseOperand();
        // Called both ways because the literal may stand on either side, as in 12 = CODIGO. At
        // most one call changes anything, since it takes a Field on one side and a Literal on the
        // other.
        coerce(*n->a, *n->b);
        coerce(*n->b, *n->a);
        return n;
    }

    static bool isCondition(const Node& n) {
        return n.kind == Node::Kind::And || n.kind == Node::Kind::Or || n.kind == Node::Kind::Not ||
               n.kind == Node::Kind::Compare || n.kind == Node::Kind::Like || n.kind == Node::Kind::IsNull;
    }

    // A literal compared with a field takes the field's kind of value, so that
    // CODIGO = '12' compares numbers and DATA >= '01/02/2024' compares dates.
    void coerce(const Node& fieldSide, Node& literalSide) {
        if (fieldSide.kind != Node::Kind::Field || literalSide.kind != Node::Kind::Literal) return;
        const Variant& lit = literalSide.literal;
        const FieldType t = fieldSide.fieldType;
        if (isNumericType(t) && lit.type() == VarType::String) {
            double d;
            if (!parseNumber(lit.toString(), d))
                throw FilterError("Filter expression: '" + lit.toString() + "' is not a valid number for field '" +
                                  fields_[fieldSide.field].name + "'");
            literalSide.literal = Variant(d);
        } else if (t == FieldType::SQLTimeStamp && lit.type() == VarType::String) {
            DateTime d;
            if (!parseDate(lit.toString(), d))
                throw FilterError("Filter expression: '" + lit.toString() + "' is not a valid date for field '" +
                                  fields_[fieldSide.field].name + "'");
            literalSide.literal = Variant::date(d);
        } else if ((t == FieldType::String || t == FieldType::WideString) && lit.isNumber()) {
            literalSide.literal = Variant(lit.toString());
        }
    }

    // Reads a literal, a column or UPPER/LOWER around another operand. A minus sign is accepted
    // only in front of a number, as there is no arithmetic.
    NodePtr parseOperand() {
        if (tok_.kind == Token::Kind::LParen) {
            const Nest nest(*this);
            advance();
            NodePtr inner = parseOperand();
            if (tok_.kind != Token::Kind::RParen) fail("')' expected");
            advance();
            return inner;
        }
        if (tok_.kind == Token::Kind::String) {
            auto n = std::make_unique<Node>(Node::Kind::Literal);
            n->literal = Variant(tok_.text);
            advance();
            return n;
        }
        bool minus = false;
        if (tok_.kind == Token::Kind::Op && tok_.text == "-") {
            minus = true;
            advance();
            if (tok_.kind != Token::Kind::Number) fail("number expected");
        }
        if (tok_.kind == Token::Kind::Number) {
            double d;
            if (!parseNumber(tok_.text, d)) fail("malformed number '" + tok_.text + "'");
            auto n = std::make_unique<Node>(Node::Kind::Literal);
            n->literal = Variant(minus ? -d : d);
            advance();
            return n;
        }
        // UPPER and LOWER are functions only when a parenthesis follows; otherwise the name is
        // looked up as a column.
        if (tok_.kind == Token::Kind::Name && (sameName(tok_.text, "UPPER") || sameName(tok_.text, "LOWER")) &&
            pos_ < text_.size() && nextIsParen()) {
            const Nest nest(*this);
            auto n = std::make_unique<Node>(sameName(tok_.text, "UPPER") ? Node::Kind::Upper : Node::Kind::Lower);
            advance();
            advance();  // '('
            n->a = parseOperand();
            if (tok_.kind != Token::Kind::RParen) fail("')' expected");
            advance();
            return n;
        }
        if (tok_.kind == Token::Kind::Name || tok_.kind == Token::Kind::QuotedName) {
            // NULL as an operand is legal but makes the comparison false for every row; IS NULL is
            // the test that finds Nulls.
            if (tok_.kind == Token::Kind::Name && sameName(tok_.text, "NULL")) {
                auto n = std::make_unique<Node>(Node::Kind::Literal);
                n->literal = Variant::null();
                advance();
                return n;
            }
            // The first field with that name wins if there are duplicates. Only its position and
            // type go into the node, which is why rows must keep this column order.
            for (size_t i = 0; i < fields_.size(); ++i) {
                if (sameName(fields_[i].name, tok_.text)) {
                    auto n = std::make_unique<Node>(Node::Kind::Field);
                    n->field = static_cast<int>(i);
                    n->fieldType = fields_[i].type;
                    advance();
                    return n;
                }
            }
            throw FilterError("Field '" + tok_.text + "' not found");
        }
        if (tok_.kind == Token::Kind::End) fail("value expected");
        fail("unexpected '" + tok_.text + "'");
    }

    // Looks past the current token without consuming it, which works because pos_ already stands
    // behind that token.
    bool nextIsParen() const {
        size_t i = pos_;
        while (i < text_.size() && std::isspace(static_cast<unsigned char>(text_[i]))) ++i;
        return i < text_.size() && text_[i] == '(';
    }

    std::string_view text_;
    const std::vector<FieldDef>& fields_;
    size_t pos_ = 0;
    int depth_ = 0;
    Token tok_{Token::Kind::End, {}, 0};
};

}  // namespace

FilterExpression::FilterExpression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// The moves and the destructor are defaulted here, after Node's definition, because deleting a
// Node through unique_ptr needs the complete type.
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;
FilterExpression::~FilterExpression() = default;

// Returns a finished tree or throws FilterError. Text without any condition, such as blanks alone,
// also throws ("value expected"), so a caller that means "no filter" must not parse an empty text.
FilterExpression FilterExpression::parse(std::string_view text, const std::vector<FieldDef>& fields) {
    Parser p(text, fields);
    NodePtr root = p.parseAll();
    return FilterExpression(std::move(root));
}

// `row` must follow the order of the fields given to parse; columns missing at its end count as
// Null. Needs a tree, so an expression that has been moved from must not be asked.
bool FilterExpression::matches(const std::vector<Variant>& row) const { return root_->test(row); }

}  // namespace platform::data
