// The canvas renderer: device mapping, pixel rules of lines, dots,
// triangles and quads, culling, and texts with raised characters.
#include <gtest/gtest.h>

#include "PlotFixture.h"
#include "foundation/PatternLibrary.h"
#include "plotfile/PlotCanvas.h"
#include "plotfile/PlotTool.h"
#include "platform/QPainterCanvas.h"
#include "platform/Numeric.h"
#include "platform/RecordingCanvas.h"
#include "platform/WmfCanvas.h"
#include "platform/FileRead.h"
#include "support/HeldPages.h"
#include "support/PictureKinds.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace plotfixture;

namespace {

constexpr plat::COLORREF kGrey = 0x808080;

// Plays a file on a bitmap of w x h at 100 pixels per inch and 100 plot
// units per inch (one unit a pixel), with the plot's lower-left corner at
// the bottom-left of the bitmap.
QImage Played(const QString& path, int w, int h, plat::COLORREF background = plat::clWhite)
{
    plat::BitmapCanvas canvas(w, h, 100, QImage::Format_RGB32, background);
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, w, h};
    EXPECT_TRUE(plot.Play());
    return canvas.image().copy();
}

QImage Render(const PlotFile& f, int w, int h, plat::COLORREF background = plat::clWhite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("r.gm6");
    EXPECT_TRUE(f.save(path));
    return Played(path, w, h, background);
}

plat::COLORREF Pixel(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return plat::RGB(qRed(c), qGreen(c), qBlue(c));
}

} // namespace

TEST(PlotRenderer, DeviceMapping)
{
    pfw::pfw2can_object r{QString(), QString()};
    r.ScaleX = r.ScaleY = 100;
    r.PixelsPerInchX = r.PixelsPerInchY = 100;
    r.ClipRect = plat::Rect{0, 0, 50, 40};
    r.PlotDimensions.XMin = 10;
    r.PlotDimensions.YMin = 20;
    EXPECT_EQ(r.WorldToDeviceX(10), 1);
    EXPECT_EQ(r.WorldToDeviceX(20), 11);
    EXPECT_EQ(r.WorldToDeviceY(20), 39);
    EXPECT_EQ(r.WorldToDeviceY(30), 29);
    // Halves round to even.
    EXPECT_EQ(r.WorldToDeviceX(10.5), 1);
    EXPECT_EQ(r.WorldToDeviceX(11.5), 3);
    r.OffsetX = 0.5;
    EXPECT_EQ(r.WorldToDeviceX(10), 51);
    // Far coordinates are held inside the 32-bit range.
    EXPECT_EQ(r.WorldToDeviceX(1e300), 1073741825);
    EXPECT_EQ(r.WorldToDeviceX(-1e300), -1073741823);
    // Pen widths are screen pixels: at 100 ppi against the 96 ppi screen.
    EXPECT_EQ(r.ScaleWidth(0), 1);
    EXPECT_EQ(r.ScaleWidth(1), 1);
    EXPECT_EQ(r.ScaleWidth(96), 100);
}

TEST(PlotRenderer, ASolidLinePaintsBothEndPixelsOnTheLastRow)
{
    const QImage img = Render(PlotFile(0, 20, 0, 10).record(43, Line(0, 0, 0, 10, 0)), 20, 10);
    for (int x = 1; x <= 11; ++x)
        EXPECT_EQ(Pixel(img, x, 9), plat::clBlack) << x;
    EXPECT_EQ(Pixel(img, 0, 9), plat::clWhite);
    EXPECT_EQ(Pixel(img, 12, 9), plat::clWhite);
    EXPECT_EQ(Pixel(img, 5, 8), plat::clWhite);
}

TEST(PlotRenderer, DashedLinesAreSmoothedSolidOnesAreNot)
{
    auto greys = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const plat::COLORREF c = Pixel(img, x, y);
                if (c != plat::clWhite && c != plat::clBlack)
                    ++n;
            }
        return n;
    };
    const QImage solid = Render(PlotFile(0, 40, 0, 40).record(43, Line(0, 2, 3, 37, 20, 0)), 40, 40);
    const QImage dashed = Render(PlotFile(0, 40, 0, 40).record(43, Line(0, 2, 3, 37, 20, 1)), 40, 40);
    EXPECT_EQ(greys(solid), 0);
    EXPECT_GT(greys(dashed), 0);
}

