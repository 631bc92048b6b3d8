/*
 * Records drawing calls as an enhanced metafile held in memory. A drawing method first brings the
 * recorded state up to date through the sync methods, which compare what is wanted with what was
 * last written and skip what has not changed, then writes its own record between begin and end.
 * Pens, brushes and fonts get their handles from m_used, and a handle is freed once its
 * replacement is selected. The finish method deletes the remaining objects, writes the end record
 * and puts the header in front, as its totals are known only then. From that point drawing calls
 * change nothing.
 */
#include "platform/EmfCanvas.h"

#include "platform/Fonts.h"
#include "platform/MetafileCommon.h"
#include "platform/SafeFile.h"

#include <QTransform>
#include <algorithm>
#include <climits>
#include <cmath>

namespace plat {

using namespace mf;

namespace {
constexpr std::uint32_t kStockNullBrush = 0x80000005u;
constexpr std::uint32_t kStockNullPen = 0x80000008u;
constexpr std::uint32_t kStockBlackPen = 0x80000007u;
constexpr std::uint32_t kStockWhiteBrush = 0x80000000u;
constexpr std::uint32_t kStockSystemFont = 0x8000000Du;

bool fits16(int v) { return v >= -32768 && v <= 32767; }
bool allFit16(const std::vector<Point>& pts)
{
    return std::all_of(pts.begin(), pts.end(), [](const Point& p) { return fits16(p.x) && fits16(p.y); });
}

COLORREF colorOf(COLORREF c) { return ResolveColor(c); }
} // namespace

EmfCanvas::EmfCanvas(Size size, int dpi)
    : m_size(size), m_dpi(dpi > 0 ? dpi : 96)
{
    // The frame is in hundredths of a millimetre, 2540 to the inch: 96 pixels at 96 dpi give 2540.
    m_frame = Rect{0, 0, int(std::lround(size.cx * 2540.0 / m_dpi)), int(std::lround(size.cy * 2540.0 / m_dpi))};
    // Slot 0 is taken for good: newHandle starts at 1, and a handle member of 0 means that no
    // object of the canvas's own is selected.
    m_used.push_back(true);
}

EmfCanvas::~EmfCanvas() = default;

// Starts a record and returns its offset, which end and bounds need for patching. The size stays 0
// until end knows it. Records do not nest, so the sync methods, which write whole records, have to
// run before this.
std::size_t EmfCanvas::begin(std::uint32_t type)
{
    std::size_t at = m_out.size();
    m_out.u32(type);
    m_out.u32(0);
    return at;
}

// Pads to four bytes before measuring, because a record's size includes its padding. A record with
// one 32-bit value comes to 12 bytes. Each call also counts one record for the header.
void EmfCanvas::end(std::size_t at)
{
    while (m_out.size() % 4)
        m_out.u8(0);
    m_out.patchU32(at + 4, std::uint32_t(m_out.size() - at));
    ++m_records;
}

// Overwrites the 16 bytes behind type and size, so the caller must have written them already, as
// zeros(16) does.
void EmfCanvas::bounds(std::size_t at, const Rect& b)
{
    m_out.patchU32(at + 8, std::uint32_t(b.left));
    m_out.patchU32(at + 12, std::uint32_t(b.top));
    m_out.patchU32(at + 16, std::uint32_t(b.right));
    m_out.patchU32(at + 20, std::uint32_t(b.bottom));
}

// Maps the points through the world transform and takes the box around them, rounded outwards.
// With no points the box is empty, its right edge lying left of its left one.
Rect EmfCanvas::deviceBoundsOf(const std::vector<Point>& pts, int grow) const
{
    const XForm& x = worldTransform();
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (const Point& p : pts) {
        double dx = p.x * x.eM11 + p.y * x.eM21 + x.eDx;
        double dy = p.x * x.eM12 + p.y * x.eM22 + x.eDy;
        l = std::min(l, dx);
        t = std::min(t, dy);
        r = std::max(r, dx);
        b = std::max(b, dy);
    }
    if (pts.empty())
        return Rect{0, 0, -1, -1};
    // Edges within half the int range and a growth within a quarter of it leave room, so the sums
    // below cannot overflow.
    auto clampi = [](double v) { return int(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); };
    grow = std::clamp(grow, 0, INT_MAX / 4);
    return Rect{clampi(std::floor(l)) - grow, clampi(std::floor(t)) - grow, clampi(std::ceil(r)) + grow,
                clampi(std::ceil(b)) + grow};
}

// Takes the lowest free slot: with 1 and 3 in use it gives 2. Reuse keeps the table short, and its
// size goes into the header.
std::uint32_t EmfCanvas::newHandle()
{
    for (std::size_t i = 1; i < m_used.size(); ++i)
        if (!m_used[i]) {
            m_used[i] = true;
            return std::uint32_t(i);
        }
    m_used.push_back(true);
    return std::uint32_t(m_used.size() - 1);
}

// Handle 0 and free slots are passed over, so callers need not test whether there was an old
// object.
void EmfCanvas::deleteHandle(std::uint32_t h)
{
    if (h == 0 || h >= m_used.size() || !m_used[h])
        return;
    writeU32Record(EMR_DELETEOBJECT, h);
    m_used[h] = false;
}

void EmfCanvas::selectHandle(std::uint32_t h) { writeU32Record(EMR_SELECTOBJECT, h); }

void EmfCanvas::writeU32Record(std::uint32_t type, std::uint32_t v)
{
    std::size_t at = begin(type);
    m_out.u32(v);
    end(at);
}

void EmfCanvas::syncPen(const Pen& want)
{
    if (m_pen && *m_pen == want)
        return;
    std::uint32_t old = m_penHandle;
    if (want.style == psClear) {
        selectHandle(kStockNullPen);
        m_penHandle = 0;
    } else {
        std::uint32_t h = newHandle();
        std::size_t at = begin(EMR_CREATEPEN);
        m_out.u32(h);
        m_out.u32(std::uint32_t(WrittenPenStyle(want)));
        m_out.i32(std::max(0, want.width));
        m_out.i32(0);
        m_out.u32(colorOf(want.color));
        end(at);
        selectHandle(h);
        m_penHandle = h;
    }
    // The old pen goes last, because GDI does not delete an object that is still selected. The new
    // one therefore needs a slot of its own first, and successive pens can switch between, say, 1
    // and 2.
    deleteHandle(old);
    m_pen = want;
}

void EmfCanvas::syncBrush(const Brush& want)
{
    // The key is made from the text and background colours too, and a pattern's bitmap is encoded
    // with the key's two colours. A brush can therefore need a new record although the brush
    // itself is the same.
    const BrushKey key = BrushKeyOf(want, textColor(), bkColor());
    if (m_brush && *m_brush == key)
        return;
    std::uint32_t old = m_brushHandle;
    if (key.kind == BrushKind::Clear) {
        selectHandle(kStockNullBrush);
        m_brushHandle = 0;
    } else if (key.kind == BrushKind::Pattern) {
        Dib dib = EncodeMonoDib(*want.pattern, key.fore, key.back);
        std::uint32_t h = newHandle();
        std::size_t at = begin(EMR_CREATEDIBPATTERNBRUSHPT);
        m_out.u32(h);
        m_out.u32(0); // DIB_RGB_COLORS
        // The bitmap's header starts at byte 32, after 8 bytes of type and size and six fields of
        // 4. The pixels follow right behind it.
        m_out.u32(32);
        m_out.u32(std::uint32_t(dib.info.size()));
        m_out.u32(std::uint32_t(32 + dib.info.size()));
        m_out.u32(std::uint32_t(dib.bits.size()));
        m_out.bytes(dib.info);
        m_out.bytes(dib.bits);
        end(at);
        selectHandle(h);
        m_brushHandle = h;
        m_patternKeep = want.pattern;
    } else {
        std::uint32_t h = newHandle();
        std::size_t at = begin(EMR_CREATEBRUSHINDIRECT);
        m_out.u32(h);
        m_out.u32(key.kind == BrushKind::Hatch ? BS_HATCHED : BS_SOLID);
        m_out.u32(key.color);
        m_out.u32(std::uint32_t(key.hatch));
        end(at);
        selectHandle(h);
        m_brushHandle = h;
    }
    deleteHandle(old);
    m_brush = key;
}

void EmfCanvas::syncFont()
{
    const Font& f = font();
    if (m_font && *m_font == f)
        return;
    std::uint32_t old = m_fontHandle;
    std::uint32_t h = newHandle();
    std::size_t at = begin(EMR_EXTCREATEFONTINDIRECTW);
    m_out.u32(h);
    m_out.i32(f.height);
    m_out.i32(f.width);
    m_out.i32(f.escapement);
    m_out.i32(f.escapement); // orientation
    m_out.i32(f.weight);
    m_out.u8(f.italic ? 1 : 0);
    m_out.u8(f.underline ? 1 : 0);
    m_out.u8(f.strikeOut ? 1 : 0);
    m_out.u8(std::uint8_t(f.charSet));
    m_out.u8(0); // out precision
    m_out.u8(0); // clip precision
    m_out.u8(0); // quality
    m_out.u8(0); // pitch and family
    // The field is 32 units long whatever the name: at most 31 from the name, then zeros, so a
    // terminator is there.
    QString face = f.face.left(31);
    for (int i = 0; i < 32; ++i)
        m_out.u16(i < face.size() ? face.at(i).unicode() : 0);
    end(at);
    selectHandle(h);
    m_fontHandle = h;
    deleteHandle(old);
    m_font = f;
}

// Only doTextOut comes here, so a new text colour costs no record until text is drawn. The records
// take their values from the members, which Changes has updated by then.
void EmfCanvas::syncText()
{
    if (Changes(m_textColor, colorOf(textColor())))
        writeU32Record(EMR_SETTEXTCOLOR, *m_textColor);
    if (Changes(m_textAlign, textAlign()))
        writeU32Record(EMR_SETTEXTALIGN, *m_textAlign);
}

// A clip region is written as two records: the clip is reset (RGN_COPY with
// no region), then intersected with the region (RGN_AND). On a device
// without a clip region both give the same clip, and other readers (office
// suites among them) that ignore a region given with RGN_COPY honour the
// intersection.
void EmfCanvas::syncClip()
{
    std::optional<Region> want = clipRegion();
    if (m_clip && *m_clip == want)
        return;
    std::size_t at = begin(EMR_EXTSELECTCLIPRGN);
    m_out.u32(0);
    m_out.u32(RGN_COPY);
    end(at);
    if (want) {
        std::vector<Rect> rects = want->rects();
        Rect bb = want->boundingBox();
        if (rects.empty()) {
            // An empty clip region: nothing may be drawn.
            rects.push_back(Rect{0, 0, 0, 0});
            bb = Rect{0, 0, 0, 0};
        }
        at = begin(EMR_EXTSELECTCLIPRGN);
        // The region data is a 32-byte header and 16 bytes a rectangle: two rectangles give 64.
        m_out.u32(std::uint32_t(32 + 16 * rects.size()));
        m_out.u32(RGN_AND);
        m_out.u32(32);
        m_out.u32(1); // RDH_RECTANGLES
        m_out.u32(std::uint32_t(rects.size()));
        m_out.u32(std::uint32_t(16 * rects.size()));
        putRect(bb);
        for (const Rect& r : rects)
            putRect(r);
        end(at);
    }
    m_clip = want;
}

void EmfCanvas::syncTransform()
{
    const XForm& x = worldTransform();
    // A metafile starts with the identity, so while no transform has been noted an identity needs
    // no record. After a rotation was written, going back to the identity differs from m_xform and
    // is recorded.
    if (m_xform ? *m_xform == x : x.isIdentity()) {
        m_xform = x;
        return;
    }
    std::size_t at = begin(EMR_SETWORLDTRANSFORM);
    m_out.f32(float(x.eM11));
    m_out.f32(float(x.eM12));
    m_out.f32(float(x.eM21));
    m_out.f32(float(x.eM22));
    m_out.f32(float(x.eDx));
    m_out.f32(float(x.eDy));
    end(at);
    m_xform = x;
}

void EmfCanvas::syncCommon()
{
    syncClip();
    syncTransform();
    if (Changes(m_bkMode, bkMode()))
        writeU32Record(EMR_SETBKMODE, std::uint32_t(*m_bkMode));
    if (Changes(m_bkColor, colorOf(bkColor())))
        writeU32Record(EMR_SETBKCOLOR, *m_bkColor);
    if (Changes(m_polyFill, polyFillMode()))
        writeU32Record(EMR_SETPOLYFILLMODE, std::uint32_t(*m_polyFill));
}

// One record has one size for all its points: 4 bytes each if all coordinates fit 16 bits, else 8.
// A single coordinate of 40000 makes the whole record a 32-bit one.
void EmfCanvas::writePoints(std::uint32_t type16, std::uint32_t type32, const std::vector<Point>& pts)
{
    const bool small = allFit16(pts);
    std::size_t at = begin(small ? type16 : type32);
    m_out.zeros(16);
    m_out.u32(std::uint32_t(pts.size()));
    writeCoordinates(pts, small);
    bounds(at, deviceBoundsOf(pts, std::max(1, pen().width)));
    end(at);
}

void EmfCanvas::writeCoordinates(const std::vector<Point>& pts, bool small)
{
    for (const Point& p : pts) {
        if (small) {
            m_out.i16(std::int16_t(p.x));
            m_out.i16(std::int16_t(p.y));
        } else {
            m_out.i32(p.x);
            m_out.i32(p.y);
        }
    }
}

// One polygon is a Polygon record; more are one PolyPolygon record whose
// bounds grow by `grow` pixels beyond the points.
void EmfCanvas::writePolygons(const std::vector<std::vector<Point>>& polys, int grow)
{
    // This way out takes its growth from the current pen in writePoints, not from `grow`.
    if (polys.size() == 1) {
        writePoints(EMR_POLYGON16, EMR_POLYGON, polys.front());
        return;
    }
    std::vector<Point> all;
    for (const auto& p : polys)
        all.insert(all.end(), p.begin(), p.end());
    const bool small = allFit16(all);
    std::size_t at = begin(small ? EMR_POLYPOLYGON16 : EMR_POLYPOLYGON);
    m_out.zeros(16);
    m_out.u32(std::uint32_t(polys.size()));
    m_out.u32(std::uint32_t(all.size()));
    // The counts tell a reader where to split the joined points: polygons of 4 and 3 points give
    // 4, 3 ahead of seven points.
    for (const auto& p : polys)
        m_out.u32(std::uint32_t(p.size()));
    writeCoordinates(all, small);
    bounds(at, deviceBoundsOf(all, grow));
    end(at);
}

void EmfCanvas::putRect(const Rect& r)
{
    m_out.i32(r.left);
    m_out.i32(r.top);
    m_out.i32(r.right);
    m_out.i32(r.bottom);
}

void EmfCanvas::doLine(Point from, Point to)
{
    // The buffer has been taken by finish, so a record written now would never reach the result.
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    // A LineTo starts at the current position, so the move is written each time and no line relies
    // on where the last one ended.
    std::size_t at = begin(EMR_MOVETOEX);
    m_out.i32(from.x);
    m_out.i32(from.y);
    end(at);
    at = begin(EMR_LINETO);
    m_out.i32(to.x);
    m_out.i32(to.y);
    end(at);
}

void EmfCanvas::doPolyline(const std::vector<Point>& pts)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    writePoints(EMR_POLYLINE16, EMR_POLYLINE, pts);
}

