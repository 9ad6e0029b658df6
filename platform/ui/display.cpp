#include "platform/ui/display.h"

#include <QGuiApplication>

namespace platform::ui {

bool windowsAreSeen() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

QString noWindowSystemMessage() { return QStringLiteral("needs a display: neither DISPLAY nor WAYLAND_DISPLAY is set"); }

}  // namespace platform::ui
