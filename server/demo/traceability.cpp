#include "traceability.h"

#include <cstdio>

namespace server::demo {

std::string traceabilityCode(int64_t company, int64_t sif, platform::data::DateTime slaughterDate) {
    const auto d = platform::data::decodeDateTime(slaughterDate);
    char buf[48];
    std::snprintf(buf, sizeof buf, "SIF %04lld-%02lld-%04d%02d%02d", static_cast<long long>(sif), static_cast<long long>(company), d.year, d.month, d.day);
    return buf;
}

}  // namespace server::demo
