#include "plotfile/PlotCanvas.h"

#include "foundation/PatternLibrary.h"
#include "foundation/Pictures.h"
#include "pagelayout/QWTricks.h"
#include "platform/MetafilePlayer.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace pfw {

namespace {

constexpr std::int32_t kWhite = 16777215;

int RoundClamped(double a)
{
    if (std::isnan(a))
        a = 0;
    if (a > 2147483647.0)
        a = 1073741823.5;
    else if (a < -2147483647.0)
        a = -1073741823.5;
    return plat::RoundHalfEven(a);
}

// The picture of a raster record at the size it is drawn into dest: a
// picture drawn smaller than it is, or too large to hold whole, is read
// through the row readers into the part of dest that lies in the clip,
// never whole. to receives where the picture goes and src the part of it
// drawn (empty for all of it). A null image when the bytes hold no picture
// the readers take, with why (when the readers gave a reason).
QImage RasterAtDrawnSize(const QByteArray& bytes, const TRasterRecord& r, const plat::Rect& dest,
                         const plat::Rect& clip, plat::Rect& to, plat::Rect& src, QString& why)
{
    to = dest;
    src = r.Crop ? plat::Rect{r.SrcLeft, r.SrcTop, r.SrcRight, r.SrcBottom} : plat::Rect{};
    const QSize full = plat::PictureHeaderSize(bytes);
    if (full.isValid() && dest.left < dest.right && dest.top < dest.bottom) {
        const QRect whole(QPoint(0, 0), full);
        const QRect s = r.Crop ? QRect(QPoint(r.SrcLeft, r.SrcTop), QPoint(r.SrcRight - 1, r.SrcBottom - 1)) & whole
                               : whole;
        if (!s.isEmpty()) {
            const double sx = double(dest.right - dest.left) / s.width();
            const double sy = double(dest.bottom - dest.top) / s.height();
            const double tw = std::round(full.width() * sx), th = std::round(full.height() * sy);
            const qint64 own = qint64(full.width()) * full.height();
            if (tw >= 1 && th >= 1 && tw < 2147483647.0 && th < 2147483647.0 &&
                (tw * th < double(own) || own > plat::kRowReadPixels)) {
                // The part of the rectangle on the device, in the pixels of
                // the whole picture drawn at this scale.
                const plat::Rect shown{std::max(dest.left, clip.left), std::max(dest.top, clip.top),
                                       std::min(dest.right, clip.right), std::min(dest.bottom, clip.bottom)};
                const QRect part = QRect(shown.left - dest.left + int(std::lround(s.left() * sx)),
                                         shown.top - dest.top + int(std::lround(s.top() * sy)), shown.right - shown.left,
                                         shown.bottom - shown.top) &
                                   QRect(0, 0, int(tw), int(th));
                if (part.isEmpty())
                    return QImage();
                try {
                    QImage img = plat::ReadResampled(bytes, int(tw), int(th), r.Name, part);
                    if (!img.isNull()) {
                        to = plat::Rect{shown.left, shown.top, shown.left + part.width(), shown.top + part.height()};
                        src = plat::Rect{};
                        return img;
                    }
                } catch (const std::exception& e) {
                    why = QString::fromUtf8(e.what());
                    return QImage();
                }
            }
        }
    }
    return PictureFromStream(bytes);
}

} // namespace

pfw2can_object::pfw2can_object(const QString& patternFile, const QString& symbolFile)
    : g_primal_object(patternFile, symbolFile)
{
    VerticalExaggeration = 1.0;
    ScreenPixelsPerInch = plat::Screen::pixelsPerInch();
}

int pfw2can_object::WorldToDeviceX(double x) const
{
    const double a = ((x - PlotDimensions.XMin) / ScaleX + OffsetX) * PixelsPerInchX;
    return RoundClamped(a) + 1;
}

int pfw2can_object::WorldToDeviceY(double y) const
{
    const double b = ((y - PlotDimensions.YMin) / ScaleY + OffsetY) * PixelsPerInchY;
    const std::int64_t device = std::int64_t(ClipRect.bottom) - RoundClamped(b) - 1;
    return int(std::clamp<std::int64_t>(device, -2147483647, 2147483647));
}

int pfw2can_object::ScaleWidth(int width) const
{
    const int w = plat::MulDiv(width, PixelsPerInchY, std::max(1, ScreenPixelsPerInch));
    return w < 2 ? 1 : std::min(w, kMaxPenWidth);
}

