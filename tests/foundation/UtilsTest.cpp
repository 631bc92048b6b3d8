// The utility routines: tables of cases from their descriptions, edge cases
// and the sound behaviour where the plain reading would hang or lose data.
#include <gtest/gtest.h>

#include "platform/Screen.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <cmath>
#include <numbers>

#include "foundation/Utils.h"
#include "platform/UserLocale.h"
#include "support/RecordingResponder.h"

namespace {
constexpr double kPi = std::numbers::pi;

// WriteOnly empties a file that is already there, so a second write replaces the old contents. The
// result is true only when the open worked and the whole length was taken; the file closes as f
// goes out of scope.
bool WriteFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that cannot be opened and one that is empty both give an empty array, so a comparison
// with expected contents also fails when the file is missing.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets the decimal and thousands characters for one scope. The destructor goes back to the default
// and not to the locale set before, so two of these must follow each other and not nest.
struct ScopedLocale {
    explicit ScopedLocale(QChar dec, QChar thou) { plat::UserLocale::set(plat::UserLocale{dec, thou}); }
    ~ScopedLocale() { plat::UserLocale::reset(); }
};
} // namespace

// The step is the span divided by n, and the minor interval is a round number chosen from it: 0 to
// 80000 in one division is a step of 80000 and gives 100000. In these rows the major interval is
// five times the minor, but 25 goes with 100, and with no divisions both are 1.
TEST(Utils, NiceIntervals)
{
    struct Case {
        int n;
        double a, b;
        double minor, major;
    };
    const Case cases[] = {
        {20, 0, 100, 5, 25},           // step 5 is not above 5: the row of 2 applies
        {1, 0, 1, 1, 5},               // step exactly 1
        {1, 0, 80000, 100000, 500000}, // step 80000
        {1, 0, 0.1, 0.2, 1},           // the double 0.1 is above the threshold 0.1
        {1, 0, 0.00005, 0.00005, 0.00025},
        {0, 3, 9, 1, 1},               // no divisions
        {10, 5, 5, 1, 5},              // no span: the step becomes 1
        {4, 100, 0, 25, 100},          // step 25 is not above 25; a and b in any order
        {1, 0, 600000, 1000000, 5000000},
        {1, 0, 0.00015, 0.0002, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " " << c.a << " " << c.b);
        const NiceIntervalPair r = NiceIntervals(c.n, c.a, c.b);
        EXPECT_DOUBLE_EQ(r.minor, c.minor);
        EXPECT_DOUBLE_EQ(r.major, c.major);
    }
}

// The lower end moves down and the upper end up to a multiple of the interval, below zero as well:
// -12 to -7 by 5 becomes -15 to -5. An end that already lies on a multiple stays where it is.
TEST(Utils, SnapRangeToInterval)
{
    struct Case {
        double min, max, interval, wantMin, wantMax;
    };
    const Case cases[] = {
        {3, 17, 5, 0, 20}, {-3, 17, 5, -5, 20}, {5, 15, 5, 5, 15}, {-12, -7, 5, -15, -5},
        {3, 17, 0, 3, 17}, // no interval: unchanged
        {3, 17, -5, 0, 20}, // a negative interval widens like a positive one
    };
    for (const Case& c : cases) {
        double lo = c.min, hi = c.max;
        SnapRangeToInterval(lo, hi, c.interval);
        EXPECT_DOUBLE_EQ(lo, c.wantMin) << c.min << ".." << c.max << " by " << c.interval;
        EXPECT_DOUBLE_EQ(hi, c.wantMax) << c.min << ".." << c.max << " by " << c.interval;
    }
    // A wide range with a fine interval finishes.
    double lo = 0.0005, hi = 1e12;
    // One interval at a time would take about 1e15 steps here, so the new ends have to be
    // calculated. The checks after it allow the upper end to pass 1e12 by less than one interval.
    SnapRangeToInterval(lo, hi, 1e-3);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_GE(hi, 1e12);
    EXPECT_LT(hi - 1e-3, 1e12);
    // An interval below the precision of the values cannot move them: the
    // range stays as it is instead of stepping for ever.
    lo = 1e20 + 5e4;
    // Doubles near 1e20 lie 16384 apart, so adding or taking away 0.001 gives the same number
    // again and a loop that waits for the value to move would not end.
    hi = 1e20 + 1e5;
    const double keepLo = lo, keepHi = hi;
    SnapRangeToInterval(lo, hi, 1e-3);
    // What is required is that the range still covers the old one and is not turned round; the
    // exact ends are left open.
    EXPECT_LE(lo, keepLo);
    EXPECT_GE(hi, keepHi);
    EXPECT_LE(lo, hi);
    // Nor can one that cancels out near 0 (a legacy axis of a damaged log).
    lo = -1.1770907100328591e-43;
    hi = 1.7314505901961811e-77;
    SnapRangeToInterval(lo, hi, 1.7826665952336992e-307);
    EXPECT_LE(lo, -1.1770907100328591e-43);
    EXPECT_GE(hi, 1.7314505901961811e-77);
}

