/*
 * Builds the frame the search dialogs share, a toolbar, a search panel, a grid and a status line,
 * and supplies the steps they combine. The constructor ties the grid to the result set and the
 * result set to the query, then routes buttons, menus and typing to handlers that derived dialogs
 * can override. A derived dialog fills the column chooser, picks an operator and applies a style
 * before it is shown; afterwards whereLine or chosenField turns the panel's state into a
 * condition. Enter is shared out by focus: in the word box it searches, elsewhere it accepts.
 */
#include "src/search/search_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "platform/ui/data_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/open_lists.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/screen_fit.h"
#include "platform/ui/speed_button.h"

namespace search {

using platform::ui::connectGuarded;
using platform::ui::SpeedButton;

namespace {

// Qt reports the main Return key and the keypad Enter as two different keys.
bool isEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

// The word box's own menu answers Enter before the dialog's "OK" does.
class WordBoxEnter : public QObject {
public:
    WordBoxEnter(QObject* parent, QAction* action) : QObject(parent), action_(action) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // Accepting the override tells Qt to deliver the key as an ordinary press instead of
        // firing a shortcut. Without it, Return in the word box would be open to the OK1 shortcut,
        // and the press handled below might never arrive.
        if (event->type() == QEvent::ShortcutOverride && isEnter(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        // The press is consumed after the search is triggered, so it does not travel on to the
        // dialog and accept it.
        if (event->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(event))) {
            action_->trigger();
            return true;
        }
        return false;
    }

private:
    QAction* action_;
};

SpeedButton* toolButton(QToolBar* bar, const QString& name, const QString& caption, QStyle::StandardPixmap glyph) {
    auto* button = new SpeedButton(caption, QString(), bar);
    button->setObjectName(name);
    button->setGlyph(bar->style()->standardIcon(glyph).pixmap(20, 20));
    bar->addWidget(button);
    return button;
}

}  // namespace

TSearchDialog::TSearchDialog(QWidget* owner, const Look& look) : QDialog(owner) {
    results_.setSource(&query_);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("ToolBar1"));
    B_OK = toolButton(toolbar_, QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogApplyButton);
    B_Cancela = toolButton(toolbar_, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton);
    toolbar_->addSeparator();
    B_Localiza =
        toolButton(toolbar_, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), QStyle::SP_FileDialogContentsView);
    B_Localiza->setHint(QStringLiteral("Localiza um registro"));
    // The box starts empty; Word_SearchChange enables the button once there is text.
    B_Localiza->setEnabled(false);
    B_Tabela = toolButton(toolbar_, QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QStyle::SP_FileDialogListView);
    // Kept for the layouts that name it; it has no action.
    toolbar_->actions().last()->setVisible(false);
    B_Tabela->setVisible(false);

    // The panel and the grid must exist before buildMenus, which attaches menus to the grid's
    // table and to the word box, and before the connections below.
    buildPanel(look);

    grid_ = new platform::ui::DataGridView(this);
    grid_->setObjectName(look.gridName);
    grid_->setDataSet(&results_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(Panel1);
    layout->addWidget(grid_, 1);
    L_Status = new QLabel(this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(L_Status);

    buildMenus();

    // The lambdas call the handlers when the signal arrives, not during construction, so the
    // overrides of derived dialogs are the ones that run.
    connectGuarded(B_OK, &QToolButton::clicked, this, [this] { B_OKClick(); });
    connectGuarded(B_Cancela, &QToolButton::clicked, this, [this] { B_CancelaClick(); });
    connectGuarded(B_Localiza, &QToolButton::clicked, this, [this] { B_LocalizaClick(); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // Enter in the open column or operator list picks from it; it does not accept the dialog.
    platform::ui::keepKeysInOpenLists(this);
}

// Members are destroyed before QObject deletes the child widgets, so a grid still attached would
// be left watching a result set that no longer exists.
TSearchDialog::~TSearchDialog() {
    // The grid goes with the dialog's children; it must stop watching first.
    grid_->setDataSet(nullptr);
    results_.close();
}

void TSearchDialog::buildPanel(const Look& look) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order of these texts is what selectOperator's 1-based number refers to.
    ComboBox2->addItems(operatorTexts());
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    // The three buttons share Panel1 as parent, which makes them mutually exclusive, so one is
    // checked from the start and caseChoice has a definite answer.
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));

    auto* grid = new QGridLayout(Panel1);
    grid->setContentsMargins(6, 4, 6, 4);
    // The row holding the two lists and the word box: 0 without captions, 1 when the captions take
    // row 0.
    int fieldsRow = 0;
    if (look.fieldLabels) {
        auto label = [this](const char* name, const QString& text) {
            auto* l = new QLabel(text, Panel1);
            l->setObjectName(QLatin1String(name));
            return l;
        };
        grid->addWidget(label("LabelCampo", QStringLiteral("Campo")), 0, 0);
        grid->addWidget(label("LabelOperador", QStringLiteral("Operador")), 0, 1);
        grid->addWidget(label("LabelProcurar", QStringLiteral("Procurar por")), 0, 2);
        fieldsRow = 1;
    }
    grid->addWidget(ComboBox1, fieldsRow, 0);
    grid->addWidget(ComboBox2, fieldsRow, 1);
    grid->addWidget(Word_Search, fieldsRow, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 4);
    if (look.stackedCases) {
        auto* cases = new QVBoxLayout;
        cases->setSpacing(0);
        cases->addWidget(RadioMaiuscula);
        cases->addWidget(RadioMinuscula);
        cases->addWidget(RadioIdentico);
        // The stack sits right of the fields and spans every row in use: two when there are
        // captions, otherwise one.
        grid->addLayout(cases, 0, 3, fieldsRow + 1, 1);
    } else {
        auto* cases = new QHBoxLayout;
        cases->addWidget(RadioMaiuscula);
        cases->addWidget(RadioMinuscula);
        cases->addWidget(RadioIdentico);
        cases->addStretch(1);
        // Here the buttons get a row of their own below the fields, row 2 with captions or row 1
        // without, across all three columns.
        grid->addLayout(cases, fieldsRow + 1, 0, 1, 3);
    }
}

