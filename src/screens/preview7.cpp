/*
 * Puts a page viewer into a modal window and lets the user page, zoom, search and print from it.
 * Control starts in Execute or ExecuteDocument, which hand the viewer its pages and then block in
 * ShowModal's own event loop. Showing the window resets Executed, and moving the focus into the
 * page field once the window is active starts the layout through NumEdit1Enter. From then on
 * buttons, menu items and keys drive the viewer, whose callbacks write the page number and status
 * text back. An accepted close stops the generation and emits closed, which ends the loop and lets
 * the caller go on.
 */
#include "src/screens/preview7.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "platform/config/regional_settings.h"
#include "platform/reporting/archive_device.h"
#include "platform/ui/host_windows.h"
#include "platform/reporting/report.h"
#include "platform/ui/focus_marks.h"
#include "platform/ui/fonts.h"
#include "platform/ui/guard.h"
#include "platform/ui/open_lists.h"
#include "platform/ui/popup_menu.h"

namespace screens {

QPointer<TCF_Preview7> F_Preview7;

using platform::reporting::PageViewer;
using platform::ui::SpeedButton;

namespace {

const QColor kNavy(0, 0, 128);

// The toolbar glyphs, drawn rather than shipped as image files.
enum class Glyph { Exit, Print, First, Prior, Next, Last };

// The coordinates below are fixed for these two canvas sizes, 24 pixels for the captioned buttons
// and 16 for the navigation ones, so changing a size means redrawing its glyph. Rectangles
// outlined with a one-pixel pen start at half pixels, which keeps their edges sharp under
// antialiasing.
QPixmap drawGlyph(Glyph glyph) {
    const int size = glyph == Glyph::Exit || glyph == Glyph::Print ? 24 : 16;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    switch (glyph) {
        case Glyph::Exit: {
            // A door with an arrow leaving it.
            p.setPen(QPen(QColor(90, 60, 20), 1.5));
            p.setBrush(QColor(200, 150, 80));
            p.drawRect(QRectF(3.5, 2.5, 10, 19));
            p.setPen(QPen(QColor(180, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(10, 12), QPointF(21, 12));
            p.drawLine(QPointF(17, 8), QPointF(21, 12));
            p.drawLine(QPointF(17, 16), QPointF(21, 12));
            break;
        }
        case Glyph::Print: {
            p.setPen(QPen(Qt::black, 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6.5, 1.5, 11, 8));  // paper going in
            p.setBrush(QColor(160, 160, 160));
            p.drawRoundedRect(QRectF(1.5, 8.5, 21, 10), 2, 2);  // body
            p.setBrush(Qt::white);
            p.drawRect(QRectF(5.5, 15.5, 13, 7));  // paper coming out
            p.setPen(QPen(Qt::black, 1));
            p.drawLine(QPointF(8, 18.5), QPointF(16, 18.5));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 160, 0));
            p.drawEllipse(QPointF(19, 11.5), 1.2, 1.2);
            break;
        }
        case Glyph::First:
        case Glyph::Prior:
        case Glyph::Next:
        case Glyph::Last: {
            // Two flags cover four glyphs: the direction picks the triangle and toEnd adds a bar
            // at its tip. Last, for example, has its tip at x = 11 and the bar from 11.5 to 13.5;
            // First mirrors that with the tip at 5 and the bar from 2.5 to 4.5.
            const bool forward = glyph == Glyph::Next || glyph == Glyph::Last;
            const bool toEnd = glyph == Glyph::First || glyph == Glyph::Last;
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            QPainterPath triangle;
            if (forward) {
                triangle.moveTo(4, 3);
                triangle.lineTo(11, 8);
                triangle.lineTo(4, 13);
            } else {
                triangle.moveTo(12, 3);
                triangle.lineTo(5, 8);
                triangle.lineTo(12, 13);
            }
            triangle.closeSubpath();
            p.drawPath(triangle);
            if (toEnd) p.drawRect(forward ? QRectF(11.5, 3, 2, 10) : QRectF(2.5, 3, 2, 10));
            break;
        }
    }
    return pixmap;
}

// Position and size are absolute because the groups have no layout. In Panel2 the buttons at 34
// and 98 leave the gap from 59 to 98 in which the page field (61 to 95) sits.
SpeedButton* navButton(QWidget* parent, const char* name, const QString& hint, int left, const QPixmap& glyph) {
    auto* b = new SpeedButton(QString(), hint, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setGlyph(glyph);
    b->setGeometry(left, 20, 25, 25);
    return b;
}

SpeedButton* navButton(QWidget* parent, const char* name, const QString& hint, int left, Glyph glyph) {
    return navButton(parent, name, hint, left, drawGlyph(glyph));
}

// The fixed width of 65 is what the toolbar's offsets count on: exit at 0, print at 65, the
// separator at 130.
SpeedButton* captionButton(QWidget* parent, const char* name, const QString& caption, const QString& hint, int left,
                           Glyph glyph) {
    auto* b = new SpeedButton(caption, hint, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setNavyCaption(true);
    b->setGlyph(drawGlyph(glyph));
    b->setGeometry(left, 0, 65, 50);
    return b;
}

QFrame* group(QWidget* parent, const char* name, int left, int width) {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::Panel);
    f->setFrameShadow(QFrame::Sunken);
    f->setLineWidth(1);
    f->setGeometry(left, 0, width, 49);
    return f;
}

QLabel* navyLabel(QWidget* parent, const char* name, const QString& caption, int left, int top) {
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    platform::ui::setTextColor(l, kNavy);
    // Without a layout nothing else sizes the label, so it takes the size of its text here,
    // measured in the font inherited from the parent.
    l->adjustSize();
    l->move(left, top);
    return l;
}

}  // namespace

// ---- page numbers ----

namespace {

// printf writes the process locale's decimal character (a comma under a
// Brazilian LC_NUMERIC); the digits below are read with a point.
QString withDecimalPoint(const char* printed) {
    QString text = QString::fromLatin1(printed);
    const char* point = std::localeconv()->decimal_point;
    // A decimal mark of exactly one byte is replaced; a longer one is left as printed, since a
    // single character could not stand for it.
    if (point && point[0] && point[0] != '.' && !point[1]) text.replace(QLatin1Char(point[0]), QLatin1Char('.'));
    return text;
}

}  // namespace

// Prints the value twice: in scientific form to learn its decimal exponent, then in plain form
// with just enough decimals for fifteen digits. 1234.5 gives 1.23450000000000e+03, so exponent 3,
// then 11 decimals, and ends as "1234,5" where the regional separator is a comma.
QString generalFloatText(long double value) {
    if (std::isnan(value)) return QStringLiteral("NAN");
    if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Fifteen significant digits; plain notation unless the exponent reaches
    // the precision or the number is tiny, then "1,5E20" style.
    char buf[64];
    // The exponent is read from the rounded print, not computed from the value, so a number that
    // rounds up to the next power of ten already carries the new exponent.
    std::snprintf(buf, sizeof buf, "%.14Le", value);
    const QString sci = withDecimalPoint(buf);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    const QChar sep = platform::config::RegionalSettings::current().decimalSeparator;
    auto trimFraction = [&](QString digits) {
        // Zeros are cut only behind a decimal point. A value with exponent 14 is printed without
        // decimals, and the zeros of 100000000000000 belong to the number.
        if (digits.contains(QLatin1Char('.'))) {
            while (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
            if (digits.endsWith(QLatin1Char('.'))) digits.chop(1);
        }
        digits.replace(QLatin1Char('.'), sep);
        return digits;
    };
    // Exponents from -5 to 14 stay plain: 0.00001 is written out, while 0.000001 becomes "1E-6"
    // and 10 to the 15th "1E15". These limits also keep the plain print below well within buf, at
    // most 19 decimals or 15 integer digits.
    if (value != 0 && (exponent >= 15 || exponent < -5))
        return trimFraction(sci.left(e)) + QLatin1Char('E') + QString::number(exponent);
    std::snprintf(buf, sizeof buf, "%.*Lf", std::max(0, 14 - exponent), value);
    QString text = trimFraction(withDecimalPoint(buf));
    // Just a negative zero arrives here as "-0"; small negative numbers have already left through
    // the exponent form.
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    return text;
}

// Going through text makes the check strict without a range test of its own: 12 reads back as 12,
// whereas 2.5 keeps its fraction, 3000000000 exceeds an int and NAN has no digits, so each of
// these throws. A value that differs from a whole number only beyond the fifteenth digit is
// accepted as that number.
int pageNumberFromValue(long double value) {
    const QString text = generalFloatText(value);
    bool ok = false;
    const int page = text.toInt(&ok, 10);
    if (!ok) throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return page;
}

// ---- the window ----

TCF_Preview7::TCF_Preview7(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    // Set before any child exists, because the labels and the zoom list below are measured in the
    // font they inherit from the window.
    setFont(platform::ui::layoutFont(QStringLiteral("MS Sans Serif"), -11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    resize(941, 658);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    {
        // The toolbar's bottom edge line.
        auto* edge = new QFrame(ToolBar1);
        edge->setObjectName(QStringLiteral("ToolBar1Edge"));
        edge->setFrameShape(QFrame::HLine);
        edge->setFrameShadow(QFrame::Sunken);
        // The toolbar has no layout to stretch the line, so it is made far wider than the window
        // and clipped by its parent. Its two pixels at 53 fill the toolbar's height of 55.
        edge->setGeometry(0, 53, 4000, 2);
    }
    layout->addWidget(ToolBar1);

    B_Sair = captionButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 0, Glyph::Exit);
    B_Imprime = captionButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"), 65,
                              Glyph::Print);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setFrameShape(QFrame::VLine);
    ToolButton7->setFrameShadow(QFrame::Sunken);
    ToolButton7->setGeometry(130, 0, 8, 50);

    Panel4 = new QWidget(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    // The three groups end at 299 + 62 = 361 when the zoom list keeps its planned width, which
    // leaves 182 pixels for them to move right before this panel would clip the last one.
    Panel4->setGeometry(138, 0, 543, 50);

    Panel2 = group(Panel4, "Panel2", 0, 155);
    Label2 = navyLabel(Panel2, "Label2", QStringLiteral("Paginação"), 53, 2);
    SpeedButton3 = navButton(Panel2, "SpeedButton3", QStringLiteral("Primeira página"), 7, Glyph::First);
    SpeedButton4 = navButton(Panel2, "SpeedButton4", QStringLiteral("Página anterior"), 34, Glyph::Prior);
    NumEdit1 = new controls::TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setFont(platform::ui::layoutFont(QStringLiteral("MS Sans Serif"), -13, true));
    SpeedButton5 = navButton(Panel2, "SpeedButton5", QStringLiteral("Próxima página"), 98, Glyph::Next);
    SpeedButton6 = navButton(Panel2, "SpeedButton6", QStringLiteral("Última página"), 125, Glyph::Last);

    Panel3 = group(Panel4, "Panel3", 158, 138);
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")});
    // The layout's 124 pixels fit its font; wider fonts get what the longest
    // entry needs, closed and in the list, and the groups right of it move on.
    AdrockComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // If the hint asks for 150 pixels, widening is 26: Panel3 grows from 138 to 164, its caption
    // moves from 51 to 64 to stay centred, and PanelFind starts at 325 instead of 299.
    const int zoomWidth = std::max(124, AdrockComboBox1->sizeHint().width());
    const int widening = zoomWidth - 124;
    AdrockComboBox1->view()->setMinimumWidth(zoomWidth);
    Panel3->resize(138 + widening, Panel3->height());
    Label3 = navyLabel(Panel3, "Label3", QStringLiteral("Zoom"), 51 + widening / 2, 3);
    AdrockComboBox1->setGeometry(7, 21, zoomWidth, std::min(AdrockComboBox1->sizeHint().height(), 24));

    ppViewer1 = new PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The find bar needs the viewer's pointer, so the viewer is created first, yet the bar is
    // added to the layout first and thus sits above the pages. It hides itself when built and
    // takes no height until opened; the viewer's stretch of 1 gives it the remaining space.
    FindBar = new PreviewFindBar(ppViewer1, this);
    layout->addWidget(FindBar);
    layout->addWidget(ppViewer1, 1);

    PanelFind = group(Panel4, "PanelFind", 299 + widening, 62);
    navyLabel(PanelFind, "LabelFind", QStringLiteral("Localizar"), 8, 3);
    B_Localizar = navButton(PanelFind, "B_Localizar", QStringLiteral("Localizar no relatório (Ctrl+F)"), 18,
                            PreviewFindBar::magnifierGlyph());

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    layout->addWidget(Panel1);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFont(platform::ui::layoutFont(QStringLiteral("MS Sans Serif"), -11, true));
    platform::ui::setTextColor(L_Status, Qt::black);
    L_Status->setGeometry(11, 2, 2000, 13);

    // Wiring: every handler through the guard.
    NumEdit1->OnEnter = [this](QObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject* s, int& key, Qt::KeyboardModifiers shift) { NumEdit1KeyDown(s, key, shift); };
    // Lets eventFilter see the field's key events before the field does.
    NumEdit1->installEventFilter(this);
    ppViewer1->setOnPageChange([this] { platform::ui::guarded(this, [this] { ppViewer1PageChange(ppViewer1); }); });
    ppViewer1->setOnStatusChange([this] { platform::ui::guarded(this, [this] { ppViewer1StatusChange(ppViewer1); }); });
    // A slice laid out later on the event loop reports its error as a handler would.
    ppViewer1->setOnLayoutError(
        [this](std::exception_ptr error) { platform::ui::guarded(this, [error] { std::rethrow_exception(error); }); });
    using platform::ui::connectGuarded;
    connectGuarded(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(SpeedButton3); });
    connectGuarded(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(SpeedButton4); });
    connectGuarded(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(SpeedButton5); });
    connectGuarded(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(SpeedButton6); });
    // A user's choice only: selecting from code does not change the zoom.
    connectGuarded(AdrockComboBox1, &QComboBox::activated, this, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    connectGuarded(B_Imprime, &QToolButton::clicked, this, [this] { B_ImprimeClick(B_Imprime); });
    connectGuarded(B_Sair, &QToolButton::clicked, this, [this] { B_SairClick(B_Sair); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    using platform::ui::addMenuItem;
    using platform::ui::addMenuSeparator;
    // The handlers capture the window and read the action's member when they fire, so they may
    // name the very action this call is still creating.
    Imprime1 = addMenuItem(PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"), QKeySequence(Qt::CTRL | Qt::Key_P),
                           [this] { Imprime1Click(Imprime1); });
    N1 = addMenuSeparator(PopupMenu1, QStringLiteral("N1"));
    Irparapgina1 = addMenuItem(PopupMenu1, QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_G), [this] { Irparapgina1Click(Irparapgina1); });
    Zoom1 = addMenuItem(PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        [this] { Zoom1Click(Zoom1); });
    N3 = addMenuSeparator(PopupMenu1, QStringLiteral("N3"));
    Sair1 = addMenuItem(PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                        [this] { Sair1Click(Sair1); });
    platform::ui::attachMenu(this, PopupMenu1);
    // Escape belongs to Sair1, so this must follow its creation. While the find bar is open it
    // takes the key for itself, and otherwise the key closes the window.
    FindBar->takeEscapeFrom(Sair1);
    connectGuarded(B_Localizar, &QToolButton::clicked, this, [this] { FindBar->open(); });

    setTabOrder(NumEdit1, AdrockComboBox1);
    platform::ui::keepFocusMarksVisible(this);
    // Escape in the open zoom list closes the list, not the window.
    platform::ui::keepKeysInOpenLists(this);

    // Centres the normal size of 941 by 658. ShowModal shows the window maximized, so this is the
    // place it returns to when the user restores it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
}

// The child widgets are deleted by the base class destructor, after this body has run and the
// window's own members are gone. Their callbacks capture this, so they have to be cut here.
TCF_Preview7::~TCF_Preview7() {
    // The viewer's callbacks point back here; nothing may fire them during teardown.
    ppViewer1->setOnPageChange(nullptr);
    ppViewer1->setOnStatusChange(nullptr);
    ppViewer1->setOnLayoutError(nullptr);
    // Comes after the callbacks are cleared, so that nothing the viewer reports while stopping
    // reaches the handlers.
    ppViewer1->stopGenerating();
    // The field may lose the focus while the window is torn down, and NumEdit1Exit would then turn
    // pages in a viewer that is going away.
    NumEdit1->OnEnter = nullptr;
    NumEdit1->OnExit = nullptr;
    NumEdit1->OnKeyDown = nullptr;
}

// The viewer gets the report's address and runs it later, from inside the modal loop, so the
// report and its open data must stay alive for the whole call.
void TCF_Preview7::Execute(platform::reporting::Report& Report) {
    ppViewer1->setReport(&Report);
    ShowModal();
}

void TCF_Preview7::ExecuteDocument(std::shared_ptr<const platform::reporting::Document> document) {
    // Detaches any earlier report first. NumEdit1Enter calls startGenerating for a finished
    // document too, and with no report attached there is nothing for it to lay out.
    ppViewer1->setReport(nullptr);
    ppViewer1->setDocument(std::move(document));
    ShowModal();
}

// Blocks the caller in a local event loop until closeEvent emits closed or the window is
// destroyed. Hiding the window alone does not end the loop, as no close event is involved.
// Handlers may delete the window while the loop runs, hence the QPointer that is checked before
// the object is touched again.
void TCF_Preview7::ShowModal() {
    QPointer<TCF_Preview7> self(this);
    // Qt applies a change of modality only when the window is next shown, so this has to precede
    // showMaximized.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    connect(this, &TCF_Preview7::closed, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    showMaximized();
    {
        // The braces tie this object's life to the loop, so it is released before the modality is
        // reset and the caller resumes.
        const platform::ui::HostWindowsDisabled hostWindows(this);
        loop.exec(QEventLoop::DialogExec);
    }
    if (self) setWindowModality(Qt::NonModal);
}

void TCF_Preview7::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Treating them as a new showing would clear Executed and lay the report out again.
    if (event->spontaneous()) return;
    platform::ui::guarded(this, [this] { FormShow(this); });
    // Activation hands the focus over as a window switch, which the page field
    // does not count as being entered; so the window holds the focus until it
    // is active and then moves it into the field as an entry of its own.
    firstEntryPending_ = true;
    setFocus(Qt::OtherFocusReason);
    // A window that is already active gets no ActivationChange after this, so the field is entered
    // directly; otherwise changeEvent does it later.
    if (isActiveWindow()) enterPageField();
}

// The move into the field is queued so that it runs after Qt has finished its own focus handling
// for the activation. Several activations may queue several calls, but the first to succeed clears
// the flag and the rest do nothing.
void TCF_Preview7::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && firstEntryPending_)
        QMetaObject::invokeMethod(this, &TCF_Preview7::enterPageField, Qt::QueuedConnection);
}

