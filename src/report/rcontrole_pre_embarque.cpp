/*
 * Builds the parameter screen in code, fills its two pickers and turns the controls into one
 * report run. Showing the window reopens the company and destination lists and presets company and
 * date. Either run button leads to the same handler, which takes a snapshot of the controls, runs
 * the report on it and only then hands the open data to the preview or the printer. The lists and
 * the report share the session's one connection, so the global library must exist before the
 * screen is constructed.
 */
#include "rcontrole_pre_embarque.h"

#include <QDateTime>
#include <QShowEvent>

#include "platform/reporting/printer_device.h"
#include "platform/ui/fonts.h"
#include "platform/ui/guard.h"
#include "src/report/report_statements.h"
#include "src/session/global_library.h"

namespace report {

using platform::data::MemoryDataSet;
using platform::data::Query;

// Both comparisons are strict, so a gap of exactly the tolerance still agrees: with the server at
// 10:00, a local 13:00 passes and 13:01 does not. The test is the same in either direction.
bool clocksAgree(platform::data::DateTime server, platform::data::DateTime local) {
    return !(server - kClockTolerance > local || server + kClockTolerance < local);
}

platform::data::DateTime localNow() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    // The encoder takes whole seconds, so the milliseconds are added as a fraction of a day, which
    // has 86400000 of them.
    return platform::data::encodeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()) + t.msec() / 86400000.0;
}

namespace {

// Places the caption by its right edge, so captions of different lengths line up beside their
// fields: edge 95 and width 90 put the left side at 5, four pixels short of the fields at 99.
QLabel* captionLabel(QWidget* parent, const char* name, const QString& text, int rightEdge, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    const int width = 90;
    label->setGeometry(rightEdge - width, top, width, 13);
    return label;
}

}  // namespace

TF_RControlePreEmbarqueV2::TF_RControlePreEmbarqueV2(QWidget* owner)
    : TCF_Print_Form7(owner), Relatorio(session::Global_Library->DBXConnection) {
    setObjectName(QStringLiteral("F_RControlePreEmbarqueV2"));
    setWindowTitle(QStringLiteral("R213 - Relatório Controle Pré Embarque"));
    setClientSize(508, 199);

    lbEmpresa = captionLabel(this, "lbEmpresa", QStringLiteral("Empresa"), 95, 70);
    DBLookupComboBoxEmpresa = new platform::ui::LookupComboBox(this);
    DBLookupComboBoxEmpresa->setObjectName(QStringLiteral("DBLookupComboBoxEmpresa"));
    DBLookupComboBoxEmpresa->setKeyFieldName(QStringLiteral("CODIGO_EMPRESA"));
    DBLookupComboBoxEmpresa->setListFieldName(QStringLiteral("RAZAO_SOCIAL"));
    DBLookupComboBoxEmpresa->setGeometry(99, 66, 353, 21);

    lbData = captionLabel(this, "lbData", QStringLiteral("Data Expedição"), 95, 95);
    cxDateEditData = new platform::ui::DateEdit(this);
    cxDateEditData->setObjectName(QStringLiteral("cxDateEditData"));
    cxDateEditData->setGeometry(99, 91, 140, 21);

    lbDestino = captionLabel(this, "lbDestino", QStringLiteral("Destino"), 95, 120);
    DBLookupComboBox1 = new platform::ui::LookupComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setKeyFieldName(QStringLiteral("ID_DESTINO_ABATE"));
    DBLookupComboBox1->setListFieldName(QStringLiteral("DESCRICAO"));
    DBLookupComboBox1->setGeometry(99, 116, 353, 21);

    lbPedidoCaption = captionLabel(this, "lbPedidoCaption", QStringLiteral("Pedido"), 95, 144);
    EditPedido = new controls::TNumEdit(this);
    EditPedido->setObjectName(QStringLiteral("EditPedido"));
    EditPedido->setGeometry(99, 140, 100, 21);
    EditPedido->setDecimals(0);
    EditPedido->setShowSeparator(true);
    // The order shows grouped, without decimals, and empty for zero.
    EditPedido->setZeroEmpty(true);

    lbPedido = new QLabel(QStringLiteral("<Todos>"), this);
    lbPedido->setObjectName(QStringLiteral("lbPedido"));
    lbPedido->setTextFormat(Qt::PlainText);
    lbPedido->setGeometry(232, 144, 264, 13);
    lbPedido->setFont(platform::ui::layoutFont(QStringLiteral("MS Sans Serif"), -11, true));
    platform::ui::setTextColor(lbPedido, QColor(0, 0, 128));

    setTabOrder(DBLookupComboBoxEmpresa, cxDateEditData);
    setTabOrder(cxDateEditData, DBLookupComboBox1);
    setTabOrder(DBLookupComboBox1, EditPedido);

    // The lists are only wired here; FormShow opens them, so constructing the screen does not
    // fetch their rows.
    prepare(Q_Empresa, session::Global_Library->DBXConnection, "Q_Empresa", statements::Q_Empresa);
    cds_Empresa.setName("cds_Empresa");
    cds_Empresa.setSource(&Q_Empresa);
    prepare(Q_Destino, session::Global_Library->DBXConnection, "Q_Destino", statements::Q_Destino);
    cds_Destino.setName("cds_Destino");
    cds_Destino.setSource(&Q_Destino);
    DBLookupComboBoxEmpresa->setListSource(&cds_Empresa);
    DBLookupComboBox1->setListSource(&cds_Destino);

    // Set before any click can arrive, and replaceable afterwards; B_ImprimeClick skips delivery
    // when it is empty.
    deliverReport = [](TF_RControlePreEmbarqueV2& screen, ReportDevice device) {
        auto& report = screen.Relatorio.ppRelatorio;
        if (device == ReportDevice::Screen) {
            report.setDeviceType(QStringLiteral("Screen"));
            // This screen owns its preview window.
            showPreview(&screen, report);
        } else {
            report.setDeviceType(QStringLiteral("Printer"));
            platform::reporting::printReport(report, &screen);
        }
    };

    // Both run buttons go to the one run handler, which tells them apart by sender.
    B_VisualizaOnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_ImprimeOnClick = [this](QObject* s) { B_ImprimeClick(s); };
    // Comes last, when the controls, datasets and click handlers are all in place.
    FormCreate(this);
}

