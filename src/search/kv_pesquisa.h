#pragma once
// TkvPesquisa: the flat lookup button that sits beside an edit box. It ties
// the edit (the return target), a label for the description and a select of
// codes with their descriptions: pressing it (or F3 in the edit) opens the
// lookup search dialog on the select and writes the chosen code into the
// edit, or into the field behind a data-aware edit; leaving the edit with a
// code typed by hand looks the code up and shows its description.
//
// Typical settings, as the suite's screens make them:
//   auto* o = button->VelmoriaOptions();
//   o->setConnection(&Global_Library().DBXConnection);
//   o->setSQL({"SELECT CODIGO \"Código\", DESCRICAO \"Descrição\"",
//              "FROM PRODUTO WHERE EMPRESA = :empresa"});
//   o->setReturn(edit); o->setDescription(label);
//   o->setResult(1); o->setResultDesc(2); o->setDefault(2); o->setOperator(TOperador::Iniciado);
//   button->OnParam = [&](QObject*) { o->Params().ParamByName("empresa").setAsInteger(company); };

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/ui/edit.h"
#include "platform/ui/persistent.h"
#include "platform/ui/speed_button.h"
#include "src/search/search_statement.h"

namespace search {

class TF_PesquisaGlobal_kv;
class TkvPesquisa;

// The keys of the unit; the search always opens with F3.
enum class TShortCut { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

// The statement's parameters in order of appearance; a name written twice is
// listed twice. A parameter has no data type until a value or a type is set.
class TParams {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    platform::data::Param& operator[](int index) { return items_.at(static_cast<size_t>(index)); }
    const platform::data::Param& operator[](int index) const { return items_.at(static_cast<size_t>(index)); }
    // The first parameter of that name (case ignored); nullptr / DataSetError when none.
    platform::data::Param* FindParam(std::string_view name);
    platform::data::Param& ParamByName(std::string_view name);
    void CreateParam(std::string name) { items_.emplace_back(std::move(name)); }
    void Clear() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<platform::data::Param> items_;
};

class TVelmoria : public platform::ui::Persistent {
public:
    explicit TVelmoria(TkvPesquisa* AOwner);
    ~TVelmoria() override;

    std::string className() const override { return "TVelmoria"; }
    TkvPesquisa* GetOwner() const { return FOwner; }

    // From another TVelmoria: SQL (so Params is rebuilt), Connection,
    // Default, PacketRecords, Description and Operator. Anything else is
    // refused with the assignment error.
    void Assign(const platform::ui::Persistent* Source) override;

    // Setting it to true runs SQL once, as written, and says so; it reads
    // false again right after, whatever happened.
    bool Active() const { return false; }
    void setActive(bool Value);

    int PacketRecords() const { return FPacketRecords; }
    void setPacketRecords(int Value) { FPacketRecords = Value; }
    platform::data::Connection* Connection() const { return FConnection; }
    void setConnection(platform::data::Connection* Value) { FConnection = Value; }
    const QString& MsgNotFound() const { return FMsgNotFound; }
    void setMsgNotFound(const QString& Value) { FMsgNotFound = Value; }

    // The return target. Setting it hooks the edit's exit and key-down
    // events (the edit's own handlers still run); the target is forgotten
    // when the edit is destroyed.
    platform::ui::Edit* Return() const { return FReturn; }
    void setReturn(platform::ui::Edit* Value);

    const QStringList& SQL() const { return FSQL; }
    void setSQL(const QStringList& Value);
    // The lines as one text, each ended by a line break.
    QString SQLText() const;

    int Result() const { return FResult; }
    void setResult(int Value) { FResult = Value; }
    int Default() const { return FDefault; }
    void setDefault(int Value) { FDefault = Value; }
    TOperador Operator() const { return FOperator; }
    void setOperator(TOperador Value) { FOperator = Value; }
    QLabel* Description() const { return FDescription; }
    void setDescription(QLabel* Value) { FDescription = Value; }
    int ResultDesc() const { return FResultDesc; }
    void setResultDesc(int Value) { FResultDesc = Value; }
    int Width() const { return FWidth; }
    void setWidth(int Value) { FWidth = Value; }
    TParams& Params() { return FParams; }
    const TParams& Params() const { return FParams; }

    // The text with the values of the typed parameters written in place of
    // the first ":name" of each.
    QString SubstituiParametros(const QString& text) const;

    // Shows the description of the current code in the label: from the
    // database for a code typed by hand, from the dialog's rows right after
    // a choice.
    void BuscaDescricao();

    // The hooks on the return target.
    void RetornoExit(QObject* Sender);
    void RetornoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);

private:
    friend class TkvPesquisa;
    void ExtraiParametros(const QString& S);
    void lookUpTypedCode();
    void showChosenDescription();
    void showDescription(const QString& text);
    void writeReturn(const platform::data::Variant& value);
    void forgetReturn(const QObject* edit);

    TkvPesquisa* FOwner;
    int FPacketRecords = -1;
    platform::data::Connection* FConnection = nullptr;
    QString FMsgNotFound = QStringLiteral("...Não Encontrado");
    QPointer<platform::ui::Edit> FReturn;
    const QObject* FReturnObject = nullptr;
    QStringList FSQL;
    int FResult = 0;
    int FDefault = 1;
    TOperador FOperator = TOperador::Contendo;
    QPointer<QLabel> FDescription;
    int FResultDesc = 0;
    int FWidth = 468;
    TParams FParams;

    platform::ui::NotifyEvent FSavedExit;
    platform::ui::KeyEvent FSavedKeyDown;
    platform::data::Variant Codigo = platform::data::Variant::null();
    bool PesquisaBanco = true;
};

class TkvPesquisa : public platform::ui::SpeedButton {
    Q_OBJECT
public:
    explicit TkvPesquisa(QWidget* AOwner = nullptr);
    ~TkvPesquisa() override;

    TVelmoria* VelmoriaOptions() const { return FVelmoriaOptions.get(); }
    void setVelmoriaOptions(const platform::ui::Persistent* Value) { FVelmoriaOptions->Assign(Value); }

    // Fired before every query the button runs, to fill Params.
    platform::ui::NotifyEvent OnParam;
    // The button's ordinary click event: after the press, chosen or not.
    platform::ui::NotifyEvent OnClick;

    // The press: opens the dialog and hands the chosen code on.
    void Click();
    virtual void Param();

    // The dialog of the last press (nullptr before the first); it stays
    // until the next press or the button goes.
    TF_PesquisaGlobal_kv* LastDialog() const;

private:
    std::unique_ptr<TVelmoria> FVelmoriaOptions;
    QPointer<TF_PesquisaGlobal_kv> FLastDialog;
};

}  // namespace search
