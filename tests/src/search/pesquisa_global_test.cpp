// The single-choice and the report search dialogs on a small plant.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "platform/ui/data_grid.h"
#include "platform/ui/speed_button.h"
#include "src/search/pesquisa_global.h"
#include "src/search/pesquisa_global_kv.h"
#include "tests/src/search/search_fixture.h"

namespace {

using platform::data::Variant;
using search::pgStyle;
using search::TF_PesquisaGlobal7;
using search::TF_PesquisaGlobal7Report;
using search::TOperador;
using searchtest::SearchFixture;

// Texts of the rows loaded in the grid. Columns count from 0 as in the model, hidden ones
// included, so with ROWID hidden in column 0 the description is still column 2.
QStringList columnTexts(platform::ui::DataGridView* grid, int column) {
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->cellText(r, column);
    return out;
}

// Holds one single-choice dialog per test. It is made after the base fixture is up and freed
// before the base is taken down, so it does not outlive what the base provides.
class SingleChoice : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal7>(nullptr);
    }
    void TearDown() override {
        dialog.reset();
        SearchFixture::TearDown();
    }
    // The operator and the word are set first and the action runs the search with both. If the
    // search finds exactly one row the dialog accepts it and closes, so nothing may be done to the
    // open dialog after such a call.
    void search(const QString& word, TOperador op) {
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(op));
        dialog->Word_Search->setText(word);
        dialog->Pesquisar1->trigger();
    }
    std::unique_ptr<TF_PesquisaGlobal7> dialog;
};

// With ROWID in front, the numbers given to Open are 2 for the code and 3 for the description.
const std::string kWithRowid =
    "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";

// Two rows or none keep the dialog open, exactly one closes it with that row. The three searches
// run in this order because the last one ends the showing, which is why there is no reject().
TEST_F(SingleChoice, ASearchFindingOneRowAcceptsIt) {
    bool stillOpenOnTwo = false, stillOpenOnNone = false;
    int rowsOnTwo = 0;
    QString current, statusOnNone;
    whileShown(dialog.get(), [&] {
        search("MAMINHA", TOperador::Iniciado);
        stillOpenOnTwo = dialog->isVisible();
        rowsOnTwo = dialog->grid()->model()->rowCount();
        // Of the two rows found the first becomes the current one, ready for Enter.
        current = dialog->grid()->model()->cellText(dialog->grid()->currentRow(), 2);
        search("NADA", TOperador::Iniciado);
        stillOpenOnNone = dialog->isVisible();
        statusOnNone = dialog->L_Status->text();
        // Igual with "alcatra" in small letters matches only ALCATRA, so Open returns its code,
        // 102.
        search("alcatra", TOperador::Igual);
    });
    const Variant chosen = dialog->Open(kWithRowid, 2, 3, 1, pgStyle::pgWordSearch, "");
    EXPECT_TRUE(stillOpenOnTwo);
    EXPECT_EQ(rowsOnTwo, 2);
    EXPECT_EQ(current, "MAMINHA 50%");
    EXPECT_TRUE(stillOpenOnNone);
    EXPECT_EQ(statusOnNone, QStringLiteral("Nenhum registro encontrado para “NADA”."));
    EXPECT_EQ(chosen.toInt64(), 102);
}

// Enter in the word box searches and puts the focus in the grid, where Down
// goes to the next row, also with the statement's first column (ROWID) hidden.
TEST_F(SingleChoice, EnterInTheWordBoxSearchesAndTheArrowsThenMoveInTheGrid) {
    QWidget* focusAfterEnter = nullptr;
    int rows = 0, rowAfterEnter = -1, rowAfterDown = -1;
    whileShown(dialog.get(), [&] {
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(TOperador::Iniciado));
        // Typed and entered as key events, not through the action, so that the path from the Enter
        // key to the search and on to the focus is covered too.
        QTest::keyClicks(dialog->Word_Search, QStringLiteral("MAMINHA"));
        QTest::keyClick(dialog->Word_Search, Qt::Key_Return);
        focusAfterEnter = QApplication::focusWidget();
        rows = dialog->grid()->model()->rowCount();
        rowAfterEnter = dialog->grid()->currentRow();
        // Sent to whichever widget has the focus, as a real key would be. Naming the table here
        // would hide a focus that had stayed in the word box.
        if (focusAfterEnter) QTest::keyClick(focusAfterEnter, Qt::Key_Down);
        rowAfterDown = dialog->grid()->currentRow();
        dialog->reject();
    });
    dialog->Open(kWithRowid, 2, 3, 1, pgStyle::pgWordSearch, "");
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(focusAfterEnter, dialog->grid()->table());
    EXPECT_EQ(rowAfterEnter, 0);
    EXPECT_EQ(rowAfterDown, 1);
}

