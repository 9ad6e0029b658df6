-- The traceability code of a day's slaughter, as the production tables store
-- it in item_tabela_pcp.rastreabilidade: inspection number (at least 4
-- digits), company (at least 2 digits), day of the year (3 digits), two-digit
-- year; e.g. '1234-05-065-24' for SIF 1234, company 5, 5 March 2024. The
-- masks hold every digit the columns allow (sif NUMBER(6), codigo_empresa
-- NUMBER(4)); the embedded server prints with the same masks.
CREATE OR REPLACE PACKAGE triva_pcp.pkg_parametros AS
    FUNCTION formata_cod_rastreabilidade(p_codigo_empresa IN NUMBER,
                                         p_sif            IN NUMBER,
                                         p_data_abate     IN DATE) RETURN VARCHAR2;
END pkg_parametros;
/

CREATE OR REPLACE PACKAGE BODY triva_pcp.pkg_parametros AS
    FUNCTION formata_cod_rastreabilidade(p_codigo_empresa IN NUMBER,
                                         p_sif            IN NUMBER,
                                         p_data_abate     IN DATE) RETURN VARCHAR2 IS
    BEGIN
        IF p_codigo_empresa IS NULL OR p_sif IS NULL OR p_data_abate IS NULL THEN
            RETURN NULL;
        END IF;
        RETURN TO_CHAR(p_sif, 'FM990000') || '-' || TO_CHAR(p_codigo_empresa, 'FM9900')
               || '-' || TO_CHAR(p_data_abate, 'DDD') || '-' || TO_CHAR(p_data_abate, 'YY');
    END formata_cod_rastreabilidade;
END pkg_parametros;
/
