// The curve and cross-plot columns, compiled from small data files and
// designs and checked through the records they leave in the compiled log.
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"
#include "compiledlog/RecordingDevice.h"
#include "compiler/CompileDataFile.h"
#include "compiler/CurveScale.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "foundation/Settings.h"
#include "platform/Numeric.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

namespace {

// One played drawing call: its operation, its plain arguments and, for the
// operations that read runs of points, the points of each run.
struct Call {
    QString op;
    QStringList args;
    std::vector<std::vector<std::pair<double, double>>> runs;
    double num(int i) const { return args.at(i).toDouble(); }
};

Call parseCall(const QString& text)
{
    Call c;
    const int open = int(text.indexOf('('));
    c.op = text.left(open);
    const QString inner = text.mid(open + 1, text.size() - open - 2);
    for (const QString& a : inner.split(", ")) {
        if (a.startsWith("points:[")) {
            std::vector<std::pair<double, double>> run;
            const QString body = a.mid(8, a.size() - 9);
            if (!body.isEmpty())
                for (const QString& p : body.split("; "))
                    run.emplace_back(p.section(' ', 0, 0).toDouble(), p.section(' ', 1, 1).toDouble());
            c.runs.push_back(run);
        } else {
            c.args << a;
        }
    }
    return c;
}

using Points = std::vector<std::pair<double, double>>;

void expectPoints(const Points& got, const Points& want, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, want[i].first, 1e-5) << what << " point " << i;
        EXPECT_NEAR(got[i].second, want[i].second, 1e-4) << what << " point " << i;
    }
}

struct Segment {
    double x1, y1, x2, y2;
};

struct CurveColumn : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        gLogSettings.CompileScale = 100;
        gLogSettings.CompilePositiveDepth = false;
    }
    // A curve column from x 1 to 3 inches unless said, without frame.
    TldCurve& addCurve(const QString& name, double left = 1, double right = 3)
    {
        auto c = std::make_unique<TldCurve>(dsBody);
        c->setEntityName(name);
        c->SetBoundsFromRect(plat::Rect{int(left * 96), 0, int(right * 96), 0});
        c->border = false;
        TldCurve& ref = *c;
        list.add(std::move(c));
        return ref;
    }
    TldCrossFill& addCrossPlot()
    {
        auto c = std::make_unique<TldCrossFill>(dsBody);
        c->SetBoundsFromRect(plat::Rect{96, 0, 288, 0});
        c->border = false;
        TldCrossFill& ref = *c;
        list.add(std::move(c));
        return ref;
    }
    std::vector<Call> compile(const QByteArray& data)
    {
        const QString design = dir.filePath("curve.ldfx");
        TXLDFHeader header;
        EXPECT_TRUE(SaveDesignDocument(design, BuildDesignDocument(header, list)));
        QFile f(dir.filePath("curve.dat"));
        f.open(QIODevice::WriteOnly);
        f.write(data);
        f.close();
        const QString out = dir.filePath("curve.qnt");
        TCompileOutcome r = CompileDataFile(f.fileName(), out, design);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        std::vector<Call> calls;
        for (const QString& t : compilertest::PlayFile(out)->callTexts())
            calls.push_back(parseCall(t));
        return calls;
    }
    static std::vector<Segment> lines(const std::vector<Call>& calls)
    {
        std::vector<Segment> s;
        for (const Call& c : calls)
            if (c.op == "DrawLine")
                s.push_back({c.num(0), c.num(1), c.num(2), c.num(3)});
        return s;
    }
    static std::vector<const Call*> ofKind(const std::vector<Call>& calls, const char* op)
    {
        std::vector<const Call*> r;
        for (const Call& c : calls)
            if (c.op == op)
                r.push_back(&c);
        return r;
    }
    static void expectLines(const std::vector<Segment>& got, const std::vector<Segment>& want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x1, want[i].x1, 1e-6) << "line " << i;
            EXPECT_NEAR(got[i].y1, want[i].y1, 1e-6) << "line " << i;
            EXPECT_NEAR(got[i].x2, want[i].x2, 1e-6) << "line " << i;
            EXPECT_NEAR(got[i].y2, want[i].y2, 1e-6) << "line " << i;
        }
    }
    // The texts of the labels drawn at one depth, left to right.
    static QStringList labelsAt(const std::vector<Call>& calls, double depth)
    {
        QStringList t;
        for (const Call& c : calls)
            if (c.op == "DrawDepthText" && std::abs(c.num(3) - depth) < 1e-9)
                t << c.args.at(6).mid(1, c.args.at(6).size() - 2);
        return t;
    }
    static std::vector<double> labelDepths(const std::vector<Call>& calls)
    {
        std::vector<double> d;
        for (const Call& c : calls)
            if (c.op == "DrawDepthText" && (d.empty() || d.back() != c.num(3)))
                d.push_back(c.num(3));
        return d;
    }
    QTemporaryDir dir;
    TBaseList list{true};
};

const QByteArray kEnd = "END-DATA:\nEND-LOG:\n";

} // namespace

// ---------------------------------------------------------------------------
// Scales

