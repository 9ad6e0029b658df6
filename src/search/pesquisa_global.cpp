#include "src/search/pesquisa_global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/data_grid.h"
#include "platform/ui/guard.h"
#include "platform/ui/wait_cursor.h"
#include "src/session/event_log.h"
#include "src/session/global_library.h"

namespace search {

using platform::data::DataSetEvent;
using platform::data::Variant;
using platform::ui::connectGuarded;

namespace {

void useMainConnection(platform::data::Query& query) {
    if (!query.connection() && session::Global_Library) query.setConnection(&session::Global_Library->DBXConnection);
}

QStringList fieldNames(const platform::data::DataSet& data) {
    QStringList names;
    for (const std::string& name : data.fieldNames()) names << QString::fromStdString(name);
    return names;
}

Variant currentValue(const platform::data::MemoryDataSet& data, int column) {
    if (!data.active() || data.isEmpty() || column < 0 || column >= data.fieldCount()) return Variant::null();
    return data.field(column).value();
}

// Sets a flag for as long as the guard lives.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// --- single choice -----------------------------------------------------------

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* owner)
    : TSearchDialog(owner, {.gridName = QStringLiteral("DBGrid1"), .fieldLabels = false, .stackedCases = true}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    query.setName("query");
    cdsMain.setName("cdsMain");
    resize(506, 360);
    useMainConnection(query);
    grid_->setFooterVisible(false);
    grid_->setLocalSorting(false);
    grid_->setSortingEnabled(false);
    // The shown columns fill the grid, each as wide as its rows need where they fit.
    grid_->setAutoWidth(true);
    grid_->setSelectionColors(palette().color(QPalette::Highlight), palette().color(QPalette::HighlightedText));
    QFont bold = grid_->table()->horizontalHeader()->font();
    bold.setBold(true);
    grid_->table()->horizontalHeader()->setFont(bold);
    grid_->table()->horizontalHeader()->setHighlightSections(true);
    connect(grid_, &platform::ui::DataGridView::rowDoubleClicked, this, [this] { B_OKClick(); });
    connectGuarded(grid_->table()->horizontalHeader(), &QHeaderView::sectionClicked, this,
                   [this](int column) { DBGrid1TitleClick(column); });
    cdsMain.addObserver([this](platform::data::DataSet&, DataSetEvent event) {
        if (event == DataSetEvent::Opened) cdsMainAfterOpen();
    });
}

Variant TF_PesquisaGlobal7::Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                 const std::string& OrderField) {
    useMainConnection(query);
    cdsMain.close();
    query.setSqlLines(markerStatement("SELECT * FROM (", SQL, ")", OrderField));
    cdsMain.open();
    if (Style == pgStyle::pgWordSearch) {
        fillChooser(fieldNames(cdsMain), DefaultField);
        selectOperator(DefaultOperator);
    }
    applyStyle(Style);
    Variant result = Variant::null();
    if (exec() == QDialog::Accepted) result = currentValue(cdsMain, ResultField - 1);
    cdsMain.close();
    return result;
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* event) {
    TSearchDialog::showEvent(event);
    focusByStyle();
}

void TF_PesquisaGlobal7::cdsMainAfterOpen() {
    grid_->model()->bindAllFields();
    const auto& columns = grid_->model()->columns();
    for (int i = 0; i < static_cast<int>(columns.size()); ++i)
        grid_->setColumnHidden(i, columns[i].caption.toUpper() == QStringLiteral("ROWID"));
}

void TF_PesquisaGlobal7::B_LocalizaClick() {
    {
        platform::ui::WaitCursor wait;
        cdsMain.close();
        rewriteWhere(query, whereLine());
        cdsMain.open();
    }
    showSearchOutcome();
    applyOneRowRule();
}

