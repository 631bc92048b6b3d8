/*
 * Builds pen records and turns a stored font record into a canvas font, by value and without
 * shared state.
 */
#include "foundation/DrawRecords.h"

#include "platform/Numeric.h"

void InitPen(TPenRecord& pen)
{
    pen = TPenRecord{};
}

TPenRecord MakePen(int style, plat::COLORREF color, int width)
{
    TPenRecord p;
    // The record keeps one byte, so only codes 0 to 255 survive unchanged.
    p.style = std::uint8_t(style);
    p.color = color;
    p.width = width;
    return p;
}

plat::Font FontSpecToFont(const TItemFont& font, int pixelsPerInch)
{
    const QString& name = font.name;
    const int size = font.size;
    const unsigned style = font.style;
    plat::Font f;
    f.face = name;
    // 12 points at 96 pixels per inch give -16.
    f.height = -plat::MulDiv(size, pixelsPerInch, 72);
    f.weight = (style & fsBold) ? 700 : 400;
    f.italic = (style & fsItalic) != 0;
    f.underline = (style & fsUnderline) != 0;
    f.strikeOut = (style & fsStrikeOut) != 0;
    return f;
}
