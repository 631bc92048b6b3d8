// The annotation blocks of plot files: pattern and colour legends, the
// annotated axis and the text table, laid out in plot units and drawn
// through the interpreter's elementary operations.
#include "plotfile/PlotInterpreter.h"

#include "pagelayout/QWTricks.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace pfw {

namespace {

constexpr std::int32_t kWhite = 16777215;

// A polygon through the corners; the point list is left empty.
void DrawCorners(g_primal_object& plot, const TPolygonRecord& p, std::initializer_list<TPlotPoint> corners)
{
    // DrawPolygon takes its corners from the shared point list, so points left by an earlier
    // operation would become part of this shape.
    plot.Points.Clear();
    for (const TPlotPoint& c : corners)
        plot.Points.Add(c.X, c.Y);
    plot.DrawPolygon(p);
    plot.Points.Clear();
}

// The white, outlined frame of an annotation block.
void DrawFrame(g_primal_object& plot, decltype(TPolygonRecord::Layer) layer, const TPlotPen& pen, double x1,
               double y1, double x2, double y2)
{
    // The frame is filled, so it has to be drawn before the contents of its block or it would
    // cover them.
    TPolygonRecord p;
    p.Layer = layer;
    p.SolidFill = 1;
    p.FillColor = kWhite;
    p.Outline = 1;
    p.OutlinePen = pen;
    DrawCorners(plot, p, {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}});
}

// Angles are bearings: the 90 passed by the legends and the table makes text run along x. hAlign
// 0, 1 and 2 put the anchor at the start, middle and end of the text, and vAlign 1 centres it on
// y.
TTextRecord MakeText(std::int32_t layer, double x, double y, double height, double angle, int hAlign, int vAlign,
                     std::int32_t color, const QString& text, std::uint8_t opaque = 0, std::int32_t background = 0)
{
    TTextRecord t;
    t.Layer = layer;
    t.X = x;
    t.Y = y;
    t.Height = height;
    t.Angle = angle;
    t.HAlign = hAlign;
    t.VAlign = vAlign;
    t.Color = color;
    t.Opaque = opaque;
    t.Background = background;
    t.Text = text;
    t.Visible = 1;
    return t;
}

TPlotPoint Polar(double x, double y, double bearing, double radius)
{
    TPlotPoint p;
    qw::PolarToXY(p.X, p.Y, x, y, bearing, radius);
    return p;
}

QString Number(int decimals, double v)
{
    QString s;
    qw::FormatNumber(decimals, s, v);
    return s;
}

} // namespace

// ---------------------------------------------------------------- pattern legend

