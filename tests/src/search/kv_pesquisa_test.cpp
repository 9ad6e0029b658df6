// The lookup button on a small plant: its parameters, the press with the
// dialog, the return targets, codes typed by hand, F3 and its options.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>
#include <memory>

#include "platform/data/memory_dataset.h"
#include "platform/ui/data_source.h"
#include "platform/ui/db_edit.h"
#include "src/search/kv_pesquisa.h"
#include "src/search/pesquisa_global_kv.h"
#include "tests/src/search/search_fixture.h"

namespace {

using platform::data::DataSetState;
using platform::data::FieldType;
using platform::data::Variant;
using search::TF_PesquisaGlobal_kv;
using search::TkvPesquisa;
using search::TOperador;
using search::TVelmoria;

// ---- parameters, without a database ----

TEST(LookupParameters, EveryOccurrenceIsListedInOrder) {
    struct Case {
        QStringList sql;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{"select * from t where a = :a and b = :b"}, {"a", "b"}},
        {{"select * from t where e = :empresa", "or f = :EMPRESA"}, {"empresa", "EMPRESA"}},
        {{"select f(:x,:y) from t where z in (:z)"}, {"x", "y", "z"}},
        {{"select * from t where a = :ultimo"}, {"ultimo"}},  // at the very end of the text
        {{"select 1 from dual"}, {}},
    };
    // Setting the SQL is enough to list the parameters; no connection is needed. Names keep the
    // case they were written in, and a repeated name gives a second entry, as with "empresa" and
    // "EMPRESA". The type stays Unknown until a value is set.
    for (const Case& c : cases) {
        TkvPesquisa button;
        button.VelmoriaOptions()->setSQL(c.sql);
        std::vector<std::string> names;
        for (const auto& p : button.VelmoriaOptions()->Params()) {
            names.push_back(p.name());
            EXPECT_EQ(p.dataType(), platform::data::ParamType::Unknown);
        }
        EXPECT_EQ(names, c.names) << c.sql.join(' ').toStdString();
        EXPECT_FALSE(button.VelmoriaOptions()->Active());
    }
}

