BEGIN

DELETE TRIVA.CLAUSULA_IN WHERE CHAVE = 1;

INSERT INTO TRIVA.CLAUSULA_IN ( CHAVE , NUMERO)
select distinct 
       1 chave,  t.id_tabela_pcp numero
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

  and p.codigo_empresa    = :codigo_empresa
  and p.data_faturamento  = :data
  and p.sequencial_pedido = decode(:sequencial_pedido, 0, p.sequencial_pedido, :sequencial_pedido)
  and ov.id_destino_abate = decode(:id_destino_abate, 0, ov.id_destino_abate, :id_destino_abate);

END;
