#include "src/report/day_destinations.h"

#include "platform/data/query.h"

namespace report {

namespace {

// The joins and the company and date of the first key (Q_InsereOP), with
// every destination and order.
constexpr const char* kDestinationsOfTheDay = R"sql(select distinct ov.id_destino_abate
  from triva_ven.ordem_venda ov
      ,triva_pec.destino_abate d
      ,triva_ven.invoice i
      ,triva_ven.container c
      ,triva_ven.pedido p
      ,triva_ven.item_pedido ip
      ,triva_ven.item_pedido_lote ipl
      ,triva_pcp.lote_entrada l
      ,triva_pcp.tabela_pcp t
 where ov.id_destino_abate = d.id_destino_abate
   and ov.id_ordem_venda = i.id_ordem_venda
   and i.id_invoice = c.id_invoice
   and c.sequencial_pedido = p.sequencial_pedido
   and p.sequencial_pedido = ip.sequencial_pedido
   and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
   and l.id_item_pedido_lote = ipl.id_item_pedido_lote
   and l.id_tabela_pcp = t.id_tabela_pcp
   and p.codigo_empresa   = :codigo_empresa
   and p.data_faturamento = :data
 order by ov.id_destino_abate)sql";

}  // namespace

std::vector<double> destinationsOfTheDay(platform::data::Connection& connection, double company, platform::data::DateTime date) {
    platform::data::Query q(&connection);
    q.setName("DestinationsOfTheDay");
    q.setSql(kDestinationsOfTheDay);
    q.paramByName("codigo_empresa").setAsFloat(company);
    q.paramByName("data").setAsDate(date);
    std::vector<double> destinations;
    for (q.open(); !q.eof(); q.next()) destinations.push_back(q.field(0).asFloat());
    return destinations;
}

}  // namespace report
