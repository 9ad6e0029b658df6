// The report screen against the embedded server: its show step and its run.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "platform/config/regional_settings.h"
#include "platform/data/query.h"
#include "platform/reporting/printer_device.h"
#include "platform/ui/guard.h"
#include "server/embedded/driver.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/screens/preview7.h"
#include "src/session/global_library.h"
#include "tests/support/gui_platform.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/test_database.h"
#include "tests/support/text_colour.h"

namespace {

using platform::data::Variant;
using report::ReportDevice;
using report::TF_RControlePreEmbarqueV2;

// Each test gets its own small plant database with one shipment day, a session library connected
// to it and a shown screen. The two outlets that would leave the test, message boxes and the
// report's delivery, are replaced by recorders, so a test clicks a button and then reads messages,
// delivered and the screen's own queries.
class ReportScreen : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        testsupport::addShipmentDay(db);
        library = std::make_unique<session::ScopedGlobalLibrary>();
        // The second argument is the company of the session: the screen preselects 1 here, and 7
        // in the test that configures the connection with "7". It has to be set before the screen
        // is built and shown.
        db.configure(library->DBXConnection, "1");
        // The hook is in place before the screen exists, so a message raised during construction
        // or showing is recorded too. The handler that was there before is kept for TearDown.
        previousHook = platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages.push_back(text); });
        screen = std::make_unique<TF_RControlePreEmbarqueV2>();
        // Saved before it is overwritten, because the printing and preview tests put the real
        // delivery back. With the recorder in place a click still runs the queries but ends with
        // the chosen device in delivered.
        realDelivery = screen->deliverReport;
        screen->deliverReport = [this](TF_RControlePreEmbarqueV2&, ReportDevice device) { delivered.push_back(device); };
        screen->show();
        // A fatal failure here makes the framework skip the test body, so no test clicks on a
        // window that never appeared. TearDown runs all the same.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    }
    // The screen goes first because its queries use the library's connection. The hook captures
    // this fixture, so the previous one must be back before the fixture is destroyed.
    void TearDown() override {
        screen.reset();
        platform::ui::setMessageHook(previousHook);
        library.reset();
    }

    // Picks the fixture's shipment day, a destination and an order. Zero means no restriction:
    // destination 1 with order 0 yields orders 100 and 101, and destination 0 adds order 102 of
    // destination 2.
    void chooseShipment(Variant destination, double order = 0) {
        screen->cxDateEditData->setDate(
            platform::data::encodeDate(testsupport::kShipmentYear, testsupport::kShipmentMonth, testsupport::kShipmentDay));
        screen->DBLookupComboBox1->setValue(destination);
        screen->EditPedido->setValue(order);
    }

    // The scratch keys as this session sees them: "key:number" sorted.
    std::vector<std::string> keys() {
        // Reads over the library's own connection, the session that the screen's run works in.
        platform::data::Query q(&library->DBXConnection);
        q.setSql("select chave, numero from triva.clausula_in order by 1, 2");
        std::vector<std::string> out;
        for (q.open(); !q.eof(); q.next()) out.push_back(q.field(0).asString() + ":" + q.field(1).asString());
        return out;
    }

    // One line of the report. The defaulted comparison is exact even for the weights, which works
    // because the expected values, such as 30.75 and 35.75, have exact binary forms.
    struct ReportRow {
        int64_t product, order, boxes, totalBoxes;
        double weight, totalWeight;
        bool operator==(const ReportRow&) const = default;
    };
    // Walks the query the run left open instead of opening it again, so the rows are those the
    // report would print. first() rewinds it, as an earlier reader may have left it at the end.
    std::vector<ReportRow> reportRows() {
        auto& q = screen->Relatorio.Q_Relatorio;
        std::vector<ReportRow> rows;
        for (q.first(); !q.eof(); q.next())
            rows.push_back({q.fieldByName("SEQUENCIAL_PRODUTO").asLargeInt(), q.fieldByName("SEQUENCIAL_PEDIDO").asLargeInt(),
                            q.fieldByName("QUANTIDADE_CAIXA").asLargeInt(), q.fieldByName("QUANTIDADE_CAIXA_TOTAL").asLargeInt(),
                            q.fieldByName("PESO").asFloat(), q.fieldByName("PESO_TOTAL").asFloat()});
        return rows;
    }

    // Declared first and therefore destroyed last, after the database that was made in it.
    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
    std::unique_ptr<TF_RControlePreEmbarqueV2> screen;
    platform::ui::MessageHook previousHook;
    std::vector<QString> messages;
    std::vector<ReportDevice> delivered;
    std::function<void(TF_RControlePreEmbarqueV2&, ReportDevice)> realDelivery;
};

