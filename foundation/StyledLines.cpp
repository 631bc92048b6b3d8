#include "foundation/StyledLines.h"

#include "foundation/Messages.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/QPainterCanvas.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

// ---------------------------------------------------------------------------
// Line walk

namespace {

// Steps [first, last) of the walk from (x1, y1) towards (x2, y2), with the
// pixels the whole walk would choose: after i steps along the major axis the
// walk has taken ceil((2 minor i - major) / (2 major)) steps along the minor
// one, so a walk can start anywhere on the line. Differences and error terms
// are 64-bit (128-bit while starting), so no coordinate overflows them.
void WalkLineSteps(int x1, int y1, int x2, int y2, std::int64_t first, std::int64_t last,
                   const std::function<void(int x, int y)>& visit)
{
    std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool shallow = dx > dy;
    const std::int64_t major = shallow ? dx : dy, minor = shallow ? dy : dx;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, major);
    if (first >= last)
        return;
    using Wide = __int128;
    const Wide num = Wide(2) * minor * first - major, den = Wide(2) * major;
    const Wide k = num <= 0 ? -((-num) / den) : (num + den - 1) / den;
    std::int64_t q = std::int64_t(k);
    std::int64_t err = std::int64_t(Wide(2) * minor * (first + 1) - major - den * k);
    for (std::int64_t i = first; i < last; ++i) {
        if (shallow)
            visit(int(x1 + sx * i), int(y1 + sy * q));
        else
            visit(int(x1 + sx * q), int(y1 + sy * i));
        if (err > 0) {
            ++q;
            err += 2 * minor - 2 * major;
        } else {
            err += 2 * minor;
        }
    }
}

} // namespace

void LineDDA(int x1, int y1, int x2, int y2, const std::function<void(int x, int y)>& visit)
{
    // Bresenham's walk along the major axis; the end point is not visited.
    WalkLineSteps(x1, y1, x2, y2, 0, std::numeric_limits<std::int64_t>::max(), visit);
}

// ---------------------------------------------------------------------------
// Styled lines

namespace {

// Dots of a styled pen wider than this are drawn at this width: no device
// shows more, and the pattern period stays far inside an int.
constexpr int kMaxStyledPenWidth = 10000;

int PatternPeriod(int width)
{
    width = std::min(width, kMaxStyledPenWidth);
    const int r = width / 2;
    return r > 0 ? 12 * width : 12;
}

// The steps of a walk from (x1, y1) to (x2, y2) (major axis length `major`)
// whose points can touch `box` grown by `margin`: the line is walked only
// there, so a line with coordinates far off the device costs no more than
// one across it.
void VisibleSteps(int x1, int y1, int x2, int y2, const plat::Rect& box, int margin, std::int64_t& first,
                  std::int64_t& last)
{
    const double dx = double(x2) - x1, dy = double(y2) - y1;
    const double major = std::max(std::abs(dx), std::abs(dy));
    if (major <= 0)
        return;
    double lo = 0, hi = major;
    auto within = [&](double start, double delta, double boxLo, double boxHi) {
        // start + delta * i / major inside [boxLo - margin, boxHi + margin]
        const double a = boxLo - margin - start, b = boxHi + margin - start;
        if (delta == 0) {
            if (a > 0 || b < 0)
                hi = -1;
            return;
        }
        double t0 = a / delta * major, t1 = b / delta * major;
        if (t0 > t1)
            std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    };
    within(x1, dx, box.left, box.right);
    within(y1, dy, box.top, box.bottom);
    if (hi < lo) {
        first = last = 0;
        return;
    }
    first = std::int64_t(std::max(0.0, std::floor(lo) - 2));
    last = std::int64_t(std::min(major, std::ceil(hi) + 2));
}

} // namespace

bool StyledPointOn(int style, int width, int n)
{
    const int P = PatternPeriod(width);
    auto at = [P](int twelfths) { return plat::MulDiv(P, twelfths, 12); };
    n %= P;
    const int m = ((n % P) + P) % P;
    switch (style) {
    case lsDash:
        return m <= at(6);
    case lsDot:
        return ((n % at(2)) + at(2)) % at(2) == 0;
    case lsDashDot:
        return m <= at(8) || m == at(10);
    case lsDashDotDot:
        return m <= at(6) || m == at(8) || m == at(10);
    default:
        return false;
    }
}

