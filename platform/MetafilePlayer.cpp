/*
 * Reads Windows metafiles, both EMF and WMF, and draws them on a Canvas or into a QImage. Loading
 * checks the header and cuts the bytes into a list of records, each an offset and a size into the
 * stored data; nothing is drawn or decoded then. Playing walks that list with a MetafilePlayback,
 * which keeps a device context, an object table and a path under construction, and composes one
 * matrix from logical units to the canvas. Drawing records set the canvas's pen, brush or font
 * from that state just before they draw. Damaged input raises FormatError, which load and play
 * turn into a false result and a message.
 */
#include "platform/MetafilePlayer.h"

#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/MetafileCommon.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTransform>
#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

namespace plat {

using namespace mf;

namespace {

// Bounds the stack of saved states: a save record past this depth is ignored, so a picture made of
// save records cannot grow memory without end. Each entry is a whole DC, with its pen, brush, font
// and clip.
constexpr std::size_t kMaxSavedStates = 4096;
// Object indices must stay below this. The table grows on demand when a record names an index, so
// this limit is also what bounds its size.
constexpr std::uint32_t kMaxObjects = 65535;

// These names go into error messages through setRecord, so that a damaged file can be traced to
// one record.
QString emfName(std::uint32_t t) { return QStringLiteral("EMF record %1").arg(t); }
// Four hexadecimal digits padded with zeros, so function 0x103 reads as "WMF record 0x0103".
QString wmfName(std::uint32_t f) { return QStringLiteral("WMF record 0x%1").arg(f, 4, 16, QLatin1Char('0')); }

} // namespace

// Tells the kind from the leading bytes alone, without trusting a file name. The EMF and plain WMF
// tests cannot both match although both may begin with 1, since byte 2 must be 0 for the one and 9
// for the other. Data shorter than a test needs fails that test and ends as Unknown. A match
// promises only the signature; load checks the rest.
MetafileKind DetectMetafileKind(const QByteArray& d)
{
    if (d.size() >= 4) {
        // The elements of a QByteArray are char, which may be signed; without the cast 0xD7 would
        // be compared as a negative number and never match.
        auto u = [&](int i) { return std::uint8_t(d[i]); };
        if (u(0) == 0xD7 && u(1) == 0xCD && u(2) == 0xC6 && u(3) == 0x9A)
            return MetafileKind::PlaceableWmf;
        // The signature is at bytes 40 to 43, hence the minimum of 44 bytes before they are read.
        if (u(0) == 1 && u(1) == 0 && u(2) == 0 && u(3) == 0 && d.size() >= 44 && u(40) == 0x20 && u(41) == 0x45 &&
            u(42) == 0x4D && u(43) == 0x46)
            return MetafileKind::Emf;
        // Little-endian 16-bit fields: type 1 or 2, header size 9, version 0x0100 or 0x0300. These
        // are the values load checks again when it reads the header.
        if (d.size() >= 18 && (u(0) == 1 || u(0) == 2) && u(1) == 0 && u(2) == 9 && u(3) == 0 && u(4) == 0 &&
            (u(5) == 1 || u(5) == 3))
            return MetafileKind::Wmf;
    }
    return MetafileKind::Unknown;
}

MetafilePlayer::MetafilePlayer() = default;
MetafilePlayer::~MetafilePlayer() = default;

bool MetafilePlayer::loadFile(const QString& path, QString* error)
{
    // Through the door, bounded by the limit of a metafile.
    QByteArray bytes;
    if (!ReadRegularFile(path, bytes, kMetafileRead, error))
        return false;
    return load(bytes, path, error);
}

// Replaces whatever was loaded before. The kind is reset first and set again only when every
// record has been accepted, so a failed load leaves a player that play refuses, with no records
// and no data. The error text is written only when the caller passed a place for it.
bool MetafilePlayer::load(const QByteArray& data, const QString& source, QString* error)
{
    m_kind = MetafileKind::Unknown;
    m_records.clear();
    // The records kept below are offsets into these bytes, so the data and the record list must be
    // replaced or cleared together.
    m_data = data;
    m_source = source;
    MetafileKind kind = DetectMetafileKind(data);
    try {
        ByteReader r(m_data, source);
        if (kind == MetafileKind::Unknown)
            r.fail(QStringLiteral("Not a Windows metafile or enhanced metafile"));
        if (kind == MetafileKind::Emf) {
            r.setRecord(QStringLiteral("EMF header"));
            r.u32();
            // The header size is only checked here. The record walk below starts at byte 0 and
            // meets the header again as record 0, with its own size checks.
            std::uint32_t hsize = r.u32();
            if (hsize < 88 || hsize > std::size_t(data.size()))
                r.fail(QStringLiteral("Bad header size %1").arg(hsize));
            // The reads inside the braces run from left to right, which a braced list guarantees;
            // an ordinary call with parentheses would leave the order open and could mix up the
            // sides.
            m_emfBounds = Rect{r.i32(), r.i32(), r.i32(), r.i32()};
            m_emfFrame = Rect{r.i32(), r.i32(), r.i32(), r.i32()};
            r.u32(); // signature
            r.u32(); // version
            r.u32(); // bytes
            r.u32(); // records
            // Number of handles the picture declares; run() sizes the object table by it.
            m_handles = r.u16();
            r.u16();
            r.u32();
            r.u32();
            r.u32();
            // Device size in pixels and in millimetres: run() divides the two to turn the frame,
            // given in hundredths of a millimetre, into device pixels.
            m_emfDevice = Size{r.i32(), r.i32()};
            m_emfMillimeters = Size{r.i32(), r.i32()};
            std::size_t pos = 0;
            bool eof = false;
            std::size_t index = 0;
            while (pos < std::size_t(data.size())) {
                // Each round seeks to the record's start, so how far the previous round read makes
                // no difference to where the next record is looked for.
                r.seek(pos);
                r.setRecord(QStringLiteral("#%1").arg(index));
                r.require(8, "record header");
                std::uint32_t type = r.u32();
                std::uint32_t size = r.u32();
                r.setRecord(QStringLiteral("#%1 (%2)").arg(index).arg(emfName(type)));
                // The size counts the 8 bytes of type and size themselves. Without the lower bound
                // a size of 0 would leave pos where it is and the loop would not end, and size - 8
                // below would wrap.
                if (size < 8 || size % 4 != 0)
                    r.fail(QStringLiteral("Bad record size %1").arg(size));
                // Type and size have been read by now, so remaining() counts just what follows
                // them and is compared with the size less 8.
                if (size - 8 > r.remaining())
                    r.fail(QStringLiteral("Record of %1 bytes reaches past the end of the file").arg(size));
                if (index == 0 && type != EMR_HEADER)
                    r.fail(QStringLiteral("The first record is not the header"));
                // Offset and size describe the parameters without the 8-byte record header: a
                // record at byte 100 with size 24 is kept as offset 108 and size 16. Offsets
                // stored inside EMF records count from the record's start, so their readers take
                // the 8 back off.
                m_records.push_back(RecordRef{type, pos + 8, size - 8, index});
                pos += size;
                ++index;
                // The walk ends at the first end-of-file record; bytes after it are not looked at.
                if (type == EMR_EOF) {
                    eof = true;
                    break;
                }
            }
            if (!eof) {
                r.setRecord({});
                r.fail(QStringLiteral("Truncated: no end-of-file record"));
            }
        } else {
            // A placeable WMF is a plain one behind a 22-byte prefix. After the prefix both share
            // the code below, with start as the only difference.
            std::size_t start = 0;
            if (kind == MetafileKind::PlaceableWmf) {
                r.setRecord(QStringLiteral("placeable header"));
                r.require(22, "placeable header");
                r.u32();
                r.u16();
                // Declarators in one declaration are evaluated in order, so the sides come out as
                // left, top, right, bottom.
                std::int16_t l = r.i16(), t = r.i16(), rr = r.i16(), b = r.i16();
                m_bbox = Rect{l, t, rr, b};
                m_inch = r.u16();
                r.u32();
                r.u16();
                start = 22;
                // sizeAt divides by this value, so 0 is refused while loading.
                if (m_inch == 0)
                    r.fail(QStringLiteral("Units per inch of 0"));
            }
            r.seek(start);
            r.setRecord(QStringLiteral("WMF header"));
            // For a placeable file the detection has looked at the prefix only, so this is the
            // first check of the real header.
            std::uint16_t type = r.u16();
            std::uint16_t hsize = r.u16();
            std::uint16_t version = r.u16();
            if ((type != 1 && type != 2) || hsize != 9 || (version != 0x0100 && version != 0x0300))
                r.fail(QStringLiteral("Not a Windows metafile header"));
            r.u32();
            m_wmfObjects = r.u16();
            r.u32();
            r.u16();
            // The header is 9 words, 18 bytes: the first record is at byte 18 of a plain file and
            // at byte 40 of a placeable one.
            std::size_t pos = start + 18;
            bool eof = false;
            std::size_t index = 0;
            while (pos < std::size_t(data.size())) {
                r.seek(pos);
                r.setRecord(QStringLiteral("#%1").arg(index));
                if (r.remaining() < 6) {
                    // Some writers pad the file after the end-of-file record.
                    break;
                }
                // WMF sizes count 16-bit words. The 64-bit type keeps words * 2 from wrapping when
                // a file gives a size near the 32-bit limit.
                std::uint64_t words = r.u32();
                std::uint16_t func = r.u16();
                r.setRecord(QStringLiteral("#%1 (%2)").arg(index).arg(wmfName(func)));
                // Three words are the size and the function number themselves, the smallest record
                // possible. A smaller count would make the subtraction below wrap, and a 0 would
                // stop the walk from advancing.
                if (words < 3)
                    r.fail(QStringLiteral("Bad record size %1").arg(words));
                if (words * 2 - 6 > r.remaining())
                    r.fail(QStringLiteral("Record of %1 words reaches past the end of the file").arg(words));
                // Kept without its 6 header bytes: a record of 5 words at byte 18 is stored as
                // offset 24 and size 4, and the next one is looked for at byte 28.
                m_records.push_back(RecordRef{func, pos + 6, std::size_t(words * 2 - 6), index});
                pos += std::size_t(words * 2);
                ++index;
                if (func == META_EOF) {
                    eof = true;
                    break;
                }
            }
            if (!eof) {
                r.setRecord({});
                r.fail(QStringLiteral("Truncated: no end-of-file record"));
            }
            // The extent of a plain WMF: its first window origin and extent.
            bool haveOrg = false, haveExt = false;
            QPointF org, ext;
            for (const RecordRef& rec : m_records) {
                // Too short for two 16-bit numbers. Passing over it here keeps the lookup from
                // failing; if the record is really damaged, playing it reports that with its
                // number.
                if (rec.size < 4)
                    continue;
                ByteReader p(m_data.constData() + rec.offset, rec.size);
                // The first record of each kind wins, because a picture may change its window
                // again while it draws and those later values do not describe the whole. WMF
                // stores y before x.
                if (rec.type == META_SETWINDOWORG && !haveOrg) {
                    double y = p.i16(), x = p.i16();
                    org = QPointF(x, y);
                    haveOrg = true;
                } else if (rec.type == META_SETWINDOWEXT && !haveExt) {
                    double y = p.i16(), x = p.i16();
                    ext = QPointF(x, y);
                    haveExt = true;
                }
            }
            // Width and height may be negative, which sizeAt undoes with an absolute value.
            // Without an extent record the rectangle stays null: sizeAt then gives 0 by 0, and
            // run() reports that the picture has no size.
            m_window = haveExt ? QRectF(org, QSizeF(ext.x(), ext.y())) : QRectF();
        }
    } catch (const FormatError& e) {
        if (error)
            *error = e.message();
        m_records.clear();
        m_data.clear();
        return false;
    }
    // Reached only when the whole walk succeeded; until this line the kind has been Unknown.
    m_kind = kind;
    return true;
}

// The natural size in pixels at a resolution. A placeable WMF has its own units per inch: 2880
// units at 1440 per inch and 96 dpi give 192 pixels. An EMF frame is in hundredths of a
// millimetre, 2540 to the inch, so 5080 also gives 192. A plain WMF has no physical unit, and its
// window units are taken as 96 to the inch. With nothing loaded the result is a default Size.
Size MetafilePlayer::sizeAt(int dpi) const
{
    // Clamped before rounding, because converting a double outside the range of int is undefined.
    auto rd = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
    // Extents as doubles: the bounds in a file may span more than an int.
    auto wide = [](const Rect& r) { return double(r.right) - double(r.left); };
    auto high = [](const Rect& r) { return double(r.bottom) - double(r.top); };
    switch (m_kind) {
    case MetafileKind::PlaceableWmf:
        return Size{rd(std::fabs(wide(m_bbox)) * double(dpi) / m_inch), rd(std::fabs(high(m_bbox)) * double(dpi) / m_inch)};
    case MetafileKind::Emf: {
        const Rect f = m_emfFrame;
        // The frame is used when both sides are positive; otherwise the bounds serve, taken as
        // pixels at 96 to the inch.
        if (wide(f) > 0 && high(f) > 0)
            return Size{rd(wide(f) * double(dpi) / 2540.0), rd(high(f) * double(dpi) / 2540.0)};
        const Rect b = m_emfBounds;
        // The bounds include their last pixel: 0 to 99 is 100 pixels, hence the 1 added.
        return Size{rd((wide(b) + 1) * double(dpi) / 96.0), rd((high(b) + 1) * double(dpi) / 96.0)};
    }
    case MetafileKind::Wmf:
        return Size{rd(std::abs(m_window.width()) * dpi / 96.0), rd(std::abs(m_window.height()) * dpi / 96.0)};
    default: return Size{};
    }
}

// ---------------------------------------------------------------------------
// Playing

class MetafilePlayback {
public:
    // Keeps references to the player and the canvas, so both must outlive it. m_wmf is true for
    // anything but EMF, which works because play turns away an Unknown kind before it builds one
    // of these.
    MetafilePlayback(const MetafilePlayer& mf, Canvas& canvas, const Rect& dest)
        : m_mf(mf), m_c(canvas), m_dest(dest), m_wmf(mf.m_kind != MetafileKind::Emf) {}

    void run();

private:
    // One type for all kinds of object, with kind telling which fields count. None marks a free
    // slot that a new WMF object may take. Other holds a slot for an object that is not drawn,
    // such as a palette, so that the numbering of later objects stays right.
    struct Obj {
        enum Kind { None, PenObj, BrushObj, FontObj, RegionObj, Other } kind = None;
        Pen pen;
        double penWidth = 0; // logical units; 0 one pixel
        // While this is true applyPen ignores penWidth and draws one pixel.
        bool cosmetic = true;
        Brush brush;
        bool fixedColours = false; // a two-colour pattern with its own colours
        // Colours for the 0 bits and the 1 bits of a pattern with fixedColours set; applyBrush
        // hands them to the canvas in place of the picture's text and background colours.
        COLORREF c0 = 0, c1 = 0;
        Font font;
        Region region; // logical units
    };
    // All that a save record keeps and a restore record brings back, copied as a whole. The
    // selected pen, brush and font are copies rather than table indices, so deleting or replacing
    // a table entry does not change what is selected. The path under construction is outside it.
    struct DC {
        int mapMode = MM_TEXT;
        // The records that set extents skip zeros, and updateMap checks again before it divides.
        QPointF winOrg, winExt{1, 1}, vpOrg, vpExt{1, 1};
        QTransform world;
        QPointF pos; // logical
        Obj pen, brush, font;
        COLORREF textColor = clBlack, bkColor = clWhite;
        int bkMode = bkOpaque;
        unsigned textAlign = 0;
        int polyFill = pfAlternate;
        // Empty means that the picture sets no clip of its own. The clip the canvas had before
        // playing is kept apart in m_baseClip and applies in either case.
        std::optional<Region> clip; // canvas device pixels
    };

    // Mapping.
    void updateMap();
    // The result is in canvas units and not yet rounded. Shapes are built from such points and
    // rounded last, in ptTarget.
    QPointF toTarget(QPointF logical) const { return m_map.map(logical); }
    Point pt(QPointF logical) const;
    Point ptTarget(QPointF t) const;
    double scaleX() const;
    double scaleY() const;
    // The square root of the area scale, one factor for a pen that has a single width: a mapping
    // of 4 across and 1 down gives 2.
    double scaleAvg() const { return std::sqrt(std::abs(m_map.determinant())); }
    // Skips the page mapping and the world transform, for data stored in units of the reference
    // device.
    QRectF refToTarget(const QRectF& r) const { return m_refToTarget.mapRect(r); }

    // State onto the canvas.
    void applyPen();
    void applyBrush();
    void applyFont();
    void applyClip();
    void combineClip(const Region& r, int mode);

