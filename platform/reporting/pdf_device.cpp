#include "platform/reporting/pdf_device.h"

#include "platform/reporting/page_painter.h"
#include "platform/reporting/units.h"

#include <QDir>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>

namespace platform::reporting {

namespace {

constexpr int kPdfResolution = 1200;

// Hands the PDF writer's bytes to the output file and keeps the first
// failure in the system's words: the writer itself ignores failed writes.
class OutputDevice : public QIODevice {
public:
    explicit OutputDevice(files::OutputFile& out) : out_(out) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    void throwIfFailed() const {
        if (!failure_.empty()) throw OutputError(failure_);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!failure_.empty()) return -1;
        try {
            out_.write(data, size_t(size));
            return size;
        } catch (const OutputError& e) {
            failure_ = e.what();
            setErrorString(QString::fromStdString(failure_));
            return -1;
        }
    }

private:
    files::OutputFile& out_;
    std::string failure_;
};

}  // namespace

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

bool writePdf(const Document& doc, const QString& path, const QString& title, const std::function<bool(int, int)>& progress) {
    files::OutputFile out(path.toStdString());
    return writePdf(doc, out, title, progress);
}

bool writePdf(const Document& doc, files::OutputFile& out, const QString& title, const std::function<bool(int, int)>& progress) {
    OutputDevice file(out);
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("R213"));
        writer.setPageLayout(pageLayoutFor(doc.widthMm, doc.heightMm));
        QPainter painter;
        if (!painter.begin(&writer)) {
            file.throwIfFailed();
            throw OutputError("Cannot write PDF to " + out.path());
        }
        // Take the scale from the device once painting has begun.
        const double scale = writer.logicalDpiX() / kMmPerInch;
        for (int i = 0; i < doc.pageCount(); ++i) {
            if (progress && !progress(i, doc.pageCount())) {
                painter.end();
                return false;  // uncommitted: the partial file goes, the path keeps what it had
            }
            if (i > 0) writer.newPage();
            paintPage(painter, doc.pages[size_t(i)], scale);
        }
        if (doc.pages.empty()) painter.fillRect(QRectF(0, 0, 1, 1), Qt::transparent);
        painter.end();
    }
    file.throwIfFailed();
    out.commit();
    return true;
}

}  // namespace platform::reporting
