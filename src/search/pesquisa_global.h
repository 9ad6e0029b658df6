#pragma once
// The two module-wide search dialogs, created hidden when the module loads
// and freed by LibExit. Both run on the main connection of Global_Library,
// read every row of the current statement, and search and order on the
// server by rewriting the statement between its markers.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <string>

#include "platform/data/variant.h"
#include "src/search/search_dialog.h"

class QAbstractButton;
class QCheckBox;
class QFrame;

namespace search {

// The single-choice dialog: a search that finds exactly one row accepts it.
class TF_PesquisaGlobal7 : public TSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* owner);

    platform::data::Query& query = query_;
    platform::data::MemoryDataSet& cdsMain = results_;

    // The value of column ResultField (1-based) of the chosen row, Null on
    // cancel. A statement the server rejects raises DatabaseError here.
    platform::data::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                 const std::string& OrderField);

    void B_LocalizaClick() override;
    // Orders the rows by the clicked column, on the server.
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void cdsMainAfterOpen();
};

// What a report screen fills before it opens the report search dialog.
struct TParametrosPesquisa {
    std::string Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;  // "Contendo"
    std::string nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The report parameters' dialog: single choice, or many rows ticked in a
// check-box column; an active-flag column adds the "Ativos"/"Inativos" boxes.
class TF_PesquisaGlobal7Report : public TSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner);

    platform::data::Query& query = query_;
    platform::data::MemoryDataSet& cdsMain = results_;

    TParametrosPesquisa parametrosPesquisa;
    // Where a failed Open is written; the event log by default.
    std::function<void(const std::string& message)> logFailure;
    int ResultField = 0;  // 0-based among the data columns

    QFrame* pnlMultiplasSelecao = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QAbstractButton* b_SelecionarTodos = nullptr;
    QAbstractButton* b_DesmarcarTodos = nullptr;
    QAbstractButton* b_InverterSelecao = nullptr;

    // The key values of the chosen rows, or nothing when the user cancels or
    // the statement fails (the failure goes to the event log).
    std::optional<QStringList> Open();

    void LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }
    void MontaSQL();

    void B_LocalizaClick() override;
    void Word_SearchChange() override;
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // Grid column positions.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormCreate() { LimpaParametros(); }
    void FormShow();
    void bindColumns();
    void searchWithoutOneRowRule();
    enum class Tick { All, None, Invert };
    void tickRows(Tick how);
    // The key values of the chosen rows, added to `values` one by one.
    void addChosenValues(QStringList& values);

    bool vAtualizandoCheck = false;
    int activeField_ = -1;
    std::string showFailure_;
};

}  // namespace search
