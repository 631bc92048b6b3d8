// The bar-graph column (one bar per interval, its length following the
// interval's value on a linear or logarithmic scale) and the bar-graph value
// column (the value of every interval printed at the interval's middle).

#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"

#include "design/BarGraphColumns.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <cmath>
#include <utility>

namespace {

// One entry of a value scale: the depths over which it applies (entry 0,
// the default, applies wherever no other does) and the values at the
// column's left and right edges.
struct TScaleEntry {
    double upper = 0;
    double lower = 0;
    double min = 0;
    double max = 0;
};
using TScaleTable = std::vector<TScaleEntry>;

// The scale table of a column from its user scale-table page: entry 0 is the
// design scale; every record takes the design's direction; a logarithmic
// table keeps only records with both values above 0.
TScaleTable LoadScaleTable(TQNCompLog& c, const QString& title, bool logarithmic, double min, double max)
{
    TScaleTable table{TScaleEntry{0, 0, min, max}};
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(title, 34);
    if (!reader)
        return table;
    const bool reversed = min > max;
    QByteArray rec;
    while (reader->readRecord(colfile::ScaleTableRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        const colfile::ScaleTableRecord s = colfile::ScaleTableRecord::decode(r);
        TScaleEntry e{s.top, s.base, s.left, s.right};
        if ((reversed && e.min < e.max) || (!reversed && e.min > e.max))
            std::swap(e.min, e.max);
        if (logarithmic && !(e.min > 0 && e.max > 0))
            continue;
        table.push_back(e);
    }
    return table;
}

// Index of the first entry from 1 on whose depths hold the depth, or 0;
// true when the index changed.
bool SelectScaleEntry(const TScaleTable& table, int& index, double depth)
{
    int found = 0;
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i].lower < depth && depth <= table[i].upper) {
            found = int(i);
            break;
        }
    const bool changed = found != index;
    index = found;
    return changed;
}

// Inches per value unit (per decade on a logarithmic scale) and direction.
double ScaleFactor(const TScaleEntry& e, bool linear, double width, bool& reversed)
{
    reversed = e.min > e.max;
    if (linear)
        return plat::CheckedDiv(width, std::fabs(e.max - e.min));
    return plat::CheckedDiv(width, std::fabs(plat::CheckedLog10(e.max) - plat::CheckedLog10(e.min)));
}

// The x of a value: a lies at L and b at R in both directions.
double ScaleValue(bool linear, bool reversed, double f, double a, double b, double l, double r, double v)
{
    if (linear)
        return reversed ? r - (v - b) * f : l + (v - a) * f;
    if (v <= 0)
        return reversed ? r : l;
    if (!reversed)
        return v < a ? l : l + std::fabs(f * (plat::CheckedLog10(a) - std::log10(v)));
    return v < b ? r : r - std::fabs(f * (plat::CheckedLog10(b) - std::log10(v)));
}

// The value text of the interval page in use: the first text is position 2.
QString ValueText(const colfile::IntervalRow& row, int position)
{
    const int i = position - 2;
    return i >= 0 && i < row.values.size() ? row.values[i] : QString();
}

// A value text as a number: the data file's '.' form, else the user's form
// (texts typed into the data editor); 1e308 (no value) when it is neither.
double ValueOfText(const QString& text, bool& converted)
{
    double v = 0;
    converted = plat::TextToFloat(text, v) || plat::UserLocale::current().parse(text, v);
    if (converted && !std::isfinite(v))
        converted = false;
    return converted ? v : colfile::kNoValue;
}

// Reads the rows of an interval page one by one.
class TIntervalRows {
public:
    explicit TIntervalRows(TColumnReader& reader)
        : m_reader(reader), m_width(reader.Width), m_position(reader.Column < 0 ? 2 : reader.Column)
    {
    }
    bool Next(colfile::IntervalRow& row)
    {
        if (m_width < 2 || !m_reader.readRecord(colfile::IntervalRow::rowSize(m_width), m_rec))
            return false;
        plat::ByteReader r(m_rec);
        row = colfile::IntervalRow::decode(r, m_width);
        return true;
    }
    int Position() const { return m_position; }

private:
    TColumnReader& m_reader;
    int m_width;
    int m_position;
    QByteArray m_rec;
};

} // namespace

