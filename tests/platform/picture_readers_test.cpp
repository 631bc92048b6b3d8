// The picture readers refuse damaged and impossible pictures by name, and the
// writers store the picture's resolution. The fixtures are made here with
// libtiff and our own writers.
#include "platform/ExportNames.h"
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <iostream>
#include <random>
#include <vector>

#include <tiffio.h>

using namespace plat;

namespace {

QImage Noise(int w, int h, QImage::Format format = QImage::Format_RGB32)
{
    std::mt19937 gen(7);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(gen() % 256), (x * 3) & 255, (y * 5) & 255));
    return img.convertToFormat(format);
}

QByteArray ReadAll(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A grey TIFF whose header claims w x h and whose one strip holds the given
// bytes as they are.
QByteArray ClaimingTiff(const QString& file, int w, int h, uint16_t compression, const QByteArray& strip,
                        int bits = 8)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
    TIFFWriteRawStrip(tif, 0, const_cast<char*>(strip.constData()), strip.size());
    TIFFClose(tif);
    return ReadAll(file);
}

// A grey LZW TIFF of noise in strips of 16 rows; the offsets of its strips.
QByteArray LzwTiff(const QString& file, int w, int h, std::vector<uint64_t>& offsets, std::vector<uint64_t>& counts)
{
    const QImage grey = Noise(w, h, QImage::Format_Grayscale8);
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(16));
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(tif, const_cast<uchar*>(grey.constScanLine(y)), uint32_t(y), 0);
    TIFFClose(tif);
    tif = TIFFOpen(file.toLocal8Bit().constData(), "r");
    if (!tif)
        return {};
    uint64_t* o = nullptr;
    uint64_t* c = nullptr;
    TIFFGetField(tif, TIFFTAG_STRIPOFFSETS, &o);
    TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &c);
    const uint32_t n = TIFFNumberOfStrips(tif);
    offsets.assign(o, o + n);
    counts.assign(c, c + n);
    TIFFClose(tif);
    return ReadAll(file);
}

// The value of a short tag in the first directory of a little-endian TIFF
// replaced in place.
bool PatchShortTag(QByteArray& tiff, uint16_t tag, uint16_t value)
{
    const auto u16 = [&](qsizetype at) { return uint16_t(uchar(tiff[at]) | uchar(tiff[at + 1]) << 8); };
    if (tiff.size() < 8 || tiff[0] != 'I')
        return false;
    const qsizetype ifd = qsizetype(uchar(tiff[4]) | uchar(tiff[5]) << 8 | uchar(tiff[6]) << 16 | uchar(tiff[7]) << 24);
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        const qsizetype e = ifd + 2 + 12 * i;
        if (u16(e) == tag) {
            tiff[e + 8] = char(value & 0xFF);
            tiff[e + 9] = char(value >> 8);
            return true;
        }
    }
    return false;
}

void ExpectRefused(const std::function<void()>& read, const char* name, const char* why)
{
    try {
        read();
        ADD_FAILURE() << "the picture was read";
    } catch (const FormatError& e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(name))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1String(why), Qt::CaseInsensitive)) << e.message().toStdString();
    }
}

} // namespace

