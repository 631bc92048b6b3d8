// Picture kinds, loading of every kind, resampling against ImageMagick's
// Mitchell resize, drawing picture bytes, saving page images, and refusals of
// pictures that claim more than they hold.
#include "PictureFixtures.h"
#include "support/PictureKinds.h"
#include "pagelayout/RasterTools.h"
#include "platform/QPainterCanvas.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTransform>
#include <functional>

using namespace qw;
using pagetest::Rmse;

namespace {

QByteArray PngBytes(const QImage& img) { return plat::WritePng(img, plat::PngOptions{}); }

quint32 Crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBE32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

void PutLE32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

TEST(PictureKinds, ByExtensionIgnoringCase)
{
    const struct { const char* name; TPictureKind kind; } cases[] = {
        {"a.bmp", pkBMP}, {"a.TIF", pkTIFF}, {"a.tiff", pkTIFF}, {"a.JpEg", pkJPEG}, {"a.jpg", pkJPEG},
        {"a.png", pkPNG}, {"a.pcx", pkPCX}, {"a.Tga", pkTGA}, {"a.gif", pkGIF}, {"a.wmf", pkWMF},
        {"a.EMF", pkEMF}, {"a.jpe", pkUnknown}, {"noextension", pkUnknown}, {"dir.png/file", pkUnknown},
        {"a.png.txt", pkUnknown}, {"/x/y/archive.tar.bmp", pkBMP},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKindOfFile(QString::fromLatin1(c.name)), c.kind) << c.name;
}

// The page program tells a picture by its bytes as the readers do: every
// kind they take, whatever its byte order, marks or Targa type.
TEST(PictureKinds, ByTheFirstBytes)
{
    auto bytes = [](std::initializer_list<int> b, int size = 10) {
        QByteArray a;
        for (int v : b)
            a.append(char(v));
        while (a.size() < size)
            a.append(char(0));
        return a;
    };
    const struct { const char* what; QByteArray data; TPictureKind kind; } cases[] = {
        {"BMP", bytes({'B', 'M'}), pkBMP},
        {"little-endian TIFF", bytes({0x49, 0x49, 0x2A, 0x00}), pkTIFF},
        {"big-endian TIFF", bytes({'M', 'M', 0x00, 0x2A}), pkTIFF},
        {"JPEG with JFIF", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}), pkJPEG},
        {"JPEG with Exif", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f'}), pkJPEG},
        {"JPEG without a mark", bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 16, 'A', 'B', 'C', 'D'}), pkJPEG},
        {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), pkPNG},
        {"PCX", bytes({0x0A, 0x05, 0x01, 0x08}, 128), pkPCX},
        {"true-colour Targa", bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0}, 18), pkTGA},
        {"Targa with an image id", bytes({5, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0}, 23), pkTGA},
        {"run-length Targa", bytes({0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 24, 0}, 18), pkTGA},
        {"GIF", bytes({'G', 'I', 'F', '8', '9', 'a'}), pkGIF},
        {"placeable WMF", bytes({0xD7, 0xCD, 0xC6, 0x9A}), pkWMF},
        {"a number one", bytes({0x01, 0x00, 0x00, 0x00}), pkUnknown},
        {"fewer than ten bytes", QByteArray("BM"), pkUnknown},
        {"nothing", QByteArray(), pkUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PictureKindOfStream(c.data), c.kind) << c.what;
}

