/*
 * Draws lines, shapes, fills, text and pictures through QPainter so that, on a raster device
 * without antialiasing, each edge lands on chosen whole pixels. The do... methods read the
 * selected pen, brush, font, clip and transform from the canvas state, and Impl turns them into Qt
 * calls or into pixels of its own. Drawing goes through painter() or inMode(), which begin the
 * painter when needed and reload clip and transform when stateChanged or a setter has marked them
 * stale. Axis-aligned raster work is mapped to device pixels and drawn as runs and row spans;
 * vector devices, antialiasing and rotation use Qt paths and pens. BitmapCanvas adds a picture of
 * its own, which is to be read through image() because that ends the painter first.
 */
#include "platform/QPainterCanvas.h"

#include "platform/Fonts.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace plat {

namespace {

// Device coordinates are kept well inside the int range so that products in
// the line walk stay within 64 bits.
constexpr double kCoordLimit = 1.0e8;

// Rounds to the nearest pixel, halves upward: 2.5 becomes 3 and -2.5 becomes -2. Rounding the same
// way on both sides of zero keeps shapes from changing width as they cross the origin.
int toDevice(double v)
{
    // NaN is the one value unequal to itself; it would pass through the clamp, and converting it
    // to int is undefined.
    if (!(v == v))
        return 0;
    // The clamp comes before the cast, since a double outside the int range has no defined int
    // value.
    v = std::clamp(v, -kCoordLimit, kCoordLimit);
    return int(std::floor(v + 0.5));
}

// The colour goes through ResolveColor before its bytes are read, and the result is opaque, which
// the direct pixel writes rely on.
QColor qcolor(COLORREF c)
{
    COLORREF r = ResolveColor(c);
    return QColor(GetRValue(r), GetGValue(r), GetBValue(r));
}

// Both types multiply a row vector, x' = x*m11 + y*m21 + dx, so the fields carry over in the same
// order and agree with toDev.
QTransform qtransform(const XForm& x) { return QTransform(x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy); }

// A clip polygon of device pixels as a path.
QPainterPath clipPath(const std::vector<Point>& pts, int fillMode)
{
    QPolygonF poly;
    poly.reserve(qsizetype(pts.size()));
    for (const Point& p : pts)
        poly << QPointF(p.x, p.y);
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    // The fill rule decides what a self-crossing clip keeps: odd-even leaves the doubly enclosed
    // parts out, winding can keep them.
    path.setFillRule(fillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
    return path;
}

// A logical rectangle as a QRectF, without int overflow for far-out corners.
QRectF qrectF(const Rect& r)
{
    // One operand is widened before the subtraction: from left -2000000000 to right 2000000000 the
    // width is 4000000000, more than an int holds.
    return QRectF(r.left, r.top, double(r.right) - r.left, double(r.bottom) - r.top);
}

// Scaling, mirroring and shifting pass this test; a quarter turn does not, although its edges
// would also be straight, and takes the path route.
bool axisAligned(const XForm& x) { return x.eM12 == 0 && x.eM21 == 0; }

// The cosmetic pen styles: alternating on and off runs in pixels.
struct StylePattern {
    // Runs at even indexes are drawn and those at odd indexes are gaps. The total must be the sum
    // of the runs and not zero, as on() divides by it.
    const int* runs = nullptr;
    int count = 0;
    int total = 0;
    // Finds the run that holds a position counted from the pattern's start; pos must not be
    // negative. For dash-dot {9, 6, 3, 6}, pos 40 is 16 in the second round; less 9 and 6 that
    // leaves 1, inside run 2, so the pixel is on.
    bool on(long long pos) const
    {
        int p = int(pos % total);
        for (int i = 0; i < count; ++i) {
            if (p < runs[i])
                return (i % 2) == 0;
            p -= runs[i];
        }
        return true;
    }
};

// These run lengths are tied to the counts and totals written out in stylePattern: a changed run
// needs its total changed there too, for example 9 + 6 + 3 + 6 = 24.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};
constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
constexpr int kAlternate[] = {1, 1};

// Styled pens (dash ... dash-dot-dot) return their pattern; others none.
const StylePattern* stylePattern(int style)
{
    // The patterns are static because callers keep the returned pointer, and a null pointer is how
    // they recognise a solid pen.
    static const StylePattern dash{kDash, 2, 24};
    static const StylePattern dot{kDot, 2, 6};
    static const StylePattern dashDot{kDashDot, 4, 24};
    static const StylePattern dashDotDot{kDashDotDot, 6, 24};
    static const StylePattern alternate{kAlternate, 2, 2};
    switch (style) {
    case psDash: return &dash;
    case psDot: return &dot;
    case psDashDot: return &dashDot;
    case psDashDotDot: return &dashDotDot;
    case psAlternate: return &alternate;
    default: return nullptr;
    }
}

// Qt measures dashes in pen widths, and a cosmetic pen of width 0 counts as one pixel, so the runs
// can be passed on unscaled. An empty list means a solid line.
QList<qreal> qtDashes(int style)
{
    const StylePattern* s = stylePattern(style);
    QList<qreal> out;
    if (s)
        for (int i = 0; i < s->count; ++i)
            out << qreal(s->runs[i]);
    return out;
}

// The 8x8 hatch cells, one byte a row, leftmost pixel in the high bit.
constexpr std::uint8_t kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // top-left to bottom-right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // bottom-left to top-right
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

// Collects pixels into horizontal or vertical runs and fills each run once.
class RunSink {
public:
    explicit RunSink(QPainter& p) : m_p(p) {}
    // The last run is still pending when the caller's loop ends, so the sink must go out of scope
    // before the painter's transform or clip changes.
    ~RunSink() { flush(); }
    // A run can grow at either end while it is one pixel thick, and a single pixel may still
    // become a row or a column. Pixels (5,3), (6,3), (7,3) end as one 3 by 1 fill. A new colour, a
    // jump or a repeated pixel closes the run and starts another.
    void add(int px, int py, QRgb c)
    {
        if (m_have && c == m_col) {
            if (m_h == 1 && py == m_y && px == m_x + m_w) { ++m_w; return; }
            if (m_h == 1 && py == m_y && px == m_x - 1) { --m_x; ++m_w; return; }
            if (m_w == 1 && px == m_x && py == m_y + m_h) { ++m_h; return; }
            if (m_w == 1 && px == m_x && py == m_y - 1) { --m_y; ++m_h; return; }
        }
        flush();
        m_have = true;
        m_x = px;
        m_y = py;
        m_w = m_h = 1;
        m_col = c;
    }
    void flush()
    {
        // Clearing the flag makes a second flush harmless, so add() may flush before the first
        // pixel and the destructor after the last.
        if (m_have)
            m_p.fillRect(QRect(m_x, m_y, m_w, m_h), QColor::fromRgb(m_col));
        m_have = false;
    }

private:
    QPainter& m_p;
    bool m_have = false;
    int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
    QRgb m_col = 0;
};

// Row spans [a, b) of an ellipse laid out on whole pixels inside [l, r) x [t, b):
// a pixel belongs to it when its centre is inside the ellipse.
struct Span {
    // Half-open: b is the first pixel after the span. The default {0, 0} is the empty span.
    int a = 0;
    int b = 0;
    bool empty() const { return b <= a; }
};

Span ellipseSpan(double l, double t, double r, double bt, int y)
{
    double rx = (r - l) / 2.0, ry = (bt - t) / 2.0;
    // Rows outside the box and boxes without width or height give an empty span; spanShape asks
    // for such rows when it looks above and below the shape.
    if (rx <= 0 || ry <= 0 || y < t || y >= bt)
        return {};
    double cx = (l + r) / 2.0, cy = (t + bt) / 2.0;
    double v = (y + 0.5 - cy) / ry;
    if (v * v > 1.0)
        return {};
    double half = rx * std::sqrt(1.0 - v * v);
    // The half subtracted turns pixel indexes into centres: a is the first pixel whose centre is
    // at or right of the left edge, b one past the last whose centre is at or left of the right
    // edge.
    double a = std::ceil(cx - half - 0.5);
    double b = std::floor(cx + half - 0.5) + 1;
    a = std::max(a, l);
    b = std::min(b, r);
    if (b <= a)
        return {};
    return Span{int(a), int(b)};
}

} // namespace

// The painter and what is cached about it. Clip and transform are sent to Qt when first needed
// after a change, so clipDirty and mode must be reset whenever something else alters the painter.
struct QPainterCanvas::Impl {
    QPainterCanvas* c = nullptr;
    QPaintDevice* device = nullptr;
    QPainter own;
    // Points at the borrowed painter, or at own once that has begun. A borrowed painter is neither
    // begun nor ended here.
    QPainter* p = nullptr;
    bool borrowed = false;
    // Applied after the logical transform: the borrowed painter's transform at construction, or
    // the shift by the device origin for a painter of our own.
    QTransform base;
    // The device pixel the picture's top-left pixel shows (setDeviceOrigin).
    QPoint origin;
    bool raster = true;
    bool clipDirty = true;
    // Names the transform now loaded in the painter. None means it is unknown and must be set
    // before the next drawing.
    enum class Mode { None, Device, World, WorldStroke };
    Mode mode = Mode::None;
    // Where the last styled line ended and how far into its pattern, so that
    // joined lines continue the pattern.
    bool styleValid = false;
    QPoint styleEnd;
    // Counted in pixels within the pattern. It counts only while styleValid is set and the next
    // line starts exactly at styleEnd.
    long long stylePos = 0;
    // Kept from stroke to stroke, so that a line of two points allocates
    // nothing: the ends of a line, and the device points of a thin stroke.
    std::vector<Point> lineEnds = std::vector<Point>(2);
    std::vector<QPoint> devPoints;

