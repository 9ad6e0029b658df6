/*
 * Generates small reports in memory and checks the resulting Document: which texts stand on which
 * page, where they lie in millimetres, how lines wrap and how text is fitted to its box. A test
 * builds its pipelines and bands, or takes them from RegisterReport, changes a property or a
 * handler, calls generate() and reads the pages back. A text primitive holds no text itself:
 * firstLine and lineCount point into its page's lines, and font is an index into the document's
 * font table. The checks on wrapping and fitting follow those indices.
 */
#include "register_fixture.h"

#include <gtest/gtest.h>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/text_measure.h"

#include <QRegularExpression>

#include <map>

namespace {

using namespace fixture;
using platform::data::encodeDateTime;

// Register codes ("P1-7") of a page, in order.
std::vector<QString> codesOn(const Page& page) {
    std::vector<QString> out;
    // Anchored at both ends, so the product name "P1" in the header and footer is not taken for a
    // register code.
    static const QRegularExpression code(QStringLiteral("^P\\d+-\\d+$"));
    for (const QString& t : page.texts())
        if (code.match(t).hasMatch()) out.push_back(t);
    return out;
}

bool hasText(const Page& page, const QString& text) { return page.findText(text) != nullptr; }

std::vector<QString> expectedListing(const Product& p) {
    std::vector<QString> out;
    // The sub-report lists its rows again under each order: 3 orders of 20 registers give P1-1 to
    // P1-20 three times, 60 codes in total.
    for (int o = 0; o < p.orders; ++o)
        for (int r = 1; r <= p.registers; ++r) out.push_back(QString::fromStdString(p.name) + "-" + QString::number(r));
    return out;
}

struct PaginationCase {
    const char* name;
    std::vector<Product> products;
    bool reopen;
};

void PrintTo(const PaginationCase& c, std::ostream* os) { *os << c.name; }

class Pagination : public ::testing::TestWithParam<PaginationCase> {};

// Every register row appears exactly once per listing, in order, under its
// product's header; products start on their own pages; the header is printed
// again (and the query reopened) on each further page of a product.
TEST_P(Pagination, ListsEveryRowOnceAcrossPageBreaks) {
    const auto& c = GetParam();
    RegisterReport f(c.products, c.reopen);
    const auto doc = f.report.generate();
    ASSERT_FALSE(doc->cancelled);

    std::map<QString, std::vector<QString>> seen;
    std::vector<QString> productOfPage;
    for (size_t i = 0; i < doc->pages.size(); ++i) {
        const Page& page = doc->pages[i];
        QString owner;
        // The page's owner is found by the product name that its group header prints. Finding two
        // names would mean that a product failed to start on a new page.
        for (const auto& product : c.products)
            if (hasText(page, QString::fromStdString(product.name))) {
                EXPECT_TRUE(owner.isEmpty()) << "two products on page " << i + 1;
                owner = QString::fromStdString(product.name);
            }
        ASSERT_FALSE(owner.isEmpty()) << "page " << i + 1 << " has no group header";
        EXPECT_TRUE(hasText(page, "TITLE FOR MARKET")) << "page " << i + 1;
        for (const QString& code : codesOn(page)) {
            EXPECT_TRUE(code.startsWith(owner + "-")) << code.toStdString() << " on page " << i + 1;
            seen[owner].push_back(code);
        }
        productOfPage.push_back(owner);
    }
    // Products follow each other in data order, each from a new page.
    std::vector<QString> order;
    // Runs of pages with one owner collapse into one entry: P1, P1, P1, P2 becomes P1, P2. A
    // product that came back later would show up twice and fail the comparison.
    for (const QString& o : productOfPage)
        if (order.empty() || order.back() != o) order.push_back(o);
    std::vector<QString> expectedOrder;
    for (const auto& product : c.products) {
        expectedOrder.push_back(QString::fromStdString(product.name));
        EXPECT_EQ(seen[QString::fromStdString(product.name)], expectedListing(product)) << product.name;
    }
    EXPECT_EQ(order, expectedOrder);
    // The header prints once on each page of its product.
    EXPECT_EQ(f.headerPrints, int(doc->pages.size()));
    EXPECT_EQ(f.footerPrints, int(c.products.size()));
}

// With reopen, the header reprinted after a page break resets the register rows in mid-listing,
// and the listing must still go on from where it broke. The kept-open case has a single product
// because without reopen the fixture loads the rows of all products into one listing.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pagination,
    ::testing::Values(PaginationCase{"TwoShortProducts", {{1, "P1", 1, 3}, {2, "P2", 1, 2}}, true},
                      PaginationCase{"LongListingReopened", {{1, "P1", 1, 95}, {2, "P2", 1, 4}}, true},
                      PaginationCase{"LongListingKeptOpen", {{1, "P1", 1, 95}}, false},
                      PaginationCase{"SeveralOrdersRepeatTheListing", {{1, "P1", 3, 20}, {2, "P2", 2, 1}}, true},
                      PaginationCase{"ListingEndsExactlyAtPageEnd", {{1, "P1", 1, 37}, {2, "P2", 1, 1}}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, ContinuedRowsStartBelowTheReprintedHeaderAndStayAboveTheFooter) {
    RegisterReport f({{1, "P1", 1, 95}});
    const auto doc = f.report.generate();
    ASSERT_GE(doc->pageCount(), 3);
    const PageSetup& s = f.report.pageSetup();
    // Expected edges of the row area, worked out from the page setup and the fixture's band
    // heights and not from the output.
    const double bodyTop = s.marginTopMm + RegisterReport::kPageHeader + RegisterReport::kGroupHeader;
    const double footerTop = s.paperHeightMm - s.marginBottomMm - RegisterReport::kPageFooter;
    for (const Page& page : doc->pages) {
        std::vector<float> tops;
        // The code text lies 0.5 mm below the top of its row, so taking that off gives the row's
        // own top.
        for (const auto& p : page.items)
            if (p.kind == Primitive::Text && page.textOf(p).startsWith("P1-")) tops.push_back(p.y - 0.5f);
        ASSERT_FALSE(tops.empty());
        EXPECT_NEAR(tops.front(), bodyTop, 1e-3);
        for (size_t i = 1; i < tops.size(); ++i) EXPECT_NEAR(tops[i] - tops[i - 1], RegisterReport::kRow, 1e-3);
        EXPECT_LE(tops.back() + RegisterReport::kRow, footerTop + 1e-3);
    }
}

TEST(Layout, GroupFooterShowsTheGroupsLastRowAndPageFooterNumbersPagesWithoutTotal) {
    RegisterReport f({{1, "P1", 1, 95}, {2, "P2", 1, 2}});
    const auto doc = f.report.generate();
    ASSERT_GE(doc->pageCount(), 4);
    for (int i = 0; i < doc->pageCount(); ++i) {
        const Primitive* page = doc->pages[size_t(i)].findText(QStringLiteral("Page %1").arg(i + 1));
        ASSERT_NE(page, nullptr) << "page " << i + 1;
        EXPECT_EQ(page->align, Align::Right);
    }
    // The footer of the first product closes its last page, before the second product's page.
    const Page& lastOfFirst = doc->pages[size_t(doc->pageCount() - 2)];
    // The second product's two rows take one page, so the page before the last is the one that
    // ends the first product: index 2 of 4 pages.
    const auto texts = lastOfFirst.texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), QString("P1")), texts.end());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), QString("P1")), 2);  // group header + group footer
    EXPECT_FALSE(hasText(lastOfFirst, "P2"));
}

