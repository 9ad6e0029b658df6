#pragma once
// Focus marks that stay visible. Qt's styles draw the focus frame of a
// control only after the focus moved by Tab or the arrow keys; a screen that
// moves it with Enter, or that opens with the focus in a field, would show
// none, and a clerk would not see where typing goes.

class QWidget;

namespace platform::ui {

// From now on every control of `window` that takes the focus shows its mark.
void keepFocusMarksVisible(QWidget* window);

}  // namespace platform::ui