TEST(PlotRenderer, DotsTrianglesAndQuads)
{
    // A zero-length line of pen width 5 paints a disc of radius 2.
    const QImage dot = Render(PlotFile(0, 20, 0, 20).record(43, Line(0, 9, 9, 9, 9, 0, 5, 255)), 20, 20);
    const int cx = 10, cy = 20 - 9 - 1;
    EXPECT_EQ(Pixel(dot, cx, cy), 255u);
    EXPECT_EQ(Pixel(dot, cx + 2, cy), 255u);
    EXPECT_EQ(Pixel(dot, cx, cy - 2), 255u);
    EXPECT_EQ(Pixel(dot, cx + 4, cy), plat::clWhite);
    EXPECT_EQ(Pixel(dot, cx + 2, cy + 2), plat::clWhite);

    // A white triangle leaves the canvas; a white quad paints white.
    Payload tri(56);
    tri.f64(4, 0).f64(12, 0).f64(20, 19).f64(28, 0).f64(36, 0).f64(44, 19).i32(52, 16777215);
    const QImage t = Render(PlotFile(0, 20, 0, 20).record(34, tri), 20, 20, kGrey);
    EXPECT_EQ(Pixel(t, 3, 15), kGrey);
    Payload quad(72);
    quad.f64(4, 0).f64(12, 0).f64(20, 19).f64(28, 0).f64(36, 19).f64(44, 19).f64(52, 0).f64(60, 19);
    quad.i32(68, 16777215);
    const QImage q = Render(PlotFile(0, 20, 0, 20).record(35, quad), 20, 20, kGrey);
    EXPECT_EQ(Pixel(q, 10, 10), plat::clWhite);
}

TEST(PlotRenderer, PolygonsOutsideTheAreaAreCulled)
{
    plat::RecordingCanvas canvas(100, plat::Size{100, 100});
    QTemporaryDir dir;
    const QString path = dir.filePath("cull.gm6");
    Payload poly(96);
    poly.u8(4, 1).i32(5, 255).u8(9, 1).pen(10, 0, 1, 0).i64(39, 48).u8(47, 1);
    ASSERT_TRUE(PlotFile(0, 100, 0, 100)
                    .record(36, poly, Points({{-50, 10}, {-40, 10}, {-45, 20}}))
                    .record(36, poly, Points({{10, 10}, {40, 10}, {25, 40}}))
                    .save(path));
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, 100, 100};
    ASSERT_TRUE(plot.Play());
    const auto polys = canvas.linesStartingWith("Polygon ");
    // Only the polygon inside: its fill and its outline.
    ASSERT_EQ(polys.size(), 2u);
    for (const QString& l : polys)
        EXPECT_TRUE(l.startsWith("Polygon 11,89 41,89 26,59 ")) << l.toStdString();
}

TEST(PlotRenderer, RaisedCharactersGoOnTheUpperLine)
{
    plat::RecordingCanvas canvas(100, plat::Size{200, 200});
    QTemporaryDir dir;
    const QString path = dir.filePath("text.gm6");
    Payload text(358);
    text.f64(4, 50).f64(12, 50).f64(20, 10).f64(28, 90).i32(44, 255).str(53, "m%%^2").u8(309, 1);
    ASSERT_TRUE(PlotFile(0, 200, 0, 200).record(37, text).save(path));
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, 200, 200};
    ASSERT_TRUE(plot.Play());
    const auto texts = canvas.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0].contains("\"m \"")) << texts[0].toStdString();
    EXPECT_TRUE(texts[1].contains("\" 2\"")) << texts[1].toStdString();
    // An installed fixed-pitch face, so that the columns of the lines match.
    EXPECT_TRUE(texts[0].contains("Liberation Mono/")) << texts[0].toStdString();
}