// A search and a title click both run the statement again, which could bring the hidden column
// back, so it is checked after the opening and after each of them.
TEST_F(SingleChoice, RowidHiddenAfterEveryOpenAndTitleClickOrdersOnTheServer) {
    std::vector<bool> hiddenAfter;
    std::vector<std::string> lines;
    QStringList chooser, ordered;
    whileShown(dialog.get(), [&] {
        for (int i = 0; i < dialog->ComboBox1->count(); ++i) chooser << dialog->ComboBox1->itemText(i);
        hiddenAfter.push_back(dialog->grid()->isColumnHidden(0));
        search("A", TOperador::Contendo);
        hiddenAfter.push_back(dialog->grid()->isColumnHidden(0));
        // The title is given by its place in the model, hidden ROWID included, so 2 is the
        // description.
        dialog->DBGrid1TitleClick(2);
        hiddenAfter.push_back(dialog->grid()->isColumnHidden(0));
        lines = dialog->query.sqlLines();
        ordered = columnTexts(dialog->grid(), 2).mid(0, 3);
        dialog->reject();
    });
    EXPECT_TRUE(dialog->Open(kWithRowid, 2, 3, 1, pgStyle::pgWordSearch, "").isNull());
    EXPECT_EQ(chooser, (QStringList{"Código", "Descrição"}));
    EXPECT_EQ(hiddenAfter, (std::vector<bool>{true, true, true}));
    // The next checks count back from the end, so they hold however many WHERE lines there are.
    // The size is asserted first because size() - 2 is unsigned and would wrap on a shorter list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "/* Clausula ORDER BY */");
    EXPECT_EQ(lines.back(), "ORDER BY \"Descrição\"");
    // The order is the server's, taken after the search for A, so the rows are both filtered and
    // sorted by description.
    EXPECT_EQ(ordered, (QStringList{"ACÉM Ω ESPECIAL", "ALCATRA", "CONTRA FILÉ"}));
}

// The shown columns fill the grid, the hidden ROWID taking no room, and
// every description is as wide as it needs (they all fit here).
TEST_F(SingleChoice, ShownColumnsFillTheGridAndShowEveryDescriptionWhole) {
    int shownWidth = -1, viewWidth = 0;
    std::vector<std::pair<int, int>> neededAndGiven;
    whileShown(dialog.get(), [&] {
        // Lets the pending layout and resize events run, so that the widths measured are the final
        // ones.
        QCoreApplication::processEvents();
        QTableView* table = dialog->grid()->table();
        shownWidth = 0;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->isColumnHidden(c)) continue;
            shownWidth += table->columnWidth(c);
            // What the view needs to draw the column's title and rows whole.
            const int needed = std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(c),
                                        table->horizontalHeader()->sectionSizeHint(c));
            // The needed width is asked for through QAbstractItemView because QTableView makes
            // sizeHintForColumn protected; being virtual, the table's own version still answers.
            neededAndGiven.emplace_back(needed, table->columnWidth(c));
        }
        viewWidth = table->viewport()->width();
        dialog->reject();
    });
    dialog->Open(
        "select d.rowid \"ROWID\", d.id_destino_abate \"Código\", d.descricao \"Descrição\", "
        "d.sigla \"Sigla\" from triva_pec.destino_abate d",
        2, 3, 1, pgStyle::pgWordSearch, "");
    EXPECT_EQ(shownWidth, viewWidth);
    // Four columns less the hidden ROWID. Without this count an empty list would pass the loop
    // below unnoticed.
    ASSERT_EQ(neededAndGiven.size(), 3u);
    for (const auto& [needed, given] : neededAndGiven) EXPECT_GE(given, needed);
}

