// The back-office's Cadastros window against the embedded server.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "apps/backoffice/cadastros.h"
#include "platform/data/query.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/guard.h"
#include "src/session/global_library.h"
#include "tests/support/test_database.h"

namespace {

// "Gravar" writes the company's record to the database, a quote in a name
// and all, and the record goes back to browsing.
TEST(Cadastros, SaveWritesTheCompanyRecordToTheDatabase) {
    testsupport::TempDir dir;
    const testsupport::TestDatabase db = testsupport::makeSmallPlant(dir);
    QStringList messages;
    const auto previousHook = platform::ui::setMessageHook(
        [&](platform::ui::MessageKind, const QString&, const QString& text) { messages << text; });
    {
        backoffice::CadastrosWindow window(
            {QString::fromStdString(db.path), QString::fromStdString(db.user), QString::fromStdString(db.password)}, 1);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* name = window.findChild<platform::ui::DBEdit*>(QStringLiteral("edtNOME_FANTASIA"));
        ASSERT_NE(name, nullptr);
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("ALFA D'OESTE"));
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("B_Gravar")), Qt::LeftButton);
        EXPECT_EQ(window.companyChoice()->currentText(), QStringLiteral("1 - ALFA D'OESTE"));
    }
    platform::ui::setMessageHook(previousHook);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

    session::TGlobal_Library reader;
    db.configure(reader.DBXConnection);
    platform::data::Query q(&reader.DBXConnection);
    q.setSql("select codigo_empresa, nome_fantasia from triva_fis.empresa order by 1");
    std::vector<std::string> rows;
    for (q.open(); !q.eof(); q.next()) rows.push_back(q.field(0).asString() + ":" + q.field(1).asString());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "1:ALFA D'OESTE");
    EXPECT_NE(rows[1], "5:ALFA D'OESTE");  // only the edited company changed
}

}  // namespace
