/*
 * Checks the CPF and CNPJ tests and the edit that applies them when the user leaves a bound field.
 * The number checks are compared with a second version of the digit rule written here. The edit's
 * tests share a fixture that puts two fields in a window over a one-record data set and replaces
 * the process-wide separators, beep and message box until TearDown. enterWith() types into the
 * edit and leave() moves the focus away, which sets off the check, the write to the record and
 * OnExit; the tests then read the recorded messages, the focus and the record.
 */
#include "src/controls/kvdbedit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/config/regional_settings.h"
#include "platform/data/memory_dataset.h"
#include "platform/ui/beep.h"
#include "platform/ui/data_source.h"
#include "platform/ui/guard.h"

using controls::TkvDBEdit;
using controls::TTipo;
using controls::Tvelmoria;
using platform::config::RegionalSettings;
using namespace platform::data;

namespace {

// ---- the check digits, against the published rule ----

// The published form: weights counting down to 2, check digit 11 minus the
// remainder, 0 when that gives 10 or 11.
int publishedDigit(const std::vector<int>& digits, int firstWeight) {
    // For 123456789 with first weight 10 the sum is 210, the remainder 1, and 11 - 1 = 10 becomes
    // 0. With that 0 added and first weight 11, the sum is 255, the remainder 2 and the digit 9:
    // hence 123.456.789-09.
    int sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) {
        int weight = firstWeight - static_cast<int>(i);
        // Adding 8 once is enough: for the 13 digits of the longest call, starting at 6, the last
        // weight is 6 - 12 = -6, which becomes 2.
        if (weight < 2) weight += 8;  // the CNPJ weights run 5..2 then 9..2
        sum += digits[i] * weight;
    }
    const int d = 11 - sum % 11;
    return d >= 10 ? 0 : d;
}

// Needs exactly 11 digits. The second check digit is computed over the first one as given, so a
// wrong first digit usually upsets both comparisons.
bool publishedCpf(const std::vector<int>& d) {
    std::vector<int> first(d.begin(), d.begin() + 9), second(d.begin(), d.begin() + 10);
    return d[9] == publishedDigit(first, 10) && d[10] == publishedDigit(second, 11);
}

// Needs 14 digits. The second pass starts one weight higher because it covers one digit more, so
// both end at weight 2.
bool publishedCnpj(const std::vector<int>& d) {
    std::vector<int> first(d.begin(), d.begin() + 12), second(d.begin(), d.begin() + 13);
    return d[12] == publishedDigit(first, 5) && d[13] == publishedDigit(second, 6);
}

std::string digitsText(const std::vector<int>& d) {
    std::string s;
    for (int x : d) s += static_cast<char>('0' + x);
    return s;
}

// 123.456.789-09 and 11.222.333/0001-81
std::string formatted(const std::string& digits) {
    // Any length other than 11 is cut as a CNPJ, so callers must pass 11 or 14 digits.
    if (digits.size() == 11)
        return digits.substr(0, 3) + "." + digits.substr(3, 3) + "." + digits.substr(6, 3) + "-" + digits.substr(9);
    return digits.substr(0, 2) + "." + digits.substr(2, 3) + "." + digits.substr(5, 3) + "/" + digits.substr(8, 4) + "-" +
           digits.substr(12);
}

// Each text goes through both checks, so a valid CPF also has to be refused as a CNPJ, and the
// reverse.
struct CheckCase {
    const char* text;
    bool cpf;
    bool cnpj;
};

