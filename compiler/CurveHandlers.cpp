/*
 * Draws curve columns and cross plots into the compiled log. For a curve it builds a table of
 * scales, opens the rows (a curve page, or positions computed from a trajectory), finds the first
 * drawable row and runs the passes its style asks for. The passes share the current scale entry
 * with its factor, and line and block passes note wraps that the legend reads afterwards, so the
 * legend has to come last. A cross plot opens one fill record and follows it with an outline run
 * for each of its two curves. Depths fall going down, so the log's top is the larger number.
 */
#include "compiler/CurveHandlers.h"

#include "compiler/CompLog.h"
#include "compiler/CompileSettings.h"
#include "compiler/CurveScale.h"
#include "compiler/Worm.h"
#include "compiledlog/GdObject.h"
#include "design/CurveColumns.h"
#include "foundation/DrawRecords.h"
#include "foundation/Messages.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "platform/Bytes.h"
#include "platform/Canvas.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"
#include "platform/Screen.h"

#include <QtEndian>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

// Between two rows a value may leave its scale this many times at most;
// more would fill the log with wrap lines.
constexpr int kMaxWrapsBetweenRows = 100000;
// A legend with more lines than this down the log has an interval too small
// to print.
constexpr double kMaxLegendLines = 1e6;
constexpr double kArrowSize = 0.125;

// NaN is tested as well as the missing marker, so neither reaches the scaling arithmetic.
bool isMissing(double v) { return std::isnan(v) || IsMissingValue(v); }

// A point coordinate in single precision, kept finite.
float pointCoord(double v) { return float(std::clamp(v, double(-FLT_MAX), double(FLT_MAX))); }

// Rows of n doubles of one curve page: the depth first and the curve's value
// at a fixed position. Rows made in memory (the worm's) are held whole; a
// curve page stays in its column file and is read through a window of rows
// that moves as the passes walk down the curve, so memory does not grow with
// the number of rows.
struct TCurveRows {
    // 32768 rows; with two columns of 8 bytes that is 512 KB held at a time.
    static constexpr std::size_t kWindowRows = 1 << 15;
    std::vector<double> values; // every row, or the window's rows
    // Doubles in one row, the depth included, so a plain depth and value curve has width 2 and its
    // value in column 1.
    int width = 2;
    int column = 1;
    std::unique_ptr<TColumnReader> page; // set for a file-backed curve
    std::size_t total = 0;                // rows in the file
    // Stays 0 for rows made in memory, which lets at() use the same index formula for both kinds.
    std::size_t windowStart = 0;
    std::size_t windowRows = 0;

    // A file-backed curve must answer with the file's total, because values then holds just the
    // window.
    std::size_t count() const { return page ? total : values.size() / std::size_t(width); }
    double depth(std::size_t i) { return at(i, 0); }
    double value(std::size_t i) { return at(i, std::size_t(column)); }

private:
    // The window moves when a row outside it is asked for. Passes therefore should walk forward;
    // jumping back and forth over long distances would reload the window at each jump.
    double at(std::size_t i, std::size_t k)
    {
        if (page && (i < windowStart || i >= windowStart + windowRows))
            load(i);
        return values[(i - windowStart) * std::size_t(width) + k];
    }
    void load(std::size_t i)
    {
        // A bad index has to stop here, since total - from below is unsigned and would wrap to a
        // huge row count.
        if (i >= total)
            throw std::out_of_range("curve row");
        const int size = 8 * width;
        // Starting a little before the row keeps a pass that looks back
        // one row within the window.
        const std::size_t from = i > 0 ? i - 1 : 0;
        // The last window is shorter. With 40000 rows and i = 32768, from is 32767 and n is 7233.
        const std::size_t n = std::min(kWindowRows, total - from);
        page->seekRecord(qint64(from), size);
        values.resize(n * std::size_t(width));
        for (std::size_t r = 0; r < n; ++r) {
            // Records are stored little-endian, so each double is converted instead of being
            // copied as raw bytes.
            const char* p = page->nextRecord(size);
            if (!p)
                throw plat::FormatError(QStringLiteral("The curve data ends early"));
            for (int k = 0; k < width; ++k)
                values[r * std::size_t(width) + std::size_t(k)] = qFromLittleEndian<double>(p + 8 * k);
        }
        // Set once the rows are in, since at() subtracts windowStart to find a row in values.
        windowStart = from;
        windowRows = n;
    }
};

