// The bar-graph column (one bar per interval, its length following the
// interval's value on a linear or logarithmic scale) and the bar-graph value
// column (the value of every interval printed at the interval's middle).

#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/ColumnFiles.h"
#include "compiler/CompLog.h"
#include "compiler/CurveScale.h"

#include "design/BarGraphColumns.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include "foundation/NumberText.h"

#include <cmath>
#include <utility>

namespace {

// The value text of the interval page in use: the first text is position 2.
QString ValueText(const colfile::IntervalRow& row, int position)
{
    const int i = position - 2;
    return i >= 0 && i < row.values.size() ? row.values[i] : QString();
}

// A value text as a number, by the one rule of number cells (the data
// file's '.' form, or a number as typed into the data editor); 1e308 (no
// value) when it is neither (a label).
double ValueOfText(const QString& text, bool& converted)
{
    double v = 0;
    converted = ReadNumberCell(text, v);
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
        table = LoadScaleTable(*c.Data, name, !linear, e.leftValue, e.rightValue);
    } else {
        table.push_back(TScaleEntry{0, 0, e.leftValue, e.rightValue});
    }

    std::unique_ptr<TColumnReader> reader = c.Data->OpenColumnData(name, 9);
    if (!reader)
        return;

    int current = 0;
    bool reversed = false;
    double f = 0;
    ComputeScaleFactor(table[0].min, table[0].max, right - left, linear, f, reversed);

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
            ComputeScaleFactor(table[std::size_t(current)].min, table[std::size_t(current)].max, right - left, linear,
                               f, reversed);
        const TScaleEntry& en = table[std::size_t(current)];
        TQNCompLog::ClampToRange(v, en.min, en.max);
        double x = v;
        ScaleValue(linear, reversed, f, en.min, en.max, left, right, x);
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
