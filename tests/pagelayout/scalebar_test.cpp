// The scale bar: cells, ticks and labels from the scale and intervals.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWScaleBar.h"
#include "platform/Numeric.h"
#include "platform/RecordingCanvas.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>

using namespace qw;

namespace {

struct Cell {
    int l, t, r, b;
    bool filled;
};

struct Drawing {
    std::vector<Cell> cells;
    std::vector<QString> labels;
    std::vector<QPoint> labelAt;
    std::vector<QString> labelLines;
    int lines = 0;
};

Drawing DrawBar(TQWScaleBar& bar, int dpi)
{
    plat::RecordingCanvas c(dpi, plat::Size{20000, 20000});
    TExportDraw d(&c);
    d.SetScale(100, dpi, dpi);
    bar.Draw(d);
    Drawing out;
    static const QRegularExpression rect(QStringLiteral("^Rectangle (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) .*brush=(\\S+)"));
    static const QRegularExpression text(QStringLiteral("^Text (-?\\d+),(-?\\d+) \"([^\"]*)\""));
    for (const QString& l : c.lines()) {
        if (const auto m = rect.match(l); m.hasMatch())
            out.cells.push_back(Cell{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                                     m.captured(4).toInt(), m.captured(5).startsWith(QLatin1String("solid"))});
        if (const auto m = text.match(l); m.hasMatch()) {
            out.labels.push_back(m.captured(3));
            out.labelAt.push_back(QPoint(m.captured(1).toInt(), m.captured(2).toInt()));
            out.labelLines.push_back(l);
        }
        if (l.startsWith(QLatin1String("Line ")))
            ++out.lines;
    }
    return out;
}

struct ScaleBarTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    // Scale 1 : 24000 in inches with majors of 2000: one major is 1/12 inch.
    static void Standard(TQWScaleBar& bar)
    {
        bar.Scaler = 24000;
        bar.Units = 0;
        bar.MajorInterval = 2000;
        bar.MinorInterval = 0;
        bar.HMargin = 0;
        bar.VMargin = 0;
        bar.Thickness = 10;
        bar.Start = 0;
        bar.Decimals = 0;
        bar.PlotLabels = true;
        bar.Pen = TQWPen{plat::psClear, 0, 0};
    }
};

} // namespace

TEST_F(ScaleBarTest, ABarOf3Point7MajorsDrawsThreeCellsAndFourLabels)
{
    TQWScaleBar bar(1);
    Standard(bar);
    bar.ScalePosition = 3;
    bar.SetBounds(TRect{0, 0, 31, 100}); // 31 page units: 3.72 majors
    const Drawing d = DrawBar(bar, 600);
    ASSERT_EQ(d.cells.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(d.cells[std::size_t(k)].l, 50 * k); // 50 pixels a major at 600 dpi
        EXPECT_EQ(d.cells[std::size_t(k)].r, 50 * k + 50);
        EXPECT_EQ(d.cells[std::size_t(k)].filled, k % 2 == 0);
    }
    EXPECT_EQ(d.labels, (std::vector<QString>{"0", "2000", "4000", "6000"}));
    // Bottom position: the bar lies against the top, the labels below it.
    for (const QPoint& p : d.labelAt)
        EXPECT_EQ(p.y(), 60 + 6);

    // Line and tick marks: four full ticks with their labels.
    bar.ScaleStyle = 1;
    const Drawing t = DrawBar(bar, 600);
    EXPECT_EQ(t.labels, (std::vector<QString>{"0", "2000", "4000", "6000"}));
    EXPECT_EQ(t.lines, 4 + 1); // ticks and the axis line
    EXPECT_TRUE(t.cells.empty());
}

TEST_F(ScaleBarTest, AMajorIsEightPixelsOnScreenAndFiftyOnAPrinter)
{
    TQWScaleBar bar(1);
    Standard(bar);
    bar.ScalePosition = 1;
    bar.SetBounds(TRect{0, 0, 100, 50});
    for (const auto& [dpi, length] : {std::pair{96, 8}, std::pair{600, 50}}) {
        const Drawing d = DrawBar(bar, dpi);
        ASSERT_FALSE(d.cells.empty());
        EXPECT_EQ(d.cells[0].r - d.cells[0].l, length) << dpi;
    }
    // Centimetres: the same intervals are 2.54 times shorter.
    bar.Units = 1;
    const Drawing cm = DrawBar(bar, 600);
    ASSERT_FALSE(cm.cells.empty());
    EXPECT_NEAR(cm.cells[0].r - cm.cells[0].l, 50 / 2.54, 1.0);
}

