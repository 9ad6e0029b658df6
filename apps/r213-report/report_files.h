#pragma once
// One shipment's report into one file, as both the single run and the
// day's run write it.

#include <string>

#include "apps/r213-report/arguments.h"
#include "platform/files/output_file.h"
#include "src/report/pre_shipment_report.h"

namespace r213report {

enum class DocumentKind { Pdf, Archive };

// A code as typed (report::codeText): whole digits, a fraction as its decimal.
std::string code(double value);
// YYYY-MM-DD
std::string isoDay(const platform::config::CalendarDate& date);

// The arguments' company and date, for one destination and order.
report::Shipment shipmentOf(const Arguments& args, double destination, double order = 0);

// Lays out the report last run, writes it and puts the file in place, then
// prints "PATH<tab>N pages" on stdout. Returns the page count.
int writeDocument(report::PreShipmentReport& report, DocumentKind kind, platform::files::OutputFile& out);

}  // namespace r213report