void TSearchDialog::buildMenus() {
    using platform::ui::addMenuItem;
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = addMenuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"), QKeySequence(Qt::Key_F3),
                             [this] { Pesquisar1Click(); });
    platform::ui::addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    OK1 = addMenuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return),
                      [this] { OK1Click(); });
    // Replaces the single key given above, so that the keypad Enter accepts as well.
    OK1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancela1 = addMenuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                           [this] { Cancela1Click(); });
    platform::ui::attachMenu(this, PopupMenu1);
    platform::ui::attachMenu(grid_->table(), PopupMenu1);

    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = addMenuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"), QKeySequence(Qt::Key_Return),
                             [this] { Localizar1Click(); });
    // The custom policy makes a right click raise PopupMenu2 in place of the line edit's built-in
    // editing menu.
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, PopupMenu2,
            [this](const QPoint& pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    // Localizar1 and OK1 both claim Return; this filter settles it in favour of the search while
    // the word box has focus. The word box owns the filter.
    Word_Search->installEventFilter(new WordBoxEnter(Word_Search, Localizar1));
}

void TSearchDialog::B_OKClick() { accept(); }

void TSearchDialog::B_CancelaClick() { reject(); }

void TSearchDialog::Localizar1Click() {
    B_LocalizaClick();
    // With the focus on the grid, the next Enter accepts the current row. The search itself may
    // have closed the dialog through the one-row rule, hence the visibility check.
    if (isVisible()) grid_->table()->setFocus();
}

// Blanks count as text here, although showSearchOutcome ignores a word made only of them.
void TSearchDialog::Word_SearchChange() { B_Localiza->setEnabled(!Word_Search->text().isEmpty()); }