TEST(Layout, EmptyDataGivesOneBlankPage) {
    RegisterReport f({});
    bool headerRan = false;
    // Takes the place of the fixture's title handler: with no data row the header must neither run
    // its handler nor print.
    f.report.pageHeader().beforePrint = [&](Band&) { headerRan = true; };
    const auto doc = f.report.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    EXPECT_TRUE(doc->pages[0].items.empty());
    EXPECT_FALSE(headerRan);
}

// Band logic sets positions in the report's unit; the engine keeps millimetres.
TEST(Layout, BandLogicSetsPositionsInTheReportsUnit) {
    RegisterReport f({{1, "P1", 1, 1}});
    f.report.setUnits(Unit::Inch);
    // The separator sits in the sub-report's own detail band, so the unit set on the outer report
    // has to hold for elements nested in it too.
    Band& row = static_cast<SubReport*>(f.report.detail().find("sub"))->report().detail();
    auto* separator = static_cast<Line*>(row.find("separator"));
    row.beforePrint = [&](Band&) {
        // Has to be off for the position and width to count: a line that follows its band starts
        // at the margin and takes the printable width.
        separator->setFollowsBandWidth(false);
        separator->setLeft(2.2866);
        separator->setWidth(8.8496);
    };
    const auto doc = f.report.generate();
    const double margin = f.report.pageSetup().marginLeftMm;
    const Primitive* line = nullptr;
    // 8.8496 inches is 224.78 mm. That width, with a height of 0, tells this line from the
    // fixture's group footer and page footer lines, which are 283 and 284.3 mm wide.
    for (const auto& p : doc->pages[0].items)
        if (p.kind == Primitive::Line && p.h == 0 && std::abs(p.w - 224.78) < 0.01) line = &p;
    ASSERT_NE(line, nullptr);
    EXPECT_NEAR(line->x, margin + 58.08, 0.01);
    EXPECT_NEAR(separator->left(), 2.2866, 1e-9);
    // Reading converts as well: the kind column was placed at 1 mm before the unit changed and
    // reads as 1 / 25.4, about 0.039 inch.
    EXPECT_NEAR(row.find("kind")->left(), 1 / 25.4, 1e-9);
}

