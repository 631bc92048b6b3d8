// The renderer's fill records: vector pattern fills in the body and in
// sections (tiled at the device's resolution), colour ramps, hatches and
// solid rectangles.
#include "compiledlog/CorvObject.h"

#include "foundation/ColorRamp.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

// The most strokes (cells times segments) one fill may draw on the part of
// the device it can reach; a fill that asks for more (cells of a few pixels
// over a whole page) draws no pattern. A real pattern over a full page at
// density 1 needs a few tens of thousands.
constexpr double kMaxStrokes = 2.0e5;

// The box between two corners, whichever way round they come.
plat::Rect OrderedRect(int x1, int y1, int x2, int y2)
{
    return plat::Rect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

int RoundToPixel(double v)
{
    return plat::RoundHalfEven(v);
}

} // namespace

// Brush of a stored brush style.
plat::Brush BrushOfStyle(int style, plat::COLORREF colour)
{
    switch (style) {
    case 0: return plat::Brush::solid(colour);
    case 1: return plat::Brush::clear();
    case 3: return plat::Brush::hatched(plat::hsVertical, colour);
    case 4: return plat::Brush::hatched(plat::hsFDiagonal, colour);
    case 5: return plat::Brush::hatched(plat::hsBDiagonal, colour);
    case 6: return plat::Brush::hatched(plat::hsCross, colour);
    case 7: return plat::Brush::hatched(plat::hsDiagCross, colour);
    // Style 2 and every value without a case of its own land here, so an unknown style gives a
    // horizontal hatch rather than an empty box.
    default: return plat::Brush::hatched(plat::hsHorizontal, colour);
    }
}

