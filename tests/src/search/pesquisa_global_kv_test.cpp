// The lookup search dialog on a small plant: alias extraction, both data
// modes, the statement's marker lines, odd words, errors and the result.
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <algorithm>

#include "platform/ui/data_grid.h"
#include "platform/ui/speed_button.h"
#include "server/embedded/database.h"
#include "src/search/pesquisa_global_kv.h"
#include "tests/src/search/search_fixture.h"

namespace {

using platform::data::Variant;
using search::pgStyle;
using search::TF_PesquisaGlobal_kv;
using search::TOperador;
using searchtest::SearchFixture;

// Two quoted aliases that serve both as grid captions and as names in the WHERE and ORDER BY
// lines. Open counts the statement's columns from 1 (1 the code, 2 the description), while shown()
// and the grid count from 0.
const std::string kProductSql = "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";

// Only the quoted alias is cut out, so the blanks on both sides of it stay: a "Nome", b becomes a
// , b with the space before the comma kept. In a union the aliases are cut from both halves but
// listed once, in the order first met.
TEST(ExtraiCampos, AliasesOnceEachAndTheStatementWithoutThem) {
    struct Case {
        std::string sql;
        QStringList campos;
        std::string select;
    };
    const Case cases[] = {
        {"select a \"Nome\", b \"Nome Fantasia\" from t", {"Nome", "Nome Fantasia"}, "select a , b  from t"},
        {"select a \"X\", b \"Y\" from t union select c \"X\", d \"Y\" from u",
         {"X", "Y"},
         "select a , b  from t union select c , d  from u"},
        {"select rowid \"ROWID\", a \"Código\" from t", {"ROWID", "Código"}, "select rowid , a  from t"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, so that aliases gathered from one statement cannot turn up
        // in the list of the next.
        TF_PesquisaGlobal_kv dialog(nullptr);
        dialog.ExtraiCampos(c.sql);
        EXPECT_EQ(dialog.Campos(), c.campos) << c.sql;
        EXPECT_EQ(dialog.Select(), c.select) << c.sql;
    }
}

// Ties one lookup dialog to the test database. Tests read the results inside whileShown and
// compare them after Open has returned, so the variables they fill are declared outside the
// lambda.
class LookupDialog : public SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        dialog = std::make_unique<TF_PesquisaGlobal_kv>(nullptr);
        // The dialog's own query has no connection until it is given one here. This must follow
        // the base SetUp, which makes the library it points into, and come before any Open.
        dialog->qryPesquisa.setConnection(&library->DBXConnection);
    }
    void TearDown() override {
        // The query still points at the library's connection, so the dialog goes first and the
        // base fixture after it.
        dialog.reset();
        SearchFixture::TearDown();
    }
    // Texts of column `column` of the rows the grid shows.
    QStringList shown(int column) const {
        QStringList out;
        // In paged mode the model's row count covers the packets fetched so far, so this may be
        // fewer rows than the statement finds. Tests that compare whole results keep them small.
        auto* model = dialog->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r) out << model->cellText(r, column);
        return out;
    }
    // Searches as a user would in either mode. The case choice and the operator are set before the
    // word, because in all-rows mode the change of the word is what filters, and it must meet the
    // new settings.
    void search(const QString& word, TOperador op, QRadioButton* caseChoice = nullptr) {
        if (caseChoice) caseChoice->setChecked(true);
        // The entries of ComboBox2 must stand in the order of TOperador, since the enum value is
        // used as the index.
        dialog->ComboBox2->setCurrentIndex(static_cast<int>(op));
        // All rows filter as the word changes: the same word again changes it twice.
        if (!dialog->pagedMode() && dialog->Word_Search->text() == word) dialog->Word_Search->clear();
        dialog->Word_Search->setText(word);
        // In paged mode a new word alone runs nothing; the action sends the statement to the
        // server.
        if (dialog->pagedMode()) dialog->Localizar1->trigger();
    }
    std::unique_ptr<TF_PesquisaGlobal_kv> dialog;
};