// The first showing ends with the condition for ZZZ still in the query. The second Open must build
// its lines anew, with only its own ORDER BY.
TEST_F(SingleChoice, SecondOpenStartsFromItsOwnStatementAndServerErrorsReachTheCaller) {
    whileShown(dialog.get(), [&] {
        search("ZZZ", TOperador::Igual);
        dialog->reject();
    });
    dialog->Open(kWithRowid, 2, 3, 1, pgStyle::pgWordSearch, "");
    std::vector<std::string> second;
    whileShown(dialog.get(), [&] {
        // Read before any search, so these are the lines that Open itself wrote: the WHERE marker
        // has no condition under it, and the order given as "Código" comes out quoted.
        second = dialog->query.sqlLines();
        dialog->reject();
    });
    dialog->Open(kWithRowid, 2, 3, 1, pgStyle::pgSingle, "Código");
    const std::vector<std::string> expected = {"SELECT * FROM (",         kWithRowid,           ")", "/* Clausula WHERE */",
                                               "/* Clausula ORDER BY */", "ORDER BY \"Código\""};
    EXPECT_EQ(second, expected);
    // The table does not exist, so the statement fails on the server and the exception passes
    // through Open to the caller.
    EXPECT_THROW(dialog->Open("select x from nenhuma", 1, 1, 1, pgStyle::pgWordSearch, ""), platform::data::DatabaseError);
}

// Holds the report dialog, whose input goes into parametrosPesquisa rather than into arguments of
// Open. Open empties those parameters when it ends, so a test fills them again before each call.
class ReportSearch : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal7Report>(nullptr);
        // Collects what the dialog reports as a failure, so tests can tell a quiet failure, which
        // is only logged, from a message shown to the user.
        dialog->logFailure = [this](const std::string& message) { logged << QString::fromStdString(message); };
    }
    QStringList logged;
    void TearDown() override {
        dialog.reset();
        SearchFixture::TearDown();
    }
    // Prepares a list with tick boxes: SEL comes first and starts at 0, then the code and the
    // description. The order by code fixes which row is which, as tick() goes by row number.
    void multiSelection(const std::string& where) {
        dialog->parametrosPesquisa.Sql = "select 0 SEL, p.codigo_produto codigo, p.descricao from triva_ven.produto p where " +
                                         where + " order by p.codigo_produto";
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    }
    void tick(int row) {
        auto* model = dialog->grid()->model();
        // Goes through the model's check state, as a click on the box would, so the dialog sees
        // the change. The ticks are in column 0.
        model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
    }
    // The state of every box as "1" or "0" from the top down, so a whole pattern can be compared
    // at once.
    QStringList ticks() {
        QStringList out;
        auto* model = dialog->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << (model->data(model->index(r, 0), Qt::CheckStateRole).toInt() == Qt::Checked ? "1" : "0");
        return out;
    }
    std::unique_ptr<TF_PesquisaGlobal7Report> dialog;
};

// Rows 0 and 2 of 101, 102, 112 are ticked, so the codes 101 and 112 come back, in the order of
// the rows. With ticks in use the current row plays no part in the result.
TEST_F(ReportSearch, MultiSelectionReturnsTheTickedRowsInOrder) {
    multiSelection("p.codigo_produto in (101, 102, 112)");
    whileShown(dialog.get(), [&] {
        tick(0);
        tick(2);
        dialog->B_OK->click();
    });
    const auto chosen = dialog->Open();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QStringList{"101", "112"}));
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.empty()) << "the parameters are reset after Open";
}

// Ticks 1, 0, 1 become 0, 1, 0 and the current row stays at 1. The double click then ticks row 2
// as well and accepts, so the result is both the inverted tick on 102 and the clicked 112.
TEST_F(ReportSearch, InvertKeepsTheCurrentRowAndDoubleClickTicksAndAccepts) {
    multiSelection("p.codigo_produto in (101, 102, 112)");
    QStringList inverted;
    int currentAfter = -1;
    whileShown(dialog.get(), [&] {
        tick(0);
        tick(2);
        dialog->grid()->setCurrentRow(1);
        dialog->b_InverterSelecao->click();
        inverted = ticks();
        currentAfter = dialog->grid()->currentRow();
        dialog->grid()->setCurrentRow(2);
        dialog->cxGrid1DBTableView1DblClick();
    });
    const auto chosen = dialog->Open();
    EXPECT_EQ(inverted, (QStringList{"0", "1", "0"}));
    EXPECT_EQ(currentAfter, 1);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QStringList{"102", "112"}));
}

