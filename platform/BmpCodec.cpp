// Bitmap files read a row at a time straight into the size they are drawn
// at: the file header, then the device-independent bitmap after it, whose
// rows the one reader of such bitmaps (DibRows) gives.
#include "platform/DibRows.h"
#include "platform/PictureCodecs.h"
#include "platform/RowSink.h"

#include <cstdlib>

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

QImage ReadBmpResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows)
{
    if (width <= 0 || height <= 0 || data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return {};
    const quint32 headerSize = le32(data, 14);
    if (headerSize != 12 && (headerSize < 40 || headerSize > 124))
        return LeaveToWholeReader(source, 0, 0, QStringLiteral("a bitmap header of %1 bytes").arg(headerSize));
    // Depths no device-independent bitmap has are the whole reader's.
    const int bpp = headerSize == 12 ? le16(data, 24) : data.size() >= 30 ? le16(data, 28) : 0;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        const QSize stated = BmpHeaderSize(data);
        return LeaveToWholeReader(source, stated.width(), stated.height(),
                                  QStringLiteral("A bitmap of %1 bits").arg(bpp));
    }
    const auto fail = [&source](const QString& why) { FailPicture(source, why); };
    const QByteArrayView file(data);
    const QByteArrayView info = file.sliced(14);
    const DibHeader h = ReadDibHeader(info, kMaxPicturePixels, fail);
    const quint32 offset = le32(data, 10);
    if (offset > quint32(data.size()))
        FailPicture(source, QStringLiteral("The bitmap's pixels start at byte %1, past its end (%2 bytes)")
                                .arg(offset)
                                .arg(data.size()));
    const QByteArrayView bits = file.sliced(offset);
    CheckPictureSize(source, h.width, h.rows());
    const bool rle8 = h.compression == kDibRle8 && h.bpp == 8, rle4 = h.compression == kDibRle4 && h.bpp == 4;
    const bool plain = h.compression == kDibRgb;
    const bool fields = h.compression == kDibBitfields && (h.bpp == 16 || h.bpp == 32);
    if (!(rle8 || rle4 || plain || fields) || ((rle8 || rle4) && h.topDown()))
        return LeaveToWholeReader(source, h.width, h.rows(),
                                  QStringLiteral("A bitmap of %1 bits (compression %2)").arg(h.bpp).arg(h.compression));
    if (rle8 || rle4)
        CheckBmpRle(data, offset, h.width, h.rows(), rle8, source);
    // Colours as the whole reader (the toolkit's) takes them, so a file
    // gives one picture whichever reader reads it.
    DibRows dib(info, bits, DibRules{DibAlpha::StatedMask, true, kMaxPicturePixels}, fail);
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

} // namespace plat
