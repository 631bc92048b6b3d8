// Column math, filter, smoothing, resampling and the fill dialog's checks on
// text columns of a page grid.
#include <gtest/gtest.h>

#include "dataeditor/ColumnTools.h"
#include "foundation/Utils.h"
#include "platform/UserLocale.h"

namespace {

QStringList col(std::initializer_list<const char*> cells)
{
    QStringList c;
    for (const char* s : cells)
        c << QString::fromUtf8(s);
    return c;
}

} // namespace

TEST(ColumnMath, OperatorsDecimalsAndCellsThatAreNotNumbers)
{
    const QStringList a = col({"A", "1", "2.5", "x", "", "7"});
    const QStringList b = col({"B", "3", "4", "1", "1", "2"});
    QStringList out = col({"OUT"});
    ASSERT_TRUE(ColumnMath(a, &b, 0, coDivide, 2, out, 6));
    EXPECT_EQ(out, col({"OUT", "0.33", "0.62", "", "", "3.50"})); // halves to even
    ASSERT_TRUE(ColumnMath(a, &b, 0, coMultiply, 0, out, 6));
    EXPECT_EQ(out[2], "10");
    ASSERT_TRUE(ColumnMath(a, nullptr, 1.5, coSubtract, -1, out, 6));
    EXPECT_EQ(out[1], "-0.5");
    ASSERT_TRUE(ColumnMath(a, nullptr, 1.5, coAdd, 1, out, 6));
    EXPECT_EQ(out[5], "8.5");
    // The output may be the first column: overwritten row by row.
    QStringList same = a;
    ASSERT_TRUE(ColumnMath(same, nullptr, 2, coMultiply, 1, same, 6));
    EXPECT_EQ(same, col({"A", "2.0", "5.0", "", "", "14.0"}));
    // No row with numbers: false.
    QStringList none = col({"N", "a", "b"});
    EXPECT_FALSE(ColumnMath(none, nullptr, 1, coAdd, 2, out, 3));
}

