#pragma once
// A home folder of its own for one test, so that dialogs (which read the
// documents folder and write Qt's own settings there) touch nothing of the
// user's; the previous home comes back at the end. Windows asks its shell
// for the documents folder, which no variable moves: there the home holds
// none (holdsDocuments()), and a test that needs it is skipped.

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace testsupport {

class TemporaryHome {
public:
    TemporaryHome() : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", dir_.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/.config").toLocal8Bit());
    }
    ~TemporaryHome() {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isNull()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    TemporaryHome(const TemporaryHome&) = delete;
    TemporaryHome& operator=(const TemporaryHome&) = delete;
    QString path() const { return dir_.path(); }
    bool holdsDocuments() const {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)) == QDir(path() + "/Documents");
    }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_, oldConfig_;
};

}  // namespace testsupport
