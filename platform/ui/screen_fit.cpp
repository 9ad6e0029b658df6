#include "platform/ui/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform::ui {

namespace {

QScreen* screenOf(QWidget* window, QPoint at) {
    if (QScreen* screen = QGuiApplication::screenAt(at)) return screen;
    if (QScreen* screen = window->screen()) return screen;
    return QGuiApplication::primaryScreen();
}

QMargins frameOf(const QWidget* window) {
    if (!window->isVisible()) return {};
    const QRect frame = window->frameGeometry(), client = window->geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// The start of a stretch of `length` centred on `centre`, inside [low, low + room).
int placed(int centre, int length, int low, int room) {
    const int start = centre - length / 2;
    if (length >= room) return low;
    return std::clamp(start, low, low + room - length);
}

}  // namespace

void fitIntoScreen(QWidget* window, QPoint centre) {
    QScreen* screen = screenOf(window, centre);
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    if (window->width() > room.width() || window->height() > room.height())
        window->resize(window->size().boundedTo(room).expandedTo(window->minimumSize()));
    const QSize outer(window->width() + frame.left() + frame.right(), window->height() + frame.top() + frame.bottom());
    // A top-level window's position is that of its frame.
    window->move(placed(centre.x(), outer.width(), area.left(), area.width()),
                 placed(centre.y(), outer.height(), area.top(), area.height()));
}

void fitIntoScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) fitIntoScreen(window, screen->availableGeometry().center());
}

}  // namespace platform::ui