TEST(CurveScale, WrapValueBringsValuesIntoTheScale)
{
    struct Case {
        double value;
        int mode;
        double a, b;
        bool linear;
        double want;
        int wraps;
    };
    const Case cases[] = {
        {150, kWrapNone, 0, 100, true, 150, 0},       // extrapolated
        {-20, kWrapTruncate, 0, 100, true, 0, 0},     // onto the edges
        {150, kWrapTruncate, 0, 100, true, 100, 0},
        {130, kWrapAround, 0, 100, true, 30, 1},
        {330, kWrapAround, 0, 100, true, 30, 3},
        {-5, kWrapAround, 0, 100, true, 0, 0},        // below never wraps
        {130, kWrapAround, 100, 0, true, 30, 1},      // reversed bounds
        {2500, kWrapTenFold, 0, 100, true, 25, 2},
        {5000, kWrapAround, 1, 1000, false, 5, 1},    // three decades at once
        {5000, kWrapTenFold, 1, 1000, false, 5, 1},
        {0, kWrapAround, 1, 1000, false, 1, 0},       // raised to the minimum
        {7, 9, 0, 100, true, 7, 0},                   // unknown mode
        {1e9 + 30, kWrapAround, 0, 100, true, 30, 10000000},
        // Scales a value can never be wrapped into are held at the bound
        // instead of looping for ever.
        {50, kWrapAround, 10, 10, true, 10, 0},
        {5, kWrapTenFold, -100, -10, true, -10, 0},
    };
    for (const Case& c : cases) {
        double v = c.value;
        const int k = WrapValue(v, c.mode, c.a, c.b, c.linear);
        EXPECT_NEAR(v, c.want, 1e-6 * std::max(1.0, std::abs(c.want))) << c.value << " mode " << c.mode;
        EXPECT_EQ(k, c.wraps) << c.value << " mode " << c.mode;
    }
    double far = 1e15;
    EXPECT_THROW(WrapValue(far, kWrapAround, 0, 1, true), plat::RangeError);
    double v = 5;
    EXPECT_THROW(WrapValue(v, kWrapAround, 0, 1000, false), plat::RangeError); // log of 0
}

TEST(CurveScale, ScaleValuePutsTheScaleEndsOnTheEdges)
{
    struct Case {
        bool linear;
        double a, b, value, want;
    };
    const Case cases[] = {
        {true, 0, 100, 25, 1.5},     {true, 0, 100, 0, 1},        {true, 0, 100, 100, 3},
        {true, 100, 0, 100, 1},      {true, 100, 0, 0, 3},        {true, 100, 0, 25, 2.5},
        {true, 0, 100, 150, 4},      // no clipping
        {false, 1, 1000, 10, 1 + 2.0 / 3}, {false, 1, 1000, 1000, 3},
        {false, 1, 1000, 0, 1},      {false, 1, 1000, -5, 1},     {false, 1, 1000, 0.5, 1},
        {false, 1000, 1, 0, 3},      {false, 1000, 1, 10, 1 + 4.0 / 3},
    };
    for (const Case& c : cases) {
        double f = 0;
        bool reversed = false;
        ComputeScaleFactor(c.a, c.b, 2, c.linear, f, reversed);
        EXPECT_EQ(reversed, c.a > c.b);
        double x = c.value;
        ScaleValue(c.linear, reversed, f, c.a, c.b, 1, 3, x);
        EXPECT_NEAR(x, c.want, 1e-12) << c.a << ".." << c.b << " value " << c.value;
    }
    double f = 0;
    bool reversed = false;
    EXPECT_THROW(ComputeScaleFactor(0, 1000, 2, false, f, reversed), plat::RangeError);
    EXPECT_THROW(ComputeScaleFactor(50, 50, 2, true, f, reversed), plat::RangeError);
}

TEST(CurveScale, SelectScaleEntryTakesTheFirstEntryHoldingTheDepth)
{
    const TScaleTable t{{0, 0, 0, 10}, {200, 100, 0, 100}, {150, 50, 0, 1000}};
    int index = 0;
    EXPECT_FALSE(SelectScaleEntry(t, index, 210));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(SelectScaleEntry(t, index, 200)); // upper bound included
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(SelectScaleEntry(t, index, 120));
    EXPECT_TRUE(SelectScaleEntry(t, index, 100)); // lower bound excluded
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(SelectScaleEntry(t, index, 0));
    EXPECT_EQ(index, 0);
}

// ---------------------------------------------------------------------------
// Line and block curves

TEST_F(CurveColumn, LinePassJoinsTheRowsAndWrapsAcrossTheColumn)
{
    TldCurve& c = addCurve("GAMMA");
    c.wrap = kWrapAround;
    // 90 -> 130 wraps once; 130 -> 30 (k 1, value 30) ; 30 -> 250 wraps once more.
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t90\n-10\t130\n-20\t50\n-40\t0\n" + kEnd);
    const auto runs = ofKind(calls, "DrawLineRun");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->args, (QStringList{"0", "16711680", "0"}));
    expectLines(lines(calls), {
                                  {2.8, 0, 3, -5}, // to the right edge at half the interval
                                  {1, -5, 1.6, -10}, // from the left edge to x of 30
                                  // 130 -> 50 falls back below the bound: out left, in right.
                                  {1.6, -10, 1, -15}, {3, -15, 2.0, -20},
                                  {2.0, -20, 1.0, -40},
                              });
}

