/*
 * Tests, moves and clips rectangles, points and polygons in plain integer coordinates, with no
 * state kept between calls. The point tests and the polygon clipper count a rectangle's edges as
 * inside, while the rectangle intersection test needs a common part with width and height.
 * Clipping runs one pass per side of the rectangle, each pass taking the polygon the one before it
 * left. Sums and products that could outgrow an int in the tolerance tests are taken in 64 bits.
 */
#include "pagelayout/QWGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qw {

void SwapInts(int& a, int& b) { std::swap(a, b); }

void NormalizeRect(const TRect& r, TRect& result)
{
    // Worked on as a copy, so r and result may be the same rectangle.
    TRect out = r;
    if (out.left > out.right)
        SwapInts(out.left, out.right);
    if (out.top > out.bottom)
        SwapInts(out.top, out.bottom);
    result = out;
}

bool PointInRect(int x, int y, const TRect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

bool PointInRectValue(const TPoint& p, const TRect& r) { return PointInRect(p.x, p.y, r); }

bool PointNearRectXY(int x, int y, const TRect& r, int tolerance)
{
    // Widened to 64 bits so that an edge near the int limits plus the tolerance cannot wrap.
    const long long t = tolerance;
    return x >= r.left - t && x <= r.right + t && y >= r.top - t && y <= r.bottom + t;
}

bool PointNearRect(const TPoint& p, const TRect& r, int tolerance) { return PointNearRectXY(p.x, p.y, r, tolerance); }

void OffsetRectCopy(const TRect& r, int dx, int dy, TRect& result)
{
    result = TRect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool CrossProductWithin(const TPoint& a, const TPoint& b, const TPoint& p, long long tolerance)
{
    // The tolerance is an area, not a distance: with a (0,0), b (10,0) and p (5,2) the value is
    // 20, the length 10 times the distance 2, so longer segments accept less distance.
    const long long v = (long long)a.y * ((long long)p.x - b.x) + (long long)p.y * ((long long)b.x - a.x) -
                        (long long)b.y * ((long long)p.x - a.x);
    return std::llabs(v) <= tolerance;
}

bool PointOnSegment(const TPoint& a, const TPoint& b, const TPoint& p, long long tolerance)
{
    return CrossProductWithin(a, b, p, tolerance) && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x);
}

void ExtendRange(int value, int& min, int& max)
{
    // Two separate tests, not an else: when min starts above max, the first value has to set both.
    if (value < min)
        min = value;
    if (value > max)
        max = value;
}

bool RectsIntersect(const TRect& a, const TRect& b)
{
    const int l = std::max(a.left, b.left), r = std::min(a.right, b.right);
    const int t = std::max(a.top, b.top), bt = std::min(a.bottom, b.bottom);
    return l < r && t < bt;
}

} // namespace qw

namespace qw {

TRect FitRectToWorkArea(const TRect& form, const TRect& workArea)
{
    TRect r = form;
    const int w = form.width(), h = form.height();
    if (r.bottom > workArea.bottom)
        r.top = workArea.bottom - h;
    else if (r.top < workArea.top)
        r.top = workArea.top;
    if (r.right > workArea.right)
        r.left = workArea.right - w;
    else if (r.left < workArea.left)
        r.left = workArea.left;
    // Only left and top were moved above; the far edges follow from the size taken beforehand.
    // With a work area ending at 1000, a form from 900 to 1100 lands at 800 to 1000.
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

} // namespace qw

#include <cmath>

namespace qw {

namespace {
// One Sutherland-Hodgman pass against the half-plane where inside(p) holds;
// cross(a, b) gives where the edge a-b crosses its border.
template <class Inside, class Cross>
std::vector<TPoint> ClipPass(const std::vector<TPoint>& in, Inside inside, Cross cross)
{
    std::vector<TPoint> out;
    if (in.empty())
        return out;
    // Starting from the last vertex makes the closing edge the first one tested.
    TPoint prev = in.back();
    bool prevIn = inside(prev);
    for (const TPoint& cur : in) {
        const bool curIn = inside(cur);
        // The crossing goes in before the current vertex to keep the outline's order. Since the
        // ends lie on different sides, the divisor in CrossX or CrossY is never zero.
        if (curIn != prevIn)
            out.push_back(cross(prev, cur));
        if (curIn)
            out.push_back(cur);
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

int Lerp(int a, int b, double t) { return int(std::lround(a + (double(b) - a) * t)); }

TPoint CrossX(const TPoint& a, const TPoint& b, int x)
{
    const double t = (double(x) - a.x) / (double(b.x) - a.x);
    // The border coordinate is stored exactly and only the other is rounded: (0,0) to (10,5) cut
    // at x = 4 gives t = 0.4 and y = 2.
    return TPoint{x, Lerp(a.y, b.y, t)};
}

TPoint CrossY(const TPoint& a, const TPoint& b, int y)
{
    const double t = (double(y) - a.y) / (double(b.y) - a.y);
    return TPoint{Lerp(a.x, b.x, t), y};
}
} // namespace

std::vector<TPoint> ClipPolygonToRect(const std::vector<TPoint>& polygon, const TRect& r)
{
    std::vector<TPoint> p = polygon;
    p = ClipPass(p, [&](const TPoint& q) { return q.x >= r.left; }, [&](const TPoint& a, const TPoint& b) { return CrossX(a, b, r.left); });
    p = ClipPass(p, [&](const TPoint& q) { return q.x <= r.right; }, [&](const TPoint& a, const TPoint& b) { return CrossX(a, b, r.right); });
    p = ClipPass(p, [&](const TPoint& q) { return q.y >= r.top; }, [&](const TPoint& a, const TPoint& b) { return CrossY(a, b, r.top); });
    p = ClipPass(p, [&](const TPoint& q) { return q.y <= r.bottom; }, [&](const TPoint& a, const TPoint& b) { return CrossY(a, b, r.bottom); });
    return p;
}

TRect LimitFillBox(const TRect& box, const plat::Size& device)
{
    constexpr int kMargin = 4096;
    const TRect limit{-kMargin, -kMargin, device.cx + kMargin, device.cy + kMargin};
    // A device 800 wide limits x to -4096 through 4896; a box wholly beyond that comes back with
    // left greater than right.
    return TRect{std::max(box.left, limit.left), std::max(box.top, limit.top), std::min(box.right, limit.right),
                 std::min(box.bottom, limit.bottom)};
}

} // namespace qw
