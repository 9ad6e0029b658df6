// The pre-shipment report's six statements, sent exactly as the report
// screen sends them, on the server's hand-made plant (see makeServerPlant in
// tests/support/test_database.cpp for the rows the expectations are worked
// out from).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "platform/data/driver.h"
#include "src/report/report_statements.h"
#include "tests/support/plant_suite.h"

using namespace testsupport;
using platform::data::ParamValues;
using platform::data::SourceType;
using platform::data::Variant;

namespace {

// The texts the report screen sends, from the report itself.
inline constexpr const char* kEmpresa = report::statements::Q_Empresa;
inline constexpr const char* kDestino = report::statements::Q_Destino;
// This statement takes the shipment's parameters and the next one takes none, so run() has to send
// them in this order.
inline constexpr const char* kInsereOP = report::statements::Q_InsereOP;
inline constexpr const char* kInsereRegistroAbate = report::statements::Q_InsereRegistroAbate;
inline constexpr const char* kRelatorio = report::statements::Q_Relatorio;
inline constexpr const char* kRegistros = report::statements::Q_Registros;
class ReportStatements : public PlantSuite {
protected:
    // Each test gets a new session, so settings made on one session do not carry over to the next
    // test.
    void SetUp() override {
        session_ = plant_->db.session("ANALISTA");
        session_->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
        // The same company 5 that shipment() passes as codigo_empresa; change both together.
        session_->execute("BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(:empresa); END;", {{"empresa", Variant(5.0)}});
    }
    // An order or destination of 0 stands for all of them. Company and date are fixed, so an order
    // of another day, such as 13, finds nothing.
    ParamValues shipment(double order, double destination) const {
        return {{"codigo_empresa", Variant(5.0)},
                {"data", day(2024, 3, 5)},
                {"sequencial_pedido", Variant(order)},
                {"id_destino_abate", Variant(destination)}};
    }
    // Fills TRIVA.CLAUSULA_IN with the keys of the shipment. Q_Registros receives only a product,
    // so tests of it call this first; the keys of an earlier run are replaced.
    void run(double order, double destination) {
        session_->execute(kInsereOP, shipment(order, destination));
        session_->execute(kInsereRegistroAbate, {});
    }
    // Reads the column names from the open cursor without fetching a row, so it also works for a
    // result without rows.
    std::vector<std::string> names(const char* sql, const ParamValues& params) {
        std::vector<std::string> out;
        auto cursor = session_->open(sql, params);
        for (const auto& c : cursor->columns()) out.push_back(c.name);
        return out;
    }
    // The helpers above all go through this pointer, so a test that assigns another session
    // redirects them too.
    std::unique_ptr<platform::data::DriverSession> session_;
};

Variant s(const char* v) { return Variant(v); }
// In the expected rows fractional numbers are written with d and whole ones with i64, weights
// included: 21.5 but 43.
Variant d(double v) { return Variant(v); }

}  // namespace

TEST_F(ReportStatements, CompanyListShowsOnlyPermittedCompanies) {
    EXPECT_EQ(names(kEmpresa, {}), (std::vector<std::string>{"CODIGO_EMPRESA", "RAZAO_SOCIAL"}));
    EXPECT_EQ(show(fetch(*session_, kEmpresa)), show(Rows{{i64(5), s("( 05) Frigorífico Alfa Ltda")}}));
    // This session has not chosen a company, yet it lists both, so the list follows the user who
    // logged in. Company 12 comes before 5: the rows are not in ascending order of code.
    auto gerente = plant_->db.session("GERENTE");
    EXPECT_EQ(show(fetch(*gerente, kEmpresa)),
              show(Rows{{i64(12), s("( 12) Beta Carnes SA")}, {i64(5), s("( 05) Frigorífico Alfa Ltda")}}));
}

TEST_F(ReportStatements, DestinationList) {
    EXPECT_EQ(names(kDestino, {}), (std::vector<std::string>{"ID_DESTINO_ABATE", "DESCRICAO", "SIGLA"}));
    EXPECT_EQ(show(fetch(*session_, kDestino)), show(Rows{{i64(1), s("Mercado Interno  (1)"), s("MI")},
                                                          {i64(2), s("União Europeia  (2)"), s("UE")},
                                                          {i64(3), s("China  (3)"), s("CN")}}));
}

