/*
 * Builds a borehole path from direction stations and converts between measured and vertical depth
 * along it. Stations are gathered first; Finish then walks from the start point in equal steps,
 * taking the direction at each point from the stations around it, and discards the stations. The
 * two conversions read the finished points, so they belong after Finish. Stations are kept in the
 * order they are added, and the search between them relies on measured depths that fall from one
 * to the next.
 */
#include "compiler/Worm.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "platform/Bytes.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kStraightDown = -std::numbers::pi / 2;
constexpr std::int32_t kMaxPoints = 1000000;
// The points' measured depths come from repeated subtraction, so a depth that should fall on a
// point may miss it by a rounding error; this tolerance still finds it.
constexpr double kSameDepth = 1e-7;

} // namespace

TWorm::TWorm(std::int32_t pointCount, double startDepth, double endDepth, double startX, double startY)
    : StartDepth(startDepth), EndDepth(endDepth), StartX(startX), StartY(startY), PointCount(pointCount)
{
    // At least two points keep the division by PointCount - 1 in Finish away from zero, and the
    // upper bound limits what it allocates.
    if (pointCount < 2 || pointCount > kMaxPoints)
        throw plat::RangeError("Range check error");
}

// Sets depth and direction only; a station's position stays 0 and is not used. Room is added 100
// stations at a time.
std::int32_t TWorm::AddStation(double md, double azimuth, double dip)
{
    if (Stations.size() == Stations.capacity())
        Stations.reserve(Stations.size() + 100);
    TWormPoint s;
    s.MD = md;
    s.Azimuth = azimuth;
    s.Dip = dip;
    Stations.push_back(s);
    StationCount = std::int32_t(Stations.size());
    return StationCount;
}

std::int32_t TWorm::AddSurfaceStation() { return AddStation(0.0, 0.0, kStraightDown); }

// Values 10 and 20 at distances 1 and 3 get weights 9 and 1, which gives 11.
double TWorm::InverseSquareBlend(double v1, double v2, double d1, double d2)
{
    if (d1 == 0)
        return v1;
    if (d2 == 0)
        return v2;
    // Weights d2^2 and d1^2 over their sum: the same mean as weighting by the
    // inverse squares, without the weights vanishing for distant stations.
    const double a = d1 * d1, b = d2 * d2;
    const double sum = a + b;
    // Squares of extreme distances can vanish to 0 or overflow to infinity; the plain mean then
    // stands in for a division that would give no number.
    if (!(sum > 0) || !std::isfinite(sum))
        return (v1 + v2) / 2;
    return (v1 * b + v2 * a) / sum;
}

double TWorm::LinearBlend(double v1, double v2, double d1, double d2)
{
    if (d1 == 0)
        return v1;
    if (d2 == 0)
        return v2;
    const double sum = d1 + d2;
    // Values 10 and 20 at distances 1 and 3 get weights 0.75 and 0.25, which gives 12.5.
    return v1 * (1 - d1 / sum) + v2 * (1 - d2 / sum);
}

// Moves in a straight line along the direction of `from`, which the new point inherits until
// Interpolate replaces it. A positive step lowers the measured depth, and a negative one goes back
// up the hole: from depth 0 and straight down, a step of 10 gives Z and MD of -10.
TWormPoint TWorm::StepPoint(const TWormPoint& from, double step)
{
    TWormPoint p = from;
    const double horizontal = step * std::cos(from.Dip);
    p.X = from.X + horizontal * std::cos(from.Azimuth);
    p.Y = from.Y + horizontal * std::sin(from.Azimuth);
    p.Z = from.Z + step * std::sin(from.Dip);
    p.MD = from.MD - step;
    return p;
}

// Sets only the direction of p, from the nearest stations on either side of its measured depth. If
// two stations share that depth, the later one has distance 0 as `above` and decides.
void TWorm::Interpolate(TWormPoint& p) const
{
    const double m = p.MD;
    const int n = int(Stations.size());
    // Last station of the leading run at or above m.
    int j = -1;
    while (j + 1 < n && Stations[std::size_t(j + 1)].MD >= m)
        ++j;
    // First station of the trailing run at or below m.
    int a = n;
    while (a - 1 >= 0 && Stations[std::size_t(a - 1)].MD <= m)
        --a;
    if (a == n)
        a = -1;
    // Neither run exists when the stations are out of order around m, for example -20 followed by
    // 0 with m at -10; the hole is then taken as straight down.
    if (j < 0 && a < 0) {
        p.Azimuth = 0;
        p.Dip = kStraightDown;
        return;
    }
    // On a station, or below the last one, that station's direction holds unchanged; above the
    // first station the next branch does the same with the first.
    if (j >= 0 && (j == a || a < 0)) {
        p.Azimuth = Stations[std::size_t(j)].Azimuth;
        p.Dip = Stations[std::size_t(j)].Dip;
        return;
    }
    if (j < 0) {
        p.Azimuth = Stations[std::size_t(a)].Azimuth;
        p.Dip = Stations[std::size_t(a)].Dip;
        return;
    }
    const TWormPoint& above = Stations[std::size_t(j)];
    const TWormPoint& below = Stations[std::size_t(a)];
    const double dJ = std::fabs(m - above.MD), dA = std::fabs(m - below.MD);
    p.Dip = InverseSquareBlend(above.Dip, below.Dip, dJ, dA);
    // Azimuths on both sides of north blend the shorter way round.
    double azJ = above.Azimuth, azA = below.Azimuth;
    // In degrees, 350 and 10 become 350 and 370 and meet at 360 halfway, not at 180. The result
    // may pass a full turn, which does not matter to the sine and cosine in StepPoint.
    if (std::fabs(azJ - azA) > std::numbers::pi) {
        if (azJ < azA)
            azJ += 2 * std::numbers::pi;
        else
            azA += 2 * std::numbers::pi;
    }
    p.Azimuth = InverseSquareBlend(azJ, azA, dJ, dA);
}