TEST_F(CurveColumn, WrapsOnReversedAndLogarithmicScales)
{
    TldCurve& rev = addCurve("REV");
    rev.leftValue = 100;
    rev.rightValue = 0;
    rev.wrap = kWrapAround;
    TldCurve& res = addCurve("RES", 3, 6);
    res.leftValue = 1;
    res.rightValue = 1000;
    res.linear = false;
    res.wrap = kWrapAround;
    TldCurve& ten = addCurve("TEN", 6, 8);
    ten.wrap = kWrapTenFold;
    const auto calls = compile("SETUP:\t0\t-100\n"
                               "CURVE:\tREV\n0\t90\n-30\t310\nEND-DATA:\n"
                               "CURVE:\tRES\n0\t10\n-20\t5000\nEND-DATA:\n"
                               "CURVE:\tTEN\n0\t50\n-20\t2500\n" + kEnd);
    expectLines(lines(calls), {
                                  // Reversed: out through the left edge, in at the right, three times.
                                  {1.2, 0, 1, -7.5}, {3, -7.5, 1, -15}, {3, -15, 1, -22.5}, {3, -22.5, 2.8, -30},
                                  // 5000 comes back as 5 after one wrap of three decades.
                                  {4, 0, 6, -10}, {3, -10, 3 + std::log10(5.0), -20},
                                  // 2500 is drawn at 25 with two wraps.
                                  {7, 0, 8, -20.0 / 3}, {6, -20.0 / 3, 8, -40.0 / 3}, {6, -40.0 / 3, 6.5, -20},
                              });
}

TEST_F(CurveColumn, GapsAndRowsOutsideTheLogBreakTheLine)
{
    TldCurve& c = addCurve("GAMMA");
    // Rows above the top are ignored; a missing value breaks the curve;
    // WRAP none extrapolates past the right edge, and a negative x is lost.
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n20\t50\n0\t10\n-10\t30\n-20\tx\n-30\t40\n"
                               "-40\t150\n-50\t-60\n-60\t20\n-120\t50\n" + kEnd);
    (void)c;
    expectLines(lines(calls), {
                                  {1.2, 0, 1.6, -10},
                                  {1.8, -30, 4.0, -40},
                                  // The pieces to and from x -0.2 are dropped by the line primitive.
                              });
}

TEST_F(CurveColumn, BlockCurveHoldsEachValueUpToItsRow)
{
    TldCurve& c = addCurve("GAMMA");
    c.style = 3;
    c.wrap = kWrapAround;
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t10\n-10\t20\n-20\tx\n-30\t40\n-40\t130\n" + kEnd);
    EXPECT_TRUE(ofKind(calls, "DrawLineRun").empty());
    expectLines(lines(calls), {
                                  {1.2, 0, 1.4, 0}, {1.4, 0, 1.4, -10},
                                  // The step at the missing row's depth, no vertical over the gap.
                                  {1.4, -20, 1.8, -20}, {1.8, -20, 1.8, -30},
                                  // A wrap: horizontals in the upper quarter of the interval.
                                  {1.8, -30, 3, -30}, {1, -31.25, 1.6, -31.25}, {1.6, -31.25, 1.6, -40},
                              });
}

TEST_F(CurveColumn, ScaleTableChangesTheScaleAtItsBoundary)
{
    TldCurve& c = addCurve("GAMMA");
    c.rightValue = 10;
    c.scaleMode = 2;
    c.legend.enabled = true;
    c.legend.decimals = 1;
    c.legend.font.size = 20;
    // The log runs from 300 down to 0 (signed depths); the table's entry
    // holds 100 to 200, a logarithmic record would be refused, a swapped one
    // takes the design's direction.
    const auto calls = compile("SETUP:\t300\t0\n"
                               "CURVE:\tGAMMA\n210\t5\n190\t5\n90\t5\nEND-DATA:\n"
                               "SCALE-TABLE\tGAMMA\n200\t100\t100\t0\nEND-DATA:\nEND-LOG:\n");
    expectLines(lines(calls), {
                                  {2, 210, 2, 200},  // old scale down to the boundary
                                  {1.1, 200, 1.1, 190}, // new scale from the boundary
                                  {1.1, 190, 1.1, 100}, {2, 100, 2, 90},
                              });
    // The change at 200 lies within a label height of the line at 195: its
    // labels are printed at 200 with the table's scale.
    EXPECT_EQ(labelsAt(calls, 200), (QStringList{"0.0", "25.0", "50.0", "75.0", "100.0"}));
    EXPECT_TRUE(labelsAt(calls, 195).isEmpty());
    // The change back at 100 lies within a label height of the line at 95.
    EXPECT_EQ(labelsAt(calls, 100), (QStringList{"0.0", "2.5", "5.0", "7.5", "10.0"}));
}