void TF_PesquisaGlobal7::DBGrid1TitleClick(int column) {
    const auto& columns = grid_->model()->columns();
    if (column < 0 || column >= static_cast<int>(columns.size())) return;
    const std::string name = columns[column].caption.toStdString();
    platform::ui::WaitCursor wait;
    cdsMain.close();
    rewriteOrderBy(query, quoteIdentifier(name));
    cdsMain.open();
}

// --- report parameters -------------------------------------------------------

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* owner)
    : TSearchDialog(owner, {.gridName = QStringLiteral("cxGrid1DBTableView1")}) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    query.setName("query");
    cdsMain.setName("cdsMain");
    resize(526, 380);
    useMainConnection(query);

    std::vector<platform::ui::GridColumn> columns(11);
    columns[grdColunSelecionado].checkBox = true;
    for (auto& c : columns) c.headerAlignment = Qt::AlignCenter;
    columns[1].minWidth = 50;
    grid_->model()->setColumns(std::move(columns));
    grid_->setColumnHidden(grdAtivo, true);
    grid_->table()->setColumnWidth(grdColunSelecionado, 41);
    grid_->setFooterVisible(false);
    grid_->setCellStyler([this](int row, int, bool current, platform::ui::CellStyle& style) {
        if (current) {
            style.text = Qt::white;
            style.background = QColor(10, 36, 106);
            style.bold = false;
            return;
        }
        const int flag = grid_->model()->columns().at(grdAtivo).field;
        const bool active = pnlAtivo->isHidden() || flag < 0 || !cdsMain.active() || cdsMain.valueAt(row, flag).toString() == "1";
        style.text = active ? QColor(Qt::black) : QColor(255, 0, 0);
    });
    connectGuarded(grid_, &platform::ui::DataGridView::rowDoubleClicked, this, [this] { cxGrid1DBTableView1DblClick(); });

    pnlAtivo = new QFrame(this);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* activeRow = new QHBoxLayout(pnlAtivo);
    activeRow->setContentsMargins(6, 2, 6, 2);
    activeRow->addWidget(chkAtivos);
    activeRow->addWidget(chkInativos);
    activeRow->addStretch(1);
    connectGuarded(chkAtivos, &QCheckBox::toggled, this, [this] { chkAtivosClick(); });
    connectGuarded(chkInativos, &QCheckBox::toggled, this, [this] { chkInativosClick(); });

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto* bulkRow = new QHBoxLayout(pnlMultiplasSelecao);
    bulkRow->setContentsMargins(6, 2, 6, 2);
    auto bulkButton = [this, bulkRow](const QString& name, const QString& hint, QStyle::StandardPixmap glyph) {
        auto* b = new QToolButton(pnlMultiplasSelecao);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(glyph));
        b->setAutoRaise(true);
        bulkRow->addWidget(b);
        return b;
    };
    b_SelecionarTodos =
        bulkButton(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), QStyle::SP_DialogYesButton);
    b_DesmarcarTodos =
        bulkButton(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), QStyle::SP_DialogNoButton);
    b_InverterSelecao =
        bulkButton(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), QStyle::SP_BrowserReload);
    bulkRow->addStretch(1);
    connectGuarded(b_SelecionarTodos, &QToolButton::clicked, this, [this] { b_SelecionarTodosClick(); });
    connectGuarded(b_DesmarcarTodos, &QToolButton::clicked, this, [this] { b_DesmarcarTodosClick(); });
    connectGuarded(b_InverterSelecao, &QToolButton::clicked, this, [this] { b_InverterSelecaoClick(); });

    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    layout->insertWidget(layout->indexOf(Panel1) + 1, pnlAtivo);
    layout->insertWidget(layout->indexOf(L_Status), pnlMultiplasSelecao);
    logFailure = [](const std::string& message) { session::saveLog(message, ""); };
    FormCreate();
}

void TF_PesquisaGlobal7Report::MontaSQL() {
    cdsMain.close();
    query.setSqlLines({"SELECT T.*  FROM (", parametrosPesquisa.Sql, ") T ", kWhereMarker, kOrderByMarker});
    cdsMain.open();
}

