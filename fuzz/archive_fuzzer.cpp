// Any bytes as a report archive: the reader either gives a document or
// refuses the bytes with OutputError, and a document it gives is painted
// through the one paint path every device uses, in bounded time and memory,
// and written and read back as the same document.
// Any other exception, a crash, a hang or a sanitizer report is a finding.
// The corpus starts from archives of the demo plant (scripts/fuzz.sh).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "platform/reporting/archive_device.h"
#include "platform/reporting/page_painter.h"

namespace {

// Every page at a scale that fits it into a small image: what matters is
// that painting ends, not how the page looks.
void paintEveryPage(const platform::reporting::Document& doc) {
    QImage image(128, 128, QImage::Format_ARGB32_Premultiplied);
    for (const auto& page : doc.pages) {
        image.fill(Qt::white);
        QPainter painter(&image);
        platform::reporting::paintPage(painter, page, 128.0 / std::max(page.widthMm, page.heightMm));
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Fonts for the painter. Never destroyed: at exit Qt's own globals go first.
    static QGuiApplication* application = new QGuiApplication(*argc, *argv);
    (void)application;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<platform::reporting::Document> doc;
    try {
        doc = platform::reporting::documentFromArchive(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const platform::reporting::OutputError&) {
        return 0;
    }
    paintEveryPage(*doc);
    // What was read is written and read back as the same document.
    if (!(*platform::reporting::documentFromArchive(platform::reporting::archiveBytes(*doc)) == *doc)) std::abort();
    return 0;
}