// Lays the cell out in a grid that starts at the box's bottom left corner, columns counted to the
// right and rows upward. With ownPens it makes its pens and its dot size from foreground and
// penWidth; without, it draws with the canvas's current pen and takes dotRadius. It sets no clip
// of its own, so the caller must have set one, or the strokes of the edge cells run past the box.
void corv_object::TilePattern(const TPatternCell& cell, int left, int top, int right, int bottom, double scaleX,
                              double scaleY, plat::COLORREF foreground, std::int32_t penWidth, bool ownPens,
                              int dotRadius, bool fillDots)
{
    if (cell.segments.empty())
        return;
    // One cell unit is 0.02 inch at scale 1: at 100 pixels per inch that is 2 pixels, so a cell 10
    // units wide repeats every 20 pixels.
    const double xu = scaleX * 0.02 * PixelsPerInch;
    const double yu = scaleY * 0.02 * PixelsPerInch;
    const double stepX = cell.cellWidth * xu;
    const double stepY = cell.cellHeight * yu;
    // The steps are divisors below. The negated comparison turns away NaN along with zero and
    // negative steps.
    if (!(stepX > 0) || !(stepY > 0) || !std::isfinite(stepX) || !std::isfinite(stepY))
        return;
    // A box 100 pixels wide with a step of 20 gets 5 + 1 = 6 columns; the extra one covers a last
    // cell that is cut off by the edge. A box whose right lies left of its left gives 0 or less
    // and draws nothing.
    const double nx = std::floor((double(right) - left) / stepX) + 1;
    const double ny = std::floor((double(bottom) - top) / stepY) + 1;
    if (nx < 1 || ny < 1)
        return;
    // Only the cells that can reach the clip box are drawn: a segment
    // reaches at most its coordinates' extent (and a dot's radius) from its
    // cell's corner.
    double reachX = stepX, reachY = stepY;
    for (const TLibrarySegment& sg : cell.segments) {
        reachX = std::max({reachX, std::fabs(xu * sg.x1), std::fabs(xu * sg.x2)});
        reachY = std::max({reachY, std::fabs(yu * sg.y1), std::fabs(yu * sg.y2)});
    }
    // A thick stroke paints beside its line, so the pen's width counts towards the reach. The max
    // keeps the division off zero.
    const double penReach = ownPens ? std::fabs(double(penWidth) * PenScale / std::max(1, screenPpi())) : 0.0;
    reachX += std::abs(dotRadius) + penReach + 2;
    reachY += std::abs(dotRadius) + penReach + 2;
    const plat::Rect clip = Canvas->clipBox();
    // First column that can touch the clip box. With left 0, a step of 20, a reach of 22 and a
    // clip starting at 100, it is floor(78 / 20) = 3. The end, i1, is exclusive and never exceeds
    // nx.
    const double i0 = std::max(0.0, std::floor((clip.left - reachX - double(left)) / stepX));
    const double i1 = std::min(nx, std::ceil((clip.right + reachX - double(left)) / stepX) + 1);
    // Rows count upward from the bottom, so the first row comes from the clip's bottom edge and
    // the last from its top edge.
    const double j0 = std::max(0.0, std::floor((double(bottom) - clip.bottom - reachY) / stepY));
    const double j1 = std::min(ny, std::ceil((double(bottom) - clip.top + reachY) / stepY) + 1);
    // The counts are doubles, so a huge product cannot overflow before it is compared. 200 by 200
    // cells of 5 segments make exactly 200000 strokes and are still drawn.
    if (!(i1 > i0) || !(j1 > j0) || (i1 - i0) * (j1 - j0) * double(cell.segments.size()) > kMaxStrokes)
        return;

    const plat::Pen keepPen = Canvas->pen();
    const plat::Brush keepBrush = Canvas->brush();
    plat::Pen strokePen = keepPen;
    plat::Pen dotPen = keepPen;
    int half = dotRadius, extra = 0;
    if (ownPens) {
        Canvas->setBrush(plat::Brush::solid(foreground));
        const int w = penPixels(penWidth);
        strokePen = plat::Pen{plat::psSolid, w, foreground};
        dotPen = plat::Pen{plat::psSolid, 0, foreground};
        // The pen's width replaces dotRadius here. A width of 5 gives half 2 and extra 1, so a dot
        // spans X1 - 2 to X1 + 3, which is 5 pixels; a width of 1 gives half 0 and the dot becomes
        // a single pixel.
        half = w / 2;
        extra = w % 2;
        Canvas->setPen(strokePen);
    } else if (fillDots) {
        Canvas->setBrush(plat::Brush::solid(keepPen.color));
    }
    const plat::COLORREF pixelColour = ownPens ? foreground : keepPen.color;

    for (double j = j0; j < j1; ++j) {
        // Each cell's corner is worked out from its index rather than by adding steps, so rounding
        // errors do not build up across a page.
        const double y0 = bottom - j * stepY;
        for (double i = i0; i < i1; ++i) {
            const double x0 = left + i * stepX;
            for (const TLibrarySegment& s : cell.segments) {
                const int X1 = RoundToPixel(x0 + xu * s.x1), Y1 = RoundToPixel(y0 - yu * s.y1);
                const int X2 = RoundToPixel(x0 + xu * s.x2), Y2 = RoundToPixel(y0 - yu * s.y2);
                // The test is made on rounded pixels: a stored dot and a segment scaled down to
                // less than a pixel are both drawn as dots.
                if (X1 != X2 || Y1 != Y2) {
                    Canvas->moveTo(X1, Y1);
                    Canvas->lineTo(X2, Y2);
                    // Paints the end pixel on its own, so the stroke includes its end point
                    // whether or not lineTo covers it.
                    Canvas->setPixel(X2, Y2, pixelColour);
                } else if (half > 0) {
                    if (ownPens) {
                        // The dot's outline is drawn with the width 0 pen, as the stroke pen would
                        // make the dot wider; the stroke pen must be back before the next segment.
                        Canvas->setPen(dotPen);
                        Canvas->ellipse(X1 - half, Y1 - half, X1 + half + extra, Y1 + half + extra);
                        Canvas->setPen(strokePen);
                    } else {
                        Canvas->ellipse(X1 - half, Y1 - half, X1 + half, Y1 + half);
                    }
                } else {
                    Canvas->setPixel(X1, Y1, pixelColour);
                }
            }
        }
    }
    Canvas->setPen(keepPen);
    // After filled dots in the canvas's pen the brush is left clear, not as it was found. With
    // neither flag the brush was not touched and needs nothing.
    if (ownPens || fillDots)
        Canvas->setBrush(fillDots && !ownPens ? plat::Brush::clear() : keepBrush);
}