// The rows of an opened curve page (kind 8), read from its file as needed.
TCurveRows readCurveRows(std::unique_ptr<TColumnReader> page, const QString& title)
{
    TCurveRows rows;
    rows.width = page->Width;
    // A negative column means none was given; the value then is the one right after the depth.
    rows.column = page->Column < 0 ? 1 : page->Column;
    // Checked once here, because at() adds the column to the row's offset and a column beyond the
    // width would read into the next row.
    if (rows.width < 2 || rows.column >= rows.width)
        throw plat::FormatError(QStringLiteral("The curve data \"") + title +
                                QStringLiteral("\" has no value column ") + QString::number(rows.column));
    // The count is taken before the reader is moved into rows, after which page is null.
    rows.total = std::size_t(page->recordCount(8 * rows.width));
    rows.page = std::move(page);
    return rows;
}

// ---------------------------------------------------------------------------
// One curve column: the working state shared by its passes.

class TCurvePlot {
public:
    // Compiler and curve are held by reference and must outlive the plot, which PlotCurve ensures
    // by keeping it on the stack for one Run().
    TCurvePlot(TQNCompLog& c, const TldCurve& e)
        : c(c), e(e), left(e.location().left), right(e.location().right), mode(e.wrap), linear(e.linear)
    {
    }

    void Run();

private:
    TQNCompLog& c;
    const TldCurve& e;
    const double left;
    const double right;
    const int mode;
    const bool linear;

    // The scale entries, with index pointing at the one in force. factor and reversed belong to
    // that entry, so each move of index has to be followed by computeFactor() before place() is
    // used.
    TScaleTable table;
    int index = 0;
    double factor = 0;
    bool reversed = false;
    TCurveRows rows;
    // First row that lies in the log and has a value; Run() sets it and the passes begin there.
    std::size_t start = 0;
    // Depth, wrap count and scale entry of changes met on the way down, in drawing order. The
    // legend consumes them from the front.
    std::vector<TScaleChange> changes;
    // The linear legend's label count, held to what the column can show.
    int labelCount = 0;

    const TScaleEntry& entry() const { return table[std::size_t(index)]; }
    bool inside(double d) const { return c.ClassifyInterval(d, d) == 1; }
    void computeFactor() { ComputeScaleFactor(entry().min, entry().max, right - left, linear, factor, reversed); }

    // Wraps and scales v with the current entry; returns x, sets the wrap count.
    double place(double v, int& wraps) const { return placeWith(entry(), v, wraps); }
    // Works on its own copy of v: WrapValue folds it into the scale, then ScaleValue turns it into
    // an x between left and right.
    double placeWith(const TScaleEntry& s, double v, int& wraps) const
    {
        wraps = WrapValue(v, mode, s.min, s.max, linear);
        double f = 0;
        bool rev = false;
        // The cached factor fits the current entry only. When a pass has just moved index and asks
        // for the old entry's x, the factor is worked out again for that entry.
        if (&s == &entry()) {
            f = factor;
            rev = reversed;
        } else {
            ComputeScaleFactor(s.min, s.max, right - left, linear, f, rev);
        }
        ScaleValue(linear, rev, f, s.min, s.max, left, right, v);
        return v;
    }
    void line(double x1, double y1, double x2, double y2) { c.DrawLine(false, x1, y1, x2, y2, kArrowSize); }
    // Every pass starts at the first drawable row with the entry of its depth.
    void beginPass()
    {
        // An earlier pass leaves index at the scale of its last row, so each pass must reset it or
        // its first point would be scaled wrongly.
        index = 0;
        SelectScaleEntry(table, index, rows.depth(start));
        computeFactor();
    }
    // Depth where entry `from` gives way to the current entry.
    double boundary(int from) const
    {
        // Entry 0 may carry zero depths, as the fixed and automatic scales do, so a return to it
        // is placed at the lower end of the entry being left.
        return index == 0 ? table[std::size_t(from)].lower : entry().upper;
    }
    // Edges a wrap crossing leaves and re-enters the column by.
    void crossingEdges(int delta, double& exitX, double& entryX) const
    {
        // On a scale rising to the right, a wrap count going up leaves at the right edge and comes
        // back at the left. A reversed scale or a falling count swaps the edges, and both together
        // cancel out.
        const bool exitRight = (delta > 0) != reversed;
        exitX = exitRight ? right : left;
        entryX = exitRight ? left : right;
    }
    // Returns the number of crossings without their direction, and stops the curve with an
    // exception before a wild value can produce a flood of lines.
    static int checkedWraps(int delta)
    {
        const int n = std::abs(delta);
        if (n > kMaxWrapsBetweenRows)
            throw plat::RangeError("A value wraps around the scale more than " +
                                   std::to_string(kMaxWrapsBetweenRows) + " times between two rows");
        return n;
    }

    void buildTable();
    bool loadRows();
    bool loadTrueDepthRows();
    void linePass();
    void blockPass();
    void symbolPass(bool withLine);
    void fillPass();
    void legend();
    void drawLabels(int wraps, int entryIndex, double depth, int regularIndex, bool vertical, double spacing);
};

