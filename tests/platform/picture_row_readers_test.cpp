// Every kind of picture the programs read, in every layout its writers
// commonly make (interlaced, bottom up, one strip, planes apart, four
// colours, associated alpha, progressive, run-length coded), read a few
// rows at a time straight into the drawn size gives the pixels of the whole
// reader's picture resampled; its header gives its size without decoding.
// The fixtures are made here with libpng, libtiff, libjpeg, the programs'
// own writers and a few lines for the older kinds.
#include "platform/PictureCodecs.h"
#include "platform/PngRowsKept.h"
#include "platform/Resample.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "support/PictureKinds.h"

using namespace plat;
using namespace picturekinds;

namespace {

// A picture with colour, fine detail and (optionally) alpha in every row.
QImage Pattern(int w, int h, bool alpha)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba((x * 37 + y * 11) % 256, (x * 5 + (y % 7) * 30) % 256, ((x ^ y) * 9) % 256,
                                     alpha ? (x * 13 + y * 3) % 256 : 255));
    return img;
}

// Pixels alike to maxDiff, colours compared as they are blended (by their
// alpha): a nearly clear pixel's colour is noise.
::testing::AssertionResult Near(const QImage& first, const QImage& second, int maxDiff = 2)
{
    if (first.isNull())
        return ::testing::AssertionFailure() << "no picture";
    if (first.size() != second.size())
        return ::testing::AssertionFailure() << "sizes " << first.width() << "x" << first.height() << " and "
                                             << second.width() << "x" << second.height();
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > maxDiff || std::abs(qGreen(p) - qGreen(q)) > maxDiff ||
                std::abs(qBlue(p) - qBlue(q)) > maxDiff || std::abs(qAlpha(p) - qAlpha(q)) > maxDiff)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << ": " << std::hex << p << " and " << q;
        }
    return ::testing::AssertionSuccess();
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

struct KindCase {
    QString name;
    QByteArray data;
    std::function<QImage(const QByteArray&)> whole;
};

} // namespace

