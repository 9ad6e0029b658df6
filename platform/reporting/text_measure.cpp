/*
 * Measures text in millimetres and breaks it into lines for report pages. A font's Measured record
 * holds its raw font at the reference size and caches of what has been worked out with it. A width
 * is the sum of character advances until one character needs the shaper; the whole line then goes
 * through shapeLine. breakLines answers simple lines from their width and leaves wrapping to
 * wrapParagraph, whose result it caches. Records and the shared font table run in step, so one
 * index serves both.
 */
#include "platform/reporting/text_measure.h"

#include "platform/reporting/units.h"

#include <QTextLayout>

#include <array>
#include <cmath>

namespace platform::reporting {

namespace {

// Counted for each font, since the caches live in Measured. Passing a limit empties the whole
// cache, which costs no more than measuring again.
constexpr int kWrapCacheLimit = 50000;
constexpr int kShapedCacheLimit = 5000;
// An advance not looked up yet, and a character drawn only through the shaper.
constexpr float kUnknown = -1.0f;
// Both marks are exact as floats, so width() can test for them with ==.
constexpr float kShaped = -2.0f;

// A character the font has that still cannot go out alone at its advance.
bool shapedEvenWhenPresent(char32_t c) {
    // The combining marks begin at U+0300, so common Latin text skips the Unicode table lookups
    // below.
    if (c < 0x300) return false;
    switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format: return true;
        default: break;
    }
    // Right-to-left characters are drawn in another order than they are stored, so placing them
    // one by one in string order would put them wrong.
    switch (QChar::direction(c)) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI: return true;
        default: break;
    }
    // Han characters, for example, reach the default branch, so Chinese text is shaped even when
    // the font has its glyphs.
    switch (QChar::script(c)) {
        case QChar::Script_Common:
        case QChar::Script_Inherited:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic: return false;
        default: return true;  // scripts whose letters join, reorder or combine
    }
}

// A character that prints (a missing control character is no reason to shape).
bool printable(char32_t c) {
    // An unpaired surrogate counts as not printing, so it does not send a line to the shaper
    // merely because the font lacks it.
    const QChar::Category k = QChar::category(c);
    return k != QChar::Other_Control && k != QChar::Other_NotAssigned && k != QChar::Other_Surrogate;
}

// Printable ASCII, which every report font has, never asks the font.
bool shaped(const QRawFont& font, char32_t c) {
    if (c >= 0x20 && c < 0x7F) return false;
    return shapedEvenWhenPresent(c) || (printable(c) && !font.supportsCharacter(c));
}

// The font is no part of the key because each Measured has a cache of its own. Widths compare
// exactly, so the same text in a slightly different box is wrapped and stored apart.
struct WrapKey {
    QString text;
    float width;
    bool wrap;
    bool operator==(const WrapKey&) const = default;
    friend size_t qHash(const WrapKey& k, size_t seed = 0) { return qHash(k.text, seed) ^ qHash(k.width, seed) ^ size_t(k.wrap); }
};

}  // namespace

// Trimming and lower case serve the comparison only: " ARIAL " gives Liberation Sans, while a
// family not listed comes back just as it was passed.
QString resolveFamily(const QString& family) {
    const QString f = family.trimmed().toLower();
    if (f == QLatin1String("arial") || f == QLatin1String("helvetica") || f == QLatin1String("ms sans serif"))
        return QStringLiteral("Liberation Sans");
    if (f == QLatin1String("times new roman") || f == QLatin1String("times")) return QStringLiteral("Liberation Serif");
    if (f == QLatin1String("courier new") || f == QLatin1String("courier")) return QStringLiteral("Liberation Mono");
    return family;
}

// Expects a name as resolveFamily returns it: the comparison is exact, and a name other than these
// two gets the sans list.
QStringList fallbackFamilies(const QString& resolvedFamily) {
    if (resolvedFamily == QLatin1String("Liberation Serif"))
        return {QStringLiteral("DejaVu Serif"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    if (resolvedFamily == QLatin1String("Liberation Mono"))
        return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    return {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
}

// Stops at the first character that needs the shaper; empty text gives false. It shares shaped()
// with Measured::lookUp, so drawing and measuring with the same font come to the same decision.
bool needsShaping(const QRawFont& font, const QString& text) {
    const QChar* c = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= 0x20 && u < 0x7F) continue;
        // A surrogate pair is judged as one character. The bounds test comes before c[i + 1] is
        // read, and a lone half is judged by its own value.
        const bool pair = c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate();
        if (shaped(font, pair ? QChar::surrogateToUcs4(c[i], c[i + 1]) : u)) return true;
        if (pair) ++i;
    }
    return false;
}

// Lays the text out as one line and takes its glyph runs and natural width. When the layout yields
// no line, the result has no runs and an advance of 0.
ShapedLine shapeLine(const FontSpec& spec, const QString& text) {
    QFont font = makeFont(spec, 10);
    // Replaces the 10 points given to makeFont, which have no effect here.
    font.setPixelSize(int(kReferencePixels));
    const QString family = resolveFamily(spec.family);
    font.setFamilies(QStringList{family} + fallbackFamilies(family));
    font.setUnderline(false);  // drawn by each device with its runs
    QTextLayout layout(text, font);
    QTextOption option;
    // Matches UseDesignMetrics in lookUp, so shaped and summed widths rest on the same kind of
    // advance.
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);  // as glyph by glyph, blanks count
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    ShapedLine shapedText;
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        shapedText.advance = line.naturalTextWidth();
        // Qt places glyphs from the top of the line. Taking off the ascent puts the baseline at 0:
        // with an ascent of 905, a glyph at y = 905 ends at 0.
        const double baseline = line.ascent();
        for (QGlyphRun run : layout.glyphRuns()) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions) p.ry() -= baseline;
            run.setPositions(positions);
            shapedText.runs.push_back(run);
        }
    } else {
        layout.endLayout();
    }
    return shapedText;
}

