#pragma once
// The frame the three search dialogs share: the toolbar (OK, Cancela,
// Localizar, the hidden Tabela), the search panel (column chooser, operator
// list, word box, case choice), the grid, the two context menus with their
// keys, and the query feeding an in-memory result set. Each dialog adds its
// own opening, searching and ordering.

#include <QDialog>
#include <QString>

#include "platform/data/memory_dataset.h"
#include "platform/data/query.h"
#include "src/search/search_statement.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;

namespace platform::ui {
class DataGridView;
class SpeedButton;
}  // namespace platform::ui

namespace search {

class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    ~TSearchDialog() override;

    platform::ui::SpeedButton* B_OK = nullptr;
    platform::ui::SpeedButton* B_Cancela = nullptr;
    platform::ui::SpeedButton* B_Localiza = nullptr;
    platform::ui::SpeedButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;  // column chooser
    QComboBox* ComboBox2 = nullptr;  // operator list
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QMenu* PopupMenu1 = nullptr;  // the dialog's menu
    QMenu* PopupMenu2 = nullptr;  // the word box's menu
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    QAction* Localizar1 = nullptr;
    QLabel* L_Status = nullptr;  // says when a search found nothing

    platform::ui::DataGridView* grid() const { return grid_; }

    void B_OKClick();
    void B_CancelaClick();
    virtual void B_LocalizaClick() = 0;
    void Pesquisar1Click() { B_LocalizaClick(); }
    void OK1Click() { B_OKClick(); }
    void Cancela1Click() { B_CancelaClick(); }
    // Searches, then moves to the grid.
    void Localizar1Click();
    virtual void Word_SearchChange();

    CaseChoice caseChoice() const;
    // "WHERE " + the column expression + " " + the predicate, from the panel.
    std::string whereLine() const;

protected:
    struct Look {
        QString gridName;
        bool fieldLabels = true;    // "Campo", "Operador", "Procurar por" over the fields
        bool stackedCases = false;  // case choices one under the other at the right
    };
    TSearchDialog(QWidget* owner, const Look& look);

    // Shows or hides the search panel and its command by the style; sets the word-search flag.
    void applyStyle(pgStyle style);
    // Fills the chooser, preselects `defaultField` - 1 (counted with the ROWID
    // entry) and then drops that entry; each entry keeps its field's position.
    void fillChooser(const QStringList& names, int defaultField);
    void selectOperator(int defaultOperator);
    // Puts the focus in the word box (text selected) or in the grid, by the word-search flag.
    void focusByStyle();
    // Field position of the chooser's current entry (-1 when none).
    int chosenField() const;
    // Closes and opens the result set again (the statement runs again).
    void reopen();
    // Exactly one row accepts it at once; more leave the first row current.
    void applyOneRowRule();
    // After a search: the status line says so when the word found no row.
    void showSearchOutcome();
    // Each showing starts without the last one's outcome (the rows are new).
    void showEvent(QShowEvent* event) override;

    platform::data::Query query_;
    platform::data::MemoryDataSet results_;
    platform::ui::DataGridView* grid_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    int wordSearch_ = 0;

private:
    void buildPanel(const Look& look);
    void buildMenus();
};

}  // namespace search
