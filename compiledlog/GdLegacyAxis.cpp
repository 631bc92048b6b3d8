// The framed value axis of the oldest compiled logs, drawn from lines and
// stroke text.
#include "compiledlog/GdObject.h"

#include "compiledlog/Payload.h"
#include "foundation/Utils.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kMaxTicks = 100000;
} // namespace

void gd_object::PlayLegacyAxis(const char* payload)
{
    const qnt::PayloadIn p(payload, 82);
    const double x1 = p.f64(0), y1 = p.f64(8), x2 = p.f64(16), y2 = p.f64(24);
    const double vx0 = p.f64(32), vy0 = p.f64(40), vx1 = p.f64(48), vy1 = p.f64(56);
    const std::uint8_t labelMode = p.u8(64);
    const bool automatic = p.u8(65) != 0;
    double minorX, majorX, minorY, majorY;
    if (automatic) {
        const NiceIntervalPair ix = NiceIntervals(20, vx0, vx1);
        const NiceIntervalPair iy = NiceIntervals(20, vy0, vy1);
        minorX = ix.minor;
        majorX = ix.major;
        minorY = iy.minor;
        majorY = iy.major;
    } else {
        majorX = p.f64(66);
        majorY = p.f64(74);
        minorX = majorX / 10;
        minorY = majorY / 10;
    }
    const double frameW = std::fabs(x2 - x1);
    const double frameH = std::fabs(y2 - y1);
    // A value range of no extent has no scale: its edges carry no ticks.
    legacyAxisScaleX = vx1 != vx0 ? frameW / std::fabs(vx1 - vx0) : 0;
    legacyAxisScaleY = vy1 != vy0 ? frameH / std::fabs(vy1 - vy0) : 0;

    const double charW = 0.02 * frameW;
    const double charH = 0.04 * frameH;

    // One axis: the values run along the edges at `edgeA` and `edgeB`.
    struct AxisRange {
        bool usable;
        double lo, hi, minor, major;
        int decimals;
    };
    auto range = [](double v0, double v1, double minor, double major, double scale) {
        AxisRange r{false, std::min(v0, v1), std::max(v0, v1), minor, major, 0};
        // An interval of 0 or less never advances: no ticks and labels.
        if (!(major > 0) || !(minor > 0) || scale == 0 || !std::isfinite(r.lo) || !std::isfinite(r.hi))
            return r;
        SnapRangeToInterval(r.lo, r.hi, major);
        r.lo -= major;
        r.hi += major;
        // Ticks are counted, not stepped: a range too fine for the count, or
        // an interval below the precision of the values, gets none.
        if (!((r.hi - r.lo) / minor <= kMaxTicks) || r.lo + minor == r.lo || r.hi - minor == r.hi)
            return r;
        r.decimals = DecimalsForSpan(r.lo, r.hi);
        r.usable = true;
        return r;
    };
    const AxisRange rx = range(vx0, vx1, minorX, majorX, legacyAxisScaleX);
    const AxisRange ry = range(vy0, vy1, minorY, majorY, legacyAxisScaleY);

    auto between = [](double v, double a, double b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    auto label = [&](const QString& text, double px, double py, int angle) {
        double w = 0, h = 0;
        MeasureSymbolString(angle, text, charW, charH, w, h);
        DrawSymbolString(angle, text, px - w / 2, py - h / 2, 0, charW, charH, true);
    };
    const int sideAngle = labelMode == 1 ? 0 : 90;
    const int endAngle = labelMode == 1 ? 90 : 0;

    // Edges x1 and x2: ticks at the y values, pointing into the frame.
    for (int e = 0; e < 2; ++e) {
        const double ex = e == 0 ? x1 : x2;
        const double inward = (e == 0 ? x2 - x1 : x1 - x2) >= 0 ? 1 : -1;
        DrawLine(ex, y1, ex, y2);
        if (!ry.usable)
            continue;
        for (double k = 0; k <= kMaxTicks && ry.lo + k * ry.minor <= ry.hi; ++k) {
            const double v = ry.lo + k * ry.minor;
            const double y = y1 + (v - vy0) * legacyAxisScaleY;
            if (between(y, y1, y2))
                DrawLine(ex, y, ex + inward * 0.005 * frameW, y);
        }
        for (double k = 0; k <= kMaxTicks && ry.lo + k * ry.major <= ry.hi; ++k) {
            const double v = ry.lo + k * ry.major;
            const double y = y1 + (v - vy0) * legacyAxisScaleY;
            if (!between(y, y1, y2))
                continue;
            DrawLine(ex, y, ex + inward * 0.02 * frameW, y);
            const double lx = e == 0 ? ex - 0.3 * charH : ex + 1.3 * charH;
            label(FormatThousands(ry.decimals, v), lx, y, sideAngle);
        }
    }
    // Edges y1 and y2: ticks at the x values.
    for (int e = 0; e < 2; ++e) {
        const double ey = e == 0 ? y1 : y2;
        const double inward = (e == 0 ? y2 - y1 : y1 - y2) >= 0 ? 1 : -1;
        DrawLine(x1, ey, x2, ey);
        if (!rx.usable)
            continue;
        for (double k = 0; k <= kMaxTicks && rx.lo + k * rx.minor <= rx.hi; ++k) {
            const double v = rx.lo + k * rx.minor;
            const double x = x1 + (v - vx0) * legacyAxisScaleX;
            if (between(x, x1, x2))
                DrawLine(x, ey, x, ey + inward * 0.005 * frameH);
        }
        for (double k = 0; k <= kMaxTicks && rx.lo + k * rx.major <= rx.hi; ++k) {
            const double v = rx.lo + k * rx.major;
            const double x = x1 + (v - vx0) * legacyAxisScaleX;
            if (!between(x, x1, x2))
                continue;
            DrawLine(x, ey, x, ey + inward * 0.02 * frameH);
            const double ly = e == 0 ? ey - 1.2 * charH : ey + 0.5 * charH;
            label(FormatThousands(rx.decimals, v), x, ly, endAngle);
        }
    }
}
