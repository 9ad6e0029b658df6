// The back-office's Cadastros window against the embedded server.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "apps/backoffice/cadastros.h"
#include "platform/data/query.h"
#include "platform/ui/data_grid.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/guard.h"
#include "server/embedded/database.h"
#include "src/controls/kvdbedit.h"
#include "src/search/pesquisa_global.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace {

using platform::data::Variant;
using platform::ui::Answer;

class CadastrosTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = testsupport::makeSmallPlant(dir);
        previousMessages = platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
        previousQuestions = platform::ui::setQuestionHook([this](const QString& text) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override {
        window.reset();
        platform::ui::setQuestionHook(previousQuestions);
        platform::ui::setMessageHook(previousMessages);
    }

    backoffice::CadastrosWindow& open(int company = 1, QWidget* owner = nullptr) {
        window = std::make_unique<backoffice::CadastrosWindow>(
            backoffice::DatabaseLogin{QString::fromStdString(db.path), QString::fromStdString(db.user),
                                      QString::fromStdString(db.password)},
            company, owner);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return *window;
    }
    platform::ui::DBEdit* field(const char* name) const {
        return window->findChild<platform::ui::DBEdit*>(QStringLiteral("edt") + QLatin1String(name));
    }
    // Replaces the field's text by typing, as a clerk does.
    void type(platform::ui::DBEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    // Picks the next company in the list with the keyboard.
    void pickNextCompany() {
        window->companyChoice()->setFocus();
        QTest::keyClick(window->companyChoice(), Qt::Key_Down);
    }
    void gravar() { QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("B_Gravar")), Qt::LeftButton); }
    // Column `column` of company `code` as the database holds it.
    std::string stored(int code, const std::string& column) const {
        session::TGlobal_Library reader;
        db.configure(reader.DBXConnection);
        platform::data::Query q(&reader.DBXConnection);
        q.setSql("select " + column + " from triva_fis.empresa where codigo_empresa = " + std::to_string(code));
        q.open();
        return q.field(0).asString();
    }

    testsupport::TempDir dir;
    testsupport::TestDatabase db;
    std::unique_ptr<backoffice::CadastrosWindow> window;
    QStringList messages, questions;
    Answer answer = Answer::Cancel;
    platform::ui::MessageHook previousMessages;
    platform::ui::QuestionHook previousQuestions;
};

// "Gravar" writes the company's record to the database, a quote in a name
// and all, and the record goes back to browsing.
TEST_F(CadastrosTest, SaveWritesTheCompanyRecordToTheDatabase) {
    open();
    type(field("NOME_FANTASIA"), QStringLiteral("ALFA D'OESTE"));
    gravar();
    EXPECT_EQ(window->companyChoice()->currentText(), QStringLiteral("1 - ALFA D'OESTE"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(stored(1, "nome_fantasia"), "ALFA D'OESTE");
    EXPECT_NE(stored(5, "nome_fantasia"), "ALFA D'OESTE") << "only the edited company changed";
}

// A value the server refuses (a state longer than its two letters) is not
// saved: the clerk reads the server's own words and keeps what was typed.
TEST_F(CadastrosTest, AServerRefusalKeepsTheRecordInEditWithTheServersMessage) {
    open();
    const std::string before = stored(1, "uf");
    type(field("UF"), QStringLiteral("mato grosso"));
    gravar();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("ORA-12899")) &&
                messages.front().contains(QStringLiteral("\"TRIVA_FIS\".\"EMPRESA\".\"UF\" (actual: 11, maximum: 2)")))
        << messages.front().toStdString();
    EXPECT_EQ(field("UF")->text(), QStringLiteral("mato grosso"));
    bool editing = false;
    for (const QLabel* label : window->findChildren<QLabel*>()) editing = editing || label->text() == QStringLiteral("Editando");
    EXPECT_TRUE(editing) << "the record stays in edit mode";
    EXPECT_EQ(stored(1, "uf"), before);
}