    // Drawing helpers (points in target coordinates).
    void drawPolygons(const std::vector<std::vector<QPointF>>& polys, bool stroke, bool fill);
    void drawPolyline(const std::vector<QPointF>& pts);
    void drawRectLogical(QRectF r);
    void drawEllipseLogical(QRectF r);
    // start and end are logical points that only give directions from the centre of the box; they
    // need not lie on the arc.
    void drawArc(int kind, QRectF box, QPointF start, QPointF end, bool arcTo = false);
    void drawRoundRect(QRectF box, QSizeF corner);
    void drawText(QPointF ref, const QString& text, std::vector<double> dx, unsigned options, const QRectF* rect);
    void drawImage(QRectF destLogical, const QImage& img, QRectF src, std::uint32_t rop);
    // A bitmap record's DIB drawn from its source rectangle (picture pixels,
    // top row 0) into destLogical. `adjust` changes the pixels made before
    // they are drawn (the constant and per-pixel alpha of a blend).
    void drawDib(ByteReader& r, QRectF destLogical, const QByteArray& info, const QByteArray& bits, QRectF src,
                 std::uint32_t rop, bool useAlpha = false, const std::function<void(QImage&)>& adjust = {});
    void patBlt(QRectF destLogical, std::uint32_t rop);
    void fillRegionLogical(const Region& rgn, const Obj& brush);

    // Paths.
    void pathMoveTo(QPointF t);
    void pathLineTo(QPointF t);
    void pathAddFigure(const std::vector<QPointF>& pts, bool closed);

    // Objects.
    Obj& slot(std::uint32_t index);
    void select(std::uint32_t index);
    void selectObj(const Obj& o);
    Obj stockObject(std::uint32_t index) const;
    Obj brushFromDib(ByteReader& r, const QByteArray& info, const QByteArray& bits, bool mono);
    Obj fontFromLogFont(ByteReader& r, bool wide);

    // The bitmap records painted over whole by a later one (see run()).
    std::vector<bool> paintedOver() const;

    void playEmf(const MetafilePlayer::RecordRef& rec, ByteReader& r);
    void playWmf(const MetafilePlayer::RecordRef& rec, ByteReader& r);
    std::vector<QPointF> readPoints(ByteReader& r, std::uint32_t n, bool small);
    Region readRgnData(ByteReader& r, std::size_t size);

    const MetafilePlayer& m_mf;
    Canvas& m_c;
    Rect m_dest;
    bool m_wmf;
    // In reference device pixels for an EMF, and in the picture's own logical units for a WMF.
    QRectF m_frame; // reference frame mapped onto dest
    // Set once in run() and constant from there on; page mapping and world transform are put in
    // front of it.
    QTransform m_refToTarget;
    // Derived from m_dc and m_refToTarget. Whatever changes the map mode, an origin, an extent or
    // the world transform has to call updateMap, or later points land by the old mapping.
    QTransform m_map;
    // Used by the metric map modes. This value, 96 pixels to the inch, stands unless an EMF header
    // gives its device size in both units.
    double m_pxPerMm = 96.0 / 25.4;
    DC m_dc;
    std::vector<DC> m_saved;
    // EMF records name the slot they fill, while WMF objects take the lowest free one, so the two
    // formats reach this table by different ways: slot() and createAt.
    std::vector<Obj> m_objects;
    // The canvas's clip as it was when playing began. applyClip intersects the picture's clip with
    // it, so a picture cannot draw outside what its caller allowed.
    std::optional<Region> m_baseClip;
    // Path under construction (target coordinates).
    bool m_inPath = false;
    std::vector<std::vector<QPointF>> m_path;
    // Runs parallel to m_path: one flag for each figure, so the two are pushed and cleared
    // together.
    std::vector<bool> m_pathClosed;
    // The path's current point in target coordinates, where pathLineTo begins a new figure when
    // none is open.
    QPointF m_pathPos;
};

// The clamp keeps the conversion to int defined and leaves room for later arithmetic: two such
// values differ by at most 2e8, well within an int.
Point MetafilePlayback::ptTarget(QPointF t) const
{
    auto c = [](double v) { return int(std::lround(std::clamp(v, -1e8, 1e8))); };
    return Point{c(t.x()), c(t.y())};
}

Point MetafilePlayback::pt(QPointF logical) const { return ptTarget(toTarget(logical)); }

// The length on the canvas of one logical unit along x. Taking both matrix parts keeps it right
// when the world transform turns the picture, where m11 alone may be 0.
double MetafilePlayback::scaleX() const { return std::hypot(m_map.m11(), m_map.m12()); }
double MetafilePlayback::scaleY() const { return std::hypot(m_map.m21(), m_map.m22()); }

// Recomputes m_map from the current state. Qt applies the left factor of a product first, so the
// order in the last line is the order in which a point travels. The pen's width and the font's
// size are not touched here; they are scaled from the new matrix when they are next applied.
void MetafilePlayback::updateMap()
{
    // Logical -> page (world transform) -> reference device (window and
    // viewport) -> canvas (the frame onto the destination).
    QPointF we = m_dc.winExt, ve = m_dc.vpExt;
    double sx = 1, sy = 1;
    switch (m_dc.mapMode) {
    case MM_TEXT: break;
    // One unit is a tenth of a millimetre here. In the metric modes y grows upward, so sy is the
    // negative of sx.
    case MM_LOMETRIC: sx = m_pxPerMm * 0.1; sy = -sx; break;
    case MM_HIMETRIC: sx = m_pxPerMm * 0.01; sy = -sx; break;
    case MM_LOENGLISH: sx = m_pxPerMm * 0.254; sy = -sx; break;
    case MM_HIENGLISH: sx = m_pxPerMm * 0.0254; sy = -sx; break;
    // 1440 units to the inch and 25.4 millimetres to the inch, times pixels per millimetre.
    case MM_TWIPS: sx = m_pxPerMm * 25.4 / 1440.0; sy = -sx; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
    default:
        // The scale is viewport over window, with 1 standing in for a division by zero. A map mode
        // that is not known also lands here and is treated as the anisotropic one.
        sx = (we.x() != 0) ? ve.x() / we.x() : 1;
        sy = (we.y() != 0) ? ve.y() / we.y() : 1;
        if (m_dc.mapMode == MM_ISOTROPIC) {
            // Equal scale both ways: the smaller magnitude is used for both while each axis keeps
            // its direction. Scales of 2 and -0.5 become 0.5 and -0.5.
            double s = std::min(std::abs(sx), std::abs(sy));
            sx = sx < 0 ? -s : s;
            sy = sy < 0 ? -s : s;
        }
        break;
    }
    // The offset takes the window origin to the viewport origin. With window origin 100, window
    // extent 200, viewport origin 10 and viewport extent 50 the scale is 0.25 and the offset 10 -
    // 25 = -15, so logical 100 gives 10.
    QTransform page(sx, 0, 0, sy, m_dc.vpOrg.x() - m_dc.winOrg.x() * sx, m_dc.vpOrg.y() - m_dc.winOrg.y() * sy);
    m_map = m_dc.world * page * m_refToTarget;
}

// Called right before drawing, since the width depends on the mapping of that moment.
void MetafilePlayback::applyPen()
{
    // Pen widths are logical units (0: one pixel whatever the mapping).
    Pen p = m_dc.pen.pen;
    if (p.style != psClear) {
        // Anything under 1.5 pixels is drawn as one, so thin lines do not vanish when a picture is
        // made small. A pen of 10 units at scale 0.25 gives 2.5 and is rounded to 3. The upper
        // bound keeps the conversion to int in range.
        double w = m_dc.pen.cosmetic ? 0 : m_dc.pen.penWidth * scaleAvg();
        p.width = w < 1.5 ? 1 : int(std::lround(std::min(w, 1e5)));
    }
    m_c.setPen(p);
}

// Sets all that a fill depends on. A pattern with its own colours borrows the canvas's text and
// background colours to show them, so those may differ from the picture's afterwards; applyFont
// sets them again before text.
void MetafilePlayback::applyBrush()
{
    m_c.setBrush(m_dc.brush.brush);
    if (m_dc.brush.fixedColours && m_dc.brush.brush.kind == BrushKind::Pattern) {
        m_c.setTextColor(m_dc.brush.c0);
        m_c.setBkColor(m_dc.brush.c1);
    } else {
        m_c.setTextColor(m_dc.textColor);
        m_c.setBkColor(m_dc.bkColor);
    }
    m_c.setBkMode(m_dc.bkMode);
    m_c.setPolyFillMode(m_dc.polyFill);
}

// Scales the font to the canvas and sets the other state that text needs. It works on a copy, so
// the selected font keeps its logical size and can be scaled afresh after the mapping changes.
void MetafilePlayback::applyFont()
{
    Font f = m_dc.font.font;
    double sy = scaleY();
    // scaleY is a length and not negative, so the sign of the height, which in a Windows font
    // chooses between cell and character height, survives.
    f.height = int(std::lround(std::clamp(f.height * sy, -1e5, 1e5)));
    // A very small font must not round to 0, because in a Windows font 0 asks for the default
    // height and would make tiny text large. It becomes 1 or -1, keeping the sign.
    if (f.height == 0 && m_dc.font.font.height != 0)
        f.height = m_dc.font.font.height < 0 ? -1 : 1;
    f.width = int(std::lround(std::clamp(f.width * scaleX(), 0.0, 1e5)));
    // The world transform turns text with it; the page mapping does not
    // (text stays upright when y grows upward).
    const QTransform& w = m_dc.world;
    // Angles are tenths of a degree counter-clockwise while y grows downward on the canvas, hence
    // the minus. A world transform with m11 = 0 and m12 = -1 gives atan2(1, 0), a quarter turn, or
    // 900.
    double turn = std::atan2(-w.m12(), w.m11()) * 1800.0 / M_PI;
    f.escapement = int(std::lround(std::fmod(f.escapement + turn, 3600.0)));
    m_c.setFont(f);
    m_c.setTextColor(m_dc.textColor);
    m_c.setBkColor(m_dc.bkColor);
    m_c.setBkMode(m_dc.bkMode);
    m_c.setTextAlign(m_dc.textAlign);
}

// Brings the canvas's clip in line with m_dc.clip. It has to follow each change of that field,
// including the one made by restoring a state, because drawing does not look at m_dc.clip itself.
void MetafilePlayback::applyClip()
{
    if (!m_dc.clip) {
        // A null region takes the clip off altogether; that happens only when neither the picture
        // nor the caller has one.
        m_c.selectClipRgn(m_baseClip ? &*m_baseClip : nullptr);
        return;
    }
    Region r = *m_dc.clip;
    if (m_baseClip)
        r.combine(*m_baseClip, RegionOp::And);
    m_c.selectClipRgn(&r);
}

// The region is in canvas units. Modes other than the four named, the plain copy among them,
// replace the clip.
void MetafilePlayback::combineClip(const Region& r, int mode)
{
    // Stands for "no clip" in the set operations, so that a difference or an exclusive or has an
    // area to cut from when the picture has not clipped yet.
    const Rect everything{-(1 << 24), -(1 << 24), 1 << 24, 1 << 24};
    Region cur = m_dc.clip ? *m_dc.clip : Region::fromRect(everything);
    switch (mode) {
    case RGN_AND: cur.combine(r, RegionOp::And); break;
    case RGN_OR: cur.combine(r, RegionOp::Or); break;
    case RGN_XOR: cur.combine(r, RegionOp::Xor); break;
    case RGN_DIFF: cur.combine(r, RegionOp::Diff); break;
    default: cur = r; break;
    }
    m_dc.clip = cur;
    applyClip();
}

std::vector<QPointF> MetafilePlayback::readPoints(ByteReader& r, std::uint32_t n, bool small)
{
    // Checks that the record really holds n points of 4 or 8 bytes before memory is reserved for
    // them; the count comes from the file and could be anything up to four thousand million.
    r.requireCount(n, small ? 4 : 8, "points");
    std::vector<QPointF> pts;
    pts.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        double x = small ? r.i16() : r.i32();
        double y = small ? r.i16() : r.i32();
        pts.emplace_back(x, y);
    }
    return pts;
}

// Rounds the figures to canvas points and draws them together in one call, so that the fill mode
// can work across figures, which is what leaves holes. A side that is not wanted is switched off
// with a clear brush or pen, because the canvas still holds the one from the previous record.
void MetafilePlayback::drawPolygons(const std::vector<std::vector<QPointF>>& polys, bool stroke, bool fill)
{
    std::vector<std::vector<Point>> out;
    for (const auto& p : polys) {
        std::vector<Point> q;
        q.reserve(p.size());
        for (const QPointF& t : p)
            q.push_back(ptTarget(t));
        // A single point encloses nothing and has no edge; such figures are dropped, and if none
        // is left nothing is drawn.
        if (q.size() >= 2)
            out.push_back(std::move(q));
    }
    if (out.empty())
        return;
    if (fill) {
        applyBrush();
    } else {
        m_c.setBrush(Brush::clear());
    }
    if (stroke)
        applyPen();
    else
        m_c.setPen(Pen{psClear, 0, clBlack});
    if (out.size() == 1)
        m_c.polygon(out.front());
    else
        m_c.polyPolygon(out);
}

void MetafilePlayback::drawPolyline(const std::vector<QPointF>& pts)
{
    std::vector<Point> q;
    for (const QPointF& t : pts)
        q.push_back(ptTarget(t));
    // Tested before the pen is set, so an empty or one-point line leaves the canvas untouched.
    if (q.size() < 2)
        return;
    applyPen();
    m_c.polyline(q);
}

// A rectangle goes one of three ways: into the path as a closed figure while one is being built,
// to the canvas's own rectangle call when it stays upright, or out as a polygon of its four mapped
// corners when the world transform turns or shears it.
void MetafilePlayback::drawRectLogical(QRectF r)
{
    if (m_inPath) {
        pathAddFigure({toTarget(r.topLeft()), toTarget(r.topRight()), toTarget(r.bottomRight()), toTarget(r.bottomLeft())}, true);
        return;
    }
    // No turn and no shear, with a little room for rounding errors from multiplied matrices.
    bool aligned = std::abs(m_map.m12()) < 1e-12 && std::abs(m_map.m21()) < 1e-12;
    if (aligned) {
        Point a = pt(r.topLeft()), b = pt(r.bottomRight());
        applyPen();
        applyBrush();
        m_c.rectangle(a.x, a.y, b.x, b.y);
        return;
    }
    drawPolygons({{toTarget(r.topLeft()), toTarget(r.topRight()), toTarget(r.bottomRight()), toTarget(r.bottomLeft())}}, true, true);
}

// The canvas's ellipse call handles upright boxes only. Turned ellipses, and those that go into a
// path, which stores points and nothing else, are replaced by a polygon made in logical units and
// then mapped.
void MetafilePlayback::drawEllipseLogical(QRectF r)
{
    bool aligned = std::abs(m_map.m12()) < 1e-12 && std::abs(m_map.m21()) < 1e-12;
    if (aligned && !m_inPath) {
        Point a = pt(r.topLeft()), b = pt(r.bottomRight());
        applyPen();
        applyBrush();
        m_c.ellipse(a.x, a.y, b.x, b.y);
        return;
    }
    std::vector<QPointF> pts;
    for (const QPointF& p : EllipsePoints(r, 96))
        pts.push_back(toTarget(p));
    if (m_inPath)
        pathAddFigure(pts, true);
    else
        drawPolygons({pts}, true, true);
}

void MetafilePlayback::drawArc(int kind, QRectF box, QPointF start, QPointF end, bool arcTo)
{
    // kind 0 arc, 1 chord, 2 pie; counter-clockwise as seen on the canvas.
    // The box and the two radial points are taken onto the canvas first (the
    // mapping is a scaling there), the arc is made there.
    QRectF tb = m_map.mapRect(box);
    QPointF ts = toTarget(start), te = toTarget(end);
    QPointF c = tb.center();
    double rx = tb.width() / 2, ry = tb.height() / 2;
    if (rx <= 0 || ry <= 0)
        return;
    // Dividing by the radii turns the ellipse into a unit circle, so the angles are the curve's
    // own parameter and fit the cos and sin below. The minus makes them grow counter-clockwise on
    // a canvas where y points down.
    double a0 = std::atan2(-(ts.y() - c.y()) / ry, (ts.x() - c.x()) / rx);
    double a1 = std::atan2(-(te.y() - c.y()) / ry, (te.x() - c.x()) / rx);
    // Makes the sweep positive: from 90 to 0 degrees becomes 90 to 360, a sweep of 270. Equal
    // start and end points give a full turn instead of nothing.
    while (a1 <= a0)
        a1 += 2 * M_PI;
    // About 96 segments for a whole turn, so 48 for half of one, and at least 4 for a very short
    // arc.
    int n = std::max(4, int((a1 - a0) / (2 * M_PI) * 96));
    std::vector<QPointF> pts;
    for (int i = 0; i <= n; ++i) {
        double a = a0 + (a1 - a0) * i / n;
        pts.emplace_back(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a));
    }
    // This form joins the arc to the current position with a line and moves that position to the
    // arc's end; the other forms leave it alone.
    if (arcTo) {
        if (m_inPath) {
            for (const QPointF& p : pts)
                pathLineTo(p);
        } else {
            std::vector<QPointF> line{toTarget(m_dc.pos)};
            line.insert(line.end(), pts.begin(), pts.end());
            drawPolyline(line);
        }
        bool ok = false;
        // The position is kept in logical units but the arc was made on the canvas, so its end is
        // mapped back. With a mapping that has no inverse the position stays where it was.
        QTransform inv = m_map.inverted(&ok);
        if (ok)
            m_dc.pos = inv.map(pts.back());
        return;
    }
    // A pie is the arc's points plus the centre, a chord the arc's points alone; closing the
    // figure draws the straight sides in both cases.
    if (kind == 2)
        pts.push_back(c);
    if (m_inPath) {
        pathAddFigure(pts, kind != 0);
        return;
    }
    if (kind == 0)
        drawPolyline(pts);
    else
        drawPolygons({pts}, true, true);
}

