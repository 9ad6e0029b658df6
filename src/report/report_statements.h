/*
 * Holds the SQL behind the screen's two pickers and behind the report itself. The report's
 * statements pass their selection through the table TRIVA.CLAUSULA_IN, where CHAVE tells two sets
 * of numbers apart. Q_InsereOP fills key 1 from the shipment's parameters, Q_InsereRegistroAbate
 * derives key 2 from key 1, Q_Relatorio filters by key 1, and Q_Registros reads both keys for one
 * product at a time. They must therefore run in that order, and on one connection, because the two
 * filling blocks contain no commit. Running a reader after another shipment's fill would mix the
 * two selections.
 */
#pragma once
// The report's six statements, sent to the server exactly as written here.

#include <array>
#include <cstddef>
#include <string_view>

namespace report::statements {

// Lists the companies for which the permission function returns 1. The '09' format gives two
// digits behind a blank kept for the sign, so company 1 reads "( 01) " before its name; it has
// room for codes up to 99. The sort names the table's own column, not the alias of the same name,
// so the list runs by company name and not by the code in front.
inline constexpr const char* Q_Empresa = R"sql(select /*PRG# 8469*/ codigo_empresa,
       '('||to_char(codigo_empresa,'09')||') '||razao_social razao_social
from triva_fis.empresa
where TRIVA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1
order by empresa.razao_social)sql";

// The code in parentheses keeps destinations with equal descriptions apart in the picker. There is
// no ORDER BY, so the rows come in whatever order the server returns them.
inline constexpr const char* Q_Destino = R"sql(select /*PRG# 8469*/
       d.id_destino_abate,
       d.descricao || '  ('||id_destino_abate||')' descricao,
       d.sigla
from triva_pec.destino_abate d)sql";

// The first key's joins: the shipments of one company on one expedition
// date. Q_InsereOP sends them as part of its text; the day's destinations
// read the same ones, so the two cannot drift apart.
inline constexpr char kShipmentsOfTheDay[] = R"sql(  from triva_ven.ordem_venda ov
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

  and p.codigo_empresa    = :codigo_empresa
  and p.data_faturamento  = :data)sql";

namespace detail {
// Texts joined at compile time, so a statement made of parts is still one
// constant text.
template <std::size_t... N>
constexpr auto joinTexts(const char (&... parts)[N]) {
    // Each literal's N counts its terminating null, so the size is the sum of all N, less one per
    // part, plus one terminator for the whole. For "ab" and "c" that is 3 + 2 - 2 + 1 = 4: three
    // characters and the null. The braces zero the array, which supplies that final null.
    std::array<char, (N + ...) - sizeof...(N) + 1> out{};
    std::size_t at = 0;
    // Each view is given N - 1 characters to leave out the part's own null; copied along, it would
    // end the statement early for anyone reading it as a C string.
    for (std::string_view part : {std::string_view(parts, N - 1)...})
        for (char c : part) out[at++] = c;
    return out;
}
}  // namespace detail

// Delete and insert travel as one block, so a new run replaces the previous selection instead of
// adding to it. DISTINCT is needed because the joins give a row per lot, and many lots share one
// id_tabela_pcp. A parameter of 0 makes decode return the column itself, which then equals itself
// and filters nothing, while destination 7 keeps only rows with 7. Both parameters appear twice in
// the text under one name and need the same value in both places. When no shipment matches, key 1
// is left empty.
inline constexpr auto kInsereOPText = detail::joinTexts(R"sql(BEGIN

DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 1;

INSERT INTO TRIVA.CLAUSULA_IN ( CHAVE , NUMERO)
select distinct 
       1 chave,  t.id_tabela_pcp numero
)sql",
                                                        kShipmentsOfTheDay, R"sql(
  and p.sequencial_pedido = decode(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
  and ov.id_destino_abate = decode(:id_destino_abate, 0, ov.id_destino_abate, :id_destino_abate);

END;)sql");
// The joined array has static storage, so this pointer stays valid for the whole program, and
// consumers can treat it like the plain literals.
inline constexpr const char* Q_InsereOP = kInsereOPText.data();

// Takes no parameters: it starts from the production orders whose id_tabela_pcp is under key 1 and
// follows their weighings, entry lots and quarters back to the slaughter lots. GROUP BY stores
// each lot once, which matters because Q_Registros joins this key directly, and a lot stored twice
// would double its counts. An empty key 1 leaves key 2 empty as well, since the old rows are
// deleted first.
inline constexpr const char* Q_InsereRegistroAbate = R"sql(BEGIN

DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 2;

INSERT INTO TRIVA.CLAUSULA_IN ( CHAVE , NUMERO)
select 2 chave, la.id_lote_abate numero   
  from triva_pcp.ordem_producao o
      ,triva_pec.pesagem_desossa p 
      ,triva_pcp.lote_entrada l
      ,triva_pcp.quarteio q
      ,triva_pec.registro_abate r
      ,triva_pec.lote_abate la
where o.id_ordem_producao = p.id_ordem_producao
  and p.id_lote_entrada = l.id_lote_entrada
  and q.id_lote_entrada = l.id_lote_entrada
  and r.id_registro_abate = q.id_registro_abate  
  and la.id_lote_abate = r.id_lote_abate
  and exists (select 1 from triva.clausula_in c where c.chave = 1 and c.numero = o.id_tabela_pcp)
group by la.id_lote_abate ;  

END;)sql";

// Gives one row per order, product and destination description, with box count and weight, plus
// totals over the whole product from the window sums. A product with 10 boxes in one order and 15
// in another yields two rows, both carrying a total of 25. The parameters are applied again beside
// key 1 because an id_tabela_pcp can also hold lots of other orders; the key alone would let those
// in. The parameters must therefore match the ones Q_InsereOP was given. The agrupamento column
// repeats the product's key for grouping.
inline constexpr const char* Q_Relatorio = R"sql(SELECT v.sequencial_produto agrupamento,
       v.*,
       v.descricao_destino titulo_relatorio,
       user usuario       
 FROM (
        select emp.razao_social estabelecimento,
               emp.cidade||'-'||emp.uf localizacao,
               'SIF ' || emp.sif sif,

               p.sequencial_pedido,
               ipl.sequencial_produto,
               pr.codigo_produto ,
               pr.descricao descricao_produto,
               pr.especie_volume,
               d.descricao descricao_destino,
               
               count(1) quantidade_caixa,
               sum(count(1)) over(partition by ipl.sequencial_produto) quantidade_caixa_total,
               SUM(ipl.peso) peso,
               SUM(SUM(ipl.peso)) over(partition by ipl.sequencial_produto) peso_total
 
          from triva_ven.ordem_venda ov
              ,triva_pec.destino_abate d
              ,triva_ven.invoice i 
              ,triva_ven.container c
              ,triva_ven.pedido p 
              ,triva_ven.item_pedido ip
              ,triva_ven.item_pedido_lote ipl
              ,triva_pcp.lote_entrada l
              ,triva_pcp.tabela_pcp t 
              ,triva_ven.produto pr
              ,triva_fis.empresa emp

        where p.codigo_empresa = emp.codigo_empresa
          AND pr.sequencial_produto = ipl.sequencial_produto
          and ov.id_destino_abate = d.id_destino_abate
          and ov.id_ordem_venda = i.id_ordem_venda
          and i.id_invoice = c.id_invoice
          and c.sequencial_pedido = p.sequencial_pedido
          and p.sequencial_pedido = ip.sequencial_pedido
          and ip.sequencial_item_pedido = ipl.sequencial_item_pedido
          and l.id_item_pedido_lote = ipl.id_item_pedido_lote 
          and l.id_tabela_pcp = t.id_tabela_pcp

          and p.codigo_empresa    = :codigo_empresa
          and p.data_faturamento  = :data
          and p.sequencial_pedido = decode(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
          and ov.id_destino_abate = decode(:id_destino_abate, 0, ov.id_destino_abate, :id_destino_abate)
          and exists (select 1 from triva.clausula_in c where c.chave = 1 and c.numero = t.id_tabela_pcp)
--          and ipl.sequencial_produto = 22019831
        group by p.sequencial_pedido,
                 pr.codigo_produto,
                 pr.descricao,
                 pr.especie_volume,
                 ipl.sequencial_produto,
                 d.descricao,
                 emp.razao_social,
                 emp.cidade,
                 emp.uf,
                 emp.sif

      ) v
        
ORDER BY v.descricao_produto, v.sequencial_pedido)sql";

