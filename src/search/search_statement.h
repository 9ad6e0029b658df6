#pragma once
// What the search dialogs share: the operators and the predicate each one
// writes for a typed word, the case choice, and the server statement that
// wraps the caller's select between two comment markers, which a search and
// an ordering find again and rewrite. The markers are plain SQL comments, so
// the statement stays valid at every step.

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/query.h"

namespace search {

// In the order of the operator list (ComboBox2): an operator's ordinal is its position there.
enum class TOperador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };

// pgSingle only lists rows; pgWordSearch also shows the search panel.
enum class pgStyle { pgSingle, pgWordSearch };

// "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">", ">=", "<>".
const QStringList& operatorTexts();
QString operatorText(TOperador op);

// The typed word as it may stand inside a string literal: blanks and control
// characters trimmed from both ends, single quotes doubled.
QString literalWord(const QString& typed);

// The predicate for an operator text of the operator list and a typed word,
// ending with one blank: "LIKE '%ABC%' ", "= 'X' ". A % or _ typed in the
// word is a wildcard like the ones around it. An unknown operator text gives
// an empty predicate.
QString Predicado(const QString& operador, const QString& valor);

// Integer fields and floats: a typed word for "Iniciado", "Finalizado" or
// "Contendo" on them becomes an equality in the local filter.
bool isLikeOperator(const QString& operador);

enum class CaseChoice { Upper, Lower, Identical };

// The word as the case choice searches for it; only a-z / A-Z change.
QString wordForCase(const QString& word, CaseChoice choice);
// Upper("X"), Lower("X") or "X" for a column name.
QString columnForCase(const QString& column, CaseChoice choice);

// A name inside double quotes, any double quote in it doubled.
std::string quoteIdentifier(std::string_view name);
QString quoteIdentifier(const QString& name);

inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";

// The server statement around the caller's statement, as lines:
// `head`, the statement (one entry), `tail`, the WHERE marker, the ORDER BY
// marker, and "ORDER BY" + the quoted order field when one is given.
std::vector<std::string> markerStatement(const std::string& head, const std::string& sql, const std::string& tail,
                                         const std::string& orderField = {});

// Index of the last line that is the marker (0 when there is none).
int markerLine(const platform::data::Query& query, std::string_view marker);

// Replaces the WHERE clause between the markers by `whereLine`.
void rewriteWhere(platform::data::Query& query, const std::string& whereLine);
// Replaces everything from the ORDER BY marker on by the marker and, when the
// list is not empty, "ORDER BY " + list.
void rewriteOrderBy(platform::data::Query& query, const std::string& orderList);

}  // namespace search
