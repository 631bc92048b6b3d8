// Picture types, loaders, savers and colour ramps. Pictures written by
// ImageMagick are loaded; every saver's output is read back by ImageMagick,
// tiffinfo and pngcheck (each test skips when its tool is absent).
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"
#include "support/CallLogCanvas.h"
#include "support/PictureKinds.h"

#include "foundation/ColorRamp.h"
#include "foundation/Pictures.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using testsupport::CallLogCanvas;

namespace {

const QString kConvert = QStringLiteral("/usr/bin/convert");

// A path that does not exist is not executable either, so a missing tool and one without execute
// permission both give false, and the caller skips the checks that need it.
bool HaveTool(const QString& path) { return QFileInfo(path).isExecutable(); }

// The exit code starts at -1, so a result that was never filled in reads as a failure to callers
// that compare it with 0.
struct ToolResult {
    int exitCode = -1;
    QByteArray out;
};

// Runs a program to its end and gathers its exit code and output. A program that cannot be
// started, or has not finished within 60 seconds, gives the untouched result: exit code -1 and no
// output.
ToolResult RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForStarted() || !p.waitForFinished(60000))
        return r;
    // QProcess gives a meaningful exit code only after a normal exit, so a crash is turned into -1
    // rather than passed on as a number that might be 0.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Error output is appended after standard output. Tests that search the text therefore see a
    // tool's complaints too, while a PPM sent to standard output still begins at the first byte.
    r.out = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

// A test picture of flat blocks: red, green, blue, white on top; black,
// yellow, grey, cyan below. Each block is `cell` pixels square.
QImage Blocks(int cell)
{
    const QRgb colours[8] = {qRgb(255, 0, 0), qRgb(0, 255, 0),     qRgb(0, 0, 255),     qRgb(255, 255, 255),
                             qRgb(0, 0, 0),   qRgb(255, 255, 0), qRgb(128, 128, 128), qRgb(0, 255, 255)};
    QImage img(4 * cell, 2 * cell, QImage::Format_RGB32);
    // Integer division finds the block. With cell 8, pixel (17, 9) has 9 / 8 = 1 and 17 / 8 = 2,
    // so index 1 * 4 + 2 = 6, the grey. Pixel positions used in the tests below rest on this
    // layout.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, colours[(y / cell) * 4 + x / cell]);
    return img;
}

// Binary PPM of a picture, for ImageMagick to convert.
QByteArray Ppm(const QImage& img)
{
    // The header is text and the samples after it are raw bytes. Blocks(8) gives "P6", "32 16" and
    // "255" on three lines, followed by 32 * 16 * 3 = 1536 bytes, top row first and without row
    // padding.
    QByteArray b = QStringLiteral("P6\n%1 %2\n255\n").arg(img.width()).arg(img.height()).toLatin1();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            b.append(char(qRed(c)));
            b.append(char(qGreen(c)));
            b.append(char(qBlue(c)));
        }
    return b;
}

// A picture read back through ImageMagick (as PPM on standard output).
QImage ReadWithImageMagick(const QString& file)
{
    // The "[0]" suffix asks ImageMagick for the first image of the file only, and a depth of 8
    // keeps each sample to one byte.
    const ToolResult r = RunTool(kConvert, {file + QStringLiteral("[0]"), QStringLiteral("-depth"),
                                        QStringLiteral("8"), QStringLiteral("ppm:-")});
    // A failed conversion gives a null picture. Its size differs from that of a real picture, so
    // the callers' size checks, or the 1000 returned by MaxDifference, turn it into a test
    // failure.
    if (r.exitCode != 0)
        return QImage();
    QImage img;
    img.loadFromData(r.out, "PPM");
    return img;
}

