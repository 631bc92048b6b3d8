// Edit > Undo in the started program after the select tool dragged an
// embedded picture aside: the picture goes back where it was and the window
// shows it from the screen picture it had, never reading the picture again,
// as long as it is drawn into a box of the same size; a box of another size
// has it read anew. Counted by the reads of picture files, not timed.
#include "PageFixtures.h"
#include "PageWindowRun.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWReportFrm.h"
#include "foundation/ui/Rulers.h"
#include "platform/PictureFile.h"
#include "support/PaintBoxInput.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

using namespace qw;

namespace {

const QRgb kInk = qRgb(200, 30, 160);

int PixelsOf(const QImage& img, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

// The reads of picture files made while it lives.
struct PictureReads {
    int count = 0;
    PictureReads()
    {
        plat::SetPictureFileHookForTests([this](const QString&, const void*, qint64) { ++count; });
    }
    ~PictureReads() { plat::SetPictureFileHookForTests({}); }
};

TEST(UndoPictureCache, AnUndoOfAMoveShowsThePictureWithoutReadingItAgain)
{
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage img(300, 300, QImage::Format_RGB32);
    img.fill(kInk);
    const QString picture = dir.filePath(QStringLiteral("pic.png"));
    ASSERT_TRUE(img.save(picture, "PNG"));
    const QString doc = dir.filePath(QStringLiteral("page.qw6"));
    {
        test::ScopedRecordingResponder quiet;
        TQWPage page;
        page.Clear();
        page.Layers.Add(QStringLiteral("Pictures"), 1, true);
        std::unique_ptr<TQWRaster> raster = CreateRasterObject(picture, 1, 100, 100, 400, 400, true);
        ASSERT_TRUE(raster);
        page.Objects.Add(raster.release());
        ASSERT_TRUE(page.SaveToFile(doc)) << quiet.All().toStdString();
    }

    pagetest::PageWindowRun run(doc);
    const std::unique_ptr<TQWReportFrm>& window = run.window;
    const test::RecordingResponder& user = run.user;
    ASSERT_TRUE(window);
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    const TRect before = window->Page().Objects.GetItem(0)->Bounds;
    const auto shownInk = [&] {
        QApplication::processEvents();
        return PixelsOf(window->PaintBox()->grab().toImage(), kInk);
    };
    const int inkBefore = shownInk();
    ASSERT_GT(inkBefore, 10000) << user.All().toStdString();

    // The select tool drags the picture by its middle, 40 pixels each way.
    const QPoint at = run.selectToolAt(TPoint{250, 250});
    test::PaintBoxPause(); // past the double-click time
    test::PaintBoxDrag(*window, at.x(), at.y(), at.x() + 40, at.y() + 40);
    QApplication::processEvents();
    ASSERT_NE(window->Page().Objects.GetItem(0)->Bounds.left, before.left) << "the drag did not move the picture";

    PictureReads reads;
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Edit"), QStringLiteral("Undo1")));
    QApplication::processEvents();
    ASSERT_EQ(window->Page().Objects.Count(), 1);
    auto* raster = dynamic_cast<TQWRaster*>(window->Page().Objects.GetItem(0));
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->Bounds.left, before.left);
    EXPECT_EQ(raster->Bounds.top, before.top);
    EXPECT_EQ(shownInk(), inkBefore) << user.All().toStdString();
    EXPECT_EQ(reads.count, 0) << "the picture was read again to show it where it was";

    // Drawn into a box of another size, it is read anew.
    raster->SetBounds(TRect{before.left, before.top, before.right + 100, before.bottom + 100});
    window->RedrawPage();
    EXPECT_GT(shownInk(), inkBefore);
    EXPECT_GT(reads.count, 0) << "a picture drawn larger kept its smaller screen picture";
}

} // namespace
