#include "platform/ui/focus_marks.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace platform::ui {

void keepFocusMarksVisible(QWidget* window) {
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    // Qt clears the attribute on every focus change that is not Tab or an
    // arrow; the change has been made by the time this signal comes, and the
    // control paints itself after it.
    QObject::connect(qApp, &QApplication::focusChanged, window, [window](QWidget*, QWidget* now) {
        if (now && now->window() == window) window->setAttribute(Qt::WA_KeyboardFocusChange);
    });
}

}  // namespace platform::ui
