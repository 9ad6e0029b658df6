/*
 * Turns a typed word, a column and an operator into SQL text and splices clauses into a query's
 * lines. Predicado passes the word through literalWord, and columnForCase passes the column
 * through quoteIdentifier, so both arrive quoted. markerStatement lays the lines out once;
 * rewriteWhere and rewriteOrderBy then find the marker lines again and replace what follows them.
 * Both put their marker back, so they can run repeatedly and in either order.
 */
#include "src/search/search_statement.h"

#include <QString>

namespace search {

namespace {
// Covers the blank, the control characters below it, DEL and the controls up to 0x9F; a no-break
// space (0xA0) is kept.
bool trimmable(QChar c) { return c.unicode() <= 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F); }

QString trimmed(const QString& typed) {
    qsizetype begin = 0, end = typed.size();
    while (begin < end && trimmable(typed[begin])) ++begin;
    while (end > begin && trimmable(typed[end - 1])) --end;
    return typed.mid(begin, end - begin);
}

// The marker must fill the line apart from blanks around it; a longer line that merely contains it
// does not match.
bool isLine(const std::string& line, std::string_view marker) {
    size_t b = 0, e = line.size();
    while (b < e && static_cast<unsigned char>(line[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(line[e - 1]) <= ' ') --e;
    return std::string_view(line).substr(b, e - b) == marker;
}
}  // namespace

const QStringList& operatorTexts() {
    // The order must follow TOperador, because operatorText and the loop in Predicado index this
    // list by ordinal.
    static const QStringList texts = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                      QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
                                      QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
    return texts;
}

QString operatorText(TOperador op) { return operatorTexts().at(static_cast<int>(op)); }

QString literalWord(const QString& typed) {
    QString word = trimmed(typed);
    // Doubling keeps a quote inside the literal: d'agua becomes d''agua.
    word.replace(u'\'', QStringLiteral("''"));
    return word;
}

bool isLikeOperator(const QString& operador) {
    return operador == operatorText(TOperador::Iniciado) || operador == operatorText(TOperador::Finalizado) ||
           operador == operatorText(TOperador::Contendo);
}

QString Predicado(const QString& operador, const QString& valor) {
    const QString word = literalWord(valor);
    // The user's own % and _ stay wildcards; the word cannot leave its quotes.
    if (operador == operatorText(TOperador::Iniciado)) return "LIKE '" + word + "%' ";
    if (operador == operatorText(TOperador::Finalizado)) return "LIKE '%" + word + "' ";
    if (operador == operatorText(TOperador::Contendo)) return "LIKE '%" + word + "%' ";
    // Only a text found in the list is copied into the SQL, so "<" with 10 gives "< '10' " and
    // anything else falls through to the empty result.
    for (int i = static_cast<int>(TOperador::Igual); i <= static_cast<int>(TOperador::Diferente); ++i)
        if (operador == operatorTexts().at(i)) return operador + " '" + word + "' ";
    return {};
}

QString wordForCase(const QString& word, CaseChoice choice) {
    QString out = word;
    for (QChar& c : out) {
        if (choice == CaseChoice::Upper && c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
        if (choice == CaseChoice::Lower && c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
    }
    return out;
}

QString columnForCase(const QString& column, CaseChoice choice) {
    const QString quoted = quoteIdentifier(column);
    switch (choice) {
        case CaseChoice::Upper: return "Upper(" + quoted + ")";
        case CaseChoice::Lower: return "Lower(" + quoted + ")";
        case CaseChoice::Identical: break;
    }
    return quoted;
}

std::string quoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        // A name such as A"B comes out as "A""B" and stays one identifier.
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

QString quoteIdentifier(const QString& name) { return QString::fromStdString(quoteIdentifier(name.toStdString())); }

std::vector<std::string> markerStatement(const std::string& head, const std::string& sql, const std::string& tail,
                                         const std::string& orderField) {
    std::vector<std::string> lines = {head, sql, tail, kWhereMarker, kOrderByMarker};
    const QString order = QString::fromStdString(orderField).trimmed();
    // The field is quoted as a single name, so a list like A, B would become one identifier;
    // rewriteOrderBy takes a list as it stands.
    if (!order.isEmpty()) lines.push_back("ORDER BY " + quoteIdentifier(order.toStdString()));
    return lines;
}

int markerLine(const platform::data::Query& query, std::string_view marker) {
    // Searching from the end finds the marker added after the caller's select, even if that select
    // holds an identical line.
    for (int i = query.lineCount() - 1; i >= 0; --i)
        if (isLine(query.line(i), marker)) return i;
    return 0;
}

void rewriteWhere(platform::data::Query& query, const std::string& whereLine) {
    auto lines = query.sqlLines();
    // Both positions fit the copied lines because the query is unchanged until setSqlLines. With
    // the markers at 3 and 4, the first search puts the clause at 4 and moves the ORDER BY marker
    // to 5; the next erases 3 and 4 and inserts the pair again.
    const int where = markerLine(query, kWhereMarker);
    const int orderBy = markerLine(query, kOrderByMarker);
    if (orderBy > where) lines.erase(lines.begin() + where, lines.begin() + orderBy);
    const int at = std::min(where, static_cast<int>(lines.size()));
    lines.insert(lines.begin() + at, {kWhereMarker, whereLine});
    query.setSqlLines(std::move(lines));
}

void rewriteOrderBy(platform::data::Query& query, const std::string& orderList) {
    auto lines = query.sqlLines();
    // The ORDER BY marker must be present: without it markerLine gives 0 and this would drop the
    // whole statement.
    lines.resize(markerLine(query, kOrderByMarker));
    lines.push_back(kOrderByMarker);
    if (!orderList.empty()) lines.push_back("ORDER BY " + orderList);
    query.setSqlLines(std::move(lines));
}

}  // namespace search