// The wider the span, the fewer decimals. The limits are sharp: a span of 1000 still has one
// decimal and 1000.5 has none. The ends may come in either order (5 and 3 are a span of 2), no
// span at all gives 6, and a span of 1e-30 stops at 19.
TEST(Utils, DecimalsForSpan)
{
    struct Case {
        double a, b;
        int decimals;
    };
    const Case cases[] = {{0, 1000, 1}, {0, 1000.5, 0}, {0, 0, 6},   {5, 3, 3},
                          {0, 150, 1},  {0, 0.5, 4},    {0, 1e-30, 19}, {1e6, -1e6, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DecimalsForSpan(c.a, c.b), c.decimals) << c.a << " " << c.b;
}

// n is the largest number of decimals, not a fixed one: zeros at the end are dropped, and the
// decimal point with them, so 1000.0004 with 3 decimals is "1,000". Groups are made from 1000
// upwards, which leaves negative numbers without separators.
TEST(Utils, FormatThousands)
{
    struct Case {
        int n;
        double x;
        const char* text;
    };
    const Case cases[] = {
        {2, 1234567.5, "1,234,567.5"},
        {0, 999.6, "1000"}, // grouping tests the value, not its rounded text
        {2, -1234.5, "-1234.5"},
        {0, 1234, "1,234"},
        {3, 1000.0004, "1,000"},
        {2, 1e9, "1,000,000,000"},
        {2, 12.5, "12.5"},
        {1, 0.04, "0"},
        {4, 3.14159, "3.1416"},
        {0, 1234567890123.0, "1,234,567,890,123"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatThousands(c.n, c.x), QString(c.text)) << c.n << " " << c.x;
}

// The number of digits is log10 of the size, rounded, plus one, and is kept between 2 and 18. For
// -45.67 the log10 is 1.66, which rounds to 2, so 3 digits give "-45.7". Because the logarithm is
// rounded and not cut off, the digit count changes near 3162 and not at a power of ten.
TEST(Utils, FloatToSignificantText)
{
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {123.456, "123"},      // 3 digits
        {0.123456, "0.12"},    // below 1: at least 2
        {9.96, "10"},          // log10 rounds to 1: 2 digits
        {1234567.89, "1234568"},
        {-45.67, "-45.7"},
        {0.00001234, "1.2E-5"},
        {0, "0"},
        {1e20, "1E20"},        // at most 18 digits
        {3162.5, "3162.5"},    // log10 3.50003 rounds to 4: 5 digits
        {3160.7, "3161"},      // log10 3.49979 rounds to 3: 4 digits
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToSignificantText(c.x), QString(c.text)) << c.x;
}

TEST(Utils, IntegerTexts)
{
    struct Case {
        int v;
        const char* text;
    };
    // Negative numbers are written without separators, down to the smallest int. That one is built
    // by a subtraction because 2147483648 does not fit an int.
    const Case cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
                          {1234567, "1,234,567"}, {2147483647, "2,147,483,647"}, {-1234, "-1234"},
                          {-2147483647 - 1, "-2147483648"}};
    {
        // The block ends this locale before the next one is set. Without it the two would overlap,
        // and the wrong one would be reset last.
        ScopedLocale en(QLatin1Char('.'), QLatin1Char(','));
        for (const Case& c : cases)
            EXPECT_EQ(IntToThousandsText(c.v), QString(c.text));
    }
    ScopedLocale de(QLatin1Char(','), QLatin1Char('.'));
    EXPECT_EQ(IntToThousandsText(1085), "1.085");
    EXPECT_EQ(IntToText(-42), "-42");
}

