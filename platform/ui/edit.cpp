#include "platform/ui/edit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/ui/guard.h"
#include "platform/ui/typed_keys.h"

namespace platform::ui {

namespace {
// The field that is taking the focus back; while set, focus moves are no one's entry or exit.
const Edit* fieldTakingFocusBack = nullptr;

bool isCharacterKey(QChar c) {
    const ushort code = c.unicode();
    return code >= 32 || code == kBackspaceChar || code == kEnterChar || code == kEscapeChar;
}
}  // namespace

Edit::Edit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this] { fire(OnChange); });
}

bool Edit::fire(const NotifyEvent& handler) {
    if (!handler) return true;
    return guarded(this, [&] { handler(this); });
}

void Edit::KeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (OnKeyDown && !guarded(this, [&] { OnKeyDown(this, key, shift); })) key = 0;
}

void Edit::KeyPress(QChar& key) {
    if (OnKeyPress && !guarded(this, [&] { OnKeyPress(this, key); })) key = QChar();
}

void Edit::DoEnter() { fire(OnEnter); }

void Edit::DoExit() { fire(OnExit); }

void Edit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    KeyDown(key, event->modifiers());
    if (key == 0) {
        event->accept();
        return;
    }
    const QString typed = typedCharacters(event);
    // Ctrl+C, Ctrl+V and the like are commands of the edit, not characters.
    if (typed.isEmpty() || !isCharacterKey(typed.front())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    for (QChar c : typed) {
        KeyPress(c);
        if (!c.isNull()) typeCharacter(c, event);
    }
}

void Edit::typeCharacter(QChar key, QKeyEvent* event) {
    switch (key.unicode()) {
        case kBackspaceChar:
            if (!isReadOnly()) backspace();
            event->accept();
            return;
        case kEnterChar:
        case kEscapeChar:
            // Dialogs answer these (default and cancel buttons).
            QLineEdit::keyPressEvent(event);
            return;
        default:
            if (!isReadOnly()) insert(QString(key));
            event->accept();
            return;
    }
}

void Edit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    if (fieldTakingFocusBack || entered_) return;
    entered_ = true;
    DoEnter();
}

void Edit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (fieldTakingFocusBack || !entered_) return;
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return;
    entered_ = false;
    // A field hidden with its window is not left by the user.
    if (!isVisible()) return;
    DoExit();
}

void Edit::refuseExit(const std::function<void()>& warn) {
    const Edit* previous = fieldTakingFocusBack;
    fieldTakingFocusBack = this;
    try {
        warn();
    } catch (...) {
        fieldTakingFocusBack = previous;
        throw;
    }
    entered_ = true;
    setFocus(Qt::OtherFocusReason);
    selectAll();
    fieldTakingFocusBack = previous;
}

}  // namespace platform::ui
