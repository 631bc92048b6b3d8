#include "platform/PictureCodecs.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace plat {

void FailPicture(const QString& source, const QString& why)
{
    if (source.isEmpty())
        throw FormatError(why);
    throw FormatError(QStringLiteral("%1: %2").arg(source, why));
}

namespace {


void checkSize(const QString& source, qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0)
        FailPicture(source, QStringLiteral("Invalid picture size %1 x %2").arg(w).arg(h));
    if (w * h > kMaxPicturePixels)
        FailPicture(source, QStringLiteral("Picture too large (%1 x %2 pixels)").arg(w).arg(h));
}

QImage readWithQt(const QByteArray& data, const char* format, const QString& source, const char* what)
{
    QBuffer buf;
    buf.setData(data);
    buf.open(QIODevice::ReadOnly);
    // Our own picture limit holds, not the general reader's smaller one.
    const int limitMb = int(kMaxPicturePixels * 4 / (1024 * 1024));
    if (QImageReader::allocationLimit() < limitMb)
        QImageReader::setAllocationLimit(limitMb);
    QImageReader reader(&buf, format);
    reader.setAutoTransform(false);
    const QSize s = reader.size();
    if (s.isValid())
        checkSize(source, s.width(), s.height());
    QImage img;
    if (!reader.read(&img) || img.isNull())
        FailPicture(source, QStringLiteral("Invalid %1 picture (%2)").arg(QLatin1String(what), reader.errorString()));
    return img;
}

std::uint8_t at(const QByteArray& d, qint64 i) { return std::uint8_t(d[qsizetype(i)]); }

// A GIF's blocks must all be in the file up to its trailer (or the end of a
// whole picture), and its coded data must be able to hold its pictures: a
// code of 12 bits gives at most 4096 pixels.
void checkGifComplete(const QByteArray& d, const QString& source)
{
    const qint64 size = d.size();
    if (size < 13 || at(d, 0) != 'G' || at(d, 1) != 'I' || at(d, 2) != 'F')
        return;
    const auto early = [&](const char* where) {
        FailPicture(source, QStringLiteral("The GIF picture ends early (%1 bytes, in %2)").arg(size).arg(QLatin1String(where)));
    };
    qint64 pos = 13;
    if (at(d, 10) & 0x80)
        pos += 3 * (qint64(1) << ((at(d, 10) & 7) + 1));
    // Sub-blocks up to their terminator; their bytes are returned.
    const auto subBlocks = [&](const char* where) {
        qint64 bytes = 0;
        for (;;) {
            if (pos >= size)
                early(where);
            const int n = at(d, pos++);
            if (n == 0)
                return bytes;
            if (pos + n > size)
                early(where);
            pos += n;
            bytes += n;
        }
    };
    bool pictureEnded = false;
    for (;;) {
        if (pos >= size) {
            if (pictureEnded)
                return; // a whole picture without the trailer
            early("the header");
        }
        const int block = at(d, pos++);
        pictureEnded = false;
        if (block == 0x3B)
            return;
        if (block == 0x21) {
            if (pos >= size)
                early("an extension");
            ++pos;
            subBlocks("an extension");
        } else if (block == 0x2C) {
            if (pos + 9 > size)
                early("a picture's descriptor");
            const qint64 w = qint64(at(d, pos + 4)) | qint64(at(d, pos + 5)) << 8;
            const qint64 h = qint64(at(d, pos + 6)) | qint64(at(d, pos + 7)) << 8;
            const int flags = at(d, pos + 8);
            pos += 9;
            if (flags & 0x80)
                pos += 3 * (qint64(1) << ((flags & 7) + 1));
            if (pos >= size)
                early("a picture's colour table");
            ++pos; // the code size
            const qint64 coded = subBlocks("a picture's data");
            if (w * h > coded * 8 / 12 * 4096 + 4096)
                early("a picture's data");
            pictureEnded = true;
        } else {
            FailPicture(source, QStringLiteral("Invalid GIF picture (unknown block 0x%1 at byte %2)")
                             .arg(block, 2, 16, QLatin1Char('0'))
                             .arg(pos - 1));
        }
    }
}

