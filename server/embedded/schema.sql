-- Plant schemas read by the shipping office's reports.
-- Oracle DDL: the embedded server reads this text for its catalogue (column
-- types, precision, scale, sizes) and creates its file from it; the same text
-- serves a real Oracle server.
-- Texts are sized in characters (VARCHAR2(n CHAR)) whatever the server's
-- NLS_LENGTH_SEMANTICS: a name of 60 letters fits its column with or without
-- accents. Keys are named, so that a duplicate is refused (ORA-00001) with
-- the same constraint named on both servers.
-- Indexes follow the joins of the shipment and traceability queries, so one
-- shipment day stays fast on a year of history.

CREATE TABLE triva_fis.empresa (
    codigo_empresa  NUMBER(4)     CONSTRAINT pk_empresa PRIMARY KEY,
    razao_social    VARCHAR2(60 CHAR),
    nome_fantasia   VARCHAR2(40 CHAR),
    cnpj            VARCHAR2(14 CHAR),
    cidade          VARCHAR2(40 CHAR),
    uf              VARCHAR2(2 CHAR),
    sif             NUMBER(6)
);

CREATE TABLE triva_pec.destino_abate (
    id_destino_abate NUMBER(10)   CONSTRAINT pk_destino_abate PRIMARY KEY,
    descricao        VARCHAR2(60 CHAR),
    sigla            VARCHAR2(10 CHAR)
);

CREATE TABLE triva_pec.lote_abate (
    id_lote_abate    NUMBER(10)   CONSTRAINT pk_lote_abate PRIMARY KEY,
    codigo_empresa   NUMBER(4),
    data_abate       DATE,
    numero_lote      NUMBER(6),
    id_destino_abate NUMBER(10),
    quantidade       NUMBER(6)
);
CREATE INDEX triva_pec.ix_lote_abate_data ON triva_pec.lote_abate (codigo_empresa, data_abate);

CREATE TABLE triva_pec.registro_abate (
    id_registro_abate  NUMBER(12) CONSTRAINT pk_registro_abate PRIMARY KEY,
    id_lote_abate      NUMBER(10),
    codigo_empresa     NUMBER(4),
    data_abate         DATE,
    sequencia          NUMBER(6),
    id_destino_abate   NUMBER(10),
    procedencia_curral NUMBER(10),
    procedencia_calha  NUMBER(10),
    procedencia_final  NUMBER(10),
    procedencia_camara NUMBER(10),
    peso_carcaca       NUMBER(10,3)
);
-- Covers what the register query's slaughter kinds read of each animal, so
-- they group a shipment's animals from the index alone.
CREATE INDEX triva_pec.ix_registro_abate_lote ON triva_pec.registro_abate (id_lote_abate, codigo_empresa, data_abate,
    id_destino_abate, procedencia_curral, procedencia_calha, procedencia_final, procedencia_camara);
CREATE INDEX triva_pec.ix_registro_abate_data ON triva_pec.registro_abate (codigo_empresa, data_abate);

CREATE TABLE triva_pec.parametros (
    codigo_empresa                 NUMBER(4) CONSTRAINT pk_parametros PRIMARY KEY,
    utiliza_desclassificacao_banda NUMBER(1)
);

CREATE TABLE triva_pec.pesagem_desossa (
    id_pesagem_desossa NUMBER(12)   CONSTRAINT pk_pesagem_desossa PRIMARY KEY,
    id_ordem_producao  NUMBER(10),
    id_lote_entrada    NUMBER(12),
    peso               NUMBER(12,3),
    data_pesagem       DATE
);
CREATE INDEX triva_pec.ix_pesagem_desossa_ordem ON triva_pec.pesagem_desossa (id_ordem_producao);
CREATE INDEX triva_pec.ix_pesagem_desossa_lote ON triva_pec.pesagem_desossa (id_lote_entrada);

CREATE TABLE triva_pcp.tabela_pcp (
    id_tabela_pcp   NUMBER(10)  CONSTRAINT pk_tabela_pcp PRIMARY KEY,
    codigo_empresa  NUMBER(4),
    data_producao   DATE,
    descricao       VARCHAR2(60 CHAR)
);
CREATE INDEX triva_pcp.ix_tabela_pcp_data ON triva_pcp.tabela_pcp (codigo_empresa, data_producao);

CREATE TABLE triva_pcp.item_tabela_pcp (
    id_item_tabela_pcp NUMBER(12)  CONSTRAINT pk_item_tabela_pcp PRIMARY KEY,
    id_tabela_pcp      NUMBER(10),
    sequencial_produto NUMBER(10),
    data_abate         DATE,
    rastreabilidade    VARCHAR2(40 CHAR)
);
CREATE INDEX triva_pcp.ix_item_tabela_pcp_tabela ON triva_pcp.item_tabela_pcp (id_tabela_pcp);

CREATE TABLE triva_pcp.ordem_producao (
    id_ordem_producao NUMBER(10)  CONSTRAINT pk_ordem_producao PRIMARY KEY,
    id_tabela_pcp     NUMBER(10),
    codigo_empresa    NUMBER(4)
);
CREATE INDEX triva_pcp.ix_ordem_producao_tabela ON triva_pcp.ordem_producao (id_tabela_pcp);

