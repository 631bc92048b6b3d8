// Pictures are read at the size they are drawn: a source scan lists every
// call of a reader that decodes a picture file whole (ReadPictureFile,
// LoadBitmap32, LoadBitmap32ForSize, LoadPicture, LoadPictureQuietly, a
// QImage, QImageReader or QPixmap made from a path or told to load one) in
// the programs' sources. Each call left is either the row readers' own
// fallback (a kind they do not take, or a picture drawn at or above its own
// size) or an exception with its reason below; any other call fails.
#include <gtest/gtest.h>

#include "support/SourceScan.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

// The folders of the programs' sources (the tests, benchmarks and tools
// beside them are no part of the programs).
const QStringList kProgramFolders = {"platform", "foundation", "design",     "compiledlog", "compiler", "shell",
                                     "designer", "dataeditor", "pagelayout", "plotfile",    "apps"};

// The calls that stay, each with why it may read the picture whole: the
// file, a part of the line that makes the call, and the reason.
const std::vector<sourcescan::Exception> kAllowed = {
    // The readers' own fallback: each is reached only when the row readers
    // leave a picture to the whole reader.
    {"pagelayout/RasterTools.cpp", "return ReadPictureFile(fileName);",
     "LoadBitmap32 is the whole reader of the page program: the row readers' fallback"},
    {"pagelayout/RasterTools.cpp", "QImage img = qw::LoadBitmap32(fileName, shownName);",
     "LoadBitmap32ForSize: the fallback for a picture drawn at or above its own size or a kind the row readers "
     "do not take"},
    {"pagelayout/RasterTools.cpp", "return ReadPictureFile(fileName).size();",
     "a metafile has no header size: it is drawn at its own size to learn it"},
    {"pagelayout/RasterTools.cpp", "ReadPictureFile(fileName); // a kind the row readers leave",
     "CheckPictureFile: the fallback for a kind the row readers do not take"},
    {"pagelayout/QWRaster.cpp", "picture = LoadBitmap32ForSize(",
     "a raster drawn at or above its picture's own size, or a kind the row readers do not take"},
    {"pagelayout/QWRaster.cpp", "source = LoadBitmap32ForSize(WorkingFile, read, full, shownName);",
     "a world raster drawn at or above its picture's own size, or a kind the row readers do not take"},
    {"pagelayout/QWRaster.cpp", "const QImage picture = qw::LoadBitmap32(pictureFile, shownName);",
     "TWorldBitmap shears a picture at its own size (the world raster itself reads at the drawn size)"},
    {"compiledlog/CorvSymbols.cpp", "QImage img = LoadPicture(fileName);",
     "the renderer's fallback: a small picture, one drawn at or above its own size, or one the row readers "
     "leave to the whole reader"},
    // Pictures kept or shown at their own size.
    {"designer/HeaderItemSetupDlg.cpp", "const QImage image = LoadBitmap32(file);",
     "a header picture is stored in the design at its own size"},
    {"dataeditor/LogCalForm.cpp", "LoadPictureQuietly(fileName, &why)",
     "the calibrator works on the picture's own pixel rows (each row is a depth calibrated)"},
    {"foundation/SymbolDialog.cpp", "return LoadPictureQuietly(file, &why);",
     "a raster symbol from a kind the row readers do not take (a metafile); the others are read at the "
     "symbol's size"},
    {"compiledlog/GdWriters.cpp", "image = LoadPictureQuietly(fileName, &error);",
     "a BITMAP row's picture of a kind no reader of ours takes goes to the general reader, as the renderer "
     "reads it"},
};

// A call of a whole reader on a line of code (comments are taken off and
// strings emptied first: a reader's name in a text is no call).
// Declarations and definitions of the readers themselves are no calls.
sourcescan::Scan WholeReadScan(const QStringList& folders)
{
    sourcescan::Scan scan;
    scan.folders = folders;
    scan.blank = sourcescan::Blank::CommentsAndLiterals;
    scan.patterns = {
        QRegularExpression(QStringLiteral(
            "\\b(ReadPictureFile|LoadBitmap32|LoadBitmap32ForSize|LoadPicture|LoadPictureQuietly)\\s*\\(")),
        // A QImage, QImageReader or QPixmap made from a file's name or path,
        // or told to load one.
        QRegularExpression(QStringLiteral(
            "\\b(QImage|QImageReader|QPixmap)\\s*(\\w+\\s*)?[({]\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)}]"
            "|\\.load\\s*\\(\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)]")),
    };
    scan.unless = {QRegularExpression(
        QStringLiteral("^\\s*(QImage|int|bool|void)\\s+(\\w+::)?"
                       "(ReadPictureFile|LoadBitmap32|LoadBitmap32ForSize|LoadPicture|LoadPictureQuietly)\\s*\\("))};
    scan.exceptions = kAllowed;
    return scan;
}

} // namespace

// The scan finds whole reads in a small tree: calls of each reader, a
// QImage and a QImageReader made from a path and a QImage told to load
// one, and passes over comments, texts, declarations and pictures made
// from bytes.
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
            "    if (c == '\"') x = ReadPictureFile(f);\n");                           // 13
    f.close();
    const sourcescan::Scan scan = WholeReadScan({QStringLiteral("pagelayout")});
    const std::vector<sourcescan::Finding> sites = sourcescan::FindAll(dir.path(), scan);
    std::vector<int> lines;
    for (const sourcescan::Finding& s : sites) {
        EXPECT_EQ(s.file, QStringLiteral("pagelayout/Caller.cpp"));
        lines.push_back(s.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 13})) << sourcescan::Describe(sites).toStdString();
    // A call on the list of exceptions is allowed only in its own file.
    EXPECT_EQ(sourcescan::Run(dir.path(), scan).size(), sites.size());
    const QString call = QStringLiteral("const QImage picture = qw::LoadBitmap32(pictureFile, shownName);");
    EXPECT_EQ(sourcescan::Judge({{QStringLiteral("pagelayout/Caller.cpp"), 4, call, {}}}, kAllowed).unexcused.size(), 1u);
    EXPECT_TRUE(sourcescan::Judge({{QStringLiteral("pagelayout/QWRaster.cpp"), 4, call, {}}}, kAllowed).unexcused.empty());
}

// In the programs' sources, every whole read is on the list, and every
// entry of the list is still a call (a stale entry would let a new call of
// the same text through).
TEST(WholePictureReads, OnlyTheListedCallsReadAUsersPictureWhole)
{
    const sourcescan::Scan scan = WholeReadScan(kProgramFolders);
    const std::vector<sourcescan::Finding> sites = sourcescan::FindAll(sourcescan::SourceRoot(), scan);
    ASSERT_FALSE(sites.empty());
    const sourcescan::Verdict verdict = sourcescan::Judge(sites, scan.exceptions);
    EXPECT_TRUE(verdict.unexcused.empty()) << "read whole where the picture is drawn smaller (read it through the row "
                                              "readers, or add it to the list with the reason):\n"
                                           << sourcescan::Describe(verdict.unexcused).toStdString();
    for (const sourcescan::Exception& a : verdict.unused)
        ADD_FAILURE() << "no longer called: " << a.file.toStdString() << ": " << a.lineContains.toStdString();
}
