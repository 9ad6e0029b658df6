#include "test_database.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/config/settings.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"

namespace testsupport {

using platform::data::Variant;

namespace {
std::string randomText(size_t length) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < length; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}
}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "r213-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TestDatabase::configure(platform::data::Connection& connection, const std::string& defaultCompany) const {
    auto& p = connection.params();
    p.setValue("Database", path);
    p.setValue("User_Name", user);
    p.setValue("Password", password);
    if (defaultCompany.empty())
        p.remove("DEFAULT COMPANY");
    else
        p.setValue("DEFAULT COMPANY", defaultCompany);
}

std::string TestDatabase::connectionText(const std::string& defaultCompany) const {
    std::string text = "SERVER NAME=" + path + "\r\nUSER NAME=" + user + "\r\nPASSWORD=" + password + "\r\n";
    if (!defaultCompany.empty()) text += "DEFAULT COMPANY=" + defaultCompany + "\r\n";
    return text;
}

TestDatabase makeSmallPlant(const TempDir& dir) {
    TestDatabase db;
    db.path = dir.file("plant.db");
    db.rolePassword = randomText(29);
    db.password = randomText(12);
    server::embedded::createDatabase(db.path, {db.rolePassword, {{db.user, db.password, {}}}});
    {
        server::embedded::DatabaseWriter writer(db.path);
        auto empresa = writer.prepare("triva_fis.empresa", {"codigo_empresa", "razao_social", "cidade", "uf", "sif"});
        empresa.row({Variant(int64_t{1}), Variant("FRIGORÍFICO ALFA LTDA"), Variant("BARRA DO GARÇAS"), Variant("MT"),
                     Variant(int64_t{1234})});
        empresa.row({Variant(int64_t{5}), Variant("BETA ALIMENTOS S/A"), Variant("ARAGUAÍNA"), Variant("TO"),
                     Variant(int64_t{4321})});
        auto destino = writer.prepare("triva_pec.destino_abate", {"id_destino_abate", "descricao", "sigla"});
        destino.row({Variant(int64_t{1}), Variant("UNIÃO EUROPÉIA"), Variant("UE")});
        destino.row({Variant(int64_t{2}), Variant("CHINA"), Variant("CN")});
        writer.commit();
    }
    platform::config::Settings settings;
    settings.set("database.role", "TRIVA_USER");
    settings.set("database.role_password", db.rolePassword);
    db.settingsPath = dir.file("r213.ini");
    settings.save(db.settingsPath);
    setenv("R213_SETTINGS", db.settingsPath.c_str(), 1);
    server::embedded::registerEmbeddedDriver();
    return db;
}

}  // namespace testsupport
