// A picture read from its file is read where the row reader needs it, never
// into memory whole: the pages of the file the reader has passed are let
// go as it goes, the first rows of a huge uncompressed picture are read
// alone, and a file another program changes while it is read is refused by
// name. What the reader holds of the file is counted where it lets go, from
// the pages of the mapping this process holds (its page table).
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include "support/HeldPages.h"
#include "support/PictureKinds.h"

using namespace plat;
using heldpages::HeldCounter;

namespace {

void Write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void Put16(QByteArray& b, int at, int v) { qToLittleEndian<quint16>(quint16(v), b.data() + at); }
void Put32(QByteArray& b, int at, qint64 v) { qToLittleEndian<quint32>(quint32(v), b.data() + at); }

// The header of an uncompressed top-down bitmap of w x h pixels of 24 or
// 32 bits: its rows follow (the file is made that long, as holes).
QByteArray TopDownBmpHeader(int w, int h, int bits = 24)
{
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    const qint64 stride = (qint64(w) * bits / 8 + 3) / 4 * 4;
    Put32(b, 2, 54 + stride * h);
    Put32(b, 10, 54);
    Put32(b, 14, 40);
    Put32(b, 18, w);
    Put32(b, 22, -qint64(h));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    return b;
}

// The directory of an uncompressed RGB TIFF of w x h pixels, a row a
// strip, as geographic tools write them by default: the strips follow.
QByteArray RowStripTiffHeader(int w, int h)
{
    const int entries = 9, ifd = 8, bits = ifd + 2 + entries * 12 + 4;
    const int offsets = bits + 8, counts = offsets + 4 * h, data = counts + 4 * h;
    QByteArray b(data, '\0');
    b.replace(0, 4, QByteArray("II*\0", 4));
    Put32(b, 4, ifd);
    Put16(b, ifd, entries);
    const qint64 e[9][4] = {{256, 4, 1, w},       {257, 4, 1, h},       {258, 3, 3, bits},
                            {259, 3, 1, 1},       {262, 3, 1, 2},       {273, 4, h, offsets},
                            {277, 3, 1, 3},       {278, 4, 1, 1},       {279, 4, h, counts}};
    for (int i = 0; i < entries; ++i) {
        const int at = ifd + 2 + i * 12;
        Put16(b, at, int(e[i][0]));
        Put16(b, at + 2, int(e[i][1]));
        Put32(b, at + 4, e[i][2]);
        if (e[i][1] == 3 && e[i][2] == 1)
            Put16(b, at + 8, int(e[i][3]));
        else
            Put32(b, at + 8, e[i][3]);
    }
    for (int i = 0; i < 3; ++i)
        Put16(b, bits + 2 * i, 8);
    for (int y = 0; y < h; ++y) {
        Put32(b, offsets + 4 * y, data + qint64(y) * w * 3);
        Put32(b, counts + 4 * y, qint64(w) * 3);
    }
    return b;
}

} // namespace

// Read through every row, an uncompressed bitmap of 32 MB is a few of its
// rows in memory at any time (the system maps a file's pages a few
// megabytes at a time), never the file.
TEST(PictureFiles, ARowReaderHoldsAFewRowsOfItsFileNotTheFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("core.bmp"));
    const int w = 2048, h = 4096;
    Write(name, TopDownBmpHeader(w, h, 32));
    const qint64 size = 54 + qint64(w) * h * 4;
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(size));
        // Black rows (holes), the last 256 green.
        QByteArray green;
        for (int x = 0; x < w * 256; ++x)
            green += QByteArray("\0\xFF\0\0", 4);
        ASSERT_TRUE(f.seek(size - green.size()));
        f.write(green);
    }

    HeldCounter held;
    PictureFile file;
    QString why;
    ASSERT_TRUE(file.open(name, &why)) << why.toStdString();
    const QImage read = ReadResampled(file.bytes(), 16, 32);
    EXPECT_NO_THROW(file.checkUnchanged());
    EXPECT_GT(held.calls, 8) << "the pages passed were never let go";
    EXPECT_LT(held.most, size / 4) << "held " << held.most << " bytes of " << size;
    ASSERT_EQ(read.size(), QSize(16, 32));
    EXPECT_EQ(read.pixel(8, 31) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(read.pixel(8, 10) & 0xFFFFFF, 0u);
}

