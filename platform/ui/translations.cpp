#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

namespace platform::ui {

namespace {

struct EngineText {
    const char* source;
    const char* portuguese;
};

// The viewer's status line, as the engine words it.
constexpr EngineText kViewerTexts[] = {
    {"Calculating page %1", "Calculando página %1"},
    {"Page %1 of %2", "Página %1 de %2"},
    {"Printing", "Imprimindo"},
};

constexpr const char* kViewerContext = "platform::reporting::PageViewer";

}  // namespace

EngineTranslator::EngineTranslator(const QLocale& locale) : portuguese_(locale.language() == QLocale::Portuguese) {}

QString EngineTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!portuguese_ || !context || !sourceText || std::strcmp(context, kViewerContext) != 0) return {};
    for (const EngineText& text : kViewerTexts)
        if (std::strcmp(text.source, sourceText) == 0) return QString::fromUtf8(text.portuguese);
    return {};
}

bool EngineTranslator::isEmpty() const { return !portuguese_; }

Translations::Translations(const QLocale& locale) {
    qt_ = std::make_unique<QTranslator>();
    // qtbase holds the dialogs' and widgets' texts.
    qtLoaded_ = qt_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtLoaded_) QCoreApplication::installTranslator(qt_.get());
    engine_ = std::make_unique<EngineTranslator>(locale);
    if (!engine_->isEmpty()) QCoreApplication::installTranslator(engine_.get());
}

Translations::~Translations() {
    // Safe also for translators that were never installed.
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(engine_.get());
        QCoreApplication::removeTranslator(qt_.get());
    }
}

}  // namespace platform::ui