void pfw2can_object::Flush()
{
    if (m_pending.empty() || !Canvas)
        return;
    Canvas->setPen(plat::Pen{plat::psSolid, 1, m_pendingColor});
    Canvas->lineSegments(m_pending, m_pendingColor);
    Canvas->moveTo(m_pending[m_pending.size() - 2].x, m_pending[m_pending.size() - 2].y);
    m_pending.clear();
}

void pfw2can_object::ResetCanvas()
{
    if (!Canvas)
        return;
    Flush();
    Canvas->setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    Canvas->setBrush(plat::Brush::clear());
    if (ClipRect.top < 0) {
        const plat::Rect box = Canvas->clipBox();
        ClipRect = box;
    }
}

bool pfw2can_object::Play()
{
    FileName = PlotFileName;
    // The plot's fills share one bound of strokes (the page's, when the plot
    // is drawn on a page).
    const TPatternStrokeJob job;
    ResetCanvas();
    PictureFailures.clear();
    struct Reset {
        pfw2can_object* self;
        ~Reset() { self->ResetCanvas(); }
    } reset{this};
    return g_primal_object::Play();
}

void pfw2can_object::SelectPen(const TPlotPen& pen)
{
    const plat::Pen p{pen.Style, ScaleWidth(pen.Width), plat::COLORREF(pen.Color) & 0xFFFFFFu};
    if (!(Canvas->pen() == p))
        Canvas->setPen(p);
}

namespace {

// The dash styles at widths above one pixel: on and off runs in pen widths,
// those of the anti-aliased dashed lines the plotting product draws.
const std::vector<double>* WideDashes(int style)
{
    static const std::vector<double> dash{3, 1}, dot{1, 1}, dashDot{3, 1, 1, 1}, dashDotDot{3, 1, 1, 1, 1, 1};
    switch (style) {
    case plat::psDash: return &dash;
    case plat::psDot: return &dot;
    case plat::psDashDot: return &dashDot;
    case plat::psDashDotDot: return &dashDotDot;
    default: return nullptr;
    }
}

// The part [t0, t1] of the segment a-b (t from 0 to 1) inside a box;
// false when none is.
bool ClipSegment(double ax, double ay, double bx, double by, double left, double top, double right, double bottom,
                 double& t0, double& t1)
{
    t0 = 0;
    t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - top, bottom - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    return t0 < t1;
}

} // namespace

void pfw2can_object::WideDashedLine(const std::vector<plat::Point>& pts, int style, int width, plat::COLORREF color)
{
    const std::vector<double>& runs = *WideDashes(style);
    std::vector<double> pattern;
    double total = 0;
    for (double r : runs) {
        pattern.push_back(r * width);
        total += r * width;
    }
    // Only the part of each segment that can reach the device area is
    // walked, with the pattern carried over the part left out; so a line
    // of any length makes at most a few thousand dashes.
    const double reach = width + 2.0;
    const double left = ClipRect.left - reach, right = ClipRect.right + reach;
    const double top = ClipRect.top - reach, bottom = ClipRect.bottom + reach;
    Canvas->setPen(plat::Pen{plat::psClear, 1, 0});
    Canvas->setBrush(plat::Brush::solid(color));
    const double half = width / 2.0;
    double pos = 0; // how far into the pattern the line has come
    auto advance = [&](double d) { pos = std::fmod(pos + d, total); };
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double ax = pts[i - 1].x, ay = pts[i - 1].y, bx = pts[i].x, by = pts[i].y;
        const double len = std::hypot(bx - ax, by - ay);
        if (!(len > 0))
            continue;
        double t0 = 0, t1 = 0;
        if (!ClipSegment(ax, ay, bx, by, left, top, right, bottom, t0, t1)) {
            advance(len);
            continue;
        }
        const double ux = (bx - ax) / len, uy = (by - ay) / len;
        const double nx = -uy * half, ny = ux * half;
        advance(t0 * len);
        double s = t0 * len;
        const double end = t1 * len;
        while (s < end) {
            std::size_t k = 0;
            double at = 0;
            while (k + 1 < pattern.size() && at + pattern[k] <= pos) {
                at += pattern[k];
                ++k;
            }
            const double e = std::min(end, s + std::max(at + pattern[k] - pos, 1e-6));
            if (k % 2 == 0) {
                const double x1 = ax + ux * s, y1 = ay + uy * s, x2 = ax + ux * e, y2 = ay + uy * e;
                Canvas->polygon({{RoundClamped(x1 + nx), RoundClamped(y1 + ny)},
                                 {RoundClamped(x2 + nx), RoundClamped(y2 + ny)},
                                 {RoundClamped(x2 - nx), RoundClamped(y2 - ny)},
                                 {RoundClamped(x1 - nx), RoundClamped(y1 - ny)}});
            }
            advance(e - s);
            s = e;
        }
        advance(len - end);
    }
    Canvas->setBrush(plat::Brush::clear());
}