void g_primal_object::DrawPatternLegend(const TPatternLegendRecord& r)
{
    // An empty list draws nothing, not even the frame, and keeps the row height below from
    // dividing by zero.
    const int n = PatLegendList.Count();
    if (n == 0)
        return;
    // The layout runs down from y2 and right from x1, so the record must give Y2 as the top and X1
    // as the left edge; fabs makes only the two sizes positive.
    const double x1 = r.X1, y1 = r.Y1, x2 = r.X2, y2 = r.Y2;
    const double W = std::fabs(x2 - x1), H = std::fabs(y2 - y1);
    // The record's sizes are percentages, horizontal ones of the width and vertical ones of the
    // height: a swatch of 20 in a block 200 wide is 40 units.
    const double titleWidth = r.TitleMaxWidth * 0.01 * W, swatch = r.SwatchWidth * 0.01 * W;
    const double left = r.LeftMargin * 0.01 * W, gap = r.LabelGap * 0.01 * W, right = r.RightMargin * 0.01 * W;
    const double rowGap = r.RowGap * 0.01 * H;
    const double labelRoom = W - left - swatch - gap - right;
    const double titleBand = r.TitleFlag ? r.TitleBand * 0.01 * H : rowGap;
    // n rows have n + 1 gaps around them. With height 100, title band 20, gap 5 and three rows,
    // each row is (100 - 20 - 20) / 3 = 20 high: 75 to 55, 50 to 30 and 25 to 5, leaving the last
    // gap above the bottom edge.
    const double rowHeight = (H - titleBand - (n + 1) * rowGap) / n;

    if (r.Frame)
        DrawFrame(*this, r.Layer, r.Pen, x1, y1, x2, y2);
    if (r.TitleFlag) {
        // Text heights are in x units, so a height measured along y is multiplied by the vertical
        // exaggeration before the text is fitted.
        const double h = Fit(r.Title, titleBand * VerticalExaggeration, titleWidth, true);
        DrawText(MakeText(r.Layer, (x1 + x2) / 2, y2 - titleBand / 2, h, 90, 1, 1, 0, r.Title));
        if (r.Frame)
            DrawLine(r.Layer, r.Pen, x1, y2 - titleBand, x2, y2 - titleBand);
    }
    std::vector<TPatternLegendEntry> entries;
    for (int i = 0; i < n; ++i)
        entries.push_back(PatLegendList.Get(i));
    std::vector<double> middles;
    double y = y2 - titleBand;
    for (const TPatternLegendEntry& e : entries) {
        const double top = y - rowGap, bottom = top - rowHeight;
        TPolygonRecord p;
        p.Layer = r.Layer;
        p.SolidFill = r.SwatchSolid;
        p.FillColor = e.Background;
        p.Outline = r.Frame;
        p.OutlinePen = r.Pen;
        p.PatternFill = r.SwatchPattern;
        p.Pattern = e.Pattern;
        p.Density = e.Density;
        p.PatternPen = TPlotPen{0, e.PenWidth, e.PatternColor};
        DrawCorners(*this, p, {{x1 + left, bottom}, {x1 + left, top}, {x1 + swatch, top}, {x1 + swatch, bottom}});
        // The middles are kept because the row lines and the labels are drawn in later passes,
        // after all the swatches.
        middles.push_back((top + bottom) / 2);
        y = bottom;
    }
    if (r.RowLines) {
        for (int i = 1; i < n; ++i) {
            // Half a row and half a gap below the middle of the row above, which is the centre of
            // the gap. In the example above, 65 - 10 - 2.5 = 52.5, between 55 and 50.
            const double ly = middles[std::size_t(i - 1)] - rowHeight / 2 - rowGap / 2;
            DrawLine(r.Layer, r.Pen, x2, ly, x1, ly);
        }
    }
    // One height serves all labels, so the longest, by character count, is the one fitted to the
    // room right of the swatch.
    QString longest;
    for (const TPatternLegendEntry& e : entries)
        if (e.Label.trimmed().size() > longest.size())
            longest = e.Label.trimmed();
    const double labelHeight = Fit(longest, rowHeight * VerticalExaggeration, labelRoom, true);
    for (int i = 0; i < n; ++i)
        DrawText(MakeText(r.Layer, x1 + left + swatch + gap, middles[std::size_t(i)], labelHeight, 90, 0, 1, 0,
                          entries[std::size_t(i)].Label));
}

// ---------------------------------------------------------------- colour legend

