/*
 * Checks that a pipeline gives a report the rows of its dataset in order, even when that dataset
 * is filled again between groups. The first test nests a subreport whose rows are made in the
 * group header's beforePrint, so the header must come before the detail reads them; it then
 * gathers the texts page by page and compares them with the rows put in. The second drives a
 * pipeline by hand, moving through it and reading fields by name, a null and a closed dataset
 * included.
 */
#include "platform/reporting/dataset_pipeline.h"
#include "platform/data/memory_dataset.h"
#include "platform/reporting/report.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

using namespace platform::reporting;
using platform::data::DataSetEvent;
using platform::data::FieldDef;
using platform::data::FieldType;
using platform::data::MemoryDataSet;
using platform::data::Variant;

// The band logic's way: a product's header closes the register dataset and
// opens it again with that product's rows. Listings run over page breaks.
TEST(DataSetPipeline, ListingsOverAReopenedDataSetNeitherRepeatNorLoseRows) {
    const std::vector<std::pair<int, int>> products = {{1, 80}, {2, 5}, {3, 45}};  // key, register rows
    MemoryDataSet main;
    main.createDataSet({{"AGRUPAMENTO", FieldType::Integer}, {"Produto", FieldType::String, 10}});
    for (const auto& [key, rows] : products) main.appendRecord({Variant(key), Variant("P" + std::to_string(key))});
    MemoryDataSet registers;
    int mainMoves = 0;
    // Added after the records, so that only moves made by the report count: for three rows four
    // are expected, one each and one more.
    main.addObserver([&](auto&, DataSetEvent e) { mainMoves += e == DataSetEvent::RowChanged; });

    DataSetPipeline mainPipe(main), registerPipe(registers);
    Report report;
    report.setPipeline(&mainPipe);
    report.pageHeader().setHeightMm(10);
    Group& g = report.addGroup("g", "agrupamento");
    g.setStartsNewPage(true);
    g.header().setHeightMm(10);
    g.header().addDataText("product", "PRODUTO", 0, 0, 40, 4);
    g.header().beforePrint = [&](Band&) {
        // The key doubles as the index into products, key 1 being entry 0, so keys must run from 1
        // without gaps.
        const int key = mainPipe.fieldValue("AGRUPAMENTO").toInt32();
        registers.createDataSet({{"CODIGO", FieldType::String, 20}});
        for (int r = 1; r <= products[size_t(key - 1)].second; ++r)
            registers.appendRecord({Variant("P" + std::to_string(key) + "-" + std::to_string(r))});
        registers.first();
    };
    g.footer().setHeightMm(3);
    g.footer().addDataText("last", "produto", 0, 0, 40, 3);
    report.detail().setGrows(true);
    SubReport& sub = report.detail().addSubReport("sub", 0, 0, 200, 5);
    sub.report().setPipeline(&registerPipe);
    sub.report().detail().setHeightMm(4.233);
    sub.report().detail().addDataText("code", "codigo", 10, 0, 40, 4);
    report.pageFooter().setHeightMm(5);

    const auto doc = report.generate();
    std::map<QString, std::vector<int>> seen;
    std::map<QString, int> footers;
    // Matches a register row such as P1-7 and leaves out the bare product names of header and
    // footer.
    static const QRegularExpression code("^(P\\d+)-(\\d+)$");
    for (const Page& page : doc->pages) {
        const auto texts = page.texts();
        for (const QString& t : texts)
            if (auto m = code.match(t); m.hasMatch()) seen[m.captured(1)].push_back(m.captured(2).toInt());
        // Header and footer both name the product on the page where it ends.
        for (const auto& [key, rows] : products)
            if (std::count(texts.begin(), texts.end(), QString("P%1").arg(key)) == 2) ++footers[QString("P%1").arg(key)];
    }
    for (const auto& [key, rows] : products) {
        std::vector<int> expected(static_cast<size_t>(rows));
        for (int r = 0; r < rows; ++r) expected[size_t(r)] = r + 1;
        EXPECT_EQ(seen[QString("P%1").arg(key)], expected) << key;
        EXPECT_EQ(footers[QString("P%1").arg(key)], 1) << "footer of P" << key << " shows its own product";
    }
    // P1's 80 rows of 4.233 mm take 338.6 mm, and P3's 45 take 190.5, or 218.5 with the bands
    // around them; neither fits a landscape A4, 210 mm high. Each product starts a page, so there
    // are at least 2 + 1 + 2.
    EXPECT_GE(doc->pageCount(), 5);
    // Stepping back to a group's last row came from the kept rows: the dataset moved once per row.
    EXPECT_EQ(mainMoves, int(products.size()) + 1);
}

TEST(DataSetPipeline, ReadsFieldsByNameInAnyCase) {
    MemoryDataSet ds;
    ds.createDataSet({{"Codigo", FieldType::Integer}, {"DESCRICAO", FieldType::String, 20}});
    ds.appendRecord({Variant(7), Variant("Abate")});
    ds.appendRecord({Variant(8), Variant::null()});
    DataSetPipeline p(ds);
    p.first();
    ASSERT_FALSE(p.eof());
    EXPECT_EQ(p.fieldValue("CODIGO").toInt32(), 7);
    EXPECT_EQ(p.fieldValue("descricao").toString(), "Abate");
    EXPECT_THROW(p.fieldValue("NOPE"), std::out_of_range);
    p.next();
    EXPECT_TRUE(p.fieldValue("Descricao").isNull());
    p.next();
    EXPECT_TRUE(p.eof());
    // Rows count from 0, so this goes from the end back to the second record.
    p.seek(1);
    EXPECT_EQ(p.fieldValue("codigo").toInt32(), 8);
    ds.close();
    p.first();
    EXPECT_TRUE(p.eof());  // a closed dataset reads as empty
}

}  // namespace
