#pragma once
// Integer geometry of page objects: rectangles and points in page units
// (1/100 inch, origin at the sheet's top-left corner, y downwards) or in
// device pixels.

#include "platform/Gdi.h"

namespace qw {

using TPoint = plat::Point;
using TRect = plat::Rect;

void SwapInts(int& a, int& b);
// A copy with left <= right and top <= bottom.
void NormalizeRect(const TRect& r, TRect& result);
// Inside with all four edges included.
bool PointInRectValue(const TPoint& p, const TRect& r);
bool PointInRect(int x, int y, const TRect& r);
// Inside the rectangle widened by tolerance on every side, edges included.
bool PointNearRect(const TPoint& p, const TRect& r, int tolerance);
bool PointNearRectXY(int x, int y, const TRect& r, int tolerance);
void OffsetRectCopy(const TRect& r, int dx, int dy, TRect& result);
// |A.y(P.x - B.x) + P.y(B.x - A.x) - B.y(P.x - A.x)| <= tolerance: twice the
// area of the triangle A, B, P (computed in 64 bits).
bool CrossProductWithin(const TPoint& a, const TPoint& b, const TPoint& p, long long tolerance);
// CrossProductWithin and P.x between A.x and B.x.
bool PointOnSegment(const TPoint& a, const TPoint& b, const TPoint& p, long long tolerance);
// Lowers min or raises max to value.
void ExtendRange(int value, int& min, int& max);
// Both rectangles as half-open boxes: a non-empty common part (touching
// rectangles do not intersect).
bool RectsIntersect(const TRect& a, const TRect& b);

} // namespace qw

namespace qw {

// Where a dialog at `form` goes so that it lies inside the work area: moved
// up to end at the bottom when it passes it, else down to the top when above
// it; the same for right and left. The size is kept.
TRect FitRectToWorkArea(const TRect& form, const TRect& workArea);

} // namespace qw

#include <vector>

namespace qw {

// The part of a polygon inside a rectangle (Sutherland-Hodgman; the crossing
// points are rounded): what the polygon covers inside the rectangle stays
// the same, and nothing reaches outside it.
std::vector<TPoint> ClipPolygonToRect(const std::vector<TPoint>& polygon, const TRect& rect);

// A fill box limited to the device widened by a margin, so that fills of
// objects reaching far off the device stay bounded.
TRect LimitFillBox(const TRect& box, const plat::Size& device);

} // namespace qw
