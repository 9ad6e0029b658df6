#pragma once
// The texts of the platform's own dialogs (print dialog, calendar, standard
// buttons) and of the report engine's viewer and cancel window in the user's
// language.

#include <QLocale>
#include <QTranslator>
#include <memory>

namespace platform::ui {

// The engine's texts (viewer, cancel window) for a language that has them (Portuguese), and
// nothing else: Qt's catalogues cover the rest.
class EngineTranslator : public QTranslator {
public:
    explicit EngineTranslator(const QLocale& locale);
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

private:
    bool portuguese_;
};

// Installed translators, removed from the application again when destroyed.
class Translations {
public:
    // Loads Qt's catalogue for `locale` (from the Qt installation) and the
    // engine's texts; installs those that exist. Needs an application object.
    // By default Brazilian Portuguese, the clerks' language, whatever the
    // process's locale (under LANG=C the preview read "Page 1 of 1"); numbers
    // still follow the computer's regional settings.
    explicit Translations(const QLocale& locale = QLocale(QLocale::Portuguese, QLocale::Brazil));
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Whether Qt's own catalogue for the language was found.
    bool hasQtCatalogue() const { return qtLoaded_; }

private:
    std::unique_ptr<QTranslator> qt_;
    std::unique_ptr<EngineTranslator> engine_;
    bool qtLoaded_ = false;
};

}  // namespace platform::ui