TEST(PictureRowReaders, EveryKindReadRowByRowAsTheWholeReaderReadsIt)
{
    QTemporaryDir dir;
    const QString tif = dir.filePath(QStringLiteral("t.tif"));
    const QImage src = Pattern(53, 41, false);
    const QImage clear = Pattern(53, 41, true);
    const auto png = [](const QByteArray& d) { return ReadPng(d); };
    const auto tiff = [](const QByteArray& d) { return ReadTiff(d); };
    const auto bmp = [](const QByteArray& d) { return ReadBmp(d); };
    const auto gif = [](const QByteArray& d) { return ReadGif(d); };
    const auto pcx = [](const QByteArray& d) { return ReadPcx(d); };
    const auto tga = [](const QByteArray& d) { return ReadTga(d); };
    std::vector<KindCase> cases = {
        {"PNG grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 8, false), png},
        {"PNG Adam7 grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 8, true), png},
        {"PNG Adam7 RGB", PngOf(src, PNG_COLOR_TYPE_RGB, 8, true), png},
        {"PNG Adam7 16-bit with alpha", PngOf(clear, PNG_COLOR_TYPE_RGB_ALPHA, 16, true), png},
        {"PNG Adam7 grey and alpha", PngOf(clear, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true), png},
        {"PNG Adam7 palette of 4 bits", PngOf(src, PNG_COLOR_TYPE_PALETTE, 4, true), png},
        {"PNG Adam7 2-bit grey", PngOf(src, PNG_COLOR_TYPE_GRAY, 2, true), png},
        {"PNG Adam7 of the programs' writer", WritePng(src, PngOptions{1, true}), png},
        {"PNG Adam7 3 x 2", PngOf(src.copy(0, 0, 3, 2), PNG_COLOR_TYPE_RGB, 8, true), png},
        {"TIFF bottom up", TiffOf(tif, src, {.orientation = ORIENTATION_BOTLEFT}), tiff},
        {"TIFF bottom right", TiffOf(tif, src, {.orientation = ORIENTATION_BOTRIGHT}), tiff},
        {"TIFF top right", TiffOf(tif, src, {.orientation = ORIENTATION_TOPRIGHT}), tiff},
        {"TIFF tiles bottom up", TiffOf(tif, clear, {.extra = EXTRASAMPLE_UNASSALPHA, .withExtra = true,
                                                     .orientation = ORIENTATION_BOTLEFT, .tiled = true}),
         tiff},
        {"TIFF one deflate strip", TiffOf(tif, src, {.compression = COMPRESSION_ADOBE_DEFLATE, .rowsPerStrip = 41}),
         tiff},
        {"TIFF one strip uncompressed", TiffOf(tif, src, {.compression = COMPRESSION_NONE, .rowsPerStrip = 41}),
         tiff},
        {"TIFF CMYK in one strip", TiffOf(tif, src, {.photometric = PHOTOMETRIC_SEPARATED, .rowsPerStrip = 41}), tiff},
        {"TIFF associated alpha",
         TiffOf(tif, clear, {.extra = EXTRASAMPLE_ASSOCALPHA, .withExtra = true, .rowsPerStrip = 41}), tiff},
        {"TIFF associated alpha 16-bit",
         TiffOf(tif, clear, {.bits = 16, .extra = EXTRASAMPLE_ASSOCALPHA, .withExtra = true}), tiff},
        {"TIFF planes apart",
         TiffOf(tif, src, {.planar = PLANARCONFIG_SEPARATE, .rowsPerStrip = 41}), tiff},
        {"TIFF planes apart with alpha, bottom up",
         TiffOf(tif, clear, {.extra = EXTRASAMPLE_UNASSALPHA, .withExtra = true, .planar = PLANARCONFIG_SEPARATE,
                             .orientation = ORIENTATION_BOTLEFT, .rowsPerStrip = 5}),
         tiff},
        {"TIFF grey planes apart 16-bit", TiffOf(tif, src, {.photometric = PHOTOMETRIC_MINISBLACK, .bits = 16,
                                                             .planar = PLANARCONFIG_SEPARATE}),
         tiff},
        {"TIFF JPEG YCbCr", TiffOf(tif, src, {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG,
                                              .rowsPerStrip = 16}),
         tiff},
        {"TIFF G4 of the programs' writer", WriteTiff(src, 4, 0), tiff},
        {"JPEG progressive grey", JpegOf(src, true, true), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"JPEG progressive colour", JpegOf(src, false, true), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"JPEG baseline colour", JpegOf(src, false, false), [](const QByteArray& d) { return ReadJpeg(d); }},
        {"BMP 24 bits", WriteBmp(src, 6), bmp},
        {"BMP 32 bits", WriteBmp(src, 7), bmp},
        {"BMP 8 bits", WriteBmp(src, 3), bmp},
        {"BMP 4 bits", WriteBmp(src, 2), bmp},
        {"BMP 1 bit", WriteBmp(src, 1), bmp},
        {"BMP 5-5-5", WriteBmp(src, 4), bmp},
        {"BMP 5-6-5", WriteBmp(src, 5), bmp},
        {"BMP top down", BmpTopDown(src), bmp},
        {"BMP RLE8", BmpRle(src, true), bmp},
        {"BMP RLE4", BmpRle(src, false), bmp},
        {"GIF", GifOf(src, false, -1), gif},
        {"GIF interlaced with a clear colour", GifOf(src, true, 3), gif},
        {"PCX 256 colours", PcxOf(src, 0), pcx},
        {"PCX true colour", PcxOf(src, 1), pcx},
        {"PCX black and white", PcxOf(src, 2), pcx},
        {"TGA 24 bits", TgaOf(src, 2, 24, false, false), tga},
        {"TGA 32 bits run-length coded, top down", TgaOf(clear, 10, 32, true, false), tga},
        {"TGA colour-mapped run-length coded", TgaOf(src, 9, 8, false, false), tga},
        {"TGA grey, right to left", TgaOf(src, 3, 8, true, true), tga},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.data.isEmpty());
        const QImage whole = c.whole(c.data).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(whole.isNull());
        // The header's size, without decoding.
        EXPECT_EQ(PictureHeaderSize(c.data), whole.size());
        const int w = whole.width(), h = whole.height();
        for (QSize to : {QSize(w / 3 + 1, h / 2 + 1), QSize(w, h / 4 + 1), QSize(w * 2, h * 3)}) {
            SCOPED_TRACE(testing::Message() << "to " << to.width() << "x" << to.height());
            const QImage want = Resample(whole, to.width(), to.height(), ResampleFilter::Mitchell);
            // A progressive JPEG is decoded at its own reduction, as the
            // whole reader does for the size.
            const QImage reducedWant =
                c.name.startsWith(QLatin1String("JPEG"))
                    ? [&] {
                          QSize full;
                          return Resample(ReadJpegForSize(c.data, to, &full), to.width(), to.height(),
                                          ResampleFilter::Mitchell);
                      }()
                    : want;
            EXPECT_TRUE(Near(ReadResampled(c.data, to.width(), to.height()), reducedWant));
            // A part of the drawn size.
            const QRect part(to.width() / 4, to.height() / 3, to.width() / 2 + 1, std::max(1, to.height() / 2));
            EXPECT_TRUE(Near(ReadResampled(c.data, to.width(), to.height(), QString(), part), reducedWant.copy(part)));
        }
        // Some rows of the picture only (the clipped rows of a log).
        if (!c.name.startsWith(QLatin1String("JPEG")) && h > 10) {
            const QImage rows = Resample(whole.copy(0, 7, w, h - 17), 20, 9, ResampleFilter::Mitchell);
            EXPECT_TRUE(Near(ReadResampled(c.data, 20, 9, QString(), QRect(), {7, h - 17}), rows));
        }
    }
}

// A damaged picture of each older kind is refused by name through the row
// reader, as through the whole reader.
TEST(PictureRowReaders, DamagedOlderKindsAreRefusedByName)
{
    const QImage src = Pattern(40, 30, false);
    const QByteArray rle = BmpRle(src, true);
    ExpectRefused([&] { ReadResampled(rle.left(rle.size() / 2), 20, 15, QStringLiteral("log.bmp")); }, "log.bmp",
                  "end early");
    const QByteArray plain = WriteBmp(src, 6);
    ExpectRefused([&] { ReadResampled(plain.left(plain.size() - 100), 20, 15, QStringLiteral("log.bmp")); },
                  "log.bmp", "fewer than");
    const QByteArray gif = GifOf(src, false, -1);
    ExpectRefused([&] { ReadResampled(gif.left(gif.size() / 2), 20, 15, QStringLiteral("core.gif")); }, "core.gif",
                  "ends early");
    const QByteArray pcx = PcxOf(src, 1);
    ExpectRefused([&] { ReadResampled(pcx.left(pcx.size() / 2), 20, 15, QStringLiteral("core.pcx")); }, "core.pcx",
                  "end of picture data");
    const QByteArray tga = TgaOf(src, 2, 24, false, false);
    ExpectRefused([&] { ReadResampled(tga.left(tga.size() / 2), 20, 15, QStringLiteral("core.tga")); }, "core.tga",
                  "fewer than");
    // A 32-bit bitmap with a 56-byte header, cut after its three colour
    // masks: the alpha mask the header promises is not read past the end.
    QByteArray masks("BM");
    Le32(masks, 66);
    Le32(masks, 0);
    Le32(masks, 70);
    Le32(masks, 56);
    Le32(masks, 2);
    Le32(masks, 2);
    Le16(masks, 1);
    Le16(masks, 32);
    Le32(masks, 3);
    masks.append(QByteArray(20, '\0'));
    for (quint32 m : {0xFF0000u, 0xFF00u, 0xFFu})
        Le32(masks, m);
    ASSERT_EQ(masks.size(), 66);
    ExpectRefused([&] { ReadResampled(masks, 2, 2, QStringLiteral("masks.bmp")); }, "masks.bmp", "colour masks");
    // An interlaced PNG cut in its last pass.
    const QByteArray png = PngOf(src, PNG_COLOR_TYPE_RGB, 8, true);
    ExpectRefused([&] { ReadResampled(png.left(png.size() * 3 / 4), 20, 15, QStringLiteral("scan.png")); },
                  "scan.png", "Invalid PNG picture");
}

// The strips of a TIFF may share their bytes: each strip must be able to
// unpack to its own rows from its own bytes, whatever the others hold.
TEST(PictureRowReaders, EachTiffStripIsCheckedAgainstItsOwnBytes)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("s.tif"));
    // 64 x 64 grey, uncompressed, in 8 strips of 8 rows (512 bytes each):
    // the first seven point at one run of 4096 bytes, the last at 16 bytes.
    QByteArray b("II*\0", 4);
    Le32(b, 8);
    const int tags = 9;
    const qint64 ifdEnd = 8 + 2 + tags * 12 + 4;
    const qint64 offsets = ifdEnd, counts = ifdEnd + 32, pixels = ifdEnd + 64;
    Le16(b, tags);
    const auto tag = [&](int id, int type, qint64 count, qint64 value) {
        Le16(b, id);
        Le16(b, type);
        Le32(b, count);
        if (type == 3 && count == 1) {
            Le16(b, int(value));
            Le16(b, 0);
        } else {
            Le32(b, value);
        }
    };
    tag(256, 3, 1, 64);
    tag(257, 3, 1, 64);
    tag(258, 3, 1, 8);
    tag(259, 3, 1, 1);
    tag(262, 3, 1, 1);
    tag(273, 4, 8, offsets);
    tag(277, 3, 1, 1);
    tag(278, 3, 1, 8);
    tag(279, 4, 8, counts);
    Le32(b, 0);
    for (int i = 0; i < 8; ++i)
        Le32(b, i < 7 ? pixels : pixels + 4096);
    for (int i = 0; i < 8; ++i)
        Le32(b, i < 7 ? 4096 : 16);
    for (int i = 0; i < 4096 + 16; ++i)
        b.append(char(i * 7));
    ASSERT_EQ(b.size(), pixels + 4096 + 16);
    ExpectRefused([&] { ReadResampled(b, 16, 16, QStringLiteral("log.tif")); }, "log.tif",
                  "strip 8 of 8 holds 16 bytes");
    ExpectRefused([&] { ReadTiff(b, QStringLiteral("log.tif")); }, "log.tif", "strip 8 of 8 holds 16 bytes");
    Q_UNUSED(file);
}

