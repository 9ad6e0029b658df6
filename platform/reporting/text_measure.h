#pragma once
// Text is measured once, at layout, from the font's unhinted design advances
// converted to millimetres, and every device draws glyphs at those same
// advances: no device's hinting or resolution changes the layout. No kerning
// is applied, on measuring or drawing alike.

#include "platform/reporting/page_model.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QRawFont>

#include <memory>
#include <vector>

namespace platform::reporting {

// Size of the raw fonts text is measured and shaped at: advances scale linearly from it.
inline constexpr double kReferencePixels = 1000.0;

// Arial and friends come from the metric-compatible Liberation families.
QString resolveFamily(const QString& family);
// What draws the characters a resolved family lacks, in order: DejaVu (Latin
// beyond Latin-1, Greek, Arabic, Hebrew, symbols such as a check mark,
// combining marks), then Noto CJK (Chinese, Japanese, Korean).
QStringList fallbackFamilies(const QString& resolvedFamily);
// The QFont for a spec at a point size.
QFont makeFont(const FontSpec& spec, double pointSize);
// A FontSpec's font at a pixel size (fractional sizes allowed), for measuring and drawing glyphs.
QRawFont rawFont(const FontSpec& spec, double pixelSize);

// Whether a line cannot go out glyph by glyph in the font at its advances:
// it holds a character the font lacks (a fallback font draws it), a mark, a
// control of layout, or a script that is shaped or runs right to left.
bool needsShaping(const QRawFont& font, const QString& text);

// A line laid out by Qt's shaper (HarfBuzz) in the spec's family and its
// fallbacks, at kReferencePixels with design metrics: glyph runs of each
// font used, positioned from the start of the baseline, and the line's
// advance. Measuring and every device use the same runs, scaled. Nothing of
// it is kept (its fonts must not outlive the application): the measurer keeps
// the widths, and a device shapes the few such lines again as it paints.
struct ShapedLine {
    QList<QGlyphRun> runs;
    double advance = 0;  // reference pixels
};
ShapedLine shapeLine(const FontSpec& spec, const QString& text);

class TextMeasurer {
public:
    explicit TextMeasurer(std::shared_ptr<FontTable> fonts);
    ~TextMeasurer();

    // Index of the font in the font table; added (with its metrics) when new.
    uint16_t fontIndex(const FontSpec& spec);
    const DocumentFont& font(uint16_t index) const { return fonts_->fonts[index]; }

    float widthMm(uint16_t font, const QString& text);

    // Breaks text into lines: a carriage return or line feed always starts a
    // new line; with wordWrap, lines break between words to fit maxWidthMm
    // and a word wider than that breaks between characters.
    void breakLines(uint16_t font, const QString& text, float maxWidthMm, bool wordWrap, std::vector<TextLine>& out);

private:
    struct Measured;
    float measureUncached(Measured& m, const QString& text);
    void wrapParagraph(Measured& m, const QString& paragraph, float maxWidthMm, std::vector<TextLine>& out);

    std::shared_ptr<FontTable> fonts_;
    std::vector<std::unique_ptr<Measured>> measured_;
};

}  // namespace platform::reporting