    const State& st() const { return c->state(); }

    // Brings the painter up to date before each use: begun, hints, composition mode, then clip.
    // The transform is left as it is unless the clip was stale, so callers that need a certain one
    // go through inMode().
    QPainter& painter()
    {
        if (!borrowed && !own.isActive()) {
            own.begin(device);
            p = &own;
            // A freshly begun painter has no clip and no transform, so whatever was cached about
            // the last one no longer holds.
            clipDirty = true;
            mode = Mode::None;
        }
        const QPainter::RenderHints hints =
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;
        // Compared first, so that the hints are set only on a change. This also restores a hint
        // that a drawing method altered for itself.
        if ((p->renderHints() & hints) != (c->m_antialias ? hints : QPainter::RenderHints()))
            p->setRenderHints(hints, c->m_antialias);
        p->setCompositionMode(c->m_notXor ? QPainter::RasterOp_NotSourceXorDestination : QPainter::CompositionMode_SourceOver);
        if (clipDirty) {
            // Qt maps a clip through the transform in force when it is set. The clip is kept in
            // device pixels, so base must be loaded first.
            p->setTransform(base);
            mode = Mode::Device;
            // No clip is removed with Qt::NoClip: after setClipping(false)
            // the raster engine keeps a disabled clip that it reuses for the
            // next complex region, which then clips nothing.
            if (st().clip)
                p->setClipRegion(st().clip->qregion());
            else if (p->hasClipping())
                p->setClipRegion(QRegion(), Qt::NoClip);
            // The region replaces the old clip, so it has to come before the paths, each of which
            // only narrows what is there.
            for (std::size_t i = 0; i < st().clipPaths.size(); ++i)
                p->setClipPath(clipPath(st().clipPaths[i], st().clipPathModes[i]), Qt::IntersectClip);
            clipDirty = false;
        }
        return *p;
    }

    // Loads the transform for m unless it is already there. painter() must run before the
    // comparison, because rebuilding a stale clip changes mode to Device.
    QPainter& inMode(Mode m)
    {
        QPainter& q = painter();
        if (mode != m) {
            switch (m) {
            case Mode::Device: q.setTransform(base); break;
            // In Qt the left factor is applied first: logical points go through the state's
            // transform and then through base.
            case Mode::World: q.setTransform(qtransform(st().xform) * base); break;
            case Mode::WorldStroke:
                // The half pixel is added after the logical transform, so it stays half a device
                // pixel at any scale and centres wide strokes on pixel centres.
                q.setTransform(qtransform(st().xform) * QTransform::fromTranslate(0.5, 0.5) * base);
                break;
            case Mode::None: break;
            }
            mode = m;
        }
        return q;
    }

    // The result does not contain base: the painter adds that in Device mode, and code that writes
    // pixels directly subtracts origin itself.
    QPoint toDev(Point pt) const
    {
        const XForm& x = st().xform;
        return QPoint(toDevice(pt.x * x.eM11 + pt.y * x.eM21 + x.eDx), toDevice(pt.x * x.eM12 + pt.y * x.eM22 + x.eDy));
    }

    // The device rectangle of a logical rectangle under an axis-aligned transform.
    QRect devRect(const Rect& r) const
    {
        // A mirroring transform swaps the corners, so they are sorted again: x from 10 to 20 under
        // a scale of -1 becomes [-20, -10).
        QPoint a = toDev(Point{r.left, r.top}), b = toDev(Point{r.right, r.bottom});
        int l = std::min(a.x(), b.x()), rr = std::max(a.x(), b.x());
        int t = std::min(a.y(), b.y()), bb = std::max(a.y(), b.y());
        // QRect's corner form includes its last pixel, hence the -1. Equal edges give width 0,
        // which isEmpty() and fillDeviceRect recognise.
        return QRect(QPoint(l, t), QPoint(rr - 1, bb - 1)); // [l, rr) x [t, bb)
    }

    // The square root of the area factor, one number for unequal scales too: 2 across and 8 down
    // give 4. A singular transform gives 0.
    double scale() const
    {
        const XForm& x = st().xform;
        return std::sqrt(std::abs(x.eM11 * x.eM22 - x.eM12 * x.eM21));
    }

    // The pen width in device pixels; 1 for width 0.
    int penDeviceWidth() const
    {
        // A width of 0 or 1 stays one pixel at any scale. Larger widths are scaled and rounded but
        // do not vanish: 3 at scale 2 is 6, 3 at scale 0.1 is 1.
        const Pen& pen = st().pen;
        if (pen.width <= 1)
            return 1;
        return std::max(1, toDevice(pen.width * scale()));
    }
    bool penClear() const { return st().pen.style == psClear; }
    bool penThin() const { return penDeviceWidth() <= 1; }

    // The box drawing can reach, in device pixels.
    QRect reachBox() const
    {
        // Rect leaves out its right and bottom edge while QRect includes them, hence the -1.
        // m_size counts from the picture's origin, so a device 100 wide with origin 30 has size
        // 130 and a reach of 30..129.
        Rect cb = c->clipBox();
        QRect box(QPoint(cb.left, cb.top), QPoint(cb.right - 1, cb.bottom - 1));
        return box.intersected(QRect(origin, QSize(c->m_size.cx - origin.x(), c->m_size.cy - origin.y())));
    }

