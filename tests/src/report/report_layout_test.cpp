// The pre-shipment report laid out into pages from the embedded server.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "platform/data/driver.h"
#include "platform/data/query.h"
#include "platform/reporting/data_pipeline.h"
#include "platform/reporting/pdf_device.h"
#include "server/embedded/driver.h"
#include "src/report/pre_shipment_report.h"
#include "src/session/global_library.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/system_features.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;
using platform::reporting::Document;
using platform::reporting::FormatSettings;
using platform::reporting::Page;
using platform::reporting::Primitive;
using report::PreShipmentReport;
using report::Shipment;

constexpr double kMargin = 6.35;

struct Box {
    double xMin, yMin, xMax, yMax;  // millimetres
};

// The words a PDF reader finds (on one page, or all), where it finds them.
std::multimap<QString, Box> pdfWords(const QString& pdf, int page = 0) {
    QStringList args = {QStringLiteral("-bbox"), pdf, QStringLiteral("-")};
    if (page > 0) args = QStringList{"-f", QString::number(page), "-l", QString::number(page)} + args;
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    std::multimap<QString, Box> words;
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    const double mm = 25.4 / 72;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.insert({m.captured(5),
                      {m.captured(1).toDouble() * mm, m.captured(2).toDouble() * mm, m.captured(3).toDouble() * mm,
                       m.captured(4).toDouble() * mm}});
    }
    return words;
}

class ReportLayout : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        testsupport::addShipmentDay(db);
        testsupport::addLargeShipment(db);
        library = std::make_unique<session::ScopedGlobalLibrary>();
        db.configure(library->DBXConnection, "1");
        report = std::make_unique<PreShipmentReport>(library->DBXConnection);
        FormatSettings plant;  // the plant's regional settings
        plant.decimalSeparator = QLatin1Char(',');
        plant.thousandSeparator = QLatin1Char('.');
        report->ppRelatorio.setFormatSettings(plant);
        report->ppRelatorio.setNow(platform::data::encodeDateTime(2024, 3, 5, 14, 30, 0));
    }
    void TearDown() override {
        report.reset();
        library.reset();
    }

    void run(int day, int64_t destination, double order = 0) {
        Shipment s;
        s.company = Variant(1.0);
        s.date = platform::data::encodeDate(2024, 3, day);
        s.destination = Variant(destination);
        s.order = order;
        report->run(s);
    }

    std::shared_ptr<Document> generate(int day, int64_t destination, double order = 0) {
        run(day, destination, order);
        return report->ppRelatorio.generate();
    }

    static int countText(const Document& doc, const QString& text) {
        int n = 0;
        for (const Page& p : doc.pages)
            for (const QString& t : p.texts()) n += t == text;
        return n;
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
    std::unique_ptr<PreShipmentReport> report;
};

TEST_F(ReportLayout, EachProductStartsItsOwnPageUnderTheDestinationTitle) {
    const QString kTitleUE = PreShipmentReport::kTitle + QStringLiteral("UNIÃO EUROPÉIA");
    const auto doc = generate(testsupport::kShipmentDay, 1);
    ASSERT_EQ(doc->pageCount(), 2);
    const std::vector<QString> products = {QStringLiteral("ALCATRA"), QStringLiteral("CONTRA FILÉ")};
    for (int i = 0; i < 2; ++i) {
        const Page& page = doc->pages[i];
        SCOPED_TRACE(i);
        ASSERT_NE(page.findText(kTitleUE), nullptr);
        EXPECT_NE(page.findText(QStringLiteral("FRIGORÍFICO ALFA LTDA")), nullptr);
        EXPECT_NE(page.findText(QStringLiteral("SIF 1234")), nullptr);
        EXPECT_NE(page.findText(products[i]), nullptr);
        EXPECT_EQ(page.findText(products[1 - i]), nullptr);
        EXPECT_NE(page.findText(QStringLiteral("Page %1").arg(i + 1)), nullptr);
        for (const QString& t : page.texts()) EXPECT_FALSE(t.contains(QLatin1String(" of "))) << t.toStdString();
    }
    // Product 10 went under two orders: its register table prints once per order.
    // Every listing (one per order of a product) starts with kind 1 after the
    // previous listing's last kind, so its caption shows each time.
    EXPECT_EQ(countText(*doc, QStringLiteral("Escala Abate")), 3);
    EXPECT_NE(doc->pages[1].findText(QStringLiteral("35,750")), nullptr);
    EXPECT_NE(doc->pages[1].findText(QStringLiteral("3")), nullptr);
}

