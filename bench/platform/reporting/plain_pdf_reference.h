#pragma once
// The reference the report benchmarks measure against: plain QPainter
// drawing of a page comparable to the report's (same counts of texts, lines
// and boxes, texts varying per row) straight into QPdfWriter, with none of
// the engine's layout or data.

#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <sys/resource.h>

#include <chrono>

#include "platform/reporting/pdf_device.h"

namespace bench {

// Pages per second of wall time and of the process's CPU time.
struct Rate {
    double wall, cpu;
};

inline double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline Rate plainPdfPagesPerSecond(const QString& path, int pages) {
    const double c0 = cpuSeconds();
    const auto t0 = std::chrono::steady_clock::now();
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setPageLayout(platform::reporting::pageLayoutFor(297, 210));
    QPainter p(&writer);
    const double s = 1200 / 25.4;
    QFont small("Liberation Sans");
    small.setPointSizeF(8);
    QFont normal("Liberation Sans");
    normal.setPointSizeF(10);
    QPen thin(Qt::black, 0.75 / 72 * 1200);
    for (int page = 0; page < pages; ++page) {
        if (page) writer.newPage();
        p.setFont(normal);
        p.setPen(Qt::black);
        for (int i = 0; i < 24; ++i) p.drawText(QPointF((10 + i * 11) * s, 40 * s), QString("Cabeçalho %1").arg(i));
        for (int i = 0; i < 13; ++i) p.drawRect(QRectF(10 * s, (30 + i) * s, 20 * s, 5 * s));
        for (int row = 0; row < 37; ++row) {
            const double y = (60 + row * 4.233) * s;
            p.setFont(small);
            p.setPen(Qt::black);
            for (int c = 0; c < 9; ++c)
                p.drawText(QPointF((8 + c * 30) * s, y + 3 * s), QString("BR%1").arg(page * 1000 + row * 9 + c));
            p.setPen(thin);
            for (int c = 0; c < 12; ++c) p.drawLine(QPointF((6 + c * 24) * s, y), QPointF((6 + c * 24) * s, y + 4.233 * s));
            p.setPen(Qt::white);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(289 * s, y, 5 * s, 1.8 * s));
            p.setBrush(Qt::NoBrush);
        }
        p.setFont(small);
        p.setPen(Qt::black);
        for (int i = 0; i < 5; ++i) p.drawText(QPointF((10 + i * 50) * s, 200 * s), QString("Page %1").arg(page));
    }
    p.end();
    return {pages / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), pages / (cpuSeconds() - c0)};
}

}  // namespace bench