    // Makes the Qt brush for the mode it will be used in; m must be the mode the painter has when
    // it fills, or patterns lose their alignment.
    QBrush qbrush(const Brush& b, Mode m) const
    {
        QBrush out;
        switch (b.kind) {
        case BrushKind::Clear: return QBrush(Qt::NoBrush);
        case BrushKind::Solid: return QBrush(qcolor(b.color));
        case BrushKind::Hatch: {
            QImage cell(8, 8, QImage::Format_ARGB32_Premultiplied);
            QRgb line = qcolor(b.color).rgba();
            // With a transparent background the gaps of the hatch keep alpha 0 and what lies
            // beneath shows through.
            QRgb gap = st().bkMode == bkOpaque ? qcolor(st().bkColor).rgba() : qRgba(0, 0, 0, 0);
            // An unknown hatch number takes the nearest known cell, so the table is not read past
            // its end.
            int h = std::clamp(b.hatch, 0, 5);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x)
                    cell.setPixel(x, y, (kHatch[h][y] & (0x80 >> x)) ? line : gap);
            out = QBrush(cell);
            break;
        }
        case BrushKind::Pattern: {
            // A brush without a picture fills with the background colour.
            if (!b.pattern || b.pattern->isNull())
                return QBrush(qcolor(st().bkColor));
            const QImage& src = *b.pattern;
            if (src.depth() == 1) {
                QImage img(src.size(), QImage::Format_ARGB32_Premultiplied);
                // One-bit patterns carry no colours of their own: bit 0 takes the text colour and
                // bit 1 the background colour, as they are at the time of drawing.
                QRgb zero = qcolor(st().textColor).rgba(), one = qcolor(st().bkColor).rgba();
                for (int y = 0; y < src.height(); ++y)
                    for (int x = 0; x < src.width(); ++x)
                        img.setPixel(x, y, src.pixelIndex(x, y) ? one : zero);
                out = QBrush(img);
            } else {
                out = QBrush(src.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            }
            break;
        }
        }
        // Patterns stay aligned to the device origin.
        if (m == Mode::World || m == Mode::WorldStroke) {
            // Qt would scale and turn the brush along with the shape. The inverse cancels the
            // logical transform and leaves base alone, so neighbouring shapes share one pattern
            // grid. A transform without an inverse leaves the brush as made.
            QTransform w = qtransform(st().xform);
            if (m == Mode::WorldStroke)
                w = w * QTransform::fromTranslate(0.5, 0.5);
            bool ok = false;
            QTransform inv = w.inverted(&ok);
            if (ok)
                out.setTransform(inv);
        }
        return out;
    }

    // The width is in logical units, since the painter's transform scales it; penDeviceWidth must
    // not be used here or the scale would count twice. The line is solid whatever the pen style.
    QPen widePen() const
    {
        QPen pen(qcolor(st().pen.color));
        pen.setWidthF(st().pen.width);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        return pen;
    }

    // A thin pen for vector devices (and rotated curves): cosmetic, styled.
    QPen cosmeticPen() const
    {
        QPen pen(qcolor(st().pen.color));
        pen.setWidth(0);
        pen.setCosmetic(true);
        QList<qreal> d = qtDashes(st().pen.style);
        if (!d.isEmpty())
            pen.setDashPattern(d);
        // Flat caps keep the dashes at their listed lengths; round or square ones would reach into
        // the gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }

    // Walks the pixels of a thin line from a to b without b, in device pixels.
    // The line is cut to `box` along its major axis, so very long lines cost
    // no more than the visible part.
    template <class Plot>
    static void walkLine(QPoint a, QPoint b, const QRect& box, Plot plot)
    {
        // Steps along the longer axis and rounds the other. From (0,0) to (5,2), den is 10, inc is
        // 4 and the remainder starts at 5, which gives (0,0), (1,0), (2,1), (3,1), (4,2). Leaving
        // out b lets joined segments meet without setting the shared pixel twice.
        long long dx = (long long)b.x() - a.x(), dy = (long long)b.y() - a.y();
        long long adx = std::llabs(dx), ady = std::llabs(dy);
        long long n = std::max(adx, ady);
        if (n == 0)
            return;
        // An exact diagonal counts as x-major, so one rule covers the tie.
        bool xMajor = adx >= ady;
        long long m0 = xMajor ? a.x() : a.y();
        long long n0 = xMajor ? a.y() : a.x();
        int sm = (xMajor ? dx : dy) < 0 ? -1 : 1;
        int sn = (xMajor ? dy : dx) < 0 ? -1 : 1;
        long long an = xMajor ? ady : adx;
        long long lo = xMajor ? box.left() : box.top();
        long long hi = xMajor ? box.right() + 1 : box.bottom() + 1; // exclusive
        // i with lo <= m0 + i*sm < hi
        long long i0 = 0, i1 = n;
        // Solves the box limits for the step number. From x = -1000 to 100 with a box of 0..49, i
        // runs from 1000 to 1050 without walking the steps before.
        if (sm > 0) {
            i0 = std::max(i0, lo - m0);
            i1 = std::min(i1, hi - m0);
        } else {
            // Walking downward turns the inequality round: m0 - i < hi gives i >= m0 - hi + 1, and
            // m0 - i >= lo gives i < m0 - lo + 1.
            i0 = std::max(i0, m0 - hi + 1);
            i1 = std::min(i1, m0 - lo + 1);
        }
        if (i0 >= i1)
            return;
        // The minor offset is (2*i*an + n) / (2*n), kept as quotient and
        // remainder that grow by 2*an a step (an <= n: at most one a step).
        const long long den = 2 * n, inc = 2 * an;
        // The state is computed for step i0 directly, so a cut line sets the same pixels as the
        // visible part of the whole one. With coordinates limited to 1e8, the product stays below
        // about 8e16.
        long long q = (i0 * inc + n) / den, r = (i0 * inc + n) % den;
        for (long long i = i0; i < i1; ++i) {
            long long mi = m0 + i * sm;
            long long ni = n0 + sn * q;
            long long x = xMajor ? mi : ni, y = xMajor ? ni : mi;
            r += inc;
            if (r >= den) {
                r -= den;
                ++q;
            }
            // The cut was made along the major axis only, so the minor coordinate can still lie
            // outside the box and is tested for each pixel.
            if (x < box.left() || x > box.right() || y < box.top() || y > box.bottom())
                continue;
            // The step counts from the line's true start, skipped pixels included, which keeps a
            // dash pattern from shifting when the clip changes.
            plot(int(x), int(y), i);
        }
    }

    // The 32-bit picture of our own that opaque pixels may be put straight
    // into, the same pixels as the painter would set (no blending, a clip of
    // at most one rectangle), and the part of `box` they may go to; null
    // where the painter must draw.
    QImage* directPixels(const QPainter& q, const QRect& box, QRect& area)
    {
        // (A picture of our own is only moved by the device origin.)
        if (borrowed || !device || device->devType() != QInternal::Image ||
            q.compositionMode() != QPainter::CompositionMode_SourceOver || !st().clipPaths.empty() ||
            (st().clip && st().clip->qregion().rectCount() > 1))
            return nullptr;
        auto* img = static_cast<QImage*>(device);
        // These formats keep a pixel as one 32-bit QRgb, and an opaque colour has the same value
        // premultiplied or not. The picture must not share its data, because bits() would then
        // make a copy of it first.
        const QImage::Format f = img->format();
        if ((f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) ||
            !img->isDetached())
            return nullptr;
        // Area is in canvas pixels: the picture's rectangle is moved to where it shows, and
        // writers subtract origin again.
        const QRect shown = img->rect().translated(origin);
        const QRect clip = st().clip ? st().clip->qregion().boundingRect().intersected(shown) : shown;
        // The area may be empty while the picture is still returned: there is then nothing to
        // draw, and callers must not fall back to the painter.
        area = box.intersected(clip);
        return img;
    }

    // Draws a thin polyline given in device pixels with the selected pen
    // (colour and style); each segment leaves out its end pixel.
    void thinDevicePolyline(const std::vector<QPoint>& pts, bool continueStyle)
    {
        if (pts.size() < 2)
            return;
        QPainter& q = inMode(Mode::Device);
        QRect box = reachBox();
        const StylePattern* pat = stylePattern(st().pen.style);
        QRgb on = qcolor(st().pen.color).rgb();
        bool gapOpaque = st().bkMode == bkOpaque;
        QRgb off = qcolor(st().bkColor).rgb();
        long long pos = 0;
        // The pattern goes on only if the last line was styled too and ended on this very pixel;
        // otherwise it starts from its first run.
        if (pat && continueStyle && styleValid && styleEnd == pts.front())
            pos = stylePos;
        QRect area;
        // inMode() has to come before this call, since directPixels reads the composition mode
        // that painter() sets.
        if (QImage* img = c->m_antialias ? nullptr : directPixels(q, box, area)) {
            uchar* bits = img->bits();
            const qsizetype bpl = img->bytesPerLine();
            const int ox = origin.x(), oy = origin.y();
            // Does no bounds check of its own: its points must lie in area, which cutting the walk
            // to area ensures.
            auto put = [&](int x, int y, QRgb colour) {
                reinterpret_cast<QRgb*>(bits + bpl * (y - oy))[x - ox] = colour;
            };
            for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
                const QPoint a = pts[k], b = pts[k + 1];
                const long long n =
                    std::max(std::llabs((long long)b.x() - a.x()), std::llabs((long long)b.y() - a.y()));
                if (!area.isEmpty()) {
                    walkLine(a, b, area, [&](int x, int y, long long i) {
                        if (!pat || pat->on(pos + i))
                            put(x, y, on);
                        else if (gapOpaque)
                            put(x, y, off);
                    });
                }
                // Pixels count even when the segment is out of sight. With the dot pattern {3, 3},
                // a first segment of 4 pixels makes the next one begin with the last 2 pixels of
                // the gap.
                pos += n;
            }
        } else {
            // Without direct access the pixels go through the painter, which applies complex clips
            // and composition modes; the sink saves it one call per pixel.
            RunSink sink(q);
            for (std::size_t k = 0; k + 1 < pts.size(); ++k) {
                QPoint a = pts[k], b = pts[k + 1];
                long long n = std::max(std::llabs((long long)b.x() - a.x()), std::llabs((long long)b.y() - a.y()));
                if (!box.isEmpty()) {
                    walkLine(a, b, box, [&](int x, int y, long long i) {
                        if (!pat || pat->on(pos + i))
                            sink.add(x, y, on);
                        else if (gapOpaque)
                            sink.add(x, y, off);
                    });
                }
                pos += n;
            }
        }
        styleValid = pat != nullptr;
        styleEnd = pts.back();
        // Reduced to one round of the pattern, so a long chain of joined lines does not let the
        // count grow.
        stylePos = pat ? pos % pat->total : 0;
    }

