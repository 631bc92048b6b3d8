// The renderer's line records: lines, arrows, column and section lines,
// arcs, polylines, line runs, rectangle outlines, polygon fills in solid
// colour and colour ramps, and the fill between two cross-plot curves.
#include "compiledlog/CorvObject.h"

#include "foundation/StyledLines.h"
#include "foundation/ColorRamp.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int StyleCode(int penStyle)
{
    // The inside-frame pen draws solid lines.
    return penStyle == plat::psInsideFrame ? plat::psSolid : penStyle;
}

// Puts the canvas's pen and brush back as they were when it was made; made
// before a TStyledLineRun, it outlives it, so the run draws with its pen.
struct KeepPenAndBrush {
    explicit KeepPenAndBrush(plat::Canvas& c) : canvas(c), pen(c.pen()), brush(c.brush()) {}
    ~KeepPenAndBrush()
    {
        canvas.setPen(pen);
        canvas.setBrush(brush);
    }
    // Held by reference, so the canvas must outlive this object; the pen and brush are copies.
    plat::Canvas& canvas;
    const plat::Pen pen;
    const plat::Brush brush;
};

} // namespace

// Draws one piece of a line and carries the dash position in phase: a caller that passes the same
// variable for the next piece gets dashes that run on across the joint. It puts back the pen but
// not the brush, which the shorter overload takes care of.
void corv_object::styledLine(int x1, int y1, int x2, int y2, int& phase, int clipBottom, int style,
                             plat::COLORREF colour, int width)
{
    const plat::Pen keep = Canvas->pen();
    DrawStyledLine(x1, y1, x2, y2, clipBottom, phase, *Canvas, StyleCode(style), colour, width);
    Canvas->setPen(keep);
}

void corv_object::styledLine(int x1, int y1, int x2, int y2, int& phase, int clipBottom)
{
    const plat::Pen p = Canvas->pen();
    const plat::Brush b = Canvas->brush();
    styledLine(x1, y1, x2, y2, phase, clipBottom, p.style, p.color, p.width);
    Canvas->setBrush(b);
}

// slot 49
void corv_object::DrawLine(double x1, double y1, double x2, double y2)
{
    setPenColor(printerSafeColor(Canvas->pen().color));
    applyLineBrushRule();
    int ax = MapX(x1), ay = MapY(y1), bx = MapX(x2), by = MapY(y2);
    // Sorts the ends from top to bottom, so that the tests below can take ay as the upper end and
    // by as the lower.
    if (by < ay) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (by < 0 || ay > BodyBottom)
        return;
    // A vertical line can be cut to the body without changing its course: with the body's top at
    // 50, a line from 10 to 400 becomes 50 to 400. Cutting y alone would change the slope of a
    // slanted line, so that is left to the clip.
    if (ax == bx) {
        by = std::min(by, BodyBottom);
        ay = std::max(ay, BodyTop);
    }
    clipTo(BodyClipInclusive);
    int phase = 0;
    styledLine(ax, ay, bx, by, phase, PageHeightPx);
    clipNone();
}

// slot 50
void corv_object::DrawArrow(double x1, double y1, double x2, double y2, double headSize)
{
    // DrawLine ends by dropping its clip, so the head has to set one again below.
    DrawLine(x1, y1, x2, y2);
    const plat::COLORREF c = printerSafeColor(Canvas->pen().color);
    setPenColor(c);
    const plat::Point tip{MapX(x1), MapY(y1)};
    const plat::Point other{MapX(x2), MapY(y2)};
    if (other.y < 0 || tip.y > BodyBottom)
        return;
    clipTo(BodyClip);
    Canvas->setBrush(plat::Brush::solid(c));
    // A dashed shaft must not give the head a dashed edge.
    plat::Pen p = Canvas->pen();
    p.style = plat::psSolid;
    Canvas->setPen(p);
    // The head size is in inches: 0.1 at 300 pixels per inch gives 30 pixels.
    const int size = plat::RoundHalfEven(PixelsPerInch * headSize);
    // The direction runs from the tip, which is the first point, back along the shaft. The two
    // rear corners lie 15 degrees to either side of it, so the head opens by 30 degrees.
    const double d = AzimuthDegrees(double(other.x) - tip.x, double(other.y) - tip.y);
    double ax = 0, ay = 0, bx = 0, by = 0;
    PolarToXY(tip.x, tip.y, d + 15, size, ax, ay);
    PolarToXY(tip.x, tip.y, d - 15, size, bx, by);
    Canvas->polygon({tip, {plat::RoundHalfEven(ax), plat::RoundHalfEven(ay)},
                     {plat::RoundHalfEven(bx), plat::RoundHalfEven(by)}});
    clipNone();
}

