#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>

#include "platform/data/memory_dataset.h"
#include "platform/data/variant.h"
#include "platform/ui/beep.h"
#include "platform/ui/date_edit.h"
#include "platform/ui/fonts.h"
#include "platform/ui/lookup_combobox.h"
#include "platform/ui/open_lists.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/translations.h"

namespace ui = platform::ui;
using platform::data::Variant;

namespace {

class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::setBeepHook([this] { ++beeps; });
        auto* layout = new QVBoxLayout(&window);
        date = new ui::DateEdit(&window);
        picker = new ui::LookupComboBox(&window);
        other = new QLineEdit(&window);
        layout->addWidget(date);
        layout->addWidget(picker);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { ui::setBeepHook({}); }

    void typeDate(const char* digits) {
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        date->setCursorPosition(0);
        QTest::keyClicks(date, QString::fromLatin1(digits));
    }

    int beeps = 0;
    QWidget window;
    ui::DateEdit* date = nullptr;
    ui::LookupComboBox* picker = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(WidgetsTest, DateEditTypingAndNoDate) {
    EXPECT_EQ(date->date(), -700000);  // starts empty

    typeDate("15032024");
    EXPECT_EQ(date->text().toStdString(), "15/03/2024");
    EXPECT_EQ(date->date(), platform::data::encodeDate(2024, 3, 15));
    other->setFocus();

    // Emptying the field gives the no-date value.
    typeDate("");
    other->setFocus();
    EXPECT_EQ(date->date(), -700000);
    EXPECT_EQ(beeps, 0);

    // The time of day is not kept.
    date->setDate(platform::data::encodeDateTime(2026, 12, 15, 18, 30, 0));
    EXPECT_EQ(date->date(), platform::data::encodeDate(2026, 12, 15));
    EXPECT_EQ(date->text().toStdString(), "15/12/2026");

    // An impossible or unfinished date goes back to the last good one on leaving.
    for (const char* bad : {"31022024", "1503"}) {
        beeps = 0;
        typeDate(bad);
        EXPECT_EQ(date->date(), platform::data::encodeDate(2026, 12, 15)) << bad;
        other->setFocus();
        EXPECT_EQ(beeps, 1) << bad;
        EXPECT_EQ(date->text().toStdString(), "15/12/2026") << bad;
    }

    date->setDate(ui::DateEdit::kNoDate);
    EXPECT_TRUE(date->isEmptyDate());
    EXPECT_EQ(date->text().remove(QLatin1Char('/')).trimmed().toStdString(), "");
}

TEST_F(WidgetsTest, DateEditCalendarPicksADate) {
    date->setDate(platform::data::encodeDate(2024, 3, 15));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_F4);
    QCalendarWidget* calendar = date->calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2024, 3, 15));
    // Moving a week on and confirming, as the user would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(date->date(), platform::data::encodeDate(2024, 3, 22));
    EXPECT_EQ(date->text().toStdString(), "22/03/2024");
}

TEST_F(WidgetsTest, DateEditCalendarPicksADayWithOneClick) {
    date->setDate(platform::data::encodeDate(2024, 3, 15));
    date->showCalendar();
    QCalendarWidget* calendar = date->calendar();
    ASSERT_TRUE(calendar->isVisible());
    auto* days = calendar->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    // The cell of the 20th: a middle week, so not a day of a neighbouring month.
    QModelIndex twentieth;
    for (int row = 2; row < days->model()->rowCount() && !twentieth.isValid(); ++row)
        for (int column = 0; column < days->model()->columnCount(); ++column) {
            const QModelIndex cell = days->model()->index(row, column);
            if (cell.data().toInt() == 20) twentieth = cell;
        }
    ASSERT_TRUE(twentieth.isValid());
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(twentieth).center());
    EXPECT_FALSE(calendar->isVisible());
    EXPECT_EQ(date->text().toStdString(), "20/03/2024");
}