// On failure the value is overwritten with gMissingValue, so a caller that wants to keep its old
// value must test the result first or use TextToFloatDef.
TEST(Utils, TryTextToFloat)
{
    struct Case {
        QChar dec, thou;
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        // A typed number has no group separators: "1,234.5" is no number.
        {'.', ',', "1,234.5", false, gMissingValue},
        {'.', ',', "1,5", true, 1.5},
        {'.', ',', "-0.25", true, -0.25},
        {'.', ',', "1E3", true, 1000},
        {'.', ',', "abc", false, gMissingValue},
        {'.', ',', "", false, gMissingValue},
        {',', '.', "1.234,5", false, gMissingValue},
        {',', '.', "1,5", true, 1.5},
        {',', ' ', "1.5", true, 1.5}, // a lone '.' is the decimal point too
    };
    for (const Case& c : cases) {
        ScopedLocale loc(c.dec, c.thou);
        // Starts from a number that no case expects, so a call that leaves the value untouched is
        // noticed.
        double v = 123;
        EXPECT_EQ(TryTextToFloat(c.text, v), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    ScopedLocale en(QLatin1Char('.'), QLatin1Char(','));
    // The default takes the place of the missing value when the text is no number.
    EXPECT_DOUBLE_EQ(TextToFloatDef("x1", 7.5), 7.5);
    EXPECT_DOUBLE_EQ(TextToFloatDef("2.5", 7.5), 2.5);
}

// A value counts as missing from a size of 1e308 on, with either sign, and infinity with it;
// -9.9e307 is still a value. The scan for the smallest and largest value has an ignore line of its
// own, at -1e27.
TEST(Utils, MissingValuesAndScans)
{
    EXPECT_TRUE(IsMissingValue(gMissingValue));
    EXPECT_TRUE(IsMissingValue(1e308));
    EXPECT_TRUE(IsMissingValue(-1e308));
    EXPECT_TRUE(IsMissingValue(INFINITY));
    EXPECT_FALSE(IsMissingValue(0));
    EXPECT_FALSE(IsMissingValue(-9.9e307));

    double lo, hi;
    // The range starts inside out, lower end above upper end, so the first real value sets both. A
    // range that is still inside out afterwards has seen no value.
    InitMinMax(lo, hi);
    EXPECT_EQ(lo, 1e27);
    EXPECT_EQ(hi, -1e27);
    // 5 sets both ends, -2 lowers one and 9 raises the other, while 3 changes nothing. The missing
    // value, -1e27 itself and the NaN are passed over; any one of them let in would spoil an end.
    for (double v : {5.0, -2.0, gMissingValue, -1e27, std::nan(""), 9.0, 3.0})
        UpdateMinMax(lo, hi, v);
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 9.0);
    UpdateMinMax(lo, hi, -9.99998e26); // just above the ignore line
    EXPECT_EQ(lo, -9.99998e26);
}

// The weights are one over the squared distance. A distance of 0 would divide by zero, so the
// value at that place is returned as it is.
TEST(Utils, InverseDistanceBlendAndPow10)
{
    EXPECT_DOUBLE_EQ(InverseDistanceBlend(10, 20, 1, 1), 15);
    EXPECT_DOUBLE_EQ(InverseDistanceBlend(10, 20, 0, 5), 10);
    EXPECT_DOUBLE_EQ(InverseDistanceBlend(10, 20, 5, 0), 20);
    // The weights are 1 and 1/4, so the result is (10 + 20/4) / 1.25 = 12.
    EXPECT_DOUBLE_EQ(InverseDistanceBlend(10, 20, 1, 2), 12);
    // The square of 1e200 overflows to infinity and its weight becomes 0. With both weights 0
    // there is nothing to divide by, and the result is 0 instead of a NaN.
    EXPECT_DOUBLE_EQ(InverseDistanceBlend(10, 20, 1e200, 1e200), 0) << "weights that sum to 0";
    EXPECT_NEAR(Pow10(2.0f), 100.0f, 1e-3);
    EXPECT_NEAR(Pow10(-1.0f), 0.1f, 1e-7);
    EXPECT_FLOAT_EQ(Pow10(0.0f), 1.0f);
}

// The text is an index, a backslash and a colour, and the two parts are read apart from each
// other. The index alone decides the result: a bad one gives false and -1 though the colour after
// it is still read, while a bad or absent colour is just 0.
TEST(Utils, ParseSymbolRef)
{
    struct Case {
        const char* text;
        bool ok;
        int index;
        plat::COLORREF colour;
    };
    const Case cases[] = {
        {"12\\255", true, 12, 255}, {"\\5", false, -1, 5},  {"abc", false, -1, 0},
        {"7", true, 7, 0},          {"7\\x", true, 7, 0},   {"3\\16711680", true, 3, 0xFF0000},
    };
    for (const Case& c : cases) {
        // Neither 99 nor 77 is expected from any case, so an output that was not written shows up.
        int index = 99;
        plat::COLORREF colour = 77;
        EXPECT_EQ(ParseSymbolRef(c.text, index, colour), c.ok) << c.text;
        EXPECT_EQ(index, c.index) << c.text;
        EXPECT_EQ(colour, c.colour) << c.text;
    }
    int index = 99;
    plat::COLORREF colour = 77;
    EXPECT_FALSE(ParseSymbolRef("", index, colour));
    EXPECT_EQ(index, 99) << "an empty text leaves the index";
    EXPECT_EQ(colour, 0u);
}

// Returns the text before the first separator and takes it, with the separator, out of the
// caller's string. Without a separator the whole text is the token. "x," and "x" both leave an
// empty rest, so a loop that runs until the text is empty does not see an empty last field.
TEST(Utils, CutTokenAndTextEquals)
{
    struct Case {
        const char* text;
        const char* token;
        const char* rest;
    };
    const Case cases[] = {{"a,b,c", "a", "b,c"}, {"abc", "abc", ""}, {"", "", ""}, {",x", "", "x"}, {"x,", "x", ""}};
    for (const Case& c : cases) {
        QString t = c.text;
        EXPECT_EQ(CutToken(t, QLatin1Char(',')), QString(c.token)) << c.text;
        EXPECT_EQ(t, QString(c.rest)) << c.text;
    }
    EXPECT_TRUE(TextEquals("Sand", "sAND"));
    EXPECT_FALSE(TextEquals("Sand", "Sands"));
    // The second swap undoes the first, so a can be 1 again only if b received the 1 in between.
    int a = 1, b = 2;
    SwapInt(a, b);
    EXPECT_EQ(a, 2);
    SwapIntValues(a, b);
    EXPECT_EQ(a, 1);
    double x = 1.5, y = -2.5;
    SwapDouble(x, y);
    EXPECT_EQ(x, -2.5);
    SwapDoubleValues(x, y);
    EXPECT_EQ(x, 1.5);
}

// The result lies from 0 to 360 with both ends possible: whole turns above zero end at 360, those
// below zero at 0. Code that compares angles has to take the two as the same direction.
TEST(Utils, Angles)
{
    struct Norm {
        double in, out;
    };
    for (const Norm& c : {Norm{360, 360}, Norm{720, 360}, Norm{721, 1}, Norm{-90, 270}, Norm{-720, 0}, Norm{0, 0},
                          Norm{45.5, 45.5}}) {
        double a = c.in;
        NormalizeAngle360(a);
        EXPECT_DOUBLE_EQ(a, c.out) << c.in;
    }
    // At 1e20 taking away 360 does not change the double, so a loop of single turns would never
    // come to an end.
    double far = 1e20; // finishes, and lands in range
    NormalizeAngle360(far);
    EXPECT_GE(far, 0);
    EXPECT_LE(far, 360);
    double nan = std::nan("");
    NormalizeAngle360(nan);
    EXPECT_TRUE(std::isnan(nan));

    // Compass degrees run clockwise from north, the radians counter-clockwise from east, so the
    // angle is 90 less the compass value. West, given as -90, comes out as -pi and not pi, which
    // fits 90 - 270 after the turn is brought into 0 to 360.
    EXPECT_DOUBLE_EQ(CompassToRadians(0), kPi / 2);
    EXPECT_DOUBLE_EQ(CompassToRadians(90), 0);
    EXPECT_DOUBLE_EQ(CompassToRadians(450), 0);
    EXPECT_DOUBLE_EQ(CompassToRadians(-90), -kPi);

    struct Az {
        double y, x, deg;
    };
    // The y difference comes first, as in atan2, and the degrees count counter-clockwise from the
    // x axis, so (1, 0) is 90 and (-1, 0) is 270. Two equal points have no direction and give 0.
    for (const Az& c : {Az{-1, 0, 270}, Az{0, -1, 180}, Az{1, 0, 90}, Az{0, 0, 0}, Az{1, 1, 45}, Az{-1, 1, 315},
                        Az{1, -1, 135}, Az{0, 1, 0}, Az{1, std::sqrt(3.0), 30}})
        EXPECT_DOUBLE_EQ(AzimuthDegrees(c.y, c.x), c.deg) << c.y << "," << c.x;
}

TEST(Utils, PointsAndTriangles)
{
    double x, y;
    // The angle is a compass angle and y grows to the north: 90 degrees and a radius of 5 add 5 to
    // x, 0 degrees add it to y.
    PolarToXY(10, 20, 90, 5, x, y); // east
    EXPECT_NEAR(x, 15, 1e-12);
    EXPECT_NEAR(y, 20, 1e-12);
    PolarToXY(10, 20, 0, 5, x, y); // north
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 25, 1e-12);

    double x1 = 1, y1 = 0, x2 = 0, y2 = 2;
    // Both points turn about the origin by 90 less the given angle, so 0 is a full quarter turn
    // and 90 leaves them alone. The points are changed in place.
    RotatePointPair(x1, y1, x2, y2, 0); // a quarter turn counter-clockwise
    EXPECT_NEAR(x1, 0, 1e-12);
    EXPECT_NEAR(y1, 1, 1e-12);
    EXPECT_NEAR(x2, -2, 1e-12);
    EXPECT_NEAR(y2, 0, 1e-12);
    x1 = 3, y1 = 4;
    RotatePointPair(x1, y1, x2, y2, 90); // no turn
    EXPECT_NEAR(x1, 3, 1e-12);
    EXPECT_NEAR(y1, 4, 1e-12);

    EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5);
    EXPECT_DOUBLE_EQ(PointDistance(2, 2, 2, 2), 0);
    EXPECT_NEAR(TriangleArea(0, 0, 4, 0, 0, 3), 6, 1e-12);
    EXPECT_DOUBLE_EQ(TriangleArea(0, 0, 1, 1, 2, 2), 0);

    struct In {
        double px, py;
        bool inside;
    };
    // The border belongs to the triangle: (0, 0) is a corner, and (2, 1.5) lies on the long side,
    // where 3x + 4y = 12. For (3, 2) that sum is 17, which is outside.
    for (const In& c : {In{1, 1, true}, In{5, 5, false}, In{0, 0, true}, In{2, 1.5, true}, In{3, 2, false}})
        EXPECT_EQ(PointInTriangle(0, 0, 4, 0, 0, 3, c.px, c.py), c.inside) << c.px << "," << c.py;
    EXPECT_FALSE(PointInTriangle(0, 0, 1, 1, 2, 2, 1, 1)) << "a flat triangle holds nothing";
}