-- Both the entry lots weighed at deboning (no product) and the printed boxes
-- (with product and, once shipped, the order item lot).
CREATE TABLE triva_pcp.lote_entrada (
    id_lote_entrada     NUMBER(12)   CONSTRAINT pk_lote_entrada PRIMARY KEY,
    codigo_empresa      NUMBER(4),
    id_tabela_pcp       NUMBER(10),
    id_item_tabela_pcp  NUMBER(12),
    sequencial_produto  NUMBER(10),
    peso                NUMBER(12,3),
    data_impressa       DATE,
    id_item_pedido_lote NUMBER(12)
);
CREATE INDEX triva_pcp.ix_lote_entrada_item_pedido ON triva_pcp.lote_entrada (id_item_pedido_lote);
CREATE INDEX triva_pcp.ix_lote_entrada_item_tabela ON triva_pcp.lote_entrada (id_item_tabela_pcp, sequencial_produto);
CREATE INDEX triva_pcp.ix_lote_entrada_tabela ON triva_pcp.lote_entrada (id_tabela_pcp);

CREATE TABLE triva_pcp.quarteio (
    id_quarteio       NUMBER(12) CONSTRAINT pk_quarteio PRIMARY KEY,
    id_lote_entrada   NUMBER(12),
    id_registro_abate NUMBER(12)
);
CREATE INDEX triva_pcp.ix_quarteio_lote ON triva_pcp.quarteio (id_lote_entrada);
CREATE INDEX triva_pcp.ix_quarteio_registro ON triva_pcp.quarteio (id_registro_abate);

CREATE TABLE triva_ven.ordem_venda (
    id_ordem_venda   NUMBER(10) CONSTRAINT pk_ordem_venda PRIMARY KEY,
    codigo_empresa   NUMBER(4),
    id_destino_abate NUMBER(10),
    data_emissao     DATE
);
CREATE INDEX triva_ven.ix_ordem_venda_destino ON triva_ven.ordem_venda (id_destino_abate);

CREATE TABLE triva_ven.invoice (
    id_invoice     NUMBER(10)   CONSTRAINT pk_invoice PRIMARY KEY,
    id_ordem_venda NUMBER(10),
    numero_invoice VARCHAR2(20 CHAR),
    data_emissao   DATE
);
CREATE INDEX triva_ven.ix_invoice_ordem_venda ON triva_ven.invoice (id_ordem_venda);

CREATE TABLE triva_ven.container (
    id_container      NUMBER(10)   CONSTRAINT pk_container PRIMARY KEY,
    id_invoice        NUMBER(10),
    sequencial_pedido NUMBER(10),
    numero_container  VARCHAR2(20 CHAR),
    lacre             VARCHAR2(20 CHAR)
);
CREATE INDEX triva_ven.ix_container_pedido ON triva_ven.container (sequencial_pedido);
CREATE INDEX triva_ven.ix_container_invoice ON triva_ven.container (id_invoice);

CREATE TABLE triva_ven.pedido (
    sequencial_pedido NUMBER(10)   CONSTRAINT pk_pedido PRIMARY KEY,
    codigo_empresa    NUMBER(4),
    data_faturamento  DATE,
    nome_cliente      VARCHAR2(60 CHAR)
);
CREATE INDEX triva_ven.ix_pedido_faturamento ON triva_ven.pedido (codigo_empresa, data_faturamento);

CREATE TABLE triva_ven.item_pedido (
    sequencial_item_pedido NUMBER(12) CONSTRAINT pk_item_pedido PRIMARY KEY,
    sequencial_pedido      NUMBER(10),
    sequencial_produto     NUMBER(10),
    quantidade             NUMBER(10)
);
CREATE INDEX triva_ven.ix_item_pedido_pedido ON triva_ven.item_pedido (sequencial_pedido);

CREATE TABLE triva_ven.item_pedido_lote (
    id_item_pedido_lote    NUMBER(12)   CONSTRAINT pk_item_pedido_lote PRIMARY KEY,
    sequencial_item_pedido NUMBER(12),
    sequencial_produto     NUMBER(10),
    peso                   NUMBER(12,3)
);
CREATE INDEX triva_ven.ix_item_pedido_lote_item ON triva_ven.item_pedido_lote (sequencial_item_pedido);

CREATE TABLE triva_ven.produto (
    sequencial_produto NUMBER(10)    CONSTRAINT pk_produto PRIMARY KEY,
    codigo_produto     NUMBER(10),
    descricao          VARCHAR2(100 CHAR),
    especie_volume     VARCHAR2(20 CHAR),
    unidade            VARCHAR2(3 CHAR)
);

-- The scratch key list: rows private to the session that wrote them, kept
-- across commits.
CREATE GLOBAL TEMPORARY TABLE TRIVA.CLAUSULA_IN (
    CHAVE  NUMBER(4),
    NUMERO NUMBER(15)
) ON COMMIT PRESERVE ROWS;
CREATE INDEX TRIVA.IX_CLAUSULA_IN ON TRIVA.CLAUSULA_IN (CHAVE, NUMERO);