// Builds the outline in logical units and maps each point, so it also works under a turned
// mapping. The callers pass a normalized box; a negative width would make the radii negative.
void MetafilePlayback::drawRoundRect(QRectF box, QSizeF corner)
{
    // The corner size is the whole width and height of the corner ellipse, hence the half. It is
    // limited to half the box: a corner of 80 on a box 60 wide gives a radius of 30, and the two
    // corners then meet in the middle.
    double rx = std::min(std::abs(corner.width()) / 2, box.width() / 2);
    double ry = std::min(std::abs(corner.height()) / 2, box.height() / 2);
    std::vector<QPointF> pts;
    // Adds 13 points for a quarter turn beginning at the angle from. The four calls go
    // counter-clockwise from the right-hand side, so the straight edges appear by themselves
    // between the end of one quarter and the start of the next.
    auto quarter = [&](QPointF c, double from) {
        for (int i = 0; i <= 12; ++i) {
            double a = from + M_PI / 2 * i / 12;
            pts.push_back(toTarget(QPointF(c.x() + rx * std::cos(a), c.y() - ry * std::sin(a))));
        }
    };
    quarter(QPointF(box.right() - rx, box.top() + ry), 0);
    quarter(QPointF(box.left() + rx, box.top() + ry), M_PI / 2);
    quarter(QPointF(box.left() + rx, box.bottom() - ry), M_PI);
    quarter(QPointF(box.right() - rx, box.bottom() - ry), 3 * M_PI / 2);
    if (m_inPath)
        pathAddFigure(pts, true);
    else
        drawPolygons({pts}, true, true);
}

// dx holds one logical advance for each character, or is empty to leave the spacing to the font.
// rect, when given, is the logical rectangle to fill or to clip to.
void MetafilePlayback::drawText(QPointF ref, const QString& text, std::vector<double> dx, unsigned options,
                                const QRectF* rect)
{
    // Empty text is still passed on when an opaque rectangle comes with it: pictures use that to
    // fill an area with the background colour.
    if (text.isEmpty() && !(rect && (options & ETO_OPAQUE)))
        return;
    applyFont();
    Point p = pt(ref);
    std::vector<int> adv;
    if (!dx.empty()) {
        // Advances along the baseline, rounded on their running sum.
        double s = scaleX();
        // Rounding the sum rather than each advance keeps long lines at their length. Three
        // advances of 1.4 pixels have sums 1.4, 2.8 and 4.2, so the steps are 1, 2 and 1, 4 in
        // all; rounded one by one they would make 3.
        double acc = 0, prev = 0;
        for (double d : dx) {
            acc += d * s;
            double r = std::round(acc);
            adv.push_back(int(std::clamp(r - prev, -1e6, 1e6)));
            prev = r;
        }
        // One advance for each character of the decoded text, whose length may differ from the
        // byte count: missing ones become 0 and surplus ones are dropped.
        adv.resize(std::size_t(text.size()), 0);
    }
    Rect rr;
    if (rect) {
        // The mapping may flip an axis, so the corners are put in order again after it.
        QRectF q = QRectF(toTarget(rect->topLeft()), toTarget(rect->bottomRight())).normalized();
        rr = Rect{ptTarget(q.topLeft()).x, ptTarget(q.topLeft()).y, ptTarget(q.bottomRight()).x, ptTarget(q.bottomRight()).y};
    }
    // With this alignment text starts at the current position and moves it. The canvas is given
    // the position first and asked for the new one afterwards.
    if (m_dc.textAlign & TA_UPDATECP)
        m_c.moveTo(pt(m_dc.pos).x, pt(m_dc.pos).y);
    // Only the two options handled here are passed on; other bits of the record are masked away.
    m_c.extTextOut(p.x, p.y, options & (ETO_OPAQUE | ETO_CLIPPED), rect ? &rr : nullptr, text, adv);
    if (m_dc.textAlign & TA_UPDATECP) {
        // Follow the canvas's current position back into logical units.
        bool ok = false;
        QTransform inv = m_map.inverted(&ok);
        if (ok)
            m_dc.pos = inv.map(QPointF(m_c.currentPosition().x, m_c.currentPosition().y));
    }
}

namespace {

// A bitmap record's source of at most this many pixels is made at its own
// size and stretched by the canvas. Larger ones are made at the size drawn
// (never above their own), only the part that reaches the device.
constexpr qint64 kSmallDibPixels = qint64(256) * 256;
// A bitmap whose pixels made are more than this is made and drawn in bands
// of about this many pixels.
constexpr qint64 kDibBandPixels = qint64(1) << 22;

// The raster operation of a bitmap record on its picture: false when the
// record draws nothing we can show.
bool ApplyRasterOp(QImage& img, std::uint32_t rop)
{
    if (rop == SRCAND || rop == SRCPAINT) {
        // Mask operations: keep the part that changes the picture.
        img = img.convertToFormat(QImage::Format_ARGB32);
        // And with white, and or with black, leave the destination as it was, so pixels of that
        // colour become fully transparent and the rest is drawn as a copy. For a mask made with
        // SRCAND the white surround vanishes and the black shape stays.
        const QRgb keepOut = rop == SRCAND ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < img.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            // Alpha is forced on for both sides of the comparison, so a pixel is judged by its
            // colour alone.
            for (int x = 0; x < img.width(); ++x)
                if ((row[x] | 0xFF000000u) == (keepOut | 0xFF000000u))
                    row[x] = 0;
        }
    } else if (rop == SRCINVERT || rop == DSTINVERT) {
        return false;
    } else if (rop == NOTSRCCOPY) {
        img.invertPixels();
    }
    return true;
}

} // namespace

// Draws a picture already decoded. The corners of the destination are not put in order: a left
// side greater than the right one reaches the canvas as it is and means a mirrored picture.
void MetafilePlayback::drawImage(QRectF destLogical, const QImage& imgIn, QRectF src, std::uint32_t rop)
{
    if (imgIn.isNull())
        return;
    QRectF srcBounds(0, 0, imgIn.width(), imgIn.height());
    // A source that lies partly outside the picture is cut to it; one that lies wholly outside
    // draws nothing.
    src = src.normalized().intersected(srcBounds);
    if (src.isEmpty())
        return;
    QImage img = imgIn.copy(src.toRect());
    if (!ApplyRasterOp(img, rop))
        return;
    QPointF a = toTarget(destLogical.topLeft()), b = toTarget(destLogical.bottomRight());
    Point pa = ptTarget(a), pb = ptTarget(b);
    if (pa.x == pb.x || pa.y == pb.y)
        return;
    m_c.stretchDraw(Rect{pa.x, pa.y, pb.x, pb.y}, img);
}

// Chooses how much of a bitmap to decode. Small sources are decoded whole and stretched by the
// canvas, larger ones at the size drawn and only where they can be seen, and very large results in
// bands. In each case the order is decode, adjust, raster operation, draw.
void MetafilePlayback::drawDib(ByteReader& r, QRectF destLogical, const QByteArray& info, const QByteArray& bits,
                               QRectF src, std::uint32_t rop, bool useAlpha, const std::function<void(QImage&)>& adjust)
{
    const QSize whole = DibSize(r, info);
    src = src.normalized().intersected(QRectF(0, 0, whole.width(), whole.height()));
    const QRect s = src.toRect();
    const Point pa = ptTarget(toTarget(destLogical.topLeft())), pb = ptTarget(toTarget(destLogical.bottomRight()));
    // These cases draw nothing, so they leave before the cost of decoding.
    if (s.isEmpty() || pa.x == pb.x || pa.y == pb.y || rop == SRCINVERT || rop == DSTINVERT)
        return;
    // The size drawn on the device, through the canvas's world transform.
    const XForm& xf = m_c.worldTransform();
    const double devW = std::abs(double(pb.x) - pa.x) * std::hypot(xf.eM11, xf.eM12);
    const double devH = std::abs(double(pb.y) - pa.y) * std::hypot(xf.eM21, xf.eM22);
    // The product is taken in 64 bits, because two sides from a file can multiply past an int.
    if (qint64(s.width()) * s.height() <= kSmallDibPixels) {
        // Small: the source rectangle at its own size, stretched by the
        // canvas.
        QImage img = DecodeDib(r, info, bits, useAlpha, false, nullptr, s);
        if (adjust)
            adjust(img);
        drawImage(destLogical, img, QRectF(0, 0, img.width(), img.height()), rop);
        return;
    }
    // Made at the size drawn, but never above the source's own (the canvas
    // enlarges it), and only the part that reaches the device and its clip
    // where the canvas only moves what it draws: a record drawn at a zoom
    // makes the few source pixels the window shows.
    if (!(devW < 1e9 && devH < 1e9))
        r.fail(QStringLiteral("Bitmap drawn too large"));
    // Both lengths are below 1e9 here, so they fit an int. A bitmap thinner than half a pixel
    // still gets one, which also keeps the divisions by tw and th below away from zero.
    const int tw = std::max(1, int(std::lround(devW))), th = std::max(1, int(std::lround(devH)));
    // A source 4000 wide drawn at 500 is decoded 500 wide; drawn at 9000 it is decoded at its own
    // 4000 and the canvas enlarges it.
    const int mw = std::min(tw, s.width()), mh = std::min(th, s.height());
    Rect at{pa.x, pa.y, pb.x, pb.y};
    // Stays null when the canvas does more than shift by whole pixels; a null part stands for the
    // whole picture from here on.
    QRect part;
    if (xf.eM11 == 1 && xf.eM22 == 1 && xf.eM12 == 0 && xf.eM21 == 0 && xf.eDx == std::floor(xf.eDx) &&
        xf.eDy == std::floor(xf.eDy) && std::abs(xf.eDx) < 1e9 && std::abs(xf.eDy) < 1e9) {
        const int ox = int(xf.eDx), oy = int(xf.eDy);
        // The destination with its sides in order, since pa and pb are reversed along a mirrored
        // axis.
        const int l = std::min(pa.x, pb.x), t = std::min(pa.y, pb.y), rr = std::max(pa.x, pb.x), bb = std::max(pa.y, pb.y);
        // The offset takes canvas units to device pixels, the units in which it is compared with
        // the clip box and the device size.
        Rect seen{l + ox, t + oy, rr + ox, bb + oy};
        auto within = [&seen](const Rect& b) {
            seen = Rect{std::max(seen.left, b.left), std::max(seen.top, b.top), std::min(seen.right, b.right),
                        std::min(seen.bottom, b.bottom)};
        };
        if (m_c.hasClipRegion())
            within(m_c.clipBox());
        const Size ds = m_c.deviceSize();
        // A device that reports no size sets no limit.
        if (ds.cx > 0 && ds.cy > 0)
            within(Rect{0, 0, ds.cx, ds.cy});
        // Wholly outside the clip or the device: nothing is decoded.
        if (seen.isEmpty())
            return;
        seen = Rect{seen.left - ox, seen.top - oy, seen.right - ox, seen.bottom - oy};
        // The part seen, in device pixels from the side the picture starts
        // at (a mirrored destination draws it from its far side), then in
        // the pixels made, widened to whole ones.
        const bool mx = pb.x < pa.x, my = pb.y < pa.y;
        // With a mirrored destination from 100 to 0 of which 0 to 30 is seen, d0 is 100 - 30 = 70
        // and d1 is 100: the visible left edge shows the last 30 columns of the picture.
        const int d0 = mx ? rr - seen.right : seen.left - l, d1 = d0 + seen.width();
        const int e0 = my ? bb - seen.bottom : seen.top - t, e1 = e0 + seen.height();
        // From device pixels to decoded ones, start rounded down and end rounded up so that no
        // visible pixel is missed. With 1000 pixels drawn from 250 decoded and 101 to 203 seen,
        // the part runs from floor(25.25) = 25 to ceil(50.75) = 51.
        const int m0 = int(std::floor(double(d0) * mw / tw)), m1 = int(std::ceil(double(d1) * mw / tw));
        const int n0 = int(std::floor(double(e0) * mh / th)), n1 = int(std::ceil(double(e1) * mh / th));
        part = QRect(m0, n0, m1 - m0, n1 - n0);
        // Where the pixels made of that part lie on the device.
        const int x0 = int(std::lround(double(m0) * tw / mw)), x1 = int(std::lround(double(m1) * tw / mw));
        const int y0 = int(std::lround(double(n0) * th / mh)), y1 = int(std::lround(double(n1) * th / mh));
        // The mirrored direction is kept by measuring from the far side, so left may be greater
        // than right and top greater than bottom here too.
        at = Rect{mx ? rr - x0 : l + x0, my ? bb - y0 : t + y0, mx ? rr - x1 : l + x1, my ? bb - y1 : t + y1};
    }
    // The pixels made: the part seen, or all of them where the canvas
    // turns or scales what it draws.
    const QRect made = part.isEmpty() ? QRect(0, 0, mw, mh) : part;
    if (qint64(made.width()) * made.height() > kDibBandPixels) {
        // Large: made and drawn a band of rows at a time, each band onto
        // its share of the rows drawn, so a large record holds a band, not
        // its picture, at whatever size it is drawn.
        // A band's edges fall on whole units of the canvas where they can
        // (the canvas may scale a unit to many pixels): its rows a multiple
        // of the rows made for each whole number of units drawn, unless
        // such a band would be far larger than wanted (its edges then
        // rounded to the nearest unit).
        const double rowsDrawn = double(at.bottom) - at.top;
        // Rows that make up about one band at this width: 2048 pixels across give 2048 rows. The
        // minimum of 1 covers rows wider than a whole band.
        const qint64 wanted = std::max<qint64>(1, kDibBandPixels / made.width());
        // The smallest number of decoded rows that matches a whole number of canvas units. 3000
        // rows drawn over 2000 units have the divisor 1000, so 3 rows cover 2 units exactly.
        const qint64 step = made.height() / std::gcd<qint64, qint64>(made.height(), std::llabs(qint64(rowsDrawn)));
        // The largest multiple of step that fits into wanted, or step itself when it is larger.
        // With wanted 1024 and step 3 a band has 1023 rows, which cover 682 units.
        const int bandRows = int(step <= 4 * wanted ? std::max(step, wanted / step * step) : wanted);
        // The band arrives with the index of its first row, counted within the part being made.
        // adjust and the raster operation treat pixels one by one, so applying them band by band
        // gives the same result as on the whole.
        DecodeDibBands(r, info, bits, useAlpha, s, mw, mh, part, bandRows, [&](QImage& band, int top) {
            if (adjust)
                adjust(band);
            if (!ApplyRasterOp(band, rop))
                return false;
            // Both edges are computed from row numbers with the same formula, so one band ends
            // exactly where the next begins, without gap or overlap. A negative rowsDrawn, from a
            // destination mirrored top to bottom, works the same way.
            const int y0 = at.top + int(std::lround(rowsDrawn * top / made.height()));
            const int y1 = at.top + int(std::lround(rowsDrawn * (top + band.height()) / made.height()));
            // A band that rounds to no height at all is left out.
            if (y0 != y1)
                m_c.stretchDraw(Rect{at.left, y0, at.right, y1}, band);
            return true;
        });
        return;
    }
    QImage img = DecodeDibAt(r, info, bits, useAlpha, s, mw, mh, part);
    if (img.isNull())
        return;
    if (adjust)
        adjust(img);
    if (!ApplyRasterOp(img, rop))
        return;
    m_c.stretchDraw(at, img);
}

// Fills a rectangle for blit records that bring no bitmap. Black and white ignore the brush, the
// copy operations use the selected one, and other operations draw nothing.
void MetafilePlayback::patBlt(QRectF destLogical, std::uint32_t rop)
{
    // Negative widths and heights are allowed in the records, so the corners are put in order
    // before the empty test.
    QRectF t = QRectF(toTarget(destLogical.topLeft()), toTarget(destLogical.bottomRight())).normalized();
    Rect r{ptTarget(t.topLeft()).x, ptTarget(t.topLeft()).y, ptTarget(t.bottomRight()).x, ptTarget(t.bottomRight()).y};
    if (r.isEmpty())
        return;
    if (rop == BLACKNESS) {
        m_c.fillRect(r, Brush::solid(clBlack));
    } else if (rop == WHITENESS) {
        m_c.fillRect(r, Brush::solid(clWhite));
    } else if (rop == PATCOPY || rop == MERGECOPY || rop == SRCCOPY) {
        applyBrush();
        m_c.fillRect(r, m_dc.brush.brush);
    }
}

