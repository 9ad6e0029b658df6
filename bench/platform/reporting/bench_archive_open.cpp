// Opening report archives the way the viewer does (read the file, show
// page 1 at page width in a window of 1300 x 900), each in a process of its
// own so that its peak memory is its own: the archives of the hostile tests
// that once froze the viewer (now refused), the worst the format's limits
// let through, and, when given, real archives.
// Goal: any archive the reader takes shows page 1 within a second and in a
// few hundred MB.
// Usage: bench_archive_open [ARCHIVE.raf ...]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_viewer.h"
#include "tests/support/raw_archive.h"

namespace {

using namespace platform::reporting;
using testsupport::RawArchive;

QString repeated(int n) { return QString(n, QLatin1Char('x')); }

// The hostile archives of the tests that once froze the viewer.
QByteArray oneLineManyTexts() {  // 100,000 texts on one 10,000-character line
    RawArchive a;
    a.u32(1).font().u32(1).page().u32(100000);
    for (int i = 0; i < 100000; ++i) a.textItem(0, 0, 1, 10, 10, true);
    a.u32(1).line(repeated(10000));
    return a.bytes;
}
QByteArray manyFonts() {  // 200,000 fonts and 60,000 texts
    RawArchive a;
    a.u32(200000);
    for (int i = 0; i < 200000; ++i) a.font(QStringLiteral("Arial"), 1 + float(i % 900));
    a.u32(1).page().u32(60000);
    for (int i = 0; i < 60000; ++i) a.textItem(quint16(i), quint32(i), 1);
    a.u32(60000);
    for (int i = 0; i < 60000; ++i) a.line(QStringLiteral("x"));
    return a.bytes;
}
QByteArray oneHugeLine() {  // one line of 20 million characters
    RawArchive a;
    a.u32(1).font().u32(1).page().u32(1).textItem(0, 0, 1).u32(1).line(repeated(20000000));
    return a.bytes;
}

// The worst the limits let through, written by the archive's own writer.
Document withFonts(int count) {
    Document doc;
    for (int i = 0; i < count; ++i) doc.fonts->fonts.push_back({FontSpec{QStringLiteral("Arial"), 6 + i / 50.0f}, 2, 3});
    return doc;
}
Primitive text(uint16_t font, uint32_t line, float x, float y, bool clip) {
    Primitive p;
    p.kind = Primitive::Text;
    p.font = font;
    p.x = x;
    p.y = y;
    p.w = 20;
    p.h = 3;
    p.flags = clip ? Primitive::Clip : 0;
    p.firstLine = line;
    p.lineCount = 1;
    return p;
}
Primitive rect(float x, float y) {
    Primitive p;
    p.x = x;
    p.y = y;
    p.w = 20;
    p.h = 3;
    p.penPt = 0.5f;
    p.fill = 0xffeeeeee;
    return p;
}
// Pages of `page` until the next would pass the format's 64 MB or its million lines.
QByteArray filled(Document doc, const Page& page) {
    Document single = doc;
    single.pages = {page};
    const qsizetype one = archiveBytes(single).size();
    qsizetype pages = std::min<qsizetype>(10000, (qsizetype(63) << 20) / one);
    if (!page.lines.empty()) pages = std::min<qsizetype>(pages, 1000000 / qsizetype(page.lines.size()));
    for (qsizetype i = 0; i < pages; ++i) doc.pages.push_back(page);
    return archiveBytes(doc);
}
QByteArray fullestPages() {  // 10,000 clipped texts of 20 characters and 10,000 boxes a page
    Document doc = withFonts(4);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    for (uint32_t i = 0; i < 10000; ++i) {
        const float x = float(i % 100) * 2.9f, y = float(i / 100) * 2.05f;
        page.items.push_back(rect(x, y));
        page.items.push_back(text(uint16_t(i % 4), i, x, y, true));
        page.lines.push_back({repeated(20), 25});
    }
    return filled(doc, page);
}
QByteArray everyFontOnPageOne() {  // 1,000 fonts, a text in each
    Document doc = withFonts(1000);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    for (uint32_t i = 0; i < 1000; ++i) {
        page.items.push_back(text(uint16_t(i), i, float(i % 10) * 29, float(i / 10) * 2, false));
        page.lines.push_back({QStringLiteral("Contra filé"), 20});
    }
    doc.pages.push_back(page);
    return archiveBytes(doc);
}
QByteArray longestLines() {  // 20 lines of 10,000 characters a page
    Document doc = withFonts(1);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    for (uint32_t i = 0; i < 20; ++i) {
        page.items.push_back(text(0, i, 0, float(i) * 10, false));
        page.lines.push_back({repeated(10000), 99000});
    }
    return filled(doc, page);
}
// Text the report font lacks goes through the shaper and the fallback fonts.
QString chinese(int n) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(char16_t(0x4e00 + i % 2000));
    return s;
}
QByteArray longestShapedLine() {  // a line of 10,000 Chinese characters a page
    Document doc = withFonts(1);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    page.items.push_back(text(0, 0, 0, 10, false));
    page.lines.push_back({chinese(10000), 99000});
    return filled(doc, page);
}
QByteArray mostShapedLines() {  // 2,000 clipped texts of 5 Chinese characters a page
    Document doc = withFonts(4);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    for (uint32_t i = 0; i < 2000; ++i) {
        const float x = float(i % 40) * 7.2f, y = float(i / 40) * 4.1f;
        page.items.push_back(text(uint16_t(i % 4), i, x, y, true));
        page.lines.push_back({chinese(5), 25});
    }
    return filled(doc, page);
}
QByteArray mostLines() {  // the document's 1,000,000 lines, of one character
    Document doc = withFonts(1);
    Page page;
    page.widthMm = 297;
    page.heightMm = 210;
    for (uint32_t i = 0; i < 10000; ++i) {
        page.items.push_back(text(0, i, float(i % 100) * 2.9f, float(i / 100) * 2.05f, false));
        page.lines.push_back({QStringLiteral("x"), 1});
    }
    for (int i = 0; i < 100; ++i) doc.pages.push_back(page);
    return archiveBytes(doc);
}