TEST(PictureReaders, DamagedOrImpossibleTiffsAreRefusedByName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.tif"));

    // A normal LZW picture with one strip overwritten in its middle: the
    // first strip that does not decode ends the reading.
    std::vector<uint64_t> offsets, counts;
    QByteArray lzw = LzwTiff(file, 200, 160, offsets, counts);
    ASSERT_GE(offsets.size(), 5u);
    EXPECT_FALSE(ReadTiff(lzw, QStringLiteral("scan.tif")).isNull());
    for (uint64_t i = counts[4] / 4; i < counts[4]; ++i)
        lzw[qsizetype(offsets[4] + i)] = char(0xFF);
    ExpectRefused([&] { ReadTiff(lzw, QStringLiteral("scan.tif")); }, "scan.tif", "Invalid TIFF picture");
    ExpectRefused([&] { ReadResampled(lzw, 50, 40, QStringLiteral("scan.tif")); }, "scan.tif", "Invalid TIFF picture");

    // A compression the reader has no decoder for.
    QByteArray unknown = ClaimingTiff(file, 64, 64, COMPRESSION_NONE, QByteArray(64 * 64, char(0x80)));
    ASSERT_TRUE(PatchShortTag(unknown, TIFFTAG_COMPRESSION, 60000));
    ExpectRefused([&] { ReadTiff(unknown, QStringLiteral("odd.tif")); }, "odd.tif", "compression 60000");
    ExpectRefused([&] { ReadResampled(unknown, 16, 16, QStringLiteral("odd.tif")); }, "odd.tif", "compression 60000");

    // Small files that claim large pictures are refused before decoding.
    std::mt19937 gen(3);
    QByteArray noise(5000, '\0');
    for (char& c : noise)
        c = char(gen());
    struct Claim {
        int size;
        uint16_t compression;
        int bytes;
        int bits;
    } claims[] = {{4096, COMPRESSION_CCITTFAX4, 150, 1}, {16384, COMPRESSION_CCITTFAX4, 150, 1},
                  {4096, COMPRESSION_ADOBE_DEFLATE, 5000, 8}, {4096, COMPRESSION_LZW, 5000, 8},
                  {16384, COMPRESSION_ADOBE_DEFLATE, 5000, 8}, {16384, COMPRESSION_LZW, 5000, 8}};
    for (const Claim& c : claims) {
        SCOPED_TRACE(testing::Message() << c.size << " compression " << c.compression);
        const QByteArray t = ClaimingTiff(file, c.size, c.size, c.compression, noise.left(c.bytes), c.bits);
        ExpectRefused([&] { ReadTiff(t, QStringLiteral("claim.tif")); }, "claim.tif", "fewer than");
        ExpectRefused([&] { ReadResampled(t, 100, 100, QStringLiteral("claim.tif")); }, "claim.tif", "fewer than");
    }
}

TEST(PictureReaders, JpegWithTooLittleDataIsRefusedByName)
{
    const QByteArray whole = WriteJpeg(Noise(256, 256), 90);
    ASSERT_FALSE(ReadJpeg(whole, QStringLiteral("log.jpg")).isNull());
    // Cut to a third, with the end marker put back.
    const QByteArray cut = whole.left(whole.size() / 3) + QByteArray("\xFF\xD9", 2);
    ExpectRefused([&] { ReadJpeg(cut, QStringLiteral("log.jpg")); }, "log.jpg", "premature end of data segment");
    QSize full;
    ExpectRefused([&] { ReadJpegForSize(cut, QSize(20, 20), &full, QStringLiteral("log.jpg")); }, "log.jpg",
                  "premature end");

    // A small file whose frame header claims 16384 x 16384 pixels.
    QByteArray claim = WriteJpeg(Noise(64, 64), 90);
    const qsizetype sof = claim.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    claim[sof + 5] = char(0x40); // height 0x4000
    claim[sof + 6] = 0;
    claim[sof + 7] = char(0x40); // width 0x4000
    claim[sof + 8] = 0;
    ExpectRefused([&] { ReadJpeg(claim, QStringLiteral("big.jpg")); }, "big.jpg", "premature end");
}

