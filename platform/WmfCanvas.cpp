/*
 * Writes drawing calls as the records of a 16-bit Windows metafile. The drawing methods bring the
 * reader's state up to date through the sync methods, which compare the canvas's settings with
 * m_em, the state written so far, and add records only for a difference. The shape itself is
 * mapped through the world transform, fitted to the 16-bit range and handed to record, which
 * appends it to m_out. The clip has to be synced before the other settings, because giving up a
 * clip brings back an older state. finish closes the record list and puts the header before it;
 * drawing calls after that do nothing.
 */
#include "platform/WmfCanvas.h"

#include "platform/Fonts.h"
#include "platform/MetafileCommon.h"
#include "platform/SafeFile.h"
#include "platform/TextCodec.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace plat {

using namespace mf;

namespace {
constexpr double kMin16 = -32768.0, kMax16 = 32767.0;

COLORREF colorOf(COLORREF c) { return ResolveColor(c); }

// Rounds to the nearest unit and pins what lies past the range to its ends: 40000 becomes 32767.
std::int16_t s16(double v) { return std::int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }
// A 32-bit value (a colour, a raster operation) as two parameter words.
std::int16_t lowWord(std::uint32_t v) { return std::int16_t(v & 0xFFFF); }
std::int16_t highWord(std::uint32_t v) { return std::int16_t(v >> 16); }
// Half a unit of slack at both ends takes in the values that round to the end itself: 32767.4 is
// inside, 32767.5 is not.
bool in16(double v) { return v >= kMin16 - 0.5 && v < kMax16 + 0.5; }

// Points a polyline or polygon record holds at most: point counts are
// 16-bit, and readers cap the records they take well below that.
constexpr std::size_t kMaxRecordPoints = 16000;

// A polygon longer than a record holds, as a fan of polygons that all start
// at its first point and each take the next stretch of its outline. Filled
// together in one PolyPolygon record, their crossing counts add up to the
// polygon's own, so both fill modes fill exactly the polygon's area.
std::vector<std::vector<QPointF>> FanOf(const std::vector<QPointF>& polygon)
{
    std::vector<std::vector<QPointF>> out;
    if (polygon.size() <= kMaxRecordPoints) {
        out.push_back(polygon);
        return out;
    }
    // With 20000 points the first part is point 0 and points 1 to 15999, 16000 in all; the second
    // is point 0 and points 15999 to 19999. Neighbouring parts share a point, so no wedge of the
    // area is lost between them.
    for (std::size_t start = 1; start + 1 < polygon.size();) {
        const std::size_t end = std::min(polygon.size() - 1, start + kMaxRecordPoints - 2);
        std::vector<QPointF> part;
        part.reserve(end - start + 2);
        part.push_back(polygon.front());
        part.insert(part.end(), polygon.begin() + std::ptrdiff_t(start), polygon.begin() + std::ptrdiff_t(end) + 1);
        out.push_back(std::move(part));
        start = end;
    }
    return out;
}

// Liang-Barsky: cuts the segment a-b to the 16-bit box; false when nothing is left.
bool clipSegment(QPointF& a, QPointF& b)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // One entry per side of the box: left, right, top, bottom. A negative p means the segment
    // enters through that side and raises t0, a positive one that it leaves and lowers t1. From
    // (0,0) to (65534,0) the right side gives 32767 / 65534, so t1 is 0.5 and the segment ends at
    // x 32767.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - kMin16, kMax16 - a.x(), a.y() - kMin16, kMax16 - a.y()};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: no crossing to compute, and the division below would be by zero.
        // Only the side the segment lies on matters.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
        } else {
            double t = q[i] / p[i];
            if (p[i] < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    if (t0 > t1)
        return false;
    // Both new ends are computed from the old a, so neither may be stored before the other is
    // ready.
    QPointF na(a.x() + t0 * dx, a.y() + t0 * dy), nb(a.x() + t1 * dx, a.y() + t1 * dy);
    a = na;
    b = nb;
    return true;
}

// Sutherland-Hodgman against the 16-bit box.
std::vector<QPointF> clipPolygon(const std::vector<QPointF>& in)
{
    std::vector<QPointF> out = in;
    for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
        auto inside = [edge](const QPointF& p) {
            switch (edge) {
            case 0: return p.x() >= kMin16;
            case 1: return p.x() <= kMax16;
            case 2: return p.y() >= kMin16;
            default: return p.y() <= kMax16;
            }
        };
        // Called only for two points on different sides of the edge, so the difference it divides
        // by is not zero.
        auto cross = [edge](const QPointF& a, const QPointF& b) {
            double t;
            switch (edge) {
            case 0: t = (kMin16 - a.x()) / (b.x() - a.x()); break;
            case 1: t = (kMax16 - a.x()) / (b.x() - a.x()); break;
            case 2: t = (kMin16 - a.y()) / (b.y() - a.y()); break;
            default: t = (kMax16 - a.y()) / (b.y() - a.y()); break;
            }
            return QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
        };
        std::vector<QPointF> next;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const QPointF& cur = out[i];
            // The point before the first one is the last one, which makes the closing side of the
            // polygon take part in the cut.
            const QPointF& prev = out[(i + out.size() - 1) % out.size()];
            if (inside(cur)) {
                if (!inside(prev))
                    next.push_back(cross(prev, cur));
                next.push_back(cur);
            } else if (inside(prev)) {
                next.push_back(cross(prev, cur));
            }
        }
        out.swap(next);
    }
    return out;
}
// The parts of a polyline inside a clip region of more than one rectangle,
// as runs of points. Readers that take only the clip's bounding rectangle
// (and drop the rectangles cut out of it) then still show the strokes only
// where the clip lets them through. Pixel (x, y) is the square around the
// point (x, y), so the bands of a region meet without a gap and a stroke
// through several of them stays one piece.
std::vector<std::vector<QPointF>> ClipToRegion(const std::vector<QPointF>& pts, const std::vector<Rect>& rects)
{
    std::vector<std::vector<QPointF>> runs;
    std::vector<QPointF> run;
    std::vector<std::pair<double, double>> spans;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const QPointF a = pts[i], b = pts[i + 1];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double lowY = std::min(a.y(), b.y()), highY = std::max(a.y(), b.y());
        spans.clear();
        // The rectangles come in bands from the top; those below the
        // segment end the search.
        for (const Rect& r : rects) {
            // Moves the box by half a pixel, as right and bottom are exclusive. A stroke from y 0
            // to y 20 across bands 0-10 and 10-20 is inside for t 0 to 0.475 and 0.475 to 0.975:
            // the two spans meet at y 9.5.
            const double l = r.left - 0.5, t = r.top - 0.5, rr = r.right - 0.5, bb = r.bottom - 0.5;
            if (t > highY)
                break;
            if (bb < lowY)
                continue;
            double t0 = 0, t1 = 1;
            const double p[4] = {-dx, dx, -dy, dy};
            const double q[4] = {a.x() - l, rr - a.x(), a.y() - t, bb - a.y()};
            bool inside = true;
            for (int k = 0; k < 4 && inside; ++k) {
                if (p[k] == 0) {
                    inside = q[k] >= 0;
                } else {
                    const double v = q[k] / p[k];
                    if (p[k] < 0)
                        t0 = std::max(t0, v);
                    else
                        t1 = std::min(t1, v);
                }
            }
            if (inside && t0 <= t1)
                spans.emplace_back(t0, t1);
        }
        // Sorted by their start, spans need comparing only with the last merged one. The small
        // tolerance joins spans that should meet but differ by rounding in the division.
        std::sort(spans.begin(), spans.end());
        std::vector<std::pair<double, double>> merged;
        for (const auto& sp : spans) {
            if (!merged.empty() && sp.first <= merged.back().second + 1e-9)
                merged.back().second = std::max(merged.back().second, sp.second);
            else
                merged.push_back(sp);
        }
        for (const auto& [t0, t1] : merged) {
            const QPointF from(a.x() + t0 * dx, a.y() + t0 * dy), to(a.x() + t1 * dx, a.y() + t1 * dy);
            // A piece that goes on from the previous segment's end extends
            // its run.
            if (!(t0 <= 1e-9 && !run.empty() && run.back() == a)) {
                // The piece starts somewhere else, so the run gathered so far is complete and a
                // new one begins at the piece's own start.
                if (run.size() >= 2)
                    runs.push_back(run);
                run.clear();
                run.push_back(from);
            }
            run.push_back(to);
            // The piece stops inside the segment, so whatever comes next, even on the same
            // segment, belongs to another run.
            if (t1 < 1 - 1e-9) {
                if (run.size() >= 2)
                    runs.push_back(run);
                run.clear();
            }
        }
        // Nothing reaches the segment's end, so the next segment has no run to extend.
        if (merged.empty() || merged.back().second < 1 - 1e-9) {
            if (run.size() >= 2)
                runs.push_back(run);
            run.clear();
        }
    }
    if (run.size() >= 2)
        runs.push_back(run);
    return runs;
}
} // namespace