std::int32_t TWorm::Finish()
{
    if (Stations.empty()) {
        Points.clear();
        return 0;
    }
    // A start of 0, an end of 100 and 101 points give a step of 1 and measured depths 0, -1 and so
    // on to -100.
    Step = (EndDepth - StartDepth) / (PointCount - 1);
    Points.assign(std::size_t(PointCount), TWormPoint{});
    TWormPoint& first = Points[0];
    first.X = StartX;
    first.Y = StartY;
    first.Z = StartDepth;
    first.MD = StartDepth;
    ZMin = ZMax = first.Z;
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        Interpolate(Points[i]);
        Points[i + 1] = StepPoint(Points[i], Step);
        Points[i + 1].MD = Points[i].MD - Step;
        const double z = Points[i + 1].Z;
        if (z < ZMin)
            ZMin = z;
        else if (z > ZMax)
            ZMax = z;
    }
    // No step leaves the last point, so the loop gives it no direction of its own;
    // MeasuredToVertical needs one to extend the path past the end.
    Interpolate(Points.back());
    Stations.clear();
    Stations.shrink_to_fit();
    StationCount = 0;
    // Each point's depth is the one before less Step, so a positive step means falling depths,
    // which the bisection in the two run searches requires. Otherwise they scan point by point.
    m_descending = Step > 0;
    return PointCount;
}

int TWorm::leadingAtOrAbove(double md, double tol) const
{
    const auto pred = [&](const TWormPoint& p) { return p.MD >= md - tol; };
    if (m_descending)
        return int(std::partition_point(Points.begin(), Points.end(), pred) - Points.begin()) - 1;
    int j = -1;
    while (j + 1 < int(Points.size()) && pred(Points[std::size_t(j + 1)]))
        ++j;
    return j;
}

int TWorm::trailingAtOrBelow(double md, double tol) const
{
    const auto pred = [&](const TWormPoint& p) { return p.MD <= md + tol; };
    int a;
    if (m_descending) {
        a = int(std::partition_point(Points.begin(), Points.end(), [&](const TWormPoint& p) { return !pred(p); }) -
                Points.begin());
    } else {
        a = int(Points.size());
        while (a - 1 >= 0 && pred(Points[std::size_t(a - 1)]))
            --a;
    }
    return a == int(Points.size()) ? -1 : a;
}

// Between points at -1 and -2, a depth of -1.5 takes the mean of their vertical positions. Within
// the tolerance of one point both searches meet on it, and its position is returned as it is.
double TWorm::MeasuredToVertical(double md) const
{
    const int j = leadingAtOrAbove(md, kSameDepth);
    const int a = trailingAtOrBelow(md, kSameDepth);
    if (j < 0 && a < 0)
        return md;
    if (j == a)
        return Points[std::size_t(j)].Z;
    // Past either end the path goes on straight in the end point's direction. The step's sign
    // follows from the difference in depth, so the same call serves both ends.
    if (a < 0) {
        const TWormPoint& p = Points[std::size_t(j)];
        return StepPoint(p, p.MD - md).Z;
    }
    if (j < 0) {
        const TWormPoint& p = Points[std::size_t(a)];
        return StepPoint(p, p.MD - md).Z;
    }
    const TWormPoint& pj = Points[std::size_t(j)];
    const TWormPoint& pa = Points[std::size_t(a)];
    return LinearBlend(pj.Z, pa.Z, std::fabs(md - pj.MD), std::fabs(md - pa.MD));
}

// Scans from the start because a hole may turn upwards and pass a vertical position more than
// once; the first place reached counts. The points themselves are matched by the tolerance, the
// stretches between them strictly inside.
double TWorm::VerticalToMeasured(double z) const
{
    const std::size_t n = Points.size();
    for (std::size_t i = 0; i < n; ++i) {
        const TWormPoint& p = Points[i];
        if (std::fabs(p.Z - z) <= kSameDepth)
            return p.MD;
        if (i + 1 == n)
            break;
        const TWormPoint& q = Points[i + 1];
        const double hi = std::max(p.Z, q.Z), lo = std::min(p.Z, q.Z);
        if (z > lo && z < hi)
            return LinearBlend(p.MD, q.MD, std::fabs(z - p.Z), std::fabs(z - q.Z));
    }
    return 0;
}

std::int32_t LoadTrajectory(TWorm& worm, TColumnReader& column, bool dipFromVertical)
{
    // An inclination of 0 from the vertical becomes -pi/2, and pi/2 becomes a level 0. The surface
    // station already has its dip in this form and is not lowered.
    const double lowered = dipFromVertical ? std::numbers::pi / 2 : 0.0;
    QByteArray rec;
    bool first = true;
    while (column.readRecord(colfile::OrientationRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::OrientationRecord o = colfile::OrientationRecord::decode(r);
        if (first && o.depth < 0)
            worm.AddSurfaceStation();
        first = false;
        worm.AddStation(o.depth, o.bearing, o.inclination - lowered);
    }
    return worm.Finish();
}