// slot 31
void corv_object::DrawColumnLine(double x)
{
    setPenColor(printerSafeColor(Canvas->pen().color));
    applyLineBrushRule();
    const int px = MapX(x);
    clipTo(ColumnClip);
    // Below a header the line starts at the header's bottom edge; on the later pages of a log that
    // is not continuous it starts at the top of the page.
    const int top = (header.Continuous || CurrentPage <= 0) ? HeaderBottom : 0;
    // A negative footer height makes the line end at the log's bottom value instead of at the
    // footer.
    const int bottom = header.Footer1Height < 0 ? MapY(header.BottomY) : FooterTop;
    int phase = 0;
    // The bottom limit is read back from the canvas, so the column clip must be set before this
    // call.
    styledLine(px, top, px, bottom, phase, Canvas->clipBox().bottom);
    clipNone();
}

// slot 39
void corv_object::DrawSectionLine(std::uint8_t section, double x1, double y1, double x2, double y2)
{
    int ay = 0, by = 0;
    if (!mapSectionSpan(section, y1, y2, ay, by))
        return;
    const int ax = MapX(x1), bx = MapX(x2);
    // A vertical line is made one pixel longer in the direction it runs: 100 to 200 ends at 201,
    // and 200 to 100 ends at 99. With equal ends it goes one pixel down, so that it still has a
    // length.
    if (ax == bx) {
        if (by > ay)
            ++by;
        else if (by < ay)
            --by;
        else
            ++by;
    }
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    applyLineBrushRule();
    // This also removes a clip set by the caller; the section fills that draw their outline
    // through here lose theirs at the first edge.
    clipNone();
    int phase = 0;
    styledLine(ax, ay, bx, by, phase, PageHeightPx);
}

// slot 27 (and circles through the base DrawCircle)
void corv_object::DrawArc(double cx, double cy, double radius, double firstAngle, double secondAngle)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    double a1 = firstAngle, a2 = secondAngle;
    if (a1 > a2)
        std::swap(a1, a2);
    // The circle is mapped through its bounding box, so it becomes an ellipse when the two axes
    // have different scales. Body y grows upward, hence the top comes from cy + radius.
    const int left = MapX(cx - radius), right = MapX(cx + radius);
    const int top = MapY(cy + radius), bottom = MapY(cy - radius);
    const double dcx = (left + right) / 2.0, dcy = (top + bottom) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    // Bearings run clockwise from the top: 0 gives the topmost point and 90 the rightmost.
    auto at = [&](double bearing) {
        const double t = bearing * kPi / 180.0;
        return plat::Point{plat::RoundHalfEven(dcx + rx * std::sin(t)), plat::RoundHalfEven(dcy - ry * std::cos(t))};
    };
    clipTo(BodyClip);
    const plat::Point start = at(a2), end = at(a1);
    // The ends are compared as pixels, not as angles, so 0 and 360 count as equal.
    if (start == end) {
        // equal ends: the whole ellipse
        const plat::Brush keep = Canvas->brush();
        Canvas->setBrush(plat::Brush::clear());
        Canvas->ellipse(left, top, right + 1, bottom + 1);
        Canvas->setBrush(keep);
    } else {
        // counter-clockwise on the page from the start to the end point
        const double span = a2 - a1;
        // About one step for every two pixels of arc, measured with the larger radius. 90 degrees
        // at radius 100 is 157 pixels, which gives 78 steps; the bounds keep small arcs round and
        // limit the points of huge ones.
        const double perimeter = span * kPi / 180.0 * std::max(rx, ry);
        const int steps = int(std::clamp(perimeter / 2.0, 8.0, 4096.0));
        std::vector<plat::Point> pts;
        pts.reserve(std::size_t(steps) + 1);
        for (int i = 0; i <= steps; ++i)
            pts.push_back(at(a2 - span * i / steps));
        Canvas->polyline(pts);
    }
    clipNone();
}

