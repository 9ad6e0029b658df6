// The four exports. Errors leave them as exceptions for the host, as the
// host expects; only the clock warning is shown by the module itself.

#include "src/host/r213.h"

#include "src/host/connection_text.h"
#include "src/host/module.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/session/global_library.h"

extern "C" {

R213_EXPORT void R213_CALL DBSyncXE(int32_t, int32_t, const char* connectionText) {
    host::checkStarted();
    host::ownerWindow();
    const auto text = host::ConnectionText::parse(connectionText ? connectionText : "");
    auto& connection = session::Global_Library->DBXConnection;
    auto& params = connection.params();
    params.setValue("Database", text.value("SERVER NAME"));
    params.setValue("User_Name", text.value("USER NAME"));
    params.setValue("Password", text.value("PASSWORD"));
    const std::string company = text.value("DEFAULT COMPANY");
    if (company.empty()) params.remove("DEFAULT COMPANY");
    else params.setValue("DEFAULT COMPANY", company);
    connection.open();
}

R213_EXPORT void R213_CALL SetEmpresa(double codigoEmpresa) {
    host::checkStarted();
    session::executeSetEmpresa(session::Global_Library->DBXConnection, codigoEmpresa);
}

R213_EXPORT void R213_CALL Ex_F_RControlePreEmbarqueV2(int32_t, uint8_t modal) {
    host::checkStarted();
    auto* screen = new report::TF_RControlePreEmbarqueV2(host::ownerWindow());
    host::F_RControlePreEmbarqueV2 = screen;
    // A failure before the showing leaves the screen with its owner, unshown.
    screen->Mostra(modal != 0);
    if (modal != 0) delete screen;
}

R213_EXPORT void R213_CALL LibExit(void) { host::releaseModuleObjects(); }

}  // extern "C"
