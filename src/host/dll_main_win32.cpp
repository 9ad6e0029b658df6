// Windows tells a DLL whether it is unloaded or the process is ending: by
// then the GUI library's globals may be gone, and nothing of it is touched.
#include <windows.h>

#include "platform/files/host.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_DETACH && reserved != nullptr) platform::files::noteProcessExit();
    return TRUE;
}
