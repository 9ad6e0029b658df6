#include "src/controls/numedit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/config/regional_settings.h"
#include "platform/ui/beep.h"
#include "platform/ui/guard.h"
#include "platform/ui/typed_keys.h"

namespace controls {

namespace {

constexpr ushort kCopy = 3, kBackspace = 8, kPaste = 22, kCut = 24;
// The edit's own space between its contents rectangle and the text.
constexpr int kHorizontalMargin = 2;

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The platform's other clipboard keys (Shift+Insert, Ctrl+Insert,
// Shift+Delete) act as Ctrl+V, Ctrl+C and Ctrl+X do.
QString clipboardCharacter(const QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) return QString(QChar(kPaste));
    if (event->matches(QKeySequence::Copy)) return QString(QChar(kCopy));
    if (event->matches(QKeySequence::Cut)) return QString(QChar(kCut));
    return {};
}

}  // namespace

bool isPasteAction(const QAction* action) {
    // The standard menu names its items only by their (translated) captions.
    return action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter);
    // Every way into the field goes through the typing or the paste rules; a
    // dropped text would not.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textChanged, this, [this] { fire(OnChange); });
}

TNumEdit::~TNumEdit() = default;

QChar TNumEdit::DecimalSeparator() const { return platform::config::RegionalSettings::current().decimalSeparator; }

int TNumEdit::SelStart() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

int TNumEdit::SelLength() const { return hasSelectedText() ? selectionLength() : 0; }

void TNumEdit::fire(const TNotifyEvent& handler) {
    if (handler) platform::ui::guarded(this, [&] { handler(this); });
}

// ---- properties ----

void TNumEdit::setAlignment(Qt::Alignment value) {
    Qt::Alignment h = value & Qt::AlignHorizontal_Mask;
    if (h != Qt::AlignLeft && h != Qt::AlignHCenter) h = Qt::AlignRight;
    if (h == FAlignment) return;
    FAlignment = h;
    QLineEdit::setAlignment(h | Qt::AlignVCenter);
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setDecimals(int value) {
    FDecimals = static_cast<quint8>(std::clamp(value, 0, 255));
    setText(EditText(Value()));
    if (hasFocus()) selectAll();
    update();
}

void TNumEdit::setShowSeparator(bool value) {
    if (value == FShowSeparator) return;
    FShowSeparator = value;
    update();
}

void TNumEdit::setZeroEmpty(bool value) {
    if (value == FZeroEmpty) return;
    FZeroEmpty = value;
    if (FZeroEmpty && Value() == 0) setText(QString());
    update();
}

void TNumEdit::setValue(long double value) {
    setText(EditText(value));
    if (hasFocus()) selectAll();
    update();
}

// ---- text forms ----

long double TNumEdit::TextToValue(const QString& text) const {
    if (!objectName().isEmpty() && text == objectName()) return 0;
    const QChar sep = DecimalSeparator();
    std::string clean = "0";
    bool hasSeparator = false;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            clean += static_cast<char>(c.unicode());
        } else if (c == sep && !hasSeparator) {
            clean += '.';
            hasSeparator = true;
        }
    }
    long double value = 0;
    // Up to 19 digits are a whole number exactly, and one division by the
    // power of ten of the decimals gives the nearest long double: a C++
    // library may read a long double no better than a double (mingw's does).
    const size_t point = clean.find('.');
    const std::string digits = point == std::string::npos ? clean : clean.substr(0, point) + clean.substr(point + 1);
    const size_t decimals = point == std::string::npos ? 0 : clean.size() - point - 1;
    if (digits.size() <= 19 && decimals <= 27) {
        unsigned long long whole = 0;
        for (const char d : digits) whole = whole * 10 + unsigned(d - '0');
        long double scale = 1;
        for (size_t i = 0; i < decimals; ++i) scale *= 10;  // exact up to 10^27
        value = static_cast<long double>(whole) / scale;
    } else {
        const auto result = std::from_chars(clean.data(), clean.data() + clean.size(), value);
        if (result.ec == std::errc::result_out_of_range) value = HUGE_VALL;
    }
    if (clean != "0" && !text.isEmpty() && text.front() == QLatin1Char('-')) value = -value;
    return value;
}