// Largest difference of any channel between two pictures of the same size.
int MaxDifference(const QImage& a, const QImage& b)
{
    // Channels differ by at most 255, so 1000 lies beyond every tolerance used here, and pictures
    // of unequal size can never pass as close. It also keeps the loop from reading outside the
    // smaller picture.
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Only red, green and blue are compared. Alpha is ignored, so an ARGB picture can be
            // held against the RGB32 reference directly.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Sample colours at the block centres, for lossy formats.
int MaxBlockDifference(const QImage& a, const QImage& b, int cell)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 4; ++bx) {
            // With cell 8, block column 2 of row 1 is sampled at (20, 12). The centre is as far as
            // possible from the block edges, where lossy compression blurs neighbouring colours
            // into each other. Both pictures must have the 4 by 2 block layout of Blocks for the
            // same cell.
            const QRgb p = a.pixel(bx * cell + cell / 2, by * cell + cell / 2);
            const QRgb q = b.pixel(bx * cell + cell / 2, by * cell + cell / 2);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// googletest builds a new fixture for each test, so every test gets a temporary directory of its
// own, and tests can reuse file names such as "out.png" without meeting each other's files.
// QTemporaryDir deletes the directory when the fixture goes.
class PicturesTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // directory that could not be made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString File(const QString& name) { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The cases fix that letter case does not matter, that "jpe" is not taken as a JPEG extension, and
// that a dot in a directory name, as in "dir.png/file", does not count as the file's extension.
TEST(PictureType, ByExtension)
{
    struct Case {
        const char* name;
        int type;
    } cases[] = {{"LOG.Jpeg", ptJpeg}, {"scan.tiff", ptTiff}, {"x.jpe", ptOther},  {"a.BMP", ptBitmap},
                 {"a.tif", ptTiff},    {"a.jpg", ptJpeg},   {"a.png", ptPng},     {"a.PCX", ptPcx},
                 {"a.tga", ptTarga},   {"a.Gif", ptGif},    {"a.wmf", ptWinMetafile}, {"a.emf", ptEnhMetafile},
                 {"noext", ptOther},   {"dir.png/file", ptOther}};
    for (const Case& c : cases)
        EXPECT_EQ(PictureTypeFromExt(QString::fromLatin1(c.name)), c.type) << c.name;
}

// Every kind the readers take is told by its first bytes, whatever its
// byte order, marks or Targa type; fewer than ten bytes, or bytes of no
// kind, tell none.
TEST(PictureType, ByContent)
{
    // The bytes, padded with zeros to `size`.
    auto bytes = [](const char* hex, int size = 10) {
        QByteArray b = QByteArray::fromHex(hex);
        // Only short data is padded; longer data is left as it is. "424d" becomes two bytes and
        // eight zeros, which reaches the ten bytes needed for recognition, while the same text
        // with size 2 stays too short.
        return b.size() < size ? b + QByteArray(size - b.size(), '\0') : b;
    };
    // The first record has type 1 and a length of 0x58 = 88 bytes, which is also the padded size.
    // The " EMF" mark belongs at offset 40 and is written over four zeros, so the length does not
    // change.
    QByteArray emf = bytes("0100000058", 88);
    emf.replace(40, 4, " EMF");
    // Targa has no mark at its start, so those rows need a plausible header and matching data
    // size. The header is 18 bytes: an image id of 5 makes 23, and a map of two 24-bit entries
    // makes 18 + 6 = 24. The last row is type 1, colour-mapped, with the map flag 0, and must be
    // refused.
    struct Case {
        const char* what;
        QByteArray data;
        int type;
    } cases[] = {
        {"BMP", bytes("424d"), ptBitmap},
        {"little-endian TIFF", bytes("49492a00"), ptTiff},
        {"big-endian TIFF", bytes("4d4d002a"), ptTiff},
        {"BigTIFF", bytes("49492b00"), ptTiff},
        {"JPEG with JFIF", bytes("ffd8ffe000104a464946"), ptJpeg},
        {"JPEG with Exif", bytes("ffd8ffe1000045786966"), ptJpeg},
        {"JPEG with JFXX", bytes("ffd8ffe000104a465858"), ptJpeg},
        {"four-colour JPEG with Adobe's mark", bytes("ffd8ffee000e41646f6265"), ptJpeg},
        {"JPEG of tables first", bytes("ffd8ffdb0043"), ptJpeg},
        {"PNG", bytes("89504e470d0a1a0a"), ptPng},
        {"PCX", bytes("0a050108", 128), ptPcx},
        {"true-colour Targa", bytes("000002000000000000000000020001001800", 18), ptTarga},
        {"Targa with an image id", bytes("050002000000000000000000020001001800", 23), ptTarga},
        {"run-length Targa", bytes("00000a000000000000000000020001002000", 18), ptTarga},
        {"colour-mapped Targa", bytes("0001010000020018000000000200010008", 24), ptTarga},
        {"run-length colour-mapped Targa", bytes("0001090000020018000000000200010008", 24), ptTarga},
        {"grey Targa", bytes("000003000000000000000000020001000800", 18), ptTarga},
        {"run-length grey Targa", bytes("00000b000000000000000000020001000800", 18), ptTarga},
        {"GIF", bytes("474946383961"), ptGif},
        {"placeable WMF", bytes("d7cdc69a"), ptWinMetafile},
        {"WMF", bytes("010009000003", 18), ptWinMetafile},
        {"EMF", emf, ptEnhMetafile},
        {"fewer than ten bytes", bytes("424d", 2), ptOther},
        {"zeros", bytes("00"), ptOther},
        {"a number one", bytes("01000000"), ptOther},
        {"a colour-mapped Targa without its map", bytes("000001000000000000000000020001000800", 18), ptOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PictureTypeFromStream(c.data), c.type) << c.what;
}

// Pictures written by ImageMagick load with the right size and colours.
TEST_F(PicturesTest, LoadsPicturesWrittenByImageMagick)
{
    if (!HaveTool(kConvert))
        GTEST_SKIP() << "ImageMagick is not installed";
    // The reference has just eight colours, so a palette picture can hold all of them exactly.
    // That is why the palette cases below can ask for a difference of 0.
    const QImage ref = Blocks(8);
    const QString ppm = File(QStringLiteral("ref.ppm"));
    libtest::WriteBytes(ppm, Ppm(ref));
    struct Case {
        const char* name;
        QStringList options;
        int tolerance; // lossy formats
    } cases[] = {
        {"bmp24.bmp", {QStringLiteral("-type"), QStringLiteral("TrueColor")}, 0},
        {"bmp8.bmp", {QStringLiteral("-type"), QStringLiteral("Palette")}, 0},
        {"bmp3.bmp", {QStringLiteral("-define"), QStringLiteral("bmp:format=bmp3")}, 0},
        {"rgb.png", {}, 0},
        {"palette.png", {QStringLiteral("-type"), QStringLiteral("Palette")}, 0},
        {"interlaced.png", {QStringLiteral("-interlace"), QStringLiteral("PNG")}, 0},
        {"photo.jpg", {QStringLiteral("-quality"), QStringLiteral("95")}, 24},
        {"lsb.tif", {QStringLiteral("-endian"), QStringLiteral("LSB")}, 0},
        {"msb.tif", {QStringLiteral("-endian"), QStringLiteral("MSB")}, 0},
        {"lzw.tif", {QStringLiteral("-compress"), QStringLiteral("LZW")}, 0},
        {"zip.tif", {QStringLiteral("-compress"), QStringLiteral("Zip")}, 0},
        {"palette.tif", {QStringLiteral("-type"), QStringLiteral("Palette")}, 0},
        {"rgb.pcx", {}, 0},
        {"palette.pcx", {QStringLiteral("-type"), QStringLiteral("Palette")}, 0},
        // ImageMagick stores Targa rows in the order it holds them and marks
        // the file bottom-up unless told the orientation: flipping first
        // gives a true bottom-up file.
        {"topdown.tga", {QStringLiteral("-orient"), QStringLiteral("TopLeft"), QStringLiteral("-compress"),
                         QStringLiteral("None")}, 0},
        {"bottomup.tga", {QStringLiteral("-flip"), QStringLiteral("-compress"), QStringLiteral("None")}, 0},
        {"rle.tga", {QStringLiteral("-flip"), QStringLiteral("-compress"), QStringLiteral("RLE")}, 0},
        {"palette.tga", {QStringLiteral("-flip"), QStringLiteral("-type"), QStringLiteral("Palette")}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = File(QString::fromLatin1(c.name));
        // The options stand between input and output, so they act on the picture already read and
        // on how it is written. ImageMagick chooses the output format from the extension of the
        // last name.
        QStringList args{ppm};
        args << c.options << out;
        // The assertion ends the whole test if ImageMagick fails, so a file that was never written
        // is not blamed on the loader.
        ASSERT_EQ(RunTool(kConvert, args).exitCode, 0);
        // The capture is made after the conversion and anew for each case, so the check at the end
        // of the loop body covers just this picture's three loads and shows that a good file
        // raises no message.
        libtest::MessageCapture messages;
        const QImage pic = LoadPicture(out);
        ASSERT_FALSE(pic.isNull());
        EXPECT_EQ(pic.size(), ref.size());
        const QImage bmp32 = LoadBitmap32(out);
        ASSERT_FALSE(bmp32.isNull());
        EXPECT_EQ(bmp32.format(), QImage::Format_ARGB32);
        // The result is judged further down, and only when the content names a kind, because
        // memory data has no file name to fall back on.
        const QImage fromMemory = Bitmap32FromStream(libtest::ReadBytes(out));
        if (c.tolerance == 0) {
            // Lossless files must match at every pixel, both as loaded and through the 32-bit
            // path. The JPEG is compared at block centres only, since its edges differ by more
            // than the tolerance may allow.
            EXPECT_EQ(MaxDifference(pic.convertToFormat(QImage::Format_RGB32), ref), 0);
            EXPECT_EQ(MaxDifference(bmp32, ref), 0);
        } else {
            EXPECT_LE(MaxBlockDifference(bmp32, ref, 8), c.tolerance);
        }
        // Recognised by content too, except the types without a signature of
        // their own (big-endian TIFF, compressed or colour-mapped Targa).
        const int byContent = PictureTypeFromStream(libtest::ReadBytes(out));
        if (byContent != ptOther) {
            EXPECT_EQ(byContent, PictureTypeFromExt(out));
            EXPECT_FALSE(fromMemory.isNull());
        }
        EXPECT_TRUE(messages.messages.empty());
    }
}

// An absent file is an ordinary outcome and stays silent, whereas a file that exists but cannot be
// decoded must give one message, as the next test checks. Callers can tell the two apart only by
// that message.
TEST_F(PicturesTest, MissingFileGivesNothingWithoutMessage)
{
    libtest::MessageCapture messages;
    EXPECT_TRUE(LoadPicture(File(QStringLiteral("none.png"))).isNull());
    EXPECT_TRUE(LoadBitmap32(File(QStringLiteral("none.bmp"))).isNull());
    EXPECT_TRUE(messages.messages.empty());
}

// Damaged and truncated pictures give a message naming the file and no
// picture, never a crash.
TEST_F(PicturesTest, BadAndTruncatedFilesGiveMessages)
{
    const QImage ref = Blocks(6);
    const QString tmp = File(QStringLiteral("src.bmp"));
    ASSERT_TRUE(SaveBitmap32AsBmp(ref, tmp, 6));
    // One valid picture per kind, keyed by extension. The extension later names the good and bad
    // files, and so also decides which kind the loader is told to expect.
    QList<QPair<QString, QByteArray>> originals;
    originals.append({QStringLiteral("bmp"), libtest::ReadBytes(tmp)});
    const QString png = File(QStringLiteral("src.png"));
    ASSERT_TRUE(SaveBitmap32AsPng(ref, png, 1, false, false, 0, false, 0));
    originals.append({QStringLiteral("png"), libtest::ReadBytes(png)});
    const QString tif = File(QStringLiteral("src.tif"));
    ASSERT_TRUE(SaveBitmap32AsTiff(ref, tif, 7, 5, 0));
    originals.append({QStringLiteral("tif"), libtest::ReadBytes(tif)});
    const QString jpg = File(QStringLiteral("src.jpg"));
    ASSERT_TRUE(SaveBitmap32ByExtension(jpg, ref, 80, 5, 0, 5, 6));
    originals.append({QStringLiteral("jpg"), libtest::ReadBytes(jpg)});
    // PCX and Targa made by hand: a 2 x 1 picture each.
    originals.append({QStringLiteral("tga"), QByteArray::fromHex("000002000000000000000000020001001800"
                                                               "0000ff00ff00")});
    // The fields left at zero matter too. Width is xmax - xmin + 1 = 1 - 0 + 1 = 2 and height is 0
    // - 0 + 1 = 1, with 8 bits per pixel in each of three planes, so a decoded row is 3 * 2 = 6
    // bytes.
    QByteArray pcx(128, '\0');
    pcx[0] = 0x0A;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = 1;     // xmax = 1
    pcx[65] = 3;    // planes
    pcx[66] = 2;    // bytes per line
    pcx.append(QByteArray::fromHex("ff00ff000000"));
    originals.append({QStringLiteral("pcx"), pcx});

    for (const auto& [ext, bytes] : originals) {
        SCOPED_TRACE(ext.toStdString());
        const QString good = File(QStringLiteral("good.") + ext);
        // The undamaged file must load without a message first. Otherwise a failure in the damaged
        // round could come from a bad sample instead of from the damage.
        libtest::WriteBytes(good, bytes);
        {
            libtest::MessageCapture messages;
            EXPECT_FALSE(LoadPicture(good).isNull());
            EXPECT_TRUE(messages.messages.empty());
        }
        const QString bad = File(QStringLiteral("bad.") + ext);
        QList<QByteArray> damaged;
        // The cuts fall inside the signature, the header and the pixel data. For the 24-byte Targa
        // the lengths kept are 0, 5, 12, 20, 12 and 21; 60 is dropped because it would not shorten
        // the file, and the repeated 12 does no harm.
        for (int keep : {0, 5, 12, 20, 60, int(bytes.size()) / 2, int(bytes.size()) - 3})
            if (keep >= 0 && keep < bytes.size())
                damaged.append(bytes.left(keep));
        QByteArray garbage = bytes;
        // Every seventh byte is inverted, beginning with byte 0, so the signature suffers as well
        // as later fields. In the BMP the leading 0x42 becomes 0xBD.
        for (int i = 0; i < garbage.size(); i += 7)
            garbage[i] = char(0xFF - uchar(garbage[i]));
        damaged.append(garbage);
        // Width and height are overwritten with 0xFFFF while the data stays tiny. Targa keeps them
        // at offsets 12 to 15, so it claims 65535 by 65535 pixels. PCX keeps xmax and ymax at 8 to
        // 11, which with zero minimums claims 65536 each way. A loader must not trust such sizes.
        QByteArray hugeSize = bytes;
        if (ext == QLatin1String("tga") || ext == QLatin1String("pcx")) {
            hugeSize[ext == QLatin1String("tga") ? 12 : 8] = char(0xFF);
            hugeSize[ext == QLatin1String("tga") ? 13 : 9] = char(0xFF);
            hugeSize[ext == QLatin1String("tga") ? 14 : 10] = char(0xFF);
            hugeSize[ext == QLatin1String("tga") ? 15 : 11] = char(0xFF);
            damaged.append(hugeSize);
        }
        for (const QByteArray& d : damaged) {
            libtest::WriteBytes(bad, d);
            libtest::MessageCapture messages;
            const QImage pic = LoadPicture(bad);
            // Damage need not make loading fail, since a file short of a few bytes may still
            // decode. The rule tested is that a null picture comes with exactly one message, which
            // ends with the file's path in brackets.
            if (pic.isNull()) {
                ASSERT_EQ(messages.messages.size(), 1u) << d.size();
                EXPECT_TRUE(messages.messages[0].text.endsWith(QStringLiteral(": loading [") + bad +
                                                               QStringLiteral("].")))
                    << messages.messages[0].text.toStdString();
            }
            // The same bytes from memory: never a throw, and where the bytes
            // say the kind the file name says, the same outcome as the file.
            QImage streamed;
            // The assignment sits inside the macro so that the picture is kept for the comparison.
            // If the call did throw, streamed would stay null and the test would go on to the next
            // check.
            EXPECT_NO_THROW(streamed = PictureFromStream(d)) << d.size();
            // Damage can leave the bytes naming another kind or none, and then file and memory may
            // rightly differ. A PNG cut to 5 bytes, for example, is too short to be recognised,
            // although its name still says PNG.
            if (PictureTypeFromStream(d) == PictureTypeFromExt(bad)) {
                EXPECT_EQ(streamed.isNull(), pic.isNull()) << d.size();
                if (!pic.isNull() && !streamed.isNull())
                    EXPECT_EQ(streamed.size(), pic.size()) << d.size();
            }
        }
        // The undamaged picture from memory: a picture of the file's size for
        // the kinds whose bytes name them.
        if (PictureTypeFromStream(bytes) == PictureTypeFromExt(good)) {
            const QImage streamed = PictureFromStream(bytes);
            ASSERT_FALSE(streamed.isNull());
            EXPECT_EQ(streamed.size(), LoadPicture(good).size());
        }
    }
}

TEST_F(PicturesTest, MetafilesLoadOverWhiteAndDamagedOnesAreRefused)
{
    for (const char* name : {"svgdrawing.wmf", "svgdrawing.emf"}) {
        // The source directory is a string literal supplied at compile time and joined to the rest
        // of the path by the preprocessor, so the samples are found whatever the working directory
        // is.
        const QString path = QStringLiteral(CORVANE_SOURCE_DIR "/tests/platform/data/") + QLatin1String(name);
        QImage img = LoadPicture(path);
        ASSERT_FALSE(img.isNull()) << name;
        EXPECT_GT(img.width(), 10);
        EXPECT_GT(img.height(), 10);
        // Drawn over white: the corner is white and the drawing is not.
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu) << name;
        // Every second pixel of every second row is looked at, about a quarter of the picture.
        // More than 20 coloured samples show that something was drawn, without tying the test to
        // exact rendering. The mask drops alpha, so only colour decides.
        int inked = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                inked += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        EXPECT_GT(inked, 20) << name;
        EXPECT_FALSE(PictureFromStream(libtest::ReadBytes(path)).isNull()) << name;
    }

    const QString wmf = File(QStringLiteral("a.wmf"));
    // The placeable mark makes the bytes count as a metafile, but only zeros follow, so there is
    // no usable size or drawing. This exercises refusal after the kind has been recognised.
    libtest::WriteBytes(wmf, QByteArray::fromHex("d7cdc69a0000000000000000000000000000000000"));
    libtest::MessageCapture messages;
    EXPECT_TRUE(LoadPicture(wmf).isNull());
    // The count is asserted before the first message is read, because indexing an empty list would
    // be undefined. The load from memory comes afterwards, so it has no part in this count.
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("a.wmf")));
    EXPECT_TRUE(PictureFromStream(libtest::ReadBytes(wmf)).isNull());
}

