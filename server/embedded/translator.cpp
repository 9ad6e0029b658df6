#include "translator.h"

#include <cctype>

#include "compiler.h"

namespace server::embedded {

using compiler::Compiler;
using platform::data::DatabaseError;
using namespace sql;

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
                tr->keysAtEnd = c.keysAtEnd;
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
