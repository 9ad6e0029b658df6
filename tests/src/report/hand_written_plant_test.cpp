// The report over a plant file that another program wrote behind the
// server's back, with values at the edges of their columns: every figure
// and code prints as the server gave it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include "src/report/pre_shipment_report.h"
#include "src/report/shipment_csv.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;
using platform::reporting::Document;
using platform::reporting::FormatSettings;
using platform::reporting::Page;
using platform::reporting::Primitive;

class HandWrittenPlant : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        testsupport::addShipmentDay(db);
    }

    // Straight into the file, as another program would write it.
    void write(const char* sql) {
        sqlite3* file = nullptr;
        ASSERT_EQ(sqlite3_open(db.path.c_str(), &file), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(file, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
        sqlite3_close(file);
    }

    // Runs the shipment of destination 1 on the small plant's day, then hands
    // the report over (its pages laid out with the plant's separators).
    template <class Look>
    void shipment(Look look) {
        session::ScopedGlobalLibrary library;
        db.configure(library.DBXConnection, "1");
        report::PreShipmentReport report(library.DBXConnection);
        FormatSettings plant;
        plant.decimalSeparator = QLatin1Char(',');
        plant.thousandSeparator = QLatin1Char('.');
        report.ppRelatorio.setFormatSettings(plant);
        report::Shipment s;
        s.company = Variant(1.0);
        s.date = platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay);
        s.destination = Variant(int64_t{1});
        report.run(s);
        look(report);
    }

    static QStringList csvLines(report::PreShipmentReport& report) {
        return QString::fromUtf8(report::shipmentCsv(report).mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
};

// 186.1395 is 186.13949999... as a double: the total rounds from the decimal.
TEST_F(HandWrittenPlant, AProductTotalRoundsFromTheServersDecimal) {
    write("update triva_ven__item_pedido_lote set peso = 186.1395 where id_item_pedido_lote = 4");
    shipment([](report::PreShipmentReport& report) {
        const auto doc = report.ppRelatorio.generate();
        const Page& alcatra = doc->pages.at(0);
        ASSERT_NE(alcatra.findText(QStringLiteral("ALCATRA")), nullptr);
        EXPECT_NE(alcatra.findText(QStringLiteral("186,140")), nullptr);
        EXPECT_EQ(alcatra.findText(QStringLiteral("186,139")), nullptr);
        QStringList totals = csvLines(report).filter(QStringLiteral("Total do produto;1011;"));
        ASSERT_EQ(totals.size(), 1);
        EXPECT_TRUE(totals[0].endsWith(QLatin1String(";1;186,140"))) << totals[0].toStdString();
    });
}

// The server gives production dates as dd/mm/yy: the spreadsheet writes
// them as the page prints them, and guesses no century for 2050.
TEST_F(HandWrittenPlant, TheSpreadsheetWritesTheProductionDateAsTheServerGaveIt) {
    write("update triva_pcp__lote_entrada set data_impressa = 54789");  // 2050-01-01
    shipment([](report::PreShipmentReport& report) {
        const auto doc = report.ppRelatorio.generate();
        EXPECT_NE(doc->pages.at(0).findText(QStringLiteral("01/01/50")), nullptr);
        const QStringList production = csvLines(report).filter(QStringLiteral("Síntese de Desossa"));
        ASSERT_FALSE(production.isEmpty());
        for (const QString& line : production) {
            SCOPED_TRACE(line.toStdString());
            EXPECT_EQ(line.split(QLatin1Char(';')).value(9).toStdString(), "01/01/50");
        }
    });
}

// The widest code its column holds (VARCHAR2(40)): the inspector reads it
// whole on every register row of kinds 5 to 7, however small it must print.
TEST_F(HandWrittenPlant, AFortyCharacterTraceabilityCodePrintsWhole) {
    const QString code = QStringLiteral("1234-05-065-24-9876543210-0000000000-042");
    ASSERT_EQ(code.size(), 40);
    write("update triva_pcp__item_tabela_pcp set rastreabilidade = '1234-05-065-24-9876543210-0000000000-042'");
    shipment([&](report::PreShipmentReport& report) {
        const auto doc = report.ppRelatorio.generate();
        int rows = 0;
        for (const Page& page : doc->pages)
            for (const Primitive& p : page.items) {
                if (p.kind != Primitive::Text) continue;
                const QString text = page.textOf(p);
                EXPECT_FALSE(text.startsWith(QLatin1String("##"))) << "a row of '#'";
                if (text != code) continue;
                ++rows;
                EXPECT_EQ(p.lineCount, 1u);
                EXPECT_FALSE(p.flags & Primitive::Clip);
                EXPECT_LE(page.lines[p.firstLine].widthMm, p.w + 1e-4);
            }
        // Kinds 5, 6 and 7 under each order: CONTRA FILÉ ships under two.
        EXPECT_EQ(rows, 3 * 3);
    });
}

}  // namespace