struct Outcome {
    bool shown = false;
    double readMs = 0, showMs = 0;
    long maxRssMb = 0;
    char refusal[240] = {};
};

// In a child: read the file, show page 1, report through the pipe.
Outcome open(const QString& path) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Outcome o;
        int argc = 1;
        char name[] = "bench_archive_open";
        char* argv[] = {name, nullptr};
        QApplication app(argc, argv);
        PageViewer viewer;
        viewer.resize(1300, 900);
        viewer.show();
        QElapsedTimer clock;
        clock.start();
        try {
            auto doc = readArchive(path);
            o.readMs = double(clock.nsecsElapsed()) / 1e6;
            viewer.setDocument(std::move(doc));
            viewer.viewport()->grab();  // page 1 rendered and painted
            o.showMs = double(clock.nsecsElapsed()) / 1e6;
            o.shown = true;
        } catch (const std::exception& e) {
            o.readMs = o.showMs = double(clock.nsecsElapsed()) / 1e6;
            std::snprintf(o.refusal, sizeof o.refusal, "%s", e.what());
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        o.maxRssMb = usage.ru_maxrss / 1024;
        const ssize_t written = ::write(fds[1], &o, sizeof o);
        ::_exit(written == ssize_t(sizeof o) ? 0 : 1);
    }
    ::close(fds[1]);
    Outcome o;
    const ssize_t got = ::read(fds[0], &o, sizeof o);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof o))
        std::snprintf(o.refusal, sizeof o.refusal, "the child ended without an answer (status %d)", status);
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    struct Case {
        std::string what;
        QString path;
    };
    std::vector<Case> cases;
    auto add = [&](const std::string& what, const char* file, const std::function<QByteArray()>& make) {
        const QString path = dir.filePath(QString::fromLatin1(file));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return;
        f.write(make());
        cases.push_back({what, path});
    };
    add("100,000 texts on one 10,000-character line (refused)", "one-line.raf", oneLineManyTexts);
    add("200,000 fonts and 60,000 texts (refused)", "fonts.raf", manyFonts);
    add("one line of 20 million characters (refused)", "huge-line.raf", oneHugeLine);
    {
        const QString sparse = dir.filePath(QStringLiteral("sparse.raf"));
        QFile f(sparse);
        if (f.open(QIODevice::WriteOnly) && f.resize(qint64(500) << 20))
            cases.push_back({"a 500 MB sparse file (refused)", sparse});
    }
    add("the fullest pages: 10,000 clipped texts and 10,000 boxes each, to 64 MB", "fullest.raf", fullestPages);
    add("1,000 fonts, each on page 1", "every-font.raf", everyFontOnPageOne);
    add("the longest lines: 20 of 10,000 characters a page, to 64 MB", "longest.raf", longestLines);
    add("the document's 1,000,000 lines, of one character", "most-lines.raf", mostLines);
    add("text beyond ASCII at its limit: a line of 10,000 Chinese characters a page", "longest-shaped.raf", longestShapedLine);
    add("text beyond ASCII at its limit: 2,000 texts of 5 Chinese characters a page", "most-shaped.raf", mostShapedLines);
    for (int i = 1; i < argc; ++i) cases.push_back({argv[i], QFile::decodeName(argv[i])});

    std::printf("%-76s %10s %10s %10s %8s\n", "archive", "MB", "read ms", "page 1 ms", "peak MB");
    for (const Case& c : cases) {
        const Outcome o = open(c.path);
        std::printf("%-76s %10.1f %10.1f %10.1f %8ld\n", c.what.c_str(), double(QFileInfo(c.path).size()) / (1 << 20), o.readMs,
                    o.showMs, o.maxRssMb);
        if (!o.shown) std::printf("    %s\n", o.refusal);
        std::fflush(stdout);
    }
    return 0;
}