// Mode 2 loads a table of scales by depth, mode 1 takes the range from the data, and other modes
// use the design's left and right values, which are also the fallback when no range is found.
// There is at least one entry in the last two cases, which table[0] relies on.
void TCurvePlot::buildTable()
{
    const double mn = e.leftValue, mx = e.rightValue;
    switch (e.scaleMode) {
    case 2:
        table = LoadScaleTable(*c.Data, e.entityName(), !linear, mn, mx);
        break;
    case 1: {
        double hi = 0, lo = 0;
        // For true depth the page's own values are not what is plotted, so its range is left to
        // loadTrueDepthRows(). A right value below the left asks for a reversed range.
        if (!e.trueDepth && c.Data->ColumnMinMax(e.entityName(), 8, hi, lo, mx < mn, linear))
            table = {TScaleEntry{0, 0, lo, hi}};
        else
            table = {TScaleEntry{0, 0, mn, mx}};
        break;
    }
    default:
        table = {TScaleEntry{0, 0, mn, mx}};
        break;
    }
}

// False means there is no data page for the curve; Run() then draws the legend alone.
bool TCurvePlot::loadRows()
{
    if (e.trueDepth)
        return loadTrueDepthRows();
    std::unique_ptr<TColumnReader> page = c.Data->OpenColumnData(e.entityName(), 8);
    if (!page)
        return false;
    StatusMessage(QStringLiteral("Copying curve data to stream..."));
    rows = readCurveRows(std::move(page), e.entityName());
    return true;
}

bool TCurvePlot::loadTrueDepthRows()
{
    StatusMessage(QStringLiteral("Creating the worm and copying to stream..."));
    std::unique_ptr<TColumnReader> page = c.Data->OpenColumnData(e.entityName(), 7);
    if (!page)
        return false;
    // The trajectory in 100 points from depth 0 down to the log's bottom.
    TWorm worm(100, 0.0, -c.LogBottom, 0.0, 0.0);
    // The trajectory is read into the worm completely, after which the page is no longer needed
    // and is closed.
    LoadTrajectory(worm, *page, e.dipFromVertical);
    page.reset();

    if (e.scaleMode == 1) {
        // The plotted values are vertical positions above the elevation, so
        // the automatic range is taken from them.
        double lo = std::min(worm.ZMin, 0.0) + c.Elevation;
        double hi = std::max(worm.ZMax, 0.0) + c.Elevation;
        // If no range can be made, the fixed scale from buildTable() stays in force.
        if (TBinaryData::NiceRange(lo, hi, e.rightValue < e.leftValue, linear))
            table = {TScaleEntry{0, 0, lo, hi}};
    }

    // Rows of (depth, vertical position) in a thousand steps down the log.
    rows = TCurveRows{};
    // A log from 0 to -500 gets a step of 0.5 and 1001 rows. Without any height there is a single
    // row, which avoids stepping by zero.
    const double step = (c.LogTop - c.LogBottom) / 1000;
    const int count = step > 0 ? 1001 : 1;
    rows.values.reserve(std::size_t(count) * 2);
    for (int i = 0; i < count; ++i) {
        // The last row takes the bottom itself, since a depth reached by multiplying could fall
        // just outside the log through rounding and be skipped.
        const double d = i == count - 1 && count > 1 ? c.LogBottom : c.LogTop - i * step;
        rows.values.push_back(d);
        rows.values.push_back(worm.MeasuredToVertical(d) + c.Elevation);
    }
    return true;
}

// The order matters: table before rows, because true depth may replace the table; start before the
// passes, which begin there; the legend after them, because it reads the changes they noted.
void TCurvePlot::Run()
{
    buildTable();
    if (!loadRows()) {
        if (e.legend.enabled) {
            c.SetFont(e.legend.font);
            legend();
        }
        return;
    }
    const std::size_t n = rows.count();
    bool found = false;
    for (std::size_t i = 0; i < n && !found; ++i)
        if (inside(rows.depth(i)) && !isMissing(rows.value(i))) {
            start = i;
            found = true;
        }
    // A symbol can stand on a single row, whereas a line or fill needs a second one. Style 1 is
    // let through as well, its line pass then drawing nothing.
    const bool symbolsOnly = e.style == 1 || e.style == 2;
    if (!found || (start + 1 == n && !symbolsOnly))
        return;

    index = 0;
    SelectScaleEntry(table, index, rows.depth(start));
    computeFactor();
    changes.clear();
    c.SetPen(e.pen);
    switch (e.style) {
    case 0: linePass(); break;
    case 1: symbolPass(true); break;
    case 2: symbolPass(false); break;
    case 3: blockPass(); break;
    case 4:
        // The fill goes first so that the line, and in style 5 the symbols, are drawn over it.
        fillPass();
        linePass();
        break;
    case 5:
        fillPass();
        linePass();
        symbolPass(false);
        break;
    default: break;
    }
    if (e.legend.enabled) {
        c.SetFont(e.legend.font);
        legend();
    }
}

