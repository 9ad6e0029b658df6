#pragma once
// Popup menus with shortcuts. A menu's shortcuts act only where it is
// attached: `attachMenu` makes them work anywhere in a window.

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include <functional>

namespace platform::ui {

// Adds an item named `name` (the layouts' "Visualiza1") whose handler runs
// through the guard, with the menu's parent widget as the error boxes' parent.
QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> handler);
QAction* addMenuSeparator(QMenu* menu, const QString& name);

// Shows `menu` as the context menu of `widget` and makes its shortcuts work
// while the focus is anywhere in the widget's window.
void attachMenu(QWidget* widget, QMenu* menu);

}  // namespace platform::ui
