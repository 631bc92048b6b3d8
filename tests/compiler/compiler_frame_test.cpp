/*
 * Drives the log compiler's drawing methods one at a time, without a data file or a design. A
 * Harness joins the compiler to a recording device; a test calls a method, then has the records
 * played back and compares the resulting calls as text. FieldEntity stands for a design entity
 * where a method wants one, with its fields given by a table. Each Harness collects all that is
 * drawn through it, so cases that must not mix use a new one. The static helpers for colours and
 * ranges are tested directly on values.
 */
#include <gtest/gtest.h>

#include "CompilerTestUtil.h"

#include "compiledlog/RecordingDevice.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileSettings.h"
#include "compiler/LogCompToQnt.h"
#include "design/ColumnGrids.h"
#include "design/TldBase.h"
#include "foundation/Settings.h"
#include "platform/Numeric.h"
#include "platform/QPainterCanvas.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using compilertest::NewDevice;
using compilertest::PlayStream;

namespace {

// An entity whose stored fields are given by a table (the compiler reads
// entities only through their fields and grids).
class FieldEntity : public TldBase {
public:
    FieldEntity(TEntityType type, std::map<QString, QVariant> fields)
        : TldBase(dsBody), m_fields(std::move(fields))
    {
        setType(type);
    }
    // The key asked for is turned to upper case before the lookup, so the table's own keys must be
    // written in upper case or they are never found. A field missing from the table falls back to
    // the base class.
    QVariant FieldValue(QStringView key) const override
    {
        auto it = m_fields.find(key.toString().toUpper());
        return it == m_fields.end() ? TldBase::FieldValue(key) : it->second;
    }
    // The grids are public members owned by the entity, so a test can change them in place, and
    // the pointers are good only as long as the entity lives.
    const TVertGrid* VerticalGrid() const override { return &vgrid; }
    const THorzGrid* HorizontalGrid() const override { return &hgrid; }
    TVertGrid vgrid;
    THorzGrid hgrid;

private:
    std::map<QString, QVariant> m_fields;
};

// Writes through the compiler into a device, then plays the records back.
struct Harness {
    Harness()
        : store(true, 0, -100, 0, 0, 0), canvas(50, 50), device(NewDevice()),
          compiler(&store, QStringLiteral("out.qnt"), &canvas, device.get())
    {
        // Set by hand because the drawing methods are called without CompileLog. These are the
        // bounds that the expected lines and interval classes below are worked out from.
        compiler.LogTop = 0;
        compiler.LogBottom = -100;
        // Both settings are global and affect patterns, so they are set for each Harness instead
        // of being taken from whatever ran before.
        gLogSettings.CompilePatternDensity = 1.0;
        gLogSettings.CompileNoPatternFill = false;
    }
    // The calls the recorded records play back as.
    QStringList played()
    {
        return PlayStream(*device, dir.filePath(QStringLiteral("log.qnt")))->callTexts();
    }
    // Leaves out pen changes and other calls but keeps the playing order, so a test can compare
    // the whole list and notice extra, missing or misplaced lines.
    QStringList playedLines()
    {
        QStringList out;
        for (const QString& c : played())
            if (c.startsWith(QLatin1String("DrawLine(")))
                out.append(c);
        return out;
    }
    // The order of these members matters. The compiler is given pointers to the store, the canvas
    // and the device, so it is declared last: they exist before it is built and outlive it.
    QTemporaryDir dir;
    TBinaryData store;
    plat::BitmapCanvas canvas;
    std::unique_ptr<TRecordingDevice> device;
    TQNLogCompToQNT compiler;
};

// Numbers go through the recording device's own formatter, so the expected text matches the played
// text digit for digit.
QString hline(double left, double right, double d)
{
    return QStringLiteral("DrawLine(%1, %2, %3, %4)")
        .arg(TRecordingDevice::num(left), TRecordingDevice::num(d), TRecordingDevice::num(right),
             TRecordingDevice::num(d));
}

QString vline(double x, double top, double bottom)
{
    return QStringLiteral("DrawLine(%1, %2, %3, %4)")
        .arg(TRecordingDevice::num(x), TRecordingDevice::num(top), TRecordingDevice::num(x),
             TRecordingDevice::num(bottom));
}

} // namespace

