#include "platform/ui/fonts.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace platform::ui {

QString mapFontFamily(const QString& family) {
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0) return QStringLiteral("Liberation Sans");
    return family;
}

QFont layoutFont(const QString& family, int height, bool bold) {
    // Pixels to points at 96 dpi, rounded half up like the layouts' designer.
    const int points = height < 0 ? (-height * 72 + 48) / 96 : height;
    QFont font(mapFontFamily(family));
    font.setPointSize(points > 0 ? points : 8);
    font.setBold(bold);
    return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
    widget->setForegroundRole(QPalette::WindowText);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace platform::ui
