#pragma once
// A small progressive JPEG (64 x 64 green pixels) whose frame header
// declares another size: a picture that its reader judges from the header
// alone (a progressive one beyond the decoder's coefficient bound is
// refused before anything is decoded) in a file of a few hundred bytes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>

namespace test {

inline QByteArray ProgressiveJpegDeclaring(int width, int height)
{
    QImage small(64, 64, QImage::Format_RGB32);
    small.fill(qRgb(0, 255, 0));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    QImageWriter writer(&buf, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(small))
        return {};
    // The frame header of a progressive picture (SOF2): its length, the
    // sample precision, then the height and the width, big-endian.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    if (sof < 0)
        return {};
    jpeg[sof + 5] = char((height >> 8) & 0xFF);
    jpeg[sof + 6] = char(height & 0xFF);
    jpeg[sof + 7] = char((width >> 8) & 0xFF);
    jpeg[sof + 8] = char(width & 0xFF);
    return jpeg;
}

} // namespace test
