// Times the preview as the shipping clerk meets it, from pressing "Visualiza"
// on the report screen, on the real screens, headless.
//
//   bench_preview [--settings FILE] [--days N] [--big-days N] [--scale N] [--runs N]
//
// For the busiest shipment of a generated demo plant, and for every
// destination of the busiest day of a larger one, and of one as large that
// slaughters --scale times the animals a day, prints the median time to
// page 1 drawn (the end of its first paint), the time until the preview has
// laid the whole report out, beside the same layout done whole without
// windows (as printing does), the longest the event loop waited while laying
// out, and what the statements before page 1 took, step by step.

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench/src/report/bench_plant.h"
#include "platform/reporting/page_viewer.h"
#include "src/report/rcontrole_pre_embarque.h"
#include "src/report/report_statements.h"
#include "src/screens/preview7.h"
#include "src/session/global_library.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

// Follows one showing of the preview: notes the moment its viewer has
// finished painting a page, then watches the event loop until the layout is
// complete (the longest wait between two turns of the loop is how long a key
// could wait), then closes the preview, which ends its modal showing.
class PreviewWatch {
public:
    QElapsedTimer clock;
    double pageDrawnMs = -1, wholeMs = -1, worstGapMs = 0;
    int pages = 0;

    void reset() {
        pageDrawnMs = wholeMs = -1;
        worstGapMs = 0;
        pages = 0;
    }

    // Called once a paint event has been delivered whole, so the time is the
    // end of drawing, before anything else the event loop has queued.
    void painted(QObject* watched) {
        if (pageDrawnMs >= 0) return;
        auto* viewer = qobject_cast<platform::reporting::PageViewer*>(watched->parent());
        if (!viewer || viewer->pageCount() == 0) return;
        pageDrawnMs = msSince(clock);
        lastTurn_ = pageDrawnMs;
        QTimer::singleShot(0, viewer, [this, viewer] { watchLayout(viewer); });
    }

private:
    void watchLayout(platform::reporting::PageViewer* viewer) {
        const double now = msSince(clock);
        worstGapMs = std::max(worstGapMs, now - lastTurn_);
        lastTurn_ = now;
        if (viewer->isGenerating()) {
            QTimer::singleShot(0, viewer, [this, viewer] { watchLayout(viewer); });
            return;
        }
        wholeMs = now;
        pages = viewer->pageCount();
        if (screens::F_Preview7) screens::F_Preview7->close();
    }
    double lastTurn_ = 0;
};

// Sees every event after its delivery, filters and handlers included.
class WatchedApplication : public QApplication {
public:
    using QApplication::QApplication;
    PreviewWatch* watch = nullptr;

    bool notify(QObject* receiver, QEvent* event) override {
        const bool paint = event->type() == QEvent::Paint;
        const bool result = QApplication::notify(receiver, event);
        if (paint && watch) watch->painted(receiver);
        return result;
    }
};

struct Scenario {
    std::string title;
    int64_t company;
    platform::data::DateTime date;
    int64_t destination;  // 0: every destination of the day
};

struct Figures {
    double page1, whole, worstGap, layoutAlone;
    int pages;
};

Figures measure(WatchedApplication& app, const bench::BenchPlant& plant, const Scenario& s, int runs) {
    session::ScopedGlobalLibrary library;
    plant.logIn(library.DBXConnection);
    library.DBXConnection.params().setValue("DEFAULT COMPANY", std::to_string(s.company));
    library.DBXConnection.open();

    report::TF_RControlePreEmbarqueV2 screen;
    screen.show();
    QApplication::processEvents();
    screen.DBLookupComboBoxEmpresa->setValue(platform::data::Variant(static_cast<double>(s.company)));
    screen.cxDateEditData->setDate(s.date);
    screen.DBLookupComboBox1->setValue(platform::data::Variant(static_cast<double>(s.destination)));
    QApplication::processEvents();

    PreviewWatch watch;
    app.watch = &watch;
    std::vector<double> page1, whole, gaps, alone;
    int pages = 0;
    for (int i = 0; i <= runs; ++i) {  // the first run warms the caches
        watch.reset();
        // A preview that never finishes would hang the modal loop: give up after a while.
        QTimer stop;
        stop.setSingleShot(true);
        QObject::connect(&stop, &QTimer::timeout, [] {
            if (screens::F_Preview7) screens::F_Preview7->close();
        });
        stop.start(120000);
        watch.clock.start();
        screen.B_Visualiza->click();
        QApplication::processEvents();
        if (watch.pageDrawnMs < 0 || watch.wholeMs < 0) {
            std::fprintf(stderr, "bench_preview: the preview never drew a page or never finished its layout\n");
            std::exit(1);
        }
        if (i) {
            page1.push_back(watch.pageDrawnMs);
            whole.push_back(watch.wholeMs);
            gaps.push_back(watch.worstGapMs);
        }

        // The same run without windows, laid out whole as printing does.
        QElapsedTimer t;
        t.start();
        report::Shipment shipment;
        shipment.company = platform::data::Variant(static_cast<double>(s.company));
        shipment.date = s.date;
        shipment.destination = platform::data::Variant(static_cast<double>(s.destination));
        screen.Relatorio.run(shipment);
        pages = screen.Relatorio.ppRelatorio.generate()->pageCount();
        if (i) alone.push_back(msSince(t));
        if (i && watch.pages != pages) {
            std::fprintf(stderr, "bench_preview: the preview laid out %d pages, the whole layout %d\n", watch.pages, pages);
            std::exit(1);
        }
    }
    app.watch = nullptr;
    return {median(page1), median(whole), *std::max_element(gaps.begin(), gaps.end()), median(alone), pages};
}

