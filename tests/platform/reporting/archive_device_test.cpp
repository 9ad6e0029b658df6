// The archive: whatever the writer writes reads back the same, and a file
// from elsewhere is refused, with the clerk's words, when it holds numbers no
// page can hold or is not a plain file of a plausible size.
#include "register_fixture.h"

#include "platform/reporting/archive_device.h"
#include "tests/support/raw_archive.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/system_features.h"

namespace {

using namespace fixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The page shares the document's font table rather than copying it, so fonts added to the document
// afterwards are seen by the page too. The default size is a landscape A4.
Page emptyPage(const Document& doc, float widthMm = 297, float heightMm = 210) {
    Page page;
    page.widthMm = widthMm;
    page.heightMm = heightMm;
    page.fonts = doc.fonts;
    return page;
}

Primitive item(Primitive::Kind kind, float x, float y, float w, float h) {
    Primitive p;
    p.kind = kind;
    p.x = x;
    p.y = y;
    p.w = w;
    p.h = h;
    p.penPt = 0.75f;
    return p;
}

// Documents of every shape the writer meets: every item kind, empty pages,
// pages of thousands of items, empty texts and one as long as the format
// takes, no fonts or several.
std::vector<std::shared_ptr<Document>> generatedDocuments() {
    // The seed is fixed, so one build meets the same documents on every run and a failure can be
    // repeated.
    std::mt19937 random(213);
    auto between = [&](float least, float most) { return std::uniform_real_distribution<float>(least, most)(random); };
    // n must not be zero: the calls below that pass a count of fonts or lines are reached only
    // when there is at least one.
    auto below = [&](uint32_t n) { return uint32_t(random() % n); };
    auto text = [&](int length) {
        QString s;
        // Four characters in five are printable ASCII, 0x20 to 0x7e; the rest run from 0xa0 to
        // 0xff9f and take in unpaired surrogate halves, which must come back unchanged as well.
        for (int i = 0; i < length; ++i) s += QChar(char16_t(below(5) ? 0x20 + below(0x5f) : 0xa0 + below(0xff00)));
        return s;
    };
    std::vector<std::shared_ptr<Document>> docs;

    // The smallest our own reader once refused: one page of lines and a box, no text.
    auto plain = std::make_shared<Document>();
    plain->pages.push_back(emptyPage(*plain));
    for (auto kind : {Primitive::Line, Primitive::Rect, Primitive::Line})
        plain->pages.back().items.push_back(item(kind, 10, 20, 30, 0));
    docs.push_back(plain);

    for (int n = 0; n < 24; ++n) {
        auto doc = std::make_shared<Document>();
        doc->widthMm = between(1, 2000);
        doc->heightMm = between(1, 2000);
        doc->cancelled = n % 5 == 0;
        const uint32_t fonts = n == 0 ? 0 : 1 + below(4);
        for (uint32_t f = 0; f < fonts; ++f) {
            DocumentFont font;
            font.spec = {text(int(below(30))), between(1, 1000), bool(below(2)), bool(below(2)), bool(below(2))};
            font.ascentMm = between(0, 2000);
            font.lineSpacingMm = between(0, 2000);
            doc->fonts->fonts.push_back(font);
        }
        const uint32_t pages = n == 1 ? 0 : below(5);
        for (uint32_t pg = 0; pg < pages; ++pg) {
            Page page = emptyPage(*doc, between(1, 2000), between(1, 2000));
            // About one page in four has no lines. Document 3 makes the first line of a page
            // 10,000 characters, of which about 2,000 are beyond ASCII, so the page stays under
            // the 10,000 such characters the format takes.
            const uint32_t lines = below(4) ? below(40) : 0;
            for (uint32_t l = 0; l < lines; ++l)
                page.lines.push_back({text(l == 0 && n == 3 ? 10000 : int(below(60))), between(0, 100000)});
            const uint32_t items = n == 2 && pg == 0 ? 5000 : below(60);
            uint32_t unused = 0;  // texts take their lines in drawing order, each line at most once
            for (uint32_t i = 0; i < items; ++i) {
                auto kind = Primitive::Kind(below(3));
                // A text must name a font and lines that exist. Without either it becomes a box,
                // which also keeps below() from a division by zero.
                if (kind == Primitive::Text && (fonts == 0 || lines == 0)) kind = Primitive::Rect;
                Primitive p = item(kind, between(-2000, 2000), between(-2000, 2000), between(-2000, 2000), between(-2000, 2000));
                p.align = Align(below(3));
                p.flags = uint8_t(below(2));
                p.penPt = between(0, 100);
                p.color = random();
                p.fill = random();
                if (kind == Primitive::Text) {
                    p.font = uint16_t(below(fonts));
                    // unused is the first line no text has taken. With 10 lines and unused at 4,
                    // firstLine falls in 4 to 9; at 8 the count is 0, 1 or 2, and 2 moves unused
                    // to 10. From then on texts take no lines, and firstLine may be any of the
                    // ten.
                    p.firstLine = unused < lines ? unused + below(lines - unused) : below(lines);
                    p.lineCount = unused < lines ? below(std::min(lines - p.firstLine, 3u) + 1) : 0;
                    unused = std::max(unused, p.firstLine + p.lineCount);
                }
                page.items.push_back(p);
            }
            doc->pages.push_back(std::move(page));
        }
        docs.push_back(doc);
    }
    return docs;
}

// A refusal is noted and the loop goes on, so one bad document does not hide the others. Writing
// the copy again must also give the same bytes, a check that does not depend on the comparison
// operators.
TEST(ArchiveDevice, EveryGeneratedDocumentReadsBackAsWritten) {
    int n = 0;
    for (const auto& doc : generatedDocuments()) {
        SCOPED_TRACE(n++);
        const QByteArray bytes = archiveBytes(*doc);
        std::shared_ptr<Document> back;
        try {
            back = documentFromArchive(bytes);
        } catch (const OutputError& e) {
            ADD_FAILURE() << "refused: " << e.what();
            continue;
        }
        EXPECT_TRUE(*back == *doc);
        EXPECT_EQ(archiveBytes(*back), bytes);
    }
}

// Goes through a file as well: what writeArchive leaves on disk must be byte for byte what
// archiveBytes returns, with nothing before or after it.
TEST(ArchiveDevice, WriteReadWriteGivesTheSameBytesAndPages) {
    RegisterReport f({{1, "P1", 1, 60}, {2, "P2", 1, 3}});
    const auto doc = f.report.generate();
    QTemporaryDir dir;
    const QString path = dir.filePath("ReportArchive.raf");
    writeArchive(*doc, path);
    const auto back = readArchive(path);
    EXPECT_TRUE(*back == *doc);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(archiveBytes(*back), file.readAll());
}

// Compares the whole message, so a refusal for another reason than the one expected fails. An
// exception of another type is not caught here and fails the test.
void expectRefused(const QByteArray& bytes, const char* says) {
    try {
        documentFromArchive(bytes);
        ADD_FAILURE() << "accepted";
    } catch (const OutputError& e) {
        EXPECT_EQ(std::string(e.what()), std::string(says));
    }
}

TEST(ArchiveDevice, RejectsWhatIsNotAnIntactArchive) {
    RegisterReport f({{1, "P1", 1, 5}});
    const QByteArray bytes = archiveBytes(*f.report.generate());
    expectRefused("%PDF-1.4 not an archive", "O arquivo não é um arquivo de relatório");
    expectRefused(QByteArray(), "O arquivo não é um arquivo de relatório");
    // Three bytes are fewer than the magic, so this is no archive at all; from the whole magic of
    // four bytes on, a cut counts as damage.
    expectRefused(bytes.left(3), "O arquivo não é um arquivo de relatório");
    // The magic alone once read as "Versão 0".
    for (const QByteArray& cut : {bytes.left(bytes.size() / 2), bytes.left(bytes.size() - 1), bytes.left(6), bytes.left(4)})
        expectRefused(cut, "O arquivo de relatório está danificado: termina antes do fim");
    // The reader must end exactly at the last byte: one byte too many is damage.
    expectRefused(bytes + "x", "O arquivo de relatório está danificado");
    QByteArray later = bytes;
    later[4] = 2;
    expectRefused(later, "Versão 2 de arquivo de relatório não suportada");
    EXPECT_THROW(readArchive("/nonexistent/ReportArchive.raf"), OutputError);
}

// What no report holds is refused before it costs memory or time: a count
// beyond the format's limits before its records are read, a text longer
// than the format takes before it is allocated, texts that share lines
// (painting a page would cost more than the page holds). The writer holds
// documents to the same limits, so what it writes it reads back.
TEST(ArchiveDevice, RefusesWhatNoReportHoldsBeforeItCostsAnything) {
    using testsupport::RawArchive;
    const QString line10000(10000, QLatin1Char('x'));
    // The chains spell out the format's order: font count and fonts, page count, then for each
    // page its header, item count, items, line count and lines. onePage takes an archive that ends
    // after the fonts and leaves it ready for the item count.
    auto onePage = [](RawArchive a) { return std::move(a.u32(1).page()); };
    const struct {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"1,001 fonts", RawArchive().u32(1001).bytes, "mais de 1000 fontes"},
        {"a family name of 101 characters", RawArchive().u32(1).font(QString(101, QLatin1Char('A'))).bytes,
         "um texto de mais de 100 caracteres"},
        {"10,001 pages", RawArchive().u32(0).u32(10001).bytes, "mais de 10000 páginas"},
        {"20,001 items on a page", onePage(RawArchive().u32(0)).u32(20001).bytes, "mais de 20000 itens numa página"},
        {"10,001 lines on a page", onePage(RawArchive().u32(0)).u32(0).u32(10001).bytes, "mais de 10000 linhas numa página"},
        {"a line of 10,001 characters", onePage(RawArchive().u32(0)).u32(0).u32(1).line(line10000 + 'x').bytes,
         "um texto de mais de 10000 caracteres"},
        {"a line of 2^31 characters, of which there are none", onePage(RawArchive().u32(0)).u32(0).u32(1).u32(0xfffffffe).bytes,
         "um texto de mais de 10000 caracteres"},
        {"two texts on one line",
         onePage(RawArchive().u32(1).font()).u32(2).textItem(0, 0, 1).textItem(0, 0, 1).u32(1).line("Produto").bytes,
         "um texto cuja fonte ou cujas linhas não são as do documento"},
        {"a text on a line an earlier text had passed",
         onePage(RawArchive().u32(1).font()).u32(2).textItem(0, 1, 1).textItem(0, 0, 1).u32(2).line("a").line("b").bytes,
         "um texto cuja fonte ou cujas linhas não são as do documento"},
        {"a text in a font the document lacks",
         onePage(RawArchive().u32(1).font()).u32(1).textItem(1, 0, 1).u32(1).line("a").bytes,
         "um texto cuja fonte ou cujas linhas não são as do documento"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectRefused(c.bytes, (std::string("O arquivo de relatório passa do que o formato admite: ") + c.says).c_str());
    }

    // 200,001 characters on one page: twenty lines as long as the format takes and one more character.
    RawArchive crowded = onePage(RawArchive().u32(1).font());
    crowded.u32(0).u32(21);
    for (int l = 0; l < 20; ++l) crowded.line(line10000);
    crowded.line("x");
    expectRefused(crowded.bytes, "O arquivo de relatório passa do que o formato admite: mais de 200000 caracteres numa página");
    // Text beyond ASCII may need the shaper, a hundred times dearer a character:
    // 10,001 such characters on a page, or 2,001 lines holding one.
    RawArchive accented = onePage(RawArchive().u32(1).font());
    // 5,001 and 5,000 characters: each line is within 10,000 and the page far below 200,000, so
    // only the limit on characters beyond ASCII is passed.
    accented.u32(0).u32(2).line(QString(5001, QChar(0xe7))).line(QString(5000, QChar(0x4e2d)));
    expectRefused(accented.bytes,
                  "O arquivo de relatório passa do que o formato admite: mais de 10000 caracteres além do ASCII numa página");
    RawArchive scattered = onePage(RawArchive().u32(1).font());
    scattered.u32(0).u32(2001);
    for (int l = 0; l < 2001; ++l) scattered.line(QStringLiteral("Frigor\u00edfico"));
    expectRefused(scattered.bytes,
                  "O arquivo de relatório passa do que o formato admite: mais de 2000 linhas com caracteres além do ASCII numa "
                  "página");
    // 1,000,001 lines in the document: 101 pages of 9,901 empty lines.
    RawArchive many;
    many.u32(0).u32(101);
    for (int pg = 0; pg < 101; ++pg) {
        // 9,901 lines keep each page under its own 10,000, and empty lines add no characters, so
        // only the document's total can refuse it.
        many.page().u32(0).u32(9901);
        for (int l = 0; l < 9901; ++l) many.line(QString());
    }
    expectRefused(many.bytes, "O arquivo de relatório passa do que o formato admite: mais de 1000000 linhas de texto");

    // The writer: at the limits a document is written and read back, past them refused.
    auto doc = std::make_shared<Document>();
    // Several limits are met exactly and at once: 1,000 fonts with names of 100 characters, 20
    // lines of 10,000 making 200,000 on the page, 20,000 items and, further down, 9,999 empty
    // pages after the full one.
    for (int i = 0; i < 1000; ++i) doc->fonts->fonts.push_back({FontSpec{QString(100, QLatin1Char('F')), 8 + i / 100.0f}, 2, 3});
    Page full = emptyPage(*doc);
    for (int l = 0; l < 20; ++l) full.lines.push_back({line10000, 100});
    for (quint32 i = 0; i < 20000; ++i) {
        // The first 20 items are texts, item i taking line i alone, since texts may not share
        // lines; the rest are boxes with no lines.
        Primitive p = item(i < 20 ? Primitive::Text : Primitive::Rect, 1, 1, 10, 4);
        p.firstLine = i < 20 ? i : 0;
        p.lineCount = i < 20 ? 1 : 0;
        full.items.push_back(p);
    }
    doc->pages.push_back(full);
    for (int pg = 1; pg < 10000; ++pg) doc->pages.push_back(emptyPage(*doc));
    EXPECT_TRUE(*documentFromArchive(archiveBytes(*doc)) == *doc) << "the limits themselves are taken";
    // Each change breaks one rule and leaves the others kept, so the message shows which check
    // refused it.
    const struct {
        const char* what;
        std::function<void(Document&)> change;
        const char* says;
    } beyond[] = {
        {"10,001 pages", [](Document& d) { d.pages.push_back(d.pages.back()); }, "mais de 10000 páginas"},
        {"1,001 fonts", [](Document& d) { d.fonts->fonts.push_back(d.fonts->fonts.back()); }, "mais de 1000 fontes"},
        {"20,001 items", [](Document& d) { d.pages[0].items.push_back(d.pages[0].items.back()); },
         "mais de 20000 itens numa página"},
        {"a line of 10,001 characters",
         [](Document& d) {
             d.pages[0].lines[0].text += 'x';
             d.pages[0].lines[1].text.chop(1);  // the page's characters at their limit still
         },
         "um texto de mais de 10000 caracteres"},
        {"two texts on one line", [](Document& d) { d.pages[0].items[1].firstLine = 0; },
         "um texto cuja fonte ou cujas linhas não são as do documento"},
        {"200,001 characters on a page",
         [](Document& d) {
             d.pages[0].lines.push_back({QStringLiteral("x"), 1});
         },
         "mais de 200000 caracteres numa página"},
    };
    {
        Document accentedDoc;
        accentedDoc.pages.push_back(emptyPage(accentedDoc));
        // Two letters beyond ASCII a line make 4,000 on the page, within 10,000, so the line added
        // next passes the limit on such lines and no other.
        for (int l = 0; l < 2000; ++l) accentedDoc.pages[0].lines.push_back({QStringLiteral("a\u00e7\u00e3o"), 10});
        EXPECT_TRUE(*documentFromArchive(archiveBytes(accentedDoc)) == accentedDoc) << "2,000 accented lines are taken";
        accentedDoc.pages[0].lines.push_back({QStringLiteral("\u00e7"), 1});
        EXPECT_THROW(archiveBytes(accentedDoc), OutputError) << "2,001 are not written";
    }
    for (const auto& c : beyond) {
        SCOPED_TRACE(c.what);
        Document changed = *doc;
        // The copy of the document still points at the same font table. Without a table of its
        // own, the font one case adds would stay in *doc and the cases after it would be refused
        // for 1,001 fonts.
        changed.fonts = std::make_shared<FontTable>(*doc->fonts);
        c.change(changed);
        try {
            archiveBytes(changed);
            ADD_FAILURE() << "written";
        } catch (const OutputError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("O relatório é grande demais para um arquivo de relatório: ") + c.says);
        }
    }
}

