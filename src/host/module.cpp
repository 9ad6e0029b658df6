#include "module.h"

#include <QApplication>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/files/host.h"
#include "platform/ui/translations.h"
#include "src/host/database_driver.h"
#include "src/mapping/mapping_registry.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/search/pesquisa_global.h"
#include "src/session/global_library.h"

namespace host {

search::TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;
search::TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;
QPointer<report::TF_RControlePreEmbarqueV2> F_RControlePreEmbarqueV2;

namespace {

struct ModuleState {
    std::unique_ptr<QApplication> ownApplication;
    std::unique_ptr<platform::ui::Translations> translations;
    std::unique_ptr<QWidget> owner;
    std::unique_ptr<QObject> quitWatcher = std::make_unique<QObject>();  // ends the quit connection with the module
    std::string startError;
    std::string shortDateFormat;
};
ModuleState* state = nullptr;
bool ended = false;
// LibExit came, even before anything started the module (Windows starts it
// on the first call): the exports fail from then on, as they do on Linux.
bool exitCalled = false;

void closeScreens();

// QApplication keeps references to these for its whole life.
int appArgc = 1;
char appName[] = "r213";
char* appArgv[] = {appName, nullptr};

}  // namespace

void startModule() {
    state = new ModuleState;
    try {
        mapping::buildMappingRegistry();
        // The module shares the host's application object; a host without one gets ours.
        // Qt's plugins (the platform, the styles) are beside the module when
        // the host is not a Qt program.
        if (!QApplication::instance()) {
            QCoreApplication::addLibraryPath(QString::fromStdString(
                platform::files::folderOfPath(platform::files::moduleFileOf(reinterpret_cast<const void*>(&startModule)))));
            // Our windows live on the host's message loop, under its floating-point state.
            platform::files::guardWindowProcedures();
            state->ownApplication = std::make_unique<QApplication>(appArgc, appArgv);
        }
        else if (!qobject_cast<QApplication*>(QApplication::instance()))
            throw std::runtime_error("O programa hospedeiro não tem interface gráfica; as telas do módulo precisam dela");
        else QObject::connect(qApp, &QCoreApplication::aboutToQuit, state->quitWatcher.get(), [] { closeScreens(); });
        // The platform's dialogs (printing, calendar) in the user's language.
        state->translations = std::make_unique<platform::ui::Translations>();
        installDatabaseDriver(session::loadModuleSettings().driver);
        session::Global_Library = new session::TGlobal_Library();
        F_PesquisaGlobal7 = new search::TF_PesquisaGlobal7(nullptr);
        F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report(nullptr);
        state->shortDateFormat = "dd/mm/yyyy";
    } catch (const std::exception& e) {
        state->startError = std::string("O módulo R213 não pôde iniciar: ") + e.what();
    }
}

void checkStarted() {
    platform::files::watchForProcessExit();
    if (!state && !ended && !exitCalled && platform::files::moduleStartsOnFirstCall()) startModule();
    if (!state && exitCalled) throw std::runtime_error("O módulo R213 foi encerrado (LibExit)");
    if (!state) throw std::runtime_error("O módulo R213 foi descarregado");
    if (!state->startError.empty()) throw std::runtime_error(state->startError);
    if (!session::Global_Library) throw std::runtime_error("O módulo R213 foi encerrado (LibExit)");
}

QWidget* ownerWindow() {
    if (!state->owner) {
        state->owner = std::make_unique<QWidget>();
        state->owner->setObjectName(QStringLiteral("R213ApplicationWindow"));
        state->owner->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return state->owner.get();
}

const std::string& shortDateFormat() { return state->shortDateFormat; }

namespace {

void deleteSearchDialogs() {
    auto* dialog = F_PesquisaGlobal7;
    F_PesquisaGlobal7 = nullptr;
    delete dialog;
    auto* reportDialog = F_PesquisaGlobal7Report;
    F_PesquisaGlobal7Report = nullptr;
    delete reportDialog;
}

// Modeless screens go while Qt still runs: when the host's event loop ends,
// and at the latest when the module ends with the application object alive.
void closeScreens() {
    if (state) state->owner.reset();  // the screens go with their owner window
}

// At process exit Qt's own globals may already be gone when this library's
// static objects end, and a widget then cannot be destroyed; on an unload
// they are all alive.
bool processExiting() { return platform::files::processExiting(); }

// Once the host's application object is gone, so are the windows of every
// widget and the state a widget's destructor would touch: the screens are
// left to the process's end, still referenced (so not reported as leaks);
// so is the module's own application object when the process is ending.
void abandonScreens() {
    static auto* abandoned = new std::vector<void*>;
    if (state && state->owner) abandoned->push_back(state->owner.release());
    abandoned->push_back(std::exchange(F_PesquisaGlobal7, nullptr));
    abandoned->push_back(std::exchange(F_PesquisaGlobal7Report, nullptr));
    if (state && processExiting()) abandoned->push_back(state->ownApplication.release());
}

bool qtStillRuns() { return state && !processExiting() && (state->ownApplication || QCoreApplication::instance()); }

}  // namespace

void releaseModuleObjects() {
    if (qtStillRuns()) deleteSearchDialogs();
    else abandonScreens();
    auto* library = session::Global_Library;
    session::Global_Library = nullptr;
    delete library;
}

void exitModule() {
    exitCalled = true;
    releaseModuleObjects();
    if (!platform::files::moduleStartsOnFirstCall() || !state) return;
    if (qtStillRuns()) closeScreens();
    else abandonScreens();
    if (qtStillRuns()) state->translations.reset();
    else (void)state->translations.release();
    state->ownApplication.reset();
    platform::files::stopGuardingWindowProcedures();
}

void endModule() {
    ended = true;
    if (!state) return;
    if (qtStillRuns()) closeScreens();
    else abandonScreens();
    releaseModuleObjects();
    mapping::freeMappingRegistry();
    // Translators are Qt objects: once Qt is going away they are left alone.
    if (qtStillRuns()) state->translations.reset();
    else (void)state->translations.release();
    state->ownApplication.reset();
    delete state;
    state = nullptr;
}

namespace {
// Load and unload of the shared library (where the system allows it then).
struct Lifetime {
    Lifetime() {
        if (!platform::files::moduleStartsOnFirstCall()) startModule();
    }
    ~Lifetime() { endModule(); }
} lifetime;
}  // namespace

}  // namespace host
