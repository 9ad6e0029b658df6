#include "platform/reporting/archive_device.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <functional>
#include <type_traits>

#include "platform/files/native.h"

namespace platform::reporting {

namespace {

// What a clerk reads when an archive cannot be shown or written: every wording is here.
struct Messages {
    static QString notAnArchive() { return QStringLiteral("O arquivo não é um arquivo de relatório"); }
    static QString damaged() { return QStringLiteral("O arquivo de relatório está danificado"); }
    static QString cutShort() { return QStringLiteral("O arquivo de relatório está danificado: termina antes do fim"); }
    static QString unsupportedVersion(int version) {
        return QStringLiteral("Versão %1 de arquivo de relatório não suportada").arg(version);
    }
    // Read: the file asks for more than any report holds. Written: the report holds more than an archive takes.
    static QString beyondLimits(const QString& what) {
        return QStringLiteral("O arquivo de relatório passa do que o formato admite: %1").arg(what);
    }
    static QString tooLargeToArchive(const QString& what) {
        return QStringLiteral("O relatório é grande demais para um arquivo de relatório: %1").arg(what);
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
constexpr qsizetype kHeaderBytes = 6;  // magic and version

// What the format holds, far beyond any report (the busiest demo shipment:
// 190 pages in 5.5 MB; on its fullest page 695 items, 267 lines and 1,561
// characters; 67 characters on its longest line; 4 fonts), and near enough
// that any archive the reader takes shows a page within a second and in a
// few hundred MB: the document in memory is at most a few times the file,
// and painting a page costs what that page holds. The writer holds every
// document to the same limits, so what it writes it reads back.
struct Limits {
    static constexpr qint64 fileBytes = qint64(64) << 20;  // about 2,200 of the busiest pages
    static constexpr quint32 pages = 10000;
    static constexpr quint32 fonts = 1000;
    static constexpr int familyChars = 100;
    static constexpr quint32 itemsPerPage = 20000;
    static constexpr quint32 linesPerPage = 10000;
    static constexpr int lineChars = 10000;
    static constexpr qint64 pageChars = 200000;
    // Text beyond printable ASCII may need the shaper and the fallback fonts,
    // which cost a hundred times more a character (Chinese: 45 µs to shape
    // and draw) and a tenth of a millisecond a line.
    static constexpr qint64 pageCharsBeyondAscii = 10000;
    static constexpr qint64 pageLinesBeyondAscii = 2000;
    static constexpr quint64 lines = 1000000;  // in the document: a short line costs far more in memory than in the file
};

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
// record's size cannot differ between the two. Both hold a document to the
// format's limits: a list's count and a text's length.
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
    void text(const QString& v, int most) {
        if (v.size() > most) fail(Messages::tooLargeToArchive(QStringLiteral("um texto de mais de %1 caracteres").arg(most)));
        s_ << v;
    }
    template <class T, class Record>
    void list(const std::vector<T>& records, quint32 most, const char* what, Record record) {
        if (records.size() > most) fail(Messages::tooLargeToArchive(QStringLiteral("mais de %1 %2").arg(most).arg(what)));
        s_ << quint32(records.size());
        for (const T& r : records) record(*this, r);
    }

private:
    QDataStream& s_;
};

// Reads the bytes QDataStream wrote (little-endian, single-precision
// floats, texts as their UTF-16 byte count and code units) straight from
// memory, a field at a time. Refuses a number that is not finite or out of
// its range, a choice beyond the last one, a count or a length beyond the
// format's limits, and bytes that run out.
class Reader {
public:
    Reader(const char* data, qsizetype size) : at_(data), end_(data + size) {}
    template <class T>
    void whole(T& v) {
        static_assert(std::is_unsigned_v<T> && sizeof(T) <= 4);
        v = qFromLittleEndian<T>(take(sizeof(T)));
    }
    void number(float& v, Range range) {
        quint32 bits = 0;
        whole(bits);
        std::memcpy(&v, &bits, sizeof v);
        if (!(v >= range.least && v <= range.most)) fail(Messages::damaged());  // NaN fails too
    }
    void flag(bool& v) {
        quint8 raw = 0;
        whole(raw);
        v = raw != 0;
    }
    template <class E>
    void choice(E& v, E last) {
        quint8 raw = 0;
        whole(raw);
        if (raw > quint8(last)) fail(Messages::damaged());
        v = E(raw);
    }
    // The length is checked before anything is allocated for the text.
    void text(QString& v, int most) {
        quint32 bytes = 0;
        whole(bytes);
        if (bytes == 0xffffffffu) {
            v = QString();
            return;
        }
        if (bytes % 2) fail(Messages::damaged());
        if (bytes / 2 > quint32(most))
            fail(Messages::beyondLimits(QStringLiteral("um texto de mais de %1 caracteres").arg(most)));
        const char* units = take(bytes);
        if (bytes == 0) {
            v = QStringLiteral("");  // empty, not null: written back the same
            return;
        }
        v.resize(qsizetype(bytes / 2));
        std::memcpy(v.data(), units, bytes);
        if constexpr (QSysInfo::ByteOrder == QSysInfo::BigEndian)
            for (QChar& c : v) c = QChar(qFromLittleEndian<char16_t>(&c));
    }
    // A count is checked against the limit and then against the bytes left
    // (each record takes at least one), before it costs any memory.
    template <class T, class Record>
    void list(std::vector<T>& records, quint32 most, const char* what, Record record) {
        quint32 count = 0;
        whole(count);
        if (count > most) fail(Messages::beyondLimits(QStringLiteral("mais de %1 %2").arg(most).arg(what)));
        if (count > quint32(end_ - at_)) fail(Messages::cutShort());
        records.clear();
        records.reserve(count);
        for (quint32 i = 0; i < count; ++i) record(*this, records.emplace_back());
    }
    bool atEnd() const { return at_ == end_; }

private:
    const char* take(size_t n) {
        if (size_t(end_ - at_) < n) fail(Messages::cutShort());
        const char* at = at_;
        at_ += n;
        return at;
    }
    const char* at_;
    const char* end_;
};

template <class Io, class Font>
void fontRecord(Io& io, Font& f) {
    io.text(f.spec.family, Limits::familyChars);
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
    io.text(l.text, Limits::lineChars);
    io.number(l.widthMm, kTextWidth);
}

// A page's texts hold at most Limits::pageChars characters (and fewer
// beyond ASCII), each text's
// font and lines are the document's own, and every line belongs to one text
// at most, in drawing order, as layout makes them: painting a page then
// costs what the page holds. Empty when the page keeps to that.
QString pageFault(const Page& page, size_t fontCount) {
    qint64 chars = 0, beyondAscii = 0, linesBeyondAscii = 0;
    for (const auto& line : page.lines) {
        chars += line.text.size();
        const qint64 before = beyondAscii;
        for (const QChar c : line.text) beyondAscii += c.unicode() < 0x20 || c.unicode() >= 0x7f;
        linesBeyondAscii += beyondAscii != before;
    }
    if (chars > Limits::pageChars) return QStringLiteral("mais de %1 caracteres numa página").arg(Limits::pageChars);
    if (beyondAscii > Limits::pageCharsBeyondAscii)
        return QStringLiteral("mais de %1 caracteres além do ASCII numa página").arg(Limits::pageCharsBeyondAscii);
    if (linesBeyondAscii > Limits::pageLinesBeyondAscii)
        return QStringLiteral("mais de %1 linhas com caracteres além do ASCII numa página").arg(Limits::pageLinesBeyondAscii);
    quint64 next = 0;  // the first line no text has used yet
    for (const auto& p : page.items) {
        if (p.kind != Primitive::Text) continue;
        const quint64 end = quint64(p.firstLine) + p.lineCount;
        if (p.font >= fontCount || end > page.lines.size() || (p.lineCount && p.firstLine < next))
            return QStringLiteral("um texto cuja fonte ou cujas linhas não são as do documento");
        if (p.lineCount) next = end;
    }
    return {};
}

// `lines` counts the document's lines so far.
template <class Io, class P>
void pageRecord(Io& io, P& page, quint64& lines) {
    io.number(page.widthMm, kPageSize);
    io.number(page.heightMm, kPageSize);
    io.list(page.items, Limits::itemsPerPage, "itens numa página", [](auto& in, auto& item) { itemRecord(in, item); });
    io.list(page.lines, Limits::linesPerPage, "linhas numa página", [](auto& in, auto& line) { lineRecord(in, line); });
    lines += page.lines.size();
}

template <class Io, class Doc>
void documentRecord(Io& io, Doc& doc, const std::function<void(const QString&)>& beyond) {
    io.number(doc.widthMm, kPageSize);
    io.number(doc.heightMm, kPageSize);
    io.flag(doc.cancelled);
    io.list(doc.fonts->fonts, Limits::fonts, "fontes", [](auto& in, auto& font) { fontRecord(in, font); });
    quint64 lines = 0;
    const size_t fontCount = doc.fonts->fonts.size();
    io.list(doc.pages, Limits::pages, "páginas", [&](auto& in, auto& page) {
        // A page is checked as it comes: what is read past a fault is one page at most.
        if constexpr (std::is_const_v<std::remove_reference_t<decltype(page)>>) {
            if (const QString fault = pageFault(page, fontCount); !fault.isEmpty()) beyond(fault);
            pageRecord(in, page, lines);
        } else {
            pageRecord(in, page, lines);
            if (const QString fault = pageFault(page, fontCount); !fault.isEmpty()) beyond(fault);
        }
        if (lines > Limits::lines) beyond(QStringLiteral("mais de %1 linhas de texto").arg(Limits::lines));
    });
}

// The file, when it is a regular file of a plausible size that starts as an
// archive: a FIFO or a device is refused before anything is read from it,
// and the header is read before the rest.
QByteArray archiveFileBytes(const std::string& systemName) {
    const QString path = QString::fromUtf8(systemName);  // for messages only
    const int fd = files::openForReading(systemName);
    if (fd < 0) fail(Messages::cannotOpen(path, errno));
    struct Closer {
        int fd;
        ~Closer() { files::closeFile(fd); }
    } closer{fd};
    const files::Entry entry = files::examineOpen(fd);
    if (entry.error != 0) fail(Messages::cannotOpen(path, entry.error));
    if (entry.kind != files::EntryKind::Regular) fail(Messages::notARegularFile(path));
    if (entry.size > uint64_t(Limits::fileBytes)) fail(Messages::tooLarge(path, Limits::fileBytes >> 20));
    auto readInto = [&](QByteArray& bytes, qsizetype from) {
        qsizetype have = from;
        while (have < bytes.size()) {
            const long n = files::readSome(fd, bytes.data() + have, size_t(bytes.size() - have));
            if (n < 0) fail(Messages::cannotOpen(path, errno));
            if (n == 0) break;  // cut short while we read: the parse says so
            have += n;
        }
        bytes.truncate(have);
    };
    QByteArray bytes(qMin<qsizetype>(kHeaderBytes, qsizetype(entry.size)), Qt::Uninitialized);
    readInto(bytes, 0);
    if (bytes.size() < 4 || qFromLittleEndian<quint32>(bytes.constData()) != kMagic) fail(Messages::notAnArchive());
    const qsizetype header = bytes.size();
    bytes.resize(qsizetype(entry.size));
    readInto(bytes, header);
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
    documentRecord(writer, doc, [](const QString& what) { fail(Messages::tooLargeToArchive(what)); });
    if (bytes.size() > Limits::fileBytes)
        fail(Messages::tooLargeToArchive(QStringLiteral("mais de %1 MB").arg(Limits::fileBytes >> 20)));
    return bytes;
}

std::shared_ptr<Document> documentFromArchive(const QByteArray& bytes) {
    if (bytes.size() < 4 || qFromLittleEndian<quint32>(bytes.constData()) != kMagic) fail(Messages::notAnArchive());
    if (bytes.size() < kHeaderBytes) fail(Messages::cutShort());
    if (bytes.size() > Limits::fileBytes)
        fail(Messages::beyondLimits(QStringLiteral("mais de %1 MB").arg(Limits::fileBytes >> 20)));
    const quint16 version = qFromLittleEndian<quint16>(bytes.constData() + 4);
    if (version != kVersion) fail(Messages::unsupportedVersion(version));
    auto doc = std::make_shared<Document>();
    Reader reader(bytes.constData() + kHeaderBytes, bytes.size() - kHeaderBytes);
    documentRecord(reader, *doc, [](const QString& what) { fail(Messages::beyondLimits(what)); });
    if (!reader.atEnd()) fail(Messages::damaged());
    for (auto& page : doc->pages) page.fonts = doc->fonts;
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

std::shared_ptr<Document> readArchiveNamed(const std::string& systemName) {
    return documentFromArchive(archiveFileBytes(systemName));
}

std::shared_ptr<Document> readArchive(const QString& path) { return readArchiveNamed(path.toStdString()); }

}  // namespace platform::reporting