TEST_F(CurveColumn, LogarithmicScaleTableDropsRecordsWithoutLogarithm)
{
    TldCurve& c = addCurve("RES");
    c.leftValue = 1;
    c.rightValue = 1000;
    c.linear = false;
    c.scaleMode = 2;
    // The refused middle record leaves no hole: the third record is entry 2.
    const auto calls = compile("SETUP:\t300\t0\n"
                               "CURVE:\tRES\n250\t10\n150\t10\n50\t10\nEND-DATA:\n"
                               "SCALE-TABLE\tRES\n300\t200\t1\t10\n200\t100\t0\t100\n100\t0\t10\t100000\n"
                               "END-DATA:\nEND-LOG:\n");
    expectLines(lines(calls), {
                                  {3, 250, 3, 200}, // entry 1 (1..10), then the default 1..1000
                                  {1 + 2.0 / 3, 200, 1 + 2.0 / 3, 150},
                                  {1 + 2.0 / 3, 150, 1 + 2.0 / 3, 100},
                                  {1, 100, 1, 50}, // entry 2: 10 at the left edge
                              });
}

TEST_F(CurveColumn, AutomaticScaleComesFromTheData)
{
    TldCurve& c = addCurve("GAMMA");
    c.scaleMode = 1;
    c.rightValue = 10; // overruled by the data's range, widened to 10..100
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t12\n-10\t87\n" + kEnd);
    expectLines(lines(calls), {{1 + 4.0 / 90, 0, 1 + 154.0 / 90, -10}});
}

TEST_F(CurveColumn, ASingleDrawableLastRowIsDrawnOnlyAsASymbol)
{
    const QByteArray data = "SETUP:\t0\t-300\nCURVE:\tGAMMA\n10\t20\n-10\t50\n" + kEnd;
    for (int style = 0; style <= 5; ++style) {
        list.clear();
        TldCurve& c = addCurve("GAMMA");
        c.style = std::uint8_t(style);
        c.legend.enabled = true;
        const auto calls = compile(data);
        const bool symbol = style == 1 || style == 2;
        EXPECT_EQ(ofKind(calls, "DrawMarker").size(), symbol ? 1u : 0u) << style;
        EXPECT_TRUE(lines(calls).empty()) << style;
        EXPECT_TRUE(ofKind(calls, "FillPolygonColor").empty()) << style;
        // Nothing drawable beyond a symbol: no legend either, except with the symbol.
        EXPECT_EQ(ofKind(calls, "DrawDepthText").empty(), !symbol) << style;
    }
}

// ---------------------------------------------------------------------------
// Value labels

TEST_F(CurveColumn, LabelLinesFollowTheIntervalBelowTheTop)
{
    TldCurve& c = addCurve("GAMMA");
    c.legend.enabled = true;
    c.legend.decimals = 1;
    const auto calls = compile("SETUP:\t-150\t-400\nCURVE:\tGAMMA\n-150\t10\n-400\t20\n" + kEnd);
    EXPECT_EQ(labelDepths(calls), (std::vector<double>{-205, -305}));
    EXPECT_EQ(labelsAt(calls, -205), (QStringList{"0.0", "25.0", "50.0", "75.0", "100.0"}));
    // Horizontal labels: the first one pixel inside the left edge, the
    // middle ones centred, the last right-aligned on the right edge.
    std::vector<std::pair<double, int>> placed;
    for (const Call& t : calls)
        if (t.op == "DrawDepthText" && t.num(3) == -205) {
            EXPECT_EQ(t.args.at(0), "0");
            EXPECT_EQ(t.args.at(1), "0");
            placed.emplace_back(t.num(2), t.args.at(4).toInt());
        }
    const double first = 1 + 1.0 / 96;
    const std::vector<std::pair<double, int>> want{
        {first, 0}, {first + 0.5, 6}, {first + 1.0, 6}, {first + 1.5, 6}, {3, 2}};
    ASSERT_EQ(placed.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(placed[i].first, want[i].first, 1e-12) << i;
        EXPECT_EQ(placed[i].second, want[i].second) << i;
    }
}

// A label count far beyond what the column can show (2,000,000 once made a
// log of gigabytes) is held to one label per pixel of the column's width,
// the ends still at the column's edges and the values still spanning the
// scale; counts the column can show stay as they are.
TEST_F(CurveColumn, LabelCountIsHeldToThePixelsOfTheColumn)
{
    const struct {
        int labels;
        int drawn;
    } cases[] = {{2000000, 193}, {194, 193}, {193, 193}, {192, 192}, {3, 3}};
    for (const auto& k : cases) {
        list.clear();
        TldCurve& c = addCurve("GAMMA"); // 2 inches: 192 pixels
        c.legend.enabled = true;
        c.legend.decimals = 3;
        c.legend.labels = k.labels;
        const auto calls = compile("SETUP:\t-150\t-400\nCURVE:\tGAMMA\n-150\t10\n-400\t20\n" + kEnd);
        const QStringList at = labelsAt(calls, -205);
        ASSERT_EQ(at.size(), k.drawn) << k.labels;
        EXPECT_EQ(at.front(), "0.000");
        EXPECT_EQ(at.back(), "100.000");
        double last = -1;
        for (const Call& t : calls)
            if (t.op == "DrawDepthText" && t.num(3) == -205) {
                EXPECT_GE(t.num(2), last) << k.labels;
                EXPECT_LE(t.num(2), 3.0) << k.labels;
                last = t.num(2);
            }
    }
}

