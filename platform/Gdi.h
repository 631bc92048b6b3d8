#pragma once
// Drawing types with the meaning the stored files give them: colours are
// 0x00BBGGRR values, pen, brush and alignment codes are the numeric codes the
// files store. They become Qt types only inside the canvas back ends.

#include <cstdint>
#include <memory>
#include <vector>

#include <QImage>
#include <QString>

namespace plat {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// System colours carry 0x80 in the high byte and the system colour index below.
constexpr COLORREF kSysColorFlag = 0x80000000u;
constexpr COLORREF clWindow = 0x80000005u;
constexpr COLORREF clWindowText = 0x80000008u;
constexpr COLORREF clBtnFace = 0x8000000Fu;
constexpr COLORREF clHighlight = 0x8000000Du;
constexpr COLORREF clBlack = 0x000000u;
constexpr COLORREF clWhite = 0xFFFFFFu;
constexpr COLORREF clNone = 0x1FFFFFFFu;

// Resolves a system colour to its RGB value (a fixed light theme); plain
// colours are returned unchanged with the high byte cleared.
COLORREF ResolveColor(COLORREF c);

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Pen style codes as stored in files.
enum PenStyle : int {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5,
    psInsideFrame = 6,
    psUserStyle = 7, // no dashes of its own are ever set: drawn solid
    psAlternate = 8, // every other pixel
};

struct Pen {
    int style = psSolid;
    int width = 1; // device pixels; 0 draws one pixel wide
    COLORREF color = clBlack;
    friend bool operator==(const Pen&, const Pen&) = default;
};

// Hatch codes as stored in files.
enum HatchStyle : int {
    hsHorizontal = 0,
    hsVertical = 1,
    hsFDiagonal = 2, // top-left to bottom-right
    hsBDiagonal = 3, // bottom-left to top-right
    hsCross = 4,
    hsDiagCross = 5,
};

enum class BrushKind { Solid, Clear, Hatch, Pattern };

// A brush. A pattern brush is a 1-bit bitmap (QImage::Format_Mono, 8x8 or any
// size): bit 0 pixels take the text colour and bit 1 pixels the background
// colour of the canvas, as a monochrome pattern brush does.
struct Brush {
    BrushKind kind = BrushKind::Solid;
    COLORREF color = clWhite;
    int hatch = hsHorizontal;
    std::shared_ptr<const QImage> pattern;

    static Brush solid(COLORREF c) { return Brush{BrushKind::Solid, c, 0, nullptr}; }
    static Brush clear() { return Brush{BrushKind::Clear, clWhite, 0, nullptr}; }
    static Brush hatched(int hatchStyle, COLORREF c) { return Brush{BrushKind::Hatch, c, hatchStyle, nullptr}; }
    static Brush patterned(std::shared_ptr<const QImage> mono) { return Brush{BrushKind::Pattern, clBlack, 0, std::move(mono)}; }
};

// A logical font. Height follows the stored convention: negative is the
// character height in pixels, positive the cell height, 0 a default size.
struct Font {
    QString face = QStringLiteral("Arial");
    int height = -13;
    int width = 0;
    int escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;   // 700 is bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charSet = 0;
    friend bool operator==(const Font&, const Font&) = default;
};

enum BkMode : int { bkTransparent = 1, bkOpaque = 2 };
enum PolyFillMode : int { pfAlternate = 1, pfWinding = 2 };

// Text alignment flags.
enum TextAlignFlags : unsigned {
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
    TA_UPDATECP = 1,
};

// Word-wrapped text flags.
enum DrawTextFlags : unsigned {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_EXTERNALLEADING = 0x200,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_END_ELLIPSIS = 0x8000,
    DT_WORD_ELLIPSIS = 0x40000,
};

// ExtTextOut options.
enum ExtTextOutFlags : unsigned {
    ETO_OPAQUE = 0x2,
    ETO_CLIPPED = 0x4,
};

// Region combination modes.
enum class RegionOp { And, Or, Xor, Diff, Copy };

struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

// An affine world transform: x' = x*eM11 + y*eM21 + eDx, y' = x*eM12 + y*eM22 + eDy.
struct XForm {
    double eM11 = 1, eM12 = 0, eM21 = 0, eM22 = 1, eDx = 0, eDy = 0;
    bool isIdentity() const { return eM11 == 1 && eM12 == 0 && eM21 == 0 && eM22 == 1 && eDx == 0 && eDy == 0; }
    friend bool operator==(const XForm&, const XForm&) = default;
};

} // namespace plat
