#include "platform/reporting/pdf_device.h"

#include "platform/reporting/page_painter.h"
#include "platform/reporting/units.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStandardPaths>

namespace platform::reporting {

namespace {
constexpr int kPdfResolution = 1200;
}

QString defaultPdfPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Report.pdf"));
}

QPageLayout pageLayoutFor(double widthMm, double heightMm) {
    const bool landscape = widthMm > heightMm;
    const QSizeF portrait = landscape ? QSizeF(heightMm, widthMm) : QSizeF(widthMm, heightMm);
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void writePdf(const Document& doc, const QString& path, const QString& title) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError("Cannot create the file " + path.toStdString() + ": " + file.errorString().toStdString());
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("R213"));
        writer.setPageLayout(pageLayoutFor(doc.widthMm, doc.heightMm));
        QPainter painter;
        if (!painter.begin(&writer)) throw OutputError("Cannot write PDF to " + path.toStdString());
        // Take the scale from the device once painting has begun.
        const double scale = writer.logicalDpiX() / kMmPerInch;
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (i > 0) writer.newPage();
            paintPage(painter, doc.pages[size_t(i)], scale);
        }
        if (doc.pages.empty()) painter.fillRect(QRectF(0, 0, 1, 1), Qt::transparent);
        painter.end();
    }
    if (!file.commit())
        throw OutputError("Cannot write the file " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace platform::reporting
