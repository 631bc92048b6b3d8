// Undo snapshots, the clipboard exchange and the temporary files.
#include "PageFixtures.h"
#include "PageWindowRun.h"
#include "pagelayout/QWClipboard.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWTempFiles.h"
#include "pagelayout/QWUndo.h"
#include "platform/Clipboard.h"
#include "platform/QPainterCanvas.h"
#include "foundation/ui/Rulers.h"
#include "support/PaintBoxInput.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>

#include <sys/stat.h>

using namespace qw;

namespace {
struct UndoClipTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
};

QStringList SnapshotFiles(const TUndo& undo)
{
    return QDir(undo.Folder).entryList({QStringLiteral("*.gm6")}, QDir::Files);
}
} // namespace

TEST_F(UndoClipTest, SnapshotNames)
{
    EXPECT_EQ(TUndo::SnapshotName(123456), QStringLiteral("  123456.gm6"));
    EXPECT_EQ(TUndo::SnapshotName(12345678), QStringLiteral("12345678.gm6"));
}

TEST_F(UndoClipTest, ThreeLevelsAfterFiveSavesKeepThreeFiles)
{
    DrawDefaults().UndoLevels = 3;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    for (int i = 0; i < 5; ++i) {
        pagetest::AddRect(page, 1, TRect{i * 10, 0, i * 10 + 5, 5});
        ASSERT_TRUE(undo.Save(page));
    }
    EXPECT_EQ(undo.Count(), 3);
    EXPECT_EQ(SnapshotFiles(undo).size(), 3);
    // The newest snapshot comes back first.
    ASSERT_TRUE(undo.Restore(page));
    EXPECT_EQ(page.Objects.Count(), 5);
    ASSERT_TRUE(undo.Restore(page));
    EXPECT_EQ(page.Objects.Count(), 4);
    EXPECT_EQ(SnapshotFiles(undo).size(), 1);
    {
        // A second store in the same folder never takes a name in use.
        TUndo other;
        ASSERT_TRUE(other.Save(page));
        EXPECT_EQ(SnapshotFiles(undo).size(), 2);
    }
    EXPECT_EQ(SnapshotFiles(undo).size(), 1);
    undo.Clear();
    EXPECT_TRUE(SnapshotFiles(undo).isEmpty());
    EXPECT_FALSE(undo.Restore(page));
}

TEST_F(UndoClipTest, DisabledUndoKeepsNothing)
{
    DrawDefaults().UndoEnabled = false;
    TUndo undo;
    TQWPage page;
    EXPECT_TRUE(undo.Save(page));
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_TRUE(SnapshotFiles(undo).isEmpty());
}

TEST_F(UndoClipTest, CopyAndPasteIntoAnotherPage)
{
    TQWPage source;
    pagetest::BuildFourShapes(source, true);
    source.Selection.AddUnique(source.Objects.GetItem(3));
    source.Selection.AddUnique(source.Objects.GetItem(0));
    ASSERT_TRUE(CopySelection(source));
    EXPECT_TRUE(ClipboardHasObjects());
    EXPECT_TRUE(plat::ClipboardHasFormat(QStringLiteral("CF_QWR_OBJECTS")));
    const QByteArray payload = plat::ClipboardData(QStringLiteral("CF_QWR_OBJECTS"));
    EXPECT_TRUE(payload.startsWith(QByteArray("\x06\x09QWOBJECTS\x01", 12)));

    TQWPage target;
    target.Layers.Add(QStringLiteral("Target"), 42, true);
    ASSERT_EQ(PasteFromClipboard(target, 42), 2);
    ASSERT_EQ(target.Objects.Count(), 2);
    EXPECT_EQ(target.Selection.Count(), 2);
    // Selection order: the polygon first, then the rectangle.
    const TQWGObject* a = target.Objects.GetItem(0);
    const TQWGObject* b = target.Objects.GetItem(1);
    EXPECT_EQ(a->TypeId, qwPolygon);
    EXPECT_EQ(b->TypeId, qwRectangle);
    EXPECT_EQ(a->LayerId, 42);
    EXPECT_TRUE(a->Selected);
    EXPECT_EQ(a->Bounds, source.Objects.GetItem(3)->Bounds);
    EXPECT_EQ(a->Pen, source.Objects.GetItem(3)->Pen);
    EXPECT_EQ(a->BrushColor, source.Objects.GetItem(3)->BrushColor);
    EXPECT_EQ(b->Bounds, source.Objects.GetItem(0)->Bounds);
    EXPECT_EQ(b->Pen, source.Objects.GetItem(0)->Pen);

    // Pasting again puts copies 20, 20 further, on top of nothing new: both
    // pastes land at the same offset from the stored place.
    ASSERT_EQ(PasteFromClipboard(target, 42), 2);
    EXPECT_EQ(target.Objects.GetItem(3)->Bounds.left, b->Bounds.left + 20);
    EXPECT_EQ(target.Selection.Count(), 2);
    ASSERT_EQ(PasteFromClipboard(target, 42), 2);
    EXPECT_EQ(target.Objects.GetItem(5)->Bounds.left, b->Bounds.left + 20);

    ClearObjectsClipboard();
    EXPECT_FALSE(ClipboardHasObjects());
    EXPECT_EQ(PasteFromClipboard(target, 42), 0);
}

TEST_F(UndoClipTest, CutDeletesTheSelection)
{
    TQWPage page;
    pagetest::BuildFourShapes(page, true);
    page.Selection.AddUnique(page.Objects.GetItem(1));
    ASSERT_TRUE(CutSelection(page));
    EXPECT_EQ(page.Objects.Count(), 3);
    EXPECT_EQ(page.Selection.Count(), 0);
    TQWPage other;
    EXPECT_EQ(PasteFromClipboard(other, -1), 1);
    EXPECT_EQ(other.Objects.GetItem(0)->TypeId, qwLine);
    EXPECT_EQ(other.Objects.GetItem(0)->LayerId, -1);
}

