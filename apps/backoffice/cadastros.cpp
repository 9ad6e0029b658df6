/*
 * Edits the plant's company records in one window and offers three searches beside them. The
 * constructor opens the window's own database connection, loads the companies into cds_Empresa and
 * builds the boxes, whose record fields reach the current row through DS_Empresa. The company list
 * drives the rest: companyChosen moves to the chosen row and clears the product picks, once
 * mayLeaveCompany has settled pending changes. Saving sends an UPDATE first and posts the memory
 * row after it, so a refusal keeps the edit open. The searches share the connection and fill
 * controls outside the record.
 */
#include "apps/backoffice/cadastros.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "platform/ui/data_source.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/guard.h"
#include "platform/ui/open_lists.h"
#include "platform/ui/screen_fit.h"
#include "src/controls/kvdbedit.h"
#include "src/search/kv_pesquisa.h"
#include "src/search/pesquisa_global.h"
#include "src/session/global_library.h"

namespace backoffice {

using platform::data::DataSetState;
using platform::data::Variant;

namespace {

// Products the company has deboned, for the code lookup.
const QStringList kProductLookupSql = {"SELECT p.codigo_produto \"Código\", p.descricao \"Descrição\", p.unidade \"Unidade\"",
                                       "FROM triva_ven.produto p",
                                       "WHERE p.sequencial_produto IN (SELECT i.sequencial_produto",
                                       "                               FROM triva_pcp.item_tabela_pcp i, triva_pcp.tabela_pcp t",
                                       "                               WHERE t.id_tabela_pcp = i.id_tabela_pcp",
                                       "                               AND t.codigo_empresa = :empresa)"};

const char* kDestinationSql =
    "SELECT d.rowid \"ROWID\", d.id_destino_abate \"Código\", d.descricao \"Descrição\", d.sigla \"Sigla\" "
    "FROM triva_pec.destino_abate d";

// Every product, active when the company deboned it on its last production day.
std::string reportProductsSql(int company) {
    // The number goes into the text twice, once for each subquery that names the company; coming
    // from an int, it can hold only digits and a minus sign.
    const std::string c = std::to_string(company);
    // ATIVO turns a count into a flag: DECODE gives 0 for 0 and 1 for anything else. With a last
    // production day of the 10th, a product with three items that day counts 3 and gets 1, while
    // one deboned only on the 9th counts 0 and gets 0. A company without production has a null
    // MAX, which equals no date, so its products all get 0.
    return "SELECT 0 SEL, p.codigo_produto CODIGO, p.descricao DESCRICAO, p.unidade UNIDADE,\n"
           "       DECODE((SELECT COUNT(*) FROM triva_pcp.item_tabela_pcp i, triva_pcp.tabela_pcp t\n"
           "               WHERE t.id_tabela_pcp = i.id_tabela_pcp\n"
           "               AND i.sequencial_produto = p.sequencial_produto\n"
           "               AND t.codigo_empresa = " +
           c +
           "\n"
           "               AND t.data_producao = (SELECT MAX(x.data_producao) FROM triva_pcp.tabela_pcp x\n"
           "                                      WHERE x.codigo_empresa = " +
           c +
           ")), 0, 0, 1) ATIVO\n"
           "FROM triva_ven.produto p";
}

// The company's row written back: every field the record edits, as parameters.
const char* kCompanyUpdateSql =
    "UPDATE triva_fis.empresa\n"
    "SET razao_social = :razao_social, nome_fantasia = :nome_fantasia, cnpj = :cnpj,\n"
    "    cidade = :cidade, uf = :uf, sif = :sif\n"
    "WHERE codigo_empresa = :codigo_empresa";

// Each parameter of the update above needs a column of the same name here, because saveCompany
// fills the parameters by looking up those fields.
const char* kCompanySql =
    "SELECT codigo_empresa, razao_social, nome_fantasia, cnpj, cidade, uf, sif FROM triva_fis.empresa "
    "ORDER BY codigo_empresa";

QString stateText(DataSetState state) {
    switch (state) {
        case DataSetState::Edit: return QStringLiteral("Editando");
        case DataSetState::Insert: return QStringLiteral("Inserindo");
        case DataSetState::Browse: return QStringLiteral("Navegando");
        default: return QStringLiteral("Fechado");
    }
}

}  // namespace

CadastrosWindow::CadastrosWindow(const DatabaseLogin& login, int company, QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("F_Cadastros"));
    setWindowTitle(QStringLiteral("Cadastros"));
    library_ = std::make_unique<session::TGlobal_Library>();
    auto& params = library_->DBXConnection.params();
    params.setValue("Database", login.file.toStdString());
    params.setValue("User_Name", login.user.toStdString());
    params.setValue("Password", login.password.toStdString());
    // Unlike the module's session this one writes: "Gravar" keeps the company record.
    params.setValue("ReadOnly", "False");
    library_->DBXConnection.open();