QFont makeFont(const FontSpec& spec, double pointSize) {
    QFont font(resolveFamily(spec.family));
    font.setPointSizeF(pointSize);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    // Without hinting an advance scales with the size, and without kerning it does not depend on
    // the neighbouring letter. Summing cached advances needs both.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    return font;
}

// QFont takes whole pixel sizes only, so the font is made at the reference size and the raw font,
// which accepts a size such as 13.5, is rescaled afterwards.
QRawFont rawFont(const FontSpec& spec, double pixelSize) {
    QFont font = makeFont(spec, 10);
    font.setPixelSize(int(kReferencePixels));
    QRawFont raw = QRawFont::fromFont(font);
    if (pixelSize != kReferencePixels) raw.setPixelSize(pixelSize);
    return raw;
}

// The cached widths are already in millimetres at the spec's point size, so a record cannot serve
// another size of the same family.
struct TextMeasurer::Measured {
    explicit Measured(const FontSpec& spec)
        : spec(spec), raw(rawFont(spec, kReferencePixels)), mmPerUnit(spec.sizePt * kMmPerPoint / kReferencePixels) {
        latin.fill(kUnknown);
    }
    FontSpec spec;
    QRawFont raw;
    // Millimetres for one reference pixel: at 12 points 12 * 25.4 / 72 / 1000 = 0.004233, so an
    // advance of 500 is about 2.12 mm.
    double mmPerUnit;
    // Advances of the Latin characters, in mm, kUnknown or kShaped.
    std::array<float, 0x250> latin;
    // Characters from U+0250 up. A missing entry means not looked up yet, so kUnknown is not
    // stored here.
    QHash<char32_t, float> others;
    QHash<WrapKey, std::vector<TextLine>> wraps;
    QHash<QString, float> shapedWidths;

    // Returns the advance in millimetres, kShaped when the character needs the shaper, or 0 when
    // the font yields no glyph or advance. `count` is 2 for a surrogate pair.
    float lookUp(const QChar* chars, int count, char32_t code) {
        if (shaped(raw, code)) return kShaped;
        quint32 glyphs[2] = {0, 0};
        int n = 2;
        if (!raw.glyphIndexesForChars(chars, count, glyphs, &n) || n < 1) return 0;
        QPointF advance;
        if (!raw.advancesForGlyphIndexes(glyphs, &advance, 1, QRawFont::UseDesignMetrics)) return 0;
        return float(advance.x() * mmPerUnit);
    }

    float shapedWidth(const QString& text) {
        if (const auto it = shapedWidths.constFind(text); it != shapedWidths.constEnd()) return *it;
        const float w = float(shapeLine(spec, text).advance * mmPerUnit);
        if (shapedWidths.size() > kShapedCacheLimit) shapedWidths.clear();
        shapedWidths.insert(text, w);
        return w;
    }

    // Glyph by glyph, unless a character needs the shaper: then the whole line shaped.
    float width(const QString& text) {
        // Summed in double so that a long line does not gather float rounding errors.
        double sum = 0;
        const QChar* c = text.constData();
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = c[i].unicode();
            if (u < latin.size()) {
                float& a = latin[u];
                if (a == kUnknown) a = lookUp(c + i, 1, u);
                // The sum so far is dropped, since shaping may join or reorder characters across
                // the line.
                if (a == kShaped) return shapedWidth(text);
                sum += a;
                continue;
            }
            const bool pair = c[i].isHighSurrogate() && i + 1 < size && c[i + 1].isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(c[i], c[i + 1]) : u;
            auto it = others.constFind(code);
            if (it == others.constEnd()) it = others.insert(code, lookUp(c + i, pair ? 2 : 1, code));
            if (*it == kShaped) return shapedWidth(text);
            sum += *it;
            if (pair) ++i;
        }
        return float(sum);
    }
};

// Keeps measured_[i] on the font fonts_->fonts[i]. A new font has to enter through fontIndex,
// which extends both lists together.
TextMeasurer::TextMeasurer(std::shared_ptr<FontTable> fonts) : fonts_(std::move(fonts)) {
    for (const auto& f : fonts_->fonts) measured_.push_back(std::make_unique<Measured>(f.spec));
}

// Defined here because the header only declares Measured, and unique_ptr needs the complete type
// to delete it.
TextMeasurer::~TextMeasurer() = default;

