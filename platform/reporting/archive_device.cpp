#include "platform/reporting/archive_device.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include "platform/files/native.h"

namespace platform::reporting {

namespace {

// What a clerk reads when an archive cannot be shown: every wording is here.
struct Messages {
    static QString notAnArchive() { return QStringLiteral("O arquivo não é um arquivo de relatório"); }
    static QString damaged() { return QStringLiteral("O arquivo de relatório está danificado"); }
    static QString unsupportedVersion(int version) {
        return QStringLiteral("Versão %1 de arquivo de relatório não suportada").arg(version);
    }
    // Qt's or the system's own reason would follow the locale; the clerk reads Portuguese.
    static QString cannotOpen(const QString& path, int error) {
        return error == ENOENT ? QStringLiteral("O arquivo %1 não existe").arg(path)
                               : QStringLiteral("Não foi possível abrir o arquivo %1").arg(path);
    }
    static QString notARegularFile(const QString& path) {
        return QStringLiteral("Não foi possível abrir o arquivo %1: não é um arquivo comum").arg(path);
    }
    static QString tooLarge(const QString& path, qint64 mb) {
        return QStringLiteral(
                   "Não foi possível abrir o arquivo %1: tem mais de %2 MB, grande demais para um arquivo de relatório")
            .arg(path)
            .arg(mb);
    }
};

constexpr quint32 kMagic = 0x52414631;  // "RAF1"
constexpr quint16 kVersion = 1;
// A report of a hundred thousand pages is far below this.
constexpr qint64 kMaxArchiveBytes = qint64(512) << 20;

// Every number a file brings is checked against what a page can hold, so a
// hostile file cannot ask the painter or the viewer for absurd work or memory.
struct Range {
    float least, most;
};
constexpr Range kPageSize{1, 2000};        // mm
constexpr Range kCoordinate{-2000, 2000};  // positions and extents on a page, mm
constexpr Range kLength{0, 2000};          // font metrics, mm
constexpr Range kTextWidth{0, 100000};     // one measured text line, mm (a 4,000-character code fits)
constexpr Range kPen{0, 100};              // stroke weight, points
constexpr Range kFontSize{1, 1000};        // points

[[noreturn]] void fail(const QString& why) { throw OutputError(why.toStdString()); }

QDataStream& archiveStream(QDataStream& s) {
    s.setVersion(QDataStream::Qt_6_0);
    s.setByteOrder(QDataStream::LittleEndian);
    s.setFloatingPointPrecision(QDataStream::SinglePrecision);
    return s;
}

// The two directions of one record layout. Each record kind below lists its
// fields once, and the same list writes it (Writer) and reads it (Reader): a
// record's size cannot differ between the two.
class Writer {
public:
    explicit Writer(QDataStream& s) : s_(s) {}
    template <class T>
    void whole(const T& v) {
        s_ << v;
    }
    void number(const float& v, Range) { s_ << v; }
    void flag(const bool& v) { s_ << quint8(v); }
    template <class E>
    void choice(const E& v, E) {
        s_ << quint8(v);
    }
    void text(const QString& v) { s_ << v; }
    template <class T, class Record>
    void list(const std::vector<T>& records, Record record) {
        s_ << quint32(records.size());
        for (const T& r : records) record(*this, r);
    }

private:
    QDataStream& s_;
};

// Refuses a number that is not finite or out of its range, a choice beyond
// the last one, and a stream that ran out.
class Reader {
public:
    explicit Reader(QDataStream& s) : s_(s) {}
    template <class T>
    void whole(T& v) {
        s_ >> v;
    }
    void number(float& v, Range range) {
        s_ >> v;
        if (!(v >= range.least && v <= range.most)) fail(Messages::damaged());  // NaN fails too
    }
    void flag(bool& v) {
        quint8 raw = 0;
        s_ >> raw;
        v = raw != 0;
    }
    template <class E>
    void choice(E& v, E last) {
        quint8 raw = 0;
        s_ >> raw;
        if (raw > quint8(last)) fail(Messages::damaged());
        v = E(raw);
    }
    void text(QString& v) { s_ >> v; }
    // Records are read one by one: a count the bytes cannot hold runs out
    // of them at the first missing record, before it costs any memory.
    template <class T, class Record>
    void list(std::vector<T>& records, Record record) {
        quint32 count = 0;
        s_ >> count;
        records.clear();
        for (quint32 i = 0; i < count; ++i) {
            checkIntact();
            record(*this, records.emplace_back());
        }
        checkIntact();
    }
    void checkIntact() const {
        if (s_.status() != QDataStream::Ok) fail(Messages::damaged());
    }

private:
    QDataStream& s_;
};

template <class Io, class Font>
void fontRecord(Io& io, Font& f) {
    io.text(f.spec.family);
    io.number(f.spec.sizePt, kFontSize);
    io.flag(f.spec.bold);
    io.flag(f.spec.italic);
    io.flag(f.spec.underline);
    io.number(f.ascentMm, kLength);
    io.number(f.lineSpacingMm, kLength);
}

template <class Io, class Item>
void itemRecord(Io& io, Item& p) {
    io.choice(p.kind, Primitive::Rect);
    io.choice(p.align, Align::Right);
    io.whole(p.flags);
    io.whole(p.font);
    io.number(p.x, kCoordinate);
    io.number(p.y, kCoordinate);
    io.number(p.w, kCoordinate);
    io.number(p.h, kCoordinate);
    io.number(p.penPt, kPen);
    io.whole(p.color);
    io.whole(p.fill);
    io.whole(p.firstLine);
    io.whole(p.lineCount);
}

template <class Io, class Line>
void lineRecord(Io& io, Line& l) {
    io.text(l.text);
    io.number(l.widthMm, kTextWidth);
}

template <class Io, class P>
void pageRecord(Io& io, P& page) {
    io.number(page.widthMm, kPageSize);
    io.number(page.heightMm, kPageSize);
    io.list(page.items, [](auto& in, auto& item) { itemRecord(in, item); });
    io.list(page.lines, [](auto& in, auto& line) { lineRecord(in, line); });
}

template <class Io, class Doc>
void documentRecord(Io& io, Doc& doc) {
    io.number(doc.widthMm, kPageSize);
    io.number(doc.heightMm, kPageSize);
    io.flag(doc.cancelled);
    io.list(doc.fonts->fonts, [](auto& in, auto& font) { fontRecord(in, font); });
    io.list(doc.pages, [](auto& in, auto& page) { pageRecord(in, page); });
}

// A text's font and lines must be the document's own.
void checkReferences(const Page& page, size_t fontCount) {
    for (const auto& p : page.items)
        if (p.kind == Primitive::Text && (p.font >= fontCount || quint64(p.firstLine) + p.lineCount > page.lines.size()))
            fail(Messages::damaged());
}

// The whole file, when it is a regular file of a plausible size; a FIFO or a
// device is refused before anything is read from it.
QByteArray archiveFileBytes(const QString& path) {
    const int fd = files::openForReading(path.toStdString());
    if (fd < 0) fail(Messages::cannotOpen(path, errno));
    struct Closer {
        int fd;
        ~Closer() { files::closeFile(fd); }
    } closer{fd};
    const files::Entry entry = files::examineOpen(fd);
    if (entry.error != 0) fail(Messages::cannotOpen(path, entry.error));
    if (entry.kind != files::EntryKind::Regular) fail(Messages::notARegularFile(path));
    if (entry.size > uint64_t(kMaxArchiveBytes)) fail(Messages::tooLarge(path, kMaxArchiveBytes >> 20));
    QByteArray bytes(qsizetype(entry.size), Qt::Uninitialized);
    qsizetype have = 0;
    while (have < bytes.size()) {
        const long n = files::readSome(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0) fail(Messages::cannotOpen(path, errno));
        if (n == 0) break;  // cut short while we read: the parse says it is damaged
        have += n;
    }
    bytes.truncate(have);
    return bytes;
}

}  // namespace

QString defaultArchivePath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("ReportArchive.raf"));
}

QByteArray archiveBytes(const Document& doc) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    archiveStream(out) << kMagic << kVersion;
    Writer writer(out);
    documentRecord(writer, doc);
    return bytes;
}

std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes) {
    QDataStream in(bytes);
    quint32 magic = 0;
    quint16 version = 0;
    archiveStream(in) >> magic >> version;
    if (magic != kMagic) fail(Messages::notAnArchive());
    if (version != kVersion) fail(Messages::unsupportedVersion(version));
    auto doc = std::make_shared<Document>();
    Reader reader(in);
    documentRecord(reader, *doc);
    for (auto& page : doc->pages) {
        page.fonts = doc->fonts;
        checkReferences(page, doc->fonts->fonts.size());
    }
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

std::shared_ptr<Document> readArchive(const QString& path) { return documentFromArchive(archiveFileBytes(path)); }

}  // namespace platform::reporting