// Joins consecutive rows by straight lines inside one line run. xp and dp are the previous point,
// k its wrap count, so a difference in wrap count between neighbours shows where the curve leaves
// the column.
void TCurvePlot::linePass()
{
    beginPass();
    c.BeginLineRun(e.pen.width, e.pen.color, e.pen.style);
    int k = 0;
    double xc = place(rows.value(start), k);
    double dc = rows.depth(start);
    bool gap = false;
    for (std::size_t i = start + 1; i < rows.count(); ++i) {
        const double xp = xc, dp = dc;
        dc = rows.depth(i);
        const double v = rows.value(i);
        // A missing value, or a point outside the log, breaks the curve.
        if (isMissing(v) || !inside(dc)) {
            gap = true;
            continue;
        }
        // The first row after a gap only sets the new starting point; joining it to the old one
        // would draw a line across the missing stretch.
        const bool restart = gap;
        gap = false;
        const int old = index;
        if (SelectScaleEntry(table, index, dc)) {
            int ignored = 0;
            // The row's value is placed on the old scale, for the piece down to the boundary. This
            // must precede computeFactor(), which switches the cached factor to the new entry.
            const double xOld = placeWith(table[std::size_t(old)], v, ignored);
            const double db = boundary(old);
            if (!restart)
                line(xp, dp, xOld, db);
            computeFactor();
            xc = place(v, k);
            // The legend needs the boundary's depth together with the new entry, so that it can
            // label the scale from there on.
            changes.push_back({db, k, index});
            // A row lying on the boundary needs no further piece, as its length would be zero.
            if (db <= dp && std::fabs(db - dc) > 1e-7)
                line(xc, db, xc, dc);
            continue;
        }
        int k2 = 0;
        xc = place(v, k2);
        const int delta = k2 - k;
        k = k2;
        if (restart)
            continue;
        if (delta == 0) {
            line(xp, dp, xc, dc);
            continue;
        }
        // Wrap crossing: n + 1 slanted pieces spaced evenly between the rows.
        changes.push_back({dc, k2, index});
        // Going from -10 to -14 with three wraps gives step 1 and four pieces: one to the exit
        // edge at -11, two across the whole column down to -13, and one from the entry edge to the
        // value at -14.
        const int n = checkedWraps(delta);
        const double step = (dp - dc) / (n + 1);
        double exitX = 0, entryX = 0;
        crossingEdges(delta, exitX, entryX);
        double d = dp;
        line(xp, d, exitX, d - step);
        for (int j = 0; j < n - 1; ++j) {
            d -= step;
            line(entryX, d, exitX, d - step);
        }
        d -= step;
        line(entryX, d, xc, dc);
    }
    // Closes the run opened above; the early continues in the loop leave it open on purpose, so
    // the whole curve stays in one run.
    c.EndRun();
}

// Draws the curve as steps: a row's value holds from the previous row's depth down to its own.
// Each step is a horizontal line at the upper depth followed by a vertical one at the value.
void TCurvePlot::blockPass()
{
    beginPass();
    int k = 0;
    double xc = place(rows.value(start), k);
    double dc = rows.depth(start);
    double xp = xc;
    bool hasValue = true;
    for (std::size_t i = start + 1; i < rows.count(); ++i) {
        const double d = rows.depth(i);
        const double v = rows.value(i);
        if (!inside(d))
            continue;
        // After a missing value the step is drawn at the missing row's depth
        // from the last value drawn.
        double dp = dc;
        // xp moves on only if the previous row had a value, so after a gap the step still starts
        // from the last real x.
        if (hasValue)
            xp = xc;
        dc = d;
        if (isMissing(v)) {
            hasValue = false;
            continue;
        }
        hasValue = true;
        const int old = index;
        if (SelectScaleEntry(table, index, dc)) {
            int ignored = 0;
            const double xOld = placeWith(table[std::size_t(old)], v, ignored);
            const double db = boundary(old);
            // The step is first drawn on the old scale down to the boundary; the remaining part
            // follows below on the new scale, at a new x for the same value.
            line(xp, dp, xOld, dp);
            line(xOld, dp, xOld, db);
            computeFactor();
            xc = place(v, k);
            if (std::fabs(db - dc) > 1e-7)
                line(xc, db, xc, dc);
            continue;
        }
        int k2 = 0;
        xc = place(v, k2);
        const int delta = k2 - k;
        k = k2;
        if (delta == 0) {
            line(xp, dp, xc, dp);
            line(xc, dp, xc, dc);
            continue;
        }
        // Wrap crossing: horizontal pieces in the upper quarter of the interval.
        changes.push_back({dc, k2, index});
        const int n = checkedWraps(delta);
        // From -10 to -18 with one wrap the step is 8 / 2 / 4 = 1: the exit line lies at -10, the
        // re-entry line at -11, and the vertical runs from there to -18.
        const double step = double(float((dp - dc) / (n + 1) / 4));
        double exitX = 0, entryX = 0;
        crossingEdges(delta, exitX, entryX);
        line(xp, dp, exitX, dp);
        for (int j = 0; j < n - 1; ++j) {
            dp -= step;
            line(entryX, dp, exitX, dp);
        }
        dp -= step;
        line(entryX, dp, xc, dp);
        line(xc, dp, xc, dc);
    }
}

