#pragma once
// The layouts' single-line edit: a QLineEdit with the events screens hook
// (OnEnter, OnExit, OnKeyDown, OnKeyPress, OnChange). Entering and leaving
// count only real moves of the focus: switching windows, opening a popup or a
// field taking the focus back after a warning neither enter nor leave a field.

#include <QLineEdit>

#include <functional>

namespace platform::ui {

using NotifyEvent = std::function<void(QObject* sender)>;
// `key` is the Qt key code; a handler may set it to 0 to keep the edit from
// handling the key.
using KeyEvent = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;
// A handler may change the typed character or set it to null to drop it.
using KeyPressEvent = std::function<void(QObject* sender, QChar& key)>;

class Edit : public QLineEdit {
    Q_OBJECT
public:
    explicit Edit(QWidget* parent = nullptr);

    // Handlers run through the module's guard: an error they raise is shown
    // in the error box and ends that handler only.
    NotifyEvent OnEnter;
    NotifyEvent OnExit;
    NotifyEvent OnChange;
    KeyEvent OnKeyDown;
    KeyPressEvent OnKeyPress;

    // True from entering the field until leaving it.
    bool entered() const { return entered_; }

    // Runs `warn` (normally a message box) and puts the focus back into this
    // field with its whole text selected. Meant for the field's exit; no
    // field enters or leaves on the focus moves this causes.
    void refuseExit(const std::function<void()>& warn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Steps of a key press; each fires its event. KeyPress sees each typed
    // character (Backspace 8, Enter 13, Escape 27, printable text) and may
    // drop it by setting it to null.
    virtual void KeyDown(int& key, Qt::KeyboardModifiers shift);
    virtual void KeyPress(QChar& key);
    // The field was entered or left (OnEnter, OnExit).
    virtual void DoEnter();
    virtual void DoExit();

    // Runs a handler through the guard; false when it raised.
    bool fire(const NotifyEvent& handler);

private:
    void typeCharacter(QChar key, QKeyEvent* event);

    bool entered_ = false;
};

}  // namespace platform::ui
