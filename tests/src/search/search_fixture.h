#pragma once
// A small plant with products and slaughter lots for the search dialogs, the
// main connection of Global_Library on it, and the message boxes recorded.

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/guard.h"
#include "server/embedded/database.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace searchtest {

using platform::data::Variant;

// Products: (sequencial, codigo, descricao).
inline const std::vector<std::tuple<int, int, std::string>> kProducts = {
    {1, 101, "CONTRA FILÉ"}, {2, 102, "ALCATRA"},     {3, 12, "PICANHA D'OURO"}, {4, 112, "MAMINHA 50%"},
    {5, 120, "FRALDINHA"},   {6, 130, "MAMINHA 500"}, {7, 140, "COXÃO \\ DURO"}, {8, 150, "ACÉM Ω ESPECIAL"},
};

class SearchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        {
            server::embedded::DatabaseWriter writer(db.path);
            auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao"});
            for (const auto& [seq, code, text] : kProducts)
                produto.row({Variant(int64_t{seq}), Variant(int64_t{code}), Variant(text)});
            auto lote = writer.prepare("triva_pec.lote_abate", {"id_lote_abate", "numero_lote", "quantidade"});
            const std::pair<int, int> lots[] = {{12, 1}, {112, 0}, {120, 0}, {5, 1}};
            int id = 1;
            for (const auto& [numero, ativo] : lots)
                lote.row({Variant(int64_t{id++}), Variant(int64_t{numero}), Variant(int64_t{ativo})});
            writer.commit();
        }
        library = std::make_unique<session::ScopedGlobalLibrary>();
        db.configure(library->DBXConnection, "1");
        previousHook = platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
    }
    void TearDown() override {
        platform::ui::setMessageHook(previousHook);
        library.reset();
    }

    // Runs `step` inside the dialog's modal loop, after the events queued by
    // its showing. A dialog the step leaves open is cancelled a few seconds
    // later, so a failing test cannot hang; the wait starts once the step
    // has run, so a slow machine cannot cancel the dialog before it.
    static void whileShown(QDialog* dialog, std::function<void()> step) {
        // Posted from the loop itself, so it comes after what the showing posted.
        QTimer::singleShot(0, dialog, [dialog, step] {
            QTimer::singleShot(0, dialog, [dialog, step] {
                if (!dialog->isVisible()) return;
                step();
                QTimer::singleShot(5000, dialog, [dialog] {
                    if (dialog->isVisible()) dialog->reject();
                });
            });
        });
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<session::ScopedGlobalLibrary> library;
    platform::ui::MessageHook previousHook;
    QStringList messages;
};

}  // namespace searchtest