// Runs four searches in one showing to prove that each WHERE line replaces the one before it.
// After "abc" and then "picanha d'ouro" a single WHERE line is left, with the word in capitals and
// its quote doubled.
TEST_F(LookupDialog, PagedSearchesKeepOneWhereLineBetweenTheMarkers) {
    std::vector<std::string> lines;
    QStringList afterQuote, afterPercent, afterOmega;
    // The lambda is handed over before Open is called, because Open returns only when the dialog
    // closes. The lambda therefore has to end the dialog itself, here with reject().
    whileShown(dialog.get(), [&] {
        search("abc", TOperador::Contendo);
        search("picanha d'ouro", TOperador::Iniciado);
        afterQuote = shown(1);
        // Copied now, since the searches for "50%" and "Ω" that follow rewrite the same lines.
        lines = dialog->qryPesquisa.sqlLines();
        search("50%", TOperador::Contendo);
        afterPercent = shown(1);
        search("Ω", TOperador::Contendo);
        afterOmega = shown(1);
        dialog->reject();
    });
    // Packets of two rows put the dialog in paged mode. The result for "50%" has exactly two rows,
    // so it still fits in the first packet.
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, 2, "");
    const std::vector<std::string> expected = {
        "SELECT * FROM (",        kProductSql, ")", "/* Clausula WHERE */", "WHERE Upper(\"Descrição\") LIKE 'PICANHA D''OURO%' ",
        "/* Clausula ORDER BY */"};
    // Both marker lines are expected although no order was asked for: they hold the places where
    // the WHERE and ORDER BY lines go in.
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(afterQuote, QStringList{"PICANHA D'OURO"});
    EXPECT_EQ(afterPercent, (QStringList{"MAMINHA 50%", "MAMINHA 500"})) << "the typed % is a wildcard";
    EXPECT_EQ(afterOmega, QStringList{"ACÉM Ω ESPECIAL"});
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// A plain click starts a new order, Shift adds a column to it and Ctrl takes one out. The opening
// order by Código must not stay in front, so the expected line has Descrição first.
TEST_F(LookupDialog, PagedSortingRewritesTheOrderByInTheGridsOrder) {
    std::vector<std::string> twoColumns, none;
    QStringList firstRows;
    whileShown(dialog.get(), [&] {
        // RadioIdentico compares the text as it stands, so the WHERE line carries no Upper() and
        // the lower-case a matches none of the capital descriptions.
        search("a", TOperador::Contendo, dialog->RadioIdentico);
        dialog->grid()->clickTitle(1);
        dialog->grid()->clickTitle(0, Qt::ShiftModifier);
        twoColumns = dialog->qryPesquisa.sqlLines();
        firstRows = shown(1).mid(0, 2);
        // With both columns taken out of the order, the ORDER BY line must go altogether rather
        // than stay behind with an empty list.
        dialog->grid()->clickTitle(0, Qt::ControlModifier);
        dialog->grid()->clickTitle(1, Qt::ControlModifier);
        none = dialog->qryPesquisa.sqlLines();
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, 2, "Código");
    // Three lines for the wrapped statement, the WHERE marker with its line and the ORDER BY
    // marker with its line make seven. The size is asserted first because the checks below index
    // up to 6.
    ASSERT_EQ(twoColumns.size(), 7u);
    EXPECT_EQ(twoColumns[4], "WHERE \"Descrição\" LIKE '%a%' ");
    EXPECT_EQ(twoColumns[5], "/* Clausula ORDER BY */");
    EXPECT_EQ(twoColumns[6], "ORDER BY \"Descrição\" ASC, \"Código\" ASC");
    EXPECT_TRUE(firstRows.isEmpty()) << "no description holds a lower-case a";
    // Without an order one line fewer is left, and the marker is now the last one, ready for the
    // next click on a title.
    ASSERT_EQ(none.size(), 6u);
    EXPECT_EQ(none.back(), "/* Clausula ORDER BY */");
}

// Works on the model and the view without the dialog. The eight products come in packets of three,
// so the row count goes 3, 6, 8, and the short last packet tells the model that nothing is left to
// fetch.
TEST_F(LookupDialog, PagedGridAsksForThePacketsItNeedsToFillItsView) {
    platform::data::Query query(&library->DBXConnection);
    query.setSql("select p.descricao from triva_ven.produto p order by p.sequencial_produto");
    platform::data::MemoryDataSet rows;
    rows.setSource(&query);
    // The packet size is set before open(), which already reads the first packet.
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
    // Closing and opening drops the eight rows already read, so the view starts again from the
    // first packet; otherwise the check that it holds fewer than eight would fail at once.
    rows.close();
    rows.open();
    view.setDataSet(&rows);
    view.model()->bindAllFields();
    // Room for five rows at most, the titles included. Two packets give six rows, enough to fill
    // it, so a third would be one more than the view needs.
    view.resize(300, view.table()->verticalHeader()->defaultSectionSize() * 5);
    view.show();
    QCoreApplication::processEvents();
    EXPECT_GE(view.model()->rowCount(), 3);
    EXPECT_LT(view.model()->rowCount(), 8) << "a short view asks only for what it shows";
    view.table()->scrollToBottom();
    // Fetching rows moves the scroll bar's maximum further down, so one jump to the end may not
    // reach the true end. The jump is repeated against the new maximum.
    for (int i = 0; i < 5; ++i) view.table()->verticalScrollBar()->setValue(view.table()->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.model()->rowCount(), 8);
}

// Paged mode keeps one buffer of rows in memory however far the grid
// scrolls, never runs the statement again from the top while it scrolls on
// (measuring the columns included), and a row scrolled back to is read again, the same.
TEST_F(LookupDialog, PagedModeHoldsOneBufferWhileTheGridScrolls) {
    // Far more rows than the 512 allowed in memory below, so a dialog that kept every packet would
    // be caught.
    constexpr int kRows = 3000;
    {
        // The writer lives in its own block, so it is committed and gone before the dialog reads
        // the table.
        server::embedded::DatabaseWriter writer(db.path);
        auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao"});
        // Row i gets sequence 1000 + i and code 100000 + i. The statement asks for sequences above
        // 1000, which keeps the fixture's own products out and makes grid row r hold code 100001 +
        // r.
        for (int i = 1; i <= kRows; ++i)
            produto.row({Variant(int64_t{1000 + i}), Variant(int64_t{100000 + i}), Variant("CORTE " + std::to_string(i))});
        writer.commit();
    }
    const std::string sql =
        "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p "
        "where p.sequencial_produto > 1000";
    int mostHeld = 0, rowsShown = 0, rewinds = 0;
    QString lastCode, backAgain;
    Variant chosen;
    whileShown(dialog.get(), [&] {
        QTableView* table = dialog->grid()->table();
        const int watch =
            dialog->qryPesquisa.addObserver([&](platform::data::DataSet& query, platform::data::DataSetEvent event) {
                if (event == platform::data::DataSetEvent::RowChanged && query.recNo() == 1) ++rewinds;
            });
        // Each step scrolls to the bottom, which makes the grid fetch more. With packets of 100
        // rows about 30 steps are enough; the limit of 200 keeps a grid that stops growing from
        // looping for ever.
        for (int step = 0; step < 200 && dialog->grid()->model()->canFetchMore({}); ++step) {
            table->scrollToBottom();
            QCoreApplication::processEvents();
            mostHeld = std::max(mostHeld, dialog->cdsPesquisa.heldRows());
        }
        // Removed before the scroll back to the top, as reading the first rows again may well
        // bring the query back to record 1.
        dialog->qryPesquisa.removeObserver(watch);
        rowsShown = dialog->grid()->model()->rowCount();
        lastCode = dialog->grid()->model()->cellText(rowsShown - 1, 0);
        table->scrollToTop();
        QCoreApplication::processEvents();
        // Row 1 is the second row, code 100002. It was read at the start and has long left the
        // buffer, so a right answer here shows that it was fetched again.
        backAgain = dialog->grid()->model()->cellText(1, 0);
        dialog->grid()->setCurrentRow(kRows / 2);
        dialog->B_OKClick();
    });
    chosen = dialog->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, 100, "");
    EXPECT_EQ(rowsShown, kRows);
    EXPECT_EQ(lastCode, QString::number(100000 + kRows));
    EXPECT_EQ(backAgain, "100002");
    EXPECT_LE(mostHeld, 512) << "one buffer, not every packet";
    EXPECT_EQ(rewinds, 0) << "the statement ran again from the top while the grid scrolled on";
    // Grid rows count from 0: row 1500 is product 1501, so the code returned is 101501.
    EXPECT_EQ(chosen.toInt64(), 100000 + kRows / 2 + 1);
}

