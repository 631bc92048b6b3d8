// Drawing contexts: page units to device pixels and back, the printer's
// print percentage and offsets, and the XOR feedback.
#include "pagelayout/QWDraw.h"
#include "PageFixtures.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"

#include <gtest/gtest.h>

using namespace qw;

// Checks the mapping arithmetic with literal numbers on contexts that mostly have no canvas, since
// mapping needs none. Each case sets zoom and resolutions with SetScale before it converts
// anything. A page unit is a hundredth of an inch, so 100 units at 100% and 96 pixels an inch give
// 96 pixels.
TEST(Draw, ScreenMapping)
{
    TDraw d(nullptr);
    d.SetScale(100, 96, 96);
    EXPECT_EQ(d.XToDevice(100), 96);
    EXPECT_EQ(d.YToDevice(100), 96);
    EXPECT_EQ(d.ToLogical(96), 100);
    // 1 * 100 / 96 is 1.04, which comes back as 1.
    EXPECT_EQ(d.ToLogical(1), 1);
    d.SetScale(200, 96, 48);
    EXPECT_EQ(d.XToDevice(100), 192);
    EXPECT_EQ(d.YToDevice(100), 192); // both axes use the X resolution
    EXPECT_EQ(d.HeightToDevice(100), 96);
    EXPECT_DOUBLE_EQ(d.InchesX(100), 2.0);
}

TEST(Draw, ScaleSize)
{
    TDraw d(nullptr);
    d.SetScale(150, 96, 96);
    // 5 * 1.5 is 7.5 and gives 7: the half is dropped, not rounded up.
    EXPECT_EQ(d.ScaleSize(5), 7);
    d.SetScale(50, 96, 96);
    EXPECT_EQ(d.ScaleSize(5), 2);
    TPrinterDraw p(nullptr, nullptr);
    p.SetScale(150, 600, 600);
    // The printer divides by its percentage: 5 / 1.5 is 3.33, giving 3.
    EXPECT_EQ(p.ScaleSize(5), 3);
}

TEST(Draw, PrinterScalesEveryLengthByItsPercentage)
{
    TPrinterDraw p(nullptr, nullptr);
    EXPECT_FALSE(p.DrawHandles);
    p.SetScale(125, 600, 600);
    // 100 units are 600 pixels at 600 an inch, and 600 / 1.25 is 480.
    EXPECT_EQ(p.XToDevice(100), 480);
    EXPECT_EQ(p.WidthToDevice(100), 480);
    EXPECT_EQ(p.HeightToDevice(100), 480);
    EXPECT_DOUBLE_EQ(p.InchesX(100), 0.8);
    p.OffsetX = 50;
    EXPECT_EQ(p.XToDevice(0), -50);
}

TEST(Draw, ZeroZoomNeverDividesByZero)
{
    TDraw d(nullptr);
    d.SetScale(0, 0, 0);
    EXPECT_GE(d.Zoom, 1);
    EXPECT_NO_FATAL_FAILURE(d.ToLogical(5));
    d.SetScale(100000, 100000, 100000);
    EXPECT_EQ(d.ToDevice(2147483647), 2147483647); // held to the int32 range, not wrapped
    // Written as a subtraction because 2147483648 does not fit an int.
    EXPECT_EQ(d.ToDevice(-2147483647), -2147483647 - 1);
}

TEST(Draw, RectanglesGoThroughBothCorners)
{
    TDraw d(nullptr);
    d.SetScale(100, 96, 96);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(d.RectToDevice(TRect{100, 200, 300, 400}), (TRect{96, 192, 288, 384}));
    EXPECT_EQ(d.RectToLogical(TRect{96, 192, 288, 384}), (TRect{100, 200, 300, 400}));
}

TEST(Draw, XorFeedbackDrawnTwiceLeavesTheCanvas)
{
    pagetest::ResetDefaults();
    plat::BitmapCanvas canvas(60, 60, 96);
    canvas.fillRect(plat::Rect{0, 0, 30, 60}, plat::Brush::solid(0x336699));
    // A deep copy, so later drawing cannot alter the reference.
    const QImage before = canvas.image().copy();
    TDraw d(&canvas);
    d.SetScale(100, 96, 96);
    d.DrawXorRect(TRect{5, 5, 50, 40}, 0x800000);
    // Without this, strokes that drew nothing would pass the comparison below.
    EXPECT_NE(canvas.image(), before);
    d.DrawXorRect(TRect{5, 5, 50, 40}, 0x800000);
    d.DrawXorLine(TPoint{0, 0}, TPoint{59, 40});
    d.DrawXorLine(TPoint{0, 0}, TPoint{59, 40});
    d.DrawXorPolyline({{1, 1}, {30, 50}, {55, 3}});
    d.DrawXorPolyline({{1, 1}, {30, 50}, {55, 3}});
    d.DrawXorMarker(TPoint{30, 30});
    d.DrawXorMarker(TPoint{30, 30});
    EXPECT_EQ(canvas.image(), before);
    EXPECT_FALSE(canvas.notXorMode());
}

TEST(Draw, PrinterOffsetsComeFromThePrinter)
{
    // Margins are in points, 72 to the inch: 18 gives 0.25 inch and 36 gives 0.5, or 300 pixels.
    plat::UseStandInPrinter(QStringLiteral("Stand-in"),
                            QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(18, 36, 18, 36),
                                        QPageLayout::Point));
    TPrinterDraw p(nullptr, plat::CurrentPrinter());
    p.SetScale(100, 600, 600);
    EXPECT_EQ(p.OffsetX, 150); // 0.25 inch at 600 pixels per inch
    EXPECT_EQ(p.OffsetY, 300);
    // 25 units are 150 pixels, less the offset of 150.
    EXPECT_EQ(p.XToDevice(25), 0);
    plat::ResetPrinters();
}
