/*
 * Puts one entry into a menu bar and ties it to the preview screen: triggering it asks the chooser
 * for a file name, and a name that is not empty goes to showArchive.
 */
#include "apps/backoffice/archive_menu.h"

#include <QMenuBar>
#include <QStandardPaths>

#include "platform/ui/guard.h"
#include "platform/ui/print_dialog.h"
#include "src/screens/preview7.h"

namespace backoffice {

QString chooseArchive(QWidget* owner) {
    return platform::ui::chooseReportFile(owner, platform::ui::ReportFileUse::OpenArchive,
                                          QStringLiteral("Abrir relatório arquivado"),
                                          QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QAction* addArchiveMenu(QMenuBar* menu, QWidget* owner, ArchiveChooser choose) {
    QAction* open = menu->addMenu(QStringLiteral("&Arquivo"))->addAction(QStringLiteral("&Abrir relatório arquivado..."));
    open->setObjectName(QStringLiteral("AbrirArquivo"));
    // The lambda holds the chooser itself, so it is there for each later click, long after this
    // call returned.
    platform::ui::connectGuarded(open, &QAction::triggered, owner, [owner, choose = std::move(choose)] {
        const QString path = choose(owner);
        if (!path.isEmpty()) screens::showArchive(path, owner);
    });
    return open;
}

}  // namespace backoffice