TEST(CompilerFrame, DepthGridMinorLinesSkipMajorOnes)
{
    Harness h;
    TVertGrid g;
    g.minorInterval = 10;
    g.majorInterval = 50;
    h.compiler.DrawDepthGrid(g, 1, 2);
    // The whole list is compared, so order counts: first the eight minor lines from -10 to -90
    // without -50, then the three major ones. A depth that falls on both intervals is drawn once,
    // as a major line.
    QStringList expected;
    for (double d : {0., -10., -20., -30., -40., -60., -70., -80., -90.})
        if (d != 0)
            expected.append(hline(1, 2, d));
    for (double d : {0., -50., -100.})
        expected.append(hline(1, 2, d));
    EXPECT_EQ(h.playedLines(), expected);
}

TEST(CompilerFrame, LinearDivisionGrids)
{
    struct Case { int minor, major; std::vector<double> minorAt, majorAt; };
    // With 10 and 5 divisions, every second minor position (0.2, 0.4 and so on) is also a major
    // one and is left to it, so five minors remain. Sevenths and fifths never meet between the
    // borders, so all six minors stay. No line is drawn on the borders themselves.
    const Case cases[] = {
        {10, 5, {0.1, 0.3, 0.5, 0.7, 0.9}, {0.2, 0.4, 0.6, 0.8}},
        {7, 5, {1 / 7., 2 / 7., 3 / 7., 4 / 7., 5 / 7., 6 / 7.}, {0.2, 0.4, 0.6, 0.8}},
    };
    for (const Case& c : cases) {
        Harness h;
        THorzGrid g;
        g.minorCount = c.minor;
        g.majorCount = c.major;
        h.compiler.DrawDivisionGrid(g, 1, 2, 0, 100);
        QStringList lines = h.playedLines();
        // Has to stop the test on a mismatch, because the loops below index xs by the expected
        // counts. One index runs through both loops, as the minor lines are played before the
        // major ones.
        ASSERT_EQ(lines.size(), qsizetype(c.minorAt.size() + c.majorAt.size())) << c.minor;
        std::vector<double> xs;
        for (const QString& l : lines)
            xs.push_back(l.mid(9).section(',', 0, 0).toDouble());
        std::size_t k = 0;
        for (double f : c.minorAt)
            EXPECT_NEAR(xs[k++], 1 + f, 1e-6);
        for (double f : c.majorAt)
            EXPECT_NEAR(xs[k++], 1 + f, 1e-6);
    }
}

