// The bar-graph, bar-graph value, symbol, bitmap, tadpole, horizontal line
// and well construction columns: each handler writes its records through the
// compiled-log writer, and the records are played back and compared.

#include <gtest/gtest.h>

#include "CompilerTestUtil.h"

#include "compiledlog/RecordingDevice.h"
#include "compiler/BarAndSymbolHandlers.h"
#include "compiler/BinaryData.h"
#include "compiler/ColumnFiles.h"
#include "compiler/LogCompToQnt.h"
#include "design/BarGraphColumns.h"
#include "design/BodyLines.h"
#include "design/SymbolColumns.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "platform/QPainterCanvas.h"
#include "platform/UserLocale.h"
#include "support/RecordingResponder.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using compilertest::NewDevice;
using compilertest::PlayStream;

namespace {

// A played call: its operation and its arguments.
struct Call {
    QString op;
    // Arguments are held as played text: text arguments keep their quotes, as in "\"Arial\"", so
    // tests compare them with the quotes, and numbers that need a tolerance go through num().
    QStringList args;
    double num(int i) const { return args.at(i).toDouble(); }
};

// A compile of one column over the log 0 to -100 (signed depths) into a
// recording device; the column data is written into the store by the test.
struct Harness {
    // embedPictures goes to the recording device alone. The compiler gets raw pointers to the
    // store, canvas and device, which is why the members below stand in the order they do.
    explicit Harness(bool embedPictures = false)
        : store(true, 0, -100, 0, 0, 0), canvas(50, 50), device(NewDevice(embedPictures)),
          compiler(&store, QStringLiteral("out.qnt"), &canvas, device.get())
    {
        // The log's range is held twice, by the compiler and by the device's header, and both have
        // to agree when a handler starts. A handler may move the header's bottom later, as the
        // well captions do.
        compiler.LogTop = 0;
        compiler.LogBottom = -100;
        device->header.TopY = 0;
        device->header.BottomY = -100;
        // gLogSettings is global, so these values are set again for each harness; otherwise a
        // density or scale left by an earlier test would change the recorded numbers.
        gLogSettings.CompilePatternDensity = 1.0;
        gLogSettings.CompileNoPatternFill = false;
        gLogSettings.CompileScale = 100;
    }

    // Writes an interval page of kind 9. The width goes in ahead of the records and is also what
    // encode() lays the values out by, so the same number has to reach both calls.
    void intervals(const QString& title, int width, const std::vector<colfile::IntervalRow>& rows)
    {
        auto w = store.CreateColumnFiles(title, 9);
        w->writeWidth(width);
        for (const colfile::IntervalRow& r : rows)
            w->writeRecord(r.encode(width));
        w->close();
    }
    // Writes a page whose records need no width, such as symbols, tadpoles or well rows. The
    // record type and the kind number are not checked against each other here, so the caller has
    // to pass a matching pair.
    template <class R>
    void records(const QString& title, int kind, const std::vector<R>& rows)
    {
        auto w = store.CreateColumnFiles(title, kind);
        for (const R& r : rows)
            w->writeRecord(r.encode());
        w->close();
    }

    // Plays the whole recorded stream back from a file in the temporary folder. Each call plays it
    // anew, so tests may ask several times and get what the device holds at that moment; the calls
    // are copied because the player goes away on return.
    std::vector<Call> played()
    {
        const auto player = PlayStream(*device, dir.filePath(QStringLiteral("log.qnt")));
        std::vector<Call> out;
        for (const TRecordedCall& c : player->calls)
            out.push_back({c.op, c.args});
        return out;
    }
    // Keeps the calls of one operation in their played order, so an index into the result follows
    // the order in which the handler drew. A test about the order between different operations
    // needs the unfiltered list.
    std::vector<Call> played(const QString& op)
    {
        std::vector<Call> out;
        for (const Call& c : played())
            if (c.op == op)
                out.push_back(c);
        return out;
    }

    // Declared first and so destroyed last: pictures that a test saves here stay on disk while the
    // store, device and compiler still exist.
    QTemporaryDir dir;
    TBinaryData store;
    plat::BitmapCanvas canvas;
    std::unique_ptr<TRecordingDevice> device;
    // Has to stay the last member. Members are built in order of declaration and destroyed in
    // reverse, so the store, canvas and device it points to exist before it and outlive it.
    TQNLogCompToQNT compiler;
};

// Depths are signed, so top is the larger number: 10 down to 20 below the surface is Row(-10, -20,
// ...). The values stay text, because reading them as numbers is part of what the handlers are
// tested for.
colfile::IntervalRow Row(double top, double base, QStringList values)
{
    colfile::IntervalRow r;
    r.top = top;
    r.base = base;
    r.values = std::move(values);
    return r;
}

// The name links the design element to its data: it has to equal the page title given to the
// harness, or a column's name on a page with several. Of the rectangle, the expected positions
// depend on left and right alone.
template <class T>
void Place(T& e, const QString& name, double left, double right)
{
    e.setEntityName(name);
    e.setLocation(TInchRect{left, 0, right, 1});
}

// Depths and inches pass through arithmetic and the played stream before they are compared, so
// tests allow this much rounding.
constexpr double kTol = 1e-6;

} // namespace

// ---------------------------------------------------------------- bar graph

TEST(BarGraphColumn, BarsFollowTheScale)
{
    struct Case {
        const char* what;
        double min, max;
        bool linear;
        double left, right;
        const char* value;
        double x1, x2; // the bar's left and right edge
    };
    // A linear bar ends at left + (value - min) / (max - min) * width: 50 gives 1 + 0.5 * 2 = 2.
    // Reversed, 25 gives (25 - 100) / (0 - 100) = 0.75, so the bar runs from 2.5 to the right
    // edge. Logarithmic scales use the logarithms: 10 on 1 to 1000 is a third of 3 inches, so 2. A
    // value below the scale still records a bar, of zero width.
    const Case cases[] = {
        {"half way", 0, 100, true, 1, 3, "50", 1.0, 2.0},
        {"beyond the scale is clamped", 0, 100, true, 1, 3, "150", 1.0, 3.0},
        {"below the scale is clamped", 0, 100, true, 1, 3, "-20", 1.0, 1.0},
        {"reversed scale grows from the right", 100, 0, true, 1, 3, "25", 2.5, 3.0},
        {"one decade of three", 1, 1000, false, 1, 4, "10", 1.0, 2.0},
        {"reversed logarithmic", 1000, 1, false, 1, 4, "100", 2.0, 4.0},
        {"decimal value", 0, 10, true, 0, 1, "2.5", 0.0, 0.25},
    };
    for (const Case& c : cases) {
        // A new harness for each case keeps the bars of earlier cases out of the device, so the
        // count of one below holds.
        Harness h;
        h.intervals("RECOVERY", 3, {Row(-10, -20, {c.value})});
        TldHistogram e(dsBody);
        Place(e, "RECOVERY", c.left, c.right);
        e.leftValue = c.min;
        e.rightValue = c.max;
        e.linear = c.linear;
        e.barBrush = {6, 0x00FF00};
        e.barPen = MakePen(0, 0x0000FF, 0);
        PlotHistogram(h.compiler, e);
        const auto bars = h.played("FillHatch");
        ASSERT_EQ(bars.size(), 1u) << c.what;
        // FillHatch(style, colour, x1, y1, x2, y2, byte): from the base up to the top.
        EXPECT_EQ(bars[0].args[0], "6") << c.what;
        EXPECT_EQ(bars[0].args[1], QString::number(0x00FF00)) << c.what; // the brush's colour; the pen outlines
        EXPECT_NEAR(bars[0].num(2), c.x1, kTol) << c.what;
        EXPECT_NEAR(bars[0].num(3), -20, kTol) << c.what;
        EXPECT_NEAR(bars[0].num(4), c.x2, kTol) << c.what;
        EXPECT_NEAR(bars[0].num(5), -10, kTol) << c.what;
    }
}

