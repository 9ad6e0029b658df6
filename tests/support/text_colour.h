#pragma once
// The colour a widget's text really comes out in: its palette's colour for
// the role it paints its text with, and whether its picture shows navy.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace testsupport {

inline QColor effectiveTextColour(const QWidget& widget) { return widget.palette().color(widget.foregroundRole()); }

// True when some pixel of the widget's picture is clearly blue. Navy strokes
// smoothed into a grey background stay blue; black ones turn grey.
inline bool drawsNavy(QWidget& widget) {
    const QImage picture = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c.blue() - std::max(c.red(), c.green()) >= 48) return true;
        }
    return false;
}

}  // namespace testsupport
