#pragma once
// The report's figures as a spreadsheet a Brazilian office opens with a
// double click: UTF-8 with a byte-order mark, ';' between fields, decimal
// comma, review dates dd/mm/yyyy. One line per register row as the report
// prints it (under the product and order it prints under; the production date
// as the server's text, whose two-digit year no century is guessed for), and
// after each product's rows one line with its box and weight totals.

#include <QByteArray>

#include "src/report/pre_shipment_report.h"

namespace report {

// The shipment the report has last run for; reads its queries from the first row.
QByteArray shipmentCsv(PreShipmentReport& report);

}  // namespace report