// XOR of the header's first ten 16-bit words, low byte first. AddPlaceableHeader calls it when
// exactly those 20 bytes are written and appends the result as the eleventh word; a shorter header
// is summed as far as it goes.
std::uint16_t PlaceableChecksum(const QByteArray& header)
{
    std::uint16_t sum = 0;
    for (int i = 0; i < 10 && 2 * i + 1 < header.size(); ++i)
        sum ^= std::uint16_t(std::uint8_t(header[2 * i]) | (std::uint8_t(header[2 * i + 1]) << 8));
    return sum;
}

QByteArray AddPlaceableHeader(const QByteArray& wmf, const Rect& bbox, int unitsPerInch)
{
    QByteArray body = wmf;
    // The total size in words sits at bytes 6 to 9 of the plain header, after three 16-bit fields.
    // It is set from the real length here and does not count the placeable header put in front.
    if (body.size() >= 10) {
        std::uint32_t words = std::uint32_t(body.size() / 2);
        for (int i = 0; i < 4; ++i)
            body[6 + i] = char((words >> (8 * i)) & 0xFF);
    }
    ByteWriter h;
    h.u32(kPlaceableKey);
    h.u16(0);
    h.i16(std::int16_t(bbox.left));
    h.i16(std::int16_t(bbox.top));
    h.i16(std::int16_t(bbox.right));
    h.i16(std::int16_t(bbox.bottom));
    h.u16(std::uint16_t(unitsPerInch));
    h.u32(0);
    h.u16(PlaceableChecksum(h.data()));
    return h.take() + body;
}

