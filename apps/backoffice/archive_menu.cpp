#include "apps/backoffice/archive_menu.h"

#include <QFileDialog>
#include <QMenuBar>
#include <QStandardPaths>

#include "platform/ui/guard.h"
#include "src/screens/preview7.h"

namespace backoffice {

QString chooseArchive(QWidget* owner) {
    return QFileDialog::getOpenFileName(owner, QStringLiteral("Abrir relatório arquivado"),
                                        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                        QStringLiteral("Relatórios arquivados (*.raf)"));
}

QAction* addArchiveMenu(QMenuBar* menu, QWidget* owner, ArchiveChooser choose) {
    QAction* open = menu->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("&Abrir relatório arquivado..."));
    open->setObjectName(QStringLiteral("AbrirArquivo"));
    platform::ui::connectGuarded(open, &QAction::triggered, owner, [owner, choose = std::move(choose)] {
        const QString path = choose(owner);
        if (!path.isEmpty()) screens::showArchive(path, owner);
    });
    return open;
}

}  // namespace backoffice