QString TNumEdit::FixedText(long double value) const {
    if (!std::isfinite(value)) value = 0;
    // Twenty significant digits first, then rounding half away from zero at
    // the decimals, on the decimal digits rather than on the binary value.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.19Le", std::fabs(value));
    std::string digits;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // value = digits * 10^(exponent - 19); we want round(value * 10^decimals).
    const int shift = exponent - 19 + FDecimals;
    std::string scaled;
    if (shift >= 0) {
        scaled = digits + std::string(static_cast<size_t>(shift), '0');
    } else if (-shift <= static_cast<int>(digits.size())) {
        const size_t keep = digits.size() - static_cast<size_t>(-shift);
        scaled = digits.substr(0, keep);
        if (digits[keep] >= '5') {
            int i = static_cast<int>(scaled.size()) - 1;
            for (; i >= 0 && scaled[static_cast<size_t>(i)] == '9'; --i) scaled[static_cast<size_t>(i)] = '0';
            if (i >= 0) ++scaled[static_cast<size_t>(i)];
            else scaled.insert(scaled.begin(), '1');
        }
    }
    const size_t firstNonZero = scaled.find_first_not_of('0');
    scaled = firstNonZero == std::string::npos ? std::string() : scaled.substr(firstNonZero);
    const bool negative = value < 0 && !scaled.empty();
    if (scaled.size() < static_cast<size_t>(FDecimals) + 1)
        scaled.insert(0, static_cast<size_t>(FDecimals) + 1 - scaled.size(), '0');
    const size_t intLength = scaled.size() - FDecimals;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString::fromLatin1(scaled.data(), static_cast<qsizetype>(intLength));
    if (FDecimals > 0) {
        out += DecimalSeparator();
        out += QString::fromLatin1(scaled.data() + intLength, FDecimals);
    }
    return out;
}

QString TNumEdit::GroupedText(long double value) const {
    QString fixed = FixedText(value);
    const QChar group = platform::config::RegionalSettings::current().thousandSeparator;
    const int start = fixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    int end = fixed.indexOf(DecimalSeparator());
    if (end < 0 || FDecimals == 0) end = fixed.length();
    for (int i = end - 3; i > start; i -= 3) fixed.insert(i, group);
    return fixed;
}

QString TNumEdit::EditText(long double value) const { return FZeroEmpty && value == 0 ? QString() : FixedText(value); }

QString TNumEdit::DisplayText() const { return DisplayFor(Value()); }

QString TNumEdit::DisplayFor(long double value) const {
    if (FZeroEmpty && value == 0) return {};
    return FShowSeparator ? GroupedText(value) : FixedText(value);
}

// ---- keyboard ----

void TNumEdit::keyPressEvent(QKeyEvent* event) {
    int key = event->key();
    if (OnKeyDown && !platform::ui::guarded(this, [&] { OnKeyDown(this, key, event->modifiers()); })) {
        event->accept();
        return;
    }
    QString typed = clipboardCharacter(event);
    if (typed.isEmpty()) typed = platform::ui::typedCharacters(event);
    if (typed.isEmpty()) {
        // Not a character: navigation and editing keys belong to the edit.
        if (key != 0) QLineEdit::keyPressEvent(event);
        else event->accept();
        return;
    }
    event->accept();
    for (QChar c : typed) KeyPress(c, event);
}

void TNumEdit::KeyPress(QChar& Key, QKeyEvent* event) {
    if (OnKeyPress && !platform::ui::guarded(this, [&] { OnKeyPress(this, Key); })) return;
    if (Key.isNull()) return;
    // A read-only field lets its text be copied and nothing else, the sign included.
    if (isReadOnly() && Key.unicode() != kCopy) return;
    FilterKey(Key);
    if (Key.isNull()) return;
    if (Key == QLatin1Char('-')) ToggleSign(Key);
    if (Key.isNull()) return;
    if (Key == DecimalSeparator()) PlaceSeparator(Key);
    if (Key.isNull()) return;
    LimitFraction(Key);
    if (Key.isNull()) return;
    insertTyped(Key);
}

