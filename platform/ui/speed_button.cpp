#include "platform/ui/speed_button.h"

#include "platform/ui/fonts.h"

namespace platform::ui {

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent) {
    setAutoRaise(true);                               // flat until hovered
    setFocusPolicy(Qt::NoFocus);                      // a speed button never takes the focus from the fields
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);  // glyph above the caption
}

SpeedButton::SpeedButton(const QString& caption, const QString& hint, QWidget* parent) : SpeedButton(parent) {
    setCaption(caption);
    setHint(hint);
}

void SpeedButton::setGlyph(const QIcon& normal, const QIcon& disabled) {
    QIcon icon = normal;
    if (!disabled.isNull())
        for (const QSize& size : disabled.availableSizes()) icon.addPixmap(disabled.pixmap(size), QIcon::Disabled);
    setIcon(icon);
    if (!normal.availableSizes().isEmpty()) setIconSize(normal.availableSizes().front());
}

void SpeedButton::setGlyph(const QPixmap& normal, const QPixmap& disabled) {
    QIcon icon(normal);
    if (!disabled.isNull()) icon.addPixmap(disabled, QIcon::Disabled);
    setIcon(icon);
    if (!normal.isNull()) setIconSize(normal.size());
}

void SpeedButton::setNavyCaption(bool on) {
    navyCaption_ = on;
    QFont f = on ? layoutFont(QStringLiteral("MS Sans Serif"), -11, true) : QFont();
    setFont(f);
    QPalette p = palette();
    if (on) {
        p.setColor(QPalette::Active, QPalette::ButtonText, QColor(0, 0, 128));
        p.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0, 0, 128));
    } else {
        p = QPalette();
    }
    setPalette(p);
}

}  // namespace platform::ui