void EmfCanvas::doPolygons(const std::vector<std::vector<Point>>& polys)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    syncBrush(brush());
    writePolygons(polys, std::max(1, pen().width));
}

// A Rectangle or Ellipse record: the box, outlined with the pen and filled
// with the brush.
void EmfCanvas::drawBoxShape(std::uint32_t type, const Rect& r)
{
    if (m_finished)
        return;
    syncCommon();
    syncPen(pen());
    syncBrush(brush());
    std::size_t at = begin(type);
    putRect(r);
    end(at);
}

void EmfCanvas::doRectangle(const Rect& r) { drawBoxShape(EMR_RECTANGLE, r); }

void EmfCanvas::doEllipse(const Rect& r) { drawBoxShape(EMR_ELLIPSE, r); }

void EmfCanvas::doFillRect(const Rect& r, const Brush& b)
{
    if (m_finished)
        return;
    // A fill is a polygon without outline: it covers exactly left..right-1.
    syncCommon();
    // Only the recorded pen changes, not the canvas's own. The sync remembers it in m_pen, so the
    // next outlined shape gets its pen back.
    syncPen(Pen{psClear, 0, clBlack});
    syncBrush(b);
    writePoints(EMR_POLYGON16, EMR_POLYGON, CornersOf(r));
}

