#pragma once
// The lookup search dialog. A caller hands `Open` a select whose every output
// column carries a double-quoted alias; the dialog lists the rows under those
// captions, lets the user narrow them by a word, a column and an operator and
// order them by the column titles, and returns the chosen row's value.
//
// Two data modes, by the packet size:
//  - all rows (-1): every row is read once; the word filters them in memory
//    as the user types; title clicks sort in memory;
//  - paged (n): rows arrive n at a time as the grid scrolls; the word search
//    and the title sorting rewrite the server statement and run it again.
//
// Typical use (the lookup button does this on every press):
//   auto* dialog = new TF_PesquisaGlobal_kv(owner);
//   dialog->resize(width, dialog->height());
//   dialog->qryPesquisa.setConnection(&connection);
//   Variant code = dialog->Open(sql, 1, 2, int(TOperador::Iniciado) + 1,
//                               pgStyle::pgWordSearch, -1, "");
//   if (!code.isNull()) ...  // the result set cdsPesquisa can be reopened later

#include <QStringList>

#include <string>
#include <vector>

#include "platform/data/variant.h"
#include "src/search/search_dialog.h"

namespace search {

class TF_PesquisaGlobal_kv : public TSearchDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal_kv(QWidget* owner);

    // The statement the dialog runs and the in-memory rows it shows. The
    // caller sets the query's connection before Open; the result set stays
    // usable after Open (reopening runs the last statement again).
    platform::data::Query& qryPesquisa = query_;
    platform::data::MemoryDataSet& cdsPesquisa = results_;

    // Shows the dialog modally and returns the value of column ResultField
    // (1-based) of the chosen row with its own type, or Null on cancel. A
    // statement the server rejects raises DatabaseError here, before showing.
    platform::data::Variant Open(const std::string& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                                 int PacketRecord, const std::string& OrderField);

    // The predicate for an operator text and a word (see search_statement.h).
    static QString Predicado(const QString& operador, const QString& valor) { return search::Predicado(operador, valor); }

    // The caller's aliases in order of first appearance, each once, and the
    // statement without them (what the all-rows mode runs).
    const QStringList& Campos() const { return Campos_; }
    const std::string& Select() const { return Select_; }
    void ExtraiCampos(const std::string& S);

    bool pagedMode() const { return packetRecords_ != -1; }
    int wordSearchFlag() const { return wordSearch_; }

    void B_LocalizaClick() override;
    void Word_SearchChange() override;
    // Paged mode: orders on the server by the grid's sorted columns.
    void cxGrid1DBTableView1DataControllerSortingChanged();

protected:
    void showEvent(QShowEvent* event) override;
    // Every way of closing ends here (Qt's accept and reject skip the close event).
    void done(int result) override;

private:
    void FormShow();
    void FormClose();
    void filterLocally();
    void searchOnServer();
    std::string localFilterText() const;

    QStringList Campos_;
    std::string Select_;
    int packetRecords_ = -1;
};

}  // namespace search