// The flag chooses the side on which the points start and end: the first is the top corner and the
// last the bottom corner of that side.
TEST(Utils, SamplePoints)
{
    const plat::Rect r{10, 20, 110, 320};
    const auto left = MakeSamplePoints(r, true);
    const auto right = MakeSamplePoints(r, false);
    EXPECT_EQ(left[0], (plat::Point{10, 20}));
    EXPECT_EQ(right[0], (plat::Point{110, 20}));
    EXPECT_EQ(left[1], (plat::Point{30, 40}));
    EXPECT_EQ(left[7], (plat::Point{100, 160}));
    EXPECT_EQ(left[9], (plat::Point{40, 200}));
    EXPECT_EQ(left[10], (plat::Point{30, 320}));
    EXPECT_EQ(left[11], (plat::Point{10, 320}));
    EXPECT_EQ(right[11], (plat::Point{110, 320}));
    // Integer multiply-then-divide: 3 tenths of 15 is 4.
    EXPECT_EQ(MakeSamplePoints(plat::Rect{0, 0, 15, 10}, true)[2].x, 4);
}

TEST(Utils, DialogBesideAControl)
{
    // 1920x1080 at 96 ppi: a margin of 48.
    struct Case {
        // cx, cy and cw are the place and width of the control, dw and dh the size of the dialog.
        // The dialog is centred in the height of the screen: (1080 - 300) / 2 = 390.
        int cx, cy, cw, dw, dh;
        int x, y;
    };
    // The places are tried in order. Right of the control is cx + cw + 48, so 100 + 200 + 48 =
    // 348. Left of it is cx - dw with no margin, 1500 - 400 = 1100. Centred is (1920 - 400) / 2 =
    // 760. Then the left margin is applied and the right one after it, so the right one wins: 1920
    // - 48 - 1900 = -28.
    const Case cases[] = {
        {100, 100, 200, 400, 300, 348, 390},   // to the right of the control
        {1500, 100, 200, 400, 300, 1100, 390}, // no room on the right: to its left
        {300, 0, 1500, 400, 300, 760, 390},    // no room either side: centred
        {-500, 0, 10, 400, 200, 48, 440},      // kept a margin from the left edge
        {0, 0, 10, 1900, 100, -28, 490},       // wider than the screen: right margin wins
    };
    for (const Case& c : cases) {
        const plat::Point p = DialogPositionBeside(plat::Point{c.cx, c.cy}, c.cw, c.dw, c.dh);
        EXPECT_EQ(p, (plat::Point{c.x, c.y})) << c.cx << " " << c.cw << " " << c.dw;
    }
}

