#pragma once
// The two module-wide search dialogs. They are created hidden when the module
// loads and freed by LibExit; their searching arrives with the search screens.

#include <QDialog>
#include <QString>
#include <QVariant>

namespace search {

// The dialog style of the search dialogs.
enum class pgStyle { pgSingle, pgWordSearch };

class TF_PesquisaGlobal7 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* owner);
};

// What a report screen fills before it opens the report search dialog.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;  // "Contendo"
    QString nomeCampoAtivo;
    pgStyle Style = pgStyle::pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal7Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner);

    TParametrosPesquisa parametrosPesquisa;
    int ResultField = 0;

    void LimpaParametros() { parametrosPesquisa = TParametrosPesquisa{}; }

private:
    void FormCreate() { LimpaParametros(); }
};

}  // namespace search
