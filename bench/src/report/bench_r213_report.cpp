// Lays out the pre-shipment report itself on a generated plant, as the screen
// and r213-report do, and writes it to PDF: the busiest company-days with
// every destination, until at least --pages pages have been laid out.
//
//   bench_r213_report [--settings FILE] [--days N] [--pages N]
//
// Prints pages per second for layout alone (statements included) and for
// layout plus PDF, beside plain QPainter-to-PDF drawing of the same number of
// comparable pages in the same run, the time the preview's find takes over
// the busiest report, and the peak memory. CPU rates are shown too: other
// load on the machine disturbs them less than wall time.

#include <sys/resource.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/platform/reporting/plain_pdf_reference.h"
#include "bench/src/report/bench_plant.h"
#include "platform/reporting/pdf_device.h"
#include "platform/reporting/text_search.h"
#include "src/report/pre_shipment_report.h"
#include "src/session/global_library.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

struct FindTiming {
    int pages = 0, matches = 0;
    double frequentMs = 0, absentMs = 0;
};

// The slowest of a few searches over every page, as the preview's find bar runs them.
double slowestFindMs(const platform::reporting::Document& doc, const QString& text, int& matches) {
    double slowest = 0;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        matches = int(platform::reporting::findText(doc, text, Qt::CaseInsensitive).size());
        slowest = std::max(slowest, seconds(t0) * 1000);
    }
    return slowest;
}

FindTiming timeFind(const platform::reporting::Document& doc) {
    FindTiming t;
    t.pages = doc.pageCount();
    int none = 0;
    t.frequentMs = slowestFindMs(doc, QStringLiteral("-"), t.matches);  // every empty cell of the register table
    t.absentMs = slowestFindMs(doc, QStringLiteral("palete 999"), none);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const auto options = bench::reportBenchOptions(argc, argv, {{"--days", 60}, {"--pages", 1000}});
    const int days = options.at("--days"), wanted = options.at("--pages");
    const bench::BenchPlant plant = bench::generateBenchPlant("report-plant", days);
    const auto& shipments = plant.shipments;
    // Company-days by boxes shipped, busiest first; each is one report with every destination.
    std::map<std::pair<int64_t, double>, int> boxes;
    for (const auto& s : shipments) boxes[{s.company, s.date}] += s.boxes;
    std::vector<std::pair<int, std::pair<int64_t, double>>> days_;
    for (const auto& [key, n] : boxes) days_.push_back({n, key});
    std::sort(days_.rbegin(), days_.rend());

    session::ScopedGlobalLibrary library;
    plant.logIn(library.DBXConnection);
    library.DBXConnection.open();
    report::PreShipmentReport r(library.DBXConnection);

    QTemporaryDir out;
    int pages = 0, reports = 0;
    double layout = 0, pdf = 0, layoutCpu = 0, pdfCpu = 0;
    FindTiming find;
    for (const auto& [n, key] : days_) {
        if (pages >= wanted) break;
        report::Shipment s;
        s.company = platform::data::Variant(static_cast<double>(key.first));
        s.date = key.second;
        s.destination = platform::data::Variant(0.0);
        const auto t0 = Clock::now();
        const double c0 = bench::cpuSeconds();
        r.run(s);
        const auto doc = r.ppRelatorio.generate();
        layout += seconds(t0);
        layoutCpu += bench::cpuSeconds() - c0;
        const auto t1 = Clock::now();
        const double c1 = bench::cpuSeconds();
        platform::reporting::writePdf(*doc, out.filePath(QStringLiteral("r%1.pdf").arg(reports)));
        pdf += seconds(t1);
        pdfCpu += bench::cpuSeconds() - c1;
        if (reports == 0) find = timeFind(*doc);
        pages += doc->pageCount();
        ++reports;
        std::fprintf(stderr, "company %lld: %d boxes, %d pages\n", static_cast<long long>(key.first), n, doc->pageCount());
    }
    std::printf("R213 reports: %d (busiest company-days of a %d-day plant, every destination), %d pages\n", reports, days, pages);
    const bench::Rate plain = bench::plainPdfPagesPerSecond(out.filePath(QStringLiteral("plain.pdf")), pages);
    const double both = pages / (layout + pdf), bothCpu = pages / (layoutCpu + pdfCpu);
    std::printf("%-30s %10s %10s\n", "pages/s", "wall", "cpu");
    std::printf("%-30s %10.0f %10.0f   (goal >= 1000)\n", "layout (statements included)", pages / layout, pages / layoutCpu);
    std::printf("%-30s %10.0f %10.0f\n", "layout + PDF", both, bothCpu);
    std::printf("%-30s %10.0f %10.0f\n", "plain QPainter PDF reference", plain.wall, plain.cpu);
    std::printf("layout + PDF against the reference: %.2fx wall, %.2fx cpu (goal >= 0.8x)\n", both / plain.wall,
                bothCpu / plain.cpu);
    std::printf("find in the preview, busiest report (%d pages): %.1f ms for a text in %d elements, %.1f ms for an absent one\n",
                find.pages, find.frequentMs, find.matches, find.absentMs);
    std::printf("peak memory: %ld MB\n", peakRssMb());
    return 0;
}
