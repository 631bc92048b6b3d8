// Pixel tests of the bitmap canvas: the device-context rules every drawing
// routine of the programs relies on.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPdfWriter>
#include <QFile>
#include <QTemporaryDir>
#include <climits>
#include <functional>

#include "platform/Fonts.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

using namespace plat;

namespace {

// A COLORREF keeps red in its low byte, so kRed is 0x0000FF and kBlue is 0xFF0000. The recording
// test and the raw constants at the end of the file spell colours in that order.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Pixels of a colour (or, with `other`, of any colour but it) and their box.
struct Ink {
    int count = 0;
    // Starts inside out, so the first matching pixel sets all four sides through min and max. With
    // no match it stays inside out, with top at INT_MAX, so ask empty() before trusting a bound.
    Rect box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    bool empty() const { return count == 0; }
};

// Scans the whole device pixel by pixel. With `other` false it gathers pixels equal to `color`;
// with `other` true it gathers all the rest, which is how a cell of background and glyph pixels is
// measured in one pass.
Ink inkOf(BitmapCanvas& c, COLORREF color, bool other = false)
{
    Ink ink;
    const QImage& img = c.image();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            bool match = c.getPixel(x, y) == color;
            if (match != other) {
                ++ink.count;
                ink.box.left = std::min(ink.box.left, x);
                ink.box.top = std::min(ink.box.top, y);
                // One past the pixel, which makes the box half-open like the rectangles given to
                // fillRect: a lone pixel at (3, 4) gives {3, 4, 4, 5}. Expected boxes can
                // therefore be written as the drawn rectangle itself.
                ink.box.right = std::max(ink.box.right, x + 1);
                ink.box.bottom = std::max(ink.box.bottom, y + 1);
            }
        }
    return ink;
}

// Relies on a new BitmapCanvas being white: whatever differs from white was drawn by the test.
Ink inkNotWhite(BitmapCanvas& c) { return inkOf(c, clWhite, true); }

Pen pen(int style, int width, COLORREF color = clBlack) { return Pen{style, width, color}; }

} // namespace

// --- pens and lines ---

struct LineCase {
    // Becomes part of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    // Widths 0 and 1 are mixed through the cases because both must give a line one pixel wide.
    int width;
    Point from, to;
};

class ThinLine : public ::testing::TestWithParam<LineCase> {};

// Draws one line per case and checks its pixel count, its two ends and the position left behind.
TEST_P(ThinLine, DrawsOnePixelWideAndLeavesOutTheEndPixel)
{
    const LineCase& lc = GetParam();
    BitmapCanvas c(40, 40);
    c.setPen(pen(psSolid, lc.width));
    c.moveTo(lc.from.x, lc.from.y);
    c.lineTo(lc.to.x, lc.to.y);
    Ink ink = inkOf(c, clBlack);
    // The longer of the two distances: "steep" goes 4 across and 35 down, so 35 pixels are
    // expected; "shallow_back" goes 35 across and 9 up, again 35.
    int steps = std::max(std::abs(lc.to.x - lc.from.x), std::abs(lc.to.y - lc.from.y));
    // One pixel per step along the major axis: one pixel wide, no end pixel.
    EXPECT_EQ(ink.count, steps);
    EXPECT_EQ(c.getPixel(lc.from.x, lc.from.y), clBlack);
    // The end pixel is left for whatever line starts there, so joined lines meet without a gap.
    EXPECT_EQ(c.getPixel(lc.to.x, lc.to.y), clWhite);
    // The same count for black and for anything not white means that no pixel has an in-between
    // shade.
    EXPECT_EQ(inkNotWhite(c).count, steps);
    // The position moves to the end point even though that pixel is not painted.
    EXPECT_EQ(c.currentPosition(), lc.to);
}

