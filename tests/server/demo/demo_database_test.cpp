// A small generated plant, written to a database file and read back through
// the driver with the report's own statements.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "platform/data/driver.h"
#include "server/demo/database_sink.h"
#include "server/embedded/driver.h"
#include "server/embedded/functions.h"
#include "src/report/report_statements.h"

namespace server::demo {
namespace {

namespace fs = std::filesystem;
using platform::data::DriverSession;
using platform::data::ParamValues;
namespace statements = ::report::statements;

// Gives 16 characters, a T and 15 drawn ones. None is a quote, which lets connect() put the role
// password between double quotes in its SQL without escaping.
std::string randomSecret() {
    std::random_device rd;
    std::string s = "T";
    // The literal has exactly 32 characters, so the remainder never reaches its terminating zero.
    for (int i = 0; i < 15; ++i) s += "ABCDEFGHJKLMNPQRSTUVWXYZ23456789"[rd() % 32];
    return s;
}

// Rows of a query, by upper-case column name.
std::vector<std::map<std::string, Variant>> readAll(DriverSession& s, std::string_view sql, const ParamValues& params) {
    auto cursor = s.open(sql, params);
    std::vector<std::map<std::string, Variant>> rows;
    std::vector<Variant> row;
    // The row buffer is reused for each fetch, so its values are copied out under their column
    // names before the next call. Two columns with the same name would leave just the later one.
    while (cursor->next(row)) {
        std::map<std::string, Variant> named;
        for (size_t i = 0; i < row.size(); ++i) named[cursor->columns()[i].name] = row[i];
        rows.push_back(std::move(named));
    }
    return rows;
}

// One four-day plant is generated for the whole suite, and each reading test opens its own session
// on it. The summary returned by the generator supplies the expected figures, which the tests
// compare with what the report's statements read back.
class DemoDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir_ = new fs::path(fs::temp_directory_path() / ("r213-demo-test-" + std::to_string(::getpid())));
        fs::create_directories(*dir_);
        setup_ = new server::embedded::ServerSetup{randomSecret(), {{"EXPEDICAO", randomSecret(), {}}}};
        PlantOptions o;
        o.days = 4;
        o.seed = 77;
        o.traceability = server::embedded::traceabilityCode;
        summary_ = new PlantSummary(writePlantDatabase((*dir_ / "plant.db").string(), *setup_, o));
        // connect() looks the driver up by name, so it has to be registered before the first test.
        server::embedded::registerEmbeddedDriver();
    }
    static void TearDownTestSuite() {
        // The folder is removed while dir_ still points to its path; the delete has to come after.
        fs::remove_all(*dir_);
        delete dir_;
        delete setup_;
        delete summary_;
    }

    std::unique_ptr<DriverSession> connect() {
        platform::data::ConnectionParams params;
        params["DATABASE"] = (*dir_ / "plant.db").string();
        params["USER_NAME"] = setup_->users[0].name;
        params["PASSWORD"] = setup_->users[0].password;
        auto s = platform::data::findDriver("Ora")->connect(params);
        // The role is enabled and the NLS procedure run before the session is handed out, so tests
        // can go straight to the report's statements.
        s->execute("SET ROLE TRIVA_USER IDENTIFIED BY \"" + setup_->rolePassword + "\"", {});
        s->execute("BEGIN TRIVA.SET_NLS_PARAMETERS; END;", {});
        return s;
    }

    // Tests leave the order at 0 and expect every order of the shipment back, so 0 here does not
    // select a single order.
    static ParamValues shipmentParams(const Shipment& sh, double order = 0) {
        ParamValues p;
        p["codigo_empresa"] = Variant(static_cast<double>(sh.company));
        p["data"] = Variant::date(sh.date);
        p["sequencial_pedido"] = Variant(order);
        p["id_destino_abate"] = Variant(static_cast<double>(sh.destination));
        return p;
    }

    static fs::path* dir_;
    static server::embedded::ServerSetup* setup_;
    static PlantSummary* summary_;
};
fs::path* DemoDatabase::dir_;
server::embedded::ServerSetup* DemoDatabase::setup_;
PlantSummary* DemoDatabase::summary_;