TEST(CompilerFrame, LogarithmicDivisionGridOverThreeDecades)
{
    Harness h;
    THorzGrid g;
    g.linear = false;
    h.compiler.DrawDivisionGrid(g, 0, 3, 1, 1000);
    // The full list of calls is needed here, because only the pen style set before a line tells a
    // major from a minor.
    QStringList lines = h.played();
    std::vector<double> majors, minors;
    bool major = false;
    for (const QString& c : lines) {
        if (c.startsWith("SetPenStyle(0)"))
            major = true;
        else if (c.startsWith("SetPenStyle(2)"))
            major = false;
        else if (c.startsWith("DrawLine("))
            (major ? majors : minors).push_back(c.mid(9).section(',', 0, 0).toDouble());
    }
    ASSERT_EQ(majors.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(majors[std::size_t(i)], i, 1e-6);
    // Each decade has minors at 2 to 9 times its start, so three decades give 3 x 8 = 24. Each
    // decade is 1 in wide, which puts the first minor at log10(2), about 0.301.
    EXPECT_EQ(minors.size(), 24u);
    EXPECT_NEAR(minors[0], std::log10(2.0), 1e-6);

    // A range that starts at 0 has no logarithm, and the method must throw rather than draw.
    Harness bad;
    EXPECT_THROW(bad.compiler.DrawDivisionGrid(g, 0, 3, 0, 1000), std::exception);
}

TEST(CompilerFrame, RepeatLinesAndClassification)
{
    Harness h;
    // With the bottom at -60 and a step of 25, lines fall at 0, -25 and -50; the next, at -75,
    // would lie below the log.
    h.compiler.LogBottom = -60;
    FieldEntity line(TEntityType(26), {{"AUTO", true}, {"INTERVAL", 25.0}, {"PEN", "0/1/255"}});
    line.setLocation(TInchRect{0.5, 0, 7.5, 0});
    h.compiler.PlotRepeatLines(line);
    EXPECT_EQ(h.playedLines(), QStringList({hline(0.5, 7.5, 0), hline(0.5, 7.5, -25), hline(0.5, 7.5, -50)}));

    // Stepping down 100 units by 1e-300 would practically never end, so the method has to give up
    // on such an interval.
    FieldEntity tiny(TEntityType(26), {{"AUTO", true}, {"INTERVAL", 1e-300}});
    Harness h2;
    h2.compiler.PlotRepeatLines(tiny); // ends, drawing nothing
    EXPECT_TRUE(h2.playedLines().isEmpty());

    // The log spans 0 to -100. The classes are 1 for an interval inside it, 2 for one that starts
    // above the top, 3 for one that runs past the bottom, 4 for one wholly below and 5 for one
    // that sticks out at both ends.
    struct C { double upper, lower; int cls; };
    for (C c : {C{0, -100, 1}, C{10, -50, 2}, C{-50, -150, 3}, C{-150, -200, 4}, C{10, -150, 5}}) {
        Harness k;
        EXPECT_EQ(k.compiler.ClassifyInterval(c.upper, c.lower), c.cls) << c.upper << " " << c.lower;
    }
    // The value is changed in place, and the upper bound comes before the lower: 5 is pulled down
    // to 0 and -20 up to -10.
    double v = 5;
    TQNCompLog::ClampToRange(v, 0, -10);
    EXPECT_EQ(v, 0);
    v = -20;
    TQNCompLog::ClampToRange(v, 0, -10);
    EXPECT_EQ(v, -10);
}

TEST(CompiledLogWriter, PrimitivesBecomeTheirRecords)
{
    Harness h;
    auto& c = h.compiler;
    c.DrawLine(false, -0.01, 0, 1, 0, 0.125);
    c.DrawLine(false, 0, 0, 1, 0, 0.125);
    c.DrawPattern(3, 0, 1, -10, 1, -20, 2.0f, 0xFFFFFF, 0, 1);
    // Equal depths give a symbol at a point; with -5 and -8 the symbol belongs to an interval and
    // becomes a different record.
    c.DrawVectorSymbol(4, 0, 1, -5, -5, 0.1f);
    c.DrawVectorSymbol(4, 0, 1, -5, -8, 0.1f);
    c.DrawMarker(0, 2, 1, -5, 0.1, 255);
    c.DrawMarker(1, 2, 1, 0.5, 0.1, 255);
    // Longer than the 255 characters that a depth text keeps. The text box is given the same
    // string and must keep all 300.
    const QString longText(300, QLatin1Char('t'));
    c.DrawDepthText(0, 1, 1, -5, 0, 0, longText);
    c.DrawTextBox(TInchRect{1, -5, 2, -8}, longText, 0, 10, 0.05, 0.05, false);
    const QStringList calls = h.played();
    QStringList names;
    for (const QString& s : calls)
        names.append(s.section('(', 0, 0));
    EXPECT_EQ(names.count("DrawLine"), 2); // the -0.01 line is dropped, the zero-area pattern is a line
    EXPECT_TRUE(calls.contains("DrawLine(1, -10, 1, -20)"));
    EXPECT_EQ(names.count("FillPatternColored"), 0);
    EXPECT_EQ(names.count("DrawVectorSymbol"), 1);
    EXPECT_EQ(names.count("DrawSymbolInInterval"), 1);
    EXPECT_EQ(names.count("DrawMarker"), 1);
    EXPECT_EQ(names.count("DrawSectionMarker"), 1);
    for (const QString& s : calls) {
        if (s.startsWith("DrawDepthText"))
            EXPECT_TRUE(s.contains('"' + QString(255, 't') + '"'));
        if (s.startsWith("DrawTextBox"))
            EXPECT_TRUE(s.contains('"' + longText + '"'));
    }
}

TEST(CompiledLogWriter, NoPatternFillTurnsFillsIntoLines)
{
    // A coloured background moves to the foreground and leaves white behind, so the colour
    // survives in the lines. White on white would be invisible and gets black lines; a coloured
    // foreground on white stays as it is.
    struct C { plat::COLORREF bg, fg, wantBg, wantFg; };
    for (C c : {C{0x0000FF, 0, 0xFFFFFF, 0x0000FF}, C{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0}, C{0xFFFFFF, 0x00FF00, 0xFFFFFF, 0x00FF00}}) {
        plat::COLORREF bg = c.bg, fg = c.fg;
        TQNLogCompToQNT::AdjustPatternColors(bg, fg);
        EXPECT_EQ(bg, c.wantBg);
        EXPECT_EQ(fg, c.wantFg);
    }
}

TEST(CompiledLogWriter, SectionSymbolIsCentredInItsBox)
{
    Harness h;
    FieldEntity sym(TEntityType(19), {{"SYMBITMAP", false}, {"INDEX", 7}});
    sym.setSection(TDesignSection(1));
    sym.setLocation(TInchRect{1, 1, 3, 2});
    h.compiler.DrawSectionSymbol(sym);
    const QStringList calls = h.played();
    bool found = false;
    for (const QString& s : calls)
        if (s.startsWith("DrawSectionSymbol")) {
            // The box runs from 1 to 3 across and from 1 to 2 down, so its centre is (1 + 3) / 2 =
            // 2 and (1 + 2) / 2 = 1.5. The 0.5 equals half the box's height.
            EXPECT_EQ(s, "DrawSectionSymbol(7, 1, 2, 1.5, 0, 0.5, 1, 0)");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST(CompiledLogWriter, FailedCompileLeavesTheHeaderAlone)
{
    Harness h;
    h.compiler.KeyFile = h.dir.filePath("missing.key");
    // Comparing the encoded bytes covers the whole stored header at once, without naming its
    // fields.
    const QByteArray before = h.device->header.encode();
    EXPECT_FALSE(h.compiler.CompileLog());
    EXPECT_EQ(h.compiler.ErrorCode, 10);
    EXPECT_EQ(h.device->header.encode(), before);
}

TEST(CompilerFrame, AColumnThatFailsClosesItsRunAndTheCompileGoesOn)
{
    Harness h;
    FieldEntity column(TEntityType(8), {});
    column.setEntityName("GAMMA");
    // The exception is thrown while a run of points is open. GuardColumn must keep it from
    // reaching the test and close the run; otherwise the next record would follow an unfinished
    // one.
    h.compiler.GuardColumn(column, [&] {
        h.compiler.BeginPolyline();
        h.compiler.AddPoint(1, -1);
        throw plat::RangeError("Invalid floating point operation");
    });
    EXPECT_FALSE(h.compiler.RunOpen);
    h.compiler.DrawLine(false, 0, 0, 1, 0, 0.125);
    // The run ends before the next record, which plays on its own.
    const QStringList calls = h.played();
    EXPECT_TRUE(calls.contains("DrawLine(0, 0, 1, 0)"));
}
