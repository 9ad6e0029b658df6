// The spreadsheet of a shipment whose product names were typed by someone
// who knows spreadsheets: no cell starts a formula, no control character
// reaches the file, and the numbers stay numbers.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QStringList>

#include "src/report/pre_shipment_report.h"
#include "src/report/shipment_csv.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;

// Names and codes changed behind the server's back, straight in its file.
void renameProducts(const testsupport::TestDatabase& db) {
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(db.path.c_str(), &file), SQLITE_OK);
    const char* sql =
        "UPDATE triva_ven__produto SET descricao = '=HYPERLINK(\"http://exemplo.invalid\";\"Clique\")', "
        "codigo_produto = -1010 WHERE sequencial_produto = 10;"
        "UPDATE triva_ven__produto SET descricao = '@SUM(1+1)' || char(9) || 'A' || char(1) || 'B' || char(127) "
        "WHERE sequencial_produto = 11;";
    EXPECT_EQ(sqlite3_exec(file, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(file);
    sqlite3_close(file);
}

TEST(ShipmentCsv, NoCellStartsAFormulaAndNumbersStayNumbers) {
    testsupport::TempDir dir;
    const testsupport::TestDatabase db = testsupport::makeSmallPlant(dir);
    testsupport::addShipmentDay(db);
    renameProducts(db);
    session::TGlobal_Library library;
    session::Global_Library = &library;
    db.configure(library.DBXConnection, "1");
    QString text;
    {
        report::PreShipmentReport report(library.DBXConnection);
        report::Shipment shipment;
        shipment.company = Variant(1.0);
        shipment.date =
            platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay);
        shipment.destination = Variant(int64_t{1});
        report.run(shipment);
        text = QString::fromUtf8(report::shipmentCsv(report).mid(3));
    }
    session::Global_Library = nullptr;

    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 2);
    int hyperlink = 0, sum = 0;
    for (const QString& line : lines.mid(1)) {
        SCOPED_TRACE(line.toStdString());
        for (const QChar c : line) EXPECT_NE(c.category(), QChar::Other_Control) << "U+" << int(c.unicode());
        if (line.contains(QLatin1String("HYPERLINK"))) {
            ++hyperlink;
            // Quoted for its ';' and '"', the apostrophe inside the quotes.
            EXPECT_TRUE(line.contains(QLatin1String(";-1010;\"'=HYPERLINK(\"\"http://exemplo.invalid\"\";\"\"Clique\"\")\";")));
        }
        if (line.contains(QLatin1String("SUM"))) {
            ++sum;
            EXPECT_TRUE(line.contains(QLatin1String(";1011;'@SUM(1+1) A B ;")));
        }
        // Figures and the report's "-" for none stay as they are.
        const QStringList cells = line.split(QLatin1Char(';'));
        for (const QString& figure : cells.mid(cells.size() - 2)) EXPECT_FALSE(figure.startsWith(QLatin1Char('\'')));
    }
    EXPECT_GT(hyperlink, 0);
    EXPECT_GT(sum, 0);
}

}  // namespace