    // Solid thin segments through one painter set-up: with their end pixels
    // in endColor, as lineSegments describes them, or without end pixels
    // (endColor null), as lines describes them; false where the pen needs
    // the general path.
    bool thinSegments(const std::vector<Point>& ends, const COLORREF* endColor)
    {
        // Returning false here means nothing has been drawn and no state changed, so the segments
        // can be drawn another way without doubling.
        if (!raster || c->m_antialias || penClear() || !penThin() || stylePattern(st().pen.style))
            return false;
        QPainter& q = inMode(Mode::Device);
        const QRect box = reachBox();
        const QRgb on = qcolor(st().pen.color).rgb();
        const bool endPixels = endColor != nullptr;
        const QRgb end = endPixels ? qcolor(*endColor).rgb() : on;
        bool anyLine = false;
        QPoint lastEnd;
        // Straight into a 32-bit picture of our own when the clip is one
        // rectangle: opaque pixels, no blending, the same pixels as the
        // painter would set.
        QRect area;
        QImage* img = directPixels(q, box, area);
        // Integer points under no transform map to themselves (within the
        // coordinate limit).
        const bool plain = st().xform.isIdentity();
        auto dev = [&](const Point& pt) {
            // Points beyond the coordinate limit still go through toDev, which clamps them; the
            // line walk counts on that.
            if (plain && std::abs(pt.x) < kCoordLimit && std::abs(pt.y) < kCoordLimit)
                return QPoint(pt.x, pt.y);
            return toDev(pt);
        };
        if (img) {
            uchar* bits = img->bits();
            const qsizetype bpl = img->bytesPerLine();
            const int ox = origin.x(), oy = origin.y();
            auto put = [&](int x, int y, QRgb c) {
                reinterpret_cast<QRgb*>(bits + bpl * (y - oy))[x - ox] = c;
            };
            // Points are taken in pairs, and an odd one left at the end is ignored.
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
                const QPoint a = dev(ends[i]);
                // A segment without length has no line pixels. With end pixels it sets just that
                // one; without, it sets nothing but still counts as the last line position. The
                // test is on logical points, before scaling can make different ends meet.
                if (ends[i] == ends[i + 1]) {
                    if (!endPixels) {
                        anyLine = true;
                        lastEnd = a;
                    } else if (area.contains(a)) {
                        put(a.x(), a.y(), end);
                    }
                    continue;
                }
                const QPoint b = dev(ends[i + 1]);
                if (!area.isEmpty())
                    walkLine(a, b, area, [&](int x, int y, long long) { put(x, y, on); });
                // Set after the line's own pixels, so where they coincide with an earlier segment
                // the later colour wins.
                if (endPixels && area.contains(b))
                    put(b.x(), b.y(), end);
                anyLine = true;
                lastEnd = b;
            }
        } else {
            // Runs of the line and of the end pixels share one sink, which keeps them in drawing
            // order when their colours differ.
            RunSink sink(q);
            auto pixel = [&](QPoint p) {
                if (box.contains(p))
                    sink.add(p.x(), p.y(), end);
            };
            for (std::size_t i = 0; i + 1 < ends.size(); i += 2) {
                const QPoint a = dev(ends[i]);
                if (ends[i] == ends[i + 1]) {
                    if (!endPixels) {
                        anyLine = true;
                        lastEnd = a;
                    } else {
                        pixel(a);
                    }
                    continue;
                }
                const QPoint b = dev(ends[i + 1]);
                if (!box.isEmpty())
                    walkLine(a, b, box, [&](int x, int y, long long) { sink.add(x, y, on); });
                if (endPixels)
                    pixel(b);
                anyLine = true;
                lastEnd = b;
            }
        }
        // Leaves the style state as a solid line drawn through thinDevicePolyline would. If no
        // line was drawn, the pattern of an earlier styled line can still continue.
        if (anyLine) {
            styleValid = false;
            styleEnd = lastEnd;
            stylePos = 0;
        }
        return true;
    }

    static QPolygonF qpoly(const std::vector<Point>& pts)
    {
        QPolygonF poly;
        poly.reserve(qsizetype(pts.size()));
        for (const Point& pt : pts)
            poly << QPointF(pt.x, pt.y);
        return poly;
    }