// slot 62
void corv_object::DrawPolyline()
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    PointRoom room(*this);
    std::vector<TPointD>& pts = room.pts;
    ReadPointRun(pts);
    clipTo(BodyClip);
    {
        // The lines share the pen: drawn together, each as DrawStyledLine
        // draws it; the pen and brush are put back, as after each line.
        const KeepPenAndBrush keep(*Canvas);
        // Made inside the block so that it is destroyed before keep puts the pen back, and both
        // are done before the clip is dropped.
        TStyledLineRun run(*Canvas, StyleCode(keep.pen.style), keep.pen.color, keep.pen.width, PageHeightPx);
        plat::Point prev;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const plat::Point p{MapX(pts[i].x), MapY(pts[i].y)};
            if (i > 0) {
                const bool above = prev.y < BodyTop && p.y < BodyTop;
                const bool below = prev.y > BodyBottom && p.y > BodyBottom;
                if (!above && !below)
                    run.add(prev.x, prev.y, p.x, p.y);
            }
            // Moves on even when the segment was left out, so the next one starts from its true
            // neighbour.
            prev = p;
        }
    }
    clipNone();
}

// slot 63
void corv_object::DrawLineRun(std::int32_t penWidth, plat::COLORREF colour, std::uint8_t penStyle)
{
    // Width 0 is passed on as it is and does not go through penPixels.
    const int width = penWidth == 0 ? 0 : penPixels(penWidth);
    clipTo(BodyClip);
    const plat::Pen keepPen = Canvas->pen();
    const plat::Brush keepBrush = Canvas->brush();
    // A line is left out when both its ends lie above the body or both
    // below it (and then the dash phase does not move). MapY is monotone, so
    // a stretch of lines whose lowest and highest y both map above, or both
    // below, holds only lines that would be left out: the line index passes
    // over it unread.
    auto missesPage = [this](double lowY, double highY) {
        std::int32_t a = 0, b = 0;
        try {
            a = MapY(lowY);
            b = MapY(highY);
        } catch (const plat::RangeError&) {
            return false; // the lines are read and fail as they would
        }
        return std::max(a, b) < BodyTop || std::min(a, b) > BodyBottom;
    };
    // The lines of a run share one pen: drawn together, each as
    // DrawStyledLine draws it (the pen and brush are put back below).
    TStyledLineRun run(*Canvas, StyleCode(penStyle), colour, width, PageHeightPx);
    ReadLineRun(
        [&](const TLineD& l) {
            const int y1 = MapY(l.y1), y2 = MapY(l.y2);
            if (y1 < BodyTop && y2 < BodyTop)
                return;
            // Each x is limited to the page on its own and y stays unchanged: on a page 2000
            // pixels wide, 5000 becomes 2000.
            const int x1 = std::clamp(MapX(l.x1), 0, PageWidthPx);
            const int x2 = std::clamp(MapX(l.x2), 0, PageWidthPx);
            if (y1 <= BodyBottom || y2 <= BodyBottom)
                run.add(x1, y1, x2, y2);
        },
        missesPage);
    // The run lives until the end of the method, so it has to be finished here, while its clip is
    // set and before the old pen returns.
    run.finish();
    Canvas->setPen(keepPen);
    Canvas->setBrush(keepBrush);
    clipNone();
}

// slot 65
void corv_object::DrawRectOutline(double x1, double y1, double x2, double y2)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    setBrushColor(Canvas->pen().color);
    setBrushClear();
    clipTo(BodyClip);
    int l = MapX(x1), t = MapY(y1), r = MapX(x2), b = MapY(y2);
    // Either pair of corners may come in reverse order; after the swaps l and t are the smaller
    // values.
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    Canvas->rectangle(l, t, r, b);
    clipNone();
}

// ---- polygon runs ---------------------------------------------------------------

void corv_object::fillPolygonChunks(int limit, bool closeWithFirst,
                                    const std::function<void(const std::vector<plat::Point>&)>& fill)
{
    std::vector<TPointD> run;
    ReadPointRun(run);
    if (run.empty())
        return;
    // The first point's x is the base line against which each full piece is closed.
    const int baseX = MapX(run[0].x);
    std::vector<plat::Point> chunk;
    chunk.reserve(std::size_t(limit) + 2);
    for (const TPointD& p : run) {
        chunk.push_back({MapX(p.x), MapY(p.y)});
        // With a limit of 100 the first piece takes 100 points of the run, and later ones 98 new
        // points after the two carried over. The closing points come on top of the limit, which is
        // why the reserve adds 2.
        if (int(chunk.size()) >= limit) {
            const plat::Point last = chunk.back();
            const plat::Point first = chunk.front();
            chunk.push_back({baseX, last.y});
            if (closeWithFirst)
                chunk.push_back(first);
            fill(chunk);
            chunk.clear();
            // The next piece starts with the edge on which this one ended, so the two meet without
            // a gap.
            chunk.push_back({baseX, last.y});
            chunk.push_back(last);
        }
    }
    // The rest gets no closing points. After a run of exactly 100 points only the two carried
    // points remain, and nothing more is drawn.
    if (chunk.size() >= 3)
        fill(chunk);
}

