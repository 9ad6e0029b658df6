// The screen framework's captions, hints and menu items against the texts
// the system fixes for each screen, kept beside this test (texts/).
#include <gtest/gtest.h>

#include "src/screens/cf_global_form7.h"
#include "src/screens/cf_print_form7.h"
#include "src/screens/preview7.h"
#include "tests/support/screen_texts.h"

namespace {

QString texts(const char* file) { return QStringLiteral(R213_TEST_TEXTS "/") + QLatin1String(file); }

TEST(ScreenTexts, TheBaseScreen) {
    screens::TCF_Global_Form7 screen;
    testsupport::expectScreenTexts(&screen, texts("global_form7.tsv"));
}

TEST(ScreenTexts, TheReportParameterScreenBase) {
    screens::TCF_Print_Form7 screen;
    testsupport::expectScreenTexts(&screen, texts("print_form7.tsv"));
}

TEST(ScreenTexts, ThePreviewWindow) {
    screens::TCF_Preview7 preview;
    testsupport::expectScreenTexts(&preview, texts("preview7.tsv"));
}

}  // namespace