void pfw2can_object::SmoothLine(const std::vector<plat::Point>& pts, const TPlotPen& pen)
{
    // Styled lines are drawn smoothed where the canvas can smooth.
    auto* painter = dynamic_cast<plat::QPainterCanvas*>(Canvas);
    const bool was = painter && painter->antialiasing();
    if (painter)
        painter->setAntialiasing(true);
    const int style = (pen.Style >= 1 && pen.Style <= 4) ? int(pen.Style) : int(plat::psSolid);
    const int width = ScaleWidth(pen.Width);
    const plat::COLORREF color = plat::COLORREF(pen.Color) & 0xFFFFFFu;
    if (style != plat::psSolid && width > 1) {
        // The canvas draws wide styled pens solid; the dashes of a wide line
        // (a thin line at a printer's or picture's resolution) are drawn
        // one by one, so a dashed line stays dashed at any resolution.
        WideDashedLine(pts, style, width, color);
    } else {
        Canvas->setPen(plat::Pen{style, width, color});
        Canvas->polyline(pts);
    }
    if (painter)
        painter->setAntialiasing(was);
}

void pfw2can_object::DrawLine(std::int32_t, const TPlotPen& pen, double x1, double y1, double x2, double y2)
{
    if (!Canvas)
        return;
    const plat::Point p1{WorldToDeviceX(x1), WorldToDeviceY(y1)};
    const plat::Point p2{WorldToDeviceX(x2), WorldToDeviceY(y2)};
    // A pen of style 5 draws no line.
    if (pen.Style == plat::psClear)
        return;
    SelectPen(pen);
    const bool thinSolid = (pen.Style == plat::psSolid || pen.Style == plat::psInsideFrame) && Canvas->pen().width <= 1;
    if (p1 == p2 || !thinSolid)
        Flush();
    if (p1 == p2) {
        const int h = Canvas->pen().width / 2;
        if (h > 0) {
            // A disc of radius h in the pen colour (its right and bottom
            // edges included, so it is round about the point).
            const plat::Pen oldPen = Canvas->setPen(plat::Pen{plat::psSolid, 1, Canvas->pen().color});
            Canvas->setBrush(plat::Brush::solid(Canvas->pen().color));
            Canvas->ellipse(p1.x - h, p1.y - h, p1.x + h + 1, p1.y + h + 1);
            Canvas->setPen(oldPen);
            Canvas->setBrush(plat::Brush::clear());
        } else {
            Canvas->setPixel(p1.x, p1.y, Canvas->pen().color);
        }
        return;
    }
    if (pen.Style == plat::psSolid || pen.Style == plat::psInsideFrame) {
        if (pen.Style == plat::psInsideFrame)
            Canvas->setPen(plat::Pen{plat::psSolid, Canvas->pen().width, Canvas->pen().color});
        if (Canvas->pen().width <= 1) {
            // A thin line with its end pixel: both end pixels painted.
            const plat::COLORREF color = Canvas->pen().color;
            if (!m_pending.empty() && color != m_pendingColor)
                Flush();
            m_pendingColor = color;
            m_pending.push_back(p1);
            m_pending.push_back(p2);
            if (m_pending.size() >= 8192)
                Flush();
            return;
        }
        // There and back, so that both end pixels are painted.
        Canvas->moveTo(p1.x, p1.y);
        Canvas->lineTo(p2.x, p2.y);
        Canvas->lineTo(p1.x, p1.y);
        return;
    }
    SmoothLine({p1, p2}, pen);
}