// Paints a region given in logical units with a brush that need not be the selected one. Each
// rectangle of the region becomes a four-point figure, mapped corner by corner so that it follows
// a turned world transform, and no outline is drawn.
void MetafilePlayback::fillRegionLogical(const Region& rgn, const Obj& brush)
{
    // applyBrush reads the brush from m_dc, so the wanted one is put there for the call and the
    // selected one is put back after it.
    Obj saved = m_dc.brush;
    m_dc.brush = brush;
    std::vector<std::vector<QPointF>> polys;
    for (const Rect& r : rgn.rects())
        polys.push_back({toTarget(QPointF(r.left, r.top)), toTarget(QPointF(r.right, r.top)),
                         toTarget(QPointF(r.right, r.bottom)), toTarget(QPointF(r.left, r.bottom))});
    drawPolygons(polys, false, true);
    m_dc.brush = saved;
}

// Begins a new open figure that holds just this point. Each figure in m_path has at least one
// point, which the code that closes and strokes figures relies on.
void MetafilePlayback::pathMoveTo(QPointF t)
{
    m_path.push_back({t});
    m_pathClosed.push_back(false);
    m_pathPos = t;
}

void MetafilePlayback::pathLineTo(QPointF t)
{
    // With no figure yet, or after a closed one, a line starts a new figure at the current point.
    // That covers a path whose first record is a line without a move before it.
    if (m_path.empty() || (m_pathClosed.back())) {
        m_path.push_back({m_pathPos});
        m_pathClosed.push_back(false);
    }
    m_path.back().push_back(t);
    m_pathPos = t;
}

void MetafilePlayback::pathAddFigure(const std::vector<QPointF>& pts, bool closed)
{
    if (pts.empty())
        return;
    m_path.push_back(pts);
    m_pathClosed.push_back(closed);
    // After a closed figure the current point is where the figure began, after an open one it is
    // where it ended.
    m_pathPos = closed ? pts.front() : pts.back();
}

// Gives the entry for an index that an EMF record names, growing the table when the index lies
// beyond the handle count of the header. The new entries in between are empty. An index at or past
// the limit ends the playing with an error.
MetafilePlayback::Obj& MetafilePlayback::slot(std::uint32_t index)
{
    if (index >= m_objects.size()) {
        if (index >= kMaxObjects)
            throw FormatError(QStringLiteral("Object index %1 out of range").arg(index));
        m_objects.resize(index + 1);
    }
    return m_objects[index];
}

// The predefined objects that an EMF selects by number instead of creating them. The number comes
// without its high bit. One that is not listed gives an Other, and selecting that changes nothing.
MetafilePlayback::Obj MetafilePlayback::stockObject(std::uint32_t index) const
{
    Obj o;
    switch (index) {
    case 0: o.kind = Obj::BrushObj; o.brush = Brush::solid(clWhite); break;
    case 1: o.kind = Obj::BrushObj; o.brush = Brush::solid(RGB(192, 192, 192)); break;
    case 2: o.kind = Obj::BrushObj; o.brush = Brush::solid(RGB(128, 128, 128)); break;
    case 3: o.kind = Obj::BrushObj; o.brush = Brush::solid(RGB(64, 64, 64)); break;
    case 4: o.kind = Obj::BrushObj; o.brush = Brush::solid(clBlack); break;
    case 5: o.kind = Obj::BrushObj; o.brush = Brush::clear(); break;
    // Width 0 and the default cosmetic flag make the stock pens one pixel wide at any scale.
    case 6: o.kind = Obj::PenObj; o.pen = Pen{psSolid, 0, clWhite}; break;
    case 7: o.kind = Obj::PenObj; o.pen = Pen{psSolid, 0, clBlack}; break;
    case 8: o.kind = Obj::PenObj; o.pen = Pen{psClear, 0, clBlack}; break;
    // The stock fonts fall into two groups, fixed pitch here and proportional below, both with a
    // height of 16 logical units that applyFont scales like any other.
    case 10: case 11: case 16:
        o.kind = Obj::FontObj;
        o.font.face = QStringLiteral("Courier New");
        o.font.height = 16;
        break;
    case 12: case 13: case 14: case 17:
        o.kind = Obj::FontObj;
        o.font.face = QStringLiteral("Arial");
        o.font.height = 16;
        break;
    case 18: o.kind = Obj::BrushObj; o.brush = Brush::solid(clWhite); break;
    case 19: o.kind = Obj::PenObj; o.pen = Pen{psSolid, 0, clBlack}; break;
    default: o.kind = Obj::Other; break;
    }
    return o;
}

// Makes an object current by copying it. Empty slots and Other objects fall through and leave the
// selection as it was.
void MetafilePlayback::selectObj(const Obj& o)
{
    switch (o.kind) {
    case Obj::PenObj: m_dc.pen = o; break;
    case Obj::BrushObj: m_dc.brush = o; break;
    case Obj::FontObj: m_dc.font = o; break;
    case Obj::RegionObj:
        // Selecting a region makes it the clip region.
        {
            Region dev;
            // Each rectangle is mapped and rounded by itself and the results are joined. The clip
            // is then in canvas units, so a later change of the mapping does not move it.
            for (const Rect& r : o.region.rects()) {
                QRectF t = QRectF(toTarget(QPointF(r.left, r.top)), toTarget(QPointF(r.right, r.bottom))).normalized();
                Point a = ptTarget(t.topLeft()), b = ptTarget(t.bottomRight());
                dev.combine(Region::fromRect(Rect{a.x, a.y, b.x, b.y}), RegionOp::Or);
            }
            combineClip(dev, RGN_COPY);
        }
        break;
    default: break;
    }
}

void MetafilePlayback::select(std::uint32_t index)
{
    // In an EMF the high bit marks a stock object. WMF indices are 16 bits wide and have no such
    // form.
    if (!m_wmf && (index & 0x80000000u)) {
        selectObj(stockObject(index & 0x7FFFFFFFu));
        return;
    }
    // An index past the table selects nothing and raises no error.
    if (index < m_objects.size())
        selectObj(m_objects[index]);
}

// Turns a bitmap into a brush in one of three forms: a two-colour pattern, which keeps its shape;
// a coloured bitmap that holds exactly two colours, converted to such a pattern; or the average
// colour of anything richer.
MetafilePlayback::Obj MetafilePlayback::brushFromDib(ByteReader& r, const QByteArray& info, const QByteArray& bits,
                                                     bool monoBrush)
{
    Obj o;
    o.kind = Obj::BrushObj;
    std::vector<COLORREF> palette;
    // A brush takes no more than the first 256 x 256 pixels of its picture.
    QImage img = DecodeDib(r, info, bits, false, true, &palette, QRect(0, 0, 256, 256));
    if (img.format() == QImage::Format_Mono) {
        o.brush = Brush::patterned(std::make_shared<QImage>(img));
        // A mono brush leaves fixedColours unset, so applyBrush shows it in the text and
        // background colours in force when it is used, not in colours of its own.
        if (!monoBrush && palette.size() >= 2) {
            o.fixedColours = true;
            o.c0 = palette[0];
            o.c1 = palette[1];
        }
        return o;
    }
    // A coloured pattern: two colours become a two-colour pattern, more an
    // even colour.
    QImage a = img.convertToFormat(QImage::Format_RGB32);
    std::vector<QRgb> colours;
    double sr = 0, sg = 0, sb = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            // Alpha is set so that two pixels compare equal by their colour alone.
            QRgb c = a.pixel(x, y) | 0xFF000000u;
            sr += qRed(c);
            sg += qGreen(c);
            sb += qBlue(c);
            // Collecting stops at three colours, since it matters only whether there are more than
            // two. The sums go on over all pixels for the average.
            if (colours.size() < 3 && std::find(colours.begin(), colours.end(), c) == colours.end())
                colours.push_back(c);
        }
    if (colours.size() == 2) {
        QImage m(a.size(), QImage::Format_Mono);
        m.setColorCount(2);
        m.setColor(0, colours[0]);
        m.setColor(1, colours[1]);
        // Bit 0 stands for the colour met first, that of the top left pixel, and bit 1 for the
        // other; c0 and c1 below are set in the same order.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                m.setPixel(x, y, (a.pixel(x, y) | 0xFF000000u) == colours[0] ? 0 : 1);
        o.brush = Brush::patterned(std::make_shared<QImage>(m));
        o.fixedColours = true;
        o.c0 = RGB(qRed(colours[0]), qGreen(colours[0]), qBlue(colours[0]));
        o.c1 = RGB(qRed(colours[1]), qGreen(colours[1]), qBlue(colours[1]));
        return o;
    }
    // The average of each channel, rounded to nearest by the 0.5: equal shares of 0, 100 and 200
    // give 100. A bitmap of a single colour gives exactly that colour. The minimum of 1 avoids
    // dividing by zero for an empty image.
    double n = std::max(1, a.width() * a.height());
    o.brush = Brush::solid(RGB(int(sr / n + 0.5), int(sg / n + 0.5), int(sb / n + 0.5)));
    return o;
}

// Reads a LOGFONT in either form. Both have the same fields in the same order, but the five
// numbers are 32 bits wide in the EMF form and 16 in the WMF one, and the face name is UTF-16 in
// the first and single bytes in the second. Sizes stay in logical units.
MetafilePlayback::Obj MetafilePlayback::fontFromLogFont(ByteReader& r, bool wide)
{
    Obj o;
    o.kind = Obj::FontObj;
    Font& f = o.font;
    if (wide) {
        f.height = r.i32();
        f.width = r.i32();
        f.escapement = r.i32();
        // The orientation is read only to stay in step; the escapement alone turns the text.
        r.i32(); // orientation
        f.weight = r.i32();
    } else {
        f.height = r.i16();
        f.width = r.i16();
        f.escapement = r.i16();
        r.i16();
        f.weight = r.i16();
    }
    f.italic = r.u8() != 0;
    f.underline = r.u8() != 0;
    f.strikeOut = r.u8() != 0;
    f.charSet = r.u8();
    // Output precision, clip precision, quality and pitch, which are not used.
    r.skip(4);
    QString face;
    if (wide) {
        // The name field has 32 characters, but a record may end earlier, so the shorter of the
        // two limits is used. A zero ends the name before that.
        std::size_t n = std::min<std::size_t>(32, r.remaining() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            std::uint16_t c = r.u16();
            if (c == 0)
                break;
            face.append(QChar(c));
        }
    } else {
        face = r.fixedText(std::min<std::size_t>(32, r.remaining()));
    }
    f.face = face;
    // The magnitude is wanted, and the most negative integer has none in its own type, so the
    // largest value takes its place.
    f.width = f.width == std::numeric_limits<decltype(f.width)>::min() ? std::numeric_limits<decltype(f.width)>::max()
                                                                       : std::abs(f.width);
    return o;
}

// Reads a region stored as a header and a list of rectangles, in the units the record uses; the
// callers decide how to map them. size is the length the record gives, which they check against
// the bytes left before the call.
Region MetafilePlayback::readRgnData(ByteReader& r, std::size_t size)
{
    Region rgn;
    // Too short for a header: the bytes are passed over and the region is empty.
    if (size < 32) {
        r.skip(size);
        return rgn;
    }
    std::size_t start = r.pos();
    std::uint32_t hdr = r.u32();
    r.u32();
    std::uint32_t count = r.u32();
    r.u32();
    r.skip(16);
    // The header gives its own length. Checking it against size keeps the subtraction below from
    // wrapping.
    if (hdr < 32 || hdr > size)
        r.fail(QStringLiteral("Bad region header"));
    r.seek(start + hdr);
    // 16 bytes for each rectangle, computed in 64 bits because a 32-bit product could wrap to a
    // small number and pass.
    if (std::uint64_t(count) * 16 > size - hdr)
        r.fail(QStringLiteral("Region rectangles past the end of the record"));
    QRegion q;
    for (std::uint32_t i = 0; i < count; ++i) {
        int l = r.i32(), t = r.i32(), rr = r.i32(), b = r.i32();
        // Empty and inverted rectangles add nothing.
        if (rr > l && b > t)
            q += QRect(l, t, rr - l, b - t);
    }
    return Region::fromQRegion(q);
}

// Plays the whole picture: fixes the reference frame and the mapping onto the destination, sets
// the starting objects and clip, finds the bitmaps that need no drawing, then hands the records to
// playEmf or playWmf in file order. It throws FormatError on damaged input, and what was drawn
// before that stays on the canvas.
void MetafilePlayback::run()
{
    // The reference frame that is mapped onto the destination.
    if (m_mf.m_kind == MetafileKind::Emf) {
        // A device 1920 pixels and 480 millimetres wide gives 4 pixels per millimetre. The
        // horizontal measure serves both directions.
        if (m_mf.m_emfMillimeters.cx > 0 && m_mf.m_emfDevice.cx > 0)
            m_pxPerMm = double(m_mf.m_emfDevice.cx) / m_mf.m_emfMillimeters.cx;
        Rect f = m_mf.m_emfFrame;
        // Hundredths of a millimetre to device pixels: at 4 pixels per millimetre a frame 10000
        // wide becomes 400. Without a usable frame the bounds serve, with 1 added because they
        // include their last pixel.
        if (f.width() > 0 && f.height() > 0)
            m_frame = QRectF(f.left * m_pxPerMm / 100.0, f.top * m_pxPerMm / 100.0, f.width() * m_pxPerMm / 100.0,
                             f.height() * m_pxPerMm / 100.0);
        else
            m_frame = QRectF(m_mf.m_emfBounds.left, m_mf.m_emfBounds.top, m_mf.m_emfBounds.width() + 1,
                             m_mf.m_emfBounds.height() + 1);
        m_objects.resize(std::max<std::uint32_t>(m_mf.m_handles, 1));
    } else {
        if (m_mf.m_kind == MetafileKind::PlaceableWmf)
            m_frame = QRectF(m_mf.m_bbox.left, m_mf.m_bbox.top, m_mf.m_bbox.width(), m_mf.m_bbox.height());
        else
            m_frame = m_mf.m_window;
        // Window and viewport both start as the frame, so the page mapping begins with scale 1.
        // When the picture sets its own window extent the viewport stays the size of the frame, so
        // the new window still fills the destination.
        m_dc.mapMode = MM_ANISOTROPIC;
        m_dc.winOrg = m_dc.vpOrg = m_frame.topLeft();
        m_dc.winExt = m_dc.vpExt = QPointF(m_frame.width(), m_frame.height());
        m_objects.resize(std::min<std::uint32_t>(m_mf.m_wmfObjects, kMaxObjects));
    }
    // The divisions below need both sides. A negative side is let through and gives a negative
    // scale, which mirrors the picture.
    if (m_frame.width() == 0 || m_frame.height() == 0)
        throw FormatError(QStringLiteral("The picture has no size"));
    const double kx = m_dest.width() / m_frame.width(), ky = m_dest.height() / m_frame.height();
    // Takes the frame's top left corner to the destination's and scales the two directions
    // independently, so the proportions follow the destination.
    m_refToTarget = QTransform(kx, 0, 0, ky, m_dest.left - m_frame.left() * kx, m_dest.top - m_frame.top() * ky);
    // The objects a picture draws with until it selects others: black pen, white brush and a
    // proportional font.
    m_dc.pen = stockObject(7);
    m_dc.brush = stockObject(0);
    m_dc.font = stockObject(13);
    updateMap();

    // Taken before the first record can change it.
    m_baseClip = m_c.clipRegion();
    // A bitmap record that a later opaque one paints over whole is not
    // drawn: a scan written again and again over the same place costs the
    // last one's time and memory, not all of theirs. Only where the mapping
    // keeps rectangles upright, so that a destination held by another's in
    // logical units is held by it on the device.
    const std::vector<bool> hidden = paintedOver();
    std::size_t at = 0;
    for (const MetafilePlayer::RecordRef& rec : m_mf.m_records) {
        // The counter advances inside the first operand, which is evaluated for each record, so it
        // stays level with the loop; placed after another test it could be skipped and point at
        // the wrong record.
        if (hidden[at++] && m_map.m12() == 0 && m_map.m21() == 0 && m_c.worldTransform().eM12 == 0 &&
            m_c.worldTransform().eM21 == 0)
            continue;
        // The reader sees the parameters of this record alone, so a record that is too short fails
        // here instead of reading into the next one.
        ByteReader r(m_mf.m_data.constData() + rec.offset, rec.size, m_mf.m_source);
        r.setRecord(QStringLiteral("#%1 (%2)").arg(rec.index).arg(m_wmf ? wmfName(rec.type) : emfName(rec.type)));
        try {
            if (m_wmf)
                playWmf(rec, r);
            else
                playEmf(rec, r);
        } catch (const FormatError& e) {
            // Re-raise naming the file and the record.
            QString msg = e.message();
            // A message that does not yet name its record is raised again through this reader,
            // which knows the source and the record; one that names it passes unchanged.
            if (!msg.contains(QLatin1String(" in record ")))
                r.fail(msg);
            throw;
        }
        if (rec.type == (m_wmf ? std::uint32_t(META_EOF) : std::uint32_t(EMR_EOF)))
            break;
    }
}