TEST_F(CurveColumn, LabelLinesOfPositiveDepthsStartBelowTheTop)
{
    gLogSettings.CompilePositiveDepth = true;
    TldCurve& c = addCurve("GAMMA");
    c.legend.enabled = true;
    c.legend.angle = -90;
    const auto calls = compile("SETUP:\t0\t300\nCURVE:\tGAMMA\n0\t10\n300\t20\n" + kEnd);
    EXPECT_EQ(labelDepths(calls), (std::vector<double>{-105, -205}));
    // Vertical labels: bottom-aligned first, shifted middle ones, top-aligned last.
    std::vector<std::pair<int, int>> flags;
    for (const Call& t : calls)
        if (t.op == "DrawDepthText" && t.num(3) == -105) {
            EXPECT_EQ(t.args.at(0), "1");
            flags.emplace_back(t.args.at(4).toInt(), t.args.at(5).toInt());
        }
    EXPECT_EQ(flags, (std::vector<std::pair<int, int>>{{8, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 0}}));
}

TEST_F(CurveColumn, LabelsFollowTheWrapsOfTheCurve)
{
    TldCurve& lin = addCurve("LIN");
    lin.wrap = kWrapAround;
    lin.legend.enabled = true;
    lin.legend.onChange = false;
    TldCurve& res = addCurve("RES", 3, 6);
    res.leftValue = 1;
    res.rightValue = 1000;
    res.linear = false;
    res.wrap = kWrapAround;
    res.legend.enabled = true;
    res.legend.onChange = false;
    TldCurve& rev = addCurve("REV", 6, 8);
    rev.leftValue = 1000;
    rev.rightValue = 1;
    rev.linear = false;
    rev.wrap = kWrapAround;
    rev.legend.enabled = true;
    rev.legend.onChange = false;
    // One wrap at -150 (above the line at -205), two more at -250.
    const QByteArray rows = "0\t10\n-150\t5000\n-250\t5e9\n-400\t5e9\nEND-DATA:\n";
    const QByteArray linRows = "0\t10\n-150\t150\n-250\t350\n-400\t350\nEND-DATA:\n";
    const auto calls = compile("SETUP:\t0\t-400\nCURVE:\tLIN\n" + linRows + "CURVE:\tRES\n" + rows +
                               "CURVE:\tREV\n" + rows + "END-LOG:\n");
    auto texts = [&](double x0, double x1, double depth) {
        QStringList t;
        for (const Call& c : calls)
            if (c.op == "DrawDepthText" && c.num(3) == depth && c.num(2) >= x0 && c.num(2) <= x1)
                t << c.args.at(6).mid(1, c.args.at(6).size() - 2);
        return t;
    };
    EXPECT_EQ(texts(1, 3, -105), (QStringList{"0", "25", "50", "75", "100"}));
    EXPECT_EQ(texts(1, 3, -205), (QStringList{"100", "125", "150", "175", "200"}));
    EXPECT_EQ(texts(1, 3, -305), (QStringList{"300", "325", "350", "375", "400"}));
    EXPECT_EQ(texts(3.001, 6, -105), (QStringList{"1", "10", "100", "1000"}));
    EXPECT_EQ(texts(3.001, 6, -205), (QStringList{"1000", "10000", "100000", "1000000"}));
    EXPECT_EQ(texts(3.001, 6, -305), (QStringList{"1000000000", "10000000000", "100000000000", "1000000000000"}));
    // A reversed logarithmic scale shifts the same way: after one wrap its
    // left edge stands for 1000000 and its right edge for 1000.
    EXPECT_EQ(texts(6.001, 8, -105), (QStringList{"1000", "100", "10", "1"}));
    EXPECT_EQ(texts(6.001, 8, -205), (QStringList{"1000000", "100000", "10000", "1000"}));
}

TEST_F(CurveColumn, ACurveWithoutDataStillPrintsItsLabels)
{
    TldCurve& c = addCurve("NODATA");
    c.legend.enabled = true;
    const auto calls = compile("SETUP:\t0\t-250\nCURVE:\tGAMMA\n0\t10\n" + kEnd);
    EXPECT_TRUE(lines(calls).empty());
    EXPECT_EQ(labelDepths(calls), (std::vector<double>{-105, -205}));
}

// ---------------------------------------------------------------------------
// Symbols and fill

TEST_F(CurveColumn, SymbolsMarkEveryDrawableRowAtItsWrappedPosition)
{
    TldCurve& c = addCurve("GAMMA");
    c.style = 2;
    c.wrap = kWrapTruncate;
    c.symbolKind = 4;
    c.symbolColor = 0x00FF00;
    TldCurve& none = addCurve("ZERO", 3, 5);
    none.style = 2;
    none.symbolSize = 0;
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n10\t50\n0\t20\n-10\tx\n-20\t150\n-200\t50\nEND-DATA:\n"
                               "CURVE:\tZERO\n0\t50\n" + kEnd);
    const auto markers = ofKind(calls, "DrawMarker");
    ASSERT_EQ(markers.size(), 3u);
    const double want[][3] = {{1.4, 0, 0.02}, {3, -20, 0.02}, {4, 0, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(markers[i]->args.at(0), i < 2 ? "4" : "0");
        EXPECT_EQ(markers[i]->args.at(1), i < 2 ? "65280" : "16711680");
        EXPECT_NEAR(markers[i]->num(2), want[i][0], 1e-12);
        EXPECT_NEAR(markers[i]->num(3), want[i][1], 1e-12);
        EXPECT_NEAR(markers[i]->num(4), want[i][2], 1e-8); // held in single precision
    }
    EXPECT_TRUE(lines(calls).empty());
}