// Log 0 to -100: the first row loses its part above 0, the second its part below -100, and the
// third covers the log and is cut at both ends. The last two lie wholly outside and must leave no
// bar, not one of zero height.
TEST(BarGraphColumn, IntervalsAreCutToTheLog)
{
    Harness h;
    h.intervals("RECOVERY", 3,
                {Row(10, -10, {"50"}), Row(-90, -120, {"50"}), Row(20, -150, {"50"}), Row(-110, -130, {"50"}),
                 Row(30, 5, {"50"})});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 1, 3);
    PlotHistogram(h.compiler, e);
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 3u);
    // Pairs of base and top, in the order FillHatch records its two depths.
    const double expected[3][2] = {{-10, 0}, {-100, -90}, {-100, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(bars[std::size_t(i)].num(3), expected[i][0], kTol) << i;
        EXPECT_NEAR(bars[std::size_t(i)].num(5), expected[i][1], kTol) << i;
    }
}

// Text and empty values are skipped without ending the column: the row after them still draws, and
// its top of -20 shows which of the three rows the one bar came from.
TEST(BarGraphColumn, ValuesThatAreNoNumbersLeaveTheBarOut)
{
    Harness h;
    h.intervals("RECOVERY", 3, {Row(0, -10, {"abc"}), Row(-10, -20, {""}), Row(-20, -30, {"40"})});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 1, 3);
    PlotHistogram(h.compiler, e);
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].num(5), -20, kTol);
}

// Both decimal marks are read under a comma locale. The point is this locale's thousands
// separator, yet "7.5" has to mean 7.5: read as 75 it would be clamped to the full width, 1.0 in
// place of 0.75.
TEST(BarGraphColumn, UserDecimalCommaIsReadToo)
{
    plat::UserLocale comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.thousandsSeparator = QLatin1Char('.');
    plat::UserLocale::set(comma);
    Harness h;
    h.intervals("RECOVERY", 3, {Row(0, -10, {"2,5"}), Row(-10, -20, {"7.5"})});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 0, 1);
    e.rightValue = 10;
    PlotHistogram(h.compiler, e);
    // The locale is shared by the whole test program. It goes back before the first assertion,
    // because a failed ASSERT leaves the test at once and would hand the comma to the tests that
    // follow.
    plat::UserLocale::reset();
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_NEAR(bars[0].num(4), 0.25, kTol);
    EXPECT_NEAR(bars[1].num(4), 0.75, kTol);
}

// With valueColor set, the bar is a colour ramp and four outline lines in place of a hatch fill.
// The test runs for both directions of the scale, since the direction changes the bar's end, its
// outline and the ramp's last argument.
TEST(BarGraphColumn, ValueColouredBarsDrawARampAndAnOutline)
{
    for (bool reversed : {false, true}) {
        Harness h;
        h.intervals("RECOVERY", 3, {Row(-10, -20, {"25"})});
        TldHistogram e(dsBody);
        Place(e, "RECOVERY", 1, 3);
        // Swapping the element's default limits reverses the scale without changing its range, so
        // 25 lands at 2.5 where it was at 1.5.
        if (reversed)
            std::swap(e.leftValue, e.rightValue);
        e.valueColor = true;
        e.minColor = 0x112233;
        e.maxColor = 0x445566;
        e.barPen = MakePen(2, 0x0000FF, 3);
        PlotHistogram(h.compiler, e);
        const std::vector<Call> calls = h.played();
        std::vector<Call> ramp;
        QStringList outline; // the outline plays as four lines
        int penWidthAt = -1, firstLineAt = -1;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].op == "FillColorRamp")
                ramp.push_back(calls[i]);
            if (calls[i].op == "DrawLine") {
                outline.append(calls[i].args.join(","));
                if (firstLineAt < 0)
                    firstLineAt = int(i);
            }
            if (calls[i].op == "SetPenWidth" && calls[i].args[0] == "3")
                penWidthAt = int(i);
        }
        ASSERT_EQ(ramp.size(), 1u);
        // A pen width applies to the lines that follow it in the stream, so it has to be played
        // ahead of the first outline edge.
        EXPECT_LT(penWidthAt, firstLineAt);
        // FillColorRamp(first, second, top, left, bottom, right, end, reversed)
        EXPECT_EQ(ramp[0].args[0], QString::number(0x112233));
        EXPECT_EQ(ramp[0].args[1], QString::number(0x445566));
        EXPECT_NEAR(ramp[0].num(2), -10, kTol);
        EXPECT_NEAR(ramp[0].num(3), 1, kTol);
        EXPECT_NEAR(ramp[0].num(4), -20, kTol);
        EXPECT_NEAR(ramp[0].num(5), 3, kTol);
        // The ramp is recorded over the full column, 1 to 3, with the bar's end as a separate
        // argument; the colour thus depends on the place along the scale and not on the bar's
        // length. The end is 1 + 0.25 * 2 = 1.5, or 3 - 0.25 * 2 = 2.5 when reversed.
        const double x = reversed ? 2.5 : 1.5;
        EXPECT_NEAR(ramp[0].num(6), x, kTol);
        // The flag is 1 for the scale that grows from the left and 0 for the swapped one.
        EXPECT_EQ(ramp[0].args[7], reversed ? "0" : "1");
        const QString x1 = reversed ? "2.5" : "1", x2 = reversed ? "3" : "1.5";
        // The edges are looked up by their text, so the handler may draw them in any order. Both
        // sides and the top are compared; the bottom edge is covered by the count alone.
        EXPECT_EQ(outline.size(), 4);
        EXPECT_TRUE(outline.contains(x1 + ",-10," + x1 + ",-20")) << outline.join(" ").toStdString();
        EXPECT_TRUE(outline.contains(x2 + ",-10," + x2 + ",-20")) << outline.join(" ").toStdString();
        EXPECT_TRUE(outline.contains(x1 + ",-10," + x2 + ",-10")) << outline.join(" ").toStdString();
        EXPECT_TRUE(h.played("FillHatch").empty());
    }
}