TEST(PictureReaders, JpegKeepsGreyAtEightBitsAndDecodesReduced)
{
    const QImage colour = Noise(400, 240);
    const QByteArray grey = WriteJpeg(colour, 90, 2);
    const QImage g = ReadJpeg(grey);
    EXPECT_EQ(g.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(g.size(), QSize(400, 240));
    QSize full;
    const QImage reduced = ReadJpegForSize(WriteJpeg(colour, 90), QSize(50, 30), &full);
    EXPECT_EQ(full, QSize(400, 240));
    EXPECT_EQ(reduced.size(), QSize(100, 60)); // a quarter keeps twice the target
    EXPECT_EQ(reduced.format(), QImage::Format_RGB32);
}

TEST(PictureWriters, EveryWriterStoresTheResolution)
{
    const QImage img = Noise(30, 20);
    struct Case {
        const char* kind;
        QByteArray bytes;
    } cases[] = {
        {"BMP", WriteBmp(img, 6, 150)},
        {"BMP", WriteBmp(img, 1, 150)},
        {"JPEG", WriteJpeg(img, 80, 5, 150)},
        {"JPEG", WriteJpeg(img, 80, 2, 150)},
        {"PNG", WritePng(img, PngOptions{}, 150)},
    };
    const int ppm = 5906; // 150 pixels per inch
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QBuffer b;
        b.setData(c.bytes);
        b.open(QIODevice::ReadOnly);
        QImageReader reader(&b, c.kind);
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull());
        EXPECT_NEAR(back.dotsPerMeterX(), ppm, 1);
        EXPECT_NEAR(back.dotsPerMeterY(), ppm, 1);
    }
    // Without a resolution the picture's own is written.
    QImage own = img;
    own.setDotsPerMeterX(11811); // 300 pixels per inch
    own.setDotsPerMeterY(11811);
    const QByteArray bmp = WriteBmp(own, 6);
    EXPECT_EQ(uchar(bmp[38]) | uchar(bmp[39]) << 8, 11811);
}

// The resamplers that never hold the whole picture or the whole target give
// the pixels of the whole resampling (to rounding).
TEST(PictureReaders, PartsAndRowsResampleAsTheWhole)
{
    const QImage src = Noise(97, 61);
    const int maxDiff = 2;
    const auto near = [&](const QImage& a, const QImage& b) {
        if (a.size() != b.size())
            return false;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > maxDiff || std::abs(qGreen(p) - qGreen(q)) > maxDiff ||
                    std::abs(qBlue(p) - qBlue(q)) > maxDiff)
                    return false;
            }
        return true;
    };
    // A part of a large enlargement.
    const QImage whole = Resample(src, 970, 610, ResampleFilter::Mitchell);
    const QRect part(400, 233, 120, 77);
    EXPECT_TRUE(near(ResamplePart(src, 970, 610, part, ResampleFilter::Mitchell), whole.copy(part)));
    // Reductions fed row by row, from a picture's pixels and from a PNG.
    for (QSize to : {QSize(30, 20), QSize(97, 13), QSize(7, 61)}) {
        SCOPED_TRACE(testing::Message() << to.width() << "x" << to.height());
        const QImage want = Resample(src, to.width(), to.height(), ResampleFilter::Mitchell);
        RowResampler rows(src.width(), src.height(), to.width(), to.height(), ResampleFilter::Mitchell);
        for (int y = 0; y < src.height(); ++y)
            rows.addRow32(reinterpret_cast<const QRgb*>(src.constScanLine(y)));
        EXPECT_TRUE(near(rows.result(), want));
        const QByteArray png = WritePng(src, PngOptions{});
        EXPECT_EQ(PictureHeaderSize(png), src.size());
        EXPECT_TRUE(near(ReadResampled(png, to.width(), to.height()), want));
    }
    // A grey PNG keeps its greys; a cut one is refused by name.
    const QImage grey = Noise(64, 48, QImage::Format_Grayscale8);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    grey.save(&b, "PNG");
    EXPECT_TRUE(near(ReadResampled(b.data(), 16, 12), Resample(grey, 16, 12, ResampleFilter::Mitchell)));
    ExpectRefused([&] { ReadResampled(b.data().left(b.data().size() / 2), 16, 12, QStringLiteral("scan.png")); },
                  "scan.png", "Invalid PNG picture");
}

