#include "platform/ui/open_lists.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QVariant>

namespace platform::ui {

namespace {

// Watches one list's rows while they are open.
class OpenListKeys : public QObject {
public:
    OpenListKeys(QComboBox* combo, QAbstractItemView* view) : QObject(view), combo_(combo), view_(view) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const bool shortcut = event->type() == QEvent::ShortcutOverride;
        const bool escape = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        if (!(shortcut || escape) || !view_->isVisible()) return false;
        if (shortcut) {
            // No shortcut of the window runs; the list's own handling
            // (Enter picks the row and closes the list) goes on.
            event->accept();
            return false;
        }
        combo_->hidePopup();
        return true;
    }

private:
    QComboBox* combo_;
    QAbstractItemView* view_;
};

void watch(QComboBox* combo) {
    static const char* const kWatched = "r213KeysStayInOpenList";
    if (combo->property(kWatched).toBool()) return;
    combo->setProperty(kWatched, true);
    // Asking for the view makes the list's own handling first; this one,
    // installed after it, sees each key before it.
    QAbstractItemView* view = combo->view();
    view->installEventFilter(new OpenListKeys(combo, view));
}

}  // namespace

void keepKeysInOpenLists(QWidget* window) {
    if (auto* combo = qobject_cast<QComboBox*>(window)) watch(combo);
    for (QComboBox* combo : window->findChildren<QComboBox*>()) watch(combo);
}

}  // namespace platform::ui