TEST(BarGraphColumn, AutomaticScaleComesFromTheData)
{
    Harness h;
    // Values 12 to 76: the rounded range is 0 to 100.
    h.intervals("RECOVERY", 3, {Row(0, -10, {"12"}), Row(-10, -20, {"76"})});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 0, 1);
    e.leftValue = 0;
    e.rightValue = 1000;
    // Mode 1 takes the range from the data. The limits of 0 and 1000 above are there to be
    // ignored: on them, 76 would reach just 0.076 of the column.
    e.scaleMode = 1;
    PlotHistogram(h.compiler, e);
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 2u);
    // NiceRange works on its arguments in place: they go in as the smallest and largest value and
    // come back as the rounded range. With 0 to 100 the bars end at 0.12 and 0.76.
    double min = 12, max = 76;
    ASSERT_TRUE(TBinaryData::NiceRange(min, max, false, true));
    EXPECT_NEAR(bars[0].num(4), (12 - min) / (max - min), kTol);
    EXPECT_NEAR(bars[1].num(4), (76 - min) / (max - min), kTol);
    EXPECT_GT(bars[1].num(4), 0.5); // not on the design's 0 to 1000
}

// The scale page carries the same title as the data page and differs in its kind, 34. The first
// and last bar lie outside its depths and keep the element's own scale: 50 of 100 over 2 inches
// ends at 1. The middle bar is read on 0 to 200: 50 / 200 * 2 = 0.5.
TEST(BarGraphColumn, ScaleTableChangesTheScaleWithDepth)
{
    Harness h;
    h.intervals("RECOVERY", 3, {Row(0, -10, {"50"}), Row(-20, -30, {"50"}), Row(-40, -50, {"50"})});
    // Between -15 and -35 the scale is 0 to 200; written the other way round,
    // it takes the design's direction.
    colfile::ScaleTableRecord s;
    s.top = -15;
    s.base = -35;
    // Taken as written, 200 to 0 would make the bar grow from the right edge and end at 2; the
    // expected 0.5 shows that the range is turned to run the way the element's own limits do.
    s.left = 200;
    s.right = 0;
    h.records<colfile::ScaleTableRecord>("RECOVERY", 34, {s});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 0, 2);
    e.scaleMode = 2;
    PlotHistogram(h.compiler, e);
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_NEAR(bars[0].num(4), 1.0, kTol);
    EXPECT_NEAR(bars[1].num(4), 0.5, kTol);
    EXPECT_NEAR(bars[2].num(4), 1.0, kTol);
}

// The element names a column of the page, not the page itself, and the handler has to pick the
// value by that column's position. Here 3 of 10 gives 0.3; taking the first column's 60 by mistake
// would be clamped to 1.0.
TEST(BarGraphColumn, SecondColumnOfAMultiIntervalPage)
{
    Harness h;
    auto w = h.store.CreateColumnFiles("CORE", 18, {"RQD", "FRACTURES"});
    const std::vector<colfile::IntervalRow> rows = {Row(0, -10, {"60", "3"})};
    // The same width of 4 goes to writeWidth and to encode, as in Harness::intervals, which is not
    // used here because the page needs kind 18 and its list of column names.
    w->writeWidth(4);
    for (const auto& r : rows)
        w->writeRecord(r.encode(4));
    w->close();
    TldHistogram e(dsBody);
    Place(e, "FRACTURES", 0, 1);
    e.rightValue = 10;
    PlotHistogram(h.compiler, e);
    const auto bars = h.played("FillHatch");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(bars[0].num(4), 0.3, kTol);
}

// The scale's lower limit stays at 0, which has no logarithm, so the handler fails. GuardColumn
// turns the failure into one message that names the column and returns normally, which lets a
// compile go on to its other columns.
TEST(BarGraphColumn, ALogScaleFromZeroFailsOnlyItsColumn)
{
    Harness h;
    h.intervals("RECOVERY", 3, {Row(0, -10, {"50"})});
    TldHistogram e(dsBody);
    Place(e, "RECOVERY", 0, 1);
    e.linear = false;
    // Collects the messages while it is in scope, so it has to exist before the guarded call that
    // reports.
    test::ScopedRecordingResponder messages;
    h.compiler.GuardColumn(e, [&] { PlotHistogram(h.compiler, e); });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.endsWith(" - processing RECOVERY"));
    EXPECT_TRUE(h.played("FillHatch").empty());
}

// A column without data is no error: no message appears, and the stream stays empty even of brush
// or pen settings.
TEST(BarGraphColumn, MissingPageDrawsNothing)
{
    Harness h;
    TldHistogram e(dsBody);
    Place(e, "NONE", 0, 1);
    test::ScopedRecordingResponder messages;
    PlotHistogram(h.compiler, e);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(h.played().empty());
}

// --------------------------------------------------------- bar graph values

TEST(BarGraphValues, LabelsAtTheMiddleOfTheirIntervals)
{
    Harness h;
    // An empty value repeats the last text. The row at -110 is below the log and draws no label,
    // but its text is still remembered, so the empty row after it prints "5.00" at -65. Numbers
    // are formatted to the set decimals, 2.346 as "2.35", and other text goes through unchanged.
    h.intervals("RECOVERY", 3,
                {Row(0, -10, {"85"}), Row(-10, -20, {"abc"}), Row(-20, -40, {""}), Row(-40, -60, {"2.346"}),
                 Row(-110, -120, {"5"}), Row(-60, -70, {""})});
    TldHistText e(dsBody);
    Place(e, "RECOVERY", 1, 2);
    e.font.name = "Arial";
    e.font.size = 12;
    e.decimals = 2;
    PlotHistogramValues(h.compiler, e);
    const auto texts = h.played("DrawDepthText");
    // DrawDepthText(vertical, transparent, x, y, align, centre, text)
    struct Expect { double y; const char* text; };
    const Expect expected[] = {{-5, "\"85.00\""}, {-15, "\"abc\""}, {-30, "\"abc\""}, {-50, "\"2.35\""}, {-65, "\"5.00\""}};
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].args[0], "0");
        EXPECT_EQ(texts[i].args[1], "0"); // opaque
        // The label stands 0.02 inch inside the column's left edge, 1 + 0.02; a right-aligned one
        // stands as far inside the right edge.
        EXPECT_NEAR(texts[i].num(2), 1.02, kTol);
        EXPECT_NEAR(texts[i].num(3), expected[i].y, kTol);
        EXPECT_EQ(texts[i].args[4], "24");
        EXPECT_EQ(texts[i].args[5], "1");
        EXPECT_EQ(texts[i].args[6], expected[i].text) << i;
    }
    const auto fonts = h.played("SetTextFont");
    // The font is set once for the column, not again for each label.
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].args[0], "\"Arial\"");
    EXPECT_EQ(fonts[0].args[1], "12");
}

