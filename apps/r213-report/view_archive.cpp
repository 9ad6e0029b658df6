#include "apps/r213-report/view_archive.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/reporting/archive_device.h"
#include "src/screens/preview7.h"

int viewArchive(int argc, char** argv, const char* path) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("r213-report: --view needs a display\n", stderr);
        return 1;
    }
    QApplication app(argc, argv);
    std::shared_ptr<platform::reporting::Document> document;
    try {
        document = platform::reporting::readArchive(QString::fromLocal8Bit(path));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "r213-report: %s\n", e.what());
        return 1;
    }
    screens::TCF_Preview7 preview;
    screens::F_Preview7 = &preview;
    preview.ExecuteDocument(std::move(document));
    return 0;
}