TEST(Utils, DialogBesideAControlOnAPrimaryMonitorRightOfAnother)
{
    // The same cases with the primary monitor at x 1920: the same places,
    // 1920 further right.
    plat::Screen::pinMonitors(96, plat::Rect{1920, 0, 3840, 1080}, plat::Rect{0, 0, 3840, 1080});
    // The first rectangle is the primary monitor and the second spans both. Room and margins must
    // be measured from the primary's left edge; from 0 the results would not simply move by 1920.
    EXPECT_EQ(DialogPositionBeside(plat::Point{1920 + 100, 100}, 200, 400, 300), (plat::Point{1920 + 348, 390}));
    EXPECT_EQ(DialogPositionBeside(plat::Point{1920 + 1500, 100}, 200, 400, 300), (plat::Point{1920 + 1100, 390}));
    EXPECT_EQ(DialogPositionBeside(plat::Point{1920 + 300, 0}, 1500, 400, 300), (plat::Point{1920 + 760, 390}));
    // Puts the single screen back for the tests that follow. The checks above are EXPECTs, which
    // do not leave the test early; an ASSERT among them could skip this line.
    plat::Screen::pin(96, 1920, 1080);
}

// The name is cleaned and put behind the folder, with a slash added only where one is lacking. A
// suffix follows after an underscore once it is cleaned, and a blank one is dropped. A name that
// is empty or ".." gets an underscore in front, so that the result still names a file. An empty
// folder adds no slash, which would have made the path absolute.
TEST(Utils, BuildSafeFileName)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* suffix;
        const char* ext;
        const char* result;
    };
    const Case cases[] = {
        {"/tmp/f", "a&b'c*d/e:f<g>h\\i|j\"k?l m", "", "dat", "/tmp/f/abcdefghijk?l m.dat"},
        {"/tmp/f/", "Well 1", "  ", "dat", "/tmp/f/Well 1.dat"},
        {"/tmp/f", "Well", "x/y", "dat", "/tmp/f/Well_xy.dat"},
        {"/tmp/f", "Well", "", ".~da", "/tmp/f/Well.~da"}, // the dot is not doubled
        {"/tmp/f", "../../etc/passwd", "", "dat", "/tmp/f/....etcpasswd.dat"},
        {"/tmp/f", "..", "", "", "/tmp/f/_..."},
        {"/tmp/f", "", "", "", "/tmp/f/_."},
        {"", "Well", "", "dat", "Well.dat"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildSafeFileName(c.folder, c.name, c.suffix, c.ext), QString(c.result)) << c.name;
}

