// The framed value axis of the oldest compiled logs, drawn from lines and
// stroke text.
#include "compiledlog/GdObject.h"

#include "compiledlog/Payload.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaxTicks = 100000;

// Minor and major interval for n divisions of the span a..b.
void NiceIntervals(int n, double a, double b, double& minor, double& major)
{
    if (n == 0) {
        minor = major = 1;
        return;
    }
    double step = std::fabs(a - b) / n;
    if (step < 1e-8)
        step = 1;
    minor = step;
    major = 5 * step;
    struct Row {
        long double above;
        double minor, major;
    };
    static const Row rows[] = {
        {500000, 1000000, 5000000}, {250000, 500000, 2000000}, {200000, 250000, 1000000},
        {100000, 200000, 1000000},  {50000, 100000, 500000},   {25000, 50000, 200000},
        {20000, 25000, 100000},     {10000, 20000, 100000},    {5000, 10000, 50000},
        {2500, 5000, 20000},        {2000, 2500, 10000},       {1000, 2000, 10000},
        {500, 1000, 5000},          {250, 500, 2000},          {200, 250, 1000},
        {100, 200, 1000},           {50, 100, 500},            {25, 50, 200},
        {20, 25, 100},              {10, 20, 100},             {5, 10, 50},
        {2, 5, 25},                 {1, 2, 10},                {0.5, 1, 5},
        {0.25, 0.5, 2},             {0.2L, 0.25, 1},           {0.1L, 0.2, 1},
        {0.05L, 0.1, 0.5},          {0.025L, 0.05, 0.25},      {0.02L, 0.025, 0.1},
        {0.01L, 0.02, 0.1},         {0.005L, 0.01, 0.05},      {0.0025L, 0.005, 0.025},
        {0.002L, 0.0025, 0.01},     {0.001L, 0.002, 0.01},     {0.0005L, 0.001, 0.005},
        {0.00025L, 0.0005, 0.002},  {0.0002L, 0.00025, 0.001}, {0.0001L, 0.0002, 0.001},
    };
    for (const Row& r : rows) {
        if ((long double)step > r.above) {
            minor = r.minor;
            major = r.major;
            return;
        }
    }
}

void SnapRangeToInterval(double& lo, double& hi, double interval)
{
    if (interval == 0)
        return;
    double k = std::trunc(lo / interval);
    while (k * interval > lo)
        k -= 1;
    const double oldHi = hi;
    lo = k * interval;
    double m = lo;
    for (int i = 0; m < oldHi && i < 10000000; ++i)
        m += interval;
    hi = m;
}

int DecimalsForSpan(double a, double b)
{
    const double d = std::fabs(a - b);
    if (d == 0)
        return 6;
    double div = 1000;
    int n = 0;
    while (!(d > div) && div >= 1e-15 && n < 19) {
        div /= 10;
        ++n;
    }
    return n;
}

QString FormatThousands(int n, double x)
{
    QString s = QString::number(x, 'f', n);
    if (n == 0)
        s += QStringLiteral(".0");
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    QString ip = dot < 0 ? s : s.left(dot);
    const QString frac = dot < 0 ? QString() : s.mid(dot);
    const double limits[] = {1000, 1e6, 1e9, 1e12, 1e15};
    const int counts[] = {3, 7, 11, 15, 19};
    for (int i = 0; i < 5; ++i) {
        if (x >= limits[i] && ip.size() > counts[i])
            ip.insert(ip.size() - counts[i], QLatin1Char(','));
    }
    if (n > 0) {
        QString r = ip + frac;
        while (r.endsWith(QLatin1Char('0')))
            r.chop(1);
        return r;
    }
    return ip;
}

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
        NiceIntervals(20, vx0, vx1, minorX, majorX);
        NiceIntervals(20, vy0, vy1, minorY, majorY);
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
        if ((r.hi - r.lo) / minor > kMaxTicks)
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
        for (double k = 0; ry.lo + k * ry.minor <= ry.hi; ++k) {
            const double v = ry.lo + k * ry.minor;
            const double y = y1 + (v - vy0) * legacyAxisScaleY;
            if (between(y, y1, y2))
                DrawLine(ex, y, ex + inward * 0.005 * frameW, y);
        }
        for (double k = 0; ry.lo + k * ry.major <= ry.hi; ++k) {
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
        for (double k = 0; rx.lo + k * rx.minor <= rx.hi; ++k) {
            const double v = rx.lo + k * rx.minor;
            const double x = x1 + (v - vx0) * legacyAxisScaleX;
            if (between(x, x1, x2))
                DrawLine(x, ey, x, ey + inward * 0.005 * frameH);
        }
        for (double k = 0; rx.lo + k * rx.major <= rx.hi; ++k) {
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
