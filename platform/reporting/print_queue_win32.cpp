#include "platform/reporting/print_queue.h"

#include "platform/files/output_file.h"

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace platform::reporting {

QString printerRefusal(const QString& printer) {
    const std::wstring name = printer.toStdWString();
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &handle, nullptr))
        return QStringLiteral(
                   "A impressora \"%1\" não existe mais (foi removida ou renomeada). Nada foi impresso; escolha "
                   "outra impressora ou peça ao responsável que a verifique.")
            .arg(printer);
    DWORD size = 0;
    GetPrinterW(handle, 2, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    QString refusal;
    if (size > 0 && GetPrinterW(handle, 2, buffer.data(), size, &size)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        if (info->Status & PRINTER_STATUS_PAUSED)
            refusal = QStringLiteral(
                          "A impressora \"%1\" está parada. Nada foi enviado a ela; peça ao responsável que a "
                          "reative ou escolha outra impressora.")
                          .arg(printer);
    }
    ClosePrinter(handle);
    return refusal;
}

// The spooler takes what GDI paints.
bool queueTakesPdf() { return false; }

void submitPdf(const QString&, const QString&, const QString&, int, double, double) {
    throw files::OutputError("submitPdf: the Windows spooler takes painted pages, not PDF files");
}

}  // namespace platform::reporting
