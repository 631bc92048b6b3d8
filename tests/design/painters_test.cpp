// The placeholder painters, to the pixel, and the design preview picture.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/Painters.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QImage>
#include <QTemporaryDir>

using namespace designtest;

namespace {
// A COLORREF keeps red in its low byte, so 0x0000FF is red here, the reverse of the usual RRGGBB
// reading. The recorded pen and brush colours below are printed in the same order.
constexpr plat::COLORREF kRed = 0x0000FF;
constexpr plat::COLORREF kGreen = 0x00FF00;

} // namespace

// The symbols share one green canvas, each in its own box, so a pixel a symbol never touched stays
// green and can be told from one it whitened. The last argument of DrawCurveSymbol picks the
// shape.
TEST(Painters, CurveSymbolsToThePixel)
{
    plat::BitmapCanvas c(200, 40, 96, QImage::Format_RGB32, kGreen);
    // Solid square: the box and nothing right of or below it.
    DrawCurveSymbol(c, kRed, plat::Rect{10, 10, 20, 20}, 0);
    // The box is half-open: 10 to 20 covers pixels 10 to 19, so 19,19 is the last one inked and 20
    // must still be green.
    EXPECT_EQ(Px(c, 10, 10), kRed);
    EXPECT_EQ(Px(c, 19, 19), kRed);
    EXPECT_EQ(Px(c, 15, 15), kRed);
    EXPECT_EQ(Px(c, 20, 15), kGreen);
    EXPECT_EQ(Px(c, 15, 20), kGreen);
    // Hollow square: outline in the colour around white.
    DrawCurveSymbol(c, kRed, plat::Rect{30, 10, 40, 20}, 4);
    EXPECT_EQ(Px(c, 30, 10), kRed);
    EXPECT_EQ(Px(c, 39, 15), kRed);
    EXPECT_EQ(Px(c, 35, 15), plat::clWhite);
    // Crossed square: arms stop a third of the height from the edges.
    DrawCurveSymbol(c, kRed, plat::Rect{50, 10, 60, 20}, 8);
    // The box is 10 high and a third of that is 3 in whole pixels, so the vertical arm runs from
    // 10 + 3 = 13 up to, but not including, 20 - 3 = 17.
    for (int y = 13; y <= 16; ++y)
        EXPECT_EQ(Px(c, 55, y), kRed) << y;
    EXPECT_EQ(Px(c, 55, 12), plat::clWhite);
    EXPECT_EQ(Px(c, 55, 17), plat::clWhite);
    for (int x = 53; x <= 56; ++x)
        EXPECT_EQ(Px(c, x, 15), kRed) << x;
    EXPECT_EQ(Px(c, 57, 15), plat::clWhite);
    // Circle: centre filled, corners white.
    DrawCurveSymbol(c, kRed, plat::Rect{70, 10, 80, 20}, 2);
    EXPECT_EQ(Px(c, 75, 15), kRed);
    // White rather than green in the corner shows that the whole box is whitened, not just the
    // circle's inside.
    EXPECT_EQ(Px(c, 70, 10), plat::clWhite);
    // Kind 20 only whitens the box.
    DrawCurveSymbol(c, kRed, plat::Rect{90, 10, 100, 20}, 20);
    for (int y = 10; y < 20; ++y)
        for (int x = 90; x < 100; ++x)
            ASSERT_EQ(Px(c, x, y), plat::clWhite);
    // Kind 12 leaves the pen two pixels wide.
    DrawCurveSymbol(c, kRed, plat::Rect{110, 10, 120, 20}, 12);
    EXPECT_EQ(c.pen().width, 2);
    EXPECT_EQ(Px(c, 112, 15), kRed);
    EXPECT_EQ(Px(c, 112, 11), plat::clWhite);
    c.image().save(QStringLiteral(CORVANE_BINARY_DIR "/curve_symbols.png"));
}

TEST(Painters, TriangleSymbolCorners)
{
    plat::RecordingCanvas r;
    DrawCurveSymbol(r, kRed, plat::Rect{0, 0, 20, 20}, 3);
    // a = 10, dx = round(10 - 10 cos 30°) = 1, dy = round(10 - 10 sin 30°) = 5.
    EXPECT_EQ(r.linesStartingWith("Polygon ").at(0).section(' ', 1, 3), "10,0 1,15 19,15");
}

