#include "platform/ui/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPalette>
#include <QWidget>

namespace platform::ui {

namespace {

// A sans-serif family the system really has: a name it only substitutes
// ("MS Shell Dlg" under wine) may resolve to anything, a math font even.
QString sansFamily() {
    static const QString family = [] {
        const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (QFontInfo(general).family() == general.family()) return general.family();
        for (const char* candidate : {"Segoe UI", "Tahoma", "DejaVu Sans", "Liberation Sans"})
            if (QFontDatabase::hasFamily(QLatin1String(candidate))) return QString::fromLatin1(candidate);
        return general.family();
    }();
    return family;
}

}  // namespace

QString mapFontFamily(const QString& family) {
    if (family.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0) return sansFamily();
    // Arial where the system has it (Windows), else its metric twin.
    if (family.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0)
        return QFontDatabase::hasFamily(family) ? QStringLiteral("Arial") : QStringLiteral("Liberation Sans");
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