// Run-length coded bitmaps (8 and 4 bits): the file must hold at least the
// shortest coding of every row (a run for every 255 pixels and the row's
// end), and the codes must reach the last row or the end-of-bitmap code
// inside the file. The general reader fills what is missing with black.
void checkBmpRle(const QByteArray& d, qint64 offset, qint64 w, qint64 rows, bool rle8, const QString& source)
{
    const qint64 size = d.size();
    const qint64 least = rows * (2 * ((w + 254) / 255) + 2);
    if (offset > size || size - offset < least)
        FailPicture(source, QStringLiteral("The bitmap holds %1 bytes, fewer than its %2 x %3 run-length coded pixels "
                                    "need (%4)")
                         .arg(size)
                         .arg(w)
                         .arg(rows)
                         .arg(offset + least));
    qint64 pos = offset, row = 0;
    while (row < rows) {
        if (pos + 2 > size)
            break;
        const int count = at(d, pos), code = at(d, pos + 1);
        pos += 2;
        if (count != 0)
            continue; // a run
        if (code == 0) {
            ++row; // end of a row
        } else if (code == 1) {
            return; // end of the bitmap
        } else if (code == 2) {
            if (pos + 2 > size)
                break;
            row += at(d, pos + 1);
            pos += 2;
        } else {
            // code pixels as they are, padded to a whole word.
            const qint64 bytes = rle8 ? code : (code + 1) / 2;
            pos += (bytes + 1) / 2 * 2;
            if (pos > size)
                break;
        }
    }
    if (row < rows)
        FailPicture(source, QStringLiteral("The bitmap's run-length coded pixels end early (row %1 of %2)").arg(row).arg(rows));
}

} // namespace

QImage ReadBmp(const QByteArray& data, const QString& source)
{
    // Uncompressed pixels must all be there: the general reader would fill a
    // short file's missing rows without a word.
    if (data.size() >= 34 && data[0] == 'B' && data[1] == 'M') {
        const auto u32 = [&](int at) {
            return quint32(quint8(data[at])) | quint32(quint8(data[at + 1])) << 8 |
                   quint32(quint8(data[at + 2])) << 16 | quint32(quint8(data[at + 3])) << 24;
        };
        const quint32 offset = u32(10), headerSize = u32(14);
        if (headerSize >= 40) {
            const qint64 w = qint32(u32(18)), h = qint32(u32(22));
            const int bpp = quint8(data[28]) | quint8(data[29]) << 8;
            const quint32 compression = u32(30);
            if ((compression == 1 && bpp == 8) || (compression == 2 && bpp == 4)) {
                if (w > 0 && h > 0) {
                    checkSize(source, w, h);
                    checkBmpRle(data, offset, w, h, compression == 1, source);
                }
            } else if ((compression == 0 || compression == 3) && w > 0 && h != 0 && bpp > 0 && bpp <= 32) {
                checkSize(source, w, std::abs(h));
                const qint64 stride = (w * bpp + 31) / 32 * 4;
                if (qint64(offset) + stride * std::abs(h) > data.size())
                    FailPicture(source, QStringLiteral("The bitmap holds %1 bytes, fewer than its header says (%2)")
                                     .arg(data.size())
                                     .arg(qint64(offset) + stride * std::abs(h)));
            }
        }
    }
    return readWithQt(data, "BMP", source, "bitmap");
}
QImage ReadPng(const QByteArray& data, const QString& source) { return readWithQt(data, "PNG", source, "PNG"); }
QImage ReadGif(const QByteArray& data, const QString& source)
{
    checkGifComplete(data, source);
    return readWithQt(data, "GIF", source, "GIF");
}

// ---------------------------------------------------------------------------
// PCX: 128-byte header, run-length coded scan lines (one plane after the
// other within a line), an optional 256-colour palette at the end.

