-- Creates the plant schemas, tables, server objects, the application role and
-- the point-of-sale user on an Oracle server (18c or later).
-- Run as a DBA from this folder:
--   sqlplus <dba>@<service> @install.sql
-- The two passwords are asked for and never echoed.
WHENEVER SQLERROR EXIT SQL.SQLCODE ROLLBACK
WHENEVER OSERROR EXIT FAILURE
SET VERIFY OFF
SET DEFINE ON
SET ECHO OFF
SET FEEDBACK ON
SET SQLBLANKLINES ON

ACCEPT role_password CHAR PROMPT 'Password of the role TRIVA_USER: ' HIDE
ACCEPT pdv_password  CHAR PROMPT 'Password of the point-of-sale user TRIVA$PDV: ' HIDE

PROMPT Schemas
@@01_schemas.sql
PROMPT Tables and indexes
@@02_tables.sql
PROMPT Packages, procedures and functions
@@03_objects.sql
PROMPT Role TRIVA_USER and grants
@@04_role.sql
PROMPT Point-of-sale user
@@05_pdv_user.sql

UNDEFINE role_password
UNDEFINE pdv_password
PROMPT Installed. Add report users with add_user.sql.
EXIT SUCCESS