// Leaving a changed record for another company asks first; whatever the
// answer, a CNPJ that fails its check never reaches the database.
TEST_F(CadastrosTest, SwitchingCompanyAsksAndNeverWritesAFailingCnpj) {
    struct Case {
        Answer answer;
        int companyAfter;
        bool stillEditing;
    };
    const Case cases[] = {
        {Answer::Yes, 1, true},     // refused by the check: stays on the record
        {Answer::No, 5, false},     // the changes are dropped
        {Answer::Cancel, 1, true},  // stays, nothing written
    };
    for (const Case& c : cases) {
        messages.clear();
        questions.clear();
        answer = c.answer;
        open();
        window->reportProducts()->addItem(QStringLiteral("101 - CONTRA FILÉ"));
        type(window->cnpjEdit(), QStringLiteral("99999999999999"));
        pickNextCompany();
        EXPECT_EQ(questions, QStringList{QStringLiteral("Deseja gravar as alterações?")});
        EXPECT_EQ(window->currentCompany(), c.companyAfter);
        EXPECT_EQ(window->cnpjEdit()->field()->dataSet().state() == platform::data::DataSetState::Edit, c.stillEditing);
        EXPECT_TRUE(messages.contains(QStringLiteral("O CNPJ Informado é Inválido !")));
        EXPECT_EQ(window->reportProducts()->count(), c.companyAfter == 1 ? 1 : 0) << "another company's products are not kept";
        window.reset();
        EXPECT_EQ(stored(1, "cnpj"), "");
    }
}