TEST(BarGraphValues, RightAlignedTransparentLabelsAndNothingBeforeTheFirstText)
{
    Harness h;
    // The first row is empty and there is no earlier text to repeat, so it gives no label; the
    // single one comes from the second row.
    h.intervals("RECOVERY", 3, {Row(0, -10, {""}), Row(-10, -20, {"7"})});
    TldHistText e(dsBody);
    Place(e, "RECOVERY", 1, 2);
    e.alignment = 2;
    e.opaque = false;
    e.decimals = 0;
    PlotHistogramValues(h.compiler, e);
    const auto texts = h.played("DrawDepthText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].args[1], "1");
    // Alignment 2 measures from the right edge, 2 - 0.02 = 1.98, and changes the recorded
    // alignment number from 24 to 26.
    EXPECT_NEAR(texts[0].num(2), 1.98, kTol);
    EXPECT_EQ(texts[0].args[4], "26");
    EXPECT_EQ(texts[0].args[6], "\"7\"");
}

// ------------------------------------------------------------ symbol column

TEST(SymbolColumn, PointAndIntervalSymbolsInsideTheLog)
{
    Harness h;
    // Equal depth and base make a point symbol, drawn at its own size; different ones make an
    // interval symbol, fitted between the two depths.
    auto sym = [](double depth, double base, int index, int colour, double size) {
        colfile::SymbolRecord s;
        s.depth = depth;
        s.base = base;
        s.index = index;
        s.color = colour;
        s.size = size;
        return s;
    };
    // Symbol 3 appears twice, wholly above and wholly below the log, and must not be drawn.
    // Symbols 4 and 5 cross the log's top and bottom and are kept, so three fitted symbols are
    // expected beside the one point.
    h.records<colfile::SymbolRecord>(
        "SAMPLES", 13,
        {sym(-12, -12, 1, 0x0000FF, 0.15), sym(-30, -40, 2, 0xFF0000, 0.25), sym(20, 10, 3, 0, 0.1),
         sym(-120, -130, 3, 0, 0.1), sym(10, -5, 4, 0, 0.1), sym(-95, -105, 5, 0, 0.1)});
    TldSymbolColumn e(dsBody);
    Place(e, "SAMPLES", 7.6, 7.8);
    PlotSymbols(h.compiler, e);
    const auto points = h.played("DrawVectorSymbol");
    const auto fitted = h.played("DrawSymbolInInterval");
    // DrawVectorSymbol(symbol, x, y, z, width, height, z2)
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].args[0], "1");
    // Symbols are centred across the column: (7.6 + 7.8) / 2 = 7.7.
    EXPECT_NEAR(points[0].num(1), 7.7, kTol);
    EXPECT_NEAR(points[0].num(2), -12, kTol);
    EXPECT_NEAR(points[0].num(4), 0.15, kTol);
    // DrawSymbolInInterval(symbol, x, top, z, bottom, width)
    ASSERT_EQ(fitted.size(), 3u);
    EXPECT_EQ(fitted[0].args[0], "2");
    EXPECT_NEAR(fitted[0].num(2), -30, kTol);
    EXPECT_NEAR(fitted[0].num(4), -40, kTol);
    EXPECT_NEAR(fitted[0].num(5), 0.25, kTol);
    EXPECT_EQ(fitted[1].args[0], "4");
    EXPECT_EQ(fitted[2].args[0], "5");
    // The symbol's colour comes before it.
    const auto colours = h.played("SetDrawColor");
    ASSERT_GE(colours.size(), 1u);
    EXPECT_EQ(colours[0].args[0], QString::number(0x0000FF));
}

TEST(SymbolColumn, RasterSymbolInItsColours)
{
    TBMPList rasters;
    rasters.LoadFromFile(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/Tarnwick.Rsf"));
    ASSERT_GT(rasters.Count(), 0);
    // The handler finds raster symbols through this global, which now points at a local list. It
    // has to be cleared before the list goes out of scope.
    gRasterSymbols = &rasters;
    Harness h;
    colfile::SymbolRecord s;
    s.depth = -20;
    s.base = -20;
    s.index = 0;
    // The name is what selects a raster symbol. The index of 0 is not used to draw a vector symbol
    // as well, as the last check of this test confirms.
    s.rasterName = rasters.Name(0);
    s.color = 255;
    s.background = 0xFFFFFF;
    s.frame = 0; // "N"
    s.size = 0.2;
    h.records<colfile::SymbolRecord>("SAMPLES", 13, {s});
    TldSymbolColumn e(dsBody);
    Place(e, "SAMPLES", 1, 2);
    PlotSymbols(h.compiler, e);
    // Cleared right after the plot and ahead of the assertions: a failed ASSERT would leave the
    // test with the global pointing at a destroyed list.
    gRasterSymbols = nullptr;
    const auto drawn = h.played("DrawRasterSymbol");
    // DrawRasterSymbol(image, colour, x, top, bottom, size, background, frame)
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].args[1], "255");
    EXPECT_NEAR(drawn[0].num(2), 1.5, kTol);
    EXPECT_NEAR(drawn[0].num(3), -20, kTol);
    EXPECT_NEAR(drawn[0].num(5), 0.2, kTol);
    EXPECT_EQ(drawn[0].args[6], QString::number(0xFFFFFF));
    EXPECT_EQ(drawn[0].args[7], "0");
    EXPECT_TRUE(h.played("DrawVectorSymbol").empty());
}

// ------------------------------------------------------------ bitmap column

namespace {
// A BITMAP row from depth 10 to 30 naming a small picture of one colour in
// the harness's folder (a linked picture is checked as it is written).
colfile::BitmapRecord CoreRow(Harness& h, const char* file, const char* format, Qt::GlobalColor colour)
{
    colfile::BitmapRecord b;
    b.top = -10;
    b.base = -30;
    b.fileName = h.dir.filePath(QLatin1String(file));
    QImage core(8, 8, QImage::Format_RGB32);
    core.fill(colour);
    // The fatal ASSERT macros need a function that returns void, so a failed save is reported by
    // EXPECT and the record is returned all the same.
    EXPECT_TRUE(core.save(b.fileName, format));
    return b;
}
} // namespace

