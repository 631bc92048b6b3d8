#include "platform/PictureCodecs.h"

#include "platform/MetafilePlayer.h"
#include "platform/PictureFile.h"
#include "platform/Resample.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace plat {

void FailPicture(const QString& source, const QString& why)
{
    if (source.isEmpty())
        throw FormatError(why);
    throw FormatError(QStringLiteral("%1: %2").arg(source, why));
}



void CheckPictureSize(const QString& source, qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0)
        FailPicture(source, QStringLiteral("Invalid picture size %1 x %2").arg(w).arg(h));
    if (w * h > kMaxPicturePixels)
        FailPicture(source, QStringLiteral("Picture too large (%1 x %2 pixels)").arg(w).arg(h));
}

static QImage readWithQt(const QByteArray& data, const char* format, const QString& source, const char* what)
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
        CheckPictureSize(source, s.width(), s.height());
    QImage img;
    if (!reader.read(&img) || img.isNull())
        FailPicture(source, QStringLiteral("Invalid %1 picture (%2)").arg(QLatin1String(what), reader.errorString()));
    return img;
}

static std::uint8_t at(const QByteArray& d, qint64 i) { return std::uint8_t(d[qsizetype(i)]); }

// A GIF's blocks must all be in the file up to its trailer (or the end of a
// whole picture), and its coded data must be able to hold its pictures: a
// code of 12 bits gives at most 4096 pixels.
void CheckGifComplete(const QByteArray& d, const QString& source)
{
    const qint64 size = d.size();
    if (size < 13 || at(d, 0) != 'G' || at(d, 1) != 'I' || at(d, 2) != 'F')
        return;
    const auto early = [&](const char* where) {
        FailPicture(source, QStringLiteral("The GIF picture ends early (%1 bytes, in %2)").arg(size).arg(QLatin1String(where)));
    };
    ScanLetGo scan(size);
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
            scan.passed(pos);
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
void CheckBmpRle(const QByteArray& d, qint64 offset, qint64 w, qint64 rows, bool rle8, const QString& source)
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
    ScanLetGo scan(size);
    qint64 pos = offset, row = 0;
    while (row < rows) {
        scan.passed(pos);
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


QImage ReadPng(const QByteArray& data, const QString& source) { return readWithQt(data, "PNG", source, "PNG"); }

namespace {
// A Targa file has no mark of its own: a header whose every field is one a
// Targa picture may have, after every kind that has a mark. A colour-mapped
// picture (types 1 and 9) holds its map.
bool looksLikeTga(const QByteArray& d)
{
    if (d.size() < 18)
        return false;
    const auto b = [&](int i) { return std::uint8_t(d[i]); };
    const int mapType = b(1), type = b(2), mapBits = b(7), bpp = b(16), desc = b(17);
    const int w = b(12) | b(13) << 8, h = b(14) | b(15) << 8;
    if (mapType > 1 || !(type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11))
        return false;
    if ((type == 1 || type == 9) && mapType != 1)
        return false;
    if (w == 0 || h == 0 || !(bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32) || (desc & 0xC0))
        return false;
    return mapType == 0 || mapBits == 15 || mapBits == 16 || mapBits == 24 || mapBits == 32;
}
} // namespace

PictureKind PictureKindOf(const QByteArray& data)
{
    if (data.size() < 10)
        return PictureKind::None;
    const auto begins = [&](const char* magic, qsizetype n) { return data.startsWith(QByteArrayView(magic, n)); };
    if (begins("\x89PNG", 4))
        return PictureKind::Png;
    if (begins("\xFF\xD8", 2))
        return PictureKind::Jpeg;
    if (begins("II*\0", 4) || begins("MM\0*", 4) || begins("II+\0", 4) || begins("MM\0+", 4))
        return PictureKind::Tiff;
    if (begins("BM", 2))
        return PictureKind::Bmp;
    if (begins("GIF8", 4))
        return PictureKind::Gif;
    if (std::uint8_t(data[0]) == 0x0A && std::uint8_t(data[1]) <= 5 && std::uint8_t(data[2]) <= 1)
        return PictureKind::Pcx;
    switch (DetectMetafileKind(data)) {
    case MetafileKind::Wmf:
    case MetafileKind::PlaceableWmf: return PictureKind::Wmf;
    case MetafileKind::Emf: return PictureKind::Emf;
    case MetafileKind::Unknown: break;
    }
    if (looksLikeTga(data))
        return PictureKind::Tga;
    return PictureKind::None;
}

QSize PictureHeaderSize(const QByteArray& data)
{
    switch (PictureKindOf(data)) {
    case PictureKind::Png: return PngHeaderSize(data);
    case PictureKind::Jpeg: return JpegHeaderSize(data);
    case PictureKind::Tiff: return TiffHeaderSize(data);
    case PictureKind::Bmp: return BmpHeaderSize(data);
    case PictureKind::Gif: return GifHeaderSize(data);
    case PictureKind::Pcx: return PcxHeaderSize(data);
    case PictureKind::Tga: return TgaHeaderSize(data);
    case PictureKind::None:
    case PictureKind::Wmf:
    case PictureKind::Emf: break;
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

namespace {

// The checksum of the bytes being read, while ReadResampled reads them.
thread_local const char* t_crcData = nullptr;
thread_local qint64 t_crcSize = 0;
thread_local std::uint32_t t_crc = 0;

struct KeptTarget {
    qint64 size = 0;
    std::uint32_t crc = 0;
    int width = 0, height = 0; // of the whole picture's target (no part, every row)
    QImage image;
    bool holds(qint64 fileSize, std::uint32_t fileCrc, int w, int h) const
    {
        return !image.isNull() && size == fileSize && crc == fileCrc && width == w && height == h;
    }
};

std::mutex g_targetLock;
KeptTarget g_target;

QImage readKind(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                SourceRows rows)
{
    switch (PictureKindOf(data)) {
    case PictureKind::Png: return ReadPngResampled(data, width, height, source, part, rows);
    case PictureKind::Jpeg: return ReadJpegResampled(data, width, height, source, part, rows);
    case PictureKind::Tiff: return ReadTiffResampled(data, width, height, source, part, rows);
    case PictureKind::Bmp: return ReadBmpResampled(data, width, height, source, part, rows);
    case PictureKind::Gif: return ReadGifResampled(data, width, height, source, part, rows);
    case PictureKind::Pcx: return ReadPcxResampled(data, width, height, source, part, rows);
    case PictureKind::Tga: return ReadTgaResampled(data, width, height, source, part, rows);
    case PictureKind::None:
    case PictureKind::Wmf:
    case PictureKind::Emf: break;
    }
    return {};
}

} // namespace

std::uint32_t PictureBytesCrc(const QByteArray& data)
{
    if (t_crcData && t_crcData == data.constData() && t_crcSize == data.size())
        return t_crc;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    const std::size_t size = std::size_t(data.size());
    std::uint32_t crc = 0;
    ScanLetGo letGo{qint64(size)};
    constexpr std::size_t kStep = std::size_t(1) << 20;
    for (std::size_t at = 0; at < size; at += kStep) {
        crc = Crc32(crc, bytes + at, std::min(kStep, size - at));
        letGo.passed(qint64(at + kStep));
    }
    return crc;
}

void ForgetKeptTarget()
{
    std::lock_guard<std::mutex> lock(g_targetLock);
    g_target = KeptTarget();
}

QImage ReadResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                     SourceRows rows)
{
    if (width <= 0 || height <= 0)
        return {};
    // Only a reading of the whole picture keeps its target or takes a kept
    // one: its key reads every byte, which a reading of some rows or of a
    // part (the first rows of a huge bitmap) must not pay for.
    const bool banded = rows.bands && rows.bands->rows > 0 && rows.bands->take;
    const bool whole = part.isNull() && rows.first == 0 && rows.count < 0;
    const QSize full = banded || !whole ? QSize() : PictureHeaderSize(data);
    const QSize made = part.isNull() ? QSize(width, height) : part.size();
    if (!full.isValid() || qint64(full.width()) * full.height() <= kRowReadPixels ||
        qint64(made.width()) * made.height() * 4 > kKeptTargetBytes)
        return readKind(data, width, height, source, part, rows);
    // A large picture: the target kept of it when it is the one asked for.
    const std::uint32_t crc = PictureBytesCrc(data);
    {
        std::lock_guard<std::mutex> lock(g_targetLock);
        if (g_target.holds(data.size(), crc, width, height))
            return g_target.image;
    }
    struct Known {
        Known(const QByteArray& d, std::uint32_t c)
        {
            t_crcData = d.constData();
            t_crcSize = d.size();
            t_crc = c;
        }
        ~Known() { t_crcData = nullptr; }
    } known(data, crc);
    QImage img = readKind(data, width, height, source, part, rows);
    if (!img.isNull() && img.sizeInBytes() <= kKeptTargetBytes) {
        KeptTarget kept;
        kept.size = data.size();
        kept.crc = crc;
        kept.width = width;
        kept.height = height;
        kept.image = img;
        std::lock_guard<std::mutex> lock(g_targetLock);
        g_target = std::move(kept);
    }
    return img;
}

} // namespace plat