// Does nothing if the window was closed before the queued call arrived, so no layout starts for a
// window no longer on show. The flag is cleared before the focus moves, because entering the field
// runs NumEdit1Enter and with it the start of the generation.
void TCF_Preview7::enterPageField() {
    if (!firstEntryPending_ || !isVisible()) return;
    firstEntryPending_ = false;
    NumEdit1->setFocus(Qt::TabFocusReason);
}

// A close that is not accepted changes nothing: generation carries on and ShowModal keeps waiting.
// For an accepted one the viewer is stopped before closed lets the caller continue, which may then
// release the report.
void TCF_Preview7::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (!event->isAccepted()) return;
    ppViewer1->stopGenerating();  // no band runs once the window is gone
    emit closed();
}

// Qt sends ShortcutOverride to ask the focused widget whether it wants a key for itself.
// Swallowing the event without accepting it keeps the field from claiming the key, so Qt goes on
// to match it as a shortcut. Keys of disabled actions are left to the field.
bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event) {
    // The menu's shortcuts win over the page field's own editing keys (its undo on Ctrl+Z).
    if (watched == NumEdit1 && event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (QAction* action : PopupMenu1->actions())
            if (!action->isSeparator() && action->isEnabled() && action->shortcut() == pressed) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// QString::toStdString yields UTF-8, the same encoding in which the name is decoded for the window
// title.
void showArchive(const QString& path, QWidget* owner) { showArchiveNamed(path.toStdString(), owner); }

// The window lives on the stack, which works because ExecuteDocument returns only after the modal
// loop. F_Preview7 is a QPointer and becomes null by itself when the window is destroyed on return
// or by an exception.
void showArchiveNamed(const std::string& systemName, QWidget* owner) {
    auto document = platform::reporting::readArchiveNamed(systemName);
    TCF_Preview7 preview(owner);
    F_Preview7 = &preview;
    // Which file is on show: an archive may be any day's report.
    const QString name = QFileInfo(QString::fromUtf8(systemName)).fileName();
    // Bytes that are not valid UTF-8 merely show as replacement characters in the title, since the
    // file has already been read under its original name.
    preview.setWindowTitle(preview.windowTitle() + QStringLiteral(" – ") + name);
    preview.ExecuteDocument(std::move(document));
}

// ---- handlers ----

void TCF_Preview7::FormShow(QObject*) {
    // Makes the next entry into the page field start the generation again, so each fresh showing
    // lays the report out anew.
    Executed = false;
    // From code: no zoom change, the viewer already starts at page width.
    const QSignalBlocker block(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
}

// Executed is set after startGenerating returns. If that throws, the flag stays false and the next
// entry into the field tries again; once set, returning to the field costs nothing.
void TCF_Preview7::NumEdit1Enter(QObject*) {
    if (Executed) return;
    ppViewer1->startGenerating();
    Executed = true;
}

// Runs when the focus leaves the field and also for Return. A value that is not a whole number
// throws before the viewer is touched, so the page on show stays.
void TCF_Preview7::NumEdit1Exit(QObject*) { ppViewer1->gotoPage(pageNumberFromValue(NumEdit1->Value())); }

// Lets the page field act as the keyboard control of the whole viewer, so the pages scroll while
// the focus stays in the field. Positions past either end are clamped by the scroll bar: with a
// single step of 20, Page Up from 50 asks for -150 and stops at 0, and the next press turns the
// page.
void TCF_Preview7::NumEdit1KeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    QScrollBar* vertical = ppViewer1->verticalScrollBar();
    QScrollBar* horizontal = ppViewer1->horizontalScrollBar();
    // The lowest position; 0 when the whole page height is in view, so that
    // Page Down still turns the page there.
    const int bottom = std::max(0, ppViewer1->verticalRange() - ppViewer1->clientHeight());
    // The keypad flag is masked out so that Ctrl+Home and Ctrl+End also work from the numeric
    // keypad. Any further modifier, such as Shift, makes them plain Home and End.
    const bool onlyCtrl = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    switch (Key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Goes to the typed page without leaving the field.
            if (NumEdit1->OnExit) NumEdit1->OnExit(Sender);
            break;
        case Qt::Key_PageUp:
            if (vertical->value() != 0) {
                vertical->setValue(vertical->value() - 10 * vertical->singleStep());
            } else {
                ppViewer1->priorPage();
                vertical->setValue(bottom);
            }
            break;
        case Qt::Key_PageDown:
            // With a range of 1400 and a client height of 600, bottom is 800, and the page turns
            // only at exactly that value. The test therefore relies on the scroll bar's maximum
            // being the same number as bottom.
            if (vertical->value() == bottom) {
                ppViewer1->nextPage();
                vertical->setValue(0);
            } else {
                vertical->setValue(vertical->value() + 10 * vertical->singleStep());
            }
            break;
        case Qt::Key_Home:
            if (onlyCtrl) ppViewer1->firstPage();
            else vertical->setValue(0);
            break;
        case Qt::Key_End:
            if (onlyCtrl) ppViewer1->lastPage();
            else vertical->setValue(bottom);
            break;
        case Qt::Key_Up: vertical->setValue(vertical->value() - vertical->singleStep()); break;
        case Qt::Key_Down: vertical->setValue(vertical->value() + vertical->singleStep()); break;
        case Qt::Key_Left: horizontal->setValue(horizontal->value() - horizontal->singleStep()); break;
        case Qt::Key_Right: horizontal->setValue(horizontal->value() + horizontal->singleStep()); break;
        default: break;
    }
}

// Brings the field in line with the viewer however the page was changed, so leaving an unedited
// field asks for the page already on show.
void TCF_Preview7::ppViewer1PageChange(QObject*) { NumEdit1->setValue(ppViewer1->absolutePageNo()); }

void TCF_Preview7::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->statusText()); }