TEST_F(ReportScreen, ShowingFillsTheListsAndPreselectsCompanyAndToday) {
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    EXPECT_EQ(screen->DBLookupComboBoxEmpresa->count(), 2);
    EXPECT_EQ(screen->DBLookupComboBoxEmpresa->value().toInt32(), 1);
    EXPECT_EQ(screen->DBLookupComboBoxEmpresa->currentText(), QStringLiteral("( 01) FRIGORÍFICO ALFA LTDA"));
    EXPECT_EQ(screen->DBLookupComboBox1->count(), 2);
    EXPECT_TRUE(screen->DBLookupComboBox1->value().isNull()) << "no destination until the user picks one";
    EXPECT_EQ(screen->cxDateEditData->date(), platform::ui::DateEdit::fromQDate(QDate::currentDate()));
    EXPECT_EQ(screen->EditPedido->Value(), 0);
    EXPECT_TRUE(messages.empty());
}

// The old screen is dropped before its connection is closed and configured anew. Company 7 has no
// entry in the list, so the field keeps the value 7 while its text stays empty.
TEST_F(ReportScreen, ACompanyOutsideTheListIsStillPreselected) {
    screen.reset();
    library->DBXConnection.close();
    db.configure(library->DBXConnection, "7");
    screen = std::make_unique<TF_RControlePreEmbarqueV2>();
    screen->show();
    EXPECT_EQ(screen->DBLookupComboBoxEmpresa->value().toInt32(), 7);
    EXPECT_EQ(screen->DBLookupComboBoxEmpresa->currentText(), QString());
}