QImage ReadPcx(const QByteArray& data, const QString& source)
{
    ByteReader r(data, source);
    r.setRecord(QStringLiteral("header"));
    r.require(128, "PCX header");
    const int manufacturer = r.u8();
    r.u8(); // version
    const int encoding = r.u8();
    const int bpp = r.u8();
    const int xmin = r.u16();
    const int ymin = r.u16();
    const int xmax = r.u16();
    const int ymax = r.u16();
    r.skip(4); // resolution
    const QByteArray egaPalette = r.bytes(48);
    r.u8(); // reserved
    const int planes = r.u8();
    const int bytesPerLine = r.u16();
    r.seek(128);
    if (manufacturer != 0x0A || encoding > 1)
        r.fail(QStringLiteral("Not a PCX picture"));
    const qint64 w = qint64(xmax) - xmin + 1;
    const qint64 h = qint64(ymax) - ymin + 1;
    checkSize(source, w, h);
    const bool mono = bpp == 1 && planes == 1;
    const bool ega = bpp == 1 && planes >= 2 && planes <= 4;
    const bool indexed4 = (bpp == 2 || bpp == 4) && planes == 1;
    const bool indexed8 = bpp == 8 && planes == 1;
    const bool rgb = bpp == 8 && (planes == 3 || planes == 4);
    if (!(mono || ega || indexed4 || indexed8 || rgb))
        r.fail(QStringLiteral("Unsupported PCX pixel layout (%1 bits, %2 planes)").arg(bpp).arg(planes));
    if (qint64(bytesPerLine) * 8 < w * bpp)
        r.fail(QStringLiteral("PCX line length %1 too short").arg(bytesPerLine));
    const std::size_t lineBytes = std::size_t(bytesPerLine) * std::size_t(planes);

    // 256-colour palette: the last 769 bytes, starting with 0x0C.
    std::vector<QRgb> palette;
    std::size_t dataEnd = r.size();
    if (indexed8) {
        if (r.size() < 128 + 769 || std::uint8_t(data[qsizetype(r.size() - 769)]) != 0x0C)
            r.fail(QStringLiteral("PCX palette missing"));
        dataEnd = r.size() - 769;
        for (int i = 0; i < 256; ++i) {
            const char* p = data.constData() + (r.size() - 768) + i * 3;
            palette.push_back(qRgb(std::uint8_t(p[0]), std::uint8_t(p[1]), std::uint8_t(p[2])));
        }
    } else if (ega || indexed4) {
        for (int i = 0; i < 16; ++i)
            palette.push_back(qRgb(std::uint8_t(egaPalette[i * 3]), std::uint8_t(egaPalette[i * 3 + 1]),
                                   std::uint8_t(egaPalette[i * 3 + 2])));
    }

    QImage img(int(w), int(h), rgb ? (planes == 4 ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                                   : QImage::Format_Indexed8);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for the picture"));
    if (mono)
        img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    else if (!rgb) {
        QList<QRgb> table(palette.begin(), palette.end());
        img.setColorTable(table);
    }
    std::vector<std::uint8_t> line(lineBytes);
    std::size_t pos = 128;
    for (int y = 0; y < int(h); ++y) {
        r.setRecord(QStringLiteral("line %1").arg(y));
        std::size_t n = 0;
        while (n < lineBytes) {
            if (pos >= dataEnd)
                r.fail(QStringLiteral("Unexpected end of picture data"));
            std::uint8_t b = std::uint8_t(data[qsizetype(pos++)]);
            if (encoding == 1 && (b & 0xC0) == 0xC0) {
                std::size_t count = b & 0x3F;
                if (pos >= dataEnd)
                    r.fail(QStringLiteral("Unexpected end of picture data"));
                b = std::uint8_t(data[qsizetype(pos++)]);
                // A run may cross the end of a line; the rest is dropped.
                for (std::size_t k = 0; k < count && n < lineBytes; ++k)
                    line[n++] = b;
            } else {
                line[n++] = b;
            }
        }
        if (rgb) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < int(w); ++x) {
                const int rr = line[std::size_t(x)];
                const int gg = line[std::size_t(bytesPerLine) + std::size_t(x)];
                const int bb = line[2 * std::size_t(bytesPerLine) + std::size_t(x)];
                const int aa = planes == 4 ? line[3 * std::size_t(bytesPerLine) + std::size_t(x)] : 255;
                row[x] = qRgba(rr, gg, bb, aa);
            }
        } else {
            uchar* row = img.scanLine(y);
            for (int x = 0; x < int(w); ++x) {
                int v = 0;
                if (indexed8) {
                    v = line[std::size_t(x)];
                } else if (indexed4) {
                    const int bitPos = x * bpp;
                    v = (line[std::size_t(bitPos / 8)] >> (8 - bpp - bitPos % 8)) & ((1 << bpp) - 1);
                } else {
                    for (int p = 0; p < planes; ++p) {
                        const int bit = (line[std::size_t(p) * std::size_t(bytesPerLine) + std::size_t(x / 8)] >>
                                         (7 - x % 8)) & 1;
                        v |= bit << p;
                    }
                }
                row[x] = uchar(v);
            }
        }
    }
    if (mono)
        return img.convertToFormat(QImage::Format_Mono);
    return img;
}

