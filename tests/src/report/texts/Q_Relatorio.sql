SELECT v.sequencial_produto agrupamento,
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
        
ORDER BY v.descricao_produto, v.sequencial_pedido