TEST_F(ReportScreen, ViewingWithoutADestinationFailsBeforeTheServerSeesAnything) {
    // Counted after the screen was shown, so the statements that filled the lists don't matter. An
    // equal count afterwards proves that the run stopped at the null destination before sending
    // anything.
    const auto before = server::embedded::statementCount();
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(messages, std::vector<QString>{QStringLiteral("Could not convert variant of type (Null) into type (Double)")});
    EXPECT_EQ(server::embedded::statementCount(), before);
    EXPECT_TRUE(delivered.empty());
    // The screen stays usable: with a destination the same button runs.
    chooseShipment(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    EXPECT_EQ(delivered, std::vector<ReportDevice>{ReportDevice::Screen});
}

TEST_F(ReportScreen, ARunRefillsTheKeysAndOpensTheReportRows) {
    chooseShipment(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Imprime, Qt::LeftButton);
    // front() is evaluated only when the assertion fails, which means there is at least one
    // message to show.
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(delivered, std::vector<ReportDevice>{ReportDevice::Printer});
    EXPECT_EQ(keys(), (std::vector<std::string>{"1:1", "2:1"}));
    // ALCATRA before CONTRA FILÉ; within a product by order; totals per product.
    EXPECT_EQ(reportRows(),
              (std::vector<ReportRow>{{11, 101, 1, 1, 7.0, 7.0}, {10, 100, 2, 3, 30.75, 35.75}, {10, 101, 1, 3, 5.0, 35.75}}));
    EXPECT_EQ(screen->lbPedido->text(), QStringLiteral("<Todos>"));
}

// The totals cover only the rows that pass the filters. Product 10 has 3 boxes and 35.75 in all
// for destination 1 (2 + 1 boxes, 30.75 + 5.0), but with order 100 alone its total falls to 2
// boxes and 30.75.
TEST_F(ReportScreen, OrderAndDestinationFilters) {
    struct Case {
        int64_t destination;
        double order;
        std::vector<ReportRow> rows;
    };
    // All cases run on the same screen, so each also shows that nothing of the previous filter
    // remains. The case with order 0 must stay last, since the label check after the loop expects
    // the text for all orders.
    const std::vector<Case> cases = {
        {1, 100, {{10, 100, 2, 2, 30.75, 30.75}}},
        {1, 102, {}},  // order 102 goes to destination 2
        {0,
         0,
         {{11, 101, 1, 2, 7.0, 10.0}, {11, 102, 1, 2, 3.0, 10.0}, {10, 100, 2, 3, 30.75, 35.75}, {10, 101, 1, 3, 5.0, 35.75}}},
    };
    for (const Case& c : cases) {
        // Labels a failure with destination and order in one number: 1 and 102 give 1102.
        SCOPED_TRACE(c.destination * 1000 + c.order);
        chooseShipment(Variant(c.destination), c.order);
        QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
        EXPECT_EQ(reportRows(), c.rows);
    }
    EXPECT_EQ(screen->lbPedido->text(), QStringLiteral("<Todos>"));
}

TEST_F(ReportScreen, ASecondRunRefillsTheKeys) {
    chooseShipment(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    // Establishes that there are keys to remove; without it the empty result after the second run
    // would prove little.
    ASSERT_EQ(keys().size(), 2u);
    screen->cxDateEditData->setDate(platform::data::encodeDate(2024, 3, 6));  // nothing invoiced that day
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(keys().empty());
    EXPECT_TRUE(reportRows().empty());
    // A run without rows is still delivered.
    EXPECT_EQ(delivered.size(), 2u);
}

// The register query as the band logic opens it, through the data layer:
// field types after the mapping rules and the texts the session formats.
TEST_F(ReportScreen, RegistersOfAProductThroughTheDataLayer) {
    chooseShipment(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    auto& q = screen->Relatorio.Q_Registros;
    // Closed first, so that open() runs the query again with product 10 instead of keeping the
    // rows of the run.
    q.close();
    q.paramByName("SEQUENCIAL_PRODUTO").setAsFloat(10);
    q.open();
    using platform::data::FieldType;
    EXPECT_EQ(q.fieldByName("TIPO_RELATORIO").type(), FieldType::FMTBcd);
    EXPECT_EQ(q.fieldByName("DESCRICAO_TIPO").type(), FieldType::String);
    EXPECT_EQ(q.fieldByName("REVISAO_REGISTRO").type(), FieldType::SQLTimeStamp);
    const double review = platform::data::encodeDate(2024, 3, 2);  // the slaughter day before
    std::vector<std::string> rows;
    // No first() is needed, as a freshly opened query stands on its first row.
    for (; !q.eof(); q.next()) {
        EXPECT_EQ(q.fieldByName("REVISAO_REGISTRO").asDateTime(), review);
        std::string row;
        // The fields are joined into one string so that a mismatch shows the whole row. In the
        // expected rows the boxes add up: 4 produced with 43,750 are the 3 shipped with 35,750
        // plus the 1 in stock with 8,000.
        for (const char* f : {"TIPO_RELATORIO", "DESCRICAO_TIPO", "CODIGO_RASTREABILIDADE", "DATA_PRODUCAO", "VOLUMES",
                              "PESO_LIQUIDO", "HABILITADO", "NAO_HABILITADO"})
            row += q.fieldByName(f).asString() + "|";
        rows.push_back(row);
    }
    // Registers 1 and 2 of lot 1: register 2 left the bleeding rail for another destination.
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "1|Escala Abate|1234-01-063-24|-|-|-|1|1|",
                        "2|Calha de Sangria|1234-01-063-24|-|-|-|1|1|",
                        "3|Síntese do Abate|1234-01-063-24|-|-|-|2|0|",
                        "4|Verificação de PH\rPSO/PHS|1234-01-063-24|-|-|-|2|0|",
                        "5|Síntese de Desossa\r(Produção)|TRC-1|04/03/24|4|43,750|-|-|",
                        "6|Conferência de \rExpedição|TRC-1|04/03/24|3|35,750|-|-|",
                        "7|Estoque de Produção|TRC-1|04/03/24|1|8,000|-|-|",
                    }));
}