// ---------------------------------------------------------------------------
// Targa: 18-byte header, image id, colour map, pixels (optionally run-length
// coded), bottom-up unless the descriptor says top-down.

QImage ReadTga(const QByteArray& data, const QString& source)
{
    ByteReader r(data, source);
    r.setRecord(QStringLiteral("header"));
    const int idLength = r.u8();
    const int mapType = r.u8();
    const int type = r.u8();
    const int mapFirst = r.u16();
    const int mapLength = r.u16();
    const int mapBits = r.u8();
    r.u16(); // x origin
    r.u16(); // y origin
    const int w = r.u16();
    const int h = r.u16();
    const int bpp = r.u8();
    const int desc = r.u8();
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (!(base == 1 || base == 2 || base == 3) || mapType > 1)
        r.fail(QStringLiteral("Unsupported Targa picture type %1").arg(type));
    checkSize(source, w, h);
    if (base == 1 && !(bpp == 8 && mapType == 1))
        r.fail(QStringLiteral("Unsupported colour-mapped Targa layout"));
    if (base == 2 && !(bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32))
        r.fail(QStringLiteral("Unsupported Targa pixel size %1").arg(bpp));
    if (base == 3 && bpp != 8)
        r.fail(QStringLiteral("Unsupported Targa grey pixel size %1").arg(bpp));
    r.skip(std::size_t(idLength));

    auto decode = [](const std::uint8_t* p, int bits) -> QRgb {
        switch (bits) {
        case 15:
        case 16: {
            const int v = p[0] | (p[1] << 8);
            const int rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
            return qRgb(rr * 255 / 31, gg * 255 / 31, bb * 255 / 31);
        }
        case 24: return qRgb(p[2], p[1], p[0]);
        case 32: return qRgba(p[2], p[1], p[0], p[3]);
        default: return qRgb(p[0], p[0], p[0]);
        }
    };

    std::vector<QRgb> map;
    if (mapType == 1) {
        r.setRecord(QStringLiteral("colour map"));
        const int entryBytes = (mapBits + 7) / 8;
        if (!(mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32))
            r.fail(QStringLiteral("Unsupported Targa colour map entry size %1").arg(mapBits));
        r.requireCount(mapLength, std::size_t(entryBytes), "colour map");
        const QByteArray raw = r.bytes(std::size_t(mapLength) * std::size_t(entryBytes));
        for (int i = 0; i < mapLength; ++i)
            map.push_back(decode(reinterpret_cast<const std::uint8_t*>(raw.constData()) + i * entryBytes, mapBits));
    }

    const int pixelBytes = (bpp + 7) / 8;
    const bool alpha = bpp == 32 && (desc & 0x0F) != 0;
    // What the file has left must be able to hold the picture its header
    // claims before the picture is allocated: every pixel when uncompressed,
    // one packet (a head and a pixel) for every 128 pixels when run-length
    // coded.
    const qint64 total = qint64(w) * h;
    const qint64 least = rle ? (total + 127) / 128 * (1 + pixelBytes) : total * pixelBytes;
    if (qint64(r.remaining()) < least)
        r.fail(QStringLiteral("The file holds %1 bytes of pixels, fewer than its %2 x %3 picture needs (%4)")
                   .arg(r.remaining())
                   .arg(w)
                   .arg(h)
                   .arg(least));
    QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for the picture"));
    const bool topDown = (desc & 0x20) != 0;
    const bool rightToLeft = (desc & 0x10) != 0;

    r.setRecord(QStringLiteral("pixels"));
    auto toColour = [&](const std::uint8_t* p) -> QRgb {
        if (base == 1) {
            const int idx = p[0] - mapFirst;
            if (idx < 0 || idx >= int(map.size()))
                r.fail(QStringLiteral("Colour index %1 outside the colour map").arg(p[0]));
            return map[std::size_t(idx)];
        }
        QRgb c = decode(p, bpp);
        return alpha ? c : (c | 0xFF000000u);
    };
    // The n-th pixel of the file goes straight to its place in the picture.
    const auto put = [&](qint64 n, QRgb c) {
        const int fileRow = int(n / w), fileCol = int(n % w);
        const int y = topDown ? fileRow : h - 1 - fileRow;
        const int x = rightToLeft ? w - 1 - fileCol : fileCol;
        reinterpret_cast<QRgb*>(img.scanLine(y))[x] = c;
    };
    qint64 n = 0;
    std::uint8_t px[4];
    while (n < total) {
        if (!rle) {
            r.require(std::size_t(pixelBytes), "pixel");
            for (int k = 0; k < pixelBytes; ++k)
                px[k] = r.u8();
            put(n++, toColour(px));
            continue;
        }
        const int head = r.u8();
        const int count = (head & 0x7F) + 1;
        if (head & 0x80) {
            r.require(std::size_t(pixelBytes), "run");
            for (int k = 0; k < pixelBytes; ++k)
                px[k] = r.u8();
            const QRgb c = toColour(px);
            for (int k = 0; k < count && n < total; ++k)
                put(n++, c);
        } else {
            r.requireCount(count, std::size_t(pixelBytes), "raw packet");
            for (int k = 0; k < count; ++k) {
                for (int b = 0; b < pixelBytes; ++b)
                    px[b] = r.u8();
                if (n < total)
                    put(n++, toColour(px));
            }
        }
    }
    return img;
}