// The CNPJ is typed with its mask, kept as its 14 digits (the column's
// size) and shown masked again; a switch with no change asks nothing.
TEST_F(CadastrosTest, TheCnpjIsStoredAsDigitsAndShownWithItsMask) {
    answer = Answer::Yes;
    open();
    type(window->cnpjEdit(), QStringLiteral("11.222.333/0001-81"));
    pickNextCompany();
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(window->currentCompany(), 5);
    EXPECT_EQ(stored(1, "cnpj"), "11222333000181");
    QTest::keyClick(window->companyChoice(), Qt::Key_Up);
    EXPECT_EQ(questions.size(), 1) << "nothing changed on company 5";
    EXPECT_EQ(window->cnpjEdit()->text(), QStringLiteral("11.222.333/0001-81"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// "Cancelar" drops what was typed, an invalid CNPJ too, without checking it
// (clicked, or Alt+C with the focus in the field): no warning, the record
// browses again and the database keeps its value.
TEST_F(CadastrosTest, CancelDropsTheChangesWithoutCheckingThem) {
    struct Case {
        const char* what;
        bool leftTheFieldFirst;
        bool byKeyboard;
    };
    for (const Case& c :
         {Case{"clicked with the focus in the field", false, false}, Case{"clicked after the field's warning", true, false},
          Case{"Alt+C with the focus in the field", false, true}}) {
        SCOPED_TRACE(c.what);
        open();
        type(field("NOME_FANTASIA"), QStringLiteral("OUTRO NOME"));
        type(window->cnpjEdit(), QStringLiteral("99999999999999"));
        if (c.leftTheFieldFirst) {
            field("CIDADE")->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(messages, QStringList{QStringLiteral("O CNPJ Informado é Inválido !")});
        }
        messages.clear();
        const auto& record = window->cnpjEdit()->field()->dataSet();
        if (c.byKeyboard) {
            QTest::keyClick(window->cnpjEdit(), Qt::Key_C, Qt::AltModifier);
            // The button shows itself pressed a moment before it clicks.
            EXPECT_TRUE(QTest::qWaitFor([&] { return record.state() == platform::data::DataSetState::Browse; }));
        } else {
            QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("B_Cancelar")), Qt::LeftButton);
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(record.state(), platform::data::DataSetState::Browse);
        EXPECT_EQ(window->cnpjEdit()->text(), QString());
        EXPECT_EQ(field("NOME_FANTASIA")->text(), QString::fromStdString(stored(1, "nome_fantasia")));
        EXPECT_EQ(stored(1, "cnpj"), "");
        window.reset();
    }
}

// Closing the window with the record in edit asks as switching company does.
TEST_F(CadastrosTest, ClosingWhileEditingAsksFirst) {
    struct Case {
        const char* what;
        Answer answer;
        const char* cnpj;
        bool closes;
        const char* storedCnpj;
    };
    const Case cases[] = {
        {"refused by the check", Answer::Yes, "99999999999999", false, ""},
        {"dropped", Answer::No, "11.222.333/0001-81", true, ""},
        {"cancelled", Answer::Cancel, "11.222.333/0001-81", false, ""},
        {"saved", Answer::Yes, "11.222.333/0001-81", true, "11222333000181"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        questions.clear();
        answer = c.answer;
        open();
        type(window->cnpjEdit(), QString::fromUtf8(c.cnpj));
        const bool closed = window->close();
        EXPECT_EQ(questions, QStringList{QStringLiteral("Deseja gravar as alterações?")});
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(stored(1, "cnpj"), c.storedCnpj);
        window.reset();
    }
    questions.clear();
    open();
    EXPECT_TRUE(window->close()) << "nothing changed: it closes";
    EXPECT_TRUE(questions.isEmpty());
}

// The report products' dialog starts each time without the last word: with
// it, the first search found the last product alone again and accepted it
// before the clerk saw the dialog.
TEST_F(CadastrosTest, ChoosingReportProductsAgainStartsWithoutTheLastWord) {
    {
        server::embedded::DatabaseWriter writer(db.path);
        auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao"});
        produto.row({Variant(int64_t{1}), Variant(int64_t{101}), Variant("CONTRA FILÉ")});
        produto.row({Variant(int64_t{2}), Variant(int64_t{102}), Variant("FILÉ MIGNON")});
        writer.commit();
    }
    open();
    search::TF_PesquisaGlobal7Report* dialog = window->reportDialog();
    // The step once the dialog shows; a dialog it leaves open is cancelled later, so a failure cannot hang.
    auto whileShown = [dialog](std::function<void()> step) {
        QTimer::singleShot(0, dialog, [dialog, step] {
            QTimer::singleShot(0, dialog, [dialog, step] {
                step();
                QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
            });
        });
    };
    whileShown([dialog] {
        dialog->chkInativos->setChecked(true);
        dialog->Word_Search->setText(QStringLiteral("mignon"));
        dialog->Pesquisar1->trigger();  // one row: taken at once
    });
    window->chooseReportProducts();
    ASSERT_EQ(window->reportProducts()->count(), 1);
    EXPECT_EQ(window->reportProducts()->item(0)->text(), QStringLiteral("102 - FILÉ MIGNON"));

    QString wordOnShowing = QStringLiteral("(not shown)");
    whileShown([dialog, &wordOnShowing] {
        wordOnShowing = dialog->Word_Search->text();
        dialog->reject();
    });
    window->chooseReportProducts();
    EXPECT_EQ(wordOnShowing, QString());
    EXPECT_EQ(window->reportProducts()->count(), 1) << "cancelled: the list stays";
}

TEST(DocumentMask, MasksWholeNumbersAndStripsOnlyTheTypesSeparators) {
    using controls::TTipo;
    struct Case {
        TTipo type;
        QString typed, stored, shown;
    };
    const Case cases[] = {
        {TTipo::Cnpj, "11.222.333/0001-81", "11222333000181", "11.222.333/0001-81"},
        {TTipo::Cnpj, "1122233300018", "1122233300018", "1122233300018"},  // one short: as typed
        {TTipo::Cpf, "123.456.789-09", "12345678909", "123.456.789-09"},
        {TTipo::Cpf, "123/456.789-09", "123/45678909", "123/45678909"},  // the slash still fails the check
        {TTipo::Cnpj, "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(controls::DocumentDigits(c.typed, c.type), c.stored) << c.typed.toStdString();
        EXPECT_EQ(controls::MaskedDocument(c.stored, c.type), c.shown) << c.typed.toStdString();
    }
}

TEST_F(CadastrosTest, OpensCentredOnItsOwner) {
    QWidget host;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    host.resize(700, 500);
    host.move(area.center() - QPoint(350, 250));
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    open(1, &host);
    const QPoint offset = window->frameGeometry().center() - host.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    window.reset();  // before its owner goes
}

// The products chosen for the report show with their descriptions.
TEST_F(CadastrosTest, ReportProductsShowCodeAndDescription) {
    {
        server::embedded::DatabaseWriter writer(db.path);
        auto produto = writer.prepare("triva_ven.produto", {"sequencial_produto", "codigo_produto", "descricao"});
        produto.row({Variant(int64_t{1}), Variant(int64_t{101}), Variant("CONTRA FILÉ")});
        produto.row({Variant(int64_t{2}), Variant(int64_t{102}), Variant("ALCATRA")});
        writer.commit();
    }
    open();
    search::TF_PesquisaGlobal7Report* dialog = window->reportDialog();
    QTimer::singleShot(0, dialog, [dialog] {
        QTimer::singleShot(0, dialog, [dialog] {
            dialog->chkInativos->setChecked(true);
            auto* model = dialog->grid()->model();
            for (int row = 0; row < model->rowCount(); ++row)
                model->setData(model->index(row, 0), Qt::Checked, Qt::CheckStateRole);
            dialog->B_OKClick();
            QTimer::singleShot(5000, dialog, [dialog] { dialog->reject(); });
        });
    });
    window->chooseReportProducts();
    QStringList shown;
    for (int i = 0; i < window->reportProducts()->count(); ++i) shown << window->reportProducts()->item(i)->text();
    EXPECT_EQ(shown, (QStringList{"101 - CONTRA FILÉ", "102 - ALCATRA"}));
}

}  // namespace
