// Opens the "Cadastros" window on a database, uses each of its dialogs as a
// clerk would and saves a picture of each step into a folder, for a look by eye.
//
//   backoffice-cadastros-look --db plant.db --settings r213.ini --out DIR [--company 1]
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "apps/backoffice/cadastros.h"
#include "platform/config/settings.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/edit.h"
#include "platform/ui/guard.h"
#include "server/embedded/driver.h"
#include "src/controls/kvdbedit.h"
#include "src/search/kv_pesquisa.h"
#include "src/search/pesquisa_global.h"
#include "src/search/pesquisa_global_kv.h"

namespace {

QString outDir;

void save(QWidget* widget, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = outDir + QLatin1Char('/') + name;
    widget->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Runs `step` on the next modal dialog of type T once it shows.
template <class T>
void onModal(QObject* context, std::function<void(T&)> step) {
    auto* poll = new QTimer(context);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll->deleteLater();
        QTimer::singleShot(50, dialog, [dialog, step] { step(*dialog); });
    });
    poll->start();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Back-office"));
    QCommandLineParser cli;
    QCommandLineOption dbOpt("db", "Database file.", "file"), settingsOpt("settings", "Settings file.", "file"),
        outOpt("out", "Folder for the pictures.", "dir"), companyOpt("company", "Company.", "code", "1");
    cli.addOptions({dbOpt, settingsOpt, outOpt, companyOpt});
    cli.process(app);
    if (!cli.isSet(dbOpt) || !cli.isSet(settingsOpt) || !cli.isSet(outOpt)) return 2;
    outDir = cli.value(outOpt);
    QDir().mkpath(outDir);
    qputenv("R213_SETTINGS", QFile::encodeName(cli.value(settingsOpt)));
    const auto settings = platform::config::Settings::load(cli.value(settingsOpt).toStdString());
    server::embedded::registerEmbeddedDriver();

    // Message boxes are shown without blocking, pictured and closed.
    int boxes = 0;
    platform::ui::setMessageHook([&](platform::ui::MessageKind kind, const QString& title, const QString& text) {
        QMessageBox box(kind == platform::ui::MessageKind::Warning ? QMessageBox::Warning
                        : kind == platform::ui::MessageKind::Error ? QMessageBox::Critical
                                                                   : QMessageBox::Information,
                        title, text, QMessageBox::Ok);
        box.show();
        save(&box, QStringLiteral("message_%1.png").arg(++boxes));
    });