namespace {

// What a record does to the bitmap records around it: a bitmap record
// (`bitmap`, drawn into `dest`, logical units) that paints every pixel of
// its destination (`covers`: a plain copy of a whole bitmap whose pixels
// are all opaque); a record that changes neither the mapping nor the clip
// (`keeps`); anything else ends what a later record can paint over.
struct BlitRecord {
    bool bitmap = false;
    bool covers = false;
    bool keeps = false;
    QRectF dest;
};

// A list of the records known to be harmless. One that is missing from it only costs a skipped
// saving, whereas one listed wrongly could make a visible bitmap disappear, so a new record type
// belongs here only if it moves neither the mapping nor the clip.
bool KeepsMappingAndClip(bool wmf, std::uint32_t type)
{
    if (wmf) {
        switch (type) {
        case META_SETBKCOLOR: case META_SETBKMODE: case META_SETROP2: case META_SETPOLYFILLMODE:
        case META_SETSTRETCHBLTMODE: case META_SETTEXTCHAREXTRA: case META_SETTEXTCOLOR: case META_SETTEXTALIGN:
        case META_LINETO: case META_MOVETO: case META_ARC: case META_ELLIPSE: case META_PIE: case META_RECTANGLE:
        case META_ROUNDRECT: case META_PATBLT: case META_SAVEDC: case META_SETPIXEL: case META_TEXTOUT:
        case META_POLYGON: case META_POLYLINE: case META_CHORD: case META_EXTTEXTOUT: case META_POLYPOLYGON:
        case META_SETDIBTODEV: case META_DIBBITBLT: case META_DIBSTRETCHBLT: case META_STRETCHDIB:
        // Selecting an object is left out for WMF because the object may be a region, and that
        // changes the clip. For EMF it is listed below, since none of the EMF records played here
        // creates a region object.
        case META_DELETEOBJECT: case META_CREATEPENINDIRECT: case META_CREATEFONTINDIRECT:
        case META_CREATEBRUSHINDIRECT: case META_DIBCREATEPATTERNBRUSH:
            return true;
        default:
            return false;
        }
    }
    switch (type) {
    case EMR_POLYBEZIER: case EMR_POLYGON: case EMR_POLYLINE: case EMR_POLYBEZIERTO: case EMR_POLYLINETO:
    case EMR_POLYPOLYLINE: case EMR_POLYPOLYGON: case EMR_SETBRUSHORGEX: case EMR_SETPIXELV:
    case EMR_SETMAPPERFLAGS: case EMR_SETBKMODE: case EMR_SETPOLYFILLMODE: case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE: case EMR_SETTEXTALIGN: case EMR_SETTEXTCOLOR: case EMR_SETBKCOLOR:
    // Saving a state changes nothing by itself and is listed; restoring one can bring back another
    // mapping or clip and is not.
    case EMR_MOVETOEX: case EMR_SAVEDC: case EMR_SELECTOBJECT: case EMR_CREATEPEN: case EMR_CREATEBRUSHINDIRECT:
    case EMR_DELETEOBJECT: case EMR_ANGLEARC: case EMR_ELLIPSE: case EMR_RECTANGLE: case EMR_ROUNDRECT:
    case EMR_ARC: case EMR_CHORD: case EMR_PIE: case EMR_LINETO: case EMR_ARCTO: case EMR_GDICOMMENT:
    case EMR_BITBLT: case EMR_STRETCHBLT: case EMR_SETDIBITSTODEVICE: case EMR_STRETCHDIBITS:
    case EMR_EXTCREATEFONTINDIRECTW: case EMR_EXTTEXTOUTA: case EMR_EXTTEXTOUTW: case EMR_POLYBEZIER16:
    case EMR_POLYGON16: case EMR_POLYLINE16: case EMR_POLYBEZIERTO16: case EMR_POLYLINETO16:
    case EMR_POLYPOLYLINE16: case EMR_POLYPOLYGON16: case EMR_CREATEMONOBRUSH: case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_EXTCREATEPEN: case EMR_ALPHABLEND: case EMR_SMALLTEXTOUT:
        return true;
    default:
        return false;
    }
}

// Whether a bitmap (its header `info`) drawn from `src` (picture pixels;
// `bottomUp`: the rows counted from the bottom as the record gives them)
// paints every pixel of its destination: every pixel it makes is opaque
// (no alpha is taken from it, no picture of another format inside) and
// the source lies within the picture.
bool PaintsWhole(ByteReader& r, const QByteArray& info, double sx, double sy, double sw, double sh, bool fromBottom)
{
    if (info.size() < 12)
        return false;
    // Put together byte by byte, lowest first, because the data has no alignment to rely on. A
    // header size of 12 marks the old core header, which has no compression field.
    const std::uint32_t headerSize = std::uint8_t(info[0]) | std::uint8_t(info[1]) << 8 |
                                     std::uint32_t(std::uint8_t(info[2])) << 16 |
                                     std::uint32_t(std::uint8_t(info[3])) << 24;
    if (headerSize != 12) {
        if (info.size() < 20)
            return false;
        const std::uint32_t compression = std::uint8_t(info[16]) | std::uint8_t(info[17]) << 8 |
                                          std::uint32_t(std::uint8_t(info[18])) << 16 |
                                          std::uint32_t(std::uint8_t(info[19])) << 24;
        if (compression > 3) // plain, run-length or bit fields only
            return false;
    }
    const QSize whole = DibSize(r, info);
    // Byte 11 is the top byte of the 32-bit height at offset 8; its high bit means a negative
    // height, which marks rows stored from the top down.
    const bool topDown = headerSize != 12 && (std::uint8_t(info[11]) & 0x80);
    // Turns a source counted from the bottom row into one counted from the top: with 100 rows, a
    // source of 30 rows starting 10 from the bottom has its top at 60.
    const double top = fromBottom && !topDown ? whole.height() - sy - sh : sy;
    const QRectF src = QRectF(sx, top, sw, sh).normalized();
    // A source that reaches outside the picture cannot be relied on to fill the destination, so it
    // does not count as covering.
    return src.width() >= 1 && src.height() >= 1 && QRectF(0, 0, whole.width(), whole.height()).contains(src);
}

// Reads just enough of a bitmap record to tell where it draws and whether it hides what lies
// below. It follows the same field order as the drawing code in playWmf and playEmf; if one of
// them changes the other must follow, or a visible bitmap could be skipped.
BlitRecord ReadBlitRecord(bool wmf, const MetafilePlayer::RecordRef& rec, ByteReader& r, const char* data)
{
    BlitRecord b;
    b.keeps = KeepsMappingAndClip(wmf, rec.type);
    // The DIB's header and colours, enough to tell its size and form.
    const auto header = [&](std::size_t from, std::size_t size) {
        // The offset is tested first so that the subtraction cannot wrap. A range outside the
        // record gives empty data, which PaintsWhole refuses.
        if (from > rec.size || size > rec.size - from)
            return QByteArray();
        // No more than the first 124 bytes are copied: this runs over all bitmap records before
        // drawing and has no use for their pixels.
        return QByteArray(data + rec.offset + from, qsizetype(std::min<std::size_t>(size, 124)));
    };
    if (wmf) {
        const bool noSource = rec.size == std::size_t(((rec.type >> 8) + 3) * 2 - 6);
        std::uint32_t rop = 0;
        double sx = 0, sy = 0, sw = 0, sh = 0, dx = 0, dy = 0, dw = 0, dh = 0;
        bool fromBottom = false;
        if (rec.type == META_STRETCHDIB) {
            rop = r.u32();
            r.u16();
            // The comma operator evaluates from left to right, so height comes before width and y
            // before x, as WMF stores them.
            sh = r.i16(), sw = r.i16(), sy = r.i16(), sx = r.i16();
            dh = r.i16(), dw = r.i16(), dy = r.i16(), dx = r.i16();
            fromBottom = true;
        } else if (rec.type == META_DIBSTRETCHBLT && !noSource) {
            rop = r.u32();
            sh = r.i16(), sw = r.i16(), sy = r.i16(), sx = r.i16();
            dh = r.i16(), dw = r.i16(), dy = r.i16(), dx = r.i16();
        } else if (rec.type == META_DIBBITBLT && !noSource) {
            rop = r.u32();
            sy = r.i16(), sx = r.i16();
            dh = sh = r.i16(), dw = sw = r.i16(), dy = r.i16(), dx = r.i16();
        } else if (rec.type == META_SETDIBTODEV) {
            // Passes over five 16-bit fields, three leading ones and the source's y and x. A
            // record of this type can be hidden by a later one, but it is not counted as covering
            // others.
            r.skip(10);
            dh = r.i16(), dw = r.i16(), dy = r.i16(), dx = r.i16();
            b.bitmap = true;
            b.dest = QRectF(dx, dy, dw, dh).normalized();
            return b;
        } else {
            return b;
        }
        b.bitmap = true;
        b.dest = QRectF(dx, dy, dw, dh).normalized();
        // The bitmap follows its parameters directly, so its header begins where the reader stands
        // now.
        b.covers = rop == SRCCOPY && PaintsWhole(r, header(r.pos(), r.remaining()), sx, sy, sw, sh, fromBottom);
        return b;
    }
    if (rec.type != EMR_BITBLT && rec.type != EMR_STRETCHBLT && rec.type != EMR_STRETCHDIBITS &&
        rec.type != EMR_SETDIBITSTODEVICE && rec.type != EMR_ALPHABLEND)
        return b;
    r.skip(16); // bounds
    double xd = r.i32(), yd = r.i32();
    if (rec.type == EMR_STRETCHDIBITS || rec.type == EMR_SETDIBITSTODEVICE) {
        double xs = r.i32(), ys = r.i32(), cxs = r.i32(), cys = r.i32();
        std::uint32_t offBmi = r.u32(), cbBmi = r.u32();
        r.skip(12); // bits and usage
        // No bitmap header means that nothing is drawn, so the record can neither hide nor be
        // hidden.
        if (cbBmi == 0)
            return b;
        b.bitmap = true;
        if (rec.type == EMR_SETDIBITSTODEVICE) {
            b.dest = QRectF(xd, yd, cxs, cys).normalized();
            return b;
        }
        std::uint32_t rop = r.u32();
        double cxd = r.i32(), cyd = r.i32();
        b.dest = QRectF(xd, yd, cxd, cyd).normalized();
        // The offset counts from the start of the record while header() counts from its
        // parameters, 8 bytes later.
        b.covers = rop == SRCCOPY && offBmi >= 8 && PaintsWhole(r, header(offBmi - 8, cbBmi), xs, ys, cxs, cys, true);
        return b;
    }
    double cxd = r.i32(), cyd = r.i32();
    std::uint32_t rop = r.u32();
    double xs = r.i32(), ys = r.i32();
    r.skip(32); // source transform, background, usage
    std::uint32_t offBmi = r.u32(), cbBmi = r.u32();
    r.skip(8);
    // This record type has no source size of its own; the source is as large as the destination.
    // The other types store one after the offsets.
    double cxs = cxd, cys = cyd;
    if (rec.type != EMR_BITBLT) {
        cxs = r.i32();
        cys = r.i32();
    }
    if (cbBmi == 0)
        return b; // a pattern fill
    b.bitmap = true;
    b.dest = QRectF(xd, yd, cxd, cyd).normalized();
    // An alpha blend can be hidden but does not hide, since what lies below may show through it.
    // In that record type the value read as rop holds the blend settings.
    b.covers = rec.type != EMR_ALPHABLEND && rop == SRCCOPY && offBmi >= 8 &&
               PaintsWhole(r, header(offBmi - 8, cbBmi), xs, ys, cxs, cys, false);
    return b;
}

} // namespace

std::vector<bool> MetafilePlayback::paintedOver() const
{
    // From the last record back: the destinations of the opaque copies
    // since the last record that moves the mapping or the clip; a bitmap
    // record whose destination one of them holds is painted over whole.
    const std::vector<MetafilePlayer::RecordRef>& records = m_mf.m_records;
    std::vector<bool> hidden(records.size(), false);
    std::vector<QRectF> over;
    // Counts down with an unsigned index: the test comes before the decrement, so the body sees
    // the last index first and 0 last.
    for (std::size_t i = records.size(); i-- > 0;) {
        const MetafilePlayer::RecordRef& rec = records[i];
        BlitRecord b;
        try {
            ByteReader r(m_mf.m_data.constData() + rec.offset, rec.size, m_mf.m_source);
            b = ReadBlitRecord(m_wmf, rec, r, m_mf.m_data.constData());
        } catch (const FormatError&) {
            b = BlitRecord{}; // played as it is, and named there when damaged
        }
        // Destinations on the two sides of such a record are in different units or under different
        // clips, so what was collected no longer says anything about earlier records.
        if (!b.keeps) {
            over.clear();
            continue;
        }
        if (!b.bitmap)
            continue;
        // For example, a copy that fills 0,0 to 100,100 hides an earlier bitmap at 10,10 to 50,50.
        // Lines or text drawn between the two do not matter, as the later copy paints over them as
        // well.
        if (std::any_of(over.begin(), over.end(), [&](const QRectF& o) { return o.contains(b.dest); })) {
            hidden[i] = true;
        } else if (b.covers && !b.dest.isEmpty() && over.size() < 64) {
            // The limit of 64 keeps the search short for each record in pictures made of thousands
            // of small tiles. Past it some hidden bitmaps are drawn after all, with the same
            // result on the canvas.
            over.push_back(b.dest);
        }
    }
    return hidden;
}