TEST_F(UndoClipTest, DamagedOrForeignPayloadsAreRefused)
{
    TQWPage source;
    pagetest::BuildFourShapes(source, true);
    for (TQWGObject* o : source.Objects.Items())
        source.Selection.AddUnique(o);
    ASSERT_TRUE(CopySelection(source));
    const QByteArray good = plat::ClipboardData(QStringLiteral("CF_QWR_OBJECTS"));
    test::ScopedRecordingResponder rec;
    const QByteArray payloads[] = {
        QByteArray(),
        QByteArray("plain text from another program"),
        good.left(good.size() / 2),
        good.left(good.size() - 1),
        QByteArray("\x06\x09QWOBJECTS\x01\x01\x02\x63\x02\x01\x00\x00", 18),
    };
    for (const QByteArray& p : payloads) {
        plat::SetClipboardData(QStringLiteral("CF_QWR_OBJECTS"), p);
        TQWPage target;
        rec.messages.clear();
        EXPECT_EQ(PasteFromClipboard(target, 1), 0);
        EXPECT_EQ(target.Objects.Count(), 0);
        EXPECT_FALSE(rec.messages.empty());
    }
    // Trailing bytes after the object list are ignored.
    plat::SetClipboardData(QStringLiteral("CF_QWR_OBJECTS"), good + QByteArray(16, '\0'));
    TQWPage target;
    EXPECT_EQ(PasteFromClipboard(target, 1), 4);
}

TEST_F(UndoClipTest, TemporaryNames)
{
    const QString first = UniqueTempName(QStringLiteral("~QWK"), QStringLiteral(".tab"));
    EXPECT_TRUE(first.endsWith(QStringLiteral("/Pagenfold14/~QWK0000.tab")));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(UniqueTempName(QStringLiteral("~QWK"), QStringLiteral(".tab")).endsWith(QStringLiteral("~QWK0001.tab")));
    const QString saved = SaveStreamToTempFile(QByteArray("abc"), QStringLiteral(".gm6"));
    EXPECT_TRUE(QFile::exists(saved));
    const QString copy = CopyToTempFile(saved);
    EXPECT_TRUE(copy.endsWith(QStringLiteral(".gm6")));
    EXPECT_NE(copy, saved);
    DeleteTempFiles();
    EXPECT_FALSE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(copy));
}

TEST_F(UndoClipTest, PageZoomAndBackground)
{
    TQWPage page;
    EXPECT_EQ(page.ViewWidth, 816); // 8.5 inches at 96 pixels per inch
    int sx = 0, sy = 0;
    // A click at (100, 50) doubles the zoom and centres the device point
    // (200, 100) in a 100 x 60 view.
    page.ZoomToRect(100, 50, 100, 50, 100, 60, sx, sy);
    EXPECT_EQ(page.Zoom, 200);
    EXPECT_EQ(sx, 150);
    EXPECT_EQ(sy, 70);
    page.ZoomToRect(0, 0, 200, 100, 400, 300, sx, sy);
    EXPECT_EQ(page.Zoom, 400);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(page.ZoomToFit(408, 10000), 50);
    EXPECT_LE(page.ZoomToFit(407, 10000), 50);
    page.ZoomActualSize();

    plat::BitmapCanvas canvas(page.ViewWidth, page.ViewHeight, 96);
    TDraw d(&canvas);
    d.SetScale(page.Zoom, 96, 96);
    page.DrawBackground(d, true);
    EXPECT_EQ(canvas.getPixel(5, 5), 0xC0C0C0u);   // the hatched margin
    EXPECT_EQ(canvas.getPixel(24, 24), 0x000000u); // the printable area's frame at 0.25 inch
    EXPECT_EQ(canvas.getPixel(96, 97), 0xC0C0C0u); // a dotted grid line every inch
    EXPECT_EQ(canvas.getPixel(50, 50), 0xFFFFFFu);
}

TEST_F(UndoClipTest, ASnapshotOfAnOlderEditionIsWrittenWithoutAQuestion)
{
    TUndo undo;
    TQWPage page;
    page.Header.replace(0, 8, QByteArray("\x07QWR2004", 8));
    test::ScopedRecordingResponder rec;
    rec.answer = plat::ansCancel;
    EXPECT_TRUE(undo.Save(page));
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_EQ(SnapshotFiles(undo).size(), 1);
    EXPECT_TRUE(rec.messages.empty()) << "the question belongs to the user's Save";
    EXPECT_EQ(HeaderIdentifier(page.Header), QStringLiteral("QWR2004")) << "the page keeps its edition";
    // A snapshot that cannot be written is not listed, and the store stops.
    undo.Folder = QStringLiteral("/proc/no undo here/");
    EXPECT_FALSE(undo.Save(page));
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_TRUE(undo.Off);
    EXPECT_TRUE(rec.messages.empty());
}

namespace {
// Bytes of the undo folder's files that belong to a store: its snapshots
// and its payloads.
qint64 StoreBytes(const TUndo& undo)
{
    qint64 n = 0;
    for (const QString& name : undo.Names)
        n += QFileInfo(undo.Folder + name).size();
    for (const QString& file : undo.PayloadFiles())
        n += QFileInfo(file).size();
    return n;
}

QString NoisePicture(const QString& file, quint32 seed)
{
    QImage img(256, 256, QImage::Format_RGB32);
    QRandomGenerator gen(seed);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, gen.generate() | 0xFF000000u);
    EXPECT_TRUE(img.save(file, "BMP"));
    return file;
}
} // namespace

