#pragma once
// The database's role and demo user, taken from the settings.

#include "platform/config/settings.h"
#include "server/embedded/database.h"

namespace server::demo {

// database.role_password (R213_ROLE_PASSWORD), demo.user (R213_DEMO_USER,
// default "EXPEDICAO"), demo.password (R213_DEMO_PASSWORD), and the
// point-of-sale user database.pdv_user (R213_PDV_USER, default "TRIVA$PDV")
// with database.pdv_password (R213_PDV_PASSWORD) and the role as a default
// role, made only when that password is set. Both users may see every company. Throws std::runtime_error naming the missing
// setting, never a value.
server::embedded::ServerSetup serverSetup(const platform::config::Settings& settings);

}  // namespace server::demo
