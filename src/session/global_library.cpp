/*
 * Owns two Oracle connections and prepares the database session on them. When DBXConnection has
 * connected, its handler runs runSessionSetup, which enables the role, sets the NLS parameters and
 * selects the company. SQLconectionThreads gets its parameters just before it connects, either
 * copied from DBXConnection or, with FePDVOFFLine set, built with the user and password from the
 * module settings. The free query functions at the end go through the Global_Library pointer and
 * use DBXConnection.
 */
#include "global_library.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "platform/config/regional_settings.h"
#include "platform/data/number_text.h"
#include "platform/data/query.h"
#include "src/session/event_log.h"

namespace session {

using platform::data::Connection;
using platform::data::Query;

// Must point to a live object before EmpresaAtual or DataHoraServidor is called, as both
// dereference it without a test.
TGlobal_Library* Global_Library = nullptr;

namespace {

const char* const kSetNls = "BEGIN TRIVA.SET_NLS_PARAMETERS; END;";
const char* const kSetEmpresa = "BEGIN TRIVA.PKG_TRIVA.SET_EMPRESA(:empresa); END;";

// The role and its password are written into the set-role command: the name
// must be a plain identifier, and the password travels quoted (it may start
// with a digit), so it cannot hold a quote or a blank.
void checkRoleName(const std::string& text) {
    // The cast matters: isalpha is undefined for a negative char, which a byte above 0x7F can be.
    bool ok = !text.empty() && std::isalpha(static_cast<unsigned char>(text[0]));
    for (unsigned char c : text) ok = ok && (std::isalnum(c) || c == '_' || c == '$' || c == '#');
    if (!ok) throw std::runtime_error("A configuração do nome do papel do banco (role) falta ou não é um identificador simples");
}
void checkRolePassword(const std::string& text) {
    bool ok = !text.empty();
    // Bytes above 0x7F pass, so accented letters are accepted.
    for (unsigned char c : text) ok = ok && c > ' ' && c != '"' && c != 0x7f;
    if (!ok)
        throw std::runtime_error(
            "A configuração da senha do papel do banco (role_password) falta ou contém aspas, espaço ou caractere de controle");
}

}  // namespace

// Rewrites the text into a form with a dot and a lower-case e, then parses that. With a comma as
// separator, " 1,5e3 " becomes "1.5e3" and gives 1500, while "1.5" gives the fallback because the
// dot is not the separator.
double strToFloatDef(const std::string& text, double fallback, char decimalSeparator) {
    std::string s;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    bool digits = false, separator = false, exponent = false;
    for (size_t k = i; k < end; ++k) {
        const char c = text[k];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            s += c;
        } else if ((c == '+' || c == '-') && (k == i || std::tolower(static_cast<unsigned char>(text[k - 1])) == 'e')) {
            // A sign is accepted only at the start or right after the exponent letter; testing k
            // == i first keeps text[k - 1] from being read at index 0.
            s += c;
        } else if (c == decimalSeparator && !separator && !exponent) {
            // A second separator, or one inside the exponent, ends in the fallback, as in "1,2,3".
            separator = true;
            s += '.';
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            s += 'e';
        } else {
            return fallback;
        }
    }
    // Catches texts made only of accepted signs or a separator, such as "-" or ",".
    if (!digits) return fallback;
    size_t used = 0;
    const std::optional<double> value = platform::data::readNumber(s, &used);
    // A value read from only the beginning of s does not count; the whole text must be a number.
    return value && used == s.size() ? *value : fallback;
}

TGlobal_Library::TGlobal_Library(ModuleSettingsSource settings) : settings_(settings) {
    DBXConnection.setName("OracleConnection");
    DBXConnection.setDriverId("Ora");
    // The handlers capture this, so the object must stay at its address for as long as a
    // connection can raise events.
    DBXConnection.setAfterConnect([this](Connection& c) { DBXConnectionAfterConnect(c); });
    // The module only reads the plant's tables (its key list is per session).
    DBXConnection.params().setValue("ReadOnly", "True");

    SQLconectionThreads.setName("OracleConnection");
    SQLconectionThreads.setDriverId("Ora");
    // Starting values only: without FePDVOFFLine the whole set is replaced at connect time,
    // otherwise those not overwritten there remain in force.
    auto& stored = SQLconectionThreads.params();
    stored.setValue("DriverName", "Oracle");
    stored.setValue("Database", "");
    stored.setValue("User_Name", "");
    stored.setValue("Password", "");
    stored.setValue("RowsetSize", "20");
    stored.setValue("BlobSize", "-1");
    stored.setValue("ErrorResourceFile", "");
    stored.setValue("Oracle TransIsolation", "ReadCommited");
    stored.setValue("OS Authentication", "False");
    stored.setValue("Multiple Transaction", "False");
    stored.setValue("Trim Char", "False");
    SQLconectionThreads.setBeforeConnect([this](Connection& c) { SQLconectionThreadsBeforeConnect(c); });
    FormCreate(this);
}