// A page holding embedded pictures: each snapshot leaves the pictures' bytes
// to one payload per picture, so the store holds about one copy of each
// whatever the number of snapshots; every undo gives back the page exactly
// as it was saved before the change. Two objects embedding the same picture
// share one payload, and the payloads go with the last snapshot holding them.
TEST_F(UndoClipTest, SnapshotsShareAnEmbeddedPictureAndGiveThePageBackExactly)
{
    QTemporaryDir dir;
    const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan.bmp")), 1);
    const QString other = NoisePicture(dir.filePath(QStringLiteral("other.bmp")), 2);
    const qint64 picSize = QFileInfo(pic).size();
    ASSERT_GT(picSize, 100000);
    DrawDefaults().UndoLevels = 10;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto raster = CreateRasterObject(pic, 1, 100, 100, 400, 400, true);
    ASSERT_TRUE(raster && raster->Embedded);
    page.Objects.Add(raster.release());

    struct Step {
        const char* what;
        QString picture; // placed embedded before the snapshot, when set
        int payloads;    // payloads kept after it
    };
    const Step steps[] = {
        {"one picture", {}, 1},
        {"a rectangle", {}, 1},
        {"another", {}, 1},
        {"the same picture again", pic, 1},
        {"a rectangle", {}, 1},
        {"a second picture", other, 2},
        {"a rectangle", {}, 2},
        {"a rectangle", {}, 2},
    };
    QList<QByteArray> saved; // the page as each snapshot saw it
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ++n;
        if (!s.picture.isEmpty()) {
            auto r = CreateRasterObject(s.picture, 1, 500, 100 + n, 700, 300 + n, true);
            ASSERT_TRUE(r && r->Embedded);
            page.Objects.Add(r.release());
        }
        saved.append(page.DocumentBytes());
        ASSERT_TRUE(undo.Save(page));
        EXPECT_EQ(undo.PayloadFiles().size(), s.payloads);
        // The snapshot itself holds no picture.
        EXPECT_LT(QFileInfo(undo.Folder + undo.Names.front()).size(), 20000);
        pagetest::AddRect(page, 1, TRect{n * 10, 0, n * 10 + 5, 5});
    }
    // About one copy of each picture, however many snapshots hold them.
    EXPECT_LT(StoreBytes(undo), 2 * picSize + 50000);
    // Every undo gives back the page byte for byte.
    for (qsizetype i = saved.size() - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(undo.Restore(page));
        EXPECT_TRUE(page.DocumentBytes() == saved.at(i));
        if (i == 3) {
            // A change after an undo takes a snapshot again, sharing the
            // payload still there.
            ASSERT_TRUE(undo.Save(page));
            EXPECT_EQ(undo.PayloadFiles().size(), 1);
            ASSERT_TRUE(undo.Restore(page));
            EXPECT_TRUE(page.DocumentBytes() == saved.at(i));
        }
    }
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_TRUE(undo.PayloadFiles().isEmpty()) << "the payloads go with their last snapshot";
    EXPECT_TRUE(QDir(undo.Folder).entryList({QStringLiteral("*.payload")}, QDir::Files).isEmpty());
}

// An embedded legend table is kept once for every snapshot, as a picture
// is: eight changes of a page holding a large table cost the table once,
// and every undo gives the page back byte for byte, the table's bytes too.
TEST_F(UndoClipTest, SnapshotsShareAnEmbeddedLegendTable)
{
    QTemporaryDir dir;
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    QByteArray table;
    for (int i = 0; table.size() < (1 << 20); ++i)
        table += "Stratum " + QByteArray::number(i) + "\t" + QByteArray::number(1 + i % 7) + "/3/16777215/0/0\r\n";
    const QString tableFile = dir.filePath(QStringLiteral("strata.tab"));
    {
        QFile f(tableFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(table) == table.size());
    }
    DrawDefaults().UndoLevels = 10;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* legend = new TQWPatternLegend(1);
    legend->SetBounds(TRect{100, 100, 700, 400});
    legend->SetFileName(tableFile);
    legend->SetEmbedded(true);
    ASSERT_TRUE(legend->Embedded);
    ASSERT_EQ(legend->EmbeddedBytes, table);
    page.Objects.Add(legend);

    // The legend as placed, and as read back from a document (written again
    // from the bytes it was read from).
    for (const char* how : {"placed", "read from a document"}) {
        SCOPED_TRACE(how);
        if (std::string(how) != "placed") {
            const QString doc = dir.filePath(QStringLiteral("legend.qw6"));
            ASSERT_TRUE(page.SaveToFile(doc));
            TQWPage read;
            ASSERT_TRUE(read.LoadFromFile(doc, false));
            page.TakeContentsOf(read);
        }
        QList<QByteArray> saved;
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(n);
            saved.append(page.DocumentBytes());
            ASSERT_TRUE(saved.back().contains(table));
            ASSERT_TRUE(undo.Save(page));
            EXPECT_EQ(undo.PayloadFiles().size(), 1);
            // The snapshot itself holds no table.
            EXPECT_LT(QFileInfo(undo.Folder + undo.Names.front()).size(), 20000);
            pagetest::AddRect(page, 1, TRect{n * 10, 0, n * 10 + 5, 5});
        }
        EXPECT_LT(StoreBytes(undo), table.size() + 50000);
        for (qsizetype i = saved.size() - 1; i >= 0; --i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(undo.Restore(page));
            EXPECT_TRUE(page.DocumentBytes() == saved.at(i));
        }
        EXPECT_TRUE(undo.PayloadFiles().isEmpty());
    }
}

// A payload that went missing is named when its snapshot is restored; the
// page stays as it was.
TEST_F(UndoClipTest, ASnapshotWhosePictureIsGoneIsRefusedByName)
{
    QTemporaryDir dir;
    const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan.bmp")), 3);
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    page.Objects.Add(CreateRasterObject(pic, 1, 100, 100, 400, 400, true).release());
    ASSERT_TRUE(undo.Save(page));
    ASSERT_EQ(undo.PayloadFiles().size(), 1);
    ASSERT_TRUE(QFile::remove(undo.PayloadFiles().front()));
    pagetest::AddRect(page, 1, TRect{0, 0, 5, 5});
    const QByteArray before = page.DocumentBytes();
    test::ScopedRecordingResponder rec;
    const QString snapshot = undo.Folder + undo.Names.front();
    EXPECT_FALSE(undo.Restore(page));
    EXPECT_TRUE(page.DocumentBytes() == before);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(snapshot)) << rec.messages[0].text.toStdString();
}

