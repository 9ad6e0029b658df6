#pragma once
// Whether windows can be shown, and whether anyone sees them.

#include <QString>

namespace platform::ui {

// Known before any application object exists: without a window system Qt
// ends the process while making one (exit 134). Any platform named in
// QT_QPA_PLATFORM counts (offscreen included).
bool windowSystemAvailable();

// With an application object: its windows reach a screen someone looks at
// (not the offscreen or minimal platform of headless runs and tests).
bool windowsAreSeen();

// What a program says when it needs a window system and there is none.
QString noWindowSystemMessage();

}  // namespace platform::ui
