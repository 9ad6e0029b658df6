/*
 * Builds small report documents by hand and checks what findText returns for them: the page and
 * item of each match, the element's box and, where the lines carry measured widths, a box for the
 * words found on each line. A page keeps the lines of all its text elements in one list, and an
 * element claims its share by a first index and a count. Matches number pages from 1 but items
 * from 0, and an item without text still takes up a number.
 */
#include "platform/reporting/text_search.h"
#include "platform/reporting/text_measure.h"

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
        // Read before the lines are appended, so it is the index of the first of them. On the
        // first page the one-line cell gets 0 and the caption gets 1 with a count of 2.
        p.firstLine = uint32_t(page.lines.size());
        p.lineCount = uint32_t(lines.size());
        for (const QString& l : lines) page.lines.push_back({l, 10});
        page.items.push_back(p);
    };
    Page first, second;
    text(first, 5, {QStringLiteral("4121-01-327-26")});
    // Becomes item 1, so the caption that follows is expected as item 2.
    first.items.push_back(Primitive{});  // a rectangle
    text(first, 20, {QStringLiteral("Verificação de PH"), QStringLiteral("PSO/PHS")});
    // With a count of 0 this element must yield no match, yet it is item 0 of page 2, which makes
    // the cell below it item 1.
    text(second, 5, {});
    text(second, 30, {QStringLiteral("verificação DE ph")});
    doc.pages = {first, second};
    return doc;
}

TEST(FindText, MatchesEachTextElementOnEveryPage) {
    const Document doc = twoPages();
    // A line break matches a space in the needle, so "PH PSO" is found and "PHPSO" is not. An
    // empty needle finds nothing rather than everything.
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

namespace {

// Accents never count, as a Brazilian user types; case counts only when asked.
TEST(FindText, AccentsNeverCount) {
    Document doc;
    Page page;
    auto add = [&page](const QString& text) {
        Primitive p;
        p.kind = Primitive::Text;
        p.w = 40;
        p.h = 5;
        p.firstLine = uint32_t(page.lines.size());
        p.lineCount = 1;
        page.lines.push_back({text, 10});
        page.items.push_back(p);
    };
    add(QStringLiteral("ACÉM RESFRIADO"));
    add(QStringLiteral("ACE\u0301M CONGELADO"));  // the accent as a mark of its own
    add(QStringLiteral("COXÃO DURO"));
    doc.pages = {page};
    // With case counted, "ACEM" still finds items 0 and 1 because only the accent is dropped,
    // while "acem" finds none.
    const struct {
        const char* needle;
        Qt::CaseSensitivity cs;
        std::vector<int> items;
    } cases[] = {
        {"acem", Qt::CaseInsensitive, {0, 1}},   {"ACEM", Qt::CaseSensitive, {0, 1}}, {"acem", Qt::CaseSensitive, {}},
        {"acém resf", Qt::CaseInsensitive, {0}}, {"coxao", Qt::CaseInsensitive, {2}},
    };
    for (const auto& c : cases) {
        std::vector<int> items;
        for (const TextMatch& m : findText(doc, QString::fromUtf8(c.needle), c.cs)) items.push_back(m.item);
        EXPECT_EQ(items, c.items) << c.needle;
    }
}

// The mark covers the text found, not the element's box; across a line
// break it is one box on each line.
TEST(FindText, MarksTheTextFoundOnly) {
    Document doc;
    // Built on the document's own fonts, so the index it gives for the font can be looked up in
    // doc.fonts below.
    TextMeasurer measure(doc.fonts);
    const uint16_t font = measure.fontIndex(FontSpec{});
    Page page;
    Primitive p;
    p.kind = Primitive::Text;
    p.font = font;
    p.x = 10;
    p.y = 20;
    p.w = 80;
    p.h = 10;
    p.lineCount = 2;
    for (const QString& line : {QStringLiteral("ACÉM RESFRIADO"), QStringLiteral("CAIXA 12")})
        page.lines.push_back({line, measure.widthMm(font, line)});
    page.items.push_back(p);
    doc.pages = {page};
    const double spacing = doc.fonts->fonts[font].lineSpacingMm;

    const auto one = findText(doc, QStringLiteral("resfriado"), Qt::CaseInsensitive);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(one[0].wordsMm.size(), 1u);
    const QRectF word = one[0].wordsMm[0];
    // The mark starts at the element's x plus the width of the text before the match, including
    // the space after ACÉM.
    EXPECT_NEAR(word.left(), 10 + measure.widthMm(font, QStringLiteral("ACÉM ")), 1e-3);
    EXPECT_NEAR(word.width(), measure.widthMm(font, QStringLiteral("RESFRIADO")), 1e-3);
    EXPECT_NEAR(word.top(), 20, 1e-3);
    EXPECT_NEAR(word.height(), spacing, 1e-3);
    EXPECT_EQ(one[0].boxMm, QRectF(10, 20, 80, 10));

    const auto across = findText(doc, QStringLiteral("resfriado caixa"), Qt::CaseInsensitive);
    ASSERT_EQ(across.size(), 1u);
    // The space in the needle falls on the line break: RESFRIADO gets the first box, and CAIXA
    // gets a second one that starts again at x 10, one line spacing lower.
    ASSERT_EQ(across[0].wordsMm.size(), 2u);
    EXPECT_NEAR(across[0].wordsMm[1].left(), 10, 1e-3);
    EXPECT_NEAR(across[0].wordsMm[1].width(), measure.widthMm(font, QStringLiteral("CAIXA")), 1e-3);
    EXPECT_NEAR(across[0].wordsMm[1].top(), 20 + spacing, 1e-3);
}

}  // namespace