// An Undo that gives back an embedded picture with the bytes it has keeps
// the picture's file and its screen picture: nothing is written out or
// drawn anew. A payload changed on disk, even at its own size, is not put
// back: the snapshot is refused by name and the page stays as it was.
TEST_F(UndoClipTest, AnUndoKeepsTheFileAndScreenPictureOfAnUnchangedEmbeddedPicture)
{
    QTemporaryDir dir;
    const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan.bmp")), 4);
    DrawDefaults().UndoLevels = 10;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto made = CreateRasterObject(pic, 1, 100, 100, 400, 400, true);
    ASSERT_TRUE(made && made->Embedded);
    TQWRaster* raster = made.get();
    page.Objects.Add(made.release());
    const QString file = raster->WorkingFile;
    // The screen picture the window drew.
    raster->Cache = QImage(12, 12, QImage::Format_RGB32);
    raster->Cache.fill(qRgb(0, 255, 0));
    raster->CacheZoom = 100;
    raster->Changed = false;
    const QByteArray before = page.DocumentBytes();
    ASSERT_TRUE(undo.Save(page));
    pagetest::AddRect(page, 1, TRect{0, 0, 5, 5}); // a change beside the picture
    const qint64 writtenBefore = TempStreamBytesWritten();
    ASSERT_TRUE(undo.Restore(page));
    EXPECT_EQ(TempStreamBytesWritten() - writtenBefore, 0) << "the picture was written out to a temporary copy";
    EXPECT_TRUE(page.DocumentBytes() == before);
    ASSERT_EQ(page.Objects.Count(), 1);
    auto* back = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->WorkingFile, file) << "the picture's file was written out again";
    EXPECT_TRUE(QFileInfo::exists(file));
    ASSERT_FALSE(back->Cache.isNull()) << "the screen picture is made anew";
    EXPECT_EQ(back->Cache.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_FALSE(back->Changed);

    // A payload whose bytes changed on disk at the same size.
    ASSERT_TRUE(undo.Save(page));
    pagetest::AddRect(page, 1, TRect{0, 0, 5, 5});
    ASSERT_EQ(undo.PayloadFiles().size(), 1);
    {
        QFile payload(undo.PayloadFiles().front());
        ASSERT_TRUE(payload.open(QIODevice::ReadWrite));
        const qint64 middle = payload.size() / 2;
        ASSERT_TRUE(payload.seek(middle));
        const char was = payload.read(1).at(0);
        ASSERT_TRUE(payload.seek(middle));
        const char other = char(was ^ 0x5A);
        ASSERT_EQ(payload.write(&other, 1), 1);
    }
    test::ScopedRecordingResponder rec;
    const QString snapshot = undo.Names.front();
    EXPECT_FALSE(undo.Restore(page));
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages.front().text.contains(snapshot)) << rec.messages.front().text.toStdString();
    EXPECT_EQ(page.Objects.Count(), 2) << "the page stays as it was";
}

// An Undo that gives back an embedded picture the page no longer shows (the
// object was deleted, or holds other bytes now) gives it a file of its own,
// a second name of its payload: nothing is written out. The page is the one
// saved before the change, and the picture it shows is the one it had.
TEST_F(UndoClipTest, AnUndoWritesOutNoPictureItGivesBack)
{
    QTemporaryDir dir;
    const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan.bmp")), 5);
    const QString other = NoisePicture(dir.filePath(QStringLiteral("other.bmp")), 6);
    DrawDefaults().UndoLevels = 10;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    page.Objects.Add(CreateRasterObject(pic, 1, 100, 100, 400, 400, true).release());
    page.Objects.Add(CreateRasterObject(other, 1, 500, 100, 800, 400, true).release());
    ASSERT_EQ(page.Objects.Count(), 2);
    auto* firstMade = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    ASSERT_TRUE(firstMade && firstMade->Embedded);
    QFile made(firstMade->WorkingFile);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray picBytes = made.readAll();
    made.close();
    ASSERT_FALSE(picBytes.isEmpty());
    const QByteArray before = page.DocumentBytes();
    ASSERT_TRUE(undo.Save(page));
    // The first picture is deleted; the second stays.
    TQWGObject* gone = page.Objects.GetItem(0);
    page.Objects.Delete(0);
    delete gone;
    ASSERT_EQ(page.Objects.Count(), 1);
    const QString keptFile = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0))->WorkingFile;
    const qint64 writtenBefore = TempStreamBytesWritten();
    ASSERT_TRUE(undo.Restore(page));
    EXPECT_EQ(TempStreamBytesWritten() - writtenBefore, 0) << "a picture's bytes were written out";
    EXPECT_TRUE(page.DocumentBytes() == before);
    ASSERT_EQ(page.Objects.Count(), 2);
    auto* first = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    auto* second = dynamic_cast<TQWRaster*>(page.Objects.GetItem(1));
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->HasPendingPicture());
    QFile f(first->WorkingFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << first->WorkingFile.toStdString();
    EXPECT_TRUE(f.readAll() == picBytes);
    EXPECT_EQ(second->WorkingFile, keptFile);
}

// A snapshot keeps an embedded picture's bytes by a second name of the
// picture's working file (the program never changes one in place): the
// store holds no copy of them, and an Undo that needs them gives them back
// byte for byte.
TEST_F(UndoClipTest, ASnapshotKeepsAnEmbeddedPictureByASecondNameOfItsFile)
{
    QTemporaryDir dir;
    const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan.bmp")), 7);
    QFile source(pic);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray picBytes = source.readAll();
    DrawDefaults().UndoLevels = 10;
    TUndo undo;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto made = CreateRasterObject(pic, 1, 100, 100, 400, 400, true);
    ASSERT_TRUE(made && made->Embedded);
    const QString working = made->WorkingFile;
    page.Objects.Add(made.release());
    ASSERT_TRUE(undo.Save(page));
    ASSERT_EQ(undo.PayloadFiles().size(), 1);
    const auto inode = [](const QString& file) {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (quint64(st.st_dev) << 40) ^ quint64(st.st_ino)
                                                                      : quint64(0);
    };
    EXPECT_NE(inode(working), 0u);
    EXPECT_EQ(inode(undo.PayloadFiles().front()), inode(working)) << "the snapshot copied the picture";

    // The picture deleted: the Undo puts it back from the payload.
    page.Objects.FreeAll();
    ASSERT_FALSE(QFileInfo::exists(working));
    ASSERT_TRUE(undo.Restore(page));
    ASSERT_EQ(page.Objects.Count(), 1);
    auto* back = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
    ASSERT_TRUE(back && back->Embedded);
    QFile restored(back->WorkingFile);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(restored.readAll() == picBytes);
}

namespace {
// The distinct files (by device and inode) of `size` bytes that the process
// holds: those in the program's temporary folder and the undo folder, and
// those it keeps open (a file removed while open still takes its room).
int FilesOfSize(const TUndo& undo, qint64 size)
{
    QSet<QPair<quint64, quint64>> inodes;
    const auto note = [&](const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == size)
            inodes.insert({quint64(st.st_dev), quint64(st.st_ino)});
    };
    for (const QString& folder : {TempFolder(), undo.Folder})
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            note(QDir(folder).filePath(name));
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System))
        note(QStringLiteral("/proc/self/fd/") + fd);
    return int(inodes.size());
}