TGlobal_Library::~TGlobal_Library() {
    // Closing here happens while the settings and both connections, which the handlers use, still
    // exist.
    SQLconectionThreads.close();
    DBXConnection.close();
}

void TGlobal_Library::FormCreate(void*) {
    SQLconectionThreads.close();
    DBXConnection.close();
}

// The role is enabled first, so the two TRIVA calls run with it. With FePDVOFFLine set none of the
// three steps happens.
void TGlobal_Library::runSessionSetup(Connection& connection) {
    if (FePDVOFFLine) return;
    {
        const ModuleSettings settings = settings_();
        // Neither value is bound as a parameter, so both are checked before the command is put
        // together; a bad setting throws before anything is sent.
        checkRoleName(settings.roleName);
        checkRolePassword(settings.rolePassword.text());
        // Straight to the connection, not through a query's lines: no copy of the password outlives the command.
        platform::config::SecretText command;
        // The fixed text takes 26 characters, well within the 64, so the appends never reallocate
        // and leave no partial copy of the password in freed memory.
        command.text().reserve(64 + settings.roleName.size() + settings.rolePassword.text().size());
        command.text().append("SET ROLE ").append(settings.roleName).append(" IDENTIFIED BY \"");
        command.text().append(settings.rolePassword.text()).append("\"");
        connection.execute(command.text(), {});
    }
    Query q(&connection);
    q.setSql(kSetNls);
    q.execSQL();
    q.setSql(kSetEmpresa);
    // The company is read like any number the user writes: with the regional decimal separator.
    const char separator = platform::config::RegionalSettings::current().decimalSeparator.toLatin1();
    // A missing or unreadable company is sent as 0.
    q.paramByName("empresa").setAsFloat(strToFloatDef(connection.params().value("DEFAULT COMPANY"), 0, separator));
    q.execSQL();
}

void TGlobal_Library::DBXConnectionAfterConnect(Connection& sender) { runSessionSetup(sender); }

void TGlobal_Library::SQLconectionThreadsBeforeConnect(Connection& sender) {
    auto& params = sender.params();
    if (!FePDVOFFLine) {
        // Replaces the entire set, including the login and DEFAULT COMPANY.
        params = DBXConnection.params();
    } else {
        params.setValue("DriverName", "Oracle (Core Lab)");
        params.setValue("ConnectionName", "Oracle (Core Lab)");
        params.setValue("LibraryName", "dbexpoda.dll");
        params.setValue("GetDriverFunc", "getSQLDriverORA");
        // Database and company still come from DBXConnection; only the user and password come from
        // the settings.
        params.setValue("DATABASE", DBXConnection.params().value("Database"));
        const ModuleSettings settings = settings_();
        params.setValue("USER_NAME", settings.pdvUser);
        params.setValue("PASSWORD", settings.pdvPassword.text());
        params.setValue("DEFAULT COMPANY", DBXConnection.params().value("DEFAULT COMPANY"));
    }
    // Set after both branches, because the assignment above would discard an earlier value.
    params.setValue("EnableBCD", "False");
}

void TGlobal_Library::SQLconectionThreadsAfterConnect(Connection& sender) { runSessionSetup(sender); }

// Acts on the DBXConnection session alone; a session open on SQLconectionThreads is not touched.
void TGlobal_Library::SetEmpresa(double codigo_empresa) { executeSetEmpresa(DBXConnection, codigo_empresa); }

void TGlobal_Library::SaveLog(const std::string& msg, const std::string& Nome) { saveLog(msg, Nome); }

void executeSetEmpresa(Connection& connection, double codigo_empresa) {
    Query q(&connection);
    q.setSql(kSetEmpresa);
    q.paramByName("empresa").setAsFloat(codigo_empresa);
    q.execSQL();
}

// Asks the server on every call instead of keeping a copy here, so a change made in the session's
// package is seen.
platform::data::Variant EmpresaAtual() {
    Query q(&Global_Library->DBXConnection);
    q.setSql("select TRIVA.PKG_TRIVA.Get_Empresa EMPRESA from dual");
    q.open();
    return platform::data::Variant(q.fieldByName("EMPRESA").asInteger());
}

platform::data::DateTime DataHoraServidor() {
    Query q(&Global_Library->DBXConnection);
    // The quotes keep the mixed-case alias; Oracle would otherwise fold it to DATA.
    q.setSql("SELECT SYSDATE \"Data\" FROM DUAL");
    q.open();
    // Taken out before close, since the field belongs to the open query.
    const platform::data::DateTime value = q.fieldByName("Data").asDateTime();
    q.close();
    return value;
}

}  // namespace session