TEST_F(ReportStatements, MainQueryWithEveryOrderAndDestination) {
    // 0 and 0 select every order and destination of the day. The main query below gets the same
    // values again through shipment(0, 0).
    run(0, 0);
    EXPECT_EQ(show(fetch(*session_, "select chave, numero from TRIVA.CLAUSULA_IN order by 1, 2")),
              show(Rows{{i64(1), i64(7)}, {i64(1), i64(8)}, {i64(2), i64(40)}, {i64(2), i64(41)}}));
    EXPECT_EQ(names(kRelatorio, shipment(0, 0)),
              (std::vector<std::string>{"AGRUPAMENTO", "ESTABELECIMENTO", "LOCALIZACAO", "SIF", "SEQUENCIAL_PEDIDO",
                                        "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO_PRODUTO", "ESPECIE_VOLUME",
                                        "DESCRICAO_DESTINO", "QUANTIDADE_CAIXA", "QUANTIDADE_CAIXA_TOTAL", "PESO", "PESO_TOTAL",
                                        "TITULO_RELATORIO", "USUARIO"}));
    // Totals run over the product, across its orders: product 200 has 1 + 1 = 2 boxes and 20.25 +
    // 1000 = 1020.25, product 100 has 2 + 1 = 3 boxes and 21.5 + 21.5 = 43. Alcatra comes before
    // Picanha although its product number is higher.
    const Variant firm = s("Frigorífico Alfa Ltda"), place = s("Goiânia-GO"), sif = s("SIF 1234"), box = s("CAIXA");
    const Variant ue = s("União Europeia"), cn = s("China"), user = s("ANALISTA");
    // Product 100 under orders 10 and 11: both rows carry the same totals.
    EXPECT_EQ(show(fetch(*session_, kRelatorio, shipment(0, 0))),
              show(Rows{
                  {i64(200), firm, place, sif, i64(10), i64(200), i64(502), s("Alcatra Resfriada"), box, ue, i64(1), i64(2),
                   d(20.25), d(1020.25), ue, user},
                  {i64(200), firm, place, sif, i64(12), i64(200), i64(502), s("Alcatra Resfriada"), box, cn, i64(1), i64(2),
                   i64(1000), d(1020.25), cn, user},
                  {i64(100), firm, place, sif, i64(10), i64(100), i64(501), s("Picanha Resfriada"), box, ue, i64(2), i64(3),
                   d(21.5), i64(43), ue, user},
                  {i64(100), firm, place, sif, i64(11), i64(100), i64(501), s("Picanha Resfriada"), box, ue, i64(1), i64(3),
                   d(21.5), i64(43), ue, user},
              }));
}

TEST_F(ReportStatements, ShipmentFilters) {
    struct Case {
        const char* what;
        double order, destination;
        // The expected content of TRIVA.CLAUSULA_IN after run(), as pairs of chave and numero.
        Rows keys;
        Rows rows;
    };
    // rows: order, product, boxes, box total, weight, weight total
    const Case cases[] = {
        {"destination 2, every order",
         0,
         2,
         {{i64(1), i64(7)}, {i64(1), i64(8)}, {i64(2), i64(40)}, {i64(2), i64(41)}},
         {{i64(10), i64(200), i64(1), i64(1), d(20.25), d(20.25)},
          {i64(10), i64(100), i64(2), i64(3), d(21.5), i64(43)},
          {i64(11), i64(100), i64(1), i64(3), d(21.5), i64(43)}}},
        {"order 12, every destination",
         12,
         0,
         {{i64(1), i64(8)}, {i64(2), i64(41)}},
         {{i64(12), i64(200), i64(1), i64(1), i64(1000), i64(1000)}}},
        {"an order that does not match the destination", 11, 3, {}, {}},
        {"an order of another day", 13, 0, {}, {}},
    };
    // Totals count only the rows that pass the filter. Destination 2 leaves out order 12, so
    // product 200 falls from 2 boxes and 1020.25 to 1 box and 20.25, while the keys are the same
    // four as without a filter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one session. The third expects no keys right after the second stored
        // two, which holds only because each run clears what the last one left.
        run(c.order, c.destination);
        EXPECT_EQ(show(fetch(*session_, "select chave, numero from TRIVA.CLAUSULA_IN order by 1, 2")), show(c.keys));
        Rows got;
        // Positions in the column list checked in the test above: 4 and 5 are order and product,
        // 10 and 11 the boxes and their total, 12 and 13 the weight and its total.
        for (const auto& r : fetch(*session_, kRelatorio, shipment(c.order, c.destination)))
            got.push_back({r[4], r[5], r[10], r[11], r[12], r[13]});
        EXPECT_EQ(show(got), show(c.rows));
    }
}