// slot 52
void corv_object::FillPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1, double x2,
                                     double y2, double scaleX, double scaleY, plat::COLORREF background,
                                     plat::COLORREF foreground, std::uint8_t inset, std::uint8_t embedded)
{
    std::optional<TPatternBytes> record;
    // The embedded pattern is read before any return, so the read takes place even when the fill
    // turns out to lie off the page.
    if (embedded) {
        TPatternBytes b;
        ReadEmbeddedPattern(b);
        record = b;
    }
    const double lx = std::min(x1, x2), rx = std::max(x1, x2);
    // Body y grows upward, so the lower y maps to the bottom edge of the box and the higher y to
    // its top.
    const double lowY = std::min(y1, y2), highY = std::max(y1, y2);
    int left = MapX(lx), right = MapX(rx);
    const int bottom = MapY(lowY);
    int top = MapY(highY);
    // Left 10 and right 13 become 11 and 12. A difference of 2 is left alone: shrinking it would
    // make both edges equal, and the width test below would skip the fill.
    if (inset && right - left > 2) {
        ++left;
        --right;
    }
    if (bottom < BodyTop)
        return;
    top = std::max(top, BodyTop);
    if (right - left >= 1) {
        // The added 1 takes the right and bottom pixel lines into the box, because a rectangle's
        // far edges are exclusive.
        plat::Region clip = plat::Region::fromRect(plat::Rect{left, top, right + 1, bottom + 1});
        clip.combine(BodyClip, plat::RegionOp::And);
        if (clip.isEmpty())
            return;
        clipTo(clip);
        // A white background is not painted, so what was drawn there earlier stays visible between
        // the strokes.
        if (background != plat::clWhite)
            Canvas->fillRect(plat::Rect{left, top, right + 1, bottom + 1}, plat::Brush::solid(background));
        // A pattern number outside the library draws no pattern.
        if (pattern <= 1000) {
            if (!embedded)
                record = libraries().readPattern(pattern);
            if (record) {
                const TPatternCell cell = TPatternCell::fromRecord(*record);
                TilePattern(cell, left, top, right, bottom, scaleX, scaleY, foreground, penWidth, true, 0, false);
            }
        }
    }
    // The edges follow the unshrunken corners. DrawLine sets its own clip and drops it afterwards,
    // so the fill's clip no longer holds from the first edge on.
    if (inset && foreground != plat::clWhite) {
        SetPenWidth(0);
        DrawLine(x1, y1, x1, y2);
        DrawLine(x1, y2, x2, y2);
        DrawLine(x2, y1, x2, y2);
        DrawLine(x1, y1, x2, y1);
    }
    clipNone();
}

// slot 57
void corv_object::FillSectionPatternColored(std::int32_t pattern, std::int32_t penWidth, double x1, double y1,
                                            double x2, double y2, double scaleX, double scaleY,
                                            plat::COLORREF background, plat::COLORREF foreground, std::uint8_t inset,
                                            std::uint8_t section, std::uint8_t embedded)
{
    std::optional<TPatternBytes> record;
    if (embedded) {
        TPatternBytes b;
        ReadEmbeddedPattern(b);
        record = b;
    }
    const double lx = std::min(x1, x2), rx = std::max(x1, x2);
    // Section y grows downward, the other way round from the body: the smaller y is the top edge.
    const double ty = std::min(y1, y2), by = std::max(y1, y2);
    int top = 0, bottom = 0;
    if (!MapSectionY(section, ty, top) || !MapSectionY(section, by, bottom))
        return;
    if (footerBelowPage(section, top))
        return;
    const int left = MapX(lx), right = MapX(rx);
    // This clip ends one pixel short of the rectangle filled below on the right and at the bottom,
    // so the clip decides where the background stops.
    const plat::Region clip = plat::Region::fromRect(plat::Rect{left, top, right, bottom});
    clipTo(clip);
    Canvas->fillRect(plat::Rect{left, top, right + 1, bottom + 1}, plat::Brush::solid(background));
    plat::COLORREF outline = foreground;
    if (!embedded && pattern >= 0 && pattern <= 1000)
        record = libraries().readPattern(pattern);
    if (record) {
        // A record that exists but holds no segments turns the outline to the background's colour,
        // so the frame blends into the box. A record that could not be found keeps the foreground
        // colour.
        const TPatternCell cell = TPatternCell::fromRecord(*record);
        if (!cell.segments.empty())
            TilePattern(cell, left, top, right, bottom, scaleX, scaleY, foreground, penWidth, true, 0, false);
        else
            outline = background;
    }
    if (inset) {
        Canvas->setPen(plat::Pen{plat::psSolid, 0, outline});
        // DrawSectionLine drops the clip before it draws, so the right and bottom edges appear
        // although they lie outside this fill's clip.
        DrawSectionLine(section, lx, ty, rx, ty);
        DrawSectionLine(section, rx, ty, rx, by);
        DrawSectionLine(section, rx, by, lx, by);
        DrawSectionLine(section, lx, by, lx, ty);
    }
    clipNone();
}

