#pragma once
// Small drawing and value helpers that the header items, body lines and
// text columns share for their placeholders and their field queries.

#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QString>
#include <QVariant>

namespace plat {
class Canvas;
}

// A dashed or dotted pen wider than one pixel: the platform would draw it
// solid, so it is drawn point by point with the styled-line routine, as the
// compiled log draws it.
bool IsWideStyledPen(const TPenRecord& pen);
// The canvas pen of a stored pen.
plat::Pen ItemPen(const TPenRecord& pen);
// One line in the pen's style, colour and width from (x1, y1) to (x2, y2),
// its dash pattern starting afresh; nothing is drawn below clipBottom.
void DrawItemLine(plat::Canvas& canvas, const TPenRecord& pen, int x1, int y1, int x2, int y2,
                  int clipBottom);
// A rectangle's edges in the pen (after filling it in fillColour when fill
// is set).
void DrawItemRect(plat::Canvas& canvas, const plat::Rect& rect, const TPenRecord& pen, bool fill,
                  plat::COLORREF fillColour);
// The canvas brush of a stored brush: 0 solid, 1 clear, 2 to 7 the hatches.
plat::Brush ItemBrush(const TBrushSpec& brush);
// The canvas font of an item font at the canvas's resolution.
plat::Font ItemCanvasFont(const TItemFont& font, const plat::Canvas& canvas);
// The extent of a text in an item font at the screen's resolution (what the
// designer measures its controls with).
plat::Size ItemTextExtent(const TItemFont& font, const QString& text);

// A length in inches held to what a page can draw (within 1000 inches; not
// a number gives 0); the stored value is not changed.
double DrawableInches(double inches);
// The largest font size in points a page draws (about 14 inches of text).
constexpr int kMaxDrawablePoints = 1000;
// A font size held within -kMaxDrawablePoints to kMaxDrawablePoints; the
// stored value is not changed.
int DrawablePoints(int points);

// "%.*f": a number with a number of decimals (held within 0 to 20).
QString FixedText(double value, int decimals);

// Field values by their XML keys, as every entity gives them: colours as
// quint32, a pen as its line-style text "style/width/colour" (the
// colour as a signed 32-bit value), brushes and fonts as TBrushSpec and
// TItemFont.
inline QVariant ColorField(plat::COLORREF c) { return QVariant::fromValue<quint32>(c); }
QVariant PenField(const TPenRecord& p);
inline QVariant BrushField(const TBrushSpec& b) { return QVariant::fromValue(b); }
inline QVariant FontField(const TItemFont& f) { return QVariant::fromValue(f); }
// Reading them back (a pen also from a TPenRecord value). Missing or
// foreign values give the fallback.
TPenRecord PenOfField(const QVariant& v, const TPenRecord& fallback = {});
TBrushSpec BrushOfField(const QVariant& v, const TBrushSpec& fallback = {});
plat::COLORREF ColorOfField(const QVariant& v, plat::COLORREF fallback = 0);
