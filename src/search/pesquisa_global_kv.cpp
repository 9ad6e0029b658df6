/*
 * Runs a caller's lookup select and returns one column of the row the user picks. Open resets what
 * the previous call left, takes the quoted aliases out of the select, builds and opens the
 * statement, and only then enters the modal loop. Typing, the search button and title clicks come
 * back through the overrides and grid signals, where pagedMode() sends them either to a filter
 * over the rows in memory or to a close, rewrite and reopen of the server statement. The alias
 * list links these steps: its positions serve as field positions for the captions and for the
 * filter.
 */
#include "src/search/pesquisa_global_kv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>

#include "platform/data/filter.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/wait_cursor.h"

namespace search {

using platform::data::FieldType;
using platform::data::Variant;

namespace {

bool comparesAsNumber(FieldType type) {
    return type == FieldType::ShortInt || type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::Float;
}

// A number exactly as the local filter reads one: digits, one point, a sign in front.
bool isPlainNumber(const QString& word) {
    // "12", "-3.5", "7." and ".5" pass; "1,5", "+2", "1e3" and an empty word do not.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(word).hasMatch();
}

// Updates of the grid stop while the statement is rebuilt.
class FrozenView {
public:
    // The destructor turns updates back on even when reopening the statement throws, so a rejected
    // query cannot leave the grid frozen.
    explicit FrozenView(QWidget* view) : view_(view) { view_->setUpdatesEnabled(false); }
    ~FrozenView() { view_->setUpdatesEnabled(true); }
    FrozenView(const FrozenView&) = delete;
    FrozenView& operator=(const FrozenView&) = delete;

private:
    QWidget* view_;
};

}  // namespace

TF_PesquisaGlobal_kv::TF_PesquisaGlobal_kv(QWidget* owner)
    : TSearchDialog(owner, {.gridName = QStringLiteral("cxGrid1DBTableView1")}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal_kv"));
    setWindowTitle(QString());
    qryPesquisa.setName("qryPesquisa");
    cdsPesquisa.setName("cdsPesquisa");
    resize(454, 379);
    grid_->setEvenRowColor(QColor(244, 244, 236));
    grid_->setSelectionColors(QColor(207, 207, 158), Qt::black);
    grid_->setFooterVisible(true);
    connect(grid_, &platform::ui::DataGridView::rowDoubleClicked, this, [this] { B_OKClick(); });
    platform::ui::connectGuarded(grid_, &platform::ui::DataGridView::sortingChanged, this,
                                 [this] { cxGrid1DBTableView1DataControllerSortingChanged(); });
    // Paged mode holds only the rows fetched so far, so filtering them here would hide matches
    // that are still on the server.
    platform::ui::connectGuarded(grid_, &platform::ui::DataGridView::columnFiltersChanged, this, [this] {
        if (!pagedMode()) filterLocally();
    });
}

// For `SELECT ID "Cod", NAME "Nome" FROM T`, Campos_ becomes Cod, Nome and Select_ keeps `SELECT
// ID , NAME  FROM T`. FormShow and localFilterText treat a position in Campos_ as a field
// position, so the quoted names must follow the order of the output columns, with no other quoted
// name before or among them.
void TF_PesquisaGlobal_kv::ExtraiCampos(const std::string& S) {
    const QString text = QString::fromStdString(S);
    QString select = text;
    Campos_.clear();
    qsizetype resume = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'"' || i < resume) continue;
        qsizetype end = i + 1;
        while (end < text.size() - 1 && text[end] != u'"') ++end;
        const QString name = text.mid(i + 1, end - i - 1);
        if (!Campos_.contains(name)) Campos_.append(name);
        // This strips every occurrence of the quoted name at once. The scan runs over the
        // untouched text, so its indexes stay valid while the copy shrinks.
        select.remove(u'"' + name + u'"');
        resume = end + 1;
        i = end;
    }
    Select_ = select.toStdString();
}

Variant TF_PesquisaGlobal_kv::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                   int PacketRecord, const std::string& OrderField) {
    // Must be set first: pagedMode() reads it, and the grid setup and the choice of statement
    // below depend on that.
    packetRecords_ = PacketRecord;
    cdsPesquisa.setPacketRecords(PacketRecord);
    cdsPesquisa.close();
    // Paged: the grid buffers a packet's worth of rows; all rows: the columns filter.
    grid_->setGridMode(pagedMode());
    grid_->clearColumnFilters();
    grid_->setColumnFiltering(!pagedMode());
    grid_->setLocalSorting(!pagedMode());
    grid_->model()->setSortColumns({});
    Select_.clear();
    ExtraiCampos(SQL);

    cdsPesquisa.close();
    cdsPesquisa.setFiltered(false);
    cdsPesquisa.setFilter({});
    cdsPesquisa.setOrder({});
    if (pagedMode()) {
        // The aliases stay in the paged statement because later searches name the column by the
        // chooser's text, which is an alias.
        qryPesquisa.setSqlLines(markerStatement("SELECT * FROM (", SQL, ")", OrderField));
    } else {
        std::string text = "SELECT * FROM (" + Select_ + ")";
        const QString order = QString::fromStdString(OrderField).trimmed();
        // The aliases are gone from this statement, so OrderField must name a column as the
        // stripped select exposes it.
        if (!order.isEmpty()) text += "ORDER BY " + quoteIdentifier(order.toStdString());
        qryPesquisa.clearSql();
        qryPesquisa.setSql(text);
    }
    cdsPesquisa.open();

    if (Style == pgStyle::pgWordSearch) {
        fillChooser(Campos_, DefaultField);
        selectOperator(DefaultOperator);
    }
    // Has to precede exec(): showing the dialog calls focusByStyle, which reads the flag set here.
    applyStyle(Style);

    Variant result = Variant::null();
    if (exec() == QDialog::Accepted) {
        const int column = ResultField - 1;
        // The result set is still open after the dialog closes, so its current row is the chosen
        // one. An accepted but empty list, or a ResultField outside the columns, gives Null just
        // as cancelling does.
        if (cdsPesquisa.active() && !cdsPesquisa.isEmpty() && column >= 0 && column < cdsPesquisa.fieldCount())
            result = cdsPesquisa.field(column).value();
        cdsPesquisa.setFiltered(false);
        cdsPesquisa.setFilter({});
    }
    cdsPesquisa.close();
    return result;
}

