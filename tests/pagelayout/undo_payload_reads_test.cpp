// The started program with a page embedding a large picture, driven through
// its Edit menu with the mouse: every change keeps the picture's bytes for
// Undo by reading them once, the first time its file is seen, and never
// again while that file (under any of its names) is as it was. Cut, Copy,
// Paste, Delete and Undo give the picture names of their own (the
// clipboard's, a pasted object's, the undo store's), which change the
// file's status time but never its bytes: no step after the first reads
// the picture, and an Undo after a paste shows the picture from the screen
// picture it had. Counted by the bytes the process reads through calls and
// by the readings of picture files, not timed.
#include "PageFixtures.h"
#include "PageWindowRun.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "pagelayout/QWUndo.h"
#include "platform/PictureFile.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

using namespace qw;

namespace {

// The bytes the process has read through calls so far.
qint64 CalledReadBytes()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (io.open(QIODevice::ReadOnly))
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("rchar: "))
                return line.mid(7).toLongLong();
    return -1;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Step {
    const char* item;  // the Edit menu's item clicked
    int objects;       // the page's objects after it
    int payloadReads;  // the picture's bytes read whole so many times
    int pictureDraws;  // the picture files read to draw them (-1: any)
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

// The first snapshot reads the picture once (its file not seen before);
// nothing after it reads the picture's bytes again.
const Case kCases[] = {
    {"CutThenUndo", {{"SelectAll1", 1, 0, 0}, {"Cut1", 0, 1, 0}, {"Undo1", 1, 0, -1}}},
    {"DeleteThenUndo", {{"SelectAll1", 1, 0, 0}, {"Delete1", 0, 1, 0}, {"Undo1", 1, 0, -1}}},
    {"CopyPasteThenUndo",
     {{"SelectAll1", 1, 0, 0}, {"Copy1", 1, 0, 0}, {"Paste1", 2, 1, -1}, {"Undo1", 1, 0, 0}}},
    {"TwoPastesThenTwoUndos",
     {{"SelectAll1", 1, 0, 0},
      {"Copy1", 1, 0, 0},
      {"Paste1", 2, 1, -1},
      {"Paste1", 3, 0, -1},
      {"Undo1", 2, 0, 0},
      {"Undo1", 1, 0, 0}}},
    {"CutPasteThenTwoUndos",
     {{"SelectAll1", 1, 0, 0}, {"Cut1", 0, 1, 0}, {"Paste1", 1, 0, -1}, {"Undo1", 0, 0, 0}, {"Undo1", 1, 0, -1}}},
};

struct UndoPayloadReads : ::testing::TestWithParam<Case> {};

TEST_P(UndoPayloadReads, NoStepReadsThePictureAgain)
{
    const Case& c = GetParam();
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture of noise, 12 MB as a bitmap: read whole, it stands out of
    // whatever else a step reads.
    QImage img(2048, 2048, QImage::Format_RGB32);
    QRandomGenerator gen(80);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, gen.generate() | 0xFF000000u);
    const QString picture = dir.filePath(QStringLiteral("scan.bmp"));
    ASSERT_TRUE(img.save(picture, "BMP"));
    const QByteArray pictureBytes = Bytes(picture);
    const qint64 size = pictureBytes.size();
    ASSERT_GT(size, 12000000);
    const QString doc = dir.filePath(QStringLiteral("page.qw6"));
    {
        test::ScopedRecordingResponder quiet;
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        std::unique_ptr<TQWRaster> raster = CreateRasterObject(picture, 1, 100, 100, 500, 500, true);
        ASSERT_TRUE(raster && raster->Embedded);
        page.Objects.Add(raster.release());
        ASSERT_TRUE(page.SaveToFile(doc)) << quiet.All().toStdString();
    }

    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    ASSERT_TRUE(window);
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    QApplication::processEvents();
    // The working file written when the page was opened is past the tick
    // of the file system's clock in which it was written: its status then
    // tells its bytes (a file known within that tick is read at an Undo).
    QThread::msleep(300);

    int pictureReads = 0;
    plat::SetPictureFileHookForTests([&](const QString&, const void*, qint64) { ++pictureReads; });
    for (const Step& s : c.steps) {
        SCOPED_TRACE(s.item);
        const qint64 before = CalledReadBytes();
        ASSERT_GE(before, 0);
        pictureReads = 0;
        ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QString::fromLatin1(s.item)));
        QApplication::processEvents();
        const qint64 read = CalledReadBytes() - before;
        ASSERT_EQ(window->Page().Objects.Count(), s.objects) << run.user.All().toStdString();
        EXPECT_GE(read, qint64(s.payloadReads) * size) << "the picture was read fewer times than it must be";
        EXPECT_LT(read, qint64(s.payloadReads) * size + size / 2) << "the picture's bytes were read again";
        if (s.pictureDraws >= 0)
            EXPECT_EQ(pictureReads, s.pictureDraws) << "the picture was read again to draw it";
    }
    plat::SetPictureFileHookForTests({});
    // Every picture on the page holds the picture's bytes.
    for (int k = 0; k < window->Page().Objects.Count(); ++k) {
        auto* r = dynamic_cast<TQWRaster*>(window->Page().Objects.GetItem(k));
        ASSERT_TRUE(r && r->Embedded);
        EXPECT_TRUE(Bytes(r->WorkingFile) == pictureBytes) << k;
    }
    EXPECT_FALSE(run.user.All().contains(QStringLiteral("snapshot"))) << run.user.All().toStdString();
}

INSTANTIATE_TEST_SUITE_P(EditMenu, UndoPayloadReads, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