// The platform's dialogs and the viewer's status speak the language asked
// for, Brazilian Portuguese unless another is asked for, whatever the
// process's locale; removed, they speak Qt's English again.
TEST(Translations, PortugueseUnlessAskedOtherwiseAndRemovedAgain) {
    struct Case {
        const char* what;
        std::optional<QLocale> asked;
        bool portuguese;
    };
    const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    const auto status = [] { return QCoreApplication::translate("platform::reporting::PageViewer", "Page %1 of %2"); };
    const QLocale processLocale;
    QLocale::setDefault(QLocale::c());  // as under LANG=C
    for (const Case& c :
         {Case{"Brazilian Portuguese", QLocale(QLocale::Portuguese, QLocale::Brazil), true},
          Case{"English", QLocale(QLocale::English, QLocale::UnitedStates), false}, Case{"none asked", std::nullopt, true}}) {
        SCOPED_TRACE(c.what);
        {
            const auto translations =
                c.asked ? std::make_unique<ui::Translations>(*c.asked) : std::make_unique<ui::Translations>();
            if (c.portuguese) {
                EXPECT_TRUE(translations->hasQtCatalogue());
            }
            EXPECT_EQ(cancel(), c.portuguese ? QStringLiteral("Cancelar") : QStringLiteral("Cancel"));
            EXPECT_EQ(status(), c.portuguese ? QStringLiteral("Página %1 de %2") : QStringLiteral("Page %1 of %2"));
        }
        EXPECT_EQ(cancel(), QStringLiteral("Cancel"));
        EXPECT_EQ(status(), QStringLiteral("Page %1 of %2"));
    }
    QLocale::setDefault(processLocale);
}

TEST_F(WidgetsTest, LookupValueIsNullUntilChosenAndZeroIsAKey) {
    picker->setKeyFieldName(QStringLiteral("CODIGO_EMPRESA"));
    picker->setListFieldName(QStringLiteral("RAZAO_SOCIAL"));
    picker->setRows({{Variant(1.0), QStringLiteral("Frigorífico Um")},
                     {Variant(int32_t(0)), QStringLiteral("Matriz")},
                     {Variant(int64_t(7)), QStringLiteral("Filial Sete")}});

    // Never chosen: Null, which does not convert to a number (and is not 0).
    EXPECT_TRUE(picker->value().isNull());
    EXPECT_EQ(picker->currentIndex(), -1);
    try {
        (void)picker->value().toDouble();
        ADD_FAILURE() << "Null converted to a number";
    } catch (const platform::data::ConversionError& e) {
        EXPECT_STREQ(e.what(), "Could not convert variant of type (Null) into type (Double)");
    }

    const struct {
        Variant value;
        const char* shown;
    } cases[] = {
        {Variant(int32_t(0)), "Matriz"},          // 0 is a key like any other
        {Variant(int32_t(1)), "Frigorífico Um"},  // numbers match whatever their width
        {Variant(7.0), "Filial Sete"},
        {Variant(int32_t(99)), ""},  // not among the rows: kept, no text
        {Variant("1"), ""},          // text never matches a number
        {Variant::null(), ""},
    };
    for (const auto& c : cases) {
        picker->setValue(c.value);
        EXPECT_TRUE(picker->value() == c.value) << c.shown;
        EXPECT_EQ(picker->currentText().toStdString(), c.shown);
    }

    // A value set before its row arrives shows once the rows contain it.
    picker->setValue(Variant(int32_t(99)));
    picker->setRows({{Variant(int32_t(99)), QStringLiteral("Nova")}});
    EXPECT_EQ(picker->currentText().toStdString(), "Nova");

    // Choosing a row with the keyboard sets its key.
    picker->setRows({{Variant(int32_t(10)), QStringLiteral("Alfa")}, {Variant(int32_t(20)), QStringLiteral("Beta")}});
    picker->setValue(Variant::null());
    int changes = 0;
    QObject::connect(picker, &ui::LookupComboBox::valueChanged, [&] { ++changes; });
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_B);
    EXPECT_EQ(picker->value().toDouble(), 20);
    EXPECT_EQ(changes, 1);
}

TEST_F(WidgetsTest, LookupFollowsItsDataSet) {
    using platform::data::FieldType;
    platform::data::MemoryDataSet destinos;
    destinos.createDataSet({{"ID_DESTINO_ABATE", FieldType::Integer}, {"DESCRICAO", FieldType::String, 40}});
    destinos.open();
    destinos.appendRecord({Variant(int32_t(3)), Variant("Chile")});

    picker->setKeyFieldName(QStringLiteral("id_destino_abate"));  // field names ignore case
    picker->setListFieldName(QStringLiteral("DESCRICAO"));
    picker->setValue(Variant(int32_t(5)));
    picker->setListSource(&destinos);
    EXPECT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->currentIndex(), -1);

    destinos.appendRecord({Variant(int32_t(5)), Variant("Hong Kong")});
    EXPECT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentText().toStdString(), "Hong Kong");

    destinos.close();
    EXPECT_EQ(picker->count(), 0);
    EXPECT_EQ(picker->value().toInt32(), 5);

    // A picker destroyed first is never called again by the dataset.
    destinos.open();
    auto* early = new ui::LookupComboBox;
    early->setKeyFieldName(QStringLiteral("ID_DESTINO_ABATE"));
    early->setListFieldName(QStringLiteral("DESCRICAO"));
    early->setListSource(&destinos);
    delete early;
    destinos.appendRecord({Variant(int32_t(8)), Variant("Rússia")});
    EXPECT_EQ(picker->count(), 1);
}

