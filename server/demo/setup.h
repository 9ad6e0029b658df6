#pragma once
// The database's role and demo user, taken from the settings.

#include "platform/config/settings.h"
#include "server/embedded/database.h"

namespace server::demo {

// database.role_password (R213_ROLE_PASSWORD), demo.user (R213_DEMO_USER,
// default "EXPEDICAO"), demo.password (R213_DEMO_PASSWORD). The demo user may
// see every company. Throws std::runtime_error naming the missing setting,
// never a value.
server::embedded::ServerSetup serverSetup(const platform::config::Settings& settings);

}  // namespace server::demo