TEST(BitmapColumn, PicturesAcrossTheColumnWithOrWithoutFrame)
{
    for (bool frame : {false, true}) {
        Harness h;
        const colfile::BitmapRecord b = CoreRow(h, "core.bmp", "BMP", Qt::darkYellow);
        // Copied from the good row so that it names a picture that exists; its depths alone can
        // then be the reason it is not drawn.
        colfile::BitmapRecord outside = b;
        outside.top = -150;
        outside.base = -160;
        h.records<colfile::BitmapRecord>("CORE", 15, {b, outside});
        TldRasterColumn e(dsBody);
        Place(e, "CORE", 2, 3);
        e.frame = frame;
        e.imbed = false;
        e.stretch = true;
        // The foreground colour serves as the frame's pen. It is an unusual colour so that the
        // search below does not find it set for some other purpose.
        e.setForeground(0x00AA00);
        PlotRasterColumn(h.compiler, e);
        const std::vector<Call> calls = h.played();
        ASSERT_FALSE(calls.empty());
        int pictures = 0;
        bool pen = false;
        for (const Call& c : calls) {
            if (c.op == "SetDrawColor" && c.args[0] == QString::number(0x00AA00))
                pen = true;
            if (c.op == "DrawRasterStrip") {
                ++pictures;
                // DrawRasterStrip(file, frame, x1, y1, x2, y2, stretch, keepWidth, firstRow, rowLimit)
                EXPECT_EQ(c.args[1], frame ? "1" : "0");
                EXPECT_NEAR(c.num(2), 2, kTol);
                EXPECT_NEAR(c.num(3), -10, kTol);
                EXPECT_NEAR(c.num(4), 3, kTol);
                EXPECT_NEAR(c.num(5), -30, kTol);
                EXPECT_EQ(c.args[6], "1");
                EXPECT_EQ(c.args[7], "1");
                EXPECT_EQ(c.args[8], "-1");
                EXPECT_EQ(c.args[9], "-1");
            }
        }
        EXPECT_EQ(pictures, 1);
        // The frame colour is played when a frame is wanted and is absent otherwise; the loop
        // after it checks that no pen style is set either.
        EXPECT_EQ(pen, frame);
        if (!frame) {
            for (const Call& c : calls)
                EXPECT_NE(c.op, "SetPenStyle");
        }
    }
}

// A column set to link its pictures names the file in the log whatever the
// compile's embedding setting says; one set to embed them embeds them where
// the compile embeds pictures.
TEST(BitmapColumn, ALinkingColumnNeverEmbedsItsPicture)
{
    struct Case {
        bool imbed, embedding, embedded;
    };
    // The embedded column of these cases is the logical and of the other two: the picture goes
    // into the log when both the column and the compile embed, and is linked in the other three
    // combinations.
    for (const Case& k : {Case{false, true, false}, Case{false, false, false}, Case{true, true, true},
                          Case{true, false, false}}) {
        SCOPED_TRACE(QStringLiteral("column embeds %1, compile embeds %2").arg(k.imbed).arg(k.embedding).toStdString());
        Harness h(k.embedding);
        const colfile::BitmapRecord b = CoreRow(h, "core.png", "PNG", Qt::darkCyan);
        h.records<colfile::BitmapRecord>("CORE", 15, {b});
        TldRasterColumn e(dsBody);
        Place(e, "CORE", 2, 3);
        e.imbed = k.imbed;
        PlotRasterColumn(h.compiler, e);
        int linked = 0, embedded = 0;
        for (const Call& c : h.played()) {
            // DrawRasterImage(file, frame, x1, y1, x2, y2, byteCount, stretch, embedded, keepWidth)
            if (c.op == "DrawRasterImage" && c.args[8] == "1") {
                ++embedded;
                EXPECT_GT(c.num(6), 0);
            } else if (c.op == "DrawRasterStrip" || c.op == "DrawRasterImage") {
                ++linked;
                // Text arguments are recorded in quoted form, so the file name is put through the
                // device's own str() before the comparison.
                EXPECT_EQ(c.args[0], TRecordingDevice::str(b.fileName));
            }
        }
        // One record gives one picture, so exactly one of the two counters is 1; this also catches
        // a picture that is written both ways.
        EXPECT_EQ(embedded, k.embedded ? 1 : 0);
        EXPECT_EQ(linked, k.embedded ? 0 : 1);
    }
}

// ----------------------------------------------------------- tadpole column

namespace {

// The defaults describe a record that leaves the choice to the column: kNoValue means there is no
// value to scale the size by, and a colour of -1 falls back to the column's colour. The azimuth is
// fixed because no test here varies it.
colfile::TadpoleRecord Tad(double depth, double dip, double value = colfile::kNoValue, int colour = -1)
{
    colfile::TadpoleRecord t;
    t.depth = depth;
    t.azimuth = 135;
    t.dip = dip;
    t.color = colour;
    t.value = value;
    return t;
}

} // namespace

TEST(TadpoleColumn, DipPlacesTheTadpoleAcrossTheColumn)
{
    Harness h;
    h.records<colfile::TadpoleRecord>("DIPS", 32,
                                      {Tad(-10, 0), Tad(-20, 45), Tad(-30, 90), Tad(-40, 120), Tad(-130, 45)});
    TldTadpole e(dsBody);
    Place(e, "DIPS", 1, 3);
    e.color = 0x123456;
    PlotTadpole(h.compiler, e);
    const auto tads = h.played("DrawTadpole");
    // DrawTadpole(colour, style, x, y, diameter, azimuth)
    const double xs[] = {1, 2, 3, 3};
    const double ds[] = {-10, -20, -30, -40};
    ASSERT_EQ(tads.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tads[i].args[0], QString::number(0x123456));
        EXPECT_NEAR(tads[i].num(2), xs[i], kTol) << i;
        EXPECT_NEAR(tads[i].num(3), ds[i], kTol) << i;
        EXPECT_NEAR(tads[i].num(4), 0.2, kTol);
        EXPECT_NEAR(tads[i].num(5), 135, kTol);
    }
}

