/*
 * Turns stored pens, brushes and fonts into canvas objects, draws lines and rectangles with them,
 * and passes pens, brushes and colours to and from field values. Both drawing functions return
 * early on a clear pen, hand wide dashed pens to the styled-line routines and draw the others with
 * the pen from ItemPen. They put the canvas pen and brush back before returning, so callers can
 * mix them freely. PenField and PenOfField share one text form and must change together.
 */
#include "design/ItemDrawing.h"

#include "foundation/StyledLines.h"
#include "platform/Canvas.h"
#include "platform/Fonts.h"
#include "platform/Numeric.h"
#include "platform/Screen.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

bool IsWideStyledPen(const TPenRecord& pen)
{
    return pen.width > 1 && pen.style >= lsDash && pen.style <= lsDashDotDot;
}

plat::Pen ItemPen(const TPenRecord& pen)
{
    plat::Pen p;
    // A style above psInsideFrame is drawn solid, and a negative stored width becomes 0.
    p.style = pen.style <= plat::psInsideFrame ? int(pen.style) : int(plat::psSolid);
    p.width = std::max(0, pen.width);
    p.color = pen.color;
    return p;
}

void DrawItemLine(plat::Canvas& canvas, const TPenRecord& pen, int x1, int y1, int x2, int y2, int clipBottom)
{
    if (pen.style == plat::psClear)
        return;
    // A vertical line is cut to the rows above the clip bottom.
    if (x1 == x2) {
        // With clipBottom 200, a vertical line from 10 to 300 is drawn from 10 to 200.
        y1 = std::min(y1, clipBottom);
        y2 = std::min(y2, clipBottom);
    }
    if (IsWideStyledPen(pen)) {
        const plat::Pen oldPen = canvas.pen();
        const plat::Brush oldBrush = canvas.brush();
        int phase = 0;
        DrawStyledLine(x1, y1, x2, y2, std::max({y1, y2, clipBottom}), phase, canvas, pen.style, pen.color, pen.width);
        canvas.setBrush(oldBrush);
        canvas.setPen(oldPen);
        return;
    }
    const plat::Pen old = canvas.setPen(ItemPen(pen));
    canvas.moveTo(x1, y1);
    canvas.lineTo(x2, y2);
    canvas.setPen(old);
}

void DrawItemRect(plat::Canvas& canvas, const plat::Rect& rect, const TPenRecord& pen, bool fill,
                  plat::COLORREF fillColour)
{
    // The fill comes before the pen test, so a rectangle with a clear pen still gets its fill.
    if (fill)
        canvas.fillRect(rect, plat::Brush::solid(fillColour));
    if (pen.style == plat::psClear)
        return;
    if (IsWideStyledPen(pen)) {
        const plat::Pen oldPen = canvas.pen();
        const plat::Brush oldBrush = canvas.brush();
        DrawStyledRect(rect, canvas, pen.style, pen.color, pen.width, false, 0);
        canvas.setBrush(oldBrush);
        canvas.setPen(oldPen);
        return;
    }
    const plat::Pen oldPen = canvas.setPen(ItemPen(pen));
    // The clear brush keeps rectangle() from painting the inside over the fill made above.
    const plat::Brush oldBrush = canvas.setBrush(plat::Brush::clear());
    canvas.rectangle(rect);
    canvas.setBrush(oldBrush);
    canvas.setPen(oldPen);
}

double DrawableInches(double inches)
{
    // Infinities give 0 like a NaN; only finite lengths are clamped, so 5000 becomes 1000.
    return std::isfinite(inches) ? std::clamp(inches, -1000.0, 1000.0) : 0.0;
}

int DrawablePoints(int points)
{
    return std::clamp(points, -kMaxDrawablePoints, kMaxDrawablePoints);
}

plat::Brush ItemBrush(const TBrushSpec& brush)
{
    if (brush.style == 0)
        return plat::Brush::solid(brush.color);
    // Styles 2 to 7 become hatch numbers 0 to 5; style 1 and anything above 7 end as the clear
    // brush.
    if (brush.style >= 2 && brush.style <= 7)
        return plat::Brush::hatched(brush.style - 2, brush.color);
    return plat::Brush::clear();
}

plat::Font ItemCanvasFont(const TItemFont& font, const plat::Canvas& canvas)
{
    return FontSpecToFont(font, canvas.dpiY());
}

plat::Size ItemTextExtent(const TItemFont& font, const QString& text)
{
    // The font and the measurer must use the same resolution, or the extent would not match the
    // font's size.
    const int ppi = plat::Screen::pixelsPerInch();
    return plat::TextMeasurer(FontSpecToFont(font, ppi), ppi).extent(text);
}

QString FixedText(double value, int decimals)
{
    return plat::FloatToFixed(value, std::clamp(decimals, 0, 20));
}

QVariant PenField(const TPenRecord& p)
{
    // Style 2, width 3 and colour 255 give "2/3/255"; a colour with its top bit set is written as
    // a negative number.
    return QStringLiteral("%1/%2/%3").arg(p.style).arg(p.width).arg(std::int32_t(p.color));
}

TPenRecord PenOfField(const QVariant& v, const TPenRecord& fallback)
{
    if (v.metaType() == QMetaType::fromType<TPenRecord>())
        return v.value<TPenRecord>();
    if (v.typeId() == QMetaType::QString) {
        const QStringList parts = v.toString().split(QLatin1Char('/'));
        bool ok1 = false, ok2 = false, ok3 = false;
        if (parts.size() == 3) {
            const int style = parts[0].trimmed().toInt(&ok1);
            const int width = parts[1].trimmed().toInt(&ok2);
            // Read as 64 bits and then cut to a COLORREF, so the negative form PenField writes
            // gives the same colour bits back.
            const qlonglong colour = parts[2].trimmed().toLongLong(&ok3);
            if (ok1 && ok2 && ok3 && style >= 0 && style <= 255)
                return MakePen(style, plat::COLORREF(colour), width);
        }
    }
    return fallback;
}

TBrushSpec BrushOfField(const QVariant& v, const TBrushSpec& fallback)
{
    if (v.metaType() == QMetaType::fromType<TBrushSpec>())
        return v.value<TBrushSpec>();
    return fallback;
}

plat::COLORREF ColorOfField(const QVariant& v, plat::COLORREF fallback)
{
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const qlonglong c = v.toLongLong(&ok);
    return ok ? plat::COLORREF(c) : fallback;
}
