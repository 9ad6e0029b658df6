// The back-office host: loads the R213 module by path, attaches it to the
// database and opens the report, as the suite's real host does.

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>

#include "apps/backoffice/archive_menu.h"
#include "apps/backoffice/cadastros.h"
#include "apps/backoffice/start.h"
#include "platform/config/code_page.h"
#include "platform/config/installation.h"
#include "platform/config/settings.h"
#include "src/host/database_driver.h"
#include "src/host/r213_loader.h"
#include "src/session/module_settings.h"

namespace {

// Errors leave the module's exports as exceptions; the host shows them.
void call(QWidget* parent, const std::function<void()>& f) {
    // Only exceptions derived from std::exception are caught. f stops at the statement that
    // throws, so callers set a success flag as its last statement and read false afterwards when
    // the step failed.
    try {
        f();
    } catch (const std::exception& e) {
        QMessageBox::critical(parent, QStringLiteral("Back-office"), QString::fromUtf8(e.what()));
    }
}

// The connection text travels in the system's character set, as a real host's does.
QByteArray systemText(const QString& s) { return QByteArray::fromStdString(platform::config::utf8ToSystem(s.toStdString())); }

// The installed module's place relative to this program (the Debian
// package's), beside it (Windows' program folder), else the build tree's
// (bin/ beside lib/).
QString defaultModulePath() {
    // applicationDirPath() needs the application object, so main() must have created it before
    // calling this. The candidates are tried in the order listed, so a packaged module wins over
    // one beside the program.
    const QString appDir = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(R213_MODULE_NAME);
    return QString::fromStdString(platform::config::firstExisting(
        {(appDir + QStringLiteral("/" R213_MODULE_FROM_BINDIR "/") + name).toStdString(), (appDir + "/" + name).toStdString(),
         (appDir + QStringLiteral("/../lib/") + name).toStdString()}));
}

}  // namespace