TEST_F(ScaleBarTest, MinorCellsAlternateAcrossMajorBoundaries)
{
    TQWScaleBar bar(1);
    Standard(bar);
    bar.ScalePosition = 3;
    bar.MinorInterval = 400; // five minors a major
    bar.SetBounds(TRect{0, 0, 31, 100});
    const Drawing d = DrawBar(bar, 600);
    std::vector<Cell> minors;
    for (const Cell& c : d.cells)
        if (std::min(c.t, c.b) == 0) // minor cells: the upper half, from the bar's top
            minors.push_back(c);
    ASSERT_EQ(minors.size(), 15u);
    EXPECT_TRUE(minors[0].filled);
    EXPECT_FALSE(minors[5].filled); // the second major's minors start clear
    EXPECT_EQ(minors[5].l, 50);
    // Minor 0 draws none.
    bar.MinorInterval = 0;
    EXPECT_EQ(DrawBar(bar, 600).cells.size(), 3u);
}

TEST_F(ScaleBarTest, LabelsKeepTheirDecimalsAndFaceAwayFromTheBar)
{
    TQWScaleBar bar(1);
    Standard(bar);
    bar.Scaler = 1;
    bar.MajorInterval = 0.5;
    bar.Decimals = 2;
    bar.ScalePosition = 0; // labels on the left of a vertical bar
    bar.SetBounds(TRect{0, 0, 100, 120});
    const Drawing d = DrawBar(bar, 100);
    ASSERT_GE(d.labels.size(), 3u);
    EXPECT_EQ(d.labels[0], QStringLiteral("0.00"));
    EXPECT_EQ(d.labels[1], QStringLiteral("0.50"));
    EXPECT_EQ(d.labels[2], QStringLiteral("1.00"));
    // The bar lies against the right side, its labels end 6 pixels left of
    // it, upright and right-aligned.
    EXPECT_EQ(d.labelAt[0].x(), 100 - 10 - 6);
    EXPECT_TRUE(d.labelLines[0].contains(QStringLiteral(" align=2 ")));
    EXPECT_TRUE(d.labelLines[0].contains(QStringLiteral("/0/400/"))); // escapement 0
    // A bottom bar's labels read downwards.
    bar.ScalePosition = 3;
    bar.SetBounds(TRect{0, 0, 200, 100});
    const Drawing b = DrawBar(bar, 100);
    ASSERT_FALSE(b.labelLines.empty());
    EXPECT_TRUE(b.labelLines[0].contains(QStringLiteral("/2700/")));
}

TEST_F(ScaleBarTest, ImpossibleScalesDrawTheFrameOnly)
{
    struct Case {
        const char* what;
        double scaler, major, minor;
    };
    for (const Case& k : {Case{"zero scale", 0, 2000, 0}, Case{"zero major", 24000, 0, 0},
                          Case{"negative major", 24000, -5, 0}, Case{"negative minor", 24000, 2000, -1},
                          Case{"a million cells", 1e12, 1, 0}, Case{"a million minors", 24000, 2000, 1e-9}}) {
        SCOPED_TRACE(k.what);
        TQWScaleBar bar(1);
        Standard(bar);
        bar.Scaler = k.scaler;
        bar.MajorInterval = k.major;
        bar.MinorInterval = k.minor;
        bar.Pen = TQWPen{plat::psSolid, 0, 0};
        bar.SetBounds(TRect{0, 0, 500, 100});
        const Drawing d = DrawBar(bar, 600);
        ASSERT_EQ(d.cells.size(), 1u);
        EXPECT_EQ(d.cells[0].r, 3000); // the frame
        EXPECT_TRUE(d.labels.empty());
    }
}

TEST_F(ScaleBarTest, ShapeDecidesThePositionAndDefaultsGoBothWays)
{
    DrawDefaults().ScalebarScaler = 5000;
    DrawDefaults().ScalebarMajorInterval = 250;
    DrawDefaults().Units = 1;
    TQWScaleBar bar(1);
    EXPECT_EQ(bar.Scaler, 5000);
    EXPECT_EQ(bar.MajorInterval, 250);
    EXPECT_EQ(bar.Units, 1);
    EXPECT_EQ(bar.Pen.style, plat::psClear);
    bar.SetBounds(TRect{0, 0, 300, 50});
    bar.OrientFromShape();
    EXPECT_EQ(bar.ScalePosition, 3);
    EXPECT_EQ(bar.Angle, 90);
    bar.SetBounds(TRect{0, 0, 50, 300});
    bar.OrientFromShape();
    EXPECT_EQ(bar.ScalePosition, 0);
    EXPECT_EQ(bar.Angle, 180);

    SetOptionsEditor([](TQWGObject& o, const TPoint&) {
        auto& b = dynamic_cast<TQWScaleBar&>(o);
        b.Scaler = 63360;
        b.Decimals = 3;
        return true;
    });
    EXPECT_TRUE(bar.EditOptions(TPoint{}));
    SetOptionsEditor(nullptr);
    EXPECT_EQ(DrawDefaults().ScalebarScaler, 63360);
    EXPECT_EQ(DrawDefaults().ScalebarDecimals, 3);
}

