#pragma once
// The small value records that design entities store and hand to the XML
// routines: an inch rectangle, a pen, a brush and a font description.

#include "foundation/Utils.h"
#include "platform/Gdi.h"

#include <QString>
#include <cstdint>

// A location on the page in inches: left and top from the left and top edges
// of the entity's section.
struct TInchRect {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    friend bool operator==(const TInchRect&, const TInchRect&) = default;
};

// A pen as files store it: style code 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 clear, 6 inside frame; colour 0x00BBGGRR; width in
// pixels (0 draws the thinnest line).
struct TPenRecord {
    std::uint8_t style = 0;
    plat::COLORREF color = 0;
    std::int32_t width = 0;
    friend bool operator==(const TPenRecord&, const TPenRecord&) = default;
};

void InitPen(TPenRecord& pen);
TPenRecord MakePen(int style, plat::COLORREF color, int width);

// A brush: the brush-style ordinal (0 solid, 1 clear, 2 horizontal,
// 3 vertical, 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal
// cross) and a colour.
struct TBrushSpec {
    std::uint8_t style = 0;
    plat::COLORREF color = 0;
    friend bool operator==(const TBrushSpec&, const TBrushSpec&) = default;
};

// A font as entities store it (face name, size in points, style set,
// colour) is the item font record TItemFont of foundation/Utils.h.
using TFontSpec = TItemFont;

// The canvas font of such a record for a device of the given pixels per
// inch: character height -(size x ppi / 72) by multiply-divide.
plat::Font FontSpecToFont(const TItemFont& font, int pixelsPerInch);
