#pragma once
// The system beep, through a hook so that tests can count refusals instead of
// making noise.

#include <functional>

namespace platform::ui {

using BeepHook = std::function<void()>;

void beep();
// Installs `hook` (an empty one restores the system beep) and returns the previous hook.
BeepHook setBeepHook(BeepHook hook);

}  // namespace platform::ui
