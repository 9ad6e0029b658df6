#include "apps/r213-report/report_files.h"

#include <cstdio>

#include "platform/files/host.h"

#include "platform/reporting/archive_device.h"
#include "platform/reporting/pdf_device.h"

namespace r213report {

std::string code(double value) { return report::codeText(value); }

std::string isoDay(const platform::config::CalendarDate& date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

report::Shipment shipmentOf(const Arguments& args, double destination, double order) {
    report::Shipment shipment;
    shipment.company = platform::data::Variant(args.company);
    shipment.date = platform::data::encodeDate(args.date.year, args.date.month, args.date.day);
    shipment.destination = platform::data::Variant(destination);
    shipment.order = order;
    return shipment;
}

int writeDocument(report::PreShipmentReport& report, DocumentKind kind, platform::files::OutputFile& out) {
    const bool terminal = platform::files::standardErrorIsTerminal();
    report.ppRelatorio.setProgressCallback([terminal](int pages) {
        if (terminal) std::fprintf(stderr, "\rpages laid out: %d", pages);
    });
    const auto document = report.ppRelatorio.generate();
    if (terminal) std::fputc('\n', stderr);
    if (kind == DocumentKind::Pdf) platform::reporting::writePdf(*document, out);
    else platform::reporting::writeArchive(*document, out);
    std::printf("%s\t%d pages\n", out.path().c_str(), document->pageCount());
    std::fflush(stdout);
    return document->pageCount();
}

}  // namespace r213report