void TF_PesquisaGlobal_kv::showEvent(QShowEvent* event) {
    TSearchDialog::showEvent(event);
    FormShow();
}

void TF_PesquisaGlobal_kv::done(int result) {
    TSearchDialog::done(result);
    FormClose();
}

void TF_PesquisaGlobal_kv::FormShow() {
    focusByStyle();
    auto* model = grid_->model();
    model->bindAllFields();
    // Captions go by position; columns beyond the last alias keep the caption that binding gave
    // them.
    for (int i = 0; i < model->columnCount() && i < Campos_.size(); ++i) model->setColumnCaption(i, Campos_[i]);
    grid_->setAutoWidth(model->columnCount() <= 3);
    if (model->columnCount() > 3) grid_->fitColumnsToContent();
}

// The captions are already in the grid model, and the next Open fills the list again. Campos() is
// therefore empty once the dialog has closed, while Select() keeps its text.
void TF_PesquisaGlobal_kv::FormClose() { Campos_.clear(); }

void TF_PesquisaGlobal_kv::Word_SearchChange() {
    TSearchDialog::Word_SearchChange();
    // Emptying the box also comes through here, which brings back the rows that the previous word
    // had hidden.
    if (!pagedMode()) B_LocalizaClick();
}

void TF_PesquisaGlobal_kv::B_LocalizaClick() {
    platform::ui::WaitCursor wait;
    if (pagedMode()) searchOnServer();
    else filterLocally();
}

std::string TF_PesquisaGlobal_kv::localFilterText() const {
    const int fieldIndex = chosenField();
    if (fieldIndex < 0 || fieldIndex >= cdsPesquisa.fieldCount()) return {};
    const platform::data::Field& field = cdsPesquisa.field(fieldIndex);
    const std::string name = quoteIdentifier(field.name());
    const QString op = ComboBox2->currentText();
    const QString word = wordForCase(Word_Search->text(), caseChoice());
    // On a numeric column a LIKE operator turns into equality: the word " 12 " gives the quoted
    // name followed by "= 12", so typing 1 does not find 12. Other operators go through Predicado
    // as usual.
    if (comparesAsNumber(field.type()) && isLikeOperator(op)) {
        const QString number = word.trimmed();
        // Only a number may stand bare in the filter; anything else is refused, not run.
        if (!isPlainNumber(number))
            throw platform::data::FilterError(QStringLiteral("“%1” não é um número válido para o campo “%2”")
                                                  .arg(number, ComboBox1->currentText())
                                                  .toStdString());
        return name + " = " + number.toStdString();
    }
    return name + " " + Predicado(op, word).toStdString();
}

void TF_PesquisaGlobal_kv::filterLocally() {
    if (!cdsPesquisa.active()) return;
    cdsPesquisa.disableControls();
    // Re-enables the controls on every exit, including the exception localFilterText throws for a
    // word that is not a number.
    struct Resume {
        platform::data::MemoryDataSet& data;
        ~Resume() { data.enableControls(); }
    } resume{cdsPesquisa};
    cdsPesquisa.setFiltered(false);
    // The old filter is already off at this point, so a refused word leaves all rows showing
    // instead of the previous selection.
    std::string filter = Word_Search->text().isEmpty() ? std::string() : localFilterText();
    const std::string columns = grid_->columnFilterExpression();
    // The parentheses keep the word's condition whole when the column filters are joined to it
    // with AND.
    if (!columns.empty()) filter = filter.empty() ? columns : "(" + filter + ") AND " + columns;
    if (!filter.empty()) {
        cdsPesquisa.setFilter(filter);
        cdsPesquisa.setFiltered(true);
    }
    showSearchOutcome();
}

void TF_PesquisaGlobal_kv::searchOnServer() {
    cdsPesquisa.close();
    rewriteWhere(qryPesquisa, whereLine());
    // If the server rejects the statement, this throws and the result set stays closed; the
    // sorting handler allows for that state.
    cdsPesquisa.open();
    showSearchOutcome();
}

void TF_PesquisaGlobal_kv::cxGrid1DBTableView1DataControllerSortingChanged() {
    if (!pagedMode()) return;
    platform::ui::WaitCursor wait;
    FrozenView frozen(grid_);
    std::string list;
    for (const platform::ui::SortColumn& s : grid_->sortColumns()) {
        const platform::ui::GridColumn& column = grid_->model()->columns().at(s.column);
        // After a failed search the result set is closed; the captions are the same names.
        const std::string name = cdsPesquisa.active() && column.field >= 0 && column.field < cdsPesquisa.fieldCount()
                                     ? cdsPesquisa.field(column.field).name()
                                     : column.caption.toStdString();
        if (!list.empty()) list += ", ";
        // Sorting by A and then B yields both quoted names, each with ASC, separated by a comma.
        // With no sorted column the list stays empty and is still passed on to rewriteOrderBy.
        list += quoteIdentifier(name) + " ASC";
    }
    // Field names must be read before the result set closes.
    cdsPesquisa.close();
    rewriteOrderBy(qryPesquisa, list);
    cdsPesquisa.open();
}

}  // namespace search