// Every kind made by ImageMagick loads and resamples (enlarged and reduced)
// within a small error of ImageMagick's own Mitchell resize.
TEST(PictureLoading, EveryKindMatchesImageMagicksMitchellResize)
{
    if (!pagetest::HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick (convert) is not installed";
    QTemporaryDir dir;
    const struct { const char* file; QStringList options; } kinds[] = {
        {"p.bmp", {}}, {"p.gif", {}}, {"p.jpg", {"-quality", "92"}}, {"p.pcx", {}}, {"p.png", {}},
        // ImageMagick 6 stores the top row first; the header says so only
        // when asked for the top-left origin.
        {"p.tga", {"-compress", "none", "-type", "TrueColor", "-define", "tga:image-origin=TopLeft"}},
        {"p.tif", {}},
    };
    const struct { const char* source; int w, h; } sizes[] = {{"rose:", 161, 97}, {"logo:", 200, 150}};
    test::ScopedRecordingResponder rec;
    for (const auto& s : sizes) {
        for (const auto& k : kinds) {
            SCOPED_TRACE(std::string(s.source) + " " + k.file);
            const QString file = dir.filePath(QString::fromLatin1(k.file));
            QStringList args{QString::fromLatin1(s.source)};
            args << k.options << file;
            ASSERT_TRUE(pagetest::RunProgram(QStringLiteral("convert"), args));
            const QString ref = dir.filePath(QStringLiteral("ref.png"));
            ASSERT_TRUE(pagetest::RunProgram(
                QStringLiteral("convert"),
                {file, "-filter", "Mitchell", "-resize", QStringLiteral("%1x%2!").arg(s.w).arg(s.h), "-alpha",
                 "off", "-type", "TrueColor", ref}));
            const QImage picture = LoadBitmap32(file);
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.format(), QImage::Format_ARGB32);
            const QImage ours = ResampleBitmap32(picture, s.w, s.h, sfMitchell);
            const double e = Rmse(ours, QImage(ref));
            EXPECT_GE(e, 0);
            EXPECT_LT(e, 0.01); // measured about 0.003
        }
    }
    EXPECT_TRUE(rec.messages.empty());
}

// Metafiles written by LibreOffice from a drawing load at their own size over
// white and resample like ImageMagick resizes that rendering.
TEST(PictureLoading, MetafilesFromAnotherProgramLoadOverWhiteAndResample)
{
    if (!pagetest::HaveProgram(QStringLiteral("convert")))
        GTEST_SKIP() << "ImageMagick (convert) is not installed";
    QTemporaryDir dir;
    for (const char* name : {"svgdrawing.emf", "svgdrawing.wmf"}) {
        SCOPED_TRACE(name);
        const QString file = QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/data/") + QLatin1String(name);
        const QImage picture = LoadBitmap32(file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_GT(picture.width(), 100);
        EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255)); // the blank corner of the page is white
        // Not blank: the drawing has coloured parts.
        int coloured = 0;
        for (int y = 0; y < picture.height(); y += 4)
            for (int x = 0; x < picture.width(); x += 4)
                coloured += qRed(picture.pixel(x, y)) != qBlue(picture.pixel(x, y));
        EXPECT_GT(coloured, 50);
        // The same picture from the bytes.
        const QImage fromBytes = Bitmap32FromStream(testsupport::ReadBytes(file));
        EXPECT_EQ(fromBytes.size(), picture.size());
        const QString png = dir.filePath(QStringLiteral("m.png"));
        const QString ref = dir.filePath(QStringLiteral("ref.png"));
        pagetest::WritePng(png, picture);
        const int w = picture.width() / 3, h = picture.height() / 3;
        ASSERT_TRUE(pagetest::RunProgram(
            QStringLiteral("convert"),
            {png, "-filter", "Mitchell", "-resize", QStringLiteral("%1x%2!").arg(w).arg(h), "-type", "TrueColor",
             ref}));
        EXPECT_LT(Rmse(ResampleBitmap32(picture, w, h, sfMitchell), QImage(ref)), 0.01);
    }
}

TEST(PictureLoading, MissingFileGivesNothingSilently)
{
    test::ScopedRecordingResponder rec;
    EXPECT_TRUE(LoadBitmap32(QStringLiteral("/no/such/picture.png")).isNull());
    EXPECT_TRUE(rec.messages.empty());
}

