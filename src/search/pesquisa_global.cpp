#include "pesquisa_global.h"

namespace search {

TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa"));
}

TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);
    FormCreate();
}

}  // namespace search
