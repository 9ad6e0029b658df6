// The lookup search dialog on a small plant: alias extraction, both data
// modes, the statement's marker lines, odd words, errors and the result.
#include <QComboBox>
#include <QLineEdit>
#include <QHeaderView>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "platform/ui/data_grid.h"
#include "platform/ui/speed_button.h"
#include "src/search/pesquisa_global_kv.h"
#include "tests/src/search/search_fixture.h"

namespace {

using search::pgStyle;
using search::TF_PesquisaGlobal_kv;
using search::TOperador;
using searchtest::SearchFixture;
using platform::data::Variant;

const std::string kProductSql =
    "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";

TEST(ExtraiCampos, AliasesOnceEachAndTheStatementWithoutThem) {
    struct Case {
        std::string sql;
        QStringList campos;
        std::string select;
    };
    const Case cases[] = {
        {"select a \"Nome\", b \"Nome Fantasia\" from t", {"Nome", "Nome Fantasia"}, "select a , b  from t"},
        {"select a \"X\", b \"Y\" from t union select c \"X\", d \"Y\" from u", {"X", "Y"},
         "select a , b  from t union select c , d  from u"},
        {"select rowid \"ROWID\", a \"Código\" from t", {"ROWID", "Código"}, "select rowid , a  from t"},
    };
    for (const Case& c : cases) {
        TF_PesquisaGlobal_kv dialog(nullptr);
        dialog.ExtraiCampos(c.sql);
        EXPECT_EQ(dialog.Campos(), c.campos) << c.sql;
        EXPECT_EQ(dialog.Select(), c.select) << c.sql;
    }
}

class LookupDialog : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal_kv>(nullptr);
        dialog->qryPesquisa.setConnection(&library->DBXConnection);
    }
    void TearDown() override {
        dialog.reset();
        SearchFixture::TearDown();
    }
    // Texts of column `column` of the rows the grid shows.
    QStringList shown(int column) const {
        QStringList out;
        auto* model = dialog->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->cellText(r, column);
        return out;
    }
    void search(const QString& word, TOperador op, QRadioButton* caseChoice = nullptr) {
        if (caseChoice) caseChoice->setChecked(true);
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(op));
        dialog->Word_Search->setText(word);
        if (dialog->pagedMode()) dialog->Localizar1->trigger();
    }
    std::unique_ptr<TF_PesquisaGlobal_kv> dialog;
};

