#pragma once
// The back-office's "Cadastros" window: the screen framework's lookup and
// search controls over the plant's own tables. A product code with its
// lookup button, a destination from the single-choice search, products for
// a report from the multi-selection search, and the company record with its
// CNPJ checked on leaving the field, written to the database by "Gravar".

#include <QWidget>

#include <memory>
#include <string>

#include "platform/data/memory_dataset.h"
#include "platform/data/query.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QListWidget;
class QPushButton;

namespace platform::ui {
class DataSource;
class DBEdit;
class Edit;
}  // namespace platform::ui

namespace controls {
class TkvDBEdit;
}

namespace search {
class TkvPesquisa;
class TF_PesquisaGlobal7;
class TF_PesquisaGlobal7Report;
}  // namespace search

namespace session {
class TGlobal_Library;
}

namespace backoffice {

struct DatabaseLogin {
    QString file;
    QString user;
    QString password;  // kept in memory only
};

class CadastrosWindow : public QWidget {
    Q_OBJECT
public:
    // Opens its own session on the database (DatabaseError when it cannot).
    // With an owner it is a window of its own, shown centred on the owner.
    explicit CadastrosWindow(const DatabaseLogin& login, int company, QWidget* owner = nullptr);
    ~CadastrosWindow() override;

    // For a look by eye and for tests: the pieces of the window.
    QComboBox* companyChoice() const { return companyChoice_; }
    platform::ui::Edit* productCode() const { return productCode_; }
    search::TkvPesquisa* productLookup() const { return productLookup_; }
    QLabel* productDescription() const { return productDescription_; }
    QPushButton* destinationButton() const { return destinationButton_; }
    QPushButton* reportProductsButton() const { return reportProductsButton_; }
    QListWidget* reportProducts() const { return reportProducts_; }
    controls::TkvDBEdit* cnpjEdit() const { return cnpj_; }
    search::TF_PesquisaGlobal7* destinationDialog() const { return destinationDialog_; }
    search::TF_PesquisaGlobal7Report* reportDialog() const { return reportDialog_; }

    // The company whose products the lookup lists.
    int currentCompany() const;

    void chooseDestination();
    void chooseReportProducts();
    // Writes the company record being edited to the database, then keeps it.
    // A CNPJ that fails its check is refused with its warning (false); a
    // server refusal raises and leaves the record in edit.
    bool saveCompany();

protected:
    void showEvent(QShowEvent* event) override;
    // Closing with the record in edit asks first, as choosing another company does.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildProductBox();
    QWidget* buildDestinationBox();
    QWidget* buildReportProductsBox();
    QWidget* buildCompanyRecord();
    platform::ui::DBEdit* addRecordField(QFormLayout* form, const QString& caption, const QString& field,
                                         platform::ui::DBEdit* edit = nullptr);
    void showRecordState();
    // Drops the record's changes, typed ones included; checks nothing.
    void cancelCompany();
    void companyChosen();
    // Writes what is still typed in a field of the record into the record.
    void takeTypedField();
    // Before another company shows: true when the record may be left (saved,
    // changes dropped, or none); false keeps it (cancelled or refused).
    bool mayLeaveCompany();
    QString companyCaption() const;
    void showCompanyName();

    std::unique_ptr<session::TGlobal_Library> library_;
    platform::data::Query Q_Empresa;
    platform::data::MemoryDataSet cds_Empresa;
    platform::ui::DataSource* DS_Empresa = nullptr;

    QComboBox* companyChoice_ = nullptr;
    platform::ui::Edit* productCode_ = nullptr;
    search::TkvPesquisa* productLookup_ = nullptr;
    QLabel* productDescription_ = nullptr;
    QLabel* destinationCode_ = nullptr;
    QLabel* destinationDescription_ = nullptr;
    QPushButton* destinationButton_ = nullptr;
    QPushButton* reportProductsButton_ = nullptr;
    QListWidget* reportProducts_ = nullptr;
    controls::TkvDBEdit* cnpj_ = nullptr;
    QLabel* recordState_ = nullptr;
    search::TF_PesquisaGlobal7* destinationDialog_ = nullptr;
    search::TF_PesquisaGlobal7Report* reportDialog_ = nullptr;
    int shownCompany_ = 0;  // the company whose record shows
    bool centred_ = false;
};

}  // namespace backoffice