    // Strokes logical points with the selected pen (not clear).
    void strokePoints(const std::vector<Point>& pts, bool closed)
    {
        // Fewer than two points draw nothing. Wide pens, thin pens on raster devices and thin pens
        // elsewhere each have their own route below.
        if (penClear() || pts.size() < 2)
            return;
        if (!penThin()) {
            QPainter& q = inMode(Mode::WorldStroke);
            q.setPen(widePen());
            q.setBrush(Qt::NoBrush);
            QPolygonF poly = qpoly(pts);
            if (closed)
                q.drawPolygon(poly);
            else
                q.drawPolyline(poly);
            return;
        }
        if (raster && !c->m_antialias) {
            std::vector<QPoint>& dev = devPoints;
            dev.clear();
            for (const Point& pt : pts)
                dev.push_back(toDev(pt));
            // The repeated first point adds the closing edge, and as each segment omits its end
            // pixel, the corner is still set once by the first segment.
            if (closed)
                dev.push_back(dev.front());
            // Open lines may continue the pattern of the line before; a closed outline starts
            // afresh.
            thinDevicePolyline(dev, !closed);
            return;
        }
        // Qt's aliased cosmetic lines already run through pixel centres.
        QPainter& q = inMode(Mode::World);
        q.setPen(cosmeticPen());
        q.setBrush(Qt::NoBrush);
        // In opaque mode Qt paints the gaps of a dashed pen with the background, as the pixel
        // route does with its off colour.
        if (!stylePattern(st().pen.style) || st().bkMode != bkOpaque)
            q.setBackgroundMode(Qt::TransparentMode);
        else {
            q.setBackgroundMode(Qt::OpaqueMode);
            q.setBackground(qcolor(st().bkColor));
        }
        QPolygonF poly = qpoly(pts);
        if (closed)
            q.drawPolygon(poly);
        else
            q.drawPolyline(poly);
        // The background mode stays in the painter between calls and also affects text, so it is
        // put back.
        q.setBackgroundMode(Qt::TransparentMode);
    }

    // Callers pass sizes already reduced for a border, which can be zero or negative for tiny
    // shapes; those fill nothing.
    void fillDeviceRect(QPainter& q, const QRect& r, const QBrush& b)
    {
        if (r.width() > 0 && r.height() > 0)
            q.fillRect(r, b);
    }

    void fillPath(const QPainterPath& path, const Brush& b)
    {
        if (b.kind == BrushKind::Clear)
            return;
        QPainter& q = inMode(Mode::World);
        // Brush and painter use the same mode, which the pattern's inverse transform depends on.
        QBrush qb = qbrush(b, Mode::World);
        q.fillPath(path, qb);
    }

    // Outline and interior bands of a shape given by row spans (ellipses and
    // rectangles on raster devices with an axis-aligned transform).
    using SpanFn = std::function<Span(int y)>;

    // Goes row by row: the interior gets the brush and the rest of the outer span gets the pen, so
    // no pixel is painted twice, which matters in not-xor mode. Without a pen, whole alone is
    // filled; with a thin outline, inner is not asked.
    void spanShape(const QRect& box, int top, int bottom, const SpanFn& outer, const SpanFn& inner, bool thinOutline,
                   const SpanFn& whole, bool ellipse)
    {
        QPainter& q = inMode(Mode::Device);
        QBrush fill = qbrush(st().brush, Mode::Device);
        bool hasFill = st().brush.kind != BrushKind::Clear;
        QColor penColor = qcolor(st().pen.color);
        // Only the rows are cut to the visible box; the painter's clip takes care of the columns.
        int y0 = std::max(top, box.top()), y1 = std::min(bottom, box.bottom() + 1);
        if (penClear()) {
            if (hasFill)
                for (int y = y0; y < y1; ++y) {
                    Span s = whole(y);
                    if (!s.empty())
                        q.fillRect(QRect(s.a, y, s.b - s.a, 1), fill);
                }
            return;
        }
        const StylePattern* pat = thinOutline ? stylePattern(st().pen.style) : nullptr;
        std::vector<QPoint> styled;
        for (int y = y0; y < y1; ++y) {
            Span o = outer(y);
            if (o.empty())
                continue;
            Span in;
            if (thinOutline) {
                // A pixel is on the outline when a 4-neighbour is outside.
                Span up = outer(y - 1), dn = outer(y + 1);
                // The interior is what has all four neighbours inside. In the 4 by 4 ellipse, row
                // 1 is [0, 4) below a row of [1, 3), so the interior is [1, 3) and pixels 0 and 3
                // are outline.
                in.a = std::max({o.a + 1, up.a, dn.a});
                in.b = std::min({o.b - 1, up.b, dn.b});
                // An empty neighbour means the first or last row, which is all outline. Its zeros
                // must not be taken for real limits.
                if (up.empty() || dn.empty())
                    in = Span{};
            } else {
                in = inner(y);
            }
            if (!in.empty() && hasFill)
                q.fillRect(QRect(in.a, y, in.b - in.a, 1), fill);
            auto band = [&](int a, int b) {
                if (b <= a)
                    return;
                // A pattern has to follow the outline round the shape, not the rows, so styled
                // pixels are gathered and drawn at the end.
                if (pat) {
                    for (int x = a; x < b; ++x)
                        styled.push_back(QPoint(x, y));
                } else {
                    q.fillRect(QRect(a, y, b - a, 1), penColor);
                }
            };
            // With no interior, the row belongs to the pen from edge to edge; a pen wider than the
            // shape ends here and paints it solid.
            if (in.empty()) {
                band(o.a, o.b);
            } else {
                band(o.a, in.a);
                band(in.b, o.b);
            }
        }
        if (pat && !styled.empty())
            styledOutline(q, styled, ellipse);
    }

    // Draws outline pixels with the pen's pattern, walking them around the
    // shape's centre from the top-left.
    void styledOutline(QPainter& q, std::vector<QPoint>& pts, bool ellipse)
    {
        // Takes at least one point and reorders the caller's list.
        const StylePattern* pat = stylePattern(st().pen.style);
        double cx = 0, cy = 0;
        int minX = pts.front().x(), maxX = minX, minY = pts.front().y(), maxY = minY;
        for (const QPoint& pt : pts) {
            minX = std::min(minX, pt.x()); maxX = std::max(maxX, pt.x());
            minY = std::min(minY, pt.y()); maxY = std::max(maxY, pt.y());
        }
        cx = (minX + maxX) / 2.0;
        cy = (minY + maxY) / 2.0;
        // With y growing downward, the rising angle runs from the left side over the top, the
        // right and the bottom, clockwise on screen.
        auto key = [&](const QPoint& pt) { return std::atan2(pt.y() - cy, pt.x() - cx); };
        std::sort(pts.begin(), pts.end(), [&](const QPoint& a, const QPoint& b) { return key(a) < key(b); });
        QRgb on = qcolor(st().pen.color).rgb(), off = qcolor(st().bkColor).rgb();
        bool gapOpaque = st().bkMode == bkOpaque;
        RunSink sink(q);
        long long i = 0;
        // Each outline pixel counts as one step of the pattern, whatever its direction.
        for (const QPoint& pt : pts) {
            if (pat->on(i))
                sink.add(pt.x(), pt.y(), on);
            else if (gapOpaque)
                sink.add(pt.x(), pt.y(), off);
            ++i;
        }
        (void)ellipse;
    }
};

QPainterCanvas::QPainterCanvas(QPaintDevice* device, int dpiX, int dpiY) : d(std::make_unique<Impl>())
{
    // Set before any drawing, because Impl reads the state and the flags through it.
    d->c = this;
    setDevice(device);
    // A resolution that is not positive is taken from the device, or is 96 when there is none.
    m_dpiX = dpiX > 0 ? dpiX : (device ? device->logicalDpiX() : 96);
    m_dpiY = dpiY > 0 ? dpiY : (device ? device->logicalDpiY() : 96);
}