// The register rows arrive formatted by the session ("43,750"); the totals the
// report formats itself follow the same characters whatever the process locale.
TEST_F(ReportLayout, TotalsAndOrderNumberFormats) {
    for (const QLocale& processLocale : {QLocale::c(), QLocale(QLocale::Portuguese, QLocale::Brazil)}) {
        SCOPED_TRACE(processLocale.name().toStdString());
        report->ppRelatorio.setFormatSettings(FormatSettings::fromLocale(processLocale));
        const auto doc = generate(testsupport::kLargeDay, 2);
        const Page& first = doc->pages.at(0);
        EXPECT_NE(first.findText(QStringLiteral("1.234")), nullptr);
        EXPECT_NE(first.findText(QStringLiteral("12.345,678")), nullptr);
        EXPECT_EQ(first.findText(QStringLiteral("12,345.678")), nullptr);
    }
    const auto doc = generate(testsupport::kLargeDay, 2);
    const Page& first = doc->pages.at(0);
    const Primitive* boxes = first.findText(QStringLiteral("1.234"));
    const Primitive* weight = first.findText(QStringLiteral("12.345,678"));
    ASSERT_NE(boxes, nullptr);
    ASSERT_NE(weight, nullptr);
    EXPECT_NE(first.findText(QStringLiteral("1200")), nullptr) << "the order prints without grouping";
    EXPECT_EQ(first.findText(QStringLiteral("1.200")), nullptr);
    // Where the group header puts them, below the page header.
    const double groupTop = kMargin + 24.871;
    EXPECT_NEAR(boxes->x, kMargin + 17.840, 0.01);
    EXPECT_NEAR(boxes->y, groupTop + 6.305, 0.01);
    EXPECT_NEAR(weight->x, kMargin + 87.357, 0.01);
    EXPECT_NE(first.findText(PreShipmentReport::kTitle + QStringLiteral("CHINA")), nullptr);
}

// Every box of the large shipment at the largest weight its column holds: the
// product total has more digits than a double keeps, and still prints whole.
TEST_F(ReportLayout, TotalsOfTheHeaviestBoxesPrintEveryDigit) {
    {
        auto writer = platform::data::findDriver("Ora")->connect(
            {{"DATABASE", db.path}, {"USER_NAME", db.user}, {"PASSWORD", db.password}});
        writer->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + db.rolePassword, {});
        for (const char* table : {"triva_ven.item_pedido_lote", "triva_pcp.lote_entrada"})
            writer->execute(std::string("update ") + table + " set peso = 999999999.999 where sequencial_produto = 12", {});
    }
    const auto doc = generate(testsupport::kLargeDay, 2);
    // 1,234 boxes, on the product's header of every page; the register groups
    // hold the boxes of one print day (31 or 30 of them).
    EXPECT_EQ(countText(*doc, QStringLiteral("1.233.999.999.998,766")), int(doc->pages.size()));
    const int days31 = testsupport::kLargeBoxes % testsupport::kLargePrintDays;
    // Production and shipped registers alike.
    EXPECT_EQ(countText(*doc, QStringLiteral("30.999.999.999,969")), 2 * days31);
    EXPECT_EQ(countText(*doc, QStringLiteral("29.999.999.999,970")), 2 * (testsupport::kLargePrintDays - days31));
}