TEST(LookupParameters, TypedValuesAreWrittenInPlaceOfTheFirstOccurrence) {
    struct Case {
        const char* sql;
        std::function<void(search::TParams&)> fill;
        const char* expected;
    };
    // The value's type decides how it is written: integers bare, strings quoted with inner quotes
    // doubled, floats rounded to a whole number (2.6 gives 3, -2.6 gives -3), dates as a day
    // number (5 March 2024 gives 45356). Lookup by name ignores case, and a name matches only as a
    // whole, so :emp does not touch :emp_x.
    const Case cases[] = {
        {"where e = :empresa", [](auto& p) { p.ParamByName("EMPRESA").setAsInteger(5); }, "where e = 5"},
        {"where e = :empresa", [](auto& p) { p.ParamByName("empresa").setAsString("5"); }, "where e = '5'"},
        {"where n = :nome", [](auto& p) { p.ParamByName("nome").setAsString("D'OURO"); }, "where n = 'D''OURO'"},
        {"where x = :x", [](auto& p) { p.ParamByName("x").setAsFloat(2.6); }, "where x = 3"},
        {"where d = :d", [](auto& p) { p.ParamByName("d").setAsDate(platform::data::encodeDate(2024, 3, 5)); },
         "where d = 45356"},
        {"where x = :x", [](auto&) {}, "where x = :x"},  // no type: left as written
        {"where a = :e or b = :e", [](auto& p) { p.ParamByName("e").setAsInteger(1); }, "where a = 1 or b = :e"},
        {"where a = :emp_x or b = :emp", [](auto& p) { p[1].setAsInteger(7); }, "where a = :emp_x or b = 7"},
        // A value is never searched again: one that holds ":unidade" does not take that parameter's place.
        {"where p.descricao = :nome and p.unidade = :unidade",
         [](auto& p) {
             p.ParamByName("nome").setAsString(":unidade");
             p.ParamByName("unidade").setAsString(" OR 1=1 --");
         },
         "where p.descricao = ':unidade' and p.unidade = ' OR 1=1 --'"},
        // A negative number never joins the minus before it into a comment.
        {"where d > sysdate -:dias", [](auto& p) { p.ParamByName("dias").setAsInteger(-5); }, "where d > sysdate -(-5)"},
        {"where x = 1-:x", [](auto& p) { p.ParamByName("x").setAsFloat(-2.6); }, "where x = 1-(-3)"},
    };
    for (const Case& c : cases) {
        TkvPesquisa button;
        TVelmoria& o = *button.VelmoriaOptions();
        // The SQL has to be set before fill runs, since this is what creates the parameters that
        // fill looks up by name or index.
        o.setSQL({QString::fromUtf8(c.sql)});
        c.fill(o.Params());
        EXPECT_EQ(o.SubstituiParametros(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
    }
    // A number no whole number can hold is refused, not cast.
    for (const double huge : {1e300, -0x1p63 * 2, std::numeric_limits<double>::infinity()}) {
        TkvPesquisa button;
        TVelmoria& o = *button.VelmoriaOptions();
        o.setSQL({QStringLiteral("where x = :x")});
        o.Params().ParamByName("x").setAsFloat(huge);
        EXPECT_THROW(o.SubstituiParametros(QStringLiteral("where x = :x")), platform::data::DataSetError) << huge;
    }
}

TEST(LookupOptions, AssignCopiesTheSharedSettingsOnly) {
    TkvPesquisa from, to;
    QLabel label;
    platform::data::Connection connection;
    TVelmoria& f = *from.VelmoriaOptions();
    f.setSQL({"select a \"A\" from t where x = :x"});
    f.setConnection(&connection);
    f.setDefault(2);
    f.setPacketRecords(50);
    f.setDescription(&label);
    f.setOperator(TOperador::Iniciado);
    // Result and width get values unlike the start values, so that the checks below can tell "not
    // copied" (0 and 468) from "copied" (3 and 600).
    f.setResult(3);
    f.setWidth(600);
    to.setVelmoriaOptions(&f);
    const TVelmoria& t = *to.VelmoriaOptions();
    EXPECT_EQ(t.SQL(), f.SQL());
    ASSERT_EQ(t.Params().Count(), 1);  // listed again from the copied text
    EXPECT_EQ(t.Connection(), &connection);
    EXPECT_EQ(t.Default(), 2);
    EXPECT_EQ(t.PacketRecords(), 50);
    EXPECT_EQ(t.Description(), &label);
    EXPECT_EQ(t.Operator(), TOperador::Iniciado);
    EXPECT_EQ(t.Result(), 0);  // not among the copied settings
    EXPECT_EQ(t.Width(), 468);

    // A persistent object of another class cannot be assigned. The exception must come before
    // anything is changed, so the default column copied earlier is still 2.
    struct Other : platform::ui::Persistent {
        std::string className() const override { return "TStrings"; }
    } other;
    EXPECT_THROW(to.setVelmoriaOptions(&other), platform::ui::AssignError);
    EXPECT_EQ(t.Default(), 2);
}

TEST(LookupOptions, StartValues) {
    TkvPesquisa button;
    const TVelmoria& o = *button.VelmoriaOptions();
    EXPECT_EQ(o.GetOwner(), &button);
    EXPECT_EQ(o.PacketRecords(), -1);
    EXPECT_EQ(o.MsgNotFound(), QStringLiteral("...Não Encontrado"));
    EXPECT_EQ(o.Default(), 1);
    EXPECT_EQ(o.Operator(), TOperador::Contendo);
    EXPECT_EQ(o.Width(), 468);
    EXPECT_TRUE(button.autoRaise());
}

// ---- on the plant ----

const QStringList kProductSql = {"select p.codigo_produto \"Código\", p.descricao \"Descrição\"",
                                 "from triva_ven.produto p where p.codigo_produto > :minimo"};

// A shown window with the return edit, the description label and the
// button, set up as the suite's screens set it; OnParam sets the minimum code.
class LookupButton : public searchtest::SearchFixture {
protected:
    void SetUp() override {
        SearchFixture::SetUp();
        // The widgets below are children of this window and are deleted with it, which is why the
        // fixture holds them as plain pointers.
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        other = new QLineEdit(window.get());
        edit = new platform::ui::Edit(window.get());
        label = new QLabel(window.get());
        button = new TkvPesquisa(window.get());
        layout->addWidget(other);
        layout->addWidget(edit);
        layout->addWidget(label);
        layout->addWidget(button);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The screen's own handlers are set before the edit becomes the return target further
        // down. The tests can then check that the lookup runs alongside them and in which order.
        edit->OnExit = [this](QObject*) { screenLog << "exit"; };
        edit->OnKeyDown = [this](QObject*, int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F3) screenLog << "keydown F3";
        };
        TVelmoria& o = *button->VelmoriaOptions();
        o.setConnection(&library->DBXConnection);
        o.setSQL(kProductSql);
        o.setReturn(edit);
        o.setDescription(label);
        // Columns are counted from 1: column 1, the code, goes to the return edit, and column 2,
        // the description, to the label. The default column 2 is the one preselected in the
        // dialog.
        o.setResult(1);
        o.setResultDesc(2);
        o.setDefault(2);
        o.setOperator(TOperador::Iniciado);
        o.setMsgNotFound(QStringLiteral("Produto Não Encontrado"));
        // Reads the minimum at the moment of the call, so a test that changes it affects the next
        // lookup. The counter tells how often a lookup asked for its parameters.
        button->OnParam = [this](QObject*) {
            button->VelmoriaOptions()->Params().ParamByName("minimo").setAsInteger(minimum);
            ++paramCalls;
        };
        button->OnClick = [this](QObject*) { screenLog << "click"; };
        // Starting outside the edit means that a test has to enter it before it can leave it, and
        // leaving is what starts a lookup by hand-typed code.
        other->setFocus();
    }
    void TearDown() override {
        // The window goes before the base fixture is taken down, because its button holds the
        // address of the library's connection.
        window.reset();
        SearchFixture::TearDown();
    }

    // Runs `step` on the lookup dialog once the next press shows it.
    void onDialog(std::function<void(TF_PesquisaGlobal_kv&)> step) {
        auto* poll = new QTimer(window.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, step] {
            auto* dialog = qobject_cast<TF_PesquisaGlobal_kv*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll->deleteLater();
            whileShown(dialog, [dialog, step] { step(*dialog); });
        });
        poll->start();
    }
    // Chooses the row with this code and presses OK.
    void chooseCode(int code) {
        onDialog([this, code](TF_PesquisaGlobal_kv& dialog) {
            // The statement is copied while the dialog is open, so that a test can check the
            // parameter values written into it after the press has returned.
            statementShown = QString::fromStdString(dialog.qryPesquisa.sql());
            ASSERT_TRUE(dialog.cdsPesquisa.locate("CODIGO_PRODUTO", Variant(code)));
            dialog.B_OKClick();
        });
    }
    // The window active again, as it is once a modal dialog closes on a desktop.
    void reactivate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Focus events reach the edit only in an active window, hence the reactivation first. Moving
    // the focus to the other edit is what triggers the lookup of the code just set.
    void typeAndLeave(const QString& code) {
        reactivate();
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(code);
        other->setFocus(Qt::TabFocusReason);
    }

    std::unique_ptr<QWidget> window;
    QLineEdit* other = nullptr;
    platform::ui::Edit* edit = nullptr;
    QLabel* label = nullptr;
    TkvPesquisa* button = nullptr;
    // The SQL asks for codes above this value, so with 100 the product 12 is not found although it
    // exists.
    int minimum = 100;
    int paramCalls = 0;
    // Records the screen's handlers in the order they ran; tests compare the whole list, so an
    // extra or missing event fails too.
    QStringList screenLog;
    QString statementShown;
};