void PlotHistogram(TQNCompLog& c, const TldHistogram& e)
{
    const QString name = e.entityName();
    const double left = e.location().left;
    const double right = e.location().right;
    const bool linear = e.linear;

    TScaleTable table;
    if (e.scaleMode == 1) {
        TScaleEntry entry{0, 0, e.leftValue, e.rightValue};
        double max = 0, min = 0;
        if (c.Data->ColumnMinMax(name, 9, max, min, e.rightValue < e.leftValue, linear)) {
            entry.min = min;
            entry.max = max;
        }
        table.push_back(entry);
    } else if (e.scaleMode == 2) {
        table = LoadScaleTable(c, name, !linear, e.leftValue, e.rightValue);
    } else {
        table.push_back(TScaleEntry{0, 0, e.leftValue, e.rightValue});
    }

    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(name, 9);
    if (!reader)
        return;

    int current = 0;
    bool reversed = false;
    double f = ScaleFactor(table[0], linear, right - left, reversed);

    TIntervalRows rows(*reader);
    colfile::IntervalRow row;
    while (rows.Next(row)) {
        double t = row.top;
        double b = row.base;
        bool converted = false;
        double v = ValueOfText(ValueText(row, rows.Position()), converted);
        if (IsMissingValue(v))
            continue;
        switch (c.ClassifyInterval(t, b)) {
        case 2:
            t = c.LogTop;
            break;
        case 3:
            b = c.LogBottom;
            break;
        case 5:
            t = c.LogTop;
            b = c.LogBottom;
            break;
        case 4:
            continue;
        default:
            break;
        }
        if (e.scaleMode == 2 && SelectScaleEntry(table, current, t))
            f = ScaleFactor(table[std::size_t(current)], linear, right - left, reversed);
        const TScaleEntry& en = table[std::size_t(current)];
        TQNCompLog::ClampToRange(v, en.min, en.max);
        const double x = ScaleValue(linear, reversed, f, en.min, en.max, left, right, v);
        if (e.valueColor) {
            c.DrawColorRamp(std::int32_t(e.minColor), std::int32_t(e.maxColor), float(t), float(left), float(b),
                            float(right), float(x), reversed ? 0 : 1);
            c.SetPen(e.barPen);
            if (reversed)
                c.DrawRectLines(float(x), float(t), float(right), float(b));
            else
                c.DrawRectLines(float(left), float(t), float(x), float(b));
        } else if (reversed) {
            c.DrawHatch(e.barBrush.style, std::int32_t(e.barBrush.color), float(x), float(b), float(right), float(t),
                        e.barPen.color, 1);
        } else {
            c.DrawHatch(e.barBrush.style, std::int32_t(e.barBrush.color), float(left), float(b), float(x), float(t),
                        e.barPen.color, 1);
        }
    }
}

void PlotHistogramValues(TQNCompLog& c, const TldHistText& e)
{
    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(e.entityName(), 9);
    if (!reader)
        return;
    c.SetFont(e.font);
    const double x = e.alignment == 2 ? e.location().right - 0.02 : e.location().left + 0.02;
    const std::int32_t align = e.alignment | 24;

    // An empty cell repeats the label of the row before it.
    QString label;
    TIntervalRows rows(*reader);
    colfile::IntervalRow row;
    while (rows.Next(row)) {
        const QString text = ValueText(row, rows.Position());
        if (!text.isEmpty()) {
            bool converted = false;
            const double v = ValueOfText(text, converted);
            label = converted ? plat::FloatToFixed(v, e.decimals) : text;
        }
        if (label.isEmpty() || c.ClassifyInterval(row.top, row.base) == 4)
            continue;
        c.DrawDepthText(0, e.opaque ? 0 : 1, x, (row.top + row.base) / 2, align, 1, label);
    }
}
