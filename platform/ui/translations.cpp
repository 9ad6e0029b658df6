#include "platform/ui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <cstring>

#include "platform/files/host.h"

namespace platform::ui {

namespace {

struct EngineText {
    const char* context;
    const char* source;
    const char* portuguese;
};

constexpr const char* kViewer = "platform::reporting::PageViewer";
constexpr const char* kPrintProgress = "platform::reporting::PrintProgressDialog";

// The engine's texts as it words them: the viewer's status line and the
// cancel window shown while a job prints.
constexpr EngineText kEngineTexts[] = {
    {kViewer, "Calculating page %1", "Calculando página %1"},
    {kViewer, "Page %1 of %2", "Página %1 de %2"},
    {kViewer, "Page %1 of %2…", "Página %1 de %2…"},
    {kViewer, "Printing", "Imprimindo"},
    {kPrintProgress, "Printing", "Imprimindo"},
    {kPrintProgress, "Preparing to print", "Preparando a impressão"},
    {kPrintProgress, "Calculating page %1", "Calculando página %1"},
    {kPrintProgress, "Printing page %1 of %2", "Imprimindo página %1 de %2"},
    {kPrintProgress, "Cancel", "Cancelar"},
    {kPrintProgress, "Cancelling", "Cancelando"},
};

// An address inside whatever binary holds this code.
void thisModule() {}

}  // namespace

EngineTranslator::EngineTranslator(const QLocale& locale) : portuguese_(locale.language() == QLocale::Portuguese) {}

QString EngineTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!portuguese_ || !context || !sourceText) return {};
    for (const EngineText& text : kEngineTexts)
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.portuguese);
    return {};
}

bool EngineTranslator::isEmpty() const { return !portuguese_; }

Translations::Translations(const QLocale& locale) {
    qt_ = std::make_unique<QTranslator>();
    // qtbase holds the dialogs' and widgets' texts.
    // Qt's own place, else a "translations" folder beside the module (how
    // the Windows build ships them, beside a host that is not Qt's).
    const QString beside = QString::fromStdString(files::folderOfPath(files::moduleFileOf(
                               reinterpret_cast<const void*>(&thisModule)))) +
                           QStringLiteral("/translations");
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath), beside})
        if ((qtLoaded_ = qt_->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))) break;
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
