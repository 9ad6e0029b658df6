-- The traceability code of a day's slaughter: inspection number, company and
-- slaughter date, as the production tables store it in
-- item_tabela_pcp.rastreabilidade.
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
        RETURN 'SIF ' || TO_CHAR(p_sif, 'FM0000') || '-' || TO_CHAR(p_codigo_empresa, 'FM00')
               || '-' || TO_CHAR(p_data_abate, 'YYYYMMDD');
    END formata_cod_rastreabilidade;
END pkg_parametros;
/
