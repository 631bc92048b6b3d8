#include "pagelayout/QWGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace qw {

void SwapInts(int& a, int& b) { std::swap(a, b); }

void NormalizeRect(const TRect& r, TRect& result)
{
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
    r.right = r.left + w;
    r.bottom = r.top + h;
    return r;
}

} // namespace qw
