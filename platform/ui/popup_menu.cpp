#include "platform/ui/popup_menu.h"

#include "platform/ui/guard.h"

namespace platform::ui {

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                     std::function<void()> handler) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // The menu's own window has no focus; the attached window decides.
    action->setShortcutContext(Qt::WindowShortcut);
    QWidget* errorParent = menu->parentWidget();
    connectGuarded(action, &QAction::triggered, errorParent ? errorParent : menu, std::move(handler));
    menu->addAction(action);
    return action;
}

QAction* addMenuSeparator(QMenu* menu, const QString& name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(name);
    return separator;
}

void attachMenu(QWidget* widget, QMenu* menu) {
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint& pos) { menu->popup(widget->mapToGlobal(pos)); });
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) widget->addAction(action);
}

}  // namespace platform::ui