// A pattern legend table of a megabyte: forty entries, then notes (lines
// without a tab, which are no entries), as a table kept with its
// descriptions may be.
QByteArray LargeLegendTable()
{
    QByteArray table;
    for (int i = 0; i < 40; ++i)
        table += "Bed " + QByteArray::number(i + 1) + "\t" + QByteArray::number(1 + i % 5) + "/3/16777215/0/0\r\n";
    for (int n = 1; table.size() < (1 << 20); ++n)
        table += "Note " + QByteArray::number(n) + ": fine to medium grained, well sorted, calcite cement\r\n";
    return table;
}

// Saves a page of one pattern legend embedding `table`, read from
// `tableFile`, as `doc`.
void SaveEmbeddedLegendPage(const QString& doc, const QString& tableFile, const QByteArray& table)
{
    test::ScopedRecordingResponder quiet;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* legend = new TQWPatternLegend(1);
    legend->SetBounds(TRect{100, 100, 400, 400});
    legend->SetFileName(tableFile);
    legend->SetEmbedded(true);
    ASSERT_EQ(legend->EmbeddedBytes, table);
    page.Objects.Add(legend);
    ASSERT_TRUE(page.SaveToFile(doc)) << quiet.All().toStdString();
}

// A page of one pattern legend embedding a large table, in `dir`, with the
// table's own file beside it.
struct LargeLegendPage {
    QByteArray table;
    QString tableFile, doc;
};
void MakeLargeLegendPage(const QTemporaryDir& dir, LargeLegendPage& made)
{
    made.table = LargeLegendTable();
    made.tableFile = dir.filePath(QStringLiteral("beds.tab"));
    {
        QFile f(made.tableFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(made.table) == made.table.size());
    }
    made.doc = dir.filePath(QStringLiteral("legend.qw6"));
    SaveEmbeddedLegendPage(made.doc, made.tableFile, made.table);
}

quint64 InodeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (quint64(st.st_dev) << 40) ^ quint64(st.st_ino)
                                                                  : quint64(0);
}

// The bytes the process has read and written through calls so far.
QPair<qint64, qint64> CalledBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    qint64 read = -1, written = -1;
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n')) {
            if (line.startsWith("rchar: "))
                read = line.mid(7).toLongLong();
            else if (line.startsWith("wchar: "))
                written = line.mid(7).toLongLong();
        }
    return {read, written};
}

// Sets a file's modification time an hour back (a working file made long
// before the changes the test makes).
void MadeAnHourAgo(const QString& file)
{
    const QDateTime then = QDateTime::currentDateTime().addSecs(-3600);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(then, QFileDevice::FileModificationTime));
}
} // namespace

// Eight undo steps of a page holding a large embedded legend table keep the
// table's bytes once: the snapshots' payload is a second name of the
// legend's working file, and each restored legend's working file is a
// second name of the payload again, never a copy written out per step (nor
// one left open after its legend went). Every undo gives the page back byte
// for byte, the table too.
TEST_F(UndoClipTest, EightUndoStepsOfALegendTableKeepItsBytesOnce)
{
    QTemporaryDir dir;
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    const QByteArray table = LargeLegendTable();
    const QString tableFile = dir.filePath(QStringLiteral("beds.tab"));
    {
        QFile f(tableFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(table) == table.size());
    }
    DrawDefaults().UndoLevels = 10;
    for (const char* how : {"placed", "read from a document"}) {
        SCOPED_TRACE(how);
        TUndo undo;
        TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto* legend = new TQWPatternLegend(1);
        legend->SetBounds(TRect{100, 100, 700, 400});
        legend->SetFileName(tableFile);
        legend->SetEmbedded(true);
        ASSERT_EQ(legend->EmbeddedBytes, table);
        page.Objects.Add(legend);
        if (std::string(how) != "placed") {
            const QString doc = dir.filePath(QStringLiteral("beds.qw6"));
            ASSERT_TRUE(page.SaveToFile(doc));
            TQWPage read;
            ASSERT_TRUE(read.LoadFromFile(doc, false));
            page.TakeContentsOf(read);
        }
        QList<QByteArray> saved;
        for (int n = 1; n <= 8; ++n) {
            saved.append(page.DocumentBytes());
            ASSERT_TRUE(undo.Save(page));
            pagetest::AddRect(page, 1, TRect{n * 10, 0, n * 10 + 5, 5});
        }
        ASSERT_EQ(undo.PayloadFiles().size(), 1);
        EXPECT_EQ(FilesOfSize(undo, table.size()), 1);
        for (qsizetype i = saved.size() - 1; i >= 0; --i) {
            SCOPED_TRACE(i);
            const qint64 writtenBefore = TempStreamBytesWritten();
            ASSERT_TRUE(undo.Restore(page));
            EXPECT_TRUE(page.DocumentBytes() == saved.at(i));
            EXPECT_EQ(TempStreamBytesWritten() - writtenBefore, 0) << "the table was written out again";
            ASSERT_EQ(page.Objects.Count(), 1 + i);
            auto* back = dynamic_cast<TQWPatternLegend*>(page.Objects.GetItem(0));
            ASSERT_TRUE(back && back->Embedded);
            EXPECT_EQ(back->EmbeddedBytes, table);
            EXPECT_TRUE(back->TableAvailable());
            if (i > 0) {
                ASSERT_EQ(undo.PayloadFiles().size(), 1);
                EXPECT_EQ(InodeOf(back->WorkFile), InodeOf(undo.PayloadFiles().front()))
                    << "the restored table is a copy of its payload";
            }
            EXPECT_EQ(FilesOfSize(undo, table.size()), 1) << "copies of the table are kept";
        }
        EXPECT_TRUE(undo.PayloadFiles().isEmpty());
    }
}

