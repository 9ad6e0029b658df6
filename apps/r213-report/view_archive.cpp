#include "apps/r213-report/view_archive.h"

#include <QApplication>
#include <cstdio>

#include "platform/ui/display.h"
#include "platform/ui/translations.h"
#include "src/screens/preview7.h"

int viewArchive(int argc, char** argv, const char* path) {
    if (!platform::ui::windowSystemAvailable()) {
        std::fprintf(stderr, "r213-report: --view %s\n", qPrintable(platform::ui::noWindowSystemMessage()));
        return 1;
    }
    QApplication app(argc, argv);
    // The preview and its print dialog in the clerks' Portuguese, as in the module.
    const platform::ui::Translations translations;
    try {
        screens::showArchiveNamed(path);  // the bytes as given: a name need not be UTF-8
    } catch (const std::exception& e) {
        std::fprintf(stderr, "r213-report: %s\n", e.what());
        return 1;
    }
    return 0;
}
