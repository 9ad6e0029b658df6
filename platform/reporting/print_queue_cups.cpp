#include "platform/reporting/print_queue.h"

#include "platform/files/output_file.h"

#include <cups/cups.h>

#include <cmath>
#include <cstring>
#include <string>

namespace platform::reporting {

namespace {

const QString kNothingPrinted =
    QStringLiteral("Nada foi impresso; escolha outra impressora ou peça ao responsável que a verifique.");

QString quoted(const QString& printer) { return QStringLiteral("\"%1\"").arg(printer); }

QString missing(const QString& printer) {
    return QStringLiteral("A impressora %1 não existe mais (foi removida ou renomeada). ").arg(quoted(printer)) + kNothingPrinted;
}

// The printer's own words for its state ("sem papel"), which the list of
// destinations does not carry: asked of the server.
QString stateMessage(const cups_dest_t& dest) {
    const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    if (!uri) return {};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");  // frees the request
    QString message;
    if (ipp_attribute_t* attribute = response ? ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT) : nullptr)
        message = QString::fromUtf8(ippGetString(attribute, 0, nullptr));
    ippDelete(response);
    return message;
}

QString because(const QString& why) { return why.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(why); }

}  // namespace

QString printerRefusal(const QString& printer) {
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    const QByteArray name = printer.toUtf8();
    const cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, count, dests);
    QString refusal;
    if (!dest) {
        refusal = missing(printer);
    } else {
        const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
        const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
        if (state && std::strcmp(state, "5") == 0)  // IPP_PSTATE_STOPPED
            refusal = QStringLiteral(
                          "A impressora %1 está parada%2. Nada foi enviado a ela; peça ao responsável que a "
                          "reative ou escolha outra impressora.")
                          .arg(quoted(printer), because(stateMessage(*dest)));
        else if (accepting && (std::strcmp(accepting, "false") == 0 || std::strcmp(accepting, "0") == 0))
            refusal = QStringLiteral("A impressora %1 não está aceitando trabalhos%2. ")
                          .arg(quoted(printer), because(stateMessage(*dest))) +
                      kNothingPrinted;
    }
    cupsFreeDests(count, dests);
    return refusal;
}

bool queueTakesPdf() { return true; }

void submitPdf(const QString& printer, const QString& pdfPath, const QString& title, int copies, double widthMm,
               double heightMm) {
    cups_option_t* options = nullptr;
    int count = 0;
    count = cupsAddOption("copies", std::to_string(std::max(1, copies)).c_str(), count, &options);
    // The paper by its size, which CUPS matches to the printer's own names.
    const std::string media =
        "custom_r213_" + std::to_string(long(std::lround(widthMm))) + "x" + std::to_string(long(std::lround(heightMm))) + "mm";
    count = cupsAddOption("media", media.c_str(), count, &options);
    const QByteArray name = printer.toUtf8(), file = pdfPath.toUtf8(), job = title.toUtf8();
    const int id = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), job.constData(), count, options);
    cupsFreeOptions(count, options);
    if (id > 0) return;
    const ipp_status_t status = cupsLastError();
    const QString why = QString::fromUtf8(cupsLastErrorString());
    QString message;
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        message = missing(printer);
    } else if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) {
        message = QStringLiteral("A impressora %1 não está aceitando trabalhos. ").arg(quoted(printer)) + kNothingPrinted;
    } else if (why.contains(QLatin1String("space"), Qt::CaseInsensitive) || why.contains(QLatin1String("Too Large")) ||
               status == IPP_STATUS_ERROR_REQUEST_ENTITY || status == IPP_STATUS_ERROR_TOO_MANY_JOBS) {
        message = QStringLiteral(
                      "O servidor de impressão não tem espaço para o relatório (%1). Nada foi impresso; peça ao "
                      "responsável que libere espaço na fila de impressão e tente de novo.")
                      .arg(why);
    } else if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || why.contains(QLatin1String("connect"), Qt::CaseInsensitive)) {
        message =
            QStringLiteral("O servidor de impressão não respondeu (%1). Nada foi impresso; tente de novo em instantes.").arg(why);
    } else {
        message =
            QStringLiteral("O servidor de impressão recusou o relatório para a impressora %1 (%2). ").arg(quoted(printer), why) +
            kNothingPrinted;
    }
    throw files::OutputError(message.toStdString());
}

}  // namespace platform::reporting
