// Shows the three search dialogs on a small generated product table and
// saves a picture of each into the folder given, for a look by eye.
//
//   search_dialogs_look OUTPUT_FOLDER
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/config/settings.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/translations.h"
#include "server/embedded/database.h"
#include "server/embedded/driver.h"
#include "src/search/pesquisa_global.h"
#include "src/search/pesquisa_global_kv.h"
#include "src/session/global_library.h"

namespace {

namespace fs = std::filesystem;
using platform::data::Variant;

// Draws each character from random_device. The alphabet has 32 characters (no I, O, 0 or 1), and
// sizeof chars - 1 leaves out the closing NUL; as 32 divides the device's 32-bit range evenly, the
// remainder favours no character.
std::string randomText(size_t n) {
    static const char chars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::random_device device;
    std::string s;
    for (size_t i = 0; i < n; ++i) s += chars[device() % (sizeof chars - 1)];
    return s;
}

// Arms the picture of the next showing, so it must be called just before the dialog's Open: the
// timers fire inside the loop that Open runs, and the reject at the end lets Open return. `before`
// sets up the dialog's state once it is on the screen. The callers' lambdas capture by reference,
// which holds because their dialogs outlive the Open call.
void snapshot(QDialog* dialog, const fs::path& file, std::function<void()> before) {
    QTimer::singleShot(0, dialog, [=] {
        // A second pass through the event loop, so that events queued while the dialog was being
        // shown are handled before `before` touches it.
        QTimer::singleShot(0, dialog, [=] {
            if (!dialog->isVisible()) return;
            before();
            // Delivers the events that `before` has posted, so that the picture shows their
            // result.
            QCoreApplication::processEvents();
            dialog->grab().save(QString::fromStdString(file.string()));
            dialog->reject();
        });
    });
}

// A right click on the title of `column`: the column's values offered, the
// screen pictured with the list open (a widget's own picture leaves it out),
// then `value` chosen.
void filterByTitle(platform::ui::DataGridView* grid, int column, const QString& value, const fs::path& file) {
    QHeaderView* titles = grid->table()->horizontalHeader();
    // Armed before the click is sent: a menu that runs its own loop keeps sendEvent below from
    // returning until it closes, so a timer set afterwards would come too late to choose anything.
    QTimer::singleShot(100, grid, [=] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(file.string()));
        for (QAction* action : menu->actions())
            if (action->text() == value) menu->setActiveAction(action);
        // Return picks the highlighted action. When no text equals `value` and nothing is active,
        // Escape closes the menu instead, so that it cannot hold up the run.
        QTest::keyClick(menu, menu->activeAction() ? Qt::Key_Return : Qt::Key_Escape);
    });
    // The section's position already allows for sideways scrolling; 10 pixels in and half the
    // height down lies within the title. A title starting at x = 160 in a header 24 high is
    // clicked at (170, 12).
    const QPoint at(titles->sectionViewportPosition(column) + 10, titles->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, titles->viewport()->mapToGlobal(at));
    // Sent to the viewport, not to the header itself, because a scroll area takes its mouse and
    // context menu events there; the point above is in the viewport's coordinates.
    QApplication::sendEvent(titles->viewport(), &click);
}

}  // namespace

