#pragma once
// The engine's cancel window while a job prints: which page of how many, and
// a Cancel button. It never lays anything out: the caller lays the report out
// first and asks the window between pages whether to go on, so letting the
// window handle its events cannot re-enter the report's generation.

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace platform::reporting {

class PrintProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit PrintProgressDialog(QWidget* parent = nullptr);

    // While the pages are laid out: repaints without handling any event.
    void showLayoutProgress(int pagesLaidOut);
    // Before each page: shows "page done+1 of total", handles the pending
    // events (a click on Cancel among them) and tells whether to print it.
    bool continueWith(int done, int total);

    bool cancelled() const { return cancelled_; }
    QLabel* messageLabel() const { return message_; }
    QPushButton* cancelButton() const { return cancel_; }

    void reject() override;  // Escape or the window's close box cancel too

private:
    void cancel();

    QLabel* message_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelled_ = false;
};

}  // namespace platform::reporting
