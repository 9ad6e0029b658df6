/*
 * Beeps through the hook kept in currentHook(), or through QApplication when that is empty;
 * setBeepHook swaps it and returns the old one.
 */
#include "platform/ui/beep.h"

#include <QApplication>

namespace platform::ui {

namespace {
BeepHook& currentHook() {
    static BeepHook hook;
    return hook;
}
}  // namespace

void beep() {
    if (const auto& hook = currentHook()) hook();
    else QApplication::beep();
}

BeepHook setBeepHook(BeepHook hook) {
    BeepHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

}  // namespace platform::ui