// Pictures whose header claims more than memory allows or than the file
// holds are refused with a message naming the file.
TEST(PictureLoading, OversizedAndShortPicturesAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    // A BMP header of 20000 x 20000 true-colour pixels and no pixels.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLE32(bmp, 2, 54);
    PutLE32(bmp, 10, 54);
    PutLE32(bmp, 14, 40);
    PutLE32(bmp, 18, 20000);
    PutLE32(bmp, 22, 20000);
    bmp[26] = 1;
    bmp[28] = 24;
    // A PNG whose header (with a good checksum) claims 30000 x 30000 pixels.
    QByteArray png = PngBytes(pagetest::PlainPicture(4, 4, qRgb(1, 2, 3)));
    PutBE32(png, 16, 30000);
    PutBE32(png, 20, 30000);
    PutBE32(png, 29, Crc32(png.mid(12, 17)));

    QList<QPair<QString, QByteArray>> cases{{"huge.bmp", bmp}, {"huge.png", png}};
    // Pictures cut short of what their headers say.
    const QImage good = pagetest::TwoColourPicture(64, 48);
    cases << QPair<QString, QByteArray>{"short.png", PngBytes(good).left(120)};
    cases << QPair<QString, QByteArray>{"short.bmp", plat::WriteBmp(good, 6).left(2000)};
    cases << QPair<QString, QByteArray>{"short.tif", plat::WriteTiff(good, 0, 5).left(3000)};
    if (pagetest::HaveProgram(QStringLiteral("convert"))) {
        for (const char* ext : {"pcx", "tga"}) {
            const QString full = dir.filePath(QStringLiteral("full.") + QLatin1String(ext));
            ASSERT_TRUE(pagetest::RunProgram(QStringLiteral("convert"),
                                             {"logo:", "-compress", "none", "-type", "TrueColor", "-define", "tga:image-origin=TopLeft", full}));
            const QByteArray bytes = testsupport::ReadBytes(full);
            cases << QPair<QString, QByteArray>{QStringLiteral("short.") + QLatin1String(ext),
                                                bytes.left(bytes.size() / 3)};
        }
    }
    test::ScopedRecordingResponder rec;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first.toStdString());
        const QString file = dir.filePath(c.first);
        testsupport::WriteBytes(file, c.second);
        rec.messages.clear();
        EXPECT_TRUE(LoadBitmap32(file).isNull());
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral(": loading [") + file + QStringLiteral("].")))
            << rec.messages[0].text.toStdString();
    }
}

TEST(PictureLoading, BytesOfEveryKindOrNone)
{
    const QImage good = pagetest::TwoColourPicture(8, 6);
    // Decodable kinds give the picture.
    for (const QByteArray& bytes : {PngBytes(good), plat::WriteBmp(good, 6), plat::WriteTiff(good, 0, 5)}) {
        const QImage img = Bitmap32FromStream(bytes);
        ASSERT_EQ(img.size(), good.size());
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(7, 5), qRgb(0, 0, 255));
    }
    // GIF and big-endian TIFF bytes give the picture too.
    QTemporaryDir dir;
    for (const QByteArray& bytes : {picturekinds::GifOf(good, false, -1),
                                    picturekinds::TiffOf(dir.filePath(QStringLiteral("mm.tif")), good,
                                                         {.bigEndian = true})}) {
        const QImage img = Bitmap32FromStream(bytes);
        ASSERT_EQ(img.size(), good.size());
        EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(7, 5), qRgb(0, 0, 255));
    }
    // Unknown bytes and a BMP that fails give none.
    EXPECT_TRUE(Bitmap32FromStream(QByteArray("hello world, no picture")).isNull());
    EXPECT_TRUE(Bitmap32FromStream(plat::WriteBmp(good, 6).left(40)).isNull());
    // Other kinds pass the decoder's error on.
    EXPECT_THROW(Bitmap32FromStream(PngBytes(good).left(60)), ERasterError);
}

TEST(Resampling, FiltersKeepAPlainColourAndTheRequestedSize)
{
    const QImage plain = pagetest::PlainPicture(37, 23, qRgb(40, 120, 200));
    for (TStretchFilter f : {sfNearest, sfDraft, sfLinear, sfCosine, sfSpline, sfLanczos, sfMitchell}) {
        for (QSize s : {QSize(111, 69), QSize(9, 5), QSize(1, 1)}) {
            SCOPED_TRACE(testing::Message() << "filter " << int(f) << " size " << s.width() << "x" << s.height());
            const QImage out = ResampleBitmap32(plain, s.width(), s.height(), f);
            ASSERT_EQ(out.size(), s);
            EXPECT_TRUE(pagetest::Near(out.pixel(0, 0), qRgb(40, 120, 200), 1));
            EXPECT_TRUE(pagetest::Near(out.pixel(s.width() - 1, s.height() - 1), qRgb(40, 120, 200), 1));
            QImage into;
            ResampleIntoBitmap32(plain, into, s.width(), s.height(), f);
            EXPECT_EQ(into, out);
        }
    }
}