// The window records come first, so that they hold for all the drawing after them. As in most
// records here, parameters go in the reverse of the GDI call's order, so y comes before x and
// height before width.
WmfCanvas::WmfCanvas(Size size, int dpi, bool placeable)
    : m_size(size), m_dpi(dpi > 0 ? dpi : 96), m_placeable(placeable), m_bbox{0, 0, size.cx, size.cy}
{
    record(META_SETWINDOWORG, {0, 0});
    record(META_SETWINDOWEXT, {s16(size.cy), s16(size.cx)});
}

WmfCanvas::~WmfCanvas() = default;

// Appends one record: its size in words, the function, the parameters and the tail. The size
// counts its own two words and the function, so a record with one parameter and no tail has size
// 4. An odd tail gets a zero byte, because records are counted in whole words. The largest size is
// kept for the header.
void WmfCanvas::record(std::uint16_t func, const std::vector<std::int16_t>& params, const QByteArray& tail)
{
    QByteArray t = tail;
    if (t.size() % 2)
        t.append('\0');
    std::uint32_t words = 3 + std::uint32_t(params.size()) + std::uint32_t(t.size() / 2);
    m_out.u32(words);
    m_out.u16(func);
    for (std::int16_t p : params)
        m_out.i16(p);
    m_out.bytes(t);
    m_maxRecord = std::max(m_maxRecord, words);
}

// A metafile does not name the slot of a new object: the reader puts it into the lowest free one.
// This search has to give the same answer, so the record that creates the object must follow
// before another slot is taken or released. The highest number of slots goes into the header.
int WmfCanvas::newSlot()
{
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i]) {
            m_slots[i] = true;
            return int(i);
        }
    m_slots.push_back(true);
    m_maxSlots = std::max(m_maxSlots, m_slots.size());
    return int(m_slots.size() - 1);
}

// Call it only after the replacement has been selected, since an object still selected must not be
// deleted. Slots that are negative, unknown or already free are ignored.
void WmfCanvas::releaseSlot(int slot)
{
    if (slot < 0 || std::size_t(slot) >= m_slots.size() || !m_slots[std::size_t(slot)])
        return;
    // Objects selected in the saved state come back with it: keep them.
    if (m_clipActive && (slot == m_saved.penSlot || slot == m_saved.brushSlot || slot == m_saved.fontSlot))
        return;
    record(META_DELETEOBJECT, {std::int16_t(slot)});
    m_slots[std::size_t(slot)] = false;
}

// Gives fractions on purpose: rounding to whole units waits until s16 writes the value, after any
// cutting.
QPointF WmfCanvas::map(Point p) const
{
    const XForm& x = worldTransform();
    return QPointF(p.x * x.eM11 + p.y * x.eM21 + x.eDx, p.x * x.eM12 + p.y * x.eM22 + x.eDy);
}

bool WmfCanvas::axisAligned() const
{
    const XForm& x = worldTransform();
    return x.eM12 == 0 && x.eM21 == 0;
}

std::vector<QPointF> WmfCanvas::mapAll(const std::vector<Point>& pts) const
{
    std::vector<QPointF> out;
    out.reserve(pts.size());
    for (const Point& p : pts)
        out.push_back(map(p));
    return out;
}

// Writes a new pen only when it differs from the one selected. The old pen stays selected until
// the new one is, so for a moment both hold a slot; with slot 0 in use, the new pen takes slot 1
// and slot 0 is free again afterwards.
void WmfCanvas::syncPen(const Pen& want)
{
    if (m_em.pen && *m_em.pen == want)
        return;
    int old = m_em.penSlot;
    int slot = newSlot();
    const int style = WrittenPenStyle(want);
    COLORREF c = colorOf(want.color);
    // One-pixel pens are written with width 0 (one pixel whatever the
    // mapping), which readers draw with their dash pattern.
    const int width = want.width <= 1 ? 0 : want.width;
    // The third parameter is the unused y part of the width; the colour follows as low and high
    // word.
    record(META_CREATEPENINDIRECT, {std::int16_t(style), s16(width), 0, std::int16_t(c & 0xFFFF),
                                    std::int16_t(c >> 16)});
    record(META_SELECTOBJECT, {std::int16_t(slot)});
    m_em.pen = want;
    m_em.penSlot = slot;
    releaseSlot(old);
}

