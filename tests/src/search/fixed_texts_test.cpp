// The search dialogs' captions, hints, lists and menu items against the
// texts the system fixes for each dialog, kept beside this test (texts/).
#include <gtest/gtest.h>

#include "src/search/pesquisa_global.h"
#include "src/search/pesquisa_global_kv.h"
#include "tests/support/screen_texts.h"

namespace {

QString texts(const char* file) { return QStringLiteral(R213_TEST_TEXTS "/") + QLatin1String(file); }

TEST(SearchDialogTexts, TheLookupDialog) {
    search::TF_PesquisaGlobal_kv dialog(nullptr);
    testsupport::expectScreenTexts(&dialog, texts("lookup_dialog.tsv"));
}

TEST(SearchDialogTexts, TheSingleChoiceDialog) {
    search::TF_PesquisaGlobal7 dialog(nullptr);
    testsupport::expectScreenTexts(&dialog, texts("single_choice.tsv"));
}

TEST(SearchDialogTexts, TheMultiSelectionDialog) {
    search::TF_PesquisaGlobal7Report dialog(nullptr);
    testsupport::expectScreenTexts(&dialog, texts("report_search.tsv"));
}

}  // namespace