TEST_F(DemoDatabase, ListsReturnEveryCompanyAndDestination) {
    auto s = connect();
    const auto companies = readAll(*s, statements::Q_Empresa, {});
    // Stops the test on a wrong count, which also guards the access to the first company below.
    ASSERT_EQ(companies.size(), 3u);
    EXPECT_EQ(companies[0].at("RAZAO_SOCIAL").toString(), "( 05) CARNES BOA ESPERANÇA S.A.");
    EXPECT_EQ(readAll(*s, statements::Q_Destino, {}).size(), 12u);
}

TEST_F(DemoDatabase, EveryListedShipmentReportsItsOrdersAndBoxes) {
    auto s = connect();
    ASSERT_FALSE(summary_->shipments.empty());
    for (const Shipment& sh : summary_->shipments) {
        const auto params = shipmentParams(sh);
        // These two statements prepare the rows that the report reads. The second takes no
        // parameters, so it relies on the first having been given the shipment. One session serves
        // all shipments, so rows carried over from an earlier one would upset the counts below.
        s->execute(statements::Q_InsereOP, params);
        s->execute(statements::Q_InsereRegistroAbate, {});
        const auto rows = readAll(*s, statements::Q_Relatorio, params);
        ASSERT_FALSE(rows.empty()) << isoDate(sh.date);
        int boxes = 0;
        std::set<int64_t> orders;
        std::map<int64_t, double> perProductTotal;
        for (const auto& r : rows) {
            boxes += r.at("QUANTIDADE_CAIXA").toInt32();
            orders.insert(r.at("SEQUENCIAL_PEDIDO").toInt64());
            perProductTotal[r.at("AGRUPAMENTO").toInt64()] += r.at("QUANTIDADE_CAIXA").toDouble();
        }
        EXPECT_EQ(boxes, sh.boxes) << "company " << sh.company << " " << isoDate(sh.date) << " destination " << sh.destination;
        EXPECT_EQ(static_cast<int>(orders.size()), sh.orders);
        // Totals are known only after all rows are read, hence a second pass. If one group has
        // rows of 10 and 15 boxes, both rows must show 25.
        for (const auto& r : rows)
            EXPECT_EQ(r.at("QUANTIDADE_CAIXA_TOTAL").toDouble(), perProductTotal.at(r.at("AGRUPAMENTO").toInt64()));
    }
}

TEST_F(DemoDatabase, TheBusiestShipmentShowsEveryRegisterKind) {
    auto s = connect();
    Shipment busiest = summary_->shipments.front();
    // On a tie the earlier shipment stays.
    for (const auto& sh : summary_->shipments)
        if (sh.boxes > busiest.boxes) busiest = sh;
    const auto params = shipmentParams(busiest);
    s->execute(statements::Q_InsereOP, params);
    s->execute(statements::Q_InsereRegistroAbate, {});
    std::set<int64_t> products;
    // A product can appear in several rows; the set makes sure its registers are read once, so
    // stock boxes are not counted twice.
    for (const auto& r : readAll(*s, statements::Q_Relatorio, params)) products.insert(r.at("SEQUENCIAL_PRODUTO").toInt64());
    ASSERT_FALSE(products.empty());
    std::set<int> kinds;
    int stockBoxes = 0;
    for (int64_t product : products) {
        ParamValues p;
        p["SEQUENCIAL_PRODUTO"] = Variant(static_cast<double>(product));
        for (const auto& r : readAll(*s, statements::Q_Registros, p)) {
            kinds.insert(r.at("TIPO_RELATORIO").toInt32());
            // VOLUMES is read as text and converted for kind 7 alone; the other kinds' values are
            // never parsed.
            if (r.at("TIPO_RELATORIO").toInt32() == 7) stockBoxes += std::stoi(r.at("VOLUMES").toString());
        }
    }
    // Equality of sets requires each of the seven kinds and also fails on an eighth.
    EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_GT(stockBoxes, 0) << "boxes left in stock show in the production-stock register";
}

TEST_F(DemoDatabase, AFailedRunLeavesTheExistingFileAlone) {
    const fs::path out = *dir_ / "kept.db";
    // The unnamed stream closes at the end of this statement, so the contents are on file before
    // the run starts.
    std::ofstream(out) << "previous contents";
    PlantOptions o;
    o.days = 0;  // refused by the generator after the temporary file is made
    o.traceability = server::embedded::traceabilityCode;
    EXPECT_THROW(writePlantDatabase(out.string(), *setup_, o), std::invalid_argument);
    std::ifstream in(out);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "previous contents");
    EXPECT_FALSE(fs::exists(out.string() + ".tmp"));
}

}  // namespace
}  // namespace server::demo