namespace {

// A TIFF of the picture's pixels in a layout the writer of the programs
// does not make: 16-bit RGB with unassociated alpha, tiles, one strip for
// the whole picture, rows stored bottom up.
struct TiffLayout {
    const char* name;
    int bits;
    bool alpha;
    bool tiled;
    uint32_t rowsPerStrip;
    uint16_t compression;
    uint16_t orientation;
};

QByteArray TiffIn(const QString& file, const QImage& src, const TiffLayout& l)
{
    TIFF* tif = TIFFOpen(file.toLocal8Bit().constData(), "w");
    if (!tif)
        return {};
    const int w = src.width(), h = src.height(), spp = l.alpha ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(l.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
    if (l.alpha) {
        const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    // The samples of row y (as the rows are stored).
    const auto samples = [&](int y, std::vector<uint8_t>& out) {
        const int from = l.orientation == ORIENTATION_BOTLEFT ? h - 1 - y : y;
        const int bytes = l.bits / 8;
        out.assign(std::size_t(w) * std::size_t(spp) * std::size_t(bytes), 0);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, from);
            const int v[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
            for (int c = 0; c < spp; ++c) {
                const std::size_t at = (std::size_t(x) * std::size_t(spp) + std::size_t(c)) * std::size_t(bytes);
                if (bytes == 2) {
                    const uint16_t s16 = uint16_t(v[c] * 257);
                    std::memcpy(&out[at], &s16, 2);
                } else {
                    out[at] = uint8_t(v[c]);
                }
            }
        }
    };
    std::vector<uint8_t> row;
    if (l.tiled) {
        const uint32_t tw = 16, th = 16;
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, th);
        const std::size_t px = std::size_t(spp) * std::size_t(l.bits / 8);
        std::vector<uint8_t> tile(std::size_t(tw) * th * px);
        for (uint32_t ty = 0; ty < uint32_t(h); ty += th)
            for (uint32_t tx = 0; tx < uint32_t(w); tx += tw) {
                std::fill(tile.begin(), tile.end(), 0);
                for (uint32_t y = ty; y < std::min<uint32_t>(ty + th, uint32_t(h)); ++y) {
                    samples(int(y), row);
                    for (uint32_t x = tx; x < std::min<uint32_t>(tx + tw, uint32_t(w)); ++x)
                        std::memcpy(&tile[((y - ty) * tw + (x - tx)) * px], &row[x * px], px);
                }
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip);
        for (int y = 0; y < h; ++y) {
            samples(y, row);
            TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
        }
    }
    TIFFClose(tif);
    return ReadAll(file);
}

// Pixels alike to maxDiff, colours compared as they are blended (by their
// alpha): a nearly clear pixel's colour is noise.
bool Near(const QImage& first, const QImage& second, int maxDiff)
{
    if (first.isNull() || first.size() != second.size())
        return false;
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > maxDiff || std::abs(qGreen(p) - qGreen(q)) > maxDiff ||
                std::abs(qBlue(p) - qBlue(q)) > maxDiff || std::abs(qAlpha(p) - qAlpha(q)) > maxDiff)
                return false;
        }
    return true;
}

} // namespace