void pfw2can_object::StrokePoints(const TPlotPen& pen, int first, int last)
{
    Flush();
    if (!Canvas || last <= first || first < 0 || last >= Points.Count() || pen.Style == plat::psClear)
        return;
    std::vector<plat::Point> pts;
    pts.reserve(std::size_t(last - first + 1));
    for (int i = first; i <= last; ++i) {
        const TPlotPoint p = Points.Get(i);
        pts.push_back({WorldToDeviceX(p.X), WorldToDeviceY(p.Y)});
    }
    if (pen.Style == plat::psSolid || pen.Style == plat::psInsideFrame) {
        SelectPen(TPlotPen{plat::psSolid, pen.Width, pen.Color});
        Canvas->moveTo(pts[0].x, pts[0].y);
        for (std::size_t i = 1; i < pts.size(); ++i)
            Canvas->lineTo(pts[i].x, pts[i].y);
        // Back to the last but one point, so that the last pixel is painted.
        if (last - 1 >= 1)
            Canvas->lineTo(pts[pts.size() - 2].x, pts[pts.size() - 2].y);
        return;
    }
    SmoothLine(pts, pen);
}

void pfw2can_object::DrawCircle(const TCircleRecord& r)
{
    Flush();
    if (!Canvas)
        return;
    std::int64_t left = WorldToDeviceX(r.X - r.Radius), top = WorldToDeviceY(r.Y + r.Radius);
    std::int64_t right = WorldToDeviceX(r.X + r.Radius), bottom = WorldToDeviceY(r.Y - r.Radius);
    const std::int64_t w = right - left;
    if (w < bottom - top) {
        const std::int64_t mid = (top + bottom) / 2;
        top = mid - w / 2;
        bottom = top + w;
    }
    // A circle wholly outside the device area is left out; one reaching far
    // beyond it is held to coordinates the canvas can take.
    if (std::min(left, right) >= ClipRect.right || std::max(left, right) <= ClipRect.left ||
        std::min(top, bottom) >= ClipRect.bottom || std::max(top, bottom) <= ClipRect.top)
        return;
    auto held = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -kMaxDeviceReach, kMaxDeviceReach)); };
    if (r.Outline)
        Canvas->setPen(plat::Pen{r.OutlinePen.Style, ScaleWidth(r.OutlinePen.Width),
                                 plat::COLORREF(r.OutlinePen.Color) & 0xFFFFFFu});
    else
        Canvas->setPen(plat::Pen{plat::psSolid, 1, plat::COLORREF(r.FillColor) & 0xFFFFFFu});
    Canvas->setBrush(r.Fill ? plat::Brush::solid(plat::COLORREF(r.FillColor) & 0xFFFFFFu) : plat::Brush::clear());
    Canvas->ellipse(held(left), held(top), held(right), held(bottom));
    Canvas->setBrush(plat::Brush::clear());
}

void pfw2can_object::DrawTriangle(std::int32_t color, std::int32_t, TPlotPoint a, TPlotPoint b, TPlotPoint c)
{
    Flush();
    if (!Canvas || color == kWhite)
        return;
    Canvas->setPen(plat::Pen{plat::psClear, 1, 0});
    Canvas->setBrush(plat::Brush::solid(plat::COLORREF(color) & 0xFFFFFFu));
    Canvas->polygon({{WorldToDeviceX(a.X), WorldToDeviceY(a.Y)},
                     {WorldToDeviceX(b.X), WorldToDeviceY(b.Y)},
                     {WorldToDeviceX(c.X), WorldToDeviceY(c.Y)}});
}

void pfw2can_object::DrawQuad(const TQuadRecord& r)
{
    Flush();
    if (!Canvas)
        return;
    Canvas->setPen(plat::Pen{plat::psClear, 1, 0});
    Canvas->setBrush(plat::Brush::solid(plat::COLORREF(r.FillColor) & 0xFFFFFFu));
    Canvas->polygon({{WorldToDeviceX(r.X1), WorldToDeviceY(r.Y1)},
                     {WorldToDeviceX(r.X2), WorldToDeviceY(r.Y2)},
                     {WorldToDeviceX(r.X3), WorldToDeviceY(r.Y3)},
                     {WorldToDeviceX(r.X4), WorldToDeviceY(r.Y4)}});
}