// A row whose operands are numbers but whose result is none refuses the whole
// operation: the output column stays as it was and the rows are named.
TEST(ColumnMath, ARowWithoutAResultChangesNothing)
{
    const struct {
        const char* what;
        double constant;
        int op;
        QList<qsizetype> rows;
    } cases[] = {
        {"division by zero", 0, coDivide, {1, 2, 4}},
        {"overflow", 1e308, coMultiply, {2, 4}},
    };
    const QStringList a = col({"A", "1", "5", "x", "-7"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList out = col({"OUT", "a", "b", "c", "d"});
        const QStringList before = out;
        QList<qsizetype> rows;
        EXPECT_FALSE(ColumnMath(a, nullptr, c.constant, c.op, 2, out, 5, &rows));
        EXPECT_EQ(out, before);
        EXPECT_EQ(rows, c.rows);
        const QString message = ColumnMathRefusal(rows, c.op);
        QStringList named;
        for (qsizetype r : c.rows)
            named << QString::number(r);
        EXPECT_TRUE(message.contains(QStringLiteral("rows ") + named.join(QStringLiteral(", "))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Nothing was changed"))) << message.toStdString();
    }
}

TEST(ColumnMath, UsesTheUserDecimalSeparator)
{
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    plat::UserLocale::set(comma);
    const QStringList a = col({"A", "1,5", "2"});
    QStringList out;
    const bool ok = ColumnMath(a, nullptr, 2, coMultiply, 2, out, 3);
    plat::UserLocale::reset();
    ASSERT_TRUE(ok);
    EXPECT_EQ(out[1], "3,00");
    EXPECT_EQ(out[2], "4,00");
}

TEST(FilterColumn, ClipsBelowTheMinimumAndAboveTheMaximum)
{
    QStringList c = col({"T", "0.005", "0.01", "500", "1001", "text", ""});
    EXPECT_EQ(FilterColumn(c, true, 0.01, "0.01", true, 1000, "1,000"), 2);
    EXPECT_EQ(c, col({"T", "0.01", "0.01", "500", "1,000", "text", ""}));
    EXPECT_EQ(CheckFilterValues(false, 0, false, 0), "No filtering has been selected.");
    EXPECT_EQ(CheckFilterValues(true, 5, true, 5),
              "The High-Pass/Low-Stop filter is greater or equal to the Low-Pass/High-Stop filter.");
    EXPECT_EQ(CheckFilterValues(true, 5, false, 5), "");
}

TEST(SmoothColumn, CentredMovingAverageWithOwnValueForMissingNeighbours)
{
    QStringList out;
    ASSERT_TRUE(SmoothColumn(col({"V", "1", "2", "3", "4", "5"}), 6, 3, 1, "S", out));
    EXPECT_EQ(out, col({"S", "1.3", "2.0", "3.0", "4.0", "4.7"}));
    // An empty cell in row 3: empty output there, rows 2 and 4 use their own
    // values in its place.
    ASSERT_TRUE(SmoothColumn(col({"V", "1", "2", "", "4", "5"}), 6, 3, 2, "S", out));
    EXPECT_EQ(out, col({"S", "1.33", "1.67", "", "4.33", "4.67"}));
    EXPECT_FALSE(SmoothColumn(col({"V", "", "x"}), 3, 5, 1, "S", out));
}

TEST(ResampleColumns, InterpolationAndClosestPointOnACurvePage)
{
    const QList<QStringList> page = {col({"Depth", "0", "10", "20"}), col({"GR", "1", "2", "3"})};
    QList<QStringList> g = page;
    ASSERT_TRUE(ResampleColumns(g, false, 0, 5, 1, false));
    EXPECT_EQ(g[0], col({"Depth", "0.0", "5.0", "10.0", "15.0", "20.0", ""}));
    EXPECT_EQ(g[1], col({"GR", "1.0", "1.5", "2.0", "2.5", "3.0", ""}));
    g = page;
    ASSERT_TRUE(ResampleColumns(g, false, 0, 5, 1, true));
    EXPECT_EQ(g[1], col({"GR", "1.0", "2.0", "2.0", "3.0", "3.0", ""}));
}

TEST(ResampleColumns, ElevationsMissingValuesAndEmptyDepths)
{
    QList<QStringList> g = {col({"Elev", "100", "90", "80"}), col({"V", "1", "2", "3"})};
    ASSERT_TRUE(ResampleColumns(g, false, 100, 5, 0, false));
    EXPECT_EQ(g[0], col({"Elev", "100", "95", "90", "85", "80", ""}));
    // A missing value in the middle is bridged by its neighbours; a row with
    // an empty depth takes no part.
    g = {col({"D", "0", "10", "", "20", "30"}), col({"V", "0", "", "99", "20", "30"})};
    ASSERT_TRUE(ResampleColumns(g, false, 0, 10, 0, false));
    EXPECT_EQ(g[0], col({"D", "0", "10", "20", "30", ""}));
    EXPECT_EQ(g[1], col({"V", "0", "10", "20", "30", ""}));
    // A start beyond the data in the direction of the walk: only the title
    // and one empty row.
    g = {col({"D", "0", "10"}), col({"V", "1", "2"})};
    ASSERT_TRUE(ResampleColumns(g, false, 50, 5, 0, false));
    EXPECT_EQ(g[0], col({"D", ""}));
    EXPECT_EQ(g[1], col({"V", ""}));
    // An interval of 0 is refused and changes nothing.
    QList<QStringList> before = {col({"D", "0", "10"}), col({"V", "1", "2"})};
    g = before;
    EXPECT_FALSE(ResampleColumns(g, false, 0, 0, 0, false));
    EXPECT_EQ(g, before);
}

TEST(ResampleColumns, IntervalPageKeepsTopsAndBasesConsistent)
{
    QList<QStringList> g = {col({"Top", "0", "10", "20"}), col({"Base", "10", "20", "30"}),
                            col({"V", "1", "2", "3"})};
    ASSERT_TRUE(ResampleColumns(g, true, 0, 5, 0, true));
    ASSERT_EQ(g.size(), 3);
    const QStringList& top = g[0];
    const QStringList& base = g[1];
    ASSERT_EQ(top.size(), base.size());
    EXPECT_EQ(top[1], "0");
    for (qsizetype r = 1; r + 2 < top.size(); ++r)
        EXPECT_EQ(base[r], top[r + 1]) << r;
    const qsizetype last = top.size() - 2;
    EXPECT_EQ(top[last], "30");
    EXPECT_EQ(base[last], "35"); // one interval beyond the last top
}

TEST(FillDialog, Checks)
{
    EXPECT_EQ(CheckFillValues(0, 0, 5), "The starting and ending values can't be equal.");
    EXPECT_EQ(CheckFillValues(0, 10, -5), "The interval cannot be 0.");
    EXPECT_EQ(CheckFillValues(0, 10, 0), "The interval cannot be 0.");
    EXPECT_EQ(CheckFillValues(0, 10, 5), "");
}

// Values near the largest numbers are averaged without overflowing: the mean
// of three values of 1e308 is 1e308, never an infinite text in the cell.
TEST(SmoothColumn, ValuesNearTheLargestNumbersAverageWithoutOverflow)
{
    const QStringList c = col({"BIG", "1e308", "1e308", "1e308"});
    QStringList out;
    ASSERT_TRUE(SmoothColumn(c, 4, 3, 0, QStringLiteral("OUT"), out));
    ASSERT_EQ(out.size(), 4);
    for (int r = 1; r < 4; ++r) {
        double v = 0;
        ASSERT_TRUE(TryTextToFloat(out[r], v)) << out[r].left(40).toStdString();
        EXPECT_DOUBLE_EQ(v, 1e308) << r;
    }
}
