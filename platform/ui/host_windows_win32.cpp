#include "platform/ui/host_windows.h"

#include <QWidget>

#include <windows.h>

namespace platform::ui {

namespace {

struct Search {
    HWND modal;
    std::vector<void*>* disabled;
};

BOOL CALLBACK disableOne(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (window != search->modal && IsWindowVisible(window) && IsWindowEnabled(window)) {
        EnableWindow(window, FALSE);
        search->disabled->push_back(window);
    }
    return TRUE;
}

}  // namespace

HostWindowsDisabled::HostWindowsDisabled(QWidget* modal) {
    Search search{modal ? reinterpret_cast<HWND>(modal->window()->winId()) : nullptr, &disabled_};
    EnumThreadWindows(GetCurrentThreadId(), disableOne, reinterpret_cast<LPARAM>(&search));
}

HostWindowsDisabled::~HostWindowsDisabled() {
    // In reverse, and only windows that still exist.
    for (auto it = disabled_.rbegin(); it != disabled_.rend(); ++it)
        if (IsWindow(static_cast<HWND>(*it))) EnableWindow(static_cast<HWND>(*it), TRUE);
}

}  // namespace platform::ui