void pfw2can_object::DrawRectangle(const TRectangleRecord& r)
{
    const double xmin = std::min(r.X1, r.X2), xmax = std::max(r.X1, r.X2);
    const double ymin = std::min(r.Y1, r.Y2), ymax = std::max(r.Y1, r.Y2);
    Points.Clear();
    Points.Add(xmin, ymin);
    Points.Add(xmax, ymin);
    Points.Add(xmax, ymax);
    Points.Add(xmin, ymax);
    Points.Add(xmin, ymin);
    TPolygonRecord p;
    p.Layer = r.Layer;
    p.SolidFill = r.SolidFill;
    p.FillColor = r.FillColor;
    p.Outline = 1;
    p.OutlinePen = r.Pen;
    p.PatternFill = r.PatternFill;
    p.Pattern = std::int16_t(std::uint16_t(std::uint32_t(r.Pattern) & 0xFFFFu));
    p.PatternPen = r.PatternPen;
    p.Density = r.Density;
    p.Visible = 1;
    DrawPolygon(p);
    Points.Clear();
}

void pfw2can_object::DrawPolygon(const TPolygonRecord& r)
{
    Flush();
    if (!Canvas || Points.Count() < 2) {
        Points.Clear();
        return;
    }
    Points.RecomputeExtents();
    if (!(WorldToDeviceX(Points.XMin) < ClipRect.right && WorldToDeviceY(Points.YMin) > ClipRect.top &&
          WorldToDeviceX(Points.XMax) > ClipRect.left && WorldToDeviceY(Points.YMax) < ClipRect.bottom)) {
        Points.Clear();
        return;
    }
    struct PointHash {
        std::size_t operator()(const plat::Point& p) const
        {
            return std::hash<long long>()((static_cast<long long>(p.x) << 32) ^ static_cast<unsigned>(p.y));
        }
    };
    std::vector<plat::Point> device;
    std::unordered_set<plat::Point, PointHash> kept;
    const int n = Points.Count();
    device.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const TPlotPoint p = Points.Get(i);
        plat::Point d{WorldToDeviceX(p.X), WorldToDeviceY(p.Y)};
        if (!device.empty() && d == device.back())
            continue;
        // A vertex met before (other than the first and the last kept one)
        // is moved down a pixel, so the outline does not touch itself.
        if (device.size() > 1 && !(d == device.front()) && kept.count(d))
            d.y += 1;
        if (!device.empty() && !(device.back() == device.front()))
            kept.insert(device.back());
        device.push_back(d);
    }
    if (r.SolidFill && !NoFill) {
        Canvas->setBrush(plat::Brush::solid(plat::COLORREF(r.FillColor) & 0xFFFFFFu));
        Canvas->setPen(plat::Pen{plat::psClear, 1, 0});
        Canvas->polygon(device);
    }
    if (r.PatternFill)
        PatternFill(r, device);
    if (r.Outline) {
        Canvas->setPen(plat::Pen{r.OutlinePen.Style, ScaleWidth(r.OutlinePen.Width),
                                 plat::COLORREF(r.OutlinePen.Color) & 0xFFFFFFu});
        Canvas->setBrush(plat::Brush::clear());
        Canvas->polygon(device);
    }
    Points.Clear();
}