TEST_F(CurveColumn, FillRunsFromTheBaseEdgeToTheCurve)
{
    TldCurve& left = addCurve("A");
    left.style = 4;
    TldCurve& right = addCurve("B", 3, 5);
    right.style = 4;
    right.fillLeftToRight = false;
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tA\n0\t20\n-10\t60\nEND-DATA:\nCURVE:\tB\n0\t20\n-10\t60\n" +
                               kEnd);
    const auto fills = ofKind(calls, "FillPolygonColor");
    ASSERT_EQ(fills.size(), 2u);
    // Solid red without outline, then the points.
    EXPECT_EQ(fills[0]->args, (QStringList{"255", "1", "1", "1", "0"}));
    expectPoints(fills[0]->runs.at(0), {{1, 0}, {1.4, 0}, {2.2, -10}, {1, -10}, {1, 0}}, "from the left");
    expectPoints(fills[1]->runs.at(0), {{5, 0}, {3.4, 0}, {4.2, -10}, {5, -10}, {5, 0}}, "from the right");
    // The line follows the fill.
    ASSERT_EQ(lines(calls).size(), 2u);
}

TEST_F(CurveColumn, AGapEndsOneFillPolygonAndTheLogBottomClosesTheLast)
{
    TldCurve& c = addCurve("GAMMA");
    c.style = 5;
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tGAMMA\n0\t5\n-10\tx\n-20\t7\n-30\t9\n-120\t9\n" + kEnd);
    const auto fills = ofKind(calls, "FillPolygonColor");
    ASSERT_EQ(fills.size(), 2u);
    expectPoints(fills[0]->runs.at(0), {{1, 0}, {1.1, 0}, {1, -10}, {1, 0}}, "first");
    expectPoints(fills[1]->runs.at(0), {{1, -20}, {1.14, -20}, {1.18, -30}, {1, -100}, {1, -20}}, "second");
    // Fill, then line, then the symbols on the line.
    int fill = -1, run = -1, marker = -1;
    for (int i = 0; i < int(calls.size()); ++i) {
        if (calls[i].op == "FillPolygonColor" && fill < 0)
            fill = i;
        if (calls[i].op == "DrawLineRun" && run < 0)
            run = i;
        if (calls[i].op == "DrawMarker" && marker < 0)
            marker = i;
    }
    EXPECT_LT(fill, run);
    EXPECT_LT(run, marker);
    EXPECT_EQ(ofKind(calls, "DrawMarker").size(), 3u);
}

TEST_F(CurveColumn, FillTakesAStepAtAScaleChangeAndRampsOnAReversedScale)
{
    TldCurve& c = addCurve("GAMMA");
    c.rightValue = 10;
    c.scaleMode = 2;
    c.style = 4;
    TldCurve& ramp = addCurve("RAMP", 3, 5);
    ramp.leftValue = 100;
    ramp.rightValue = 0;
    ramp.style = 4;
    ramp.valueColor = true;
    const auto calls = compile("SETUP:\t300\t0\n"
                               "CURVE:\tGAMMA\n210\t5\n190\t5\nEND-DATA:\n"
                               "SCALE-TABLE\tGAMMA\n200\t100\t0\t100\nEND-DATA:\n"
                               "CURVE:\tRAMP\n210\t25\n190\t75\n" + kEnd);
    const auto fills = ofKind(calls, "FillPolygonColor");
    ASSERT_EQ(fills.size(), 1u);
    expectPoints(fills[0]->runs.at(0), {{1, 210}, {2, 210}, {2, 200}, {1.1, 200}, {1.1, 190}, {1, 190}, {1, 210}},
                 "step");
    const auto ramps = ofKind(calls, "FillPolygonColorRamp");
    ASSERT_EQ(ramps.size(), 1u);
    // The direction flag is off: the smaller value lies at the right edge.
    EXPECT_EQ(ramps[0]->args, (QStringList{QString::number(0x800000), "255", "3", "5", "0"}));
    expectPoints(ramps[0]->runs.at(0), {{3, 210}, {4.5, 210}, {3.5, 190}, {3, 190}, {3, 210}}, "ramp");
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(CurveColumn, AFailingCurveEndsAloneWithItsNameAndClosesItsRun)
{
    TldCurve& bad = addCurve("RES");
    bad.leftValue = 0; // no logarithm of 0
    bad.rightValue = 1000;
    bad.linear = false;
    TldCurve& wild = addCurve("WILD", 3, 4);
    wild.rightValue = 1;
    wild.wrap = kWrapAround;
    addCurve("GAMMA", 4, 6);
    test::ScopedRecordingResponder messages;
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tRES\n0\t10\n-10\t20\nEND-DATA:\n"
                               "CURVE:\tWILD\n0\t0.5\n-10\t1e14\nEND-DATA:\n"
                               "CURVE:\tGAMMA\n0\t50\n-10\t50\n" + kEnd);
    QStringList names;
    for (const plat::Message& m : messages.messages)
        if (m.text.contains(" - processing "))
            names << m.text.section(" - processing ", 1);
    EXPECT_EQ(names, (QStringList{"RES", "WILD"}));
    // The next curve is still drawn, inside a run of its own.
    const auto segments = lines(calls);
    ASSERT_FALSE(segments.empty());
    EXPECT_NEAR(segments.back().x1, 5, 1e-12);
    EXPECT_NEAR(segments.back().y2, -10, 1e-12);
}