TEST_F(ReportLayout, ARegisterTableRunsOverPagesWithoutLosingOrRepeatingARow) {
    const auto doc = generate(testsupport::kLargeDay, 2);
    ASSERT_GE(doc->pageCount(), 3);
    std::map<QString, int> printDates;  // DATA_PRODUCAO texts: one per row of kinds 5, 6 and 7
    const QRegularExpression shortDate(QStringLiteral("^\\d\\d/\\d\\d/\\d\\d$"));
    for (const Page& page : doc->pages) {
        EXPECT_NE(page.findText(QStringLiteral("PICANHA")), nullptr) << "the group header is reprinted";
        EXPECT_NE(page.findText(QStringLiteral("Registros Analisados")), nullptr);
        for (const QString& t : page.texts())
            if (shortDate.match(t).hasMatch()) ++printDates[t];
    }
    EXPECT_EQ(printDates.size(), size_t(testsupport::kLargePrintDays));
    for (const auto& [date, count] : printDates) EXPECT_EQ(count, 3) << date.toStdString();
    // Each kind's caption prints once, however many pages its rows take (a
    // line broken at the carriage return keeps no trailing blank).
    for (const QString& caption : {QStringLiteral("Escala Abate"), QStringLiteral("Síntese de Desossa\n(Produção)"),
                                   QStringLiteral("Conferência de\nExpedição"), QStringLiteral("Estoque de Produção")})
        EXPECT_EQ(countText(*doc, caption), 1) << caption.toStdString();
    // A row that continues its kind leaves the type column open: its separator starts at 58,08 mm.
    int open = 0, across = 0;
    for (const Page& page : doc->pages)
        for (const Primitive& p : page.items) {
            if (p.kind != Primitive::Line || p.h != 0) continue;
            if (std::abs(p.x - (kMargin + 58.08)) < 0.01 && std::abs(p.w - 224.78) < 0.05) ++open;
            if (std::abs(p.x - kMargin) < 0.01 && std::abs(p.w - 283.03) < 0.05) ++across;
        }
    EXPECT_EQ(across, 7 + 1) << "one full separator per kind, and the group footer's closing rule";
    EXPECT_EQ(open, 3 * testsupport::kLargePrintDays + 4 - 7);
}

TEST_F(ReportLayout, TheRegisterQueryRunsOncePerPrintingOfAProductGroup) {
    struct Case {
        int day;
        int64_t destination;
        int minPages;
        int64_t groups;
    };
    // One product over several pages; two products, one of them under two orders.
    for (const Case& c : {Case{testsupport::kLargeDay, 2, 3, 1}, Case{testsupport::kShipmentDay, 1, 2, 2}}) {
        run(c.day, c.destination);
        // The preview may lay the same run out again: each layout prints each group once more.
        for (int layout = 1; layout <= 2; ++layout) {
            const int64_t before = server::embedded::statementCount();
            const auto doc = report->ppRelatorio.generate();
            EXPECT_GE(doc->pageCount(), c.minPages) << "day " << c.day;
            EXPECT_EQ(server::embedded::statementCount() - before, c.groups) << "day " << c.day << ", layout " << layout;
        }
    }
}

// Keys as a session sees them: "key:number".
std::vector<std::string> keysOf(platform::data::Connection& connection) {
    platform::data::Query q(&connection);
    q.setSql("select chave, numero from triva.clausula_in order by 1, 2");
    std::vector<std::string> out;
    for (q.open(); !q.eof(); q.next()) out.push_back(q.field(0).asString() + ":" + q.field(1).asString());
    return out;
}

TEST_F(ReportLayout, TwoSessionsKeepTheirOwnKeys) {
    session::TGlobal_Library other;
    db.configure(other.DBXConnection, "1");
    PreShipmentReport second(other.DBXConnection);
    Shipment large;
    large.company = Variant(1.0);
    large.date = platform::data::encodeDate(2024, 3, testsupport::kLargeDay);
    large.destination = Variant(2.0);
    generate(testsupport::kShipmentDay, 1);  // this session: production table 1, slaughter lot 1
    second.run(large);                       // the other: table 2, lot 2
    EXPECT_EQ(keysOf(library->DBXConnection), (std::vector<std::string>{"1:1", "2:1"}));
    EXPECT_EQ(keysOf(other.DBXConnection), (std::vector<std::string>{"1:2", "2:2"}));
}