TEST(PlotRenderer, CirclesShrinkToTheSmallerDiameter)
{
    plat::RecordingCanvas canvas(100, plat::Size{200, 200});
    QTemporaryDir dir;
    const QString path = dir.filePath("circle.gm6");
    Payload c(92);
    c.f64(4, 50).f64(12, 50).f64(20, 10).u8(28, 1).i32(29, 255).u8(43, 1);
    ASSERT_TRUE(PlotFile(0, 200, 0, 200).record(38, c).save(path));
    for (int tall = 0; tall < 2; ++tall) {
        canvas.clear();
        pfw::pfw2can_object plot{QString(), QString()};
        plot.Canvas = &canvas;
        plot.PlotFileName = path;
        plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
        plot.ScaleX = tall ? 100 : 50;
        plot.ScaleY = tall ? 50 : 100;
        plot.ClipRect = plat::Rect{0, 0, 200, 200};
        ASSERT_TRUE(plot.Play());
        const auto e = canvas.linesStartingWith("Ellipse ");
        ASSERT_EQ(e.size(), 1u);
        // Tall: x 41..61 and y 79..119 (height 40 > width 20): a circle of
        // 20 around the middle row 99. Wide: x 81..121, y 139..159 stays.
        EXPECT_TRUE(e[0].startsWith(tall ? "Ellipse 41,89,61,109 " : "Ellipse 81,139,121,159 "))
            << e[0].toStdString();
    }
}

TEST(PlotRenderer, RenderPlotFileLimitsThePicture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.gm6");
    ASSERT_TRUE(PlotFile(0, 10000, 0, 10000).record(43, Line(0, 0, 0, 10000, 10000)).save(path));
    const QImage img = pfw::RenderPlotFile(path, 96, 100, {}, {});
    EXPECT_LE(qint64(img.width()) * img.height(), 8388608);
    EXPECT_GT(img.width(), 1000);
}

TEST(PlotRenderer, RastersAreDrawnIntoTheirRectangleAndCulledOutside)
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(qRgb(0, 0, 255));
    picture.setPixel(0, 0, qRgb(0, 255, 0)); // top-left green
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&b, "PNG"));
    }
    auto raster = [&png](double x1, double y1, double x2, double y2, bool crop) {
        Payload r(377);
        r.str(4, "pic.png").f64(260, x1).f64(268, y1).f64(276, x2).f64(284, y2).i64(292, png.size());
        r.u8(300, crop ? 1 : 0).i32(301, 0).i32(305, 0).i32(309, 1).i32(313, 1).u8(328, 1);
        return r;
    };
    // 40 x 20 units at the bottom-left: device x 1..41, y 80..100 of a
    // 100-pixel picture.
    const QImage img = Render(PlotFile(0, 100, 0, 100).record(42, raster(0, 0, 40, 20, false), png), 100, 100);
    EXPECT_EQ(Pixel(img, 3, 82), plat::RGB(0, 255, 0));
    EXPECT_EQ(Pixel(img, 30, 95), plat::RGB(0, 0, 255));
    EXPECT_EQ(Pixel(img, 50, 95), plat::clWhite);
    EXPECT_EQ(Pixel(img, 30, 70), plat::clWhite);
    // Cropped to the green source pixel: the whole rectangle green.
    const QImage crop = Render(PlotFile(0, 100, 0, 100).record(42, raster(0, 0, 40, 20, true), png), 100, 100);
    EXPECT_EQ(Pixel(crop, 30, 95), plat::RGB(0, 255, 0));
    // Wholly outside the area: culled.
    plat::RecordingCanvas canvas(100, plat::Size{100, 100});
    QTemporaryDir dir;
    const QString path = dir.filePath("out.gm6");
    ASSERT_TRUE(PlotFile(0, 100, 0, 100).record(42, raster(200, 0, 240, 20, false), png).save(path));
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, 100, 100};
    ASSERT_TRUE(plot.Play());
    EXPECT_TRUE(canvas.linesStartingWith("StretchDraw ").empty());
}

