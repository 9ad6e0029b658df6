#include "platform/reporting/page_painter.h"

#include "platform/reporting/text_measure.h"
#include "platform/reporting/units.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <QVarLengthArray>

#include <cmath>
#include <optional>
#include <vector>

namespace platform::reporting {

namespace {

// Pen and brush changes cost a state record in vector outputs (PDF): set them
// only when they differ from what the painter already has.
class PaintState {
public:
    explicit PaintState(QPainter& p) : p_(p) {}

    void pen(QRgb color, double width) {
        if (penSet_ && color == penColor_ && width == penWidth_) return;
        if (width < 0) {
            p_.setPen(Qt::NoPen);
        } else {
            QPen pen(QColor::fromRgba(color), width);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p_.setPen(pen);
        }
        penSet_ = true;
        penColor_ = color;
        penWidth_ = width;
    }
    // After a restore() the painter's pen and brush are no longer known.
    void forget() { penSet_ = brushSet_ = false; }
    void brush(QRgb fill) {
        if (brushSet_ && fill == fill_) return;
        p_.setBrush(qAlpha(fill) ? QBrush(QColor::fromRgba(fill)) : QBrush(Qt::NoBrush));
        brushSet_ = true;
        fill_ = fill;
    }

private:
    QPainter& p_;
    bool penSet_ = false, brushSet_ = false;
    QRgb penColor_ = 0, fill_ = 0;
    double penWidth_ = 0;
};

// A line the font cannot draw alone: the shaper's runs, in the report's font
// and its fallbacks, scaled from the size they were shaped (and measured) at.
void drawShapedLine(QPainter& painter, const FontSpec& spec, double pixelSize, const QString& text, QPointF baseline) {
    const double scale = pixelSize / kReferencePixels;
    for (QGlyphRun run : shapeLine(spec, text).runs) {
        QRawFont font = run.rawFont();
        font.setPixelSize(pixelSize);
        QList<QPointF> positions = run.positions();
        for (QPointF& p : positions) p *= scale;
        run.setRawFont(font);
        run.setPositions(positions);
        run.setUnderline(spec.underline);
        painter.drawGlyphRun(baseline, run);
    }
}

// Glyphs go out at the font's design advances, the ones layout measured
// with, so a line is as long on screen, paper and PDF as in the page model.
void drawLine(QPainter& painter, const QRawFont& font, const FontSpec& spec, const QString& text, QPointF baseline) {
    if (needsShaping(font, text)) return drawShapedLine(painter, spec, font.pixelSize(), text, baseline);
    const bool underline = spec.underline;
    const int size = int(text.size());
    QVarLengthArray<quint32, 64> glyphs(size);
    int count = size;
    if (!font.glyphIndexesForChars(text.constData(), size, glyphs.data(), &count)) return;
    QVarLengthArray<QPointF, 64> advances(count);
    QVarLengthArray<QPointF, 64> positions(count);
    font.advancesForGlyphIndexes(glyphs.constData(), advances.data(), count, QRawFont::UseDesignMetrics);
    double x = 0;
    for (int i = 0; i < count; ++i) {
        positions[i] = QPointF(x, 0);
        x += advances[i].x();
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setRawData(glyphs.constData(), positions.constData(), count);
    run.setUnderline(underline);
    painter.drawGlyphRun(baseline, run);
}

}  // namespace

void paintPage(QPainter& painter, const Page& page, double scale, QPointF origin) {
    // Fonts at the em size in device units the page's millimetres call for,
    // made when a text of the page first uses one: a page costs its own
    // texts' fonts, not the whole document's table.
    const size_t fontCount = page.fonts ? page.fonts->fonts.size() : 0;
    std::vector<std::optional<QRawFont>> fonts(fontCount);
    auto fontOf = [&](uint16_t i) -> const QRawFont& {
        if (!fonts[i]) {
            const FontSpec& spec = page.fonts->fonts[i].spec;
            fonts[i] = rawFont(spec, spec.sizePt * kMmPerPoint * scale);
        }
        return *fonts[i];
    };
    auto X = [&](double mm) { return origin.x() + mm * scale; };
    auto Y = [&](double mm) { return origin.y() + mm * scale; };
    auto strokeWidth = [&](float pt) { return pt * kMmPerPoint * scale; };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    PaintState state(painter);
    QVarLengthArray<QLineF, 64> batch;
    const size_t count = page.items.size();
    for (size_t i = 0; i < count; ++i) {
        const Primitive& p = page.items[i];
        switch (p.kind) {
            case Primitive::Text: {
                if (p.lineCount == 0 || p.font >= fontCount) break;
                state.pen(p.color, 0);
                const DocumentFont& f = page.fonts->fonts[p.font];
                const bool clip = p.flags & Primitive::Clip;
                if (clip) {
                    painter.save();
                    // Cut at the sides only: descenders and further lines may run below a tight box.
                    painter.setClipRect(QRectF(X(p.x), Y(0), p.w * scale, page.heightMm * scale), Qt::IntersectClip);
                }
                double baseline = p.y + f.ascentMm;
                for (uint32_t l = 0; l < p.lineCount; ++l, baseline += f.lineSpacingMm) {
                    const TextLine& line = page.lines[p.firstLine + l];
                    if (line.text.isEmpty()) continue;
                    double x = p.x;
                    if (p.align == Align::Right) x = p.x + p.w - line.widthMm;
                    else if (p.align == Align::Centre) x = p.x + (p.w - line.widthMm) / 2.0;
                    drawLine(painter, fontOf(p.font), f.spec, line.text, QPointF(X(x), Y(baseline)));
                }
                if (clip) {
                    painter.restore();
                    state.forget();
                }
                break;
            }
            case Primitive::Line: {
                // Runs of lines with the same stroke go out in one call. The
                // run always holds this line, so the loop moves on whatever
                // the numbers (a NaN stroke equals no other, not even itself).
                auto segment = [&](const Primitive& q) { return QLineF(X(q.x), Y(q.y), X(q.x + q.w), Y(q.y + q.h)); };
                auto sameStroke = [&](const Primitive& q) {
                    return q.kind == Primitive::Line && q.color == p.color && q.penPt == p.penPt;
                };
                batch.clear();
                batch.append(segment(p));
                for (; i + 1 < count && sameStroke(page.items[i + 1]); ++i) batch.append(segment(page.items[i + 1]));
                state.pen(p.color, strokeWidth(p.penPt));
                painter.drawLines(batch.constData(), int(batch.size()));
                break;
            }
            case Primitive::Rect: {
                state.pen(p.color, p.penPt > 0 ? strokeWidth(p.penPt) : -1.0);
                state.brush(p.fill);
                painter.drawRect(QRectF(X(p.x), Y(p.y), p.w * scale, p.h * scale));
                break;
            }
        }
    }
    painter.restore();
}

QImage renderPage(const Page& page, double dpi) {
    const double scale = dpi / kMmPerInch;
    QImage image(int(std::ceil(page.widthMm * scale)), int(std::ceil(page.heightMm * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, scale);
    painter.end();
    return image;
}

}  // namespace platform::reporting
