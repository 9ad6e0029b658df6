select 1 tipo_relatorio,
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
        
order by 1, 3, 5, 4        