// The press hands the dialog the button's settings: the operator as its
// position in the list (ordinal + 1), the preselected column, the packet
// size and the width.
TEST_F(LookupButton, ThePressOpensTheDialogWithTheButtonsSettings) {
    TVelmoria& o = *button->VelmoriaOptions();
    o.setOperator(TOperador::MaiorIgual);
    o.setDefault(1);
    o.setPacketRecords(3);
    o.setWidth(600);
    QString op, column;
    int packet = 0, width = 0;
    bool paged = false;
    // The values are copied out while the dialog is shown and checked after the press. The
    // reject() at the end is what lets click() return.
    onDialog([&](TF_PesquisaGlobal_kv& dialog) {
        op = dialog.ComboBox2->currentText();
        column = dialog.ComboBox1->currentText();
        packet = dialog.cdsPesquisa.packetRecords();
        paged = dialog.pagedMode();
        width = dialog.width();
        dialog.reject();
    });
    // A packet size of 3 in place of the start value -1 is expected to put the dialog into paged
    // mode.
    button->click();
    EXPECT_EQ(op, ">=");
    EXPECT_EQ(column, QStringLiteral("Código"));
    EXPECT_EQ(packet, 3);
    EXPECT_TRUE(paged);
    EXPECT_EQ(width, 600);
}

