#pragma once
// Report archive bytes written field by field as the format lays them out
// (platform/reporting/archive_device.cpp: little-endian, single-precision
// floats, a text as its UTF-16 byte count and code units), for tests and
// benchmarks that need archives the writer never makes: beyond the
// format's limits, or with texts that share their lines.

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>

namespace testsupport {

class RawArchive {
public:
    // The header, then the document's size and its cancelled flag; the
    // caller goes on with the font count, the fonts, the page count, ...
    explicit RawArchive(float widthMm = 297, float heightMm = 210) { u32(0x52414631).u16(1).f32(widthMm).f32(heightMm).u8(0); }
    RawArchive& u8(quint8 v) { return raw(&v, 1); }
    RawArchive& u16(quint16 v) {
        v = qToLittleEndian(v);
        return raw(&v, 2);
    }
    RawArchive& u32(quint32 v) {
        v = qToLittleEndian(v);
        return raw(&v, 4);
    }
    RawArchive& f32(float f) {
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        return u32(bits);
    }
    RawArchive& text(const QString& s) {
        u32(quint32(s.size() * 2));
        for (QChar c : s) u16(c.unicode());
        return *this;
    }
    RawArchive& font(const QString& family = QStringLiteral("Arial"), float sizePt = 8) {
        return text(family).f32(sizePt).u8(0).u8(0).u8(0).f32(2.8f).f32(3.5f);
    }
    // Width and height; the item count and the items follow, then the line count and the lines.
    RawArchive& page(float widthMm = 297, float heightMm = 210) { return f32(widthMm).f32(heightMm); }
    RawArchive& textItem(quint16 font, quint32 firstLine, quint32 lineCount, float x = 10, float y = 10, bool clip = false) {
        return u8(0)
            .u8(0)
            .u8(clip ? 1 : 0)
            .u16(font)
            .f32(x)
            .f32(y)
            .f32(40)
            .f32(4)
            .f32(0)
            .u32(0xff000000)
            .u32(0)
            .u32(firstLine)
            .u32(lineCount);
    }
    RawArchive& rectItem(float x = 10, float y = 10) {
        return u8(2).u8(0).u8(0).u16(0).f32(x).f32(y).f32(20).f32(5).f32(0.5f).u32(0xff000000).u32(0xffeeeeee).u32(0).u32(0);
    }
    RawArchive& line(const QString& s, float widthMm = 30) { return text(s).f32(widthMm); }

    QByteArray bytes;

private:
    RawArchive& raw(const void* p, int n) {
        bytes.append(static_cast<const char*>(p), n);
        return *this;
    }
};

}  // namespace testsupport