// All rows: a column's values filter the rows, with the word's filter too.
TEST_F(LookupDialog, AllRowsColumnFilterKeepsTheRowsHoldingTheValue) {
    QStringList offered, filtered, withWord, cleared;
    whileShown(dialog.get(), [&] {
        for (const Variant& v : dialog->grid()->columnValues(1)) offered << QString::fromStdString(v.toString());
        dialog->grid()->setColumnFilter(1, Variant("ALCATRA"));
        filtered = shown(0);
        search("PIC", TOperador::Iniciado);
        withWord = shown(0);
        // An empty optional lifts the filter of this column only; the word typed before stays in
        // force.
        dialog->grid()->setColumnFilter(1, std::nullopt);
        cleared = shown(0);
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, -1, "");
    EXPECT_EQ(offered.size(), 8);
    EXPECT_EQ(offered.front(), "ACÉM Ω ESPECIAL");
    EXPECT_EQ(filtered, QStringList{"102"});
    EXPECT_TRUE(withWord.isEmpty());
    EXPECT_EQ(cleared, QStringList{"12"});
}

// A right click on a column's title offers its values in all-rows mode, not
// in paged mode (the grid holds a buffer only); a value chosen keeps the rows holding it.
TEST_F(LookupDialog, OnlyAllRowsModeOffersAColumnsValuesOnItsTitle) {
    for (int packet : {-1, 5}) {
        QStringList offered, filtered;
        whileShown(dialog.get(), [&] {
            QHeaderView* titles = dialog->grid()->table()->horizontalHeader();
            // Set before the click is sent, so that it runs while the menu is up even when showing
            // the menu holds up the code that opened it.
            QTimer::singleShot(0, dialog.get(), [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu) return;
                for (QAction* action : menu->actions())
                    if (!action->isSeparator()) offered << action->text();
                for (QAction* action : menu->actions())
                    if (action->text() == QStringLiteral("ALCATRA")) menu->setActiveAction(action);
                // Return picks the value when it was found. Escape closes a menu that lacks it, as
                // in paged mode, so that the test can go on instead of hanging on an open menu.
                QTest::keyClick(menu, menu->activeAction() ? Qt::Key_Return : Qt::Key_Escape);
            });
            // A point five pixels inside the title of column 1, the description, at half height.
            // The event goes to the header's viewport, which is the widget that a real click would
            // reach.
            const QPoint at(titles->sectionViewportPosition(1) + 5, titles->height() / 2);
            QContextMenuEvent click(QContextMenuEvent::Mouse, at, titles->viewport()->mapToGlobal(at));
            QApplication::sendEvent(titles->viewport(), &click);
            QCoreApplication::processEvents();
            filtered = shown(0);
            dialog->reject();
        });
        dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, packet, "");
        if (packet < 0) {
            EXPECT_EQ(offered.size(), 9) << "(Todos) and the eight descriptions";
            EXPECT_EQ(offered.value(0), QStringLiteral("(Todos)"));
            EXPECT_EQ(filtered, QStringList{"102"});
        } else {
            // Only the dialog's own menu.
            EXPECT_FALSE(offered.contains(QStringLiteral("(Todos)"))) << offered.join('|').toStdString();
            EXPECT_FALSE(offered.contains(QStringLiteral("ALCATRA"))) << offered.join('|').toStdString();
        }
    }
}