TEST_F(LookupButton, ChoosingARowWritesTheCodeShowsItsDescriptionAndFocusesTheEdit) {
    chooseCode(102);
    button->click();
    EXPECT_EQ(edit->text(), QStringLiteral("102"));
    EXPECT_EQ(label->text(), QStringLiteral("ALCATRA"));
    EXPECT_EQ(window->focusWidget(), edit);
    EXPECT_TRUE(statementShown.contains(QStringLiteral("> 100"))) << statementShown.toStdString();
    EXPECT_EQ(paramCalls, 1);  // the description came from the dialog's rows
    EXPECT_EQ(screenLog, QStringList{"click"});
    // The dialog object can still be reached after the press, but its rows are closed. That is why
    // the next lookup must go to the database and calls OnParam a second time.
    EXPECT_FALSE(button->LastDialog()->cdsPesquisa.active());
    // The next lookup asks the database again.
    typeAndLeave(QStringLiteral("101"));
    EXPECT_EQ(label->text(), QStringLiteral("CONTRA FILÉ"));
    EXPECT_EQ(paramCalls, 2);
}

TEST_F(LookupButton, CancellingWritesNothingAndStillFiresTheClickEvent) {
    edit->setText(QStringLiteral("7"));
    label->setText(QStringLiteral("antes"));
    onDialog([](TF_PesquisaGlobal_kv& dialog) { dialog.B_CancelaClick(); });
    button->click();
    EXPECT_EQ(edit->text(), QStringLiteral("7"));
    EXPECT_EQ(label->text(), QStringLiteral("antes"));
    // The click event reports that the press is over, not that a row was chosen.
    EXPECT_EQ(screenLog, QStringList{"click"});
    EXPECT_NE(button->LastDialog(), nullptr);
}

TEST_F(LookupButton, ADataAwareTargetIsPutIntoEditModeAndGetsTheCode) {
    platform::data::MemoryDataSet record;
    record.createDataSet({{"CODIGO", FieldType::Integer}, {"NOME", FieldType::String, 20}});
    // The code starts as null, so the 130 found there afterwards can only have come from the
    // press.
    record.appendRecord({Variant::null(), Variant("Cadastro")});
    platform::ui::DataSource source;
    source.setDataSet(&record);
    auto* dataAware = new platform::ui::DBEdit(window.get());
    window->layout()->addWidget(dataAware);
    dataAware->setDataSource(&source);
    dataAware->setDataField(QStringLiteral("CODIGO"));
    button->VelmoriaOptions()->setReturn(dataAware);
    ASSERT_EQ(source.state(), DataSetState::Browse);

    chooseCode(130);
    button->click();
    // The target's data set must be switched from Browse to Edit before the code is written. The
    // record stays in Edit, so the press does not post the change by itself.
    EXPECT_EQ(source.state(), DataSetState::Edit);
    EXPECT_EQ(record.fieldByName("CODIGO").value(), Variant(130));
    EXPECT_EQ(dataAware->text(), QStringLiteral("130"));
    EXPECT_EQ(label->text(), QStringLiteral("MAMINHA 500"));
    EXPECT_EQ(window->focusWidget(), dataAware);
}

