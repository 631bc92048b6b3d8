// Pictures are read at the size they are drawn: a source scan lists every
// place that decodes a picture whole: a reader of a file (ReadPictureFile,
// LoadBitmap32, LoadBitmap32ForSize, LoadPicture, LoadPictureQuietly, a
// QImage, QImageReader or QPixmap made from a path or told to load one), a
// decoder of bytes (PictureFromStream, Bitmap32FromStream, the codecs'
// ReadPng, ReadJpeg, ReadTiff, ReadBmp, ReadGif, ReadPcx, ReadTga, a
// metafile bitmap record's DecodeDib, QImage::fromData, loadFromData, a
// QImageReader on a buffer) and a metafile drawn at its own size
// (RenderMetafileToImage), in the programs' sources and the tools. Each
// place left is an exception below with its reason, and an exception
// excuses one place: a second line of the same text in the same file is a
// finding of its own.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

// The folders of the programs' sources and the tools (the tests and
// benchmarks beside them are no part of the programs).
const QStringList kProgramFolders = {"platform", "foundation", "design",   "compiledlog", "compiler", "shell",
                                     "designer", "dataeditor", "pagelayout", "plotfile", "apps",        "tools"};

// The places that stay, each with why it may decode the picture whole:
// the file, the text of the line that makes the call, and the reason. An
// entry excuses one line; two lines of the same text need two entries.
const std::vector<sourcescan::Exception> kAllowed = {
    // The codecs' own whole readers: the general reader under them.
    {"platform/PictureCodecs.cpp", "QImageReader reader(&buf, format);",
     "readWithQt: the general reader under the whole decoders, bounded by the picture limit it checks first"},
    {"platform/MetafileCommon.cpp", "QImage img = QImage::fromData(m_bits,",
     "a PNG or JPEG bitmap inside a metafile record: its reader gives no rows"},
    // A metafile's bitmap records: made at the size drawn (DecodeDibAt),
    // but for these.
    {"platform/MetafilePlayer.cpp", "QImage img = DecodeDib(r, info, bits, useAlpha, false, nullptr, s);",
     "a bitmap record's small source rectangle (at most 256 x 256 pixels), at its own size"},
    {"platform/MetafilePlayer.cpp", "QImage img = DecodeDib(r, info, bits, false, true, &palette, QRect(0, 0, 256, 256));",
     "a brush's pattern: the first 256 x 256 pixels of its picture only"},
    {"platform/MetafilePlayer.cpp", "return RenderMetafileToImage(bytes, size, error, path);",
     "RenderMetafileFileToImage draws at the size its caller asks for"},
    // The whole decoders of the log program and the designs, reached from
    // their fallbacks (small pictures, a kind the row readers do not take).
    {"foundation/Pictures.cpp", "case ptBitmap: return plat::ReadBmp(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptJpeg: return plat::ReadJpeg(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptPcx: return plat::ReadPcx(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptPng: return plat::ReadPng(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptTarga: return plat::ReadTga(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptTiff: return plat::ReadTiff(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "case ptGif: return plat::ReadGif(data, source);", "decode: the whole decoder"},
    {"foundation/Pictures.cpp", "QImage img = plat::RenderMetafileToImage(data, plat::Size{}, &error, source);",
     "decode: a metafile asked for at its own size (LoadPictureForSize draws one at the size asked for)"},
    {"foundation/Pictures.cpp", "QImage img = QImage::fromData(data);",
     "decode: a kind none of our readers takes, to the general reader under its allocation limit"},
    {"foundation/XmlNodes.cpp", "const QImage other = plat::ReadBmp(bytes, QStringLiteral(\"picture\"));",
     "a picture stored in a design, kept at the size it was stored (a header picture is drawn and compiled "
     "from it)"},
    {"design/DesignGlobals.cpp", "img.loadFromData(bytes)", "a design's logo, a file of at most 16 MB"},
    {"design/LdfConvert.cpp", "picture = plat::RenderMetafileToImage(placeable, plat::Size{}, &error);",
     "an old design's metafile picture, stored in the converted design as a picture of its own size"},
    {"design/LdfConvert.cpp", "picture = plat::ReadBmp(data);", "an old design's stored bitmap, at its stored size"},
    {"design/LdfFile.cpp", "picture = plat::ReadBmp(bmp).convertToFormat(QImage::Format_RGB32);",
     "a design's stored bitmap, at its stored size"},
    {"shell/LDFPreviewFrm.cpp", "QImageReader reader(&buffer);",
     "a design's stored preview, a small picture the design file holds"},
    {"pagelayout/QWFiler.cpp", "return plat::ReadBmp(bytes);", "a page document's stored bitmap, at its stored size"},
    // The log program: its renderer's and its compiler's fallbacks.
    {"compiledlog/CorvSymbols.cpp", "QImage img = LoadPictureQuietly(fileName, &why);",
     "the renderer's fallback: a small picture, one drawn at or above its own size, or one the row readers "
     "leave to the whole reader"},
    {"compiledlog/CorvSymbols.cpp", "QImage img = PictureFromStreamQuietly(bytes, &why);",
     "cachedBytes: an embedded picture drawn at or above its own size (a larger one is read at the drawn size)"},
    {"compiledlog/GdWriters.cpp", "image = PictureFromStreamQuietly(original, &error);",
     "a BITMAP row's small picture (the row readers take the large ones), checked before it is stored"},
    {"compiledlog/GdWriters.cpp", "image = LoadPictureQuietly(fileName, &error);",
     "a BITMAP row's picture of a kind no reader of ours takes goes to the general reader, as the renderer "
     "reads it"},
    // The page program: the row readers' fallbacks and the whole readers.
    {"pagelayout/RasterTools.cpp", "return ReadPictureFile(fileName);",
     "LoadBitmap32 is the whole reader of the page program: the row readers' fallback"},
    {"pagelayout/RasterTools.cpp", "QImage img = qw::LoadBitmap32(fileName, shownName);",
     "LoadBitmap32ForSize: the fallback for a picture drawn at or above its own size or a kind the row readers "
     "do not take"},
    {"pagelayout/RasterTools.cpp", "QImage img = to32(plat::ReadJpegForSize(f.bytes(), target, &fullSize));",
     "LoadBitmap32ForSize: a JPEG at the decoder's own reduction nearest the size drawn"},
    {"pagelayout/RasterTools.cpp", "ReadPictureFile(fileName); // a kind the row readers leave",
     "CheckPictureFile: the fallback for a kind the row readers do not take"},
    {"pagelayout/RasterTools.cpp", "case pkBMP: return unchanged(to32(plat::ReadBmp(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkJPEG: return unchanged(to32(plat::ReadJpeg(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkPCX: return unchanged(to32(plat::ReadPcx(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkPNG: return unchanged(to32(plat::ReadPng(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkTGA: return unchanged(to32(plat::ReadTga(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkTIFF: return unchanged(to32(plat::ReadTiff(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "case pkGIF: return unchanged(to32(plat::ReadGif(bytes)));", "ReadPictureFile: the whole reader"},
    {"pagelayout/RasterTools.cpp", "const QImage img = plat::RenderMetafileToImage(bytes, plat::Size{}, &error);",
     "ReadPictureFile: a metafile asked for at its own size (placed ones are drawn at the drawn size)"},
    {"pagelayout/RasterTools.cpp", "QImage img = qw::Bitmap32FromStream(bytes);",
     "ReadPictureFile: a file whose extension names no kind, by its content"},
    {"pagelayout/RasterTools.cpp", "return to32(plat::ReadBmp(bytes));", "Bitmap32FromStream: the whole decoder of bytes"},
    {"pagelayout/RasterTools.cpp", "QImage img = plat::RenderMetafileToImage(bytes, plat::Size{}, &error);",
     "Bitmap32FromStream: a metafile's bytes at its own size"},
    {"pagelayout/RasterTools.cpp", "case pkGIF: return to32(plat::ReadGif(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "case pkJPEG: return to32(plat::ReadJpeg(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "case pkPCX: return to32(plat::ReadPcx(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "case pkPNG: return to32(plat::ReadPng(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "case pkTGA: return to32(plat::ReadTga(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "case pkTIFF: return to32(plat::ReadTiff(bytes));", "Bitmap32FromStream"},
    {"pagelayout/RasterTools.cpp", "const QImage picture = qw::Bitmap32FromStream(bytes);",
     "DrawStreamPicture: a page object's stored picture bytes (the page's picture items)"},
    {"pagelayout/RasterTools.cpp", "const QImage picture = qw::Bitmap32FromStream(bytes);",
     "DrawStreamPicturePart: the same, a part of them"},
    {"pagelayout/QWRaster.cpp", "picture = LoadBitmap32ForSize(",
     "a raster drawn at or above its picture's own size, or a kind the row readers do not take"},
    {"pagelayout/QWRaster.cpp", "source = LoadBitmap32ForSize(WorkingFile, read, full, shownName);",
     "a world raster drawn at or above its picture's own size, or a kind the row readers do not take"},
    {"pagelayout/QWRaster.cpp", "const QImage picture = qw::LoadBitmap32(pictureFile, shownName);",
     "TWorldBitmap shears a picture at its own size (the world raster itself reads at the drawn size)"},
    // Plot files.
    {"plotfile/PlotCanvas.cpp", "return PictureFromStream(bytes);",
     "RasterAtDrawnSize: a raster record's picture drawn at or above its own size, or a small one only the whole "
     "reader takes"},
};

// A call of a whole reader on a line of code (comments are taken off and
// strings emptied first: a reader's name in a text is no call).
// Declarations and definitions of the readers themselves are no calls.
sourcescan::Scan WholeReadScan(const QStringList& folders)
{
    const QString decoders = QStringLiteral(
        "ReadPictureFile|LoadBitmap32|LoadBitmap32ForSize|LoadPicture|LoadPictureQuietly|PictureFromStream|"
        "PictureFromStreamQuietly|Bitmap32FromStream|RenderMetafileToImage|RenderMetafileFileToImage|ReadPng|"
        "ReadJpeg|ReadJpegForSize|ReadTiff|ReadBmp|ReadGif|ReadPcx|ReadTga|DecodeDib");
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.blank = sourcescan::Blank::CommentsAndLiterals;
    scan.patterns = {
        QRegularExpression(QStringLiteral("\\b(") + decoders + QStringLiteral(")\\s*\\(")),
        // A picture made from bytes by the general reader.
        QRegularExpression(QStringLiteral("\\bQImage\\s*::\\s*fromData\\s*\\(|\\.\\s*loadFromData\\s*\\(|"
                                          "\\bQImageReader\\s+\\w+\\s*[({]")),
        // A QImage, QImageReader or QPixmap made from a file's name or path,
        // or told to load one.
        QRegularExpression(QStringLiteral(
            "\\b(QImage|QImageReader|QPixmap)\\s*(\\w+\\s*)?[({]\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)}]"
            "|\\.load\\s*\\(\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)]")),
    };
    // Declarations and definitions of the decoders themselves are no calls.
    scan.unless = {QRegularExpression(QStringLiteral("^\\s*(QImage|QSize|int|bool|void)\\s+(\\w+::)?(") + decoders +
                                      QStringLiteral(")\\s*\\("))};
    scan.exceptions = kAllowed;
    return scan;
}

} // namespace

// The scan finds whole decodes in a small tree: calls of each reader of a
// file, a QImage and a QImageReader made from a path and a QImage told to
// load one, decoders of bytes (a stream reader, a codec, the general
// reader, a metafile's bitmap decoder), a metafile drawn at its own size;
// and passes over comments, texts, declarations and pictures made for
// drawing. An exception excuses one line of its file: the same text again
// is a finding of its own.
TEST(WholePictureReads, TheScanFindsEveryKindOfCall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("pagelayout")));
    QFile f(dir.filePath(QStringLiteral("pagelayout/Caller.cpp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("QImage LoadBitmap32(const QString& fileName, const QString& shownName);\n" // 1 declaration
            "// ReadPictureFile(name) in a comment\n"                                  // 2
            "    const QImage a = ReadPictureFile(name);\n"                            // 3
            "    QImage b = qw::LoadBitmap32(pictureFile);\n"                          // 4
            "    b = LoadBitmap32ForSize(file, target, full);\n"                       // 5
            "    QImage c = LoadPicture(fileName); // whole\n"                         // 6
            "    QImage d(fileName);\n"                                                // 7
            "    QImageReader reader(path);\n"                                         // 8
            "    if (e.load(file)) {}\n"                                               // 9
            "    QImage g = QImage::fromData(bytes);\n"                                // 10
            "    QImage h(w, h, QImage::Format_RGB32);\n"                              // 11
            "    const QString s = \"// ReadPictureFile(x)\";\n"                       // 12
            "    if (c == '\"') x = ReadPictureFile(f);\n"                             // 13
            "    const QImage i = PictureFromStream(RasterBuffer.Bytes());\n"          // 14
            "    QImage j = bitmap32 ? Bitmap32FromStream(b) : QImage();\n"            // 15
            "    return to32(plat::ReadGif(bytes));\n"                                 // 16
            "    if (!k.loadFromData(bytes, \"BMP\")) {}\n"                             // 17
            "    QImageReader buffered(&buffer);\n"                                    // 18
            "    img = plat::RenderMetafileToImage(bytes, plat::Size{}, &error);\n"    // 19
            "QImage ReadGif(const QByteArray& data, const QString& source)\n"          // 20 definition
            "    const QImage picture = qw::LoadBitmap32(pictureFile, shownName);\n"   // 21
            "    const QImage picture = qw::LoadBitmap32(pictureFile, shownName);\n"   // 22
            "    QImage m = mf::DecodeDib(r, info, bits);\n");                        // 23
    f.close();
    const sourcescan::Scan scan = WholeReadScan({QStringLiteral("pagelayout")});
    const std::vector<sourcescan::Finding> sites = sourcescan::FindAll(dir.path(), scan);
    std::vector<int> lines;
    for (const sourcescan::Finding& s : sites) {
        EXPECT_EQ(s.file, QStringLiteral("pagelayout/Caller.cpp"));
        lines.push_back(s.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15, 16, 17, 18, 19, 21, 22, 23}))
        << sourcescan::Describe(sites).toStdString();
    // A call on the list of exceptions is allowed only in its own file, and
    // one entry excuses one line.
    EXPECT_EQ(sourcescan::Judge(sites, kAllowed, true).unexcused.size(), sites.size());
    const QString call = QStringLiteral("const QImage picture = qw::LoadBitmap32(pictureFile, shownName);");
    EXPECT_EQ(sourcescan::Judge({{QStringLiteral("pagelayout/Caller.cpp"), 4, call, {}}}, kAllowed, true).unexcused.size(), 1u);
    EXPECT_TRUE(sourcescan::Judge({{QStringLiteral("pagelayout/QWRaster.cpp"), 4, call, {}}}, kAllowed, true).unexcused.empty());
    EXPECT_EQ(sourcescan::Judge({{QStringLiteral("pagelayout/QWRaster.cpp"), 4, call, {}},
                                {QStringLiteral("pagelayout/QWRaster.cpp"), 9, call, {}}}, kAllowed, true)
                  .unexcused.size(),
              1u);
}

// In the programs' sources, every whole read is on the list, and every
// entry of the list is still a call (a stale entry would let a new call of
// the same text through).
TEST(WholePictureReads, OnlyTheListedCallsReadAUsersPictureWhole)
{
    const sourcescan::Scan scan = WholeReadScan(kProgramFolders);
    const std::vector<sourcescan::Finding> sites = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    ASSERT_FALSE(sites.empty());
    const sourcescan::Verdict verdict = sourcescan::Judge(sites, scan.exceptions, true);
    EXPECT_TRUE(verdict.unexcused.empty()) << "read whole where the picture is drawn smaller (read it through the row "
                                              "readers, or add it to the list with the reason):\n"
                                           << sourcescan::Describe(verdict.unexcused).toStdString();
    for (const sourcescan::Exception& a : verdict.unused)
        ADD_FAILURE() << "no longer called: " << a.file.toStdString() << ": " << a.lineContains.toStdString();
}