// There is no whileShown here: Open has to return by itself when the statement gives a single row.
// A dialog that waited for the user would leave this test hanging.
TEST_F(ReportSearch, OneRowIsAcceptedAtOnceThoughNeverTicked) {
    multiSelection("p.codigo_produto = 120");
    const auto chosen = dialog->Open();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{"120"});
}

// A statement with an ATIVO column brings up the panel with the two boxes. The list opens with the
// active lots only, and each change of a box runs the statement again with its own condition.
TEST_F(ReportSearch, TheActiveRuleFiltersAndPaintsInactiveRowsRed) {
    // quantidade doubles as the active flag: lots 5 and 12 active, 112 and 120 not.
    dialog->parametrosPesquisa.Sql =
        "select l.numero_lote lote, l.id_lote_abate id, l.quantidade ativo from triva_pec.lote_abate l "
        "order by l.numero_lote";
    QStringList activeOnly, inactiveOnly, neitherMessage;
    std::string lastLine;
    QColor inactiveText;
    bool panelShown = false;
    whileShown(dialog.get(), [&] {
        panelShown = !dialog->pnlAtivo->isHidden();
        activeOnly = columnTexts(dialog->grid(), 1);
        // The second box is ticked before the first is cleared, so that at least one is ticked
        // throughout. The other way round would bring up the message expected only at the end.
        dialog->chkInativos->setChecked(true);
        dialog->chkAtivos->setChecked(false);
        inactiveOnly = columnTexts(dialog->grid(), 1);
        lastLine = dialog->query.sqlLines().back();
        // Makes row 0 current so that the cell examined next, in row 1, is not in the current row.
        // Both rows shown are inactive lots at this point.
        dialog->grid()->setCurrentRow(0);
        inactiveText = dialog->grid()->cellStyle(1, 1).text;
        // Now neither box is ticked, which the dialog answers with one message.
        dialog->chkInativos->setChecked(false);
        neitherMessage = messages;
        dialog->reject();
    });
    const auto chosen = dialog->Open();
    EXPECT_FALSE(chosen.has_value());
    EXPECT_TRUE(panelShown);
    EXPECT_EQ(activeOnly, (QStringList{"5", "12"}));
    EXPECT_EQ(inactiveOnly, (QStringList{"112", "120"}));
    // The condition is added as a line of its own after the others, with ATIVO = 0 for the
    // inactive lots alone.
    EXPECT_EQ(lastLine, " AND ATIVO = 0 ");
    EXPECT_EQ(inactiveText, QColor(255, 0, 0));
    ASSERT_EQ(neitherMessage.size(), 1);
    EXPECT_EQ(neitherMessage[0], "Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

// Both a cancel and a failure give an empty optional; only the failure is logged, and neither
// shows a message. A caller cannot tell them apart by the result.
TEST_F(ReportSearch, CancelReturnsNoneAndAFailingStatementEndsQuietly) {
    multiSelection("1 = 1");
    whileShown(dialog.get(), [&] { dialog->B_Cancela->click(); });
    EXPECT_FALSE(dialog->Open().has_value());
    EXPECT_TRUE(dialog->parametrosPesquisa.Sql.empty());
    // Not filled again: the empty statement fails, quietly.
    EXPECT_TRUE(logged.isEmpty()) << "a cancel is no failure";
    // The cancelled Open has emptied the parameters too, so this call runs with no statement. It
    // must come back by itself, as nothing here would close a dialog.
    EXPECT_FALSE(dialog->Open().has_value());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(logged.size(), 1);
    // This statement would run, but multiple selection needs a SEL column to hold the ticks. The
    // log entry has to name the column that is absent.
    dialog->parametrosPesquisa.Sql = "select p.descricao from triva_ven.produto p";
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;  // but no SEL column
    EXPECT_FALSE(dialog->Open().has_value());
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[1].contains("SEL")) << logged[1].toStdString();
}

// The grid has a fixed set of columns: 0 for the ticks, 1 to 9 for data and 10 for the active
// flag. Five data columns leave 6 to 9 hidden, and single mode hides 0 as well.
TEST_F(ReportSearch, SingleModeShowsTheDataColumnsAndHidesTheRest) {
    dialog->parametrosPesquisa.Sql =
        "select p.codigo_produto, p.descricao, p.sequencial_produto, p.unidade, p.especie_volume, 1 ativo "
        "from triva_ven.produto p";
    std::vector<bool> hidden;
    QStringList chooser;
    whileShown(dialog.get(), [&] {
        for (int c = 0; c <= 10; ++c) hidden.push_back(dialog->grid()->isColumnHidden(c));
        for (int i = 0; i < dialog->ComboBox1->count(); ++i) chooser << dialog->ComboBox1->itemText(i);
        // The statement has no ORDER BY, so that row 3 is code 112 rests on the order in which the
        // plant's products are read.
        dialog->grid()->setCurrentRow(3);
        dialog->B_OK->click();
    });
    const auto chosen = dialog->Open();
    EXPECT_EQ(hidden, (std::vector<bool>{true, false, false, false, false, false, true, true, true, true, true}));
    // The aliases are not quoted here, so the names arrive in capitals. The active flag is left
    // out of the chooser, as it is out of the grid.
    EXPECT_EQ(chooser, (QStringList{"CODIGO_PRODUTO", "DESCRICAO", "SEQUENCIAL_PRODUTO", "UNIDADE", "ESPECIE_VOLUME"}));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{"112"});
}

}  // namespace