// One number of a small valid document at a time, set to what no page holds.
TEST(ArchiveDevice, RefusesNumbersThatAreNotFiniteOrBeyondAPage) {
    // Builds a new document at each call, so what one case changes does not reach the next. It has
    // one item of each kind, and its text takes the page's single line.
    auto valid = [] {
        auto doc = std::make_shared<Document>();
        doc->fonts->fonts.push_back({FontSpec{}, 3.5f, 4.6f});
        Page page = emptyPage(*doc);
        page.lines.push_back({QStringLiteral("Produto:"), 14});
        Primitive text = item(Primitive::Text, 1, 1, 15, 4);
        text.lineCount = 1;
        page.items = {text, item(Primitive::Line, 0, 5, 283, 0), item(Primitive::Rect, 0, 0, 283, 5)};
        doc->pages.push_back(page);
        return doc;
    };
    // Positions and extents may be negative, as in the generated documents, but no further from
    // zero than 2,000; a page's sides must be positive, so even -7e-10 is refused and not taken
    // for zero.
    const struct {
        const char* what;
        std::function<void(Document&)> change;
    } cases[] = {
        {"a stroke weight that is not a number", [](Document& d) { d.pages[0].items[1].penPt = kNaN; }},
        {"a page 3000 mm tall", [](Document& d) { d.pages[0].heightMm = 3000; }},
        {"a page -7e-10 mm wide", [](Document& d) { d.pages[0].widthMm = -7e-10f; }},
        {"a page of no width", [](Document& d) { d.pages[0].widthMm = 0; }},
        {"a document of infinite width", [](Document& d) { d.widthMm = kInfinity; }},
        {"an item at an infinite position", [](Document& d) { d.pages[0].items[2].x = kInfinity; }},
        {"an item 1e30 mm wide", [](Document& d) { d.pages[0].items[2].w = 1e30f; }},
        {"a line ending 2001 mm below its start", [](Document& d) { d.pages[0].items[1].h = 2001; }},
        {"a font size that is not a number", [](Document& d) { d.fonts->fonts[0].spec.sizePt = kNaN; }},
        {"a line spacing of minus infinity", [](Document& d) { d.fonts->fonts[0].lineSpacingMm = -kInfinity; }},
        {"a text width that is not a number", [](Document& d) { d.pages[0].lines[0].widthMm = kNaN; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = valid();
        c.change(*doc);
        // The writer lets these numbers through: archiveBytes is called outside the try of
        // expectRefused, so the refusal must come from the reader.
        expectRefused(archiveBytes(*doc), "O arquivo de relatório está danificado");
    }
    auto tall = valid();
    tall->pages[0].widthMm = 1;
    tall->pages[0].heightMm = 2000;
    EXPECT_TRUE(*documentFromArchive(archiveBytes(*tall)) == *tall) << "the bounds themselves are pages";
}

// Read before anything else: a FIFO would block the viewer for ever and a
// device or a huge file would fill the memory.
TEST(ArchiveDevice, OpensRegularFilesOnlyAndNoneLargerThanAnArchiveCanBe) {
    QTemporaryDir dir;
    const QString huge = dir.filePath("huge.raf"), fifo = dir.filePath("pipe.raf"), good = dir.filePath("good.raf");
    QFile sparse(huge);
    // 65 << 20 is 65 MB, one above the limit. Resizing sets the length without writing data, so
    // the file costs little where the file system keeps sparse files.
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(65) << 20));
    sparse.close();
    // Within the size, but not an archive: refused on its first bytes, not read whole.
    const QString zeros = dir.filePath("zeros.raf");
    QFile sparseZeros(zeros);
    ASSERT_TRUE(sparseZeros.open(QIODevice::WriteOnly) && sparseZeros.resize(qint64(60) << 20));
    sparseZeros.close();
    RegisterReport f({{1, "P1", 1, 2}});
    const auto doc = f.report.generate();
    writeArchive(*doc, good);
    if (testsupport::makeSymbolicLink(good.toStdString(), dir.filePath("link.raf").toStdString())) {
        EXPECT_TRUE(*readArchive(dir.filePath("link.raf")) == *doc) << "reading through a link harms nothing";
    }

    struct Case {
        QString path;
        QString says;
    };
    std::vector<Case> cases = {
        {huge, huge + ": tem mais de 64 MB"},
        {zeros, "O arquivo não é um arquivo de relatório"},
        {dir.path(), dir.path() + ": não é um arquivo comum"},
    };
    // Tried last and only where a FIFO can be made: a reader that opened it would wait here for a
    // writer.
    if (testsupport::makeFifo(fifo.toStdString())) cases.push_back({fifo, fifo + ": não é um arquivo comum"});
    for (const auto& c : cases) {
        try {
            readArchive(c.path);
            ADD_FAILURE() << c.path.toStdString() << " read";
        } catch (const OutputError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.says)) << e.what();
        }
    }
}

}  // namespace