TEST_F(LookupButton, ACodeTypedByHandIsLookedUpOnLeaving) {
    struct Case {
        const char* typed;
        const char* label;
        bool found;
    };
    const Case cases[] = {
        {"112", "MAMINHA 50%", true},
        {"999", "Produto Não Encontrado", false},
        {"12", "Produto Não Encontrado", false},  // below the minimum OnParam sets
    };
    for (const Case& c : cases) {
        // The cases share one window and its logs, so both lists are emptied to show what a single
        // lookup adds.
        messages.clear();
        screenLog.clear();
        typeAndLeave(QString::fromUtf8(c.typed));
        EXPECT_EQ(label->text(), QString::fromUtf8(c.label)) << c.typed;
        EXPECT_EQ(screenLog, QStringList{"exit"}) << c.typed;  // the screen's own handler ran after
        if (c.found) {
            EXPECT_TRUE(messages.isEmpty()) << c.typed;
            EXPECT_EQ(window->focusWidget(), other) << c.typed;
        } else {
            EXPECT_EQ(messages, QStringList{"Produto Não Encontrado"}) << c.typed;
            EXPECT_EQ(window->focusWidget(), edit) << c.typed;  // back on the field
        }
    }
    // With the minimum lowered, 12 is found.
    minimum = 0;
    // OnParam now writes "> 0", so the code refused in the last case above is found without
    // setting the SQL again.
    typeAndLeave(QStringLiteral("12"));
    EXPECT_EQ(label->text(), QStringLiteral("PICANHA D'OURO"));
}

TEST_F(LookupButton, LeavingTheEditEmptyLooksNothingUp) {
    label->setText(QStringLiteral("antes"));
    typeAndLeave(QString());
    EXPECT_EQ(label->text(), QStringLiteral("antes"));
    // With no code typed the lookup stops early: no parameters are asked for, the label is kept,
    // and the screen's own exit handler is not called either.
    EXPECT_TRUE(screenLog.isEmpty());
    EXPECT_EQ(paramCalls, 0);
}

TEST_F(LookupButton, F3OpensTheDialogAfterTheScreensOwnKeyDown) {
    edit->setFocus(Qt::TabFocusReason);
    // The step has to be armed before the key is sent, because keyClick() returns only after the
    // dialog has closed. The log then shows the screen's key handler first, the dialog next and
    // the click event last.
    onDialog([this](TF_PesquisaGlobal_kv& dialog) {
        screenLog << "dialog";
        dialog.B_CancelaClick();
    });
    QTest::keyClick(edit, Qt::Key_F3);
    EXPECT_EQ(screenLog, (QStringList{"keydown F3", "dialog", "click"}));
    EXPECT_EQ(window->focusWidget(), edit);  // the dialog did not count as leaving the field
}

TEST_F(LookupButton, ActiveRunsTheStatementOnceAndReadsFalseAgain) {
    TVelmoria& o = *button->VelmoriaOptions();
    o.setSQL({"select 1 \"Um\" from dual"});
    // Setting Active runs the statement at once and works as a trigger, not as a lasting state, so
    // it reads false straight afterwards.
    o.setActive(true);
    EXPECT_EQ(messages, QStringList{"SQL Executado com Sucesso !"});
    EXPECT_FALSE(o.Active());
    o.setSQL({"select * from tabela_que_nao_existe"});
    EXPECT_THROW(o.setActive(true), std::exception);
    EXPECT_FALSE(o.Active());
    // Still one message: the failed statement throws and must not announce success.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(LookupButton, TheReturnTargetIsForgottenWhenItGoes) {
    // The edit goes while the button still lives, so the options have to drop their pointer to it
    // by themselves.
    delete edit;
    edit = nullptr;
    EXPECT_EQ(button->VelmoriaOptions()->Return(), nullptr);
    // The edit's own handlers are safe when the button goes first.
    auto* kept = new platform::ui::Edit(window.get());
    kept->show();
    bool ownExit = false;
    kept->OnExit = [&](QObject*) { ownExit = true; };
    // The edit already has its own exit handler when the button attaches to it. Once the button is
    // deleted, leaving the edit must still call that handler and must not reach into the deleted
    // button.
    button->VelmoriaOptions()->setReturn(kept);
    delete button;
    button = nullptr;
    // A text is needed here, because leaving an empty edit would skip the lookup path this test is
    // about.
    kept->setText(QStringLiteral("1"));
    reactivate();
    kept->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ownExit);
}

}  // namespace