// Seven register types in one list. Types 1 to 4 count slaughter records under key 2 and ignore
// the product; 5 to 7 use key 1 and :sequencial_produto. Counts and weights become text so that
// '-' can fill columns a type lacks. Type 2 doubles its counts when utiliza_desclassificacao_banda
// is 1, so 40 prints as 80. Type 7 subtracts shipped from produced, 100 less 60 giving 40, and
// only where both sides share dates and code. UNION drops identical rows. The sort uses positions,
// and its leading type number keeps each type's rows together.
inline constexpr const char* Q_Registros = R"sql(select 1 tipo_relatorio,
       'Escala Abate' descricao_tipo,
       r.data_abate-1 revisao_registro,
       triva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) codigo_rastreabilidade,
       '-' data_producao,
       '-' volumes,
       '-' peso_liquido,
       to_char(sum(case when r.Id_Destino_Abate = r.procedencia_calha then 0 else 1 end)) habilitado,
       to_char(Sum(case when r.Id_Destino_Abate = r.procedencia_calha then 1 else 0 end)) nao_habilitado
  from triva_pec.registro_abate r
      ,triva_pec.lote_abate la
      ,triva_fis.empresa emp
      ,triva.clausula_in c
 where emp.codigo_empresa = r.codigo_empresa
   and la.id_lote_abate   = r.id_lote_abate
   and r.id_lote_abate    = c.numero
   and c.chave            = 2
 group by la.id_destino_abate, 
          r.procedencia_curral,
          r.data_abate,
          emp.codigo_empresa, 
          emp.sif
union
select 2 tipo_relatorio,
       'Calha de Sangria' descricao_tipo,
       r.data_abate-1 revisao_registro,
       triva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) codigo_rastreabilidade,
       '-' data_producao,
       '-' volumes,
       '-' peso_liquido,
       to_char(sum(case when r.procedencia_curral = r.procedencia_calha then 1 else 0 end)*decode(nvl(par.utiliza_desclassificacao_banda,0),1,2,1)) habilitado,
       to_char(sum(case when r.procedencia_curral = r.procedencia_calha then 0 else 1 end)*decode(nvl(par.utiliza_desclassificacao_banda,0),1,2,1)) nao_habilitado
  from triva_pec.registro_abate r
      ,triva_pec.lote_abate la
      ,triva_fis.empresa emp
      ,triva_pec.parametros par
      ,triva.clausula_in c
 where par.codigo_empresa = emp.codigo_empresa
   and emp.codigo_empresa = r.codigo_empresa
   and la.id_lote_abate   = r.id_lote_abate
   and r.id_lote_abate    = c.numero
   and c.chave            = 2
 group by la.id_destino_abate, 
          r.procedencia_curral,
          r.data_abate,
          emp.codigo_empresa, 
          emp.sif,
          par.utiliza_desclassificacao_banda
union
select 3 tipo_relatorio,
       'Síntese do Abate' descricao_tipo,
       r.data_abate-1 revisao_registro,
       triva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) codigo_rastreabilidade,
       '-' data_producao,
       '-' volumes,
       '-' peso_liquido,
       to_char(sum(case when r.procedencia_calha = r.procedencia_final then 1 else 0 end)) habilitado,
       to_char(sum(case when r.procedencia_calha = r.procedencia_final then 0 else 1 end)) nao_habilitado
  from triva_pec.registro_abate r
      ,triva_pec.lote_abate la
      ,triva_fis.empresa emp
      ,triva.clausula_in c
 where emp.codigo_empresa = r.codigo_empresa
   and la.id_lote_abate   = r.id_lote_abate
   and r.id_lote_abate    = c.numero
   and c.chave            = 2
 group by la.id_destino_abate, 
          r.procedencia_curral,
          r.data_abate,
          emp.codigo_empresa, 
          emp.sif
union
select 4 tipo_relatorio,
       'Verificação de PH' ||chr(13)||'PSO/PHS' descricao_tipo,
       r.data_abate-1 revisao_registro,
       triva_pcp.pkg_parametros.FORMATA_COD_RASTREABILIDADE(emp.codigo_empresa, emp.sif , r.data_abate) codigo_rastreabilidade,
       '-' data_producao,
       '-' volumes,
       '-' peso_liquido,
       to_char(sum(case when r.procedencia_final = r.procedencia_camara then 1 else 0 end)) habilitado,
       to_char(sum(case when r.procedencia_final = r.procedencia_camara then 0 else 1 end)) nao_habilitado
  from triva_pec.registro_abate r
      ,triva_pec.lote_abate la
      ,triva_fis.empresa emp
      ,triva.clausula_in c
 where emp.codigo_empresa = r.codigo_empresa
   and la.id_lote_abate   = r.id_lote_abate
   and r.id_lote_abate    = c.numero
   and c.chave            = 2
 group by la.id_destino_abate, 
          r.procedencia_curral,
          r.data_abate,
          emp.codigo_empresa, 
          emp.sif 
