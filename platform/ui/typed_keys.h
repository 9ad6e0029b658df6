#pragma once
// What a key press types, as the layouts' key-press events see it.

#include <QString>

class QKeyEvent;

namespace platform::ui {

constexpr ushort kBackspaceChar = 8, kEnterChar = 13, kEscapeChar = 27;

// The characters a key event types, as a plain edit would receive them:
// control characters for Backspace, Enter, Escape and Ctrl+letter, the text
// otherwise. Keys that type nothing (arrows, Delete, Home, Tab, ...) give none.
QString typedCharacters(const QKeyEvent* event);

}  // namespace platform::ui
