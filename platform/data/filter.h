#pragma once
// Local filter expressions over rows held in memory, e.g.
//   DESCRICAO LIKE '%ABC%'      CODIGO = 12      Upper(NOME) >= 'M'
//   (A = 1 OR B <> 'x') AND NOT C IS NULL
// Field names compare without regard to case and may be written "quoted" or
// [bracketed]. Comparisons with Null are false. LIKE is case-sensitive, with
// % for any run and _ for one character. A text literal compared with a
// numeric or date field is read as a number or as a dd/mm/yyyy date.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/field.h"

namespace platform::data {

// Raised for an expression that cannot be read or that names no field.
class FilterError : public DataSetError {
public:
    using DataSetError::DataSetError;
};

// LIKE matching on UTF-8 text: % any run of characters, _ one character; with
// an escape character, the character after it stands for itself
// (`Name LIKE '%50\%%' ESCAPE '\'`).
bool likeMatch(std::string_view value, std::string_view pattern, char32_t escape = 0);

class FilterExpression {
public:
    // Reads `text` against the given fields; throws FilterError.
    static FilterExpression parse(std::string_view text, const std::vector<FieldDef>& fields);

    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;
    ~FilterExpression();

    // `row` holds one value per field, in field order.
    bool matches(const std::vector<Variant>& row) const;

    struct Node;

private:
    explicit FilterExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> root_;
};

// Orders two values of one field: Null first, numbers and dates by value,
// text byte by byte. Negative, zero or positive.
int compareValues(const Variant& a, const Variant& b);

}  // namespace platform::data