// Builds a throwaway database and settings file, then shows the lookup, the single choice and the
// report dialog in turn, each snapshot call paired with the Open after it. Returns 2 without an
// output folder and 1 when the temporary folder cannot be made.
int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    const platform::ui::Translations translations;
    const fs::path out = argv[1];
    fs::create_directories(out);
    std::string pattern = (fs::temp_directory_path() / "r213-look-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so `pattern` names the real folder only
    // after this call.
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;
    // Both are made anew for each run. `role` has to reach the database and the settings' role
    // password unchanged, and `password` the database's user and the connection's parameters.
    const std::string file = (dir / "look.db").string(), password = randomText(12), role = randomText(20);
    server::embedded::createDatabase(file, {role, {{"LOOK", password, {}}}});
    {
        // The writer lives in its own block, so it is gone before a dialog reads the file.
        server::embedded::DatabaseWriter writer(file);
        auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao", "unidade"});
        const char* cuts[] = {"CONTRA FILÉ", "ALCATRA", "PICANHA", "MAMINHA", "FRALDINHA", "COXÃO MOLE", "ACÉM", "CUPIM"};
        // Forty rows with codes 101 to 140, each cut five times, and CX for every third row. Row 3
        // is code 103, "MAMINHA 3", CX; row 8 is code 108, "CONTRA FILÉ 8", KG. No description
        // holds PALETE, which the searches that find nothing rely on.
        for (int i = 1; i <= 40; ++i)
            produto.row({Variant(int64_t{i}), Variant(int64_t{100 + i}),
                         Variant(std::string(cuts[i % 8]) + " " + std::to_string(i)), Variant(i % 3 ? "KG" : "CX")});
        writer.commit();
    }
    platform::config::Settings settings;
    settings.set("database.role", "TRIVA_USER");
    settings.set("database.role_password", role);
    settings.save((dir / "r213.ini").string());
    // Set before the library and the dialogs are created, so that code reading this variable finds
    // the run's own settings file.
    setenv("R213_SETTINGS", (dir / "r213.ini").c_str(), 1);
    server::embedded::registerEmbeddedDriver();
    {
        // The block ends the library and the dialogs before the folder with the database is
        // removed below.
        session::ScopedGlobalLibrary library;
        auto& p = library.DBXConnection.params();
        p.setValue("Database", file);
        p.setValue("User_Name", "LOOK");
        p.setValue("Password", password);

        search::TF_PesquisaGlobal_kv lookup(nullptr);
        lookup.qryPesquisa.setConnection(&library.DBXConnection);
        snapshot(&lookup, out / "lookup_all_rows.png", [&] {
            lookup.Word_Search->setText("MAMINHA");
            lookup.grid()->clickTitle(0);
            lookup.grid()->setCurrentRow(1);
        });
        // Returns only when the snapshot armed above rejects the dialog. The -1 shows all rows;
        // the calls that pass 10 in its place show the paged form.
        lookup.Open(
            "select p.codigo_produto \"Código\", p.descricao \"Descrição\", p.unidade \"Unidade\", "
            "p.sequencial_produto \"Sequência\" from triva_ven.produto p",
            1, 2, 3, search::pgStyle::pgWordSearch, -1, "");
        snapshot(&lookup, out / "lookup_paged.png", [&] {
            lookup.Word_Search->setText("a");
            // In the paged form the word is followed by the search action; with all rows, setting
            // the text is enough.
            lookup.Localizar1->trigger();
            lookup.grid()->clickTitle(1);
            lookup.grid()->clickTitle(0, Qt::ShiftModifier);
        });
        lookup.Open("select p.codigo_produto \"Código\", p.descricao \"Descrição\" from triva_ven.produto p", 1, 2, 3,
                    search::pgStyle::pgWordSearch, 10, "");

        // A word that finds nothing says so, with all rows and paged.
        const std::string products =
            "select p.codigo_produto \"Código\", p.descricao \"Descrição\", p.unidade \"Unidade\" "
            "from triva_ven.produto p";
        snapshot(&lookup, out / "lookup_all_rows_nothing_found.png", [&] { lookup.Word_Search->setText("PALETE"); });
        lookup.Open(products, 1, 2, 3, search::pgStyle::pgWordSearch, -1, "");
        snapshot(&lookup, out / "lookup_paged_nothing_found.png", [&] {
            lookup.Word_Search->setText("PALETE");
            lookup.Localizar1->trigger();
        });
        lookup.Open(products, 1, 2, 3, search::pgStyle::pgWordSearch, 10, "");
        // Paged, scrolled to the last rows: the packets come as the grid needs them.
        snapshot(&lookup, out / "lookup_paged_scrolled.png", [&] {
            // The same dialog object is shown again and keeps its word, here PALETE, which would
            // leave no rows to scroll through.
            lookup.Word_Search->clear();
            // Reaching the bottom makes the view ask its model for more rows, and processEvents
            // lets them arrive. The bound of 10 rounds ends the loop even if the model goes on
            // offering more.
            for (int i = 0; i < 10 && lookup.grid()->model()->canFetchMore({}); ++i) {
                lookup.grid()->table()->scrollToBottom();
                QCoreApplication::processEvents();
            }
            // rowCount counts the rows fetched so far, so this is the last row only once the loop
            // has run.
            lookup.grid()->setCurrentRow(lookup.grid()->model()->rowCount() - 1);
        });
        lookup.Open(products, 1, 2, 3, search::pgStyle::pgWordSearch, 10, "");
        // All rows: a column's values on its title filter the rows.
        snapshot(&lookup, out / "lookup_column_filtered.png", [&] {
            lookup.Word_Search->clear();  // the last showing's word
            // Column 2, counted from 0, is the unit. CX leaves 13 of the 40 rows, those whose
            // number is a multiple of 3.
            filterByTitle(lookup.grid(), 2, QStringLiteral("CX"), out / "lookup_column_filter_menu.png");
        });
        lookup.Open(products, 1, 2, 3, search::pgStyle::pgWordSearch, -1, "");

        search::TF_PesquisaGlobal7 single(nullptr);
        // Enter in the word box: the search, then the grid, where Down goes to the next row.
        snapshot(&single, out / "single_choice_enter_then_down.png", [&] {
            single.ComboBox2->setCurrentIndex(int(search::TOperador::Contendo));
            // Typed as key presses rather than set as text, so that the box's own key handling is
            // what gets shown.
            QTest::keyClicks(single.Word_Search, QStringLiteral("CUPIM"));
            QTest::keyClick(single.Word_Search, Qt::Key_Return);
            // The focus is asked for again after Enter, because Down must go to whichever widget
            // the search has moved it to.
            if (QWidget* focus = QApplication::focusWidget()) QTest::keyClick(focus, Qt::Key_Down);
            // Rows are printed from 1. CUPIM is in five descriptions, so with the first match
            // current after the search, Down gives row 2 of 5.
            std::printf("single choice: after Enter and Down the focus is in %s, row %d of %d\n",
                        QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->metaObject()->className()) : "none",
                        single.grid()->currentRow() + 1, single.grid()->model()->rowCount());
        });
        single.Open(
            "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
            "from triva_ven.produto p",
            2, 3, 3, search::pgStyle::pgWordSearch, "");
        // Enter in the open operator list picks the operator; the dialog stays.
        snapshot(&single, out / "single_choice_operator_picked.png", [&] {
            single.ComboBox2->setFocus();
            single.ComboBox2->showPopup();
            // Gives the list time to appear; it is a window of its own, so the whole screen is
            // pictured and not the dialog.
            QTest::qWait(200);
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString::fromStdString((out / "single_choice_operator_list.png").string()));
            // The keys go to the list's view, which has the keyboard while it is open. Whether the
            // dialog survived the Return is printed before snapshot closes it.
            QTest::keyClick(single.ComboBox2->view(), Qt::Key_Down);
            QTest::keyClick(single.ComboBox2->view(), Qt::Key_Return);
            std::printf("single choice: Enter in the open operator list: dialog %s, operator \"%s\"\n",
                        single.isVisible() ? "open" : "closed", qPrintable(single.ComboBox2->currentText()));
        });
        single.Open(
            "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
            "from triva_ven.produto p",
            2, 3, 3, search::pgStyle::pgWordSearch, "");
        snapshot(&single, out / "single_choice.png", [&] {
            single.Word_Search->setText("CUPIM");
            single.DBGrid1TitleClick(2);
        });
        single.Open(
            "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
            "from triva_ven.produto p",
            2, 3, 3, search::pgStyle::pgWordSearch, "");
        snapshot(&single, out / "single_choice_nothing_found.png", [&] {
            single.Word_Search->setText("PALETE");
            single.B_LocalizaClick();
        });
        single.Open(
            "select p.rowid \"ROWID\", p.codigo_produto \"Código\", p.descricao \"Descrição\" "
            "from triva_ven.produto p",
            2, 3, 3, search::pgStyle::pgWordSearch, "");

        search::TF_PesquisaGlobal7Report report(nullptr);
        // SEL is the column that holds the check marks and starts at 0 in each row; ativo is 1 for
        // KG and 0 for CX, so product 103 counts as inactive.
        report.parametrosPesquisa.Sql =
            "select 0 SEL, p.codigo_produto codigo, p.descricao, p.unidade, "
            "decode(p.unidade, 'KG', 1, 0) ativo from triva_ven.produto p order by 2";
        report.parametrosPesquisa.utilizaMultiplasSelecao = true;
        snapshot(&report, out / "report_multi.png", [&] {
            report.chkInativos->setChecked(true);
            auto* model = report.grid()->model();
            // Ticks rows through the model's check state in column 0, SEL, the role an item view
            // uses for its check boxes.
            for (int row : {0, 2, 3}) model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            report.grid()->setCurrentRow(4);
        });
        report.Open();

        // Nine data columns and the active flag, then a word that finds nothing.
        const std::string nineColumns =
            "select 0 SEL, p.codigo_produto codigo, p.descricao, p.unidade, p.sequencial_produto sequencia, "
            "'CX' embalagem, 27.5 peso_caixa, 'RESFRIADO' conservacao, 'BOVINO' especie, 'EXPORTACAO' mercado, "
            "decode(p.unidade, 'KG', 1, 0) ativo from triva_ven.produto p order by 2";
        report.resize(1100, report.height());
        report.parametrosPesquisa.Sql = nineColumns;
        report.parametrosPesquisa.utilizaMultiplasSelecao = true;
        snapshot(&report, out / "report_nine_columns.png", [&] {
            auto* model = report.grid()->model();
            for (int row : {1, 4}) model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            report.grid()->setCurrentRow(2);
        });
        report.Open();
        // The parameters are set again before each Open, so that no showing depends on what the
        // last one left in them.
        report.parametrosPesquisa.Sql = nineColumns;
        report.parametrosPesquisa.utilizaMultiplasSelecao = true;
        snapshot(&report, out / "report_nothing_found.png", [&] {
            report.Word_Search->setText("PALETE");
            report.Pesquisar1->trigger();
        });
        report.Open();
    }
    std::error_code ignored;
    // With an error code, remove_all does not throw; a folder that cannot be removed leaves the
    // exit status at 0.
    fs::remove_all(dir, ignored);
    return 0;
}