void WmfCanvas::syncBrush(const Brush& want)
{
    // The key takes in the current text and background colours as well as the brush, because a
    // pattern is written with its two colours fixed in the bitmap.
    const BrushKey key = BrushKeyOf(want, textColor(), bkColor());
    if (m_em.brush && *m_em.brush == key)
        return;
    int old = m_em.brushSlot;
    int slot = newSlot();
    if (key.kind == BrushKind::Pattern) {
        Dib dib = EncodeMonoDib(*want.pattern, key.fore, key.back);
        record(META_DIBCREATEPATTERNBRUSH, {std::int16_t(BS_DIBPATTERN), 0}, dib.info + dib.bits);
        // Goes together with m_em.brush: syncClip saves and restores the two as a pair.
        m_patternKeep = want.pattern;
    } else {
        // Kinds other than clear and hatched end up as solid brushes; patterns have been dealt
        // with above.
        std::uint16_t style = key.kind == BrushKind::Clear ? BS_NULL : key.kind == BrushKind::Hatch ? BS_HATCHED : BS_SOLID;
        record(META_CREATEBRUSHINDIRECT, {std::int16_t(style), std::int16_t(key.color & 0xFFFF),
                                          std::int16_t(key.color >> 16), std::int16_t(key.hatch)});
    }
    record(META_SELECTOBJECT, {std::int16_t(slot)});
    m_em.brush = key;
    m_em.brushSlot = slot;
    releaseSlot(old);
}

// Both values go into one arg call, so a file name that itself contains "%2" is not filled in a
// second time. The blank before the name appears only when there is a name.
QString UnwrittenLettersNotice(const QString& file, const QString& letters)
{
    return QStringLiteral("The Windows metafile%1 cannot hold the letters \"%2\" beside the rest of their texts; "
                          "they are written as '?'.")
        .arg(file.isEmpty() ? QString() : QLatin1Char(' ') + file, letters);
}

// Selects the current font as the reader must see it. A charSet of 0 or more replaces the font's
// own set; doTextOut passes -1 to keep it. The comparison is made after scaling and turning, so a
// change of the transform alone can call for a new font.
void WmfCanvas::syncFont(int charSet)
{
    // The world transform scales the height and turns the escapement.
    Font f = font();
    if (charSet >= 0)
        f.charSet = std::uint8_t(charSet);
    const XForm& x = worldTransform();
    if (!x.isIdentity()) {
        // The length of the transformed vertical unit vector, so a turn alone leaves the height as
        // it is. At scale 2 a height of -12 becomes -24, with its sign kept.
        double sy = std::hypot(x.eM21, x.eM22);
        f.height = int(std::lround(f.height * sy));
        if (f.width)
            f.width = int(std::lround(f.width * std::hypot(x.eM11, x.eM12)));
        // Escapement counts tenths of a degree, counterclockwise, while y grows downwards, hence
        // the minus sign. With eM11 = 0 and eM12 = -1 the text runs upwards, and 900 is added.
        double turn = std::atan2(-x.eM12, x.eM11) * 1800.0 / M_PI;
        f.escapement = int(std::lround(f.escapement + turn));
    }
    if (m_em.font && *m_em.font == f)
        return;
    int old = m_em.fontSlot;
    int slot = newSlot();
    QByteArray tail;
    tail.append(char(f.italic ? 1 : 0));
    tail.append(char(f.underline ? 1 : 0));
    tail.append(char(f.strikeOut ? 1 : 0));
    tail.append(char(f.charSet));
    tail.append(QByteArray(4, '\0')); // precisions, quality, pitch and family
    // The face name field is 32 bytes; cutting at 31 leaves room for at least one closing zero.
    QByteArray face = ToWindows1252(f.face).left(31);
    face.append(QByteArray(32 - face.size(), '\0'));
    tail.append(face);
    // The angle is written twice, as escapement of the line and as orientation of the letters, so
    // both turn together.
    record(META_CREATEFONTINDIRECT, {s16(f.height), s16(f.width), s16(f.escapement), s16(f.escapement), s16(f.weight)},
           tail);
    record(META_SELECTOBJECT, {std::int16_t(slot)});
    m_em.font = f;
    m_em.fontSlot = slot;
    releaseSlot(old);
}

void WmfCanvas::syncText()
{
    // The records take their values from m_em after Changes has run, so the comparison has to come
    // first.
    if (Changes(m_em.textColor, colorOf(textColor())))
        record(META_SETTEXTCOLOR, {lowWord(*m_em.textColor), highWord(*m_em.textColor)});
    if (Changes(m_em.textAlign, textAlign()))
        record(META_SETTEXTALIGN, {std::int16_t(*m_em.textAlign), 0});
}