void TCurvePlot::symbolPass(bool withLine)
{
    // Drawn first so the markers lie over the line. It also moves index to the end of the curve,
    // which is why beginPass() follows.
    if (withLine)
        linePass();
    // The size is half the given percentage of the column width: 10 in a column 2 wide gives 0.1.
    const float size = float(std::fabs(right - left) * e.symbolSize / 200.0);
    c.SetColor(e.symbolColor);
    beginPass();
    const TPenRecord pen = MakePen(0, e.symbolColor, 0);
    for (std::size_t i = start; i < rows.count(); ++i) {
        const double v = rows.value(i);
        if (isMissing(v))
            continue;
        const double d = rows.depth(i);
        // The scale follows the depth even for rows that turn out not to be drawn, so factor and
        // index stay in step.
        if (SelectScaleEntry(table, index, d))
            computeFactor();
        int k = 0;
        const double x = place(v, k);
        if (!inside(d))
            continue;
        c.SetPen(pen);
        c.DrawMarker(0, e.symbolKind, x, d, size, std::int32_t(e.symbolColor));
    }
}

// Traces the area between the curve and one column edge as a polygon: a point on the base edge,
// the curve's points downwards, then back along the base. A gap closes the polygon and a new one
// starts after it. Wrap counts are dropped here; the line pass is the one that notes them.
void TCurvePlot::fillPass()
{
    beginPass();
    const double base = e.fillLeftToRight ? left : right;
    auto open = [&] {
        // The ramp gets the column's edges and the direction of the scale, so colour follows the
        // position across the column instead of a single brush.
        if (e.valueColor)
            c.BeginRampPolygon(std::int32_t(e.minColor), std::int32_t(e.maxColor), left, right, reversed ? 0 : 1);
        else
            c.BeginPolygon(0, 1, 1.0f, 1.0f, e.background());
    };
    auto point = [&](double x, double d) { c.AddPoint(pointCoord(x), pointCoord(d)); };
    // Goes to the base edge at depth d and up along it to the polygon's start ds, then ends the
    // run that open() began.
    auto close = [&](double d, double ds) {
        point(base, d);
        point(base, ds);
        c.EndRun();
    };
    auto clampDepth = [&](double d) {
        TQNCompLog::ClampToRange(d, c.LogTop, c.LogBottom);
        return d;
    };

    double ds = rows.depth(start);
    open();
    point(base, ds);
    int k = 0;
    point(place(rows.value(start), k), ds);
    double last = ds;
    const std::size_t n = rows.count();
    for (std::size_t i = start + 1; i < n; ++i) {
        double dc = rows.depth(i);
        double v = rows.value(i);
        if (isMissing(v)) {
            // A gap ends this polygon on the base edge (inside the log).
            close(clampDepth(dc), ds);
            while (i < n && isMissing(rows.value(i)))
                ++i;
            // The data ended inside a gap. The polygon is closed already, so returning skips the
            // final close(), which would otherwise add to a run that is no longer open.
            if (i >= n)
                return;
            dc = rows.depth(i);
            v = rows.value(i);
            ds = dc;
            open();
            point(base, ds);
        }
        if (!inside(dc)) {
            // Remembers which end of the log the curve ran past, so the final close() lands on the
            // log's edge and not at a row outside it.
            last = dc < c.LogBottom ? c.LogBottom : c.LogTop;
            continue;
        }
        last = dc;
        const int old = index;
        if (SelectScaleEntry(table, index, dc)) {
            int ignored = 0;
            const double xOld = placeWith(table[std::size_t(old)], v, ignored);
            const double db = boundary(old);
            // Two points at the boundary, one on each scale, give the outline a level jump where
            // the scale changes instead of a slant.
            point(xOld, db);
            computeFactor();
            const double xNew = place(v, k);
            if (std::fabs(dc - db) > 1e-7)
                point(xNew, db);
            point(xNew, dc);
            continue;
        }
        point(place(v, k), dc);
    }
    close(last, ds);
}

// ---------------------------------------------------------------------------
// Value labels along the column.