void pfw2can_object::PatternFill(const TPolygonRecord& r, const std::vector<plat::Point>& device)
{
    pattern_object* lib = Patterns();
    if (!lib || r.Pattern < 0 || r.Pattern > 1000)
        return;
    double c;
    if (ProjectDimensionsPresent && FixedPatternScale) {
        const auto& p = ProjectDimensions;
        c = std::sqrt((p.XMax - p.XMin) * (p.XMax - p.XMin) + (p.YMax - p.YMin) * (p.YMax - p.YMin) +
                      (p.ZMax - p.ZMin) * (p.ZMax - p.ZMin));
    } else {
        const auto& d = PlotDimensions;
        c = std::sqrt((d.XMin - d.XMax) * (d.XMin - d.XMax) + (d.YMin - d.YMax) * (d.YMin - d.YMax));
    }
    const double ux = 0.002 * r.Density * c * PatternScaleX;
    const double uy = VerticalExaggeration != 0 ? 0.002 * r.Density * c / VerticalExaggeration * PatternScaleY : 0;
    lib->ReadPattern(r.Pattern);
    const ::TPatternRecord& pat = lib->Pattern();
    const int strokes = pat.segmentCount();
    if (strokes == 0)
        return;
    const double cw = pat.cellWidth * ux, ch = pat.cellHeight * uy;
    if (!(std::fabs(cw) > 1e-7) || !(std::fabs(ch) > 1e-7) || !std::isfinite(cw) || !std::isfinite(ch))
        return;
    // The tiles cover the polygon's extent within the device area.
    const double xmin = PlotDimensions.XMin, ymin = PlotDimensions.YMin;
    const double clipLeft = (double(ClipRect.left) / PixelsPerInchX - OffsetX) * ScaleX + xmin;
    const double clipRight = (double(ClipRect.right) / PixelsPerInchX - OffsetX) * ScaleX + xmin;
    const double clipBottom = ymin - OffsetY * ScaleY;
    const double clipTop = (double(ClipRect.bottom) / PixelsPerInchY - OffsetY) * ScaleY + ymin;
    const double pxmin = std::max(Points.XMin, std::min(clipLeft, clipRight));
    const double pxmax = std::min(Points.XMax, std::max(clipLeft, clipRight));
    const double pymin = std::max(Points.YMin, std::min(clipBottom, clipTop));
    const double pymax = std::min(Points.YMax, std::max(clipBottom, clipTop));
    const double acw = std::fabs(cw), ach = std::fabs(ch);
    const double x0 = clipLeft + std::floor((pxmin - clipLeft) / acw) * acw;
    const double x1 = clipLeft + std::ceil((pxmax - clipLeft) / acw) * acw;
    const double y0 = clipBottom + std::floor((pymin - clipBottom) / ach) * ach;
    const double y1 = clipBottom + std::ceil((pymax - clipBottom) / ach) * ach;
    // The cells the fill draws, counted before drawing: columns and rows at
    // whole multiples of the cell size from the first edge. A step that no
    // longer moves x or y in double precision (a small cell far from the
    // origin) ends its row or column, so neither loop can run for ever.
    const double columns = std::floor((x1 - x0) / acw) + 1, rows = std::floor((y1 - y0) / ach) + 1;
    if (!(columns >= 1) || !(rows >= 1))
        return;
    const bool tooFine = !std::isfinite(columns * rows) || columns * rows * strokes > double(kMaxPatternFillStrokes);
    if (tooFine || !ReservePatternStrokes(columns * rows * strokes)) {
        // Beyond the bound of strokes, as on a page: a hatch of the
        // pattern's directions over the polygon, counted for the notice.
        Flush();
        Canvas->setBrush(plat::Brush::hatched(HatchOfPattern(pat), plat::COLORREF(r.PatternPen.Color) & 0xFFFFFFu));
        Canvas->setPen(plat::Pen{plat::psClear, 1, 0});
        const int mode = Canvas->setBkMode(plat::bkTransparent);
        Canvas->polygon(device);
        Canvas->setBkMode(mode);
        if (tooFine)
            NoteSimplifiedPatternFill();
        return;
    }
    const auto nx = static_cast<std::int64_t>(columns), ny = static_cast<std::int64_t>(rows);
    Flush();
    Canvas->saveDC();
    Canvas->extSelectClipRgn(plat::Region::fromPolygon(device, plat::pfWinding), plat::RegionOp::And);
    double lastY = 0;
    for (std::int64_t j = 0; j < ny; ++j) {
        const double y = y0 + double(j) * ach;
        if (j > 0 && y == lastY)
            break;
        lastY = y;
        double lastX = 0;
        for (std::int64_t i = 0; i < nx; ++i) {
            const double x = x0 + double(i) * acw;
            if (i > 0 && x == lastX)
                break;
            lastX = x;
            for (int s = 0; s < strokes; ++s) {
                const ::TPatternSegment& seg = pat.segments[std::size_t(s)];
                DrawLine(r.Layer, r.PatternPen, x + seg.x1 * ux, y + seg.y1 * uy, x + seg.x2 * ux, y + seg.y2 * uy);
            }
        }
    }
    Flush();
    Canvas->restoreDC(-1);
}