uint16_t TextMeasurer::fontIndex(const FontSpec& spec) {
    for (size_t i = 0; i < fonts_->fonts.size(); ++i)
        if (fonts_->fonts[i].spec == spec) return static_cast<uint16_t>(i);
    auto m = std::make_unique<Measured>(spec);
    DocumentFont f;
    f.spec = spec;
    f.ascentMm = float(m->raw.ascent() * m->mmPerUnit);
    f.lineSpacingMm = float((m->raw.ascent() + m->raw.descent() + m->raw.leading()) * m->mmPerUnit);
    fonts_->fonts.push_back(f);
    // Moved last, as the metrics above are read from it.
    measured_.push_back(std::move(m));
    return static_cast<uint16_t>(fonts_->fonts.size() - 1);
}

// Passes the wrap cache by, but advances and shaped widths still come from the caches in Measured.
float TextMeasurer::measureUncached(Measured& m, const QString& text) { return m.width(text); }

float TextMeasurer::widthMm(uint16_t font, const QString& text) { return measured_[font]->width(text); }

// Fills each line greedily. With a box of 30 mm, three words of 12 mm and blanks of 1 mm, 12 and
// 25 fit but 38 does not, so the lines are 25 and 12 mm wide. The whole candidate is measured each
// time, because a shaped line need not be the sum of its words.
void TextMeasurer::wrapParagraph(Measured& m, const QString& paragraph, float maxWidthMm, std::vector<TextLine>& out) {
    const QStringList words = paragraph.split(QLatin1Char(' '));
    QString line;
    float lineWidth = 0;
    auto flush = [&] {
        out.push_back({line, lineWidth});
        line.clear();
        lineWidth = 0;
    };
    for (const QString& word : words) {
        const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        const float w = measureUncached(m, candidate);
        if (w <= maxWidthMm || (line.isEmpty() && word.isEmpty())) {
            line = candidate;
            lineWidth = w;
            continue;
        }
        if (!line.isEmpty()) flush();
        QString rest = word;
        float restWidth = measureUncached(m, rest);
        // A word wider than the box breaks between characters; every piece keeps at least one.
        while (restWidth > maxWidthMm && rest.size() > 1) {
            // Searches for the longest piece that fits. The whole rest is known to be too wide, so
            // hi stops one short of it; lo starts at 1, so each pass takes a character off even in
            // a box narrower than that.
            qsizetype lo = 1, hi = rest.size() - 1;
            while (lo < hi) {
                // Rounded up so that the search ends: with lo = 3 and hi = 4 rounding down would
                // give 3 again, and lo = mid would not move.
                const qsizetype mid = (lo + hi + 1) / 2;
                if (measureUncached(m, rest.left(mid)) <= maxWidthMm) lo = mid;
                else hi = mid - 1;
            }
            out.push_back({rest.left(lo), measureUncached(m, rest.left(lo))});
            rest = rest.mid(lo);
            restWidth = measureUncached(m, rest);
        }
        // The last piece stays open, so the next words may still join it.
        line = rest;
        lineWidth = restWidth;
    }
    // Blanks at a break are not printed.
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    // Written even when empty, so an empty paragraph keeps its line.
    out.push_back({line, measureUncached(m, line)});
}

// Appends to `out` and leaves what it holds. Text without a break that fits, or is not to be
// wrapped, goes out at once and takes no room in the wrap cache.
void TextMeasurer::breakLines(uint16_t font, const QString& text, float maxWidthMm, bool wordWrap, std::vector<TextLine>& out) {
    Measured& m = *measured_[font];
    const bool hasBreak = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!hasBreak && !wordWrap) {
        out.push_back({text, widthMm(font, text)});
        return;
    }
    if (!hasBreak) {
        const float w = widthMm(font, text);
        if (w <= maxWidthMm) {
            out.push_back({text, w});
            return;
        }
    }
    const WrapKey key{text, maxWidthMm, wordWrap};
    const auto it = m.wraps.constFind(key);
    if (it != m.wraps.constEnd()) {
        out.insert(out.end(), it->begin(), it->end());
        return;
    }
    // Gathered apart from `out`, which may already hold other lines that must not enter the cache.
    std::vector<TextLine> lines;
    qsizetype start = 0;
    // Runs one step past the last character so that the end of the text closes a paragraph too:
    // "a" followed by a line feed gives "a" and an empty line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool end = i == text.size();
        if (!end && text.at(i) != QLatin1Char('\r') && text.at(i) != QLatin1Char('\n')) continue;
        const QString paragraph = text.mid(start, i - start);
        if (wordWrap) wrapParagraph(m, paragraph, maxWidthMm, lines);
        else lines.push_back({paragraph, measureUncached(m, paragraph)});
        // A carriage return followed by a line feed is one break; without the skip it would leave
        // an empty line between.
        if (!end && text.at(i) == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (m.wraps.size() > kWrapCacheLimit) m.wraps.clear();
    m.wraps.insert(key, lines);
    out.insert(out.end(), lines.begin(), lines.end());
}

}  // namespace platform::reporting