// ---------------------------------------------------------------------------
// Cross plot

TEST_F(CurveColumn, CrossPlotWritesTwoClosedOutlines)
{
    TldCrossFill& x = addCrossPlot();
    x.curve1.name = "A";
    x.curve1.line = false;
    x.curve2.name = "B";
    x.curve2.brush = TBrushSpec{4, 0x008000};
    const auto calls = compile("SETUP:\t0\t-100\n"
                               "CURVE:\tA\n10\t50\n0\t20\n-10\t150\n-20\tx\n-30\t40\n-120\t10\nEND-DATA:\n"
                               "CURVE:\tB\n0\t20\n-30\t90\n" + kEnd);
    const auto fills = ofKind(calls, "FillBetweenCurves");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->args, (QStringList{"16711680", "5", "0", "16711680", "1", "32768", "0", "0", "32768", "4",
                                           "255", "0"}));
    ASSERT_EQ(fills[0]->runs.size(), 2u);
    // Rows above the top are skipped, 150 is held on the right edge, the
    // missing row does not break the outline, the bottom closes it.
    expectPoints(fills[0]->runs[0], {{1, 0}, {1.4, 0}, {3, -10}, {1.8, -30}, {1, -100}, {1, 0}}, "curve 1");
    // Curve 2 runs 100 to 0 and is filled from the right edge.
    expectPoints(fills[0]->runs[1], {{3, 0}, {2.6, 0}, {1.2, -30}, {3, -30}, {3, 0}}, "curve 2");
}

TEST_F(CurveColumn, CrossPlotWithoutItsSecondCurveKeepsAnEmptyRun)
{
    TldCrossFill& x = addCrossPlot();
    x.curve1.name = "A";
    x.curve1.scaleMode = 1;
    x.curve2.name = "MISSING";
    const auto calls = compile("SETUP:\t0\t-100\nCURVE:\tA\n0\t12\n-10\t87\n" + kEnd);
    const auto fills = ofKind(calls, "FillBetweenCurves");
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(fills[0]->runs.size(), 2u);
    // The automatic scale of curve 1 is the data's range, 10 to 100.
    expectPoints(fills[0]->runs[0], {{1, 0}, {1 + 4.0 / 90, 0}, {1 + 154.0 / 90, -10}, {1, -10}, {1, 0}}, "curve 1");
    EXPECT_TRUE(fills[0]->runs[1].empty());
}

// ---------------------------------------------------------------------------
// True vertical depth

TEST_F(CurveColumn, TrueDepthCurveFollowsTheTrajectory)
{
    // A vertical hole (dips measured from the vertical) on an automatic
    // scale, and a hole inclined 60 degrees below the horizontal throughout.
    TldCurve& vertical = addCurve("VERT");
    vertical.trueDepth = true;
    vertical.dipFromVertical = true;
    vertical.scaleMode = 1;
    TldCurve& slanted = addCurve("SLANT", 3, 5);
    slanted.trueDepth = true;
    slanted.leftValue = -100;
    slanted.rightValue = 100;
    TldCurve& none = addCurve("NONE", 5, 7);
    none.trueDepth = true;
    none.legend.enabled = true;
    const auto calls = compile("SETUP:\t0\t-200\t1000\t2000\t30\n"
                               "ORIENTATION:\tVERT\n-10\t0\t0\n-200\t0\t0\nEND-DATA:\n"
                               "ORIENTATION:\tSLANT\n0\t0\t-60\n-200\t0\t-60\n" + kEnd);
    const auto runs = ofKind(calls, "DrawLineRun");
    ASSERT_EQ(runs.size(), 2u);
    std::vector<Segment> vert, slant;
    int run = 0;
    for (const Call& c : calls) {
        if (c.op == "DrawLineRun")
            ++run;
        else if (c.op == "DrawLine" && run > 0)
            (run == 1 ? vert : slant).push_back({c.num(0), c.num(1), c.num(2), c.num(3)});
    }
    // A thousand steps from the top to the bottom of the log.
    ASSERT_EQ(vert.size(), 1000u);
    ASSERT_EQ(slant.size(), 1000u);
    // Vertical: the value is the depth above the elevation, 30 down to
    // -170, on the automatic range of those values, -250..50.
    EXPECT_NEAR(vert.front().x1, 1 + 280.0 * 2 / 300, 1e-9);
    EXPECT_NEAR(vert.back().x2, 1 + 80.0 * 2 / 300, 1e-9);
    EXPECT_NEAR(vert.back().y2, -200, 1e-9);
    EXPECT_NEAR(vert[499].y2, -100, 1e-9);
    EXPECT_NEAR(vert[499].x2, 1 + 180.0 * 2 / 300, 1e-9);
    // 60 degrees: 200 along the hole is 173.2 down.
    EXPECT_NEAR(slant.front().x1, 3 + 130.0 / 100, 1e-9);
    EXPECT_NEAR(slant.front().y1, 0, 1e-9);
    EXPECT_NEAR(slant.back().x2, 3 + (100 + 30 - 200 * std::sqrt(3.0) / 2) / 100, 1e-6);
    // Without an orientation page the column has no curve, only its labels.
    EXPECT_FALSE(labelDepths(calls).empty());
}

