#pragma once
// The base of the suite's screens: a white toolbar strip with a rule under
// it, Enter moving to the next field, and the provider-flag helpers.

#include <QFrame>
#include <QToolBar>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace screens {

class TCF_Global_Form7 : public QWidget {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* owner = nullptr);
    ~TCF_Global_Form7() override;

    // Shows the screen modally and returns when it closes.
    void ShowModal();

    // Enter moves on: in a data grid to the next column (wrapping to 0,
    // leaving the key to the grid); anywhere else to the next control in tab
    // order, the control never seeing the key. Sets key to 0 when consumed.
    virtual void FormKeyPress(QObject* Sender, char16_t& Key);

    static void SetFlagField(platform::data::DataSet& DataSet, const std::vector<std::string>& Field,
                             platform::data::ProviderFlags Flags);
    static void SetFlagKey(platform::data::DataSet& DataSet, const std::vector<std::string>& Keys);

    QWidget* Panel_ToolBar = nullptr;
    QWidget* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QWidget* Template_Separator1 = nullptr;
    QWidget* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

    // The area below the toolbar, where derived screens place their controls
    // at pixel positions from the client area's top left.
    QWidget* clientArea() { return this; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The first showing places the screen in the middle of its screen.
    void setVisible(bool visible) override;
    void setClientSize(int width, int height);

private:
    bool placed_ = false;
};

// Moves a window so that it stands in the middle of the screen it is on, its
// whole frame inside the screen's available area.
void centreOnScreen(QWidget* window);

}  // namespace screens
