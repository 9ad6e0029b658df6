#pragma once
// The traceability code the production tables store for a day's slaughter;
// the same text the server's FORMATA_COD_RASTREABILIDADE returns.

#include <cstdint>
#include <string>

#include "platform/data/variant.h"

namespace server::demo {

std::string traceabilityCode(int64_t company, int64_t sif, platform::data::DateTime slaughterDate);

}  // namespace server::demo