// The first rows of a picture of 16384 x 16384 pixels (805 MB, held as
// holes on the disk), a bitmap and a TIFF of a row a strip, are read
// without the rest of the file.
TEST(PictureFiles, TheFirstRowsOfAHugeUncompressedPictureAreReadAlone)
{
    QTemporaryDir dir;
    const int side = 16384;
    const struct {
        const char* name;
        QByteArray header;
    } cases[] = {{"huge.bmp", TopDownBmpHeader(side, side)}, {"huge.tif", RowStripTiffHeader(side, side)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath(QLatin1String(c.name));
        Write(name, c.header);
        const qint64 size = c.header.size() + qint64(side) * side * 3;
        {
            QFile f(name);
            ASSERT_TRUE(f.resize(size));
        }
        HeldCounter held;
        PictureFile file;
        ASSERT_TRUE(file.open(name));
        ASSERT_EQ(PictureHeaderSize(file.bytes()), QSize(side, side));
        const QImage rows = ReadResampled(file.bytes(), 64, 4, QString(), QRect(), SourceRows{0, 4});
        EXPECT_NO_THROW(file.checkUnchanged());
        ASSERT_EQ(rows.size(), QSize(64, 4));
        EXPECT_EQ(rows.pixel(10, 2) & 0xFFFFFF, 0u);
        EXPECT_GE(held.calls, 1);
        EXPECT_LT(held.most, qint64(4) << 20) << "held " << held.most << " bytes of " << size;
    }
}

// A compressed TIFF of one strip (or of one strip a plane) is decoded from
// where its bytes lie, a few rows at a time as the other readers read: the
// reader holds a few of the strip's pages, never the whole strip. The
// pixels are hashed, so the strip does not shrink (100 MB: the system maps
// a file's pages a few megabytes at a time, a plane's reader each).
TEST(PictureFiles, AOneStripCompressedTiffIsReadAFewRowsAtATime)
{
    QTemporaryDir dir;
    const int w = 4096, h = 8192;
    const auto value = [](int x, int y, int c) {
        std::uint32_t v = std::uint32_t(x) * 0x9E3779B1u ^ std::uint32_t(y) * 0x85EBCA77u ^ std::uint32_t(c) * 0xC2B2AE3Du;
        v ^= v >> 15;
        v *= 0x2C1B3C6Du;
        v ^= v >> 12;
        return std::uint8_t(v);
    };
    const struct {
        const char* name;
        uint16_t compression;
        uint16_t planar;
    } cases[] = {{"one strip lzw.tif", COMPRESSION_LZW, PLANARCONFIG_CONTIG},
                 {"one strip deflate.tif", COMPRESSION_ADOBE_DEFLATE, PLANARCONFIG_CONTIG},
                 {"one strip a plane.tif", COMPRESSION_ADOBE_DEFLATE, PLANARCONFIG_SEPARATE}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = dir.filePath(QLatin1String(c.name));
        {
            TIFF* tif = TIFFOpen(name.toLocal8Bit().constData(), "w");
            ASSERT_NE(tif, nullptr);
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, c.planar);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
            const bool apart = c.planar == PLANARCONFIG_SEPARATE;
            std::vector<std::uint8_t> row(std::size_t(w) * 3);
            for (int s = 0; s < (apart ? 3 : 1); ++s)
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        for (int k = 0; k < (apart ? 1 : 3); ++k)
                            row[std::size_t(x) * (apart ? 1 : 3) + std::size_t(k)] = value(x, y, apart ? s : k);
                    ASSERT_EQ(TIFFWriteScanline(tif, row.data(), uint32_t(y), uint16_t(s)), 1);
                }
            TIFFClose(tif);
        }
        const qint64 size = QFileInfo(name).size();
        ASSERT_GT(size, qint64(w) * h * 3 * 9 / 10) << "the strip shrank";

        HeldCounter held(QLatin1String(c.name));
        PictureFile file;
        QString why;
        ASSERT_TRUE(file.open(name, &why)) << why.toStdString();
        const QImage rows = ReadResampled(file.bytes(), w, 8, QString(), QRect(), SourceRows{h - 8, 8});
        EXPECT_NO_THROW(file.checkUnchanged());
        ASSERT_EQ(rows.size(), QSize(w, 8));
        for (int x : {0, 7, w / 2, w - 1})
            EXPECT_EQ(rows.pixel(x, 5) & 0xFFFFFF,
                      (unsigned(value(x, h - 3, 0)) << 16) | (unsigned(value(x, h - 3, 1)) << 8) | value(x, h - 3, 2))
                << "x " << x;
        EXPECT_GT(held.calls, 8) << "the pages passed were never let go";
        EXPECT_LT(held.most, size / 4) << "held " << held.most << " bytes of " << size;
        file.close();
        QFile::remove(name);
    }
}

// A picture file shortened by another program while its rows are read is
// refused, naming the file, however far the reader got.
TEST(PictureFiles, AFileChangedWhileItIsReadIsRefusedByName)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("shrinking core.bmp"));
    QImage picture(600, 600, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    Write(name, WriteBmp(picture, 6));
    bool cut = false;
    SetPictureFileHookForTests([&](const QString& path, const void*, qint64 size) {
        if (!cut && path == name) {
            cut = true;
            QFile f(path);
            f.resize(size / 3);
        }
    });
    PictureFile file;
    ASSERT_TRUE(file.open(name));
    try {
        ReadResampled(file.bytes(), 60, 60);
        file.checkUnchanged();
        ADD_FAILURE() << "the changed file was read";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(name)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String("changed on disk"))) << e.message().toStdString();
    }
    SetPictureFileHookForTests({});
    EXPECT_TRUE(cut);
}