TEST(Resampling, NearestRepeatsPixelsAndKernelsBlendAnEdge)
{
    QImage src(2, 1, QImage::Format_ARGB32);
    src.setPixel(0, 0, qRgb(0, 0, 0));
    src.setPixel(1, 0, qRgb(255, 255, 255));
    const QImage nearest = ResampleBitmap32(src, 6, 1, sfNearest);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(nearest.pixel(x, 0), x < 3 ? qRgb(0, 0, 0) : qRgb(255, 255, 255)) << x;
    for (TStretchFilter f : {sfLinear, sfSpline, sfMitchell, sfLanczos}) {
        const QImage out = ResampleBitmap32(src, 6, 1, f);
        const int mid = qRed(out.pixel(2, 0)) + qRed(out.pixel(3, 0));
        EXPECT_GT(mid, 255 - 80) << int(f); // the two middle pixels are grey, around the mean
        EXPECT_LT(mid, 255 + 80) << int(f);
        EXPECT_LT(qRed(out.pixel(0, 0)), 60) << int(f);
        EXPECT_GT(qRed(out.pixel(5, 0)), 195) << int(f);
    }
}

TEST(Resampling, OversizedTargetsRaiseTheirSize)
{
    const QImage plain = pagetest::PlainPicture(4, 4, qRgb(1, 2, 3));
    try {
        ResampleBitmap32(plain, 20000, 20000, sfMitchell);
        FAIL() << "no error";
    } catch (const ERasterError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(" - output width=20000 height=20000")))
            << e.message().toStdString();
    }
    EXPECT_TRUE(ResampleBitmap32(plain, 0, 10, sfMitchell).isNull());
    EXPECT_TRUE(ResampleBitmap32(QImage(), 10, 10, sfMitchell).isNull());
}

TEST(StreamPictures, ProportionsStretchMirrorAndParts)
{
    const QByteArray square = PngBytes(pagetest::TwoColourPicture(200, 200));
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
    {
        // Without stretch a 200 x 200 picture in a 400 x 100 rectangle fills
        // the 100 x 100 square at its left.
        plat::BitmapCanvas c(500, 200);
        TRect drawn{-1, -1, -1, -1};
        ASSERT_TRUE(DrawStreamPicture(c, square, TRect{10, 10, 410, 110}, false, drawn));
        EXPECT_EQ(drawn, (TRect{10, 10, 110, 110}));
        const QImage img = c.image();
        EXPECT_TRUE(pagetest::Near(img.pixel(50, 20), red));
        EXPECT_TRUE(pagetest::Near(img.pixel(50, 100), blue));
        EXPECT_EQ(img.pixel(200, 50), white);
    }
    {
        // With stretch it fills the rectangle; upside down it is mirrored.
        plat::BitmapCanvas c(500, 300);
        TRect drawn;
        ASSERT_TRUE(DrawStreamPicture(c, square, TRect{10, 10, 410, 110}, true, drawn));
        EXPECT_EQ(drawn, (TRect{10, 10, 410, 110}));
        ASSERT_TRUE(DrawStreamPicture(c, square, TRect{10, 290, 410, 190}, true, drawn));
        const QImage img = c.image();
        EXPECT_TRUE(pagetest::Near(img.pixel(380, 20), red));
        EXPECT_TRUE(pagetest::Near(img.pixel(380, 100), blue));
        EXPECT_TRUE(pagetest::Near(img.pixel(380, 200), blue)); // mirrored: blue on top
        EXPECT_TRUE(pagetest::Near(img.pixel(380, 280), red));
    }
    {
        // A source running past the right edge is clamped to width - 1.
        plat::BitmapCanvas c(300, 300);
        TRect drawn;
        ASSERT_TRUE(DrawStreamPicturePart(c, square, TRect{100, 0, 900, 90}, TRect{0, 0, 200, 100}, true, drawn));
        EXPECT_EQ(drawn, (TRect{0, 0, 200, 100}));
        EXPECT_TRUE(pagetest::Near(c.image().pixel(190, 50), red));
        ASSERT_TRUE(DrawStreamPicturePart(c, square, TRect{0, 0, 100, 200}, TRect{0, 100, 300, 300}, false, drawn));
        EXPECT_EQ(drawn, (TRect{0, 100, 300, 300}));
    }
    plat::BitmapCanvas c(10, 10);
    TRect untouched{1, 2, 3, 4};
    EXPECT_FALSE(DrawStreamPicture(c, QByteArray("no picture here"), TRect{0, 0, 5, 5}, true, untouched));
    EXPECT_EQ(untouched, (TRect{1, 2, 3, 4}));
}