// The dot radius of the older pattern records at the renderer's resolution.
static int OldPatternDotRadius(int ppi)
{
    // A radius of 0 makes TilePattern set single pixels. Above 100 the hundreds are halved,
    // rounding down but not below 1: 150 gives 1, 300 gives 1 and 600 gives 3.
    if (ppi <= 100)
        return 0;
    int m = ppi / 100;
    if (m > 1)
        m /= 2;
    return m;
}

// slot 51
void corv_object::FillPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2, double y2,
                              double scaleX, double scaleY)
{
    // The pen is changed before the page tests and is not put back: even a fill that lies off the
    // page leaves the canvas with this colour and a pen of width 0.
    const plat::COLORREF c = printerSafeColor(Canvas->pen().color);
    setPenColor(c);
    setBrushColor(c);
    plat::Pen p = Canvas->pen();
    p.width = 0;
    Canvas->setPen(p);
    const double lx = std::min(x1, x2), rx = std::max(x1, x2);
    const double lowY = std::min(y1, y2), highY = std::max(y1, y2);
    const int left = MapX(lx), right = MapX(rx);
    const int bottom = MapY(lowY);
    int top = MapY(highY);
    if (bottom < BodyTop)
        return;
    top = std::max(top, BodyTop);
    plat::Region clip = plat::Region::fromRect(plat::Rect{left, top, right, bottom});
    clip.combine(BodyClip, plat::RegionOp::And);
    if (clip.isEmpty())
        return;
    clipTo(clip);
    // A number outside the range skips the pattern, but the outline is still drawn.
    if (pattern >= 0 && pattern <= 1000) {
        if (auto rec = libraries().readPattern(pattern))
            TilePattern(TPatternCell::fromRecord(*rec), left, top, right, bottom, scaleX, scaleY, c, 0, false,
                        OldPatternDotRadius(PixelsPerInch), false);
    }
    if (outline) {
        DrawLine(lx, lowY, lx, highY);
        DrawLine(lx, highY, rx, highY);
        DrawLine(rx, lowY, rx, highY);
        DrawLine(lx, lowY, rx, lowY);
    }
    clipNone();
}

// slot 54
void corv_object::FillSectionPattern(std::int32_t pattern, std::uint8_t outline, double x1, double y1, double x2,
                                     double y2, double scaleX, double scaleY, std::uint8_t section)
{
    const double lx = std::min(x1, x2), rx = std::max(x1, x2);
    const double ty = std::min(y1, y2), by = std::max(y1, y2);
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, ty, by, top, bottom))
        return;
    const plat::COLORREF c = printerSafeColor(Canvas->pen().color);
    setPenColor(c);
    setBrushColor(c);
    plat::Pen p = Canvas->pen();
    p.width = 0;
    Canvas->setPen(p);
    const int left = MapX(lx), right = MapX(rx);
    plat::Region clip = plat::Region::fromRect(plat::Rect{left, top, right, bottom});
    clip.combine(PageClip, plat::RegionOp::And);
    if (clip.isEmpty())
        return;
    clipTo(clip);
    if (pattern >= 0 && pattern <= 1000) {
        // The last argument makes TilePattern fill its dots in the pen's colour and leave the
        // brush clear, unlike in FillPattern.
        if (auto rec = libraries().readPattern(pattern))
            TilePattern(TPatternCell::fromRecord(*rec), left, top, right, bottom, scaleX, scaleY, c, 0, false,
                        OldPatternDotRadius(PixelsPerInch), true);
    }
    if (outline) {
        DrawSectionLine(section, lx, ty, rx, ty);
        DrawSectionLine(section, rx, ty, rx, by);
        DrawSectionLine(section, rx, by, lx, by);
        DrawSectionLine(section, lx, by, lx, ty);
    }
    clipNone();
}