// A second process on the same file refills its own keys and sees only them.
TEST_F(ReportLayout, AnotherProcessKeepsItsOwnKeys) {
    if (!testsupport::canFork()) GTEST_SKIP() << "another process on the same file is made with fork";
    session::TGlobal_Library other;
    db.configure(other.DBXConnection, "1");
    PreShipmentReport second(other.DBXConnection);
    Shipment large;
    large.company = Variant(1.0);
    large.date = platform::data::encodeDate(2024, 3, testsupport::kLargeDay);
    large.destination = Variant(2.0);
    generate(testsupport::kShipmentDay, 1);  // this session: production table 1, slaughter lot 1
    second.run(large);                       // the other: table 2, lot 2
    const int code = testsupport::runForked([&] {
        session::TGlobal_Library mine;
        db.configure(mine.DBXConnection, "1");
        PreShipmentReport r(mine.DBXConnection);
        r.run(large);
        return keysOf(mine.DBXConnection) == std::vector<std::string>{"1:2", "2:2"} ? 0 : 2;
    });
    EXPECT_EQ(code, 0) << "2: the other process read other keys; 3: it failed";
    EXPECT_EQ(keysOf(library->DBXConnection), (std::vector<std::string>{"1:1", "2:1"}));
    EXPECT_EQ(keysOf(other.DBXConnection), (std::vector<std::string>{"1:2", "2:2"}));
}

TEST_F(ReportLayout, APageNumberWiderThanItsBoxStillReadsWhole) {
    auto& footer = report->ppRelatorio.pageFooter();
    auto* number = static_cast<platform::reporting::TextElement*>(footer.find(QStringLiteral("ppSystemVariable3")));
    number->setWidthMm(3);  // as narrow as "Page 164" is for its box
    const auto doc = generate(testsupport::kShipmentDay, 1);
    const Primitive* text = doc->pages.at(0).findText(QStringLiteral("Page 1"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->flags & Primitive::Clip, 0) << "cut at the box's sides";
}

// One register row of the laid-out page against the layout's table: cells,
// alignments, the row's vertical rules; and the footer's font.
TEST_F(ReportLayout, ARegisterRowStandsWhereTheLayoutTablePutsIt) {
    const auto doc = generate(testsupport::kShipmentDay, 1);
    const Page& page = doc->pages.at(1);  // CONTRA FILÉ
    const Primitive* weight = page.findText(QStringLiteral("43,750"));
    ASSERT_NE(weight, nullptr);
    const float rowTop = weight->y - 0.508f;
    struct Cell {
        QString text;
        double x, w;
        platform::reporting::Align align;
    };
    using platform::reporting::Align;
    const std::vector<Cell> expected = {
        // One line: the next row prints its own caption in the cell below.
        {QStringLiteral("Síntese de Desossa (Produção)"), 1.058, 52.917, Align::Left},
        {QStringLiteral("02/03/2024"), 59.267, 15.301, Align::Centre},
        {QStringLiteral("TRC-1"), 76.729, 35.922, Align::Right},
        {QStringLiteral("-"), 116.152, 30.351, Align::Centre},
        {QStringLiteral("-"), 149.732, 29.154, Align::Centre},
        {QStringLiteral("04/03/24"), 181.437, 14.575, Align::Centre},
        {QStringLiteral("4"), 198.173, 16.611, Align::Right},
        {QStringLiteral("43,750"), 217.223, 19.724, Align::Right},
    };
    std::vector<const Primitive*> cells;
    std::vector<double> rules;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Text && std::abs(p.y - rowTop - 0.508f) < 0.01f) cells.push_back(&p);
        if (p.kind == Primitive::Line && p.w == 0 && std::abs(p.y - rowTop) < 0.01f) {
            EXPECT_NEAR(p.h, 4.233, 1e-3);
            rules.push_back(std::round((p.x - kMargin) * 1000) / 1000);
        }
    }
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        const Primitive& p = *cells[i];
        SCOPED_TRACE(expected[i].text.toStdString());
        EXPECT_EQ(page.textOf(p), expected[i].text);
        EXPECT_NEAR(p.x, kMargin + expected[i].x, 1e-3);
        EXPECT_NEAR(p.w, expected[i].w, 1e-3);
        EXPECT_EQ(p.align, expected[i].align);
        EXPECT_EQ(page.fonts->fonts[p.font].spec, (platform::reporting::FontSpec{QStringLiteral("Arial"), 8}));
    }
    EXPECT_EQ(rules,
              (std::vector<double>{0, 57.679, 75.936, 114.829, 148.409, 180.401, 197.334, 216.12, 238.919, 258.498, 282.84}));
    for (const QString& text : {QStringLiteral("VELMORIA Software"), QStringLiteral("Emissão:"), QStringLiteral("Page 2")}) {
        const Primitive* p = page.findText(text);
        ASSERT_NE(p, nullptr) << text.toStdString();
        EXPECT_EQ(page.fonts->fonts[p->font].spec, (platform::reporting::FontSpec{QStringLiteral("Arial"), 8}))
            << text.toStdString();
        EXPECT_GT(p->y, 210 - kMargin - 4.498);
    }
}

