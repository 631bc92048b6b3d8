// Edit > Copy, Cut and Paste of a page's embedded picture in the started
// program, clicked on its menus: each pasted picture holds the page's bytes
// byte for byte, and none of them is a copy of the picture. The picture's
// working file, the clipboard's file and every pasted object's working file
// are names of one file (one inode), and nothing is written out for them;
// the data another program gets from the clipboard still holds the
// picture's bytes whole.
#include "PageFixtures.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWTempFiles.h"
#include "platform/Clipboard.h"
#include "platform/PngRowsKept.h"
#include "support/PictureKinds.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace qw;

namespace {

QByteArray Read(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file's identity (device and inode); 0 when it does not exist.
quint64 Inode(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return 0;
    return (quint64(st.st_dev) << 40) ^ quint64(st.st_ino);
}

struct Case {
    const char* name;
    const char* take;  // the Edit item that takes the selection
    int pastes;        // Edit > Paste clicked so many times
    int objectsAfter;  // the page's objects at the end
};

const Case kCases[] = {
    {"CopyPaste", "Copy1", 1, 2},
    {"CopyPasteTwice", "Copy1", 2, 3},
    {"CutPaste", "Cut1", 1, 1},
};

// A page of one layer embedding the picture `own`, written as `picture`,
// saved as `doc`.
void SavePageOfPicture(const QByteArray& own, const QString& picture, const QString& doc)
{
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(own) == own.size());
    }
    test::ScopedRecordingResponder quiet;
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("Pictures"), 1, true);
    std::unique_ptr<TQWRaster> raster = CreateRasterObject(picture, 1, 100, 100, 300, 300, true);
    ASSERT_TRUE(raster);
    page.Objects.Add(raster.release());
    ASSERT_TRUE(page.SaveToFile(doc)) << quiet.All().toStdString();
}

struct ClipboardPicture : ::testing::TestWithParam<Case> {};