// Brings the reader's clip to the canvas's. The clip records used here can only narrow a clip, so
// a different one is reached by restoring the state saved before the old clip and starting afresh
// from there.
void WmfCanvas::syncClip()
{
    std::optional<Region> want = clipRegion();
    if (m_clip == want && (m_clipActive == want.has_value()))
        return;
    if (m_clipActive) {
        // The reader falls back to the state of the matching save, so m_em has to fall back with
        // it. Otherwise later sync calls would take settings as written that the restore has
        // undone.
        record(META_RESTOREDC, {-1});
        m_em = m_saved;
        m_patternKeep = m_savedPatternKeep;
        m_clipActive = false;
        // Objects made while the clip was selected are no longer selected.
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            int s = int(i);
            if (m_slots[i] && s != m_em.penSlot && s != m_em.brushSlot && s != m_em.fontSlot) {
                record(META_DELETEOBJECT, {std::int16_t(s)});
                m_slots[i] = false;
            }
        }
    }
    m_clip = want;
    if (!want)
        return;
    // Taken before the clip is narrowed, so the saved state has no clip. m_saved must equal what
    // the reader saves at this very record.
    record(META_SAVEDC, {});
    m_saved = m_em;
    m_savedPatternKeep = m_patternKeep;
    m_clipActive = true;
    Rect bb = want->boundingBox();
    auto rectParams = [](const Rect& r) {
        return std::vector<std::int16_t>{s16(r.bottom), s16(r.right), s16(r.top), s16(r.left)};
    };
    // An empty clip is not the same as no clip: it hides all drawing, which an empty rectangle
    // does for the reader.
    if (want->isEmpty()) {
        record(META_INTERSECTCLIPRECT, {0, 0, 0, 0});
        return;
    }
    record(META_INTERSECTCLIPRECT, rectParams(bb));
    // The clip is written as its bounding box less the gaps. An L of (0,0)-(5,5) and (0,5)-(10,10)
    // gives the box (0,0)-(10,10) and one excluded rectangle, (5,0)-(10,5).
    Region holes = Region::fromRect(bb);
    holes.combine(*want, RegionOp::Diff);
    for (const Rect& r : holes.rects())
        record(META_EXCLUDECLIPRECT, rectParams(r));
}

void WmfCanvas::syncCommon()
{
    // Has to stay first. It may restore an older state, and a mode or colour written before that
    // would be undone ahead of the shape it was meant for. For the same reason the drawing methods
    // sync pen, brush and font only after this method.
    syncClip();
    if (Changes(m_em.bkMode, bkMode()))
        record(META_SETBKMODE, {std::int16_t(*m_em.bkMode), 0});
    if (Changes(m_em.bkColor, colorOf(bkColor())))
        record(META_SETBKCOLOR, {lowWord(*m_em.bkColor), highWord(*m_em.bkColor)});
    if (Changes(m_em.polyFill, polyFillMode()))
        record(META_SETPOLYFILLMODE, {std::int16_t(*m_em.polyFill), 0});
}

// Expects mapped points and the pen already selected. Fewer than two points write nothing. Each
// segment is cut to the range by itself, and the pieces that still join are gathered into runs.
void WmfCanvas::emitPolyline(const std::vector<QPointF>& pts)
{
    // Cut into runs that stay inside the 16-bit range.
    std::vector<std::vector<QPointF>> runs;
    std::vector<QPointF> run;
    bool cut = false;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        QPointF a = pts[i], b = pts[i + 1];
        // Noted before clipSegment, which moves the ends into the box and so hides where they
        // were.
        bool aIn = in16(a.x()) && in16(a.y()), bIn = in16(b.x()) && in16(b.y());
        if (!clipSegment(a, b)) {
            cut = true;
            if (run.size() >= 2)
                runs.push_back(run);
            run.clear();
            continue;
        }
        // A segment that comes in from outside starts at its cut point on the border, which does
        // not join the run before it.
        if (run.empty() || !aIn)
            {
                if (run.size() >= 2)
                    runs.push_back(run);
                run.clear();
                run.push_back(a);
            }
        run.push_back(b);
        // The segment left the range and now ends on the border. Closing the run here keeps the
        // next piece from being joined to it by a line along the border.
        if (!bIn) {
            cut = true;
            runs.push_back(run);
            run.clear();
        }
    }
    if (run.size() >= 2)
        runs.push_back(run);
    (void)cut;
    for (const auto& whole : runs) {
        // A run longer than a record holds goes into several records that
        // share their end points.
        for (std::size_t from = 0; from + 1 < whole.size(); from += kMaxRecordPoints - 1) {
            // A run of 20000 points gives points 0 to 15999, then points 15999 to 19999; the
            // repeated point keeps the stroke unbroken.
            const std::size_t to = std::min(whole.size(), from + kMaxRecordPoints);
            const std::vector<QPointF> r(whole.begin() + std::ptrdiff_t(from), whole.begin() + std::ptrdiff_t(to));
            std::vector<std::int16_t> params;
            params.push_back(std::int16_t(r.size()));
            for (const QPointF& p : r) {
                params.push_back(s16(p.x()));
                params.push_back(s16(p.y()));
            }
            // A single segment is written as a move and a line. params holds the count, then x and
            // y of both points, so the y values sit at 2 and 4; these records take y first.
            if (r.size() == 2) {
                record(META_MOVETO, {params[2], params[1]});
                record(META_LINETO, {params[4], params[3]});
            } else {
                record(META_POLYLINE, params);
            }
        }
    }
}

