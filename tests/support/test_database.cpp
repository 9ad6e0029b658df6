/*
 * Creates embedded database files with made-up passwords, fills them with fixed plant data, and
 * reads and prints query results for tests. makeDatabase comes first: it creates the file, the
 * accounts and the settings, and registers the driver. makeSmallPlant and makeServerPlant build on
 * it, while addShipmentDay and addLargeShipment add to a plant that already has the company and
 * destinations they refer to. Rows go through a DatabaseWriter, prepared per table and committed
 * at the end. The ids link the tables, so a changed id or weight must be followed through the
 * related rows.
 */
#include "test_database.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/config/settings.h"
#include "platform/files/host.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "server/embedded/lexer.h"

namespace testsupport {

using platform::data::Variant;
using platform::data::VarType;

// Draws from 36 letters and digits; the - 1 leaves out the array's terminating null. With no
// quotes, blanks or line breaks in it, a password fits as it is into connectionText and the SET
// ROLE statement.
std::string randomText(size_t length) {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < length; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}

void TestDatabase::configure(platform::data::Connection& connection, const std::string& defaultCompany) const {
    auto& p = connection.params();
    p.setValue("Database", path);
    p.setValue("User_Name", user);
    p.setValue("Password", password);
    // Removing the entry matters when a connection is configured a second time: the company of the
    // first call would otherwise stay in force.
    if (defaultCompany.empty()) p.remove("DEFAULT COMPANY");
    else p.setValue("DEFAULT COMPANY", defaultCompany);
}

// Gives the same settings as configure(), but as text with one NAME=value per line, each ended by
// CR LF. A company of "5" adds the line DEFAULT COMPANY=5; an empty one adds no line at all.
std::string TestDatabase::connectionText(const std::string& defaultCompany) const {
    std::string text = "SERVER NAME=" + path + "\r\nUSER NAME=" + user + "\r\nPASSWORD=" + password + "\r\n";
    if (!defaultCompany.empty()) text += "DEFAULT COMPANY=" + defaultCompany + "\r\n";
    return text;
}

// The account may be given in any case: "analista" and "ANALISTA" find the same password. The name
// is compared in upper case, so user and pdvUser must themselves be in upper case to be found. The
// result refers to a member and lives no longer than this object.
const std::string& TestDatabase::passwordOf(const std::string& account) const {
    const std::string name = server::embedded::upperAscii(account);
    if (name == user) return password;
    if (name == pdvUser) return pdvPassword;
    if (name == "ANALISTA") return analystPassword;
    if (name == "GERENTE") return managerPassword;
    throw std::invalid_argument("no such account in the test database: " + account);
}

// Logs on through whatever driver is registered as "Ora" at the time, so a StatementRecorder in
// place sees these statements too, including SET ROLE. An unknown account throws in passwordOf
// before any connection is made.
std::unique_ptr<platform::data::DriverSession> TestDatabase::session(const std::string& account, bool role) const {
    auto s = platform::data::findDriver("Ora")->connect(
        {{"DATABASE", path}, {"USER_NAME", account}, {"PASSWORD", passwordOf(account)}});
    if (role) s->execute("SET ROLE TRIVA_USER IDENTIFIED BY " + rolePassword, {});
    return s;
}

TestDatabase makeDatabase(const TempDir& dir) {
    TestDatabase db;
    db.path = dir.file("plant.db");
    db.rolePassword = randomText(29);
    db.password = randomText(12);
    db.pdvPassword = randomText(16);
    db.analystPassword = randomText(12);
    db.managerPassword = randomText(12);
    // The analyst is stored as written, in lower case: log-on takes a name in any case.
    server::embedded::createDatabase(db.path, {db.rolePassword,
                                               {{db.user, db.password, {}},
                                                {db.pdvUser, db.pdvPassword, {}, true},
                                                {"analista", db.analystPassword, {5}},
                                                {"GERENTE", db.managerPassword, {}}}});
    // The settings repeat the role password and the account that the database was just created
    // with; the two must agree, or a program that reads the settings could not log on.
    platform::config::Settings settings;
    settings.set("database.role", "TRIVA_USER");
    settings.set("database.role_password", db.rolePassword);
    settings.set("database.pdv_user", db.pdvUser);
    settings.set("database.pdv_password", db.pdvPassword);
    db.settingsPath = dir.file("r213.ini");
    settings.save(db.settingsPath);
    // There is one such variable for the process, so after a second makeDatabase it names the
    // second database's settings.
    platform::files::setEnvironment("R213_SETTINGS", db.settingsPath);
    server::embedded::registerEmbeddedDriver();
    return db;
}

// make uses dir, so dir must be declared before db in the class: members are initialised in the
// order of their declaration, not of this list.
Plant::Plant(Maker make) : db(make(dir)) {}

// The smallest plant the shipment functions can build on: addShipmentDay needs company 1 and
// destinations 1 and 2, addLargeShipment company 1 and destination 2.
TestDatabase makeSmallPlant(const TempDir& dir) {
    TestDatabase db = makeDatabase(dir);
    server::embedded::DatabaseWriter writer(db.path);
    auto empresa = writer.prepare("triva_fis.empresa", {"codigo_empresa", "razao_social", "cidade", "uf", "sif"});
    empresa.row({Variant(int64_t{1}), Variant("FRIGORÍFICO ALFA LTDA"), Variant("BARRA DO GARÇAS"), Variant("MT"),
                 Variant(int64_t{1234})});
    empresa.row(
        {Variant(int64_t{5}), Variant("BETA ALIMENTOS S/A"), Variant("ARAGUAÍNA"), Variant("TO"), Variant(int64_t{4321})});
    auto destino = writer.prepare("triva_pec.destino_abate", {"id_destino_abate", "descricao", "sigla"});
    destino.row({Variant(int64_t{1}), Variant("UNIÃO EUROPÉIA"), Variant("UE")});
    destino.row({Variant(int64_t{2}), Variant("CHINA"), Variant("CN")});
    writer.commit();
    return db;
}

// Adds one day of invoices with the whole chain behind them. Invoice 1 (destination 1) covers
// orders 100 and 101, with four boxes of 42.75 kg in all; invoice 2 (destination 2) covers order
// 102, with one box of 3 kg. Call it once per database, as its ids are fixed.
void addShipmentDay(const TestDatabase& db) {
    using platform::data::encodeDate;
    const Variant day = Variant::date(encodeDate(kShipmentYear, kShipmentMonth, kShipmentDay));
    const Variant slaughter = Variant::date(encodeDate(2024, 3, 3));
    const Variant printed = Variant::date(encodeDate(2024, 3, 4));
    const Variant none = Variant::null();
    server::embedded::DatabaseWriter w(db.path);
    auto produto = w.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume"});
    produto.row({i64(10), i64(1010), Variant("CONTRA FILÉ"), Variant("CAIXA")});
    produto.row({i64(11), i64(1011), Variant("ALCATRA"), Variant("CAIXA")});
    auto ov = w.prepare("triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate"});
    ov.row({i64(1), i64(1), i64(1)});
    ov.row({i64(2), i64(1), i64(2)});
    auto invoice = w.prepare("triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"});
    invoice.row({i64(1), i64(1), Variant("INV-1"), day});
    invoice.row({i64(2), i64(2), Variant("INV-2"), day});
    auto pedido = w.prepare("triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento"});
    auto container = w.prepare("triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container"});
    for (int64_t p : {100, 101, 102}) {
        pedido.row({i64(p), i64(1), day});
        // Orders 100 and 101 share invoice 1, each in a container of its own; 102 goes to invoice
        // 2.
        container.row({i64(p), i64(p == 102 ? 2 : 1), i64(p), Variant("CONT-" + std::to_string(p))});
    }
    auto item =
        w.prepare("triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"});
    // The quantity is the number of item_pedido_lote rows that follow for the item: two for item
    // 1, one for each of the others.
    item.row({i64(1), i64(100), i64(10), i64(2)});
    item.row({i64(2), i64(101), i64(10), i64(1)});
    item.row({i64(3), i64(101), i64(11), i64(1)});
    item.row({i64(4), i64(102), i64(11), i64(1)});
    auto ipl =
        w.prepare("triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"});
    // These weights come again in the boxes below, where the last column names the row here. Order
    // 100 weighs 10.5 + 20.25 = 30.75 kg, order 101 5 + 7 = 12 kg.
    ipl.row({i64(1), i64(1), i64(10), Variant(10.5)});
    ipl.row({i64(2), i64(1), i64(10), Variant(20.25)});
    ipl.row({i64(3), i64(2), i64(10), Variant(5.0)});
    ipl.row({i64(4), i64(3), i64(11), Variant(7.0)});
    ipl.row({i64(5), i64(4), i64(11), Variant(3.0)});
    w.prepare("triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao"}).row({i64(1), i64(1), printed});
    w.prepare("triva_pcp.item_tabela_pcp",
              {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"})
        .row({i64(1), i64(1), i64(10), slaughter, Variant("TRC-1")});
    w.prepare("triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"}).row({i64(1), i64(1), i64(1)});
    auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "codigo_empresa", "id_tabela_pcp", "id_item_tabela_pcp",
                                                     "sequencial_produto", "peso", "data_impressa", "id_item_pedido_lote"});
    // The entry lot weighed at deboning, then the boxes.
    lote.row({i64(900), i64(1), i64(1), i64(1), none, Variant(250.0), printed, none});
    // An ipl of 0 means not shipped and is stored as null, so box 6 (8 kg) is in stock but on no
    // invoice.
    const struct {
        int64_t id, product;
        double kg;
        int64_t ipl;
    } boxes[] = {{1, 10, 10.5, 1}, {2, 10, 20.25, 2}, {3, 10, 5.0, 3}, {4, 11, 7.0, 4}, {5, 11, 3.0, 5}, {6, 10, 8.0, 0}};
    for (const auto& b : boxes)
        lote.row({i64(b.id), i64(1), i64(1), i64(1), i64(b.product), Variant(b.kg), printed, b.ipl ? i64(b.ipl) : none});
    // The way from a box back to the slaughter starts here: production table 1, its order 1, this
    // weighing, lot 900, and from there through quarteio to the registers.
    w.prepare("triva_pec.pesagem_desossa", {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"})
        .row({i64(1), i64(1), i64(900), Variant(250.0), printed});
    w.prepare("triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "data_abate", "numero_lote", "id_destino_abate"})
        .row({i64(1), i64(1), slaughter, i64(7), i64(1)});
    // Both registers share lot and procedencia_curral, but differ in the other three procedencia
    // columns: 1 in the first, 2 in the second.
    auto reg = w.prepare("triva_pec.registro_abate",
                         {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia", "id_destino_abate",
                          "procedencia_curral", "procedencia_calha", "procedencia_final", "procedencia_camara"});
    reg.row({i64(1), i64(1), i64(1), slaughter, i64(1), i64(1), i64(1), i64(1), i64(1), i64(1)});
    reg.row({i64(2), i64(1), i64(1), slaughter, i64(2), i64(1), i64(1), i64(2), i64(2), i64(2)});
    auto quarteio = w.prepare("triva_pcp.quarteio", {"id_quarteio", "id_lote_entrada", "id_registro_abate"});
    quarteio.row({i64(1), i64(900), i64(1)});
    quarteio.row({i64(2), i64(900), i64(2)});
    w.prepare("triva_pec.parametros", {"codigo_empresa", "utiliza_desclassificacao_banda"}).row({i64(1), i64(0)});
    w.commit();
}

// Adds one invoice with a single order of kLargeBoxes boxes. Its ids (product 12, invoice 3, order
// 1200, table 2, lot 901, boxes from 10000) keep clear of those in addShipmentDay, so both can
// fill the same database.
void addLargeShipment(const TestDatabase& db) {
    using platform::data::encodeDate;
    const Variant day = Variant::date(encodeDate(2024, 3, kLargeDay));
    const Variant slaughter = Variant::date(encodeDate(2023, 12, 30));
    const Variant none = Variant::null();
    server::embedded::DatabaseWriter w(db.path);
    w.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume"})
        .row({i64(12), i64(1012), Variant("PICANHA"), Variant("CAIXA")});
    w.prepare("triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate"}).row({i64(3), i64(1), i64(2)});
    w.prepare("triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"})
        .row({i64(3), i64(3), Variant("INV-3"), day});
    w.prepare("triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento"}).row({i64(1200), i64(1), day});
    w.prepare("triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container"})
        .row({i64(1200), i64(3), i64(1200), Variant("CONT-1200")});
    w.prepare("triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"})
        .row({i64(12), i64(1200), i64(12), i64(kLargeBoxes)});
    w.prepare("triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao"})
        .row({i64(2), i64(1), Variant::date(encodeDate(2024, 1, 1))});
    w.prepare("triva_pcp.item_tabela_pcp",
              {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"})
        .row({i64(2), i64(2), i64(12), slaughter, Variant("TRC-2")});
    w.prepare("triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"}).row({i64(2), i64(2), i64(1)});
    auto ipl =
        w.prepare("triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"});
    auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "codigo_empresa", "id_tabela_pcp", "id_item_tabela_pcp",
                                                     "sequencial_produto", "peso", "data_impressa", "id_item_pedido_lote"});
    lote.row({i64(901), i64(1), i64(2), i64(2), none, Variant(9000.0), Variant::date(encodeDate(2024, 1, 1)), none});
    for (int i = 0; i < kLargeBoxes; ++i) {
        // 1233 boxes of 10 kg and one of 15,678 kg: 12.345,678 kg.
        const double kg = i == 0 ? 15.678 : 10.0;
        // One id serves both as the shipped item and as the box, which is why the box's last
        // column repeats its first. Print dates run from 1 January over kLargePrintDays days and
        // then start again, so box 10000 + kLargePrintDays is printed on 1 January like box 10000.
        const int64_t id = 10000 + i;
        ipl.row({i64(id), i64(12), i64(12), Variant(kg)});
        lote.row({i64(id), i64(1), i64(2), i64(2), i64(12), Variant(kg),
                  Variant::date(encodeDate(2024, 1, 1) + i % kLargePrintDays), i64(id)});
    }
    w.prepare("triva_pec.pesagem_desossa", {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"})
        .row({i64(2), i64(2), i64(901), Variant(9000.0), Variant::date(encodeDate(2024, 1, 1))});
    w.prepare("triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "data_abate", "numero_lote", "id_destino_abate"})
        .row({i64(2), i64(1), slaughter, i64(8), i64(2)});
    w.prepare("triva_pec.registro_abate",
              {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia", "id_destino_abate",
               "procedencia_curral", "procedencia_calha", "procedencia_final", "procedencia_camara"})
        .row({i64(3), i64(2), i64(1), slaughter, i64(1), i64(2), i64(2), i64(2), i64(2), i64(2)});
    w.prepare("triva_pcp.quarteio", {"id_quarteio", "id_lote_entrada", "id_registro_abate"}).row({i64(3), i64(901), i64(3)});
    w.commit();
}

namespace {
Variant txt(const char* s) { return Variant(s); }
Variant num(double v) { return Variant(v); }
const Variant null = Variant::null();
}  // namespace

// The plant, in short (dates are 2024):
//  companies 5 "Frigorífico Alfa Ltda" (SIF 1234, banding parameter 1) and 12;
//  destinations 1 MI, 2 UE, 3 CN.
//  Orders invoiced 05/03: 10 (UE), 11 (UE), 12 (CN); order 13 (UE) on 06/03.
//  Order 10: product 100 boxes 501 (10.5), 502 (11.0); product 200 box 503 (20.25).
//  Order 11: product 100 box 504 (21.5). Order 12: product 200 box 505 (1000).
//  Order 13: product 100 boxes 506 (9.0, table 9) and 509 (2.0, table 7).
//  Unshipped boxes of product 100: 507 (1234.5, printed 01/03), 508 (5.0, printed 04/03).
//  Production tables 7 (items 71, 72), 8 (items 81, 82), 9 (item 91).
//  Deboning: tables 7 and 8 weigh entry lots 601, 602, quartered from
//  registers 1001, 1002 (lot 40) and 1003 (lot 41); lot 40 also holds
//  registers 1005 and 1006, another pen.
TestDatabase makeServerPlant(const TempDir& dir) {
    TestDatabase db = makeDatabase(dir);
    server::embedded::DatabaseWriter w(db.path);
    auto empresa = w.prepare("triva_fis.empresa", {"codigo_empresa", "razao_social", "cidade", "uf", "sif"});
    empresa.row({i64(5), txt("Frigorífico Alfa Ltda"), txt("Goiânia"), txt("GO"), i64(1234)});
    empresa.row({i64(12), txt("Beta Carnes SA"), txt("Cuiabá"), txt("MT"), i64(77)});
    auto par = w.prepare("triva_pec.parametros", {"codigo_empresa", "utiliza_desclassificacao_banda"});
    // The two companies cover a parameter that is set and one that is null; addShipmentDay stores
    // the third case, 0.
    par.row({i64(5), i64(1)});
    par.row({i64(12), null});
    auto dest = w.prepare("triva_pec.destino_abate", {"id_destino_abate", "descricao", "sigla"});
    dest.row({i64(1), txt("Mercado Interno"), txt("MI")});
    dest.row({i64(2), txt("União Europeia"), txt("UE")});
    dest.row({i64(3), txt("China"), txt("CN")});
    auto prod = w.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume"});
    prod.row({i64(100), i64(501), txt("Picanha Resfriada"), txt("CAIXA")});
    prod.row({i64(200), i64(502), txt("Alcatra Resfriada"), txt("CAIXA")});

    auto ov = w.prepare("triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate"});
    auto inv = w.prepare("triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"});
    auto cont = w.prepare("triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container"});
    auto ped = w.prepare("triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento"});
    struct Order {
        int order, dest, y, m, d;
    };
    // Invoice, container and pedido share the order's number, but the sales order is 1000 higher:
    // order 10 has sales order 1010, INV-10 and CONT-10. A join that mixes up the two kinds of id
    // therefore finds no row.
    for (const Order& o :
         {Order{10, 2, 2024, 3, 5}, Order{11, 2, 2024, 3, 5}, Order{12, 3, 2024, 3, 5}, Order{13, 2, 2024, 3, 6}}) {
        ov.row({i64(1000 + o.order), i64(5), i64(o.dest)});
        inv.row({i64(o.order), i64(1000 + o.order), Variant("INV-" + std::to_string(o.order)), day(o.y, o.m, o.d)});
        cont.row({i64(o.order), i64(o.order), i64(o.order), Variant("CONT-" + std::to_string(o.order))});
        ped.row({i64(o.order), i64(5), day(o.y, o.m, o.d)});
    }
    auto ip =
        w.prepare("triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"});
    // Quantities match the item_pedido_lote rows below: two for items 1 and 5, one for the others.
    ip.row({i64(1), i64(10), i64(100), i64(2)});
    ip.row({i64(2), i64(10), i64(200), i64(1)});
    ip.row({i64(3), i64(11), i64(100), i64(1)});
    ip.row({i64(4), i64(12), i64(200), i64(1)});
    ip.row({i64(5), i64(13), i64(100), i64(2)});
    auto ipl =
        w.prepare("triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"});
    // Totals to expect from these weights: order 10 has 41.75 kg, order 11 21.5, order 12 1000 and
    // order 13 11. The invoices of 5 March come to 1063.25 kg, of which 63.25 go to destination 2.
    ipl.row({i64(1), i64(1), i64(100), num(10.5)});
    ipl.row({i64(2), i64(1), i64(100), num(11.0)});
    ipl.row({i64(3), i64(2), i64(200), num(20.25)});
    ipl.row({i64(4), i64(3), i64(100), num(21.5)});
    ipl.row({i64(5), i64(4), i64(200), num(1000.0)});
    ipl.row({i64(6), i64(5), i64(100), num(9.0)});
    ipl.row({i64(7), i64(5), i64(100), num(2.0)});

    auto tab = w.prepare("triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao"});
    tab.row({i64(7), i64(5), day(2024, 3, 1)});
    tab.row({i64(8), i64(5), day(2024, 3, 2)});
    tab.row({i64(9), i64(5), day(2024, 3, 3)});
    auto item = w.prepare("triva_pcp.item_tabela_pcp",
                          {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"});
    // The item id is the table's number followed by 1 for product 100 or 2 for product 200. The
    // slaughter dates are those of lots 40, 41 and 42 below, and have to move together with them.
    item.row({i64(71), i64(7), i64(100), day(2024, 2, 28), txt("R71")});
    item.row({i64(72), i64(7), i64(200), day(2024, 2, 28), txt("R72")});
    item.row({i64(81), i64(8), i64(100), day(2024, 2, 29), txt("R81")});
    item.row({i64(82), i64(8), i64(200), day(2024, 2, 29), txt("R82")});
    item.row({i64(91), i64(9), i64(100), day(2024, 3, 1), txt("R91")});
    auto lote = w.prepare("triva_pcp.lote_entrada", {"id_lote_entrada", "codigo_empresa", "id_tabela_pcp", "id_item_tabela_pcp",
                                                     "sequencial_produto", "peso", "data_impressa", "id_item_pedido_lote"});
    // printDay is a day of March 2024. An ipl of 0 is stored as null, for a box that was not
    // shipped; otherwise it names the item_pedido_lote row, whose weight must equal the box's. Box
    // 509 comes from table 7 but ships with box 506 of table 9, so order 13 draws on two
    // production tables.
    struct Box {
        int id, table, item, product;
        double weight;
        int printDay;
        int ipl;
    };
    for (const Box& b : {Box{501, 7, 71, 100, 10.5, 1, 1}, Box{502, 7, 71, 100, 11.0, 1, 2}, Box{503, 7, 72, 200, 20.25, 1, 3},
                         Box{504, 8, 81, 100, 21.5, 2, 4}, Box{505, 8, 82, 200, 1000.0, 2, 5}, Box{506, 9, 91, 100, 9.0, 3, 6},
                         Box{507, 7, 71, 100, 1234.5, 1, 0}, Box{508, 7, 71, 100, 5.0, 4, 0}, Box{509, 7, 71, 100, 2.0, 1, 7}})
        lote.row({i64(b.id), i64(5), i64(b.table), i64(b.item), i64(b.product), num(b.weight), day(2024, 3, b.printDay),
                  b.ipl ? i64(b.ipl) : null});
    // Entry lots weighed at deboning: no product.
    for (int id : {601, 602, 603}) lote.row({i64(id), i64(5), i64(id - 594), null, null, num(300.0), null, null});

    // Production orders are numbered ten times their table: 70, 80 and 90 for tables 7, 8 and 9.
    auto op = w.prepare("triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"});
    op.row({i64(70), i64(7), i64(5)});
    op.row({i64(80), i64(8), i64(5)});
    op.row({i64(90), i64(9), i64(5)});
    auto pd = w.prepare("triva_pec.pesagem_desossa",
                        {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"});
    // Lot 601 is weighed in two halves of 150 kg. With its two quarteio rows, a plain join from
    // weighings to registers gives 2 x 2 = 4 rows for table 7, so a query that counts or sums over
    // it has to remove the duplicates.
    pd.row({i64(1), i64(70), i64(601), num(150.0), day(2024, 3, 1)});
    pd.row({i64(2), i64(70), i64(601), num(150.0), day(2024, 3, 1)});
    pd.row({i64(3), i64(80), i64(602), num(300.0), day(2024, 3, 2)});
    pd.row({i64(4), i64(90), i64(603), num(300.0), day(2024, 3, 3)});
    auto q = w.prepare("triva_pcp.quarteio", {"id_quarteio", "id_lote_entrada", "id_registro_abate"});
    q.row({i64(1), i64(601), i64(1001)});
    q.row({i64(2), i64(601), i64(1002)});
    q.row({i64(3), i64(602), i64(1003)});
    // Lot 603 leads table 9 back to register 1004 of lot 42, so all three tables have a slaughter
    // behind them.
    q.row({i64(4), i64(603), i64(1004)});
    auto la =
        w.prepare("triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "data_abate", "numero_lote", "id_destino_abate"});
    la.row({i64(40), i64(5), day(2024, 2, 28), i64(1), i64(2)});
    la.row({i64(41), i64(5), day(2024, 2, 29), i64(2), i64(2)});
    la.row({i64(42), i64(5), day(2024, 3, 1), i64(3), i64(2)});
    auto reg = w.prepare("triva_pec.registro_abate",
                         {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia", "id_destino_abate",
                          "procedencia_curral", "procedencia_calha", "procedencia_final", "procedencia_camara"});
    // d is the day of slaughter: 1 means 1 March, anything else a day of February, and it must
    // agree with the date of the register's lot. The sequence is taken from the id: 1003 % 100
    // gives 3. Registers 1005 and 1006 have no quarteio row, so they are reached only through lot
    // 40.
    struct Reg {
        int id, lot, d, curral, calha, fin, camara;
    };
    // fin 0 stands for a null final qualification.
    for (const Reg& r : {Reg{1001, 40, 28, 2, 2, 2, 2}, Reg{1002, 40, 28, 2, 1, 1, 2}, Reg{1005, 40, 28, 3, 2, 2, 2},
                         Reg{1006, 40, 28, 3, 3, 3, 1}, Reg{1003, 41, 29, 5, 5, 0, 5}, Reg{1004, 42, 1, 2, 2, 2, 2}})
        reg.row({i64(r.id), i64(r.lot), i64(5), r.d == 1 ? day(2024, 3, 1) : day(2024, 2, r.d), i64(r.id % 100), i64(2),
                 i64(r.curral), i64(r.calha), r.fin ? i64(r.fin) : null, i64(r.camara)});
    w.commit();
    return db;
}

Variant day(int y, int m, int d) { return Variant::date(platform::data::encodeDate(y, m, d)); }
// Widens a plain int, so that whole numbers reach Variant as one and the same integer type.
Variant i64(int64_t v) { return Variant(v); }

// Reads the cursor to its end and closes it on return. Rows keep the order in which the cursor
// gives them, so a test that compares them needs an ORDER BY. No match gives an empty list.
Rows fetch(platform::data::DriverSession& s, const std::string& sql, const platform::data::ParamValues& params) {
    auto c = s.open(sql, params);
    Rows out;
    Row r;
    while (c->next(r)) out.push_back(r);
    return out;
}

// The type is part of the text, so values that look alike stay apart in a comparison: the string
// '5' and double(5), or null and empty.
std::string show(const Variant& v) {
    switch (v.type()) {
        case VarType::Null: return "null";
        case VarType::Empty: return "empty";
        case VarType::String: return "'" + v.toString() + "'";
        case VarType::Date: {
            auto p = platform::data::decodeDateTime(v.toDateTime());
            // The text for a four-digit year takes 25 characters, as in date(2024-03-05 00:00:00).
            char b[40];
            std::snprintf(b, sizeof b, "date(%04d-%02d-%02d %02d:%02d:%02d)", p.year, p.month, p.day, p.hour, p.minute, p.second);
            return b;
        }
        case VarType::Double: {
            std::ostringstream o;
            // Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2
            // shows as double(0.3). Differences beyond that digit do not show.
            o << "double(" << std::setprecision(15) << v.toDouble() << ")";
            return o.str();
        }
        default: return std::string(platform::data::varTypeName(v.type())) + "(" + v.toString() + ")";
    }
}

// Gives one indented line per row, such as (null, 'UE'). An empty result has a text of its own, so
// it stands out in a failure message.
std::string show(const Rows& rows) {
    std::string s;
    for (const auto& r : rows) {
        s += "  (";
        for (size_t i = 0; i < r.size(); ++i) s += (i ? ", " : "") + show(r[i]);
        s += ")\n";
    }
    return s.empty() ? "  (no rows)\n" : s;
}

}  // namespace testsupport