// A GIF is read from its file and from memory, as every other kind.
TEST_F(PicturesTest, GifIsReadFromItsFileAndFromMemory)
{
    // Eight colours fit easily into a GIF palette, so no colour has to be approximated and the
    // three ways of reading can all be held to a difference of 0.
    const QImage ref = Blocks(4);
    const QString gif = File(QStringLiteral("pic.GIF"));
    libtest::WriteBytes(gif, picturekinds::GifOf(ref, false, -1));
    EXPECT_EQ(MaxDifference(LoadPicture(gif).convertToFormat(QImage::Format_RGB32), ref), 0);
    const QImage fromMemory = PictureFromStream(libtest::ReadBytes(gif));
    EXPECT_EQ(MaxDifference(fromMemory.convertToFormat(QImage::Format_RGB32), ref), 0);
    EXPECT_EQ(MaxDifference(Bitmap32FromStream(libtest::ReadBytes(gif)), ref), 0);
}

// ---------------------------------------------------------------------------
// Savers

TEST_F(PicturesTest, BmpSaverAtEveryPixelFormat)
{
    const QImage ref = Blocks(5);
    // Formats 4 and 5 both store 16 bits, so the header check cannot tell them apart. A tolerance
    // of -1 marks the black and white format, which is checked by sample pixels instead of by
    // colour distance.
    struct Case {
        int format;
        int bits;
        int tolerance;
    } cases[] = {{1, 1, -1}, {2, 4, 0}, {3, 8, 0}, {4, 16, 8}, {5, 16, 8}, {6, 24, 0}, {7, 32, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const QString f = File(QStringLiteral("out%1.bmp").arg(c.format));
        ASSERT_TRUE(SaveBitmap32AsBmp(ref, f, c.format));
        const QByteArray bytes = libtest::ReadBytes(f);
        // The file header takes 14 bytes and the info header 40, so more than 54 means that pixel
        // data or a palette follows. It also makes the reads at offsets 28 and 29 valid.
        ASSERT_GT(bytes.size(), 54);
        // The bit count is a 16-bit little-endian field, so a 24-bit file holds 0x18 and then
        // 0x00.
        EXPECT_EQ(uchar(bytes[28]) | (uchar(bytes[29]) << 8), c.bits);
        // Our own reader and ImageMagick read the same picture.
        const QImage ours = LoadBitmap32(f);
        ASSERT_EQ(ours.size(), ref.size());
        if (HaveTool(kConvert)) {
            // The highest 5-bit value, 31, becomes 248 when shifted and 255 when scaled. Two
            // correct readers can thus differ by 7, which is the allowance for 16-bit files.
            // Without ImageMagick only our own reader's result is checked.
            const QImage theirs = ReadWithImageMagick(f);
            ASSERT_EQ(theirs.size(), ref.size());
            // 5-bit channels may be widened differently (v << 3 or v * 255 / 31).
            EXPECT_LE(MaxDifference(theirs, ours.convertToFormat(QImage::Format_RGB32)), c.bits == 16 ? 7 : 0);
        }
        if (c.tolerance >= 0) {
            // The 16 colours and the 8-bit cube hold the test colours
            // except grey 128, which the cube holds as 153 at worst.
            const int allowed = c.format == 3 ? 26 : c.tolerance;
            // In the 8-bit cube grey 128 may come back as 153, which is 25 off and within 26. In
            // the 16-bit formats 255 may come back as 248, which is 7 off and within 8.
            EXPECT_LE(MaxDifference(ours.convertToFormat(QImage::Format_RGB32), ref), allowed);
        } else {
            // Black and white: bright colours white, dark ones black.
            EXPECT_EQ(ours.pixel(2, 2) & 0xFFFFFF, 0x000000u);          // red is dark
            // Blocks are 5 pixels wide here. (17, 2) has 17 / 5 = 3 in the top row, the white
            // block; (2, 7) is index 4, black; (7, 7) is index 5, yellow.
            EXPECT_EQ(ours.pixel(17, 2) & 0xFFFFFF, 0xFFFFFFu);        // white
            EXPECT_EQ(ours.pixel(2, 7) & 0xFFFFFF, 0x000000u);          // black
            EXPECT_EQ(ours.pixel(7, 7) & 0xFFFFFF, 0xFFFFFFu);          // yellow is bright
        }
    }
}

TEST_F(PicturesTest, PngSaverOptions)
{
    const QImage ref = Blocks(5);
    const bool pngcheck = HaveTool(QStringLiteral("/usr/bin/pngcheck"));
    struct Case {
        int compression;
        bool interlaced, transparent, background;
    } cases[] = {{0, false, false, false}, {1, true, false, false}, {2, false, true, true}, {2, true, true, false}};
    for (const Case& c : cases) {
        // The case is packed into one number for the failure trace. Compression 2 with
        // transparency and a background but no interlacing gives 16 + 2 + 1 = 19, so each row of
        // the table has its own number.
        SCOPED_TRACE(c.compression * 8 + c.interlaced * 4 + c.transparent * 2 + c.background);
        const QString f = File(QStringLiteral("out.png"));
        // White is the transparent colour and blue the background, and each takes effect only when
        // the flag before it is set. White is one of the test blocks, so transparency can be seen
        // at a known place.
        ASSERT_TRUE(SaveBitmap32AsPng(ref, f, c.compression, c.interlaced, c.transparent, plat::RGB(255, 255, 255),
                                      c.background, plat::RGB(0, 0, 255)));
        const QImage back = LoadBitmap32(f);
        ASSERT_EQ(back.size(), ref.size());
        if (!c.transparent) {
            EXPECT_EQ(MaxDifference(back.convertToFormat(QImage::Format_RGB32), ref), 0);
        } else {
            EXPECT_EQ(qAlpha(back.pixel(17, 2)), 0); // the white block is transparent
        }
        if (pngcheck) {
            const ToolResult r = RunTool(QStringLiteral("/usr/bin/pngcheck"), {QStringLiteral("-v"), f});
            EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
            // RunTool returns the listing as text, so the options are checked in the file itself:
            // the interlace wording must match the flag, and the tRNS and bKGD chunks must be
            // there exactly when asked for.
            EXPECT_EQ(r.out.contains("non-interlaced"), !c.interlaced) << r.out.toStdString();
            EXPECT_EQ(r.out.contains("chunk tRNS"), c.transparent);
            EXPECT_EQ(r.out.contains("chunk bKGD"), c.background);
        }
        if (HaveTool(kConvert)) {
            // PPM carries no alpha and MaxDifference ignores it, so this holds for the transparent
            // cases as well: the white pixels must keep their colour in the file even where they
            // are fully transparent.
            EXPECT_EQ(MaxDifference(ReadWithImageMagick(f), ref), 0);
        }
    }
}

TEST_F(PicturesTest, TiffSaverCompressions)
{
    const QImage ref = Blocks(8);
    const bool tiffinfo = HaveTool(QStringLiteral("/usr/bin/tiffinfo"));
    // Two negative tolerances pick other checks: -1 expects black and white, -2 any grey. Codes 2
    // and 4 are given the same format 5 as the colour cases but are expected in black and white,
    // as CCITT coding stores one bit per pixel.
    struct Case {
        int code;
        int format;
        const char* infoText; // what tiffinfo names the compression
        int tolerance;       // -1: black and white
    } cases[] = {
        {0, 5, "None", 0},           {1, 5, "PackBits", 0},     {2, 5, "CCITT Group 3", -1},
        {4, 5, "CCITT Group 4", -1}, {5, 5, "Deflate", 0},      {6, 5, "JPEG", 24},
        {7, 5, "LZW", 0},            {7, 2, "LZW", -2},         {0, 4, "None", 26},
        {1, 3, "PackBits", 0},       {0, 0, "None", -1},        {0, 1, "None", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("code %1 format %2").arg(c.code).arg(c.format).toStdString());
        const QString f = File(QStringLiteral("out.tif"));
        ASSERT_TRUE(SaveBitmap32AsTiff(ref, f, c.code, c.format, 300));
        const QImage ours = LoadBitmap32(f);
        ASSERT_EQ(ours.size(), ref.size());
        if (tiffinfo) {
            const ToolResult r = RunTool(QStringLiteral("/usr/bin/tiffinfo"), {f});
            EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(c.infoText)) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains("Resolution: 300, 300 pixels/inch")) << r.out.toStdString();
            // RunTool joins error output to the text, so complaints that tiffinfo prints there are
            // caught here in addition to the exit code.
            EXPECT_FALSE(r.out.contains("Error")) << r.out.toStdString();
        }
        if (HaveTool(kConvert)) {
            const QImage theirs = ReadWithImageMagick(f);
            ASSERT_EQ(theirs.size(), ref.size());
            // Both readers decode the same file, so they must agree exactly, except for JPEG (code
            // 6), where decoders may round or scale colour differently and a difference of 8 is
            // let through.
            EXPECT_LE(MaxDifference(theirs, ours.convertToFormat(QImage::Format_RGB32)), c.code == 6 ? 8 : 0);
        }
        if (c.tolerance >= 0) {
            EXPECT_LE(MaxBlockDifference(ours, ref, 8), c.tolerance);
        } else if (c.tolerance == -1) {
            // With cell 8, (4, 12) is in the first block of the lower row, black, and (28, 4) has
            // 28 / 8 = 3 in the upper row, white. These two must survive whatever threshold
            // decides the colours between them.
            EXPECT_EQ(ours.pixel(4, 12) & 0xFFFFFF, 0x000000u);  // black stays black
            EXPECT_EQ(ours.pixel(28, 4) & 0xFFFFFF, 0xFFFFFFu);  // white stays white
        } else {
            // Equal channels prove that the red block was turned into a grey. Its brightness is
            // deliberately left open, so a different weighting of red would not break the test.
            const QRgb p = ours.pixel(4, 4); // red as a grey
            EXPECT_EQ(qRed(p), qGreen(p));
            EXPECT_EQ(qGreen(p), qBlue(p));
        }
    }
}

