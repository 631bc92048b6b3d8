/*
 * Turns page units of 1/100 inch into device pixels and back, and draws the feedback shapes. The
 * conversions of a context share its zoom and resolutions, so SetScale comes before anything is
 * mapped. Screen and export use the base formulas, while the printer overrides them with a zoom
 * that works the other way round and with the paper's margin taken off positions. Integer results
 * are held to the int range, so extreme coordinates pin to its ends and do not wrap.
 */
#include "pagelayout/QWDraw.h"

#include "pagelayout/QWDefaults.h"
#include "foundation/Status.h"

#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace qw {

// Works on magnitudes and puts the sign back at the end, so halves round away from zero on both
// sides: 7*1/2 gives (7+1)/2 = 4, and -7*1/2 gives -4.
int MulDivClamped(long long a, long long b, long long c)
{
    if (c == 0)
        return 0;
    // The product is exact in 128 bits.
    const __int128 p = (__int128)a * b;
    const bool neg = (p < 0) != (c < 0);
    const unsigned __int128 up = p < 0 ? (unsigned __int128)(-p) : (unsigned __int128)p;
    const unsigned __int128 uc = c < 0 ? (unsigned __int128)(-(__int128)c) : (unsigned __int128)c;
    const unsigned __int128 q = (up + uc / 2) / uc;
    // The negative side reaches one further than the positive, as int32 does. The result is
    // negated as a long long, where 2147483648 still fits.
    const unsigned __int128 lim = neg ? (unsigned __int128)2147483648ULL : (unsigned __int128)2147483647ULL;
    const long long r = (long long)std::min(q, lim);
    return int(neg ? -r : r);
}

namespace {
int Clamp(int v) { return std::clamp(v, 1, 100000); }
} // namespace

TDraw::TDraw(plat::Canvas* canvas) : Canvas(canvas) {}

void TDraw::SetScale(int zoom, int xResolution, int yResolution)
{
    Zoom = Clamp(zoom);
    XResolution = Clamp(xResolution);
    YResolution = Clamp(yResolution);
}

// The 10000 is 100 units per inch times 100 percent. One inch (100) at 96 dpi and zoom 150 gives
// 96*150*100/10000 = 144 pixels, and ToLogical(144) gives 100 again.
int TDraw::ToDevice(int v) const { return MulDivClamped((long long)XResolution * Zoom, v, 10000); }
int TDraw::ToLogical(int p) const { return MulDivClamped(10000, p, (long long)XResolution * Zoom); }
int TDraw::XToDevice(int v) const { return ToDevice(v); }
int TDraw::YToDevice(int v) const { return ToDevice(v); }

// Cuts toward zero where the pixel conversions round: 15 at zoom 50 gives 7, not 8. The clamp is
// done on the double because casting one outside the int range is undefined.
int TDraw::ScaleSize(int v) const
{
    const double s = std::trunc(double(v) * Zoom / 100.0);
    return int(std::clamp(s, -2147483648.0, 2147483647.0));
}

int TDraw::WidthToDevice(int v) const { return MulDivClamped((long long)v * XResolution, Zoom, 10000); }
int TDraw::HeightToDevice(int v) const { return MulDivClamped((long long)v * YResolution, Zoom, 10000); }
// One division by 100 takes out the percentage, the other turns units into inches: 250 at zoom 200
// is 5.0 inches.
double TDraw::InchesX(int v) const { return double(v) * Zoom / 100.0 / 100.0; }
double TDraw::InchesY(int v) const { return double(v) * Zoom / 100.0 / 100.0; }

// ToLogical is not virtual, so this undoes the base mapping only; it knows nothing of the
// printer's offsets or its inverted zoom.
TPoint TDraw::PointToLogical(const TPoint& p) const { return TPoint{ToLogical(p.x), ToLogical(p.y)}; }

TRect TDraw::RectToLogical(const TRect& r) const
{
    return TRect{ToLogical(r.left), ToLogical(r.top), ToLogical(r.right), ToLogical(r.bottom)};
}

TPoint TDraw::PointToDevice(const TPoint& p) const { return TPoint{XToDevice(p.x), YToDevice(p.y)}; }

// Maps the two corners through the virtual conversions, so rectangles that share an edge still
// share it in pixels. The width may therefore differ from WidthToDevice: at 96 dpi and zoom 100,
// edges 12 and 13 both map to 12, while WidthToDevice(1) is 1.
TRect TDraw::RectToDevice(const TRect& r) const
{
    const TPoint a = PointToDevice(TPoint{r.left, r.top});
    const TPoint b = PointToDevice(TPoint{r.right, r.bottom});
    return TRect{a.x, a.y, b.x, b.y};
}

namespace {
constexpr plat::COLORREF kNavy = 0x800000;

// Sets the not-XOR pen mode for the life of the guard.
struct XorScope {
    plat::Canvas& c;
    explicit XorScope(plat::Canvas& canvas) : c(canvas) { c.setNotXorMode(true); }
    // Switches the mode off whatever it was before, so these scopes must not be nested.
    ~XorScope() { c.setNotXorMode(false); }
};
} // namespace