// The column headings are wider than their labels ("Revisão do", "Conferência"):
// each prints whole, centred on its label, inside the cell behind it.
TEST_F(ReportLayout, ColumnHeadingsReadWholeInsideTheirCells) {
    const auto doc = generate(testsupport::kShipmentDay, 1);
    const Page& page = doc->pages.at(0);
    platform::reporting::Band& header = report->ppRelatorio.groups()[0]->header();
    const double groupTop = kMargin + 24.871;
    int headings = 0;
    for (const auto& e : header.elements()) {
        if (e->kind() != platform::reporting::Element::Kind::Label || e->topMm() < 15.7) continue;
        const auto& label = static_cast<const platform::reporting::Label&>(*e);
        SCOPED_TRACE(label.text().toStdString());
        const double centre = kMargin + label.leftMm() + label.widthMm() / 2;
        const Primitive* printed = nullptr;
        for (const Primitive& p : page.items)
            if (p.kind == Primitive::Text && page.textOf(p) == label.text() &&
                std::abs(p.y - (groupTop + label.topMm())) < 1e-3 && std::abs(p.x + p.w / 2 - centre) < 1e-3)
                printed = &p;
        ASSERT_NE(printed, nullptr);
        EXPECT_EQ(printed->flags & Primitive::Clip, 0);
        const double inkWidth = page.lines[printed->firstLine].widthMm;
        const platform::reporting::Element* cell = nullptr;
        for (const auto& c : header.elements())
            if (c->kind() == platform::reporting::Element::Kind::Shape && c->topMm() > 15.7 && c->leftMm() <= centre - kMargin &&
                centre - kMargin < c->leftMm() + c->widthMm())
                cell = c.get();
        ASSERT_NE(cell, nullptr);
        EXPECT_GE(centre - inkWidth / 2, kMargin + cell->leftMm());
        EXPECT_LE(centre + inkWidth / 2, kMargin + cell->leftMm() + cell->widthMm());
        ++headings;
    }
    EXPECT_EQ(headings, 20);
}

TEST_F(ReportLayout, NoShipmentGivesOneBlankPage) {
    const auto doc = generate(6, 1);  // nothing invoiced that day
    ASSERT_EQ(doc->pageCount(), 1);
}

TEST_F(ReportLayout, AServerErrorWhileLayingOutReachesTheCaller) {
    generate(testsupport::kShipmentDay, 1);
    report->Q_Registros.setSql("select no_such_column from dual where :sequencial_produto = 1");
    report->Q_Relatorio.first();
    EXPECT_THROW(report->ppRelatorio.generate(), platform::data::DatabaseError);
}