// slot 59
void corv_object::FillPolygon(std::int32_t, std::uint8_t, double, double)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    // The fill colour is whatever the canvas's brush holds on entry, so the caller has to set it
    // first; the brush is clear on return.
    const plat::COLORREF c = Canvas->brush().color;
    Canvas->setBrush(plat::Brush::solid(c));
    Canvas->setBkMode(plat::bkOpaque);
    Canvas->setBkColor(c);
    clipTo(BandClip);
    fillPolygonChunks(100, true, [this](const std::vector<plat::Point>& pts) { Canvas->polygon(pts); });
    Canvas->setBkMode(plat::bkTransparent);
    Canvas->setBkColor(plat::clWhite);
    setBrushClear();
    clipNone();
}

// slot 60
void corv_object::FillPolygonColor(plat::COLORREF colour, std::uint8_t, double, double, std::int32_t)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    const plat::Pen keepPen = Canvas->pen();
    plat::Pen clearPen = keepPen;
    // With a clear pen the edges between neighbouring pieces are not stroked, so no lines show
    // inside the fill.
    clearPen.style = plat::psClear;
    Canvas->setPen(clearPen);
    Canvas->setBrush(plat::Brush::solid(colour));
    Canvas->setBkMode(plat::bkOpaque);
    clipTo(BodyClip);
    fillPolygonChunks(100, true, [this](const std::vector<plat::Point>& pts) { Canvas->polygon(pts); });
    Canvas->setBkMode(plat::bkTransparent);
    Canvas->setBkColor(plat::clWhite);
    setBrushClear();
    Canvas->setPen(keepPen);
    clipNone();
}

// slot 61
void corv_object::FillPolygonColorRamp(std::int32_t firstValue, std::int32_t secondValue, double leftX, double rightX,
                                       std::uint8_t reversed)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    const plat::Pen keepPen = Canvas->pen();
    plat::Pen solid = keepPen;
    solid.style = plat::psSolid;
    Canvas->setPen(solid);
    // The ramp spans leftX to rightX and the whole body height whatever the polygon's own extent,
    // so every piece is coloured from the same scale.
    const plat::Rect ramp{MapX(leftX), BodyTop, MapX(rightX), BodyBottom + 1};
    TDrawHSV hsv(*Canvas, plat::COLORREF(firstValue), plat::COLORREF(secondValue), ramp.right - ramp.left,
                 reversed != 0);
    fillPolygonChunks(255, false, [&](const std::vector<plat::Point>& pts) {
        hsv.FillPolygon(pts, int(pts.size()) - 1, ramp);
    });
    clipNone();
    Canvas->setPen(keepPen);
}

// ---- the fill between two cross-plot curves ---------------------------------------

int corv_object::ClipCurveToPage(std::vector<plat::Point>& pts) const
{
    // Cuts a curve to the page and closes it against the x of its first point. Two points or fewer
    // come back unchanged; -1 means that no point after the first lies on the page, and the points
    // then stay as they were.
    int n = int(pts.size());
    if (n <= 2)
        return n;
    // A last point level with the first is taken as the closing corner and left out.
    if (pts[std::size_t(n - 1)].y == pts[0].y)
        --n;
    int first = -1;
    for (int i = 1; i < n; ++i)
        if (pts[std::size_t(i)].y >= BodyTop && pts[std::size_t(i)].y <= PageHeightPx) {
            first = i;
            break;
        }
    if (first < 0)
        return -1;
    int last = n - 2;
    // Stops at the first point below the page; a curve that comes back up later is not followed.
    // With the body's top at 100, a page height of 500 and y values 50, 80, 150, 300, 600, 700,
    // first is 2 and last is 3.
    for (int i = first + 1; i < n; ++i)
        if (pts[std::size_t(i)].y > PageHeightPx) {
            last = i - 1;
            break;
        }
    // When the first point on the page is also the final one, n - 2 lies before it; this keeps at
    // least that one point.
    last = std::max(last, first);
    const int baseX = pts[0].x;
    std::vector<plat::Point> out;
    out.reserve(std::size_t(last - first + 4));
    // The result is a base corner, the kept points, a second base corner and the original first
    // point: 2 kept points make 5. drawCurveOutline relies on this layout.
    out.push_back({baseX, pts[std::size_t(first)].y});
    for (int i = first; i <= last; ++i)
        out.push_back(pts[std::size_t(i)]);
    out.push_back({baseX, pts[std::size_t(last)].y});
    out.push_back(pts[0]);
    pts = std::move(out);
    return int(pts.size());
}