// Plays one EMF record. The reader stands at the first parameter, and fields must be read in file
// order even when they are not used. State records change m_dc and refresh what derives from it;
// drawing records go into the path while m_inPath is set and onto the canvas otherwise.
void MetafilePlayback::playEmf(const MetafilePlayer::RecordRef& rec, ByteReader& r)
{
    // Left, top, right, bottom as stored, not put in order. It is also called just to step over
    // the bounds that many drawing records begin with.
    auto rectL = [&]() {
        double l = r.i32(), t = r.i32(), rr = r.i32(), b = r.i32();
        return QRectF(QPointF(l, t), QPointF(rr, b));
    };
    auto recordBytes = [&](std::uint32_t off, std::uint32_t size) -> QByteArray {
        // Offsets count from the start of the record (8 bytes before the parameters).
        if (size == 0)
            return {};
        // Computed in 64 bits, so offset plus size cannot wrap. rec.size leaves out the 8 header
        // bytes, hence the 8 taken from the offset.
        if (off < 8 || std::uint64_t(off) - 8 + size > rec.size)
            r.fail(QStringLiteral("Data past the end of the record"));
        return QByteArray(m_mf.m_data.constData() + rec.offset + (off - 8), qsizetype(size));
    };
    switch (rec.type) {
    // Nothing to do for these: they mark the file's ends, carry comments or set things that this
    // playback does not use.
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
    case EMR_SETBRUSHORGEX:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETROP2:
    case EMR_SETSTRETCHBLTMODE:
    case EMR_FLATTENPATH:
    case EMR_WIDENPATH:
        return;
    case EMR_SETMAPMODE:
        m_dc.mapMode = int(r.u32());
        updateMap();
        return;
    case EMR_SETWINDOWEXTEX: {
        double x = r.i32(), y = r.i32();
        // A zero extent would leave no scale, so the previous extent is kept.
        if (x != 0 && y != 0)
            m_dc.winExt = QPointF(x, y);
        updateMap();
        return;
    }
    case EMR_SETWINDOWORGEX: {
        double x = r.i32(), y = r.i32();
        m_dc.winOrg = QPointF(x, y);
        updateMap();
        return;
    }
    case EMR_SETVIEWPORTEXTEX: {
        double x = r.i32(), y = r.i32();
        if (x != 0 && y != 0)
            m_dc.vpExt = QPointF(x, y);
        updateMap();
        return;
    }
    case EMR_SETVIEWPORTORGEX: {
        double x = r.i32(), y = r.i32();
        m_dc.vpOrg = QPointF(x, y);
        updateMap();
        return;
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        double xn = r.i32(), xd = r.i32(), yn = r.i32(), yd = r.i32();
        // The divisors must not be 0, and a zero factor would make the extent 0; the whole record
        // is ignored in either case.
        if (xd == 0 || yd == 0 || xn == 0 || yn == 0)
            return;
        QPointF& e = rec.type == EMR_SCALEVIEWPORTEXTEX ? m_dc.vpExt : m_dc.winExt;
        e = QPointF(e.x() * xn / xd, e.y() * yn / yd);
        updateMap();
        return;
    }
    case EMR_SETWORLDTRANSFORM: {
        double m[6];
        for (double& v : m)
            v = r.f32();
        // One infinite or undefined number would spoil each coordinate mapped after it, so such a
        // transform is ignored and the old one stays.
        for (double v : m)
            if (!std::isfinite(v))
                return;
        m_dc.world = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]);
        updateMap();
        return;
    }
    case EMR_MODIFYWORLDTRANSFORM: {
        double m[6];
        for (double& v : m)
            v = r.f32();
        std::uint32_t mode = r.u32();
        for (double v : m)
            if (!std::isfinite(v))
                return;
        QTransform x(m[0], m[1], m[2], m[3], m[4], m[5]);
        // 1 resets the transform, 2 applies the new one before the present one, 3 after it, and 4
        // replaces it. In Qt the left factor acts first. Other modes change nothing.
        if (mode == 1)
            m_dc.world = QTransform();
        else if (mode == 2)
            m_dc.world = x * m_dc.world;
        else if (mode == 3)
            m_dc.world = m_dc.world * x;
        else if (mode == 4)
            m_dc.world = x;
        updateMap();
        return;
    }
    case EMR_SETBKMODE: m_dc.bkMode = int(r.u32()) == bkTransparent ? bkTransparent : bkOpaque; return;
    case EMR_SETPOLYFILLMODE: m_dc.polyFill = int(r.u32()) == pfWinding ? pfWinding : pfAlternate; return;
    case EMR_SETTEXTALIGN: m_dc.textAlign = r.u32() & 0x1F; return;
    // A colour uses the low 24 bits; the top byte, which Windows uses as a flag, is dropped.
    case EMR_SETTEXTCOLOR: m_dc.textColor = r.u32() & 0xFFFFFF; return;
    case EMR_SETBKCOLOR: m_dc.bkColor = r.u32() & 0xFFFFFF; return;
    case EMR_SAVEDC:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push_back(m_dc);
        return;
    case EMR_RESTOREDC: {
        std::int32_t rel = r.i32();
        // The number is relative and negative: -1 is the latest save. It is negated in 64 bits,
        // since the most negative 32-bit value has no positive counterpart. A request deeper than
        // the stack is ignored.
        if (rel >= 0 || std::size_t(-std::int64_t(rel)) > m_saved.size())
            return;
        // With 5 saved states and -2 the index is 3: that state comes back, and states 3 and 4
        // leave the stack.
        std::size_t idx = m_saved.size() - std::size_t(-std::int64_t(rel));
        m_dc = m_saved[idx];
        m_saved.resize(idx);
        // The matrix and the canvas's clip are derived from m_dc and would otherwise stay those of
        // the state just left. Pen, brush and font need no such step, because they are applied at
        // each drawing.
        updateMap();
        applyClip();
        return;
    }
    case EMR_MOVETOEX: {
        double x = r.i32(), y = r.i32();
        m_dc.pos = QPointF(x, y);
        // The path keeps target points, so the position is mapped now; a mapping changed later
        // does not move what is already in the path.
        if (m_inPath)
            pathMoveTo(toTarget(m_dc.pos));
        return;
    }
    case EMR_LINETO: {
        double x = r.i32(), y = r.i32();
        QPointF to(x, y);
        if (m_inPath) {
            pathLineTo(toTarget(to));
        } else {
            applyPen();
            // The line starts at the position kept here, not at the canvas's own, which other
            // drawing calls may have moved.
            Point a = pt(m_dc.pos), b = pt(to);
            m_c.moveTo(a.x, a.y);
            m_c.lineTo(b.x, b.y);
        }
        m_dc.pos = to;
        return;
    }
    case EMR_SETPIXELV: {
        double x = r.i32(), y = r.i32();
        COLORREF c = r.u32() & 0xFFFFFF;
        Point p = pt(QPointF(x, y));
        m_c.setPixel(p.x, p.y, c);
        return;
    }
    // These records share one layout: bounds, a count and the points, with 16-bit coordinates in
    // the forms listed for small. They differ in how the mapped points are joined.
    case EMR_POLYGON:
    case EMR_POLYGON16:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        rectL();
        std::uint32_t n = r.u32();
        bool small = rec.type == EMR_POLYGON16 || rec.type == EMR_POLYLINE16 || rec.type == EMR_POLYBEZIER16 ||
                     rec.type == EMR_POLYBEZIERTO16 || rec.type == EMR_POLYLINETO16;
        std::vector<QPointF> pts = readPoints(r, n, small);
        std::vector<QPointF> t;
        t.reserve(pts.size());
        for (const QPointF& p : pts)
            t.push_back(toTarget(p));
        switch (rec.type) {
        case EMR_POLYGON:
        case EMR_POLYGON16:
            if (m_inPath)
                pathAddFigure(t, true);
            else
                drawPolygons({t}, true, true);
            break;
        case EMR_POLYLINE:
        case EMR_POLYLINE16:
            if (m_inPath)
                pathAddFigure(t, false);
            else
                drawPolyline(t);
            break;
        case EMR_POLYLINETO:
        case EMR_POLYLINETO16:
            if (m_inPath) {
                for (const QPointF& p : t)
                    pathLineTo(p);
            } else {
                std::vector<QPointF> line{toTarget(m_dc.pos)};
                line.insert(line.end(), t.begin(), t.end());
                drawPolyline(line);
            }
            // The new position is the last point in logical units, taken from pts rather than from
            // the mapped t.
            if (!pts.empty())
                m_dc.pos = pts.back();
            break;
        default: {
            // Béziers: from the first point (or the current position for
            // the "to" forms), three points per curve.
            bool to = rec.type == EMR_POLYBEZIERTO || rec.type == EMR_POLYBEZIERTO16;
            std::vector<QPointF> line;
            std::size_t i = 0;
            // The "to" forms start at the current point and use all their points in threes; the
            // others spend their first point as the start.
            if (to)
                line.push_back(m_inPath ? m_pathPos : toTarget(m_dc.pos));
            else if (!t.empty())
                line.push_back(t[i++]);
            // Each curve starts at the last point of line, where the one before ended. One or two
            // points left over at the end do not make a curve and are ignored.
            while (i + 3 <= t.size() && !line.empty()) {
                FlattenBezier(line.back(), t[i], t[i + 1], t[i + 2], line);
                i += 3;
            }
            // i is one past the last point used: with 7 points two curves use 6 of them, and the
            // position becomes pts[5].
            if (to && !pts.empty())
                m_dc.pos = pts[std::min(pts.size(), i) - (i > 0 ? 1 : 0)];
            if (m_inPath) {
                if (to) {
                    // Begins at 1 because line[0] is the path's current point, which is there
                    // already.
                    for (std::size_t k = 1; k < line.size(); ++k)
                        pathLineTo(line[k]);
                } else {
                    pathAddFigure(line, false);
                }
            } else {
                drawPolyline(line);
            }
            break;
        }
        }
        return;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
        rectL();
        std::uint32_t nPolys = r.u32();
        std::uint32_t total = r.u32();
        // The table of counts is checked against the record's length before memory is taken for
        // it.
        r.requireCount(nPolys, 4, "polygon counts");
        std::vector<std::uint32_t> counts(nPolys);
        std::uint64_t sum = 0;
        for (auto& c : counts) {
            c = r.u32();
            sum += c;
        }
        // Must match exactly: the loop below takes points by these counts without a further check,
        // so a larger sum would read past the end of pts.
        if (sum != total)
            r.fail(QStringLiteral("Point counts do not add up"));
        bool small = rec.type == EMR_POLYPOLYGON16 || rec.type == EMR_POLYPOLYLINE16;
        std::vector<QPointF> pts = readPoints(r, total, small);
        std::vector<std::vector<QPointF>> polys;
        std::size_t k = 0;
        for (std::uint32_t c : counts) {
            std::vector<QPointF> p;
            for (std::uint32_t i = 0; i < c; ++i)
                p.push_back(toTarget(pts[k++]));
            polys.push_back(std::move(p));
        }
        bool polygon = rec.type == EMR_POLYPOLYGON || rec.type == EMR_POLYPOLYGON16;
        if (m_inPath) {
            // Each figure enters the path by itself, closed for polygons and open for polylines.
            for (const auto& p : polys)
                pathAddFigure(p, polygon);
        } else if (polygon) {
            drawPolygons(polys, true, true);
        } else {
            for (const auto& p : polys)
                drawPolyline(p);
        }
        return;
    }
    case EMR_RECTANGLE: drawRectLogical(rectL()); return;
    case EMR_ELLIPSE: drawEllipseLogical(rectL()); return;
    case EMR_ROUNDRECT: {
        QRectF b = rectL();
        double cx = r.i32(), cy = r.i32();
        drawRoundRect(b.normalized(), QSizeF(cx, cy));
        return;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO: {
        QRectF b = rectL().normalized();
        double sx = r.i32(), sy = r.i32(), ex = r.i32(), ey = r.i32();
        // Chord is 1, pie is 2, and both the plain arc and the one joined to the current position
        // are 0, told apart by the last argument.
        int kind = rec.type == EMR_CHORD ? 1 : rec.type == EMR_PIE ? 2 : 0;
        drawArc(kind, b, QPointF(sx, sy), QPointF(ex, ey), rec.type == EMR_ARCTO);
        return;
    }
    case EMR_BEGINPATH:
        m_inPath = true;
        m_path.clear();
        m_pathClosed.clear();
        // The path starts at the current position, so a line that comes first has a point to start
        // from.
        m_pathPos = toTarget(m_dc.pos);
        return;
    // The figures are kept: records that fill, stroke or clip come after this one and use them.
    case EMR_ENDPATH: m_inPath = false; return;
    case EMR_ABORTPATH:
        m_inPath = false;
        m_path.clear();
        m_pathClosed.clear();
        return;
    case EMR_CLOSEFIGURE:
        if (!m_path.empty()) {
            // Only the latest figure is closed. The current point returns to its start, where the
            // next line begins a new figure.
            m_pathClosed.back() = true;
            m_pathPos = m_path.back().front();
        }
        return;
    case EMR_FILLPATH:
    case EMR_STROKEPATH:
    case EMR_STROKEANDFILLPATH: {
        bool fill = rec.type != EMR_STROKEPATH, stroke = rec.type != EMR_FILLPATH;
        // The fill comes first, so that the outline lies on top of it.
        if (fill)
            drawPolygons(m_path, false, true);
        if (stroke)
            for (std::size_t i = 0; i < m_path.size(); ++i) {
                std::vector<QPointF> p = m_path[i];
                // Repeating the first point draws the closing edge. Open figures are closed as
                // well when the record also fills, so that the outline matches the filled area.
                if (m_pathClosed[i] || fill)
                    p.push_back(p.front());
                drawPolyline(p);
            }
        // Drawing uses the path up; the next one needs its own begin record.
        m_path.clear();
        m_pathClosed.clear();
        m_inPath = false;
        return;
    }
    case EMR_SELECTCLIPPATH: {
        std::uint32_t mode = r.u32();
        Region rgn;
        for (const auto& fig : m_path) {
            std::vector<Point> q;
            for (const QPointF& p : fig)
                q.push_back(ptTarget(p));
            // Fewer than three points enclose no area. Exclusive or makes a figure inside another
            // one cut a hole into it.
            if (q.size() >= 3)
                rgn.combine(Region::fromPolygon(q, m_dc.polyFill), RegionOp::Xor);
        }
        combineClip(rgn, int(mode));
        m_path.clear();
        m_pathClosed.clear();
        return;
    }
    case EMR_INTERSECTCLIPRECT:
    case EMR_EXCLUDECLIPRECT: {
        QRectF b = rectL();
        // All corners are mapped, because under a turned world transform the rectangle is no
        // longer upright on the canvas. Then it becomes a polygon region, otherwise a plain
        // rectangle.
        QPolygonF poly = m_map.map(QPolygonF(b));
        std::vector<Point> q;
        for (const QPointF& p : poly)
            q.push_back(ptTarget(p));
        Region rgn = (std::abs(m_map.m12()) < 1e-12 && std::abs(m_map.m21()) < 1e-12)
                         ? Region::fromRect([&] {
                               QRectF t = poly.boundingRect();
                               return Rect{ptTarget(t.topLeft()).x, ptTarget(t.topLeft()).y, ptTarget(t.bottomRight()).x,
                                           ptTarget(t.bottomRight()).y};
                           }())
                         : Region::fromPolygon(q);
        combineClip(rgn, rec.type == EMR_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
        return;
    }
    case EMR_OFFSETCLIPRGN: {
        double x = r.i32(), y = r.i32();
        if (m_dc.clip) {
            // A distance, not a place: subtracting the mapped origin removes the translation and
            // leaves scale and turn. Without a clip of the picture's own there is nothing to move.
            QPointF d = toTarget(QPointF(x, y)) - toTarget(QPointF(0, 0));
            m_dc.clip->offset(int(std::lround(d.x())), int(std::lround(d.y())));
            applyClip();
        }
        return;
    }
    case EMR_EXTSELECTCLIPRGN: {
        std::uint32_t cb = r.u32();
        std::uint32_t mode = r.u32();
        r.require(cb, "region");
        // No region data together with the copy mode means "remove the clip"; with other modes the
        // record does nothing. Going back to no clip still leaves the caller's clip in force.
        if (cb == 0) {
            if (mode == RGN_COPY) {
                m_dc.clip.reset();
                applyClip();
            }
            return;
        }
        Region dev = readRgnData(r, cb);
        // Region in device units of the reference device: onto the canvas.
        Region t;
        for (const Rect& rr : dev.rects()) {
            // Uses the frame's mapping alone: clip regions in an EMF are in device units, which
            // window, viewport and world transform do not affect.
            QRectF q = refToTarget(QRectF(QPointF(rr.left, rr.top), QPointF(rr.right, rr.bottom)));
            Point a = ptTarget(q.topLeft()), b = ptTarget(q.bottomRight());
            t.combine(Region::fromRect(Rect{a.x, a.y, b.x, b.y}), RegionOp::Or);
        }
        combineClip(t, int(mode));
        return;
    }
    case EMR_SELECTOBJECT: select(r.u32()); return;
    case EMR_DELETEOBJECT: {
        std::uint32_t h = r.u32();
        // The slot becomes empty. If the object is still selected, the copy in m_dc goes on being
        // used. A stock handle with its high bit set lies beyond the table and is ignored.
        if (h < m_objects.size())
            m_objects[h] = Obj{};
        return;
    }
    case EMR_CREATEPEN: {
        std::uint32_t h = r.u32();
        Obj o;
        o.kind = Obj::PenObj;
        std::uint32_t style = r.u32();
        std::int32_t w = r.i32();
        r.i32();
        COLORREF c = r.u32() & 0xFFFFFF;
        // A style that is not known is drawn solid. The width in the Pen stays 0 here, since
        // applyPen fills it in from penWidth under the mapping of the moment.
        o.pen = Pen{int(style & PS_STYLE_MASK) <= psInsideFrame ? int(style & PS_STYLE_MASK) : psSolid, 0, c};
        o.penWidth = std::fabs(double(w)); // INT_MIN has no int magnitude
        o.cosmetic = w == 0;
        slot(h) = o;
        return;
    }
    case EMR_EXTCREATEPEN: {
        std::uint32_t h = r.u32();
        // Offsets and sizes of an optional bitmap, which is not used for pens.
        r.u32();
        r.u32();
        r.u32();
        r.u32();
        std::uint32_t style = r.u32();
        std::uint32_t w = r.u32();
        std::uint32_t brushStyle = r.u32();
        COLORREF c = r.u32() & 0xFFFFFF;
        Obj o;
        o.kind = Obj::PenObj;
        int s = int(style & PS_STYLE_MASK);
        // The picture's own dash lengths are not read; such a pen is drawn with the ordinary
        // dashed style.
        if (s == int(PS_USERSTYLE))
            s = psDash;
        if (s > psInsideFrame)
            s = psSolid;
        if (brushStyle == BS_NULL)
            s = psClear;
        o.pen = Pen{s, 0, c};
        // A cosmetic pen is one pixel wide at any scale, so its stored width is not used; a
        // geometric one has its width in logical units.
        o.cosmetic = (style & 0x000F0000u) == 0;
        o.penWidth = o.cosmetic ? 0 : double(w);
        slot(h) = o;
        return;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        std::uint32_t h = r.u32();
        std::uint32_t style = r.u32();
        COLORREF c = r.u32() & 0xFFFFFF;
        std::uint32_t hatch = r.u32();
        Obj o;
        o.kind = Obj::BrushObj;
        // An empty brush fills nothing, and a hatch needs a number from 0 to 5. Any other style,
        // or a hatch out of range, falls back to a solid fill in the recorded colour.
        if (style == BS_NULL)
            o.brush = Brush::clear();
        else if (style == BS_HATCHED && hatch <= 5)
            o.brush = Brush::hatched(int(hatch), c);
        else
            o.brush = Brush::solid(c);
        slot(h) = o;
        return;
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        std::uint32_t h = r.u32();
        std::uint32_t usage = r.u32();
        std::uint32_t offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        QByteArray info = recordBytes(offBmi, cbBmi), bits = recordBytes(offBits, cbBits);
        // A usage other than 0 means that the colour table does not hold plain RGB values, so the
        // pattern is treated like a mono brush and takes the text and background colours.
        slot(h) = brushFromDib(r, info, bits, rec.type == EMR_CREATEMONOBRUSH || usage != 0);
        return;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        std::uint32_t h = r.u32();
        // 92 bytes are five 32-bit numbers, eight single bytes and 32 UTF-16 characters. Checking
        // them together reports a short record as a damaged font.
        r.require(92, "font");
        slot(h) = fontFromLogFont(r, true);
        return;
    }
    case EMR_EXTTEXTOUTW:
    case EMR_EXTTEXTOUTA: {
        rectL();
        r.u32(); // graphics mode
        r.f32();
        r.f32();
        double x = r.i32(), y = r.i32();
        std::uint32_t n = r.u32();
        std::uint32_t offString = r.u32();
        std::uint32_t options = r.u32();
        QRectF rect;
        bool haveRect = false;
        if (!(options & 0x100)) { // ETO_NO_RECT
            rect = rectL();
            haveRect = true;
        }
        std::uint32_t offDx = r.u32();
        bool wide = rec.type == EMR_EXTTEXTOUTW;
        QByteArray s = recordBytes(offString, n * (wide ? 2 : 1));
        QString text;
        if (wide) {
            // The characters the record holds: a count past its end (or one
            // whose byte count wraps) reads no further than the bytes there.
            for (qsizetype i = 0; i < qsizetype(n) && 2 * i + 1 < s.size(); ++i)
                text.append(QChar(std::uint16_t(std::uint8_t(s[2 * i]) | (std::uint8_t(s[2 * i + 1]) << 8))));
        } else {
            // Bytes mean characters only through a character set, and that is the one of the font
            // selected now, so the font must have been selected before the text.
            text = DecodeForCharSet(s, m_dc.font.font.charSet);
        }
        std::vector<double> dx;
        std::uint32_t per = (options & 0x2000) ? 2 : 1; // ETO_PDY: x and y advances
        if (offDx != 0 && n > 0) {
            std::uint64_t need = std::uint64_t(n) * per * 4;
            // An array of advances that does not fit the record is ignored rather than refused; dx
            // stays empty and the text is drawn without given advances.
            if (offDx >= 8 && offDx - 8 + need <= rec.size) {
                QByteArray d = recordBytes(offDx, std::uint32_t(need));
                ByteReader dr(d);
                for (std::uint32_t i = 0; i < n; ++i) {
                    // The vertical part of a pair is read and dropped.
                    dx.push_back(dr.i32());
                    if (per == 2)
                        dr.i32();
                }
            }
        }
        // Without a request to fill or clip the rectangle has no effect, so it is not passed on.
        bool rectUsed = haveRect && (options & (ETO_OPAQUE | ETO_CLIPPED));
        // With this alignment the text starts at the current position and the point in the record
        // is ignored.
        if (m_dc.textAlign & TA_UPDATECP)
            x = m_dc.pos.x(), y = m_dc.pos.y();
        drawText(QPointF(x, y), text, dx, options, rectUsed ? &rect : nullptr);
        return;
    }
    case EMR_FILLRGN:
    case EMR_PAINTRGN:
    case EMR_FRAMERGN: {
        rectL();
        std::uint32_t cb = r.u32();
        Obj brush = m_dc.brush;
        // The paint record uses the selected brush; the other two name one, a stock object when
        // the high bit is set. An index past the table keeps the selected brush.
        if (rec.type != EMR_PAINTRGN) {
            std::uint32_t ih = r.u32();
            if (ih & 0x80000000u)
                brush = stockObject(ih & 0x7FFFFFFFu);
            else if (ih < m_objects.size())
                brush = m_objects[ih];
        }
        if (rec.type == EMR_FRAMERGN)
            r.skip(8);
        r.require(cb, "region");
        Region rgn = readRgnData(r, cb);
        if (brush.kind != Obj::BrushObj)
            return;
        if (rec.type == EMR_FRAMERGN) {
            for (const Rect& x : rgn.rects()) {
                Region edge = Region::fromRect(x);
                // The rectangle less a copy shrunk by one unit on each side leaves a border one
                // unit wide: 0,0 to 10,10 without 1,1 to 9,9.
                edge.combine(Region::fromRect(Rect{x.left + 1, x.top + 1, x.right - 1, x.bottom - 1}), RegionOp::Diff);
                fillRegionLogical(edge, brush);
            }
            return;
        }
        fillRegionLogical(rgn, brush);
        return;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        rectL();
        double xd = r.i32(), yd = r.i32(), cxd = r.i32(), cyd = r.i32();
        std::uint32_t rop = r.u32();
        double xs = r.i32(), ys = r.i32();
        r.skip(24); // source transform
        r.u32();    // background colour
        r.u32();    // usage
        std::uint32_t offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        // The plain blit has no source size in its record; it copies one to one in logical units.
        double cxs = cxd, cys = cyd;
        if (rec.type == EMR_STRETCHBLT) {
            cxs = r.i32();
            cys = r.i32();
        }
        QRectF dest(xd, yd, cxd, cyd);
        // Without a bitmap the record is a fill with the brush, black or white.
        if (cbBmi == 0) {
            patBlt(dest, rop);
            return;
        }
        drawDib(r, dest, recordBytes(offBmi, cbBmi), recordBytes(offBits, cbBits), QRectF(xs, ys, cxs, cys), rop);
        return;
    }
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: {
        rectL();
        double xd = r.i32(), yd = r.i32(), xs = r.i32(), ys = r.i32(), cxs = r.i32(), cys = r.i32();
        std::uint32_t offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        r.u32(); // usage
        std::uint32_t rop = SRCCOPY;
        // The device form stores no separate destination size and no operation, so the source size
        // and a plain copy are assumed.
        double cxd = cxs, cyd = cys;
        if (rec.type == EMR_STRETCHDIBITS) {
            rop = r.u32();
            cxd = r.i32();
            cyd = r.i32();
        }
        if (cbBmi == 0)
            return;
        QByteArray info = recordBytes(offBmi, cbBmi);
        // The source rectangle of a bottom-up picture counts from its bottom row.
        bool topDown = info.size() >= 12 && std::uint8_t(info[0]) != 12 && (std::uint8_t(info[11]) & 0x80);
        // In a bitmap of 100 rows stored bottom-up, a source starting at 10 with 30 rows has its
        // top row at 60. drawDib expects rows counted from the top.
        double top = topDown ? ys : DibSize(r, info).height() - ys - cys;
        drawDib(r, QRectF(xd, yd, cxd, cyd), info, recordBytes(offBits, cbBits), QRectF(xs, top, cxs, cys), rop);
        return;
    }
    case EMR_ALPHABLEND: {
        rectL();
        double xd = r.i32(), yd = r.i32(), cxd = r.i32(), cyd = r.i32();
        std::uint32_t blend = r.u32();
        double xs = r.i32(), ys = r.i32();
        r.skip(24);
        r.u32();
        r.u32();
        std::uint32_t offBmi = r.u32(), cbBmi = r.u32(), offBits = r.u32(), cbBits = r.u32();
        double cxs = r.i32(), cys = r.i32();
        if (cbBmi == 0)
            return;
        // The top byte of the blend settings says whether the pixels carry alpha, and the byte
        // below it is one alpha for the whole picture.
        bool perPixel = ((blend >> 24) & 0xFF) != 0;
        int constant = int((blend >> 16) & 0xFF);
        auto blendPixels = [perPixel, constant](QImage& img) {
            if (perPixel) {
                // The bits are premultiplied.
                img = img.convertToFormat(QImage::Format_ARGB32);
                // Changes only how the bits are read, not the bits; the conversion that follows
                // then divides the alpha out. A stored red of 64 at alpha 128 becomes a red of
                // about 128.
                img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
                img = img.convertToFormat(QImage::Format_ARGB32);
            }
            // The constant multiplies the alpha each pixel has: 200 with a constant of 128 gives
            // 200 * 128 / 255 = 100. At 255 nothing would change, so the pass is skipped.
            if (constant != 255) {
                img = img.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < img.height(); ++y) {
                    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                    for (int x = 0; x < img.width(); ++x)
                        row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), qAlpha(row[x]) * constant / 255);
                }
            }
        };
        drawDib(r, QRectF(xd, yd, cxd, cyd), recordBytes(offBmi, cbBmi), recordBytes(offBits, cbBits),
                QRectF(xs, ys, cxs, cys), SRCCOPY, perPixel, blendPixels);
        return;
    }
    default:
        return; // not drawn by this player
    }
}

