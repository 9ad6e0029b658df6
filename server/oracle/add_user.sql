-- Adds a user of the report module: log-in, the role (not a default role:
-- the module enables it with its password at session set-up) and the
-- companies the user may see. Run as a DBA after install.sql:
--   sqlplus <dba>@<service> @add_user.sql
WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
SET VERIFY OFF
SET DEFINE ON
ACCEPT user_name     CHAR PROMPT 'User name: '
ACCEPT user_password CHAR PROMPT 'Password of the user: ' HIDE
ACCEPT user_company  CHAR PROMPT 'Company code the user may see (empty: every company): '

CREATE USER "&&user_name" IDENTIFIED BY "&&user_password";
GRANT CREATE SESSION TO "&&user_name";
GRANT triva_user TO "&&user_name";
ALTER USER "&&user_name" DEFAULT ROLE ALL EXCEPT triva_user;
INSERT INTO triva.usuario_empresa (usuario, codigo_empresa) VALUES ('&&user_name', TO_NUMBER('&&user_company'));
COMMIT;

UNDEFINE user_password
UNDEFINE user_name
UNDEFINE user_company
