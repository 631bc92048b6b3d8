#pragma once
// Pieces shared by the EMF and WMF writers and the metafile player: record
// codes, device-independent bitmaps, Bézier flattening.
// Not meant for use outside the metafile code.

#include "platform/Bytes.h"
#include "platform/Gdi.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <optional>
#include <functional>
#include <vector>

namespace plat::mf {

// Enhanced metafile record types.
enum EmrType : std::uint32_t {
    EMR_HEADER = 1, EMR_POLYBEZIER = 2, EMR_POLYGON = 3, EMR_POLYLINE = 4, EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6, EMR_POLYPOLYLINE = 7, EMR_POLYPOLYGON = 8, EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10, EMR_SETVIEWPORTEXTEX = 11, EMR_SETVIEWPORTORGEX = 12,
    EMR_SETBRUSHORGEX = 13, EMR_EOF = 14, EMR_SETPIXELV = 15, EMR_SETMAPPERFLAGS = 16,
    EMR_SETMAPMODE = 17, EMR_SETBKMODE = 18, EMR_SETPOLYFILLMODE = 19, EMR_SETROP2 = 20,
    EMR_SETSTRETCHBLTMODE = 21, EMR_SETTEXTALIGN = 22, EMR_SETTEXTCOLOR = 24, EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26, EMR_MOVETOEX = 27, EMR_EXCLUDECLIPRECT = 29, EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31, EMR_SCALEWINDOWEXTEX = 32, EMR_SAVEDC = 33, EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35, EMR_MODIFYWORLDTRANSFORM = 36, EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38, EMR_CREATEBRUSHINDIRECT = 39, EMR_DELETEOBJECT = 40, EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42, EMR_RECTANGLE = 43, EMR_ROUNDRECT = 44, EMR_ARC = 45, EMR_CHORD = 46,
    EMR_PIE = 47, EMR_LINETO = 54, EMR_ARCTO = 55, EMR_BEGINPATH = 59, EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61, EMR_FILLPATH = 62, EMR_STROKEANDFILLPATH = 63, EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65, EMR_WIDENPATH = 66, EMR_SELECTCLIPPATH = 67, EMR_ABORTPATH = 68,
    EMR_GDICOMMENT = 70, EMR_FILLRGN = 71, EMR_FRAMERGN = 72, EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75, EMR_BITBLT = 76, EMR_STRETCHBLT = 77, EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81, EMR_EXTCREATEFONTINDIRECTW = 82, EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84, EMR_POLYBEZIER16 = 85, EMR_POLYGON16 = 86, EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88, EMR_POLYLINETO16 = 89, EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91, EMR_CREATEMONOBRUSH = 93, EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95, EMR_ALPHABLEND = 114, EMR_SMALLTEXTOUT = 108,
};

// Windows metafile record functions.
enum WmfFunc : std::uint16_t {
    META_EOF = 0x0000, META_SETBKCOLOR = 0x0201, META_SETBKMODE = 0x0102, META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104, META_SETPOLYFILLMODE = 0x0106, META_SETSTRETCHBLTMODE = 0x0107,
    META_SETTEXTCHAREXTRA = 0x0108, META_SETTEXTCOLOR = 0x0209, META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C, META_SETVIEWPORTORG = 0x020D, META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F, META_SCALEWINDOWEXT = 0x0410, META_OFFSETVIEWPORTORG = 0x0211,
    META_SCALEVIEWPORTEXT = 0x0412, META_LINETO = 0x0213, META_MOVETO = 0x0214,
    META_EXCLUDECLIPRECT = 0x0415, META_INTERSECTCLIPRECT = 0x0416, META_ARC = 0x0817,
    META_ELLIPSE = 0x0418, META_PIE = 0x081A, META_RECTANGLE = 0x041B, META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D, META_SAVEDC = 0x001E, META_SETPIXEL = 0x041F, META_OFFSETCLIPRGN = 0x0220,
    META_TEXTOUT = 0x0521, META_BITBLT = 0x0922, META_STRETCHBLT = 0x0B23, META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325, META_ESCAPE = 0x0626, META_RESTOREDC = 0x0127, META_FILLREGION = 0x0228,
    META_FRAMEREGION = 0x0429, META_PAINTREGION = 0x012B, META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D, META_SETTEXTALIGN = 0x012E, META_CHORD = 0x0830,
    META_EXTTEXTOUT = 0x0A32, META_SETDIBTODEV = 0x0D33, META_SELECTPALETTE = 0x0234,
    META_REALIZEPALETTE = 0x0035, META_POLYPOLYGON = 0x0538, META_DIBBITBLT = 0x0940,
    META_DIBSTRETCHBLT = 0x0B41, META_DIBCREATEPATTERNBRUSH = 0x0142, META_STRETCHDIB = 0x0F43,
    META_DELETEOBJECT = 0x01F0, META_CREATEPALETTE = 0x00F7, META_CREATEPATTERNBRUSH = 0x01F9,
    META_CREATEPENINDIRECT = 0x02FA, META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC, META_CREATEREGION = 0x06FF,
};

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
constexpr std::uint32_t kEmfSignature = 0x464D4520u; // " EMF"

// GDI codes used in records.
constexpr std::uint32_t BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2, BS_PATTERN = 3, BS_DIBPATTERN = 5,
                        BS_DIBPATTERNPT = 6;
constexpr std::uint32_t PS_NULL = 5, PS_USERSTYLE = 7, PS_STYLE_MASK = 0xF, PS_GEOMETRIC = 0x10000;
constexpr std::uint32_t SRCCOPY = 0x00CC0020, SRCPAINT = 0x00EE0086, SRCAND = 0x008800C6,
                        SRCINVERT = 0x00660046, PATCOPY = 0x00F00021, BLACKNESS = 0x00000042,
                        WHITENESS = 0x00FF0062, DSTINVERT = 0x00550009, MERGECOPY = 0x00C000CA,
                        PATINVERT = 0x005A0049, NOTSRCCOPY = 0x00330008;
constexpr int MM_TEXT = 1, MM_LOMETRIC = 2, MM_HIMETRIC = 3, MM_LOENGLISH = 4, MM_HIENGLISH = 5,
              MM_TWIPS = 6, MM_ISOTROPIC = 7, MM_ANISOTROPIC = 8;
constexpr int RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5;

// A device-independent bitmap: the BITMAPINFO (header and colour table) and
// the pixel rows, bottom-up.
struct Dib {
    QByteArray info;
    QByteArray bits;
};
// Encodes a picture: 1-bit pictures (Format_Mono/MonoLSB) with their two
// colours, pictures with transparency as 32 bits (premultiplied when
// `premultiplied`), others as 24 bits.
Dib EncodeDib(const QImage& picture, bool premultiplied = false);
// A 1-bit DIB of a mono picture with the given two palette colours.
Dib EncodeMonoDib(const QImage& mono, COLORREF color0, COLORREF color1);
// Decodes a BITMAPINFO and its bits (bounded; throws FormatError through r).
// Supports 1, 4, 8, 16, 24 and 32 bits, BI_RGB, BI_BITFIELDS, RLE4, RLE8,
// and embedded PNG/JPEG. The result is ARGB32 (alpha only when the caller
// asks for it through `useAlpha`), or Format_Mono for 1-bit pictures when
// `keepMono` is set. `palette` receives the colour table. With an `area`
// (picture pixels, top row 0), only that area is made: the rows outside it
// are read over, never held.
QImage DecodeDib(ByteReader& r, const QByteArray& info, const QByteArray& bits, bool useAlpha = false,
                 bool keepMono = false, std::vector<COLORREF>* palette = nullptr, const QRect& area = QRect());
// The source rectangle `src` of a DIB (picture pixels, top row 0) drawn at
// width x height, nearest pixel, only the `part` of that target (target
// pixels; all of it when null): the rows are read one at a time in the
// order the bits hold them and only those the target takes are made, so
// time and memory follow the size drawn, not the picture's. ARGB32 (RGB32
// without alpha, every pixel opaque); a null
// image when nothing is left to draw. Throws FormatError through r.
QImage DecodeDibAt(ByteReader& r, const QByteArray& info, const QByteArray& bits, bool useAlpha, const QRect& src,
                   int width, int height, const QRect& part = QRect());
// The source rectangle `src` of a DIB drawn at width x height, only the
// `part` of that target (all of it when null), as DecodeDibAt makes it but
// a band of at most `bandRows` rows at a time, in the order the bits hold
// them: each band (its rows top first, ARGB32 or, without alpha, RGB32) is
// handed to `take` with its first row in the part, and let go, so no more
// than a band of the target is ever held, however large it is drawn.
// `take` returns false to stop. Throws FormatError through r.
void DecodeDibBands(ByteReader& r, const QByteArray& info, const QByteArray& bits, bool useAlpha, const QRect& src,
                    int width, int height, const QRect& part, int bandRows,
                    const std::function<bool(QImage& band, int top)>& take);
// The width and height a BITMAPINFO states (checked as DecodeDib checks it).
QSize DibSize(ByteReader& r, const QByteArray& info);
// The most pixels one picture made by the two decoders above held since
// the last call (then set back to 0).
qint64 TakeLargestDibForTests();
// The size in bytes a BITMAPINFO with this header needs (header + colours);
// throws FormatError through r for unusable headers.
std::size_t DibInfoSize(ByteReader& r, const QByteArray& info);

// Flattens a cubic Bézier from p0 with control points c1, c2 to p3 into
// points (p0 excluded), appended to out.
void FlattenBezier(QPointF p0, QPointF c1, QPointF c2, QPointF p3, std::vector<QPointF>& out);

// Points of an ellipse outline inscribed in r (for transformed output).
std::vector<QPointF> EllipsePoints(const QRectF& r, int segments = 72);

QColor ToQColor(COLORREF c);

// What a writer keeps of the selected brush to know when to make a new one.
// A pattern brush is written with its two colours fixed: bit 0 takes the text
// colour and bit 1 the background colour at drawing time.
struct BrushKey {
    BrushKind kind = BrushKind::Solid;
    COLORREF color = 0;
    int hatch = 0;
    const QImage* pattern = nullptr;
    COLORREF fore = 0, back = 0; // pattern colours
    bool operator==(const BrushKey&) const = default;
};
BrushKey BrushKeyOf(const Brush& brush, COLORREF textColor, COLORREF bkColor);

// The pen style written: styled pens wider than one pixel draw solid.
int WrittenPenStyle(const Pen& pen);

// Whether a state record must be written: true (and `sent` takes `want`)
// when the value was never sent or differs from what was.
template <class T, class U>
bool Changes(std::optional<T>& sent, const U& want)
{
    if (sent && *sent == want)
        return false;
    sent = want;
    return true;
}

// The four corners of r, clockwise from its top left.
std::vector<Point> CornersOf(const Rect& r);

// The advances of every character of text: the given ones, then the font's
// own for the characters past them.
std::vector<int> CompleteAdvances(const Font& font, int dpi, const QString& text, const std::vector<int>& given);

} // namespace plat::mf