// Expects mapped points, with pen and brush already selected. All polygons go into one record, so
// the fill mode acts on them together and one inside another can leave a hole. If cutting leaves
// nothing, no record is written.
void WmfCanvas::emitPolygons(const std::vector<std::vector<QPointF>>& polysIn)
{
    std::vector<std::vector<QPointF>> polys;
    for (const auto& p : polysIn) {
        // Polygons within the range skip the cut and keep their points as given.
        bool inside = std::all_of(p.begin(), p.end(), [](const QPointF& q) { return in16(q.x()) && in16(q.y()); });
        std::vector<QPointF> c = inside ? p : clipPolygon(p);
        if (c.size() >= 2)
            polys.push_back(std::move(c));
    }
    if (polys.empty())
        return;
    const bool tooLong = std::any_of(polys.begin(), polys.end(),
                                   [](const std::vector<QPointF>& p) { return p.size() > kMaxRecordPoints; });
    if (tooLong) {
        // The area as fans without outline, then the outlines as polylines.
        std::vector<std::vector<QPointF>> fans;
        for (const auto& p : polys)
            for (auto& f : FanOf(p))
                fans.push_back(std::move(f));
        // The fans' inner edges would show with a visible pen, so the fill is done without one.
        // The pen put back is the canvas's own pen(), not the one last written, so callers that
        // selected another pen must not come here with long polygons.
        const Pen keep = pen();
        syncPen(Pen{psClear, 0, keep.color});
        emitPolygonRecord(fans);
        syncPen(keep);
        if (keep.style != psClear)
            for (const auto& p : polys) {
                // A polyline does not close itself, so the first point is repeated at the end.
                std::vector<QPointF> closed = p;
                closed.push_back(p.front());
                emitPolyline(closed);
            }
        return;
    }
    emitPolygonRecord(polys);
}

// One polygon is written as count and points. Several are written as the number of polygons, then
// all their counts, then all their points: with 3 and 4 points that makes 1 + 2 + 14 parameters.
// Counts must fit 16 bits, which emitPolygons sees to by splitting longer polygons first.
void WmfCanvas::emitPolygonRecord(const std::vector<std::vector<QPointF>>& polys)
{
    std::vector<std::int16_t> params;
    if (polys.size() == 1) {
        params.push_back(std::int16_t(polys[0].size()));
        for (const QPointF& q : polys[0]) {
            params.push_back(s16(q.x()));
            params.push_back(s16(q.y()));
        }
        record(META_POLYGON, params);
        return;
    }
    params.push_back(std::int16_t(polys.size()));
    for (const auto& p : polys)
        params.push_back(std::int16_t(p.size()));
    for (const auto& p : polys)
        for (const QPointF& q : p) {
            params.push_back(s16(q.x()));
            params.push_back(s16(q.y()));
        }
    record(META_POLYPOLYGON, params);
}

// Reads what syncClip left in m_clip and m_clipActive, so it answers for the current clip only
// after syncCommon. A clip of one rectangle is not shaped: its bounding box is the clip itself.
bool WmfCanvas::shapedClip() const
{
    return m_clipActive && m_clip && !m_clip->isEmpty() && m_clip->qregion().rectCount() > 1;
}

void WmfCanvas::emitClippedPolyline(const std::vector<QPointF>& pts)
{
    if (!shapedClip()) {
        emitPolyline(pts);
        return;
    }
    // The clip's rectangles are in mapped units, so pts must have been mapped before they are cut.
    for (const auto& run : ClipToRegion(pts, m_clip->rects()))
        emitPolyline(run);
}

void WmfCanvas::doLine(Point from, Point to)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    emitClippedPolyline({map(from), map(to)});
}

void WmfCanvas::doPolyline(const std::vector<Point>& pts)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    emitClippedPolyline(mapAll(pts));
}

void WmfCanvas::doPolygons(const std::vector<std::vector<Point>>& polys)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    syncBrush(brush());
    std::vector<std::vector<QPointF>> mapped;
    for (const auto& p : polys)
        mapped.push_back(mapAll(p));
    emitPolygons(mapped);
}

void WmfCanvas::doRectangle(const Rect& r)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    syncBrush(brush());
    // The rectangle record has no angle, so a turned or sheared rectangle goes out as a polygon of
    // its mapped corners.
    if (!axisAligned()) {
        emitPolygons({mapAll(CornersOf(r))});
        return;
    }
    QPointF a = map(Point{r.left, r.top}), b = map(Point{r.right, r.bottom});
    // A transform with a negative scale swaps the corners; normalizing puts left before right and
    // top before bottom again.
    QRectF q = QRectF(a, b).normalized();
    // A rectangle reaching past the range is cut at its edge.
    record(META_RECTANGLE, {s16(q.bottom()), s16(q.right()), s16(q.top()), s16(q.left())});
}

void WmfCanvas::doEllipse(const Rect& r)
{
    if (m_finished)
        return;
    syncCommon();
    // A shape wholly outside a shaped clip (a dot of a pattern beside its
    // polygon) is left out rather than left to the reader's clipping.
    if (shapedClip() && worldTransform().isIdentity()) {
        // Done only without a transform, as r is then in the clip's own units. The box tested is
        // one unit larger than r to the right and below, so a shape that just touches the clip is
        // still drawn.
        Region part = *m_clip;
        part.combine(Region::fromRect(Rect{r.left, r.top, r.right + 1, r.bottom + 1}), RegionOp::And);
        if (part.isEmpty())
            return;
    }
    syncPen(pen());
    syncBrush(brush());
    QPointF a = map(Point{r.left, r.top}), b = map(Point{r.right, r.bottom});
    QRectF q = QRectF(a, b).normalized();
    // Unlike a rectangle, an ellipse cannot simply have its box cut at the border: the curve would
    // be squeezed into the smaller box.
    bool inside = in16(q.left()) && in16(q.right()) && in16(q.top()) && in16(q.bottom());
    if (axisAligned() && inside) {
        record(META_ELLIPSE, {s16(q.bottom()), s16(q.right()), s16(q.top()), s16(q.left())});
        return;
    }
    // Rotated or reaching past the range: an outline polygon.
    std::vector<QPointF> pts = EllipsePoints(QRectF(r.left, r.top, r.width(), r.height()), 96);
    std::vector<QPointF> mapped;
    for (const QPointF& p : pts) {
        // The same mapping as map, written out because the outline's points are fractions and map
        // takes whole ones.
        const XForm& x = worldTransform();
        mapped.emplace_back(p.x() * x.eM11 + p.y() * x.eM21 + x.eDx, p.x() * x.eM12 + p.y() * x.eM22 + x.eDy);
    }
    emitPolygons({mapped});
}