TEST(TadpoleColumn, SizesByValue)
{
    struct Case {
        const char* what;
        std::vector<colfile::TadpoleRecord> records;
        double min, max;
        std::vector<double> sizes;
    };
    // Sizes run linearly from the smallest value to the largest: for 10 to 30, a value of 20 gives
    // 0.1 + 10 / 20 * 0.2 = 0.2, and the record without a value is left out. Where no scale can be
    // formed, because the values are equal or absent or the two sizes are the same, every record
    // is drawn at the fixed size, including those without a value.
    const Case cases[] = {
        {"values scale the size", {Tad(-10, 10, 20), Tad(-20, 10, 30), Tad(-30, 10), Tad(-40, 10, 10)}, 0.1, 0.3,
         {0.2, 0.3, 0.1}},
        {"equal values take the fixed size", {Tad(-10, 10, 5), Tad(-20, 10), Tad(-30, 10, 5)}, 0.1, 0.3,
         {0.2, 0.2, 0.2}},
        {"no values take the fixed size", {Tad(-10, 10), Tad(-20, 10)}, 0.1, 0.3, {0.2, 0.2}},
        {"an empty size range takes the fixed size", {Tad(-10, 10, 1), Tad(-20, 10), Tad(-30, 10, 9)}, 0.3, 0.3,
         {0.2, 0.2, 0.2}},
    };
    for (const Case& c : cases) {
        Harness h;
        h.records<colfile::TadpoleRecord>("DIPS", 32, c.records);
        TldTadpole e(dsBody);
        Place(e, "DIPS", 1, 3);
        e.valueSize = true;
        e.size = 0.2;
        e.minSize = c.min;
        e.maxSize = c.max;
        PlotTadpole(h.compiler, e);
        const auto tads = h.played("DrawTadpole");
        // The count is part of the result, as it shows whether records without a value were
        // dropped; it also keeps the index below in range.
        ASSERT_EQ(tads.size(), c.sizes.size()) << c.what;
        for (std::size_t i = 0; i < tads.size(); ++i)
            EXPECT_NEAR(tads[i].num(4), c.sizes[i], kTol) << c.what << " " << i;
    }
}

TEST(TadpoleColumn, ColourFromTheData)
{
    Harness h;
    // Three kinds of colour: 255 is used as it is, -1 takes the column's colour, and 0 is a real
    // colour, black, that must not be mistaken for a missing one.
    h.records<colfile::TadpoleRecord>("DIPS", 32, {Tad(-10, 10, 1, 255), Tad(-20, 10, 1, -1), Tad(-30, 10, 1, 0)});
    TldTadpole e(dsBody);
    Place(e, "DIPS", 1, 3);
    e.dataColor = true;
    e.color = 0x800000;
    e.style = 2;
    PlotTadpole(h.compiler, e);
    const auto tads = h.played("DrawTadpole");
    ASSERT_EQ(tads.size(), 3u);
    EXPECT_EQ(tads[0].args[0], "255");
    EXPECT_EQ(tads[1].args[0], QString::number(0x800000));
    EXPECT_EQ(tads[2].args[0], "0");
    EXPECT_EQ(tads[0].args[1], "2");
}

// ------------------------------------------------------------ horizontal line

TEST(HorizontalLineColumn, LevelAndSlopingLines)
{
    Harness h;
    colfile::HorzLineRecord level{}, sloping{}, below{};
    // Left and right are depths at the column's two edges, not positions across it: equal ones
    // give a level line, different ones a sloping line from edge to edge. The line at -150 is
    // below the log and is left out.
    level.left = level.right = -47.5;
    sloping.left = -60;
    sloping.right = -70;
    below.left = below.right = -150;
    h.records<colfile::HorzLineRecord>("MARKERS", 26, {level, sloping, below});
    TldHorzLine e(dsBody);
    Place(e, "MARKERS", 0.25, 8.25);
    e.pen = MakePen(1, 0x0000FF, 2);
    PlotHorzLine(h.compiler, e);
    const auto lines = h.played("DrawLine");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args.join(","), "0.25,-47.5,8.25,-47.5");
    EXPECT_EQ(lines[1].args.join(","), "0.25,-60,8.25,-70");
    // One pen for every line.
    EXPECT_EQ(h.played("SetPenWidth").size(), 1u);
}

// ------------------------------------------------------------- well column

namespace {

// Outer and inner are diameters in the well's own units, and an inner of 0 makes a solid fill in
// place of two walls. The offset moves the piece sideways in the same units.
colfile::WellRecord Well(double top, double base, double outer, double inner, const char* material,
                         const char* caption = "", double offset = 0)
{
    colfile::WellRecord w;
    w.top = top;
    w.base = base;
    w.outer = outer;
    w.inner = inner;
    w.offset = offset;
    w.material = material;
    w.caption = caption;
    return w;
}

// Adds a keyword table with one material to the harness. Rows whose material is not in the table
// draw neither a fill nor a caption, which the tests use by naming "copper".
struct WellHarness : Harness {
    WellHarness()
    {
        compiler.Keywords = std::make_unique<TKeyList>();
        auto k = std::make_unique<TKeyPattern>();
        k->Pattern = 7;
        k->Density = 2;
        k->Background = 0xC0C0C0;
        k->Foreground = 0x000080;
        k->Border = true;
        k->LineWidth = 1;
        compiler.Keywords->Add("steel", std::move(k));
        // The base constructor has already set the density to 1.0, so this later value wins.
        // Multiplied by the keyword's own density of 2 it gives the 3.0 that the wall test
        // expects.
        gLogSettings.CompilePatternDensity = 1.5;
    }
};

} // namespace

TEST(WellColumn, WallsBetweenTheDiameters)
{
    WellHarness h;
    // "STEEL" has to match the keyword "steel", so the lookup ignores case. "copper" gives
    // nothing, and the four fills are two walls from the first row and one solid fill from each of
    // the other two.
    h.records<colfile::WellRecord>("WELL", 16,
                                   {Well(0, -40, 8, 6, "steel"), Well(-40, -60, 4, 0, "STEEL"),
                                    Well(-60, -80, 8, 6, "copper"), Well(-80, -90, 4, 0, "steel", "", 2)});
    TldWellColumn e(dsBody);
    // A diagram 1.2 inches wide between 1.1 and 2.3: 0.1 inch per unit.
    Place(e, "WELL", 1.0, 2.4);
    e.margin = 0.1;
    e.diameter = 12;
    PlotWellColumn(h.compiler, e);
    const auto fills = h.played("FillPatternColored");
    // FillPatternColored(pattern, width, x1, y1, x2, y2, sx, sy, background, foreground, inset, embedded)
    ASSERT_EQ(fills.size(), 4u);
    // The centre is 1.7. Diameters 8 and 6 are radii 4 and 3, so the walls are 1.3 to 1.4 and 2.0
    // to 2.1; a solid 4 spans 1.5 to 1.9, and an offset of 2 moves it by 0.2 to 1.7 to 2.1.
    const double xs[4][2] = {{1.3, 1.4}, {2.0, 2.1}, {1.5, 1.9}, {1.7, 2.1}};
    const double ys[4][2] = {{-40, 0}, {-40, 0}, {-60, -40}, {-90, -80}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(fills[i].args[0], "7");
        EXPECT_EQ(fills[i].args[1], "1");
        EXPECT_NEAR(fills[i].num(2), xs[i][0], 1e-6) << i;
        EXPECT_NEAR(fills[i].num(3), ys[i][0], 1e-6) << i;
        EXPECT_NEAR(fills[i].num(4), xs[i][1], 1e-6) << i;
        EXPECT_NEAR(fills[i].num(5), ys[i][1], 1e-6) << i;
        EXPECT_NEAR(fills[i].num(6), 3.0, 1e-6);
        EXPECT_EQ(fills[i].args[8], QString::number(0xC0C0C0));
        EXPECT_EQ(fills[i].args[9], QString::number(0x000080));
    }
    // No captions without TEXT.
    EXPECT_TRUE(h.played("DrawTextBox").empty());
}

