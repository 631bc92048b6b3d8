/*
 * Stores and paints two kinds of body column, a single curve and a cross plot of two curves. A
 * static field table for each type ties XML child names to members, and saving, loading and lookup
 * by key all run over that table, so they stay in step. Painting uses sample shapes fitted to the
 * rectangle instead of measured values, and the order of the drawing steps decides what covers
 * what.
 */
#include "design/CurveColumns.h"

#include "design/BodyPaint.h"
#include "design/Painters.h"
#include "foundation/ColorRamp.h"
#include "foundation/Utils.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/Region.h"

// ---------------------------------------------------------------------------
// TldCurve

TldCurve::TldCurve(TDesignSection section)
    : TldBody(section)
{
    setType(etCurve);
    // Styles 4 and 5 use this inherited colour as their fill when valueColor is off.
    m_background = 0x0000FF;
}

std::span<const TFieldDef<TldCurve>> TldCurve::Fields()
{
    using T = TldCurve;
    using K = TFieldKind;
    // Static, because the returned span only points at the table. The cast is there because a
    // pointer to an inherited member has the base class's type.
    static const TFieldDef<T> table[] = {
        {u"BACKGROUND", K::Color, static_cast<plat::COLORREF T::*>(&T::m_background)},
        {u"Border", K::Bool, &T::border},
        {u"PEN", K::Pen, &T::pen},
        {u"MIN", K::Float, &T::leftValue},
        {u"MAX", K::Float, &T::rightValue},
        {u"LINEAR", K::Bool, &T::linear},
        {u"ONTOP", K::Bool, &T::gridsOnTop},
        {u"HORZGRID", K::HorzGrid, &T::valueGrid},
        {u"VERTGRID", K::VertGrid, &T::depthGrid},
        {u"WRAP", K::Byte, &T::wrap},
        {u"STYLE", K::Byte, &T::style},
        {u"SIZE", K::Byte, &T::symbolSize},
        {u"INDEX", K::Byte, &T::symbolKind},
        {u"COLOR", K::Color, &T::symbolColor},
        {u"LEGEND", K::Legend, &T::legend},
        {u"VALUECOLOR", K::Bool, &T::valueColor},
        {u"MINCOLOR", K::Color, &T::minColor},
        {u"MAXCOLOR", K::Color, &T::maxColor},
        {u"L2R", K::Bool, &T::fillLeftToRight},
        {u"TRUEDEPTH", K::Bool, &T::trueDepth},
        {u"VERTDIP", K::Bool, &T::dipFromVertical},
        {u"SCALE", K::Byte, &T::scaleMode},
    };
    return table;
}

void TldCurve::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldCurve>(*this, Fields(), element);
}

void TldCurve::LoadChild(const QDomElement& child)
{
    LoadFieldTable<TldCurve>(*this, Fields(), child);
}

QVariant TldCurve::FieldValue(QStringView key) const
{
    const QVariant v = FieldTableValue<TldCurve>(*this, Fields(), key);
    // An invalid value means that the table does not know the key, so the base class is asked
    // next.
    return v.isValid() ? v : TldBody::FieldValue(key);
}

int TldCurve::SymbolHalfSize() const
{
    // The width comes from the column's own bounds, not from the rectangle being painted. An odd
    // result goes up by one, so 3 becomes 4.
    const int controlWidth = Bounds().width();
    int h = plat::MulDiv(controlWidth, symbolSize, kBodyColumnHeight);
    if (h % 2 != 0)
        ++h;
    return h;
}

void TldCurve::DrawGrids(plat::Canvas& canvas, const plat::Rect& rect) const
{
    valueGrid.Draw(rect, canvas, leftValue, rightValue);
    depthGrid.Draw(rect, canvas);
}

