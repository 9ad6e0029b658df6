/*
 * Settles what can be answered on the terminal before an application object exists, and reports
 * starts that fail later. The parser is filled by the first function and then read again by the
 * caller, so its options must be defined beforehand. Messages go to stderr, requested text to
 * stdout.
 */
#include "apps/backoffice/start.h"

#include <cstdio>

#include "platform/config/installation.h"
#include "platform/ui/guard.h"

namespace backoffice {

std::optional<int> answerBeforeWindows(QCommandLineParser& cli, const QStringList& arguments) {
    if (!cli.parse(arguments)) {
        std::fprintf(stderr, "backoffice: %s\n", qPrintable(cli.errorText()));
        return 1;
    }
    // Version is tested before help, so it wins when both are given.
    if (cli.isSet(QStringLiteral("version"))) {
        std::fputs(platform::config::versionLine("backoffice").c_str(), stdout);
        return 0;
    }
    const bool helpAll = cli.isSet(QStringLiteral("help-all"));
    // Without a window system, --help-all gets the plain help, which lacks Qt's own options.
    if (cli.isSet(QStringLiteral("help")) || (helpAll && !platform::ui::windowSystemAvailable())) {
        // Without an application object Qt names the program "<executable_name>".
        QString help = cli.helpText();
        help.replace(QLatin1String("<executable_name>"), arguments.value(0, QStringLiteral("backoffice")));
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!platform::ui::windowSystemAvailable()) {
        std::fprintf(stderr, "backoffice: %s (--help and --version need none)\n",
                     qPrintable(platform::ui::noWindowSystemMessage()));
        return 1;
    }
    return std::nullopt;
}

int startFailed(const QString& message, int code, bool inABox) {
    std::fprintf(stderr, "backoffice: %s\n", message.toLocal8Bit().constData());
    if (inABox) platform::ui::showError(nullptr, QStringLiteral("O Back-office não pôde iniciar.\n\n") + message);
    return code;
}

}  // namespace backoffice