    // The query fetches the rows and cds_Empresa keeps them in memory; the fields work on that
    // copy, and the database changes only by the UPDATE in saveCompany.
    Q_Empresa.setConnection(&library_->DBXConnection);
    Q_Empresa.setSql(kCompanySql);
    cds_Empresa.setName("cds_Empresa");
    cds_Empresa.setSource(&Q_Empresa);
    cds_Empresa.open();
    DS_Empresa = new platform::ui::DataSource(this);
    DS_Empresa->setDataSet(&cds_Empresa);

    // Both dialogs are built once and opened again and again, so what they hold from one search is
    // still there at the next.
    destinationDialog_ = new search::TF_PesquisaGlobal7(this);
    destinationDialog_->query.setConnection(&library_->DBXConnection);
    reportDialog_ = new search::TF_PesquisaGlobal7Report(this);
    reportDialog_->query.setConnection(&library_->DBXConnection);

    // On a small screen (or a large scale factor) the window is smaller than
    // its fields: they scroll, every one of them within reach.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("CadastrosScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A click on "Cancelar" must leave the focus where it is (the scroll
    // area would take it and run the field's check).
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    auto* top = new QFormLayout;
    companyChoice_ = new QComboBox(content);
    // Each entry carries the company code as its data, so list positions and codes may differ:
    // with companies 1, 3 and 7, row 1 stands for company 3. The loop leaves the dataset past its
    // last row; companyChosen below puts it on the right one.
    for (cds_Empresa.first(); !cds_Empresa.eof(); cds_Empresa.next())
        companyChoice_->addItem(companyCaption(), cds_Empresa.fieldByName("CODIGO_EMPRESA").asInteger());
    top->addRow(QStringLiteral("Empresa:"), companyChoice_);
    layout->addLayout(top);
    // These four calls come after DS_Empresa and the dialogs' connection are set up, and before
    // companyChosen, which clears controls they create.
    layout->addWidget(buildProductBox());
    layout->addWidget(buildDestinationBox());
    layout->addWidget(buildReportProductsBox());
    layout->addWidget(buildCompanyRecord());
    scroll->setWidget(content);
    outer->addWidget(scroll);

    platform::ui::connectGuarded(companyChoice_, &QComboBox::currentIndexChanged, this, [this] { companyChosen(); });
    const int index = companyChoice_->findData(company);
    {
        // Filling the list already made row 0 current, so choosing it again would send no signal,
        // while another row would. With the signal blocked, the explicit call below runs exactly
        // once in both cases. A company that is not in the list falls back to the first row.
        const QSignalBlocker quiet(companyChoice_);
        companyChoice_->setCurrentIndex(index >= 0 ? index : 0);
    }
    companyChosen();
    platform::ui::keepKeysInOpenLists(this);
    resize(620, 640);
}

void CadastrosWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once: afterwards the window stays where the user puts it.
    if (centred_) return;
    centred_ = true;
    // Centred on its owner, inside the screen whatever the owner's place.
    if (parentWidget()) platform::ui::fitIntoScreen(this, parentWidget()->window()->frameGeometry().center());
    else platform::ui::fitIntoScreen(this);
}

// DS_Empresa is a child of the window and is deleted by the QWidget base, after the members are
// gone; without this it would still point to a destroyed cds_Empresa.
CadastrosWindow::~CadastrosWindow() {
    // The record's controls let go of the dataset before it closes.
    DS_Empresa->setDataSet(nullptr);
}

// Reads the list, not the record: while a change of company is being settled this is already the
// new company, and shownCompany_ is still the old one.
int CadastrosWindow::currentCompany() const { return companyChoice_->currentData().toInt(); }