// Values the dialog accepts but no sheet can show (a scale typed wrong, an
// interval longer than any sheet, a bar of no length with a vanishing
// interval) draw the frame only, at every resolution, and end.
TEST_F(ScaleBarTest, IntervalsNoSheetCanShowDrawTheFrameOnlyAtEveryResolution)
{
    struct Case {
        const char* what;
        double scaler, major, minor;
        int right, hmargin;
    };
    const Case cases[] = {
        {"a millionth scale with a major of 1e12", 0.000001, 1e12, 0, 500, 0},
        {"scale 0.0001 typed for 10000", 0.0001, 2000, 0, 500, 0},
        {"minors longer than any sheet", 24000, 2000, 1e9, 500, 0},
        {"a bar of no length with a vanishing major", 1e12, 1e-6, 0, 2, 1},
        {"a bar of no length with vanishing minors", 24000, 2000, 1e-12, 2, 1},
    };
    for (const Case& k : cases)
        for (int style : {0, 1})
            for (int dpi : {96, 300, 600}) {
                SCOPED_TRACE(testing::Message() << k.what << ", style " << style << ", " << dpi << " dpi");
                TQWScaleBar bar(1);
                Standard(bar);
                bar.ScaleStyle = std::uint8_t(style);
                bar.ScalePosition = 3;
                bar.Scaler = k.scaler;
                bar.MajorInterval = k.major;
                bar.MinorInterval = k.minor;
                bar.HMargin = k.hmargin;
                bar.Pen = TQWPen{plat::psSolid, 0, 0};
                bar.SetBounds(TRect{0, 0, k.right, 100});
                const Drawing d = DrawBar(bar, dpi);
                ASSERT_EQ(d.cells.size(), 1u);
                EXPECT_EQ(d.cells[0].r, plat::RoundHalfEven(k.right * dpi / 100.0)); // the frame
                EXPECT_TRUE(d.labels.empty());
                EXPECT_EQ(d.lines, 0);
            }
}

// A bar shorter than one major still draws its start label, as a bar whose
// major is merely long does: only intervals beyond any sheet are refused.
TEST_F(ScaleBarTest, AMajorLongerThanTheBarStillDrawsItsStartLabel)
{
    TQWScaleBar bar(1);
    Standard(bar);
    bar.ScalePosition = 3;
    bar.MajorInterval = 240000; // 10 inches on paper
    bar.SetBounds(TRect{0, 0, 300, 100});
    for (int dpi : {96, 600}) {
        const Drawing d = DrawBar(bar, dpi);
        EXPECT_TRUE(d.cells.empty()) << dpi;
        ASSERT_EQ(d.labels.size(), 1u) << dpi;
        EXPECT_EQ(d.labels[0], QStringLiteral("0"));
    }
}

// The document tool lists what a scale bar draws: its cells, ticks and
// labels, one line each.
TEST_F(ScaleBarTest, TheDocumentToolListsTheCellsTicksAndLabels)
{
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* filled = new TQWScaleBar(1);
    Standard(*filled);
    filled->ScalePosition = 3;
    filled->SetBounds(TRect{0, 0, 31, 100});
    auto* ticks = new TQWScaleBar(1);
    Standard(*ticks);
    ticks->ScaleStyle = 1;
    ticks->ScalePosition = 3;
    ticks->SetBounds(TRect{0, 200, 31, 300});
    page.Objects.Add(filled);
    page.Objects.Add(ticks);
    const QStringList lines = DumpPage(page).split(QLatin1Char('\n'));
    const auto count = [&](const char* prefix) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString& l) { return l.trimmed().startsWith(QLatin1String(prefix)); });
    };
    EXPECT_EQ(count("cell "), 3);  // 31 page units hold 3 majors of 1/12 inch
    EXPECT_EQ(count("tick "), 5);  // 4 ticks and the axis line
    EXPECT_EQ(count("label "), 8); // 4 labels on each bar
}