// Lote holds numbers, so even under Contendo the word is compared as a whole number: "12" finds
// lot 12 but neither 112 nor 120. An empty word lifts the filter and raises no message.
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
        // Copied straight after the bad word. A count of one also proves that "12" and the empty
        // word before it were accepted without a message.
        messagesForWord = messages;
        // Sorting must go by value: as text, 5 would come after 120, but the expected order puts
        // it first.
        dialog->grid()->clickTitle(0);
        sorted = shown(0);
        dialog->reject();
    });
    dialog->Open(lots, 1, 1, 3, pgStyle::pgWordSearch, -1, "");
    EXPECT_EQ(contains12, QStringList{"12"});
    EXPECT_EQ(empty, (QStringList{"12", "112", "120", "5"}));
    ASSERT_EQ(messagesForWord.size(), 1);
    EXPECT_TRUE(messagesForWord[0].contains("não é um número válido para o campo “Lote”")) << messagesForWord[0].toStdString();
    EXPECT_EQ(sorted, (QStringList{"5", "12", "112", "120"})) << "a refused word leaves every row shown";
}

// The predicate of each operator for a word, and the rows it selects on the
// server: the comparisons compare with a string literal, a % or _ typed in
// the word is a wildcard, a quote stays inside the literal.
TEST(Predicado, EachOperatorWritesItsPredicate) {
    struct Case {
        TOperador op;
        QString word;
        QString predicate;
    };
    const Case cases[] = {
        {TOperador::Iniciado, "ALC", "LIKE 'ALC%' "},  {TOperador::Finalizado, "  d'ouro\t", "LIKE '%d''ouro' "},
        {TOperador::Contendo, "50%", "LIKE '%50%%' "}, {TOperador::Igual, "120", "= '120' "},
        {TOperador::Menor, "120", "< '120' "},         {TOperador::MenorIgual, "120", "<= '120' "},
        {TOperador::Maior, "120", "> '120' "},         {TOperador::MaiorIgual, "120", ">= '120' "},
        {TOperador::Diferente, "120", "<> '120' "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TF_PesquisaGlobal_kv::Predicado(search::operatorText(c.op), c.word), c.predicate)
            << search::operatorText(c.op).toStdString();
    // An operator text that is not in the list gives no predicate at all. QString compares null
    // and empty as equal, so either would pass.
    EXPECT_EQ(TF_PesquisaGlobal_kv::Predicado("?", "x"), QString());
}

// The same cases run against the server and against the rows in memory, and both must select the
// same codes. Below 102 come 12 and 101, which only a numeric comparison gives: as text "12" sorts
// after "102".
TEST_F(LookupDialog, EachOperatorSelectsItsRowsOnTheServer) {
    // The codes compared as typed (numbers with numbers), the descriptions in capitals.
    struct Case {
        TOperador op;
        QString word;
        int column;  // 0 code, 1 description
        QStringList codes;
    };
    // In "MAMINHA 5_0" the _ stands for one character and the 0 after it must match, so MAMINHA
    // 500 is found and MAMINHA 50% is not.
    const Case cases[] = {
        {TOperador::Iniciado, "maminha", 1, {"112", "130"}},
        {TOperador::Finalizado, "d'ouro", 1, {"12"}},
        {TOperador::Contendo, "50%", 1, {"112", "130"}},  // the typed % is a wildcard too
        {TOperador::Contendo, "MAMINHA 5_0", 1, {"130"}},
        {TOperador::Igual, "120", 0, {"120"}},
        {TOperador::Menor, "102", 0, {"12", "101"}},
        {TOperador::MenorIgual, "102", 0, {"12", "101", "102"}},
        {TOperador::Maior, "130", 0, {"140", "150"}},
        {TOperador::MaiorIgual, "130", 0, {"130", "140", "150"}},
        {TOperador::Diferente, "101", 0, {"12", "102", "112", "120", "130", "140", "150"}},
    };
    for (int packet : {50, -1}) {
        std::vector<QStringList> found;
        whileShown(dialog.get(), [&] {
            for (const Case& c : cases) {
                dialog->ComboBox1->setCurrentIndex(c.column);
                // Codes are searched with RadioIdentico and descriptions with RadioMaiuscula, so
                // "maminha" in small letters still finds the descriptions in capitals.
                search(c.word, c.op, c.column == 0 ? dialog->RadioIdentico : dialog->RadioMaiuscula);
                QStringList codes = shown(0);
                // Open is given no order here, so the rows may come in any sequence. They are
                // sorted as numbers to match the lists above.
                std::sort(codes.begin(), codes.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
                found.push_back(codes);
            }
            dialog->reject();
        });
        dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, packet, "");
        // Checked before the loop that pairs results with cases by index, in case the lambda did
        // not get through all of them.
        ASSERT_EQ(found.size(), std::size(cases));
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], cases[i].codes) << "packet " << packet << ": " << search::operatorText(cases[i].op).toStdString()
                                                << " " << cases[i].word.toStdString();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// "Minúsculas" lowers the word (A-Z only) and the column alike.
TEST_F(LookupDialog, TheLowerCaseChoiceLowersTheWordAndTheColumn) {
    std::string whereLine;
    QStringList found;
    whileShown(dialog.get(), [&] {
        search("PicaNHA D'", TOperador::Iniciado, dialog->RadioMinuscula);
        whereLine = dialog->qryPesquisa.line(4);
        found = shown(1);
        dialog->reject();
    });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, 5, "");
    EXPECT_EQ(whereLine, "WHERE Lower(\"Descrição\") LIKE 'picanha d''%' ");
    EXPECT_EQ(found, QStringList{"PICANHA D'OURO"});
}

