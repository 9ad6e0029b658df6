// Invariants of a generated plant, checked on the rows the generator emits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "server/demo/plant.h"
#include "src/controls/kvdbedit.h"

namespace server::demo {
namespace {

using platform::data::encodeDate;

// Keeps the emitted rows in memory, one list per table in the order they arrive. The enum value is
// the index, so Table values must run from 0 to kTableCount - 1.
struct MemorySink : RowSink {
    std::vector<std::vector<std::vector<Variant>>> tables = std::vector<std::vector<std::vector<Variant>>>(kTableCount);
    void row(Table t, std::vector<Variant>&& values) override {
        // A fatal assertion only leaves this method: the row is dropped, the test is marked failed
        // and the generator goes on.
        ASSERT_EQ(values.size(), tableDef(t).columns.size()) << tableDef(t).name;
        tables[static_cast<size_t>(t)].push_back(std::move(values));
    }
    const std::vector<std::vector<Variant>>& rows(Table t) const { return tables[static_cast<size_t>(t)]; }
};

// Reads a row's column by name.
struct Col {
    // The name is looked up once, at construction, and the index then serves any number of rows.
    // Nothing checks that a row comes from this table, so the caller must pair them rightly.
    Table table;
    int index;
    Col(Table t, const char* name) : table(t), index(columnIndex(t, name)) {}
    const Variant& operator()(const std::vector<Variant>& row) const { return row[static_cast<size_t>(index)]; }
    int64_t id(const std::vector<Variant>& row) const { return (*this)(row).toInt64(); }
};

// Rows of a table by their key column.
std::map<int64_t, const std::vector<Variant>*> byKey(const MemorySink& s, Table t, const char* key) {
    // The map points into the sink's own vectors, so the sink must outlive it and take no more
    // rows meanwhile.
    std::map<int64_t, const std::vector<Variant>*> out;
    const Col k(t, key);
    for (const auto& r : s.rows(t)) {
        // emplace keeps the first row of a repeated key and reports the second, so building the
        // map is also the uniqueness check on that key.
        const bool fresh = out.emplace(k.id(r), &r).second;
        EXPECT_TRUE(fresh) << tableDef(t).name << " repeats key " << k.id(r);
    }
    return out;
}

// Depends on its arguments alone, so runs with one seed get the same codes. Company 5, SIF 12 and
// 5 March 2026 give "5/12/2026-03-05".
std::string fakeCode(int64_t company, int64_t sif, DateTime day) {
    return std::to_string(company) + "/" + std::to_string(sif) + "/" + isoDate(day);
}

// Holds the rows beside the generator's own summary, so that a test can check one against the
// other.
struct Generated {
    MemorySink sink;
    PlantSummary summary;
};

// Tests that leave out the end pass 0 and therefore compare no fixed calendar dates.
Generated generate(int days, uint64_t seed, DateTime end = 0) {
    Generated g;
    PlantOptions o;
    o.days = days;
    o.seed = seed;
    o.end = end;
    o.traceability = fakeCode;
    g.summary = generatePlant(o, g.sink);
    return g;
}

TEST(DemoPlant, SameSeedSameRowsOtherSeedOtherShipments) {
    const auto a = generate(5, 42), b = generate(5, 42), c = generate(5, 43);
    EXPECT_EQ(shipmentListing(a.summary.shipments), shipmentListing(b.summary.shipments));
    // Compares every table, row by row and in order, so a change in emission order alone also
    // fails.
    for (int t = 0; t < kTableCount; ++t)
        EXPECT_TRUE(a.sink.tables[t] == b.sink.tables[t]) << tableDef(static_cast<Table>(t)).name;
    EXPECT_NE(shipmentListing(a.summary.shipments), shipmentListing(c.summary.shipments));
}

TEST(DemoPlant, WorkingDaysEndOnTheGivenDayAndSkipSundays) {
    // 2026-11-01 is a Sunday: the plant's last day is the Saturday before.
    const auto g = generate(8, 7, encodeDate(2026, 11, 1));
    const Col day(Table::LoteAbate, "data_abate");
    std::set<DateTime> days;
    // The set keeps distinct DateTime values, so two lots of one day with different times would
    // count as two days and break the size check.
    for (const auto& r : g.sink.rows(Table::LoteAbate)) days.insert(day(r).toDateTime());
    ASSERT_EQ(days.size(), 8u);
    EXPECT_EQ(*days.rbegin(), encodeDate(2026, 10, 31));
    // From Friday the 23rd to Saturday the 31st are nine calendar days; without Sunday the 25th,
    // eight remain.
    EXPECT_EQ(*days.begin(), encodeDate(2026, 10, 23));
    EXPECT_EQ(days.count(encodeDate(2026, 10, 25)), 0u);
}

TEST(DemoPlant, EveryKeyChainOfTheShipmentStatementsIsReachable) {
    const auto g = generate(6, 11);
    const auto& s = g.sink;
    // These maps serve the lookups below, and building them also checks that no key in these
    // tables repeats.
    const auto destinations = byKey(s, Table::DestinoAbate, "id_destino_abate");
    const auto companies = byKey(s, Table::Empresa, "codigo_empresa");
    const auto salesOrders = byKey(s, Table::OrdemVenda, "id_ordem_venda");
    const auto invoices = byKey(s, Table::Invoice, "id_invoice");
    const auto orders = byKey(s, Table::Pedido, "sequencial_pedido");
    const auto orderItems = byKey(s, Table::ItemPedido, "sequencial_item_pedido");
    const auto itemLots = byKey(s, Table::ItemPedidoLote, "id_item_pedido_lote");
    const auto tables = byKey(s, Table::TabelaPcp, "id_tabela_pcp");
    const auto tableItems = byKey(s, Table::ItemTabelaPcp, "id_item_tabela_pcp");
    const auto products = byKey(s, Table::Produto, "sequencial_produto");
    const auto registers = byKey(s, Table::RegistroAbate, "id_registro_abate");
    const auto lots = byKey(s, Table::LoteAbate, "id_lote_abate");
    const auto entries = byKey(s, Table::LoteEntrada, "id_lote_entrada");

    // Order -> its one container -> invoice -> sales order -> destination.
    std::map<int64_t, int> containersPerOrder;
    std::map<int64_t, int64_t> orderDestination;
    for (const auto& c : s.rows(Table::Container)) {
        const int64_t order = Col(Table::Container, "sequencial_pedido").id(c);
        // Fatal, because orders.at(order) further down would throw on an unknown key; the checks
        // on the iterators likewise come before they are dereferenced.
        ASSERT_TRUE(orders.count(order));
        ++containersPerOrder[order];
        const auto inv = invoices.find(Col(Table::Container, "id_invoice").id(c));
        ASSERT_NE(inv, invoices.end());
        const auto so = salesOrders.find(Col(Table::Invoice, "id_ordem_venda").id(*inv->second));
        ASSERT_NE(so, salesOrders.end());
        const int64_t dest = Col(Table::OrdemVenda, "id_destino_abate").id(*so->second);
        ASSERT_TRUE(destinations.count(dest));
        // The order and the sales order are reached by separate keys of the container, so their
        // companies could differ without this check.
        EXPECT_EQ(Col(Table::OrdemVenda, "codigo_empresa").id(*so->second),
                  Col(Table::Pedido, "codigo_empresa").id(*orders.at(order)));
        // Kept for the box loop, which needs an order's destination to build the shipment key.
        orderDestination[order] = dest;
    }
    for (const auto& [order, row] : orders) {
        // The lookup creates a zero for an order without a container, so a missing one fails as
        // well as a second one.
        EXPECT_EQ(containersPerOrder[order], 1) << "order " << order;  // a second container would double the report's boxes
        const DateTime invoiced = Col(Table::Pedido, "data_faturamento")(*row).toDateTime();
        // The whole part of a DateTime is the day and the fraction is the time. A time here would
        // split one day's shipment over several keys below.
        EXPECT_EQ(invoiced, std::floor(invoiced)) << "invoicing dates carry no time";
        EXPECT_TRUE(companies.count(Col(Table::Pedido, "codigo_empresa").id(*row)));
    }

    // Boxes: tied ones reach an order item lot of the same product and weight, once.
    const Col boxProduct(Table::LoteEntrada, "sequencial_produto"), boxLot(Table::LoteEntrada, "id_item_pedido_lote"),
        boxTable(Table::LoteEntrada, "id_tabela_pcp"), boxItem(Table::LoteEntrada, "id_item_tabela_pcp"),
        boxWeight(Table::LoteEntrada, "peso"), boxPrinted(Table::LoteEntrada, "data_impressa"),
        boxCompany(Table::LoteEntrada, "codigo_empresa");
    std::set<int64_t> tiedLots, shippedTables;
    // Recounts the shipments from the rows under the same key as the summary. The box count grows
    // in the loop; the order count is filled in after it.
    std::map<std::tuple<int64_t, DateTime, int64_t>, std::pair<int, int>> listed;  // company, date, destination -> orders, boxes
    std::map<std::tuple<int64_t, DateTime, int64_t>, std::set<int64_t>> listedOrders;
    int stock = 0;
    for (const auto& [id, box] : entries) {
        // The table holds two kinds of row, told apart by the product: boxes carry one, entry lots
        // from deboning do not.
        if (boxProduct(*box).isNull()) continue;  // an entry lot weighed at deboning
        ASSERT_TRUE(products.count(boxProduct.id(*box)));
        const auto item = tableItems.find(boxItem.id(*box));
        ASSERT_NE(item, tableItems.end());
        // A box stores its table and product beside the item that already implies both, so the
        // copies must agree.
        EXPECT_EQ(Col(Table::ItemTabelaPcp, "id_tabela_pcp").id(*item->second), boxTable.id(*box));
        EXPECT_EQ(Col(Table::ItemTabelaPcp, "sequencial_produto").id(*item->second), boxProduct.id(*box));
        const auto& table = *tables.at(boxTable.id(*box));
        EXPECT_EQ(Col(Table::TabelaPcp, "codigo_empresa").id(table), boxCompany.id(*box));
        EXPECT_EQ(Col(Table::TabelaPcp, "data_producao")(table).toDateTime(), boxPrinted(*box).toDateTime());
        // Strict: the slaughter day must come before the print date, and the same moment fails.
        EXPECT_LT(Col(Table::ItemTabelaPcp, "data_abate")(*item->second).toDateTime(), boxPrinted(*box).toDateTime());
        // A box without an order item lot is stock. It has no order to follow, so the checks below
        // do not apply to it.
        if (boxLot(*box).isNull()) {
            ++stock;
            continue;
        }
        ASSERT_TRUE(tiedLots.insert(boxLot.id(*box)).second) << "two boxes on one order item lot";
        const auto lot = itemLots.find(boxLot.id(*box));
        ASSERT_NE(lot, itemLots.end());
        EXPECT_EQ(Col(Table::ItemPedidoLote, "sequencial_produto").id(*lot->second), boxProduct.id(*box));
        // Compared exactly, with no tolerance: the lot must carry the very weight of its box.
        EXPECT_EQ(Col(Table::ItemPedidoLote, "peso")(*lot->second).toDouble(), boxWeight(*box).toDouble());
        // at() throws on a broken link, which gtest reports as a failure of this test.
        const auto& orderItem = *orderItems.at(Col(Table::ItemPedidoLote, "sequencial_item_pedido").id(*lot->second));
        EXPECT_EQ(Col(Table::ItemPedido, "sequencial_produto").id(orderItem), boxProduct.id(*box));
        const int64_t order = Col(Table::ItemPedido, "sequencial_pedido").id(orderItem);
        const auto& orderRow = *orders.at(order);
        const DateTime invoiced = Col(Table::Pedido, "data_faturamento")(orderRow).toDateTime();
        EXPECT_GT(invoiced, boxPrinted(*box).toDateTime()) << "a box ships after the day it was printed";
        const auto key = std::make_tuple(Col(Table::Pedido, "codigo_empresa").id(orderRow), invoiced, orderDestination.at(order));
        ++listed[key].second;
        // Orders go into a set because one order has many boxes: three boxes of one order add 3 to
        // the box count but 1 to the order count.
        listedOrders[key].insert(order);
        shippedTables.insert(boxTable.id(*box));
    }
    // Each tied box reached an existing lot, and no lot twice, so equal sizes mean that boxes and
    // lots match one to one.
    EXPECT_EQ(tiedLots.size(), s.rows(Table::ItemPedidoLote).size()) << "every order item lot ties a box";
    EXPECT_EQ(stock, g.summary.stockBoxes);

    // The listing agrees with the rows.
    ASSERT_FALSE(g.summary.shipments.empty());
    std::map<std::tuple<int64_t, DateTime, int64_t>, std::pair<int, int>> printed;
    for (const auto& sh : g.summary.shipments) printed[{sh.company, sh.date, sh.destination}] = {sh.orders, sh.boxes};
    // Possible only now, once every box has added its order to the set.
    for (auto& [key, value] : listed) value.first = static_cast<int>(listedOrders[key].size());
    // The maps are equal only with the same keys and the same counts, so a shipment without rows
    // and rows without a shipment both fail.
    EXPECT_EQ(printed, listed);

    // Production table -> production order -> deboning weighing -> entry lot -> quartering -> register -> slaughter lot,
    // and the lots' slaughter day is the day of the table's items.
    std::map<int64_t, std::set<int64_t>> ordersOfTable;
    // The rows point from the order up to its table, while the walk goes down, so each link is
    // first turned round into a map of sets.
    for (const auto& o : s.rows(Table::OrdemProducao))
        ordersOfTable[Col(Table::OrdemProducao, "id_tabela_pcp").id(o)].insert(
            Col(Table::OrdemProducao, "id_ordem_producao").id(o));
    std::map<int64_t, std::set<int64_t>> entriesOfOrder;
    for (const auto& p : s.rows(Table::PesagemDesossa)) {
        const int64_t entry = Col(Table::PesagemDesossa, "id_lote_entrada").id(p);
        ASSERT_TRUE(entries.count(entry));
        // Ties the two kinds of row to their use: only entry lots may be weighed at deboning, not
        // finished boxes.
        EXPECT_TRUE(boxProduct(*entries.at(entry)).isNull()) << "weighed entry lots carry no product";
        entriesOfOrder[Col(Table::PesagemDesossa, "id_ordem_producao").id(p)].insert(entry);
    }
    std::map<int64_t, std::set<int64_t>> registersOfEntry;
    for (const auto& q : s.rows(Table::Quarteio)) {
        const int64_t reg = Col(Table::Quarteio, "id_registro_abate").id(q);
        ASSERT_TRUE(registers.count(reg));
        registersOfEntry[Col(Table::Quarteio, "id_lote_entrada").id(q)].insert(reg);
    }
    // Holds one day per table, taken from its last item row, since later rows overwrite earlier
    // ones.
    std::map<int64_t, DateTime> itemDay;
    for (const auto& it : s.rows(Table::ItemTabelaPcp))
        itemDay[Col(Table::ItemTabelaPcp, "id_tabela_pcp").id(it)] = Col(Table::ItemTabelaPcp, "data_abate")(it).toDateTime();
    // Only tables with a shipped box are walked. A missing link gives an empty set instead of an
    // exception, so a broken chain ends with nothing reached and is reported by table number.
    for (int64_t table : shippedTables) {
        std::set<int64_t> reached;
        for (int64_t order : ordersOfTable[table])
            for (int64_t entry : entriesOfOrder[order])
                for (int64_t reg : registersOfEntry[entry]) {
                    const auto& r = *registers.at(reg);
                    const int64_t lot = Col(Table::RegistroAbate, "id_lote_abate").id(r);
                    ASSERT_TRUE(lots.count(lot));
                    // The register stores its own slaughter date, which is compared with the day
                    // planned for the table.
                    EXPECT_EQ(Col(Table::RegistroAbate, "data_abate")(r).toDateTime(), itemDay.at(table));
                    reached.insert(lot);
                }
        EXPECT_FALSE(reached.empty()) << "production table " << table << " reaches no slaughter lot";
    }
}

TEST(DemoPlant, StockBoxesShareGroupsWithShippedOnes) {
    // The production-stock register lists a group only when it has both shipped and unshipped boxes.
    const auto g = generate(6, 5);
    const Col product(Table::LoteEntrada, "sequencial_produto"), item(Table::LoteEntrada, "id_item_tabela_pcp"),
        lot(Table::LoteEntrada, "id_item_pedido_lote"), printed(Table::LoteEntrada, "data_impressa");
    std::map<std::pair<int64_t, DateTime>, std::pair<int, int>> groups;  // item, print date -> shipped, in stock
    for (const auto& b : g.sink.rows(Table::LoteEntrada)) {
        if (product(b).isNull()) continue;
        // A new group starts at zero for both counts. The key includes the print date, so one item
        // printed on two days makes two groups.
        auto& counts = groups[{item.id(b), printed(b).toDateTime()}];
        (lot(b).isNull() ? counts.second : counts.first)++;
    }
    int mixed = 0;
    // Adds 1 for a group such as (3, 1) and 0 for (4, 0); one mixed group is enough to pass.
    for (const auto& [key, counts] : groups) mixed += counts.first > 0 && counts.second > 0;
    EXPECT_GT(g.summary.stockBoxes, 0);
    EXPECT_GT(mixed, 0);
}

TEST(DemoPlant, StagesOnlyEverDowngradeToTheDomesticMarket) {
    const auto g = generate(4, 3);
    // The order matters: each stage is compared with the one before it, starting from the
    // destination given to the lot.
    const char* stages[] = {"id_destino_abate", "procedencia_curral", "procedencia_calha", "procedencia_final",
                            "procedencia_camara"};
    const auto lots = byKey(g.sink, Table::LoteAbate, "id_lote_abate");
    int downgraded = 0;
    for (const auto& r : g.sink.rows(Table::RegistroAbate)) {
        EXPECT_EQ(Col(Table::RegistroAbate, "id_destino_abate").id(r),
                  Col(Table::LoteAbate, "id_destino_abate").id(*lots.at(Col(Table::RegistroAbate, "id_lote_abate").id(r))));
        for (int i = 1; i < 5; ++i) {
            const int64_t before = Col(Table::RegistroAbate, stages[i - 1]).id(r),
                          now = Col(Table::RegistroAbate, stages[i]).id(r);
            // Stages 3, 3, 12, 12, 12 count one downgrade. In 3, 12, 3 the return to 3 is also a
            // change, and it fails because it does not lead to 12.
            if (before != now) {
                ++downgraded;
                EXPECT_EQ(now, 12) << stages[i];
            }
        }
    }
    EXPECT_GT(downgraded, 0) << "some carcasses must be disqualified for the counts to mean anything";
    int halves = 0;
    // Counts the parameter rows with the flag at 1. Exactly one is wanted, so the plant has this
    // setting both on and, in its other rows, not on.
    for (const auto& p : g.sink.rows(Table::Parametros))
        halves += Col(Table::Parametros, "utiliza_desclassificacao_banda")(p) == Variant(int64_t{1});
    EXPECT_EQ(halves, 1);
}

TEST(DemoPlant, RefusesBadArguments) {
    MemorySink sink;
    PlantOptions o;
    o.days = 0;
    o.traceability = fakeCode;
    EXPECT_THROW(generatePlant(o, sink), std::invalid_argument);
    // Puts the days right again, so that the missing traceability function is the only reason left
    // to throw.
    o.days = 3;
    o.traceability = nullptr;
    EXPECT_THROW(generatePlant(o, sink), std::invalid_argument);
}

TEST(DemoPlant, IsoDates) {
    EXPECT_EQ(parseIsoDate("2026-03-05"), encodeDate(2026, 3, 5));
    EXPECT_EQ(isoDate(encodeDate(2024, 2, 29)), "2024-02-29");
    // An impossible date must be refused, not rolled over: 30 February must not become 2 March.
    // Short years, trailing text, empty text and other separators are refused too.
    for (const char* bad : {"2026-02-30", "2026-13-01", "26-03-05", "2026-03-05x", "", "2026/03/05"})
        EXPECT_THROW(parseIsoDate(bad), std::invalid_argument) << bad;
}

}  // namespace
// A clerk who passes through a company's CNPJ field meets the module's own check.
TEST(DemoPlant, CompaniesCarryCnpjsWithRightCheckDigits) {
    const Generated g = generate(1, 7);
    const Col cnpj(Table::Empresa, "cnpj");
    // Fatal, and also what keeps the loop from passing over an empty table.
    ASSERT_EQ(g.sink.rows(Table::Empresa).size(), 3u);
    for (const auto& row : g.sink.rows(Table::Empresa)) {
        const QString digits = QString::fromStdString(cnpj(row).toString());
        // The column holds bare digits without dots, slash or dash, so a formatted number of 18
        // characters fails here.
        EXPECT_EQ(digits.size(), 14) << digits.toStdString();
        EXPECT_TRUE(controls::Tvelmoria::ValidaCNPJ(digits)) << digits.toStdString();
    }
    // The check is no rubber stamp: one digit off is refused.
    EXPECT_FALSE(controls::Tvelmoria::ValidaCNPJ(QStringLiteral("04213877000112")));
}

}  // namespace server::demo