// The PDF as a reader sees it: title, headings and totals where the layout puts them.
TEST_F(ReportLayout, PdfTextStandsWhereTheLayoutPutsIt) {
    const auto doc = generate(testsupport::kLargeDay, 2);
    const QString pdf = QString::fromStdString(dir.file("r213.pdf"));
    platform::reporting::writePdf(*doc, pdf);
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const auto words = pdfWords(pdf, 1);
    auto find = [&](const QString& w) {
        auto it = words.find(w);
        EXPECT_NE(it, words.end()) << w.toStdString();
        return it == words.end() ? Box{} : it->second;
    };
    const double groupTop = kMargin + 24.871;
    // Left-aligned texts start at their box's left edge.
    EXPECT_NEAR(find(QStringLiteral("1.234")).xMin, kMargin + 17.840, 0.5);
    EXPECT_NEAR(find(QStringLiteral("12.345,678")).xMin, kMargin + 87.357, 0.5);
    EXPECT_NEAR(find(QStringLiteral("Peso:")).xMin, kMargin + 77.334, 0.5);
    // Right-aligned captions end at their box's right edge.
    EXPECT_NEAR(find(QStringLiteral("Pedido:")).xMax, kMargin + 1.323 + 15.344, 0.5);
    // The title is centred on the page header's width; it starts with "RELATÓRIO" and ends with "CHINA".
    const Box title = find(QStringLiteral("RELATÓRIO"));
    const Box china = find(QStringLiteral("CHINA"));
    EXPECT_NEAR((title.xMin + china.xMax) / 2, kMargin + 0.508 + 282.957 / 2, 0.5);
    // Centred headings of the register table.
    const Box registros = find(QStringLiteral("Registros"));
    const Box analisados = find(QStringLiteral("Analisados"));
    EXPECT_NEAR((registros.xMin + analisados.xMax) / 2, kMargin + 13.169 + 32.978 / 2, 0.5);
    const Box liquido = find(QStringLiteral("Líquido"));
    EXPECT_NEAR((find(QStringLiteral("Peso")).xMin + liquido.xMax) / 2, kMargin + 217.864 + 20.147 / 2, 0.5);
    // Rows: texts sit in the first millimetres of their boxes.
    EXPECT_NEAR(title.yMin, kMargin + 18.528, 0.5);
    EXPECT_NEAR(find(QStringLiteral("1.234")).yMin, groupTop + 6.305, 0.5);
    EXPECT_NEAR(registros.yMin, groupTop + 20.728, 0.5);
}

