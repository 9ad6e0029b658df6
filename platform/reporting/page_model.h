#pragma once
// The device-independent page model: pages of positioned primitives in
// millimetres with every text already resolved and broken into lines.
// Screen, printer, PDF and archive all render or store this model.

#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::reporting {

enum class Align : uint8_t { Left, Centre, Right };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    float sizePt = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const FontSpec&) const = default;
};

// A font as the document uses it, with the metrics layout measured it with.
struct DocumentFont {
    FontSpec spec;
    float ascentMm = 0;
    float lineSpacingMm = 0;

    bool operator==(const DocumentFont&) const = default;
};

struct FontTable {
    std::vector<DocumentFont> fonts;
    bool operator==(const FontTable&) const = default;
};

struct TextLine {
    QString text;
    float widthMm = 0;  // measured at layout; alignment on every device uses it
    bool operator==(const TextLine&) const = default;
};

struct Primitive {
    enum Kind : uint8_t { Text, Line, Rect };
    enum Flag : uint8_t { Clip = 1 };  // Text: cut at the sides of its box (a line is wider than the box)
    Kind kind = Rect;
    Align align = Align::Left;
    uint8_t flags = 0;
    uint16_t font = 0;        // Text: index into the font table
    float x = 0, y = 0;       // Text/Rect: top left; Line: start point
    float w = 0, h = 0;       // Text/Rect: size; Line: end point minus start point
    float penPt = 0;          // Line/Rect: stroke weight in points (0: no outline)
    QRgb color = 0xff000000;  // Text: ink; Line/Rect: stroke
    QRgb fill = 0;            // Rect: fill (alpha 0: none)
    uint32_t firstLine = 0;   // Text: lines [firstLine, firstLine + lineCount) of the page
    uint32_t lineCount = 0;

    bool operator==(const Primitive&) const = default;
};

struct Page {
    float widthMm = 0, heightMm = 0;
    std::shared_ptr<const FontTable> fonts;
    std::vector<Primitive> items;  // in drawing order
    std::vector<TextLine> lines;

    // Text of a primitive's lines joined by '\n'.
    QString textOf(const Primitive& p) const;
    // Texts of the page in drawing order, one entry per text primitive.
    std::vector<QString> texts() const;
    // The first text primitive whose text equals `text`; nullptr when absent.
    const Primitive* findText(const QString& text) const;
};

bool operator==(const Page& a, const Page& b);

struct Document {
    float widthMm = 297, heightMm = 210;
    std::shared_ptr<FontTable> fonts = std::make_shared<FontTable>();
    std::vector<Page> pages;
    bool cancelled = false;  // generation stopped early on request

    int pageCount() const { return static_cast<int>(pages.size()); }
};

bool operator==(const Document& a, const Document& b);

}  // namespace platform::reporting
