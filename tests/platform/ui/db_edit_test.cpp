/*
 * Drives a DBEdit with key strokes and focus changes and checks how text travels between it and
 * the current row of an in-memory dataset. Values come from the dataset through the data source to
 * the edit; typing puts the dataset into Edit, and the text reaches the field when the focus
 * leaves. Hooks turn beeps and message boxes into a counter and a list, so a refused key or value
 * can be checked without a dialog. Key tests call enter() first and leave() to write, and both
 * need an active window.
 */
#include "platform/ui/db_edit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "platform/config/regional_settings.h"
#include "platform/data/memory_dataset.h"
#include "platform/ui/beep.h"
#include "platform/ui/data_source.h"
#include "platform/ui/guard.h"

using namespace platform::data;
using platform::config::RegionalSettings;
using platform::ui::DataSource;
using platform::ui::DBEdit;

namespace {

// A shown window with a data-aware edit and a plain edit to move to, over
// a two-row in-memory dataset, with Brazilian separators, counted beeps and
// recorded message boxes.
class DBEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The settings are shared by the whole process, so they are saved here and put back in
        // TearDown; otherwise later tests would run with these separators.
        savedLocale = RegionalSettings::current();
        RegionalSettings::setCurrent({QLatin1Char(','), QLatin1Char('.')});
        platform::ui::setBeepHook([this] { ++beeps; });
        platform::ui::setMessageHook(
            [this](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
        data.createDataSet({{"CODIGO", FieldType::Integer}, {"NOME", FieldType::String, 30}, {"PESO", FieldType::Float}});
        data.appendRecord({Variant(1), Variant("Picanha"), Variant(12.5)});
        data.appendRecord({Variant(2), Variant("Cupim"), Variant::null()});
        data.first();
        source.setDataSet(&data);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // The window owns both edits as their parent, so the plain pointers are valid only until
        // window is reset.
        edit = new DBEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDataSource(&source);
        window->show();
        window->activateWindow();
        // Widgets gain and lose focus only in an active window. A failure here also keeps the test
        // body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The edit, first in the window, took the focus when it showed.
        other->setFocus();
        // Set after the focus has moved away, so that the move is not counted and exits starts at
        // 0 for the test.
        edit->OnExit = [this](QObject*) { ++exits; };
    }
    void TearDown() override {
        // The window goes first, while the source, the dataset and the hooks it may still use are
        // in place.
        window.reset();
        platform::ui::setBeepHook({});
        platform::ui::setMessageHook({});
        RegionalSettings::setCurrent(savedLocale);
    }
    void enter(const char* fieldName) {
        edit->setDataField(QString::fromLatin1(fieldName));
        // The Tab reason makes a line edit select its whole text. Tests that add to the text clear
        // the selection first with end(false).
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    void leave() { other->setFocus(Qt::TabFocusReason); }

    RegionalSettings savedLocale;
    int beeps = 0;
    int exits = 0;
    QStringList messages;
    // Members are destroyed in reverse order, so the source goes before the dataset it points to.
    MemoryDataSet data;
    DataSource source;
    std::unique_ptr<QWidget> window;
    DBEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(DBEditTest, ShowsTheFieldOfTheCurrentRow) {
    edit->setDataField(QStringLiteral("PESO"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));  // the regional separator
    data.next();
    EXPECT_EQ(edit->text(), QString());  // Null
    edit->setDataField(QStringLiteral("NOME"));
    EXPECT_EQ(edit->text(), QStringLiteral("Cupim"));
    data.close();
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DBEditTest, TypingEditsAndLeavingWritesTheField) {
    enter("NOME");
    EXPECT_EQ(source.state(), DataSetState::Browse);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Picanha"));  // Tab selects the text
    // Without this the first key would replace the selected text, and the field would end as "zz"
    // instead of "Picanhazz".
    edit->end(false);
    QTest::keyClicks(edit, "zz");
    EXPECT_EQ(source.state(), DataSetState::Edit);
    EXPECT_TRUE(data.fieldByName("NOME").asString() == "Picanha");  // not yet written
    leave();
    EXPECT_EQ(data.fieldByName("NOME").asString(), "Picanhazz");
    EXPECT_EQ(exits, 1);
    // Posting and then moving away and back makes the edit read the row again, so the last check
    // does not just see the typed text still standing there.
    data.post();
    data.next();
    data.first();
    EXPECT_EQ(edit->text(), QStringLiteral("Picanhazz"));
}

TEST_F(DBEditTest, PasteEditsTheRecordToo) {
    enter("NOME");
    QGuiApplication::clipboard()->setText(QStringLiteral("Fraldinha"));
    edit->selectAll();
    // Pasting changes the text without typing a character, so it has to put the dataset into Edit
    // by itself.
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(source.state(), DataSetState::Edit);
    leave();
    EXPECT_EQ(data.fieldByName("NOME").asString(), "Fraldinha");
}

TEST_F(DBEditTest, EscapeShowsTheFieldAgain) {
    enter("NOME");
    edit->end(false);
    QTest::keyClicks(edit, "xyz");
    // Leaving after Escape must not write "xyz", since the edit again holds the field's own text.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("Picanha"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("Picanha"));
    leave();
    EXPECT_EQ(data.fieldByName("NOME").asString(), "Picanha");
}

TEST_F(DBEditTest, WithoutAutoEditTheTextCannotChange) {
    // The edit may now not start editing by itself: the key is refused with one beep and the
    // dataset stays in Browse.
    source.setAutoEdit(false);
    enter("NOME");
    edit->end(false);
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("Picanha"));
    EXPECT_EQ(source.state(), DataSetState::Browse);
    EXPECT_EQ(beeps, 1);
    // Once the program edits, typing goes through.
    data.edit();
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("Picanhax"));
}

TEST_F(DBEditTest, NumberFieldsTakeOnlyTheirCharacters) {
    enter("CODIGO");
    edit->selectAll();
    // Of the four keys, "a" and the comma are refused with a beep each, which leaves 42. The comma
    // is refused for the integer field only; PESO takes it below as the decimal separator.
    QTest::keyClicks(edit, "4a2,");
    EXPECT_EQ(edit->text(), QStringLiteral("42"));
    EXPECT_EQ(beeps, 2);
    leave();
    EXPECT_EQ(data.fieldByName("CODIGO").value(), Variant(42));

    enter("PESO");
    edit->selectAll();
    QTest::keyClicks(edit, "7,25");
    leave();
    EXPECT_EQ(data.fieldByName("PESO").asFloat(), 7.25);
}

// A value the field cannot hold keeps the user in the field, and says why in
// Portuguese whatever the process's locale.
TEST_F(DBEditTest, AValueTheFieldCannotHoldKeepsTheUserInTheField) {
    struct Case {
        const char* field;
        const char* typed;
        const char* message;
        const char* corrected;
    };
    // Each text uses only characters its field accepts, so typing succeeds and the value fails on
    // leaving. "1-2" and "1,2,3" are not numbers, while 99999999999 is one but too large for the
    // field.
    const Case cases[] = {
        {"CODIGO", "1-2", "'1-2' não é um número inteiro válido", "3"},
        {"CODIGO", "99999999999", "'99999999999' não cabe no campo CODIGO", "4"},
        {"PESO", "1,2,3", "'1,2,3' não é um número válido", "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        exits = 0;
        // Read anew for each case, because the corrected value of one case stays for the next: the
        // second CODIGO case starts from 3.
        const std::string before = data.fieldByName(c.field).asString();
        enter(c.field);
        edit->selectAll();
        QTest::keyClicks(edit, c.typed);
        leave();
        // Exactly one box: giving the focus back to the edit must not check the value a second
        // time.
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], QString::fromUtf8(c.message));
        EXPECT_TRUE(edit->hasFocus());
        EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.typed));
        EXPECT_EQ(exits, 0);
        EXPECT_EQ(data.fieldByName(c.field).asString(), before);
        // Corrected, it goes through.
        QTest::keyClicks(edit, c.corrected);
        leave();
        EXPECT_EQ(data.fieldByName(c.field).asString(), c.corrected);
        EXPECT_EQ(exits, 1);
    }
}

