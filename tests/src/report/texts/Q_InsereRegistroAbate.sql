BEGIN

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

END;
