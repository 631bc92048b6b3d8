/*
 * Turns each drawing call of the interpreter into one TPlotOp and passes it to Emit, which hands
 * it to the sink or stores it for Lines to print later. The overrides draw nothing: they copy
 * values from the record or the arguments. Polygons, strokes and rasters also read the point and
 * raster buffers held outside the record, so these must be filled before the call.
 */
#include "plotfile/PlotOps.h"

#include "platform/Numeric.h"

namespace pfw {

QString TPlotOp::ToText() const
{
    QStringList parts{Kind, QStringLiteral("layer=%1").arg(Layer)};
    // Only these three kinds show their pen. Circles, rectangles and rasters carry one in Pen that
    // the line leaves out.
    if (Kind == QLatin1String("line") || Kind == QLatin1String("points") || Kind == QLatin1String("polygon"))
        parts << QStringLiteral("pen=%1/%2/%3").arg(Pen.Style).arg(Pen.Width).arg(Pen.Color);
    parts << QStringLiteral("color=%1").arg(Color);
    for (const TPlotPoint& p : Points)
        parts << QStringLiteral("(%1,%2)").arg(plat::FloatToText(p.X), plat::FloatToText(p.Y));
    // Text is filled in last, so a sequence such as %1 inside it is not taken for a placeholder by
    // a later arg.
    if (Kind == QLatin1String("text"))
        parts << QStringLiteral("height=%1 angle=%2 align=%3/%4 \"%5\"")
                     .arg(plat::FloatToText(Height), plat::FloatToText(Angle))
                     .arg(HAlign)
                     .arg(VAlign)
                     .arg(Text);
    return parts.join(QLatin1Char(' '));
}

QStringList TPlotOpRecorder::Lines() const
{
    QStringList out;
    for (const TPlotOp& op : Ops)
        out << op.ToText();
    return out;
}

void TPlotOpRecorder::Emit(TPlotOp&& op)
{
    // The sink gets a reference to an operation that ends with the drawing call, so a sink that
    // keeps it must copy it.
    if (Sink)
        Sink(op);
    else
        Ops.push_back(std::move(op));
}

void TPlotOpRecorder::DrawCircle(const TCircleRecord& r)
{
    // The second point carries the radius: centre (5, 5) with radius 2 gives (5,5) and (7,5).
    TPlotOp op{QStringLiteral("circle"), r.Layer, r.FillColor, r.OutlinePen, {{r.X, r.Y}, {r.X + r.Radius, r.Y}}};
    Emit(std::move(op));
}

void TPlotOpRecorder::DrawLine(std::int32_t layer, const TPlotPen& pen, double x1, double y1, double x2, double y2)
{
    Emit(TPlotOp{QStringLiteral("line"), layer, pen.Color, pen, {{x1, y1}, {x2, y2}}});
}

void TPlotOpRecorder::StrokePoints(const TPlotPen& pen, int first, int last)
{
    TPlotOp op{QStringLiteral("points"), 0, pen.Color, pen, {}};
    // Both ends are inclusive and clamped to the buffer: with 5 points, -1 to 9 copies points 0 to
    // 4. An empty range still emits an operation, without points.
    for (int i = std::max(first, 0); i <= last && i < Points.Count(); ++i)
        op.Points.push_back(Points.Get(i));
    Emit(std::move(op));
}

void TPlotOpRecorder::DrawPolygon(const TPolygonRecord& r)
{
    // A colour of -1 means no solid fill.
    TPlotOp op{QStringLiteral("polygon"), r.Layer, r.SolidFill ? r.FillColor : -1, r.OutlinePen, {}};
    // Without an outline the record's own pen is dropped, so the line shows pen=5/0/0 whatever
    // OutlinePen held.
    if (!r.Outline)
        op.Pen = TPlotPen{5, 0, 0};
    for (int i = 0; i < Points.Count(); ++i)
        op.Points.push_back(Points.Get(i));
    if (r.PatternFill)
        op.Text = QStringLiteral("pattern %1").arg(r.Pattern);
    Emit(std::move(op));
}

void TPlotOpRecorder::SetProjectDimensions(const TProjectDimensionsRecord& r)
{
    Emit(TPlotOp{QStringLiteral("projectdimensions"), 0, 0, {}, {{r.XMin, r.YMin}, {r.XMax, r.YMax}}});
}

void TPlotOpRecorder::DrawQuad(const TQuadRecord& r)
{
    Emit(TPlotOp{QStringLiteral("quad"), r.Layer, r.FillColor, {},
                          {{r.X1, r.Y1}, {r.X2, r.Y2}, {r.X3, r.Y3}, {r.X4, r.Y4}}});
}

void TPlotOpRecorder::DrawRaster(const TRasterRecord& r)
{
    TPlotOp op{QStringLiteral("raster"), r.Layer, 0, r.FramePen, {{r.X1, r.Y1}, {r.X2, r.Y2}}};
    // The size is that of the loaded buffer, not the PictureBytes field of the record.
    op.Text = QStringLiteral("%1 bytes").arg(RasterBuffer.Size());
    Emit(std::move(op));
}

void TPlotOpRecorder::DrawRectangle(const TRectangleRecord& r)
{
    Emit(TPlotOp{QStringLiteral("rectangle"), r.Layer, r.SolidFill ? r.FillColor : -1, r.Pen,
                          {{r.X1, r.Y1}, {r.X2, r.Y2}}});
}

void TPlotOpRecorder::DrawText(const TTextRecord& r)
{
    TPlotOp op{QStringLiteral("text"), r.Layer, r.Color, {}, {{r.X, r.Y}}};
    op.Text = r.Text;
    op.Height = r.Height;
    op.Angle = r.Angle;
    op.HAlign = r.HAlign;
    op.VAlign = r.VAlign;
    Emit(std::move(op));
}

void TPlotOpRecorder::DrawTriangle(std::int32_t color, std::int32_t layer, TPlotPoint a, TPlotPoint b, TPlotPoint c)
{
    // The parameters put colour before layer, the constructor layer before colour. Both are int32,
    // so a swap would still compile.
    Emit(TPlotOp{QStringLiteral("triangle"), layer, color, {}, {a, b, c}});
}

} // namespace pfw