void EmfCanvas::doFillRegion(const Region& rgn, const Brush& b)
{
    if (m_finished)
        return;
    std::vector<Rect> rects = rgn.rects();
    if (rects.empty())
        return;
    syncCommon();
    syncPen(Pen{psClear, 0, clBlack});
    syncBrush(b);
    // The rectangles do not overlap: either fill mode gives the same.
    std::vector<std::vector<Point>> polys;
    for (const Rect& r : rects)
        polys.push_back(CornersOf(r));
    // Without an outline the bounds need no growth.
    writePolygons(polys, 0);
}

void EmfCanvas::doSetPixel(int x, int y, COLORREF c)
{
    if (m_finished)
        return;
    syncCommon();
    std::size_t at = begin(EMR_SETPIXELV);
    m_out.i32(x);
    m_out.i32(y);
    m_out.u32(colorOf(c));
    end(at);
}

void EmfCanvas::doTextOut(int x, int y, unsigned options, const Rect* rect, const QString& text,
                          const std::vector<int>& dxIn)
{
    // Empty text still counts when there is a rectangle, which ETO_OPAQUE can fill by itself.
    if (m_finished || (text.isEmpty() && !rect))
        return;
    syncCommon();
    syncFont();
    syncText();
    std::vector<int> dx = CompleteAdvances(font(), m_dpi, text, dxIn);
    // The record holds one advance for each UTF-16 unit, so the list is cut or filled with zeros
    // to that length.
    dx.resize(std::size_t(text.size()));
    const std::uint32_t n = std::uint32_t(text.size());
    const std::uint32_t offString = 76;
    // The string starts at byte 76, after the fixed fields. Five units take 10 bytes, rounded up
    // to 12, so the advances start at 88.
    const std::uint32_t strBytes = (n * 2 + 3) & ~3u;
    const std::uint32_t offDx = offString + strBytes;
    std::size_t at = begin(EMR_EXTTEXTOUTW);
    m_out.zeros(16); // bounds
    m_out.u32(1);    // GM_COMPATIBLE
    m_out.f32(0.0f);
    m_out.f32(0.0f);
    m_out.i32(x);
    m_out.i32(y);
    m_out.u32(n);
    m_out.u32(offString);
    m_out.u32(options & (ETO_OPAQUE | ETO_CLIPPED));
    Rect rr = rect ? *rect : Rect{0, 0, -1, -1};
    putRect(rr);
    m_out.u32(offDx);
    for (QChar c : text)
        m_out.u16(c.unicode());
    // Has to add just what strBytes counted, or offDx would not point at the advances.
    while ((m_out.size() - at) % 4)
        m_out.u8(0);
    for (int d : dx)
        m_out.i32(d);
    // Bounds: the text's cell around the reference point, any rotation.
    int w = 0;
    for (int d : dx)
        w += std::abs(d);
    // A font height may be negative, hence the abs. With a height of -20 and advances adding up to
    // 100, h is 42 and the box reaches 142 to each side of the reference point.
    int h = std::abs(font().height) * 2 + 2;
    int reach = w + h;
    Rect b = deviceBoundsOf({Point{x - reach, y - reach}, Point{x + reach, y + reach}}, 0);
    if (rect)
        b = deviceBoundsOf({Point{std::min(rect->left, x - reach), std::min(rect->top, y - reach)},
                            Point{std::max(rect->right, x + reach), std::max(rect->bottom, y + reach)}}, 0);
    bounds(at, b);
    end(at);
}