union            
select 5 tipo_relatorio,
       'Síntese de Desossa' || chr(13)|| '(Produção)' descricao_tipo,
       it.data_abate-1 revisao_registro,
       it.rastreabilidade,
       to_char(l.data_impressa) data_producao,
       to_char(count(*)) Volumes,
       to_char(sum(l.peso),'FM999G999G999G990D990') peso_liquido,
       '-' habilitado,
       '-' desabilitado
  from triva_pcp.lote_entrada l 
      ,triva_pcp.item_tabela_pcp it
      ,triva.clausula_in c
 where l.id_item_tabela_pcp = it.id_item_tabela_pcp
   and it.id_tabela_pcp     = c.numero
   and c.chave              = 1
   and l.sequencial_produto = :sequencial_produto
group by it.data_abate
        ,it.rastreabilidade
        ,l.data_impressa
union 
select 6 tipo_relatorio,
       'Conferência de ' || chr(13)|| 'Expedição' descricao_tipo,
       it.data_abate-1 revisao_registro,
       it.rastreabilidade,
       to_char(l.data_impressa) data_producao,
       to_char(count(*)) Volumes,
       to_char(sum(l.peso),'FM999G999G999G990D990') peso_liquido,
       '-' habilitado,
       '-' desabilitado
  from triva_ven.item_pedido_lote ipl
      ,triva_pcp.lote_entrada l
      ,triva_pcp.item_tabela_pcp it 
      ,triva.clausula_in c
where ipl.id_item_pedido_lote = l.id_item_pedido_lote
  and l.id_tabela_pcp         = it.id_tabela_pcp
  and l.id_item_tabela_pcp    = it.id_item_tabela_pcp
  and it.id_tabela_pcp        = c.numero
  and c.chave                 = 1
  and l.sequencial_produto = :sequencial_produto
group by it.data_abate
        ,it.rastreabilidade
        ,l.data_impressa
union
Select 7 tipo_relatorio,
       'Estoque de Produção' descricao_tipo,
       sintese_Desossa.revisao_registro,
       sintese_Desossa.rastreabilidade ,
       to_char(sintese_Desossa.data_producao) data_producao,
       to_char((sintese_Desossa.Volumes - conferencia_Expedicao.Volumes)) Volumes,
       to_char((sintese_Desossa.peso_liquido - conferencia_Expedicao.peso_liquido),'FM999G999G999G990D990') peso_liquido,
       '-' habilitado,
       '-' desabilitado
from
(
select it.data_abate-1 revisao_registro,
       it.rastreabilidade,
       l.data_impressa data_producao,
       count(*) Volumes,
       sum(l.peso) peso_liquido
  from triva_pcp.lote_entrada l 
      ,triva_pcp.item_tabela_pcp it
      ,triva.clausula_in c
 where l.id_item_tabela_pcp = it.id_item_tabela_pcp
   and it.id_tabela_pcp     = c.numero
   and c.chave              = 1
   and l.sequencial_produto = :sequencial_produto
group by it.data_abate
        ,it.rastreabilidade
        ,l.data_impressa
 ) sintese_Desossa,
 
 (
select it.data_abate-1 revisao_registro,
       it.rastreabilidade,
       l.data_impressa data_producao,
       count(*) Volumes,
       sum(l.peso) peso_liquido
  from triva_ven.item_pedido_lote ipl
      ,triva_pcp.lote_entrada l
      ,triva_pcp.item_tabela_pcp it 
      ,triva.clausula_in c
where ipl.id_item_pedido_lote = l.id_item_pedido_lote
  and l.id_tabela_pcp         = it.id_tabela_pcp
  and l.id_item_tabela_pcp    = it.id_item_tabela_pcp
  and it.id_tabela_pcp        = c.numero
  and c.chave                 = 1
  and l.sequencial_produto = :sequencial_produto
group by it.data_abate
        ,it.rastreabilidade
        ,l.data_impressa

) conferencia_Expedicao      

where sintese_Desossa.revisao_registro = conferencia_Expedicao.revisao_registro
  and sintese_Desossa.rastreabilidade  = conferencia_Expedicao.rastreabilidade
  and sintese_Desossa.data_producao    = conferencia_Expedicao.data_producao
        
order by 1, 3, 5, 4        )sql";

}  // namespace report::statements