TEST(PlotRenderer, PatternFillsStayInsideTheirPolygon)
{
    QTemporaryDir dir;
    const QString library = dir.filePath("patterns.pat");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat"), library));
    auto render = [&](std::int32_t pattern, double density = 1) {
        // A rectangle record 20..80 x 20..80 with a pattern fill in red and
        // no solid fill; the outline in white, so only the pattern shows.
        Payload rect(121);
        rect.pen(4, 0, 1, 0xFFFFFF).f64(13, 20).f64(21, 20).f64(29, 80).f64(37, 80).u8(50, 1).i32(51, pattern);
        rect.pen(55, 0, 1, 255).f64(64, density).u8(72, 1);
        const QString path = dir.filePath("pattern.gm6");
        EXPECT_TRUE(PlotFile(0, 100, 0, 100).record(49, rect).save(path));
        plat::BitmapCanvas canvas(100, 100, 100);
        pfw::pfw2can_object plot{library, QString()};
        plot.Canvas = &canvas;
        plot.PlotFileName = path;
        plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
        plot.ScaleX = plot.ScaleY = 100;
        plot.ClipRect = plat::Rect{0, 0, 100, 100};
        EXPECT_TRUE(plot.Play());
        return canvas.image().copy();
    };
    auto redInside = [](const QImage& img, bool inside) {
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const bool in = x >= 21 && x <= 81 && y >= 19 && y <= 79;
                if (in == inside && (img.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    ++n;
            }
        return n;
    };
    const QImage five = render(5);
    EXPECT_GT(redInside(five, true), 100);
    EXPECT_EQ(redInside(five, false), 0);
    // The low 16 bits of the rectangle's pattern number: 65536 + 5 is 5.
    EXPECT_EQ(render(65536 + 5), five);
    // A pattern number beyond the library draws no pattern.
    EXPECT_EQ(redInside(render(2000), true), 0);
    // A density whose strokes pass the bound: a hatch inside the polygon,
    // counted for the page's notice, as a page's own fills are.
    TakeSimplifiedPatternFills();
    const QImage dense = render(5, 1e-4);
    EXPECT_EQ(TakeSimplifiedPatternFills(), 1);
    EXPECT_GT(redInside(dense, true), 100);
    EXPECT_EQ(redInside(dense, false), 0);
}

TEST(PlotRenderer, HugeAndFarTextsAreHeldOrLeftOut)
{
    plat::RecordingCanvas canvas(100, plat::Size{200, 200});
    QTemporaryDir dir;
    const QString path = dir.filePath("texts.gm6");
    auto text = [](double x, double height, const char* t) {
        Payload p(358);
        p.f64(4, x).f64(12, 50).f64(20, height).f64(28, 90).str(53, t).u8(309, 1);
        return p;
    };
    ASSERT_TRUE(PlotFile(0, 200, 0, 200).record(37, text(50, 1e6, "Big")).record(37, text(1e6, 10, "Far")).save(path));
    pfw::pfw2can_object plot{QString(), QString()};
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, 200, 200};
    ASSERT_TRUE(plot.Play());
    const auto texts = canvas.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    // Twice the larger side of the 200-pixel area.
    EXPECT_TRUE(texts[0].contains("font=Arial/-400/")) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("\"Big\""));
}

namespace {

// A plot of one line across the middle of a 100 x 100 unit plot, played at
// a resolution (100 plot units an inch) onto a white picture.
QImage RenderAt(const PlotFile& f, int dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dpi.gm6");
    EXPECT_TRUE(f.save(path));
    const int side = dpi + 2;
    plat::BitmapCanvas canvas(side, side, dpi, QImage::Format_RGB32, plat::clWhite);
    pfw::pfw2can_object plot{QString(), QString()};
    plot.ScreenPixelsPerInch = 96;
    plot.Canvas = &canvas;
    plot.PlotFileName = path;
    plot.PixelsPerInchX = plot.PixelsPerInchY = dpi;
    plot.ScaleX = plot.ScaleY = 100;
    plot.ClipRect = plat::Rect{0, 0, side, side};
    EXPECT_TRUE(plot.Play());
    return canvas.image().copy();
}

// How often a row of a picture turns from ink to paper between x0 and x1.
int InkRuns(const QImage& img, int y, int x0, int x1)
{
    int runs = 0;
    bool ink = false;
    for (int x = x0; x <= x1; ++x) {
        const bool now = qGray(img.pixel(x, y)) < 128;
        runs += now && !ink;
        ink = now;
    }
    return runs;
}

} // namespace