// Draws with a painter that is already set up; it must not be null and must outlive the canvas.
// The size has to be given, as it is not read from the device.
QPainterCanvas::QPainterCanvas(QPainter* painter, Size deviceSize, int dpiX, int dpiY)
    : d(std::make_unique<Impl>()), m_dpiX(dpiX > 0 ? dpiX : 96), m_dpiY(dpiY > 0 ? dpiY : 96), m_size(deviceSize)
{
    d->c = this;
    d->borrowed = true;
    d->p = painter;
    // Taken once: a transform the owner sets on the painter later is not noticed, while the one
    // present now stays beneath everything drawn.
    d->base = painter->transform();
    d->device = painter->device();
    QPaintEngine* e = painter->paintEngine();
    // A device that names no engine is treated as raster.
    d->raster = !e || e->type() == QPaintEngine::Raster;
}

// Starts without a device; setDevice() must follow before begin() can succeed.
QPainterCanvas::QPainterCanvas(int dpiX, int dpiY, Size size)
    : d(std::make_unique<Impl>()), m_dpiX(dpiX), m_dpiY(dpiY), m_size(size)
{
    d->c = this;
}

QPainterCanvas::~QPainterCanvas()
{
    if (d && !d->borrowed && d->own.isActive())
        d->own.end();
}

// Keeps the pointer and does not own the device. Null leaves the size and the raster flag as they
// were.
void QPainterCanvas::setDevice(QPaintDevice* device)
{
    d->device = device;
    if (device) {
        m_size = Size{device->width(), device->height()};
        QPaintEngine* e = device->paintEngine();
        d->raster = !e || e->type() == QPaintEngine::Raster;
    }
}

// With origin (30, 0), canvas pixel 30 falls on column 0 of the picture. The size grows by the
// same amount, so that it still reaches the picture's far edge. A borrowed painter keeps its own
// placement.
void QPainterCanvas::setDeviceOrigin(int x, int y)
{
    if (d->borrowed)
        return;
    d->origin = QPoint(x, y);
    d->base = QTransform::fromTranslate(-x, -y);
    if (d->device)
        m_size = Size{d->device->width() + x, d->device->height() + y};
    // The clip and transform in the painter were built on the old base, and the stored line end
    // belongs to the old position.
    d->clipDirty = true;
    d->mode = Impl::Mode::None;
    d->styleValid = false;
}

// Only the flag changes; the painter receives it the next time painter() runs.
void QPainterCanvas::setAntialiasing(bool on) { m_antialias = on; }

void QPainterCanvas::setNotXorMode(bool on) { m_notXor = on; }

// Optional for drawing, since painter() begins on demand; calling it tells the caller whether the
// device can be painted on.
bool QPainterCanvas::begin()
{
    if (d->borrowed)
        return d->p && d->p->isActive();
    if (!d->device)
        return false;
    if (!d->own.isActive() && !d->own.begin(d->device))
        return false;
    d->p = &d->own;
    d->clipDirty = true;
    d->mode = Impl::Mode::None;
    return true;
}

// A borrowed painter stays active, and true is returned when there was nothing to end. Drawing may
// go on afterwards: the next call begins a new painter, for which clip and transform must be sent
// again.
bool QPainterCanvas::end()
{
    bool ok = true;
    if (!d->borrowed && d->own.isActive())
        ok = d->own.end();
    d->clipDirty = true;
    d->mode = Impl::Mode::None;
    return ok;
}

// A new transform does not make the clip stale, as that is kept in device pixels. Other changes
// need nothing, because pen, brush and font are read at each drawing.
void QPainterCanvas::stateChanged(StateChange what)
{
    switch (what) {
    case StateChange::Clip: d->clipDirty = true; break;
    case StateChange::Transform: d->mode = Impl::Mode::None; break;
    case StateChange::Restore:
        d->clipDirty = true;
        d->mode = Impl::Mode::None;
        break;
    default: break;
    }
}

// Keeps styleValid, so a line that starts where the last one ended carries its dashes on.
void QPainterCanvas::doLine(Point from, Point to)
{
    d->lineEnds[0] = from;
    d->lineEnds[1] = to;
    d->strokePoints(d->lineEnds, false);
}

void QPainterCanvas::doPolyline(const std::vector<Point>& pts)
{
    d->styleValid = false; // a polyline starts its own pattern
    d->strokePoints(pts, false);
}

// All polygons go into one path, so the fill rule sees them together and an inner one can cut a
// hole; filling one at a time would cover it. The outlines are drawn afterwards, over the fill.
void QPainterCanvas::doPolygons(const std::vector<std::vector<Point>>& polys)
{
    QPainterPath path;
    path.setFillRule(state().polyFillMode == pfWinding ? Qt::WindingFill : Qt::OddEvenFill);
    for (const auto& poly : polys)
        if (poly.size() >= 2)
            path.addPolygon(Impl::qpoly(poly)), path.closeSubpath();
    d->fillPath(path, state().brush);
    for (const auto& poly : polys)
        d->strokePoints(poly, true);
}

void QPainterCanvas::doRectangle(const Rect& r)
{
    const State& s = state();
    if (r.isEmpty())
        return;
    if (!d->raster || m_antialias || !axisAligned(s.xform)) {
        QRectF rf = qrectF(r);
        // Without a pen the right and bottom lose one unit, which the border would have covered.
        if (d->penClear())
            rf.adjust(0, 0, -1, -1);
        QPainterPath fill;
        fill.addRect(rf);
        d->fillPath(fill, s.brush);
        if (d->penClear())
            return;
        if (!d->penThin()) {
            // World and not WorldStroke: the wide border is centred on the rectangle's edges
            // themselves, with no half-pixel shift.
            QPainter& q = d->inMode(Impl::Mode::World);
            double w = s.pen.width;
            QRectF path = qrectF(r);
            // Moving the path in by half the width puts the outer edge of the stroke on the
            // rectangle.
            if (s.pen.style == psInsideFrame)
                path.adjust(w / 2, w / 2, -w / 2, -w / 2);
            QPen pen = d->widePen();
            // The round join of the wide pen would round off the corners.
            pen.setJoinStyle(Qt::MiterJoin);
            q.setPen(pen);
            q.setBrush(Qt::NoBrush);
            q.drawRect(path);
            return;
        }
        d->strokePoints({{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}}, true);
        return;
    }
    QRect dr = d->devRect(r);
    if (dr.isEmpty())
        return;
    QRect box = d->reachBox();
    // Back to exclusive right and bottom edges, which the arithmetic below assumes.
    int l = dr.left(), t = dr.top(), rr = dr.right() + 1, bb = dr.bottom() + 1;
    if (d->penClear()) {
        QPainter& q = d->inMode(Impl::Mode::Device);
        if (s.brush.kind != BrushKind::Clear)
            d->fillDeviceRect(q, QRect(l, t, rr - l - 1, bb - t - 1), d->qbrush(s.brush, Impl::Mode::Device));
        return;
    }
    if (d->penThin() && stylePattern(s.pen.style)) {
        QPainter& q = d->inMode(Impl::Mode::Device);
        // The brush stays inside the one-pixel outline, so the gaps of the pattern show the
        // background mode and not the brush.
        if (s.brush.kind != BrushKind::Clear)
            d->fillDeviceRect(q, QRect(l + 1, t + 1, rr - l - 2, bb - t - 2), d->qbrush(s.brush, Impl::Mode::Device));
        // The first corner is repeated to close the outline, whose pattern starts at the top left.
        d->thinDevicePolyline({QPoint(l, t), QPoint(rr - 1, t), QPoint(rr - 1, bb - 1), QPoint(l, bb - 1), QPoint(l, t)}, false);
        return;
    }
    int wd = d->penDeviceWidth();
    // Splits the pen width over both sides of the edge: 5 gives 2 outside and 3 inside, 4 gives 1
    // and 3. An inside-frame pen lies wholly inside.
    int grow = (s.pen.style == psInsideFrame || wd <= 1) ? 0 : (wd - 1) / 2;
    int shrink = wd - grow;
    // Captures by value, as the returned function is stored in a SpanFn. Edges that have crossed
    // give an empty span, so a small rectangle with a wide pen comes out solid.
    auto rectSpan = [](int a, int b, int top, int bottom) {
        return [=](int y) { return (y >= top && y < bottom && b > a) ? Span{a, b} : Span{}; };
    };
    Impl::SpanFn outer = rectSpan(l - grow, rr + grow, t - grow, bb + grow);
    Impl::SpanFn inner = rectSpan(l + shrink, rr - shrink, t + shrink, bb - shrink);
    d->spanShape(box, t - grow, bb + grow, outer, inner, false, outer, false);
}