namespace {

using search::TF_PesquisaGlobal7Report;

// Everything after the word select, so the test can put SEL in front or leave it out. It finds two
// rows, because a single one would be accepted before the test could look at the grid.
const std::string kNineColumns =
    "p.codigo_produto c1, p.descricao c2, p.sequencial_produto c3, p.unidade c4, p.especie_volume c5, "
    "6 c6, 7 c7, 8 c8, 9 c9, 1 ativo from triva_ven.produto p where p.codigo_produto in (101, 102) "
    "order by p.codigo_produto";

// Nine data columns and the active flag fill the grid in both modes.
TEST_F(ReportSearch, NineDataColumnsAndTheActiveFlagFitTheGrid) {
    for (bool multi : {true, false}) {
        dialog->parametrosPesquisa.Sql = (multi ? "select 0 SEL, " : "select ") + kNineColumns;
        dialog->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        std::vector<bool> hidden;
        whileShown(dialog.get(), [&] {
            for (int c = 1; c <= 10; ++c) hidden.push_back(dialog->grid()->isColumnHidden(c));
            // Multiple selection takes the ticked row and single mode the current one. Both pick
            // the second row, so the same code, 102, is expected from each.
            if (multi) tick(1);
            else dialog->grid()->setCurrentRow(1);
            dialog->B_OK->click();
        });
        const auto chosen = dialog->Open();
        EXPECT_EQ(hidden, (std::vector<bool>{false, false, false, false, false, false, false, false, false, true}))
            << (multi ? "multi" : "single");
        ASSERT_TRUE(chosen.has_value()) << (multi ? "multi" : "single") << logged.join('\n').toStdString();
        EXPECT_EQ(*chosen, QStringList{"102"});
    }
}

// OK on an empty result in single mode gives the value of an empty row; a
// failure while the list is built returns the list as far as it was filled.
TEST_F(ReportSearch, EmptyResultsAndFailuresWhileBuildingTheList) {
    dialog->parametrosPesquisa.Sql = "select p.codigo_produto, p.descricao from triva_ven.produto p where 1 = 0";
    whileShown(dialog.get(), [&] { dialog->B_OK->click(); });
    const auto empty = dialog->Open();
    ASSERT_TRUE(empty.has_value()) << logged.join('\n').toStdString();
    // The optional is filled and holds one empty text, unlike a cancel, which gives none. A caller
    // has to be ready for an empty value in the list.
    EXPECT_EQ(*empty, QStringList{QString()});

    multiSelection("p.codigo_produto in (101, 102)");
    // Far beyond the statement's columns, so reading the result fails after the list has been
    // made. The caller gets an empty list rather than an empty optional, and the failure is
    // logged.
    dialog->ResultField = 99;
    whileShown(dialog.get(), [&] { dialog->B_OK->click(); });
    const auto failed = dialog->Open();
    // ResultField belongs to the dialog and not to the parameters, so it is put back by hand; 0
    // gives the first data column, as in the other tests.
    dialog->ResultField = 0;
    ASSERT_TRUE(failed.has_value()) << "the list was made before the failure";
    EXPECT_TRUE(failed->isEmpty());
    EXPECT_EQ(logged.size(), 1);

    // The second row's flag is no number: the first row's value was filled by then.
    dialog->parametrosPesquisa.Sql =
        "select decode(p.codigo_produto, 101, '1', 'x') SEL, p.codigo_produto codigo, p.descricao "
        "from triva_ven.produto p "
        "where p.codigo_produto in (101, 102) order by p.codigo_produto";
    dialog->parametrosPesquisa.utilizaMultiplasSelecao = true;
    // No box is touched: SEL comes as '1' for 101 and as 'x' for 102. The first row goes into the
    // list, then the second flag cannot be read as a number, and the list is returned with 101
    // only.
    whileShown(dialog.get(), [&] { dialog->B_OK->click(); });
    const auto partial = dialog->Open();
    ASSERT_TRUE(partial.has_value()) << logged.join('\n').toStdString();
    EXPECT_EQ(*partial, QStringList{"101"});
    EXPECT_EQ(logged.size(), 2);
}

// The word that finds nothing comes first, so the second search also proves that the text is
// cleared. All three descriptions, CONTRA FILÉ, ALCATRA and MAMINHA 50%, hold an A.
TEST_F(ReportSearch, AWordThatFindsNothingSaysSo) {
    multiSelection("p.codigo_produto in (101, 102, 112)");
    QString none, some;
    whileShown(dialog.get(), [&] {
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(TOperador::Contendo));
        dialog->Word_Search->setText("palete");
        dialog->Pesquisar1->trigger();
        none = dialog->L_Status->text();
        dialog->Word_Search->setText("a");
        dialog->Pesquisar1->trigger();
        some = dialog->L_Status->text();
        dialog->B_Cancela->click();
    });
    dialog->Open();
    EXPECT_EQ(none, QStringLiteral("Nenhum registro encontrado para “palete”."));
    EXPECT_TRUE(some.isEmpty()) << some.toStdString();
}

