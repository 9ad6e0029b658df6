#pragma once
// Tokens of the Oracle dialect. Comments are dropped here, so nothing later
// can ever rewrite inside a comment or a string.

#include <string>
#include <string_view>
#include <vector>

namespace server::embedded {

enum class TokenKind {
    Word,    // unquoted identifier or keyword, as written
    Quoted,  // "identifier", text without the quotes ("" undoubled)
    String,  // 'text', without the quotes ('' undoubled)
    Number,  // 12, 1.5, .5, 1e3
    Bind,    // :name, text is the name
    Symbol,  // ( ) , . ; + - * / = < > <= >= <> != ^= || :=
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    int line = 1;
    int column = 1;
    size_t begin = 0;  // byte offsets in the statement text
    size_t end = 0;
};

// Throws platform::data::DatabaseError on an unterminated string, quoted
// identifier or comment, or a character that starts no token.
std::vector<Token> tokenize(std::string_view sql);

std::string upperAscii(std::string_view s);
std::string lowerAscii(std::string_view s);
// "line L, column C"
std::string where(const Token& t);

}  // namespace server::embedded
