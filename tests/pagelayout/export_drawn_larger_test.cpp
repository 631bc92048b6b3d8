// A picture exported larger than its own size is made only where it falls
// on the exported page, at its drawn size, a band of rows at a time: the
// picture is never read whole (its reader lets go of the file's pages as it
// passes them), and the exported page shows each part of the picture where
// the picture is placed, on the page or partly beside it.
#include "PageFixtures.h"
#include "PictureFixtures.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWRaster.h"
#include "support/HeldPages.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

using namespace qw;

namespace {

// Four quarters of four colours.
const QRgb kQuarters[4] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(40, 60, 230), qRgb(240, 200, 20)};

QRgb QuarterAt(double fx, double fy) { return kQuarters[(fx < 0.5 ? 0 : 1) + (fy < 0.5 ? 0 : 2)]; }

struct Case {
    const char* name;
    TRect box;           // where the picture is placed, in hundredths of an inch
    const char* format;  // the picture's kind (uncompressed: its file's pages tell what is held)
};

const Case kCases[] = {
    // 7 inches: 2100 pixels at 300 an inch, on the page.
    {"OnThePageBmp", TRect{50, 50, 750, 750}, "BMP"},
    // Past the right and bottom edges of the 8.5 x 11 inch page.
    {"PartlyBesideThePageBmp", TRect{500, 700, 1200, 1400}, "BMP"},
};

struct ExportDrawnLarger : ::testing::TestWithParam<Case> {};

TEST_P(ExportDrawnLarger, OnlyThePartOnThePageIsMadeAndNeverThePictureWhole)
{
    const Case& c = GetParam();
    pagetest::ResetDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int side = 2048;
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            img.setPixel(x, y, QuarterAt(double(x) / side, double(y) / side));
    const QString picture = dir.filePath(QStringLiteral("quarters.") + QString::fromLatin1(c.format).toLower());
    ASSERT_TRUE(img.save(picture, c.format));

    test::ScopedRecordingResponder quiet;
    TQWPage page;
    page.Clear();
    page.Layers.Add(QStringLiteral("Pictures"), 1, true);
    std::unique_ptr<TQWRaster> raster =
        CreateRasterObject(picture, 1, c.box.left, c.box.top, c.box.right, c.box.bottom, true);
    ASSERT_TRUE(raster && raster->Embedded);
    raster->HMargin = raster->VMargin = 0;
    raster->EqualScale = false;
    const QString working = raster->WorkingFile;
    const qint64 size = QFileInfo(working).size();
    page.Objects.Add(raster.release());

    TExportOptions options;
    options.Resolution = 300; // 2100 pixels or more each way: larger than the picture
    const QString out = dir.filePath(QStringLiteral("page.png"));
    QString error;
    bool written = false;
    {
        heldpages::HeldCounter held(QFileInfo(working).fileName());
        written = ExportPage(page, out, TExportKind::Png, options, &error);
        ASSERT_TRUE(written) << error.toStdString() << quiet.All().toStdString();
        EXPECT_GT(held.calls, 0) << "the picture was not read through its file";
        // Read a few rows at a time, never whole.
        EXPECT_LT(held.most, size / 4) << "the picture was held whole to draw it";
    }
    EXPECT_TRUE(quiet.messages.empty()) << quiet.All().toStdString();

    const QImage exported(out);
    ASSERT_FALSE(exported.isNull());
    // Each quarter's middle, where it falls on the page, shows its colour.
    int looked = 0;
    for (double fy : {0.25, 0.75})
        for (double fx : {0.25, 0.75}) {
            const int x = 3 * c.box.left + int(fx * 3 * (c.box.right - c.box.left));
            const int y = 3 * c.box.top + int(fy * 3 * (c.box.bottom - c.box.top));
            if (x >= exported.width() || y >= exported.height())
                continue;
            ++looked;
            const QRgb got = exported.pixel(x, y);
            EXPECT_TRUE(pagetest::Near(got, QuarterAt(fx, fy), 4))
                << fx << "," << fy << " shows " << std::hex << got;
        }
    EXPECT_GT(looked, 0);
    // Beside the picture the page is white.
    EXPECT_EQ(exported.pixel(3 * c.box.left - 20, 3 * c.box.top - 20) & 0xFFFFFF, 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ExportDrawnLarger, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
