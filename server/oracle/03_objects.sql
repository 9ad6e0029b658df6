-- Server objects the report module calls at session set-up and in its queries.

-- Which companies each database user may see. A row without a company lets
-- the user see every company.
CREATE TABLE triva.usuario_empresa (
    usuario        VARCHAR2(128) NOT NULL,
    codigo_empresa NUMBER(4)
);
CREATE INDEX triva.ix_usuario_empresa ON triva.usuario_empresa (usuario, codigo_empresa);

-- The session's current company, kept in a package variable: each session
-- has its own copy, and it stays until the session sets another.
CREATE OR REPLACE PACKAGE triva.pkg_triva AS
    PROCEDURE set_empresa(p_codigo_empresa IN NUMBER);
    FUNCTION get_empresa RETURN NUMBER;
END pkg_triva;
/

CREATE OR REPLACE PACKAGE BODY triva.pkg_triva AS
    g_codigo_empresa NUMBER;

    PROCEDURE set_empresa(p_codigo_empresa IN NUMBER) IS
    BEGIN
        g_codigo_empresa := p_codigo_empresa;
    END set_empresa;

    FUNCTION get_empresa RETURN NUMBER IS
    BEGIN
        RETURN g_codigo_empresa;
    END get_empresa;
END pkg_triva;
/

-- The report's texts rely on these: dates as DD/MM/RR, comma for decimals
-- and dot for groups.
CREATE OR REPLACE PROCEDURE triva.set_nls_parameters IS
BEGIN
    EXECUTE IMMEDIATE q'[ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR']';
    EXECUTE IMMEDIATE q'[ALTER SESSION SET NLS_NUMERIC_CHARACTERS = ',.']';
END set_nls_parameters;
/

-- 1 when the session's user may see the company, else 0.
CREATE OR REPLACE FUNCTION triva.permissao_empresa(p_codigo_empresa IN NUMBER) RETURN NUMBER IS
    v_count NUMBER;
BEGIN
    SELECT COUNT(*)
      INTO v_count
      FROM triva.usuario_empresa ue
     WHERE ue.usuario = SYS_CONTEXT('USERENV', 'SESSION_USER')
       AND (ue.codigo_empresa = p_codigo_empresa OR ue.codigo_empresa IS NULL)
       AND ROWNUM = 1;
    RETURN v_count;
END permissao_empresa;
/

@@formata_cod_rastreabilidade.sql
