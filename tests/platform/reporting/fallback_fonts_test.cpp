// Characters the report's font (Liberation Sans) lacks: Chinese, Arabic, a
// check mark, a combining accent. They print from the fallback fonts on
// every device, never as the empty box of a missing glyph.

#include "register_fixture.h"

#include "platform/reporting/page_painter.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/text_measure.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/pdf_tools.h"

namespace {

using namespace fixture;

const QString kChinese = QStringLiteral("牛肉");
const QString kCheck = QStringLiteral("✓");
const QString kArabic = QStringLiteral("مصر");
const QString kCombining = QStringLiteral("q\u0303");  // no precomposed form: the mark must sit on the q

// The fallback families are the Linux desktop's (fonts-dejavu, fonts-noto-cjk).
bool haveFallbackFamilies() {
    const QStringList families = QFontDatabase::families();
    return families.contains(QStringLiteral("DejaVu Sans")) && families.contains(QStringLiteral("Noto Sans CJK SC"));
}

constexpr const char* kNoFallbackFamilies = "this system has no DejaVu Sans or Noto Sans CJK SC (the fallback families)";

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::shared_ptr<Document> document(const QStringList& texts) {
    Report report;
    MemoryPipeline one({"X"}, {{Variant(1)}});
    report.setPipeline(&one);
    report.detail().setHeightMm(100);
    double y = 5;
    for (const QString& t : texts) {
        report.detail().addLabel(t, t, 10, y, 80, 12).font().sizePt = 28;
        y += 15;
    }
    return report.generate();
}

// The dark pixels of one text's box.
std::vector<bool> inkOf(const QImage& image, const Primitive& p, double pixelsPerMm) {
    std::vector<bool> ink;
    for (int y = int(p.y * pixelsPerMm); y < int((p.y + p.h) * pixelsPerMm); ++y)
        for (int x = int(p.x * pixelsPerMm); x < int((p.x + p.w) * pixelsPerMm); ++x)
            ink.push_back(qGray(image.pixel(x, y)) < 128);
    return ink;
}

// Shared ink over all ink: 1 for the same drawing.
double overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / either : 0;
}

// The text drawn straight from one font at the place the page puts it: a
// family's own glyphs, or glyph 0, the box a font draws for what it lacks.
QImage drawnBy(const Page& page, const Primitive& p, const QString& family, double dpi, bool missingGlyph = false) {
    const double pixelsPerMm = dpi / 25.4;
    Page blank;
    blank.widthMm = page.widthMm;
    blank.heightMm = page.heightMm;
    QImage image = renderPage(blank, dpi);
    QFont font(family);
    font.setPixelSize(1000);
    font.setHintingPreference(QFont::PreferNoHinting);
    QRawFont raw = QRawFont::fromFont(font);
    raw.setPixelSize(28 * 25.4 / 72 * pixelsPerMm);
    const QString text = page.textOf(p);
    QList<quint32> glyphs = raw.glyphIndexesForString(text);
    if (missingGlyph) std::fill(glyphs.begin(), glyphs.end(), 0u);
    QList<QPointF> positions;
    double x = 0;
    for (const QPointF& advance : raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics)) {
        positions << QPointF(x, 0);
        x += advance.x();
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawGlyphRun(QPointF(p.x * pixelsPerMm, (p.y + page.fonts->fonts[p.font].ascentMm) * pixelsPerMm), run);
    return image;
}

TEST(FallbackFonts, ThePdfEmbedsDejaVuAndNotoAndReadsTheTextBack) {
    if (!haveFallbackFamilies()) GTEST_SKIP() << kNoFallbackFamilies;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("glyphs.pdf"));
    writePdf(*document({QStringLiteral("Produto ") + kChinese, kCheck + QStringLiteral(" OK"), kArabic, kCombining}), path);
    if (!testsupport::havePdfTools()) GTEST_SKIP() << testsupport::kNoPdfTools;
    // Columns: name, type, encoding, embedded, subset, unicode map, object, generation.
    const QString fonts = run(QStringLiteral("pdffonts"), {path});
    for (const char* family : {"LiberationSans", "DejaVuSans", "NotoSansCJK"}) {
        const QRegularExpression embedded(QLatin1String(family) + QStringLiteral("\\S*\\s+.*Identity-H\\s+yes\\s"));
        EXPECT_TRUE(embedded.match(fonts).hasMatch()) << family << "\n" << fonts.toStdString();
    }
    // A reader gets the text back (Arabic in its presentation forms, a CJK
    // ideograph perhaps as the radical sharing its glyph: both fold back).
    const QString text = run(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).normalized(QString::NormalizationForm_KC);
    for (const QString& expected : {QStringLiteral("Produto ") + kChinese, kCheck + QStringLiteral(" OK"), kCombining})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " in " << text.toStdString();
    for (const QChar letter : kArabic) EXPECT_TRUE(text.contains(letter)) << text.toStdString();
}

// The image path is the screen's and the printer's: each character shows as
// its fallback font draws it, where layout measured it, not as the box.
TEST(FallbackFonts, TheScreenAndPaperShowTheFallbackGlyphsNotBoxes) {
    if (!haveFallbackFamilies()) GTEST_SKIP() << kNoFallbackFamilies;
    const auto doc = document({kChinese, kCheck});
    const Page& page = doc->pages[0];
    const double dpi = 150, pixelsPerMm = dpi / 25.4;
    const QImage image = renderPage(page, dpi);
    const struct {
        QString text, family;
    } cases[] = {{kChinese, QStringLiteral("Noto Sans CJK SC")}, {kCheck, QStringLiteral("DejaVu Sans")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const Primitive* p = page.findText(c.text);
        ASSERT_NE(p, nullptr);
        const auto shown = inkOf(image, *p, pixelsPerMm);
        EXPECT_GT(overlap(shown, inkOf(drawnBy(page, *p, c.family, dpi), *p, pixelsPerMm)), 0.9);
        EXPECT_LT(overlap(shown, inkOf(drawnBy(page, *p, QStringLiteral("Liberation Sans"), dpi, true), *p, pixelsPerMm)), 0.3);
        // Measured at the fallback's advance: the box's glyph is another width.
        // Taken at a large size and scaled, as a small one comes in whole
        // pixels on Windows.
        QRawFont fallback = QRawFont::fromFont(QFont(c.family));
        fallback.setPixelSize(1000);
        double advance = 0;
        for (const QPointF& a :
             fallback.advancesForGlyphIndexes(fallback.glyphIndexesForString(c.text), QRawFont::UseDesignMetrics))
            advance += a.x() * (28 * 25.4 / 72) / 1000;  // in millimetres
        EXPECT_NEAR(page.lines[p->firstLine].widthMm, advance, 0.05);
    }
}

}  // namespace