void corv_object::fillRegionStyled(const plat::Region& region, int kind, plat::COLORREF colour)
{
    plat::Brush brush;
    // Kinds 2 to 7 map to hatch numbers 0 to 5. Kind 1 and all others paint nothing.
    if (kind == 0)
        brush = plat::Brush::solid(colour);
    else if (kind >= 2 && kind <= 7)
        brush = plat::Brush::hatched(kind - 2, colour);
    else
        return;
    Canvas->setBkColor(plat::clWhite);
    setBrushClear();
    // With an opaque background the gaps between hatch lines are painted white and cover what lay
    // beneath.
    Canvas->setBkMode(plat::bkOpaque);
    Canvas->fillRegion(region, brush);
}

void corv_object::drawCurveOutline(const std::vector<plat::Point>& pts, int count, int style, plat::COLORREF colour,
                                   int width)
{
    clipTo(BodyClip);
    const int w = penPixels(width);
    int phase = 0;
    // The count must come from ClipCurveToPage: the kept points sit at 1 to count - 3, and the
    // base corners around them are not outlined. A count of 5 draws the single line from 1 to 2.
    // One phase serves the whole curve, so dashes run on round its corners.
    for (int i = 1; i + 1 <= count - 3; ++i)
        styledLine(pts[std::size_t(i)].x, pts[std::size_t(i)].y, pts[std::size_t(i + 1)].x,
                   pts[std::size_t(i + 1)].y, phase, PageHeightPx, style, colour, w);
    clipNone();
}

// slot 34
void corv_object::FillBetweenCurves(const TCurveFill& fill)
{
    if (BlackAndWhite)
        setPenColor(plat::clBlack);
    auto readRun = [this]() {
        std::vector<TPointD> run;
        ReadPointRun(run);
        std::vector<plat::Point> pts;
        pts.reserve(run.size());
        for (const TPointD& p : run)
            pts.push_back({MapX(p.x), MapY(p.y)});
        return pts;
    };
    // Both runs are read, in this order, before any return, so the second is read even when the
    // first misses the page.
    std::vector<plat::Point> p1 = readRun();
    const int n1 = ClipCurveToPage(p1);
    std::vector<plat::Point> p2 = readRun();
    const int n2 = ClipCurveToPage(p2);
    if (n1 < 3 && n2 < 3)
        return;

    plat::Region r1, r2, r3;
    bool fill1 = n1 >= 3, fill2 = n2 >= 3, fill3 = false;
    if (fill1)
        r1 = plat::Region::fromPolygon(p1, plat::pfWinding);
    if (fill2)
        r2 = plat::Region::fromPolygon(p2, plat::pfWinding);
    if (fill1 && fill2) {
        r1.combine(BodyClip, plat::RegionOp::And);
        r2.combine(BodyClip, plat::RegionOp::And);
        // The overlap must be taken before either region is reduced. If the first spans 0 to 10
        // and the second 6 to 20, the overlap is 6 to 10 and the regions become 0 to 6 and 10 to
        // 20, so no area is painted twice.
        r3 = r1;
        r3.combine(r2, plat::RegionOp::And);
        fill3 = !r3.isEmpty();
        r1.combine(r3, plat::RegionOp::Diff);
        r2.combine(r3, plat::RegionOp::Diff);
        fill1 = !r1.isEmpty();
        fill2 = !r2.isEmpty();
    }
    if (fill1 && fill.area1Kind != 1)
        fillRegionStyled(r1, fill.area1Kind, fill.area1Color);
    if (fill2 && fill.area2Kind != 1)
        fillRegionStyled(r2, fill.area2Kind, fill.area2Color);
    if (fill3 && fill.overlapKind != 1)
        fillRegionStyled(r3, fill.overlapKind, fill.overlapColor);
    // The outlines come after the fills so that they stay on top. The test on the count leaves out
    // a curve for which the cut returned -1.
    if (fill.line1Style != plat::psClear && n1 > 0)
        drawCurveOutline(p1, n1, fill.line1Style, fill.line1Color, fill.line1Width);
    if (fill.line2Style != plat::psClear && n2 > 0)
        drawCurveOutline(p2, n2, fill.line2Style, fill.line2Color, fill.line2Width);
}
