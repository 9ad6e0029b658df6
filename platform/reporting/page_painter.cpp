#include "platform/reporting/page_painter.h"

#include "platform/reporting/text_measure.h"
#include "platform/reporting/units.h"

#include <QPaintDevice>
#include <QPainter>

#include <vector>

namespace platform::reporting {

void paintPage(QPainter& painter, const Page& page, double scale, QPointF origin) {
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    // Point size that gives the wanted em height in device units on this device.
    const double pointFactor = kMmPerPoint * scale * 72.0 / dpi;
    std::vector<QFont> fonts;
    if (page.fonts) {
        fonts.reserve(page.fonts->fonts.size());
        for (const auto& f : page.fonts->fonts) fonts.push_back(makeFont(f.spec, f.spec.sizePt * pointFactor));
    }
    auto X = [&](double mm) { return origin.x() + mm * scale; };
    auto Y = [&](double mm) { return origin.y() + mm * scale; };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    int currentFont = -1;
    QRgb currentInk = 0;
    bool inkSet = false;
    for (const Primitive& p : page.items) {
        switch (p.kind) {
            case Primitive::Text: {
                if (p.lineCount == 0 || p.font >= fonts.size()) break;
                if (currentFont != p.font) {
                    painter.setFont(fonts[p.font]);
                    currentFont = p.font;
                }
                if (!inkSet || currentInk != p.color) {
                    painter.setPen(QPen(QColor::fromRgba(p.color)));
                    currentInk = p.color;
                    inkSet = true;
                }
                const DocumentFont& f = page.fonts->fonts[p.font];
                double baseline = p.y + f.ascentMm;
                for (uint32_t i = 0; i < p.lineCount; ++i, baseline += f.lineSpacingMm) {
                    const TextLine& line = page.lines[p.firstLine + i];
                    if (line.text.isEmpty()) continue;
                    double x = p.x;
                    if (p.align == Align::Right) x = p.x + p.w - line.widthMm;
                    else if (p.align == Align::Centre) x = p.x + (p.w - line.widthMm) / 2.0;
                    painter.drawText(QPointF(X(x), Y(baseline)), line.text);
                }
                break;
            }
            case Primitive::Line: {
                QPen pen(QColor::fromRgba(p.color), std::max(p.penPt * kMmPerPoint * scale, 0.0));
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                painter.drawLine(QPointF(X(p.x), Y(p.y)), QPointF(X(p.x + p.w), Y(p.y + p.h)));
                inkSet = false;
                break;
            }
            case Primitive::Rect: {
                if (p.penPt > 0) {
                    QPen pen(QColor::fromRgba(p.color), p.penPt * kMmPerPoint * scale);
                    pen.setJoinStyle(Qt::MiterJoin);
                    painter.setPen(pen);
                } else {
                    painter.setPen(Qt::NoPen);
                }
                painter.setBrush(qAlpha(p.fill) ? QBrush(QColor::fromRgba(p.fill)) : QBrush(Qt::NoBrush));
                painter.drawRect(QRectF(X(p.x), Y(p.y), p.w * scale, p.h * scale));
                painter.setBrush(Qt::NoBrush);
                inkSet = false;
                break;
            }
        }
    }
    painter.restore();
}

}  // namespace platform::reporting
