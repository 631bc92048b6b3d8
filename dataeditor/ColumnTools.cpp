/*
 * Computes on grid columns held as text, without any widgets: CellNumber turns cells into numbers
 * and FormatUserFixed turns results back into text with the user's decimal separator. Row 0 is the
 * title, so the loops over data start at row 1. Arithmetic, smoothing and resampling build their
 * results apart from the caller's lists and assign them at the end, while the filter edits its
 * column in place. The two check functions return a refusal text and touch no data.
 */
#include "dataeditor/ColumnTools.h"

#include "foundation/NumberText.h"
#include "foundation/Utils.h"
#include "platform/Numeric.h"
#include "platform/UserLocale.h"

#include <cmath>
#include <vector>

QString FormatUserFixed(double v, int decimals)
{
    if (v == 0)
        v = 0; // no "-0.00"
    // A negative number of decimals counts by its magnitude, so -2 asks for two places.
    QString s = plat::FloatToFixed(v, std::abs(decimals));
    const QChar sep = plat::UserLocale::current().decimalSeparator;
    if (sep != QLatin1Char('.'))
        s.replace(QLatin1Char('.'), sep);
    return s;
}

bool CellNumber(const QStringList& column, qsizetype row, double& value)
{
    // Callers walk to the length of the longest column, so a row past this column's end is an
    // ordinary case and reads as no number.
    if (row < 0 || row >= column.size())
        return false;
    const QString& text = column[row];
    if (text.trimmed().isEmpty())
        return false;
    return ReadNumberCell(text, value);
}

namespace {

// Pads a short column with empty cells first: writing row 5 of a column with 3 cells leaves it
// with 6. The row must not be negative.
void setCell(QStringList& column, qsizetype row, const QString& text)
{
    while (column.size() <= row)
        column.append(QString());
    column[row] = text;
}

} // namespace

// False has two meanings: rows were refused, or no row had numeric operands. A filled uncomputable
// list marks the first case; in the second the emptied cells are still assigned.
bool ColumnMath(const QStringList& first, const QStringList* second, double constant, int op, int decimals,
                QStringList& output, qsizetype rows, QList<qsizetype>* uncomputable)
{
    // The results go into a copy first: a row whose result cannot be
    // computed leaves the output column as it was.
    QStringList result = output;
    QList<qsizetype> refused;
    bool computed = false;
    for (qsizetype r = 1; r < rows; ++r) {
        // The constant is only a preset. With a second column its cell overwrites b, and a cell
        // without a number empties the row instead of falling back to the constant.
        double a = 0, b = constant;
        if (!CellNumber(first, r, a) || (second && !CellNumber(*second, r, b))) {
            setCell(result, r, QString());
            continue;
        }
        double v = 0;
        switch (op) {
        case coAdd: v = a + b; break;
        case coSubtract: v = a - b; break;
        case coMultiply: v = a * b; break;
        // NaN for a zero divisor sends the row into the same test that catches an overflow such as
        // 1e308 * 10. An op other than the first three divides.
        default: v = b == 0 ? std::nan("") : a / b; break;
        }
        if (!std::isfinite(v)) {
            // The loop goes on after a refused row so that the message can name the others too.
            refused << r;
            continue;
        }
        setCell(result, r, FormatUserFixed(v, decimals));
        computed = true;
    }
    if (uncomputable)
        *uncomputable = refused;
    if (!refused.isEmpty())
        return false;
    output = result;
    return computed;
}

QString ColumnMathRefusal(const QList<qsizetype>& rows, int op)
{
    if (rows.isEmpty())
        return {};
    QStringList named;
    // At most ten rows are spelled out; with 13 refused rows the list ends in "and 3 more".
    for (qsizetype i = 0; i < rows.size() && i < 10; ++i)
        named << QString::number(rows[i]);
    QString list = named.join(QStringLiteral(", "));
    if (rows.size() > named.size())
        list += QStringLiteral(" and %1 more").arg(rows.size() - named.size());
    const QString why = op == coDivide ? QStringLiteral("a division by zero or a result too large for a number")
                                       : QStringLiteral("a result too large for a number");
    return QStringLiteral("Column Math cannot compute %1 %2 (%3). Nothing was changed.")
        .arg(rows.size() == 1 ? QStringLiteral("row") : QStringLiteral("rows"), list, why);
}

int FilterColumn(QStringList& column, bool useMin, double minimum, const QString& minText, bool useMax,
                 double maximum, const QString& maxText)
{
    int changed = 0;
    for (qsizetype r = 1; r < column.size(); ++r) {
        double v = 0;
        if (!CellNumber(column, r, v))
            continue;
        // A value equal to a limit stays. With limits 10 and 50, a 7 gets minText, 50 is kept and
        // 51 gets maxText.
        if (useMin && v < minimum) {
            column[r] = minText;
            ++changed;
        } else if (useMax && v > maximum) {
            column[r] = maxText;
            ++changed;
        }
    }
    return changed;
}

