#pragma once
// A clip region: a set of device pixels made of rectangles and polygons and
// combined by intersection, union and difference.

#include "platform/Gdi.h"

#include <QRegion>
#include <vector>

namespace plat {

class Region {
public:
    Region() = default;
    static Region fromRect(const Rect& r);
    static Region fromPolygon(const std::vector<Point>& pts, int fillMode = pfAlternate);
    static Region fromEllipse(const Rect& r);

    void combine(const Region& other, RegionOp op);
    void offset(int dx, int dy);
    bool isEmpty() const { return m_region.isEmpty(); }
    bool contains(const Point& p) const { return m_region.contains(QPoint(p.x, p.y)); }
    Rect boundingBox() const;
    std::vector<Rect> rects() const;

    const QRegion& qregion() const { return m_region; }
    static Region fromQRegion(const QRegion& r);

    friend bool operator==(const Region& a, const Region& b) { return a.m_region == b.m_region; }

private:
    QRegion m_region;
};

} // namespace plat