// An Undo never writes the page out whole, and reads no embedded picture's
// bytes back when its payload is as it was kept: the snapshot is read as it
// was written, its pictures taken by reference (a picture the page no longer
// shows by a second name of its payload). A payload whose status changed
// since (a name of it removed) is read to be checked; one changed, even at
// its own size, is refused by name.
TEST_F(UndoClipTest, AnUndoReadsNoPayloadItTrustsAndRefusesAChangedOne)
{
    QTemporaryDir dir;
    struct Case {
        const char* what;
        bool deleteThePicture; // the Undo gives back a picture the page no longer shows
        bool changePayload;    // at its own size
        bool payloadRead;      // checked by its bytes
    };
    const Case cases[] = {
        {"moved", false, false, false},
        {"deleted", true, false, true},
        {"moved, payload changed", false, true, true},
        {"deleted, payload changed", true, true, true},
    };
    int seed = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString pic = NoisePicture(dir.filePath(QStringLiteral("scan%1.bmp").arg(seed)), quint32(seed));
        ++seed;
        const qint64 picSize = QFileInfo(pic).size();
        DrawDefaults().UndoLevels = 10;
        TUndo undo;
        TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto made = CreateRasterObject(pic, 1, 100, 100, 400, 400, true);
        ASSERT_TRUE(made && made->Embedded);
        MadeAnHourAgo(made->WorkingFile);
        page.Objects.Add(made.release());
        const QByteArray before = page.DocumentBytes();
        ASSERT_TRUE(undo.Save(page));
        ASSERT_EQ(undo.PayloadFiles().size(), 1);
        if (c.deleteThePicture) {
            page.Objects.FreeAll();
        } else {
            auto* r = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
            r->SetBounds(TRect{150, 150, 450, 450});
        }
        const QString payload = undo.PayloadFiles().front();
        const quint64 payloadInode = InodeOf(payload);
        ASSERT_NE(payloadInode, 0u);
        if (c.changePayload) {
            QFile f(payload);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(picSize / 2));
            const char b = f.read(1).at(0);
            ASSERT_TRUE(f.seek(picSize / 2));
            const char other = char(b ^ 0x33);
            ASSERT_EQ(f.write(&other, 1), 1);
        }
        const QByteArray changed = page.DocumentBytes();
        test::ScopedRecordingResponder rec;
        const QString snapshot = undo.Names.front();
        const auto calledBefore = CalledBytes();
        ASSERT_GE(calledBefore.first, 0);
        const bool restored = undo.Restore(page);
        const auto calledAfter = CalledBytes();
        if (c.changePayload) {
            EXPECT_FALSE(restored);
            ASSERT_FALSE(rec.messages.empty());
            EXPECT_TRUE(rec.messages.front().text.contains(snapshot)) << rec.messages.front().text.toStdString();
            EXPECT_TRUE(page.DocumentBytes() == changed) << "the page stays as it was";
            continue;
        }
        ASSERT_TRUE(restored);
        EXPECT_TRUE(rec.messages.empty());
        EXPECT_TRUE(page.DocumentBytes() == before);
        if (!c.payloadRead) {
            EXPECT_LT(calledAfter.first - calledBefore.first, picSize / 2) << "the picture's bytes were read";
        }
        EXPECT_LT(calledAfter.second - calledBefore.second, picSize / 2) << "the picture's bytes were written";
        ASSERT_EQ(page.Objects.Count(), 1);
        auto* back = dynamic_cast<TQWRaster*>(page.Objects.GetItem(0));
        ASSERT_TRUE(back && back->Embedded);
        EXPECT_EQ(InodeOf(back->WorkingFile), payloadInode) << "the picture given back is a copy of its payload";
    }
}

// The same in the started program: a page embedding a large legend table,
// the legend dragged aside eight times with the select tool and Edit > Undo
// clicked eight times. The program never holds a second copy of the table
// on disk, and the legend comes back where it was with its table byte for
// byte.
TEST_F(UndoClipTest, EightUndoStepsOfALegendInTheWindowKeepItsTableOnce)
{
    QTemporaryDir dir;
    LargeLegendPage made;
    ASSERT_NO_FATAL_FAILURE(MakeLargeLegendPage(dir, made));
    const QByteArray& table = made.table;
    const QString& doc = made.doc;
    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    const test::RecordingResponder& user = run.user;
    ASSERT_TRUE(window);
    const auto legendShown = [&]() -> TQWLegend* {
        return window->Page().Objects.Count() == 1 ? dynamic_cast<TQWLegend*>(window->Page().Objects.GetItem(0))
                                                   : nullptr;
    };
    ASSERT_TRUE(legendShown() && legendShown()->Embedded);
    const TRect before = legendShown()->Bounds;
    const TUndo folderOf; // the undo folder the window's store uses
    const QPoint at = run.selectToolAt(TPoint{250, 250});
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        test::PaintBoxPause(); // past the double-click time of the last click
        test::PaintBoxDrag(*window, at.x(), at.y(), at.x() + 6, at.y() + 6);
        QApplication::processEvents();
        ASSERT_TRUE(legendShown());
        ASSERT_NE(legendShown()->Bounds.left, before.left) << "the drag did not move the legend";
        EXPECT_EQ(FilesOfSize(folderOf, table.size()), 1);
    }
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
        QApplication::processEvents();
        EXPECT_EQ(FilesOfSize(folderOf, table.size()), 1) << "copies of the table are kept";
    }
    TQWLegend* back = legendShown();
    ASSERT_TRUE(back && back->Embedded);
    EXPECT_EQ(back->Bounds.left, before.left);
    EXPECT_EQ(back->Bounds.top, before.top);
    EXPECT_EQ(back->EmbeddedBytes, table);
    EXPECT_TRUE(back->TableAvailable());
    EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();
}