TEST_P(ClipboardPicture, PastedPicturesShareThePagesBytes)
{
    const Case& c = GetParam();
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture of 96 x 96 pixels in bands of colour, as a PNG.
    QImage img(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 2, 255 - y * 2, (x ^ y) & 0xFF));
    QByteArray own;
    {
        QBuffer buffer(&own);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(img.save(&buffer, "PNG"));
    }
    const QString picture = dir.filePath(QStringLiteral("pic.png"));
    const QString doc = dir.filePath(QStringLiteral("page.qw6"));
    ASSERT_NO_FATAL_FAILURE(SavePageOfPicture(own, picture, doc));
    ASSERT_TRUE(QFile::remove(picture)); // the page holds its picture

    pagetest::UseBuildLibraries();
    test::RecordingResponder user;
    plat::SetResponder(&user);
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(window->Page().Objects.Count(), 1);

    const qint64 writtenBefore = TempStreamBytesWritten();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("SelectAll1")));
    QApplication::processEvents();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QString::fromLatin1(c.take)));
    QApplication::processEvents();
    for (int i = 0; i < c.pastes; ++i) {
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Paste1")));
        QApplication::processEvents();
    }
    ASSERT_EQ(window->Page().Objects.Count(), c.objectsAfter) << user.All().toStdString();

    // Every picture on the page holds the page's bytes, each in a working
    // file of its own name; all of them and the clipboard's are one file.
    QSet<QString> names;
    QSet<quint64> files;
    for (TQWGObject* o : window->Page().Objects.Items()) {
        auto* raster = dynamic_cast<TQWRaster*>(o);
        ASSERT_TRUE(raster);
        ASSERT_TRUE(raster->Embedded);
        EXPECT_TRUE(Read(raster->WorkingFile) == own) << "a pasted picture is not the page's own";
        names.insert(raster->WorkingFile);
        files.insert(Inode(raster->WorkingFile));
    }
    EXPECT_EQ(names.size(), c.objectsAfter);
    for (const QString& held : ClipboardHeldFiles())
        files.insert(Inode(held));
    EXPECT_FALSE(files.contains(0));
    EXPECT_EQ(files.size(), 1) << "copies of the picture were made";
    EXPECT_EQ(TempStreamBytesWritten() - writtenBefore, 0) << "the picture's bytes were written out";

    // Another program gets the objects with the picture's bytes in them.
    const QByteArray given = plat::ClipboardData(QString::fromLatin1(kClipboardFormat));
    EXPECT_EQ(given.count(own), 1);

    // A save writes each picture's bytes from the one file.
    const QString saved = dir.filePath(QStringLiteral("saved.qw6"));
    ASSERT_TRUE(window->Page().SaveToFile(saved)) << user.All().toStdString();
    EXPECT_EQ(Read(saved).count(own), c.objectsAfter);

    window->SetModified(false);
    window->close();
    window.reset();
    plat::ClearClipboard();
    plat::SetResponder(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ClipboardPicture, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A large picture shown in the window is decoded once: copied and pasted,
// cut and the cut undone, or pasted and the paste undone, the picture
// drawn again at the size it is shown takes what its first drawing
// made. A 16-bit PNG with alpha.
struct Redraw {
    const char* name;
    std::vector<const char*> items; // clicked on the Edit menu in turn
    int objectsAfter;
};

const Redraw kRedraws[] = {
    {"CopyPaste", {"Copy1", "Paste1"}, 2},
    {"CutUndo", {"Cut1", "Undo1"}, 1},
    {"PasteUndo", {"Copy1", "Paste1", "Undo1"}, 1},
};

struct LargePictureRedrawn : ::testing::TestWithParam<Redraw> {};

TEST_P(LargePictureRedrawn, IsNotDecodedAgain)
{
    const Redraw& c = GetParam();
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // More rows than the PNG reader keeps of a picture this wide.
    constexpr int wide = 8200, high = 4200;
    static const QByteArray own = [] {
        QImage img(wide, high, QImage::Format_ARGB32);
        for (int y = 0; y < high; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < wide; ++x)
                line[x] = qRgba(x & 0xFF, y & 0xFF, (x * 7 + y) & 0xFF, 128 + ((x + y) & 0x7F));
        }
        return picturekinds::PngOf(img, PNG_COLOR_TYPE_RGB_ALPHA, 16, false);
    }();
    ASSERT_FALSE(own.isEmpty());
    const QString picture = dir.filePath(QStringLiteral("large.png"));
    const QString doc = dir.filePath(QStringLiteral("page.qw6"));
    ASSERT_NO_FATAL_FAILURE(SavePageOfPicture(own, picture, doc));
    pagetest::UseBuildLibraries();
    test::RecordingResponder user;
    plat::SetResponder(&user);
    plat::ForgetKeptPngRows();
    qint64 before = plat::PngRowsDecoded();
    std::unique_ptr<TQWReportFrm> window = StartPagenfold({doc});
    ASSERT_TRUE(window);
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    window->grab();
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    EXPECT_GE(plat::PngRowsDecoded() - before, high) << "the picture was not shown";

    before = plat::PngRowsDecoded();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("SelectAll1")));
    QApplication::processEvents();
    for (const char* item : c.items) {
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QString::fromLatin1(item)));
        QApplication::processEvents();
        window->grab();
    }
    ASSERT_EQ(window->Page().Objects.Count(), c.objectsAfter) << user.All().toStdString();
    EXPECT_EQ(plat::PngRowsDecoded() - before, 0) << "rows decoded again";
    EXPECT_TRUE(user.All().isEmpty()) << user.All().toStdString();

    window->SetModified(false);
    window->close();
    window.reset();
    plat::ClearClipboard();
    plat::SetResponder(nullptr);
    plat::ForgetKeptPngRows();
}

INSTANTIATE_TEST_SUITE_P(Pictures, LargePictureRedrawn, ::testing::ValuesIn(kRedraws),
                         [](const ::testing::TestParamInfo<Redraw>& info) { return std::string(info.param.name); });

} // namespace
