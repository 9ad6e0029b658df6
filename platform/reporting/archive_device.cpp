#include "platform/reporting/archive_device.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::reporting {

namespace {

constexpr quint32 kMagic = 0x52414631;  // "RAF1"
constexpr quint16 kVersion = 1;

QDataStream& writeStream(QDataStream& out) {
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    return out;
}

void fail(const QString& why) { throw OutputError(why.toStdString()); }

}  // namespace

QString defaultArchivePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("ReportArchive.raf"));
}

QByteArray archiveBytes(const Document& doc) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writeStream(out);
    out << kMagic << kVersion << doc.widthMm << doc.heightMm << quint8(doc.cancelled);
    out << quint32(doc.fonts->fonts.size());
    for (const auto& f : doc.fonts->fonts)
        out << f.spec.family << f.spec.sizePt << quint8(f.spec.bold) << quint8(f.spec.italic)
            << quint8(f.spec.underline) << f.ascentMm << f.lineSpacingMm;
    out << quint32(doc.pages.size());
    for (const auto& page : doc.pages) {
        out << page.widthMm << page.heightMm << quint32(page.items.size());
        for (const auto& p : page.items)
            out << quint8(p.kind) << quint8(p.align) << p.flags << p.font << p.x << p.y << p.w << p.h << p.penPt
                << quint32(p.color) << quint32(p.fill) << p.firstLine << p.lineCount;
        out << quint32(page.lines.size());
        for (const auto& l : page.lines) out << l.text << l.widthMm;
    }
    return bytes;
}

std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes) {
    QDataStream in(bytes);
    writeStream(in);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    if (magic != kMagic) fail(QStringLiteral("O arquivo não é um arquivo de relatório"));
    if (version != kVersion) fail(QStringLiteral("Versão %1 de arquivo de relatório não suportada").arg(version));
    auto doc = std::make_shared<Document>();
    quint8 cancelled = 0;
    quint32 fontCount = 0;
    in >> doc->widthMm >> doc->heightMm >> cancelled >> fontCount;
    doc->cancelled = cancelled != 0;
    auto checkCount = [&](quint32 n, int minBytes) {
        // A count larger than the bytes left can hold means a damaged file.
        if (in.status() != QDataStream::Ok || qint64(n) * minBytes > in.device()->bytesAvailable())
            fail(QStringLiteral("O arquivo de relatório está danificado"));
    };
    checkCount(fontCount, 4);
    for (quint32 i = 0; i < fontCount; ++i) {
        DocumentFont f;
        quint8 bold, italic, underline;
        in >> f.spec.family >> f.spec.sizePt >> bold >> italic >> underline >> f.ascentMm >> f.lineSpacingMm;
        f.spec.bold = bold;
        f.spec.italic = italic;
        f.spec.underline = underline;
        doc->fonts->fonts.push_back(f);
    }
    quint32 pageCount = 0;
    in >> pageCount;
    checkCount(pageCount, 12);
    doc->pages.resize(pageCount);
    for (auto& page : doc->pages) {
        page.fonts = doc->fonts;
        quint32 itemCount = 0, lineCount = 0;
        in >> page.widthMm >> page.heightMm >> itemCount;
        checkCount(itemCount, 43);
        page.items.resize(itemCount);
        for (auto& p : page.items) {
            quint8 kind, align;
            quint32 color, fill;
            in >> kind >> align >> p.flags >> p.font >> p.x >> p.y >> p.w >> p.h >> p.penPt >> color >> fill >> p.firstLine >>
                p.lineCount;
            if (kind > Primitive::Rect || align > quint8(Align::Right)) fail(QStringLiteral("O arquivo de relatório está danificado"));
            p.kind = Primitive::Kind(kind);
            p.align = Align(align);
            p.color = color;
            p.fill = fill;
        }
        in >> lineCount;
        checkCount(lineCount, 8);
        page.lines.resize(lineCount);
        for (auto& l : page.lines) in >> l.text >> l.widthMm;
        for (const auto& p : page.items)
            if (p.kind == Primitive::Text &&
                (p.font >= fontCount || quint64(p.firstLine) + p.lineCount > page.lines.size()))
                fail(QStringLiteral("O arquivo de relatório está danificado"));
    }
    if (in.status() != QDataStream::Ok) fail(QStringLiteral("O arquivo de relatório está danificado"));
    return doc;
}

void writeArchive(const Document& doc, const QString& path) {
    files::OutputFile out(path.toStdString());
    writeArchive(doc, out);
}

void writeArchive(const Document& doc, files::OutputFile& out) {
    const QByteArray bytes = archiveBytes(doc);
    out.write(bytes.constData(), size_t(bytes.size()));
    out.commit();
}

std::shared_ptr<Document> readArchive(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        // Qt's own reason would follow the locale; the clerk reads Portuguese.
        fail(QFileInfo::exists(path) ? QStringLiteral("Não foi possível abrir o arquivo %1").arg(path)
                                     : QStringLiteral("O arquivo %1 não existe").arg(path));
    return documentFromArchive(file.readAll());
}

}  // namespace platform::reporting
