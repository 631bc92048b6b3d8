/*
 * Turns the overridden drawing calls into entries of `shapes` and `texts`, in call order, each
 * with the pen and brush or the text settings in force at that moment.
 */
#include "support/CallLogCanvas.h"

namespace testsupport {

void CallLogCanvas::doLine(plat::Point from, plat::Point to)
{
    shapes.push_back({ShapeCall::Line, {from.x, from.y, to.x, to.y}, pen().color, pen(), brush()});
}

void CallLogCanvas::doPolyline(const std::vector<plat::Point>& pts)
{
    // Three points give two Line entries; an empty or one-point list logs nothing.
    for (size_t i = 1; i < pts.size(); ++i)
        doLine(pts[i - 1], pts[i]);
}

void CallLogCanvas::doRectangle(const plat::Rect& r)
{
    shapes.push_back({ShapeCall::Rectangle, r, brush().color, pen(), brush()});
}

void CallLogCanvas::doEllipse(const plat::Rect& r)
{
    shapes.push_back({ShapeCall::Ellipse, r, brush().color, pen(), brush()});
}

void CallLogCanvas::doFillRect(const plat::Rect& r, const plat::Brush& b)
{
    shapes.push_back({ShapeCall::FillRect, r, b.color, pen(), b});
}

void CallLogCanvas::doSetPixel(int x, int y, plat::COLORREF c)
{
    // A pixel is kept as a one by one rectangle, so (5, 7) becomes {5, 7, 6, 8}.
    shapes.push_back({ShapeCall::Pixel, {x, y, x + 1, y + 1}, c, pen(), brush()});
}

void CallLogCanvas::doTextOut(int x, int y, unsigned, const plat::Rect*, const QString& text,
                              const std::vector<int>& dx)
{
    texts.push_back({x, y, text, dx, textAlign(), bkMode(), bkColor()});
}

} // namespace testsupport