void DrawStyledLine(int x1, int y1, int x2, int y2, int clipBottom, int& phase, plat::Canvas& canvas, int style,
                    plat::COLORREF colour, int width)
{
    if (x1 == x2) {
        y1 = std::max(y1, 0);
        y2 = std::min(y2, clipBottom);
    }
    canvas.setBrush(plat::Brush::solid(colour));
    if (style == lsSolid) {
        canvas.setPen(plat::Pen{plat::psSolid, width, colour});
        canvas.moveTo(x1, y1);
        canvas.lineTo(x2, y2);
        return;
    }
    // The line is made of dots.
    plat::Pen pen = canvas.pen();
    pen.style = plat::psClear;
    pen.color = colour;
    pen.width = width;
    canvas.setPen(pen);
    if (style < lsDash || style > lsDashDotDot)
        return;

    width = std::min(width, kMaxStyledPenWidth);
    const int r = width / 2;
    const int odd = width % 2;
    const plat::Brush brush = plat::Brush::solid(colour);
    const std::int64_t steps = std::max(std::abs(std::int64_t(x2) - x1), std::abs(std::int64_t(y2) - y1));
    std::int64_t first = 0, last = steps;
    if (canvas.worldTransform().isIdentity())
        VisibleSteps(x1, y1, x2, y2, canvas.clipBox(), r + 2, first, last);
    const std::int64_t period = PatternPeriod(width);
    std::int64_t n = phase + first;
    // Single-pixel dots are set together once the line is walked.
    std::vector<plat::Point> dots;
    WalkLineSteps(x1, y1, x2, y2, first, last, [&](int x, int y) {
        if (StyledPointOn(style, width, int(n % period))) {
            if (r <= 0)
                dots.push_back({x, y});
            else if (r == 1 && odd == 0)
                canvas.fillRect(plat::Rect{x, y, x + 2, y + 2}, brush);
            else
                // A dot fills the box (x - r - odd, y - r - odd) to (x + r + 1,
                // y + r + 1) without its right and bottom edge: 4 pixels wide
                // at width 3. Without an outline the device fills an ellipse
                // one pixel short of its box, so the box given is one larger.
                canvas.ellipse(x - r - odd, y - r - odd, x + r + 2, y + r + 2);
        }
        ++n;
    });
    canvas.setPixels(dots, colour);
    // The phase counts every point of the line, walked or not; past an int
    // it is kept within the pattern period, which draws the same.
    const std::int64_t advanced = std::int64_t(phase) + steps;
    phase = int(advanced <= std::numeric_limits<int>::max() ? advanced : advanced % period);
    pen.style = style;
    canvas.setPen(pen);
}

TStyledLineRun::TStyledLineRun(plat::Canvas& canvas, int style, plat::COLORREF colour, int width, int clipBottom)
    : m_canvas(canvas), m_style(style), m_width(width), m_clipBottom(clipBottom), m_colour(colour)
{
}

TStyledLineRun::~TStyledLineRun() { finish(); }

void TStyledLineRun::add(int x1, int y1, int x2, int y2)
{
    if (m_style != lsSolid) {
        DrawStyledLine(x1, y1, x2, y2, m_clipBottom, m_phase, m_canvas, m_style, m_colour, m_width);
        return;
    }
    if (!m_started) {
        // The state DrawStyledLine sets for every solid line, set once.
        m_canvas.setBrush(plat::Brush::solid(m_colour));
        m_canvas.setPen(plat::Pen{plat::psSolid, m_width, m_colour});
        m_started = true;
    }
    if (x1 == x2) {
        y1 = std::max(y1, 0);
        y2 = std::min(y2, m_clipBottom);
    }
    m_ends.push_back({x1, y1});
    m_ends.push_back({x2, y2});
    // In blocks: a run of any length holds little memory.
    if (m_ends.size() >= 8192)
        finish();
}

void TStyledLineRun::finish()
{
    if (m_ends.empty())
        return;
    m_canvas.lines(m_ends);
    m_ends.clear();
}

void DrawStyledPolyline(const std::vector<plat::Point>& points, int clipBottom, plat::Canvas& canvas, int style,
                        plat::COLORREF colour, int width)
{
    int phase = 0;
    for (size_t i = 1; i < points.size(); ++i)
        DrawStyledLine(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, clipBottom, phase, canvas, style,
                       colour, width);
}

