#include "src/report/day_destinations.h"

#include "platform/data/query.h"
#include "src/report/report_statements.h"

namespace report {

namespace {

// Every destination and order the report's first key picks for the company
// and date.
constexpr auto kDestinationsOfTheDay = statements::detail::joinTexts(
    "select distinct ov.id_destino_abate\n", statements::kShipmentsOfTheDay, "\n order by ov.id_destino_abate");

}  // namespace

std::vector<double> destinationsOfTheDay(platform::data::Connection& connection, double company, platform::data::DateTime date) {
    platform::data::Query q(&connection);
    q.setName("DestinationsOfTheDay");
    q.setSql(kDestinationsOfTheDay.data());
    q.paramByName("codigo_empresa").setAsFloat(company);
    q.paramByName("data").setAsDate(date);
    std::vector<double> destinations;
    for (q.open(); !q.eof(); q.next()) destinations.push_back(q.field(0).asFloat());
    return destinations;
}

}  // namespace report
