#include "platform/ui/guard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform::ui {

namespace {
MessageHook& currentHook() {
    static MessageHook hook;
    return hook;
}

QuestionHook& currentQuestionHook() {
    static QuestionHook hook;
    return hook;
}

void showBox(MessageKind kind, QWidget* parent, const QString& text) {
    const QString title = applicationTitle();
    if (const auto& hook = currentHook()) {
        hook(kind, title, text);
        return;
    }
    const QMessageBox::Icon icon = kind == MessageKind::Warning ? QMessageBox::Warning
                                   : kind == MessageKind::Error ? QMessageBox::Critical
                                                                : QMessageBox::Information;
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
}  // namespace

void abortSilently() { throw SilentAbort(); }

MessageHook setMessageHook(MessageHook hook) {
    MessageHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

QString applicationTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

void showWarning(QWidget* parent, const QString& text) { showBox(MessageKind::Warning, parent, text); }

void showError(QWidget* parent, const QString& text) { showBox(MessageKind::Error, parent, text); }

void showInformation(QWidget* parent, const QString& text) { showBox(MessageKind::Information, parent, text); }

QuestionHook setQuestionHook(QuestionHook hook) {
    QuestionHook previous = std::move(currentQuestionHook());
    currentQuestionHook() = std::move(hook);
    return previous;
}

Answer askYesNoCancel(QWidget* parent, const QString& text) {
    if (const auto& hook = currentQuestionHook()) return hook(text);
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Sim"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Não"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (box.clickedButton() == yes) return Answer::Yes;
    if (box.clickedButton() == no) return Answer::No;
    return Answer::Cancel;
}

bool guarded(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& error) {
        // Showing the box must not throw past the event loop either.
        try {
            showError(parent, QString::fromUtf8(error.what()));
        } catch (...) {
        }
        return false;
    } catch (...) {
        try {
            showError(parent, QStringLiteral("Erro inesperado."));
        } catch (...) {
        }
        return false;
    }
}

}  // namespace platform::ui