// A speed button never takes the focus from the fields, yet its accelerator works.
TEST_F(WidgetsTest, SpeedButtonAcceleratorClicksWithoutTakingFocus) {
    auto* button = new ui::SpeedButton(QStringLiteral("&Visualiza"), QStringLiteral("Exibir o relatório em vídeo"), &window);
    button->show();
    QSignalSpy clicks(button, &QToolButton::clicked);
    other->setFocus();
    QTest::keyClick(other, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(2000));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 2);
    // The window's focus, whether or not another program's window is active.
    EXPECT_EQ(window.focusWidget(), other);
    EXPECT_EQ(button->toolTip().toStdString(), "Exibir o relatório em vídeo");
}

// A dialog whose Enter accepts it and whose Escape cancels it, as the
// search dialogs' menus do: a key pressed in its open list only picks from
// the list or closes it; with the list closed the keys act on the dialog.
TEST(OpenLists, KeysPressedInAnOpenListStayInTheList) {
    struct Case {
        const char* what;
        Qt::Key key;
        bool listOpen;
        bool dialogOpenAfter;
        int indexAfter;
    };
    const Case cases[] = {
        {"Enter in the open list", Qt::Key_Return, true, true, 1},
        {"keypad Enter in the open list", Qt::Key_Enter, true, true, 1},
        {"Escape in the open list", Qt::Key_Escape, true, true, 0},
        {"Enter with the list closed", Qt::Key_Return, false, false, 0},
        {"Escape with the list closed", Qt::Key_Escape, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        auto* list = new QComboBox(&dialog);
        list->addItems({"Iniciado", "Finalizado", "Contendo"});
        auto* ok = new QAction(&dialog);
        ok->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        QObject::connect(ok, &QAction::triggered, &dialog, &QDialog::accept);
        auto* cancel = new QAction(&dialog);
        cancel->setShortcut(QKeySequence(Qt::Key_Escape));
        QObject::connect(cancel, &QAction::triggered, &dialog, &QDialog::reject);
        dialog.addActions({ok, cancel});
        ui::keepKeysInOpenLists(&dialog);
        ui::keepKeysInOpenLists(&dialog);  // twice changes nothing
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        list->setFocus();
        QWidget* target = list;
        if (c.listOpen) {
            list->showPopup();
            ASSERT_TRUE(QTest::qWaitFor([&] { return list->view()->isVisible(); }));
            target = list->view();
            QTest::keyClick(target, Qt::Key_Down);
        }
        QTest::keyClick(target, c.key);
        EXPECT_EQ(dialog.isVisible(), c.dialogOpenAfter);
        EXPECT_EQ(list->currentIndex(), c.indexAfter);
        EXPECT_FALSE(list->view()->isVisible()) << "the list closed";
    }
}

TEST(Fonts, LayoutFontsMapToInstalledFamilies) {
    // Arial where the system has it (Windows), else its metric twin.
    const QString arial =
        QFontDatabase::hasFamily(QStringLiteral("Arial")) ? QStringLiteral("Arial") : QStringLiteral("Liberation Sans");
    const struct {
        const char* family;
        int height;
        QString expectedFamily;  // empty: any family the system really has
        int expectedPoints;
    } cases[] = {
        {"MS Sans Serif", -11, {}, 8},
        {"MS Sans Serif", -13, {}, 10},
        {"Arial", -11, arial, 8},
        {"Courier New", 9, QStringLiteral("Courier New"), 9},
    };
    for (const auto& c : cases) {
        const QFont f = ui::layoutFont(QString::fromLatin1(c.family), c.height, true);
        if (c.expectedFamily.isEmpty()) {
            // A name the system only substitutes may resolve to anything (a math font under wine).
            EXPECT_EQ(QFontInfo(f).family(), f.family()) << c.family;
        } else {
            EXPECT_EQ(f.family(), c.expectedFamily) << c.family;
        }
        EXPECT_EQ(f.pointSize(), c.expectedPoints) << c.family << c.height;
        EXPECT_TRUE(f.bold());
    }
}

}  // namespace