TEST(Layout, LineFollowingTheBandSpansThePrintableWidth) {
    RegisterReport f({{1, "P1", 1, 1}});
    const auto doc = f.report.generate();
    const Page& page = doc->pages[0];
    const PageSetup& s = f.report.pageSetup();
    const double rowTop = s.marginTopMm + RegisterReport::kPageHeader + RegisterReport::kGroupHeader;
    const Primitive* separator = nullptr;
    // A Bottom line is drawn at the lower edge of its 0.265 mm high box, so the first row's
    // separator lies at rowTop + 0.265.
    for (const auto& p : page.items)
        if (p.kind == Primitive::Line && std::abs(p.y - (rowTop + 0.265)) < 1e-3) separator = &p;
    ASSERT_NE(separator, nullptr);
    EXPECT_NEAR(separator->x, s.marginLeftMm, 1e-3);
    EXPECT_NEAR(separator->w, s.printableWidthMm(), 1e-3);
}

// A growing band takes the height of its stretching text; a fixed band keeps
// its height and lets a taller text run down over the next band.
TEST(Layout, GrowingAndFixedBands) {
    // '\r' ends a line, so the first row prints three lines. The second row's short text serves as
    // a marker for where the next band starts.
    MemoryPipeline data({"TEXT"}, {{Variant("one\rtwo\rthree")}, {Variant("x")}});
    for (bool grows : {true, false}) {
        Report report;
        report.setPipeline(&data);
        Band& d = report.detail();
        d.setHeightMm(4);
        d.setGrows(grows);
        auto& t = d.addDataText("t", "TEXT", 0, 1, 50, 3);
        t.setStretch(grows);
        t.setWordWrap(true);
        const auto doc = report.generate();
        const Page& page = doc->pages[0];
        // One text per row: both begin 1 mm below the top of their band, so the distance between
        // them is the height of the first band.
        ASSERT_EQ(page.items.size(), 2u);
        const Primitive& first = page.items[0];
        const Primitive& second = page.items[1];
        EXPECT_EQ(first.lineCount, 3u);
        const float spacing = page.fonts->fonts[first.font].lineSpacingMm;
        if (grows) {
            EXPECT_NEAR(first.h, 3 * spacing, 1e-4);
            EXPECT_NEAR(second.y - first.y, 1 + 3 * spacing, 1e-4);
        } else {
            EXPECT_NEAR(first.h, 3, 1e-4);
            EXPECT_NEAR(second.y - first.y, 4, 1e-4);
        }
    }
}

// A 500 mm band fits no page. If it were moved to a new page whenever it does not fit, layout
// would never end; it prints on a fresh page regardless, so two rows give two pages.
TEST(Layout, BandTallerThanAPagePrintsOnceInsteadOfBreakingForever) {
    MemoryPipeline data({"A"}, {{Variant(1)}, {Variant(2)}});
    Report report;
    report.setPipeline(&data);
    report.detail().setHeightMm(500);
    report.detail().addDataText("a", "A", 0, 0, 10, 4);
    const auto doc = report.generate();
    EXPECT_EQ(doc->pageCount(), 2);
}