    // The host's window, for the Cadastros window to open centred on it;
    // shaded and labelled so that its edges show around the window.
    QWidget host;
    host.setWindowTitle(QStringLiteral("Back-office – Expedição"));
    host.setGeometry(60, 40, 900, 700);
    QPalette shade = host.palette();
    shade.setColor(QPalette::Window, QColor(96, 125, 139));
    host.setPalette(shade);
    host.setAutoFillBackground(true);
    auto* hostTitle = new QLabel(QStringLiteral("Back-office – Expedição"), &host);
    hostTitle->move(12, 10);
    host.show();
    backoffice::CadastrosWindow window(
        {cli.value(dbOpt), QString::fromStdString(settings.value("demo.user", "R213_DEMO_USER", "EXPEDICAO")),
         QString::fromStdString(settings.value("demo.password", "R213_DEMO_PASSWORD"))},
        cli.value(companyOpt).toInt(), &host);
    window.show();
    window.activateWindow();
    save(&window, "cadastros.png");
    QCoreApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0).save(outDir + QStringLiteral("/screen_centred.png"));
    std::printf("%s/screen_centred.png: host centre %d,%d, Cadastros centre %d,%d\n", qPrintable(outDir),
                host.frameGeometry().center().x(), host.frameGeometry().center().y(), window.frameGeometry().center().x(),
                window.frameGeometry().center().y());

    // A code typed by hand that the company never deboned, then the lookup dialog.
    window.productCode()->setFocus(Qt::TabFocusReason);
    window.productCode()->setText("99999");
    window.companyChoice()->setFocus(Qt::TabFocusReason);
    save(&window, "product_not_found.png");
    onModal<search::TF_PesquisaGlobal_kv>(&window, [](search::TF_PesquisaGlobal_kv& d) {
        d.Word_Search->setText("CONTRA");
        save(&d, "product_lookup_dialog.png");
        d.B_OKClick();
    });
    window.productLookup()->click();
    save(&window, "product_chosen.png");

    // The single-choice dialog on the destinations, after a search.
    onModal<search::TF_PesquisaGlobal7>(&window, [](search::TF_PesquisaGlobal7& d) {
        d.Word_Search->setText("A");
        d.B_LocalizaClick();
        d.grid()->setCurrentRow(1);
        save(&d, "destination_dialog.png");
        d.B_OKClick();
    });
    window.chooseDestination();

    // The report dialog in multi-selection mode, inactive products shown too,
    // rows ticked around the first inactive (red) row, scrolled into view.
    onModal<search::TF_PesquisaGlobal7Report>(&window, [](search::TF_PesquisaGlobal7Report& d) {
        d.chkInativos->setChecked(true);
        auto* model = d.grid()->model();
        for (int row : {0, 2, 5}) model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
        int inactive = -1;
        for (int row = 0; row < model->rowCount() && inactive < 0; ++row)
            if (d.grid()->cellStyle(row, 1).text == QColor(255, 0, 0)) inactive = row;
        if (inactive >= 0) {
            for (int row : {inactive - 2, inactive - 1, inactive + 2})
                if (row >= 0 && row < model->rowCount()) model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            d.grid()->setCurrentRow(std::min(model->rowCount() - 1, inactive + 4));
            d.grid()->table()->scrollTo(model->index(inactive, 1), QAbstractItemView::PositionAtCenter);
        } else {
            d.grid()->setCurrentRow(3);
        }
        std::printf("first inactive row: %d\n", inactive);
        save(&d, "report_products_dialog.png");
        d.B_OKClick();
    });
    window.chooseReportProducts();
    save(&window, "destination_and_products_chosen.png");
    // Chosen again after a word that found one product: the dialog shows, without the word.
    onModal<search::TF_PesquisaGlobal7Report>(&window, [](search::TF_PesquisaGlobal7Report& d) {
        d.chkInativos->setChecked(true);
        d.Word_Search->setText(QStringLiteral("MIGNON"));
        d.B_LocalizaClick();
    });
    window.chooseReportProducts();
    onModal<search::TF_PesquisaGlobal7Report>(&window, [](search::TF_PesquisaGlobal7Report& d) {
        save(&d, "report_products_again.png");
        std::printf("report products again: shown with the word \"%s\", %d rows\n", qPrintable(d.Word_Search->text()),
                    d.grid()->model()->rowCount());
        d.reject();
    });
    window.chooseReportProducts();

    // Without a window manager the window does not come back active by itself after the dialogs.
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    // The record edited and written with Gravar: the state goes back to browsing.
    auto* city = window.findChild<QLineEdit*>(QStringLiteral("edtCIDADE"));
    if (city) {
        city->setFocus(Qt::TabFocusReason);
        city->selectAll();
        city->insert(QStringLiteral("CHAPECÓ"));  // as typed: the record goes into edit
        save(&window, "company_editing.png");
        if (auto* gravar = window.findChild<QPushButton*>(QStringLiteral("B_Gravar"))) gravar->click();
        save(&window, "company_saved.png");
    }

    // The company's CNPJ with its last digit changed: the warning, then the field selected.
    controls::TkvDBEdit* cnpj = window.cnpjEdit();
    const QString original = cnpj->text();
    cnpj->setFocus(Qt::TabFocusReason);
    cnpj->end(false);
    cnpj->cursorBackward(true, 1);
    const QChar last = cnpj->selectedText().isEmpty() ? QLatin1Char('0') : cnpj->selectedText().front();
    const QString changed(last == QLatin1Char('9') ? QLatin1Char('0') : QChar(last.unicode() + 1));
    QKeyEvent press(QEvent::KeyPress, changed.front().unicode(), Qt::NoModifier, changed);
    QApplication::sendEvent(cnpj, &press);
    window.companyChoice()->setFocus(Qt::TabFocusReason);
    save(&window, "cnpj_refused.png");
    std::printf("cnpj field: %s, focus back: %s, selected: %s\n", qPrintable(cnpj->text()), cnpj->hasFocus() ? "yes" : "no",
                qPrintable(cnpj->selectedText()));
    // What the clerk types next (the number as it was) replaces the refused one whole.
    QString digits = original;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    QTest::keyClicks(cnpj, digits);
    save(&window, "cnpj_retyped.png");
    std::printf("cnpj retyped: %s\n", qPrintable(cnpj->text()));
    // An invalid number again, and "Cancelar": no warning, the record browses with its own number.
    cnpj->selectAll();
    QTest::keyClicks(cnpj, QStringLiteral("99999999999999"));
    const int boxesBefore = boxes;
    if (auto* cancel = window.findChild<QPushButton*>(QStringLiteral("B_Cancelar"))) QTest::mouseClick(cancel, Qt::LeftButton);
    save(&window, "cancelled_without_warning.png");
    std::printf("after Cancelar: %d warnings, cnpj %s\n", boxes - boxesBefore, qPrintable(cnpj->text()));
    // The record changed again for the questions below.
    cnpj->setFocus(Qt::TabFocusReason);
    cnpj->selectAll();
    QTest::keyClicks(cnpj,
                     digits.left(digits.size() - 1) +
                         (digits.endsWith(QLatin1Char('9')) ? QStringLiteral("0") : QString(QChar(digits.back().unicode() + 1))));
    window.companyChoice()->setFocus(Qt::TabFocusReason);

    // Another company picked with the record changed: the question, answered
    // "Sim" (the CNPJ is refused, the record stays) and then "Não".
    for (const QString& answer : {QStringLiteral("&Sim"), QStringLiteral("&Não")}) {
        onModal<QMessageBox>(&window, [answer](QMessageBox& box) {
            save(&box, answer == QStringLiteral("&Sim") ? "question_yes.png" : "question_no.png");
            // The question over the window, as the clerk sees it.
            if (answer == QStringLiteral("&Sim"))
                QGuiApplication::primaryScreen()->grabWindow(0).save(outDir + QStringLiteral("/question_screen.png"));
            for (QAbstractButton* b : box.buttons())
                if (b->text() == answer) b->click();
        });
        QTest::keyClick(window.companyChoice(), Qt::Key_Down);
        save(&window, answer == QStringLiteral("&Sim") ? "after_yes.png" : "after_no.png");
        std::printf("after %s: company %d\n", qPrintable(answer), window.currentCompany());
    }

    // Closing the window with a change asks the same question; "Não" drops it and the window closes.
    if (auto* city = window.findChild<QLineEdit*>(QStringLiteral("edtCIDADE"))) {
        city->setFocus(Qt::TabFocusReason);
        city->selectAll();
        city->insert(QStringLiteral("XANXERÊ"));
    }
    onModal<QMessageBox>(&window, [](QMessageBox& box) {
        QGuiApplication::primaryScreen()->grabWindow(0).save(outDir + QStringLiteral("/close_question_screen.png"));
        save(&box, "close_question.png");
        for (QAbstractButton* b : box.buttons())
            if (b->text() == QStringLiteral("&Não")) b->click();
    });
    const bool closed = window.close();
    std::printf("closing with a change: %s\n", closed ? "closed after the question" : "kept open");

    platform::ui::setMessageHook({});
    return 0;
}