std::optional<QStringList> TF_PesquisaGlobal7Report::Open() {
    std::optional<QStringList> result;
    try {
        useMainConnection(query);
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        grid_->setColumnHidden(grdColunSelecionado, !multi);
        const bool automaticActive =
            p.nomeCampoAtivo.empty() && QString::fromStdString(p.Sql).toUpper().contains(QStringLiteral("ATIVO"));
        if (automaticActive) p.nomeCampoAtivo = "ATIVO";
        MontaSQL();
        // The automatic rule applies only when the rows carry the column; a
        // statement that merely mentions the word would otherwise always fail.
        if (automaticActive && !cdsMain.findField("ATIVO")) p.nomeCampoAtivo.clear();
        pnlAtivo->setVisible(!p.nomeCampoAtivo.empty());
        applyStyle(pgStyle::pgWordSearch);
        bindColumns();
        grid_->model()->setColumnCaption(grdColunSelecionado, QString());
        if (ComboBox1->count() > 3) grid_->fitColumnsToContent();
        else grid_->setAutoWidth(true);
        if (multi) {
            const int sel = ComboBox1->findText(QStringLiteral("SEL"), Qt::MatchFixedString);
            if (sel >= 0) ComboBox1->removeItem(sel);
        }
        ComboBox1->setCurrentIndex(p.DefaultField.toInt() - 1);
        selectOperator(p.DefaultOperator.toInt());
        showFailure_.clear();

        const int answer = exec();
        if (!showFailure_.empty()) throw std::runtime_error(showFailure_);
        if (answer == QDialog::Accepted) {
            // Filled in place: a failure on the way returns what was filled.
            result = QStringList();
            addChosenValues(*result);
            LimpaParametros();
        }
        cdsMain.close();
    } catch (const std::exception& error) {
        LimpaParametros();
        cdsMain.close();
        try {
            if (logFailure) logFailure("Pesquisa: " + std::string(error.what()));
        } catch (...) {
        }
    }
    return result;
}

void TF_PesquisaGlobal7Report::bindColumns() {
    auto* model = grid_->model();
    for (int c = 0; c < model->columnCount(); ++c) model->setColumnField(c, -1);
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    const QString activeName = QString::fromStdString(parametrosPesquisa.nomeCampoAtivo).toUpper();
    const QStringList names = fieldNames(cdsMain);
    fillChooser(names, 1);
    activeField_ = -1;
    int selField = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names[i].toUpper();
        if (!activeName.isEmpty() && name == activeName) activeField_ = i;
        if (multi && name == QStringLiteral("SEL")) selField = i;
    }
    for (int i = 0; i < names.size(); ++i) {
        // The flag has a column of its own, after the nine data columns.
        if (i == activeField_) continue;
        const int column = multi ? i : i + 1;
        if (column >= grdAtivo) throw platform::data::DataSetError("A instrução tem mais colunas que a grade");
        model->setColumnField(column, i);
    }
    if (multi && selField != 0) throw platform::data::DataSetError("Field 'SEL' not found");
    model->setColumnField(grdAtivo, activeField_);
    if (activeField_ >= 0) ComboBox1->removeItem(ComboBox1->findData(activeField_));
    const int n = ComboBox1->count();
    for (int c = 1; c < grdAtivo; ++c) grid_->setColumnHidden(c, c >= (multi ? n : n + 1));
    for (int c = 1; c < grdAtivo; ++c)
        if (model->columns()[c].field >= 0) model->setColumnCaption(c, names[model->columns()[c].field]);
}

void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event) {
    TSearchDialog::showEvent(event);
    // The first search may accept the dialog at once, so it runs inside the modal loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                FormShow();
            } catch (const std::exception& error) {
                showFailure_ = error.what();
                reject();
            }
        },
        Qt::QueuedConnection);
}