bool SmoothColumn(const QStringList& column, qsizetype rows, int window, int decimals, const QString& outputTitle,
                  QStringList& result)
{
    // The window must be odd: 5 gives two neighbours on each side, but 4 would add up three terms
    // and divide by four.
    const int h = (window - 1) / 2;
    QStringList out;
    out << outputTitle;
    bool computed = false;
    for (qsizetype r = 1; r < rows; ++r) {
        double centre = 0;
        if (!CellNumber(column, r, centre)) {
            out << QString();
            continue;
        }
        double sum = 0, scaledSum = 0;
        for (qsizetype i = r - h; i <= r + h; ++i) {
            double v = 0;
            // Substituting the centre keeps the number of terms equal to the window. With 10 and
            // 20 in rows 1 and 2 and a window of 3, row 1 becomes (10 + 10 + 20) / 3 = 13.33.
            const double term = (i >= 1 && i < rows && CellNumber(column, i, v)) ? v : centre;
            sum += term;
            scaledSum += term / window;
        }
        // Near the largest numbers the sum overflows where the mean does not.
        out << FormatUserFixed(std::isfinite(sum) ? sum / window : scaledSum, decimals);
        computed = true;
    }
    if (computed)
        result = out;
    return computed;
}

namespace {

// One source row with a usable position. The values start at the first data column and hold
// gMissingValue where a cell has no number, so their indexes stay aligned with the columns.
struct WorkRow {
    double depth = 0; // internal depth (depth x f)
    double base = 0;  // interval pages: base x f
    std::vector<double> values;
};

bool missing(double v) { return v == gMissingValue; }

QString valueText(double v, int decimals) { return missing(v) ? QString() : FormatUserFixed(v, decimals); }

} // namespace

