#include "platform/ui/host_windows.h"

namespace platform::ui {

HostWindowsDisabled::HostWindowsDisabled(QWidget*) {}
HostWindowsDisabled::~HostWindowsDisabled() = default;

}  // namespace platform::ui