// A name from a file (a borehole's) as a file name: no folder parts, no
// characters a file name cannot hold, never "." or "..".
TEST(Utils, FileNameFromText)
{
    // Takes the part after the last slash or backslash, then drops forbidden and control
    // characters, outer blanks and dots at the end. An empty result is possible, as for ".." or
    // "dir/", so the caller needs a name to fall back on.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"Well 1", "Well 1"},
        {"/tmp/fz4/trav/absolute", "absolute"},
        {"../escaped", "escaped"},
        {"C:\\logs\\B-7", "B-7"},
        {"..", ""},
        {"a/.", ""},
        {"dir/", ""},
        {" a:b*c?d\"e<f>g|h \t", "abcdefgh"},
        {"W.1..", "W.1"},
        {"tab\there", "tabhere"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromText(QString::fromUtf8(c.text)), QString::fromUtf8(c.result)) << c.text;
    // A file name holds at most 255 bytes: the name leaves room for an
    // extension.
    EXPECT_EQ(FileNameFromText(QString(300, QLatin1Char('w'))).size(), 200);
    // The limit counts bytes, not characters: this character takes 3 bytes in UTF-8, so at most 66
    // of the 300 fit into 200.
    EXPECT_LE(FileNameFromText(QString(300, QChar(0x4E95))).toUtf8().size(), 200);
}

TEST(Utils, CopyAndDeleteFiles)
{
    // Collects the messages that would otherwise be shown, so each step can check them. The list
    // is cleared between steps, because the checks look at the first entry and the count.
    test::ScopedRecordingResponder r;
    QTemporaryDir dir;
    const QString src = dir.filePath("src.txt");
    const QString dst = dir.filePath("dst.txt");

    CopyFileChecked(dir.filePath("none.txt"), dst, plat::kTableRead);
    // An ASSERT, as the next line reads the first message and must not run on an empty list.
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "No source: Unable to copy " + dir.filePath("none.txt") + " file to " + dst + ".  "
                                      + dir.filePath("none.txt") + " file does not exist.");
    EXPECT_EQ(r.messages[0].kind, plat::MessageKind::Warning);
    r.messages.clear();

    ASSERT_TRUE(WriteFile(src, "new contents"));
    ASSERT_TRUE(WriteFile(dst, "old"));
    QFile::setPermissions(src, QFileDevice::ReadOwner);
    QFile::setPermissions(dst, QFileDevice::ReadOwner);
    EXPECT_TRUE(IsReadOnlyFile(src));
    // A read-only target is refused by name and kept, as by every writer.
    CopyFileChecked(src, dst, plat::kTableRead);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.contains(dst)) << r.messages[0].text.toStdString();
    EXPECT_TRUE(r.messages[0].text.contains("read-only")) << r.messages[0].text.toStdString();
    EXPECT_EQ(ReadFile(dst), "old");
    EXPECT_TRUE(IsReadOnlyFile(dst));
    r.messages.clear();
    // A writable one takes the copy of a read-only source.
    QFile::setPermissions(dst, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // src is still read-only here. If the copy took over that permission, the next copy to dst
    // would be refused like the one above.
    CopyFileChecked(src, dst, plat::kTableRead);
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(ReadFile(dst), "new contents");
    EXPECT_FALSE(IsReadOnlyFile(dst)) << "the copy is a plain, writable file";

    // Copying a file onto itself keeps it.
    CopyFileChecked(dst, dst, plat::kTableRead);
    // Source and target are the same file here, so a copy that opened the target for writing first
    // would have emptied it before reading.
    EXPECT_EQ(ReadFile(dst), "new contents");

    // A copy that cannot be written is reported and leaves nothing behind.
    CopyFileChecked(src, dir.filePath("no/such/folder/x.txt"), plat::kTableRead);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.startsWith("CopyFile Error: Unable to copy " + src + " to "));
    r.messages.clear();

    DeleteFileChecked(dir.filePath("none.txt")); // nothing to delete: silent
    DeleteFileChecked(dst);
    EXPECT_FALSE(QFile::exists(dst));
    EXPECT_TRUE(r.messages.empty());

    // A failure is a warning with number 1085 and the system's error code.
    const QString full = dir.filePath("full");
    // A folder with something in it cannot be removed, which gives a failure with a known code,
    // ENOTEMPTY.
    ASSERT_TRUE(QDir().mkpath(full + "/inner"));
    DeleteFileChecked(full);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, plat::MessageKind::Warning);
    EXPECT_EQ(r.messages[0].errorNumber, 1085);
    EXPECT_TRUE(r.messages[0].ownWindow);
    EXPECT_EQ(r.messages[0].text, "Unable to delete \"" + full + "\" file (I/O Error #" + QString::number(ENOTEMPTY) + ").");

    EXPECT_FALSE(IsReadOnlyFile(dir.filePath("none.txt")));
    QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The major number doubles as the result: -1 for an empty name or a file that does not exist,