TEST(TaxpayerNumbers, ExamplesAndStrangeTexts) {
    const std::string longDigits(1'000'000, '1');
    // Dots, hyphens and spaces are skipped, and for a CNPJ the slash too; other characters refuse
    // the text. A text without digits passes, which is what lets a field be left empty without a
    // warning.
    const CheckCase cases[] = {
        {"123.456.789-09", true, false},
        {"12345678909", true, false},
        {"123.456.789-00", false, false},
        {"123/456.789-09", false, false},  // no slash in a CPF
        {"1234567890", false, false},      // ten digits
        {"000.000.000-00", true, false},   // repeated digits pass when the rule holds
        {"111.111.111-11", true, false},
        {"11.222.333/0001-81", false, true},
        {"11222333000181", false, true},
        {"11.222.333/0001-80", false, false},
        {"00.000.000/0000-00", false, true},
        {" 11 222 333 0001 81 ", false, true},
        {"", true, true},
        {" .-", true, true},
        {"/", false, true},
        {"123.456.789-0a", false, false},
        {"123,456,789-09", false, false},
        {"１２３４５６７８９０９", false, false},  // full-width digits are not digits here
        {"١٢٣٤٥٦٧٨٩٠٩", false, false},
        {"123.456.789-09\n", false, false},
        {"123456789\t09", false, false},
        {"12345678909 😀", false, false},
        {longDigits.c_str(), false, false},
    };
    for (const CheckCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // The label is cut to 30 bytes, or the million-digit case would fill the log if it failed.
        EXPECT_EQ(Tvelmoria::ValidaCPF(text), c.cpf) << "CPF " << std::string(c.text).substr(0, 30);
        EXPECT_EQ(Tvelmoria::ValidaCNPJ(text), c.cnpj) << "CNPJ " << std::string(c.text).substr(0, 30);
    }
    // The digits alone would pass, so only the null character can cause the refusal. It is built
    // from a QChar because a C string in the table would end at it.
    EXPECT_FALSE(Tvelmoria::ValidaCPF(QString(QChar(0)) + QStringLiteral("12345678909")));
    EXPECT_FALSE(Tvelmoria::ValidaCNPJ(QString(1, QChar(0xD800))));  // a lone surrogate
}

// Numbers built by the published rule pass; each of them with one digit
// changed gets the answer the published rule gives (nearly always false).
TEST(TaxpayerNumbers, GeneratedNumbersAndOneDigitChanges) {
    // The seed is fixed, so each run tests the same numbers and a failure can be repeated.
    std::mt19937 random(213);
    std::uniform_int_distribution<int> digit(0, 9);
    int refused = 0, changes = 0;
    for (int round = 0; round < 200; ++round) {
        const bool cpf = round % 2 == 0;
        const size_t base = cpf ? 9 : 12;
        std::vector<int> d;
        for (size_t i = 0; i < base; ++i) d.push_back(digit(random));
        // The order matters: the second check digit is computed over a list that already holds the
        // first.
        d.push_back(publishedDigit(d, cpf ? 10 : 5));
        d.push_back(publishedDigit(d, cpf ? 11 : 6));
        const auto check = [cpf](const std::string& s) {
            return cpf ? Tvelmoria::ValidaCPF(QString::fromStdString(s)) : Tvelmoria::ValidaCNPJ(QString::fromStdString(s));
        };
        ASSERT_TRUE(check(digitsText(d))) << digitsText(d);
        ASSERT_TRUE(check(formatted(digitsText(d)))) << formatted(digitsText(d));
        for (size_t pos = 0; pos < d.size(); ++pos)
            for (int other = 0; other <= 9; ++other) {
                if (other == d[pos]) continue;
                std::vector<int> changed = d;
                changed[pos] = other;
                // The answer is computed, not assumed false: remainders 0 and 1 both give check
                // digit 0, so some changed numbers are valid again.
                const bool expected = cpf ? publishedCpf(changed) : publishedCnpj(changed);
                ASSERT_EQ(check(formatted(digitsText(changed))), expected) << formatted(digitsText(changed));
                ++changes;
                refused += !expected;
            }
    }
    // Guards the comparison itself. There are 100 * 11 * 9 + 100 * 14 * 9 = 22,500 changes, of
    // which more than 20,250 must be refused; a generator that produced mostly valid numbers would
    // not test refusal.
    EXPECT_GT(refused, changes * 9 / 10);
}

// ---- the edit ----