TEST_F(LookupDialog, PagedSearchesKeepOneWhereLineBetweenTheMarkers) {
    std::vector<std::string> lines;
    QStringList afterQuote, afterPercent, afterOmega;
    whileShown(dialog.get(), [&] {
        search("abc", TOperador::Contendo);
        search("picanha d'ouro", TOperador::Iniciado);
        afterQuote = shown(1);
        lines = dialog->qryPesquisa.sqlLines();
        search("50%", TOperador::Contendo);
        afterPercent = shown(1);
        search("Ω", TOperador::Contendo);
        afterOmega = shown(1);
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, 2, "");
    const std::vector<std::string> expected = {
        "SELECT * FROM (", kProductSql, ")", "/* Clausula WHERE */",
        "WHERE Upper(\"Descrição\") LIKE 'PICANHA D''OURO%' ", "/* Clausula ORDER BY */"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(afterQuote, QStringList{"PICANHA D'OURO"});
    EXPECT_EQ(afterPercent, QStringList{"MAMINHA 50%"});
    EXPECT_EQ(afterOmega, QStringList{"ACÉM Ω ESPECIAL"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(LookupDialog, PagedSortingRewritesTheOrderByInTheGridsOrder) {
    std::vector<std::string> twoColumns, none;
    QStringList firstRows;
    whileShown(dialog.get(), [&] {
        search("a", TOperador::Contendo, dialog->RadioIdentico);
        dialog->grid()->clickTitle(1);
        dialog->grid()->clickTitle(0, Qt::ShiftModifier);
        twoColumns = dialog->qryPesquisa.sqlLines();
        firstRows = shown(1).mid(0, 2);
        dialog->grid()->clickTitle(0, Qt::ControlModifier);
        dialog->grid()->clickTitle(1, Qt::ControlModifier);
        none = dialog->qryPesquisa.sqlLines();
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, 2, "Código");
    ASSERT_EQ(twoColumns.size(), 7u);
    EXPECT_EQ(twoColumns[4], "WHERE \"Descrição\" LIKE '%a%' ");
    EXPECT_EQ(twoColumns[5], "/* Clausula ORDER BY */");
    EXPECT_EQ(twoColumns[6], "ORDER BY \"Descrição\" ASC, \"Código\" ASC");
    EXPECT_TRUE(firstRows.isEmpty()) << "no description holds a lower-case a";
    ASSERT_EQ(none.size(), 6u);
    EXPECT_EQ(none.back(), "/* Clausula ORDER BY */");
}

TEST_F(LookupDialog, PagedGridAsksForThePacketsItNeedsToFillItsView) {
    platform::data::Query query(&library->DBXConnection);
    query.setSql("select p.descricao from triva_ven.produto p order by p.sequencial_produto");
    platform::data::MemoryDataSet rows;
    rows.setSource(&query);
    rows.setPacketRecords(3);
    rows.open();
    platform::ui::DataGridModel model;
    model.setDataSet(&rows);
    model.bindAllFields();
    EXPECT_EQ(model.rowCount(), 3);
    ASSERT_TRUE(model.canFetchMore({}));
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.cellText(0, 0), "CONTRA FILÉ") << "rows already shown stay";
    model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 8);
    EXPECT_FALSE(model.canFetchMore({}));

    platform::ui::DataGridView view;
    rows.close();
    rows.open();
    view.setDataSet(&rows);
    view.model()->bindAllFields();
    view.resize(300, view.table()->verticalHeader()->defaultSectionSize() * 5);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GE(view.model()->rowCount(), 3);
    EXPECT_LT(view.model()->rowCount(), 8) << "a short view asks only for what it shows";
    view.table()->scrollToBottom();
    for (int i = 0; i < 5; ++i) view.table()->verticalScrollBar()->setValue(view.table()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model()->rowCount(), 8);
}

TEST_F(LookupDialog, AllRowsModeFiltersAsTheUserTypes) {
    const std::string lots = "select l.numero_lote \"Lote\", l.quantidade \"Qtd\" from triva_pec.lote_abate l";
    QStringList contains12, empty, sorted;
    QStringList messagesForWord;
    whileShown(dialog.get(), [&] {
        search("12", TOperador::Contendo);
        contains12 = shown(0);
        search("", TOperador::Contendo);
        empty = shown(0);
        search("1x", TOperador::Contendo);
        messagesForWord = messages;
        dialog->grid()->clickTitle(0);
        sorted = shown(0);
        dialog->reject();
    });
    dialog->Open(lots, 1, 1, 3, pgStyle::pgWordSearch, -1, "");
    EXPECT_EQ(contains12, QStringList{"12"});
    EXPECT_EQ(empty, (QStringList{"12", "112", "120", "5"}));
    ASSERT_EQ(messagesForWord.size(), 1);
    EXPECT_TRUE(messagesForWord[0].contains("not a valid number")) << messagesForWord[0].toStdString();
    EXPECT_EQ(sorted, (QStringList{"5", "12", "112", "120"})) << "a refused word leaves every row shown";
}

TEST_F(LookupDialog, AllRowsLikeOnTextMatchesTheStoredValueAndWildcardsLiterally) {
    QStringList quote, percent, backslash;
    whileShown(dialog.get(), [&] {
        search("  d'ouro\t", TOperador::Finalizado);
        quote = shown(1);
        search("50%", TOperador::Contendo);
        percent = shown(1);
        search("\\", TOperador::Contendo);
        backslash = shown(1);
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, -1, "");
    EXPECT_EQ(quote, QStringList{"PICANHA D'OURO"});
    EXPECT_EQ(percent, QStringList{"MAMINHA 50%"});
    EXPECT_EQ(backslash, QStringList{"COXÃO \\ DURO"});
}

TEST_F(LookupDialog, OkReturnsTheResultColumnWithItsTypeAndCancelReturnsNull) {
    whileShown(dialog.get(), [&] {
        dialog->grid()->setCurrentRow(1);
        QTest::keyClick(dialog->grid()->table(), Qt::Key_Return);
    });
    // In all-rows mode the statement runs without its aliases: the order names the raw column.
    const Variant chosen = dialog->Open(kProductSql, 2, 2, 3, pgStyle::pgSingle, -1, "CODIGO_PRODUTO");
    EXPECT_EQ(chosen.type(), platform::data::VarType::String);
    EXPECT_EQ(chosen.toString(), "CONTRA FILÉ");
    whileShown(dialog.get(), [&] { QTest::keyClick(dialog->grid()->table(), Qt::Key_Escape); });
    EXPECT_TRUE(dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, -1, "").isNull());
}

TEST_F(LookupDialog, RowidShowsInTheGridButNotInTheChooser) {
    const std::string sql = "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
                            "from triva_ven.produto p";
    QStringList chooser, captions, found;
    QString selected;
    whileShown(dialog.get(), [&] {
        for (int i = 0; i < dialog->ComboBox1->count(); ++i) chooser << dialog->ComboBox1->itemText(i);
        selected = dialog->ComboBox1->currentText();
        for (const auto& c : dialog->grid()->model()->columns()) captions << c.caption;
        dialog->ComboBox1->setCurrentIndex(0);
        search("120", TOperador::Igual);
        found = shown(2);
        dialog->reject();
    });
    dialog->Open(sql, 2, 3, 4, pgStyle::pgWordSearch, -1, "");
    EXPECT_EQ(chooser, (QStringList{"Código", "Descrição"}));
    EXPECT_EQ(selected, "Descrição") << "DefaultField 3 counts the ROWID entry";
    EXPECT_EQ(captions, (QStringList{"ROWID", "Código", "Descrição"}));
    EXPECT_EQ(found, QStringList{"FRALDINHA"}) << "the chooser's Código filters the code column, not ROWID";
}

TEST_F(LookupDialog, ServerErrorsReachTheCallerAtOpenAndTheBoxDuringASearch) {
    EXPECT_THROW(dialog->Open("select nada \"X\" from triva_ven.produto", 1, 1, 3, pgStyle::pgWordSearch, 5, ""),
                 platform::data::DatabaseError);
    EXPECT_FALSE(dialog->isVisible());
    const std::string sql = "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";
    bool openAfterError = false;
    QStringList rowsAfterRetry;
    whileShown(dialog.get(), [&] {
        dialog->ComboBox1->setEditable(true);
        dialog->ComboBox1->setEditText("Inexistente");
        search("x", TOperador::Contendo);
        openAfterError = dialog->isVisible();
        dialog->ComboBox1->setEditable(false);
        dialog->ComboBox1->setCurrentIndex(1);
        search("ALCATRA", TOperador::Igual);
        rowsAfterRetry = shown(1);
        dialog->reject();
    });
    dialog->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, 5, "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Inexistente")) << messages[0].toStdString();
    EXPECT_TRUE(openAfterError);
    EXPECT_EQ(rowsAfterRetry, QStringList{"ALCATRA"});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