TEST_F(DBEditTest, TheDataSetMayGoFirst) {
    auto temporary = std::make_unique<MemoryDataSet>();
    temporary->createDataSet({{"NOME", FieldType::String, 10}});
    temporary->appendRecord({Variant("a")});
    source.setDataSet(temporary.get());
    edit->setDataField(QStringLiteral("NOME"));
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
    // Destroyed while the source still points to it. The source has to drop the pointer and turn
    // Inactive, and the edit has to go blank.
    temporary.reset();
    EXPECT_EQ(source.dataSet(), nullptr);
    EXPECT_EQ(source.state(), DataSetState::Inactive);
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(DBEditTest, DataSourceStateFollowsTheDataSet) {
    // The first entry is the state before any change. It is checked on its own and skipped in the
    // final comparison.
    const DataSetState expected[] = {DataSetState::Browse, DataSetState::Edit,   DataSetState::Browse,
                                     DataSetState::Insert, DataSetState::Browse, DataSetState::Inactive};
    std::vector<DataSetState> seen;
    QObject::connect(&source, &DataSource::stateChanged, [&] { seen.push_back(source.state()); });
    EXPECT_EQ(source.state(), expected[0]);
    EXPECT_TRUE(source.edit());
    data.post();
    data.append();
    EXPECT_TRUE(source.edit());  // already inserting
    data.cancel();
    data.close();
    // Five changes are expected, from edit, post, append, cancel and close. The edit() call during
    // Insert returns true but must add no entry.
    EXPECT_EQ(seen, std::vector<DataSetState>(std::begin(expected) + 1, std::end(expected)));
}

}  // namespace
