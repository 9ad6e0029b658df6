#include "platform/reporting/print_progress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform::reporting {

PrintProgressDialog::PrintProgressDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintProgressDialog"));
    setWindowTitle(tr("Printing"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(tr("Preparing to print"), this);
    message_->setMinimumWidth(260);
    message_->setAlignment(Qt::AlignCenter);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(message_);
    layout->addWidget(bar_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);
    connect(cancel_, &QPushButton::clicked, this, &PrintProgressDialog::cancel);
}

void PrintProgressDialog::showLayoutProgress(int pagesLaidOut) {
    message_->setText(tr("Calculating page %1").arg(pagesLaidOut + 1));
    repaint();
}

bool PrintProgressDialog::continueWith(int done, int total) {
    if (!cancelled_) {
        message_->setText(tr("Printing page %1 of %2").arg(done + 1).arg(total));
        bar_->setRange(0, total);
        bar_->setValue(done);
    }
    QApplication::processEvents();
    return !cancelled_;
}

void PrintProgressDialog::reject() { cancel(); }

void PrintProgressDialog::cancel() {
    cancelled_ = true;
    cancel_->setEnabled(false);
    message_->setText(tr("Cancelling"));
}

}  // namespace platform::reporting
