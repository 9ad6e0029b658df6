#pragma once
// The module's start and end, and the objects that live from load to unload.

#include <QPointer>
#include <QWidget>
#include <string>

namespace search {
class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;
}  // namespace search
namespace report {
class TF_RControlePreEmbarqueV2;
}

namespace host {

// The search dialogs and the latest report screen, as the module knows them.
extern search::TF_PesquisaGlobal7* F_PesquisaGlobal7;
extern search::TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;
extern QPointer<report::TF_RControlePreEmbarqueV2> F_RControlePreEmbarqueV2;

// Starts the module: the application object (the host's when there is one),
// the mapping registry, Global_Library, the two search dialogs and the short
// date format. A failure is kept and raised by every export.
void startModule();
// Ends it: whatever is still alive, then the application object if it is ours.
void endModule();
// Raises the start-up error, if any.
void checkStarted();

// The hidden window that owns the module's screens; created on first use.
QWidget* ownerWindow();

// Frees the dialogs and the data module.
void releaseModuleObjects();
// LibExit: the module's objects, and where the system needs it (Windows), the
// screens and the module's own application object, which cannot go later
// under the loader's lock.
void exitModule();

// The module's short date format.
const std::string& shortDateFormat();

}  // namespace host