void TldCurve::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    const auto sample = MakeSamplePoints(rect, fillLeftToRight);
    const std::vector<plat::Point> pts(sample.begin(), sample.end());
    if (!gridsOnTop)
        DrawGrids(canvas, rect);

    // The fill goes first, so that the line and symbols drawn later stay visible on it.
    if (style == 4 || style == 5) {
        canvas.setBrush(plat::Brush::solid(m_background));
        if (valueColor) {
            TDrawHSV ramp(canvas, minColor, maxColor, rect.width(), true);
            ramp.FillPolygon(pts, int(pts.size()) - 1, rect);
        } else {
            // The clear pen keeps the polygon from getting an outline of its own; the curve's pen
            // draws it below.
            canvas.setPen(plat::Pen{plat::psClear, 0, plat::clBlack});
            canvas.polygon(pts);
        }
    }
    if (style == 0 || style == 1 || style == 4 || style == 5)
        DrawPenPolyline(canvas, pen, pts);
    if (style == 1 || style == 2 || style == 5) {
        const int h = SymbolHalfSize();
        // Symbols sit on points 0 to 10, so the sample must hold at least eleven points.
        for (int i = 0; i <= 10; ++i) {
            const plat::Point p = pts[std::size_t(i)];
            DrawCurveSymbol(canvas, symbolColor, plat::Rect{p.x - h, p.y - h, p.x + h, p.y + h}, symbolKind);
        }
    }
    if (style == 3) {
        // One figure, so the dash pattern runs on through the staircase.
        std::vector<plat::Point> steps;
        steps.push_back(pts[0]);
        // Each step runs across at the old height, then down to the next point: (10,0) and (30,20)
        // give (10,0), (30,0), (30,20).
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            steps.push_back(plat::Point{pts[i + 1].x, pts[i].y});
            steps.push_back(pts[i + 1]);
        }
        DrawPenPolyline(canvas, pen, steps);
    }
    // Grids on top cover the curve, but the legend and border are still painted over them.
    if (gridsOnTop)
        DrawGrids(canvas, rect);
    if (legend.enabled)
        legend.Draw(canvas, rect, linear, leftValue, rightValue);
    if (border)
        DrawBorder(canvas, rect);
}

// ---------------------------------------------------------------------------
// TldCrossFill

std::span<const TFieldDef<TCrossCurve>> TCrossCurve::Fields()
{
    using T = TCrossCurve;
    using K = TFieldKind;
    // The names carry no suffix, so one table serves both curves: with the suffix _1, LEFT stands
    // for LEFT_1.
    static const TFieldDef<T> table[] = {
        {u"ENTNAME", K::Text, &T::name},
        {u"LEFT", K::Float, &T::leftValue},
        {u"RIGHT", K::Float, &T::rightValue},
        {u"LINEAR", K::Bool, &T::linear},
        {u"LINE", K::Bool, &T::line},
        {u"PEN", K::Pen, &T::pen},
        {u"BRUSH", K::Brush, &T::brush},
        {u"L2R", K::Bool, &T::fillLeftToRight},
        {u"SCALE", K::Byte, &T::scaleMode},
    };
    return table;
}

TldCrossFill::TldCrossFill(TDesignSection section)
    : TldBody(section)
{
    setType(etCrossPlot);
    curve1.pen = MakePen(0, 0xFF0000, 0);
    // Draw skips brushes of style 1, so by default neither curve has a fill of its own and only
    // the overlap is painted.
    curve1.brush = TBrushSpec{1, 0xFF0000};
    curve2.leftValue = 100.0;
    curve2.rightValue = 0.0;
    curve2.pen = MakePen(0, 0x008000, 0);
    curve2.brush = TBrushSpec{1, 0x008000};
    curve2.fillLeftToRight = false;
}

std::span<const TFieldDef<TldCrossFill>> TldCrossFill::Fields()
{
    using T = TldCrossFill;
    using K = TFieldKind;
    static const TFieldDef<T> table[] = {
        {u"Border", K::Bool, &T::border},
        {u"ONTOP", K::Bool, &T::gridsOnTop},
        {u"HORZGRID", K::HorzGrid, &T::valueGrid},
        {u"VERTGRID", K::VertGrid, &T::depthGrid},
        {u"BRUSH", K::Brush, &T::overplotBrush},
    };
    return table;
}

void TldCrossFill::SaveChildren(QDomElement& element) const
{
    SaveFieldTable<TldCrossFill>(*this, Fields(), element);
    SaveFieldTable<TCrossCurve>(curve1, TCrossCurve::Fields(), element, u"_1");
    SaveFieldTable<TCrossCurve>(curve2, TCrossCurve::Fields(), element, u"_2");
}

void TldCrossFill::LoadChild(const QDomElement& child)
{
    // The || stops at the first table that accepts the child, so the later ones are tried only
    // after a miss.
    LoadFieldTable<TldCrossFill>(*this, Fields(), child)
        || LoadFieldTable<TCrossCurve>(curve1, TCrossCurve::Fields(), child, u"_1")
        || LoadFieldTable<TCrossCurve>(curve2, TCrossCurve::Fields(), child, u"_2");
}