// An Undo in the started program reads and parses no legend table it can
// trust: a page embedding a large legend table, the legend dragged aside
// eight times with the select tool and Edit > Undo clicked eight times; no
// Undo reads as much as half the table (the restored legend takes the bytes
// and entries of the legend the page shows, whose file still holds the
// payload's bytes). A payload changed on disk at its own size is still
// refused, naming the snapshot, and the legend stays where it is.
TEST_F(UndoClipTest, UndoInTheWindowParsesNoLegendTableItTrustsAndRefusesAChangedOne)
{
    QTemporaryDir dir;
    LargeLegendPage made;
    ASSERT_NO_FATAL_FAILURE(MakeLargeLegendPage(dir, made));
    const QByteArray& table = made.table;
    const QString& doc = made.doc;
    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    const test::RecordingResponder& user = run.user;
    ASSERT_TRUE(window);
    const auto legendShown = [&]() -> TQWLegend* {
        return window->Page().Objects.Count() == 1 ? dynamic_cast<TQWLegend*>(window->Page().Objects.GetItem(0))
                                                   : nullptr;
    };
    ASSERT_TRUE(legendShown() && legendShown()->Embedded && legendShown()->TableAvailable());
    const std::size_t entries = legendShown()->Entries.size();
    const TRect before = legendShown()->Bounds;
    run.selectToolAt(TPoint{(before.left + before.right) / 2, (before.top + before.bottom) / 2});
    const auto dragLegend = [&](int times) {
        for (int n = 1; n <= times; ++n) {
            SCOPED_TRACE(n);
            const TRect now = legendShown()->Bounds;
            const QPoint at = run.pixelOf(TPoint{(now.left + now.right) / 2, (now.top + now.bottom) / 2});
            test::PaintBoxPause(); // past the double-click time of the last click
            test::PaintBoxDrag(*window, at.x(), at.y(), at.x() + 6, at.y() + 6);
            QApplication::processEvents();
            ASSERT_TRUE(legendShown());
            ASSERT_NE(legendShown()->Bounds.left, now.left) << "the drag did not move the legend";
        }
    };
    dragLegend(8);
    ASSERT_EQ(window->Undo().Count(), 8);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const auto calledBefore = CalledBytes();
        ASSERT_GE(calledBefore.first, 0);
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
        QApplication::processEvents();
        const auto calledAfter = CalledBytes();
        EXPECT_LT(calledAfter.first - calledBefore.first, table.size() / 2) << "the legend table was read again";
        ASSERT_TRUE(legendShown());
        EXPECT_EQ(legendShown()->Entries.size(), entries);
    }
    TQWLegend* back = legendShown();
    ASSERT_TRUE(back && back->Embedded);
    EXPECT_EQ(back->Bounds.left, before.left);
    EXPECT_EQ(back->Bounds.top, before.top);
    EXPECT_EQ(back->EmbeddedBytes, table);
    EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();

    // The payload changed at its own size: the Undo is refused by name.
    dragLegend(2);
    ASSERT_EQ(window->Undo().PayloadFiles().size(), 1);
    {
        QFile f(window->Undo().PayloadFiles().front());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(table.size() / 2));
        const char other = char(table.at(table.size() / 2) ^ 0x33);
        ASSERT_EQ(f.write(&other, 1), 1);
    }
    const QString snapshot = window->Undo().Names.front();
    const TRect moved = legendShown()->Bounds;
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
    QApplication::processEvents();
    ASSERT_FALSE(user.messages.empty());
    EXPECT_TRUE(user.messages.front().text.contains(snapshot)) << user.All().toStdString();
    ASSERT_TRUE(legendShown());
    EXPECT_EQ(legendShown()->Bounds.left, moved.left) << "the refused Undo moved the legend";
    EXPECT_EQ(legendShown()->Entries.size(), entries);
}

// A paste in the started program reads and parses no legend table it can
// trust: a page embedding a large legend table, Undo off, Edit > Select
// All, Edit > Copy, then Edit > Paste clicked twice; neither paste reads as much as half
// the table, and each pasted legend holds the copied legend's very entries.
// Once the file that holds the copied bytes changed (at its own size), a
// paste reads it again by name and holds its new bytes.
TEST_F(UndoClipTest, PasteInTheWindowParsesNoLegendTableItTrustsAndReadsAChangedOne)
{
    QTemporaryDir dir;
    LargeLegendPage made;
    ASSERT_NO_FATAL_FAILURE(MakeLargeLegendPage(dir, made));
    const QByteArray& table = made.table;
    const QString& doc = made.doc;
    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    const test::RecordingResponder& user = run.user;
    ASSERT_TRUE(window);
    const auto legendAt = [&](int k) -> TQWLegend* {
        return k < window->Page().Objects.Count() ? dynamic_cast<TQWLegend*>(window->Page().Objects.GetItem(k))
                                                  : nullptr;
    };
    ASSERT_TRUE(legendAt(0) && legendAt(0)->Embedded && legendAt(0)->TableAvailable());
    const TLegendEntries entries = legendAt(0)->Entries;
    // Undo turned off, as the user may: what is read is the paste's own
    // reading, not the snapshot an Undo keeps.
    const bool undoEnabled = DrawDefaults().UndoEnabled;
    const auto undoBack = qScopeGuard([undoEnabled] { DrawDefaults().UndoEnabled = undoEnabled; });
    DrawDefaults().UndoEnabled = false;
    window->Undo().ResetLevels();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("SelectAll1")));
    QApplication::processEvents();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Copy1")));
    QApplication::processEvents();
    ASSERT_EQ(ClipboardHeldFiles().size(), 1);
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const auto calledBefore = CalledBytes();
        ASSERT_GE(calledBefore.first, 0);
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Paste1")));
        QApplication::processEvents();
        const auto calledAfter = CalledBytes();
        ASSERT_EQ(window->Page().Objects.Count(), 1 + n) << user.All().toStdString();
        EXPECT_LT(calledAfter.first - calledBefore.first, table.size() / 2) << "the legend table was read again";
        TQWLegend* pasted = legendAt(n);
        ASSERT_TRUE(pasted && pasted->Embedded);
        EXPECT_TRUE(pasted->Entries.SharedWith(entries)) << "the legend table was parsed again";
        EXPECT_EQ(pasted->EmbeddedBytes, table);
    }
    EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();

    // The held bytes changed at their own size: the paste reads them.
    QByteArray changed = table;
    changed[changed.size() / 2] = char(changed.at(changed.size() / 2) ^ 0x33);
    {
        QFile f(ClipboardHeldFiles().front());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(table.size() / 2));
        ASSERT_EQ(f.write(changed.constData() + table.size() / 2, 1), 1);
    }
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Paste1")));
    QApplication::processEvents();
    ASSERT_EQ(window->Page().Objects.Count(), 4) << user.All().toStdString();
    TQWLegend* reread = legendAt(3);
    ASSERT_TRUE(reread && reread->Embedded);
    EXPECT_EQ(reread->EmbeddedBytes, changed);
    EXPECT_FALSE(reread->Entries.SharedWith(entries));
    EXPECT_EQ(reread->Entries.size(), entries.size());
}