// After a change of the boxes one row found stays on show; a search asked for accepts it.
TEST_F(ReportSearch, TheBoxesSearchWithoutTheOneRowRule) {
    dialog->parametrosPesquisa.Sql =
        "select l.numero_lote lote, l.id_lote_abate id, l.quantidade ativo from triva_pec.lote_abate l "
        "order by l.numero_lote";
    bool openAfterBoxes = false;
    QStringList rowsAfterBoxes;
    whileShown(dialog.get(), [&] {
        dialog->ComboBox1->setCurrentIndex(0);
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(TOperador::Igual));
        dialog->Word_Search->setText("112");  // typing alone searches nothing
        // A real click rather than setChecked(), so the change comes in the way a user makes it.
        // It runs the search with the word already in the box.
        QTest::mouseClick(dialog->chkInativos, Qt::LeftButton);
        openAfterBoxes = dialog->isVisible();
        rowsAfterBoxes = columnTexts(dialog->grid(), 1);
        // The same word and the same single row, but now asked for by the action, so the dialog
        // accepts it and closes without a reject().
        dialog->Pesquisar1->trigger();
    });
    const auto chosen = dialog->Open();
    EXPECT_TRUE(openAfterBoxes);
    EXPECT_EQ(rowsAfterBoxes, QStringList{"112"});
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{"112"});
}

// One box is ticked beforehand, so selecting all has to set the others without turning this one
// off, which inverting would do. The current row, 2, must survive both buttons.
TEST_F(ReportSearch, SelectAllAndDeselectAllKeepTheCurrentRow) {
    multiSelection("p.codigo_produto in (101, 102, 112)");
    QStringList all, none;
    int currentAfter = -1;
    whileShown(dialog.get(), [&] {
        tick(1);
        dialog->grid()->setCurrentRow(2);
        QTest::mouseClick(dialog->b_SelecionarTodos, Qt::LeftButton);
        all = ticks();
        QTest::mouseClick(dialog->b_DesmarcarTodos, Qt::LeftButton);
        none = ticks();
        currentAfter = dialog->grid()->currentRow();
        dialog->B_Cancela->click();
    });
    dialog->Open();
    EXPECT_EQ(all, (QStringList{"1", "1", "1"}));
    EXPECT_EQ(none, (QStringList{"0", "0", "0"}));
    EXPECT_EQ(currentAfter, 2);
}