// TIFF pictures of every kind and layout, read a row, strip or tile at a
// time straight into the drawn size (or a part of it), give the pixels of
// the whole picture resampled, a TIFF stored bottom up too.
TEST(PictureReaders, TiffsReadRowByRowAsTheWhole)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.tif"));
    const QImage src = Noise(97, 61);
    struct Case {
        QString name;
        QByteArray tiff;
    };
    std::vector<Case> cases;
    // Every compression and image format the programs write: bilevel,
    // 16 and 256 greys, 16 and 256 colours, true colour.
    for (int compression : {0, 1, 2, 4, 5, 6, 7})
        for (int format = 0; format <= 5; ++format)
            cases.push_back({QStringLiteral("written, compression %1, format %2").arg(compression).arg(format),
                             WriteTiff(src, compression, format)});
    QImage translucent = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); ++y)
        for (int x = 0; x < translucent.width(); ++x) {
            const QRgb p = translucent.pixel(x, y);
            translucent.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 11 + y * 3) % 256));
        }
    const TiffLayout layouts[] = {
        {"16-bit with alpha in strips", 16, true, false, 8, COMPRESSION_LZW, ORIENTATION_TOPLEFT},
        {"8-bit with alpha in tiles", 8, true, true, 0, COMPRESSION_ADOBE_DEFLATE, ORIENTATION_TOPLEFT},
        {"16-bit in tiles", 16, false, true, 0, COMPRESSION_LZW, ORIENTATION_TOPLEFT},
        {"one LZW strip", 8, false, false, 61, COMPRESSION_LZW, ORIENTATION_TOPLEFT},
    };
    for (const TiffLayout& l : layouts)
        cases.push_back({QString::fromLatin1(l.name), TiffIn(file, translucent, l)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.tiff.isEmpty());
        EXPECT_EQ(PictureHeaderSize(c.tiff), src.size());
        const QImage whole = ReadTiff(c.tiff);
        for (QSize to : {QSize(30, 20), QSize(7, 61), QSize(200, 130)}) {
            SCOPED_TRACE(testing::Message() << to.width() << "x" << to.height());
            const QImage want = Resample(whole, to.width(), to.height(), ResampleFilter::Mitchell);
            EXPECT_TRUE(Near(ReadResampled(c.tiff, to.width(), to.height()), want, 2));
        }
        const QRect part(40, 9, 33, 17);
        EXPECT_TRUE(Near(ReadResampled(c.tiff, 200, 130, QString(), part),
                         Resample(whole, 200, 130, ResampleFilter::Mitchell).copy(part), 2));
    }
    // Unassociated alpha is kept as the picture's own.
    const QImage alpha = ReadTiff(TiffIn(file, translucent, layouts[0]));
    EXPECT_TRUE(Near(alpha.convertToFormat(QImage::Format_ARGB32), translucent, 1));
    // Stored bottom up: read row by row too, turned upright as the whole
    // reader turns it.
    const QByteArray upsideDown =
        TiffIn(file, src, {"bottom up", 8, false, false, 8, COMPRESSION_LZW, ORIENTATION_BOTLEFT});
    EXPECT_TRUE(Near(ReadResampled(upsideDown, 30, 20), Resample(src, 30, 20, ResampleFilter::Mitchell), 2));
    EXPECT_TRUE(Near(ReadTiff(upsideDown), src, 0));
}

// A JPEG is read at the decoder's reduction straight into the drawn size:
// the pixels of the reduced picture resampled, in colour and in grey.
TEST(PictureReaders, JpegsReadRowByRowAsTheReducedWhole)
{
    const QImage src = Noise(400, 240);
    for (int format : {2, 5}) {
        SCOPED_TRACE(format);
        const QByteArray jpeg = WriteJpeg(src, 90, format);
        EXPECT_EQ(PictureHeaderSize(jpeg), src.size());
        for (QSize to : {QSize(50, 30), QSize(170, 23), QSize(399, 239)}) {
            SCOPED_TRACE(testing::Message() << to.width() << "x" << to.height());
            QSize full;
            const QImage reduced = ReadJpegForSize(jpeg, to, &full);
            const QImage want = Resample(reduced, to.width(), to.height(), ResampleFilter::Mitchell);
            EXPECT_TRUE(Near(ReadResampled(jpeg, to.width(), to.height()), want, 2));
            const QRect part(to.width() / 3, to.height() / 4, to.width() / 2, to.height() / 2);
            EXPECT_TRUE(Near(ReadResampled(jpeg, to.width(), to.height(), QString(), part), want.copy(part), 2));
        }
        const QByteArray cut = jpeg.left(jpeg.size() / 3) + QByteArray("\xFF\xD9", 2);
        ExpectRefused([&] { ReadResampled(cut, 50, 30, QStringLiteral("core.jpg")); }, "core.jpg", "premature end");
    }
}


