-- The application role. Its password is a setting of the module; it comes in
-- as a substitution variable and is never written here.
CREATE ROLE triva_user IDENTIFIED BY "&&role_password";

GRANT SELECT ON triva_fis.empresa          TO triva_user;
GRANT SELECT ON triva_pec.destino_abate    TO triva_user;
GRANT SELECT ON triva_pec.lote_abate       TO triva_user;
GRANT SELECT ON triva_pec.registro_abate   TO triva_user;
GRANT SELECT ON triva_pec.parametros       TO triva_user;
GRANT SELECT ON triva_pec.pesagem_desossa  TO triva_user;
GRANT SELECT ON triva_pcp.tabela_pcp       TO triva_user;
GRANT SELECT ON triva_pcp.item_tabela_pcp  TO triva_user;
GRANT SELECT ON triva_pcp.ordem_producao   TO triva_user;
GRANT SELECT ON triva_pcp.lote_entrada     TO triva_user;
GRANT SELECT ON triva_pcp.quarteio         TO triva_user;
GRANT SELECT ON triva_ven.ordem_venda      TO triva_user;
GRANT SELECT ON triva_ven.invoice          TO triva_user;
GRANT SELECT ON triva_ven.container        TO triva_user;
GRANT SELECT ON triva_ven.pedido           TO triva_user;
GRANT SELECT ON triva_ven.item_pedido      TO triva_user;
GRANT SELECT ON triva_ven.item_pedido_lote TO triva_user;
GRANT SELECT ON triva_ven.produto          TO triva_user;

GRANT SELECT, INSERT, DELETE ON triva.clausula_in TO triva_user;

GRANT EXECUTE ON triva.pkg_triva                TO triva_user;
GRANT EXECUTE ON triva.set_nls_parameters       TO triva_user;
GRANT EXECUTE ON triva.permissao_empresa        TO triva_user;
GRANT EXECUTE ON triva_pcp.pkg_parametros       TO triva_user;
