// Compares two report archives page by page: the same pages, items, texts,
// fonts and positions; measured text widths and font metrics within a
// tolerance (two systems measure a font's glyphs a few thousandths of a
// millimetre apart), the print time masked. Prints the largest difference; exit 1 on the first
// real one, with where it is.
//
//   r213-archive-compare A.raf B.raf [TOLERANCE_MM]

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/reporting/archive_device.h"

namespace {

using platform::reporting::Document;
using platform::reporting::Primitive;

// The footer's print time is the only text that depends on the minute of the run.
bool printTime(const QString& text) {
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"));
    return stamp.match(text).hasMatch();
}

int differ(const std::string& where) {
    std::fprintf(stderr, "r213-archive-compare: %s\n", where.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: r213-archive-compare A.raf B.raf [TOLERANCE_MM]\n");
        return 2;
    }
    const double tolerance = argc == 4 ? std::atof(argv[3]) : 0;
    try {
        const auto a = platform::reporting::readArchive(QString::fromLocal8Bit(argv[1]));
        const auto b = platform::reporting::readArchive(QString::fromLocal8Bit(argv[2]));
        if (a->pageCount() != b->pageCount())
            return differ(std::to_string(a->pageCount()) + " pages against " + std::to_string(b->pageCount()));
        double worst = 0;
        auto near = [&](double x, double y) {
            worst = std::max(worst, std::fabs(x - y));
            return std::fabs(x - y) <= tolerance;
        };
        const auto& fa = a->fonts->fonts;
        const auto& fb = b->fonts->fonts;
        if (fa.size() != fb.size()) return differ("the font tables differ in size");
        for (size_t i = 0; i < fa.size(); ++i)
            if (!(fa[i].spec == fb[i].spec) || !near(fa[i].ascentMm, fb[i].ascentMm) ||
                !near(fa[i].lineSpacingMm, fb[i].lineSpacingMm))
                return differ("font " + std::to_string(i) + " differs");
        for (int p = 0; p < a->pageCount(); ++p) {
            const auto& pa = a->pages[size_t(p)];
            const auto& pb = b->pages[size_t(p)];
            const std::string page = "page " + std::to_string(p + 1);
            if (pa.widthMm != pb.widthMm || pa.heightMm != pb.heightMm) return differ(page + ": paper size");
            if (pa.items.size() != pb.items.size() || pa.lines.size() != pb.lines.size())
                return differ(page + ": " + std::to_string(pa.items.size()) + " items against " +
                              std::to_string(pb.items.size()));
            for (size_t i = 0; i < pa.items.size(); ++i) {
                Primitive x = pa.items[i], y = pb.items[i];
                if (!(x == y)) return differ(page + ", item " + std::to_string(i) + ": kind, place, font or colour");
            }
            for (size_t i = 0; i < pa.lines.size(); ++i) {
                if (pa.lines[i].text != pb.lines[i].text && !(printTime(pa.lines[i].text) && printTime(pb.lines[i].text)))
                    return differ(page + ": \"" + pa.lines[i].text.toStdString() + "\" against \"" +
                                  pb.lines[i].text.toStdString() + "\"");
                if (!near(pa.lines[i].widthMm, pb.lines[i].widthMm))
                    return differ(page + ": the width of \"" + pa.lines[i].text.toStdString() + "\"");
            }
        }
        std::printf("%d pages equal, widths within %.4f mm\n", a->pageCount(), worst);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "r213-archive-compare: %s\n", e.what());
        return 2;
    }
}