// A word that finds nothing says so under the grid, in both modes; the
// next showing of the dialog, its rows all there, does not repeat it.
TEST_F(LookupDialog, AWordThatFindsNothingSaysSo) {
    for (int packet : {5, -1}) {
        QString atShow, none, some;
        whileShown(dialog.get(), [&] {
            // Read before any search. In the second pass the dialog was last closed on a word that
            // found nothing, so a text kept from that showing would appear here.
            atShow = dialog->L_Status->text();
            search("alcatra", TOperador::Contendo);
            some = dialog->L_Status->text();
            search("palete", TOperador::Contendo);
            none = dialog->L_Status->text();
            dialog->reject();
        });
        dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, packet, "");
        EXPECT_TRUE(atShow.isEmpty()) << packet << ": " << atShow.toStdString();
        EXPECT_EQ(none, QStringLiteral("Nenhum registro encontrado para “palete”.")) << packet;
        EXPECT_TRUE(some.isEmpty()) << packet;
    }
}

// Closing the dialog by its buttons releases the aliases, as closing the window does.
TEST_F(LookupDialog, ClosingReleasesTheAliases) {
    // Campos() is empty again once Open has returned, so code that needs the aliases has to read
    // them while the dialog is up.
    whileShown(dialog.get(), [&] { dialog->B_OK->click(); });
    dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, -1, "");
    EXPECT_TRUE(dialog->Campos().isEmpty());
}

