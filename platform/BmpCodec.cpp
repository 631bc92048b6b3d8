// Bitmap files, whole or a row at a time straight into the size they are
// drawn at: the file header, then the device-independent bitmap after it,
// whose rows the one reader of such bitmaps (DibRows) gives.
#include "platform/DibRows.h"
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <QList>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace plat {

namespace {

quint32 le32(const QByteArray& d, qint64 at)
{
    return quint32(quint8(d[at])) | quint32(quint8(d[at + 1])) << 8 | quint32(quint8(d[at + 2])) << 16 |
           quint32(quint8(d[at + 3])) << 24;
}
int le16(const QByteArray& d, qint64 at) { return int(quint8(d[at])) | int(quint8(d[at + 1])) << 8; }

} // namespace

QSize BmpHeaderSize(const QByteArray& data)
{
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const quint32 headerSize = le32(data, 14);
    qint64 w = 0, h = 0;
    if (headerSize == 12) {
        w = le16(data, 18);
        h = le16(data, 20);
    } else if (headerSize >= 40 && data.size() >= 26) {
        w = qint32(le32(data, 18));
        h = std::abs(qint64(qint32(le32(data, 22))));
    }
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return {};
    return QSize(int(w), int(h));
}

namespace {

// A bitmap file's header, colour table and pixels, checked: a header, depth
// or coding no bitmap has is refused naming the file, as are pixels that
// end early.
struct BmpParts {
    DibHeader h;
    QByteArrayView info, bits;
};

BmpParts OpenBmp(const QByteArray& data, const QString& source)
{
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        FailPicture(source, QStringLiteral("Not a bitmap file (%1 bytes)").arg(data.size()));
    const auto fail = [&source](const QString& why) { FailPicture(source, why); };
    BmpParts b;
    const QByteArrayView file(data);
    b.info = file.sliced(14);
    b.h = ReadDibHeader(b.info, kMaxPicturePixels, fail);
    const DibHeader& h = b.h;
    const quint32 offset = le32(data, 10);
    if (offset > quint32(data.size()))
        FailPicture(source, QStringLiteral("The bitmap's pixels start at byte %1, past its end (%2 bytes)")
                                .arg(offset)
                                .arg(data.size()));
    b.bits = file.sliced(offset);
    CheckPictureSize(source, h.width, h.rows());
    const bool rle8 = h.compression == kDibRle8 && h.bpp == 8, rle4 = h.compression == kDibRle4 && h.bpp == 4;
    const bool plain = h.compression == kDibRgb;
    const bool fields = h.compression == kDibBitfields && (h.bpp == 16 || h.bpp == 32);
    if (!(rle8 || rle4 || plain || fields))
        FailPicture(source, QStringLiteral("A bitmap of %1 bits with a coding no bitmap file has (compression %2)")
                                .arg(h.bpp)
                                .arg(h.compression));
    if (rle8 || rle4)
        CheckBmpRle(data, offset, h.width, h.rows(), rle8, source);
    return b;
}

// Colours as the toolkit's reader of bitmap files took them (5-bit samples
// shifted up, 31 giving 248; alpha only from a stated mask), so a file
// gives the picture it always gave.
DibRules FileRules() { return DibRules{DibAlpha::StatedMask, true, kMaxPicturePixels}; }

} // namespace

QImage ReadBmpResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0 || data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const BmpParts b = OpenBmp(data, source);
    DibRows dib(b.info, b.bits, FileRules(), [&source](const QString& why) { FailPicture(source, why); });
    RowSink into(dib.width(), dib.height(), width, height, part, rows, !dib.topDown(), false, source);
    if (!into.ok())
        return {};
    while (!into.done()) {
        if (into.takesNext()) {
            into.addRow32(dib.next(true));
        } else {
            dib.next(false);
            into.skipRow();
        }
    }
    return into.result();
}

QImage ReadBmp(const QByteArray& data, const QString& source)
{
    const BmpParts b = OpenBmp(data, source);
    DibRows dib(b.info, b.bits, FileRules(), [&source](const QString& why) { FailPicture(source, why); });
    const DibHeader& h = dib.header();
    // The picture in the form the bitmap holds it: 1 bit as a two-colour
    // picture, 4 and 8 bits as indices into the bitmap's colour table, the
    // rest as colours, with alpha where a mask states it.
    const bool alpha = h.compression == kDibBitfields && h.masks[3] != 0;
    const QImage::Format format = h.bpp == 1   ? QImage::Format_Mono
                                  : h.bpp <= 8 ? QImage::Format_Indexed8
                                  : alpha      ? QImage::Format_ARGB32
                                               : QImage::Format_RGB32;
    QImage img(dib.width(), dib.height(), format);
    if (img.isNull())
        FailPicture(source, QStringLiteral("Out of memory for a bitmap of %1 x %2").arg(dib.width()).arg(dib.height()));
    if (h.bpp <= 8) {
        int highest = 0;
        for (int fr = 0; fr < dib.height(); ++fr) {
            const uchar* index = dib.nextIndices(true);
            uchar* line = img.scanLine(dib.upright(fr));
            if (h.bpp == 1) {
                std::memset(line, 0, std::size_t(img.bytesPerLine()));
                for (int x = 0; x < dib.width(); ++x)
                    if (index[x])
                        line[x / 8] |= uchar(0x80 >> (x % 8));
            } else {
                std::memcpy(line, index, std::size_t(dib.width()));
            }
            highest = std::max<int>(highest, *std::max_element(index, index + dib.width()));
        }
        // The bitmap's colour table; an index past its end is black, as
        // the row reader draws it.
        QList<QRgb> table;
        const int entries = std::max<int>(int(h.colours), highest + 1);
        for (int i = 0; i < entries; ++i)
            table.push_back(dib.colour(i) | 0xFF000000u);
        img.setColorTable(table);
    } else {
        for (int fr = 0; fr < dib.height(); ++fr)
            std::memcpy(img.scanLine(dib.upright(fr)), dib.next(true), std::size_t(dib.width()) * 4);
    }
    // The resolution the header states, where it states one.
    if (!h.core && data.size() >= 14 + 32) {
        const qint32 xpm = qint32(le32(data, 14 + 24)), ypm = qint32(le32(data, 14 + 28));
        if (xpm > 0)
            img.setDotsPerMeterX(xpm);
        if (ypm > 0)
            img.setDotsPerMeterY(ypm);
    }
    return img;
}

} // namespace plat