// without a message, and -2 for a file that holds no version. The second argument silences the
// message of the latter.
TEST(Utils, FileVersion)
{
    test::ScopedRecordingResponder r;
    TFileVersion none = GetFileVersionText("", false);
    EXPECT_EQ(none.major, -1);
    EXPECT_TRUE(none.text.isEmpty());
    EXPECT_EQ(GetFileVersionText("/no/such/file", false).major, -1);
    EXPECT_TRUE(r.messages.empty());

    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.bin");
    ASSERT_TRUE(WriteFile(plain, "x"));
    EXPECT_EQ(GetFileVersionText(plain, true).major, -2);
    EXPECT_TRUE(r.messages.empty()) << "quiet";
    EXPECT_EQ(GetFileVersionText(plain, false).major, -2);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.startsWith("WIN ERROR "));
    EXPECT_TRUE(r.messages[0].text.endsWith("failure getting version size for " + plain + "."));

    const QString old = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion("7.2.15");
    const TFileVersion self = GetFileVersionText(QCoreApplication::applicationFilePath(), false);
    QCoreApplication::setApplicationVersion(old);
    EXPECT_EQ(self.text, "7.2.15.0");
    EXPECT_EQ(self.major, 7);
    EXPECT_EQ(self.minor, 2);
    EXPECT_EQ(self.release, 15);
    EXPECT_EQ(self.build, 0);
}