// Types each character as a keyboard would deliver it, other scripts included.
void typeText(QWidget* widget, const QString& text) {
    // Qt's key codes for ASCII characters equal their upper-case code. Other characters go as
    // Key_unknown and are carried by the event's text alone. sendEvent delivers at once, so the
    // widget has handled everything on return.
    for (QChar c : text) {
        const int key = c.unicode() < 128 ? int(c.toUpper().unicode()) : int(Qt::Key_unknown);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// A shown window with the edit bound to a company record and a plain edit
// to move to; Brazilian separators, counted beeps, recorded message boxes.
class KvDBEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The separators apply to the whole process, so they are saved here for TearDown to put
        // back.
        savedLocale = RegionalSettings::current();
        RegionalSettings::setCurrent({QLatin1Char(','), QLatin1Char('.')});
        platform::ui::setBeepHook([this] { ++beeps; });
        platform::ui::setMessageHook([this](platform::ui::MessageKind kind, const QString&, const QString& text) {
            messages << text;
            kinds.push_back(kind);
            // The box is modal: meanwhile nothing has the focus of the window.
            focusDuringMessage = QApplication::focusWidget();
        });
        // 18 is the length of a masked CNPJ, separators included.
        data.createDataSet({{"CNPJ", FieldType::String, 18}, {"VALOR", FieldType::String, 20}});
        data.appendRecord({Variant("11.222.333/0001-81"), Variant("")});
        source.setDataSet(&data);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        // Both edits belong to the window through their parent; the fixture's raw pointers are not
        // to be deleted and are dead once the window is reset.
        edit = new TkvDBEdit(window.get());
        other = new QLineEdit(window.get());
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDataSource(&source);
        edit->setDataField(QStringLiteral("CNPJ"));
        window->show();
        window->activateWindow();
        // Focus moves only within an active window. If it does not become active, the focus and
        // leave steps would mean nothing, so the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The edit, first in the window, took the focus when it showed.
        other->setFocus();
        // Set after the focus has moved away, so that this first departure is not counted and
        // exits starts at 0.
        edit->OnExit = [this](QObject*) { ++exits; };
    }
    void TearDown() override {
        // The window goes first, while the data source its edit is bound to and the hooks, which
        // capture this fixture, are still in place.
        window.reset();
        platform::ui::setBeepHook({});
        platform::ui::setMessageHook({});
        RegionalSettings::setCurrent(savedLocale);
    }
    void enterWith(const QString& text) {
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        // With everything selected, the first key replaces the record's old value. An empty text
        // has no key to do that, so Backspace clears the selection instead.
        edit->selectAll();
        if (text.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
        else QTest::keyClicks(edit, text);
    }
    // The focus changes within the call, so callers may look at the messages and the record right
    // afterwards.
    void leave() { other->setFocus(Qt::TabFocusReason); }

    RegionalSettings savedLocale;
    int beeps = 0;
    int exits = 0;
    QStringList messages;
    std::vector<platform::ui::MessageKind> kinds;
    QWidget* focusDuringMessage = nullptr;
    MemoryDataSet data;
    platform::ui::DataSource source;
    std::unique_ptr<QWidget> window;
    TkvDBEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

struct LeaveCase {
    const char* name;
    TTipo type;
    bool validate;
    const char* typed;
    const char* message;  // nullptr: none
};

// Lets a failure show the case's name; without it the framework prints the struct as raw bytes.
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class KvDBEditLeave : public KvDBEditTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(KvDBEditLeave, WarnsBringsTheUserBackAndStillWritesTheRecord) {
    const LeaveCase& c = GetParam();
    edit->VelmoriaOptions()->setTypes(c.type);
    edit->VelmoriaOptions()->setValidate(c.validate);
    const QString typed = QString::fromUtf8(c.typed);
    enterWith(typed);
    leave();
    // The value reaches the record in every case.
    EXPECT_EQ(data.fieldByName("CNPJ").asString(), c.typed);
    // The field counts as left once, even when the warning then brings the focus back.
    EXPECT_EQ(exits, 1);
    if (!c.message) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_TRUE(other->hasFocus());
        return;
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QString::fromUtf8(c.message));
    EXPECT_EQ(kinds[0], platform::ui::MessageKind::Warning);
    EXPECT_TRUE(edit->hasFocus());
    // The whole text must be selected, so that the user's next key starts the number afresh.
    EXPECT_EQ(edit->selectedText(), typed);
    EXPECT_EQ(edit->text(), typed);
    // Leaving again warns again; a corrected number goes through.
    leave();
    EXPECT_EQ(messages.size(), 2);
    // The text is selected again after the second warning, so this single Backspace empties the
    // field. An empty number passes, and the count of messages stays at 2.
    QTest::keyClick(edit, Qt::Key_Backspace);
    leave();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(other->hasFocus());
}

// Each refused number differs from an accepted one in a single character: the last digit, a slash
// for a dot, or a letter for a digit. "../-" passes because it has no digits, and the invalid CPF
// passes once validation is off.
INSTANTIATE_TEST_SUITE_P(
    Cases, KvDBEditLeave,
    ::testing::Values(LeaveCase{"CpfAccepted", TTipo::Cpf, true, "123.456.789-09", nullptr},
                      LeaveCase{"CpfRefused", TTipo::Cpf, true, "123.456.789-00", "O CPF Informado é Inválido !"},
                      LeaveCase{"CpfWithSlash", TTipo::Cpf, true, "123/456.789-09", "O CPF Informado é Inválido !"},
                      LeaveCase{"CpfNotValidated", TTipo::Cpf, false, "123.456.789-00", nullptr},
                      LeaveCase{"CpfEmpty", TTipo::Cpf, true, "", nullptr},
                      LeaveCase{"CnpjAccepted", TTipo::Cnpj, true, "11.222.333/0001-81", nullptr},
                      LeaveCase{"CnpjRefused", TTipo::Cnpj, true, "11.222.333/0001-80", "O CNPJ Informado é Inválido !"},
                      LeaveCase{"CnpjLetters", TTipo::Cnpj, true, "11.222.333/0001-8x", "O CNPJ Informado é Inválido !"},
                      LeaveCase{"CnpjOnlySeparators", TTipo::Cnpj, true, "../-", nullptr},
                      LeaveCase{"NormalNeverChecks", TTipo::Normal, true, "abc", nullptr}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

TEST_F(KvDBEditTest, TheWarningComesWhileTheFieldIsLeftAndTheDataSourceEdits) {
    edit->VelmoriaOptions()->setTypes(TTipo::Cnpj);
    edit->VelmoriaOptions()->setValidate(true);
    enterWith(QStringLiteral("1"));
    // One typed character is enough to put the data source into editing, before the field is left.
    EXPECT_EQ(source.state(), DataSetState::Edit);
    leave();
    ASSERT_EQ(messages.size(), 1);
    // The message must come during the departure. If the edit had already been given the focus
    // back, the box would take it away again and cause another departure.
    EXPECT_NE(focusDuringMessage, edit);
    EXPECT_TRUE(edit->hasFocus());
}

struct KeyCase {
    const char* name;
    QChar decimalSeparator;
    const char* start;
    const char* typed;
    const char* expected;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class KvDBEditKeys : public KvDBEditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KvDBEditKeys, NumberKeepsToADecimalNumberSilently) {
    const KeyCase& c = GetParam();
    // Replaces the separators from SetUp for this case. The thousands separator is a space, so it
    // cannot be mistaken for the dot or comma under test.
    RegionalSettings::setCurrent({c.decimalSeparator, QLatin1Char(' ')});
    edit->setDataField(QStringLiteral("VALOR"));
    edit->VelmoriaOptions()->setNumber(true);
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(QString::fromUtf8(c.start));
    // Puts the cursor at the end with nothing selected, so the typed characters follow the
    // starting text.
    edit->end(false);
    typeText(edit, QString::fromUtf8(c.typed));
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.expected));
    // Unwanted characters are dropped without a beep or a message.
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(messages.isEmpty());
}

// A dot and a comma both stand for the decimal separator. "1,5" already has one, so both
// characters of ".," are dropped and 2 gives "1,52". There is no place for a sign, so "-a1b É2+
// 3e" leaves 123.
INSTANTIATE_TEST_SUITE_P(Cases, KvDBEditKeys,
                         ::testing::Values(KeyCase{"DigitsGoIn", QLatin1Char(','), "", "0123456789", "0123456789"},
                                           KeyCase{"DotBecomesTheLocaleComma", QLatin1Char(','), "12", ".5", "12,5"},
                                           KeyCase{"CommaBecomesTheLocaleDot", QLatin1Char('.'), "12", ",5", "12.5"},
                                           KeyCase{"SecondSeparatorDropped", QLatin1Char(','), "1,5", ".,2", "1,52"},
                                           KeyCase{"LettersAndMinusDropped", QLatin1Char(','), "", "-a1b É2+ 3e", "123"},
                                           KeyCase{"OtherScriptsDropped", QLatin1Char(','), "", "٣7я", "7"}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(KvDBEditTest, NumberOffTypesAnything) {
    edit->setDataField(QStringLiteral("VALOR"));
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, "-a1.,");
    EXPECT_EQ(edit->text(), QStringLiteral("-a1.,"));
}

TEST_F(KvDBEditTest, BackspaceAndEscapeStillWorkWithNumber) {
    edit->setDataField(QStringLiteral("VALOR"));
    edit->VelmoriaOptions()->setNumber(true);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, "12,5");
    QTest::keyClick(edit, Qt::Key_Backspace);
    // A number ending in the separator is allowed while typing; otherwise "12,5" could not be
    // entered or shortened key by key.
    EXPECT_EQ(edit->text(), QStringLiteral("12,"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QString());  // the field's value again
}

TEST_F(KvDBEditTest, APasteFollowsTheTypingRules) {
    edit->setDataField(QStringLiteral("VALOR"));
    edit->VelmoriaOptions()->setNumber(true);
    edit->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(edit, "7");
    // The minus, the letter and the line break drop out, the dot becomes the comma, and the real
    // comma is then a second separator and goes too: "12,345" lands after the 7.
    QGuiApplication::clipboard()->setText(QStringLiteral("-12a.3,4\n5"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("712,345"));
    // The cursor stands after the pasted text, at the length of "712,345", as it would after
    // typing.
    EXPECT_EQ(edit->cursorPosition(), 7);
    // Over a selection holding the separator, the pasted one may take its place.
    edit->setSelection(2, 3);
    QGuiApplication::clipboard()->setText(QStringLiteral(".9."));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("71,945"));
    leave();
    EXPECT_EQ(data.fieldByName("VALOR").asString(), "71,945");
}

// A CNPJ kept as its digits and shown masked: after the warning the whole
// masked text is selected, so the corrected number typed next replaces it.
TEST_F(KvDBEditTest, AfterTheWarningTheMaskedTextIsSelectedAndTypingReplacesIt) {
    edit->VelmoriaOptions()->setTypes(TTipo::Cnpj);
    edit->VelmoriaOptions()->setValidate(true);
    edit->setDigitsOnly(true);
    enterWith(QStringLiteral("11222333000180"));
    leave();
    ASSERT_EQ(messages, QStringList{QStringLiteral("O CNPJ Informado é Inválido !")});
    EXPECT_TRUE(edit->hasFocus());
    // Fourteen digits were typed and 18 characters are shown. A selection measured on the typed
    // text would leave the last four unselected, and new typing would not replace them.
    EXPECT_EQ(edit->text(), QStringLiteral("11.222.333/0001-80"));
    EXPECT_EQ(edit->selectedText(), edit->text());
    QTest::keyClicks(edit, QStringLiteral("11222333000181"));
    // While the number is being typed it appears without its mask.
    EXPECT_EQ(edit->text(), QStringLiteral("11222333000181"));
    leave();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(other->hasFocus());
    // With digits only, the record receives the number without separators, whatever is shown.
    EXPECT_EQ(data.fieldByName("CNPJ").asString(), "11222333000181");
}

// A number pasted from a spreadsheet cell brings the cell's line break or
// tab: they are dropped, and the number passes its check.
TEST_F(KvDBEditTest, ANumberPastedFromASpreadsheetCellPassesItsCheck) {
    struct Case {
        TTipo type;
        bool digitsOnly;
        const char* pasted;
        const char* stored;
    };
    // The digits-only case also loses its separators on the way to the record; the others keep
    // them.
    const Case cases[] = {
        {TTipo::Cnpj, false, "11.222.333/0001-81\n", "11.222.333/0001-81"},
        {TTipo::Cnpj, false, "11.222.333/0001-81\r\n", "11.222.333/0001-81"},
        {TTipo::Cnpj, true, "\t11.222.333/0001-81\t", "11222333000181"},
        {TTipo::Cpf, false, "123.456.789-09\n", "123.456.789-09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // One edit and one record serve all the cases, so messages of an earlier case must not
        // count against this one.
        messages.clear();
        edit->VelmoriaOptions()->setTypes(c.type);
        edit->VelmoriaOptions()->setValidate(true);
        edit->setDigitsOnly(c.digitsOnly);
        // Enters the field and empties it, so the paste does not join the number left by the case
        // before.
        enterWith(QString());
        // The number checks refuse a text with a line break or tab in it, so the characters must
        // be gone before the field is left.
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        leave();
        EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        EXPECT_EQ(data.fieldByName("CNPJ").asString(), c.stored);
    }
}

TEST_F(KvDBEditTest, AssignCopiesTypesAndNumberButNotValidate) {
    TkvDBEdit from;
    from.VelmoriaOptions()->setTypes(TTipo::Cpf);
    from.VelmoriaOptions()->setNumber(true);
    // Validate differs between the two sides, so if it were copied the edit's own true would
    // become false.
    from.VelmoriaOptions()->setValidate(false);
    edit->VelmoriaOptions()->setValidate(true);
    Tvelmoria* own = edit->VelmoriaOptions();
    // Copies values into the options object the edit already has. The pointer taken before stays
    // valid, and from may be destroyed without affecting the edit.
    edit->setVelmoriaOptions(from.VelmoriaOptions());
    EXPECT_EQ(edit->VelmoriaOptions(), own);  // still the edit's own object
    EXPECT_EQ(own->GetOwner(), edit);
    EXPECT_EQ(own->Types(), TTipo::Cpf);
    EXPECT_TRUE(own->Number());
    EXPECT_TRUE(own->Validate());

    // A persistent object of an unrelated class; the name it reports is the one that appears in
    // the error text.
    struct Other : platform::ui::Persistent {
        std::string className() const override { return "TFont"; }
    } other;
    try {
        edit->setVelmoriaOptions(&other);
        FAIL() << "assigned";
    } catch (const platform::ui::AssignError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TFont to a Tvelmoria");
    }
    // Null is refused in the same way as a foreign object. The checks after it show that neither
    // failed assignment changed the options.
    EXPECT_THROW(edit->setVelmoriaOptions(nullptr), platform::ui::AssignError);
    EXPECT_EQ(own->Types(), TTipo::Cpf);
    EXPECT_TRUE(own->Number());
}

TEST_F(KvDBEditTest, NewOptionsAreOff) {
    // Built without a parent or data source: the options object must exist from construction, with
    // the edit as its owner.
    TkvDBEdit fresh;
    EXPECT_EQ(fresh.VelmoriaOptions()->Types(), TTipo::Normal);
    EXPECT_FALSE(fresh.VelmoriaOptions()->Number());
    EXPECT_FALSE(fresh.VelmoriaOptions()->Validate());
    EXPECT_EQ(fresh.VelmoriaOptions()->GetOwner(), &fresh);
}

}  // namespace