// The first number given to Open picks the column whose value comes back, here 2, the description,
// as a string. Ordered by code the rows start 12, 101, so row 1 is CONTRA FILÉ.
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
    // A cancelled dialog gives a null Variant even though the grid had a current row.
    EXPECT_TRUE(dialog->Open(kProductSql, 1, 2, 3, pgStyle::pgWordSearch, -1, "").isNull());
}

// Open's column numbers count ROWID, so 2 returns the code and 3 preselects the description. The
// chooser leaves ROWID out, so its index 0 has to be mapped to the statement's second column.
TEST_F(LookupDialog, RowidShowsInTheGridButNotInTheChooser) {
    const std::string sql =
        "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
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
    // The column nada does not exist, so the statement fails on the server while Open is still
    // preparing. The error leaves Open as an exception and the dialog stays hidden.
    EXPECT_THROW(dialog->Open("select nada \"X\" from triva_ven.produto", 1, 1, 3, pgStyle::pgWordSearch, 5, ""),
                 platform::data::DatabaseError);
    EXPECT_FALSE(dialog->isVisible());
    const std::string sql = "select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p";
    bool openAfterError = false;
    QStringList rowsAfterRetry;
    whileShown(dialog.get(), [&] {
        // Made editable only to put in a column name that the statement lacks. The search then
        // fails on the server while the dialog is up, which must give one message and leave the
        // dialog open.
        dialog->ComboBox1->setEditable(true);
        dialog->ComboBox1->setEditText("Inexistente");
        search("x", TOperador::Contendo);
        openAfterError = dialog->isVisible();
        dialog->ComboBox1->setEditable(false);
        dialog->ComboBox1->setCurrentIndex(1);
        // The same showing must still be usable: a good search after the failed one replaces its
        // WHERE line and finds its row.
        search("ALCATRA", TOperador::Igual);
        rowsAfterRetry = shown(1);
        dialog->reject();
    });
    dialog->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, 5, "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Inexistente")) << messages[0].toStdString();
    EXPECT_TRUE(openAfterError);
    EXPECT_EQ(rowsAfterRetry, QStringList{"ALCATRA"});
    // The wait cursor must be taken off on the failing path too, or the whole application would go
    // on showing it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
