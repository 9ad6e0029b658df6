#pragma once
// TkvDBEdit: the data-aware edit with two extra abilities, switched by its
// options object: typing restricted to a decimal number, and a check of the
// Brazilian taxpayer number (CPF or CNPJ) when the field is left. A failed
// check warns and brings the user back to the field; the value still reaches
// the record.

#include <QString>

#include <memory>
#include <string>

#include "platform/ui/db_edit.h"
#include "platform/ui/persistent.h"

namespace controls {

// Which taxpayer number the field holds.
enum class TTipo { Normal, Cpf, Cnpj };

class TkvDBEdit;

class Tvelmoria : public platform::ui::Persistent {
public:
    explicit Tvelmoria(TkvDBEdit* AOwner);

    std::string className() const override { return "Tvelmoria"; }
    TkvDBEdit* GetOwner() const { return FAOwner; }

    // From another Tvelmoria: Types and Number (Validate stays as it is).
    // Anything else is refused with the assignment error.
    void Assign(const platform::ui::Persistent* Source) override;

    bool Number() const { return FNumerico; }
    void setNumber(bool Value);
    TTipo Types() const { return FTipo; }
    void setTypes(TTipo Value);
    bool Validate() const { return FValidar; }
    void setValidate(bool Value);

    // The modulus-11 check digits of a CNPJ (14 digits; separators " -./")
    // and of a CPF (11 digits; separators " -."). A text without digits
    // passes; any other character fails.
    static bool ValidaCNPJ(const QString& S);
    static bool ValidaCPF(const QString& S);

private:
    TkvDBEdit* FAOwner;
    TTipo FTipo = TTipo::Normal;
    bool FNumerico = false;
    bool FValidar = false;
};

class TkvDBEdit : public platform::ui::DBEdit {
    Q_OBJECT
public:
    explicit TkvDBEdit(QWidget* AOwner = nullptr);
    ~TkvDBEdit() override;

    // Always the edit's own options; writing copies the given options in.
    Tvelmoria* VelmoriaOptions() const { return FVelmoriaOptions.get(); }
    void setVelmoriaOptions(const platform::ui::Persistent* Value);

    static const QString MsgCnpjInvalido;  // "O CNPJ Informado é Inválido !"
    static const QString MsgCpfInvalido;   // "O CPF Informado é Inválido !"

    // The field keeps a CPF or CNPJ as its digits only (its column holds 11
    // or 14 characters) and the edit shows it with its mask. Off by default.
    bool DigitsOnly() const { return FDigitsOnly; }
    void setDigitsOnly(bool Value);
    // Whether the text passes the check its options ask for (always, without Validate).
    bool CheckPasses() const;
    // The warning of the check the text fails; empty when it passes.
    QString CheckWarning() const;

protected:
    void KeyPress(QChar& Key) override;
    void DoExit() override;
    // With Number on, what is pasted or dropped goes through the typing rules;
    // a CPF or CNPJ drops the line breaks and tabs a pasted cell brings.
    QString adjustEditedText(const QString& before, const QString& after, int& cursor) override;
    QString shownText(const QString& stored) const override;
    QString storedText(const QString& shown) const override;

private:
    // The Number rule for one character typed into `current`.
    static void NumberRule(QChar& Key, const QString& current);

    std::unique_ptr<Tvelmoria> FVelmoriaOptions;
    bool FDigitsOnly = false;
};

// "11222333000181" as "11.222.333/0001-81", "12345678909" as
// "123.456.789-09"; any other text (a partial number, one already masked) as it is.
QString MaskedDocument(const QString& digits, TTipo type);
// The text without the separators the type's check allows (" -./" for a
// CNPJ, " -." for a CPF); other characters stay, so the check still fails.
QString DocumentDigits(const QString& text, TTipo type);

}  // namespace controls