// The report's own layout and band handlers over rows held in memory: every
// data text reads the in-memory rows instead of the queries.
struct InMemoryReport {
    static inline const std::vector<std::string> kMainFields = {
        "AGRUPAMENTO",    "TITULO_RELATORIO",  "SEQUENCIAL_PRODUTO",     "ESTABELECIMENTO", "LOCALIZACAO",       "SIF",
        "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "QUANTIDADE_CAIXA_TOTAL", "PESO_TOTAL",      "SEQUENCIAL_PEDIDO", "USUARIO"};
    static inline const std::vector<std::string> kRegisterFields = {
        "DESCRICAO_TIPO", "REVISAO_REGISTRO", "CODIGO_RASTREABILIDADE", "NAO_HABILITADO", "HABILITADO", "DATA_PRODUCAO",
        "VOLUMES",        "PESO_LIQUIDO"};

    platform::data::Connection unused;
    PreShipmentReport r{unused};
    platform::reporting::MemoryPipeline main{kMainFields};
    platform::reporting::MemoryPipeline registers{kRegisterFields};

    explicit InMemoryReport(std::initializer_list<int64_t> products) {
        for (int64_t key : products) {
            std::vector<Variant> row(kMainFields.size(), Variant(""));
            row[0] = row[2] = Variant(key);
            main.appendRow(row);
        }
        r.ppRelatorio.setPipeline(&main);
        for (auto* band : {&r.ppRelatorio.pageHeader(), &r.ppRelatorio.pageFooter(), &r.ppRelatorio.groups()[0]->header()})
            for (const auto& e : band->elements())
                if (auto* d = dynamic_cast<platform::reporting::DataText*>(e.get())) d->setPipeline(&main);
        auto* sub = static_cast<platform::reporting::SubReport*>(r.ppRelatorio.findElement(QStringLiteral("ppSubReport1")));
        sub->report().setPipeline(&registers);
        for (const auto& e : sub->report().detail().elements())
            if (auto* d = dynamic_cast<platform::reporting::DataText*>(e.get())) d->setPipeline(&registers);
        r.ppRelatorio.pageHeader().beforePrint = nullptr;  // its title reads the main query
    }

    static std::vector<Variant> registerRow(const char* caption) {
        std::vector<Variant> row(kRegisterFields.size(), Variant("-"));
        row[0] = Variant(caption);
        row[1] = Variant::date(45000);
        return row;
    }
    // Each product lists its own registers, as the real group header reopens its query.
    void listPerProduct(std::function<std::vector<const char*>(int64_t product)> captions) {
        r.ppRelatorio.groups()[0]->header().beforePrint = [this, captions](platform::reporting::Band&) {
            std::vector<std::vector<Variant>> rows;
            for (const char* c : captions(main.fieldValue("AGRUPAMENTO").toInt64())) rows.push_back(registerRow(c));
            registers.setRows(rows);
        };
    }
};

// The first register row of the next product shows its caption only when it
// differs from the row printed before.
TEST(RegisterCaptions, FirstRowOfTheNextProductFollowsThePreviousCaption) {
    struct Case {
        const char* lastOfFirst;
        const char* firstOfSecond;
        int captionsOnPageTwo;
    };
    for (const Case& c : {Case{"Estoque de Produção", "Escala Abate", 1}, Case{"Escala Abate", "Escala Abate", 0}}) {
        SCOPED_TRACE(c.firstOfSecond);
        InMemoryReport m({1, 2});
        m.listPerProduct([&](int64_t product) {
            return product == 1 ? std::vector<const char*>{"Síntese de Desossa", c.lastOfFirst}
                                : std::vector<const char*>{c.firstOfSecond, "Conferência de Expedição"};
        });
        const auto doc = m.r.ppRelatorio.generate();
        ASSERT_EQ(doc->pageCount(), 2);
        EXPECT_EQ(doc->pages[1].findText(QString::fromUtf8(c.firstOfSecond)) != nullptr, c.captionsOnPageTwo == 1);
    }
}

// A kind that goes on hides its caption and its row separator leaves the type
// column open; a new kind shows its caption and the separator crosses the row.
TEST(RegisterCaptions, RowsOfOneKindReadAsOneCell) {
    InMemoryReport m({1});
    m.listPerProduct([](int64_t) { return std::vector<const char*>{"Abate", "Abate", "PSO/PHS", "Abate"}; });
    const auto doc = m.r.ppRelatorio.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page& page = doc->pages[0];
    struct Expect {
        double left, width;
    };
    const Expect expected[] = {{0, 283.03}, {58.08, 224.78}, {0, 283.03}, {0, 283.03}};
    std::vector<const Primitive*> horizontal;  // the rows' separators come first, then the closing rules
    std::vector<QString> captions;
    for (const Primitive& p : page.items) {
        if (p.kind == Primitive::Line && p.h == 0) horizontal.push_back(&p);
        if (p.kind == Primitive::Text && (page.textOf(p) == "Abate" || page.textOf(p) == "PSO/PHS"))
            captions.push_back(page.textOf(p));
    }
    ASSERT_GE(horizontal.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(horizontal[i]->x, kMargin + expected[i].left, 0.01) << "row " << i + 1;
        EXPECT_NEAR(horizontal[i]->w, expected[i].width, 0.01) << "row " << i + 1;
    }
    EXPECT_EQ(captions, (std::vector<QString>{"Abate", "PSO/PHS", "Abate"}));
    EXPECT_EQ(m.r.oldTipo, QStringLiteral("Abate"));
}

// The widest value each numeric field can carry (the schema's largest codes
// and order numbers, box counts and weights past what one box holds, and the
// server's widest weight mask) prints whole inside its box, on the page model
// and in the PDF a reader opens.
TEST(ReportFigures, TheWidestValueOfEveryNumericFieldPrintsWholeInsideItsBox) {
    InMemoryReport m({1});
    FormatSettings plant;
    plant.decimalSeparator = QLatin1Char(',');
    plant.thousandSeparator = QLatin1Char('.');
    m.r.ppRelatorio.setFormatSettings(plant);
    std::vector<Variant> product(InMemoryReport::kMainFields.size(), Variant(""));
    product[0] = product[2] = Variant(int64_t(1));
    product[6] = Variant(9999999999.0);         // CODIGO_PRODUTO, NUMBER(10)
    product[8] = Variant(int64_t(9999999999));  // QUANTIDADE_CAIXA_TOTAL
    product[9] = Variant(75999999999.924);      // PESO_TOTAL of 76 boxes at the largest weight
    product[10] = Variant(9999999999.0);        // SEQUENCIAL_PEDIDO, NUMBER(10)
    m.main.setRows({product});
    auto registerRow = [](const char* code, const char* count, const char* volumes, const char* weight) {
        auto row = InMemoryReport::registerRow("Conferência de Expedição");
        row[2] = Variant(code);
        row[3] = row[4] = Variant(count);
        row[6] = Variant(volumes);
        row[7] = Variant(weight);
        return row;
    };
    const std::vector<std::vector<Variant>> registers = {
        registerRow("999999-9999-366-99", "9999999999", "-9999999999", "100.000.000,000"),
        registerRow("999999-9999-366-99", "9999999999", "9999999999", "126.999.999.999,873"),
        registerRow("999999-9999-366-99", "9999999999", "9999999999", "-999.999.999.999,999"),
    };
    m.r.ppRelatorio.groups()[0]->header().beforePrint = [&](platform::reporting::Band&) { m.registers.setRows(registers); };
    const auto doc = m.r.ppRelatorio.generate();
    ASSERT_EQ(doc->pageCount(), 1);
    const Page& page = doc->pages[0];

    const QStringList figures = {"9999999999",  "9.999.999.999",   "75.999.999.999,924",  "999999-9999-366-99",
                                 "-9999999999", "100.000.000,000", "126.999.999.999,873", "-999.999.999.999,999"};
    for (const QString& figure : figures)
        EXPECT_NE(page.findText(figure), nullptr) << figure.toStdString() << " is not printed whole";
    std::multimap<QString, const Primitive*> boxes;
    for (const Primitive& p : page.items)
        if (p.kind == Primitive::Text && figures.contains(page.textOf(p))) {
            EXPECT_FALSE(p.flags & Primitive::Clip) << page.textOf(p).toStdString();
            EXPECT_LE(page.lines[p.firstLine].widthMm, p.w + 1e-4) << page.textOf(p).toStdString();
            boxes.insert({page.textOf(p), &p});
        }

    testsupport::TempDir dir;
    const QString pdf = QString::fromStdString(dir.file("figures.pdf"));
    platform::reporting::writePdf(*doc, pdf);
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    const auto words = pdfWords(pdf);
    for (const QString& figure : figures)
        EXPECT_GT(words.count(figure), 0u) << figure.toStdString() << " is not a word of the PDF";
    for (const auto& [text, word] : words) {
        const auto [from, to] = boxes.equal_range(text);
        EXPECT_TRUE(from == to || std::any_of(from, to,
                                              [&](const auto& box) {
                                                  return word.xMin >= box.second->x - 0.3 &&
                                                         word.xMax <= box.second->x + box.second->w + 0.3;
                                              }))
            << text.toStdString() << " reaches out of its box";
    }
}

}  // namespace
