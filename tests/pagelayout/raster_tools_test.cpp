// Picture kinds, loading of every kind, resampling against ImageMagick's
// Mitchell resize, drawing picture bytes, saving page images, and refusals of
// pictures that claim more than they hold.
#include "PictureFixtures.h"
#include "pagelayout/RasterTools.h"
#include "platform/QPainterCanvas.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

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

TEST(PictureKinds, ByTheFirstTenBytes)
{
    auto bytes = [](std::initializer_list<int> b) {
        QByteArray a;
        for (int v : b)
            a.append(char(v));
        while (a.size() < 10)
            a.append(char(0x20));
        return a;
    };
    const struct { const char* what; QByteArray data; TPictureKind kind; } cases[] = {
        {"BMP", bytes({'B', 'M'}), pkBMP},
        {"little-endian TIFF", bytes({0x49, 0x49, 0x2A, 0x00}), pkTIFF},
        {"big-endian TIFF is not recognised", bytes({'M', 'M', 0x00, 0x2A}), pkUnknown},
        {"JPEG with JFIF", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'}), pkJPEG},
        {"JPEG with JFXX", bytes({0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'X', 'X'}), pkJPEG},
        {"JPEG with Exif", bytes({0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f'}), pkJPEG},
        {"JPEG without a mark", bytes({0xFF, 0xD8, 0xFF, 0xDB, 0, 16, 'A', 'B', 'C', 'D'}), pkUnknown},
        {"PNG", bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}), pkPNG},
        {"PCX", bytes({0x0A, 0x05, 0x01, 0x08}), pkPCX},
        {"true-colour Targa", bytes({0x00, 0x00, 0x02}), pkTGA},
        {"Targa with an image id", bytes({0x05, 0x00, 0x02}), pkUnknown},
        {"GIF", bytes({'G', 'I', 'F', '8', '9', 'a'}), pkGIF},
        {"placeable WMF", bytes({0xD7, 0xCD, 0xC6, 0x9A}), pkWMF},
        {"EMF", bytes({0x01, 0x00, 0x00, 0x00}), pkEMF},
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
    // GIF, unknown bytes and a BMP that fails give none.
    EXPECT_TRUE(Bitmap32FromStream(QByteArray("GIF89a\x01\x00\x01\x00\x00\x00", 12)).isNull());
    EXPECT_TRUE(Bitmap32FromStream(QByteArray("hello world, no picture")).isNull());
    EXPECT_TRUE(Bitmap32FromStream(plat::WriteBmp(good, 6).left(40)).isNull());
    // Big-endian TIFF bytes are not recognised.
    QByteArray mm = plat::WriteTiff(good, 0, 5);
    mm[0] = 'M';
    mm[1] = 'M';
    EXPECT_TRUE(Bitmap32FromStream(mm).isNull());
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
