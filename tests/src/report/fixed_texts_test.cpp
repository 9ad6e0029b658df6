// The texts the system fixes for the pre-shipment report, against copies
// kept beside this test (texts/): the six statements as they reach the
// server, the screen's captions, hints and labels, and the report's labels
// and fields.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>

#include "platform/reporting/report.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/session/global_library.h"
#include "tests/support/screen_texts.h"
#include "tests/support/statement_recorder.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;
using report::ReportDevice;
using report::TF_RControlePreEmbarqueV2;

QString texts(const char* file) { return QStringLiteral(R213_TEST_TEXTS "/") + QLatin1String(file); }

class FixedTexts : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        testsupport::addShipmentDay(db);
        recorder = std::make_unique<testsupport::StatementRecorder>();
        library = std::make_unique<session::ScopedGlobalLibrary>();
        db.configure(library->DBXConnection, "1");
        screen = std::make_unique<TF_RControlePreEmbarqueV2>();
        // The report laid out as the preview lays it out, without a window.
        screen->deliverReport = [](TF_RControlePreEmbarqueV2& s, ReportDevice) { (void)s.Relatorio.ppRelatorio.generate(); };
    }
    void TearDown() override {
        screen.reset();
        library.reset();
        recorder.reset();
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<testsupport::StatementRecorder> recorder;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
    std::unique_ptr<TF_RControlePreEmbarqueV2> screen;
};

// Showing the screen and viewing a shipment sends each of the six statements
// exactly as written, comments and blanks included, in the order the run needs.
TEST_F(FixedTexts, TheSixStatementsReachTheServerAsWritten) {
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    screen->cxDateEditData->setDate(
        platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay));
    screen->DBLookupComboBox1->setValue(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);

    const auto& sent = recorder->sent();
    std::vector<size_t> at;
    for (const char* name : {"Q_Empresa", "Q_Destino", "Q_InsereOP", "Q_InsereRegistroAbate", "Q_Relatorio", "Q_Registros"}) {
        SCOPED_TRACE(name);
        const std::string text = testsupport::goldenText(texts(name) + QStringLiteral(".sql")).toStdString();
        ASSERT_FALSE(text.empty());
        const auto found = std::find_if(sent.begin(), sent.end(), [&](const auto& s) { return s.sql == text; });
        ASSERT_NE(found, sent.end()) << "not sent as written";
        at.push_back(size_t(found - sent.begin()));
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << "lists, key 1, key 2, the main query, the registers";
    EXPECT_EQ(sent[at[5]].params.at("SEQUENCIAL_PRODUTO").type(), platform::data::VarType::Double);
}

TEST_F(FixedTexts, TheScreensCaptionsHintsAndLabels) { testsupport::expectScreenTexts(screen.get(), texts("r213_screen.tsv")); }

// Before any run the title is as designed; a run's title names the destination after it.
TEST_F(FixedTexts, TheReportsLabelsAndFields) {
    platform::reporting::Report& report = screen->Relatorio.ppRelatorio;
    auto find = [&](const QString& name) -> platform::reporting::Element* {
        if (auto* e = report.findElement(name)) return e;
        for (const auto& e : report.detail().elements())
            if (e->kind() == platform::reporting::Element::Kind::SubReport)
                if (auto* inner = static_cast<platform::reporting::SubReport&>(*e).report().detail().find(name)) return inner;
        return nullptr;
    };
    QString title;
    const auto rows = testsupport::goldenTable(texts("report_layout.tsv"));
    EXPECT_EQ(rows.size(), 45u);
    for (const QStringList& row : rows) {
        ASSERT_EQ(row.size(), 3) << row.join('|').toStdString();
        SCOPED_TRACE(row[0].toStdString());
        auto* element = find(row[0]);
        ASSERT_NE(element, nullptr);
        if (row[1] == QLatin1String("field")) {
            ASSERT_EQ(element->kind(), platform::reporting::Element::Kind::DataText);
            EXPECT_EQ(static_cast<platform::reporting::DataText*>(element)->field().toStdString(), row[2].toStdString());
        } else {
            ASSERT_EQ(element->kind(), platform::reporting::Element::Kind::Label);
            EXPECT_EQ(static_cast<platform::reporting::Label*>(element)->text().toStdString(), row[2].toStdString());
            if (row[0] == QLatin1String("ppLabel7")) title = row[2];
        }
    }
    report::Shipment shipment;
    shipment.company = Variant(1.0);
    shipment.date =
        platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay);
    shipment.destination = Variant(1.0);
    screen->Relatorio.run(shipment);
    const auto doc = report.generate();
    EXPECT_NE(doc->pages.at(0).findText(title + QStringLiteral("UNIÃO EUROPÉIA")), nullptr);
}

}  // namespace