void g_primal_object::DrawColorLegend(const TColorLegendRecord& r)
{
    const double x1 = r.X1, x2 = r.X2;
    // y1 and y2 are not constant: the title band is taken off the top, and the continuous scale
    // later moves both ends inward.
    double y1 = r.Y1, y2 = r.Y2;
    const double W = std::fabs(x2 - x1), H = std::fabs(y2 - y1);
    const double titleWidth = r.TitleMaxWidth * 0.01 * W, swatch = r.SwatchWidth * 0.01 * W;
    const double left = r.LeftMargin * 0.01 * W, gap = r.LabelGap * 0.01 * W, right = r.RightMargin * 0.01 * W;
    double rowGap = r.RowGap * 0.01 * H;
    const double labelRoom = W - left - swatch - gap - right;
    const int decimals = r.FixedDecimals ? r.Decimals : 6;
    const double ve = VerticalExaggeration;

    if (r.Frame)
        DrawFrame(*this, r.Layer, r.Pen, x1, y1, x2, y2);
    double titleBand = 0;
    if (r.TitleFlag) {
        // The title band is a percentage of the width here, while the pattern legend takes it from
        // the height.
        titleBand = r.TitleBand * 0.01 * W;
        const double h = Fit(r.Title, 0.8 * titleBand * ve, titleWidth, false);
        DrawText(MakeText(r.Layer, (x1 + x2) / 2, y2 - titleBand / 2, h, 90, 1, 1, 0, r.Title));
        if (r.Frame)
            DrawLine(r.Layer, r.Pen, x1, y2 - titleBand, x2, y2 - titleBand);
    }
    y2 -= titleBand;

    // TextList is shared working space of the interpreter. It is cleared on entry and on both ways
    // out once it has been used.
    TextList.Clear();
    colorfill_object table;
    double zMin = r.ZMin, zMax = r.ZMax;
    // The labels are collected first, as their number and length set the row and text heights.
    // Mode 0 has one label per colour band, mode 8 has two fixed ones, and the other modes list
    // levels going down from the top value by the interval.
    if (r.Mode == 0) {
        table.Build(0, false, r.TableFile, 0, false, 0, r.Interval, zMax, zMin);
        for (const TColorBand& b : table.Bands)
            TextList.Add(Number(decimals, b.From) + QStringLiteral(" - ") + Number(decimals, b.To));
    } else if (r.Mode == 8) {
        TextList.Add(QStringLiteral("True (1)"));
        TextList.Add(QStringLiteral("False (2)"));
    } else if (r.Interval > 0 && std::isfinite(r.Interval)) {
        qw::SnapRangeToInterval(zMin, zMax, r.Interval);
        // An interval that would need more than kMaxTicks levels gives no labels at all, and the
        // legend then ends after its frame and title.
        if ((zMax - zMin) / r.Interval <= kMaxTicks) {
            int lines = 0;
            // The half interval of slack keeps the lowest level when repeated subtraction has
            // drifted slightly below it. From 0.3 down to 0 by 0.1, the limit is -0.05, so a value
            // just under 0 still counts and -0.1 does not.
            for (double v = zMax; v >= zMin - r.Interval / 2 && lines < kMaxTicks; v -= r.Interval, ++lines) {
                TextList.Add(Number(decimals, v));
                if (v - r.Interval == v)
                    break; // an interval below the values' precision
            }
        }
    }
    const int n = TextList.Count();
    if (n == 0) {
        TextList.Clear();
        return;
    }
    double rowHeight = ((y2 - y1) - (n + 1) * rowGap) / n;
    QString longest;
    for (int i = 0; i < n; ++i)
        if (TextList.Get(i).size() > longest.size())
            longest = TextList.Get(i);
    double labelHeight = Fit(longest, rowHeight * ve, labelRoom, true);
    const double xl = x1 + left, xr = xl + swatch, labelX = xr + gap;

    // Draws one row for the banded and the true/false legends: the swatch, its outline, a leader
    // across half the gap, and the label level with the swatch's middle. labelHeight is captured
    // by reference, so a height fitted later, as mode 8 does, is the one used.
    auto swatchBox = [&](double top, double bottom, std::int32_t color, const QString& label) {
        TQuadRecord q;
        q.Layer = r.Layer;
        q.X1 = xl; q.Y1 = bottom;
        q.X2 = xl; q.Y2 = top;
        q.X3 = xr; q.Y3 = top;
        q.X4 = xr; q.Y4 = bottom;
        q.FillColor = color;
        DrawQuad(q);
        if (r.SwatchOutline) {
            DrawLine(r.Layer, r.OutlinePen, xl, bottom, xl, top);
            DrawLine(r.Layer, r.OutlinePen, xl, top, xr, top);
            DrawLine(r.Layer, r.OutlinePen, xr, top, xr, bottom);
            DrawLine(r.Layer, r.OutlinePen, xr, bottom, xl, bottom);
        }
        const double mid = (top + bottom) / 2;
        if (r.Leader)
            DrawLine(r.Layer, r.LeaderPen, xr, mid, xr + gap / 2, mid);
        DrawText(MakeText(r.Layer, labelX, mid, labelHeight, 90, 0, 1, 0, label));
    };

    if (r.Mode == 0) {
        // Cannot be zero here: each band added one label, and an empty label list has already
        // returned.
        const int bands = int(table.Bands.size());
        rowHeight = ((y2 - y1) - (bands + 1) * rowGap) / bands;
        double top = y2 - rowGap;
        for (const TColorBand& b : table.Bands) {
            const double bottom = top - rowHeight;
            swatchBox(top, bottom, std::int32_t(b.Color),
                      Number(decimals, b.From) + QStringLiteral(" - ") + Number(decimals, b.To));
            top = bottom - rowGap;
        }
    } else if (r.Mode == 8) {
        // Two rows and three gaps: 100 high with gaps of 10 gives rows of 35.
        rowHeight = ((y2 - y1) - 3 * rowGap) * 0.5;
        labelHeight = Fit(QStringLiteral("False (2)"), rowHeight, labelRoom, true);
        const double top1 = y2 - rowGap, bottom1 = top1 - rowHeight;
        swatchBox(top1, bottom1, r.TrueColor, QStringLiteral("True (1)"));
        const double top2 = bottom1 - rowGap;
        swatchBox(top2, top2 - rowHeight, r.FalseColor, QStringLiteral("False (2)"));
    } else {
        // In the remaining modes the swatch is one continuous ramp, with labels centred on the
        // levels and not on rows. The first and last labels would stick out past its ends, so the
        // ramp is shortened at both ends by at least the measured text height.
        double w = 0, cap = 0;
        MeasureText(longest, labelHeight, w, cap);
        if (rowGap < cap)
            rowGap = cap;
        // The gap is compared with a text measure, which is in x units, so it is divided by the
        // exaggeration to become a distance along y. A zero exaggeration leaves the ends where
        // they are.
        if (ve != 0) {
            y2 -= rowGap / ve;
            y1 += rowGap / ve;
        }
        // n levels bound n - 1 cells: five levels over a height of 80 are 20 apart. A single level
        // takes the whole height as one cell.
        const double step = n > 1 ? (y2 - y1) / (n - 1) : (y2 - y1);
        TriangleList.Clear();
        std::vector<std::pair<double, double>> boxes;
        // Raising n to at least 2 gives a single level one cell to colour. Five levels run k from
        // 0 to 3.
        for (int k = 0; k + 1 < std::max(n, 2); ++k) {
            // The limit at y1 keeps rounding in the step from pushing the last cell below the
            // ramp.
            const double top = y2 - k * step, bottom = std::max(top - step, y1);
            const double zTop = std::max(r.ZMax - k * r.Interval, zMin);
            const double zBottom = std::max(zTop - r.Interval, zMin);
            // Each cell is split along a diagonal into two triangles. Both corners of a horizontal
            // edge carry the same value, so the value changes only with height.
            TriangleList.Add({xl, top, zTop}, {xr, top, zTop}, {xr, bottom, zBottom});
            TriangleList.Add({xl, top, zTop}, {xr, bottom, zBottom}, {xl, bottom, zBottom});
            boxes.push_back({top, bottom});
        }
        // The ramp goes through the same triangle colouring as a mesh, with this legend's mode,
        // interval and table, rather than picking colours of its own.
        TTriangleMeshRecord mesh;
        mesh.Layer = r.Layer;
        mesh.Mode = r.Mode;
        mesh.Interval = r.Interval;
        mesh.ZMax = zMax;
        mesh.ZMin = zMin;
        mesh.TableFile = r.TableFile;
        DrawColorTriangles(mesh);
        // Outlines follow the fill so that the coloured triangles do not cover them.
        if (r.SwatchOutline) {
            for (const auto& [top, bottom] : boxes) {
                DrawLine(r.Layer, r.OutlinePen, xl, bottom, xl, top);
                DrawLine(r.Layer, r.OutlinePen, xl, top, xr, top);
                DrawLine(r.Layer, r.OutlinePen, xr, top, xr, bottom);
                DrawLine(r.Layer, r.OutlinePen, xr, bottom, xl, bottom);
            }
        }
        for (int i = 0; i < n; ++i) {
            // Label i sits on the boundary between cells, so the first is at the top of the ramp
            // and, with two or more levels, the last is at its bottom.
            const double y = y2 - i * step;
            if (r.Leader)
                DrawLine(r.Layer, r.LeaderPen, xr, y, xr + gap / 2, y);
            DrawText(MakeText(r.Layer, labelX, y, labelHeight, 90, 0, 1, 0, TextList.Get(i)));
        }
    }
    TextList.Clear();
}