void QPainterCanvas::doEllipse(const Rect& r)
{
    const State& s = state();
    if (r.isEmpty())
        return;
    if (!d->raster || m_antialias || !axisAligned(s.xform)) {
        QRectF rf = qrectF(r);
        if (d->penClear())
            rf.adjust(0, 0, -1, -1);
        QPainterPath fill;
        fill.addEllipse(rf);
        d->fillPath(fill, s.brush);
        if (d->penClear())
            return;
        bool thin = d->penThin();
        QPainter& q = d->inMode(thin ? Impl::Mode::World : Impl::Mode::WorldStroke);
        // The curve runs through pixel centres, so it spans one unit less than the rectangle; the
        // wide pen gets its half-pixel shift from WorldStroke.
        QRectF path = qrectF(r).adjusted(0, 0, -1, -1);
        if (!thin) {
            double w = s.pen.width;
            // The half taken off makes up for that shift: at scale 1 the stroke's outer edge falls
            // exactly on the rectangle.
            if (s.pen.style == psInsideFrame)
                path.adjust(w / 2 - 0.5, w / 2 - 0.5, 0.5 - w / 2, 0.5 - w / 2);
            q.setPen(d->widePen());
        } else {
            q.setPen(d->cosmeticPen());
        }
        q.setBrush(Qt::NoBrush);
        q.drawEllipse(path);
        return;
    }
    QRect dr = d->devRect(r);
    if (dr.isEmpty())
        return;
    QRect box = d->reachBox();
    double l = dr.left(), t = dr.top(), rr = dr.right() + 1.0, bb = dr.bottom() + 1.0;
    if (d->penClear()) {
        // Without a pen the ellipse is laid out in a box one pixel smaller to the right and
        // bottom, as for rectangles.
        Impl::SpanFn whole = [=](int y) { return ellipseSpan(l, t, rr - 1, bb - 1, y); };
        d->spanShape(box, int(t), int(bb), whole, whole, false, whole, true);
        return;
    }
    int wd = d->penDeviceWidth();
    if (wd <= 1) {
        Impl::SpanFn outer = [=](int y) { return ellipseSpan(l, t, rr, bb, y); };
        // The thin outline is derived from the outer spans and their neighbours, so the second
        // span function is only a placeholder.
        d->spanShape(box, int(t), int(bb), outer, outer, true, outer, true);
        return;
    }
    // The division is in whole numbers before it becomes a double: a width of 4 gives 1 outside
    // and 3 inside, as for rectangles. Once the inner box has no size left, its spans are empty
    // and the pen fills the shape.
    double grow = s.pen.style == psInsideFrame ? 0 : (wd - 1) / 2;
    double shrink = wd - grow;
    Impl::SpanFn outer = [=](int y) { return ellipseSpan(l - grow, t - grow, rr + grow, bb + grow, y); };
    Impl::SpanFn inner = [=](int y) { return ellipseSpan(l + shrink, t + shrink, rr - shrink, bb - shrink, y); };
    d->spanShape(box, int(t - grow), int(bb + grow), outer, inner, false, outer, true);
}

void QPainterCanvas::doFillRect(const Rect& r, const Brush& b)
{
    if (d->raster && axisAligned(state().xform)) {
        QRect dr = d->devRect(r);
        QPainter& q = d->inMode(Impl::Mode::Device);
        d->fillDeviceRect(q, dr, d->qbrush(b, Impl::Mode::Device));
        return;
    }
    QPainterPath path;
    path.addRect(qrectF(r));
    d->fillPath(path, b);
}

void QPainterCanvas::doFillRegion(const Region& rgn, const Brush& b)
{
    // A region holds whole-pixel rectangles, which can be filled directly only if the transform
    // changes nothing; otherwise it becomes a path.
    if (d->raster && state().xform.isIdentity()) {
        QPainter& q = d->inMode(Impl::Mode::Device);
        QBrush qb = d->qbrush(b, Impl::Mode::Device);
        for (const QRect& r : rgn.qregion())
            q.fillRect(r, qb);
        return;
    }
    QPainterPath path;
    path.addRegion(rgn.qregion());
    d->fillPath(path, b);
}

// True means all segments are drawn; false means none are, and the caller has to draw them itself.
bool QPainterCanvas::doLineSegments(const std::vector<Point>& ends, COLORREF endColor)
{
    return d->thinSegments(ends, &endColor);
}

bool QPainterCanvas::doLines(const std::vector<Point>& ends)
{
    return d->thinSegments(ends, nullptr);
}

void QPainterCanvas::doSetPixel(int x, int y, COLORREF c)
{
    QPoint p = d->toDev(Point{x, y});
    QPainter& q = d->inMode(Impl::Mode::Device);
    // A row of dots sets its pixels one by one: straight into a picture of
    // our own where the painter would set the same pixel.
    QRect area;
    if (QImage* img = m_antialias ? nullptr : d->directPixels(q, d->reachBox(), area)) {
        // A pixel outside the area is dropped, just as the painter's clip would drop it.
        if (area.contains(p))
            reinterpret_cast<QRgb*>(img->bits() + img->bytesPerLine() * (p.y() - d->origin.y()))[p.x() - d->origin.x()] =
                qcolor(c).rgb();
        return;
    }
    q.fillRect(QRect(p.x(), p.y(), 1, 1), qcolor(c));
}

// All or nothing: false comes before the first pixel is set, so the caller can set them one by one
// instead.
bool QPainterCanvas::doSetPixels(const std::vector<Point>& pts, COLORREF c)
{
    // Where doSetPixel would put each pixel straight into the picture, the
    // checks are made once for all.
    if (m_antialias)
        return false;
    QPainter& q = d->inMode(Impl::Mode::Device);
    QRect area;
    QImage* img = d->directPixels(q, d->reachBox(), area);
    if (!img)
        return false;
    const QRgb rgb = qcolor(c).rgb();
    uchar* bits = img->bits();
    // The pointer and row length are fetched once for the whole list; nothing in the loop may draw
    // through the painter or replace the picture.
    const qsizetype bpl = img->bytesPerLine();
    const QPoint origin = d->origin;
    for (const Point& pt : pts) {
        const QPoint p = d->toDev(pt);
        if (area.contains(p))
            reinterpret_cast<QRgb*>(bits + bpl * (p.y() - origin.y()))[p.x() - origin.x()] = rgb;
    }
    return true;
}