namespace {
enum class RowKind { None, Png, Jpeg, Tiff };

// The kinds read row by row, by their first bytes.
RowKind rowKindOf(const QByteArray& data)
{
    const auto begins = [&](const char* magic, qsizetype n) { return data.startsWith(QByteArrayView(magic, n)); };
    if (begins("\x89PNG", 4))
        return RowKind::Png;
    if (begins("\xFF\xD8", 2))
        return RowKind::Jpeg;
    if (begins("II*\0", 4) || begins("MM\0*", 4) || begins("II+\0", 4) || begins("MM\0+", 4))
        return RowKind::Tiff;
    return RowKind::None;
}
} // namespace

QSize PictureHeaderSize(const QByteArray& data)
{
    switch (rowKindOf(data)) {
    case RowKind::Png: return PngHeaderSize(data);
    case RowKind::Jpeg: return JpegHeaderSize(data);
    case RowKind::Tiff: return TiffHeaderSize(data);
    case RowKind::None: break;
    }
    return {};
}

bool PictureRows(SourceRows& rows, int height)
{
    if (rows.first < 0 || rows.first >= height)
        return false;
    const int left = height - rows.first;
    rows.count = rows.count < 0 ? left : std::min(rows.count, left);
    return rows.count > 0;
}

QImage ReadResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                     SourceRows rows)
{
    if (width <= 0 || height <= 0)
        return {};
    switch (rowKindOf(data)) {
    case RowKind::Png: return ReadPngResampled(data, width, height, source, part, rows);
    case RowKind::Jpeg: return ReadJpegResampled(data, width, height, source, part, rows);
    case RowKind::Tiff: return ReadTiffResampled(data, width, height, source, part, rows);
    case RowKind::None: break;
    }
    return {};
}

} // namespace plat