// ---------------------------------------------------------------- axis

void g_primal_object::DrawAnnotatedAxis(const TAxisRecord& r)
{
    DrawLine(r.Layer, r.Pen, r.X1, r.Y1, r.X2, r.Y2);
    double ax = r.X1, ay = r.Y1, bx = r.X2, by = r.Y2, v1 = r.Value1, v2 = r.Value2;
    bool side = r.Side != 0;
    // From here on the values rise from a to b. Swapping the ends turns the bearing round, so the
    // side flips too and the ticks stay where they were: bearing 90 with the side set gives 180,
    // and 270 with it cleared gives 180 as well.
    if (v2 < v1) {
        std::swap(ax, bx);
        std::swap(ay, by);
        std::swap(v1, v2);
        side = !side;
    }
    const double bearing = qw::PointBearing(qw::MakePoint2D(ax, ay), qw::MakePoint2D(bx, by));
    double tickDir = side ? bearing + 90 : bearing - 90;
    qw::NormalizeAngle360(tickDir);
    const double L = std::hypot(bx - ax, by - ay);
    const double span = std::fabs(v2 - v1);
    // Equal end values would divide by zero; with a scale of 1 the one value falls on the start of
    // the axis.
    const double scale = span == 0 ? 1 : L / span;
    const int decimals = r.FixedDecimals ? r.Decimals : qw::DecimalsForSpan(v1, v2);
    const double tl = r.TickLength, lh = r.LabelHeight;

    double tickInterval = r.TickInterval, labelInterval = r.LabelInterval;
    // Without given intervals, the tick count comes from how many of the wider end label fit along
    // the axis. Length 100 and width 10 give 10, raised by half to 15. Fewer than 2, or a width of
    // zero, asks for 10.
    if (!r.IntervalsGiven) {
        double w1 = 0, w2 = 0, cap = 0;
        MeasureText(Number(decimals, v1), lh, w1, cap);
        MeasureText(Number(decimals, v2), lh, w2, cap);
        const double w = std::max(w1, w2);
        const double ratio = w > 0 ? L / w : 0;
        // The clamp keeps the ratio within the range of int before it is rounded, and a ratio that
        // is not finite counts as 0.
        int k = std::isfinite(ratio) ? plat::RoundHalfEven(std::clamp(ratio, 0.0, 1e6)) : 0;
        k = k < 2 ? 10 : plat::RoundHalfEven(1.5 * k);
        qw::NiceIntervals(k, tickInterval, labelInterval, v1, v2);
    }
    auto along = [&](double v) { return Polar(ax, ay, bearing, (v - v1) * scale); };
    // The multiples of an interval between the two values, at most kMaxTicks.
    auto multiples = [&](double interval) {
        std::vector<double> out;
        // The negated test also refuses a NaN interval. Any refusal gives an empty list, so the
        // axis is drawn without those ticks.
        if (!(interval > 0) || !std::isfinite(interval) || !std::isfinite(v1) || !std::isfinite(v2))
            return out;
        if (span / interval > kMaxTicks)
            return out;
        // The first multiple at or above v1: 3 with interval 5 starts at 5. Rounding in the
        // product can land just below v1, which the loop after it corrects.
        double v = std::ceil(v1 / interval) * interval;
        for (int i = 0; v < v1 && i < 64; ++i)
            v += interval;
        for (int i = 0; v <= v2 && i <= kMaxTicks; ++i) {
            out.push_back(v);
            // Each multiple is computed afresh from its index instead of adding the interval, so
            // rounding errors do not build up. For v1 = 3 and interval 5, ceil(0.6 + 0 + 1) * 5 =
            // 10, then ceil(0.6 + 1 + 1) * 5 = 15.
            const double next = std::ceil(v1 / interval + i + 1) * interval;
            if (!(next > v))
                break; // an interval below the values' precision
            v = next;
        }
        return out;
    };
    for (double v : multiples(tickInterval)) {
        const TPlotPoint p = along(v);
        TPlotPoint a = p, b = p;
        // Style 1 draws the tick away from the label side, style 2 towards it, and any other style
        // half on each; the full length is the same.
        if (r.TickStyle == 1)
            b = Polar(p.X, p.Y, tickDir - 180, tl);
        else if (r.TickStyle == 2)
            b = Polar(p.X, p.Y, tickDir, tl);
        else {
            a = Polar(p.X, p.Y, tickDir - 180, tl / 2);
            b = Polar(p.X, p.Y, tickDir, tl / 2);
        }
        DrawLine(r.Layer, r.Pen, a.X, a.Y, b.X, b.Y);
    }
    double widest = 0;
    if (r.LabelledTicks) {
        for (double v : multiples(labelInterval)) {
            const TPlotPoint p = along(v);
            TPlotPoint a = p, b = p, anchor;
            // Labelled ticks are half as long again as plain ones. The label anchor is on the
            // tickDir side in every style, half a tick length beyond the tick, or beyond the axis
            // where the tick points the other way.
            if (r.TickStyle == 1) {
                b = Polar(p.X, p.Y, tickDir - 180, 1.5 * tl);
                anchor = Polar(p.X, p.Y, tickDir, tl / 2);
            } else if (r.TickStyle == 2) {
                b = Polar(p.X, p.Y, tickDir, 1.5 * tl);
                anchor = Polar(p.X, p.Y, tickDir, 2 * tl);
            } else {
                // Style 3, and any other style, centred on the axis.
                a = Polar(p.X, p.Y, tickDir - 180, 0.75 * tl);
                b = Polar(p.X, p.Y, tickDir, 0.75 * tl);
                anchor = Polar(p.X, p.Y, tickDir, 1.25 * tl);
            }
            DrawLine(r.Layer, r.Pen, a.X, a.Y, b.X, b.Y);
            const QString text = Number(decimals, v);
            double w = 0, cap = 0;
            MeasureText(text, lh, w, cap);
            double angle;
            int hAlign, vAlign = 1;
            if (!r.LabelsParallel) {
                // Only labels standing across the axis need their width remembered, as it decides
                // how far out the title must go.
                widest = std::max(widest, w);
                // Text that would be upside down is turned by 180 degrees and anchored at its
                // other end, so it still extends away from the axis: direction 270 is drawn at
                // angle 90 with its end at the anchor.
                if (tickDir >= 180) {
                    angle = tickDir - 180;
                    hAlign = 2;
                } else {
                    angle = tickDir;
                    hAlign = 0;
                }
            } else {
                angle = bearing >= 180 ? bearing - 180 : bearing;
                hAlign = 1;
                // Turning the text over exchanges its upper and lower edges, so vAlign changes
                // with the turn as well as with the side.
                const bool high = bearing >= 180;
                vAlign = side ? (high ? 2 : 0) : (high ? 0 : 2);
                // Tests the label's two ends, half its width each way along the axis from the
                // anchor. If either fails, the label is left out, but its tick has already been
                // drawn.
                if (r.SkipCrossing) {
                    const TPlotPoint e1 = Polar(anchor.X, anchor.Y, bearing, w / 2);
                    const TPlotPoint e2 = Polar(anchor.X, anchor.Y, bearing - 180, w / 2);
                    double X = 0, Y = 0;
                    if (!qw::LineIntersection(X, Y, ax, ay, bx, by, e1.X, e1.Y) ||
                        !qw::LineIntersection(X, Y, ax, ay, bx, by, e2.X, e2.Y))
                        continue;
                }
            }
            DrawText(MakeText(r.Layer, anchor.X, anchor.Y, lh, angle, hAlign, vAlign, r.LabelColor, text,
                              r.LabelOpaque, r.LabelBackground));
        }
    }
    // The same text goes beyond both ends of the axis, a quarter of the label height away.
    // Alignments are opposite so that each copy runs outward, and they change places when the text
    // is turned over.
    if (!r.EndText.isEmpty()) {
        const TPlotPoint before = Polar(ax, ay, bearing - 180, lh / 4);
        const TPlotPoint after = Polar(bx, by, bearing, lh / 4);
        const bool high = bearing >= 180;
        const double angle = high ? bearing - 180 : bearing;
        DrawText(MakeText(r.Layer, before.X, before.Y, lh, angle, high ? 0 : 2, 1, r.LabelColor, r.EndText,
                          r.LabelOpaque, r.LabelBackground));
        DrawText(MakeText(r.Layer, after.X, after.Y, lh, angle, high ? 2 : 0, 1, r.LabelColor, r.EndText,
                          r.LabelOpaque, r.LabelBackground));
    }
    if (!r.Title.isEmpty()) {
        // Ticks take up room only where they reach the title's side, so style 1 adds nothing.
        const double tickPart = r.TickStyle == 2 ? 1.5 * tl : r.TickStyle == 3 ? 0.75 * tl : 0;
        // Labels along the axis take one text height of room, labels across it the widest one's
        // width.
        const double labelPart = !r.LabelledTicks ? 0 : (r.LabelsParallel ? lh : widest);
        // Stacks half the title, a small gap, the ticks and the labels outward from the axis.
        // Title height 4, label height 2, tick length 2 in style 2 and parallel labels give 2 +
        // 0.5 + 3 + 2 = 7.5.
        const double offset = r.TitleHeight / 2 + lh / 4 + tickPart + labelPart;
        const TPlotPoint p = Polar((ax + bx) / 2, (ay + by) / 2, tickDir, offset);
        double angle;
        int hAlign;
        if (r.TitleParallel) {
            angle = bearing >= 180 ? bearing - 180 : bearing;
            hAlign = 1;
        } else if (tickDir >= 180) {
            angle = tickDir - 180;
            hAlign = 2;
        } else {
            angle = tickDir;
            hAlign = 0;
        }
        DrawText(MakeText(r.Layer, p.X, p.Y, r.TitleHeight, angle, hAlign, 1, r.TitleColor, r.Title, r.TitleOpaque,
                          r.TitleBackground));
    }
}

