#include "cf_print_form7.h"

#include <QApplication>
#include <QPrinter>

#include "platform/reporting/printer_device.h"
#include "platform/ui/guard.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/print_dialog.h"
#include "src/screens/preview7.h"

namespace screens {

using platform::ui::SpeedButton;

namespace {
SpeedButton* runButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left) {
    auto* b = new SpeedButton(caption, hint, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setNavyCaption(true);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);  // toolbar buttons are not in the tab order
    b->setGeometry(left, 2, 65, 26);
    return b;
}
}  // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget* owner) : TCF_Global_Form7(owner) {
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setClientSize(481, 199);

    B_Visualiza =
        runButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"), 5);
    B_Imprime = runButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 70);
    Template_Separator2 = new QWidget(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setGeometry(135, 0, 8, 26);
    B_Sair = runButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 143);

    // The layout's bindings: each button to its handler of the same name.
    B_VisualizaOnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_ImprimeOnClick = [this](QObject* s) { B_ImprimeClick(s); };
    connect(B_Visualiza, &QToolButton::clicked, this, [this] {
        platform::ui::guarded(this, [this] {
            if (B_VisualizaOnClick) B_VisualizaOnClick(B_Visualiza);
        });
    });
    connect(B_Imprime, &QToolButton::clicked, this, [this] {
        platform::ui::guarded(this, [this] {
            if (B_ImprimeOnClick) B_ImprimeOnClick(B_Imprime);
        });
    });
    platform::ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    // Not attached to anything here: its shortcuts act only where a screen attaches it.
    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    platform::ui::addMenuItem(Print_PopupMenu, QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"),
                              QKeySequence(Qt::CTRL | Qt::Key_I), [this] { Visualiza1Click(this); });
    platform::ui::addMenuItem(Print_PopupMenu, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                              QKeySequence(Qt::CTRL | Qt::Key_P), [this] { Imprime1Click(this); });
    platform::ui::addMenuSeparator(Print_PopupMenu, QStringLiteral("N2"));
    platform::ui::addMenuItem(Print_PopupMenu, QStringLiteral("Sair1"), QStringLiteral("&Sair"),
                              QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { Sair1Click(this); });
}

void TCF_Print_Form7::FormCreate(QObject*) {
    QApplication::processEvents();
    EventoVisualizaFilho = B_VisualizaOnClick;
    EventoImprimeFilho = B_ImprimeOnClick;
    B_VisualizaOnClick = [this](QObject* s) { ExecutaVisualiza(s); };
    B_ImprimeOnClick = [this](QObject* s) { ExecutaImprime(s); };
    BotaoClicado = false;
}

void TCF_Print_Form7::B_ConfiguraClick(QObject*) {
    QPrinter printer;
    platform::ui::runPrintDialog(printer, this, 1, 9999, platform::reporting::offeredPrintFile());
}

void TCF_Print_Form7::Preview(QObject*, platform::reporting::Report& Report) {
    // Owned by the application: a window of its own, not a child of this screen.
    showPreview(nullptr, Report);
}

void TCF_Print_Form7::showPreview(QWidget* owner, platform::reporting::Report& report) {
    F_Preview7 = new TCF_Preview7(owner);
    const QPointer<TCF_Preview7> preview = F_Preview7;
    struct Release {
        const QPointer<TCF_Preview7>& window;
        ~Release() {
            if (window) window->deleteLater();
        }
    } release{preview};
    preview->Execute(report);
}

void TCF_Print_Form7::ExecutaVisualiza(QObject* Sender) { executa(Sender, EventoVisualizaFilho); }
void TCF_Print_Form7::ExecutaImprime(QObject* Sender) { executa(Sender, EventoImprimeFilho); }

void TCF_Print_Form7::executa(QObject* Sender, const ClickHandler& handler) {
    // Taking the focus runs the field's own leave checks now; the action goes on whatever they do.
    setFocus(Qt::OtherFocusReason);
    if (BotaoClicado) platform::ui::abortSilently();
    BotaoClicado = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{BotaoClicado};
    if (handler) handler(Sender);
}

}  // namespace screens
