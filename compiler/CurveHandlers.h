#pragma once
// The curve column (one curve on a value scale: line, block, symbols, fill
// and value labels along the column) and the cross-plot column (two curves,
// each filled towards a side, with their overlap filled by a third brush).

#include <cstdint>
#include <vector>

class TQNCompLog;
class TldCurve;
class TldCrossFill;

// Where the scale of a curve changes down the column: at a wrap crossing
// (wrap count) or at the boundary of another scale-table entry.
struct TScaleChange {
    double depth = 0;
    std::int32_t wrap = 0;
    std::int32_t entry = 0;
};

// Plots one curve column. The lithology column's profile calls it with a
// curve entity of its own.
void PlotCurve(TQNCompLog& compiler, const TldCurve& curve);

// Writes one cross-plot fill record followed by the outline of each curve's
// fill as a run of points (two runs, always closed).
void PlotCrossPlot(TQNCompLog& compiler, const TldCrossFill& crossPlot);

// Registers PlotCurve and PlotCrossPlot with the compiler's passes.
void RegisterCurveHandlers();