TEST_F(ReportStatements, RegistersOfAProduct) {
    run(0, 0);
    // Stands in the columns that a kind of register does not use: kinds 1 to 4 have no print date,
    // volumes or weight, kinds 5 to 7 no approved and refused counts.
    const Variant dash = s("-");
    // Day 059 is 28 February (31 + 28) and 060 is 29 February, each one day after the revision
    // date in the same row. 1234 and 05 are the sif and the company, as in the TraceabilityCode
    // test.
    const Variant c28 = s("1234-05-059-24"), c29 = s("1234-05-060-24");
    const Variant k1 = s("Escala Abate"), k2 = s("Calha de Sangria"), k3 = s("Síntese do Abate"),
                  k4 = s("Verificação de PH\rPSO/PHS");
    // The carriage returns are part of the descriptions. The first of these is the longest of the
    // seven with 29 characters, the size expected for DESCRICAO_TIPO below; in UTF-8 it takes 32
    // bytes, so the size counts characters.
    const Variant k5 = s("Síntese de Desossa\r(Produção)"), k6 = s("Conferência de \rExpedição"), k7 = s("Estoque de Produção");
    // Lot 40's two pens give equal columns and merge into one row per kind;
    // kind 2 counts are doubled by the company's banding parameter.
    const Rows slaughter = {
        {i64(1), k1, day(2024, 2, 27), c28, dash, dash, dash, s("1"), s("1")},
        {i64(1), k1, day(2024, 2, 28), c29, dash, dash, dash, s("1"), s("0")},
        {i64(2), k2, day(2024, 2, 27), c28, dash, dash, dash, s("2"), s("2")},
        {i64(2), k2, day(2024, 2, 28), c29, dash, dash, dash, s("2"), s("0")},
        {i64(3), k3, day(2024, 2, 27), c28, dash, dash, dash, s("2"), s("0")},
        {i64(3), k3, day(2024, 2, 28), c29, dash, dash, dash, s("0"), s("1")},
        {i64(4), k4, day(2024, 2, 27), c28, dash, dash, dash, s("1"), s("1")},
        {i64(4), k4, day(2024, 2, 28), c29, dash, dash, dash, s("0"), s("1")},
    };
    // Kinds 1 to 4 are the same for both products; only the box rows of kinds 5 to 7 differ.
    Rows product100 = slaughter;
    // Print date 04/03 has production boxes only: no kind-7 row. Box 509 of
    // another day's order counts in kind 6 as well.
    const Rows boxes100 = {
        {i64(5), k5, day(2024, 2, 27), s("R71"), s("01/03/24"), s("4"), s("1.258,000"), dash, dash},
        {i64(5), k5, day(2024, 2, 27), s("R71"), s("04/03/24"), s("1"), s("5,000"), dash, dash},
        {i64(5), k5, day(2024, 2, 28), s("R81"), s("02/03/24"), s("1"), s("21,500"), dash, dash},
        {i64(6), k6, day(2024, 2, 27), s("R71"), s("01/03/24"), s("3"), s("23,500"), dash, dash},
        {i64(6), k6, day(2024, 2, 28), s("R81"), s("02/03/24"), s("1"), s("21,500"), dash, dash},
        {i64(7), k7, day(2024, 2, 27), s("R71"), s("01/03/24"), s("1"), s("1.234,500"), dash, dash},
        {i64(7), k7, day(2024, 2, 28), s("R81"), s("02/03/24"), s("0"), s("0,000"), dash, dash},
    };
    // For R71 printed on 01/03 the kinds add up: 3 boxes of 23,500 in kind 6 and 1 box of
    // 1.234,500 in kind 7 make the 4 boxes of 1.258,000 in kind 5.
    product100.insert(product100.end(), boxes100.begin(), boxes100.end());
    Rows product200 = slaughter;
    const Rows boxes200 = {
        {i64(5), k5, day(2024, 2, 27), s("R72"), s("01/03/24"), s("1"), s("20,250"), dash, dash},
        {i64(5), k5, day(2024, 2, 28), s("R82"), s("02/03/24"), s("1"), s("1.000,000"), dash, dash},
        {i64(6), k6, day(2024, 2, 27), s("R72"), s("01/03/24"), s("1"), s("20,250"), dash, dash},
        {i64(6), k6, day(2024, 2, 28), s("R82"), s("02/03/24"), s("1"), s("1.000,000"), dash, dash},
        {i64(7), k7, day(2024, 2, 27), s("R72"), s("01/03/24"), s("0"), s("0,000"), dash, dash},
        {i64(7), k7, day(2024, 2, 28), s("R82"), s("02/03/24"), s("0"), s("0,000"), dash, dash},
    };
    // Every box of product 200 is in kind 6 as well, so kind 7 has nothing left. Its rows still
    // appear, with 0 and 0,000.
    product200.insert(product200.end(), boxes200.begin(), boxes200.end());
    EXPECT_EQ(show(fetch(*session_, kRegistros, {{"SEQUENCIAL_PRODUTO", d(100)}})), show(product100));
    EXPECT_EQ(show(fetch(*session_, kRegistros, {{"SEQUENCIAL_PRODUTO", d(200)}})), show(product200));

    struct Col {
        const char* name;
        SourceType type;
        // 0 for the number and date columns, which have no text length.
        int size;
    };
    // DATA_PRODUCAO has 8 characters, as 01/03/24 does, and PESO_LIQUIDO the 20 that
    // formattedNumberWidth gives for the weight mask.
    const Col cols[] = {{"TIPO_RELATORIO", SourceType::Decimal, 0},    {"DESCRICAO_TIPO", SourceType::Text, 29},
                        {"REVISAO_REGISTRO", SourceType::DateTime, 0}, {"CODIGO_RASTREABILIDADE", SourceType::Text, 4000},
                        {"DATA_PRODUCAO", SourceType::Text, 8},        {"VOLUMES", SourceType::Text, 40},
                        {"PESO_LIQUIDO", SourceType::Text, 20},        {"HABILITADO", SourceType::Text, 40},
                        {"NAO_HABILITADO", SourceType::Text, 40}};
    // The columns and types are known without rows too.
    auto cursor = session_->open(kRegistros, {{"SEQUENCIAL_PRODUTO", d(999)}});
    // An ASSERT, because the loop below indexes the cursor's columns by the length of this table.
    ASSERT_EQ(cursor->columns().size(), std::size(cols));
    for (size_t i = 0; i < std::size(cols); ++i) {
        EXPECT_EQ(cursor->columns()[i].name, cols[i].name);
        EXPECT_EQ(cursor->columns()[i].source, cols[i].type) << cols[i].name;
        EXPECT_EQ(cursor->columns()[i].size, cols[i].size) << cols[i].name;
    }
}

