#pragma once
// Keys pressed in an open drop-down list. Qt's list takes Enter by closing
// itself before the window's shortcuts are looked up, and lets Escape reach
// them, so a dialog's Enter (its OK) or a window's Escape (its cancel, the
// preview's exit) would act on the whole window. Here a key pressed while a
// list is open only picks from the list or closes it.

class QWidget;

namespace platform::ui {

// Every drop-down list `window` holds now (the window itself when it is
// one). Calling it again for the same window changes nothing.
void keepKeysInOpenLists(QWidget* window);

}  // namespace platform::ui