// Depths are multiplied by f so that the walk runs from larger to smaller numbers. Depths 100,
// 101, 102 become -100, -101, -102, and the results are multiplied by f again when written. The
// source rows must be in depth order, since the searches step through neighbouring rows.
bool ResampleColumns(QList<QStringList>& columns, bool intervalPage, double start, double interval, int decimals,
                     bool closest, qsizetype maxRows, const std::function<bool(double rows)>& confirmRows)
{
    const double step = std::fabs(interval);
    // The negated comparison also refuses a NaN interval, which "step <= 0" would let through.
    if (columns.isEmpty() || !(step > 0) || !std::isfinite(start))
        return false;
    const int firstData = intervalPage ? 2 : 1;
    qsizetype rows = 0;
    for (const QStringList& c : columns)
        rows = std::max(rows, c.size());

    // Orientation: -1 when the first two numeric depths increase.
    double f = 1;
    {
        double d1 = 0, d2 = 0;
        int found = 0;
        for (qsizetype r = 1; r < rows && found < 2; ++r) {
            double v = 0;
            if (CellNumber(columns[0], r, v)) {
                (found == 0 ? d1 : d2) = v;
                ++found;
            }
        }
        if (found == 2 && d2 > d1)
            f = -1;
    }

    std::vector<WorkRow> table;
    double bottom = start;
    for (qsizetype r = 1; r < rows; ++r) {
        WorkRow w;
        if (!CellNumber(columns[0], r, w.depth))
            continue;
        if (intervalPage && (columns.size() < 2 || !CellNumber(columns[1], r, w.base)))
            continue;
        w.depth *= f;
        w.base *= f;
        for (qsizetype c = firstData; c < columns.size(); ++c) {
            double v = 0;
            w.values.push_back(CellNumber(columns[c], r, v) ? v : gMissingValue);
        }
        bottom = std::min(bottom, intervalPage ? w.base : w.depth);
        table.push_back(std::move(w));
    }

    const double s0 = start * f;
    std::vector<double> depths;
    if (s0 >= bottom) {
        // From -100 down to -102 with step 0.5 this gives 4 + 1 = 5 depths. The small addend
        // absorbs rounding: 0.3 / 0.1 comes out just below 3 and would lose a row.
        const double count = std::floor((s0 - bottom) / step + 1e-9) + 1;
        // The new depths, the title row and the empty row at the end.
        if (confirmRows && !confirmRows(count + 2))
            return false;
        // The count stays a double until it has passed this limit, because a tiny step can give a
        // number too large for an integer type.
        if (!(count <= double(maxRows)))
            return false;
        depths.reserve(size_t(count));
        for (qsizetype k = 0;; ++k) {
            // Multiplying from the start avoids the rounding error that repeated subtraction would
            // build up over a long walk.
            const double s = s0 - double(k) * step;
            if (s < bottom - 1e-9 * step)
                break;
            depths.push_back(s);
        }
    }
    const double after = s0 - double(depths.size()) * step;

    auto newColumn = [&](const QString& title) {
        QStringList c;
        c.reserve(qsizetype(depths.size()) + 2);
        c << title;
        return c;
    };
    QStringList depthColumn = newColumn(columns[0].value(0));
    for (double s : depths)
        depthColumn << FormatUserFixed(s * f, decimals);
    depthColumn << QString();

    QList<QStringList> result;
    result << depthColumn;
    if (intervalPage) {
        QStringList base = newColumn(columns.size() > 1 ? columns[1].value(0) : QString());
        // Each base is the next row's top, and the last one lies a step further: tops 100, 101,
        // 102 get bases 101, 102, 103.
        for (size_t k = 1; k < depths.size(); ++k)
            base << FormatUserFixed(depths[k] * f, decimals);
        if (!depths.empty())
            base << FormatUserFixed(after * f, decimals);
        base << QString();
        result << base;
    }

    const qsizetype n = qsizetype(table.size());
    for (qsizetype c = firstData; c < columns.size(); ++c) {
        const size_t vi = size_t(c - firstData);
        QStringList out = newColumn(columns[c].value(0));
        auto depth = [&](qsizetype p) { return table[size_t(p - 1)].depth; };
        auto value = [&](qsizetype p) { return table[size_t(p - 1)].values[vi]; };
        qsizetype p = 1;
        double remembered = n > 0 ? value(1) : gMissingValue;
        for (double s : depths) {
            if (n == 0) {
                out << QString();
                continue;
            }
            if (closest) {
                // p stops at the first source row at or beyond s, or at the last row. It is kept
                // between depths because s only falls.
                while (p < n && depth(p) > s)
                    ++p;
                if (missing(value(p))) {
                    out << QString();
                    continue;
                }
                qsizetype q = p;
                while (q > 1 && depth(q) < s)
                    --q;
                if (q != p && s != depth(p)) {
                    const double a = depth(q) - s;
                    const double b = s - depth(p);
                    // On a tie the row further along wins: with s = 9 between 10 and 8 both
                    // distances are 1 and the value at 8 is taken.
                    out << valueText(a >= b ? value(p) : value(q), decimals);
                } else {
                    out << valueText(value(p), decimals);
                }
                continue;
            }
            if (!missing(value(p)))
                remembered = value(p);
            for (;;) {
                while (p < n && depth(p) > s)
                    ++p;
                // Empty cells are skipped so that interpolation bridges gaps, but the last row is
                // kept even when empty, so p stays inside the table.
                if (p < n && missing(value(p))) {
                    ++p;
                    continue;
                }
                break;
            }
            qsizetype q = p;
            while (q > 1 && (depth(q) < s || missing(value(q))))
                --q;
            if (q != p && s != depth(p)) {
                const double vp = value(p), vq = value(q);
                double v = gMissingValue;
                // With a number on one side only, that number is used unchanged, which carries
                // values into gaps at the ends of a column.
                if (missing(vp))
                    v = vq;
                else if (missing(vq))
                    v = vp;
                else {
                    const double a = depth(q) - s;
                    const double b = s - depth(p);
                    const double sum = a + b;
                    if (sum != 0) {
                        // Each value is weighted by its closeness. With 20 at depth 10 and 40 at
                        // depth 6, s = 9 gives a = 1 and b = 3, so v = 40 * 0.25 + 20 * 0.75 = 25.
                        v = vp * (1 - b / sum) + vq * (1 - a / sum);
                        if (!std::isfinite(v))
                            v = gMissingValue;
                    }
                }
                out << valueText(v, decimals);
            } else {
                out << valueText(missing(value(p)) ? remembered : value(p), decimals);
            }
        }
        out << QString();
        result << out;
    }
    columns = result;
    return true;
}

QString CheckFillValues(double start, double end, double interval)
{
    if (start == end)
        return QStringLiteral("The starting and ending values can't be equal.");
    if (!(interval > 0))
        return QStringLiteral("The interval cannot be 0.");
    return QString();
}

QString CheckFilterValues(bool useMin, double minimum, bool useMax, double maximum)
{
    if (!useMin && !useMax)
        return QStringLiteral("No filtering has been selected.");
    // The limits are compared only when both are in use, so a leftover value in a switched-off one
    // cannot cause a refusal.
    if (useMin && useMax && minimum >= maximum)
        return QStringLiteral("The High-Pass/Low-Stop filter is greater or equal to the Low-Pass/High-Stop filter.");
    return QString();
}
