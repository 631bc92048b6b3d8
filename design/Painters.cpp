/*
 * Draws three shapes on a canvas the caller has already set up: a vertical caption, a curve point
 * symbol and a tadpole. The functions share no data and hold no state, but they draw through the
 * canvas's own state. The caption reads the font and text colour from it, and the curve symbol
 * keeps the style and width of its current pen. Pens and brushes set here stay on the canvas
 * afterwards, so a caller that draws more must set its own again.
 */
#include "design/Painters.h"

#include "platform/Canvas.h"
#include "platform/Numeric.h"

#include <cmath>

void DrawVerticalText(plat::Canvas& canvas, const plat::Rect& rect, bool down, const QString& text,
                      plat::COLORREF backgroundColor, bool fill, int arrowStyle, bool arrows)
{
    const int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    const plat::COLORREF ground = fill ? backgroundColor : plat::clWhite;
    const plat::Brush brush = plat::Brush::solid(ground);
    canvas.setBrush(brush);
    canvas.fillRect(rect, brush);
    canvas.setBkMode(plat::bkOpaque);
    canvas.setBkColor(ground);

    // Measured before the font is turned, so w is the length the text will take down the column
    // and h its thickness across it.
    const plat::Size extent = canvas.textExtent(text);
    const int w = extent.cx;
    const int h = extent.cy;

    if (arrows) {
        canvas.setPen(plat::Pen{plat::psSolid, 0, canvas.textColor()});
        const int xc = (left + right) / 2;
        const int e = (bottom - top) / 20;
        const int a = h / 2;
        // With d at zero both head strokes run level with the tip and form a flat bar; with d
        // equal to a they slope back at 45 degrees.
        const int d = arrowStyle == 0 ? a : 0;
        canvas.moveTo(xc, top + w / 2);
        canvas.lineTo(xc, top + e);
        canvas.lineTo(xc - a, top + e + d);
        canvas.moveTo(xc, top + e);
        canvas.lineTo(xc + a, top + e + d);
        canvas.moveTo(xc, bottom - w / 2);
        canvas.lineTo(xc, bottom - e);
        canvas.lineTo(xc - a, bottom - e - d);
        canvas.moveTo(xc, bottom - e);
        canvas.lineTo(xc + a, bottom - e - d);
    }

    const plat::Font old = canvas.font();
    const int dpi = canvas.dpiY();
    const int size = -plat::MulDiv(old.height, 72, dpi);
    plat::Font turned = old;
    turned.escapement = down ? -900 : 900;
    turned.height = -plat::MulDiv(size, dpi, 72);
    canvas.setFont(turned);
    canvas.setTextAlign(plat::TA_CENTER | plat::TA_TOP);
    // TA_TOP anchors the top of the glyphs, which faces right when the text reads down and left
    // when it reads up, so the anchor moves half a text height to that side. In a column from 0 to
    // 100 with h = 20, x is 60 going down and 40 going up.
    const int x = down ? (left + right + h) / 2 : (left + right - h) / 2;
    canvas.textOut(x, (top + bottom) / 2, text);
    canvas.setFont(old);
}

void DrawCurveSymbol(plat::Canvas& canvas, plat::COLORREF color, const plat::Rect& box, int kind)
{
    const int left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    canvas.setBrush(plat::Brush::solid(plat::clWhite));
    canvas.fillRect(box, plat::Brush::solid(plat::clWhite));

    plat::Pen pen = canvas.pen();
    pen.color = color;
    canvas.setPen(pen);
    canvas.setBrush(plat::Brush::solid(kind >= 0 && kind <= 3 ? color : plat::clWhite));

    const int h = bottom - top;
    const int a = h / 2;
    const int t = h / 3;
    switch (kind) {
    case 0: case 4: case 8:
        canvas.rectangle(left, top, right, bottom);
        break;
    case 1: case 5: case 9:
        canvas.polygon({{left, top + a}, {left + a, top}, {right, top + a}, {left + a, bottom}});
        break;
    case 2: case 6: case 10:
        canvas.ellipse(left, top, right, bottom);
        break;
    case 3: case 7: case 11: {
        // 30 degrees in radians, which puts an equilateral triangle in the circle of radius a. A
        // box of 20 gives a = 10, dx = 1 and dy = 5, so the base runs from 1 to 19 at height 15.
        const double theta = 0.5235987;
        const int dx = plat::RoundHalfEven(a - a * std::cos(theta));
        const int dy = plat::RoundHalfEven(a - a * std::sin(theta));
        canvas.polygon({{left + a, top}, {left + dx, bottom - dy}, {right - dx, bottom - dy}});
        break;
    }
    case 12: {
        pen.width = 2;
        canvas.setPen(pen);
        const int m = (top + bottom) / 2;
        canvas.moveTo(left, m);
        canvas.lineTo(right, m);
        return;
    }
    default:
        return;
    }
    // Kind 12 and unknown kinds have returned by now, so only the outlined shapes of the third
    // group get the cross.
    if (kind >= 8 && kind <= 11) {
        canvas.moveTo(left + a, top + t);
        canvas.lineTo(left + a, bottom - t);
        canvas.moveTo(left + t, top + a);
        canvas.lineTo(right - t, top + a);
    }
}

void DrawTadpoleSymbol(plat::Canvas& canvas, plat::Point centre, int size, double azimuth, std::uint8_t style,
                       plat::COLORREF color)
{
    const int x = centre.x, y = centre.y;
    int r = size / 2;
    if (r < 1)
        r = 1;
    canvas.setPen(plat::Pen{plat::psSolid, plat::MulDiv(size, 1, 5), color});
    canvas.setBrush(style == 0 ? plat::Brush::solid(color) : plat::Brush::clear());
    canvas.ellipse(x - r, y - r, x + r, y + r);
    if (style == 2) {
        // 0.707 is about the cosine of 45 degrees, so the ends of the X land on the circle.
        const int g = plat::RoundHalfEven(r * 0.707);
        canvas.moveTo(x - g, y - g);
        canvas.lineTo(x + g, y + g);
        canvas.moveTo(x - g, y + g);
        canvas.lineTo(x + g, y - g);
    }
    const double theta = azimuth * 0.017453292519943295;
    const int dx = plat::RoundHalfEven(r * std::sin(theta));
    const int dy = plat::RoundHalfEven(r * std::cos(theta));
    // Canvas y grows downwards, hence the minus. Adding the same offset twice gives the tail: with
    // r = 10 and azimuth 90 it runs from x + 20 back to x + 10.
    const plat::Point e{x + dx, y - dy};
    const plat::Point t{e.x + dx, e.y - dy};
    canvas.moveTo(t.x, t.y);
    canvas.lineTo(e.x, e.y);
}
