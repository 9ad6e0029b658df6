#pragma once
// The module's one data module: the main connection every statement of the
// module runs on, the second connection it prepares for the suite's other
// programs, the session set-up run on every open, and the event log.

#include <string>
#include <utility>

#include "platform/data/connection.h"
#include "platform/data/variant.h"
#include "src/session/module_settings.h"

namespace session {

class TGlobal_Library {
public:
    explicit TGlobal_Library(ModuleSettingsSource settings = loadModuleSettings);
    TGlobal_Library(const TGlobal_Library&) = delete;
    TGlobal_Library& operator=(const TGlobal_Library&) = delete;
    ~TGlobal_Library();  // closes both connections

    platform::data::Connection DBXConnection;
    platform::data::Connection SQLconectionThreads;

    // Offline point-of-sale mode; nothing in this module sets it.
    bool ePDVOFFLine() const { return FePDVOFFLine; }
    void setePDVOFFLine(bool value) { FePDVOFFLine = value; }

    void FormCreate(void* sender);
    void DBXConnectionAfterConnect(platform::data::Connection& sender);
    void SQLconectionThreadsBeforeConnect(platform::data::Connection& sender);
    void SQLconectionThreadsAfterConnect(platform::data::Connection& sender);
    void SetEmpresa(double codigo_empresa);
    void SaveLog(const std::string& msg, const std::string& Nome);

private:
    // Role, language settings and company; nothing in offline point-of-sale mode.
    void runSessionSetup(platform::data::Connection& connection);

    ModuleSettingsSource settings_;
    bool FePDVOFFLine = false;
};

// The module-wide instance, created when the module loads.
extern TGlobal_Library* Global_Library;

// A data module that is the module-wide instance for as long as it lives:
// for programs and tests that run the module's screens and statements
// without the module's entry.
class ScopedGlobalLibrary : public TGlobal_Library {
public:
    explicit ScopedGlobalLibrary(ModuleSettingsSource settings = loadModuleSettings)
        : TGlobal_Library(std::move(settings)), previous_(Global_Library) {
        Global_Library = this;
    }
    ~ScopedGlobalLibrary() { Global_Library = previous_; }

private:
    TGlobal_Library* previous_;
};

// The session's current company, as a variant holding a 32-bit integer (null reads as 0).
platform::data::Variant EmpresaAtual();
// The server's date and time, to the second.
platform::data::DateTime DataHoraServidor();

// The company block, shared by the set-up and the company entry point.
void executeSetEmpresa(platform::data::Connection& connection, double codigo_empresa);

// Reads a number the way the module reads user text: optional sign, digits,
// the locale's decimal separator; anything else gives the default.
double strToFloatDef(const std::string& text, double fallback, char decimalSeparator = ',');

}  // namespace session
