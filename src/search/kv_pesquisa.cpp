#include "src/search/kv_pesquisa.h"

#include <cmath>
#include <map>
#include <typeinfo>

#include "platform/data/field.h"
#include "platform/data/memory_dataset.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/field_text.h"
#include "platform/ui/guard.h"
#include "src/search/pesquisa_global_kv.h"

namespace search {

using platform::data::Param;
using platform::data::ParamType;
using platform::data::Variant;
using platform::data::VarType;

namespace {

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// A negative number in parentheses, so that it never joins a minus before
// the parameter into "--", a comment to the end of the line.
QString wholeNumber(long long n) { return n < 0 ? QLatin1Char('(') + QString::number(n) + QLatin1Char(')') : QString::number(n); }

// The value as the statement gets it: whole numbers (dates as their day
// number), or a string literal; an empty result for a type written as is.
QString parameterText(const Param& param) {
    const Variant& value = param.value();
    switch (param.dataType()) {
        case ParamType::Integer:
        case ParamType::LargeInt:
        case ParamType::Float:
        case ParamType::Date:
        case ParamType::DateTime: {
            if (value.type() == VarType::Int32 || value.type() == VarType::Int64) return wholeNumber(value.toInt64());
            const double number = std::nearbyint(value.type() == VarType::Date ? value.toDateTime() : value.toDouble());
            // 2^63 itself is out of range; every double below it converts exactly.
            if (!(number >= -0x1p63 && number < 0x1p63))
                throw platform::data::DataSetError("Parameter '" + param.name() +
                                                   "' is not a whole number that fits: " + value.toString());
            return wholeNumber(static_cast<long long>(number));
        }
        case ParamType::String: {
            QString text = QString::fromStdString(value.toString());
            return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        }
        default: return {};
    }
}

// A parameter's place in the statement: where ":name" starts, and what replaces it.
struct Place {
    qsizetype length;
    QString value;
};
using Places = std::map<qsizetype, Place>;

// Where ":name" stands first in the text, the name whole (":emp" is not in
// ":empresa"), among the places no earlier parameter took.
qsizetype findParameter(const QString& text, const QString& name, const Places& taken) {
    const QString wanted = QLatin1Char(':') + name;
    for (qsizetype at = text.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(wanted, at + 1, Qt::CaseInsensitive)) {
        const qsizetype after = at + wanted.size();
        if ((after >= text.size() || !isNameCharacter(text[after])) && !taken.count(at)) return at;
    }
    return -1;
}

// Code columns the typed text is compared with.
bool comparesAsText(platform::data::FieldType type) {
    using platform::data::FieldType;
    return type == FieldType::String || platform::data::isNumericType(type);
}

}  // namespace

// ---- TParams ----

Param* TParams::FindParam(std::string_view name) {
    const QString wanted = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    for (Param& p : items_)
        if (QString::fromStdString(p.name()).compare(wanted, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& TParams::ParamByName(std::string_view name) {
    if (Param* p = FindParam(name)) return *p;
    throw platform::data::DataSetError("Parameter '" + std::string(name) + "' not found");
}

// ---- TVelmoria ----

TVelmoria::TVelmoria(TkvPesquisa* AOwner) : FOwner(AOwner) {}

TVelmoria::~TVelmoria() = default;

void TVelmoria::Assign(const platform::ui::Persistent* Source) {
    const auto* other = dynamic_cast<const TVelmoria*>(Source);
    if (!other) {
        Persistent::Assign(Source);
        return;
    }
    setSQL(other->SQL());
    FConnection = other->FConnection;
    FDefault = other->FDefault;
    FPacketRecords = other->FPacketRecords;
    FDescription = other->FDescription;
    FOperator = other->FOperator;
}

QString TVelmoria::SQLText() const {
    QString text;
    for (const QString& line : FSQL) text += line + QStringLiteral("\r\n");
    return text;
}

void TVelmoria::setSQL(const QStringList& Value) {
    FSQL = Value;
    FParams.Clear();
    ExtraiParametros(SQLText());
}

void TVelmoria::ExtraiParametros(const QString& S) {
    // Positions from 1, as the layouts' statements were written for.
    const qsizetype length = S.size();
    qsizetype resume = 0;
    for (qsizetype i = 1; i <= length; ++i) {
        if (S[i - 1] != QLatin1Char(':') || i < resume) continue;
        qsizetype j = i + 1;
        while (j < length) {
            const QChar c = S[j - 1];
            if (c == QLatin1Char('\r') || c == QLatin1Char(' ') || c == QLatin1Char(')') || c == QLatin1Char(',')) break;
            ++j;
        }
        FParams.CreateParam(S.mid(i, j - i - 1).trimmed().toStdString());
        resume = j + 1;
    }
}

// Every parameter's place is found in the statement as written, and the
// values are put in once, in one pass: a value is never searched again, so a
// value that holds ":name" cannot take another parameter's place.
QString TVelmoria::SubstituiParametros(const QString& text) const {
    Places places;
    for (const Param& param : FParams) {
        QString value = parameterText(param);
        if (value.isEmpty()) continue;
        const QString name = QString::fromStdString(param.name());
        if (const qsizetype at = findParameter(text, name, places); at >= 0) places[at] = {name.size() + 1, std::move(value)};
    }
    QString result;
    qsizetype from = 0;
    for (const auto& [at, place] : places) {
        result += QStringView(text).mid(from, at - from);
        result += place.value;
        from = at + place.length;
    }
    result += QStringView(text).mid(from);
    return result;
}

void TVelmoria::setActive(bool Value) {
    if (!Value) return;
    platform::data::Query query(FConnection);
    query.setSql(SQLText().toStdString());
    query.open();
    platform::ui::showInformation(FOwner, QStringLiteral("SQL Executado com Sucesso !"));
}

void TVelmoria::setReturn(platform::ui::Edit* Value) {
    if (Value == FReturn) return;
    FReturn = Value;
    FReturnObject = Value;
    if (!Value) return;
    FSavedExit = Value->OnExit;
    FSavedKeyDown = Value->OnKeyDown;
    // The edit may outlive the button: its own handlers then run alone.
    const QPointer<TkvPesquisa> button(FOwner);
    Value->OnExit = [button, saved = FSavedExit](QObject* sender) {
        if (button) button->VelmoriaOptions()->RetornoExit(sender);
        else if (saved) saved(sender);
    };
    Value->OnKeyDown = [button, saved = FSavedKeyDown](QObject* sender, int& key, Qt::KeyboardModifiers shift) {
        if (button) button->VelmoriaOptions()->RetornoKeyDown(sender, key, shift);
        else if (saved) saved(sender, key, shift);
    };
    QObject::connect(Value, &QObject::destroyed, FOwner, [this](QObject* gone) { forgetReturn(gone); });
}

void TVelmoria::forgetReturn(const QObject* edit) {
    // Compared as objects: the edit is no longer an Edit while it goes.
    if (FReturnObject == edit) {
        FReturn = nullptr;
        FReturnObject = nullptr;
    }
}

void TVelmoria::RetornoExit(QObject* Sender) {
    if (!FReturn || FReturn->text().isEmpty()) return;
    BuscaDescricao();
    if (FSavedExit) FSavedExit(Sender);
}

void TVelmoria::RetornoKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    if (FSavedKeyDown) FSavedKeyDown(Sender, Key, Shift);
    if (Key == Qt::Key_F3) FOwner->Click();
}

void TVelmoria::showDescription(const QString& text) {
    if (FDescription) FDescription->setText(text);
}

void TVelmoria::BuscaDescricao() {
    if (PesquisaBanco) lookUpTypedCode();
    else showChosenDescription();
}

void TVelmoria::lookUpTypedCode() {
    FOwner->Param();
    const std::string base = "SELECT * FROM (" + SubstituiParametros(SQLText()).toStdString() + ")";
    platform::data::Query query(FConnection);
    query.setSql(base + " WHERE ROWNUM = 0");
    query.open();
    const platform::data::Field& code = query.field(FResult - 1);
    const std::string column = code.name();
    const Variant wanted = comparesAsText(code.type()) && FReturn ? Variant(FReturn->text().toStdString()) : Variant::null();
    query.close();
    query.setSql(base + "WHERE " + quoteIdentifier(column) + " = :campo ");
    query.paramByName("campo").setValue(wanted);
    query.open();
    if (!query.isEmpty()) {
        showDescription(platform::ui::fieldText(query.field(FResultDesc - 1)));
        return;
    }
    const QString message = FMsgNotFound;
    if (FReturn) FReturn->refuseExit([&] { platform::ui::showError(FReturn, message); });
    else platform::ui::showError(FOwner, message);
    showDescription(message);
}

void TVelmoria::showChosenDescription() {
    TF_PesquisaGlobal_kv* dialog = FOwner->LastDialog();
    try {
        if (!dialog) throw platform::data::DataSetError("No lookup result to describe");
        platform::data::MemoryDataSet& rows = dialog->cdsPesquisa;
        rows.close();
        rows.open();
        rows.setIndexFieldNames(rows.field(FResult - 1).name());
        rows.findNearest({Codigo});
        showDescription(platform::ui::fieldText(rows.field(FResultDesc - 1)));
    } catch (...) {
        PesquisaBanco = true;
        if (dialog) dialog->cdsPesquisa.close();
        throw;
    }
    PesquisaBanco = true;
    dialog->cdsPesquisa.close();
}

void TVelmoria::writeReturn(const Variant& value) {
    if (!FReturn) return;
    if (auto* dataAware = dynamic_cast<platform::ui::DBEdit*>(FReturn.data())) {
        platform::data::Field* field = dataAware->field();
        if (!field) throw platform::data::DataSetError("The return edit shows no field");
        platform::data::DataSet& dataSet = field->dataSet();
        if (dataSet.state() == platform::data::DataSetState::Browse) dataSet.edit();
        field->setValue(value);
        return;
    }
    FReturn->setText(QString::fromStdString(value.toString()));
}

// ---- TkvPesquisa ----

TkvPesquisa::TkvPesquisa(QWidget* AOwner) : SpeedButton(AOwner), FVelmoriaOptions(std::make_unique<TVelmoria>(this)) {
    setAutoRaise(true);
    // Like the suite's speed buttons, it never takes the focus from the edit.
    setFocusPolicy(Qt::NoFocus);
    platform::ui::connectGuarded(this, &QAbstractButton::clicked, this, [this] { Click(); });
}

TkvPesquisa::~TkvPesquisa() = default;

TF_PesquisaGlobal_kv* TkvPesquisa::LastDialog() const { return FLastDialog.data(); }

void TkvPesquisa::Param() {
    if (OnParam) OnParam(this);
}

void TkvPesquisa::Click() {
    TVelmoria& o = *FVelmoriaOptions;
    Param();
    // One dialog a press; the previous one has served its one description.
    delete FLastDialog.data();
    auto* dialog = new TF_PesquisaGlobal_kv(this);
    FLastDialog = dialog;
    dialog->resize(o.Width(), dialog->height());
    dialog->qryPesquisa.setConnection(o.Connection());
    const Variant value = dialog->Open(o.SubstituiParametros(o.SQLText()).toStdString(), o.Result(), o.Default(),
                                       static_cast<int>(o.Operator()) + 1, pgStyle::pgWordSearch, o.PacketRecords(), "");
    if (!value.isNullOrEmpty()) {
        o.writeReturn(value);
        o.Codigo = value;
        o.PesquisaBanco = false;
        o.BuscaDescricao();
        if (o.Return()) o.Return()->setFocus(Qt::OtherFocusReason);
    }
    if (OnClick) OnClick(this);
}

}  // namespace search
