/*
 * Writes one document for each non-zero destination that has a shipment on the given day. The
 * destinations are queried once, then the same report object is run again for each and its pages
 * written to a file of its own. Failures are collected instead of ending the loop, and that list
 * decides both the summary and the exit code.
 */
#include "apps/r213-report/day_reports.h"

#include <cstdio>

#include "apps/r213-report/report_files.h"
#include "src/report/day_destinations.h"

namespace r213report {

namespace {

// Relies on parseArguments() having accepted exactly one of the two folders.
DocumentKind kindOf(const Arguments& args) { return args.pdfDir.empty() ? DocumentKind::Archive : DocumentKind::Pdf; }

// The folder must not be empty, since back() on an empty string is undefined; the argument reader
// refuses empty folder names. Both "out" and "out/" lead to "out/NAME".
std::string pathInFolder(const std::string& folder, const std::string& name) {
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& w : words) text += (text.empty() ? "" : ", ") + w;
    return text;
}

}  // namespace

std::string dayReportName(const Arguments& args, double destination) {
    return report::shipmentFileName(shipmentOf(args, destination), kindOf(args) == DocumentKind::Pdf ? "pdf" : "raf");
}

int writeDayReports(report::PreShipmentReport& report, const Arguments& args,
                    const std::vector<platform::files::InputInUse>& inputs, std::chrono::steady_clock::time_point started) {
    // The 0 is a filler: only the date of that shipment is used here.
    const auto destinations =
        report::destinationsOfTheDay(*report.Q_Relatorio.connection(), args.company, shipmentOf(args, 0).date);
    if (destinations.empty()) {
        // A day without shipments is not an error, so the exit code is 0.
        std::fprintf(stderr, "r213-report: no shipment for company %s on %s; nothing written\n", code(args.company).c_str(),
                     isoDay(args.date).c_str());
        return 0;
    }
    const std::string& folder = args.outputFolder();
    int pages = 0;
    std::vector<std::string> failed;
    bool swept = false;  // the folder's stale partial files, before the first report
    for (const double destination : destinations) {
        if (destination == 0) {
            // Its report would hold every destination of the day under its name.
            std::fprintf(stderr,
                         "r213-report: destination 0: not written: 0 stands for every destination, so a destination "
                         "whose code is 0 cannot be reported alone; its shipments are in the report of the whole day "
                         "(--destination 0)\n");
            failed.push_back(code(destination));
            continue;
        }
        // Whatever stands at one report's name fails that report alone.
        try {
            const std::string path = pathInFolder(folder, dayReportName(args, destination));
            // The flag is set after the sweep succeeds; if it throws, this report fails and the
            // next one tries again.
            if (!swept) {
                platform::files::removeStalePartials(path);
                swept = true;
            }
            // A FIFO planted in a shared folder would hold the whole day up.
            platform::files::OutputFile out(path, inputs, platform::files::Streams::Refuse);
            // The output is opened before the report runs, so a bad path costs no query.
            report.run(shipmentOf(args, destination));
            pages += writeDocument(report, kindOf(args), out);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "r213-report: destination %s: %s\n", code(destination).c_str(), e.what());
            failed.push_back(code(destination));
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - started;
    // Destination 0 counts among the failed: with five destinations, one of them 0 and one
    // refused, this prints 3 reports. The time runs from the caller's start, so it includes work
    // done before this function.
    std::printf("%zu reports, %d pages, %.1f seconds\n", destinations.size() - failed.size(), pages, seconds.count());
    if (failed.empty()) return 0;
    std::fprintf(stderr, "r213-report: %zu of %zu reports failed (destination %s)\n", failed.size(), destinations.size(),
                 joined(failed).c_str());
    return 1;
}

}  // namespace r213report
