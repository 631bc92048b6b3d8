/*
 * Turns stored brush and pen records into canvas objects and formats numbers for the body column
 * drawings.
 */
#include "design/BodyPaint.h"

#include "design/DesignGlobals.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

plat::Brush BrushFromSpec(const TBrushSpec& spec)
{
    switch (spec.style) {
    case 1:
        return plat::Brush::clear();
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        // Hatch numbers start at 0, so style 2 gives 0 and style 7 gives 5.
        return plat::Brush::hatched(spec.style - 2, spec.color);
    default:
        return plat::Brush::solid(spec.color);
    }
}

plat::Pen PenFromRecord(const TPenRecord& pen)
{
    return plat::Pen{pen.style, pen.width, pen.color};
}

QString LocaleFixed(double v, int decimals)
{
    // Decimals outside 0 to 18 are held to the nearer limit, so -1 prints whole numbers.
    QString s = plat::FloatToFixed(v, std::clamp(decimals, 0, 18));
    const QChar sep = plat::UserLocale::current().decimalSeparator;
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

plat::Brush ItemBitmapBrush(int index)
{
    return plat::Brush::patterned(ItemBrushBitmap(index));
}

void DrawPenPolyline(plat::Canvas& canvas, const TPenRecord& pen, const std::vector<plat::Point>& points)
{
    // Fewer than two points leave the canvas pen untouched.
    if (points.size() < 2)
        return;
    canvas.setPen(PenFromRecord(pen));
    canvas.polyline(points);
}