void TF_PesquisaGlobal7Report::FormShow() {
    vAtualizandoCheck = false;
    // The boxes' own searches would be replaced at once by the search below.
    const QSignalBlocker blockActive(chkAtivos), blockInactive(chkInativos);
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    focusByStyle();
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::done(int result) {
    if (result != QDialog::Accepted) LimpaParametros();
    TSearchDialog::done(result);
}

void TF_PesquisaGlobal7Report::B_LocalizaClick() {
    if (!pnlAtivo->isHidden() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        platform::ui::showInformation(this, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return;
    }
    MontaSQL();
    {
        platform::ui::WaitCursor wait;
        rewriteWhere(query, whereLine());
        if (!pnlAtivo->isHidden()) {
            const std::string& name = parametrosPesquisa.nomeCampoAtivo;
            const bool active = chkAtivos->isChecked(), inactive = chkInativos->isChecked();
            query.addLine(active && inactive ? std::string() : " AND " + name + (active ? " = 1 " : " = 0 "));
        }
        reopen();
    }
    showSearchOutcome();
    if (!vAtualizandoCheck) applyOneRowRule();
}

void TF_PesquisaGlobal7Report::searchWithoutOneRowRule() {
    FlagScope updating(vAtualizandoCheck);
    B_LocalizaClick();
}

void TF_PesquisaGlobal7Report::chkAtivosClick() { searchWithoutOneRowRule(); }

void TF_PesquisaGlobal7Report::chkInativosClick() { searchWithoutOneRowRule(); }

void TF_PesquisaGlobal7Report::Word_SearchChange() { TSearchDialog::Word_SearchChange(); }

void TF_PesquisaGlobal7Report::cxGrid1DBTableView1DblClick() {
    if (!cdsMain.active() || cdsMain.isEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        cdsMain.edit();
        cdsMain.field(0).setValue(Variant(int32_t{1}));
        cdsMain.post();
    }
    B_OKClick();
}

void TF_PesquisaGlobal7Report::tickRows(Tick how) {
    if (!cdsMain.active() || cdsMain.isEmpty()) return;
    const int remembered = cdsMain.recNo();
    cdsMain.disableControls();
    struct Resume {
        platform::data::MemoryDataSet& data;
        ~Resume() { data.enableControls(); }
    } resume{cdsMain};
    for (cdsMain.first(); !cdsMain.eof(); cdsMain.next()) {
        platform::data::Field& sel = cdsMain.field(0);
        const bool ticked = !sel.isNull() && sel.asFloat() != 0;
        const int value = how == Tick::All ? 1 : how == Tick::None ? 0 : ticked ? 0 : 1;
        cdsMain.edit();
        sel.setValue(Variant(int32_t{value}));
        cdsMain.post();
    }
    cdsMain.setRecNo(remembered);
}

void TF_PesquisaGlobal7Report::b_SelecionarTodosClick() { tickRows(Tick::All); }
void TF_PesquisaGlobal7Report::b_DesmarcarTodosClick() { tickRows(Tick::None); }
void TF_PesquisaGlobal7Report::b_InverterSelecaoClick() { tickRows(Tick::Invert); }

void TF_PesquisaGlobal7Report::addChosenValues(QStringList& values) {
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    const int column = multi ? ResultField + 1 : ResultField;
    if (!cdsMain.active()) return;
    if (column < 0 || column >= cdsMain.fieldCount()) throw platform::data::DataSetError("Result field out of range");
    // An empty result has one empty row: its value is Null, an empty text.
    auto text = [&] { return cdsMain.isEmpty() ? QString() : QString::fromStdString(cdsMain.field(column).value().toString()); };
    if (!multi) {
        values << text();
        return;
    }
    cdsMain.first();
    if (cdsMain.recordCount() == 1) {
        values << text();
        return;
    }
    for (; !cdsMain.eof(); cdsMain.next()) {
        const platform::data::Field& sel = cdsMain.field(0);
        if (!sel.isNull() && sel.asFloat() == 1) values << text();
    }
}

}  // namespace search
