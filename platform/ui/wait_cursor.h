#pragma once
// The hourglass while a long step runs; the default cursor comes back when
// the guard goes out of scope, also when the step throws.

#include <QApplication>
#include <QCursor>

namespace platform::ui {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform::ui
