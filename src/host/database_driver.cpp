#include "src/host/database_driver.h"

#include <stdexcept>

#include "platform/data/driver.h"
#include "platform/data/odbc/odbc_driver.h"
#include "server/embedded/driver.h"

namespace host {

void installDatabaseDriver(const std::string& driver) {
    if (platform::data::sameName(driver, "embedded") || driver.empty()) server::embedded::registerEmbeddedDriver();
    else if (platform::data::sameName(driver, "odbc"))
        platform::data::registerDriver("Ora", platform::data::odbc::makeOdbcDriver());
    else
        throw std::runtime_error(
            "A configuração do driver de banco de dados ([database] driver ou R213_DRIVER) deve ser "
            "\"embedded\" ou \"odbc\", não \"" +
            driver + "\"");
}

}  // namespace host