TEST(WellColumn, CaptionsStackBelowOneAnotherWithLeaders)
{
    WellHarness h;
    // The first row is cut to the log, so its middle is -1 and not 4. The row of an unknown
    // material and the one with an empty caption take no room in the stack, which leaves three
    // boxes.
    h.records<colfile::WellRecord>(
        "WELL", 16,
        {Well(10, -2, 8, 6, "steel", "Casing above the top"), Well(-20, -21, 4, 0, "steel", "Cement plug"),
         Well(-21, -22, 8, 6, "steel", "Centraliser"), Well(-22, -23, 8, 6, "copper", "Not a keyword"),
         Well(-23, -24, 8, 6, "steel", "")});
    TldWellColumn e(dsBody);
    Place(e, "WELL", 1.0, 3.0);
    e.margin = 0.05;
    e.captions = true;
    // Half of the 2 inches goes to the diagram, 1 to 2, and half to the labels, 2 to 3. The margin
    // then narrows both, which gives the boxes 2.05 to 2.95.
    e.split = 50;
    e.font.size = 10;
    e.leaderPen = MakePen(0, 0x0000FF, 0);
    PlotWellColumn(h.compiler, e);
    const auto boxes = h.played("DrawTextBox");
    const auto arrows = h.played("DrawArrow");
    // DrawTextBox(text, size, x1, y1, x2, y2, flags, margin, inset)
    ASSERT_EQ(boxes.size(), 3u);
    ASSERT_EQ(arrows.size(), 3u);
    EXPECT_EQ(boxes[0].args[0], "\"Casing above the top\"");
    EXPECT_EQ(boxes[1].args[0], "\"Cement plug\"");
    EXPECT_EQ(boxes[2].args[0], "\"Centraliser\"");
    // The first starts at the log's top, each next at the bottom of the one before.
    EXPECT_NEAR(boxes[0].num(3), 0, kTol);
    EXPECT_NEAR(boxes[1].num(3), boxes[0].num(5), kTol);
    EXPECT_NEAR(boxes[2].num(3), boxes[1].num(5), kTol);
    for (const Call& b : boxes) {
        EXPECT_NEAR(b.num(2), 2.05, kTol);
        EXPECT_NEAR(b.num(4), 2.95, kTol);
        EXPECT_LT(b.num(5), b.num(3));
        EXPECT_EQ(b.args[1], "10");
        EXPECT_EQ(b.args[6], "272");
    }
    // Half a line of 10 points at 96 pixels per inch and 100 units per inch.
    const double half = (boxes[0].num(3) - arrows[0].num(3));
    EXPECT_GT(half, 5);
    EXPECT_LT(half, 10);
    // Leaders from the middle of the right wall (walls) or the centre (a
    // solid fill) at the middle of the interval to the label area's edge.
    const double c = (1.05 + 1.95) / 2;
    const double g = 0.9 / 12;
    // The middle of the wall lies at the mean of radii 4 and 3, so 3.5 units from the centre: 1.5
    // + 3.5 * 0.075 = 1.7625. The solid plug has no wall, and its leader starts at the centre.
    const double leaderX[] = {c + g * 3.5, c, c + g * 3.5};
    const double leaderY[] = {-1, -20.5, -21.5};
    for (std::size_t i = 0; i < 3; ++i) {
        // DrawArrow(x1, y1, x2, y2, head)
        EXPECT_NEAR(arrows[i].num(0), leaderX[i], 1e-9) << i;
        EXPECT_NEAR(arrows[i].num(1), leaderY[i], 1e-9) << i;
        EXPECT_NEAR(arrows[i].num(2), 2.0, 1e-9) << i;
        EXPECT_NEAR(arrows[i].num(3), boxes[i].num(3) - half, 1e-9) << i;
        EXPECT_NEAR(arrows[i].num(4), 0.125, 1e-9);
    }
}

// A split of 100 leaves no width for labels, so captions are dropped although they are switched
// on, and the diagram gets the whole column: a piece as wide as the full diameter spans 1.0 to
// 2.0.
TEST(WellColumn, SplitOfAHundredSetsNoCaptions)
{
    WellHarness h;
    h.records<colfile::WellRecord>("WELL", 16, {Well(0, -40, 12, 0, "steel", "Casing")});
    TldWellColumn e(dsBody);
    Place(e, "WELL", 1.0, 2.0);
    e.margin = 0;
    e.captions = true;
    e.split = 100;
    PlotWellColumn(h.compiler, e);
    EXPECT_TRUE(h.played("DrawTextBox").empty());
    const auto fills = h.played("FillPatternColored");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_NEAR(fills[0].num(2), 1.0, kTol);
    EXPECT_NEAR(fills[0].num(4), 2.0, kTol);
}