// Options are answered before any window object exists, then settings, database and user are
// settled, then the module is loaded, and last the window is built and the module attached. A
// problem with settings, database or user returns 2, and a module that cannot be loaded returns 1.
// A failed attach does not end the program: the window opens with its database actions disabled.
int main(int argc, char** argv) {
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Back-office host of the R213 module"));
    cli.addHelpOption();
    QCommandLineOption versionOpt("version", "Print the version and exit.");
    QCommandLineOption libOpt("lib", "Path of the module library.", "path");
    QCommandLineOption dbOpt("db",
                             "Database (SERVER NAME): the embedded file, or with driver=odbc in the "
                             "module's settings an ODBC data source name or connection string; default "
                             "[demo] database from the settings.",
                             "database");
    QCommandLineOption userOpt("user", "Database user (USER NAME); default from the settings.", "name");
    QCommandLineOption companyOpt("company", "Default company (DEFAULT COMPANY).", "code", "1");
    QCommandLineOption companiesOpt("companies", "Companies offered in the company choice.", "codes", "1,5,12");
    QCommandLineOption settingsOpt("settings",
                                   "Settings file with the user's password ([demo] password=...); "
                                   "default R213_SETTINGS, r213.ini beside the module, or the system's.",
                                   "file");
    QCommandLineOption modalOpt("open-modal", "Open the report modally right after start.");
    QCommandLineOption cadastrosOpt("open-cadastros", "Open the Cadastros window right after start.");
    cli.addOptions({versionOpt, libOpt, dbOpt, userOpt, companyOpt, companiesOpt, settingsOpt, modalOpt, cadastrosOpt});
    // Help and version need no display; Qt without one ends the process.
    QStringList arguments;
    // Qt's own arguments() needs an application object, which does not exist yet, so argv is
    // converted by hand.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The test is whether there is an answer, not its value: help and version answer 0 and must
    // end the program too.
    if (const auto answered = backoffice::answerBeforeWindows(cli, arguments)) return *answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-office"));
    cli.process(app);  // --help-all, with Qt's own options
    const QString libPath = cli.isSet(libOpt) ? cli.value(libOpt) : defaultModulePath();

    // Without --settings the file is looked for from the module's path, so libPath has to be
    // settled first, --lib included.
    const std::string settingsPath =
        cli.isSet(settingsOpt) ? cli.value(settingsOpt).toStdString() : session::settingsPathBeside(libPath.toStdString());
    platform::config::Settings settings;
    try {
        settings = platform::config::loadRequiredSettings(settingsPath, cli.isSet(settingsOpt), {});
    } catch (const std::exception& e) {
        return backoffice::startFailed(QString::fromStdString(e.what()), 2);
    }
    QString db;
    try {
        // --db wins over the settings. An empty --db is not replaced by the settings' database: it
        // falls to the check for an empty name below.
        db = cli.isSet(dbOpt) ? cli.value(dbOpt) : QString::fromStdString(settings.value("demo.database", "R213_DEMO_DATABASE"));
    } catch (const std::exception& e) {
        return backoffice::startFailed(QString::fromStdString(e.what()), 2);
    }
    if (db.isEmpty())
        return backoffice::startFailed(
            QStringLiteral("--db DATABASE is required (or [demo] database in %1)").arg(QString::fromStdString(settingsPath)), 2);
    if (const std::string warning = platform::config::exposedSettingsWarning(settingsPath); !warning.empty())
        std::fprintf(stderr, "backoffice: warning: %s\n", warning.c_str());
    QString user, password;
    try {
        // The option comes first, then the settings, with EXPEDICAO as the last resort.
        user = cli.isSet(userOpt) ? cli.value(userOpt)
                                  : QString::fromStdString(settings.value("demo.user", "R213_DEMO_USER", "EXPEDICAO"));
        // The password has no command-line option, so it can come from the settings lookup alone.
        password = QString::fromStdString(settings.value("demo.password", "R213_DEMO_PASSWORD"));
    } catch (const std::exception& e) {
        return backoffice::startFailed(QString::fromStdString(e.what()), 2);
    }

    // Declared outside the try block because the window's handlers use the module by reference
    // until the event loop ends.
    std::unique_ptr<r213::LoadedModule> module;
    try {
        // encodeName gives the path in the encoding the file system expects, which need not be
        // UTF-8.
        module = std::make_unique<r213::LoadedModule>(QFile::encodeName(libPath).toStdString());
    } catch (const std::exception& e) {
        return backoffice::startFailed(QString::fromStdString(e.what()), 1);
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Back-office – Expedição"));
    // Widgets created with new below get a parent through the window or its layouts, and the
    // parent deletes them.
    auto* layout = new QVBoxLayout(&window);
    auto* menu = new QMenuBar(&window);
    // Archives need no database: offered also when the module did not attach.
    backoffice::addArchiveMenu(menu, &window);
    QAction* cadastros =
        menu->addMenu(QStringLiteral("&Cadastros"))->addAction(QStringLiteral("&Produtos, destinos e empresa..."));
    layout->setMenuBar(menu);
    auto* form = new QFormLayout;
    auto* database = new QLabel(QFileInfo(db).fileName());
    auto* userLabel = new QLabel(user);
    auto* company = new QComboBox;
    // Empty parts are dropped and blanks trimmed: "1, 5,,12" gives the entries 1, 5 and 12.
    for (const QString& code : cli.value(companiesOpt).split(',', Qt::SkipEmptyParts)) company->addItem(code.trimmed());
    // The list is filled and preset before currentTextChanged is connected, so neither step calls
    // the module. The box is not editable, so a code that is not in the list leaves the current
    // entry as it is.
    company->setCurrentText(cli.value(companyOpt));
    form->addRow(QStringLiteral("Base de dados:"), database);
    form->addRow(QStringLiteral("Usuário:"), userLabel);
    form->addRow(QStringLiteral("Empresa:"), company);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* modal = new QPushButton(QStringLiteral("R213 – Pré Embarque (modal)"));
    auto* modeless = new QPushButton(QStringLiteral("R213 – Pré Embarque (não modal)"));
    buttons->addWidget(modal);
    buttons->addWidget(modeless);
    layout->addLayout(buttons);
    auto* status = new QLabel;
    layout->addWidget(status);

    // The connection text is built in memory only; the password never reaches the screen.
    const QByteArray connectionText =
        systemText(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4\r\n")
                       .arg(db, user, password, cli.value(companyOpt)));
    // Becomes true when dbSync returns without throwing. The report buttons, the company choice,
    // the Cadastros entry and both --open options depend on it.
    bool attached = false;
    call(&window, [&] {
        module->dbSync(0, 0, connectionText.constData());
        attached = true;
    });
    status->setText(attached ? QStringLiteral("Conectado.") : QStringLiteral("Sem conexão."));
    modal->setEnabled(attached);
    modeless->setEnabled(attached);
    company->setEnabled(attached);

    // The handlers capture main()'s variables by reference. That holds because they run inside
    // app.exec(), while those variables still exist.
    QObject::connect(company, &QComboBox::currentTextChanged, &window, [&](const QString& code) {
        bool ok = false;
        // Text that is not a number leaves the module's company unchanged; "12" is passed on as
        // 12.0.
        const double value = code.toDouble(&ok);
        if (ok) call(&window, [&] { module->setEmpresa(value); });
    });
    // The second argument is what sets the two buttons apart: 1 for the modal report, 0 for the
    // modeless one.
    QObject::connect(modal, &QPushButton::clicked, &window, [&] { call(&window, [&] { module->openReport(0, 1); }); });
    QObject::connect(modeless, &QPushButton::clicked, &window, [&] { call(&window, [&] { module->openReport(0, 0); }); });

    // The Cadastros window runs the screen framework in this program, on a
    // session of its own on the same database (the module keeps its own).
    // Its driver comes from the same setting as the module's.
    if (qEnvironmentVariableIsEmpty("R213_SETTINGS")) qputenv("R213_SETTINGS", QByteArray::fromStdString(settingsPath));
    // Kept apart from attached: a driver that fails to install disables the Cadastros entry, while
    // the report buttons stay usable.
    bool driverInstalled = false;
    call(&window, [&] {
        host::installDatabaseDriver(session::loadModuleSettings().driver);
        driverInstalled = true;
    });
    // The window deletes itself when closed, and QPointer then turns null, so the next trigger
    // creates a new window instead of using a dangling pointer.
    QPointer<backoffice::CadastrosWindow> cadastrosWindow;
    const backoffice::DatabaseLogin login{db, user, password};
    QObject::connect(cadastros, &QAction::triggered, &window, [&] {
        // While the window is open, another trigger just brings it to the front, so there is at
        // most one at a time.
        if (!cadastrosWindow)
            call(&window, [&] {
                // The company is read when the window is created; a later change in the box is not
                // passed to a window already open. If the constructor throws, nothing is assigned
                // and the pointer stays null.
                cadastrosWindow = new backoffice::CadastrosWindow(login, company->currentText().toInt(), &window);
                cadastrosWindow->setAttribute(Qt::WA_DeleteOnClose);
            });
        // Reached with null when creation failed; call() has already shown the message.
        if (!cadastrosWindow) return;
        cadastrosWindow->show();
        cadastrosWindow->raise();
        cadastrosWindow->activateWindow();
    });
    cadastros->setEnabled(attached && driverInstalled);

    window.resize(460, 190);
    window.show();
    // Queued, so the click is delivered once app.exec() runs. A direct click would open the modal
    // report before the main event loop had started.
    if (cli.isSet(modalOpt) && attached) QMetaObject::invokeMethod(modal, &QPushButton::click, Qt::QueuedConnection);
    if (cli.isSet(cadastrosOpt) && attached) QMetaObject::invokeMethod(cadastros, &QAction::trigger, Qt::QueuedConnection);
    const int rc = app.exec();
    // As a child of window it would otherwise live until main() returns, after the module is gone.
    // Deleting it here closes its session first; if it is already closed the pointer is null and
    // delete does nothing.
    delete cadastrosWindow.data();
    // exit() is called through the loaded module, so it has to come before reset() destroys that
    // object.
    module->exit();
    module.reset();
    return rc;
}