void DrawStyledRect(const plat::Rect& rc, plat::Canvas& canvas, int style, plat::COLORREF colour, int width, bool fill,
                    plat::COLORREF fillColour)
{
    if (fill)
        canvas.fillRect(rc, plat::Brush::solid(fillColour));
    int phase = 0;
    const int b = rc.bottom;
    DrawStyledLine(rc.left, rc.top, rc.right, rc.top, b, phase, canvas, style, colour, width);
    DrawStyledLine(rc.right, rc.top, rc.right, rc.bottom, b, phase, canvas, style, colour, width);
    DrawStyledLine(rc.right, rc.bottom, rc.left, rc.bottom, b, phase, canvas, style, colour, width);
    DrawStyledLine(rc.left, rc.bottom, rc.left, rc.top, b, phase, canvas, style, colour, width);
}

// ---------------------------------------------------------------------------
// Line-style texts

namespace {

bool ParseInt32(const QString& s, qint64 lo, qint64 hi, qint64& out)
{
    std::int64_t v = 0;
    if (!plat::TextToInt64(s, v) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

} // namespace

bool ParseLineSpec(const QString& text, int& style, int& width, plat::COLORREF& colour)
{
    const int a = text.indexOf(QLatin1Char('/'));
    if (a < 0)
        return false;
    const int b = text.indexOf(QLatin1Char('/'), a + 1);
    if (b < 0)
        return false;
    qint64 s = 0, w = 0, c = 0;
    if (!ParseInt32(text.left(a), INT32_MIN, INT32_MAX, s) || !ParseInt32(text.mid(a + 1, b - a - 1), INT32_MIN, INT32_MAX, w)
        // A colour is written as a signed 32-bit number; an unsigned one is read too.
        || !ParseInt32(text.mid(b + 1), INT32_MIN, UINT32_MAX, c))
        return false;
    // A style outside solid..dash-dot-dot is not stored; width and colour
    // still are.
    if (s >= lsSolid && s <= lsDashDotDot)
        style = int(s);
    width = int(w);
    colour = plat::COLORREF(std::uint32_t(c));
    return true;
}

QString LineSpecText(int style, int width, plat::COLORREF colour)
{
    return QStringLiteral("%1/%2/%3").arg(style).arg(width).arg(std::int32_t(colour));
}

void AssignLineStyle(std::uint8_t& outStyle, int& outWidth, plat::COLORREF& outColour, int style, int width,
                     plat::COLORREF colour)
{
    outStyle = std::uint8_t(style);
    outWidth = width;
    outColour = colour;
}

// ---------------------------------------------------------------------------
// Samples

void DrawLineSample(int style, int width, plat::COLORREF colour, plat::Canvas& picture)
{
    const plat::Size size = picture.deviceSize();
    picture.setPen(plat::Pen{plat::psSolid, 1, plat::clBlack});
    picture.setBrush(plat::Brush::solid(plat::clWhite));
    picture.rectangle(0, 0, size.cx, size.cy);
    const int h = size.cy / 2;
    int phase = 0;
    DrawStyledLine(width, h, size.cx - width, h, picture.clipBox().bottom, phase, picture, style, colour, width);
}

void DrawLineStyleBox(int style, int width, plat::COLORREF colour, plat::Canvas& canvas, const plat::Rect& rect)
{
    if (rect.height() < width)
        return;
    const plat::Pen kept = canvas.pen();
    canvas.setPen(plat::Pen{plat::psSolid, 1, plat::clWhite});
    canvas.setBrush(plat::Brush::solid(plat::clWhite));
    canvas.rectangle(rect);
    const int y = (rect.top + rect.bottom) / 2;
    int phase = 0;
    DrawStyledLine(rect.left + width, y, rect.right - width, y, rect.bottom, phase, canvas, style, colour, width);
    canvas.setPen(kept);
}

// ---------------------------------------------------------------------------
// Bitmaps and placeable metafiles

std::int64_t GetBitmapFileInfo(const QString& fileName, int& width, int& height)
{
    QFile f(fileName);
    if (QString why; !plat::OpenRegularFile(f, &why))
        throw plat::FormatError(QStringLiteral("Cannot open the bitmap file %1. %2").arg(fileName, why));
    const std::int64_t size = f.size();
    plat::ByteReader r(f.read(64), fileName);
    r.setRecord(QStringLiteral("bitmap file header"));
    if (r.u8() != 'B' || r.u8() != 'M')
        r.fail(QStringLiteral("not a bitmap file"));
    r.seek(14);
    r.setRecord(QStringLiteral("bitmap information header"));
    const std::uint32_t headerSize = r.u32();
    if (headerSize == 12) { // the old core header
        width = r.u16();
        height = r.u16();
    } else if (headerSize >= 40) {
        const std::int32_t w = r.i32();
        const std::int32_t h = r.i32();
        if (w < 0 || h == INT32_MIN)
            r.fail(QStringLiteral("bad bitmap size"));
        width = w;
        height = std::abs(h); // negative: stored top-down
    } else {
        r.fail(QStringLiteral("unknown bitmap header size %1").arg(headerSize));
    }
    return size;
}

void StretchBitmapToDC(plat::Canvas& canvas, const QImage& bitmap, int x, int y, int width, int height)
{
    if (bitmap.width() == 0 || bitmap.height() == 0)
        return;
    // A plain copy of the colours: no blending with what is below.
    const QImage opaque = bitmap.hasAlphaChannel() ? bitmap.convertToFormat(QImage::Format_RGB32) : bitmap;
    canvas.stretchDraw(plat::Rect{x, y, x + width, y + height}, opaque);
}

void DrawMetafileFileAsBitmap(plat::Canvas& canvas, const plat::Rect& rect, const QString& fileName)
{
    plat::MetafilePlayer mf;
    QString error;
    if (!mf.loadFile(fileName, &error))
        throw plat::FormatError(error);
    const plat::Size size = mf.sizeAt(plat::Screen::pixelsPerInch());
    if (size.cx <= 0 || size.cy <= 0) {
        ShowWarning(QStringLiteral("Unable to convert this Window's metafile (wmf)."));
        return;
    }
    plat::BitmapCanvas bitmap(size.cx, size.cy, plat::Screen::pixelsPerInch());
    if (!mf.play(bitmap, plat::Rect{0, 0, size.cx, size.cy}, &error))
        throw plat::FormatError(error);
    StretchBitmapToDC(canvas, bitmap.image(), rect.left, rect.top, rect.width(), rect.height());
}

std::uint16_t PlaceableChecksum(const QByteArray& header)
{
    plat::ByteReader r(header, QStringLiteral("placeable metafile header"));
    std::uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= r.u16();
    return sum;
}

void AddPlaceableHeader(QByteArray& stream, std::uint32_t sizeInWords, const plat::Rect& box)
{
    if (stream.size() < 18)
        throw plat::FormatError(QStringLiteral("A Windows metafile needs its 18-byte header."));
    // The size field of the metafile header.
    for (int i = 0; i < 4; ++i)
        stream[6 + i] = char((sizeInWords >> (8 * i)) & 0xFF);
    auto i16 = [](int v) {
        if (v < INT16_MIN || v > INT16_MAX)
            throw plat::RangeError("placeable metafile bounds out of range");
        return std::int16_t(v);
    };
    plat::ByteWriter w;
    w.u32(0x9AC6CDD7u);
    w.u16(0);
    w.i16(i16(box.left));
    w.i16(i16(box.top));
    w.i16(i16(box.right));
    w.i16(i16(box.bottom));
    w.u16(std::uint16_t(plat::Screen::pixelsPerInch()));
    w.u32(0);
    QByteArray header = w.data();
    const std::uint16_t sum = PlaceableChecksum(header);
    plat::ByteWriter c;
    c.u16(sum);
    header += c.data();
    stream.prepend(header);
}

// ---------------------------------------------------------------------------
// Four-corner records

void TranslateCorners(TCorners& corners, double dx, double dy)
{
    for (TDPoint& p : corners.p) {
        p.x += dx;
        p.y += dy;
    }
}

void RotateCornersAboutOrigin(TCorners& corners, double angle)
{
    const double a = angle * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    for (TDPoint& p : corners.p) {
        const double x = p.x, y = p.y;
        p.x = x * c + y * s;
        p.y = y * c - x * s;
    }
}

void RotateCorners(TCorners& corners, const TDPoint& centre, double angle)
{
    TranslateCorners(corners, -centre.x, -centre.y);
    RotateCornersAboutOrigin(corners, angle);
    TranslateCorners(corners, centre.x, centre.y);
}

void InitCorners(TCorners& corners, double left, double top, double right, double bottom)
{
    corners.p[0] = {left, top};
    corners.p[1] = {right, top};
    corners.p[2] = {right, bottom};
    corners.p[3] = {left, bottom};
}

plat::Rect CornersBounds(const TCorners& corners)
{
    double x0 = corners.p[0].x, x1 = x0, y0 = corners.p[0].y, y1 = y0;
    for (const TDPoint& p : corners.p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return plat::Rect{plat::Trunc(std::floor(x0)), plat::Trunc(std::floor(y0)), plat::Ceil(x1), plat::Ceil(y1)};
}