TEST_F(PicturesTest, JpegSaverQuality)
{
    // Blocks of 16 pixels line up with JPEG's 8-pixel coding blocks, and still do when colour is
    // stored at half resolution, so the block centres stay close to their true colours.
    const QImage ref = Blocks(16);
    qint64 lowSize = 0, highSize = 0;
    for (int quality : {10, 95}) {
        const QString f = File(QStringLiteral("q%1.jpg").arg(quality));
        ASSERT_TRUE(SaveBitmap32ByExtension(f, ref, quality, 5, 0, 5, 6));
        (quality == 10 ? lowSize : highSize) = QFileInfo(f).size();
        const QImage back = LoadBitmap32(f);
        ASSERT_EQ(back.size(), ref.size());
        // Colours are held to a tolerance only at high quality. At quality 10 the file just has to
        // load with the right size, since no useful limit on its colour error is assumed.
        if (quality == 95) {
            EXPECT_LE(MaxBlockDifference(back, ref, 16), 12);
        }
        if (HaveTool(kConvert)) {
            EXPECT_EQ(ReadWithImageMagick(f).size(), ref.size());
        }
        EXPECT_EQ(PictureTypeFromStream(libtest::ReadBytes(f)), ptJpeg);
    }
    // A smaller file at quality 10 than at 95 shows that the setting really reaches the encoder.
    EXPECT_LT(lowSize, highSize);
    // Grey JPEG.
    const QString g = File(QStringLiteral("grey.jpg"));
    // The fourth argument is 2 instead of the 5 used for the colour files above, and this alone
    // must make the saved picture grey.
    ASSERT_TRUE(SaveBitmap32ByExtension(g, ref, 90, 2, 0, 5, 6));
    const QImage grey = LoadPicture(g);
    EXPECT_TRUE(grey.isGrayscale());
}