TEST(Utils, Folders)
{
    // The slash at the end is part of the contract: a caller can append a file name directly,
    // which applicationDirPath alone does not allow.
    EXPECT_TRUE(GetProgramFolder().endsWith('/'));
    EXPECT_EQ(GetProgramFolder(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_TRUE(GetWindowsFolder().endsWith('/'));
    EXPECT_FALSE(GetSpecialFolder(5).isEmpty());
    EXPECT_TRUE(GetSpecialFolder(12345).isEmpty());
}

TEST(Utils, ShellOpenAndLoad)
{
    test::ScopedRecordingResponder r;
    QStringList opened;
    bool succeed = true;
    // Stands in for the system's opener, so no program is started. It refers to variables of this
    // test, so it has to be taken out again before they are gone.
    SetShellOpener([&](const QString& f) {
        opened << f;
        return succeed;
    });
    QTemporaryDir dir;
    const QString file = dir.filePath("report.txt");
    ASSERT_TRUE(WriteFile(file, "x"));

    struct Case {
        QString file;
        bool succeed;
        QString message; // empty: none
    };
    // The two missing files are paired with an opener that would succeed, so their messages come
    // from looking at the disk. A missing folder is told apart from a missing file.
    const Case cases[] = {
        {file, true, ""},
        {file, false, "Invalid or missing file association. File = " + file},
        {dir.filePath("missing.txt"), true, "File not found. File = " + dir.filePath("missing.txt")},
        {dir.filePath("nofolder/missing.txt"), true, "File path not found. File = " + dir.filePath("nofolder/missing.txt")},
    };
    for (const Case& c : cases) {
        r.messages.clear();
        succeed = c.succeed;
        ShellOpenFile(c.file, 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(r.messages.empty()) << c.file.toStdString();
        } else {
            ASSERT_EQ(r.messages.size(), 1u) << c.file.toStdString();
            EXPECT_EQ(r.messages[0].text, c.message);
        }
    }
    EXPECT_TRUE(opened.contains(file));

    r.messages.clear();
    succeed = false;
    ShellLoadFile(file, false);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "Unable to load \"" + file + "\"");
    SetShellOpener({});
}

TEST(Utils, StartingProcesses)
{
    test::ScopedRecordingResponder r;
    QTemporaryDir dir;
    // In a working folder, returning before the program ends: the program
    // here waits for a file this test writes only once the start returned.
    StartProcess("sh -c \"while [ ! -e go ]; do sleep 0.05; done; pwd > here.tmp; mv here.tmp here.txt\"",
                 dir.path()); // command lines quote with double quotes
    // The program cannot have written its file yet, because it waits for "go". If the start waited
    // for the program's end, this line would never be reached.
    EXPECT_FALSE(QFile::exists(dir.filePath("here.txt")));
    ASSERT_TRUE(WriteFile(dir.filePath("go"), "go"));
    QElapsedTimer started;
    started.start();
    // The program writes to another name and renames it when done, so once here.txt exists it is
    // complete. The time limit turns a program that never ran into a failed check instead of a
    // hang.
    while (!QFile::exists(dir.filePath("here.txt")) && started.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(ReadFile(dir.filePath("here.txt")).trimmed(), QDir(dir.path()).canonicalPath().toUtf8());

    // The started program holds none of this program's channels: read from
    // its own entries while it waits (it writes its process number, then
    // waits at most half a minute for a file this test writes once it has
    // looked).
    StartProcess("sh -c \"echo $$ > pid.tmp; mv pid.tmp pid.txt; i=0; while [ ! -e seen ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\"",
                 dir.path());
    QElapsedTimer channels;
    channels.start();
    while (!QFile::exists(dir.filePath("pid.txt")) && channels.elapsed() < 20000)
        QThread::msleep(20);
    const QByteArray pid = ReadFile(dir.filePath("pid.txt")).trimmed();
    // Without a process number the paths below would name nothing. If the test ends here, "seen"
    // is never written, and the program's own limit of 600 rounds ends it.
    ASSERT_FALSE(pid.isEmpty());
    // Input, output and error output, read through the Linux /proc folder. The entries exist only
    // while the program runs, which is why "seen" is written after the loop.
    for (int fd = 0; fd <= 2; ++fd)
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(QString::fromLatin1(pid)).arg(fd)),
                  QStringLiteral("/dev/null"))
            << "channel " << fd;
    ASSERT_TRUE(WriteFile(dir.filePath("seen"), "seen"));

    try {
        // StartProcess raises on failure, while RunCommand, called further down, turns the same
        // failure into one message and returns.
        StartProcess("/no/such/program arg", QString());
        ADD_FAILURE() << "a program that cannot start raises";
    } catch (const ProcessError& e) {
        EXPECT_TRUE(QString(e.what()).startsWith(QString("Create Process Error #%1: \r\n").arg(ENOENT))) << e.what();
    }
    RunCommand("/no/such/program");
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_TRUE(r.messages[0].text.startsWith("Create Process Error #"));

    // A program whose path holds blanks, with a quoted parameter.
    const QString folder = dir.filePath("with blank");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The script writes its first parameter next to itself. Both its own path and the parameter
    // hold blanks, so a command line split at the wrong place either fails to start or writes a
    // shortened text.
    const QString script = folder + "/echo arg.sh";
    ASSERT_TRUE(WriteFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/out.tmp\"\n"
                                  "mv \"$(dirname \"$0\")/out.tmp\" \"$(dirname \"$0\")/out.txt\"\n"));
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    r.messages.clear();
    RunProgramWithParameter(script, "\"" + dir.filePath("a picture.png") + "\"");
    EXPECT_TRUE(r.messages.empty());
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(folder + "/out.txt") && t.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_EQ(ReadFile(folder + "/out.txt"), dir.filePath("a picture.png").toUtf8());
}

TEST(Utils, ClipboardAndItemFont)
{
    EXPECT_TRUE(OpenClipboardWithRetry());

    // gItemFont is shared by the whole program, so the test keeps a copy and puts it back at the
    // end.
    const TItemFont saved = gItemFont;
    TItemFont f;
    // Longer than a stored name can be: StoreItemFont keeps the first 32 characters, and
    // ApplyItemFont hands that shortened name on.
    f.name = QString(40, 'N');
    f.size = 14;
    f.style = fsBold | fsItalic;
    f.color = plat::RGB(255, 0, 0);
    StoreItemFont(f);
    EXPECT_EQ(gItemFont.name, QString(32, 'N'));
    TItemFont g;
    ApplyItemFont(g);
    EXPECT_EQ(g, gItemFont);
    EXPECT_EQ(g.size, 14);
    EXPECT_EQ(g.style, unsigned(fsBold | fsItalic));
    EXPECT_EQ(g.color, plat::RGB(255, 0, 0));
    gItemFont = saved;
}