TEST(Painters, TadpoleSymbol)
{
    plat::RecordingCanvas r;
    DrawTadpoleSymbol(r, plat::Point{50, 50}, 10, 90, 0, kRed);
    // Size 10 gives a radius of 5 about 50,50. Angles run clockwise from straight up, so 90 points
    // right, and the tail is drawn inwards from 60 to the circle's edge at 55.
    EXPECT_EQ(r.linesStartingWith("Ellipse ").at(0), "Ellipse 45,45,55,55 pen=0/2/0000FF brush=solid/0000FF");
    EXPECT_EQ(r.linesStartingWith("Line ").at(0), "Line 60,50,55,50 pen=0/2/0000FF");

    r.clear();
    DrawTadpoleSymbol(r, plat::Point{50, 50}, 1, 0, 1, kRed);
    // At size 1 the radius is still 1, so the symbol does not vanish, and the tail shrinks to one
    // pixel with a zero-width pen.
    EXPECT_EQ(r.linesStartingWith("Ellipse ").at(0), "Ellipse 49,49,51,51 pen=0/0/0000FF brush=clear");
    EXPECT_EQ(r.linesStartingWith("Line ").at(0), "Line 50,48,50,49 pen=0/0/0000FF"); // tail straight up

    r.clear();
    DrawTadpoleSymbol(r, plat::Point{50, 50}, 10, 180, 2, kRed);
    const std::vector<QString> lines = r.linesStartingWith("Line ");
    ASSERT_EQ(lines.size(), 3u);
    // Kind 2 crosses the circle with two diagonals before the tail, so the tail is the third line.
    // Each diagonal ends on the circle at 5 × cos 45°, rounded.
    EXPECT_TRUE(lines[0].startsWith("Line 46,46,54,54")); // g = round(3.535) = 4
    EXPECT_TRUE(lines[1].startsWith("Line 46,54,54,46"));
    EXPECT_TRUE(lines[2].startsWith("Line 50,60,50,55")); // tail down
}

TEST(Painters, VerticalTextWithArrows)
{
    plat::RecordingCanvas r;
    plat::Font f;
    f.face = "Arial";
    f.height = -13; // 10 points at 96
    r.setFont(f);
    r.setTextColor(kRed);
    const QString text = QStringLiteral("Vertical Text Col.");
    // Measuring on the same canvas with the same font lets the expected positions below follow the
    // font's metrics instead of fixed numbers.
    const plat::Size ext = r.textExtent(text);
    ASSERT_GT(ext.cx, 0);
    const plat::Rect rect{20, 100, 61, 500};
    DrawVerticalText(r, rect, true, text, kGreen, true, 0, true);

    EXPECT_EQ(r.linesStartingWith("FillRect ").at(0), "FillRect 20,100,61,500 brush=solid/00FF00");
    // xc is the column's middle, (20 + 61) / 2 cut to 40. e is the gap kept at both ends, putting
    // the arrow tips at 120 and 480, and a, half the text height, is the reach of each arrowhead
    // stroke.
    const int xc = 40, e = 20, a = ext.cy / 2;
    const std::vector<QString> lines = r.linesStartingWith("Line ");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], QStringLiteral("Line %1,%2,%1,%3 pen=0/0/0000FF").arg(xc).arg(100 + ext.cx / 2).arg(100 + e));
    EXPECT_EQ(lines[1], QStringLiteral("Line %1,%2,%3,%4 pen=0/0/0000FF").arg(xc).arg(120).arg(xc - a).arg(120 + a));
    EXPECT_EQ(lines[4], QStringLiteral("Line %1,%2,%3,%4 pen=0/0/0000FF").arg(xc).arg(480).arg(xc - a).arg(480 - a));
    const QString t = r.linesStartingWith("Text ").at(0);
    // The angle is in tenths of a degree, so -900 reads downwards with the tops of the letters
    // facing right. The anchor therefore sits half a text height right of the middle, while 300 is
    // halfway between 100 and 500.
    EXPECT_TRUE(t.startsWith(QStringLiteral("Text %1,300 \"Vertical Text Col.\" align=6 font=Arial/-13/0/-900/")
                                 .arg((20 + 61 + ext.cy) / 2)))
        << t.toStdString();
    EXPECT_TRUE(t.contains("bk=opaque/00FF00"));
    EXPECT_EQ(r.font(), f); // the canvas font is given back

    // Up, with bars, without fill.
    r.clear();
    // Without fill the column is still painted, in white, and the green passed in is ignored. A
    // bar is a level stroke at the tip's height, where an arrowhead stroke slants.
    DrawVerticalText(r, rect, false, text, kGreen, false, 1, true);
    EXPECT_EQ(r.linesStartingWith("FillRect ").at(0), "FillRect 20,100,61,500 brush=solid/FFFFFF");
    EXPECT_EQ(r.linesStartingWith("Line ").at(1), QStringLiteral("Line %1,120,%2,120 pen=0/0/0000FF").arg(xc).arg(xc - a));
    EXPECT_TRUE(r.linesStartingWith("Text ").at(0).contains("/900/"));

    // The picture, to look at.
    plat::BitmapCanvas c(100, 400, 96);
    c.setFont(f);
    c.setTextColor(0x000080);
    DrawVerticalText(c, plat::Rect{20, 10, 70, 390}, true, text, 0x00FFFF, true, 0, true);
    c.image().save(QStringLiteral(CORVANE_BINARY_DIR "/vertical_text.png"));
    bool inked = false;
    for (int y = 150; y < 250; ++y)
        for (int x = 30; x < 60; ++x)
            inked = inked || c.getPixel(x, y) == 0x000080;
    EXPECT_TRUE(inked);
}

