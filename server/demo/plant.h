#pragma once
// A deterministic demo plant: companies, destinations, slaughter, quartering,
// deboning into boxes, and export shipments, written table by table into a
// row sink. The same options always give the same rows in the same order.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/variant.h"

namespace server::demo {

using platform::data::DateTime;
using platform::data::Variant;

enum class Table {
    Empresa,
    Parametros,
    DestinoAbate,
    Produto,
    LoteAbate,
    RegistroAbate,
    TabelaPcp,
    ItemTabelaPcp,
    OrdemProducao,
    LoteEntrada,
    Quarteio,
    PesagemDesossa,
    OrdemVenda,
    Invoice,
    Pedido,
    Container,
    ItemPedido,
    ItemPedidoLote,
};
inline constexpr int kTableCount = 18;

struct TableDef {
    const char* name;                  // "triva_ven.pedido"
    std::vector<const char*> columns;  // in the order of every row's values
};
const TableDef& tableDef(Table table);

// Column position of a table's column; throws std::out_of_range when unknown.
int columnIndex(Table table, std::string_view column);

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void row(Table table, std::vector<Variant>&& values) = 0;
};

// The traceability code of a day's slaughter, as the server formats it.
using TraceabilityFormat = std::function<std::string(int64_t company, int64_t sif, DateTime slaughterDate)>;

struct PlantOptions {
    int days = 30;  // working days (Monday to Saturday) of operation
    uint64_t seed = 1;
    int scale = 1;                                    // animals slaughtered a day, times each company's usual range
    DateTime end = 0;                                 // last working day; 0 means the fixed default
    TraceabilityFormat traceability;                  // required
    std::function<void(int day, int days)> progress;  // optional
};

DateTime defaultEndDate();

// One shipment of the listing: a company's orders of one invoicing day to one destination.
struct Shipment {
    int64_t company = 0;
    DateTime date = 0;
    int64_t destination = 0;
    int orders = 0;
    int boxes = 0;
};

struct PlantSummary {
    std::vector<Shipment> shipments;  // by date, company, destination
    int64_t animals = 0;
    int64_t slaughterLots = 0;
    int64_t productionTables = 0;
    int64_t boxes = 0;
    int64_t stockBoxes = 0;  // never tied to an order
    int64_t orders = 0;
    int64_t rows = 0;
};

// Throws std::invalid_argument for days < 1 or a missing traceability format.
PlantSummary generatePlant(const PlantOptions& options, RowSink& sink);

// "YYYY-MM-DD"
std::string isoDate(DateTime date);
// Parses "YYYY-MM-DD"; throws std::invalid_argument on anything else.
DateTime parseIsoDate(const std::string& text);

// The listing the command prints: a header line, then one tab-separated line per shipment.
std::string shipmentListing(const std::vector<Shipment>& shipments);

}  // namespace server::demo
