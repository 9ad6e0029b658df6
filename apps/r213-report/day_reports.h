#pragma once
// A whole day's reports at once: one file per destination with a shipment
// that day, all on the one session and the one prepared report.

#include <chrono>
#include <string>
#include <vector>

#include "apps/r213-report/arguments.h"
#include "platform/files/output_file.h"
#include "src/report/pre_shipment_report.h"

namespace r213report {

// "R213-1-2026-11-13-7.pdf" (".raf" for archives); a negative destination
// in parentheses, "R213-1-2026-11-13-(-7).pdf", so that its sign cannot be
// read as one more dash.
std::string dayReportName(const Arguments& args, double destination);

// Writes each destination's report into the arguments' folder, a line per
// file and a summary on stdout. A report that fails is named on stderr and
// the others are still written. A destination whose code is 0 gets no file:
// the statements read 0 as every destination, so it cannot be reported
// alone; it counts as a failed report. Returns the exit code.
int writeDayReports(report::PreShipmentReport& report, const Arguments& args,
                    const std::vector<platform::files::InputInUse>& inputs, std::chrono::steady_clock::time_point started);

}  // namespace r213report
