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
    db.pdvPassword = randomText(16);
    server::embedded::createDatabase(db.path, {db.rolePassword,
                                               {{db.user, db.password, {}}, {db.pdvUser, db.pdvPassword, {}, true}}});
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
    settings.set("database.pdv_user", db.pdvUser);
    settings.set("database.pdv_password", db.pdvPassword);
    db.settingsPath = dir.file("r213.ini");
    settings.save(db.settingsPath);
    setenv("R213_SETTINGS", db.settingsPath.c_str(), 1);
    server::embedded::registerEmbeddedDriver();
    return db;
}

void addShipmentDay(const TestDatabase& db) {
    using platform::data::encodeDate;
    const Variant day = Variant::date(encodeDate(kShipmentYear, kShipmentMonth, kShipmentDay));
    const Variant slaughter = Variant::date(encodeDate(2024, 3, 3));
    const Variant printed = Variant::date(encodeDate(2024, 3, 4));
    const Variant none = Variant::null();
    auto n = [](int64_t v) { return Variant(v); };
    server::embedded::DatabaseWriter w(db.path);
    auto produto = w.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume"});
    produto.row({n(10), n(1010), Variant("CONTRA FILÉ"), Variant("CAIXA")});
    produto.row({n(11), n(1011), Variant("ALCATRA"), Variant("CAIXA")});
    auto ov = w.prepare("triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate"});
    ov.row({n(1), n(1), n(1)});
    ov.row({n(2), n(1), n(2)});
    auto invoice = w.prepare("triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"});
    invoice.row({n(1), n(1), Variant("INV-1"), day});
    invoice.row({n(2), n(2), Variant("INV-2"), day});
    auto pedido = w.prepare("triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento"});
    auto container = w.prepare("triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container"});
    for (int64_t p : {100, 101, 102}) {
        pedido.row({n(p), n(1), day});
        container.row({n(p), n(p == 102 ? 2 : 1), n(p), Variant("CONT-" + std::to_string(p))});
    }
    auto item = w.prepare("triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"});
    item.row({n(1), n(100), n(10), n(2)});
    item.row({n(2), n(101), n(10), n(1)});
    item.row({n(3), n(101), n(11), n(1)});
    item.row({n(4), n(102), n(11), n(1)});
    auto ipl = w.prepare("triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"});
    ipl.row({n(1), n(1), n(10), Variant(10.5)});
    ipl.row({n(2), n(1), n(10), Variant(20.25)});
    ipl.row({n(3), n(2), n(10), Variant(5.0)});
    ipl.row({n(4), n(3), n(11), Variant(7.0)});
    ipl.row({n(5), n(4), n(11), Variant(3.0)});
    w.prepare("triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao"}).row({n(1), n(1), printed});
    w.prepare("triva_pcp.item_tabela_pcp", {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"})
        .row({n(1), n(1), n(10), slaughter, Variant("TRC-1")});
    w.prepare("triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"}).row({n(1), n(1), n(1)});
    auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "codigo_empresa", "id_tabela_pcp", "id_item_tabela_pcp",
                                                     "sequencial_produto", "peso", "data_impressa", "id_item_pedido_lote"});
    // The entry lot weighed at deboning, then the boxes.
    lote.row({n(900), n(1), n(1), n(1), none, Variant(250.0), printed, none});
    const struct { int64_t id, product; double kg; int64_t ipl; } boxes[] = {
        {1, 10, 10.5, 1}, {2, 10, 20.25, 2}, {3, 10, 5.0, 3}, {4, 11, 7.0, 4}, {5, 11, 3.0, 5}, {6, 10, 8.0, 0}};
    for (const auto& b : boxes)
        lote.row({n(b.id), n(1), n(1), n(1), n(b.product), Variant(b.kg), printed, b.ipl ? n(b.ipl) : none});
    w.prepare("triva_pec.pesagem_desossa", {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"})
        .row({n(1), n(1), n(900), Variant(250.0), printed});
    w.prepare("triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "data_abate", "numero_lote", "id_destino_abate"})
        .row({n(1), n(1), slaughter, n(7), n(1)});
    auto reg = w.prepare("triva_pec.registro_abate", {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia",
                                                      "id_destino_abate", "procedencia_curral", "procedencia_calha",
                                                      "procedencia_final", "procedencia_camara"});
    reg.row({n(1), n(1), n(1), slaughter, n(1), n(1), n(1), n(1), n(1), n(1)});
    reg.row({n(2), n(1), n(1), slaughter, n(2), n(1), n(1), n(2), n(2), n(2)});
    auto quarteio = w.prepare("triva_pcp.quarteio", {"id_quarteio", "id_lote_entrada", "id_registro_abate"});
    quarteio.row({n(1), n(900), n(1)});
    quarteio.row({n(2), n(900), n(2)});
    w.prepare("triva_pec.parametros", {"codigo_empresa", "utiliza_desclassificacao_banda"}).row({n(1), n(0)});
    w.commit();
}

void addLargeShipment(const TestDatabase& db) {
    using platform::data::encodeDate;
    const Variant day = Variant::date(encodeDate(2024, 3, kLargeDay));
    const Variant slaughter = Variant::date(encodeDate(2023, 12, 30));
    const Variant none = Variant::null();
    auto n = [](int64_t v) { return Variant(v); };
    server::embedded::DatabaseWriter w(db.path);
    w.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume"})
        .row({n(12), n(1012), Variant("PICANHA"), Variant("CAIXA")});
    w.prepare("triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate"}).row({n(3), n(1), n(2)});
    w.prepare("triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"})
        .row({n(3), n(3), Variant("INV-3"), day});
    w.prepare("triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento"}).row({n(1200), n(1), day});
    w.prepare("triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container"})
        .row({n(1200), n(3), n(1200), Variant("CONT-1200")});
    w.prepare("triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"})
        .row({n(12), n(1200), n(12), n(kLargeBoxes)});
    w.prepare("triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao"})
        .row({n(2), n(1), Variant::date(encodeDate(2024, 1, 1))});
    w.prepare("triva_pcp.item_tabela_pcp", {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"})
        .row({n(2), n(2), n(12), slaughter, Variant("TRC-2")});
    w.prepare("triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"}).row({n(2), n(2), n(1)});
    auto ipl = w.prepare("triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"});
    auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "codigo_empresa", "id_tabela_pcp", "id_item_tabela_pcp",
                                                     "sequencial_produto", "peso", "data_impressa", "id_item_pedido_lote"});
    lote.row({n(901), n(1), n(2), n(2), none, Variant(9000.0), Variant::date(encodeDate(2024, 1, 1)), none});
    for (int i = 0; i < kLargeBoxes; ++i) {
        // 1233 boxes of 10 kg and one of 15,678 kg: 12.345,678 kg.
        const double kg = i == 0 ? 15.678 : 10.0;
        const int64_t id = 10000 + i;
        ipl.row({n(id), n(12), n(12), Variant(kg)});
        lote.row({n(id), n(1), n(2), n(2), n(12), Variant(kg),
                  Variant::date(encodeDate(2024, 1, 1) + i % kLargePrintDays), n(id)});
    }
    w.prepare("triva_pec.pesagem_desossa", {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"})
        .row({n(2), n(2), n(901), Variant(9000.0), Variant::date(encodeDate(2024, 1, 1))});
    w.prepare("triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "data_abate", "numero_lote", "id_destino_abate"})
        .row({n(2), n(1), slaughter, n(8), n(2)});
    w.prepare("triva_pec.registro_abate", {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia",
                                           "id_destino_abate", "procedencia_curral", "procedencia_calha",
                                           "procedencia_final", "procedencia_camara"})
        .row({n(3), n(2), n(1), slaughter, n(1), n(2), n(2), n(2), n(2), n(2)});
    w.prepare("triva_pcp.quarteio", {"id_quarteio", "id_lote_entrada", "id_registro_abate"}).row({n(3), n(901), n(3)});
    w.commit();
}

}  // namespace testsupport