QWidget* CadastrosWindow::buildProductBox() {
    auto* box = new QGroupBox(QStringLiteral("Produto"), this);
    auto* row = new QHBoxLayout(box);
    productCode_ = new platform::ui::Edit(box);
    productCode_->setObjectName(QStringLiteral("edtProduto"));
    productCode_->setMaximumWidth(110);
    productLookup_ = new search::TkvPesquisa(box);
    productLookup_->setObjectName(QStringLiteral("kvPesquisaProduto"));
    productLookup_->setText(QStringLiteral("..."));
    productLookup_->setToolTip(QStringLiteral("Pesquisa produtos (F3)"));
    productDescription_ = new QLabel(box);
    productDescription_->setMinimumWidth(300);
    row->addWidget(new QLabel(QStringLiteral("Código:"), box));
    row->addWidget(productCode_);
    row->addWidget(productLookup_);
    row->addWidget(productDescription_, 1);

    search::TVelmoria& o = *productLookup_->VelmoriaOptions();
    o.setConnection(&library_->DBXConnection);
    o.setSQL(kProductLookupSql);
    o.setReturn(productCode_);
    o.setDescription(productDescription_);
    // Columns of kProductLookupSql counted from 1: the code goes to the edit, the description to
    // the label.
    o.setResult(1);
    o.setResultDesc(2);
    o.setDefault(2);
    o.setOperator(search::TOperador::Iniciado);
    o.setMsgNotFound(QStringLiteral("Produto Não Encontrado"));
    // The company is read each time the lookup asks for its parameters, so a later choice in the
    // list applies without setting the lookup up again.
    productLookup_->OnParam = [this](QObject*) {
        productLookup_->VelmoriaOptions()->Params().ParamByName("empresa").setAsInteger(currentCompany());
    };
    return box;
}

QWidget* CadastrosWindow::buildDestinationBox() {
    auto* box = new QGroupBox(QStringLiteral("Destino"), this);
    auto* row = new QHBoxLayout(box);
    destinationCode_ = new QLabel(box);
    destinationCode_->setMinimumWidth(60);
    destinationCode_->setFrameShape(QFrame::StyledPanel);
    destinationDescription_ = new QLabel(box);
    destinationButton_ = new QPushButton(QStringLiteral("Escolher destino..."), box);
    row->addWidget(destinationButton_);
    row->addWidget(destinationCode_);
    row->addWidget(destinationDescription_, 1);
    platform::ui::connectGuarded(destinationButton_, &QPushButton::clicked, this, [this] { chooseDestination(); });
    return box;
}

QWidget* CadastrosWindow::buildReportProductsBox() {
    auto* box = new QGroupBox(QStringLiteral("Produtos do relatório"), this);
    auto* row = new QHBoxLayout(box);
    reportProductsButton_ = new QPushButton(QStringLiteral("Selecionar produtos..."), box);
    reportProducts_ = new QListWidget(box);
    reportProducts_->setMaximumHeight(80);
    row->addWidget(reportProductsButton_, 0, Qt::AlignTop);
    row->addWidget(reportProducts_, 1);
    platform::ui::connectGuarded(reportProductsButton_, &QPushButton::clicked, this, [this] { chooseReportProducts(); });
    return box;
}

platform::ui::DBEdit* CadastrosWindow::addRecordField(QFormLayout* form, const QString& caption, const QString& field,
                                                      platform::ui::DBEdit* edit) {
    // Without an edit from the caller a plain one is made, owned by the form's parent widget. The
    // object name comes from the field, so CIDADE gives edtCIDADE, by which the window's fields
    // can be found.
    if (!edit) edit = new platform::ui::DBEdit(form->parentWidget());
    edit->setObjectName(QStringLiteral("edt") + field);
    edit->setDataSource(DS_Empresa);
    edit->setDataField(field);
    form->addRow(caption, edit);
    return edit;
}

