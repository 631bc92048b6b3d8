// The library saves on a full disk: the raster-symbol library's Save and
// Save As, a pattern record, a library copy and a checked file copy each
// fail with the file's name and leave the old file whole. The disk is made
// full by the safe-write helper's room limit (always available here; the
// programs' tests in tests/fuzz also fill a real tmpfs).
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"

#include "foundation/LibraryEdits.h"
#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Utils.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

using libtest::MessageCapture;
using libtest::ReadBytes;
using libtest::WriteBytes;

namespace {

class FullDiskSaves : public ::testing::Test {
protected:
    void TearDown() override { plat::SetSafeWriteRoomForTests(-1); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Only the files named are in the folder (no temporary file is left).
    void OnlyFiles(const QStringList& names) const
    {
        QStringList want = names;
        want.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), want);
    }
    QTemporaryDir dir;
};

QImage Symbol(int seed)
{
    QImage bmp(kRasterSymbolSize, kRasterSymbolSize, QImage::Format_Mono);
    bmp.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < bmp.height(); ++y)
        for (int x = 0; x < bmp.width(); ++x)
            bmp.setPixel(x, y, (x * seed + y) % 3 == 0 ? 0 : 1);
    return bmp;
}

} // namespace

TEST_F(FullDiskSaves, RasterSymbolLibrarySaveAndSaveAsKeepTheOldFiles)
{
    TBMPList list;
    for (int i = 1; i <= 20; ++i)
        list.AddBitmap(QStringLiteral("Symbol %1").arg(i), Symbol(i));
    const QByteArray old(2000, 'r');
    WriteBytes(path("Lib.Rsf"), old);
    WriteBytes(path("Other.Rsf"), old);
    plat::SetSafeWriteRoomForTests(1000);
    for (const char* name : {"Lib.Rsf", "Other.Rsf", "New.Rsf"}) {
        SCOPED_TRACE(name);
        try {
            list.SaveToFile(path(name));
            ADD_FAILURE() << "saved on a full disk";
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(path(name))) << e.what();
        }
    }
    EXPECT_EQ(ReadBytes(path("Lib.Rsf")), old);
    EXPECT_EQ(ReadBytes(path("Other.Rsf")), old);
    OnlyFiles({"Lib.Rsf", "Other.Rsf"});

    // With room the library is written whole.
    plat::SetSafeWriteRoomForTests(-1);
    list.SaveToFile(path("Lib.Rsf"));
    EXPECT_EQ(ReadBytes(path("Lib.Rsf")), list.SaveToStream());
}

TEST_F(FullDiskSaves, LibraryRecordsAndCopiesKeepTheOldFiles)
{
    QByteArray library(1001 * kPatternRecordSize, '\0');
    library[kPatternRecordSize] = 1;
    WriteBytes(path("Test.Pat"), library);
    WriteBytes(path("Copy.Pat"), "an older copy");
    plat::SetSafeWriteRoomForTests(4096);

    TPatternRecord rec;
    rec.count = 1;
    rec.cellWidth = rec.cellHeight = 8;
    rec.segments[0] = {0, 0, 8, 0};
    EXPECT_THROW(SavePatternRecord(path("Test.Pat"), 3, rec), ELibraryError);
    EXPECT_EQ(ReadBytes(path("Test.Pat")), library);

    const QString copyError = CopyLibraryFile(path("Test.Pat"), path("Copy.Pat"));
    EXPECT_TRUE(copyError.contains(path("Copy.Pat"))) << copyError.toStdString();
    EXPECT_EQ(ReadBytes(path("Copy.Pat")), QByteArray("an older copy"));

    {
        MessageCapture messages;
        CopyFileChecked(path("Test.Pat"), path("Copy.Pat"), plat::kTableRead);
        ASSERT_FALSE(messages.messages.empty());
        const QString text = messages.messages.back().text;
        EXPECT_TRUE(text.contains(path("Copy.Pat"))) << text.toStdString();
    }
    EXPECT_EQ(ReadBytes(path("Copy.Pat")), QByteArray("an older copy"));
    OnlyFiles({"Test.Pat", "Copy.Pat"});
}
