-- The offline point-of-sale account. Its connection runs no session set-up,
-- so the role is one of its default roles. The password comes in as a
-- substitution variable.
CREATE USER "TRIVA$PDV" IDENTIFIED BY "&&pdv_password";
GRANT CREATE SESSION TO "TRIVA$PDV";
GRANT triva_user TO "TRIVA$PDV";
ALTER USER "TRIVA$PDV" DEFAULT ROLE ALL;
INSERT INTO triva.usuario_empresa (usuario, codigo_empresa) VALUES ('TRIVA$PDV', NULL);
COMMIT;
