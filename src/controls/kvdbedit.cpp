#include "src/controls/kvdbedit.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "platform/config/regional_settings.h"
#include "platform/ui/guard.h"
#include "platform/ui/typed_keys.h"

namespace controls {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The digits of `text`, when every character is a digit or one of
// `separators`; nothing when another character appears. Collecting stops
// past `wanted` digits, which already settles the count.
std::optional<std::vector<int>> digitsOf(const QString& text, QLatin1StringView separators, size_t wanted) {
    std::vector<int> digits;
    for (QChar c : text) {
        if (isAsciiDigit(c)) {
            if (digits.size() <= wanted) digits.push_back(c.unicode() - '0');
        } else if (!separators.contains(c)) {
            return std::nullopt;
        }
    }
    return digits;
}

QLatin1StringView separatorsOf(TTipo type) { return type == TTipo::Cpf ? QLatin1StringView(" -.") : QLatin1StringView(" -./"); }

bool allDigits(const QString& text) { return std::all_of(text.begin(), text.end(), isAsciiDigit); }

template <size_t N>
int weightedDigit(const std::vector<int>& digits, const std::array<int, N>& weights) {
    int sum = 0;
    for (size_t i = 0; i < N; ++i) sum += digits[i] * weights[i];
    return sum % 11 % 10;
}

}  // namespace

// ---- Tvelmoria ----

Tvelmoria::Tvelmoria(TkvDBEdit* AOwner) : FAOwner(AOwner) {}

void Tvelmoria::Assign(const platform::ui::Persistent* Source) {
    if (const auto* other = dynamic_cast<const Tvelmoria*>(Source)) {
        setTypes(other->Types());
        setNumber(other->Number());
        return;
    }
    Persistent::Assign(Source);
}

void Tvelmoria::setNumber(bool Value) {
    if (Value != FNumerico) FNumerico = Value;
}

void Tvelmoria::setTypes(TTipo Value) {
    if (Value != FTipo) FTipo = Value;
}

void Tvelmoria::setValidate(bool Value) {
    if (Value != FValidar) FValidar = Value;
}

bool Tvelmoria::ValidaCNPJ(const QString& S) {
    const auto digits = digitsOf(S, separatorsOf(TTipo::Cnpj), 14);
    if (!digits) return false;
    if (digits->empty()) return true;
    if (digits->size() != 14) return false;
    const int first = weightedDigit(*digits, std::array{6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9});
    const int second = weightedDigit(*digits, std::array{5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9});
    return (*digits)[12] == first && (*digits)[13] == second;
}

bool Tvelmoria::ValidaCPF(const QString& S) {
    const auto digits = digitsOf(S, separatorsOf(TTipo::Cpf), 11);
    if (!digits) return false;
    if (digits->empty()) return true;
    if (digits->size() != 11) return false;
    const int first = weightedDigit(*digits, std::array{1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Positions 2 to 9 weighted 1 to 8, then the first check digit weighted 9.
    std::vector<int> shifted(digits->begin() + 1, digits->begin() + 9);
    shifted.push_back(first);
    const int second = weightedDigit(shifted, std::array{1, 2, 3, 4, 5, 6, 7, 8, 9});
    return (*digits)[9] == first && (*digits)[10] == second;
}

// ---- TkvDBEdit ----

const QString TkvDBEdit::MsgCnpjInvalido = QStringLiteral("O CNPJ Informado é Inválido !");
const QString TkvDBEdit::MsgCpfInvalido = QStringLiteral("O CPF Informado é Inválido !");

TkvDBEdit::TkvDBEdit(QWidget* AOwner) : DBEdit(AOwner), FVelmoriaOptions(std::make_unique<Tvelmoria>(this)) {}

TkvDBEdit::~TkvDBEdit() = default;

void TkvDBEdit::setVelmoriaOptions(const platform::ui::Persistent* Value) { FVelmoriaOptions->Assign(Value); }

void TkvDBEdit::NumberRule(QChar& Key, const QString& current) {
    const ushort code = Key.unicode();
    const bool allowed = code == platform::ui::kBackspaceChar || code == platform::ui::kEnterChar || Key == QLatin1Char(',') ||
                         Key == QLatin1Char('.') || isAsciiDigit(Key);
    if (!allowed) {
        Key = QChar();
        return;
    }
    const QChar separator = platform::config::RegionalSettings::current().decimalSeparator;
    if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) Key = separator;
    if (Key == separator && current.contains(separator)) Key = QChar();
}

void TkvDBEdit::KeyPress(QChar& Key) {
    DBEdit::KeyPress(Key);
    if (FVelmoriaOptions->Number() && !Key.isNull()) NumberRule(Key, text());
}

QString TkvDBEdit::adjustEditedText(const QString& before, const QString& after, int& cursor) {
    const bool number = FVelmoriaOptions->Number();
    // A number copied from a spreadsheet cell comes with the cell's line break or tab.
    const bool document = FVelmoriaOptions->Types() != TTipo::Normal;
    if (!number && !document) return after;
    // The changed stretch: what lies between the common start and the common end.
    qsizetype start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start]) ++start;
    qsizetype end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    const QString head = before.left(start), tail = before.right(end);
    QString kept;
    for (QChar c : after.mid(start, after.size() - start - end)) {
        // A pasted line break or tab is text, not a key.
        if (c.unicode() < 32) continue;
        if (number) NumberRule(c, head + kept + tail);
        if (!c.isNull()) kept += c;
    }
    cursor = static_cast<int>(start + kept.size());
    return head + kept + tail;
}

QString TkvDBEdit::CheckWarning() const {
    const Tvelmoria& options = *FVelmoriaOptions;
    if (!options.Validate()) return {};
    if (options.Types() == TTipo::Cnpj && !Tvelmoria::ValidaCNPJ(text())) return MsgCnpjInvalido;
    if (options.Types() == TTipo::Cpf && !Tvelmoria::ValidaCPF(text())) return MsgCpfInvalido;
    return {};
}

bool TkvDBEdit::CheckPasses() const { return CheckWarning().isEmpty(); }

void TkvDBEdit::DoExit() {
    const QString warning = CheckWarning();
    if (!warning.isEmpty()) refuseExit([&] { platform::ui::showWarning(this, warning); });
    // The value reaches the record even after a warning.
    DBEdit::DoExit();
    // The record's text shows again (masked, with DigitsOnly): what the user
    // types next replaces it whole.
    if (!warning.isEmpty() && hasFocus()) selectAll();
}

void TkvDBEdit::setDigitsOnly(bool Value) {
    FDigitsOnly = Value;
    reset();
}

QString TkvDBEdit::shownText(const QString& stored) const {
    return FDigitsOnly ? MaskedDocument(stored, FVelmoriaOptions->Types()) : stored;
}

QString TkvDBEdit::storedText(const QString& shown) const {
    return FDigitsOnly ? DocumentDigits(shown, FVelmoriaOptions->Types()) : shown;
}

QString MaskedDocument(const QString& digits, TTipo type) {
    if (!allDigits(digits)) return digits;
    if (type == TTipo::Cnpj && digits.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
    if (type == TTipo::Cpf && digits.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
    return digits;
}

QString DocumentDigits(const QString& text, TTipo type) {
    if (type == TTipo::Normal) return text;
    const QLatin1StringView separators = separatorsOf(type);
    QString kept;
    for (QChar c : text)
        if (!separators.contains(c)) kept += c;
    return kept;
}

}  // namespace controls