QWidget* CadastrosWindow::buildCompanyRecord() {
    auto* box = new QGroupBox(QStringLiteral("Empresa"), this);
    auto* column = new QVBoxLayout(box);
    auto* form = new QFormLayout;
    // The form joins the box's layout before any field is added: until then it has no parent
    // widget for addRecordField to use.
    column->addLayout(form);
    // Read-only because the UPDATE finds its row by this code; an edited one would write these
    // values over another company.
    addRecordField(form, QStringLiteral("Código:"), QStringLiteral("CODIGO_EMPRESA"))->setReadOnly(true);
    addRecordField(form, QStringLiteral("Razão social:"), QStringLiteral("RAZAO_SOCIAL"));
    addRecordField(form, QStringLiteral("Nome fantasia:"), QStringLiteral("NOME_FANTASIA"));
    cnpj_ = new controls::TkvDBEdit(box);
    cnpj_->VelmoriaOptions()->setTypes(controls::TTipo::Cnpj);
    cnpj_->VelmoriaOptions()->setValidate(true);
    cnpj_->setDigitsOnly(true);
    addRecordField(form, QStringLiteral("CNPJ:"), QStringLiteral("CNPJ"), cnpj_);
    addRecordField(form, QStringLiteral("Cidade:"), QStringLiteral("CIDADE"));
    addRecordField(form, QStringLiteral("UF:"), QStringLiteral("UF"));
    addRecordField(form, QStringLiteral("SIF:"), QStringLiteral("SIF"));

    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton(QStringLiteral("Gravar"), box);
    // Alt+C reaches it from the keyboard, as it takes no focus.
    auto* cancel = new QPushButton(QStringLiteral("&Cancelar"), box);
    save->setObjectName(QStringLiteral("B_Gravar"));
    cancel->setObjectName(QStringLiteral("B_Cancelar"));
    // A click on it leaves no field: cancelling runs no field's check (an
    // invalid CNPJ warned again on every click and the record stayed in edit).
    cancel->setFocusPolicy(Qt::NoFocus);
    recordState_ = new QLabel(box);
    buttons->addWidget(recordState_, 1);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    platform::ui::connectGuarded(save, &QPushButton::clicked, this, [this] { saveCompany(); });
    platform::ui::connectGuarded(cancel, &QPushButton::clicked, this, [this] { cancelCompany(); });
    connect(DS_Empresa, &platform::ui::DataSource::stateChanged, this, &CadastrosWindow::showRecordState);
    // The dataset was opened before this connection was made, so the first state is written by
    // hand.
    showRecordState();
    return box;
}

void CadastrosWindow::cancelCompany() {
    // The dataset goes back first, so that the fields are reset against the old values. The search
    // for fields covers the whole window, hence the test for this record's data source.
    cds_Empresa.cancel();
    // What is still typed in a field goes too.
    for (auto* edit : findChildren<platform::ui::DBEdit*>())
        if (edit->dataSource() == DS_Empresa) edit->reset();
}

