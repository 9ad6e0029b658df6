// Times r213-report as a user runs it, a whole process, on the busiest
// shipment of the demo plant (90 days, seed 2024), against a process of the
// same kind that starts Qt and draws the same number of plain pages into a PDF
// with no query and no layout: what the report costs above writing its pages.
//
//   bench_r213_process [--settings FILE] [--days N] [--runs N]
//
// Both processes run alternately; the medians and their ratio are printed
// (goal: at most 1.3x).

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/platform/reporting/plain_pdf_reference.h"
#include "bench/src/report/bench_plant.h"

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs a program to its end and gives its wall time in milliseconds.
double timedRun(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "bench_r213_process: %s failed\n", qPrintable(program));
        std::exit(1);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

int pdfPageCount(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished();
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The reference process: Qt started as r213-report starts it, then the plain pages.
    if (argc == 4 && std::string(argv[1]) == "--plain-pdf") {
        QApplication app(argc, argv);
        bench::plainPdfPagesPerSecond(QString::fromLocal8Bit(argv[3]), std::stoi(argv[2]));
        return 0;
    }
    QApplication app(argc, argv);
    const auto options = bench::reportBenchOptions(argc, argv, {{"--days", 90}, {"--runs", 7}});
    const int days = options.at("--days"), runs = options.at("--runs");
    const bench::BenchPlant plant = bench::generateBenchPlant("process-plant", days);
    const auto& busiest = plant.busiest();

    QTemporaryDir out;
    const QString reportPdf = out.filePath(QStringLiteral("report.pdf")), plainPdf = out.filePath(QStringLiteral("plain.pdf"));
    const QStringList reportArguments = {
        QStringLiteral("--db"),          QString::fromStdString(plant.db.string()),
        QStringLiteral("--company"),     QString::number(busiest.company),
        QStringLiteral("--date"),        QString::fromStdString(server::demo::isoDate(busiest.date)),
        QStringLiteral("--destination"), QString::number(busiest.destination),
        QStringLiteral("--pdf"),         reportPdf,
        QStringLiteral("--settings"),    QString::fromStdString(session::moduleSettingsPath())};
    timedRun(QStringLiteral(R213_REPORT_BIN), reportArguments);  // warms the file cache
    const int pages = pdfPageCount(reportPdf);
    const QStringList plainArguments = {QStringLiteral("--plain-pdf"), QString::number(pages), plainPdf};

    std::vector<double> report, plain;
    for (int i = 0; i < runs; ++i) {
        report.push_back(timedRun(QStringLiteral(R213_REPORT_BIN), reportArguments));
        plain.push_back(timedRun(QCoreApplication::applicationFilePath(), plainArguments));
    }
    const double r = median(report), p = median(plain);
    std::printf("busiest shipment of a %d-day plant: company %lld, %s, destination %lld, %d boxes, %d pages\n", days,
                static_cast<long long>(busiest.company), server::demo::isoDate(busiest.date).c_str(),
                static_cast<long long>(busiest.destination), busiest.boxes, pages);
    std::printf("r213-report, whole process:          median %.0f ms over %d runs\n", r, runs);
    std::printf("plain PDF of %d pages, whole process: median %.0f ms\n", pages, p);
    std::printf("ratio %.2fx (goal <= 1.3x: %s)\n", r / p, r / p <= 1.3 ? "met" : "MISSED");
    return 0;
}