void pfw2can_object::DrawRaster(const TRasterRecord& r)
{
    Flush();
    if (!Canvas)
        return;
    auto held = [](int v) { return std::clamp(v, -kMaxDeviceReach, kMaxDeviceReach); };
    const plat::Rect dest{held(WorldToDeviceX(r.X1)), held(WorldToDeviceY(r.Y2)), held(WorldToDeviceX(r.X2)),
                          held(WorldToDeviceY(r.Y1))};
    if (!(dest.top < ClipRect.bottom && dest.bottom > ClipRect.top && dest.left < ClipRect.right &&
          dest.right > ClipRect.left))
        return;
    const QByteArray& bytes = RasterBuffer.Bytes();
    // A picture in the mapped plot file is read from its pages, let go as
    // its rows are passed, as a picture file's are.
    plat::PictureFile part;
    if (StreamIsMapped())
        part.openPart(bytes, r.Name);
    if (plat::DetectMetafileKind(bytes) != plat::MetafileKind::Unknown) {
        // A metafile is played into its rectangle as the drawing it is,
        // over white as a picture made of it is.
        plat::MetafilePlayer player;
        QString why;
        if (!player.load(bytes, r.Name, &why)) {
            PictureFailures << RefusalText(QStringLiteral("the picture \"%1\" cannot be drawn: %2").arg(r.Name, why));
        } else {
            const plat::Rect box{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom),
                                 std::max(dest.left, dest.right), std::max(dest.top, dest.bottom)};
            const int saved = Canvas->saveDC();
            Canvas->intersectClipRect(box);
            Canvas->fillRect(box, plat::Brush::solid(plat::clWhite));
            player.play(*Canvas, dest);
            Canvas->restoreDC(saved);
        }
    } else {
        plat::Rect to, src;
        QString why;
        const QImage picture = RasterAtDrawnSize(bytes, r, dest, ClipRect, to, src, why);
        if (picture.isNull() && !bytes.isEmpty()) {
            PictureFailures << RefusalText(
                QStringLiteral("the picture \"%1\" cannot be drawn: %2")
                    .arg(r.Name, why.isEmpty() ? QStringLiteral("it is none of the kinds of picture read") : why));
        } else if (!picture.isNull()) {
            // The resample flag asks for smooth scaling where the canvas has it.
            auto* painter = dynamic_cast<plat::QPainterCanvas*>(Canvas);
            const bool was = painter && painter->antialiasing();
            if (painter)
                painter->setAntialiasing(r.Resample != 0);
            Canvas->stretchDraw(to, picture, src);
            if (painter)
                painter->setAntialiasing(was);
        }
    }
    if (r.Frame) {
        Canvas->setPen(plat::Pen{r.FramePen.Style, ScaleWidth(r.FramePen.Width),
                                 plat::COLORREF(r.FramePen.Color) & 0xFFFFFFu});
        Canvas->setBrush(plat::Brush::clear());
        Canvas->rectangle(dest);
    }
}

void pfw2can_object::PrepareTextFont(plat::Canvas& canvas, int angle, double& x, double& y, const QString&,
                                     int vAlign, double heightPixels, double pxPerUnitY, double pxPerUnitX)
{
    const double ratio = pxPerUnitY > pxPerUnitX ? 1 : (pxPerUnitX != 0 ? pxPerUnitY / pxPerUnitX : 1);
    // A text taller than twice the device area shows nothing more than one
    // of that height, and costs far more to draw.
    const int most = std::clamp(2 * std::max(ClipRect.width(), ClipRect.height()), 256, kMaxFontPixels);
    int height = -std::clamp(RoundClamped(heightPixels * ratio - 0.5), -most, most);
    if (height == 0)
        height = 1;
    plat::Font font;
    font.face = QStringLiteral("Arial");
    font.height = height;
    font.escapement = plat::RoundHalfEven(CompassToTextAngle(angle) * 10);
    canvas.setFont(font);
    const plat::TextMetrics tm = canvas.textMetrics();
    const double lead = tm.externalLeading + tm.internalLeading;
    const double t = angle * 0.017453292519943295769;
    const double s = std::sin(t), c = std::cos(t);
    double amount;
    switch (vAlign) {
    case 0: amount = lead; break;
    case 1: amount = lead + (tm.ascent - lead) / 2; break;
    case 2: amount = tm.ascent; break;
    default: return;
    }
    if (pxPerUnitY != 0)
        y += amount * s / pxPerUnitY;
    if (pxPerUnitX != 0)
        x += -amount * c / pxPerUnitX;
}