void TCF_Preview7::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TCF_Preview7::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TCF_Preview7::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TCF_Preview7::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }

// Matches the entry's text, so the literals must stay identical to those given to addItems.
// Percentages need no case of their own: "75%" loses its last character and is read as 75.
void TCF_Preview7::AdrockComboBox1Change(QObject*) {
    const QString entry = AdrockComboBox1->currentText();
    if (entry == QStringLiteral("Largura da Página")) {
        ppViewer1->setZoomMode(PageViewer::ZoomMode::PageWidth);
    } else if (entry == QStringLiteral("Página Inteira")) {
        ppViewer1->setZoomMode(PageViewer::ZoomMode::WholePage);
    } else if (entry == QStringLiteral("Tamanho Normal")) {
        ppViewer1->setZoomPercentage(100);
    } else if (entry.endsWith(QLatin1Char('%'))) {
        ppViewer1->setZoomPercentage(entry.chopped(1).toInt());
    }
    // Scrolling and paging keys are handled by the page field, so it gets the focus back; Executed
    // keeps this from starting another layout.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::B_ImprimeClick(QObject*) { ppViewer1->print(PrintDialog); }
void TCF_Preview7::B_SairClick(QObject*) { close(); }
// Goes through the toolbar button, as Sair1Click does, so that menu, shortcut and button share one
// path.
void TCF_Preview7::Imprime1Click(QObject*) { B_Imprime->performClick(); }
void TCF_Preview7::Sair1Click(QObject*) { B_Sair->performClick(); }
// Moves the focus only; the page turns when the user presses Return or leaves the field.
void TCF_Preview7::Irparapgina1Click(QObject*) { NumEdit1->setFocus(Qt::ShortcutFocusReason); }
void TCF_Preview7::Zoom1Click(QObject*) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); }

}  // namespace screens
