#pragma once
// TNumEdit: a single-line edit for one number. While focused it holds the
// number as plain text and lets only a well-formed number be typed; while not
// focused it draws the number itself, grouped if wanted, aligned as set. On
// leaving the field the number can be checked against a range.

#include <QAction>
#include <QChar>
#include <QLineEdit>

#include <functional>

namespace controls {

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Key is the Qt key code; a handler may set it to 0 to keep the edit from
// handling the key (the character it types still goes through the filter).
using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
// A handler may change the character or set it to null to drop it.
using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;

// Whether `action` is the paste item of a line edit's standard context menu.
bool isPasteAction(const QAction* action);

class TNumEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(bool ZeroEmpty READ ZeroEmpty WRITE setZeroEmpty)
    Q_PROPERTY(double Value READ valueAsDouble WRITE setValueAsDouble)
    Q_PROPERTY(double MaxValue READ maxValueAsDouble WRITE setMaxValueAsDouble)
    Q_PROPERTY(double MinValue READ minValueAsDouble WRITE setMinValueAsDouble)

public:
    explicit TNumEdit(QWidget* parent = nullptr);
    ~TNumEdit() override;

    // Horizontal alignment only: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void setAlignment(Qt::Alignment value);

    quint8 Decimals() const { return FDecimals; }
    void setDecimals(int value);  // clamped to 0..255

    bool ShowSeparator() const { return FShowSeparator; }
    void setShowSeparator(bool value);

    // Zero shows as an empty field, both drawn and while editing (the order
    // number field: empty means every order). Off by default.
    bool ZeroEmpty() const { return FZeroEmpty; }
    void setZeroEmpty(bool value);

    long double Value() const { return TextToValue(text()); }
    void setValue(long double value);

    long double MaxValue() const { return FMaxValue; }
    void setMaxValue(long double value) { FMaxValue = value; }
    long double MinValue() const { return FMinValue; }
    void setMinValue(long double value) { FMinValue = value; }

    // Events. Handlers run through the module's guard: an error they raise is
    // shown in the error box and ends that handler only.
    TNotifyEvent OnOutOfRange;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnChange;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;

    // The number a text stands for: digits and the first decimal separator
    // count, everything else is skipped; a leading "-" makes it negative.
    // A text equal to the control's name reads as 0.
    long double TextToValue(const QString& text) const;

    // Fixed notation ("-1234,50") and grouped notation ("-1.234,50") with the
    // current locale's separators.
    QString FixedText(long double value) const;
    QString GroupedText(long double value) const;
    // What the unfocused control draws.
    QString DisplayText() const;

    // Where and how paintEvent draws DisplayText when the field has no focus.
    QRect DisplayTextRect() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // The character pipeline; each step may set Key to null to drop it.
    void FilterKey(QChar& Key);
    void ToggleSign(QChar& Key);
    void PlaceSeparator(QChar& Key);
    void LimitFraction(QChar& Key);
    // Range check on leaving; true when the number is accepted.
    bool ValidateRange();

    // Puts `pasted` in place of the selection when the result is still a
    // number as typing could give it (sign first, digits, one separator, at
    // most Decimals fraction digits, room to show it); otherwise the field is
    // left as it was and the system beeps. True when the text went in.
    bool PasteText(const QString& pasted);
    // Whether `text` is a number as typing could give it, with the room to show it.
    bool IsNumberText(const QString& text) const;

private:
    void KeyPress(QChar& Key, QKeyEvent* event);
    void insertTyped(QChar Key);
    int SelStart() const;
    int SelLength() const;
    bool WholeTextSelected() const { return SelLength() == text().length(); }
    QChar DecimalSeparator() const;
    void fire(const TNotifyEvent& handler);
    QRect textArea() const;
    // Whether `text`, and the number it shows unfocused, fit the field without scrolling.
    bool Fits(const QString& text) const;
    QString EditText(long double value) const;    // fixed notation, or empty for a zero shown empty
    QString DisplayFor(long double value) const;  // what the unfocused control draws for `value`

    Qt::Alignment FAlignment = Qt::AlignRight;
    quint8 FDecimals = 2;
    long double FMaxValue = 0;
    long double FMinValue = 0;
    bool FShowSeparator = true;
    bool FZeroEmpty = false;
    bool FEntered = false;             // the field was entered and not yet left
    bool FRefocusing = false;          // putting the focus back after a refused exit
    bool FSelectOnMousePress = false;  // the focus came with this press

    // Q_PROPERTY access for layouts; the number itself keeps its full precision.
    double valueAsDouble() const { return static_cast<double>(Value()); }
    void setValueAsDouble(double v) { setValue(v); }
    double maxValueAsDouble() const { return static_cast<double>(FMaxValue); }
    void setMaxValueAsDouble(double v) { FMaxValue = v; }
    double minValueAsDouble() const { return static_cast<double>(FMinValue); }
    void setMinValueAsDouble(double v) { FMinValue = v; }
};

}  // namespace controls
