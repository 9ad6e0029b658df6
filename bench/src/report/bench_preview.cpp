// Times the preview as the shipping clerk meets it: from pressing "Visualiza"
// on the report screen to page 1 drawn in the preview window, for the busiest
// shipment of a generated demo plant. Runs the real screens headless.
//
//   bench_preview [--settings FILE] [--days N] [--runs N]
//
// Prints the median time to page 1, and beside it the parts it is made of:
// the report's statements and layout alone, and the rest (windows, painting).

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/reporting/page_viewer.h"
#include "bench/src/report/bench_plant.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/screens/preview7.h"
#include "src/session/global_library.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Notes the moment the preview's viewer has painted a page of its document,
// then closes the preview, which ends its modal showing.
class FirstPageWatch : public QObject {
public:
    QElapsedTimer clock;
    double pageDrawnMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || pageDrawnMs >= 0) return false;
        auto* viewer = qobject_cast<platform::reporting::PageViewer*>(watched->parent());
        if (!viewer || viewer->pageCount() == 0) return false;
        // Queued, so the time is taken once this paint has finished.
        QTimer::singleShot(0, this, [this] {
            pageDrawnMs = double(clock.nsecsElapsed()) / 1e6;
            if (screens::F_Preview7) screens::F_Preview7->close();
        });
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const auto options = bench::reportBenchOptions(argc, argv, {{"--days", 90}, {"--runs", 7}});
    const int days = options.at("--days"), runs = options.at("--runs");
    const bench::BenchPlant plant = bench::generateBenchPlant("preview-plant", days);
    const auto busiest = plant.busiest();

    session::ScopedGlobalLibrary library;
    plant.logIn(library.DBXConnection);
    library.DBXConnection.params().setValue("DEFAULT COMPANY", std::to_string(busiest.company));
    library.DBXConnection.open();

    report::TF_RControlePreEmbarqueV2 screen;
    screen.show();
    QApplication::processEvents();
    screen.DBLookupComboBoxEmpresa->setValue(platform::data::Variant(static_cast<double>(busiest.company)));
    screen.cxDateEditData->setDate(busiest.date);
    screen.DBLookupComboBox1->setValue(platform::data::Variant(static_cast<double>(busiest.destination)));
    QApplication::processEvents();

    FirstPageWatch watch;
    app.installEventFilter(&watch);
    std::vector<double> toPage1, layout;
    int pages = 0;
    for (int i = 0; i <= runs; ++i) {  // the first run warms the caches
        watch.pageDrawnMs = -1;
        // A preview that never draws its page would hang the modal loop: give up after a while.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] {
            if (screens::F_Preview7) screens::F_Preview7->close();
        });
        stop.start(60000);
        watch.clock.start();
        screen.B_Visualiza->click();
        QApplication::processEvents();
        if (watch.pageDrawnMs < 0) {
            std::fprintf(stderr, "bench_preview: the preview never drew a page\n");
            return 1;
        }
        if (i) toPage1.push_back(watch.pageDrawnMs);

        // The same run without windows: statements and layout alone.
        QElapsedTimer t;
        t.start();
        report::Shipment shipment;
        shipment.company = platform::data::Variant(static_cast<double>(busiest.company));
        shipment.date = busiest.date;
        shipment.destination = platform::data::Variant(static_cast<double>(busiest.destination));
        screen.Relatorio.run(shipment);
        pages = screen.Relatorio.ppRelatorio.generate()->pageCount();
        if (i) layout.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    app.removeEventFilter(&watch);

    const double total = median(toPage1), statements = median(layout);
    std::printf("busiest shipment of a %d-day plant: company %lld, destination %lld, %d boxes, %d pages\n", days,
                static_cast<long long>(busiest.company), static_cast<long long>(busiest.destination), busiest.boxes,
                pages);
    std::printf("Visualiza to page 1 drawn: median %.0f ms over %d runs (goal <= 300 ms: %s)\n", total, runs,
                total <= 300 ? "met" : "MISSED");
    std::printf("  of which the report's statements and layout of every page: %.0f ms; windows and painting: %.0f ms\n",
                statements, total - statements);
    return 0;
}