// ---------------------------------------------------------------- text table

void g_primal_object::DrawTextTable(const TTextTableRecord& r)
{
    const int rows = TextTableList.Count();
    if (rows == 0)
        return;
    const double x1 = r.X1, y1 = r.Y1, x2 = r.X2, y2 = r.Y2;
    const double W = std::fabs(x2 - x1), H = std::fabs(y2 - y1);
    if (r.Frame)
        DrawFrame(*this, r.Layer, r.FramePen, x1, y1, x2, y2);
    // The title takes a row of the same height as the others: four rows and a title in a height of
    // 100 are 20 each.
    const int n = rows + (r.TitleFlag ? 1 : 0);
    const double rowHeight = H / n;
    double textHeight = rowHeight;
    double top = y2;
    if (r.TitleFlag) {
        const QString title = QLatin1Char(' ') + r.Title + QLatin1Char(' ');
        // The height fitted to the title is also the starting height for the cells, which can only
        // shrink from there.
        textHeight = Fit(title, textHeight, W, true);
        DrawText(MakeText(r.Layer, (x1 + x2) / 2, y2 - rowHeight / 2, textHeight, 90, 1, 1, r.TitleColor, title));
        if (r.Frame)
            DrawLine(r.Layer, r.FramePen, x1, y2 - rowHeight, x2, y2 - rowHeight);
        top = y2 - rowHeight;
    }
    std::vector<TTextTableRow> cells;
    for (int i = 0; i < rows; ++i) {
        TTextTableRow row = TextTableList.Get(i);
        // The blanks are added to a copy of the row and serve as cell margins, since they are
        // measured and drawn with the text.
        row.Left = QLatin1Char(' ') + row.Left + QLatin1Char(' ');
        row.Right = QLatin1Char(' ') + row.Right + QLatin1Char(' ');
        cells.push_back(row);
    }
    auto widest = [&](bool leftColumn, double height, QString* which) {
        double best = 0;
        for (const TTextTableRow& row : cells) {
            double w = 0, cap = 0;
            const QString& t = leftColumn ? row.Left : row.Right;
            MeasureText(t, height, w, cap);
            // The first row is taken even if it measures zero, so the caller gets a text to fit
            // whatever the widths are.
            if (w > best || (which && which->isEmpty())) {
                best = std::max(best, w);
                if (which)
                    *which = t;
            }
        }
        return best;
    };
    QString leftText, rightText;
    const double wl = widest(true, textHeight, &leftText);
    const double wr = widest(false, textHeight, &rightText);
    // The columns share the width in proportion to their widest texts: 30 and 10 in a table 80
    // wide give 60 and 20. If neither has any width, each gets half.
    const double share = (wl + wr) > 0 ? wl / (wl + wr) : 0.5;
    const double boundary = x1 + W * share;
    const double leftWidth = W * share, rightWidth = W * (1 - share);
    // One more blank on each side leaves some slack in the fit; these longer texts are measured
    // but not drawn.
    const QString leftPadded = QLatin1Char(' ') + leftText + QLatin1Char(' ');
    const QString rightPadded = QLatin1Char(' ') + rightText + QLatin1Char(' ');
    // Both columns shrink together by 5 percent a step until the widest text of each fits, or the
    // step limit is reached and the last height stands. The column boundary stays as computed
    // above.
    for (int i = 0; i < kMaxFitSteps; ++i) {
        double a = 0, b = 0, cap = 0;
        MeasureText(leftPadded, textHeight, a, cap);
        MeasureText(rightPadded, textHeight, b, cap);
        if (!(a > leftWidth || b > rightWidth))
            break;
        textHeight *= 0.95;
    }
    for (int i = 0; i < rows; ++i) {
        // Counted from below the title: with top 80 and rows of 20 the middles are 70, 50 and so
        // on.
        const double mid = top - (i + 0.5) * rowHeight;
        const TTextTableRow& row = cells[std::size_t(i)];
        // The anchor has to match the alignment passed with the text: the middle of the column for
        // 1, its right edge for 2, its left edge for 0.
        const double lx = r.LeftAlign == 1 ? x1 + leftWidth / 2 : r.LeftAlign == 2 ? boundary : x1;
        const double rx = r.RightAlign == 1 ? boundary + rightWidth / 2 : r.RightAlign == 2 ? x2 : boundary;
        DrawText(MakeText(r.Layer, lx, mid, textHeight, 90, std::clamp(r.LeftAlign, 0, 2), 1, r.LeftColor, row.Left));
        DrawText(
            MakeText(r.Layer, rx, mid, textHeight, 90, std::clamp(r.RightAlign, 0, 2), 1, r.RightColor, row.Right));
    }
    // Lines go between rows only, so the upper and lower edges are left to the frame and the title
    // line.
    if (r.RowLines)
        for (int i = 1; i < rows; ++i)
            DrawLine(r.Layer, r.RowPen, x1, top - i * rowHeight, x2, top - i * rowHeight);
    // Starts below the title row, which spans both columns.
    if (r.ColumnLine)
        DrawLine(r.Layer, r.ColumnPen, boundary, top, boundary, y1);
}

} // namespace pfw
