#pragma once
// The statements the pre-shipment report sends, from the report itself, so
// that the generator's checks and the shipment-day benchmark run exactly what
// the report runs.

#include "src/report/report_statements.h"

namespace server::demo {
namespace statements = ::report::statements;
}