void WmfCanvas::doFillRect(const Rect& r, const Brush& b)
{
    if (m_finished)
        return;
    syncCommon();
    if (shapedClip() && worldTransform().isIdentity()) {
        // Under a shaped clip the fill is the clip's part of the rectangle
        // itself, for readers that clip to the bounding rectangle only.
        Region part = *m_clip;
        // Valid only without a transform, where r and the clip share their units. If they do not
        // meet, no polygon is written. The clear pen keeps the pieces from showing outlines where
        // they touch.
        part.combine(Region::fromRect(r), RegionOp::And);
        syncPen(Pen{psClear, 0, clBlack});
        syncBrush(b);
        std::vector<std::vector<QPointF>> polys;
        for (const Rect& q : part.rects())
            polys.push_back(mapAll(CornersOf(q)));
        if (!polys.empty())
            emitPolygons(polys);
        return;
    }
    syncPen(Pen{psClear, 0, clBlack});
    syncBrush(b);
    emitPolygons({mapAll(CornersOf(r))});
}

void WmfCanvas::doFillRegion(const Region& rgn, const Brush& b)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(Pen{psClear, 0, clBlack});
    syncBrush(b);
    // The region's rectangles do not overlap, so in one record they fill alike in both fill modes.
    // An empty region writes no shape.
    std::vector<std::vector<QPointF>> polys;
    for (const Rect& r : rgn.rects())
        polys.push_back(mapAll(CornersOf(r)));
    emitPolygons(polys);
}

void WmfCanvas::doSetPixel(int x, int y, COLORREF c)
{
    if (m_finished)
        return;
    QPointF p = map(Point{x, y});
    // A position cannot be cut like a line, and pinning it would put the pixel in the wrong place.
    // It is counted and left out instead, before any state is written for it.
    if (!in16(p.x()) || !in16(p.y())) {
        ++m_dropped;
        return;
    }
    syncCommon();
    // Under a shaped clip a pixel outside it (the end pixel of a stroke cut
    // to a polygon) is left out, as the strokes are cut.
    if (shapedClip() && !m_clip->contains(Point{int(std::lround(p.x())), int(std::lround(p.y()))}))
        return;
    c = colorOf(c);
    record(META_SETPIXEL, {lowWord(c), highWord(c), s16(p.y()), s16(p.x())});
}

void WmfCanvas::doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                          const std::vector<int>& dxIn)
{
    // Empty text still counts when there is a rectangle, since the record can fill that on its
    // own.
    if (m_finished || (text.isEmpty() && !rect))
        return;
    QPointF p = map(Point{x, y});
    if (!in16(p.x()) || !in16(p.y())) {
        ++m_dropped;
        return;
    }
    // In the code page of the font's character set when it holds the text,
    // else in the first that does (the font written with that set); letters
    // no page holds with the rest are named by unwrittenLetters.
    QByteArray bytes;
    int charSet = -1;
    // The encoding comes before syncFont because it decides the character set the font is written
    // with.
    if (!EncodeForCharSet(text, font().charSet, bytes)) {
        charSet = CharSetHolding(text);
        if (charSet < 0 || !EncodeForCharSet(text, charSet, bytes)) {
            // No single set holds the text: the font keeps its own set, and the bytes are made
            // anew with ToWindows1252. Each letter it lacks is noted once, however often it
            // occurs.
            charSet = -1;
            bytes = ToWindows1252(text);
            for (QChar c : text)
                if (!HasWindows1252(QString(c)) && !m_unwritten.contains(c))
                    m_unwritten.append(c);
        }
    }
    syncCommon();
    syncFont(charSet);
    syncText();
    // The record carries one advance per byte of the string, not per letter, so the list is
    // brought to the byte count: missing entries become 0 and surplus ones are dropped.
    std::vector<int> dx = CompleteAdvances(font(), m_dpi, text, dxIn);
    dx.resize(std::size_t(bytes.size()), 0);
    const XForm& xf = worldTransform();
    double sx = xf.isIdentity() ? 1.0 : std::hypot(xf.eM11, xf.eM12);
    std::vector<std::int16_t> params{s16(p.y()), s16(p.x()), std::int16_t(bytes.size()),
                                     std::int16_t(options & (ETO_OPAQUE | ETO_CLIPPED))};
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        // Here the rectangle goes left, top, right, bottom, unlike the reversed order of the
        // rectangle and ellipse records.
        QRectF q = QRectF(map(Point{rect->left, rect->top}), map(Point{rect->right, rect->bottom})).normalized();
        params.push_back(s16(q.left()));
        params.push_back(s16(q.top()));
        params.push_back(s16(q.right()));
        params.push_back(s16(q.bottom()));
    } else {
        // No rectangle follows, so the options must not announce one: the reader would take the
        // first bytes of the text for its corners.
        params[3] = 0;
    }
    QByteArray tail = bytes;
    // record pads only the end of the whole tail; an odd string needs its own padding so that the
    // advances start on a word.
    if (tail.size() % 2)
        tail.append('\0');
    // Advances follow the (even-padded) string.
    double acc = 0, prev = 0;
    // Rounds the running total rather than each advance, so errors do not add up. Three advances
    // of 5 at scale 1.5 reach 7.5, 15 and 22.5 and are written as 8, 7 and 8, 23 in all; rounded
    // one by one they would make 24.
    for (int d : dx) {
        acc += d * sx;
        double r = std::round(acc);
        std::int16_t v = s16(r - prev);
        prev = r;
        tail.append(char(v & 0xFF));
        tail.append(char((v >> 8) & 0xFF));
    }
    record(META_EXTTEXTOUT, params, tail);
}