// A progressive JPEG holds all its coefficients while it is decoded: one
// that would hold more than the bound is refused by name, before decoding.
TEST(PictureRowReaders, ProgressiveJpegBeyondItsBoundIsRefusedByName)
{
    QByteArray jpeg = JpegOf(Pattern(64, 64, false), false, true);
    // The size in the frame header (SOF2) made 16384 x 16384.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC2", 2));
    ASSERT_GT(sof, 0);
    jpeg[sof + 5] = char(0x40);
    jpeg[sof + 6] = char(0x00);
    jpeg[sof + 7] = char(0x40);
    jpeg[sof + 8] = char(0x00);
    EXPECT_EQ(PictureHeaderSize(jpeg), QSize(16384, 16384));
    ExpectRefused([&] { ReadResampled(jpeg, 300, 300, QStringLiteral("core.jpg")); }, "core.jpg",
                  "Progressive JPEG picture too large to decode");
    ExpectRefused([&] { ReadJpeg(jpeg, QStringLiteral("core.jpg")); }, "core.jpg", "MB of coefficients");
}

// The GIF reader gives the first picture as the general reader of the
// toolkit does, and reads one as large as the program's bound allows
// rather than refusing it without a reason.
TEST(PictureRowReaders, GifsReadAsTheToolkitReadsThem)
{
    const QImage src = Pattern(45, 33, false);
    for (bool interlaced : {false, true})
        for (int transparent : {-1, 5}) {
            SCOPED_TRACE(testing::Message() << interlaced << " " << transparent);
            const QByteArray gif = GifOf(src, interlaced, transparent);
            const QImage toolkit = QImage::fromData(gif, "GIF");
            ASSERT_FALSE(toolkit.isNull());
            EXPECT_TRUE(Near(ReadGif(gif), toolkit.convertToFormat(QImage::Format_ARGB32), 0));
        }
}