void EmfCanvas::doStretchDraw(const Rect& destIn, const QImage& pictureIn, const Rect& src)
{
    if (m_finished)
        return;
    syncCommon();
    // Cut to `src` here, so the records below can give the source origin as 0, 0.
    QImage picture = pictureIn.copy(src.left, src.top, src.width(), src.height());
    Rect dest = destIn;
    // A destination with swapped edges asks for a mirrored picture. The pixels are mirrored and
    // the edges sorted, so the records get no negative sizes.
    bool mx = dest.right < dest.left, my = dest.bottom < dest.top;
    if (mx || my) {
        picture = picture.mirrored(mx, my);
        dest = Rect{std::min(dest.left, dest.right), std::min(dest.top, dest.bottom), std::max(dest.left, dest.right),
                    std::max(dest.top, dest.bottom)};
    }
    // An alpha channel in the format does not mean that a pixel uses it. The scan stops at the
    // first pixel that is not opaque; if there is none, the picture goes out as a plain
    // StretchDIBits record.
    bool blend = false;
    if (picture.hasAlphaChannel()) {
        QImage a = picture.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < a.height() && !blend; ++y) {
            const QRgb* row = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            for (int x = 0; x < a.width(); ++x)
                if (qAlpha(row[x]) != 255) {
                    blend = true;
                    break;
                }
        }
        if (!blend)
            picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    Dib dib = EncodeDib(picture, blend);
    // All four corners are needed, because under a rotation two opposite ones do not span the box.
    Rect b = deviceBoundsOf({Point{dest.left, dest.top}, Point{dest.right, dest.bottom}, Point{dest.left, dest.bottom},
                             Point{dest.right, dest.top}}, 0);
    if (blend) {
        std::size_t at = begin(EMR_ALPHABLEND);
        m_out.zeros(16);
        m_out.i32(dest.left);
        m_out.i32(dest.top);
        m_out.i32(dest.width());
        m_out.i32(dest.height());
        m_out.u32(0x01FF0000u); // source over, constant alpha 255, per-pixel alpha
        m_out.i32(0);
        m_out.i32(0);
        for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
            m_out.f32(f);
        m_out.u32(0);
        m_out.u32(0);
        // The fixed part is 108 bytes here and 80 in the record below; the bitmap's header follows
        // at that offset and the pixels after it.
        m_out.u32(108);
        m_out.u32(std::uint32_t(dib.info.size()));
        m_out.u32(std::uint32_t(108 + dib.info.size()));
        m_out.u32(std::uint32_t(dib.bits.size()));
        m_out.i32(picture.width());
        m_out.i32(picture.height());
        m_out.bytes(dib.info);
        m_out.bytes(dib.bits);
        bounds(at, b);
        end(at);
        return;
    }
    std::size_t at = begin(EMR_STRETCHDIBITS);
    m_out.zeros(16);
    m_out.i32(dest.left);
    m_out.i32(dest.top);
    m_out.i32(0);
    m_out.i32(0);
    m_out.i32(picture.width());
    m_out.i32(picture.height());
    m_out.u32(80);
    m_out.u32(std::uint32_t(dib.info.size()));
    m_out.u32(std::uint32_t(80 + dib.info.size()));
    m_out.u32(std::uint32_t(dib.bits.size()));
    m_out.u32(0); // DIB_RGB_COLORS
    m_out.u32(SRCCOPY);
    m_out.i32(dest.width());
    m_out.i32(dest.height());
    m_out.bytes(dib.info);
    m_out.bytes(dib.bits);
    bounds(at, b);
    end(at);
}