// slot 53
void corv_object::FillColorRamp(std::int32_t firstValue, std::int32_t secondValue, double topY, double leftX,
                                double bottomY, double rightX, double endX, std::uint8_t reversed)
{
    int bottom = MapY(bottomY), top = MapY(topY);
    // The box must overlap the body by more than a shared edge, or nothing is drawn.
    if (!(BodyTop < bottom && top < BodyBottom))
        return;
    top = std::max(top, BodyTop);
    bottom = std::min(bottom, PageHeightPx);
    int left = MapX(leftX), right = MapX(rightX);
    clipTo(BodyClip);
    const plat::Pen keep = Canvas->pen();
    // The ramp must be built before an edge is moved: its width is the full span from leftX to
    // rightX, while the fill stops at endX. With these at 100, 300 and 150 the ramp is 200 wide;
    // reversed fills 100 to 150, otherwise 150 to 300.
    TDrawHSV hsv(*Canvas, plat::COLORREF(firstValue), plat::COLORREF(secondValue), right - left, reversed != 0);
    if (reversed)
        right = MapX(endX);
    else
        left = MapX(endX);
    hsv.FillRect(left, top, right, bottom);
    Canvas->setPen(keep);
    clipNone();
}

// slot 55
void corv_object::FillSectionColorRamp(std::uint8_t section, std::int32_t firstValue, std::int32_t secondValue,
                                       std::uint8_t reversed, double leftX, double topY, double rightX,
                                       double bottomY)
{
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, topY, bottomY, top, bottom))
        return;
    const int left = MapX(leftX), right = MapX(rightX);
    clipNone();
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    // Taken after the change to black, so in black and white the pen stays black once the ramp is
    // drawn.
    const plat::Pen keep = Canvas->pen();
    TDrawHSV hsv(*Canvas, plat::COLORREF(firstValue), plat::COLORREF(secondValue), right - left, reversed != 0);
    hsv.FillRect(left, std::min(top, bottom), right, std::max(top, bottom));
    Canvas->setPen(keep);
}

void corv_object::drawHatchedBox(const plat::Rect& r, std::uint8_t brushStyle, plat::COLORREF colour)
{
    // Starting from white means that a clear brush style shows a white box, not what lay beneath
    // it.
    Canvas->fillRect(r, plat::Brush::solid(plat::clWhite));
    plat::Pen p = Canvas->pen();
    p.width = 0;
    p.style = plat::psSolid;
    Canvas->setPen(p);
    Canvas->setBkColor(plat::clWhite);
    Canvas->setBrush(BrushOfStyle(brushStyle, colour));
    Canvas->rectangle(r);
    // The brush ends clear, and the pen set above stays on the canvas with width 0 and solid
    // style.
    setBrushClear();
}

// slot 56
void corv_object::FillSectionHatch(std::uint8_t section, std::uint8_t brushStyle, plat::COLORREF colour,
                                   std::uint8_t, double x1, double y1, double x2, double y2)
{
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, y1, y2, top, bottom))
        return;
    const plat::Rect r = OrderedRect(MapX(x1), top, MapX(x2), bottom);
    clipNone();
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    drawHatchedBox(r, brushStyle, colour);
}

// slot 71
void corv_object::FillHatch(std::uint8_t brushStyle, plat::COLORREF colour, double x1, double y1, double x2, double y2,
                            std::uint8_t)
{
    const plat::COLORREF c = bwColor(colour);
    const plat::Rect r = OrderedRect(MapX(x1), MapY(y1), MapX(x2), MapY(y2));
    clipTo(BodyClip);
    // The left pixel column stays unpainted: a box from 10 to 50 is drawn from 11 to 50.
    const plat::Rect inner{r.left + 1, r.top, r.right, r.bottom};
    drawHatchedBox(inner, brushStyle, c);
    clipNone();
}

// slot 58
void corv_object::FillSectionRect(plat::COLORREF colour, std::uint8_t section, double x1, double y1, double x2,
                                  double y2)
{
    int top = 0, bottom = 0;
    if (!mapSectionSpan(section, y1, y2, top, bottom))
        return;
    const plat::Rect r = OrderedRect(MapX(x1), top, MapX(x2), bottom);
    clipNone();
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    Canvas->fillRect(r, plat::Brush::solid(colour));
}

// slot 64
void corv_object::FillSolidRect(plat::COLORREF colour, double x1, double y1, double x2, double y2)
{
    const plat::COLORREF c = bwColor(colour);
    Canvas->setBrush(plat::Brush::solid(c));
    const plat::Rect r = OrderedRect(MapX(x1), MapY(y1), MapX(x2), MapY(y2));
    clipTo(BodyClip);
    Canvas->fillRect(r, plat::Brush::solid(c));
    clipNone();
    // The brush is left clear; the one in use before the call is not kept.
    setBrushClear();
}