struct WrapCase {
    const char* name;
    QString text;
    double width;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class Wrapping : public ::testing::TestWithParam<WrapCase> {};

// Lines fit their box, keep every character, and are as full as they can be.
TEST_P(Wrapping, BreaksAtWordsThenCharactersAndAtCarriageReturns) {
    const auto& c = GetParam();
    MemoryPipeline data({"TEXT"}, {{Variant(c.text.toStdString())}});
    Report report;
    report.setPipeline(&data);
    auto& t = report.detail().addDataText("t", "TEXT", 0, 0, c.width, 3);
    t.setWordWrap(true);
    t.font().sizePt = 8;
    const auto doc = report.generate();
    const Page& page = doc->pages[0];
    ASSERT_EQ(page.items.size(), 1u);
    const Primitive& p = page.items[0];
    std::vector<TextLine> lines(page.lines.begin() + p.firstLine, page.lines.begin() + p.firstLine + p.lineCount);

    QString rebuilt;
    // "\r\n" comes first in the pattern, so a pair counts as one break and does not add an empty
    // paragraph.
    const QStringList paragraphs = c.text.split(QRegularExpression("\r\n|\r|\n"));
    for (const auto& l : lines) {
        EXPECT_LE(l.widthMm, c.width + 1e-4) << l.text.toStdString();
        rebuilt += l.text;
    }
    QString original = paragraphs.join("");
    // Spaces are left out of the comparison because a break may drop the one it replaces. The
    // other characters must still be there, in order.
    EXPECT_EQ(QString(rebuilt).remove(' '), original.remove(' '));
    // Each paragraph starts a line of its own.
    size_t lineIndex = 0;
    for (const QString& para : paragraphs) {
        ASSERT_LT(lineIndex, lines.size());
        EXPECT_TRUE(para.startsWith(lines[lineIndex].text)) << para.toStdString();
        QString consumed;
        while (lineIndex < lines.size() && consumed.size() < QString(para).remove(' ').size())
            consumed += QString(lines[lineIndex++].text).remove(' ');
    }
    EXPECT_EQ(lineIndex, lines.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wrapping,
    ::testing::Values(WrapCase{"CarriageReturn", "Verificação de\rPH", 50}, WrapCase{"CrLf", "PSO/\r\nPHS", 50},
                      WrapCase{"WordsOverSeveralLines", "Planilha de controle do abate e da sangria em trilho", 20},
                      WrapCase{"WordLongerThanTheBox", "RASTREABILIDADE-0000000000000000000000000", 12},
                      WrapCase{"MixedCrAndWrap", "Resumo do abate diario\rPSO/PHS do lote", 15}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, WrappedLinesAreAsLongAsTheBoxAllows) {
    MemoryPipeline data({"TEXT"}, {{Variant("aa bb cc dd ee ff gg hh ii jj kk ll")}});
    Report report;
    report.setPipeline(&data);
    auto& t = report.detail().addDataText("t", "TEXT", 0, 0, 15, 3);
    t.setWordWrap(true);
    const auto doc = report.generate();
    const Page& page = doc->pages[0];
    const Primitive& p = page.items[0];
    ASSERT_GT(p.lineCount, 1u);
    TextMeasurer m(std::make_shared<FontTable>());
    // A font index belongs to the table that gave it out. This measurer has its own table, so it
    // looks the font up again and does not use p.font.
    const uint16_t font = m.fontIndex(t.font());
    // The last line is left out, since no word follows it. For the others, the line plus a space
    // and the first word of the next line must exceed 15 mm; otherwise that word was wrapped too
    // early.
    for (uint32_t i = 0; i + 1 < p.lineCount; ++i) {
        const QString& line = page.lines[p.firstLine + i].text;
        const QString nextWord = page.lines[p.firstLine + i + 1].text.section(' ', 0, 0);
        EXPECT_GT(m.widthMm(font, line + " " + nextWord), 15) << "line " << i << " could have taken " << nextWord.toStdString();
    }
}

TEST(Layout, SystemVariablesAndFormatsUseTheReportSettings) {
    MemoryPipeline data({"QTD", "PESO", "PEDIDO", "REVISAO"},
                        {{Variant(int64_t(1234)), Variant(12345.678), Variant(int64_t(12345)),
                          Variant::date(encodeDateTime(2024, 3, 5, 0, 0, 0))}});
    Report report;
    report.setPipeline(&data);
    report.setNow(encodeDateTime(2024, 3, 5, 14, 7, 33));
    Band& d = report.detail();
    d.addDataText("qtd", "QTD", 0, 0, 20, 4).setDisplayFormat(",0");
    d.addDataText("peso", "PESO", 30, 0, 20, 4).setDisplayFormat("#,##0.000");
    d.addDataText("pedido", "PEDIDO", 60, 0, 20, 4);
    // The field name differs in case from the column REVISAO and must still be found.
    d.addDataText("revisao", "revisao", 90, 0, 20, 4).setDisplayFormat("dd/mm/yyyy");
    d.addSystemVariable("now", SystemVariable::Variable::DateTime, 120, 0, 30, 4).setDisplayFormat("dd/mm/yyyy hh:mm");
    FormatSettings plant;
    plant.decimalSeparator = ',';
    plant.thousandSeparator = '.';
    report.setFormatSettings(plant);
    // Without a display format PEDIDO prints as 12345, ungrouped, though the same settings group
    // QTD as 1.234.
    EXPECT_EQ(report.generate()->pages[0].texts(),
              (std::vector<QString>{"1.234", "12.345,678", "12345", "05/03/2024", "05/03/2024 14:07"}));
    FormatSettings us;
    us.decimalSeparator = '.';
    us.thousandSeparator = ',';
    report.setFormatSettings(us);
    // Separators are applied when the report is generated, so the same elements follow the new
    // settings. Index 1 is PESO.
    EXPECT_EQ(report.generate()->pages[0].texts()[1], "12,345.678");
}

// A long report takes minutes: each page footer tells when that page printed.
TEST(Layout, TheFootersDateAndTimeIsReadWhenTheFooterPrints) {
    RegisterReport f({{1, "P1", 1, 95}});
    f.report.pageFooter()
        .addSystemVariable("when", SystemVariable::Variable::DateTime, 200, 0.5, 30, 3.2)
        .setDisplayFormat("dd/mm/yyyy hh:mm");
    int minutes = 0;
    f.report.setClock([&] { return encodeDateTime(2024, 3, 5, 14, minutes, 0); });
    // A copy of the fixture's handler, called from the new one: assigning beforePrint replaces the
    // old handler, and the title would stay unset.
    const auto before = f.report.pageHeader().beforePrint;
    f.report.pageHeader().beforePrint = [&](Band& b) {
        minutes += 10;  // the clock moves on while the page is laid out
        before(b);
    };
    const auto doc = f.report.generate();
    ASSERT_GE(doc->pageCount(), 3);
    // A page's header runs before its footer, so page 1 reads 14:10, page 2 14:20 and page 3
    // 14:30. A time taken once at the start would print the same minute throughout.
    for (int i = 0; i < doc->pageCount(); ++i)
        EXPECT_NE(doc->pages[size_t(i)].findText(QStringLiteral("05/03/2024 14:%1").arg((i + 1) * 10)), nullptr)
            << "page " << i + 1;
}

TEST(Layout, ErrorsFromHandlersAndPipelinesReachTheCaller) {
    RegisterReport f({{1, "P1", 1, 3}});
    f.report.detail().beforePrint = [](Band&) { throw std::runtime_error("ORA-00942: table or view does not exist"); };
    EXPECT_THROW(f.report.generate(), std::runtime_error);

    RegisterReport g({{1, "P1", 1, 3}});
    // setField accepts the name; it is looked up in the pipeline while the report is generated, so
    // the error comes from there.
    static_cast<DataText*>(g.report.findElement("code"))->setField("NO_SUCH_FIELD");
    EXPECT_THROW(g.report.generate(), std::out_of_range);
}

TEST(Layout, CancelStopsAtThePageBoundaryAndProgressCountsPages) {
    RegisterReport f({{1, "P1", 1, 400}});
    std::vector<int> progress;
    f.report.setProgressCallback([&](int pages) {
        progress.push_back(pages);
        // The request is made while page 2 is being reported, so that page is kept and no third
        // one follows.
        if (pages == 2) f.report.requestCancel();
    });
    const auto doc = f.report.generate();
    EXPECT_TRUE(doc->cancelled);
    EXPECT_EQ(doc->pageCount(), 2);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));

    // Left in place, the callback would cancel the second run at page 2 as well.
    f.report.setProgressCallback(nullptr);
    const auto full = f.report.generate();  // a new run is not cancelled by the old request
    EXPECT_FALSE(full->cancelled);
    EXPECT_GT(full->pageCount(), 2);
}

}  // namespace