Size EmfCanvas::doTextExtent(const QString& text) const { return TextMeasurer(font(), m_dpi).extent(text); }

TextMetrics EmfCanvas::doTextMetrics() const { return TextMeasurer(font(), m_dpi).metrics(); }

QByteArray EmfCanvas::finish()
{
    // A later call, or save after finish, gets the same bytes again.
    if (m_finished)
        return m_result;
    // Leave the metafile with stock objects selected and its own deleted.
    if (m_penHandle) {
        // The stock pen is selected first so that the canvas's own is free to be deleted; the
        // brush and font below go the same way.
        selectHandle(kStockBlackPen);
        deleteHandle(m_penHandle);
    }
    if (m_brushHandle) {
        selectHandle(kStockWhiteBrush);
        deleteHandle(m_brushHandle);
    }
    if (m_fontHandle) {
        selectHandle(kStockSystemFont);
        deleteHandle(m_fontHandle);
    }
    std::size_t at = begin(EMR_EOF);
    // There are no palette entries. The last field repeats the record's own size, 8 + 12 = 20.
    m_out.u32(0);
    m_out.u32(16);
    m_out.u32(20);
    end(at);
    m_finished = true;

    // The header, with the description after it.
    QByteArray desc;
    std::uint32_t nDesc = 0;
    if (!m_description.isEmpty()) {
        // Two zeros end the description and are counted: a text of two letters gives 4 units, or 8
        // bytes. Padding added below is not part of nDesc.
        QString d = m_description + QChar(0) + QChar(0);
        nDesc = std::uint32_t(d.size());
        for (QChar c : d) {
            desc.append(char(c.unicode() & 0xFF));
            desc.append(char(c.unicode() >> 8));
        }
        while (desc.size() % 4)
            desc.append('\0');
    }
    const std::uint32_t headerSize = 108 + std::uint32_t(desc.size());
    ByteWriter h;
    h.u32(EMR_HEADER);
    h.u32(headerSize);
    h.i32(0); // bounds: the whole picture
    h.i32(0);
    // The edges are inclusive: a width of 100 ends at 99.
    h.i32(std::max(0, m_size.cx - 1));
    h.i32(std::max(0, m_size.cy - 1));
    h.i32(m_frame.left);
    h.i32(m_frame.top);
    h.i32(m_frame.right);
    h.i32(m_frame.bottom);
    h.u32(kEmfSignature);
    h.u32(0x10000);
    h.u32(std::uint32_t(headerSize + m_out.size()));
    // One more for the header itself, which does not pass through end.
    h.u32(m_records + 1);
    // The table's size includes slot 0, so a highest handle of 3 gives 4. The field has 16 bits,
    // hence the cap.
    h.u16(std::uint16_t(std::min<std::size_t>(m_used.size(), 0xFFFF)));
    h.u16(0);
    h.u32(nDesc);
    h.u32(nDesc ? 108 : 0);
    h.u32(0); // palette entries
    // Reference device: 50 inches square at dpi, so pixels and millimetres
    // keep the exact ratio.
    h.i32(m_dpi * 50);
    // At 96 dpi this is 4800 pixels over 1270 millimetres; the last two fields give the same
    // length in micrometres.
    h.i32(m_dpi * 50);
    h.i32(1270);
    h.i32(1270);
    h.u32(0); // pixel format
    h.u32(0);
    h.u32(0); // OpenGL
    h.i32(1270000);
    h.i32(1270000);
    h.bytes(desc);
    m_result = h.take() + m_out.take();
    return m_result;
}

bool EmfCanvas::save(const QString& path, QString* error)
{
    // Saving finishes the metafile, so later drawing is ignored even when the write fails.
    return WriteFileSafely(path, finish(), error);
}

} // namespace plat
