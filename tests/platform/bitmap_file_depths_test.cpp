// Bitmap files of every depth and coding a bitmap file holds are read by the
// one bitmap reader, whole and a row at a time, and give the pixels
// ImageMagick decodes from the same file; 5-bit samples keep the rule the
// programs always read them by (31 gives 248).
#include "platform/PictureCodecs.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>

#include "support/ImageMagickDecode.h"
#include "support/PictureKinds.h"

using namespace plat;
using namespace picturekinds;

namespace {

QImage Colours(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * 5 + (y % 7) * 30) % 256, ((x ^ y) * 9) % 256,
                                     (x * 13 + y * 3) % 256));
    return img;
}

// Rows of run-length codes stored top row first: the codes of the picture
// turned upside down, under a negative height.
QByteArray TopDownRle(const QImage& src, bool eight)
{
    QByteArray b = BmpRle(src.mirrored(false, true), eight);
    const qint32 negative = -src.height();
    std::memcpy(b.data() + 22, &negative, 4);
    return b;
}

// A 32-bit bitmap with a 108-byte header whose masks state an alpha channel.
QByteArray AlphaMasks(const QImage& src)
{
    const int w = src.width(), h = src.height();
    const int offset = 14 + 108;
    QByteArray b = BmpHeaders({offset + w * h * 4, offset, 108, w, h, 32, 3, w * h * 4, 0});
    Le32(b, 0x00FF0000);
    Le32(b, 0x0000FF00);
    Le32(b, 0x000000FF);
    Le32(b, 0xFF000000);
    b.append(QByteArray(108 - 56, '\0'));
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = src.pixel(x, y);
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append(char(qAlpha(c)));
        }
    return b;
}

// A 16-bit bitmap of 5-5-5 samples, every pixel `pixel`.
QByteArray Sixteen(int w, int h, quint16 pixel)
{
    const int stride = (w * 2 + 3) / 4 * 4, offset = 14 + 40;
    QByteArray b = BmpHeaders({offset + stride * h, offset, 40, w, h, 16, 0, stride * h, 0});
    for (int y = 0; y < h; ++y) {
        QByteArray row;
        for (int x = 0; x < w; ++x)
            Le16(row, pixel);
        row.resize(stride, '\0');
        b.append(row);
    }
    return b;
}

struct DepthCase {
    const char* name;
    QByteArray bytes;
    int tolerance; // ImageMagick spreads 5- and 6-bit samples over 0..255
};

} // namespace

TEST(BitmapFileDepths, EveryDepthIsReadByTheOneReaderAsImageMagickReadsIt)
{
    if (!imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    QTemporaryDir dir;
    const QImage src = Colours(37, 23);
    const QImage opaque = src.convertToFormat(QImage::Format_RGB32);
    const std::vector<DepthCase> cases = {
        {"1 bit", WriteBmp(opaque, 1), 0},
        {"4 bits", WriteBmp(opaque, 2), 0},
        {"8 bits", WriteBmp(opaque, 3), 0},
        {"4 bits run-length, bottom row first", BmpRle(opaque, false), 0},
        {"4 bits run-length, top row first", TopDownRle(opaque, false), 0},
        {"8 bits run-length, bottom row first", BmpRle(opaque, true), 0},
        {"8 bits run-length, top row first", TopDownRle(opaque, true), 0},
        {"16 bits 5-5-5", WriteBmp(opaque, 4), 7},
        {"16 bits 5-6-5", WriteBmp(opaque, 5), 7},
        {"24 bits", WriteBmp(opaque, 6), 0},
        {"24 bits, top row first", BmpTopDown(opaque), 0},
        {"32 bits", WriteBmp(opaque, 7), 0},
        {"32 bits with an alpha mask", AlphaMasks(src), 0},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("depth.bmp"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QString why;
        const QImage reference = imagemagick::Decode(file, &why);
        ASSERT_FALSE(reference.isNull()) << why.toStdString();
        QImage whole, rows;
        try {
            whole = ReadBmp(c.bytes, file);
            rows = ReadResampled(c.bytes, reference.width(), reference.height(), file);
        } catch (const FormatError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_TRUE(imagemagick::Within(whole, reference, c.tolerance)) << "read whole";
        EXPECT_TRUE(imagemagick::Within(rows, reference, c.tolerance)) << "read a row at a time";
    }
}

TEST(BitmapFileDepths, FiveBitSamplesAreShiftedUpByBothReaders)
{
    // 31 in each sample: 248, whole and a row at a time.
    const QByteArray bytes = Sixteen(6, 4, 0x7FFF);
    const QImage whole = ReadBmp(bytes, QStringLiteral("five.bmp"));
    const QImage rows = ReadResampled(bytes, 6, 4, QStringLiteral("five.bmp"));
    ASSERT_FALSE(whole.isNull());
    ASSERT_FALSE(rows.isNull());
    EXPECT_EQ(whole.pixel(3, 2), qRgb(248, 248, 248));
    EXPECT_EQ(rows.pixel(3, 2), qRgb(248, 248, 248));
}

TEST(BitmapFileDepths, ACodingNoBitmapFileHasIsRefusedByName)
{
    // Run-length codes under a 24-bit depth: refused by both readers,
    // naming the file, whatever the picture's size.
    QByteArray bytes = WriteBmp(QImage(8, 8, QImage::Format_RGB32), 6);
    bytes[30] = 1;
    for (const bool whole : {true, false}) {
        try {
            if (whole)
                ReadBmp(bytes, QStringLiteral("odd.bmp"));
            else
                ReadResampled(bytes, 4, 4, QStringLiteral("odd.bmp"));
            ADD_FAILURE() << "the bitmap was read";
        } catch (const FormatError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("odd.bmp"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QLatin1String("compression 1"))) << e.message().toStdString();
        }
    }
}