TEST(SavingPictures, ByExtensionAndReadBack)
{
    QTemporaryDir dir;
    const QImage page = pagetest::TwoColourPicture(40, 30);
    const struct { const char* name; QByteArray magic; } cases[] = {
        {"a.bmp", "BM"}, {"a.png", "\x89PNG"}, {"a.jpg", "\xFF\xD8\xFF"}, {"a.tif", "II*"}, {"a.gif", "BM"},
        {"a.TIFF", "II*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QLatin1String(c.name));
        ASSERT_TRUE(SaveRasterFile(file, page, 80, rfTrueColor, 0, rfTrueColor, bpf24));
        const QByteArray bytes = testsupport::ReadBytes(file);
        EXPECT_TRUE(bytes.startsWith(c.magic));
        const QImage back = Bitmap32FromStream(bytes);
        ASSERT_EQ(back.size(), page.size());
        EXPECT_TRUE(pagetest::Near(back.pixel(20, 2), qRgb(255, 0, 0), 12));
        EXPECT_TRUE(pagetest::Near(back.pixel(20, 28), qRgb(0, 0, 255), 12));
    }
    // Greyscale JPEG and a 1-bit BMP.
    const QString grey = dir.filePath(QStringLiteral("g.jpg"));
    ASSERT_TRUE(SaveRasterFile(grey, page, 90, rfGray256, 0, rfTrueColor, bpf24));
    const QImage g = Bitmap32FromStream(testsupport::ReadBytes(grey));
    EXPECT_EQ(qRed(g.pixel(3, 3)), qBlue(g.pixel(3, 3)));
    const QString mono = dir.filePath(QStringLiteral("m.bmp"));
    ASSERT_TRUE(SaveRasterFile(mono, page, 80, rfTrueColor, 0, rfTrueColor, bpf1));
    EXPECT_EQ(quint8(testsupport::ReadBytes(mono)[28]), 1); // bits per pixel
    // An empty bitmap writes nothing.
    const QString none = dir.filePath(QStringLiteral("none.png"));
    EXPECT_FALSE(SaveRasterFile(none, QImage(), 80, rfTrueColor, 0, rfTrueColor, bpf24));
    EXPECT_FALSE(QFile::exists(none));
    // PNG options: interlaced and a transparent colour.
    const QString png = dir.filePath(QStringLiteral("t.png"));
    ASSERT_TRUE(SavePngFile(page, png, 2, true, true, 0x0000FF, false, plat::clWhite));
    const QByteArray p = testsupport::ReadBytes(png);
    EXPECT_EQ(quint8(p[28]), 1); // interlace method
    EXPECT_TRUE(p.contains("tRNS"));
}

// A JPEG for a small page rectangle is decoded reduced, never below twice
// the rectangle; its own size is reported for the proportions.
TEST(PictureLoading, JpegDecodedReducedForItsTarget)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.jpg"));
    testsupport::WriteBytes(file, plat::WriteJpeg(pagetest::TwoColourPicture(2000, 1000), 90));
    const struct { QSize target, decoded; } cases[] = {
        {QSize(100, 50), QSize(250, 125)},
        {QSize(200, 100), QSize(500, 250)},
        {QSize(100, 240), QSize(1000, 500)},
        {QSize(1500, 700), QSize(2000, 1000)},
    };
    for (const auto& c : cases) {
        QSize full;
        const QImage img = LoadBitmap32ForSize(file, c.target, full);
        EXPECT_EQ(img.size(), c.decoded) << c.target.width() << "x" << c.target.height();
        EXPECT_EQ(full, QSize(2000, 1000));
        EXPECT_TRUE(pagetest::Near(img.pixel(img.width() / 2, 2), qRgb(255, 0, 0), 12));
        EXPECT_TRUE(pagetest::Near(img.pixel(img.width() / 2, img.height() - 3), qRgb(0, 0, 255), 12));
    }
    // Other kinds load whole.
    const QString png = dir.filePath(QStringLiteral("big.png"));
    pagetest::WritePng(png, pagetest::TwoColourPicture(300, 200));
    QSize full;
    EXPECT_EQ(LoadBitmap32ForSize(png, QSize(10, 10), full).size(), QSize(300, 200));
    EXPECT_EQ(full, QSize(300, 200));
    test::ScopedRecordingResponder rec;
    testsupport::WriteBytes(dir.filePath(QStringLiteral("bad.jpg")), QByteArray("\xFF\xD8\xFF\xE0 broken", 12));
    EXPECT_TRUE(LoadBitmap32ForSize(dir.filePath(QStringLiteral("bad.jpg")), QSize(10, 10), full).isNull());
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.endsWith(QStringLiteral(": loading [") + dir.filePath(QStringLiteral("bad.jpg")) +
                                              QStringLiteral("].")));
}

