#pragma once
// An interpreter that records the elementary drawing operations a plot file
// makes, in plot units, instead of drawing them: for the plot tool's
// operation listing and for checking the composite operations.
#include "plotfile/PlotInterpreter.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace pfw {

struct TPlotOp {
    TPlotOp() = default;
    TPlotOp(QString kind, std::int32_t layer, std::int32_t color, TPlotPen pen, std::vector<TPlotPoint> points)
        : Kind(std::move(kind)), Layer(layer), Color(color), Pen(pen), Points(std::move(points)) {}
    QString Kind;                    // "line", "points", "polygon", "triangle", "quad", ...
    std::int32_t Layer = 0;
    std::int32_t Color = 0;          // fill, pen or text colour
    TPlotPen Pen;
    std::vector<TPlotPoint> Points;  // the corners or end points
    QString Text;                    // texts: the text
    double Height = 0;               // texts: the height
    double Angle = 0;                // texts and symbols: the angle
    int HAlign = 0;
    int VAlign = 0;
    // One line: the kind and its values.
    QString ToText() const;
};

class TPlotOpRecorder : public g_primal_object {
public:
    using g_primal_object::g_primal_object;
    // The operations made, in order; empty when a sink takes them.
    std::vector<TPlotOp> Ops;
    QStringList Lines() const;
    // When set, each operation goes to the sink as it is made and none is
    // kept (a listing of any length in constant memory).
    std::function<void(const TPlotOp&)> Sink;

    void DrawCircle(const TCircleRecord& r) override;
    void DrawLine(std::int32_t layer, const TPlotPen& pen, double x1, double y1, double x2, double y2) override;
    void StrokePoints(const TPlotPen& pen, int first, int last) override;
    void DrawPolygon(const TPolygonRecord& r) override;
    void SetProjectDimensions(const TProjectDimensionsRecord& r) override;
    void DrawQuad(const TQuadRecord& r) override;
    void DrawRaster(const TRasterRecord& r) override;
    void DrawRectangle(const TRectangleRecord& r) override;
    void DrawText(const TTextRecord& r) override;
    void DrawTriangle(std::int32_t color, std::int32_t layer, TPlotPoint a, TPlotPoint b, TPlotPoint c) override;

private:
    void Emit(TPlotOp&& op);
};

} // namespace pfw
