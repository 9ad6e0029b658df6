/*
 * Turns a statement's text into tokens in one pass from left to right, and raises ORA-00911 at the
 * line and column where a piece cannot be read. Each turn of the loop skips white space or a
 * comment, or builds one token by looking ahead and then moving the shared position past it.
 * Strings and quoted names are stored without their quotes, while words and numbers keep their
 * spelling. The list ends with an End token.
 */
#include "lexer.h"

#include <cctype>
#include <cstdio>

#include "platform/data/driver.h"

namespace server::embedded {

using platform::data::DatabaseError;

namespace {

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one piece. The unsigned parameter
// matters: the cctype functions are undefined for negative values other than EOF.
bool wordStart(unsigned char c) { return std::isalpha(c) || c >= 0x80; }
bool wordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

// A character as a message may show it: control characters by their code.
std::string shownCharacter(unsigned char c) {
    if (c >= 0x20 && c < 0x7f) return std::string("'") + char(c) + "'";
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return std::string("(byte ") + code + ")";
}

}  // namespace

// Changes ASCII letters only, whatever the locale, so the bytes of a multi-byte character pass
// through intact.
std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

std::string lowerAscii(std::string_view s) {
    std::string r(s);
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

std::string where(const Token& t) { return "line " + std::to_string(t.line) + ", column " + std::to_string(t.column); }

std::vector<Token> tokenize(std::string_view sql) {
    std::vector<Token> out;
    size_t i = 0;
    int line = 1;
    size_t lineStart = 0;
    const size_t n = sql.size();
    // The only code that moves i. It passes over every byte, so line breaks inside strings and
    // block comments are counted too; setting i directly would make later positions wrong.
    auto advanceTo = [&](size_t to) {
        for (; i < to; ++i)
            if (sql[i] == '\n') {
                ++line;
                lineStart = i + 1;
            }
    };
    // A NUL would end the text early for SQLite and for every message.
    if (const size_t nul = sql.find('\0'); nul != std::string_view::npos) {
        advanceTo(nul);
        Token at;
        at.line = line;
        at.column = int(i - lineStart) + 1;
        throw DatabaseError("ORA-00911: invalid character (NUL byte) at " + where(at));
    }
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(sql[i]);
        if (std::isspace(c)) {
            advanceTo(i + 1);
            continue;
        }
        Token t;
        t.line = line;
        t.column = int(i - lineStart) + 1;
        t.begin = i;
        // Always throws, so the code after a call may rely on the check. The position is the
        // token's start: an unterminated string is reported at its opening quote.
        auto fail = [&](const std::string& what) { throw DatabaseError("ORA-00911: " + what + " at " + where(t)); };

        // Comments are tested before symbols, because - and / are also symbols by themselves.
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            size_t e = sql.find('\n', i);
            advanceTo(e == std::string_view::npos ? n : e);
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            size_t e = sql.find("*/", i + 2);
            if (e == std::string_view::npos) fail("unterminated comment");
            advanceTo(e + 2);
            continue;
        }
        if (c == '\'' || c == '"') {
            std::string text;
            size_t j = i + 1;
            for (;;) {
                if (j >= n) fail(c == '\'' ? "unterminated string" : "unterminated quoted identifier");
                if (static_cast<unsigned char>(sql[j]) == c) {
                    // A doubled quote stands for one and the text goes on: 'it''s' gives it's.
                    if (j + 1 < n && static_cast<unsigned char>(sql[j + 1]) == c) {
                        text += char(c);
                        j += 2;
                        continue;
                    }
                    break;
                }
                text += sql[j++];
            }
            t.kind = c == '\'' ? TokenKind::String : TokenKind::Quoted;
            // An empty string literal is accepted; only an empty quoted name is refused.
            if (t.kind == TokenKind::Quoted && text.empty()) fail("zero-length quoted identifier");
            t.text = std::move(text);
            advanceTo(j + 1);
        } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
            size_t j = i;
            while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                // k looks ahead and j moves only once a digit is found: 1e-3 is one number, but
                // 2em gives the number 2 and the word em.
                size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && std::isdigit(static_cast<unsigned char>(sql[k]))) {
                    j = k;
                    while (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
                }
            }
            t.kind = TokenKind::Number;
            t.text = std::string(sql.substr(i, j - i));
            advanceTo(j);
        } else if (wordStart(c)) {
            size_t j = i;
            while (j < n && wordChar(static_cast<unsigned char>(sql[j]))) ++j;
            t.kind = TokenKind::Word;
            t.text = std::string(sql.substr(i, j - i));
            advanceTo(j);
        } else if (c == ':' && i + 1 < n && (wordChar(static_cast<unsigned char>(sql[i + 1])) || sql[i + 1] == '"')) {
            // Digits may start a name here, so :1 is a bind. In := the second character is no word
            // character, so it falls through to the symbols.
            size_t j = i + 1;
            if (sql[j] == '"') {
                size_t e = sql.find('"', j + 1);
                if (e == std::string_view::npos) fail("unterminated quoted parameter name");
                t.text = std::string(sql.substr(j + 1, e - j - 1));
                j = e + 1;
            } else {
                while (j < n && wordChar(static_cast<unsigned char>(sql[j]))) ++j;
                t.text = std::string(sql.substr(i + 1, j - i - 1));
            }
            t.kind = TokenKind::Bind;
            advanceTo(j);
        } else {
            static const char* twoChar[] = {"<=", ">=", "<>", "!=", "^=", "||", ":="};
            t.kind = TokenKind::Symbol;
            // Pairs go first, or <= would split into < and =.
            for (const char* s : twoChar)
                if (i + 1 < n && sql[i] == s[0] && sql[i + 1] == s[1]) t.text = s;
            if (t.text.empty()) {
                if (std::string_view("(),.;+-*/=<>").find(char(c)) == std::string_view::npos)
                    fail("invalid character " + shownCharacter(c));
                t.text = std::string(1, char(c));
            }
            advanceTo(i + t.text.size());
        }
        // Read after the move, so begin to end spans the source spelling, with the quotes or colon
        // that text leaves out.
        t.end = i;
        out.push_back(std::move(t));
    }
    // Empty input still yields this one token, so the result is never an empty list.
    Token end;
    end.line = line;
    end.column = int(i - lineStart) + 1;
    end.begin = end.end = n;
    out.push_back(end);
    return out;
}

}  // namespace server::embedded