TEST_F(PicturesTest, SaveByExtension)
{
    const QImage ref = Blocks(4);
    // A null picture is refused even though the extension is one that can be written.
    EXPECT_FALSE(SaveBitmap32ByExtension(File(QStringLiteral("a.bmp")), QImage(), 75, 5, 0, 5, 6));
    // The upper-case extension must still select the BMP saver. The last argument is the pixel
    // format of that saver: 3 means 8 bits, which is read back from the low byte of the bit count
    // at offset 28.
    ASSERT_TRUE(SaveBitmap32ByExtension(File(QStringLiteral("a.BMP")), ref, 75, 5, 0, 5, 3));
    EXPECT_EQ(uchar(libtest::ReadBytes(File(QStringLiteral("a.BMP")))[28]), 8);
    ASSERT_TRUE(SaveBitmap32ByExtension(File(QStringLiteral("a.png")), ref, 75, 5, 0, 5, 6));
    EXPECT_EQ(PictureTypeFromStream(libtest::ReadBytes(File(QStringLiteral("a.png")))), ptPng);
    ASSERT_TRUE(SaveBitmap32ByExtension(File(QStringLiteral("a.tiff")), ref, 75, 5, 7, 5, 6));
    EXPECT_EQ(LoadBitmap32(File(QStringLiteral("a.tiff"))).size(), ref.size());

    // A type we cannot write is refused with a message, and nothing is written.
    for (const char* name : {"page.gif", "page.GIF", "page.xyz", "page"}) {
        SCOPED_TRACE(name);
        libtest::MessageCapture messages;
        const QString f = File(QString::fromLatin1(name));
        EXPECT_FALSE(SaveBitmap32ByExtension(f, ref, 75, 5, 0, 5, 6));
        EXPECT_FALSE(QFile::exists(f));
        ASSERT_EQ(messages.messages.size(), 1u);
        // The type is refused with a warning, and the name without an extension is handled the
        // same way as an unknown one.
        EXPECT_EQ(messages.messages[0].kind, plat::MessageKind::Warning);
    }
}

