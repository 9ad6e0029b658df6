#pragma once
// The report preview window: the page viewer with a toolbar (exit, print,
// page navigation with a page field, zoom list, find), a find bar over every
// page, a status line and a context menu whose shortcuts work anywhere in
// the window. Its creator shows it modally with Execute and releases it
// afterwards.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <string>

#include "platform/reporting/page_viewer.h"
#include "platform/reporting/printer_device.h"
#include "platform/ui/speed_button.h"
#include "src/controls/numedit.h"
#include "src/screens/preview_find_bar.h"

namespace platform::reporting {
class Report;
}

namespace screens {

class TCF_Preview7 : public QWidget {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* owner = nullptr);
    ~TCF_Preview7() override;

    // Attaches the report (ready to run, its data open) to the viewer and
    // shows the window modally; returns once the window is closed. The
    // report is laid out the first time the page field takes the focus
    // (once the shown window is active), not here: the band handlers run
    // then, and a window that is never activated lays nothing out.
    void Execute(platform::reporting::Report& Report);
    // The same for pages laid out before (a report archive read back): no
    // report is attached and nothing is generated.
    void ExecuteDocument(std::shared_ptr<const platform::reporting::Document> document);
    // The modal showing on its own, for a report already attached.
    void ShowModal();

    // Event handlers, each run through the module's guard.
    void FormShow(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    void NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void AdrockComboBox1Change(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void B_SairClick(QObject* Sender);
    void Imprime1Click(QObject* Sender);
    void Irparapgina1Click(QObject* Sender);
    void Zoom1Click(QObject* Sender);
    void Sair1Click(QObject* Sender);

    // Whether the report has been generated into the viewer since the window was last shown.
    bool executed() const { return Executed; }

    // The print dialog printing goes through (empty: the engine's); replaceable so printing can run without a window.
    platform::reporting::PrintDialogFn PrintDialog;

    QFrame* ToolBar1;
    platform::ui::SpeedButton* B_Sair;
    platform::ui::SpeedButton* B_Imprime;
    QFrame* ToolButton7;
    QWidget* Panel4;
    QFrame* Panel2;
    QLabel* Label2;
    platform::ui::SpeedButton* SpeedButton3;
    platform::ui::SpeedButton* SpeedButton4;
    controls::TNumEdit* NumEdit1;
    platform::ui::SpeedButton* SpeedButton5;
    platform::ui::SpeedButton* SpeedButton6;
    QFrame* Panel3;
    QLabel* Label3;
    QComboBox* AdrockComboBox1;
    QFrame* PanelFind;
    platform::ui::SpeedButton* B_Localizar;
    PreviewFindBar* FindBar;
    platform::reporting::PageViewer* ppViewer1;
    QWidget* Panel1;
    QLabel* L_Status;

    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* N1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* N3;
    QAction* Sair1;

signals:
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void enterPageField();

    bool Executed = false;
    // Set on each show until the page field has been entered for the first time.
    bool firstEntryPending_ = false;
};

// The preview window in use, set by whoever creates one; null once it is gone.
extern QPointer<TCF_Preview7> F_Preview7;

// A report archive (.raf) read back and shown modally in a preview window
// owned by `owner`, without a report or a database; returns once the window
// is closed. An archive that cannot be read throws before any window shows.
void showArchive(const QString& path, QWidget* owner = nullptr);
// The same for a name as the system has it (a command line's bytes, UTF-8 or not).
void showArchiveNamed(const std::string& systemName, QWidget* owner = nullptr);

// Page numbers as the page field hands them on: the number written with
// general float formatting, then read as a 32-bit integer. Throws
// std::runtime_error "'<text>' is not a valid integer value" when it does not fit.
QString generalFloatText(long double value);
int pageNumberFromValue(long double value);

}  // namespace screens