void WmfCanvas::doStretchDraw(const Rect& destIn, const QImage& pictureIn, const Rect& src)
{
    if (m_finished)
        return;
    // Cutting out the source part first lets the record name the whole picture as its source, from
    // 0, 0.
    QImage picture = pictureIn.copy(src.left, src.top, src.width(), src.height());
    QRectF d = QRectF(map(Point{destIn.left, destIn.top}), map(Point{destIn.right, destIn.bottom}));
    bool mx = d.width() < 0, my = d.height() < 0;
    // A negative width or height means the transform mirrors that axis. The picture itself is
    // mirrored, so the record can use a plain positive size.
    if (mx || my)
        picture = picture.mirrored(mx, my);
    d = d.normalized();
    // A picture reaching past the range is left out whole and counted, since pinning its corners
    // would distort it.
    if (!in16(d.left()) || !in16(d.right()) || !in16(d.top()) || !in16(d.bottom())) {
        ++m_dropped;
        return;
    }
    syncCommon();
    if (picture.hasAlphaChannel()) {
        // No transparency in a WMF: blend over white.
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QImage a = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height(); ++y) {
            const QRgb* s = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            QRgb* o = reinterpret_cast<QRgb*>(flat.scanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                int al = qAlpha(s[x]);
                // Adding 127 before the division rounds to the nearest value. Black at alpha 128
                // gives (0 + 255 * 127 + 127) / 255 = 127.
                o[x] = qRgb((qRed(s[x]) * al + 255 * (255 - al) + 127) / 255, (qGreen(s[x]) * al + 255 * (255 - al) + 127) / 255,
                            (qBlue(s[x]) * al + 255 * (255 - al) + 127) / 255);
            }
        }
        picture = flat;
    }
    Dib dib = EncodeDib(picture);
    // After the raster operation and the colour usage come the source height, width, y and x, then
    // the same four for the target.
    record(META_STRETCHDIB,
           {lowWord(SRCCOPY), highWord(SRCCOPY), 0, s16(picture.height()), s16(picture.width()), 0, 0,
            s16(d.height()), s16(d.width()), s16(d.top()), s16(d.left())},
           dib.info + dib.bits);
}

// Measured with the font as set, not as syncFont scales and turns it, so the result is in the
// caller's units.
Size WmfCanvas::doTextExtent(const QString& text) const { return TextMeasurer(font(), m_dpi).extent(text); }

TextMetrics WmfCanvas::doTextMetrics() const { return TextMeasurer(font(), m_dpi).metrics(); }

// Closes the metafile and keeps the bytes, so a second call returns the same result. The objects
// are deleted and the end record written before the header is built, because the header needs the
// final length, slot count and largest record.
QByteArray WmfCanvas::finish()
{
    if (m_finished)
        return m_result;
    if (m_clipActive) {
        // Each save needs its restore, and it comes before the deletions so that objects kept for
        // the saved state can go too.
        record(META_RESTOREDC, {-1});
        m_em = m_saved;
        m_clipActive = false;
    }
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i]) {
            record(META_DELETEOBJECT, {std::int16_t(i)});
            m_slots[i] = false;
        }
    record(META_EOF, {});
    m_finished = true;
    ByteWriter h;
    // The plain header is 18 bytes, or 9 words, and counts towards the total; m_out holds whole
    // words because record pads its tails.
    const std::uint32_t words = 9 + std::uint32_t(m_out.size() / 2);
    h.u16(1);
    h.u16(9);
    h.u16(0x0300);
    h.u32(words);
    h.u16(std::uint16_t(m_maxSlots));
    h.u32(m_maxRecord);
    h.u16(0);
    QByteArray plain = h.take() + m_out.take();
    m_result = m_placeable ? AddPlaceableHeader(plain, m_bbox, m_dpi) : plain;
    return m_result;
}

// Saving finishes the canvas, so drawing calls made after it have no effect on a later save.
bool WmfCanvas::save(const QString& path, QString* error) { return WriteFileSafely(path, finish(), error); }

} // namespace plat