TF_RControlePreEmbarqueV2::~TF_RControlePreEmbarqueV2() = default;

void TF_RControlePreEmbarqueV2::Mostra(bool Modal) {
    const platform::data::DateTime server = session::DataHoraServidor();
    const platform::data::DateTime local = localNow();
    if (!Modal) {
        show();
        return;
    }
    // A refusal returns without showing anything, so the caller gets control back just as after a
    // finished modal showing.
    if (!clocksAgree(server, local)) {
        platform::ui::showWarning(nullptr, QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    ShowModal();
}

void TF_RControlePreEmbarqueV2::showEvent(QShowEvent* event) {
    TCF_Print_Form7::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Skipping them keeps the user's chosen company and date from being reset.
    if (!event->spontaneous()) platform::ui::guarded(this, [this] { FormShow(this); });
}

void TF_RControlePreEmbarqueV2::FormShow(QObject*) {
    // Closing first makes each showing read the lists afresh, so new companies or destinations
    // appear.
    cds_Empresa.close();
    cds_Empresa.open();
    cds_Destino.close();
    cds_Destino.open();
    // Set after the list is open, so the company's row is there to be matched. Destination and
    // order are not touched here.
    DBLookupComboBoxEmpresa->setValue(session::EmpresaAtual());
    cxDateEditData->setDate(platform::ui::DateEdit::fromQDate(QDate::currentDate()));
}

Shipment TF_RControlePreEmbarqueV2::shipment() const {
    Shipment s;
    s.company = DBLookupComboBoxEmpresa->value();
    s.date = cxDateEditData->date();
    s.destination = DBLookupComboBox1->value();
    s.order = static_cast<double>(EditPedido->Value());
    return s;
}

void TF_RControlePreEmbarqueV2::B_ImprimeClick(QObject* Sender) {
    TCF_Print_Form7::B_ImprimeClick(Sender);
    // If the run throws, the delivery below is not reached and no device gets a half-prepared
    // report.
    Relatorio.run(shipment());
    // Any sender other than the view button means the printer.
    const ReportDevice device = Sender == B_Visualiza ? ReportDevice::Screen : ReportDevice::Printer;
    if (deliverReport) deliverReport(*this, device);
}

}  // namespace report
