#pragma once
// Windows kept on the screen: the available area of a window's screen (the
// desktop's panels and task bars left out) holds its whole frame, title bar
// included, on a small screen or a large scale factor too.

#include <QPoint>

class QWidget;

namespace platform::ui {

// Shrinks `window` to the available area where it is larger (as far as its
// minimum size lets it: contents that need more must scroll) and moves it
// so that its frame lies inside the area, centred on `centre` as far as the
// area allows. The frame is counted once the window has one (shown).
void fitIntoScreen(QWidget* window, QPoint centre);
// The same, centred on the available area of the window's screen.
void fitIntoScreen(QWidget* window);

}  // namespace platform::ui
