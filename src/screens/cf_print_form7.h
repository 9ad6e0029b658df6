#pragma once
// The base of report-parameter screens: view, print and exit buttons, the
// same actions in a menu, and the guard that lets one action run at a time.

#include <QMenu>
#include <functional>

#include "platform/ui/speed_button.h"
#include "src/screens/cf_global_form7.h"

namespace platform::reporting {
class Report;
}

namespace screens {

class TCF_Preview7;

class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* Sender)>;

    explicit TCF_Print_Form7(QWidget* owner = nullptr);

    platform::ui::SpeedButton* B_Visualiza;
    platform::ui::SpeedButton* B_Imprime;
    QWidget* Template_Separator2;
    platform::ui::SpeedButton* B_Sair;
    QMenu* Print_PopupMenu;

    // The click bindings of the two run buttons, as the layout sets them.
    // A derived screen rebinds them before calling FormCreate.
    ClickHandler B_VisualizaOnClick;
    ClickHandler B_ImprimeOnClick;

    // Installs the guard, capturing whatever the run buttons are bound to
    // now. Derived screens call it at the end of their constructor.
    void FormCreate(QObject* Sender);

    virtual void B_VisualizaClick(QObject* Sender) {}
    virtual void B_ImprimeClick(QObject* Sender) {}
    void B_SairClick(QObject* Sender) { close(); }
    void ToolButton6Click(QObject* Sender) { close(); }
    void B_ConfiguraClick(QObject* Sender);
    void Visualiza1Click(QObject* Sender) { B_Visualiza->performClick(); }
    void Imprime1Click(QObject* Sender) { B_Imprime->performClick(); }
    void Sair1Click(QObject* Sender) { B_Sair->performClick(); }

    // Shows `Report` in a new preview window (the current one module-wide)
    // and releases the window once its modal showing ends.
    void Preview(QObject* Sender, platform::reporting::Report& Report);
    // The same with a preview window that `owner` owns (the application when null).
    static void showPreview(QWidget* owner, platform::reporting::Report& report);

    bool botaoClicado() const { return BotaoClicado; }

private:
    void ExecutaVisualiza(QObject* Sender);
    void ExecutaImprime(QObject* Sender);
    void executa(QObject* Sender, const ClickHandler& handler);

    bool BotaoClicado = false;
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;
    bool guardInstalled_ = false;
};

}  // namespace screens