// The first data column never narrows below 50 pixels, fitted or dragged.
TEST_F(ReportSearch, TheFirstDataColumnKeepsItsMinimumWidth) {
    // The first column holds a single digit under a one-letter title, so fitting it to its
    // contents alone would make it narrower than the minimum.
    dialog->parametrosPesquisa.Sql = "select 1 x, p.descricao from triva_ven.produto p";
    int fitted = 0, dragged = 0;
    whileShown(dialog.get(), [&] {
        QCoreApplication::processEvents();
        fitted = dialog->grid()->table()->columnWidth(1);
        // Asks for 10 pixels, as dragging the edge of the title would; the header must stop at
        // exactly 50.
        dialog->grid()->table()->horizontalHeader()->resizeSection(1, 10);
        dragged = dialog->grid()->table()->columnWidth(1);
        dialog->reject();
    });
    dialog->Open();
    EXPECT_GE(fitted, 50);
    EXPECT_EQ(dragged, 50);
}

// In each of the three dialogs a key pressed in the open column or operator
// list only picks from it (Enter) or closes it (Escape): Enter does not
// accept the dialog with its current row, Escape does not cancel it.
TEST_F(SearchFixture, KeysInAnOpenListStayInTheListInEveryDialog) {
    const std::string products = "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";
    search::TF_PesquisaGlobal_kv lookup(nullptr);
    // The lookup dialog has to be given its connection by hand, as its own fixture does; the other
    // two are used without that step.
    lookup.qryPesquisa.setConnection(&library->DBXConnection);
    TF_PesquisaGlobal7 single(nullptr);
    TF_PesquisaGlobal7Report report(nullptr);
    // The three dialogs share the base TSearchDialog, which is enough for the keys, but their Open
    // calls differ, so each case brings its own way to open.
    struct Case {
        const char* name;
        search::TSearchDialog* dialog;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"lookup", &lookup, [&] { lookup.Open(products, 1, 1, 1, pgStyle::pgWordSearch, -1, ""); }},
        {"single choice", &single, [&] { single.Open(products, 1, 1, 1, pgStyle::pgWordSearch, ""); }},
        {"report", &report,
         [&] {
             report.parametrosPesquisa.Sql = "select p.codigo_produto codigo, p.descricao from triva_ven.produto p";
             report.parametrosPesquisa.DefaultField = 1;
             report.parametrosPesquisa.DefaultOperator = 1;
             report.Open();
         }},
    };
    for (const Case& c : cases) {
        // Names the dialog in every failure message below, since the same checks run for all
        // three.
        SCOPED_TRACE(c.name);
        search::TSearchDialog* dialog = c.dialog;
        struct Seen {
            bool openAfterEnter = false, openAfterEscape = false, closedList = false;
            int index = -1;
        };
        std::vector<Seen> seen;
        whileShown(dialog, [&] {
            for (QComboBox* list : {dialog->ComboBox1, dialog->ComboBox2}) {
                Seen s;
                // The entry chosen at the start differs between lists and dialogs, so the test
                // looks at how far the choice moved and not at the entry itself.
                const int before = list->currentIndex();
                list->setFocus();
                list->showPopup();
                // The keys go to the view of the opened list, which has the keyboard while it is
                // down, so they take the path where the dialog might wrongly catch them.
                QTest::keyClick(list->view(), Qt::Key_Down);
                QTest::keyClick(list->view(), Qt::Key_Return);
                s.openAfterEnter = dialog->isVisible();
                s.index = list->currentIndex() - before;
                // With the dialog closed the remaining steps mean nothing. Leaving before the
                // push_back makes the list too short, and the size check after Open reports it.
                if (!s.openAfterEnter) break;
                list->showPopup();
                QTest::keyClick(list->view(), Qt::Key_Escape);
                s.openAfterEscape = dialog->isVisible();
                s.closedList = !list->view()->isVisible();
                seen.push_back(s);
                // Here the entry has already been added, so a dialog closed by Escape on the
                // second list still gives two entries; the check of openAfterEscape in the last
                // loop catches that case.
                if (!s.openAfterEscape) break;
            }
            dialog->reject();
        });
        c.open();
        // Asserted rather than expected, because with no entries the loop below would check
        // nothing and pass.
        ASSERT_EQ(seen.size(), 2u) << "a key in an open list closed the dialog";
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.openAfterEnter && s.openAfterEscape && s.closedList);
            EXPECT_EQ(s.index, 1) << "Enter picks the row Down moved to";
        }
    }
}

}  // namespace
