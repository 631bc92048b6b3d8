/*
 * Keeps a set of pixels in a QRegion and translates between it and Rect, whose right and bottom
 * edges lie outside. The factories bring coordinates into a fixed range before Qt sees them,
 * combine() works on the stored region in place, and boundingBox() and rects() turn the result
 * back into Rects.
 */
#include "platform/Region.h"

#include <QPolygon>
#include <algorithm>

namespace plat {

namespace {
// Regions are kept within a range where Qt's int arithmetic cannot overflow.
constexpr int kRegionLimit = 1 << 28;
// Two limited edges are at most 2^29 apart, so their difference still fits an int.
int limited(int v) { return std::clamp(v, -kRegionLimit, kRegionLimit); }
Rect limited(const Rect& r) { return Rect{limited(r.left), limited(r.top), limited(r.right), limited(r.bottom)}; }
} // namespace

Region Region::fromRect(const Rect& rect)
{
    Region g;
    // Limited before the empty test: a rectangle wholly beyond the range shrinks to zero width or
    // height and gives an empty region.
    Rect r = limited(rect);
    if (!r.isEmpty())
        g.m_region = QRegion(r.left, r.top, r.width(), r.height());
    return g;
}

// Any fill mode other than pfWinding is taken as odd-even.
Region Region::fromPolygon(const std::vector<Point>& pts, int fillMode)
{
    QPolygon poly;
    for (const Point& p : pts)
        poly << QPoint(limited(p.x), limited(p.y));
    Region g;
    g.m_region = QRegion(poly, fillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return g;
}

Region Region::fromEllipse(const Rect& rect)
{
    Region g;
    Rect r = limited(rect);
    if (!r.isEmpty())
        g.m_region = QRegion(r.left, r.top, r.width(), r.height(), QRegion::Ellipse);
    return g;
}

void Region::combine(const Region& other, RegionOp op)
{
    switch (op) {
    case RegionOp::And: m_region = m_region.intersected(other.m_region); break;
    case RegionOp::Or: m_region = m_region.united(other.m_region); break;
    case RegionOp::Xor: m_region = m_region.xored(other.m_region); break;
    case RegionOp::Diff: m_region = m_region.subtracted(other.m_region); break;
    case RegionOp::Copy: m_region = other.m_region; break;
    }
}

void Region::offset(int dx, int dy) { m_region.translate(dx, dy); }

Rect Region::boundingBox() const
{
    QRect b = m_region.boundingRect();
    if (b.isEmpty())
        return Rect{};
    // Left plus width, because QRect::right() names the last pixel inside, one less than the edge
    // Rect wants.
    return Rect{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
}

std::vector<Rect> Region::rects() const
{
    std::vector<Rect> out;
    for (const QRect& r : m_region)
        out.push_back(Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    return out;
}

Region Region::fromQRegion(const QRegion& r)
{
    Region g;
    g.m_region = r;
    return g;
}

} // namespace plat