// Names and codes are parallel tables joined by index, so they must be reordered together. Index 0
// pairs the Group 3 name with code 2 and index 4 pairs LZW with code 7, the same codes the TIFF
// saver test finds in the written files.
TEST_F(PicturesTest, CompressionTable)
{
    ASSERT_EQ(gTiffCompressionNames.size(), 5);
    EXPECT_EQ(gTiffCompressionNames[0], QStringLiteral("Group 3 1d (B/W)"));
    EXPECT_EQ(gTiffCompressionNames[4], QStringLiteral("LZW"));
    const int codes[5] = {2, 4, 0, 1, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gTiffCompressionCodes[i], codes[i]);
}

// ---------------------------------------------------------------------------
// HSV colours and ramps

TEST(ColorRamp, ColorToHSV)
{
    // A COLORREF holds red in its lowest byte, so 0x0000FF is red with hue 0 and 0xFF0000 is blue
    // with hue 240. Hue is in degrees, saturation and value run to 255. Greys and black have no
    // hue, and 0 is reported for them.
    struct Case {
        plat::COLORREF color;
        THSV hsv;
    } cases[] = {
        {0x0000FF, {0, 255, 255}},  {0xFF0000, {240, 255, 255}}, {0x00FF00, {120, 255, 255}},
        {0x808080, {0, 0, 128}},    {0x000000, {0, 0, 0}},       {0xFF00FF, {300, 255, 255}},
        {0x00FFFF, {60, 255, 255}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToHSV(c.color), c.hsv) << std::hex << c.color;
}

TEST(ColorRamp, HSVToColor)
{
    EXPECT_EQ(HSVToColor(120, 255, 255), 0x00FF00u);
    EXPECT_EQ(HSVToColor(60, 255, 255), 0x00FFFFu);
    // Without saturation the hue has no effect and all three channels equal the value.
    EXPECT_EQ(HSVToColor(0, 0, 77), plat::RGB(77, 77, 77));
    // A hue beyond the circle wraps round: 600 is the same as 240, which is blue.
    EXPECT_EQ(HSVToColor(360 + 240, 255, 255), 0xFF0000u);
    EXPECT_EQ(HSVToColor(-90, 255, 255), 0u); // a negative sector is black
}

// Picks the pen colours of the recorded lines in the order they were drawn, so index n is the
// colour of the ramp's n-th line. Other shapes are left out and do not shift the indexes.
std::vector<plat::COLORREF> RampColours(const CallLogCanvas& c)
{
    std::vector<plat::COLORREF> out;
    for (const auto& s : c.shapes)
        if (s.kind == CallLogCanvas::ShapeCall::Line)
            out.push_back(s.pen.color);
    return out;
}

TEST(ColorRamp, RedToWhiteFadesSaturationLinearly)
{
    CallLogCanvas canvas;
    TDrawHSV ramp(canvas, plat::RGB(255, 0, 0), plat::clWhite, 100, true);
    ramp.FillRect(0, 0, 100, 10);
    const auto colours = RampColours(canvas);
    // Both end colours are drawn, so 100 steps give 101 lines.
    ASSERT_EQ(colours.size(), 101u);
    for (int n = 0; n <= 100; ++n) {
        const THSV hsv = ColorToHSV(colours[std::size_t(n)]);
        EXPECT_EQ(hsv.value, 255);
        // Halfway, at n = 50, the saturation should be 127.5. The margin of 1.5 takes up the
        // rounding to 8-bit channels and back to HSV.
        EXPECT_NEAR(hsv.saturation, 255 - 255 * n / 100.0, 1.5) << n;
        // At the white end the saturation reaches 0 and the hue means nothing, so it is compared
        // only while some colour is left.
        if (hsv.saturation > 0) {
            EXPECT_EQ(hsv.hue, 0);
        }
    }
    // The lines run from top to bottom of each column.
    EXPECT_EQ(canvas.shapes.front().r, (plat::Rect{0, 0, 0, 10}));
}

TEST(ColorRamp, DirectionAndHueSweep)
{
    CallLogCanvas leftFirst;
    TDrawHSV(leftFirst, plat::RGB(255, 0, 0), plat::RGB(255, 0, 255), 60, true).FillRect(0, 0, 60, 5);
    auto c = RampColours(leftFirst);
    ASSERT_EQ(c.size(), 61u);
    EXPECT_EQ(c.front(), plat::RGB(255, 0, 0));
    EXPECT_EQ(c.back(), plat::RGB(255, 0, 255));
    EXPECT_EQ(c[24], HSVToColor(120, 255, 255)); // through green, not the short way
    CallLogCanvas rightFirst;
    TDrawHSV(rightFirst, plat::RGB(255, 0, 0), plat::RGB(255, 0, 255), 60, false).FillRect(0, 0, 60, 5);
    // With the last constructor argument false, the same two colours come out in reverse order, so
    // the first line drawn has the end colour.
    c = RampColours(rightFirst);
    EXPECT_EQ(c.front(), plat::RGB(255, 0, 255));
    EXPECT_EQ(c.back(), plat::RGB(255, 0, 0));
}

TEST(ColorRamp, NoStepsOrNoWidthDrawNothing)
{
    // All four calls share one canvas, so a single check at the end covers them: no steps, a
    // negative count, a rectangle whose left and right edges are both 10, and a polygon with no
    // steps.
    CallLogCanvas canvas;
    TDrawHSV(canvas, 0x0000FF, 0xFF0000, 0, true).FillRect(0, 0, 50, 10);
    TDrawHSV(canvas, 0x0000FF, 0xFF0000, -5, true).FillRect(0, 0, 50, 10);
    TDrawHSV(canvas, 0x0000FF, 0xFF0000, 10, true).FillRect(10, 0, 10, 10);
    TDrawHSV(canvas, 0x0000FF, 0xFF0000, 0, true).FillPolygon({{0, 0}, {10, 0}, {5, 5}}, 2, {0, 0, 10, 5});
    EXPECT_TRUE(canvas.shapes.empty());
}

TEST(ColorRamp, PolygonFillPutsTheClipBack)
{
    CallLogCanvas canvas;
    const plat::Region callers = plat::Region::fromRect({0, 0, 30, 30});
    // The caller's own clip is set first, because filling a polygon has to change the clip to keep
    // the lines inside the shape.
    canvas.selectClipRgn(&callers);
    TDrawHSV(canvas, 0x0000FF, 0xFF0000, 20, true).FillPolygon({{0, 0}, {20, 0}, {10, 10}, {99, 99}}, 2, {0, 0, 20, 10});
    // Twenty steps give 21 lines, which shows that the fill really drew and did not keep the clip
    // simply by returning early.
    EXPECT_EQ(RampColours(canvas).size(), 21u);
    // The region is dereferenced next, so its presence is asserted first. It must equal the
    // caller's region, neither cleared nor left as the polygon's.
    ASSERT_TRUE(canvas.hasClipRegion());
    EXPECT_EQ(*canvas.clipRegion(), callers);
}

} // namespace