// Every writer the exports use stops when the program is asked to end
// without its user, naming why, instead of holding the end until the whole
// picture is written; once the end is called off, the same writer writes the
// picture whole again. The cases come from the program's list of export
// kinds (each raster kind with each of its pixel formats or compressions);
// the metafile kinds have no encoder of their own (they are drawn record by
// record, and that drawing's stop is the export's: see
// LogExport.AnExportOfEveryKindStopsWhenTheProgramIsEnding).
TEST(PictureWriters, EveryEncodingStopsWhenTheProgramIsEnding)
{
    const QImage img = Noise(160, 100);
    struct Case {
        QString name;
        PictureKind kind;
        std::function<QByteArray()> write;
    };
    std::vector<Case> cases;
    QStringList notReached;
    for (int k = int(PictureFileKind::None) + 1; k <= int(PictureFileKind::Emf); ++k) {
        const auto kind = PictureFileKind(k);
        const QString ext = PictureFileExtension(kind);
        switch (kind) {
        case PictureFileKind::None: break;
        case PictureFileKind::Bmp:
            for (int format = 1; format <= 7; ++format)
                cases.push_back({ext + QStringLiteral(" pixel format %1").arg(format), PictureKind::Bmp,
                                 [&img, format] { return WriteBmp(img, format, 96); }});
            break;
        case PictureFileKind::Jpeg:
            for (int format : {2, 5})
                cases.push_back({ext + QStringLiteral(" image format %1").arg(format), PictureKind::Jpeg,
                                 [&img, format] { return WriteJpeg(img, 80, format, 96); }});
            break;
        case PictureFileKind::Png:
            for (bool interlaced : {false, true})
                cases.push_back({ext + (interlaced ? QStringLiteral(" interlaced") : QString()), PictureKind::Png,
                                 [&img, interlaced] {
                                     PngOptions o;
                                     o.interlaced = interlaced;
                                     return WritePng(img, o, 96);
                                 }});
            break;
        case PictureFileKind::Tiff:
            for (int compression : {0, 1, 2, 4, 5, 6, 7})
                for (int format = 0; format <= 5; ++format)
                    cases.push_back({ext + QStringLiteral(" compression %1 image format %2").arg(compression).arg(format),
                                     PictureKind::Tiff,
                                     [&img, compression, format] { return WriteTiff(img, compression, format, 96); }});
            break;
        case PictureFileKind::Wmf:
        case PictureFileKind::Emf: notReached << ext; break;
        }
    }
    ASSERT_GE(cases.size(), 4u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        SetEndRequested(true);
        QString why;
        try {
            (void)c.write();
        } catch (const std::runtime_error& e) {
            why = QString::fromUtf8(e.what());
        }
        SetEndRequested(false);
        EXPECT_TRUE(why.endsWith(QLatin1String(kStoppedForTheEnd))) << "the encoding ran to its end: " << why.toStdString();
        const QByteArray whole = c.write();
        EXPECT_EQ(PictureKindOf(whole), c.kind);
        EXPECT_EQ(PictureHeaderSize(whole), img.size());
    }
    std::cout << "Not reached here (no encoder of their own): " << notReached.join(QStringLiteral(", ")).toStdString()
              << "\n";
}

// A large picture's PNG encoding stops at its next block of output (the
// picture is written whole when the end comes during its encoding).
TEST(PictureWriters, APngEncodingStopsWhenTheProgramIsEnding)
{
    QImage img(2000, 2000, QImage::Format_RGB32);
    std::mt19937 noise(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = noise();
    }
    SetEndRequested(true);
    bool stopped = false;
    try {
        (void)WritePng(img, PngOptions{}, 96);
    } catch (const std::runtime_error& e) {
        stopped = QString::fromUtf8(e.what()).contains(QStringLiteral("stopped"));
    }
    SetEndRequested(false);
    EXPECT_TRUE(stopped) << "the encoding ran to its end";
    const QByteArray whole = WritePng(img, PngOptions{}, 96);
    QImage back;
    ASSERT_TRUE(back.loadFromData(whole, "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), img);
}
