#pragma once
// The host's "Arquivo" menu: a report archive (.raf) written by the module's
// printing opens again in the preview window, without a database.

#include <QString>

#include <functional>

class QAction;
class QMenuBar;
class QWidget;

namespace backoffice {

// Asks for the archive to open; an empty name when the user gives up.
using ArchiveChooser = std::function<QString(QWidget* owner)>;

// A file dialog on "*.raf", starting in the user's documents folder.
QString chooseArchive(QWidget* owner);

// Adds "Arquivo > Abrir relatório arquivado..." to `menu`. The chosen archive
// shows modally in a preview window owned by `owner`; one that cannot be
// read gives an error box.
QAction* addArchiveMenu(QMenuBar* menu, QWidget* owner, ArchiveChooser choose = chooseArchive);

}  // namespace backoffice