// Plays one WMF record. Most of its fields are 16 bits wide and stored in reverse, y before x and
// bottom before top, so the order of the reads is the file's order and must not be rearranged.
// There is no world transform and no path in this format, so the mapping stays a plain scaling and
// shapes go straight to the canvas.
void MetafilePlayback::playWmf(const MetafilePlayer::RecordRef& rec, ByteReader& r)
{
    // WMF records do not say which slot they fill; later records refer to the slot by the number
    // Windows would have given. Each record that creates an object therefore has to come through
    // here, even when the object cannot be drawn, or the numbers that follow would be off by one.
    auto createAt = [&](const Obj& o) {
        // A new object takes the lowest free slot of the table.
        for (std::size_t i = 0; i < m_objects.size(); ++i)
            if (m_objects[i].kind == Obj::None) {
                m_objects[i] = o;
                return;
            }
        if (m_objects.size() >= kMaxObjects)
            r.fail(QStringLiteral("Too many objects"));
        m_objects.push_back(o);
    };
    auto colour = [&]() { return r.u32() & 0xFFFFFF; };
    // Stored as bottom, right, top, left, and returned without being put in order.
    auto rectRev = [&]() {
        double b = r.i16(), rr = r.i16(), t = r.i16(), l = r.i16();
        return QRectF(QPointF(l, t), QPointF(rr, b));
    };
    auto rest = [&]() { return r.bytes(r.remaining()); };
    // Divides a packed bitmap into its header with colour table and the pixels behind them. The
    // length of the first part is computed from the header, so it is compared with the bytes
    // really there before the cut.
    auto splitDib = [&](const QByteArray& dib, QByteArray& info, QByteArray& bits) {
        std::size_t n = DibInfoSize(r, dib);
        if (n > std::size_t(dib.size()))
            r.fail(QStringLiteral("Bitmap colour table truncated"));
        info = dib.left(qsizetype(n));
        bits = dib.mid(qsizetype(n));
    };
    // Blits with and without a bitmap share one function number and differ in length only. The
    // high byte gives the parameter count: for 0x0940 the size without a bitmap is (9 + 3) * 2 - 6
    // = 18 bytes, which are the operation, two source values, a spare word and four destination
    // values.
    const bool withBitmapNoSource = rec.size == std::size_t(((rec.type >> 8) + 3) * 2 - 6);
    switch (rec.type) {
    case META_EOF:
    case META_ESCAPE:
    case META_SETROP2:
    case META_SETSTRETCHBLTMODE:
    case META_SETTEXTCHAREXTRA:
    case META_SELECTPALETTE:
    case META_REALIZEPALETTE:
        return;
    case META_CREATEPALETTE: {
        Obj o;
        // The palette is not used, but it takes a slot in the table like any other object.
        o.kind = Obj::Other;
        createAt(o);
        return;
    }
    case META_SETMAPMODE: m_dc.mapMode = r.u16(); updateMap(); return;
    case META_SETWINDOWORG: {
        double y = r.i16(), x = r.i16();
        m_dc.winOrg = QPointF(x, y);
        updateMap();
        return;
    }
    case META_SETWINDOWEXT: {
        double y = r.i16(), x = r.i16();
        if (x != 0 && y != 0)
            m_dc.winExt = QPointF(x, y);
        updateMap();
        return;
    }
    case META_SETVIEWPORTORG: {
        double y = r.i16(), x = r.i16();
        m_dc.vpOrg = QPointF(x, y);
        updateMap();
        return;
    }
    case META_SETVIEWPORTEXT: {
        double y = r.i16(), x = r.i16();
        if (x != 0 && y != 0)
            m_dc.vpExt = QPointF(x, y);
        updateMap();
        return;
    }
    case META_OFFSETWINDOWORG: {
        double y = r.i16(), x = r.i16();
        // Adds to the present origin, unlike the record that sets it.
        m_dc.winOrg += QPointF(x, y);
        updateMap();
        return;
    }
    case META_OFFSETVIEWPORTORG: {
        double y = r.i16(), x = r.i16();
        m_dc.vpOrg += QPointF(x, y);
        updateMap();
        return;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        double yd = r.i16(), yn = r.i16(), xd = r.i16(), xn = r.i16();
        if (xd == 0 || yd == 0 || xn == 0 || yn == 0)
            return;
        QPointF& e = rec.type == META_SCALEVIEWPORTEXT ? m_dc.vpExt : m_dc.winExt;
        // An extent of 200 with factor 3 and divisor 2 becomes 300. The order in the file is y
        // divisor, y factor, x divisor, x factor.
        e = QPointF(e.x() * xn / xd, e.y() * yn / yd);
        updateMap();
        return;
    }
    case META_SETBKCOLOR: m_dc.bkColor = colour(); return;
    case META_SETTEXTCOLOR: m_dc.textColor = colour(); return;
    case META_SETBKMODE: m_dc.bkMode = r.u16() == bkTransparent ? bkTransparent : bkOpaque; return;
    case META_SETPOLYFILLMODE: m_dc.polyFill = r.u16() == pfWinding ? pfWinding : pfAlternate; return;
    case META_SETTEXTALIGN: m_dc.textAlign = r.u16() & 0x1F; return;
    case META_SAVEDC:
        if (m_saved.size() < kMaxSavedStates)
            m_saved.push_back(m_dc);
        return;
    case META_RESTOREDC: {
        std::int16_t rel = r.i16();
        // A negative number counts back from the latest save and a positive one is the position
        // from the bottom, starting at 1. With 3 saved states, -1 gives back = 1 and index 2,
        // while 1 gives back = 3 and index 0. Zero and numbers outside the stack are ignored.
        std::size_t back = rel < 0 ? std::size_t(-rel) : 0;
        if (rel > 0 && std::size_t(rel) <= m_saved.size())
            back = m_saved.size() - std::size_t(rel) + 1;
        if (back == 0 || back > m_saved.size())
            return;
        std::size_t idx = m_saved.size() - back;
        m_dc = m_saved[idx];
        m_saved.resize(idx);
        updateMap();
        applyClip();
        return;
    }
    case META_MOVETO: {
        double y = r.i16(), x = r.i16();
        m_dc.pos = QPointF(x, y);
        return;
    }
    case META_LINETO: {
        double y = r.i16(), x = r.i16();
        applyPen();
        Point a = pt(m_dc.pos), b = pt(QPointF(x, y));
        m_c.moveTo(a.x, a.y);
        m_c.lineTo(b.x, b.y);
        m_dc.pos = QPointF(x, y);
        return;
    }
    case META_SETPIXEL: {
        COLORREF c = colour();
        double y = r.i16(), x = r.i16();
        Point p = pt(QPointF(x, y));
        m_c.setPixel(p.x, p.y, c);
        return;
    }
    case META_POLYGON:
    case META_POLYLINE: {
        std::int16_t n = r.i16();
        // The count is signed in this format. It is refused here because converted to unsigned it
        // would become an enormous number.
        if (n < 0)
            r.fail(QStringLiteral("Negative point count"));
        std::vector<QPointF> pts = readPoints(r, std::uint32_t(n), true);
        std::vector<QPointF> t;
        for (const QPointF& p : pts)
            t.push_back(toTarget(p));
        if (rec.type == META_POLYGON)
            drawPolygons({t}, true, true);
        else
            drawPolyline(t);
        return;
    }
    case META_POLYPOLYGON: {
        std::uint16_t n = r.u16();
        r.requireCount(n, 2, "polygon counts");
        std::vector<std::uint16_t> counts(n);
        std::uint64_t total = 0;
        for (auto& c : counts) {
            c = r.u16();
            total += c;
        }
        // 65535 counts of 65535 still fit in 32 bits, so the limit does not cut a real total;
        // readPoints then checks it against the record. The loop below takes exactly this many
        // points.
        std::vector<QPointF> pts = readPoints(r, std::uint32_t(std::min<std::uint64_t>(total, 0xFFFFFFFFu)), true);
        std::vector<std::vector<QPointF>> polys;
        std::size_t k = 0;
        for (std::uint16_t c : counts) {
            std::vector<QPointF> p;
            for (std::uint16_t i = 0; i < c; ++i)
                p.push_back(toTarget(pts[k++]));
            polys.push_back(std::move(p));
        }
        drawPolygons(polys, true, true);
        return;
    }
    case META_RECTANGLE: drawRectLogical(rectRev()); return;
    case META_ELLIPSE: drawEllipseLogical(rectRev()); return;
    case META_ROUNDRECT: {
        double h = r.i16(), w = r.i16();
        QRectF b = rectRev().normalized();
        drawRoundRect(b, QSizeF(w, h));
        return;
    }
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        // The end point is stored before the start point, and the box comes last.
        double ey = r.i16(), ex = r.i16(), sy = r.i16(), sx = r.i16();
        QRectF b = rectRev().normalized();
        drawArc(rec.type == META_CHORD ? 1 : rec.type == META_PIE ? 2 : 0, b, QPointF(sx, sy), QPointF(ex, ey));
        return;
    }
    case META_PATBLT: {
        std::uint32_t rop = r.u32();
        double h = r.i16(), w = r.i16(), y = r.i16(), x = r.i16();
        patBlt(QRectF(x, y, w, h), rop);
        return;
    }
    case META_TEXTOUT: {
        std::int16_t n = r.i16();
        if (n < 0)
            r.fail(QStringLiteral("Negative text length"));
        QByteArray s = r.bytes(std::size_t(n));
        // Text is padded to a whole word: 5 characters take 6 bytes, and without reading the extra
        // one y and x would be taken from the wrong place.
        if (n % 2)
            r.u8();
        double y = r.i16(), x = r.i16();
        if (m_dc.textAlign & TA_UPDATECP)
            x = m_dc.pos.x(), y = m_dc.pos.y();
        drawText(QPointF(x, y), DecodeForCharSet(s, m_dc.font.font.charSet), {}, 0, nullptr);
        return;
    }
    case META_EXTTEXTOUT: {
        double y = r.i16(), x = r.i16();
        std::int16_t n = r.i16();
        std::uint16_t opts = r.u16();
        if (n < 0)
            r.fail(QStringLiteral("Negative text length"));
        QRectF rect;
        bool haveRect = false;
        // The rectangle is in the record only when one of these options asks for it; reading it at
        // other times would swallow the start of the text.
        if (opts & (ETO_OPAQUE | ETO_CLIPPED)) {
            double l = r.i16(), t = r.i16(), rr = r.i16(), b = r.i16();
            rect = QRectF(QPointF(l, t), QPointF(rr, b));
            haveRect = true;
        }
        QByteArray s = r.bytes(std::size_t(n));
        // The text may be the last thing in the record, so the padding byte is read only if it is
        // there.
        if (n % 2 && r.remaining() > 0)
            r.u8();
        std::vector<double> dx;
        // Advances are optional and used only when there is one for each byte of the text;
        // otherwise dx stays empty.
        if (r.remaining() >= std::size_t(n) * 2)
            for (int i = 0; i < n; ++i)
                dx.push_back(r.i16());
        if (m_dc.textAlign & TA_UPDATECP)
            x = m_dc.pos.x(), y = m_dc.pos.y();
        drawText(QPointF(x, y), DecodeForCharSet(s, m_dc.font.font.charSet), dx, opts, haveRect ? &rect : nullptr);
        return;
    }
    case META_SELECTOBJECT: select(r.u16()); return;
    case META_SELECTCLIPREGION: {
        std::uint16_t i = r.u16();
        // Anything but a region is ignored here, so this record cannot change the pen, brush or
        // font.
        if (i < m_objects.size() && m_objects[i].kind == Obj::RegionObj)
            selectObj(m_objects[i]);
        return;
    }
    case META_DELETEOBJECT: {
        std::uint16_t i = r.u16();
        if (i < m_objects.size())
            m_objects[i] = Obj{};
        return;
    }
    case META_CREATEPENINDIRECT: {
        std::uint16_t style = r.u16();
        std::int16_t w = r.i16();
        r.i16();
        Obj o;
        o.kind = Obj::PenObj;
        int s = style & 0xF;
        // The colour is read here, after the width and its unused second half, which is its place
        // in the record.
        o.pen = Pen{s <= psInsideFrame ? s : psSolid, 0, colour()};
        o.penWidth = std::abs(w);
        o.cosmetic = w == 0;
        createAt(o);
        return;
    }
    case META_CREATEBRUSHINDIRECT: {
        std::uint16_t style = r.u16();
        COLORREF c = colour();
        std::uint16_t hatch = r.u16();
        Obj o;
        o.kind = Obj::BrushObj;
        if (style == BS_NULL)
            o.brush = Brush::clear();
        else if (style == BS_HATCHED && hatch <= 5)
            o.brush = Brush::hatched(hatch, c);
        else
            o.brush = Brush::solid(c);
        createAt(o);
        return;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        std::uint16_t style = r.u16();
        std::uint16_t usage = r.u16();
        if (style == BS_PATTERN) {
            // An old device bitmap: a plain mono brush.
            Obj o;
            o.kind = Obj::BrushObj;
            o.brush = Brush::solid(RGB(128, 128, 128));
            createAt(o);
            return;
        }
        QByteArray info, bits;
        splitDib(rest(), info, bits);
        // As for the EMF pattern brush, a usage other than 0 makes the pattern take the text and
        // background colours.
        createAt(brushFromDib(r, info, bits, usage != 0));
        return;
    }
    case META_CREATEPATTERNBRUSH: {
        // A device bitmap: type, width, height, bytes per row, planes, bits
        // per pixel, then 22 bytes of pointer and reserved space, then rows.
        r.i16();
        std::int16_t w = r.i16(), h = r.i16(), wb = r.i16();
        std::uint8_t planes = r.u8(), bpp = r.u8();
        Obj o;
        o.kind = Obj::BrushObj;
        // Stands when the bitmap is not one this code can read; the slot is taken in either case.
        o.brush = Brush::solid(RGB(128, 128, 128));
        // One plane of one bit, at most 256 on a side, and rows long enough for the width. These
        // limits also keep the byte index in the loop below inside the bytes read.
        if (planes == 1 && bpp == 1 && w > 0 && h > 0 && wb * 8 >= w && w <= 256 && h <= 256) {
            r.skip(22);
            QByteArray bits = r.bytes(std::size_t(wb) * std::size_t(h));
            QImage m(w, h, QImage::Format_Mono);
            m.setColorCount(2);
            m.setColor(0, qRgb(0, 0, 0));
            m.setColor(1, qRgb(255, 255, 255));
            // The leftmost pixel is the highest bit of its byte: x = 10 is in byte 1, at shift 7 -
            // 2 = 5. The brush leaves fixedColours unset, so it is shown in the text and
            // background colours.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    m.setPixel(x, y, (std::uint8_t(bits[y * wb + x / 8]) >> (7 - x % 8)) & 1);
            o.brush = Brush::patterned(std::make_shared<QImage>(m));
        }
        createAt(o);
        return;
    }
    case META_CREATEFONTINDIRECT: {
        // Five 16-bit numbers and eight single bytes; the name after them may be of any length.
        r.require(18, "font");
        createAt(fontFromLogFont(r, false));
        return;
    }
    case META_CREATEREGION: {
        Obj o;
        o.kind = Obj::RegionObj;
        r.i16();
        r.i16();
        r.i32();
        r.i16();
        std::int16_t scans = r.i16();
        r.i16();
        r.skip(8);
        QRegion q;
        // A region is a list of bands, each with a top, a bottom and pairs of left and right. The
        // loop also ends when fewer bytes are left than a band's three leading values need.
        for (int i = 0; i < scans && r.remaining() >= 6; ++i) {
            std::uint16_t count = r.u16();
            std::int16_t top = r.i16(), bottom = r.i16();
            r.requireCount(count, 2, "scan line");
            // count is the number of 16-bit values, not of pairs, so k advances by two: a count of
            // 4 gives two rectangles of the same height.
            for (int k = 0; k + 1 < count; k += 2) {
                std::int16_t left = r.i16(), right = r.i16();
                if (right > left && bottom > top)
                    q += QRect(left, top, right - left, bottom - top);
            }
            // An odd value that has no partner is read, and so is the word that closes each band,
            // so that the next band starts at its own count.
            if (count % 2)
                r.i16();
            r.u16();
        }
        o.region = Region::fromQRegion(q);
        createAt(o);
        return;
    }
    case META_FILLREGION:
    case META_PAINTREGION:
    case META_FRAMEREGION: {
        std::uint16_t ri = r.u16();
        Obj brush = m_dc.brush;
        if (rec.type != META_PAINTREGION) {
            std::uint16_t bi = r.u16();
            if (bi < m_objects.size())
                brush = m_objects[bi];
        }
        // Needs a region and a brush of the right kinds; any other combination of slots draws
        // nothing.
        if (ri >= m_objects.size() || m_objects[ri].kind != Obj::RegionObj || brush.kind != Obj::BrushObj)
            return;
        if (rec.type == META_FRAMEREGION) {
            for (const Rect& x : m_objects[ri].region.rects()) {
                Region edge = Region::fromRect(x);
                edge.combine(Region::fromRect(Rect{x.left + 1, x.top + 1, x.right - 1, x.bottom - 1}), RegionOp::Diff);
                fillRegionLogical(edge, brush);
            }
            return;
        }
        fillRegionLogical(m_objects[ri].region, brush);
        return;
    }
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: {
        QRectF b = rectRev();
        // The mapping has no turn in this format, so the mapped rectangle is exact and comes back
        // with its sides in order.
        QRectF t = m_map.mapRect(b);
        Region rgn = Region::fromRect(
            Rect{ptTarget(t.topLeft()).x, ptTarget(t.topLeft()).y, ptTarget(t.bottomRight()).x, ptTarget(t.bottomRight()).y});
        combineClip(rgn, rec.type == META_INTERSECTCLIPRECT ? RGN_AND : RGN_DIFF);
        return;
    }
    case META_OFFSETCLIPRGN: {
        double y = r.i16(), x = r.i16();
        if (m_dc.clip) {
            QPointF d = toTarget(QPointF(x, y)) - toTarget(QPointF(0, 0));
            m_dc.clip->offset(int(std::lround(d.x())), int(std::lround(d.y())));
            applyClip();
        }
        return;
    }
    case META_STRETCHDIB: {
        std::uint32_t rop = r.u32();
        r.u16(); // usage
        double sh = r.i16(), sw = r.i16(), sy = r.i16(), sx = r.i16();
        double dh = r.i16(), dw = r.i16(), dy = r.i16(), dx = r.i16();
        QByteArray info, bits;
        splitDib(rest(), info, bits);
        bool topDown = info.size() >= 12 && std::uint8_t(info[0]) != 12 && (std::uint8_t(info[11]) & 0x80);
        double top = topDown ? sy : DibSize(r, info).height() - sy - sh;
        drawDib(r, QRectF(dx, dy, dw, dh), info, bits, QRectF(sx, top, sw, sh), rop);
        return;
    }
    case META_DIBSTRETCHBLT: {
        std::uint32_t rop = r.u32();
        double sh = r.i16(), sw = r.i16(), sy = r.i16(), sx = r.i16();
        // In the form without a bitmap a spare word stands between source and destination; it has
        // to be read or the destination would be shifted by one field.
        if (withBitmapNoSource)
            r.i16();
        double dh = r.i16(), dw = r.i16(), dy = r.i16(), dx = r.i16();
        if (withBitmapNoSource) {
            patBlt(QRectF(dx, dy, dw, dh), rop);
            return;
        }
        QByteArray info, bits;
        splitDib(rest(), info, bits);
        // The source is passed on with its rows counted from the top, as the record gives it,
        // unlike in the stretch record above.
        drawDib(r, QRectF(dx, dy, dw, dh), info, bits, QRectF(sx, sy, sw, sh), rop);
        return;
    }
    case META_DIBBITBLT: {
        std::uint32_t rop = r.u32();
        double sy = r.i16(), sx = r.i16();
        if (withBitmapNoSource)
            r.i16();
        double h = r.i16(), w = r.i16(), dy = r.i16(), dx = r.i16();
        if (withBitmapNoSource) {
            patBlt(QRectF(dx, dy, w, h), rop);
            return;
        }
        QByteArray info, bits;
        splitDib(rest(), info, bits);
        drawDib(r, QRectF(dx, dy, w, h), info, bits, QRectF(sx, sy, w, h), rop);
        return;
    }
    case META_SETDIBTODEV: {
        r.u16();
        r.u16();
        r.u16();
        double ys = r.i16(), xs = r.i16(), h = r.i16(), w = r.i16(), yd = r.i16(), xd = r.i16();
        QByteArray info, bits;
        splitDib(rest(), info, bits);
        drawDib(r, QRectF(xd, yd, w, h), info, bits, QRectF(xs, DibSize(r, info).height() - ys - h, w, h), SRCCOPY);
        return;
    }
    default:
        // Records that make objects must still take their slot.
        if ((rec.type & 0xFF) >= 0xF0 && rec.type != META_DELETEOBJECT) {
            Obj o;
            o.kind = Obj::Other;
            createAt(o);
        }
        return;
    }
}