void CadastrosWindow::closeEvent(QCloseEvent* event) {
    // As when another company is chosen: changes are kept, dropped, or the window stays.
    bool mayClose = false;
    // An exception inside leaves mayClose false, so a failure keeps the window open with its
    // changes.
    platform::ui::guarded(this, [&] { mayClose = mayLeaveCompany(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CadastrosWindow::showRecordState() { recordState_->setText(stateText(DS_Empresa->state())); }

void CadastrosWindow::takeTypedField() {
    // A field can still have the focus when the window closes or the record is saved; without this
    // step its last typed text would be missing from the values written.
    for (auto* edit : findChildren<platform::ui::DBEdit*>())
        if (edit->dataSource() == DS_Empresa && edit->modified()) edit->updateRecord();
}

bool CadastrosWindow::saveCompany() {
    takeTypedField();
    // Nothing being edited counts as saved, so callers may go on.
    if (cds_Empresa.state() != DataSetState::Edit) return true;
    // Checked here as well as on leaving the field, since a save can start without the field being
    // left. The number is selected so that the next typing replaces it whole.
    if (!cnpj_->CheckPasses()) {
        platform::ui::showWarning(this, cnpj_->CheckWarning());
        cnpj_->setFocus(Qt::OtherFocusReason);
        cnpj_->selectAll();
        return false;
    }
    platform::data::Query update(&library_->DBXConnection);
    update.setSql(kCompanyUpdateSql);
    // Parameters are matched by name, not by position: razao_social takes the value of
    // RAZAO_SOCIAL. That includes codigo_empresa, which picks the row in the WHERE clause.
    for (int i = 0; i < update.params().count(); ++i) {
        platform::data::Param& param = update.params()[i];
        param.setValue(cds_Empresa.fieldByName(QString::fromStdString(param.name()).toUpper().toStdString()).value());
    }
    // The server first: when it refuses, the record stays in edit with what was typed.
    update.execSQL();
    cds_Empresa.post();
    showCompanyName();
    return true;
}

void CadastrosWindow::showCompanyName() {
    // Found by the record's own code, not by the current entry: when the save comes from choosing
    // another company, the list already stands on the new one, and its caption must not change.
    const int index = companyChoice_->findData(cds_Empresa.fieldByName("CODIGO_EMPRESA").asInteger());
    if (index >= 0) companyChoice_->setItemText(index, companyCaption());
}

QString CadastrosWindow::companyCaption() const {
    // Describes the dataset's current row, so the caller places it first; code 3 with the name
    // Norte gives "3 - Norte".
    return QStringLiteral("%1 - %2")
        .arg(cds_Empresa.fieldByName("CODIGO_EMPRESA").asInteger())
        .arg(QString::fromStdString(cds_Empresa.fieldByName("NOME_FANTASIA").asString()));
}

bool CadastrosWindow::mayLeaveCompany() {
    takeTypedField();
    if (cds_Empresa.state() != DataSetState::Edit) return true;
    switch (platform::ui::askYesNoCancel(this, QStringLiteral("Deseja gravar as alterações?"))) {
        case platform::ui::Answer::Yes: {
            // Stays false both when the CNPJ check fails and when the UPDATE raises, so either
            // keeps the company.
            bool saved = false;
            // A refusal (the check's or the server's) is shown; the record stays in edit.
            platform::ui::guarded(this, [&] { saved = saveCompany(); });
            return saved;
        }
        // Cancelling the dataset is enough here, as takeTypedField has already moved typed text
        // into the record.
        case platform::ui::Answer::No: cds_Empresa.cancel(); return true;
        case platform::ui::Answer::Cancel: break;
    }
    return false;
}

void CadastrosWindow::companyChosen() {
    // On the first call, from the constructor, shownCompany_ is 0 and there is no record to leave.
    if (shownCompany_ != 0 && !mayLeaveCompany()) {
        // Putting the list back would otherwise signal a change and ask again. Leaving 1 for 2 and
        // answering "Cancelar" returns the list to 1, with record and picks untouched.
        const QSignalBlocker quiet(companyChoice_);
        companyChoice_->setCurrentIndex(companyChoice_->findData(shownCompany_));
        return;
    }
    shownCompany_ = currentCompany();
    cds_Empresa.locate("CODIGO_EMPRESA", Variant(static_cast<int32_t>(shownCompany_)));
    // What was picked belongs to the company left behind.
    productCode_->clear();
    productDescription_->clear();
    reportProducts_->clear();
}

void CadastrosWindow::chooseDestination() {
    // Open takes the operator one higher than its enum value, hence the + 1.
    const Variant code = destinationDialog_->Open(kDestinationSql, 2, 3, static_cast<int>(search::TOperador::Contendo) + 1,
                                                  search::pgStyle::pgWordSearch, "");
    // No code means no choice was made; the labels keep the former destination.
    if (code.isNullOrEmpty()) return;
    destinationCode_->setText(QString::fromStdString(code.toString()));
    platform::data::Query description(&library_->DBXConnection);
    description.setSql("SELECT descricao FROM triva_pec.destino_abate WHERE id_destino_abate = :destino");
    description.paramByName("destino").setValue(code);
    description.open();
    // A code without a row blanks the label, so the description of an earlier choice never stands
    // beside a new code.
    destinationDescription_->setText(description.isEmpty() ? QString() : QString::fromStdString(description.field(0).asString()));
}

void CadastrosWindow::chooseReportProducts() {
    search::TParametrosPesquisa& p = reportDialog_->parametrosPesquisa;
    // Built anew for each opening, because the company's number is part of the text.
    p.Sql = reportProductsSql(currentCompany());
    p.utilizaMultiplasSelecao = true;
    p.DefaultField = 2;
    // The dialog keeps the last word: searched again at once, it would accept
    // the last product before the clerk sees the dialog.
    reportDialog_->Word_Search->clear();
    const std::optional<QStringList> codes = reportDialog_->Open();
    // Giving up keeps the former list, whereas an accepted but empty selection goes on and clears
    // it.
    if (!codes) return;
    reportProducts_->clear();
    platform::data::Query description(&library_->DBXConnection);
    description.setSql("SELECT descricao FROM triva_ven.produto WHERE codigo_produto = :codigo");
    for (const QString& code : *codes) {
        // One query serves all the codes: it is closed before the next value is set and opened
        // again with it.
        description.close();
        description.paramByName("codigo").setValue(Variant(int64_t{code.toLongLong()}));
        description.open();
        const QString text = description.isEmpty() ? QString() : QString::fromStdString(description.field(0).asString());
        // Code 15 described as MIGNON shows as "15 - MIGNON"; without a description the code
        // stands alone.
        reportProducts_->addItem(text.isEmpty() ? code : code + QStringLiteral(" - ") + text);
    }
}

}  // namespace backoffice