CaseChoice TSearchDialog::caseChoice() const {
    if (RadioMaiuscula->isChecked()) return CaseChoice::Upper;
    if (RadioMinuscula->isChecked()) return CaseChoice::Lower;
    return CaseChoice::Identical;
}

std::string TSearchDialog::whereLine() const {
    const CaseChoice choice = caseChoice();
    const QString word = wordForCase(Word_Search->text(), choice);
    // The case choice goes to both the column and the word, so the two sides are compared in the
    // same form. The chooser's text is used as the column name, so the statement must expose its
    // columns under those names.
    return ("WHERE " + columnForCase(ComboBox1->currentText(), choice) + " " + Predicado(ComboBox2->currentText(), word))
        .toStdString();
}

void TSearchDialog::applyStyle(pgStyle style) {
    const bool words = style == pgStyle::pgWordSearch;
    B_Localiza->setVisible(words);
    // A widget placed on a toolbar is shown or hidden through the action that wraps it; changing
    // the button alone is not enough.
    for (QAction* a : toolbar_->actions())
        if (toolbar_->widgetForAction(a) == B_Localiza) a->setVisible(words);
    Panel1->setVisible(words);
    Pesquisar1->setEnabled(words);
    wordSearch_ = words ? 1 : 0;
}

// Each item carries its original position as data, because removing ROWID shifts the indexes. With
// ROWID, CODE, NAME and defaultField 3, NAME is selected at index 2 and ends at index 1, yet
// chosenField still returns 2.
void TSearchDialog::fillChooser(const QStringList& names, int defaultField) {
    ComboBox1->clear();
    int rowid = -1;
    for (int i = 0; i < names.size(); ++i) {
        ComboBox1->addItem(names[i], i);
        if (names[i].toUpper() == QStringLiteral("ROWID")) rowid = i;
    }
    // Must come before the removal, since defaultField counts ROWID too. A value of 0, or one past
    // the end, leaves nothing selected.
    ComboBox1->setCurrentIndex(defaultField - 1);
    if (rowid >= 0) ComboBox1->removeItem(rowid);
}

// The number is 1-based; 0 clears the selection.
void TSearchDialog::selectOperator(int defaultOperator) { ComboBox2->setCurrentIndex(defaultOperator - 1); }

void TSearchDialog::focusByStyle() {
    if (wordSearch_ == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        grid_->table()->setFocus();
    }
}

int TSearchDialog::chosenField() const {
    const QVariant field = ComboBox1->currentData();
    // Returns the 0-based position in the list given to fillChooser, not the index in the chooser,
    // or -1 when nothing is selected.
    return field.isValid() ? field.toInt() : -1;
}

void TSearchDialog::reopen() {
    results_.close();
    results_.open();
}

void TSearchDialog::showSearchOutcome() {
    const QString word = Word_Search->text().trimmed();
    // An empty list is reported only for an actual word; a closed result set or a blank box clears
    // the message instead.
    const bool none = results_.active() && results_.isEmpty() && !word.isEmpty();
    L_Status->setText(none ? QStringLiteral("Nenhum registro encontrado para “%1”.").arg(word) : QString());
}

void TSearchDialog::showEvent(QShowEvent* event) {
    // The dialog can be shown again, so the message of an earlier search must not reappear.
    L_Status->clear();
    QDialog::showEvent(event);
    // Where the dialog system put it, but inside the screen, smaller where it must.
    platform::ui::fitIntoScreen(this, frameGeometry().center());
}

void TSearchDialog::applyOneRowRule() {
    if (!results_.active() || results_.isEmpty()) return;
    results_.first();
    // Stepping once past the first row tells one row from several without counting: with one row
    // the step reaches the end, with two it lands on the second.
    results_.next();
    const bool single = results_.eof();
    // Goes back before accepting, because the caller takes its value from the current row.
    results_.first();
    if (single) B_OKClick();
}

}  // namespace search
