// A file named in the settings as the pattern or symbol library that is not
// one (a picture, a text) is left byte for byte as it was when
// pagenfold_doc, run as a user runs it, draws a page with a pattern fill and
// a library symbol; the drawing names the file.
#include "PageFixtures.h"
#include "pagelayout/QWSymbol.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

using namespace qw;

namespace {

QByteArray PngOfSize(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            img.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x * y) & 255));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

} // namespace

TEST(LibrariesTool, PagenfoldDocLeavesFilesThatAreNotLibrariesAsTheyWere)
{
    const QString exe = QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc");
    ASSERT_TRUE(QFile::exists(exe));
    QTemporaryDir dir;
    const QString pat = dir.filePath(QStringLiteral("picture.png"));
    const QByteArray png = PngOfSize(90, 70);
    testsupport::WriteBytes(pat, png);
    // A text of 404 bytes: two "records" of text.
    const QString sym = dir.filePath(QStringLiteral("notes.sym"));
    QByteArray text;
    while (text.size() < 404)
        text += "Symbols: cross, square, circle.\r\n";
    text.truncate(404);
    testsupport::WriteBytes(sym, text);
    {
        pagetest::UseBuildLibraries();
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(kRegistryKey));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), pat);
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"), sym);
    }
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    TQWRectangle* box = pagetest::AddRect(page, 1, TRect{100, 100, 500, 400});
    box->FillType = 1;
    box->Pattern.Index = 3;
    auto* symbol = new TQWSymbol(1);
    symbol->SetBounds(TRect{600, 100, 800, 300});
    symbol->SymStyle = 0;
    symbol->SymIndex = 1;
    page.Objects.Add(symbol);
    const QString doc = dir.filePath(QStringLiteral("page.qw6"));
    ASSERT_TRUE(page.SaveToFile(doc));
    QProcess p;
    p.start(exe, {doc, QStringLiteral("--png"), dir.filePath(QStringLiteral("page.png")), QStringLiteral("--dpi"),
                  QStringLiteral("72")});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(testsupport::ReadBytes(pat), png) << "the picture named as the pattern library was written";
    EXPECT_EQ(testsupport::ReadBytes(sym), text) << "the text named as the symbol library was written";
    EXPECT_TRUE(err.contains(pat)) << err.toStdString();
    EXPECT_TRUE(err.contains(sym)) << err.toStdString();
    // Nothing was left beside them; the picture of a page drawn without
    // what those libraries hold is not written as if whole.
    EXPECT_NE(p.exitCode(), 0) << err.toStdString();
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("notes.sym"), QStringLiteral("page.qw6"),
                                  QStringLiteral("picture.png")}));
    QFile::remove(plat::RegistryFileName(QString::fromLatin1(kRegistryKey)));
}
