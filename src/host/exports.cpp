// The four exports. Errors leave them for the host, as the host expects (on
// Windows as a structured exception, see r213.h); only the clock warning is
// shown by the module itself.

#include "src/host/r213.h"

#include <exception>

#include "platform/files/host.h"
#include "src/host/connection_text.h"
#include "src/host/module.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/session/global_library.h"

namespace {

// Every export runs its work here: with the floating-point state the module
// expects, and with an error handed to the host the way its system allows.
template <class Work>
void fromHost(Work work) {
    std::exception_ptr error;
    {
        const platform::files::HostFloatingPoint floatingPoint;
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) platform::files::raiseToHost(error);
}

}  // namespace

// A host may call with the stack aligned to 4 bytes only; the module's SSE
// code wants 16.
#if defined(__i386__)
#define R213_ENTRY __attribute__((force_align_arg_pointer))
#else
#define R213_ENTRY
#endif

static_assert(R213_ERROR_CODE == platform::files::kHostErrorCode, "one code for the host's structured exception");

extern "C" {

R213_EXPORT R213_ENTRY void R213_CALL DBSyncXE(int32_t, int32_t, const char* connectionText) {
    fromHost([connectionText] {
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
    });
}

R213_EXPORT R213_ENTRY void R213_CALL SetEmpresa(double codigoEmpresa) {
    fromHost([codigoEmpresa] {
        host::checkStarted();
        session::executeSetEmpresa(session::Global_Library->DBXConnection, codigoEmpresa);
    });
}

R213_EXPORT R213_ENTRY void R213_CALL Ex_F_RControlePreEmbarqueV2(int32_t, uint8_t modal) {
    fromHost([modal] {
        host::checkStarted();
        auto* screen = new report::TF_RControlePreEmbarqueV2(host::ownerWindow());
        host::F_RControlePreEmbarqueV2 = screen;
        // A failure before the showing leaves the screen with its owner, unshown.
        screen->Mostra(modal != 0);
        if (modal != 0) delete screen;
    });
}

R213_EXPORT R213_ENTRY void R213_CALL LibExit(void) {
    fromHost([] { host::exitModule(); });
}

}  // extern "C"
