#include "platform/ui/typed_keys.h"

#include <QKeyEvent>

namespace platform::ui {

QString typedCharacters(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Backspace: return QString(QChar(kBackspaceChar));
        case Qt::Key_Return:
        case Qt::Key_Enter: return QString(QChar(kEnterChar));
        case Qt::Key_Escape: return QString(QChar(kEscapeChar));
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return {};
        default: break;
    }
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) return {};
    if (mods & Qt::ControlModifier) {
        if (event->key() >= Qt::Key_A && event->key() <= Qt::Key_Z)
            return QString(QChar(static_cast<ushort>(event->key() - Qt::Key_A + 1)));
        return {};
    }
    const QString text = event->text();
    for (QChar c : text)
        if (c.unicode() == 127 || (c.unicode() < 32 && c.unicode() != kBackspaceChar)) return {};
    return text;
}

}  // namespace platform::ui