// A dashed or dotted line of pen width 1 (screen pixels) is drawn dashed at
// the screen's resolution and at those of pictures and printers, where its
// width grows with the resolution (3 pixels at 300 dpi).
TEST(PlotRenderer, StyledLinesStayStyledAtEveryResolution)
{
    for (int dpi : {96, 144, 300, 600}) {
        for (int style : {0, 1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi, style " << style);
            const QImage img = RenderAt(PlotFile(0, 100, 0, 100).layer(0, 1).record(43, Line(0, 5, 50, 95, 50, style)), dpi);
            pfw::pfw2can_object probe{QString(), QString()};
            probe.ClipRect = plat::Rect{0, 0, dpi + 2, dpi + 2};
            probe.PixelsPerInchX = probe.PixelsPerInchY = dpi;
            probe.ScaleX = probe.ScaleY = 100;
            const int y = probe.WorldToDeviceY(50);
            const int x0 = probe.WorldToDeviceX(5), x1 = probe.WorldToDeviceX(95);
            const int runs = InkRuns(img, y, x0, x1);
            if (style == 0)
                EXPECT_EQ(runs, 1);
            else
                EXPECT_GE(runs, 4);
            // The line is drawn along its whole length, in its width.
            EXPECT_LT(qGray(img.pixel(x0 + 1, y)), 128);
            const int half = std::max(0, plat::MulDiv(1, dpi, 96) / 2 - 1);
            EXPECT_LT(qGray(img.pixel(x0 + 1, y - half)), 128);
        }
    }
}

// A polygon's outline is as wide as a line of the same pen: screen pixels,
// grown with the resolution of the picture or printer it is drawn on.
TEST(PlotRenderer, APolygonOutlineIsAsWideInPrintAsOnTheScreen)
{
    Payload poly(96);
    poly.u8(9, 1).pen(10, 0, 2, 0).i64(39, 5 * 16).u8(47, 1);
    const PlotFile f = PlotFile(0, 100, 0, 100).layer(0, 1).record(
        36, poly, Points({{20, 20}, {80, 20}, {80, 80}, {20, 80}, {20, 20}}));
    for (int dpi : {96, 300, 600}) {
        SCOPED_TRACE(testing::Message() << dpi << " dpi");
        const QImage img = RenderAt(f, dpi);
        pfw::pfw2can_object probe{QString(), QString()};
        probe.ClipRect = plat::Rect{0, 0, dpi + 2, dpi + 2};
        probe.PixelsPerInchX = probe.PixelsPerInchY = dpi;
        probe.ScaleX = probe.ScaleY = 100;
        const int x = probe.WorldToDeviceX(50);
        int ink = 0;
        for (int y = 0; y < img.height(); ++y)
            ink += qGray(img.pixel(x, y)) < 128;
        // The column crosses the top and the bottom edge once each.
        const int width = plat::MulDiv(2, dpi, 96);
        EXPECT_GE(ink, 2 * (width - 1));
        EXPECT_LE(ink, 2 * (width + 1));
    }
}

// A dashed line far longer than the picture is walked only where it can be
// seen; its dashes keep their place along the line.
TEST(PlotRenderer, AVeryLongDashedLineIsDrawnWhereItIsSeen)
{
    const PlotFile f = PlotFile(0, 100, 0, 100).layer(0, 1).record(43, Line(0, -1e9, 50, 1e9, 50, 1));
    const QImage img = RenderAt(f, 300);
    EXPECT_GE(InkRuns(img, 300 / 2 + 1, 1, 300), 10);
}

// Raised and lowered characters land in the columns of the characters
// they follow, measured in pixels: the three lines are drawn in a fixed
// pitch face.
TEST(PlotRenderer, RaisedAndLoweredCharactersLandInTheirColumns)
{
    QTemporaryDir dir;
    auto render = [&](const QByteArray& text) {
        const QString path = dir.filePath("columns.gm6");
        Payload t(358);
        t.f64(4, 20).f64(12, 100).f64(20, 30).f64(28, 90).i32(44, 0).str(53, text).u8(309, 1);
        EXPECT_TRUE(PlotFile(0, 400, 0, 200).record(37, t).save(path));
        plat::BitmapCanvas canvas(400, 200, 100, QImage::Format_RGB32, plat::clWhite);
        pfw::pfw2can_object plot{QString(), QString()};
        plot.Canvas = &canvas;
        plot.PlotFileName = path;
        plot.PixelsPerInchX = plot.PixelsPerInchY = 100;
        plot.ScaleX = plot.ScaleY = 100;
        plot.ClipRect = plat::Rect{0, 0, 400, 200};
        EXPECT_TRUE(plot.Play());
        return canvas.image().copy();
    };
    // The columns holding ink, and those where two pictures differ.
    auto inkColumns = [](const QImage& img) {
        std::vector<int> xs;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    auto differing = [](const QImage& a, const QImage& b) {
        std::vector<int> xs;
        for (int x = 0; x < a.width(); ++x)
            for (int y = 0; y < a.height(); ++y)
                if ((qGray(a.pixel(x, y)) < 128) != (qGray(b.pixel(x, y)) < 128)) {
                    xs.push_back(x);
                    break;
                }
        return xs;
    };
    {
        // "mmmm" and two raised 2s: both 2s right of the last m.
        const QImage with = render("mmmm%%^2%%^2");
        const QImage without = render("mmmm%%^ %%^ ");
        const std::vector<int> ms = inkColumns(without), twos = differing(with, without);
        ASSERT_FALSE(ms.empty());
        ASSERT_FALSE(twos.empty());
        EXPECT_GT(twos.front(), ms.back()) << "2s from " << twos.front() << ", m's up to " << ms.back();
    }
    {
        // "H", a lowered 2 and "O": the 2 between the H and the O.
        const QImage with = render("H%%v2O");
        const QImage without = render("H%%v O");
        const std::vector<int> letters = inkColumns(without), two = differing(with, without);
        ASSERT_FALSE(letters.empty());
        ASSERT_FALSE(two.empty());
        // The H ends where the widest gap between ink columns begins.
        std::size_t gapAt = 0;
        for (std::size_t i = 1; i < letters.size(); ++i)
            if (letters[i] - letters[i - 1] > letters[gapAt + 1] - letters[gapAt])
                gapAt = i - 1;
        const int hEnds = letters[gapAt], oBegins = letters[gapAt + 1];
        EXPECT_GT(two.front(), hEnds) << "2 from " << two.front() << ", H up to " << hEnds;
        EXPECT_LT(two.back(), oBegins) << "2 up to " << two.back() << ", O from " << oBegins;
    }
}

namespace {

// A tiny pattern-filled polygon far from the origin or in a plot of huge
// dimensions: the cell steps vanish against x in double precision.
PlotFile FarPatternPlot(double xmin, double width, double polyX, double polyW, double polyH, double density)
{
    Payload poly(96);
    poly.u8(19, 1).i16(20, 3).pen(22, 0, 1, 0).f64(31, density).i64(39, 5 * 16).u8(47, 1);
    const QByteArray pts = Points({{polyX, 50}, {polyX + polyW, 50}, {polyX + polyW, 50 + polyH},
                                   {polyX, 50 + polyH}, {polyX, 50}});
    return PlotFile(xmin, xmin + width, 0, 100).layer(0, 1).record(36, poly, pts);
}

} // namespace

// The pattern fill's loops end whatever the cell size: the plot tool and
// the page-document tool draw such plots and finish.
TEST(PlotRenderer, PatternFillsWithVanishingStepsEnd)
{
    QTemporaryDir dir;
    const QString library = QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Pat");
    struct Case {
        const char* name;
        PlotFile file;
    };
    // Pattern 3 (cells of 12 x 6 units) at density 1e-5 in a plot 100 units
    // wide: cells of 3.4e-5 units, below half the spacing of doubles near
    // 1e12; a polygon of no width, or of a few cells.
    const Case cases[] = {
        {"far", FarPatternPlot(1e12, 100, 1e12 + 50, 0, 1e-4, 1e-5)},
        {"far_small", FarPatternPlot(1e12, 100, 1e12 + 50, 1e-4, 1e-4, 1e-5)},
        {"farther", FarPatternPlot(1e15, 100, 1e15 + 50, 0, 1e-4, 1e-5)},
        {"huge", FarPatternPlot(1e20, 1e6, 1e20 + 5e5, 0, 1, 0.1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".gm6");
        ASSERT_TRUE(c.file.save(path));
        QProcess p;
        p.start(QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_plot"),
                {path, "--png", dir.filePath("out.png"), "--patterns", library});
        const bool ended = p.waitForFinished(60000);
        if (!ended) {
            p.kill();
            p.waitForFinished();
        }
        ASSERT_TRUE(ended) << "the fill does not end";
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }
}


// A raster is read at the size it is drawn, never whole first: a picture of
// 16000 x 16000 pixels and a metafile whose frame is 30000 pixels a side
// (a picture of 3.6 GB at that size), each drawn into 40 x 20 units, fill
// their rectangle and nothing beside it.
TEST(PlotRenderer, LargeRastersAreReadAtTheSizeTheyAreDrawn)
{
    plat::WmfCanvas wmf(plat::Size{30000, 30000}, 96, false);
    wmf.setPen(plat::Pen{plat::psClear, 0, 0});
    wmf.fillRect(plat::Rect{0, 0, 30000, 30000}, plat::Brush::solid(plat::RGB(0, 0, 255)));
    const struct {
        const char* name;
        QByteArray bytes;
    } pictures[] = {{"large.bmp", picturekinds::LargeRunLengthBmp(16000, 16000, qRgb(0, 0, 255), qRgb(0, 0, 255))}, {"large.wmf", wmf.finish()}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.name);
        Payload r(377);
        r.str(4, p.name).f64(260, 0).f64(268, 0).f64(276, 40).f64(284, 20).i64(292, p.bytes.size()).u8(328, 1);
        const QImage img = Render(PlotFile(0, 100, 0, 100).record(42, r, p.bytes), 100, 100);
        EXPECT_EQ(Pixel(img, 3, 82), plat::RGB(0, 0, 255));
        EXPECT_EQ(Pixel(img, 30, 95), plat::RGB(0, 0, 255));
        EXPECT_EQ(Pixel(img, 50, 95), plat::clWhite);
        EXPECT_EQ(Pixel(img, 30, 70), plat::clWhite);
    }
}

// A plot file is mapped, not read into memory whole, and a large raster in
// it is read from the file's pages a few rows at a time, those passed let go
// as it goes: neither the file nor the picture is ever held whole.
TEST(PlotRenderer, ALargeRasterIsReadFromThePlotFilesPages)
{
    const QByteArray bmp = picturekinds::LargeUncompressedBmp(4200, 4100, qRgb(0, 0, 255), qRgb(0, 160, 0));
    Payload r(377);
    r.str(4, "large core.bmp").f64(260, 0).f64(268, 0).f64(276, 40).f64(284, 20).i64(292, bmp.size()).u8(328, 1);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.gm6");
    ASSERT_TRUE(PlotFile(0, 100, 0, 100).record(42, r, bmp).save(path));
    plat::TakeLargestReadForTests();
    heldpages::HeldCounter held(QStringLiteral("large core.bmp"));
    const QImage img = Played(path, 100, 100);
    EXPECT_LT(plat::TakeLargestReadForTests(), bmp.size() / 4) << "the plot file was read whole";
    EXPECT_GT(held.calls, 8) << "the plot file's pages behind the picture were never let go";
    EXPECT_LT(held.most, bmp.size() / 4) << "held " << held.most << " bytes of " << bmp.size();
    EXPECT_EQ(Pixel(img, 20, 82), plat::RGB(0, 0, 255));
    EXPECT_EQ(Pixel(img, 20, 97), plat::RGB(0, 160, 0));
    EXPECT_EQ(Pixel(img, 50, 95), plat::clWhite);
}