// The print button's own path: the engine's print dialog, then the report
// laid out and printed to what the dialog chose.
TEST_F(ReportScreen, PrintingGoesThroughThePrintDialogToThePrinterItChose) {
    // Without this the click would only be recorded and no dialog would open.
    screen->deliverReport = realDelivery;
    QTemporaryDir out;
    const QString pdf = out.filePath(QStringLiteral("R213.pdf"));
    int dialogs = 0;
    bool accept = false;
    QString offered;
    // Puts the earlier dialog back on every way out, including a failed ASSERT and the skip below.
    // It is declared after the variables the lambda captures by reference, so the lambda is
    // uninstalled before they go.
    struct RestoreDialog {
        platform::reporting::PrintDialogFn previous;
        ~RestoreDialog() { platform::reporting::setPrintDialog(previous); }
    } restore{platform::reporting::setPrintDialog([&](QPrinter& printer, int pageCount, QWidget* parent) {
        ++dialogs;
        EXPECT_EQ(parent, screen.get());
        EXPECT_EQ(pageCount, 0) << "the dialog comes before the layout";
        offered = platform::reporting::offeredPrintFile();
        // The output is set even when the dialog is then refused, so a run that ignored the
        // refusal would leave a file to be found.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return accept;
    })};
    chooseShipment(Variant(int64_t{1}));
    QTest::mouseClick(screen->B_Imprime, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(pdf)) << "printed although the dialog was cancelled";
    accept = true;
    QTest::mouseClick(screen->B_Imprime, Qt::LeftButton);
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_EQ(dialogs, 2);
    // Only the end is compared because the folder offered at first is not the test's choice. The
    // date in the name is that of the shipment, not today's.
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/R213-1-2024-03-05-1.pdf"))) << offered.toStdString();
    EXPECT_EQ(screen->Relatorio.ppRelatorio.deviceType(), QStringLiteral("Printer"));
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext ends each page with a form feed, so splitting leaves an empty last part that must
    // be dropped. Each of the two products starts on a page of its own.
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("ALCATRA")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("CONTRA FILÉ")));
    // The next print offers the shipment's own name in the folder the file went to.
    accept = false;
    QTest::mouseClick(screen->B_Imprime, Qt::LeftButton);
    // The last file was called R213.pdf, so only its folder is remembered, not its name.
    EXPECT_EQ(offered, out.filePath(QStringLiteral("R213-1-2024-03-05-1.pdf")));
}

