#include "platform/ui/display.h"

#include <QtGlobal>

namespace platform::ui {

bool windowSystemAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name)) return true;
    return false;
}

}  // namespace platform::ui