// The point goes to the canvas unmapped, as in the other feedback methods, so callers convert it
// first. HandleSize is the radius here: the circle is twice that wide.
void TDraw::DrawXorMarker(const TPoint& p)
{
    if (!Canvas)
        return;
    XorScope x(*Canvas);
    const int s = DrawDefaults().HandleSize;
    Canvas->setPen(plat::Pen{plat::psSolid, 1, kNavy});
    Canvas->setBrush(plat::Brush::clear());
    Canvas->ellipse(p.x - s, p.y - s, p.x + s, p.y + s);
}

void TDraw::DrawXorRect(const TRect& r, plat::COLORREF color)
{
    if (!Canvas)
        return;
    XorScope x(*Canvas);
    Canvas->setPen(plat::Pen{plat::psSolid, 2, color});
    Canvas->setBrush(plat::Brush::clear());
    Canvas->rectangle(r);
}

void TDraw::DrawXorLine(const TPoint& from, const TPoint& to)
{
    if (!Canvas)
        return;
    XorScope x(*Canvas);
    Canvas->setPen(plat::Pen{plat::psDot, 0, kNavy});
    Canvas->moveTo(from.x, from.y);
    Canvas->lineTo(to.x, to.y);
}

void TDraw::DrawXorPolyline(const std::vector<TPoint>& points)
{
    if (!Canvas || points.empty())
        return;
    XorScope x(*Canvas);
    Canvas->setPen(plat::Pen{plat::psDot, 0, kNavy});
    Canvas->polyline(points);
}

// ---------------------------------------------------------------------------

namespace {
// 8M pixels: a band of 32 MB, whatever the picture's size.
constexpr qint64 kPrinterBandPixels = qint64(1) << 23;
} // namespace

void TDraw::StopIfAsked() const
{
    // The same question the print asks when the page is drawn.
    if (CancelRequested())
        throw EDrawStopped{};
}

// Resolutions stay at 96 and offsets at 0 until SetScale is called.
TPrinterDraw::TPrinterDraw(plat::Canvas* canvas, QPrinter* printer) : TDraw(canvas), m_printer(printer)
{
    Zoom = 100;
    DrawHandles = false;
    PictureBandPixels = kPrinterBandPixels;
}

TPrinterDraw::TPrinterDraw(plat::Canvas* canvas, QPagedPaintDevice& device) : TDraw(canvas), m_printer(&device)
{
    Zoom = 100;
    DrawHandles = false;
    PictureBandPixels = kPrinterBandPixels;
}

void TPrinterDraw::SetScale(int zoom, int xResolution, int yResolution)
{
    XResolution = std::clamp(xResolution, 1, 100000);
    YResolution = std::clamp(yResolution, 1, 100000);
    // Cleared first, so that a null printer, or a second call, does not keep old offsets.
    OffsetX = OffsetY = 0;
    if (m_printer) {
        // The unprintable margin at the paper's left and top edge.
        const QPageLayout layout = m_printer->pageLayout();
        const QMarginsF m = layout.marginsPoints();
        // Margins come in points, 72 to the inch: 18 points at 600 dpi is an offset of 150 pixels.
        // The resolutions must already be set at this point.
        OffsetX = int(std::lround(m.left() / 72.0 * XResolution));
        OffsetY = int(std::lround(m.top() / 72.0 * YResolution));
    }
    Zoom = std::clamp(zoom, 1, 100000);
}

// On the printer every length scales by 100 / Zoom: positions, widths,
// heights and inches alike.
int TPrinterDraw::XToDevice(int v) const
{
    // Zoom divides here: 100 units at 600 dpi and zoom 125 give 480 pixels, less an offset of 150
    // makes 330. The subtraction is done in 64 bits because it can leave the int range.
    return int(std::clamp((long long)MulDivClamped(XResolution, v, Zoom) - OffsetX, -2147483648LL, 2147483647LL));
}
int TPrinterDraw::YToDevice(int v) const
{
    return int(std::clamp((long long)MulDivClamped(YResolution, v, Zoom) - OffsetY, -2147483648LL, 2147483647LL));
}
// Rounds, unlike the base version: 15 at zoom 200 gives 8.
int TPrinterDraw::ScaleSize(int v) const { return MulDivClamped(v, 100, Zoom); }
int TPrinterDraw::WidthToDevice(int v) const { return MulDivClamped(XResolution, v, Zoom); }
int TPrinterDraw::HeightToDevice(int v) const { return MulDivClamped(YResolution, v, Zoom); }
double TPrinterDraw::InchesX(int v) const { return double(v) / Zoom; }
double TPrinterDraw::InchesY(int v) const { return double(v) / Zoom; }

TExportDraw::TExportDraw(plat::Canvas* canvas) : TDraw(canvas)
{
    DrawHandles = false;
    PictureBandPixels = kPrinterBandPixels;
}

} // namespace qw
