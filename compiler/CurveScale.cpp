/*
 * Turns curve values into x positions on a column whose scale may change with depth.
 * SelectScaleEntry picks the table entry that holds at a depth, ComputeScaleFactor derives a
 * factor and direction from its bounds, WrapValue folds a value into those bounds and ScaleValue
 * places the result. A factor fits one pair of bounds only, so it has to be computed again when
 * SelectScaleEntry reports a change. The functions share no state; index, factor and direction
 * live with the caller.
 */
#include "compiler/CurveScale.h"

#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "platform/Numeric.h"

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Takes whole steps s off a value until it is no longer above hi; returns
// the number of steps. A scale without extent cannot be wrapped into: the
// value is held at its upper bound. Very many steps are taken at once.
int stepDown(double& v, double hi, double s)
{
    // The negated test also lets NaN through unchanged, with a count of 0.
    if (!(v > hi))
        return 0;
    if (!(s > 0)) {
        v = hi;
        return 0;
    }
    const double steps = (v - hi) / s;
    std::int64_t k = 0;
    if (steps > 1e6) {
        // Taking n * s off in one go may leave v just above hi through rounding; the loop below
        // then takes and counts the last step.
        const double n = std::ceil(steps);
        if (n > double(std::numeric_limits<int>::max()))
            throw plat::RangeError("The value " + std::to_string(v) + " wraps around its scale too many times");
        v -= n * s;
        k = std::int64_t(n);
    }
    while (v > hi) {
        v -= s;
        ++k;
    }
    if (k > std::numeric_limits<int>::max())
        throw plat::RangeError("A value wraps around its scale too many times");
    return int(k);
}

} // namespace

TScaleTable LoadScaleTable(TBinaryData& data, const QString& title, bool logarithmic, double min, double max)
{
    TScaleTable table{TScaleEntry{0, 0, min, max}};
    std::unique_ptr<TColumnReader> page = data.OpenColumnData(title, 34);
    if (!page)
        return table;
    const bool reversed = min > max;
    QByteArray rec;
    while (page->readRecord(colfile::ScaleTableRecord::kSize, rec)) {
        plat::ByteReader r(rec);
        colfile::ScaleTableRecord s = colfile::ScaleTableRecord::decode(r);
        double lo = s.left, hi = s.right;
        // On a default scale of 150..0 a record of 0 and 150 is turned into 150..0, so no entry
        // reverses the direction.
        if ((reversed && lo < hi) || (!reversed && lo > hi))
            std::swap(lo, hi);
        if (logarithmic && !(lo > 0 && hi > 0))
            continue;
        table.push_back(TScaleEntry{s.top, s.base, lo, hi});
    }
    return table;
}

bool SelectScaleEntry(const TScaleTable& table, int& index, double depth)
{
    int found = 0;
    // With ranges 0..-100 and -100..-200, depth -100 belongs to the second. Where ranges overlap,
    // the earlier record wins.
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i].lower < depth && depth <= table[i].upper) {
            found = int(i);
            break;
        }
    const bool changed = found != index;
    index = found;
    return changed;
}

void ComputeScaleFactor(double min, double max, double width, bool linear, double& factor, bool& reversed)
{
    reversed = min > max;
    // A width of 2 over 0..100 gives 0.02 per unit; over 1..100 on a logarithmic scale it gives 1
    // per decade.
    if (linear)
        factor = plat::CheckedDiv(width, std::fabs(max - min));
    else
        factor = plat::CheckedDiv(width, std::fabs(plat::CheckedLog10(max) - plat::CheckedLog10(min)));
}

int WrapValue(double& value, int mode, double a, double b, bool linear)
{
    if (mode != kWrapTruncate && mode != kWrapAround && mode != kWrapTenFold)
        return 0;
    double lo = std::min(a, b);
    double hi = std::max(a, b);
    if (value < lo)
        value = lo;
    if (mode == kWrapTruncate) {
        if (value > hi)
            value = hi;
        return 0;
    }
    if (linear) {
        if (mode == kWrapAround)
            return stepDown(value, hi, double(float(hi - lo)));
        // Ten-fold: a scale that ends at 0 or below can never take a value
        // above it by dividing; the value is held at the bound.
        if (!(hi > 0)) {
            if (value > hi)
                value = hi;
            return 0;
        }
        int k = 0;
        // On 0..100 the value 2500 becomes 250, then 25, and the count is 2.
        while (value > hi) {
            value /= 10;
            ++k;
        }
        return k;
    }
    // Logarithmic: both modes shift by whole scale widths (all its decades).
    lo = plat::CheckedLog10(lo);
    hi = plat::CheckedLog10(hi);
    const double s = double(float(hi - lo));
    value = value > 0 ? std::log10(value) : lo;
    // On 1..100 the value 5000 has the logarithm 3.699; one width of 2 less is 1.699, which gives
    // 50 and a count of 1.
    const int k = stepDown(value, hi, s);
    value = std::pow(10.0, double(float(value)));
    return k;
}

void ScaleValue(bool linear, bool reversed, double factor, double a, double b, double leftX, double rightX,
                double& value)
{
    const double v = value;
    if (linear) {
        value = reversed ? rightX - (v - b) * factor : leftX + (v - a) * factor;
        return;
    }
    if (v <= 0) {
        value = reversed ? rightX : leftX;
        return;
    }
    // Values below the lower bound are held at its edge, since fabs would otherwise mirror them
    // into the column.
    if (!reversed)
        value = v < a ? leftX : leftX + std::fabs(factor * (plat::CheckedLog10(a) - std::log10(v)));
    else
        value = v < b ? rightX : rightX - std::fabs(factor * (plat::CheckedLog10(b) - std::log10(v)));
}