namespace {

// A GIF of an 8-bit picture (grey palette) whose LZW data holds every pixel
// as a literal code, with a clear code often enough that codes stay 9 bits.
QByteArray GifBytes(int w, int h, const std::function<int(int, int)>& index)
{
    QByteArray b("GIF89a");
    const auto u16 = [&](int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    u16(w);
    u16(h);
    b.append(char(0xF7));
    b.append(char(0));
    b.append(char(0));
    for (int i = 0; i < 256; ++i)
        b.append(QByteArray(3, char(i)));
    b.append(char(0x2C));
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    b.append(char(0));
    b.append(char(8)); // code size
    QByteArray codes;
    quint32 acc = 0;
    int bits = 0;
    const auto putCode = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 9;
        while (bits >= 8) {
            codes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int sinceClear = 0;
    putCode(256);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (sinceClear == 200) {
                putCode(256);
                sinceClear = 0;
            }
            putCode(index(x, y));
            ++sinceClear;
        }
    putCode(257);
    if (bits > 0)
        codes.append(char(acc & 0xFF));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray part = codes.mid(at, 255);
        b.append(char(part.size()));
        b.append(part);
    }
    b.append(char(0));
    b.append(char(0x3B));
    return b;
}

// An 8-bit run-length coded BMP (grey palette): each row as runs of up to
// 255 pixels and its end, then the end of the bitmap.
QByteArray RleBmpBytes(int w, int h, const std::function<int(int, int)>& index)
{
    QByteArray pixels;
    for (int y = h - 1; y >= 0; --y) {
        int x = 0;
        while (x < w) {
            const int v = index(x, y);
            int n = 1;
            while (x + n < w && n < 255 && index(x + n, y) == v)
                ++n;
            pixels.append(char(n));
            pixels.append(char(v));
            x += n;
        }
        pixels.append(char(0));
        pixels.append(char(y == 0 ? 1 : 0));
    }
    QByteArray b(54, '\0');
    b[0] = 'B';
    b[1] = 'M';
    PutLE32(b, 10, 54 + 1024);
    PutLE32(b, 14, 40);
    PutLE32(b, 18, quint32(w));
    PutLE32(b, 22, quint32(h));
    b[26] = 1;
    b[28] = 8;
    PutLE32(b, 30, 1); // RLE8
    PutLE32(b, 34, quint32(pixels.size()));
    for (int i = 0; i < 256; ++i) {
        const char c = char(i);
        b.append(c);
        b.append(c);
        b.append(c);
        b.append(char(0));
    }
    b.append(pixels);
    PutLE32(b, 2, quint32(b.size()));
    return b;
}

// Loads a file and gives the one message it caused (empty when none).
QString LoadMessage(const QString& file, QImage* out = nullptr)
{
    test::ScopedRecordingResponder rec;
    const QImage img = LoadBitmap32(file);
    if (out)
        *out = img;
    EXPECT_LE(rec.messages.size(), 1u);
    return rec.messages.empty() ? QString() : rec.messages[0].text;
}

} // namespace