// The view button's own path: a preview window over this run's report, shown
// modally and released afterwards. What an earlier run left in oldTipo does
// not hide the first caption of this one.
TEST_F(ReportScreen, ViewingShowsThisRunInThePreviewAndReleasesIt) {
    screen->deliverReport = realDelivery;
    chooseShipment(Variant(int64_t{1}));
    // This is the caption of the first register, so a value left standing would make the first
    // caption look like a repeat.
    screen->Relatorio.oldTipo = QStringLiteral("Escala Abate");
    struct Seen {
        bool modal = false, thisReport = false, firstCaption = false;
        int pages = 0;
    } seen;
    // Queued before the click, because the click does not return until the modal preview closes.
    // The timer fires inside the preview's own event loop.
    QTimer::singleShot(0, [&] {
        screens::TCF_Preview7* preview = screens::F_Preview7;
        if (preview && QTest::qWaitForWindowActive(preview)) {
            // A window with an owner is activated after its showing: the page
            // field is entered (and the report generated) once that arrives.
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview->executed(); }, 2000));
            // Pages after the first are laid out on the event loop.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !preview->ppViewer1->isGenerating(); }, 5000));
            // Results are copied into seen, since the preview is already closed when the checks
            // after the click run.
            seen.modal = preview->isVisible() && preview->isModal();
            seen.thisReport = preview->ppViewer1->report() == &screen->Relatorio.ppRelatorio;
            seen.pages = preview->ppViewer1->pageCount();
            const auto& doc = preview->ppViewer1->document();
            seen.firstCaption = doc && doc->pages[0].findText(QStringLiteral("Escala Abate")) != nullptr;
        }
        // Never leave the modal loop running, whatever happened above.
        if (screens::F_Preview7) screens::F_Preview7->close();
    });
    QTest::mouseClick(screen->B_Visualiza, Qt::LeftButton);
    ASSERT_TRUE(messages.empty()) << messages.front().toStdString();
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.thisReport);
    EXPECT_EQ(seen.pages, 2);
    EXPECT_TRUE(seen.firstCaption) << "oldTipo was not cleared at the start of the run";
    EXPECT_EQ(screen->Relatorio.ppRelatorio.deviceType(), QStringLiteral("Screen"));
    // Deferred deletion waits for an event loop, and none runs here after the click. Sending those
    // events by hand carries it out, and the guarded pointer then reads null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screens::F_Preview7.isNull());
}

// The window is button-coloured, which would make a label's text the button text's black.
TEST_F(ReportScreen, TheAllOrdersLabelIsNavy) {
    const QColor navy(0, 0, 128);
    EXPECT_EQ(testsupport::effectiveTextColour(*screen->lbPedido), navy);
    EXPECT_TRUE(testsupport::drawsNavy(*screen->lbPedido));
}

// The dot between the groups comes from the settings installed in main. Zero, which stands for all
// orders, is shown as an empty field.
TEST_F(ReportScreen, TheOrderFieldShowsGroupedDigitsAndZeroAsEmpty) {
    screen->EditPedido->setValue(1234567);
    EXPECT_EQ(screen->EditPedido->DisplayText(), QStringLiteral("1.234.567"));
    screen->EditPedido->setValue(0);
    EXPECT_EQ(screen->EditPedido->DisplayText(), QString());
}

// Times are in days, so 0.125 is 24 * 0.125 = 3 hours and the limit itself still agrees in both
// directions. The 1e-6 beyond it is about 0.09 seconds, far above the rounding of a double near
// 45000.
TEST(ClockCheck, ExactlyThreeHoursApartStillAgrees) {
    const double local = 45000.5;  // a date-time whose sums with 0.125 are exact
    struct Case {
        double server;
        bool agree;
    };
    for (const Case& c : {Case{local + 0.125, true}, Case{local - 0.125, true}, Case{local, true},
                          Case{local + 0.125 + 1e-6, false}, Case{local - 0.125 - 1e-6, false}}) {
        SCOPED_TRACE(c.server - local);
        EXPECT_EQ(report::clocksAgree(c.server, local), c.agree);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the application object, because Qt chooses its platform plugin when that is
    // constructed.
    testsupport::useTestPlatform();
    QApplication app(argc, argv);
    // Fixes the separators for the whole run, so expected texts such as "43,750" and "1.234.567"
    // don't depend on the machine's locale.
    platform::config::RegionalSettings plant;
    plant.decimalSeparator = QLatin1Char(',');
    plant.thousandSeparator = QLatin1Char('.');
    platform::config::RegionalSettings::setCurrent(plant);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