TEST(Painters, BrushBitmapsFallBackToBuiltInPatterns)
{
    QTemporaryDir dir;
    QImage slant(8, 8, QImage::Format_RGB32);
    slant.fill(Qt::white);
    // A single black pixel is enough to pin which way round the one-bit image is: index 0 is ink
    // and 1 is paper.
    slant.setPixel(0, 0, qRgb(0, 0, 0));
    ASSERT_TRUE(slant.save(dir.filePath("Slant.BMP"), "BMP"));
    // The loaded bitmaps stay in shared state until FreeItemBrushBitmaps is called. Only the file
    // for index 5 exists in this folder, so index 7 has to fall back.
    LoadItemBrushBitmaps({dir.path()});
    const auto loaded = ItemBrushBitmap(5);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->format(), QImage::Format_Mono);
    EXPECT_EQ(loaded->pixelIndex(0, 0), 0); // ink
    EXPECT_EQ(loaded->pixelIndex(1, 0), 1);
    EXPECT_EQ(ItemBrushBitmap(7), BuiltInBrushBitmap(7));
    FreeItemBrushBitmaps();
    EXPECT_EQ(ItemBrushBitmap(5), BuiltInBrushBitmap(5));
    for (int i = 0; i < kItemBrushCount; ++i) {
        ASSERT_TRUE(BuiltInBrushBitmap(i));
        EXPECT_EQ(BuiltInBrushBitmap(i)->size(), QSize(8, 8));
    }
    EXPECT_FALSE(ItemBrushBitmap(8));
}

TEST(Painters, UnitFactor)
{
    StoredDesignSettings().pageUnitsInchs = false;
    // Centimetres to inches, 1 / 2.54. UnitFactor reads the shared settings at each call, so
    // changing the flag takes effect at once.
    EXPECT_DOUBLE_EQ(UnitFactor(), 0.3937007874015748);
    StoredDesignSettings().pageUnitsInchs = true;
    EXPECT_EQ(UnitFactor(), 1.0);
}

TEST_F(EntityClassesFixture, PreviewPictureOfADesign)
{
    QTemporaryDir dir;
    TDesignSettings& s = StoredDesignSettings();
    // This must be a copy, because s refers to the shared settings that the next lines overwrite
    // and the last line puts back.
    const TDesignSettings saved = s;
    s.pageWidth = 8.5;
    s.pageHeight = 11;
    TBaseList list(true);
    auto box = std::make_unique<TestBox>(dsHeader1);
    box->SetBoundsFromRect(plat::Rect{10, 10, 300, 80});
    // The list takes ownership and box is empty afterwards, so the bounds have to be set before
    // this.
    list.add(std::move(box));
    auto curve = std::make_unique<TestCurve>(dsBody);
    curve->SetBoundsFromRect(plat::Rect{96, 4, 192, 200});
    list.add(std::move(curve));
    const QString design = dir.filePath("lithology1.ldfx");
    ASSERT_TRUE(SavePreviewImage(design, list));
    // The preview is written beside the design, with .preview.jpg in place of .ldfx.
    QImage preview(dir.filePath("lithology1.preview.jpg"));
    ASSERT_FALSE(preview.isNull());
    // The page is drawn at 96 pixels to the inch: 8.5 × 96 = 816 and 11 × 96 = 1056.
    EXPECT_EQ(preview.width(), 816);
    EXPECT_EQ(preview.height(), 1056); // the pinned desktop is 1080 high
    // The body column is drawn below header 1 and the margin: 80 + 24.
    const QColor frame = preview.pixelColor(96, 200);
    EXPECT_LT(frame.lightness(), 128);
    EXPECT_GT(preview.pixelColor(96, 90).lightness(), 200); // nothing above the body top
    preview.save(QStringLiteral(CORVANE_BINARY_DIR "/design_preview.png"));
    s = saved;
}