void TNumEdit::FilterKey(QChar& Key) {
    const QChar sep = DecimalSeparator();
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) Key = sep;
    const ushort code = Key.unicode();
    bool allowed = code == kCopy || code == kBackspace || code == kPaste || code == kCut || Key == QLatin1Char(',') ||
                   Key == QLatin1Char('-') || Key == QLatin1Char('.') || isAsciiDigit(Key);
    // Nothing may be typed in front of the minus sign.
    if (allowed && Value() < 0 && SelStart() == 0 && SelLength() == 0 && Key != QLatin1Char('-')) allowed = false;
    if (allowed && Key == sep && FDecimals == 0) allowed = false;
    if (!allowed) {
        platform::ui::beep();
        Key = QChar();
    }
}

void TNumEdit::ToggleSign(QChar& Key) {
    // Over a whole selection the minus is typed as it is.
    if (WholeTextSelected()) return;
    const int caret = SelStart();
    const long double value = Value();
    QString t = text();
    const int oldLength = static_cast<int>(t.length());
    if (value > 0) t.prepend(QLatin1Char('-'));
    else if (value < 0) t.remove(0, 1);
    if (t != text()) setText(t);
    setCursorPosition(std::max(0, caret + static_cast<int>(t.length()) - oldLength));
    Key = QChar();
}

void TNumEdit::PlaceSeparator(QChar& Key) {
    const QString t = text();
    const QChar sep = DecimalSeparator();
    if (WholeTextSelected()) return;
    const int existing = t.indexOf(sep);
    if (existing >= 0) {
        setCursorPosition(existing + 1);
        Key = QChar();
        return;
    }
    const int caret = SelStart();
    if (caret + FDecimals < t.length()) {
        // At most Decimals digits may follow the new separator.
        setText(t.left(caret + FDecimals));
        setCursorPosition(caret);
    }
}

void TNumEdit::LimitFraction(QChar& Key) {
    // Only a typed character takes a place in the fraction: the clipboard
    // keys and backspace must not cost its last digit.
    const ushort code = Key.unicode();
    if (code == kBackspace || code == kCopy || code == kPaste || code == kCut) return;
    const QString t = text();
    const int sep = t.indexOf(DecimalSeparator());
    if (sep < 0) return;
    const int caret = SelStart();
    if (caret > sep && t.length() - (sep + 1) >= FDecimals && SelLength() == 0) {
        if (caret < t.length()) {
            // The typed digit takes the place of the last one.
            setText(t.left(t.length() - 1));
            setCursorPosition(caret);
        } else {
            platform::ui::beep();
            Key = QChar();
        }
    }
}

void TNumEdit::insertTyped(QChar Key) {
    switch (Key.unicode()) {
        case kCopy: copy(); return;
        case kPaste: PasteText(QGuiApplication::clipboard()->text()); return;
        case kCut: cut(); return;
        case kBackspace: backspace(); return;
        default: break;
    }
    // The text never scrolls: a character that would not fit is refused.
    QString after = text();
    after.replace(SelStart(), SelLength(), Key);
    if (!Fits(after)) {
        platform::ui::beep();
        return;
    }
    insert(QString(Key));
}

bool TNumEdit::Fits(const QString& text) const {
    // Unfocused, the number shows grouped, which is wider than what was typed.
    const int room = textArea().width() - 2 * kHorizontalMargin - 1;
    const QFontMetrics fm = fontMetrics();
    return fm.horizontalAdvance(text) <= room && fm.horizontalAdvance(DisplayFor(TextToValue(text))) <= room;
}

