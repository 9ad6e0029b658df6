#include "cf_global_form7.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

#include "platform/ui/focus_marks.h"
#include "platform/ui/host_windows.h"
#include "platform/ui/fonts.h"
#include "platform/ui/open_lists.h"
#include "platform/ui/screen_fit.h"

namespace screens {

using platform::data::ProviderFlag;
using platform::data::ProviderFlags;

TCF_Global_Form7::TCF_Global_Form7(QWidget* owner) : QWidget(owner, Qt::Window | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(platform::ui::layoutFont(QStringLiteral("MS Sans Serif"), -11));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    setClientSize(615, 335);

    Panel_ToolBar = new QWidget(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Button, Qt::white);
    Panel_ToolBar->setPalette(white);
    Panel_ToolBar->setGeometry(0, 0, width(), 37);

    Panel_TopToolBar = new QWidget(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setGeometry(0, 0, width(), 5);

    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 5, width(), 30);
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(0, 0));
    ToolBar1->setStyleSheet(QStringLiteral("QToolBar { background: white; border: none; spacing: 0px; padding: 0px; }"));
    ToolBar1->setFocusPolicy(Qt::NoFocus);

    // The toolbar's first item: a gap of 4 before the derived screens' buttons.
    Template_Separator1 = new QWidget(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, 26);

    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setGeometry(0, 0, 1, 26);

    Bevel_Panel = new QFrame(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);
    Bevel_Panel->setGeometry(0, 34, width(), 3);

    // Key preview: the screen sees every key before the focused control.
    qApp->installEventFilter(this);
    platform::ui::keepFocusMarksVisible(this);
}

TCF_Global_Form7::~TCF_Global_Form7() { qApp->removeEventFilter(this); }

void TCF_Global_Form7::setClientSize(int w, int h) {
    setFixedSize(w, h);
    if (Panel_ToolBar) {
        Panel_ToolBar->setGeometry(0, 0, w, 37);
        Panel_TopToolBar->setGeometry(0, 0, w, 5);
        ToolBar1->setGeometry(0, 5, w, 30);
        Bevel_Panel->setGeometry(0, 34, w, 3);
    }
}

void centreOnScreen(QWidget* window) {
    // The frame is not known before the first showing; the client area stands for it.
    platform::ui::fitIntoScreen(window);
}

void TCF_Global_Form7::setVisible(bool visible) {
    if (visible && !placed_) {
        placed_ = true;
        // The derived screen's lists exist by now: a key in an open one stays there.
        platform::ui::keepKeysInOpenLists(this);
        centreOnScreen(this);
        QWidget::setVisible(visible);
        // Once shown the frame is known: centre the whole window.
        centreOnScreen(this);
        return;
    }
    QWidget::setVisible(visible);
}

void TCF_Global_Form7::ShowModal() {
    QPointer<TCF_Global_Form7> self(this);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TCF_Global_Form7::closed, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    show();
    {
        const platform::ui::HostWindowsDisabled hostWindows(this);
        loop.exec(QEventLoop::DialogExec);
    }
    if (self) setWindowModality(Qt::NonModal);
}

void TCF_Global_Form7::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (event->isAccepted()) emit closed();
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || !isActiveWindow() || widget != QApplication::focusWidget()) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    char16_t ch = 13;
    FormKeyPress(this, ch);
    return ch == 0;
}

void TCF_Global_Form7::FormKeyPress(QObject*, char16_t& Key) {
    if (Key != 13) return;
    QWidget* active = QApplication::focusWidget();
    // A grid's viewport can hold the focus; the grid is what counts.
    QAbstractItemView* grid = nullptr;
    for (QWidget* w = active; w && !grid; w = w->parentWidget()) grid = qobject_cast<QAbstractItemView*>(w);
    if (grid && grid->model()) {
        QModelIndex current = grid->currentIndex();
        const int fieldCount = grid->model()->columnCount();
        const int column = current.isValid() ? current.column() : 0;
        const int next = column < fieldCount - 1 ? column + 1 : 0;
        const int row = current.isValid() ? current.row() : 0;
        grid->setCurrentIndex(grid->model()->index(row, next));
        return;  // the grid still receives the Enter
    }
    Key = 0;
    focusNextPrevChild(true);
}

void TCF_Global_Form7::SetFlagField(platform::data::DataSet& DataSet, const std::vector<std::string>& Field,
                                    ProviderFlags Flags) {
    for (const std::string& name : Field) {
        platform::data::Field& f = DataSet.fieldByName(name);
        f.setProviderFlags(Flags);
        f.setRequired(false);
    }
}

void TCF_Global_Form7::SetFlagKey(platform::data::DataSet& DataSet, const std::vector<std::string>& Keys) {
    if (Keys.empty()) return;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        platform::data::Field& f = DataSet.field(i);
        if (std::find(Keys.begin(), Keys.end(), f.name()) != Keys.end()) {
            f.setProviderFlags({ProviderFlag::pfInUpdate, ProviderFlag::pfInWhere, ProviderFlag::pfInKey});
        } else {
            f.setProviderFlags(f.providerFlags().remove(ProviderFlag::pfInWhere));
        }
    }
}

}  // namespace screens
