#pragma once
// Painters that entity placeholders and the designer's dialogs share.

#include "platform/Gdi.h"

#include <QString>
#include <cstdint>

namespace plat {
class Canvas;
}

// Text turned by 90 degrees in a rectangle, centred both ways, with arrows
// filling the space above and below it when asked. Uses the canvas font and
// its text colour. arrowStyle 0 arrow heads, 1 flat bars.
void DrawVerticalText(plat::Canvas& canvas, const plat::Rect& rect, bool down, const QString& text,
                      plat::COLORREF backgroundColor, bool fill, int arrowStyle, bool arrows);

// One of the 13 curve point symbols filling the box (kinds 0-3 solid square,
// diamond, circle, triangle; 4-7 hollow; 8-11 hollow with a cross; 12 a
// horizontal line of pen width 2; others leave the box white).
void DrawCurveSymbol(plat::Canvas& canvas, plat::COLORREF color, const plat::Rect& box, int kind);

// One tadpole: a circle of radius size / 2 (at least 1) with a pen of width
// size / 5, solid (style 0), hollow (1) or hollow with an X (2), and a tail
// one radius long from the circle's edge in the azimuth direction (degrees
// clockwise from up).
void DrawTadpoleSymbol(plat::Canvas& canvas, plat::Point centre, int size, double azimuth, std::uint8_t style,
                       plat::COLORREF color);