// Small files whose headers claim a picture of 16384 x 16384 pixels are
// refused for what they lack, before the gigabyte their pixels would take is
// allocated (the memory itself is measured by the raster benchmark).
TEST(PictureLoading, TinyFilesClaimingAHugePictureAreRefusedForWhatTheyLack)
{
    QTemporaryDir dir;
    const int side = 16384;
    // Targa: 18-byte header and 30 bytes of pixels.
    QByteArray tga(18, '\0');
    tga[2] = 2;
    tga[12] = char(side & 0xFF);
    tga[13] = char(side >> 8);
    tga[14] = char(side & 0xFF);
    tga[15] = char(side >> 8);
    tga[16] = 24;
    tga[17] = 0x20;
    tga.append(QByteArray(30, '\x7F'));
    ASSERT_EQ(tga.size(), 48);
    // TIFF: one uncompressed strip that claims the whole picture.
    QByteArray tif("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](QByteArray& b, int v) {
        b.append(char(v & 0xFF));
        b.append(char((v >> 8) & 0xFF));
    };
    const auto u32 = [&](QByteArray& b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    const QList<QPair<int, quint32>> tags{{256, side}, {257, side}, {258, 8},   {259, 1},
                                          {262, 1},    {273, 122},  {277, 1},   {278, side},
                                          {279, quint32(side) * side}};
    u16(tif, int(tags.size()));
    for (const auto& t : tags) {
        u16(tif, t.first);
        u16(tif, t.first == 258 || t.first == 259 || t.first == 262 || t.first == 277 ? 3 : 4);
        u32(tif, 1);
        u32(tif, t.second);
    }
    u32(tif, 0);
    tif.append(QByteArray(216 - tif.size(), '\x40'));
    ASSERT_EQ(tif.size(), 216);
    // Run-length coded BMP: header, palette and the end-of-bitmap code.
    QByteArray bmp = RleBmpBytes(1, 1, [](int, int) { return 0; }).left(54 + 1024);
    PutLE32(bmp, 18, side);
    PutLE32(bmp, 22, side);
    bmp.append(QByteArray("\x00\x01", 2));
    ASSERT_EQ(bmp.size(), 1080);

    for (const auto& c : QList<QPair<QString, QByteArray>>{{"huge.tga", tga}, {"huge.tif", tif}, {"huge.bmp", bmp}}) {
        SCOPED_TRACE(c.first.toStdString());
        const QString file = dir.filePath(c.first);
        testsupport::WriteBytes(file, c.second);
        QImage img;
        const QString text = LoadMessage(file, &img);
        EXPECT_TRUE(img.isNull());
        EXPECT_TRUE(text.endsWith(QStringLiteral(": loading [") + file + QStringLiteral("]."))) << text.toStdString();
        // The reason is what the file lacks, found before decoding.
        EXPECT_TRUE(text.contains(QStringLiteral("fewer than")) || text.contains(QStringLiteral("past the end")))
            << text.toStdString();
    }
}

// Truncated JPEG, GIF and run-length coded BMP pictures are refused naming
// the file, as the other kinds are; the whole files load.
TEST(PictureLoading, TruncatedJpegGifAndRunLengthBmpAreRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const QImage good = pagetest::TwoColourPicture(64, 48);
    const auto grey = [](int x, int y) { return y < 24 ? 200 : (x * 3) & 0xFF; };
    QList<QPair<QString, QByteArray>> whole{{"p.jpg", plat::WriteJpeg(good, 90)},
                                            {"p.gif", GifBytes(64, 48, grey)},
                                            {"p.bmp", RleBmpBytes(64, 48, grey)}};
    if (pagetest::HaveProgram(QStringLiteral("convert"))) {
        // The same kinds as ImageMagick writes them.
        for (const char* name : {"m.jpg", "m.gif", "m.bmp"}) {
            const QString full = dir.filePath(QLatin1String(name));
            QStringList args{"logo:", "-resize", "160x120"};
            if (QByteArray(name) == "m.bmp")
                args << "-type" << "Palette" << "-compress" << "RLE" << "BMP3:" + full;
            else
                args << full;
            ASSERT_TRUE(pagetest::RunProgram(QStringLiteral("convert"), args));
            whole << QPair<QString, QByteArray>{QLatin1String(name), testsupport::ReadBytes(full)};
        }
    }
    for (const auto& c : whole) {
        SCOPED_TRACE(c.first.toStdString());
        const QString file = dir.filePath(QStringLiteral("whole-") + c.first);
        testsupport::WriteBytes(file, c.second);
        QImage img;
        EXPECT_EQ(LoadMessage(file, &img), QString());
        ASSERT_FALSE(img.isNull());
        if (c.first.startsWith(QLatin1Char('p'))) {
            EXPECT_EQ(img.size(), QSize(64, 48));
            if (!c.first.endsWith(QLatin1String(".jpg"))) {
                EXPECT_EQ(img.pixel(5, 5), qRgb(200, 200, 200));
                EXPECT_EQ(img.pixel(10, 40), qRgb(30, 30, 30));
            }
        }
        for (const double part : {0.4, 0.75, 0.97}) {
            SCOPED_TRACE(part);
            const QString cut = dir.filePath(QStringLiteral("cut-") + c.first);
            testsupport::WriteBytes(cut, c.second.left(qsizetype(c.second.size() * part)));
            QImage none;
            const QString text = LoadMessage(cut, &none);
            EXPECT_TRUE(none.isNull());
            EXPECT_TRUE(text.endsWith(QStringLiteral(": loading [") + cut + QStringLiteral("].")))
                << text.toStdString();
        }
    }
}

// A tall strip resampled into a box keeps its picture: the order of the two
// passes (the one that shrinks first) does not change what is drawn.
TEST(Resampling, TallStripIntoABoxKeepsItsBands)
{
    QImage strip(40, 2000, QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x)
            strip.setPixel(x, y, y < 1000 ? qRgb(255, 0, 0) : x < 20 ? qRgb(0, 0, 255) : qRgb(0, 160, 0));
    const QImage box = ResampleBitmap32(strip, 300, 300, sfMitchell);
    ASSERT_EQ(box.size(), QSize(300, 300));
    EXPECT_TRUE(pagetest::Near(box.pixel(150, 50), qRgb(255, 0, 0), 2));
    EXPECT_TRUE(pagetest::Near(box.pixel(50, 250), qRgb(0, 0, 255), 2));
    EXPECT_TRUE(pagetest::Near(box.pixel(250, 250), qRgb(0, 160, 0), 2));
    // Both passes agree with a picture resampled the other way round.
    const QImage wide = ResampleBitmap32(strip.transformed(QTransform().rotate(90)), 300, 300, sfMitchell);
    const QImage back = wide.transformed(QTransform().rotate(-90));
    EXPECT_LT(Rmse(box, back), 0.002);
}

// Fitting a picture into a rectangle rounds halves to even: a 2:1 picture in
// a rectangle 5 pixels wide is 2 pixels tall, not 3.
TEST(StreamPictures, ProportionsRoundHalvesToEven)
{
    const QByteArray wide = PngBytes(pagetest::TwoColourPicture(200, 100));
    plat::BitmapCanvas c(50, 50);
    TRect drawn;
    ASSERT_TRUE(DrawStreamPicture(c, wide, TRect{0, 0, 5, 40}, false, drawn));
    EXPECT_EQ(drawn, (TRect{0, 0, 5, 2}));
    ASSERT_TRUE(DrawStreamPicture(c, wide, TRect{0, 0, 7, 40}, false, drawn));
    EXPECT_EQ(drawn, (TRect{0, 0, 7, 4}));
    // Across: 1:2 into a rectangle 5 pixels tall is 2 wide (2.5), 7 tall 4 (3.5).
    const QByteArray tall = PngBytes(pagetest::TwoColourPicture(100, 200));
    ASSERT_TRUE(DrawStreamPicture(c, tall, TRect{0, 0, 40, 5}, false, drawn));
    EXPECT_EQ(drawn, (TRect{0, 0, 2, 5}));
    ASSERT_TRUE(DrawStreamPicture(c, tall, TRect{0, 0, 40, 7}, false, drawn));
    EXPECT_EQ(drawn, (TRect{0, 0, 4, 7}));
}
