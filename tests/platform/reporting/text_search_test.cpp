#include "platform/reporting/text_search.h"

#include <gtest/gtest.h>

using namespace platform::reporting;

namespace {

// Two pages: a one-line cell, a caption broken over two lines, a rectangle
// and, on the second page, a cell with no lines at all.
Document twoPages() {
    Document doc;
    auto text = [](Page& page, float y, std::vector<QString> lines) {
        Primitive p;
        p.kind = Primitive::Text;
        p.x = 10;
        p.y = y;
        p.w = 40;
        p.h = 5;
        p.firstLine = uint32_t(page.lines.size());
        p.lineCount = uint32_t(lines.size());
        for (const QString& l : lines) page.lines.push_back({l, 10});
        page.items.push_back(p);
    };
    Page first, second;
    text(first, 5, {QStringLiteral("4121-01-327-26")});
    first.items.push_back(Primitive{});  // a rectangle
    text(first, 20, {QStringLiteral("Verificação de PH"), QStringLiteral("PSO/PHS")});
    text(second, 5, {});
    text(second, 30, {QStringLiteral("verificação DE ph")});
    doc.pages = {first, second};
    return doc;
}

TEST(FindText, MatchesEachTextElementOnEveryPage) {
    const Document doc = twoPages();
    const struct {
        const char* needle;
        Qt::CaseSensitivity cs;
        std::vector<std::pair<int, int>> found;  // page, item
    } cases[] = {
        {"verificação de ph", Qt::CaseInsensitive, {{1, 2}, {2, 1}}},
        {"Verificação de PH", Qt::CaseSensitive, {{1, 2}}},
        {"PH PSO", Qt::CaseSensitive, {{1, 2}}},  // across the line break
        {"PHPSO", Qt::CaseInsensitive, {}},
        {"327", Qt::CaseInsensitive, {{1, 0}}},
        {"", Qt::CaseInsensitive, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> found;
        for (const TextMatch& m : findText(doc, QString::fromUtf8(c.needle), c.cs)) found.push_back({m.page, m.item});
        EXPECT_EQ(found, c.found) << c.needle;
    }
    const auto match = findText(doc, QStringLiteral("ph"), Qt::CaseInsensitive);
    ASSERT_EQ(match.size(), 2u);
    EXPECT_EQ(match[1].boxMm, QRectF(10, 30, 40, 5));
}

}  // namespace