// Lines run both ways along the axes, since the pixel left out is the one where drawing stops, not
// the right or bottom one.
INSTANTIATE_TEST_SUITE_P(Lines, ThinLine,
                         ::testing::Values(LineCase{"horizontal_w0", 0, {2, 5}, {30, 5}},
                                           LineCase{"horizontal_w1", 1, {2, 5}, {30, 5}},
                                           LineCase{"leftward", 0, {30, 7}, {3, 7}},
                                           LineCase{"vertical", 0, {4, 1}, {4, 33}},
                                           LineCase{"upward", 1, {4, 33}, {4, 1}},
                                           LineCase{"diagonal", 0, {1, 1}, {21, 21}},
                                           LineCase{"steep", 1, {10, 2}, {14, 37}},
                                           LineCase{"shallow_back", 0, {37, 20}, {2, 11}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows from leaving out the end pixel: with start and end the same, the longer distance is 0
// and so is the pixel count.
TEST(Canvas, ZeroLengthLineDrawsNothing)
{
    BitmapCanvas c(10, 10);
    c.setPen(pen(psSolid, 0));
    c.moveTo(5, 5);
    c.lineTo(5, 5);
    EXPECT_TRUE(inkNotWhite(c).empty());
}

TEST(Canvas, PolylineDrawsEveryCornerOnceAndNotItsLastPoint)
{
    BitmapCanvas c(20, 20);
    c.setPen(pen(psSolid, 0));
    c.polyline({{2, 2}, {10, 2}, {10, 10}, {2, 10}});
    // Each of the three segments is 8 long and leaves out its own end, which the next segment
    // draws as its start. Only the last point, (2, 10), has no successor and stays white.
    EXPECT_EQ(inkOf(c, clBlack).count, 8 + 8 + 8);
    EXPECT_EQ(c.getPixel(10, 2), clBlack);
    EXPECT_EQ(c.getPixel(10, 10), clBlack);
    EXPECT_EQ(c.getPixel(2, 10), clWhite);
}

TEST(Canvas, ClearPenDrawsNothing)
{
    BitmapCanvas c(20, 20);
    c.setPen(pen(psClear, 3));
    c.moveTo(1, 1);
    c.lineTo(18, 18);
    // The brush has to be cleared as well, because a shape drawn with a clear pen is still filled.
    c.setBrush(Brush::clear());
    c.rectangle(2, 2, 15, 15);
    c.ellipse(2, 2, 15, 15);
    EXPECT_TRUE(inkNotWhite(c).empty());
}

TEST(Canvas, LineFarOutsideTheDeviceDrawsOnlyItsVisiblePart)
{
    BitmapCanvas c(50, 50);
    c.setPen(pen(psSolid, 0));
    // The line spans 4,000,000,000 pixels, more than a 32-bit int holds, so a length worked out in
    // int would overflow. What remains on the device is the full row, x from 0 to 49.
    c.moveTo(-2000000000, 10);
    c.lineTo(2000000000, 10);
    Ink ink = inkOf(c, clBlack);
    EXPECT_EQ(ink.count, 50);
    EXPECT_EQ(ink.box, (Rect{0, 10, 50, 11}));
}

// Styled cosmetic pens: runs of on and off pixels along a horizontal line.
struct StyleCase {
    const char* name;
    int style;
    // One full period, starting with an on run, so even indexes are pen pixels and odd ones gaps.
    // The sum is the period's length: 24 for dash, dashdot and dashdotdot, 6 for dot.
    std::vector<int> runs; // on, off, on, off ...
};

class StyledPen : public ::testing::TestWithParam<StyleCase> {};

// Draws exactly two periods and compares every pixel, so both the lengths of the runs and the
// restart of the pattern after one period are covered.
TEST_P(StyledPen, DrawsItsRunsWithGapsByBackgroundMode)
{
    const StyleCase& sc = GetParam();
    int total = 0;
    for (int r : sc.runs)
        total += r;
    for (int mode : {bkTransparent, bkOpaque}) {
        // Both widths keep the style; a wider pen draws solid, as WideStyledPenDrawsSolid checks.
        for (int width : {0, 1}) {
            // Four pixels more than two periods, so the end pixel at 2 * total is still on the
            // device and can be read back. Three rows leave one free on each side of the line.
            BitmapCanvas c(2 * total + 4, 3);
            c.setPen(pen(sc.style, width, kRed));
            c.setBkMode(mode);
            c.setBkColor(kBlue);
            c.moveTo(0, 1);
            c.lineTo(2 * total, 1);
            // Runs on through both repetitions and is not reset between them: for dashdot the
            // second period begins at x = 24, after 9 + 6 + 3 + 6 pixels.
            int x = 0;
            for (int rep = 0; rep < 2; ++rep)
                for (std::size_t i = 0; i < sc.runs.size(); ++i)
                    for (int k = 0; k < sc.runs[i]; ++k, ++x) {
                        // Gaps are painted in the background colour in opaque mode and left
                        // untouched, here white, in transparent mode.
                        COLORREF want = (i % 2 == 0) ? kRed : (mode == bkOpaque ? kBlue : clWhite);
                        ASSERT_EQ(c.getPixel(x, 1), want) << "x=" << x << " mode=" << mode << " width=" << width;
                    }
            // A third period would begin here with an on run, so a line one pixel too long would
            // show up as red.
            EXPECT_EQ(c.getPixel(2 * total, 1), clWhite);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, StyledPen,
                         ::testing::Values(StyleCase{"dash", psDash, {18, 6}}, StyleCase{"dot", psDot, {3, 3}},
                                           StyleCase{"dashdot", psDashDot, {9, 6, 3, 6}},
                                           StyleCase{"dashdotdot", psDashDotDot, {9, 3, 3, 3, 3, 3}}),
                         [](const auto& info) { return std::string(info.param.name); });

// With the 18 and 6 runs of a thin dash, a line starting at x = 5 would have its first gap at 23
// to 28. A pen 3 wide must fill those pixels too, over rows 9 to 11.
TEST(Canvas, WideStyledPenDrawsSolid)
{
    BitmapCanvas c(60, 20);
    c.setPen(pen(psDash, 3));
    c.moveTo(5, 10);
    c.lineTo(55, 10);
    for (int x = 5; x < 55; ++x)
        ASSERT_EQ(c.getPixel(x, 10), clBlack) << x;
    EXPECT_EQ(c.getPixel(30, 9), clBlack);
    EXPECT_EQ(c.getPixel(30, 11), clBlack);
}

TEST(Canvas, StyleContinuesAcrossJoinedLines)
{
    // Two joined lines draw the same pixels as one line over the same run.
    BitmapCanvas a(60, 3), b(60, 3);
    for (BitmapCanvas* c : {&a, &b}) {
        c->setPen(pen(psDashDot, 0));
        c->setBkMode(bkTransparent);
    }
    a.moveTo(0, 1);
    a.lineTo(50, 1);
    b.moveTo(0, 1);
    // Pixel 20 lies in the last gap of the 9, 6, 3, 6 pattern, which covers 18 to 23. If the
    // second lineTo began the pattern afresh, b would be black at 20 where a is still white.
    b.lineTo(20, 1);
    b.lineTo(50, 1);
    EXPECT_EQ(a.image(), b.image());
}

// --- rectangles, ellipses, fills ---

TEST(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrushWithoutRightAndBottomEdge)
{
    BitmapCanvas c(20, 20);
    c.setPen(pen(psSolid, 1, kBlue));
    c.setBrush(Brush::solid(kRed));
    c.rectangle(3, 4, 13, 11);
    EXPECT_EQ(inkNotWhite(c).box, (Rect{3, 4, 13, 11}));
    for (int y = 4; y < 11; ++y)
        for (int x = 3; x < 13; ++x) {
            // The rectangle (3, 4)-(13, 11) covers x 3 to 12 and y 4 to 10, so the outline's far
            // sides lie at 12 and 10, one before the given right and bottom.
            bool edge = x == 3 || x == 12 || y == 4 || y == 10;
            ASSERT_EQ(c.getPixel(x, y), edge ? kBlue : kRed) << x << "," << y;
        }
}

TEST(Canvas, FillRectExcludesRightAndBottomEdge)
{
    BitmapCanvas c(20, 20);
    c.fillRect(Rect{2, 3, 9, 12}, Brush::solid(kGreen));
    Ink ink = inkOf(c, kGreen);
    EXPECT_EQ(ink.box, (Rect{2, 3, 9, 12}));
    EXPECT_EQ(ink.count, 7 * 9);
}

TEST(Canvas, FrameRectDrawsTheBorderInsideTheRectangle)
{
    BitmapCanvas c(20, 20);
    c.frameRect(Rect{2, 3, 9, 12}, Brush::solid(kGreen));
    Ink ink = inkOf(c, kGreen);
    EXPECT_EQ(ink.box, (Rect{2, 3, 9, 12}));
    // The border is drawn with the brush, not the pen. The box is 7 wide and 9 high: top and
    // bottom rows give 7 each, and the two sides add 7 each once the corners are counted.
    EXPECT_EQ(ink.count, 2 * 7 + 2 * 7);
}

// The pen's share of the right and bottom edge is lost when there is no pen: (4, 4)-(24, 20) fills
// only to 23 and 19. This holds for rectangle and ellipse; fillRect and polygon lose nothing, as
// their own tests show.
TEST(Canvas, ClearPenShapesFillOnePixelLessInWidthAndHeight)
{
    for (bool ellipse : {false, true}) {
        BitmapCanvas c(30, 30);
        c.setPen(pen(psClear, 1));
        c.setBrush(Brush::solid(kRed));
        if (ellipse)
            c.ellipse(4, 4, 24, 20);
        else
            c.rectangle(4, 4, 24, 20);
        EXPECT_EQ(inkNotWhite(c).box, (Rect{4, 4, 23, 19})) << ellipse;
    }
}

TEST(Canvas, EllipseStaysInsideItsBoxAndTouchesEachSide)
{
    // Box sizes are 10x8, 31x30, 3x3 and 40x3, which mixes even and odd sides with one tiny and
    // one very flat ellipse.
    for (Rect r : {Rect{2, 2, 12, 10}, Rect{5, 3, 36, 33}, Rect{1, 1, 4, 4}, Rect{0, 10, 40, 13}}) {
        BitmapCanvas c(45, 45);
        c.setPen(pen(psSolid, 0, kBlue));
        c.setBrush(Brush::solid(kRed));
        c.ellipse(r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(inkNotWhite(c).box, r);
        // The centre is the brush colour when there is room for an inside.
        if (r.width() > 4 && r.height() > 4) {
            // Boxes only 3 high, such as the last two, skip this check, as the outline may take up
            // all of their inside.
            EXPECT_EQ(c.getPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), kRed);
        }
        // Corners of the box are outside the ellipse.
        if (r.width() > 4) {
            EXPECT_EQ(c.getPixel(r.left, r.top), clWhite);
            EXPECT_EQ(c.getPixel(r.right - 1, r.bottom - 1), clWhite);
        }
    }
}

TEST(Canvas, EllipseOutlineIsClosedAndOnePixelWide)
{
    BitmapCanvas c(50, 50);
    c.setPen(pen(psSolid, 0));
    c.setBrush(Brush::solid(kRed));
    c.ellipse(5, 5, 45, 35);
    // Flood from the centre through red must never leak to the outside white:
    // every red pixel's 4-neighbours are red or black.
    const QImage& img = c.image();
    // The outermost rows and columns are left out so that all four neighbours of a pixel lie on
    // the device.
    for (int y = 1; y < img.height() - 1; ++y)
        for (int x = 1; x < img.width() - 1; ++x)
            if (c.getPixel(x, y) == kRed)
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    ASSERT_NE(c.getPixel(x + dx, y + dy), clWhite) << x << "," << y;
    // Along the middle row the outline is one pixel on each side.
    int black = 0;
    // Row 20 is halfway between top 5 and bottom 35, where the outline runs straight up and down
    // and so crosses the row in one pixel on each side.
    for (int x = 0; x < 50; ++x)
        black += c.getPixel(x, 20) == clBlack;
    EXPECT_EQ(black, 2);
}

// Draws the same shape with two pens that differ only in style: the inside-frame pen moves its
// whole width inward, while the solid pen is centred on the outline and reaches past the box.
TEST(Canvas, InsideFramePenKeepsWideOutlinesInsideTheBox)
{
    for (bool ellipse : {false, true}) {
        BitmapCanvas inside(60, 60), centred(60, 60);
        for (BitmapCanvas* c : {&inside, &centred}) {
            c->setPen(pen(c == &inside ? psInsideFrame : psSolid, 7));
            c->setBrush(Brush::solid(kRed));
            if (ellipse)
                c->ellipse(15, 15, 45, 40);
            else
                c->rectangle(15, 15, 45, 40);
        }
        EXPECT_EQ(inkNotWhite(inside).box, (Rect{15, 15, 45, 40})) << ellipse;
        Rect out = inkNotWhite(centred).box;
        EXPECT_LT(out.left, 15) << ellipse;
        EXPECT_GT(out.bottom, 40) << ellipse;
        // The band is the pen's width across.
        int band = 0;
        // Walks row 27, the middle of 15 to 40, from the left edge to the centre column, so just
        // the left band is crossed: 7 black pixels, then the red inside.
        for (int x = 15; x < 30; ++x)
            band += inside.getPixel(x, 27) == clBlack;
        EXPECT_EQ(band, 7) << ellipse;
    }
}

// --- brushes ---

struct HatchCase {
    const char* name;
    // Handed to Brush::hatched as it is; `line` says which pixels of the cell this style must
    // paint.
    int hatch;
    std::function<bool(int, int)> line; // x, y within the 8x8 cell
};

class HatchBrush : public ::testing::TestWithParam<HatchCase> {};

// Compares each pixel of the device, inside and outside the filled rectangle, with the case's own
// rule for the 8x8 cell.
TEST_P(HatchBrush, DrawsLinesInBrushColourAlignedToTheDeviceOrigin)
{
    const HatchCase& hc = GetParam();
    for (int mode : {bkOpaque, bkTransparent}) {
        BitmapCanvas c(40, 40);
        c.setBkMode(mode);
        c.setBkColor(kBlue);
        // Start off the 8-pixel grid: the pattern stays on the device grid.
        Rect r{3, 5, 29, 31};
        c.fillRect(r, Brush::hatched(hc.hatch, kRed));
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                // The cell position comes from the device coordinates, not from the rectangle's
                // corner. For horizontal lines in a rectangle starting at y = 5, red rows are 12,
                // 20 and 28; a pattern starting at the rectangle would put them at 9, 17 and 25.
                COLORREF want = !inside ? clWhite : hc.line(x % 8, y % 8) ? kRed : mode == bkOpaque ? kBlue : clWhite;
                ASSERT_EQ(c.getPixel(x, y), want) << x << "," << y << " mode " << mode;
            }
    }
}

// Both diagonals have one pixel in each row of the cell: x == y falls to the right and x + y == 7
// rises, so neighbouring cells join into unbroken lines.
INSTANTIATE_TEST_SUITE_P(
    Hatches, HatchBrush,
    ::testing::Values(HatchCase{"horizontal", hsHorizontal, [](int, int y) { return y == 4; }},
                      HatchCase{"vertical", hsVertical, [](int x, int) { return x == 4; }},
                      HatchCase{"fdiagonal", hsFDiagonal, [](int x, int y) { return x == y; }},
                      HatchCase{"bdiagonal", hsBDiagonal, [](int x, int y) { return x + y == 7; }},
                      HatchCase{"cross", hsCross, [](int x, int y) { return x == 4 || y == 4; }},
                      HatchCase{"diagcross", hsDiagCross, [](int x, int y) { return x == y || x + y == 7; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, HatchBrushFillsShapesToo)
{
    BitmapCanvas c(40, 40);
    c.setBkMode(bkTransparent);
    // With no outline, each pixel read back comes from the brush, including those along the
    // polygon's edges.
    c.setPen(pen(psClear, 0));
    c.setBrush(Brush::hatched(hsHorizontal, kRed));
    c.polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}});
    // The lines are horizontal, so one column is enough: red at y = 4, 12, 20, 28 and 36.
    for (int y = 0; y < 40; ++y)
        ASSERT_EQ(c.getPixel(17, y), (y % 8 == 4) ? kRed : clWhite) << y;
}

TEST(Canvas, PatternBrushTakesTextColourForZeroBitsAndBackgroundForOneBits)
{
    // A 1-bit picture: 1 bits on the first row and the first column.
    auto mono = std::make_shared<QImage>(8, 8, QImage::Format_Mono);
    mono->fill(0);
    for (int i = 0; i < 8; ++i) {
        mono->setPixel(i, 0, 1);
        mono->setPixel(0, i, 1);
    }
    for (int mode : {bkOpaque, bkTransparent}) {
        BitmapCanvas c(32, 32);
        c.setBkMode(mode); // a pattern brush draws both colours in either mode
        c.setTextColor(kRed);
        c.setBkColor(kGreen);
        c.fillRect(Rect{5, 5, 27, 27}, Brush::patterned(mono));
        for (int y = 5; y < 27; ++y)
            for (int x = 5; x < 27; ++x) {
                // The cell is aligned to the device like a hatch: the fill starts at 5 but its
                // first column of 1 bits is at x = 8. A 1 bit gives the background colour, a 0 bit
                // the text colour.
                bool one = x % 8 == 0 || y % 8 == 0;
                ASSERT_EQ(c.getPixel(x, y), one ? kGreen : kRed) << x << "," << y;
            }
        EXPECT_EQ(c.getPixel(4, 5), clWhite);
        EXPECT_EQ(c.getPixel(27, 27), clWhite);
    }
}

TEST(Canvas, PolygonFillModes)
{
    // A five-pointed star drawn in one stroke: its centre is inside twice.
    std::vector<Point> star{{50, 5}, {79, 95}, {2, 39}, {98, 39}, {21, 95}};
    for (int mode : {pfAlternate, pfWinding}) {
        BitmapCanvas c(100, 100);
        c.setPen(pen(psClear, 0));
        c.setBrush(Brush::solid(kRed));
        c.setPolyFillMode(mode);
        c.polygon(star);
        // The outline winds twice around the centre. Alternate filling counts two crossings, an
        // even number, and leaves it empty; winding filling counts a winding number of 2, not
        // zero, and fills it.
        EXPECT_EQ(c.getPixel(50, 50), mode == pfWinding ? kRed : clWhite);
        // Each tip is enclosed just once, so both modes fill it.
        EXPECT_EQ(c.getPixel(50, 20), kRed); // a point of the star
    }
}

TEST(Canvas, PolygonFillExcludesRightAndBottomEdgeAndPenClosesTheOutline)
{
    BitmapCanvas c(20, 20);
    c.setPen(pen(psClear, 0));
    c.setBrush(Brush::solid(kRed));
    c.polygon({{2, 2}, {12, 2}, {12, 9}, {2, 9}});
    EXPECT_EQ(inkNotWhite(c).box, (Rect{2, 2, 12, 9}));
    BitmapCanvas d(20, 20);
    d.setPen(pen(psSolid, 0));
    d.setBrush(Brush::clear());
    d.polygon({{2, 2}, {12, 2}, {12, 9}, {2, 9}});
    // The pen draws through the corner points themselves, so the box ends at 13 and 10, one
    // further than the bare fill of the same points.
    EXPECT_EQ(inkNotWhite(d).box, (Rect{2, 2, 13, 10}));
    // Each side gives its length, as its end pixel belongs to the next side, and the pen adds the
    // side from (2, 9) back to (2, 2): 10 + 7 + 10 + 7 = 34.
    EXPECT_EQ(inkOf(d, clBlack).count, 2 * 10 + 2 * 7);
}

// --- clipping ---

TEST(Canvas, ClipIntersectionDifferenceAndRestore)
{
    BitmapCanvas c(30, 30);
    // Saved before any clipping, so restoring brings back a state without a clip, not merely a
    // larger one.
    int saved = c.saveDC();
    // The two intersections leave {5, 10, 25, 20}, from which the exclusion then cuts a hole of 5
    // by 5. Each call narrows what the ones before it left.
    c.intersectClipRect(Rect{5, 5, 25, 25});
    c.intersectClipRect(Rect{0, 10, 30, 20});
    c.excludeClipRect(Rect{10, 12, 15, 17});
    c.fillRect(Rect{0, 0, 30, 30}, Brush::solid(kRed));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool in = x >= 5 && x < 25 && y >= 10 && y < 20 && !(x >= 10 && x < 15 && y >= 12 && y < 17);
            ASSERT_EQ(c.getPixel(x, y), in ? kRed : clWhite) << x << "," << y;
        }
    // The hole lies wholly inside, so it does not shrink the box.
    EXPECT_EQ(c.clipBox(), (Rect{5, 10, 25, 20}));
    ASSERT_TRUE(c.restoreDC(saved));
    EXPECT_FALSE(c.hasClipRegion());
    c.fillRect(Rect{0, 0, 30, 30}, Brush::solid(kBlue));
    // All 30 x 30 pixels take the fill, so neither the outer bounds nor the hole survived the
    // restore.
    EXPECT_EQ(inkOf(c, kBlue).count, 900);
}

// Starts each kind of drawing in the excluded upper half, so a call that skipped the clip would
// leave ink above row 20.
TEST(Canvas, ClipAppliesToLinesShapesTextAndPixels)
{
    BitmapCanvas c(40, 40);
    c.excludeClipRect(Rect{0, 0, 40, 20}); // only the lower half may change
    c.setPen(pen(psSolid, 0));
    c.moveTo(0, 0);
    c.lineTo(40, 40);
    c.setBrush(Brush::hatched(hsCross, kRed));
    c.ellipse(0, 0, 40, 40);
    c.textOut(0, 0, QStringLiteral("Wg"));
    c.setPixel(3, 3, kRed);
    c.setPen(pen(psDash, 0, kBlue));
    c.moveTo(1, 1);
    c.lineTo(1, 39);
    Ink ink = inkNotWhite(c);
    // Needed for the next check to mean anything: with no ink the box's top is INT_MAX, which
    // would pass as 20 or more.
    EXPECT_FALSE(ink.empty());
    EXPECT_GE(ink.box.top, 20);
}

TEST(Canvas, ClipIsInDevicePixelsAndNotMovedByTheWorldTransform)
{
    BitmapCanvas c(40, 40);
    c.intersectClipRect(Rect{0, 0, 20, 20});
    c.setWorldTransform(XForm{1, 0, 0, 1, 10, 10});
    c.fillRect(Rect{0, 0, 30, 30}, Brush::solid(kRed));
    // The transform moves the fill to {10, 10, 40, 40}, while the clip stays at {0, 0, 20, 20};
    // their overlap is what shows. A clip moved along would let the fill reach 30.
    EXPECT_EQ(inkOf(c, kRed).box, (Rect{10, 10, 20, 20}));
}

// A polygon clip after an earlier polygon clip was removed still clips: the
// second fill stays inside its own triangle, whichever way the first clip
// went (select no region, restore a saved state), on every drawing call.
struct ClipRemoval {
    const char* name;
    // Must leave the canvas with no clip; the test asserts this right after calling it.
    std::function<void(BitmapCanvas&, const Region&)> clipAndRemove;
};

class SecondPolygonClip : public ::testing::TestWithParam<ClipRemoval> {};

TEST_P(SecondPolygonClip, StaysInsideTheSecondPolygon)
{
    BitmapCanvas c(80, 40);
    // Kept in the left half, away from the second triangle, so traces of the two clips cannot be
    // confused.
    const Region first = Region::fromPolygon({{2, 2}, {36, 2}, {2, 36}});
    GetParam().clipAndRemove(c, first);
    EXPECT_FALSE(c.hasClipRegion());
    // Something drawn with no clip at all between the two clips.
    c.fillRect(Rect{0, 38, 2, 40}, Brush::solid(kGreen));
    EXPECT_EQ(c.getPixel(1, 39), kGreen);
    // Triangle with its right angle at the bottom right of (40,0)-(78,38).
    const std::vector<Point> tri{{78, 0}, {78, 38}, {40, 38}};
    const int saved = c.saveDC();
    const Region second = Region::fromPolygon(tri);
    c.selectClipRgn(&second);
    // Covers the right half and leaves the shaping to the clip: of {40, 0, 80, 40} only pixels
    // inside the triangle may turn red.
    c.fillRect(Rect{40, 0, 80, 40}, Brush::solid(kRed));
    c.setBrush(Brush::solid(kBlue));
    c.setPen(pen(psClear, 0));
    // 81 and 41 because a clear-pen rectangle fills one pixel less each way, so this reaches the
    // canvas edge at 80 and 40. It repaints the lower part in blue, which tells its pixels from
    // those of fillRect.
    c.rectangle(40, 20, 81, 41);
    c.restoreDC(saved);
    // Above the diagonal (outside the triangle) nothing changed; below it
    // the fill shows.
    for (const Point p : {Point{42, 2}, Point{50, 10}, Point{60, 5}, Point{45, 20}})
        EXPECT_EQ(c.getPixel(p.x, p.y), clWhite) << GetParam().name << " at " << p.x << "," << p.y;
    // The diagonal follows x + y = 78, so (75, 35) and (75, 10) are inside. The first lies below
    // row 20 and was repainted by the rectangle; the second keeps the red of fillRect. The outside
    // point (45, 20), with a sum of 65, lies in the range of both calls.
    EXPECT_EQ(c.getPixel(75, 35), kBlue) << GetParam().name;
    EXPECT_EQ(c.getPixel(75, 10), kRed) << GetParam().name;
    // Nothing reached the left half after the first clip went away.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (c.getPixel(x, y) != clWhite && c.getPixel(x, y) != kGreen)
                FAIL() << GetParam().name << ": ink at " << x << "," << y;
}

// Two ways of dropping a polygon clip, and a run without one as the comparison.
INSTANTIATE_TEST_SUITE_P(
    Canvas, SecondPolygonClip,
    ::testing::Values(
        ClipRemoval{"select no region",
                    [](BitmapCanvas& c, const Region& r) {
                        c.selectClipRgn(&r);
                        // Draws under the first clip so that it has really been applied before it
                        // is taken away.
                        c.fillRect(Rect{0, 0, 40, 40}, Brush::solid(kGreen));
                        // A null region means no clip: the whole device can be drawn on again.
                        c.selectClipRgn(nullptr);
                    }},
        ClipRemoval{"restore a saved state",
                    [](BitmapCanvas& c, const Region& r) {
                        const int s = c.saveDC();
                        c.selectClipRgn(&r);
                        c.fillRect(Rect{0, 0, 40, 40}, Brush::solid(kGreen));
                        c.restoreDC(s);
                    }},
        ClipRemoval{"no earlier clip", [](BitmapCanvas&, const Region&) {}}),
    [](const ::testing::TestParamInfo<ClipRemoval>& i) {
        // Test names may not contain spaces, so they become underscores here, while the case keeps
        // its readable name for the failure messages.
        std::string n = i.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

// --- world transform ---

TEST(Canvas, WorldTransformMovesAndScalesDrawing)
{
    BitmapCanvas c(60, 60);
    c.setWorldTransform(XForm{2, 0, 0, 3, 5, 7});
    // Under this transform x' = 2x + 5 and y' = 3y + 7, so x 1 to 4 becomes 7 to 13 and y 1 to 3
    // becomes 10 to 16.
    c.fillRect(Rect{1, 1, 4, 3}, Brush::solid(kRed));
    EXPECT_EQ(inkOf(c, kRed).box, (Rect{7, 10, 13, 16}));
    c.setPen(pen(psSolid, 0));
    c.moveTo(0, 15);
    // Row 15 lands on 3 * 15 + 7 = 52, and x 0 to 10 becomes 5 to 25. The end pixel is left out
    // after the transform, in device pixels.
    c.lineTo(10, 15);
    Ink line = inkOf(c, clBlack);
    EXPECT_EQ(line.box, (Rect{5, 52, 25, 53})); // width 0 stays one pixel
}

TEST(Canvas, RotatedWorldTransformTurnsShapes)
{
    BitmapCanvas c(60, 60);
    // 90 degrees: x' = -y + 40, y' = x + 10
    c.setWorldTransform(XForm{0, 1, -1, 0, 40, 10});
    c.setPen(pen(psClear, 0));
    c.setBrush(Brush::solid(kRed));
    c.rectangle(0, 0, 30, 11); // 30 wide, 10 high after the clear-pen rule
    Ink ink = inkOf(c, kRed);
    EXPECT_GT(ink.box.height(), ink.box.width());
    // A margin of one pixel leaves room for the one that a clear pen leaves out in each direction.
    EXPECT_NEAR(ink.box.height(), 30, 1);
    EXPECT_NEAR(ink.box.width(), 11, 1);
}

// --- pixels and pictures ---

TEST(Canvas, SetPixelAndGetPixel)
{
    BitmapCanvas c(10, 10);
    c.setPixel(3, 4, kRed);
    // Outside the device: ignored, so the ink count below stays at 1.
    c.setPixel(-1, 4, kRed);
    EXPECT_EQ(c.getPixel(3, 4), kRed);
    EXPECT_EQ(inkNotWhite(c).count, 1);
    // Column 10 is the first one past the right edge; reading outside gives clNone instead of a
    // colour.
    EXPECT_EQ(c.getPixel(10, 0), clNone);
    c.setPixel(0, 0, clBtnFace);
    // A system colour such as clBtnFace is turned into plain red, green and blue when drawn, so
    // reading back gives the resolved colour and not the constant passed in.
    EXPECT_EQ(c.getPixel(0, 0), ResolveColor(clBtnFace));
}

TEST(Canvas, StretchDrawBlendsAlphaAndCopiesOpaquePictures)
{
    QImage argb(2, 2, QImage::Format_ARGB32);
    argb.fill(QColor(255, 0, 0, 128));
    argb.setPixelColor(1, 1, QColor(0, 0, 255, 0)); // fully transparent
    QImage rgb(2, 2, QImage::Format_RGB32);
    rgb.fill(QColor(0, 255, 0));
    BitmapCanvas c(40, 40);
    c.fillRect(Rect{0, 0, 40, 40}, Brush::solid(kBlue));
    // Each source pixel becomes a block of 10 by 10. The transparent one at (1, 1) covers 10 to 19
    // both ways and lets the blue through, so (15, 15) keeps its colour.
    c.stretchDraw(Rect{0, 0, 20, 20}, argb);
    c.stretchDraw(Rect{20, 20, 30, 25}, rgb);
    COLORREF blended = c.getPixel(2, 2);
    // Red at alpha 128 over blue gives 255 * 128 / 255 = 128 of red and 127 of blue; the margin of
    // 2 allows for rounding in the blend.
    EXPECT_NEAR(GetRValue(blended), 128, 2);
    EXPECT_EQ(GetGValue(blended), 0);
    EXPECT_NEAR(GetBValue(blended), 127, 2);
    EXPECT_EQ(c.getPixel(15, 15), kBlue); // transparent quarter, stretched without smoothing
    EXPECT_EQ(inkOf(c, kGreen).box, (Rect{20, 20, 30, 25}));
}

// --- text ---

namespace {
// A negative height asks for that size of the em, not of the cell, as HeightConventions shows. The
// escapement is in tenths of a degree, counterclockwise: 900 reads upward, 2700 downward.
Font testFont(int height = -20, int escapement = 0)
{
    Font f;
    f.face = QStringLiteral("Arial");
    f.height = height;
    f.escapement = escapement;
    return f;
}
} // namespace

TEST(Canvas, TextByEscapementIsRotatedAroundTheReferencePoint)
{
    const QString text = QStringLiteral("HHHHHH");
    for (int esc : {0, 900, 2700}) {
        BitmapCanvas c(200, 200);
        c.setBkMode(bkTransparent);
        c.setFont(testFont(-20, esc));
        c.textOut(100, 100, text);
        Ink ink = inkOf(c, clBlack);
        // Measured along the text whatever its angle, so for upright text cx is compared with the
        // height of the ink.
        Size ext = c.textExtent(text);
        ASSERT_FALSE(ink.empty()) << esc;
        if (esc == 0) {
            EXPECT_GT(ink.box.width(), 3 * ink.box.height());
            EXPECT_GE(ink.box.left, 100);
            EXPECT_GE(ink.box.top, 100);
        } else if (esc == 900) {
            // Reads upward: a tall narrow box above and right of the point.
            EXPECT_GT(ink.box.height(), 3 * ink.box.width());
            EXPECT_LE(ink.box.bottom, 101);
            EXPECT_GE(ink.box.left, 100);
            EXPECT_NEAR(ink.box.height(), ext.cx, 4);
        } else {
            // Reads downward: below and left of the point.
            EXPECT_GT(ink.box.height(), 3 * ink.box.width());
            EXPECT_GE(ink.box.top, 99);
            EXPECT_LE(ink.box.right, 101);
        }
    }
}

TEST(Canvas, OpaqueBackgroundFillsTheTextCell)
{
    for (int esc : {0, 900}) {
        BitmapCanvas c(200, 200);
        c.setBkMode(bkOpaque);
        c.setBkColor(kBlue);
        c.setFont(testFont(-16, esc));
        c.textOut(50, 150, QStringLiteral("Cell"));
        Size ext = c.textExtent(QStringLiteral("Cell"));
        // Takes in the blue ground and the black letters together, which makes the box that of the
        // whole text cell.
        Ink cell = inkOf(c, clWhite, true);
        // Turned by 90 degrees, the cell's length runs upward from the point and its height to the
        // right: x from 50 to 50 + cy, y from 150 - cx to 150.
        if (esc == 0)
            EXPECT_EQ(cell.box, (Rect{50, 150, 50 + ext.cx, 150 + ext.cy}));
        else
            EXPECT_EQ(cell.box, (Rect{50, 150 - ext.cx, 50 + ext.cy, 150}));
    }
}

struct AlignCase {
    const char* name;
    unsigned align;
    int side; // -1 ink left of x, 0 both sides, 1 right of x
    int vert; // -1 above y, 0 around, 1 below
};

class TextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(TextAlign, PlacesTheTextCellAtTheReferencePoint)
{
    const AlignCase& ac = GetParam();
    BitmapCanvas c(300, 200);
    // Opaque mode makes the cell itself visible. Alignment is defined on the cell, while letters
    // stop a little short of its sides.
    c.setBkMode(bkOpaque);
    c.setBkColor(kBlue);
    c.setFont(testFont(-20));
    c.setTextAlign(ac.align);
    const QString text = QStringLiteral("Alignment");
    c.textOut(150, 100, text);
    Ink cell = inkOf(c, clWhite, true);
    Size ext = c.textExtent(text);
    TextMetrics tm = c.textMetrics();
    EXPECT_EQ(cell.box.width(), ext.cx);
    EXPECT_EQ(cell.box.height(), tm.height);
    // Centred text is compared through left + right against 2 * 150, because a cell of odd width
    // cannot be split evenly and may be one off.
    if (ac.side < 0)
        EXPECT_EQ(cell.box.right, 150);
    else if (ac.side > 0)
        EXPECT_EQ(cell.box.left, 150);
    else
        EXPECT_LE(std::abs((cell.box.left + cell.box.right) - 300), 1);
    // For baseline alignment the reference point sits on the baseline, so the cell starts one
    // ascent above it.
    if (ac.vert > 0)
        EXPECT_EQ(cell.box.top, 100);
    else if (ac.vert < 0)
        EXPECT_EQ(cell.box.bottom, 100);
    else
        EXPECT_EQ(cell.box.top, 100 - tm.ascent);
}

INSTANTIATE_TEST_SUITE_P(Flags, TextAlign,
                         ::testing::Values(AlignCase{"left_top", TA_LEFT | TA_TOP, 1, 1},
                                           AlignCase{"right_top", TA_RIGHT | TA_TOP, -1, 1},
                                           AlignCase{"center_top", TA_CENTER | TA_TOP, 0, 1},
                                           AlignCase{"left_bottom", TA_LEFT | TA_BOTTOM, 1, -1},
                                           AlignCase{"right_baseline", TA_RIGHT | TA_BASELINE, -1, 0},
                                           AlignCase{"center_baseline", TA_CENTER | TA_BASELINE, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Canvas, UpdateCpTextStartsAtAndMovesTheCurrentPosition)
{
    BitmapCanvas c(300, 100);
    c.setFont(testFont(-16));
    c.setBkColor(kBlue);
    c.setTextAlign(TA_UPDATECP);
    c.moveTo(20, 30);
    // With TA_UPDATECP the coordinates passed are ignored: the text starts at the current
    // position, (20, 30), and not at (0, 0).
    c.textOut(0, 0, QStringLiteral("abc"));
    int w = c.textWidth(QStringLiteral("abc"));
    EXPECT_EQ(c.currentPosition(), (Point{20 + w, 30}));
    c.textOut(0, 0, QStringLiteral("def"));
    // The second text starts where the first ended, so the two widths add up and the row stays the
    // same.
    EXPECT_EQ(c.currentPosition(), (Point{20 + w + c.textWidth(QStringLiteral("def")), 30}));
    Ink cell = inkOf(c, clWhite, true);
    EXPECT_EQ(cell.box.left, 20);
    EXPECT_EQ(cell.box.top, 30);
    // Right-aligned text ends at the position and moves it back to its start.
    c.setTextAlign(TA_UPDATECP | TA_RIGHT);
    c.moveTo(200, 60);
    c.textOut(0, 0, QStringLiteral("abc"));
    EXPECT_EQ(c.currentPosition(), (Point{200 - w, 60}));
}

TEST(Canvas, AdvanceArrayPlacesEachCharacter)
{
    BitmapCanvas natural(300, 60), spaced(300, 60);
    for (BitmapCanvas* c : {&natural, &spaced}) {
        c->setBkMode(bkTransparent);
        c->setFont(testFont(-20));
    }
    natural.textOut(10, 10, QStringLiteral("I"));
    // Each advance moves the start of the next character: the letters begin at 10, 50 and 110. The
    // last advance, 5, moves no letter and counts only towards the cell width.
    spaced.extTextOut(10, 10, 0, nullptr, QStringLiteral("III"), {40, 60, 5});
    Ink one = inkOf(natural, clBlack);
    Ink three = inkOf(spaced, clBlack);
    EXPECT_EQ(three.box.left, one.box.left);
    EXPECT_EQ(three.box.right, one.box.right + 100);
    // The letters lie far enough apart not to overlap, so three of them have three times the
    // pixels of one.
    EXPECT_EQ(three.count, 3 * one.count);
    // Opaque cell width is the sum of the advances.
    BitmapCanvas cell(300, 60);
    cell.setBkColor(kBlue);
    cell.setFont(testFont(-20));
    cell.extTextOut(10, 10, 0, nullptr, QStringLiteral("III"), {40, 60, 5});
    // 40 + 60 + 5 = 105, whatever the natural width of the letters.
    EXPECT_EQ(inkOf(cell, clWhite, true).box.width(), 105);
}

TEST(Canvas, ExtTextOutOpaqueAndClippedRectangles)
{
    BitmapCanvas c(200, 60);
    c.setBkMode(bkTransparent);
    c.setBkColor(kGreen);
    c.setFont(testFont(-30));
    Rect r{10, 10, 40, 50};
    // ETO_OPAQUE fills the rectangle with the background colour even though the mode is
    // transparent, and ETO_CLIPPED holds back text wider than the 30 pixels. Together they make
    // the ink box exactly r.
    c.extTextOut(10, 10, ETO_OPAQUE | ETO_CLIPPED, &r, QStringLiteral("WWWWWW"));
    Ink all = inkNotWhite(c);
    EXPECT_EQ(all.box, r);
    EXPECT_GT(inkOf(c, kGreen).count, 0);
    EXPECT_GT(inkOf(c, clBlack).count, 0);
    // Clipping ends with the call.
    c.fillRect(Rect{100, 0, 110, 10}, Brush::solid(kRed));
    EXPECT_EQ(inkOf(c, kRed).count, 100);
}

TEST(Canvas, TextIsAliasedByDefault)
{
    BitmapCanvas c(200, 60);
    c.setBkMode(bkTransparent);
    c.setFont(testFont(-24));
    c.textOut(5, 5, QStringLiteral("Aliased text"));
    Ink black = inkOf(c, clBlack), any = inkNotWhite(c);
    EXPECT_GT(black.count, 50);
    // Equal counts mean that no pixel has a shade between black and white; smoothed text would
    // have some, as AntialiasingIsOnlyOnRequest shows.
    EXPECT_EQ(black.count, any.count);
}

TEST(Canvas, DrawTextWrapsAndAlignsLines)
{
    BitmapCanvas c(200, 200);
    c.setFont(testFont(-14));
    Rect r{10, 10, 110, 190};
    const QString text = QStringLiteral("one two three four five six seven eight");
    // DT_CALCRECT writes the measured size into its rectangle, so a copy is measured and r stays
    // whole for the drawing below.
    Rect calc = r;
    int h = c.drawText(text, calc, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(calc.top, 10);
    EXPECT_EQ(calc.bottom, 10 + h);
    EXPECT_LE(calc.width(), 100);
    // The height is a whole number of lines, and more than one of them shows that the text was
    // wrapped.
    EXPECT_EQ(h % c.textMetrics().height, 0);
    EXPECT_GT(h / c.textMetrics().height, 1);
    EXPECT_TRUE(inkNotWhite(c).empty()); // measuring draws nothing
    c.setBkColor(kBlue);
    c.drawText(text, r, DT_WORDBREAK | DT_RIGHT);
    Ink ink = inkOf(c, kBlue);
    EXPECT_EQ(ink.box.right, 110);
    EXPECT_EQ(ink.box.top, 10);
    // Drawing takes up exactly the height measured before, so callers can lay out with DT_CALCRECT
    // and then draw.
    EXPECT_EQ(ink.box.bottom, 10 + h);
}

// --- looking at it ---

TEST(Canvas, SamplePictureIsWritten)
{
    // A sheet of everything above, written where a developer can look at it
    // (CORVANE_CANVAS_SAMPLE names the file; a temporary folder otherwise).
    BitmapCanvas c(320, 240);
    c.setPen(pen(psSolid, 0));
    c.setBrush(Brush::hatched(hsDiagCross, kRed));
    c.setBkColor(RGB(255, 255, 180));
    c.rectangle(10, 10, 90, 70);
    c.setBkMode(bkTransparent);
    c.setBrush(Brush::hatched(hsCross, kBlue));
    c.ellipse(100, 10, 190, 70);
    int y = 80;
    for (int style : {psSolid, psDash, psDot, psDashDot, psDashDotDot}) {
        c.setPen(pen(style, 0));
        c.moveTo(10, y);
        c.lineTo(190, y);
        y += 6;
    }
    c.setPen(pen(psInsideFrame, 6, kGreen));
    c.setBrush(Brush::solid(clWhite));
    c.rectangle(200, 10, 300, 70);
    c.setFont(testFont(-16, 0));
    c.setTextAlign(TA_BASELINE | TA_LEFT);
    c.textOut(10, 140, QStringLiteral("Baseline text, Arial -16"));
    c.setFont(testFont(-14, 900));
    c.textOut(220, 230, QStringLiteral("Rotated 90"));
    c.setFont(testFont(-14, 450));
    c.setTextColor(kRed);
    c.textOut(250, 230, QStringLiteral("45 degrees"));
    // A line along y = 140, the reference point of the baseline text above, so that the letters
    // can be seen to stand on it.
    c.setPen(pen(psSolid, 0, kBlue));
    c.moveTo(10, 140);
    c.lineTo(200, 140);
    // The folder and the picture in it are deleted when the test ends, so only a path given by the
    // environment variable leaves something to look at.
    QTemporaryDir dir;
    QString path = qEnvironmentVariable("CORVANE_CANVAS_SAMPLE", dir.filePath(QStringLiteral("sample.png")));
    ASSERT_TRUE(c.image().save(path));
}

// --- fonts and the recording canvas ---

TEST(Fonts, WindowsFacesMapToTheirMetricCompatibleFaces)
{
    // Besides plain names the table has one in lower case, one that does not exist and an empty
    // one, the last two falling back to the sans face, and a target face that maps to itself.
    struct Case {
        const char* face;
        const char* mapped;
    } cases[] = {{"Arial", "Liberation Sans"},           {"MS Sans Serif", "Liberation Sans"},
                 {"helvetica", "Liberation Sans"},       {"Tahoma", "Liberation Sans"},
                 {"Verdana", "Liberation Sans"},         {"Times New Roman", "Liberation Serif"},
                 {"Courier New", "Liberation Mono"},     {"Courier", "Liberation Mono"},
                 {"No Such Face 123", "Liberation Sans"}, {"Liberation Serif", "Liberation Serif"},
                 {"", "Liberation Sans"}};
    for (const Case& cs : cases)
        EXPECT_EQ(MapFontFace(QString::fromLatin1(cs.face)), QString::fromLatin1(cs.mapped)) << cs.face;
}

TEST(Fonts, HeightConventions)
{
    Font f = testFont(-20);
    TextMeasurer neg(f, 96);
    // A negative height is the em size without its sign. The cell is taller by the internal
    // leading, which is why the next line expects exactly that difference.
    EXPECT_EQ(neg.emPixels(), 20);
    EXPECT_EQ(neg.metrics().internalLeading, neg.metrics().height - 20);
    f.height = 30; // cell height
    TextMeasurer pos(f, 96);
    EXPECT_EQ(pos.metrics().height, 30);
    EXPECT_EQ(pos.metrics().ascent + pos.metrics().descent, 30);
    // Here 30 is the whole cell with its leading, so the em must come out smaller.
    EXPECT_LT(pos.emPixels(), 30);
    f.height = 0; // default: 10 points at the device resolution
    // 10 points are 10 * 96 / 72 = 13.3 pixels at 96 dots per inch and 83.3 at 600, both rounded
    // to the nearest whole pixel.
    EXPECT_EQ(TextMeasurer(f, 96).emPixels(), 13);
    EXPECT_EQ(TextMeasurer(f, 600).emPixels(), 83);
    // Bold text is wider; a given width stretches the text.
    Font bold = testFont(-20);
    bold.weight = 700;
    EXPECT_GT(TextMeasurer(bold, 96).extent(QStringLiteral("Wide text")).cx,
              neg.extent(QStringLiteral("Wide text")).cx);
    Font wide = testFont(-20);
    // Asks for twice the average character width and expects more than one and a half times the
    // text width, which leaves room for the rounding of single characters.
    wide.width = 2 * neg.metrics().aveCharWidth;
    EXPECT_GT(TextMeasurer(wide, 96).extent(QStringLiteral("Wide text")).cx,
              neg.extent(QStringLiteral("Wide text")).cx * 3 / 2);
}

TEST(Fonts, WidthIsTheSumOfCharacterAdvances)
{
    TextMeasurer m(testFont(-13), 96);
    const QString s = QStringLiteral("Depth 1250.5 ft \u00e9\u00fc");
    int sum = 0;
    for (QChar ch : s)
        sum += m.advance(ch);
    // Every character adds its own advance and pairs are not drawn closer together, so a text can
    // be measured piece by piece and the parts added up.
    EXPECT_EQ(m.extent(s).cx, sum);
    std::vector<int> adv = m.advances(s);
    // One advance for each QChar, the accented letters included, so the array can be indexed like
    // the string.
    ASSERT_EQ(adv.size(), std::size_t(s.size()));
    EXPECT_GT(m.advance(QLatin1Char('W')), m.advance(QLatin1Char('i')));
    // Mono faces advance every character alike.
    Font mono = testFont(-13);
    mono.face = QStringLiteral("Courier New");
    TextMeasurer mm(mono, 96);
    EXPECT_EQ(mm.advance(QLatin1Char('W')), mm.advance(QLatin1Char('i')));
}

TEST(RecordingCanvas, RecordsCallsAndStateAsLines)
{
    RecordingCanvas c;
    c.setPen(pen(psDash, 0, kRed));
    c.setBrush(Brush::hatched(hsCross, kBlue));
    c.moveTo(1, 2);
    c.lineTo(3, 4);
    // The corners are given the wrong way round on purpose; the line recorded below has them
    // sorted, as 10,20,30,40.
    c.rectangle(30, 40, 10, 20);
    c.intersectClipRect(Rect{0, 0, 50, 60});
    c.setBkMode(bkTransparent);
    c.textOut(5, 6, QStringLiteral("a \"q\"\n"));
    // Pens are written as style/width/colour with the colour in COLORREF order, blue first, so red
    // reads 0000FF. Shapes and text repeat the state they were drawn with, and quotes and line
    // breaks in a text are escaped to keep each call on one line.
    const std::vector<QString> want{
        QStringLiteral("SetPen 1/0/0000FF"),
        QStringLiteral("SetBrush hatch/4/FF0000"),
        QStringLiteral("MoveTo 1,2"),
        QStringLiteral("Line 1,2,3,4 pen=1/0/0000FF"),
        QStringLiteral("Rectangle 10,20,30,40 pen=1/0/0000FF brush=hatch/4/FF0000"),
        QStringLiteral("Clip 0,0,50,60"),
        QStringLiteral("SetBkMode transparent"),
        QStringLiteral("Text 5,6 \"a \\\"q\\\"\\n\" align=0 font=Arial/-13/0/0/400/0/0/0 color=000000 bk=transparent/FFFFFF"),
    };
    EXPECT_EQ(c.lines(), want);
    EXPECT_EQ(c.linesStartingWith(QStringLiteral("Line ")).size(), 1u);
}

TEST(RecordingCanvas, MeasuresLikeTheBitmapCanvas)
{
    // Both canvases need the same resolution, because a font height of 0 is worked out from it.
    // The three heights cover the em, cell and default conventions.
    RecordingCanvas rec(96);
    BitmapCanvas bmp(10, 10, 96);
    for (Font f : {testFont(-13), testFont(25), testFont(0)}) {
        rec.setFont(f);
        bmp.setFont(f);
        EXPECT_EQ(rec.textExtent(QStringLiteral("Gamma Ray (API)")), bmp.textExtent(QStringLiteral("Gamma Ray (API)")));
        EXPECT_EQ(rec.textMetrics().ascent, bmp.textMetrics().ascent);
    }
}

// --- more rules ---

TEST(Canvas, DrawTextPrefixesAndEllipsis)
{
    RecordingCanvas c;
    // Leaves out the lines for state changes, so each drawText here adds just its text line and
    // lines() can be counted and indexed directly.
    c.setRecordState(false);
    Rect r{0, 0, 500, 100};
    // A doubled ampersand gives a single one, while a lone one is dropped, whether before a letter
    // or at the end of the text. DT_NOPREFIX turns this off.
    c.drawText(QStringLiteral("Sand && Shale &Mix&"), r, DT_SINGLELINE);
    c.drawText(QStringLiteral("Sand && Shale"), r, DT_SINGLELINE | DT_NOPREFIX);
    ASSERT_EQ(c.lines().size(), 2u);
    EXPECT_TRUE(c.lines()[0].startsWith(QStringLiteral("Text 0,0 \"Sand & Shale Mix\""))) << c.lines()[0].toStdString();
    EXPECT_TRUE(c.lines()[1].startsWith(QStringLiteral("Text 0,0 \"Sand && Shale\""))) << c.lines()[1].toStdString();

    for (unsigned ellipsis : {unsigned(DT_END_ELLIPSIS), unsigned(DT_WORD_ELLIPSIS)}) {
        c.clear();
        const QString text = QStringLiteral("Interval Text");
        int full = c.textWidth(text);
        // Half the width the text needs, so it must be shortened.
        Rect narrow{10, 0, 10 + full / 2, 20};
        c.drawText(text, narrow, DT_SINGLELINE | ellipsis);
        ASSERT_EQ(c.lines().size(), 1u);
        QString line = c.lines()[0];
        // Cuts the text out from between the first two quotes of the recorded line.
        int q1 = line.indexOf(QLatin1Char('"')), q2 = line.indexOf(QLatin1Char('"'), q1 + 1);
        QString shown = line.mid(q1 + 1, q2 - q1 - 1);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("..."))) << shown.toStdString();
        EXPECT_TRUE(text.startsWith(shown.chopped(3)));
        EXPECT_LE(c.textWidth(shown), narrow.width());
        // One more wide letter would not fit, so the text was not cut much shorter than necessary.
        EXPECT_GT(c.textWidth(shown + QStringLiteral("W")), narrow.width());
        // Text that fits is left alone.
        c.clear();
        Rect wide{0, 0, full + 1, 20};
        c.drawText(text, wide, DT_SINGLELINE | ellipsis);
        EXPECT_TRUE(c.lines()[0].startsWith(QStringLiteral("Text 0,0 \"Interval Text\"")));
    }
}

TEST(Canvas, EmptyClipRegionDrawsNothing)
{
    BitmapCanvas c(30, 30);
    c.intersectClipRect(Rect{0, 0, 10, 10});
    // The two rectangles have nothing in common. The empty clip that results must stop all drawing
    // and not be taken for having no clip at all.
    c.intersectClipRect(Rect{20, 20, 30, 30});
    c.fillRect(Rect{0, 0, 30, 30}, Brush::solid(kRed));
    c.setPen(pen(psSolid, 0));
    c.moveTo(0, 0);
    c.lineTo(30, 30);
    c.textOut(0, 0, QStringLiteral("x"));
    EXPECT_TRUE(inkNotWhite(c).empty());
}

TEST(Canvas, WidePenLineIsItsWidthAcross)
{
    for (int width : {2, 3, 5, 8}) {
        BitmapCanvas c(60, 40);
        c.setPen(pen(psSolid, width));
        c.moveTo(10, 20);
        c.lineTo(50, 20);
        int rows = 0;
        // Counts down column 30, halfway along the line and clear of its round ends.
        for (int y = 0; y < 40; ++y)
            rows += c.getPixel(30, y) == clBlack;
        EXPECT_EQ(rows, width);
        // Round ends reach past the end points by about half the width.
        Ink ink = inkOf(c, clBlack);
        // For width 8 the ink is expected from about 6 to 55, for width 3 from about 9 to 52; the
        // halves are whole-number divisions, hence the margin of one.
        EXPECT_NEAR(ink.box.left, 10 - width / 2, 1);
        EXPECT_NEAR(ink.box.right, 51 + width / 2, 1);
    }
}

TEST(Canvas, StyledOutlinesOfRectanglesAndEllipses)
{
    for (bool ellipse : {false, true}) {
        BitmapCanvas solid(80, 80), dotted(80, 80);
        for (BitmapCanvas* c : {&solid, &dotted}) {
            c->setPen(pen(c == &solid ? psSolid : psDot, 0));
            c->setBrush(Brush::clear());
            c->setBkMode(bkTransparent);
            if (ellipse)
                c->ellipse(10, 10, 70, 60);
            else
                c->rectangle(10, 10, 70, 60);
        }
        Ink s = inkOf(solid, clBlack), d = inkOf(dotted, clBlack);
        // Dots must reach each side of the shape, otherwise the two boxes would differ.
        EXPECT_EQ(d.box, s.box) << ellipse;
        // Dots: about half of the outline, only on the outline.
        EXPECT_NEAR(double(d.count) / s.count, 0.5, 0.05) << ellipse;
        // Each dotted pixel must also belong to the solid outline: the style only leaves pixels
        // out and never shifts them.
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x)
                if (dotted.getPixel(x, y) == clBlack)
                    ASSERT_EQ(solid.getPixel(x, y), clBlack) << x << "," << y;
    }
}

TEST(Canvas, BrushPatternsStayOnTheDeviceGridUnderRotation)
{
    BitmapCanvas c(80, 80);
    // 0.8 and 0.6 form a pure rotation, as their squares add up to 1. Only the filled area turns;
    // the lines stay level on rows where y % 8 is 4.
    c.setWorldTransform(XForm{0.8, 0.6, -0.6, 0.8, 40, 0}); // turned about 37 degrees
    c.setBkMode(bkTransparent);
    c.fillRect(Rect{0, 0, 60, 60}, Brush::hatched(hsHorizontal, kRed));
    Ink ink = inkOf(c, kRed);
    // Makes sure that enough was drawn for the loop below to have pixels to check.
    ASSERT_GT(ink.count, 100);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            if (c.getPixel(x, y) == kRed)
                ASSERT_EQ(y % 8, 4) << x << "," << y;
}

TEST(Canvas, AntialiasingIsOnlyOnRequest)
{
    BitmapCanvas c(200, 60);
    c.setAntialiasing(true);
    c.setBkMode(bkTransparent);
    c.setFont(testFont(-24));
    c.textOut(5, 5, QStringLiteral("Smooth text"));
    Ink black = inkOf(c, clBlack), any = inkNotWhite(c);
    // Smoothed edges are neither black nor white, so they count as ink but not as black.
    EXPECT_GT(any.count, black.count);
}

TEST(Canvas, BorrowedPainterKeepsItsTransformAsTheBase)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        // Set on the painter before the canvas borrows it, so logical (0, 0) is image pixel (10,
        // 5). The size passed next is what remains of the image: 40 - 10 by 40 - 5.
        p.translate(10, 5);
        QPainterCanvas c(&p, Size{30, 35}, 96, 96);
        c.fillRect(Rect{0, 0, 4, 3}, Brush::solid(kRed));
        c.setPen(pen(psSolid, 0, kBlue));
        c.moveTo(0, 10);
        c.lineTo(5, 10);
    }
    EXPECT_EQ(img.pixelColor(10, 5), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(13, 7), QColor(255, 0, 0));
    // The fill covers x 10 to 13 and y 5 to 7, so 14 is the first column outside. The line
    // likewise covers 10 to 14 on row 15 and leaves out 15.
    EXPECT_EQ(img.pixelColor(14, 7), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(10, 15), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(15, 15), QColor(255, 255, 255));
}

TEST(Canvas, VectorDevicesDrawTheSameShapes)
{
    // A picture records vector drawing like a printer or PDF does; played
    // back onto a bitmap, the shapes land where the bitmap canvas puts them.
    QPicture pic;
    {
        // Lives in its own block so that the recording is finished before the picture is played
        // back.
        QPainterCanvas c(&pic, 96, 96);
        c.fillRect(Rect{5, 5, 25, 15}, Brush::solid(kRed));
        c.setPen(pen(psSolid, 0, kBlue));
        c.setBrush(Brush::solid(kGreen));
        c.rectangle(30, 5, 50, 25);
        c.ellipse(5, 30, 45, 50);
        c.setPen(pen(psDash, 0));
        c.moveTo(5, 55);
        c.lineTo(55, 55);
        c.setFont(testFont(-12));
        c.textOut(5, 60, QStringLiteral("PDF"));
    }
    QImage img(80, 80, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        p.drawPicture(0, 0, pic);
    }
    auto at = [&](int x, int y) { return img.pixelColor(x, y); };
    EXPECT_EQ(at(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(at(24, 14), QColor(255, 0, 0));
    EXPECT_EQ(at(25, 14), QColor(255, 255, 255));
    EXPECT_EQ(at(40, 15), QColor(0, 255, 0));
    EXPECT_EQ(at(30, 15), QColor(0, 0, 255));
    EXPECT_EQ(at(25, 40), QColor(0, 255, 0));
    EXPECT_EQ(at(10, 55), QColor(0, 0, 0));
    EXPECT_EQ(at(10, 56), QColor(255, 255, 255));
    // The dash starts at x = 5 and its 18 pixels end at 22, so this is the last one before the
    // gap.
    EXPECT_EQ(at(22, 55), QColor(0, 0, 0));
    EXPECT_EQ(at(25, 55), QColor(255, 255, 255)); // in the gap after 18 pixels
    bool text = false;
    // Looks for a single pure black pixel around the text instead of fixed positions, which depend
    // on the shapes of the letters.
    for (int y = 60; y < 75; ++y)
        for (int x = 5; x < 30; ++x)
            text |= at(x, y) == QColor(0, 0, 0);
    EXPECT_TRUE(text);
}

TEST(Canvas, DrawsOntoAPdfWriter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    {
        QPdfWriter pdf(path);
        // Comes before the canvas is made, which takes its resolution from the device.
        pdf.setResolution(300);
        QPainterCanvas c(&pdf);
        EXPECT_EQ(c.dpiX(), 300);
        EXPECT_GT(c.deviceSize().cx, 1000);
        c.setPen(pen(psDashDot, 0));
        c.setBrush(Brush::hatched(hsDiagCross, kRed));
        c.rectangle(100, 100, 900, 500);
        c.setPen(pen(psInsideFrame, 12, kBlue));
        c.ellipse(100, 600, 900, 1000);
        c.intersectClipRect(Rect{0, 0, 600, 3000});
        c.setFont(testFont(-60, 300));
        c.textOut(200, 1400, QStringLiteral("Printed text"));
        // Ends drawing while the writer still exists; the writer then goes with the block, and the
        // file is complete before it is opened below.
        c.end();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_GT(f.size(), 1000);
}

TEST(Canvas, OneBitBitmapCanvasHandsOutABlackAndWhitePicture)
{
    BitmapCanvas c(16, 8, 96, QImage::Format_Mono);
    c.fillRect(Rect{0, 0, 4, 8}, Brush::solid(clBlack));
    // A dark grey, to see that it comes out as solid black in the one-bit picture and not as a
    // pattern of dots.
    c.fillRect(Rect{4, 0, 8, 8}, Brush::solid(RGB(100, 100, 100)));
    const QImage& img = c.image();
    EXPECT_EQ(img.format(), QImage::Format_Mono);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 0), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(10, 0), QColor(255, 255, 255));
    // Drawing goes on after the picture was taken.
    c.setPixel(15, 7, clBlack);
    EXPECT_EQ(c.image().pixelColor(15, 7), QColor(0, 0, 0));
}

TEST(Canvas, FarOutCoordinatesAreSafe)
{
    // Every call with corners at the ends of the int range: nothing may
    // overflow, hang or crash, and what shows on the device is plausible.
    const int lo = INT_MIN, hi = INT_MAX;
    const Rect huge{lo, lo, hi, hi};
    // Variant 0 is the plain state, 1 turns by 45 degrees and shrinks, 2 uses a wide pen that has
    // to be moved inward from corners at the ends of the range.
    for (int variant = 0; variant < 3; ++variant) {
        BitmapCanvas bmp(20, 20);
        RecordingCanvas rec;
        for (Canvas* c : {static_cast<Canvas*>(&bmp), static_cast<Canvas*>(&rec)}) {
            if (variant == 1)
                c->setWorldTransform(XForm{0.5, 0.5, -0.5, 0.5, 3, 3});
            if (variant == 2)
                c->setPen(pen(psInsideFrame, 9));
            // Set after the transform, yet still meant in device pixels, so rows 0 to 4 stay
            // protected in all three variants.
            c->excludeClipRect(Rect{lo, lo, hi, 5});
            c->setBrush(Brush::hatched(hsCross, kRed));
            c->rectangle(lo, lo, hi, hi);
            c->ellipse(lo, lo, hi, hi);
            c->fillRect(huge, Brush::solid(kBlue));
            c->frameRect(huge, Brush::solid(kGreen));
            c->polygon({{lo, lo}, {hi, lo}, {hi, hi}});
            c->moveTo(lo, hi);
            c->lineTo(hi, lo);
            c->polyline({{lo, 0}, {hi, 0}, {0, hi}});
            // Three advances of INT_MAX each cannot be added up in an int.
            c->extTextOut(hi - 5, lo + 5, ETO_OPAQUE | ETO_CLIPPED, &huge, QStringLiteral("far"), {hi, hi, hi});
            Rect r = huge;
            c->drawText(QStringLiteral("far out text"), r, DT_WORDBREAK | DT_CENTER | DT_END_ELLIPSIS);
            c->stretchDraw(huge, QImage(2, 2, QImage::Format_ARGB32));
            c->setPixel(lo, hi, kRed);
            c->setTextAlign(TA_UPDATECP);
            // Two short of INT_MAX, so moving the position on by the advances of the next text
            // would pass the end of the range.
            c->moveTo(hi - 2, lo + 2);
            c->extTextOut(0, 0, 0, nullptr, QStringLiteral("far"), {hi, hi, hi});
        }
        EXPECT_FALSE(rec.lines().empty());
        // The excluded top rows stay white.
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(bmp.getPixel(x, 2), clWhite) << x << " variant " << variant;
    }
}

// --- segments drawn in one call ---

TEST(Canvas, LineSegmentsDrawWhatTheCallsOneByOneDraw)
{
    // Lines in every direction, single pixels, segments leaving the picture,
    // under no clip, a rectangle, a region of two rectangles, a polygon (a
    // path inside its box) and a world transform; with a thin and a styled
    // pen (the general path).
    std::vector<Point> ends;
    for (int i = 0; i < 60; ++i) {
        // Start points run from -10 to 119 across and from -10 to 99 down on a canvas of 120 by
        // 100, so some segments begin outside it.
        const int x = (i * 37) % 130 - 10, y = (i * 53) % 110 - 10;
        ends.push_back({x, y});
        // Every seventh pair is a single point. Otherwise the end lies up to 5 across and 18 down
        // or up from the start: for i = 1, from (27, 43) to (23, 28).
        ends.push_back(i % 7 == 0 ? Point{x, y} : Point{x + (i % 11) - 5, y + (i % 13) * 3 - 18});
    }
    struct Setup {
        const char* name;
        std::function<void(Canvas&)> apply;
    };
    const Setup setups[] = {
        {"no clip", [](Canvas&) {}},
        {"rectangle clip", [](Canvas& c) { c.intersectClipRect(Rect{10, 5, 90, 70}); }},
        {"two-rectangle clip",
         [](Canvas& c) {
             Region r = Region::fromRect(Rect{0, 0, 50, 50});
             r.combine(Region::fromRect(Rect{60, 40, 100, 100}), RegionOp::Or);
             c.selectClipRgn(&r);
         }},
        {"polygon clip",
         [](Canvas& c) { c.intersectClipPolygon({{10, 10}, {100, 90}, {100, 10}, {10, 90}}, pfAlternate); }},
        {"transform", [](Canvas& c) { c.setWorldTransform(XForm{1, 0, 0, 1, 7, -3}); }},
        {"dashed pen", [](Canvas& c) { c.setPen(pen(psDash, 1, kBlue)); }},
        {"wide pen", [](Canvas& c) { c.setPen(pen(psSolid, 3, kBlue)); }},
    };
    for (const Setup& s : setups) {
        BitmapCanvas batch(120, 100), single(120, 100);
        for (BitmapCanvas* c : {&batch, &single}) {
            // The default pen comes first, so that the two pen setups can replace it.
            c->setPen(pen(psSolid, 0, kBlue));
            s.apply(*c);
        }
        // The points are read in pairs. Lines take the pen's colour, while `kRed` is for the end
        // pixels that lineTo leaves out.
        batch.lineSegments(ends, kRed);
        for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
            if (ends[i] == ends[i + 1]) {
                // A pair of equal points is just a pixel in the end colour and does not move the
                // current position.
                single.setPixel(ends[i].x, ends[i].y, kRed);
            } else {
                single.moveTo(ends[i].x, ends[i].y);
                single.lineTo(ends[i + 1].x, ends[i + 1].y);
                // Painted before the next segment starts, because segments cross: a later line has
                // to cover this pixel just as it does in the batch.
                single.setPixel(ends[i + 1].x, ends[i + 1].y, kRed);
            }
        }
        EXPECT_TRUE(batch.image() == single.image()) << s.name;
        EXPECT_EQ(batch.currentPosition(), single.currentPosition()) << s.name;
        EXPECT_GT(inkNotWhite(batch).count, 100) << s.name;
    }
    // A back end without its own way records the calls one by one.
    RecordingCanvas rec, one;
    rec.lineSegments({{1, 2}, {5, 6}, {3, 3}, {3, 3}}, kRed);
    one.moveTo(1, 2);
    one.lineTo(5, 6);
    one.setPixel(5, 6, kRed);
    one.setPixel(3, 3, kRed);
    EXPECT_EQ(rec.text(), one.text());
}

// A polygon clip kept as a path: drawing lands only inside the polygon (by
// its fill mode), the clip box is the polygon's, and the clip goes with the
// saved state or when a region is selected.
TEST(CanvasClipPolygon, ClipsToThePolygonUntilRestoredOrReplaced)
{
    BitmapCanvas c(100, 100);
    // A bow tie: two triangles meeting at (50, 50).
    const std::vector<Point> bowTie = {{10, 10}, {90, 90}, {90, 10}, {10, 90}};
    c.saveDC();
    c.intersectClipPolygon(bowTie, pfAlternate);
    // Reaches 91 because the corners at 90 count as part of the box, whose right and bottom are
    // one past the last pixel.
    EXPECT_EQ(c.clipBox(), (Rect{10, 10, 91, 91}));
    c.fillRect(Rect{0, 0, 100, 100}, Brush::solid(clBlack));
    // -1 restores the state saved last.
    c.restoreDC(-1);
    EXPECT_EQ(c.getPixel(20, 50), clBlack);  // left triangle
    EXPECT_EQ(c.getPixel(80, 50), clBlack);  // right triangle
    EXPECT_EQ(c.getPixel(50, 20), clWhite);  // above the crossing
    EXPECT_EQ(c.getPixel(50, 80), clWhite);  // below it
    EXPECT_EQ(c.getPixel(5, 50), clWhite);   // outside the box
    // Restored: the whole device again.
    EXPECT_FALSE(c.hasClipRegion());
    c.fillRect(Rect{0, 0, 100, 100}, Brush::solid(COLORREF(0x0000FF)));
    EXPECT_EQ(c.getPixel(50, 20), COLORREF(0x0000FF));

    // A region selected after the polygon replaces it.
    c.intersectClipPolygon(bowTie, pfAlternate);
    const Region top = Region::fromRect(Rect{0, 0, 100, 30});
    c.selectClipRgn(&top);
    c.fillRect(Rect{0, 0, 100, 100}, Brush::solid(COLORREF(0xFF0000)));
    // (50, 20) lies above the crossing, outside the bow tie, so blue here shows that the polygon
    // no longer clips. (50, 50) is below the selected region's 30 rows and keeps the earlier red.
    EXPECT_EQ(c.getPixel(50, 20), COLORREF(0xFF0000));
    EXPECT_EQ(c.getPixel(50, 50), COLORREF(0x0000FF));
}
