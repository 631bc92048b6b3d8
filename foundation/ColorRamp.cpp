/*
 * Converts colours between RGB and integer HSV and paints colour ramps with them. The painter's
 * constructor reduces both end colours to a start and a signed range per component; FillRect then
 * works out each column's colour from its distance to the starting edge and draws it as a vertical
 * line. FillPolygon is the same fill behind a temporary clip region.
 */
#include "foundation/ColorRamp.h"

#include "platform/Numeric.h"

#include <algorithm>
#include <optional>

THSV ColorToHSV(plat::COLORREF color)
{
    const int r = plat::GetRValue(color);
    const int g = plat::GetGValue(color);
    const int b = plat::GetBValue(color);
    THSV hsv;
    hsv.value = std::max({r, g, b});
    const int m = std::min({r, g, b});
    const int delta = hsv.value - m;
    hsv.saturation = hsv.value == 0 ? 0 : plat::MulDiv(delta, 255, hsv.value);
    // Greys and black have no hue. This branch also keeps a delta of zero away from the divisions
    // below.
    if (hsv.saturation == 0) {
        hsv.hue = 0;
    } else {
        if (hsv.value == r)
            hsv.hue = plat::MulDiv(g - b, 60, delta);
        else if (hsv.value == g)
            hsv.hue = 120 + plat::MulDiv(b - r, 60, delta);
        else
            hsv.hue = 240 + plat::MulDiv(r - g, 60, delta);
        // Only the red branch can go below zero: magenta (255, 0, 255) gives -60 and becomes 300.
        if (hsv.hue < 0)
            hsv.hue += 360;
    }
    return hsv;
}

plat::COLORREF HSVToColor(int h, int s, int v)
{
    if (s == 0)
        return plat::RGB(v, v, v);
    const int hh = h % 360;
    const int sector = hh / 60;
    if (sector < 0)
        return plat::clBlack;
    // f is the position inside the 60-degree sector, and 15300 is 255 times 60. Hue 30 at full
    // saturation and value gives p = 0 and t = 255 - 127 = 128, so the colour is (255, 128, 0).
    const int f = hh % 60;
    const int p = v - s * v / 255;
    const int q = v - s * v * f / 15300;
    const int t = v - s * v * (60 - f) / 15300;
    switch (sector) {
    case 0: return plat::RGB(v, t, p);
    case 1: return plat::RGB(q, v, p);
    case 2: return plat::RGB(p, v, t);
    case 3: return plat::RGB(p, q, v);
    case 4: return plat::RGB(t, p, v);
    default: return plat::RGB(v, p, q);
    }
}

TDrawHSV::TDrawHSV(plat::Canvas& canvas, plat::COLORREF firstColor, plat::COLORREF secondColor, int steps,
                   bool direction)
    : m_canvas(canvas), m_steps(steps), m_direction(direction)
{
    const THSV a = ColorToHSV(plat::ResolveColor(firstColor));
    const THSV b = ColorToHSV(plat::ResolveColor(secondColor));
    m_startHue = a.hue;
    m_endHue = b.hue;
    // The sign is kept and the shorter way round the circle is not sought: from 350 to 10 the
    // range is -340, and the ramp passes through 180.
    m_hueRange = b.hue - a.hue;
    m_startSat = std::uint8_t(a.saturation);
    m_endSat = std::uint8_t(b.saturation);
    m_satRange = int(m_endSat) - int(m_startSat);
    m_startVal = std::uint8_t(a.value);
    m_endVal = std::uint8_t(b.value);
    m_valRange = int(m_endVal) - int(m_startVal);
}

void TDrawHSV::FillRect(const plat::Rect& rect)
{
    // No steps would divide by zero, and a ramp of no width has no colours.
    if (m_steps <= 0 || rect.right <= rect.left)
        return;
    // The right edge is included, so with steps equal to the width n reaches m_steps and the last
    // column gets the exact end colour.
    for (int x = rect.left; x <= rect.right; ++x) {
        const int n = m_direction ? x - rect.left : rect.right - x;
        const int hue = m_startHue + plat::MulDiv(m_hueRange, n, m_steps);
        const int sat = m_startSat + plat::MulDiv(m_satRange, n, m_steps);
        const int val = m_startVal + plat::MulDiv(m_valRange, n, m_steps);
        // Starts from the canvas's current pen so that only the colour changes; the last column's
        // colour stays set afterwards.
        plat::Pen pen = m_canvas.pen();
        pen.color = HSVToColor(hue, sat, val);
        m_canvas.setPen(pen);
        m_canvas.moveTo(x, rect.top);
        m_canvas.lineTo(x, rect.bottom);
    }
}

void TDrawHSV::FillPolygon(const std::vector<plat::Point>& points, int highIndex, const plat::Rect& bounds)
{
    if (highIndex < 0 || points.empty())
        return;
    // A highIndex past the end is cut to the points there are: 9 with 4 points uses all 4.
    const std::size_t n = std::min(points.size(), std::size_t(highIndex) + 1);
    const std::vector<plat::Point> poly(points.begin(), points.begin() + std::ptrdiff_t(n));
    const std::optional<plat::Region> saved = m_canvas.clipRegion();
    const plat::Region rgn = plat::Region::fromPolygon(poly, m_canvas.polyFillMode());
    m_canvas.selectClipRgn(&rgn);
    // The destructor puts the clip back however the function is left; a null pointer is passed
    // when there was none before. `saved` is declared earlier, so it is still alive at that
    // moment.
    struct Restore {
        plat::Canvas& c;
        const std::optional<plat::Region>& saved;
        ~Restore() { c.selectClipRgn(saved ? &*saved : nullptr); }
    } restore{m_canvas, saved};
    FillRect(bounds);
}
