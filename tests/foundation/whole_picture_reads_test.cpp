// Pictures are read at the size they are drawn: a source scan lists every
// call of a reader that decodes a picture file whole (ReadPictureFile,
// LoadBitmap32, LoadBitmap32ForSize, LoadPicture, LoadPictureQuietly, a
// QImage, QImageReader or QPixmap made from a path or told to load one) in
// the programs' sources. Each call left is either the row readers' own
// fallback (a kind they do not take, or a picture drawn at or above its own
// size) or an exception with its reason below; any other call fails.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <vector>

namespace {

struct Site {
    QString file; // relative to the source root
    int line = 0;
    QString text;
};

// The folders of the programs' sources (the tests, benchmarks and tools
// beside them are no part of the programs).
const char* const kProgramFolders[] = {"platform", "foundation", "design",   "compiledlog", "compiler", "shell",
                                       "designer", "dataeditor", "pagelayout", "plotfile",  "apps"};

// A call of a whole reader on a line of code (comments are taken off first).
// Declarations and definitions of the readers themselves are no calls.
bool IsWholeRead(const QString& code)
{
    static const QRegularExpression calls(
        QStringLiteral("\\b(ReadPictureFile|LoadBitmap32|LoadBitmap32ForSize|LoadPicture|LoadPictureQuietly)\\s*\\("));
    static const QRegularExpression declared(
        QStringLiteral("^\\s*(QImage|int|bool|void)\\s+(\\w+::)?"
                       "(ReadPictureFile|LoadBitmap32|LoadBitmap32ForSize|LoadPicture|LoadPictureQuietly)\\s*\\("));
    // A QImage, QImageReader or QPixmap made from a file's name or path, or
    // told to load one.
    static const QRegularExpression fromPath(QStringLiteral(
        "\\b(QImage|QImageReader|QPixmap)\\s*(\\w+\\s*)?[({]\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)}]"
        "|\\.load\\s*\\(\\s*\\w*(file|File|path|Path|name|Name)\\w*\\s*[,)]"));
    if (declared.match(code).hasMatch())
        return false;
    return calls.match(code).hasMatch() || fromPath.match(code).hasMatch();
}

// The code of a line without its comment (a // outside a string) and with
// its strings emptied: a reader's name in a text is no call.
QString Code(const QString& line)
{
    QString code;
    bool inString = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (inString) {
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == QLatin1Char('"'))
                inString = false;
            else
                continue;
        } else if (c == QLatin1Char('"')) {
            inString = true;
        } else if (c == QLatin1Char('\'') && i + 2 < line.size()) {
            // A character: '"' is no string.
            i += line[i + 1] == QLatin1Char('\\') ? 3 : 2;
            continue;
        } else if (c == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('/')) {
            break;
        }
        code += c;
    }
    return code;
}

std::vector<Site> FindWholeReads(const QString& root, const QStringList& folders)
{
    std::vector<Site> sites;
    const QDir base(root);
    for (const QString& folder : folders) {
        QDirIterator it(base.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        QStringList files;
        while (it.hasNext())
            files << it.next();
        files.sort();
        for (const QString& path : files) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (IsWholeRead(Code(lines[i])))
                    sites.push_back({base.relativeFilePath(path), i + 1, lines[i].trimmed()});
        }
    }
    return sites;
}

// The calls that stay, each with why it may read the picture whole: the
// file, a part of the line that makes the call, and the reason.
struct Allowed {
    const char* file;
    const char* call;
    const char* reason;
};
const Allowed kAllowed[] = {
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
};

bool IsAllowed(const Site& s)
{
    for (const Allowed& a : kAllowed)
        if (s.file == QLatin1String(a.file) && s.text.contains(QLatin1String(a.call)))
            return true;
    return false;
}

QString Listed(const std::vector<Site>& sites)
{
    QString out;
    for (const Site& s : sites)
        out += QStringLiteral("%1:%2: %3\n").arg(s.file).arg(s.line).arg(s.text);
    return out;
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
    const std::vector<Site> sites = FindWholeReads(dir.path(), {QStringLiteral("pagelayout")});
    std::vector<int> lines;
    for (const Site& s : sites) {
        EXPECT_EQ(s.file, QStringLiteral("pagelayout/Caller.cpp"));
        lines.push_back(s.line);
    }
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 5, 6, 7, 8, 9, 13})) << Listed(sites).toStdString();
    // A call on the list of exceptions is allowed only in its own file.
    EXPECT_FALSE(IsAllowed({QStringLiteral("pagelayout/Caller.cpp"), 4,
                            QStringLiteral("const QImage picture = qw::LoadBitmap32(pictureFile, shownName);")}));
    EXPECT_TRUE(IsAllowed({QStringLiteral("pagelayout/QWRaster.cpp"), 4,
                           QStringLiteral("const QImage picture = qw::LoadBitmap32(pictureFile, shownName);")}));
}

// In the programs' sources, every whole read is on the list, and every
// entry of the list is still a call (a stale entry would let a new call of
// the same text through).
TEST(WholePictureReads, OnlyTheListedCallsReadAUsersPictureWhole)
{
    QStringList folders;
    for (const char* f : kProgramFolders)
        folders << QString::fromLatin1(f);
    const std::vector<Site> sites = FindWholeReads(QStringLiteral(CORVANE_SOURCE_DIR), folders);
    ASSERT_FALSE(sites.empty());
    std::vector<Site> unlisted;
    for (const Site& s : sites)
        if (!IsAllowed(s))
            unlisted.push_back(s);
    EXPECT_TRUE(unlisted.empty()) << "read whole where the picture is drawn smaller (read it through the row "
                                     "readers, or add it to the list with the reason):\n"
                                  << Listed(unlisted).toStdString();
    for (const Allowed& a : kAllowed) {
        bool found = false;
        for (const Site& s : sites)
            found = found || (s.file == QLatin1String(a.file) && s.text.contains(QLatin1String(a.call)));
        EXPECT_TRUE(found) << "no longer called: " << a.file << ": " << a.call;
    }
}
