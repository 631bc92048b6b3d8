#pragma once
// Small drawing helpers of the body column placeholders.

#include "foundation/DrawRecords.h"
#include "platform/Gdi.h"

#include <QString>
#include <vector>

namespace plat {
class Canvas;
}

// The canvas brush of a stored brush: style 0 solid, 1 clear, 2 horizontal,
// 3 vertical, 4 forward diagonal, 5 backward diagonal, 6 cross, 7 diagonal
// cross; any other style is solid.
plat::Brush BrushFromSpec(const TBrushSpec& spec);
// The canvas pen of a stored pen.
plat::Pen PenFromRecord(const TPenRecord& pen);
// "%.*f" with the user's decimal separator.
QString LocaleFixed(double v, int decimals);
// A brush of one of the designer's placeholder brush bitmaps.
plat::Brush ItemBitmapBrush(int index);
// Lines from each point to the next with the pen (the dash pattern runs on
// from one segment to the next).
void DrawPenPolyline(plat::Canvas& canvas, const TPenRecord& pen, const std::vector<plat::Point>& points);