// ---------------------------------------------------------------------------
// The sample's curves on a page

#include "compiledlog/CorvObject.h"
#include "platform/TextCodec.h"

namespace {

// Compiles the sample borehole with a design and renders its first page.
QImage renderSample(const QString& designFile, const QString& folder, const QString& name)
{
    const QString out = folder + "/" + name + ".qnt";
    TCompileOutcome r =
        CompileDataFile(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), out, designFile);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    corv_object renderer;
    renderer.FileName = out;
    return renderer.RenderPage(0, 150, false);
}

// True when a pixel of the colour lies within a few pixels of (x, y).
bool colourNear(const QImage& page, int x, int y, QRgb colour, int reach = 3)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (page.valid(x + dx, y + dy) && page.pixel(x + dx, y + dy) == colour)
                return true;
    return false;
}

} // namespace

TEST(CurveColumnPage, SampleGammaAndResistivityCurvesOnThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    gLogSettings.CompileScale = 20; // the sample's 100 m on one page
    gLogSettings.CompilePositiveDepth = false;
    const int dpi = 150;
    const QImage page = renderSample(gLogSettings.FilesFormat, dir.path(), "plain");
    ASSERT_FALSE(page.isNull());
    // GAMMA (3.6 to 5.0, linear 0 to 150) and RESISTIVITY (5.0 to 6.4,
    // logarithmic 1 to 1000), kept for a look.
    page.copy(QRect(int(3.5 * dpi), 0, int(3.0 * dpi), page.height()))
        .save(QStringLiteral(CORVANE_BINARY_DIR "/sample_curve_columns.png"));

    // The body's top: the first black row in the middle of the GAMMA column
    // below the sample's 2-inch header band (which has its own frame).
    const QRgb black = qRgb(0, 0, 0), blue = qRgb(0, 0, 255);
    const int xMid = int(4.3 * dpi);
    int top = -1;
    for (int y = 2 * dpi; y < page.height() && top < 0; ++y)
        if (page.pixel(xMid, y) == black)
            top = y;
    ASSERT_GE(top, 0);
    auto yOf = [&](double depth) { return top + int(std::lround(-depth / 20 * dpi)); };
    auto xOf = [&](double inches) { return int(std::lround(inches * dpi)); };
    // Rows of the sample: GAMMA 48.53 at -1, RESISTIVITY 62.94 at -5.
    EXPECT_TRUE(colourNear(page, xOf(3.6 + 48.53 / 150 * 1.4), yOf(-1), blue));
    EXPECT_TRUE(colourNear(page, xOf(5.0 + std::log10(62.94) * 1.4 / 3), yOf(-5), blue));
    // Nothing of the curves lies left of the GAMMA column.
    for (int y = yOf(0); y < yOf(-100); ++y)
        EXPECT_NE(page.pixel(xOf(3.5), y), blue) << y;

    // The same curves filled with markers and value labels every 25 m, the
    // resistivity labels turned.
    QString design;
    ASSERT_TRUE(plat::ReadTextFile(gLogSettings.FilesFormat, design, plat::kTextRead));
    const int gamma = int(design.indexOf("<ENTNAME>GAMMA</ENTNAME>"));
    const int res = int(design.indexOf("<ENTNAME>RESISTIVITY</ENTNAME>"));
    ASSERT_GT(gamma, 0);
    ASSERT_GT(res, gamma);
    QString styled = design.left(res);
    QString rest = design.mid(res);
    styled.replace(styled.indexOf("<STYLE>0</STYLE>", gamma), 16, "<STYLE>5</STYLE>");
    styled.replace(styled.indexOf("<ENABLED>false</ENABLED>", gamma), 24, "<ENABLED>true</ENABLED>");
    styled.replace(styled.indexOf("<INTERVAL>100</INTERVAL>", gamma), 24, "<INTERVAL>25</INTERVAL>");
    rest.replace(rest.indexOf("<ENABLED>false</ENABLED>"), 24, "<ENABLED>true</ENABLED>");
    rest.replace(rest.indexOf("<INTERVAL>100</INTERVAL>"), 24, "<INTERVAL>25</INTERVAL>");
    rest.replace(rest.indexOf("<ANGLE>0</ANGLE>"), 16, "<ANGLE>-90</ANGLE>");
    const QString styledFile = dir.filePath("styled.ldfx");
    {
        QFile f(styledFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((styled + rest).toUtf8());
    }
    const QImage filled = renderSample(styledFile, dir.path(), "styled");
    ASSERT_FALSE(filled.isNull());
    filled.copy(QRect(int(3.5 * dpi), 0, int(3.0 * dpi), filled.height()))
        .save(QStringLiteral(CORVANE_BINARY_DIR "/sample_curve_columns_filled.png"));
    // The red fill runs from the left edge to the curve.
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_TRUE(colourNear(filled, xOf(3.6 + 20.0 / 150 * 1.4), yOf(-1.1), red, 0));
    EXPECT_FALSE(colourNear(filled, xOf(3.6 + 120.0 / 150 * 1.4), yOf(-1.1), red, 0));
}