bool TNumEdit::IsNumberText(const QString& text) const {
    const qsizetype n = text.length();
    qsizetype i = 0;
    if (i < n && text[i] == QLatin1Char('-')) ++i;
    while (i < n && isAsciiDigit(text[i])) ++i;
    if (i < n && text[i] == DecimalSeparator()) {
        if (FDecimals == 0) return false;
        const qsizetype fractionStart = ++i;
        while (i < n && isAsciiDigit(text[i])) ++i;
        if (i - fractionStart > FDecimals) return false;
    }
    return i == n && Fits(text);
}

bool TNumEdit::PasteText(const QString& pasted) {
    if (isReadOnly()) return false;
    // The separators as typing reads them; blanks around a copied number do not count.
    QString piece = pasted.trimmed();
    for (QChar& c : piece)
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) c = DecimalSeparator();
    QString after = text();
    after.replace(SelStart(), SelLength(), piece);
    if (!IsNumberText(after)) {
        platform::ui::beep();
        return false;
    }
    insert(piece);
    return true;
}

void TNumEdit::inputMethodEvent(QInputMethodEvent* event) {
    // A number has nothing to compose: a committed text is a paste.
    if (!event->commitString().isEmpty()) PasteText(event->commitString());
    event->accept();
}

// ---- focus and mouse ----

void TNumEdit::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    const bool windowSwitch = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
    if (FRefocusing || (windowSwitch && FEntered)) {
        // The field never left: no entry of its own.
        QLineEdit::focusInEvent(event);
        if (FRefocusing) selectAll();
        return;
    }
    setText(EditText(Value()));
    FEntered = true;
    FSelectOnMousePress = reason == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
    fire(OnEnter);
    selectAll();
}

void TNumEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (FSelectOnMousePress && event->button() == Qt::LeftButton) selectAll();
    FSelectOnMousePress = false;
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* event) {
    // The middle button pastes the X11 selection: by the paste rule too.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            PasteText(clipboard->text(QClipboard::Selection));
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void TNumEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    // The menu's paste goes by the same rule as Ctrl+V.
    for (QAction* action : menu->actions()) {
        if (!isPasteAction(action)) continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this] { PasteText(QGuiApplication::clipboard()->text()); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TNumEdit::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    FSelectOnMousePress = false;
    // Switching windows or opening a popup is not leaving the field.
    if (FRefocusing || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    // Neither is the field being hidden with its window.
    if (!FEntered || !isVisible()) {
        FEntered = false;
        QLineEdit::focusOutEvent(event);
        update();
        return;
    }
    if (ValidateRange()) {
        FEntered = false;
        update();
        QLineEdit::focusOutEvent(event);
        fire(OnExit);
        return;
    }
    if (OnOutOfRange) fire(OnOutOfRange);
    else platform::ui::beep();
    selectAll();
    FRefocusing = true;
    setFocus(Qt::OtherFocusReason);
    FRefocusing = false;
}

bool TNumEdit::ValidateRange() {
    if (FMaxValue == 0 && FMinValue == 0) return true;
    const long double value = Value();
    return FMinValue <= value && value <= FMaxValue;
}

// ---- drawing ----

QRect TNumEdit::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins());
}

QRect TNumEdit::DisplayTextRect() const {
    const QRect area = textArea();
    const QFontMetrics fm = fontMetrics();
    const int width = fm.horizontalAdvance(DisplayText());
    const int height = fm.height();
    const int right = area.x() + area.width();  // exclusive edge
    int x;
    if (FAlignment == Qt::AlignLeft) x = area.x() + kHorizontalMargin;
    else if (FAlignment == Qt::AlignHCenter) x = (area.x() + right - width) / 2;
    else x = right - width - kHorizontalMargin - 1;
    // Vertically where the edit puts its own text, so nothing jumps on focus.
    const int y = area.y() + (area.height() - height + 1) / 2;
    return QRect(x, y, width, height);
}

void TNumEdit::paintEvent(QPaintEvent* event) {
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect area = textArea();
    painter.setClipRect(area);
    painter.fillRect(area, palette().brush(QPalette::Base));
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    const QRect where = DisplayTextRect();
    painter.drawText(QPoint(where.x(), where.y() + fontMetrics().ascent()), DisplayText());
}

}  // namespace controls
