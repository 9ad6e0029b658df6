#include "setup.h"

#include <stdexcept>

namespace server::demo {

server::embedded::ServerSetup serverSetup(const platform::config::Settings& settings) {
    server::embedded::ServerSetup setup;
    const auto role = settings.get("database.role_password", "R213_ROLE_PASSWORD");
    if (!role || role->empty())
        throw std::runtime_error("no role password: set database.role_password in the settings file or R213_ROLE_PASSWORD");
    setup.rolePassword = *role;
    server::embedded::DatabaseUser user;
    user.name = settings.value("demo.user", "R213_DEMO_USER", "EXPEDICAO");
    if (user.name.empty()) user.name = "EXPEDICAO";
    const auto password = settings.get("demo.password", "R213_DEMO_PASSWORD");
    if (!password || password->empty())
        throw std::runtime_error("no password for the demo user: set demo.password in the settings file or R213_DEMO_PASSWORD");
    user.password = *password;
    setup.users.push_back(std::move(user));
    // The offline point-of-sale account, when the settings give it a
    // password: its connection runs no session set-up, so the role is one of
    // its default roles.
    const auto pdvPassword = settings.get("database.pdv_password", "R213_PDV_PASSWORD");
    if (!pdvPassword || pdvPassword->empty()) return setup;
    server::embedded::DatabaseUser pdv;
    pdv.name = settings.value("database.pdv_user", "R213_PDV_USER", "TRIVA$PDV");
    if (pdv.name.empty()) pdv.name = "TRIVA$PDV";
    pdv.password = *pdvPassword;
    pdv.roleByDefault = true;
    setup.users.push_back(std::move(pdv));
    return setup;
}

}  // namespace server::demo