// Draws the loaded picture so that its frame fills dest. It is const and keeps its working state
// in a local MetafilePlayback, so one loaded player can be played again and again, for example
// band by band. Errors come back as false with a message and not as exceptions of the kinds caught
// here.
bool MetafilePlayer::play(Canvas& canvas, const Rect& dest, QString* error) const
{
    if (m_kind == MetafileKind::Unknown) {
        if (error)
            *error = QStringLiteral("No metafile loaded");
        return false;
    }
    // An empty destination is not an error: there is nothing to draw, and it would make a mapping
    // without an inverse. A negative side goes on and mirrors the picture.
    if (dest.width() == 0 || dest.height() == 0)
        return true;
    // Pens, clip and other settings made while playing are undone below on success and on failure
    // alike, because both catch blocks lead there. Pixels already drawn stay.
    int saved = canvas.saveDC();
    bool ok = true;
    try {
        MetafilePlayback playback(*this, canvas, dest);
        playback.run();
    } catch (const FormatError& e) {
        if (error)
            *error = e.message();
        ok = false;
    } catch (const std::exception& e) {
        // Catches what is not a format error, such as running out of memory while a bitmap is
        // made.
        if (error)
            *error = QString::fromLocal8Bit(e.what());
        ok = false;
    }
    canvas.restoreDC(saved);
    return ok;
}

// The tallest or widest piece of a picture drawn at once. A larger picture is
// drawn in bands of this size (a multiple of 8, so hatch and pattern brushes
// keep their phase from band to band) and put together: the painter's
// fixed-point coordinates and one bitmap of the whole page are then never
// asked for more than they hold.
constexpr int kRenderBand = 8192;

// Loads a picture and renders it on white. A size with a side that is not positive asks for the
// natural size at 96 dpi. On failure the result is a null image and error holds the reason.
QImage RenderMetafileToImage(const QByteArray& bytes, Size size, QString* error, const QString& source)
{
    MetafilePlayer mf;
    if (!mf.load(bytes, source, error))
        return QImage();
    if (size.cx <= 0 || size.cy <= 0)
        size = mf.sizeAt(96);
    // Pictures are bounded by their pixels, as every other picture reader is,
    // not by a side: a whole log is a narrow strip many pages tall.
    if (size.cx <= 0 || size.cy <= 0 || qint64(size.cx) * qint64(size.cy) > kMaxPicturePixels) {
        if (error) {
            *error = QStringLiteral("Picture size %1 x %2 cannot be rendered").arg(size.cx).arg(size.cy);
            if (!source.isEmpty())
                *error += QStringLiteral(" (file \"%1\")").arg(source);
        }
        return QImage();
    }
    // The usual case: one canvas holds the whole picture and no putting together is needed.
    if (size.cx <= kRenderBand && size.cy <= kRenderBand) {
        BitmapCanvas canvas(size.cx, size.cy, 96, QImage::Format_RGB32, clWhite);
        if (!mf.play(canvas, Rect{0, 0, size.cx, size.cy}, error))
            return QImage();
        return canvas.image().copy();
    }
    QImage out(size.cx, size.cy, QImage::Format_RGB32);
    if (out.isNull()) {
        if (error)
            *error = QStringLiteral("Out of memory for a picture of %1 x %2").arg(size.cx).arg(size.cy);
        return QImage();
    }
    for (int top = 0; top < size.cy; top += kRenderBand) {
        // The last band takes what is left: a height of 20000 gives bands of 8192, 8192 and 3616
        // rows. The picture is played from the start for each band, so the time grows with their
        // number while the canvas stays small.
        const int bh = std::min(kRenderBand, size.cy - top);
        for (int left = 0; left < size.cx; left += kRenderBand) {
            const int bw = std::min(kRenderBand, size.cx - left);
            BitmapCanvas band(bw, bh, 96, QImage::Format_RGB32, clWhite);
            // The whole picture's frame, moved so that this band is at (0, 0).
            if (!mf.play(band, Rect{-left, -top, size.cx - left, size.cy - top}, error))
                return QImage();
            const QImage& img = band.image();
            // Copied row by row because the two images have rows of different length. Both are
            // RGB32, 4 bytes to the pixel, so left * 4 is the band's place in the row.
            for (int y = 0; y < bh; ++y)
                std::memcpy(out.scanLine(top + y) + std::size_t(left) * 4, img.constScanLine(y), std::size_t(bw) * 4);
        }
    }
    return out;
}

// Renders a rectangle of the picture as it would look at the given size, without making the rest.
// part is in pixels of that full-size picture, and a null one means all of it. The player is
// already loaded, so a view can ask for one part after another without parsing again.
QImage RenderMetafilePart(const MetafilePlayer& mf, Size size, const QRect& part, QString* error)
{
    const QRect made = part.isNull() ? QRect(0, 0, size.cx, size.cy) : part;
    // The limit applies to the part made and not to the full size, so a small part of a very large
    // picture can still be rendered.
    if (made.isEmpty() || qint64(made.width()) * made.height() > kMaxPicturePixels) {
        if (error)
            *error = QStringLiteral("Picture size %1 x %2 cannot be rendered").arg(made.width()).arg(made.height());
        return QImage();
    }
    // The picture's frame, moved so that the part's corner is at the
    // bitmap's (0, 0); the rest is clipped.
    BitmapCanvas canvas(made.width(), made.height(), 96, QImage::Format_RGB32, clWhite);
    if (!mf.play(canvas, Rect{-made.x(), -made.y(), size.cx - made.x(), size.cy - made.y()}, error))
        return QImage();
    return canvas.image();
}

QImage RenderMetafileFileToImage(const QString& path, Size size, QString* error)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, bytes, kMetafileRead, error))
        return QImage();
    // The path goes along as the source, so error messages can name the file.
    return RenderMetafileToImage(bytes, size, error, path);
}

} // namespace plat