namespace {

TEST(Layout, OpaqueTextPaintsItsBoxBeforeTheTextAndTransparentTextDoesNot) {
    fixture::MemoryPipeline data({"A"}, {{fixture::Variant("x")}});
    for (bool transparent : {false, true}) {
        fixture::Report report;
        report.setPipeline(&data);
        auto& t = report.detail().addDataText("a", "A", 10, 1, 30, 4);
        t.setTransparent(transparent);
        t.setBackgroundColor(QColor(200, 200, 200));
        const auto doc = report.generate();
        // Items are in the order they are painted, so the background must come first or it would
        // cover the text.
        const auto& items = doc->pages[0].items;
        ASSERT_EQ(items.size(), transparent ? 1u : 2u);
        if (!transparent) {
            EXPECT_EQ(items[0].kind, fixture::Primitive::Rect);
            EXPECT_EQ(items[0].fill, qRgb(200, 200, 200));
            EXPECT_EQ(items[0].penPt, 0);
            EXPECT_EQ(items[0].x, items[1].x);
            EXPECT_EQ(items[0].w, items[1].w);
        }
        EXPECT_EQ(items.back().kind, fixture::Primitive::Text);
    }
}

}  // namespace

// A figure wider than its box prints whole in a smaller size of its font on
// the same baseline, or as '#' across the box once that size would pass the
// floor; a description keeps its size and is cut.
// A register listing whose kind caption takes two lines of a taller box than
// its row, hidden where it repeats the row before (as the report's band
// logic does): the second line stands in the next row's cell only when that
// row leaves it empty; where the next row prints its own caption, or no row
// follows on the page, the caption is fitted into its own row, on one line.
struct CaptionListing {
    // The single row here prints the outer detail band once, so the whole listing comes from the
    // sub-report. Both pipelines are declared before the report, which is given pointers to them,
    // and so outlive it.
    MemoryPipeline main{{"K"}, {{Variant(1)}}};
    MemoryPipeline rows{{"TIPO"}};
    Report report;
    DataText* caption = nullptr;
    QString last;

