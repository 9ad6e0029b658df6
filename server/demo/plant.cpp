#include "plant.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <stdexcept>

namespace server::demo {

namespace {

using platform::data::decodeDateTime;
using platform::data::encodeDate;

// Our own generator and distributions: the standard library's distributions
// differ between implementations, and the plant must not.
class Random {
public:
    explicit Random(uint64_t seed) {
        for (auto& s : s_) s = splitmix(seed);
    }
    uint64_t next() {
        const uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Inclusive bounds.
    int64_t between(int64_t lo, int64_t hi) {
        const auto span = static_cast<uint64_t>(hi - lo + 1);
        return lo + static_cast<int64_t>(next() % span);  // the bias is far below what a demo notices
    }
    double real() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    double real(double lo, double hi) { return lo + (hi - lo) * real(); }
    bool chance(double p) { return real() < p; }
    template <class T>
    void shuffle(std::vector<T>& v) {
        for (size_t i = v.size(); i > 1; --i)
            std::swap(v[i - 1], v[static_cast<size_t>(between(0, static_cast<int64_t>(i) - 1))]);
    }

private:
    static uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static uint64_t splitmix(uint64_t& x) {
        uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    uint64_t s_[4];
};

const std::array<TableDef, kTableCount> kTables = {{
    {"triva_fis.empresa", {"codigo_empresa", "razao_social", "nome_fantasia", "cnpj", "cidade", "uf", "sif"}},
    {"triva_pec.parametros", {"codigo_empresa", "utiliza_desclassificacao_banda"}},
    {"triva_pec.destino_abate", {"id_destino_abate", "descricao", "sigla"}},
    {"triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "especie_volume", "unidade"}},
    {"triva_pec.lote_abate", {"id_lote_abate", "codigo_empresa", "numero_lote", "data_abate", "id_destino_abate", "quantidade"}},
    {"triva_pec.registro_abate",
     {"id_registro_abate", "id_lote_abate", "codigo_empresa", "data_abate", "sequencia", "id_destino_abate", "procedencia_curral",
      "procedencia_calha", "procedencia_final", "procedencia_camara", "peso_carcaca"}},
    {"triva_pcp.tabela_pcp", {"id_tabela_pcp", "codigo_empresa", "data_producao", "descricao"}},
    {"triva_pcp.item_tabela_pcp", {"id_item_tabela_pcp", "id_tabela_pcp", "sequencial_produto", "data_abate", "rastreabilidade"}},
    {"triva_pcp.ordem_producao", {"id_ordem_producao", "id_tabela_pcp", "codigo_empresa"}},
    {"triva_pcp.lote_entrada",
     {"id_lote_entrada", "codigo_empresa", "sequencial_produto", "peso", "data_impressa", "id_tabela_pcp", "id_item_tabela_pcp",
      "id_item_pedido_lote"}},
    {"triva_pcp.quarteio", {"id_quarteio", "id_registro_abate", "id_lote_entrada"}},
    {"triva_pec.pesagem_desossa", {"id_pesagem_desossa", "id_ordem_producao", "id_lote_entrada", "peso", "data_pesagem"}},
    {"triva_ven.ordem_venda", {"id_ordem_venda", "codigo_empresa", "id_destino_abate", "data_emissao"}},
    {"triva_ven.invoice", {"id_invoice", "id_ordem_venda", "numero_invoice", "data_emissao"}},
    {"triva_ven.pedido", {"sequencial_pedido", "codigo_empresa", "data_faturamento", "nome_cliente"}},
    {"triva_ven.container", {"id_container", "id_invoice", "sequencial_pedido", "numero_container", "lacre"}},
    {"triva_ven.item_pedido", {"sequencial_item_pedido", "sequencial_pedido", "sequencial_produto", "quantidade"}},
    {"triva_ven.item_pedido_lote", {"id_item_pedido_lote", "sequencial_item_pedido", "sequencial_produto", "peso"}},
}};

struct CompanyDef {
    int64_t code;
    const char* legalName;
    const char* tradeName;
    const char* cnpj;
    const char* city;
    const char* state;
    int64_t sif;
    Variant downgradesByHalf;  // utiliza_desclassificacao_banda
    int minAnimals, maxAnimals;
};

const CompanyDef kCompanies[] = {
    {1, "FRIGORÍFICO VALE DO ARAGUAIA LTDA", "FRIGOARAGUAIA", "04213877000111", "BARRA DO GARÇAS", "MT", 4121,
     Variant(int64_t{1}), 300, 620},
    {5, "CARNES BOA ESPERANÇA S.A.", "BOA ESPERANÇA", "11560294000394", "ARAGUAÍNA", "TO", 3250, Variant(int64_t{0}), 160, 400},
    {12, "FRIGORÍFICO PANTANAL SUL LTDA", "PANTANAL SUL", "27908115000216", "PONTA PORÃ", "MS", 1867, Variant::null(), 90, 260},
};
constexpr int kCompanyCount = 3;

struct DestinationDef {
    int64_t id;
    const char* description;
    const char* code;
    int lotWeight;  // share of slaughter lots bought for this market
    bool exported;
};

const DestinationDef kDestinations[] = {
    {1, "UNIÃO EUROPÉIA", "UE", 14, true}, {2, "CHINA", "CN", 24, true},     {3, "HONG KONG", "HK", 8, true},
    {4, "CHILE", "CL", 8, true},           {5, "RÚSSIA", "RU", 6, true},     {6, "ARÁBIA SAUDITA", "SA", 6, true},
    {7, "EGITO", "EG", 5, true},           {8, "ISRAEL", "IL", 4, true},     {9, "EMIRADOS ÁRABES UNIDOS", "AE", 5, true},
    {10, "ESTADOS UNIDOS", "US", 6, true}, {11, "FILIPINAS", "PH", 4, true}, {12, "MERCADO INTERNO", "MI", 10, false},
};
constexpr int64_t kDomestic = 12;

// Two importers per destination, by destination key.
const char* const kClients[][2] = {
    {"VAN DEN BERG MEAT TRADING B.V.", "CARNICAS IBERICAS DEL NORTE S.L."},
    {"SHANDONG HUAYU FOOD IMPORT CO. LTD", "SHANGHAI DONGFANG COLD CHAIN CO. LTD"},
    {"KOWLOON PRIME MEATS LTD", "VICTORIA HARBOUR FOODS LTD"},
    {"DISTRIBUIDORA DE CARNES ANDES SPA", "FRIGORIFICO VALPARAISO LTDA"},
    {"OOO VOLGA MYASO TORG", "OOO SEVERNAYA KHOLOD"},
    {"AL-RAJHI FOOD TRADING EST.", "JEDDAH FROZEN FOODS CO."},
    {"NILE DELTA MEAT IMPORT S.A.E.", "CAIRO FOOD INDUSTRIES S.A.E."},
    {"GALIL KOSHER MEATS LTD", "NEGEV FOOD IMPORTS LTD"},
    {"GULF STAR FOODSTUFF TRADING LLC", "AL MAHA MEAT TRADING LLC"},
    {"LONE STAR BEEF IMPORTERS INC.", "PACIFIC COAST PROTEIN INC."},
    {"MANILA COLD STORAGE CORP.", "LUZON MEAT DISTRIBUTORS INC."},
    {"SUPERMERCADOS BOA COMPRA LTDA", "DISTRIBUIDORA CENTRO-OESTE LTDA"},
};

struct ProductDef {
    int64_t code;
    const char* description;
    int share;         // boxes per thousand boxes of a deboning day
    double boxWeight;  // nominal kg
};

// Two cuts share one description on purpose: the report orders them by order number.
const ProductDef kProducts[] = {
    {10101, "FILÉ MIGNON S/ CORDÃO RESFRIADO", 18, 18.0},
    {10102, "CONTRAFILÉ RESFRIADO", 45, 24.0},
    {10103, "ALCATRA C/ MAMINHA RESFRIADA", 32, 24.0},
    {10104, "PICANHA RESFRIADA", 14, 15.0},
    {10105, "MAMINHA RESFRIADA", 12, 18.0},
    {10106, "FRALDINHA RESFRIADA", 10, 18.0},
    {10107, "COXÃO MOLE RESFRIADO", 40, 26.0},
    {10108, "COXÃO DURO RESFRIADO", 34, 26.0},
    {10109, "PATINHO RESFRIADO", 30, 25.0},
    {10110, "LAGARTO RESFRIADO", 16, 22.0},
    {10111, "MÚSCULO TRASEIRO RESFRIADO", 18, 24.0},
    {10112, "CAPA DE CONTRAFILÉ RESFRIADA", 12, 20.0},
    {10113, "BANANINHA RESFRIADA", 4, 12.0},
    {10114, "ACÉM RESFRIADO", 48, 27.0},
    {10115, "PALETA S/ MÚSCULO RESFRIADA", 36, 27.0},
    {10116, "PEITO RESFRIADO", 26, 26.0},
    {10117, "CUPIM RESFRIADO", 8, 20.0},
    {10118, "MÚSCULO DIANTEIRO RESFRIADO", 20, 24.0},
    {10119, "PESCOÇO RESFRIADO", 18, 26.0},
    {10120, "CORAÇÃO DA PALETA RESFRIADO", 10, 20.0},
    {10121, "RAQUETE RESFRIADA", 8, 20.0},
    {10122, "SHORT RIB RESFRIADO", 12, 22.0},
    {10123, "COSTELA JANELA RESFRIADA", 22, 25.0},
    {10124, "MIOLO DE ALCATRA RESFRIADO", 14, 22.0},
    {10125, "ACÉM RESFRIADO", 10, 27.0},
    {20101, "CARNE INDUSTRIAL 90 VL CONGELADA", 40, 27.2},
    {20102, "APARAS 80 VL CONGELADAS", 28, 27.2},
    {20103, "APARAS 65 VL CONGELADAS", 16, 27.2},
    {20104, "GORDURA BOVINA CONGELADA", 10, 25.0},
    {30101, "FÍGADO BOVINO CONGELADO", 10, 20.0},
    {30102, "LÍNGUA BOVINA CONGELADA", 4, 18.0},
    {30103, "CORAÇÃO BOVINO CONGELADO", 4, 18.0},
    {30104, "RABO BOVINO CONGELADO", 4, 15.0},
    {30105, "BUCHO BOVINO CONGELADO", 8, 20.0},
    {30106, "TENDÃO BOVINO CONGELADO", 6, 20.0},
    {30107, "RIM BOVINO CONGELADO", 3, 15.0},
    {30108, "OMASO BOVINO CONGELADO", 6, 20.0},
    {30109, "CARNE DE CABEÇA CONGELADA", 8, 25.0},
    {30110, "BOCHECHA BOVINA CONGELADA", 4, 15.0},
    {30111, "AORTA BOVINA CONGELADA", 2, 15.0},
};
constexpr int kProductCount = sizeof(kProducts) / sizeof(kProducts[0]);
constexpr int64_t kFirstProductKey = 22019801;

constexpr double kBoxesPerAnimal = 6.2;
constexpr double kRetainedShare = 0.06;  // boxes kept back at production, never shipped
constexpr int kBoxesPerContainer = 1250;

int weekday(DateTime date) {  // 0 = Sunday
    return static_cast<int>((static_cast<int64_t>(date) + 6) % 7);
}

double round3(double v) { return std::round(v * 1000.0) / 1000.0; }

struct Register {
    int64_t id;
    double carcass;  // kg, both halves
};

struct SlaughterLot {
    int64_t id;
    int64_t destination;
    std::vector<Register> registers;
};

struct Box {
    int64_t id;
    int64_t company;
    int product;
    double weight;
    DateTime printed;
    int64_t table;
    int64_t item;
};

struct CompanyState {
    const CompanyDef* def;
    std::vector<SlaughterLot> lastSlaughter;
    DateTime lastSlaughterDate = 0;
    std::array<std::deque<Box>, kProductCount> stock;
    int lotNumber = 0;
    int tableNumber = 0;
    int orderNumber = 0;
};

class PlantBuilder {
public:
    PlantBuilder(const PlantOptions& options, RowSink& sink) : opt_(options), sink_(sink), rnd_(options.seed) {}

    PlantSummary run() {
        const std::vector<DateTime> days = workingDays();
        writeMasterData();
        for (const auto& def : kCompanies) companies_.push_back(CompanyState{&def, {}, 0, {}, 0, 0, 0});

        for (size_t k = 0; k < days.size(); ++k) {
            const DateTime day = days[k];
            for (auto& c : companies_) {
                debone(c, day);
                slaughter(c, day);
            }
            for (auto& c : companies_) ship(c, day);
            if (opt_.progress) opt_.progress(static_cast<int>(k + 1), static_cast<int>(days.size()));
        }
        for (auto& c : companies_)
            for (auto& queue : c.stock)
                for (const Box& b : queue) writeBox(b, Variant::null(), true);
        return std::move(summary_);
    }

private:
    std::vector<DateTime> workingDays() const {
        DateTime end = opt_.end != 0 ? std::floor(opt_.end) : defaultEndDate();
        std::vector<DateTime> days;
        for (DateTime d = end; static_cast<int>(days.size()) < opt_.days; d -= 1)
            if (weekday(d) != 0) days.push_back(d);
        std::reverse(days.begin(), days.end());
        return days;
    }

    void emit(Table t, std::vector<Variant>&& row) {
        ++summary_.rows;
        sink_.row(t, std::move(row));
    }

    static Variant num(int64_t v) { return Variant(v); }
    static Variant date(DateTime d) { return Variant::date(d); }

    void writeMasterData() {
        for (const auto& c : kCompanies) {
            emit(Table::Empresa, {num(c.code), c.legalName, c.tradeName, c.cnpj, c.city, c.state, num(c.sif)});
            emit(Table::Parametros, {num(c.code), c.downgradesByHalf});
        }
        for (const auto& d : kDestinations) emit(Table::DestinoAbate, {num(d.id), d.description, d.code});
        for (int p = 0; p < kProductCount; ++p)
            emit(Table::Produto, {num(kFirstProductKey + p), num(kProducts[p].code), kProducts[p].description, "CAIXA", "KG"});
    }

    int64_t pickLotDestination() {
        int total = 0;
        for (const auto& d : kDestinations) total += d.lotWeight;
        int64_t r = rnd_.between(1, total);
        for (const auto& d : kDestinations) {
            r -= d.lotWeight;
            if (r <= 0) return d.id;
        }
        return kDomestic;
    }

    // A carcass leaves its lot's market at a stage with a small chance and
    // does not come back: the later stages keep the domestic market.
    int64_t stage(int64_t previous, double loss) {
        if (previous == kDomestic) return kDomestic;
        return rnd_.chance(loss) ? kDomestic : previous;
    }

    void slaughter(CompanyState& c, DateTime day) {
        int64_t animals = rnd_.between(c.def->minAnimals, c.def->maxAnimals) * opt_.scale;
        if (weekday(day) == 6) animals = animals * 6 / 10;  // Saturday: one shift
        c.lastSlaughter.clear();
        c.lastSlaughterDate = day;
        int sequence = 0;
        while (animals > 0) {
            const int64_t size = std::min<int64_t>(animals, rnd_.between(14, 42));
            animals -= size;
            SlaughterLot lot{nextLotAbate_++, pickLotDestination(), {}};
            emit(Table::LoteAbate,
                 {num(lot.id), num(c.def->code), num(++c.lotNumber), date(day), num(lot.destination), num(size)});
            for (int64_t i = 0; i < size; ++i) {
                const Register r{nextRegistro_++, round3(rnd_.real(220.0, 330.0))};
                const int64_t curral = stage(lot.destination, 0.04);
                const int64_t calha = stage(curral, 0.03);
                const int64_t final_ = stage(calha, 0.02);
                const int64_t camara = stage(final_, 0.015);
                emit(Table::RegistroAbate, {num(r.id), num(lot.id), num(c.def->code), date(day), num(++sequence),
                                            num(lot.destination), num(curral), num(calha), num(final_), num(camara), r.carcass});
                lot.registers.push_back(r);
            }
            summary_.animals += size;
            ++summary_.slaughterLots;
            c.lastSlaughter.push_back(std::move(lot));
        }
    }

    // Carcasses chill for a day; the previous working day's slaughter is quartered and deboned.
    void debone(CompanyState& c, DateTime day) {
        if (c.lastSlaughter.empty()) return;
        const auto& lots = c.lastSlaughter;
        const DateTime slaughterDate = c.lastSlaughterDate;
        const std::string trace = opt_.traceability(c.def->code, c.def->sif, slaughterDate);
        const size_t tables = lots.size() >= 8 && rnd_.chance(0.6) ? 2 : 1;
        const size_t perTable = (lots.size() + tables - 1) / tables;
        for (size_t t = 0; t < tables; ++t) {
            const size_t from = t * perTable, to = std::min(lots.size(), from + perTable);
            if (from >= to) break;
            const int64_t table = nextTabela_++;
            ++summary_.productionTables;
            char title[64];
            std::snprintf(title, sizeof title, "PRODUÇÃO %s TURNO %zu", isoDate(day).c_str(), t + 1);
            emit(Table::TabelaPcp, {num(table), num(c.def->code), date(day), title});

            int64_t animals = 0;
            for (size_t i = from; i < to; ++i) {
                const SlaughterLot& lot = lots[i];
                animals += static_cast<int64_t>(lot.registers.size());
                const int64_t order = nextOrdemProducao_++;
                emit(Table::OrdemProducao, {num(order), num(table), num(c.def->code)});
                // Forequarters and hindquarters of the lot enter deboning as two entry lots.
                for (double share : {0.48, 0.52}) {
                    const int64_t entry = nextLoteEntrada_++;
                    double total = 0;
                    for (const Register& r : lot.registers) {
                        const double w = round3(r.carcass * share);
                        total += w;
                        emit(Table::Quarteio, {num(nextQuarteio_++), num(r.id), num(entry)});
                    }
                    emit(Table::LoteEntrada, {num(entry), num(c.def->code), Variant::null(), round3(total), Variant::null(),
                                              Variant::null(), Variant::null(), Variant::null()});
                    emit(Table::PesagemDesossa, {num(nextPesagem_++), num(order), num(entry), round3(total), date(day)});
                }
            }

            // Items: the cuts this table produced, each with the slaughter day's code.
            std::vector<int> products;
            for (int p = 0; p < kProductCount; ++p)
                if (kProducts[p].share >= 20 || rnd_.chance(0.7)) products.push_back(p);
            int shareSum = 0;
            for (int p : products) shareSum += kProducts[p].share;
            const double boxes = static_cast<double>(animals) * kBoxesPerAnimal;
            for (int p : products) {
                const int64_t item = nextItemTabela_++;
                emit(Table::ItemTabelaPcp, {num(item), num(table), num(kFirstProductKey + p), date(slaughterDate), trace});
                const auto count =
                    static_cast<int64_t>(std::llround(boxes * kProducts[p].share / shareSum * rnd_.real(0.85, 1.15)));
                for (int64_t b = 0; b < std::max<int64_t>(count, 1); ++b) {
                    Box box{nextLoteEntrada_++,
                            c.def->code,
                            p,
                            round3(kProducts[p].boxWeight * rnd_.real(0.93, 1.07)),
                            day,
                            table,
                            item};
                    ++summary_.boxes;
                    if (rnd_.chance(kRetainedShare)) writeBox(box, Variant::null(), true);
                    else c.stock[static_cast<size_t>(p)].push_back(box);
                }
            }
        }
        c.lastSlaughter.clear();
    }

    void writeBox(const Box& b, Variant orderItemLot, bool stock) {
        if (stock) ++summary_.stockBoxes;
        emit(Table::LoteEntrada, {num(b.id), num(b.company), num(kFirstProductKey + b.product), b.weight, date(b.printed),
                                  num(b.table), num(b.item), std::move(orderItemLot)});
    }

    void ship(CompanyState& c, DateTime day) {
        // What can leave today: boxes printed before today, oldest first; some wait for a later order.
        std::vector<std::vector<Box>> byProduct(kProductCount);
        int64_t total = 0;
        for (int p = 0; p < kProductCount; ++p) {
            auto& queue = c.stock[static_cast<size_t>(p)];
            size_t ready = 0;
            while (ready < queue.size() && queue[ready].printed < day) ++ready;
            if (ready == 0) continue;
            auto take = static_cast<size_t>(std::floor(static_cast<double>(ready) * rnd_.real(0.55, 1.0)));
            if (ready <= 4) take = rnd_.chance(0.5) ? ready : 0;
            for (size_t i = 0; i < take; ++i) {
                byProduct[static_cast<size_t>(p)].push_back(queue.front());
                queue.pop_front();
            }
            total += static_cast<int64_t>(take);
        }
        if (total == 0) return;

        // Markets of the day: one to three export destinations share the products.
        std::vector<int64_t> markets;
        for (const auto& d : kDestinations)
            if (d.exported) markets.push_back(d.id);
        rnd_.shuffle(markets);
        markets.resize(static_cast<size_t>(std::min<int64_t>(rnd_.between(1, 3), (total + 199) / 200)));
        std::sort(markets.begin(), markets.end());
        std::vector<int> products;
        for (int p = 0; p < kProductCount; ++p)
            if (!byProduct[static_cast<size_t>(p)].empty()) products.push_back(p);
        rnd_.shuffle(products);
        std::vector<std::vector<int>> marketProducts(markets.size());
        for (size_t i = 0; i < products.size(); ++i) marketProducts[i % markets.size()].push_back(products[i]);

        for (size_t m = 0; m < markets.size(); ++m) {
            std::vector<const Box*> boxes;
            for (int p : marketProducts[m])
                for (const Box& b : byProduct[static_cast<size_t>(p)]) boxes.push_back(&b);
            if (boxes.empty()) continue;
            auto orders = static_cast<int64_t>((boxes.size() + kBoxesPerContainer - 1) / kBoxesPerContainer);
            if (boxes.size() >= 40 && rnd_.chance(0.3)) ++orders;  // a cut split over two containers

            const int64_t salesOrder = nextOrdemVenda_++;
            emit(Table::OrdemVenda,
                 {num(salesOrder), num(c.def->code), num(markets[m]), date(day - static_cast<double>(rnd_.between(7, 30)))});
            const int64_t invoice = nextInvoice_++;
            char number[48];
            std::snprintf(number, sizeof number, "EXP-%02lld/%06lld", static_cast<long long>(c.def->code),
                          static_cast<long long>(invoice));
            emit(Table::Invoice, {num(invoice), num(salesOrder), number, date(day)});

            const size_t per = (boxes.size() + static_cast<size_t>(orders) - 1) / static_cast<size_t>(orders);
            int written = 0;
            for (size_t from = 0; from < boxes.size(); from += per) {
                const size_t to = std::min(boxes.size(), from + per);
                const int64_t order = nextPedido_++;
                ++written;
                emit(Table::Pedido, {num(order), num(c.def->code), date(day), kClients[markets[m] - 1][rnd_.between(0, 1)]});
                std::snprintf(number, sizeof number, "TRVU%07lld", static_cast<long long>(order % 10000000));
                char seal[24];
                std::snprintf(seal, sizeof seal, "SIF%06lld", static_cast<long long>(rnd_.between(100000, 999999)));
                emit(Table::Container, {num(nextContainer_++), num(invoice), num(order), number, seal});
                size_t i = from;
                while (i < to) {
                    const int product = boxes[i]->product;
                    size_t j = i;
                    while (j < to && boxes[j]->product == product) ++j;
                    const int64_t item = nextItemPedido_++;
                    emit(Table::ItemPedido,
                         {num(item), num(order), num(kFirstProductKey + product), num(static_cast<int64_t>(j - i))});
                    for (; i < j; ++i) {
                        const int64_t lot = nextItemPedidoLote_++;
                        emit(Table::ItemPedidoLote, {num(lot), num(item), num(kFirstProductKey + product), boxes[i]->weight});
                        writeBox(*boxes[i], num(lot), false);
                    }
                }
            }
            summary_.orders += written;
            summary_.shipments.push_back({c.def->code, day, markets[m], written, static_cast<int>(boxes.size())});
        }
    }

    const PlantOptions& opt_;
    RowSink& sink_;
    Random rnd_;
    std::vector<CompanyState> companies_;
    PlantSummary summary_;
    int64_t nextLotAbate_ = 100001, nextRegistro_ = 5000001, nextTabela_ = 30001, nextItemTabela_ = 400001,
            nextOrdemProducao_ = 60001, nextLoteEntrada_ = 70000001, nextQuarteio_ = 9000001, nextPesagem_ = 800001,
            nextOrdemVenda_ = 20001, nextInvoice_ = 21001, nextPedido_ = 150001, nextContainer_ = 31001, nextItemPedido_ = 600001,
            nextItemPedidoLote_ = 10000001;
};

}  // namespace

const TableDef& tableDef(Table table) { return kTables.at(static_cast<size_t>(table)); }

int columnIndex(Table table, std::string_view column) {
    const auto& cols = tableDef(table).columns;
    for (size_t i = 0; i < cols.size(); ++i)
        if (column == cols[i]) return static_cast<int>(i);
    throw std::out_of_range(std::string("no column ") + std::string(column) + " in " + tableDef(table).name);
}

DateTime defaultEndDate() { return encodeDate(2026, 11, 28); }

std::string isoDate(DateTime date) {
    const auto p = decodeDateTime(date);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

DateTime parseIsoDate(const std::string& text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 || m < 1 || m > 12 || d < 1 ||
        d > 31)
        throw std::invalid_argument("not a date (YYYY-MM-DD): " + text);
    const DateTime value = encodeDate(y, m, d);
    if (isoDate(value) != text) throw std::invalid_argument("not a date (YYYY-MM-DD): " + text);
    return value;
}

std::string shipmentListing(const std::vector<Shipment>& shipments) {
    std::string out = "company\tdate\tdestination\torders\tboxes\n";
    char line[96];
    for (const auto& s : shipments) {
        std::snprintf(line, sizeof line, "%lld\t%s\t%lld\t%d\t%d\n", static_cast<long long>(s.company), isoDate(s.date).c_str(),
                      static_cast<long long>(s.destination), s.orders, s.boxes);
        out += line;
    }
    return out;
}

PlantSummary generatePlant(const PlantOptions& options, RowSink& sink) {
    if (options.days < 1) throw std::invalid_argument("days must be at least 1");
    if (!options.traceability) throw std::invalid_argument("a traceability code format is required");
    return PlantBuilder(options, sink).run();
}

}  // namespace server::demo