void TCurvePlot::legend()
{
    // Walks down the log one interval at a time and prints the scale's values at each stop, while
    // taking the noted changes in order. w is the wrap count and regular the scale entry in force
    // at the current stop.
    const TCurveLegend& L = e.legend;
    const bool vertical = L.angle == -90;
    int regular = 0;
    const double ppi = plat::Screen::pixelsPerInch();
    const double scale = CurrentCompileSettings().scale;

    // The depth one label takes, measured on the work canvas.
    std::unique_ptr<plat::BitmapCanvas> own;
    plat::Canvas* canvas = c.WorkCanvas;
    if (!canvas) {
        own = std::make_unique<plat::BitmapCanvas>(50, 50, plat::Screen::pixelsPerInch());
        canvas = own.get();
    }
    const double larger = table[0].min > e.rightValue ? table[0].min : table[0].max;
    const plat::Font previous = canvas->setFont(FontSpecToFont(L.font, canvas->dpiY()));
    const plat::Size extent = canvas->textExtent(plat::FloatToFixed(larger, L.decimals));
    canvas->setFont(previous);
    // Pixels to paper inches to depth: a label 12 pixels high at 96 per inch and scale 100 takes
    // 12.5 units of depth.
    const double H = (vertical ? extent.cx : extent.cy) / ppi * scale;

    // More labels than the column has pixels could not be told apart: at
    // most one per pixel of its width, as the designer's placeholder shows
    // them (the design keeps its count).
    const double most = std::max(1.0, std::floor(std::fabs(right - left) * ppi));
    // A column 2 inches wide at 96 pixels per inch shows at most 193 labels, one at each end of
    // its 192 spaces.
    labelCount = L.labels > most + 1 ? int(most) + 1 : L.labels;
    const double spacing = plat::CheckedDiv(right - left, labelCount - 1);
    c.SetFont(L.font);
    // Written as a negation so that NaN is refused too. An interval of zero would never move d and
    // the loop below would not end.
    if (!(L.interval > 0) || (c.LogTop - c.LogBottom) / L.interval > kMaxLegendLines)
        throw plat::RangeError("The legend interval " + plat::FloatToText(L.interval).toStdString() +
                               " is too small for the log");
    // With the top at -120, interval 50 and no offset, the first stop is (-2 - 1) * 50 = -150.
    double d = (std::trunc(c.LogTop / L.interval) - 1) * L.interval - L.offset;
    const double tol = L.interval / 10;
    int w = 0;

    std::size_t next = 0;
    // The next change, or the sentinel below the log (which keeps the scale).
    auto take = [&]() -> std::optional<TScaleChange> {
        if (next < changes.size())
            return changes[next++];
        return std::nullopt;
    };
    std::optional<TScaleChange> change = take();
    // Once the changes are used up, the depth reported lies below the log, which ends the inner
    // loop and lets the outer one finish.
    auto changeDepth = [&] { return change ? change->depth : c.LogBottom - 10; };
    auto changeWrap = [&] { return change ? change->wrap : w; };
    auto changeEntry = [&] { return change ? change->entry : regular; };

    do {
        SelectScaleEntry(table, regular, d);
        const double dc = changeDepth();
        // Three cases, shown for d = -50, interval 50 and H = 12.5, so tol is 5. A change at -80
        // is at or below -67.5 and waits for a later stop. One at -60 lies in the label's own
        // space, below -42.5, and shares its label. One at -30 was passed on the way and is
        // handled before the label.
        if (d - tol - H >= dc) {
            drawLabels(w, regular, d, regular, vertical, spacing);
        } else if (dc < d - tol + H) {
            // One label serves both the stop and the change, because two would overprint each
            // other. It shows the scale after the change.
            drawLabels(changeWrap(), changeEntry(), L.onChange ? dc : d, regular, vertical, spacing);
            w = changeWrap();
            change = take();
        } else {
            // Several changes may lie between two stops; each is consumed so that w is right for
            // the label that follows.
            while (changeDepth() >= d - tol + H && changeDepth() >= c.LogBottom) {
                if (L.onChange)
                    drawLabels(changeWrap(), changeEntry(), changeDepth(), regular, vertical, spacing);
                w = changeWrap();
                change = take();
            }
            drawLabels(w, regular, d, regular, vertical, spacing);
        }
        d -= L.interval;
    } while (d - tol > c.LogBottom || changeDepth() > c.LogBottom);
}