void pfw2can_object::DrawText(const TTextRecord& r)
{
    Flush();
    if (!Canvas)
        return;
    double divisor = Landscape ? ScaleX : ScaleY;
    if (VerticalExaggeration < 1)
        divisor *= VerticalExaggeration;
    const double heightPixels = divisor != 0 ? r.Height * PixelsPerInchY / divisor : 0;
    const double bounded = std::isfinite(r.Angle) ? std::clamp(r.Angle, -1e6, 1e6) : 0;
    const int angle = plat::RoundHalfEven(bounded);
    double x = r.X, y = r.Y;
    const double py = ScaleY != 0 ? PixelsPerInchY / ScaleY : 0;
    const double px = ScaleX != 0 ? PixelsPerInchX / ScaleX : 0;
    plat::Font base;
    base.face = QStringLiteral("Arial");
    base.height = 12;
    Canvas->setFont(base);
    auto begin = [&]() {
        if (r.Opaque) {
            Canvas->setBkColor(plat::COLORREF(r.Background) & 0xFFFFFFu);
            Canvas->setBkMode(plat::bkOpaque);
        } else {
            Canvas->setBkMode(plat::bkTransparent);
        }
        switch (r.HAlign) {
        case 0: Canvas->setTextAlign(plat::TA_LEFT | plat::TA_TOP); break;
        case 1: Canvas->setTextAlign(plat::TA_CENTER | plat::TA_TOP); break;
        case 2: Canvas->setTextAlign(plat::TA_RIGHT | plat::TA_TOP); break;
        default: break;
        }
        Canvas->setTextColor(plat::COLORREF(r.Color) & 0xFFFFFFu);
    };
    const bool codes = r.Text.contains(QStringLiteral("%%^")) || r.Text.contains(QStringLiteral("%%v"));
    // A text whose anchor lies farther from the device area than the text
    // can reach is not drawn.
    {
        const double reach = std::fabs(heightPixels) * (r.Text.size() + 2);
        const double ax = WorldToDeviceX(r.X), ay = WorldToDeviceY(r.Y);
        if (ax < ClipRect.left - reach || ax > ClipRect.right + reach || ay < ClipRect.top - reach ||
            ay > ClipRect.bottom + reach)
            return;
    }
    if (!codes) {
        PrepareTextFont(*Canvas, angle, x, y, r.Text, r.VAlign, heightPixels, py, px);
        begin();
        Canvas->textOut(WorldToDeviceX(x), WorldToDeviceY(y), r.Text);
        Canvas->setBkMode(plat::bkTransparent);
        return;
    }
    // Raised and lowered characters: three lines of equal length in a fixed
    // pitch face, drawn horizontally.
    QString upper, middle, lower;
    bool raised = false, lowered = false;
    for (int i = 0; i < r.Text.size(); ++i) {
        const QStringView rest = QStringView(r.Text).mid(i);
        if ((rest.startsWith(u"%%^") || rest.startsWith(u"%%v")) && i + 3 < r.Text.size()) {
            const bool up = rest.startsWith(u"%%^");
            const QChar ch = r.Text.at(i + 3);
            upper += up ? ch : QLatin1Char(' ');
            lower += up ? QLatin1Char(' ') : ch;
            middle += QLatin1Char(' ');
            (up ? raised : lowered) = true;
            i += 3;
            continue;
        }
        upper += QLatin1Char(' ');
        lower += QLatin1Char(' ');
        middle += r.Text.at(i);
    }
    PrepareTextFont(*Canvas, angle, x, y, r.Text, r.VAlign, heightPixels, py, px);
    plat::Font fixed = Canvas->font();
    fixed.face = QString::fromLatin1(kFixedPitchFace);
    fixed.escapement = 0;
    Canvas->setFont(fixed);
    begin();
    const int ax = WorldToDeviceX(x), ay = WorldToDeviceY(y);
    const int d = plat::MulDiv(std::abs(fixed.height), 72, std::max(1, Canvas->dpiY())) / 3;
    Canvas->textOut(ax, ay, middle);
    if (raised) {
        double ux = 0, uy = 0;
        qw::PolarToXY(ux, uy, ax, ay, angle + 90, d);
        Canvas->textOut(RoundClamped(ux), RoundClamped(uy), upper);
    }
    if (lowered) {
        double lx = 0, ly = 0;
        qw::PolarToXY(lx, ly, ax, ay, angle - 90, d);
        Canvas->textOut(RoundClamped(lx), RoundClamped(ly), lower);
    }
    Canvas->setBkMode(plat::bkTransparent);
    fixed.face = QStringLiteral("Arial");
    Canvas->setFont(fixed);
}

void DrawBitmapStretched(plat::Canvas& canvas, const QImage& bitmap, int x, int y, int width, int height)
{
    canvas.stretchDraw(plat::Rect{x, y, x + width, y + height}, bitmap);
}

} // namespace pfw
