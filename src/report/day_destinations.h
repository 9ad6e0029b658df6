#pragma once
// The destinations one company ships to on one expedition date: those whose
// orders the report's first key picks for that company and date, so that a
// report per destination covers the whole day.

#include <vector>

#include "platform/data/connection.h"
#include "platform/data/variant.h"

namespace report {

// In ascending order of their code; empty on a day without shipments.
std::vector<double> destinationsOfTheDay(platform::data::Connection& connection, double company, platform::data::DateTime date);

}  // namespace report
