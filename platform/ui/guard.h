#pragma once
// Exceptions must not cross Qt's event loop. Every event handler the module
// wires runs through `guarded`: a silent abort ends the handler quietly, any
// other error ends it with its message in the error box, and the screen stays
// usable. Also the modal warning and error boxes themselves.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace platform::ui {

// The silent abort: stops the running handler without any message.
class SilentAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

[[noreturn]] void abortSilently();

enum class MessageKind { Warning, Error, Information };

// Replaces the modal boxes (tests record the messages instead). An empty hook
// restores the boxes; the previous hook is returned.
using MessageHook = std::function<void(MessageKind kind, const QString& title, const QString& text)>;
MessageHook setMessageHook(MessageHook hook);

// The title of the boxes: the application's display name.
QString applicationTitle();

// Modal boxes with a single OK button.
void showWarning(QWidget* parent, const QString& text);
void showError(QWidget* parent, const QString& text);
void showInformation(QWidget* parent, const QString& text);

// A question with "Sim", "Não" and "Cancelar" (in Portuguese under any
// locale); Escape or closing the box answers Cancel.
enum class Answer { Yes, No, Cancel };
Answer askYesNoCancel(QWidget* parent, const QString& text);
// Replaces the question box (tests answer it); returns the previous hook.
using QuestionHook = std::function<Answer(const QString& text)>;
QuestionHook setQuestionHook(QuestionHook hook);

// Runs `handler`; true when it ended normally, false when it raised (the error,
// if not a silent abort, has been shown by then).
bool guarded(QWidget* parent, const std::function<void()>& handler);

// QObject::connect through the guard. The slot may take the signal's
// arguments or none of them.
template <typename Sender, typename Signal, typename Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QWidget* receiver, Slot slot,
                                       Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(
        sender, signal, receiver,
        [receiver = QPointer<QWidget>(receiver), slot = std::move(slot)](auto&&... args) mutable {
            guarded(receiver.data(), [&] {
                if constexpr (std::is_invocable_v<Slot&, decltype(args)...>)
                    std::invoke(slot, std::forward<decltype(args)>(args)...);
                else std::invoke(slot);
            });
        },
        type);
}

}  // namespace platform::ui