// Works in this order: opaque rectangle, clip, text background, glyphs, then underline and
// strikeout. Layout is done in a frame whose origin is the reference point, so alignment comes
// down to a shift in x and a baseline in y.
void QPainterCanvas::doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                               const std::vector<int>& dx)
{
    const State& s = state();
    TextMeasurer m(s.font, m_dpiY);
    const TextMetrics& tm = m.metrics();
    QPainter& q0 = d->painter();
    (void)q0;

    // The opaque rectangle and the clip rectangle of ExtTextOut are logical.
    bool clipped = false;
    // Comes before the test for empty text, so a call without text can be used to fill a
    // rectangle.
    if (rect && (options & ETO_OPAQUE)) {
        Brush bk = Brush::solid(s.bkColor);
        if (d->raster && axisAligned(s.xform)) {
            QPainter& q = d->inMode(Impl::Mode::Device);
            d->fillDeviceRect(q, d->devRect(*rect), d->qbrush(bk, Impl::Mode::Device));
        } else {
            QPainterPath path;
            path.addRect(qrectF(*rect));
            d->fillPath(path, bk);
        }
    }
    if (text.isEmpty())
        return;
    if (rect && (options & ETO_CLIPPED)) {
        QPainter& q = d->inMode(Impl::Mode::World);
        // Narrows the current clip for this call; marking the clip stale at the end makes the next
        // drawing rebuild the full one.
        q.setClipRect(qrectF(*rect), Qt::IntersectClip);
        clipped = true;
    }

    std::vector<int> adv = m.advances(text);
    // Given advances replace measured ones from the start; if dx is shorter, the remaining
    // characters keep their measured advance.
    for (std::size_t i = 0; i < adv.size() && i < dx.size(); ++i)
        adv[i] = dx[i];
    long long width = 0;
    for (int a : adv)
        width += a;

    unsigned align = s.textAlign;
    double xoff = 0;
    // The alignment values share bits, so the masked field is compared as a whole. Half the width
    // is cut to a whole unit: width 7 shifts by -3.
    if ((align & TA_CENTER) == TA_CENTER)
        xoff = -double(width / 2);
    else if ((align & TA_CENTER) == TA_RIGHT)
        xoff = -double(width);
    // By default the reference point is the top of the text, so the baseline lies one ascent below
    // it. For bottom alignment it lies one descent above.
    double baseline = tm.ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if ((align & TA_BASELINE) == TA_BOTTOM)
        baseline = -tm.descent;

    // The text frame: origin at the reference point, x along the baseline,
    // turned counter-clockwise by the escapement.
    QTransform frame = QTransform::fromTranslate(x, y);
    // Escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise when y
    // points down: 900 becomes a turn of -90.
    if (s.font.escapement % 3600 != 0)
        frame.rotate(-s.font.escapement / 10.0);
    QPainter& q = d->painter();
    q.setTransform(frame * qtransform(s.xform) * d->base);
    // This transform is none of the cached modes, so the next drawing must load its own.
    d->mode = Impl::Mode::None;

    if (s.bkMode == bkOpaque)
        q.fillRect(QRectF(xoff, baseline - tm.ascent, double(width), tm.height), qcolor(s.bkColor));

    QFont qf = MakeQFont(s.font, m_dpiY, m_antialias);
    // Both lines are drawn below as rectangles, so that they span the advances actually used; left
    // on, the font could add its own.
    qf.setUnderline(false);
    qf.setStrikeOut(false);
    QRawFont raw = QRawFont::fromFont(qf);
    QColor color = qcolor(s.textColor);
    if (raw.isValid()) {
        // Positions are made one per character, and a surrogate pair is one character: text of a
        // letter and an emoji has 3 units but 2 positions, the second advancing by both units'
        // widths.
        QList<quint32> glyphs = raw.glyphIndexesForString(text);
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        double pos = xoff;
        for (qsizetype i = 0; i < text.size(); ++i) {
            positions << QPointF(pos, baseline);
            pos += adv[std::size_t(i)];
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
                pos += adv[std::size_t(i)];
            }
        }
        // The glyph run needs one position per glyph; when the counts differ, no glyphs are drawn.
        if (positions.size() == glyphs.size()) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            q.setPen(color);
            q.drawGlyphRun(QPointF(0, 0), run);
        }
    }
    if (s.font.underline)
        q.fillRect(QRectF(xoff, baseline + m.underlineOffset(), double(width), m.lineThickness()), color);
    if (s.font.strikeOut)
        q.fillRect(QRectF(xoff, baseline + m.strikeOutOffset(), double(width), m.lineThickness()), color);
    if (clipped)
        d->clipDirty = true;
}

void QPainterCanvas::doStretchDraw(const Rect& dest, const QImage& picture, const Rect& src)
{
    QImage img = picture;
    // A destination with swapped edges asks for a mirrored picture: left 100 and right 50 flips it
    // horizontally.
    bool mirrorX = dest.right < dest.left, mirrorY = dest.bottom < dest.top;
    QRectF target = qrectF(dest).normalized();
    QRectF source(src.left, src.top, src.width(), src.height());
    if (mirrorX || mirrorY) {
        // Only the source part is copied and mirrored, so the source rectangle must then start at
        // 0 of the copy. The target was normalized, since the flip is now in the pixels.
        img = picture.copy(source.toRect()).mirrored(mirrorX, mirrorY);
        source = QRectF(0, 0, img.width(), img.height());
    }
    QPainter& q = d->inMode(Impl::Mode::World);
    q.setRenderHint(QPainter::SmoothPixmapTransform, m_antialias);
    q.drawImage(target, img, source);
}

// Measures with the same font and resolution as doTextOut, so the extent agrees with what is drawn
// there; no painter is needed.
Size QPainterCanvas::doTextExtent(const QString& text) const
{
    return TextMeasurer(state().font, m_dpiY).extent(text);
}

TextMetrics QPainterCanvas::doTextMetrics() const { return TextMeasurer(state().font, m_dpiY).metrics(); }

// --- BitmapCanvas ---

BitmapCanvas::BitmapCanvas(int width, int height, int dpi, QImage::Format format, COLORREF fill)
    : QPainterCanvas(dpi > 0 ? dpi : 96, dpi > 0 ? dpi : 96, Size{std::max(0, width), std::max(0, height)})
{
    m_format = format;
    // For these formats the drawing is done in RGB32, and image() converts the result to the
    // format asked for.
    bool paintable = format != QImage::Format_Mono && format != QImage::Format_MonoLSB &&
                     format != QImage::Format_Indexed8 && format != QImage::Format_Invalid;
    // At least one pixel each way, so the picture is not null; setDevice() then takes the canvas
    // size from it.
    m_image = QImage(std::max(1, width), std::max(1, height), paintable ? format : QImage::Format_RGB32);
    int ppi = dpi > 0 ? dpi : 96;
    // Pixels per metre from pixels per inch: 96 / 0.0254 = 3779.5, rounded to 3780.
    int dpm = int(std::floor(ppi / 0.0254 + 0.5));
    m_image.setDotsPerMeterX(dpm);
    m_image.setDotsPerMeterY(dpm);
    if (fill == clNone)
        m_image.fill(Qt::transparent);
    else
        m_image.fill(qcolor(fill));
    // Last, because the base class keeps the picture's address and reads its size; the member does
    // not exist yet when the base constructor runs.
    setDevice(&m_image);
}

// The painter must end here: the picture is destroyed before the base class destructor runs, which
// would otherwise end it on a picture already gone.
BitmapCanvas::~BitmapCanvas() { end(); }

// Takes coordinates of the picture itself, without the device origin, and drops alpha. Outside the
// picture it returns clNone, which is no colour.
COLORREF BitmapCanvas::getPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height())
        return clNone;
    QRgb c = m_image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// Ends the painter so that all drawing is in the picture. The reference is to a member: a
// converted picture does not follow later drawing and is overwritten by the next call.
const QImage& BitmapCanvas::image()
{
    end();
    if (m_image.format() == m_format || m_format == QImage::Format_Invalid)
        return m_image;
    // Threshold without dithering turns each pixel into its own nearest value, so lines and text
    // do not break up into dot patterns.
    m_converted = m_image.convertToFormat(m_format, Qt::ThresholdDither | Qt::AvoidDither);
    return m_converted;
}

} // namespace plat