bool TldCrossFill::LoadFromXML(const QDomElement& element)
{
    // The column has no entity name of its own: an ENTNAME child is ignored.
    const QString keep = m_entityName;
    const bool ok = TldBody::LoadFromXML(element);
    // Put back whether or not the load succeeded.
    m_entityName = keep;
    return ok;
}

QVariant TldCrossFill::FieldValue(QStringView key) const
{
    QVariant v = FieldTableValue<TldCrossFill>(*this, Fields(), key);
    if (!v.isValid())
        v = FieldTableValue<TCrossCurve>(curve1, TCrossCurve::Fields(), key, u"_1");
    if (!v.isValid())
        v = FieldTableValue<TCrossCurve>(curve2, TCrossCurve::Fields(), key, u"_2");
    return v.isValid() ? v : TldBody::FieldValue(key);
}

std::vector<plat::Point> TldCrossFill::SamplePolygon(const plat::Rect& rect, int curve, bool leftToRight)
{
    const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    const int w = (R - L) / 10;
    std::vector<plat::Point> p;
    p.push_back(leftToRight ? plat::Point{L, T} : plat::Point{R, T});
    // Points lie 20 pixels apart from the top, and only the last one is tied to the bottom edge.
    // In a rectangle 100 wide and 200 high, w is 10 and the point at i = 4 is (60, 80) for curve
    // 1. Curve 2 counts from the right edge, which gives (30, 80). The two corner points close the
    // shape on the side being filled.
    if (curve == 1) {
        const int tenths[] = {3, 2, 3, 4, 6, 6, 7, 7, 6, 5, 2};
        for (int i = 0; i < 11; ++i)
            p.push_back(plat::Point{L + tenths[i] * w, i == 10 ? B : T + (i == 0 ? 0 : 20 * i)});
    } else {
        const int tenths[] = {3, 2, 4, 5, 7, 8, 8, 7, 6, 4, 3};
        for (int i = 0; i < 11; ++i)
            p.push_back(plat::Point{R - tenths[i] * w, i == 10 ? B : T + (i == 0 ? 0 : 20 * i)});
    }
    p.push_back(leftToRight ? plat::Point{L, B} : plat::Point{R, B});
    return p;
}

void TldCrossFill::DrawGrids(plat::Canvas& canvas, const plat::Rect& rect) const
{
    // The value grid follows the scale of curve 1 only.
    valueGrid.Draw(rect, canvas, curve1.leftValue, curve1.rightValue);
    depthGrid.Draw(rect, canvas);
}

void TldCrossFill::Draw(plat::Canvas& canvas, const plat::Rect& rect) const
{
    if (!gridsOnTop)
        DrawGrids(canvas, rect);
    const std::vector<plat::Point> p1 = SamplePolygon(rect, 1, curve1.fillLeftToRight);
    const std::vector<plat::Point> p2 = SamplePolygon(rect, 2, curve2.fillLeftToRight);
    plat::Region a = plat::Region::fromPolygon(p1, plat::pfWinding);
    plat::Region b = plat::Region::fromPolygon(p2, plat::pfWinding);
    plat::Region c = a;
    // The overlap must be taken before a and b are cut, since both lose it. In the example of
    // SamplePolygon with default fill sides, curve 1 covers 0 to 60 at height 80 and curve 2
    // covers 30 to 100. So c gets 30 to 60, a keeps 0 to 30 and b keeps 60 to 100, and no area is
    // filled twice.
    c.combine(b, plat::RegionOp::And);
    a.combine(c, plat::RegionOp::Diff);
    b.combine(c, plat::RegionOp::Diff);
    if (curve1.brush.style != 1)
        canvas.fillRegion(a, BrushFromSpec(curve1.brush));
    if (curve2.brush.style != 1)
        canvas.fillRegion(b, BrushFromSpec(curve2.brush));
    if (overplotBrush.style != 1)
        canvas.fillRegion(c, BrushFromSpec(overplotBrush));
    if (curve1.line)
        DrawPenPolyline(canvas, curve1.pen, p1);
    if (curve2.line)
        DrawPenPolyline(canvas, curve2.pen, p2);
    if (border)
        DrawBorder(canvas, rect);
    // Unlike in TldCurve, grids on top are painted over the border too.
    if (gridsOnTop)
        DrawGrids(canvas, rect);
}