// A plant file written by another program may hold '' where the server
// would have stored null: it reads as null, so a kind-7 row of an empty code
// is dropped (null never equals null) and an empty description sorts last.
TEST_F(ReportStatements, AnEmptyTextInTheFileIsNull) {
    // The plant file is shared by the tests of the suite, so the edit goes to a copy beside it;
    // overwriting lets a leftover copy be replaced.
    TestDatabase copy = plant_->db;
    copy.path = (std::filesystem::path(plant_->db.path).parent_path() / "hand-written.db").string();
    std::filesystem::copy_file(plant_->db.path, copy.path, std::filesystem::copy_options::overwrite_existing);
    sqlite3* file = nullptr;
    ASSERT_EQ(sqlite3_open(copy.path.c_str(), &file), SQLITE_OK);
    // Plain SQLite writes the empty texts as they are, past the server. In the file a table is
    // named schema, two underscores, table: triva_ven__produto is the triva_ven.produto queried at
    // the end.
    EXPECT_EQ(sqlite3_exec(file,
                           "update triva_pcp__item_tabela_pcp set rastreabilidade = '' where rastreabilidade = 'R71';"
                           "update triva_ven__produto set descricao = '' where sequencial_produto = 200",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(file);
    // Closed before the session opens the copy, so that no second connection to the file remains.
    sqlite3_close(file);
    // From here run() and the queries work on the copy. The setup call is repeated because SetUp
    // made it on the session replaced here.
    session_ = copy.session("ANALISTA");
    session_->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
    run(0, 0);

    // Keeps kind, code and print date of the box rows. R71 now reads as null in kinds 5 and 6, and
    // its kind 7 row, present in RegistersOfAProduct, is gone.
    Rows codes;
    for (const auto& r : fetch(*session_, kRegistros, {{"SEQUENCIAL_PRODUTO", d(100)}}))
        if (r[0].toInt32() >= 5) codes.push_back({r[0], r[3], r[4]});
    EXPECT_EQ(show(codes), show(Rows{{i64(5), Variant::null(), s("01/03/24")},
                                     {i64(5), Variant::null(), s("04/03/24")},
                                     {i64(5), s("R81"), s("02/03/24")},
                                     {i64(6), Variant::null(), s("01/03/24")},
                                     {i64(6), s("R81"), s("02/03/24")},
                                     {i64(7), s("R81"), s("02/03/24")}}));
    // Product number and description. Product 200 led the list as Alcatra; with a null description
    // it moves behind product 100.
    Rows products;
    for (const auto& r : fetch(*session_, kRelatorio, shipment(0, 0))) products.push_back({r[5], r[7]});
    EXPECT_EQ(show(products), show(Rows{{i64(100), s("Picanha Resfriada")},
                                        {i64(100), s("Picanha Resfriada")},
                                        {i64(200), Variant::null()},
                                        {i64(200), Variant::null()}}));
    // A condition in the statement has to see the empty text as null too, not just the values that
    // are fetched.
    EXPECT_EQ(show(fetch(*session_, "select count(*) from triva_ven.produto where descricao is null")), show(Rows{{i64(1)}}));
}