// Prints one row of values. The entry's ends are first moved by the wrap count, so the labels show
// the values really plotted there, then spread over the column evenly or by decades.
void TCurvePlot::drawLabels(int wraps, int entryIndex, double d, int regularIndex, bool vertical, double spacing)
{
    if (d < c.LogBottom)
        return;
    const TCurveLegend& L = e.legend;
    const TScaleEntry& s = table[std::size_t(entryIndex)];
    const double m0 = s.min, m1 = s.max;
    double low = m0, high = m1;
    // A logarithmic scale wraps by whole scale widths in both wrap modes.
    const bool decadeShift = wraps != 0 && (mode == kWrapAround || mode == kWrapTenFold) && !linear;
    // Unwrapped values, and modes that do not wrap, keep the entry's own ends.
    if (wraps == 0 || mode == kWrapNone || mode == kWrapTruncate) {
    } else if (decadeShift) {
        // A scale from 0.2 to 20 is two decades wide, so one wrap makes it 20 to 2000.
        const double l0 = plat::CheckedLog10(m0), l1 = plat::CheckedLog10(m1);
        const double D = std::fabs(l1 - l0);
        low = std::pow(10.0, l0 + wraps * D);
        high = std::pow(10.0, l1 + wraps * D);
    } else if (mode == kWrapAround) {
        // A scale from 0 to 100 wrapped twice is labelled 200 to 300.
        const double shift = wraps * std::fabs(m1 - m0);
        low = m0 + shift;
        high = m1 + shift;
    } else if (mode == kWrapTenFold) {
        // Only the larger end grows: 0 to 150 with one wrap becomes 0 to 1500. The direction is
        // taken from the entry of the regular stop.
        const TScaleEntry& r = table[std::size_t(regularIndex)];
        if (r.min > r.max)
            low = std::pow(10.0, wraps) * m0;
        else
            high = std::pow(10.0, wraps) * m1;
    }

    const std::uint8_t transparent = L.transparent ? 1 : 0;
    const std::int32_t rotated = vertical ? 1 : 0;
    // One pixel in from the left edge, which keeps the first label off the column's border.
    const double firstX = left + 1.0 / plat::Screen::pixelsPerInch();
    auto text = [&](double x, std::int32_t align, std::uint8_t shift, const QString& t) {
        c.DrawDepthText(rotated, transparent, x, d, align, shift, t);
    };
    if (linear) {
        const int n = labelCount;
        const double stepValue = plat::CheckedDiv(high - low, n - 1);
        for (int i = 0; i < n; ++i) {
            // The last label takes the end value itself, so rounding in the steps cannot show
            // there. From 0 to 100 with five labels the step is 25.
            const QString t = plat::FloatToFixed(i == n - 1 ? high : low + i * stepValue, L.decimals);
            if (i == 0)
                text(firstX, vertical ? 8 : 0, 0, t);
            else if (i == n - 1)
                text(right, vertical ? 0 : 2, 0, t);
            else if (vertical)
                text(firstX + i * spacing, 0, 1, t);
            else
                text(firstX + i * spacing, 6, 0, t);
        }
        return;
    }
    // Rounded because the difference of two logarithms can miss a whole number slightly. From 0.2
    // to 2000 there are 4 decades, labelled 0.2, 2, 20, 200 and 2000.
    const int decades = plat::RoundHalfEven(std::fabs(plat::CheckedLog10(high) - plat::CheckedLog10(low)));
    const double logSpacing = plat::CheckedDiv(right - left, decades);
    // On a reversed scale the values fall from left to right, so each decade divides by ten.
    const double f = low > high ? 0.1 : 10;
    text(firstX, vertical ? 8 : 0, 0, FloatToSignificantText(low));
    double value = low;
    for (int i = 1; i < decades; ++i) {
        value *= f;
        text(left + i * logSpacing, vertical ? 8 : 0, 0, FloatToSignificantText(value));
    }
    text(right, vertical ? 0 : 2, 0, FloatToSignificantText(high));
}

// ---------------------------------------------------------------------------
// Cross plot: one outline run per curve.

