#pragma once
// The pre-shipment control report: its statements, its layout and its band
// logic. The report screen and the unattended command both run it, so there
// is one path from the shipment's parameters to the pages.

#include <QString>

#include <string>

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/reporting/dataset_pipeline.h"
#include "platform/reporting/report.h"

namespace report {

// One shipment as the screen's controls give it. Company and destination are
// the pickers' values (Null until chosen); order 0 means every order.
struct Shipment {
    platform::data::Variant company = platform::data::Variant::null();
    platform::data::DateTime date = 0;
    platform::data::Variant destination = platform::data::Variant::null();
    double order = 0;
};

// A code as typed: whole ones as digits; anything else a NUMBER holds (a
// database may hold a fraction) as its shortest decimal, never cut to a whole.
std::string codeText(double value);

// The shipment's own file name, "R213-1-2026-11-13-7.pdf" for company 1 on
// 13 November 2026 to destination 7 (`extension` "pdf" or "raf"), a negative
// destination in parentheses; the print dialog offers it, and a day's
// reports are written under it.
std::string shipmentFileName(const Shipment& shipment, const char* extension);

// Names a statement, puts it on the connection and gives it its text.
void prepare(platform::data::Query& query, platform::data::Connection& connection, const char* name, const char* text);

class PreShipmentReport {
public:
    explicit PreShipmentReport(platform::data::Connection& connection);
    PreShipmentReport(const PreShipmentReport&) = delete;
    PreShipmentReport& operator=(const PreShipmentReport&) = delete;

    // Clears oldTipo, refills keys 1 and 2 and reopens the main query. A
    // picker without a value fails before any statement reaches the server.
    // The report's numbers then take the session's decimal and group
    // characters, and its file output the shipment's name.
    void run(const Shipment& shipment);

    platform::data::Query Q_InsereOP;
    platform::data::Query Q_InsereRegistroAbate;
    platform::data::Query Q_Relatorio;
    platform::data::Query Q_Registros;
    platform::reporting::DataSetPipeline BDE_Relatorio{Q_Relatorio};
    platform::reporting::DataSetPipeline BDE_Registros{Q_Registros};
    platform::reporting::Report ppRelatorio;

    // The caption of the last printed register row, and of the one about to print.
    QString oldTipo;
    QString newTipo;

    void ppHeaderBand1BeforePrint(platform::reporting::Band& Sender);
    void ppGroupHeaderBand1BeforePrint(platform::reporting::Band& Sender);
    void ppDetailBand2BeforePrint(platform::reporting::Band& Sender);
    void ppDetailBand2AfterPrint(platform::reporting::Band& Sender);

    // Elements the band logic changes.
    platform::reporting::Label* ppLabel7 = nullptr;
    platform::reporting::DataText* ppDBText14 = nullptr;
    platform::reporting::Line* ppLine2 = nullptr;

    static const QString kTitle;

private:
    void useSessionNumberCharacters();
    void bind(platform::data::Query& query, const Shipment& shipment);
    bool registersServeReprint();
    void buildLayout();
};

}  // namespace report
