#pragma once
// While one of the module's screens is modal, the host's own windows are
// disabled as the system's modal dialogs disable them: Qt's modality blocks
// only Qt's windows, and a Windows host's are not Qt's. On Linux the host is
// a Qt program, so there is nothing more to do.

#include <vector>

class QWidget;

namespace platform::ui {

class HostWindowsDisabled {
public:
    // The modal window itself, and windows opened after it, stay enabled.
    explicit HostWindowsDisabled(QWidget* modal);
    ~HostWindowsDisabled();
    HostWindowsDisabled(const HostWindowsDisabled&) = delete;
    HostWindowsDisabled& operator=(const HostWindowsDisabled&) = delete;

private:
    std::vector<void*> disabled_;
};

}  // namespace platform::ui