void plotCrossCurve(TQNCompLog& c, const TCrossCurve& curve, double left, double right)
{
    const bool linear = curve.linear;
    TScaleTable table;
    // The same three scale modes as a curve column: fixed, automatic with the fixed range as
    // fallback, and a table by depth.
    if (curve.scaleMode == 0) {
        table = {TScaleEntry{0, 0, curve.leftValue, curve.rightValue}};
    } else if (curve.scaleMode == 1) {
        // The automatic range of the curve page the outline is drawn from.
        double hi = 0, lo = 0;
        if (c.Data->ColumnMinMax(curve.name, 8, hi, lo, curve.rightValue < curve.leftValue, linear))
            table = {TScaleEntry{0, 0, lo, hi}};
        else
            table = {TScaleEntry{0, 0, curve.leftValue, curve.rightValue}};
    } else {
        table = LoadScaleTable(*c.Data, curve.name, !linear, curve.leftValue, curve.rightValue);
    }
    std::unique_ptr<TColumnReader> page = c.Data->OpenColumnData(curve.name, 8);
    if (!page)
        return;
    TCurveRows rows = readCurveRows(std::move(page), curve.name);

    int index = 0;
    double factor = 0;
    bool reversed = false;
    ComputeScaleFactor(table[0].min, table[0].max, right - left, linear, factor, reversed);

    const std::size_t n = rows.count();
    std::size_t first = n;
    // Only the top is tested: rows above the log are skipped, and the outline starts at the first
    // value at or below it. Without such a row no points are added, and the caller still ends the
    // run.
    for (std::size_t i = 0; i < n; ++i)
        if (rows.depth(i) <= c.LogTop && !isMissing(rows.value(i))) {
            first = i;
            break;
        }
    if (first == n)
        return;
    const double base = curve.fillLeftToRight ? left : right;
    const double d0 = rows.depth(first);
    c.AddPoint(pointCoord(base), pointCoord(d0));
    double last = d0;
    for (std::size_t i = first; i < n; ++i) {
        const double d = rows.depth(i);
        // Noted before the tests below, so rows without a value or outside the log still decide
        // how far down the outline reaches.
        last = d;
        double v = rows.value(i);
        if (isMissing(v))
            continue;
        if (i != first && c.ClassifyInterval(d, d) != 1)
            continue;
        if (SelectScaleEntry(table, index, d))
            ComputeScaleFactor(table[std::size_t(index)].min, table[std::size_t(index)].max, right - left, linear,
                               factor, reversed);
        const TScaleEntry& s = table[std::size_t(index)];
        // Values beyond the scale are held at its ends. Wrapping would make the outline jump
        // across the column and spoil the areas between the two curves.
        WrapValue(v, kWrapTruncate, s.min, s.max, linear);
        ScaleValue(linear, reversed, factor, s.min, s.max, left, right, v);
        c.AddPoint(pointCoord(v), pointCoord(d));
    }
    // Data that runs on past the log is cut off at its bottom.
    if (c.ClassifyInterval(last, last) != 1)
        last = c.LogBottom;
    // Back to the base edge and up to the starting point, so the outline is a closed area that can
    // be filled.
    c.AddPoint(pointCoord(base), pointCoord(last));
    c.AddPoint(pointCoord(base), pointCoord(d0));
}

} // namespace

void PlotCurve(TQNCompLog& compiler, const TldCurve& curve)
{
    TCurvePlot plot(compiler, curve);
    plot.Run();
}

// Collects line and area styles of both curves and of their overlap into one record, which must be
// written before the outlines it applies to. The outlines follow in the order curve1, curve2,
// matching the record's numbering.
void PlotCrossPlot(TQNCompLog& c, const TldCrossFill& x)
{
    TCurveFill fill;
    fill.line1Color = x.curve1.pen.color;
    // A curve without a line still needs a style in the record; 5 takes its place.
    fill.line1Style = x.curve1.line ? x.curve1.pen.style : 5;
    fill.line1Width = x.curve1.pen.width;
    fill.area1Color = x.curve1.brush.color;
    fill.area1Kind = x.curve1.brush.style;
    fill.line2Color = x.curve2.pen.color;
    fill.line2Style = x.curve2.line ? x.curve2.pen.style : 5;
    fill.line2Width = x.curve2.pen.width;
    fill.area2Color = x.curve2.brush.color;
    fill.area2Kind = x.curve2.brush.style;
    fill.overlapColor = x.overplotBrush.color;
    fill.overlapKind = x.overplotBrush.style;
    c.BeginCurveFill(fill);
    const double left = x.location().left, right = x.location().right;
    for (const TCrossCurve* curve : {&x.curve1, &x.curve2}) {
        // Each curve's run is closed whatever happens to it, so the fill
        // record is always followed by its two runs.
        try {
            plotCrossCurve(c, *curve, left, right);
        } catch (const std::exception& ex) {
            // A failure is reported with the curve's name and does not stop the other curve from
            // being drawn.
            ShowWarning(QString::fromStdString(ex.what()) + QStringLiteral(" - processing ") + curve->name);
        }
        c.EndRun();
    }
}

// Makes both plotters available to the compiler by name. The handlers receive a general entity, so
// each checks the actual type and throws if a name was paired with the wrong kind.
void RegisterCurveHandlers()
{
    TQNCompLog::RegisterHandler(QStringLiteral("PlotCurve"), [](TQNCompLog& c, TldBase& e) {
        const auto* curve = dynamic_cast<const TldCurve*>(&e);
        if (!curve)
            throw std::invalid_argument("The entity is not a curve column");
        PlotCurve(c, *curve);
    });
    TQNCompLog::RegisterHandler(QStringLiteral("PlotCrossPlot"), [](TQNCompLog& c, TldBase& e) {
        const auto* cross = dynamic_cast<const TldCrossFill*>(&e);
        if (!cross)
            throw std::invalid_argument("The entity is not a cross plot column");
        PlotCrossPlot(c, *cross);
    });
}