TEST(WellColumn, CaptionBelowTheBottomLengthensTheLog)
{
    WellHarness h;
    // The caption starts near the bottom and has to wrap in a column one inch wide, so its box
    // runs past -100.
    h.records<colfile::WellRecord>(
        "WELL", 16, {Well(-95, -100, 8, 6, "steel", "A long caption that wraps over several lines near the bottom")});
    TldWellColumn e(dsBody);
    Place(e, "WELL", 1.0, 2.0);
    e.captions = true;
    e.leaders = false;
    PlotWellColumn(h.compiler, e);
    const auto boxes = h.played("DrawTextBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_LT(boxes[0].num(5), -100);
    // The handler lowers the header's bottom to the end of the box, so that the log is long enough
    // for the text. A change to the stacking of captions therefore also changes the length of the
    // log.
    EXPECT_NEAR(h.device->header.BottomY, boxes[0].num(5), kTol);
    EXPECT_TRUE(h.played("DrawArrow").empty());
    EXPECT_TRUE(h.played("DrawLine").empty());
}

// Widths are scaled by dividing by the diameter, so zero cannot be drawn. As with the logarithmic
// bar scale, the failure ends this column with one message and no walls are recorded.
TEST(WellColumn, ADiameterOfZeroFailsOnlyItsColumn)
{
    WellHarness h;
    h.records<colfile::WellRecord>("WELL", 16, {Well(0, -40, 8, 6, "steel")});
    TldWellColumn e(dsBody);
    Place(e, "WELL", 1.0, 2.0);
    e.diameter = 0;
    test::ScopedRecordingResponder messages;
    h.compiler.GuardColumn(e, [&] { PlotWellColumn(h.compiler, e); });
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_TRUE(messages.messages[0].text.endsWith(" - processing WELL"));
    EXPECT_TRUE(h.played("FillPatternColored").empty());
}

TEST(WellList, PushDownArrangesFromTheTop)
{
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> items; // anchor top, height
        double limit;
        std::vector<double> tops;                     // after, in sorted order
    };
    // Down means towards smaller numbers. In the second case the first item ends at -10 - 5 = -15,
    // which moves the item at -12 there, and that one ends at -20, which moves the third. Sorting
    // comes first: the tall item at -10 reaches -35 and pushes the one at -30. With the limit at
    // 0, the anchor at 5 starts at 0 and its height of 8 sends the next to -8.
    const Case cases[] = {
        {"apart stay", {{-10, 5}, {-30, 5}}, 0, {-10, -30}},
        {"overlapping move down", {{-10, 5}, {-12, 5}, {-13, 5}}, 0, {-10, -15, -20}},
        {"touching stay", {{-10, 5}, {-15, 5}}, 0, {-10, -15}},
        {"sorted by anchor", {{-30, 5}, {-10, 25}}, 0, {-10, -35}},
        {"above the limit starts at the limit", {{5, 8}, {-2, 4}}, 0, {0, -8}},
    };
    for (const Case& c : cases) {
        TWellList list;
        for (const auto& [anchor, height] : c.items)
            list.Add(std::make_unique<TWellText>("x", anchor, height, 0, 0));
        list.PushDown(c.limit);
        ASSERT_EQ(list.Count(), int(c.tops.size()));
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_NEAR(list.GetItem(i)->Top, c.tops[std::size_t(i)], kTol) << c.what << " " << i;
            // Bottom has to move along with Top, because the place of the next item and the length
            // of the log are taken from it.
            EXPECT_NEAR(list.GetItem(i)->Bottom, list.GetItem(i)->Top - list.GetItem(i)->Height, kTol);
        }
    }
    // An empty list has no first item to start from and has to pass through unchanged.
    TWellList empty;
    empty.PushDown(0);
    EXPECT_EQ(empty.Count(), 0);
}

// ------------------------------------------------- the sample's columns drawn

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "support/TestSettings.h"

// Runs the whole path, from the sample data file through the compile to a rendered page, and
// checks pixels. The positions and colours below belong to the sample design and its data, so a
// change to either needs a change here.
TEST(BarAndSymbolColumns, SampleRecoveryWellAndSamplesOnThePage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    // Set after the test settings are loaded, so that nothing in them replaces these two values.
    // At 20 units per inch and 200 pixels per inch, one unit of depth is 10 pixels.
    gLogSettings.CompileScale = 20; // the 100 m of the sample on one page
    gLogSettings.CompilePositiveDepth = false;
    const QString out = dir.filePath("Borehole 1.qnt");
    TCompileOutcome r = CompileDataFile(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const int dpi = 200;
    corv_object renderer;
    renderer.FileName = out;
    const QImage page = renderer.RenderPage(0, dpi, false);
    ASSERT_FALSE(page.isNull());
    // The columns RECOVERY (6.4 to 7.1), WELL (7.1 to 7.6) and SAMPLES (7.6
    // to 7.8) of the sample design, kept for a look.
    const QImage columns = page.copy(QRect(int(6.3 * dpi), 0, int(1.6 * dpi), page.height()));
    columns.save(QStringLiteral(CORVANE_BINARY_DIR "/sample_bar_well_symbol_columns.png"));

    // Find the body's top: the first row where the RECOVERY bar (85 % from
    // 0 to -10) is navy at 40 % of the column.
    const QRgb navy = qRgb(0, 0, 128);
    // Forty per cent lies well inside the 85 % bar and away from the column's edge line: 6.4 +
    // 0.28 = 6.68 inches.
    const int x40 = int((6.4 + 0.4 * 0.7) * dpi);
    int top = -1;
    // The loop ends at the first match through its condition on top. The row found is the zero of
    // depth for the checks that follow, so a wrong match here would shift them together.
    for (int y = 0; y < page.height() && top < 0; ++y)
        if (page.pixel(x40, y) == navy)
            top = y;
    ASSERT_GE(top, 0);
    // Depths are negative, hence the sign change: -5 lies 5 / 20 inch, or 50 pixels, below the
    // top.
    auto yOf = [&](double depth) { return top + int(-depth / 20 * dpi); };
    auto xOf = [&](double inches) { return int(inches * dpi); };
    // Bars end at their value: 85 % at -5, 60 % at -15.
    EXPECT_EQ(page.pixel(xOf(6.4 + 0.80 * 0.7), yOf(-5)), navy);
    EXPECT_NE(page.pixel(xOf(6.4 + 0.90 * 0.7), yOf(-5)), navy);
    EXPECT_EQ(page.pixel(xOf(6.4 + 0.55 * 0.7), yOf(-15)), navy);
    EXPECT_NE(page.pixel(xOf(6.4 + 0.65 * 0.7), yOf(-15)), navy);
    // The well's walls: grout on both sides of the 6-inch casing, nothing
    // inside it; a solid plug at the bottom.
    const double gl = 7.1 + 0.0625, g = (0.5 - 0.125) / 12, c = gl + 6 * g;
    const QRgb grout = qRgb(200, 200, 200);
    // Looks in a field of 3 by 7 pixels, because the positions are cut to whole pixels and a
    // patterned fill need not show the wanted colour at one exact point.
    auto near = [&](double x, double depth, QRgb colour) {
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (page.pixel(xOf(x) + dx, yOf(depth) + dy) == colour)
                    return true;
        return false;
    };
    EXPECT_TRUE(near(c - 4 * g, -20, grout));
    EXPECT_TRUE(near(c + 4 * g, -20, grout));
    // Inside the casing one exact pixel is enough: the space is blank, and near() could be
    // satisfied by a single white pixel within a pattern.
    EXPECT_EQ(page.pixel(xOf(c), yOf(-20)), qRgb(255, 255, 255));
    EXPECT_TRUE(near(c, -97.5, grout));
    EXPECT_TRUE(near(c + 4 * g, -60, qRgb(255, 240, 180))); // sand pack
    // Sample symbols at -12, -36 and -71 in the middle of SAMPLES.
    for (double d : {-12.0, -36.0, -71.0}) {
        bool dark = false;
        // A symbol may have light parts at its very centre, so one dark pixel within four rows
        // above or below the depth is accepted.
        for (int dy = -4; dy <= 4; ++dy)
            dark = dark || qGray(page.pixel(xOf(7.7), yOf(d) + dy)) < 128;
        EXPECT_TRUE(dark) << d;
    }
}