// An Undo in the started program that brings back a legend the page no
// longer shows parses the bytes it reads, never reading the table again
// from the legend's copy: a page embedding a large legend table, Edit >
// Select All, Edit > Cut, then Edit > Undo. The payload (whose status the
// clipboard's name for it changed) is checked once and read once: the Undo
// reads less than two and a half tables, and the legend is back with its
// table and entries.
TEST_F(UndoClipTest, UndoInTheWindowReadsTheTableOfALegendItBringsBackOnce)
{
    QTemporaryDir dir;
    LargeLegendPage made;
    ASSERT_NO_FATAL_FAILURE(MakeLargeLegendPage(dir, made));
    const QByteArray& table = made.table;
    const QString& doc = made.doc;
    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    const test::RecordingResponder& user = run.user;
    ASSERT_TRUE(window);
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    auto* legend = dynamic_cast<TQWLegend*>(window->Page().Objects.GetItem(0));
    ASSERT_TRUE(legend && legend->Embedded && legend->TableAvailable());
    const std::size_t entries = legend->Entries.size();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("SelectAll1")));
    QApplication::processEvents();
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Cut1")));
    QApplication::processEvents();
    ASSERT_EQ(window->Page().Objects.Count(), 0);
    ASSERT_EQ(window->Undo().Count(), 1);
    const auto calledBefore = CalledBytes();
    ASSERT_GE(calledBefore.first, 0);
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
    QApplication::processEvents();
    const auto calledAfter = CalledBytes();
    ASSERT_EQ(window->Page().Objects.Count(), 1) << user.All().toStdString();
    EXPECT_LT(calledAfter.first - calledBefore.first, table.size() * 5 / 2)
        << "the legend table was read again from the legend's copy";
    auto* back = dynamic_cast<TQWLegend*>(window->Page().Objects.GetItem(0));
    ASSERT_TRUE(back && back->Embedded);
    EXPECT_EQ(back->EmbeddedBytes, table);
    EXPECT_EQ(back->Entries.size(), entries);
    EXPECT_TRUE(user.messages.empty()) << user.All().toStdString();
}

// An Undo reads and parses no legend table it can trust, of every legend
// kind: a restored legend whose table bytes are those of a legend of its kind
// the page shows (its file as it was when the payload was kept) holds that
// legend's very entries, and the Undo reads less than half the table. Two
// legends of other kinds embedding the same bytes each keep the entries
// their own kind parses.
TEST_F(UndoClipTest, AnUndoSharesTheParsedTableOfEachLegendKind)
{
    QTemporaryDir dir;
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    const auto tableOf = [](const std::function<QByteArray(int)>& line) {
        QByteArray table;
        for (int i = 1; table.size() < (1 << 20); ++i)
            table += line(i) + "\r\n";
        return table;
    };
    const QByteArray patterns = tableOf([](int i) {
        return "Bed " + QByteArray::number(i) + "\t" + QByteArray::number(1 + i % 5) + "/3/16777215/0/0";
    });
    const QByteArray symbols = tableOf([](int i) {
        return QByteArray::number(1 + i % 5) + "/255\tBed " + QByteArray::number(i);
    });
    const QByteArray colours = tableOf([](int i) {
        return QByteArray::number(i % 0x1000000) + "\tBed " + QByteArray::number(i);
    });
    struct Case {
        const char* what;
        std::vector<std::pair<int, QByteArray>> legends; // kind, table
    };
    const Case cases[] = {
        {"pattern", {{qwPatternLegend, patterns}}},
        {"symbol", {{qwSymbolLegend, symbols}}},
        {"colour", {{qwColorLegend, colours}}},
        {"pattern and symbol of the same bytes", {{qwPatternLegend, symbols}, {qwSymbolLegend, symbols}}},
    };
    int file = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawDefaults().UndoLevels = 10;
        TUndo undo;
        TQWPage page;
        page.Layers.Add(QStringLiteral("L"), 1, true);
        std::vector<TLegendEntries> held;
        for (const auto& [kind, table] : c.legends) {
            const QString name = dir.filePath(QStringLiteral("table%1.tab").arg(++file));
            {
                QFile f(name);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(table) == table.size());
            }
            std::unique_ptr<TQWLegend> legend;
            if (kind == qwPatternLegend)
                legend = std::make_unique<TQWPatternLegend>(1);
            else if (kind == qwSymbolLegend)
                legend = std::make_unique<TQWSymbolLegend>(1);
            else
                legend = std::make_unique<TQWColorLegend>(1);
            legend->SetBounds(TRect{100, 100, 700, 400});
            {
                test::ScopedRecordingResponder rec;
                legend->SetFileName(name);
                legend->SetEmbedded(true);
                EXPECT_TRUE(rec.messages.empty()) << rec.All().toStdString();
            }
            ASSERT_TRUE(legend->Embedded && legend->TableAvailable());
            MadeAnHourAgo(legend->WorkFile);
            held.push_back(legend->Entries);
            page.Objects.Add(legend.release());
        }
        const double minValue = c.legends.size() == 1 && c.legends.front().first == qwSymbolLegend
                                    ? dynamic_cast<TQWSymbolLegend*>(page.Objects.GetItem(0))->MinValue
                                    : 0;
        const QByteArray before = page.DocumentBytes();
        ASSERT_TRUE(undo.Save(page));
        ASSERT_EQ(undo.PayloadFiles().size(), 1);
        for (TQWGObject* o : page.Objects.Items())
            o->SetBounds(TRect{150, 150, 750, 450});
        test::ScopedRecordingResponder rec;
        const auto calledBefore = CalledBytes();
        ASSERT_GE(calledBefore.first, 0);
        ASSERT_TRUE(undo.Restore(page));
        const auto calledAfter = CalledBytes();
        EXPECT_LT(calledAfter.first - calledBefore.first, c.legends.front().second.size() / 2)
            << "a legend table was read again";
        EXPECT_TRUE(rec.messages.empty()) << rec.All().toStdString();
        EXPECT_TRUE(page.DocumentBytes() == before);
        ASSERT_EQ(page.Objects.Count(), int(c.legends.size()));
        for (std::size_t k = 0; k < c.legends.size(); ++k) {
            SCOPED_TRACE(k);
            auto* back = dynamic_cast<TQWLegend*>(page.Objects.GetItem(int(k)));
            ASSERT_TRUE(back && back->Embedded);
            EXPECT_EQ(back->TypeId, c.legends[k].first);
            EXPECT_EQ(back->EmbeddedBytes, c.legends[k].second);
            EXPECT_TRUE(back->Entries.SharedWith(held[k])) << "the table was parsed again";
            for (std::size_t other = 0; other < held.size(); ++other)
                if (other != k)
                    EXPECT_FALSE(back->Entries.SharedWith(held[other])) << "took another kind's entries";
        }
        if (minValue != 0)
            EXPECT_EQ(dynamic_cast<TQWSymbolLegend*>(page.Objects.GetItem(0))->MinValue, minValue);
    }
}
