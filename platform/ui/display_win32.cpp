#include "platform/ui/display.h"

namespace platform::ui {

// A Windows desktop always has its window system.
bool windowSystemAvailable() { return true; }

}  // namespace platform::ui