// What has to run before page 1 can exist, step by step, on a session of its
// own: the two keys, the main query read whole, and the first product's
// registers (with the slaughter kinds kept for the next products); medians
// of `runs`.
struct Steps {
    double key1, key2, main, firstRegisters;
    size_t mainRows, firstRegisterRows;
};

Steps stepsBeforePage1(const bench::BenchPlant& plant, const Scenario& s, int runs) {
    using platform::data::Variant;
    const auto connected = bench::openRoleSession(plant.db, plant.setup);
    auto& session = *connected;
    const auto shipment = bench::shipmentParams(s.company, s.date, s.destination);
    std::vector<double> k1, k2, mainQuery, registers;
    Steps steps{};
    for (int i = 0; i <= runs; ++i) {
        QElapsedTimer t;
        t.start();
        session.execute(report::statements::Q_InsereOP, shipment);
        const double a = msSince(t);
        session.execute(report::statements::Q_InsereRegistroAbate, {});
        const double b = msSince(t);
        std::vector<Variant> row, first;
        size_t rows = 0, column = 0;
        {
            auto cursor = session.open(report::statements::Q_Relatorio, shipment);
            while (column < cursor->columns().size() && cursor->columns()[column].name != "SEQUENCIAL_PRODUTO") ++column;
            if (column == cursor->columns().size()) throw std::runtime_error("the main query has no SEQUENCIAL_PRODUTO column");
            while (cursor->next(row)) {
                if (!rows++) first = row;
            }
        }
        const double c = msSince(t);
        size_t registerRows = 0;
        if (!first.empty()) {
            platform::data::ParamValues p;
            p["SEQUENCIAL_PRODUTO"] = first.at(column);
            auto cursor = session.open(report::statements::Q_Registros, p);
            while (cursor->next(row)) ++registerRows;
        }
        const double d = msSince(t);
        if (!i) continue;  // the first run warms the caches
        k1.push_back(a);
        k2.push_back(b - a);
        mainQuery.push_back(c - b);
        registers.push_back(d - c);
        steps.mainRows = rows;
        steps.firstRegisterRows = registerRows;
    }
    steps.key1 = median(k1);
    steps.key2 = median(k2);
    steps.main = median(mainQuery);
    steps.firstRegisters = median(registers);
    return steps;
}

void print(const Steps& s) {
    std::printf(
        "  before page 1: key 1 %.1f ms, key 2 %.1f ms, main query %.1f ms (%zu rows), "
        "first product's registers %.1f ms (%zu rows)\n",
        s.key1, s.key2, s.main, s.mainRows, s.firstRegisters, s.firstRegisterRows);
}

void print(const Scenario& s, const Figures& f, int runs) {
    std::printf("%s: company %lld, %s, destination %lld, %d pages (medians of %d runs)\n", s.title.c_str(),
                static_cast<long long>(s.company), server::demo::isoDate(s.date).c_str(), static_cast<long long>(s.destination),
                f.pages, runs);
    std::printf("  Visualiza to page 1 drawn:            %7.0f ms (goal <= 50 ms: %s)\n", f.page1,
                f.page1 <= 50 ? "met" : "MISSED");
    std::printf("  Visualiza to the last page laid out:   %7.0f ms\n", f.whole);
    std::printf("  the same layout whole, without windows: %6.0f ms (statements and every page)\n", f.layoutAlone);
    std::printf("  longest wait for input while laying out: %5.0f ms (goal <= 50 ms: %s)\n", f.worstGap,
                f.worstGap <= 50 ? "met" : "MISSED");
}

// The company and date with the most boxes, every destination of that day.
Scenario busiestDay(const bench::BenchPlant& plant) {
    std::map<std::pair<int64_t, platform::data::DateTime>, int> boxes;
    for (const auto& s : plant.shipments) boxes[{s.company, s.date}] += s.boxes;
    const auto best =
        std::max_element(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return {"every destination of the busiest day", best->first.first, best->first.second, 0};
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    WatchedApplication app(argc, argv);
    const auto options =
        bench::reportBenchOptions(argc, argv, {{"--days", 90}, {"--big-days", 365}, {"--scale", 5}, {"--runs", 5}});
    const int days = options.at("--days"), bigDays = options.at("--big-days"), runs = options.at("--runs");
    const int scale = options.at("--scale");

    const bench::BenchPlant plant = bench::generateBenchPlant("preview-plant", days);
    const auto& busiest = plant.busiest();
    const Scenario shipment{"busiest shipment of a " + std::to_string(days) + "-day plant", busiest.company, busiest.date,
                            busiest.destination};
    print(shipment, measure(app, plant, shipment, runs), runs);
    print(stepsBeforePage1(plant, shipment, runs));

    for (int times : {1, scale}) {
        const bench::BenchPlant big = bench::generateBenchPlant("preview-plant", bigDays, times);
        Scenario day = busiestDay(big);
        day.title += " of a " + std::to_string(bigDays) + "-day plant" +
                     (times > 1 ? " slaughtering " + std::to_string(times) + " times the animals" : "");
        print(day, measure(app, big, day, runs), runs);
        print(stepsBeforePage1(big, day, runs));
    }
    return 0;
}
