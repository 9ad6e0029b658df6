#pragma once
// The pre-shipment control report screen: company, expedition date,
// destination and order; view or print the report.

#include <QLabel>
#include <functional>
#include <memory>

#include "platform/data/memory_dataset.h"
#include "platform/data/query.h"
#include "platform/data/variant.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/lookup_combobox.h"
#include "src/controls/numedit.h"
#include "src/report/pre_shipment_report.h"
#include "src/screens/cf_print_form7.h"

namespace report {

// Clocks further apart than this (three hours, in days) refuse a modal showing.
constexpr double kClockTolerance = 0.125;
bool clocksAgree(platform::data::DateTime server, platform::data::DateTime local);

// Where a run sends the report once its data is open.
enum class ReportDevice { Screen, Printer };

class TF_RControlePreEmbarqueV2 : public screens::TCF_Print_Form7 {
    Q_OBJECT
public:
    explicit TF_RControlePreEmbarqueV2(QWidget* owner = nullptr);
    ~TF_RControlePreEmbarqueV2() override;

    // Checks the clocks (modal only), then shows the screen. Returns after a
    // modal showing ends; the caller frees the screen then.
    void Mostra(bool Modal);

    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender) override;

    // Parameter controls.
    QLabel* lbEmpresa;
    platform::ui::LookupComboBox* DBLookupComboBoxEmpresa;
    QLabel* lbData;
    platform::ui::DateEdit* cxDateEditData;
    QLabel* lbDestino;
    platform::ui::LookupComboBox* DBLookupComboBox1;
    QLabel* lbPedidoCaption;
    controls::TNumEdit* EditPedido;
    QLabel* lbPedido;

    // Datasets, all on the module's connection.
    platform::data::Query Q_Empresa;
    platform::data::MemoryDataSet cds_Empresa;
    platform::data::Query Q_Destino;
    platform::data::MemoryDataSet cds_Destino;
    // The report with its statements, layout and band logic.
    PreShipmentReport Relatorio;

    // Hands the open report data to a device. The report engine installs the
    // real one; tests may watch the runs through it.
    std::function<void(TF_RControlePreEmbarqueV2& screen, ReportDevice device)> deliverReport;

protected:
    void showEvent(QShowEvent* event) override;

    // The shipment as the controls give it now.
    Shipment shipment() const;
};

// The module's local clock, as a date-time.
platform::data::DateTime localNow();

}  // namespace report