    explicit CaptionListing(const std::vector<QString>& captions) {
        for (const QString& c : captions) rows.appendRow({Variant(c.toStdString())});
        report.setPipeline(&main);
        report.pageFooter().setHeightMm(4.498);
        report.pageFooter().addLabel("footer", "VELMORIA Software", 0, 0.529, 26.374, 3.26);
        Band& detail = report.detail();
        detail.setGrows(true);
        ChildReport& child = detail.addSubReport("sub", 0, 0, 284.3, 5.027).report();
        child.setPipeline(&rows);
        Band& row = child.detail();
        row.setHeightMm(4.233);
        caption = &row.addDataText("caption", "TIPO", 1.058, 0.507, 52.917, 6.35);
        caption->setFont(FontSpec{QStringLiteral("Arial"), 8});
        caption->setWordWrap(true);
        caption->setRunsIntoNextRow(true);
        // Runs before afterPrint stores the row's text in last, so it compares with the row above.
        // last is not cleared between runs, hence one CaptionListing for one generate(). The
        // handler captures this, so the object must stay where it is.
        row.beforePrint = [this](Band&) { caption->setVisible(caption->text() != last); };
        row.afterPrint = [this](Band&) { last = caption->text(); };
    }
};

TEST(Layout, ACaptionRunsIntoTheNextRowOnlyWhereThatRowLeavesItsCellEmpty) {
    // Rows of one line each: how many fill the first page.
    std::vector<QString> plain;
    for (int i = 1; i <= 100; ++i) plain.push_back(QStringLiteral("Linha %1").arg(i));
    // The captions differ, so none is hidden and a page holds one text per row plus the footer,
    // which is taken off.
    const int perPage = int(CaptionListing(plain).report.generate()->pages[0].texts().size()) - 1;  // the footer
    ASSERT_GT(perPage, 10);

    struct Case {
        const char* what;
        std::vector<const char*> captions;
        bool lastOfPage;                    // the rows before fill the page up to the first caption
        std::vector<QString> firstCaption;  // the lines the first caption prints as
        bool smaller;                       // in a smaller size than the design's 8 pt
    };
    const Case cases[] = {
        {"the next row shows its own caption",
         {"Síntese de Desossa\r(Produção)", "Conferência de \rExpedição"},
         false,
         {"Síntese de Desossa (Produção)"},
         false},
        {"the next row continues the kind",
         {"Síntese de Desossa\r(Produção)", "Síntese de Desossa\r(Produção)"},
         false,
         {"Síntese de Desossa", "(Produção)"},
         false},
        {"the last row of the listing", {"Verificação de PH\rPSO/PHS"}, false, {"Verificação de PH PSO/PHS"}, false},
        {"the last row of a page",
         {"Verificação de PH\rPSO/PHS", "Verificação de PH\rPSO/PHS"},
         true,
         {"Verificação de PH PSO/PHS"},
         false},
        {"too wide for one line at its size",
         {"Conferência dos volumes de\rExpedição e de estoque", "Outra"},
         false,
         {"Conferência dos volumes de Expedição e de estoque"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<QString> captions;
        // One row short of a full page: the first caption takes the last place on page 1 and its
        // repeat opens page 2. With 30 rows to a page, that is 29 plain ones.
        if (c.lastOfPage) captions.assign(plain.begin(), plain.begin() + perPage - 1);
        for (const char* text : c.captions) captions.push_back(QString::fromUtf8(text));
        CaptionListing listing(captions);
        const auto doc = listing.report.generate();

        const Page& on = doc->pages[0];
        // The first text that is not a filler row is the caption under test, as the footer comes
        // after the rows.
        const Primitive* shown = nullptr;
        for (const Primitive& p : on.items)
            if (!shown && p.kind == Primitive::Text && !on.lines[p.firstLine].text.startsWith(QStringLiteral("Linha")))
                shown = &p;
        ASSERT_NE(shown, nullptr);
        std::vector<QString> lines;
        for (uint32_t i = 0; i < shown->lineCount; ++i) lines.push_back(on.lines[shown->firstLine + i].text.trimmed());
        EXPECT_EQ(lines, c.firstCaption);
        const float size = doc->fonts->fonts[shown->font].spec.sizePt;
        if (c.smaller) {
            EXPECT_LT(size, 8);
            EXPECT_LE(on.lines[shown->firstLine].widthMm, shown->w + 1e-4);
        } else {
            EXPECT_EQ(size, 8);
        }
        EXPECT_EQ(doc->pageCount(), c.lastOfPage ? 2 : 1);
        // Every text of every page still reads its own lines, the footer last.
        for (const Page& page : doc->pages) {
            // Fitting a caption turns two lines into one. Texts placed after it index the same
            // list, so their firstLine must still fall inside it and on their own text.
            for (const Primitive& p : page.items)
                if (p.kind == Primitive::Text) {
                    ASSERT_LE(p.firstLine + p.lineCount, page.lines.size());
                }
            EXPECT_EQ(page.texts().back(), QStringLiteral("VELMORIA Software"));
        }
    }
}

TEST(Layout, FiguresWiderThanTheirBoxShrinkOrTurnIntoHashesButAreNeverCut) {
    // prints names the expected outcome: the text at the design size, at a smaller size, or
    // replaced by '#'. In these cases only figures shrink or are replaced; the description stays
    // at 8 pt.
    struct Case {
        const char* what;
        const char* text;
        double widthMm;
        bool figure;
        enum { Design, Smaller, Hashes } prints;
    };
    const Case cases[] = {
        {"fits", "1.234,500", 30, true, Case::Design},
        {"a little too wide", "100.000.000,000", 19.724, true, Case::Smaller},
        {"the widest mask", "999.999.999.999,999", 19.724, true, Case::Smaller},
        {"past the floor", "126.999.999.999,873", 9, true, Case::Hashes},
        {"a description", "CONTRA FILÉ DE NOVILHO", 9, false, Case::Design},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (Align align : {Align::Left, Align::Right, Align::Centre}) {
            MemoryPipeline data({"V"}, {{Variant(c.text)}});
            Report report;
            report.setPipeline(&data);
            auto& t = report.detail().addDataText("v", "V", 10, 0, c.widthMm, 3.175);
            t.setFont(FontSpec{QStringLiteral("Arial"), 8});
            t.setAlignment(align);
            t.setHoldsFigure(c.figure);
            const auto doc = report.generate();
            const Page& page = doc->pages[0];
            ASSERT_EQ(page.items.size(), 1u);
            const Primitive& p = page.items[0];
            const DocumentFont& font = doc->fonts->fonts[p.font];
            ASSERT_EQ(p.lineCount, 1u);
            const TextLine& line = page.lines[p.firstLine];
            switch (c.prints) {
                case Case::Design:
                    EXPECT_EQ(line.text, QString::fromUtf8(c.text));
                    EXPECT_EQ(font.spec.sizePt, 8);
                    // Clip goes with a line wider than its box. The figure that fits must be
                    // without it, and the description, too long for 9 mm, must have it.
                    EXPECT_EQ(bool(p.flags & Primitive::Clip), line.widthMm > p.w) << "only a description is cut";
                    break;
                case Case::Smaller:
                    EXPECT_EQ(line.text, QString::fromUtf8(c.text));
                    EXPECT_LT(font.spec.sizePt, 8);
                    EXPECT_GE(font.spec.sizePt, TextElement::kSmallestFigurePt);
                    EXPECT_LE(line.widthMm, p.w + 1e-4);
                    EXPECT_GT(line.widthMm, p.w * 0.9) << "shrunk no more than it must";
                    EXPECT_FALSE(p.flags & Primitive::Clip);
                    break;
                case Case::Hashes:
                    EXPECT_TRUE(QRegularExpression(QStringLiteral("^#{2,}$")).match(line.text).hasMatch())
                        << line.text.toStdString();
                    EXPECT_LE(line.widthMm, p.w + 1e-4);
                    // A whole number of '#' seldom fills the box exactly, so the bound is looser
                    // than for shrunk text.
                    EXPECT_GT(line.widthMm, p.w * 0.7) << "the row of '#' fills the box";
                    EXPECT_FALSE(p.flags & Primitive::Clip);
                    break;
            }
            // Smaller or not, the figure stands on the design size's baseline.
            TextMeasurer design(std::make_shared<FontTable>());
            // p.y is the top of the text and the baseline lies one ascent below it. A smaller font
            // has a smaller ascent, so its top must move down by the difference: with ascents of
            // 2.5 and 2.0 mm, by 0.5 mm.
            const float ascent = design.font(design.fontIndex(t.font())).ascentMm;
            EXPECT_NEAR(p.y + font.ascentMm, report.pageSetup().marginTopMm + ascent, 1e-4);
        }
    }
}

// A whole text (a traceability code) shrinks as far as it must, past the
// figures' floor, and past its own floor breaks between characters: never a
// '#', never a character lost or cut at the box.
TEST(Layout, AWholeTextShrinksPastTheFiguresFloorAndIsNeverCutOrHidden) {
    const QString code40 = QStringLiteral("1234-05-065-24-9876543210-ABCDEFGH-00042");
    // Ten copies, 400 characters, are too long for the box even at the smallest size allowed and
    // so have to take several lines.
    const QString code400 = code40.repeated(10);
    ASSERT_EQ(code40.size(), 40);
    for (const QString& text : {code40, code400}) {
        SCOPED_TRACE(text.size());
        MemoryPipeline data({"V"}, {{Variant(text.toStdString())}});
        Report report;
        report.setPipeline(&data);
        auto& t = report.detail().addDataText("v", "V", 10, 0, 35.922, 3.44);
        t.setFont(FontSpec{QStringLiteral("Arial"), 8});
        t.setAlignment(Align::Right);
        t.setPrintsWhole(true);
        const auto doc = report.generate();
        const Page& page = doc->pages[0];
        ASSERT_EQ(page.items.size(), 1u);
        const Primitive& p = page.items[0];
        const float size = doc->fonts->fonts[p.font].spec.sizePt;
        EXPECT_FALSE(p.flags & Primitive::Clip);
        EXPECT_FLOAT_EQ(p.w, 35.922f);
        QString printed;
        for (uint32_t i = 0; i < p.lineCount; ++i) {
            const TextLine& line = page.lines[p.firstLine + i];
            EXPECT_LE(line.widthMm, p.w + 1e-4);
            printed += line.text;
        }
        // The code has no spaces, so the joined lines must equal it exactly.
        EXPECT_EQ(printed, text);
        if (text.size() == 40) {
            EXPECT_EQ(p.lineCount, 1u);
            EXPECT_LT(size, TextElement::kSmallestFigurePt);
            EXPECT_GT(page.lines[p.firstLine].widthMm, p.w * 0.9) << "shrunk no more than it must";
        } else {
            EXPECT_GT(p.lineCount, 1u);
            // Breaking begins only once the size has reached the floor, so a text of several lines
            // stands exactly on it.
            EXPECT_EQ(size, TextElement::kSmallestWholeTextPt);
        }
        // The preview's archive takes the page back as laid out.
        EXPECT_EQ(*documentFromArchive(archiveBytes(*doc)), *doc);
    }
}