// A picture handed on a band at a time stops being read as soon as its
// reader is told to stop between two rows, before the band those rows were
// to make is handed on: for every kind and layout the row readers take
// (bottom row first, interlaced, in strips or tiles), the stop asked
// before the fourth row leaves no band made and ends the reading there.
TEST(PictureRowReaders, ABandedReadingStopsBetweenTwoRows)
{
    QTemporaryDir dir;
    struct Stopped {};
    for (const picturekinds::PictureKind& kind : EveryKind(Blocks(16), dir.path())) {
        if (kind.file.endsWith(QLatin1String(".wmf")) || kind.file.endsWith(QLatin1String(".emf")))
            continue; // a drawing, played rather than read
        SCOPED_TRACE(kind.name.toStdString());
        QFile f(kind.file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        int asked = 0, taken = 0;
        RowBands bands;
        bands.rows = 40; // the whole target: its one band comes after the last row
        bands.take = [&](const QImage&, int) { ++taken; };
        bands.between = [&] {
            if (++asked > 3)
                throw Stopped{};
        };
        const SourceRows rows{0, -1, &bands};
        EXPECT_THROW(ReadResampled(bytes, 32, 24, QString(), QRect(), rows), Stopped);
        EXPECT_EQ(asked, 4);
        EXPECT_EQ(taken, 0);
    }
}

// The draws that follow one another over the same part of a large PNG (a
// zoom, its scroll bars, a repaint) decode its rows once: the rows around
// the part are kept, bounded, and the next draw inside them decodes none.
// An interlaced picture's part is decoded in one pass over the file. The
// kept rows belong to the picture's own bytes: another picture of the same
// size and layout is decoded, never drawn from them.
TEST(PictureRowReaders, TheRowsOfALargePngPartAreDecodedOnceForTheDrawsThatFollow)
{
    constexpr int w = 4100, h = 4100; // more pixels than kRowReadPixels
    ASSERT_GT(qint64(w) * h, kRowReadPixels);
    QImage src(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(src.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgba((x * 37 + y * 11) % 256, (x * 5 + (y % 7) * 30) % 256, ((x ^ y) * 9) % 256,
                            255 - (x * 13 + y * 3) % 64);
    }
    // The same picture with one row inside the part changed.
    QImage other = src;
    for (int x = 0; x < w; ++x)
        other.setPixel(x, 2100, qRgba(255, 0, 255, 255));
    struct Case {
        const char* name;
        int colourType, depth;
        bool interlaced;
    };
    const Case cases[] = {
        {"PNG RGB", PNG_COLOR_TYPE_RGB, 8, false},
        {"PNG Adam7 RGB", PNG_COLOR_TYPE_RGB, 8, true},
        {"PNG 16-bit with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"PNG Adam7 16-bit with alpha", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
    };
    // A part read at the picture's own size, as a zoomed draw reads it:
    // `count` rows from `first`, the columns of `cols`.
    const auto read = [](const QByteArray& data, int first, int count, int x, int width) {
        return ReadResampled(data, w, count, QString(), QRect(x, 0, width, count), SourceRows{first, count});
    };
    const auto want = [](const QImage& whole, int first, int count, int x, int width) {
        return Resample(whole.copy(0, first, w, count), w, count, ResampleFilter::Mitchell).copy(x, 0, width, count);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = PngOf(src, c.colourType, c.depth, c.interlaced);
        const QImage whole = ReadPng(data).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(whole.size(), QSize(w, h));
        ForgetKeptPngRows();
        // The first draw: rows 2000 .. 2299, each row of the file decoded
        // at most once (an interlaced picture's passes too).
        qint64 before = PngRowsDecoded();
        const QImage first = read(data, 2000, 300, 1500, 900);
        const qint64 decoded = PngRowsDecoded() - before;
        EXPECT_TRUE(Near(first, want(whole, 2000, 300, 1500, 900)));
        EXPECT_GT(decoded, 0);
        EXPECT_LE(decoded, c.interlaced ? qint64(h) * 15 / 8 : qint64(h)) << decoded << " rows decoded";
        // The draws that follow inside those rows decode none.
        before = PngRowsDecoded();
        const QImage inside = read(data, 2050, 120, 200, 3000);
        const QImage reduced = ReadResampled(data, w / 3, 40, QString(), QRect(), SourceRows{2010, 280});
        EXPECT_EQ(PngRowsDecoded() - before, 0);
        EXPECT_TRUE(Near(inside, want(whole, 2050, 120, 200, 3000)));
        EXPECT_TRUE(Near(reduced, Resample(whole.copy(0, 2010, w, 280), w / 3, 40, ResampleFilter::Mitchell)));
        // Decoded again, the same pixels.
        ForgetKeptPngRows();
        before = PngRowsDecoded();
        EXPECT_EQ(read(data, 2050, 120, 200, 3000), inside);
        EXPECT_GT(PngRowsDecoded() - before, 0);
        // Another picture of the same size and layout, read over the same
        // rows, gives its own pixels.
        const QByteArray changed = PngOf(other, c.colourType, c.depth, c.interlaced);
        before = PngRowsDecoded();
        const QImage theirs = read(changed, 2050, 120, 200, 3000);
        EXPECT_GT(PngRowsDecoded() - before, 0);
        EXPECT_TRUE(Near(theirs, want(ReadPng(changed).convertToFormat(QImage::Format_ARGB32), 2050, 120, 200, 3000)));
        EXPECT_NE(theirs, inside);
    }
    ForgetKeptPngRows();
}

// A few rows of a large interlaced PNG (a pixel looked at beside what is
// shown) are read by one decoder over the passes up to the last that holds
// them: no pass is read twice and none after that one. They are not kept,
// and the band kept before stays.
TEST(PictureRowReaders, AFewRowsOfALargeInterlacedPngAreReadInOnePassOverTheFile)
{
    constexpr int w = 4100, h = 4100; // more pixels than kRowReadPixels
    ASSERT_GT(qint64(w) * h, kRowReadPixels);
    QImage src(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        uchar* line = src.scanLine(y);
        for (int x = 0; x < w; ++x)
            line[x] = uchar((x * 37 + y * 11 + ((x ^ y) & 15)) % 256);
    }
    const QByteArray data = PngOf(src, PNG_COLOR_TYPE_GRAY, 8, true);
    const QImage whole = ReadPng(data).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(whole.size(), QSize(w, h));
    const auto read = [](const QByteArray& bytes, int first, int count) {
        return ReadResampled(bytes, w, count, QString(), QRect(0, 0, w, count), SourceRows{first, count});
    };
    // The rows of passes 0 .. last.
    const auto passRows = [](int last) {
        qint64 n = 0;
        for (int pass = 0; pass <= last; ++pass)
            n += PNG_PASS_ROWS(png_uint_32(h), pass);
        return n;
    };
    struct Case {
        const char* name;
        int first, count;
        qint64 most; // rows decoded at most
    };
    const Case cases[] = {
        {"the first row: passes 0 .. 4 and a row of pass 5", 0, 1, passRows(4) + 1},
        {"an even row: passes 0 .. 4 and pass 5 up to it", 2000, 1, passRows(4) + 1001},
        {"rows in the middle: passes 0 .. 5 and pass 6 up to them", 2001, 4, passRows(5) + 1002},
        {"the last rows: every pass once", h - 3, 3, passRows(6)},
    };
    ForgetKeptPngRows();
    // A band kept first (a zoomed draw), which the few rows leave kept.
    EXPECT_FALSE(read(data, 3000, 300).isNull());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 before = PngRowsDecoded();
        const QImage rows = read(data, c.first, c.count);
        const qint64 decoded = PngRowsDecoded() - before;
        EXPECT_GT(decoded, 0);
        EXPECT_LE(decoded, c.most) << decoded << " rows decoded";
        EXPECT_TRUE(Near(rows, Resample(whole.copy(0, c.first, w, c.count), w, c.count, ResampleFilter::Mitchell)));
    }
    const qint64 before = PngRowsDecoded();
    EXPECT_FALSE(read(data, 3100, 100).isNull());
    EXPECT_EQ(PngRowsDecoded() - before, 0);
    ForgetKeptPngRows();
}
