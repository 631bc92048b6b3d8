// The interpreter's drawing operations for the composite records, checked
// against the layout rules: polylines, grids, coloured triangle meshes,
// legends, axes, text tables and layer filtering.
#include <gtest/gtest.h>

#include "PlotFixture.h"
#include "foundation/LibraryError.h"
#include "plotfile/PlotOps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace plotfixture;

namespace {

struct Played {
    std::vector<pfw::TPlotOp> ops;
};

Played Play(const PlotFile& f, bool layerFilter = false, double exaggeration = 1.0)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.gm6");
    EXPECT_TRUE(f.save(path));
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.FileName = path;
    r.LayerFilter = layerFilter;
    r.VerticalExaggeration = exaggeration;
    EXPECT_TRUE(r.Play());
    return Played{r.Ops};
}

std::vector<pfw::TPlotOp> OfKind(const std::vector<pfw::TPlotOp>& ops, const char* kind)
{
    std::vector<pfw::TPlotOp> out;
    for (const auto& op : ops)
        if (op.Kind == QLatin1String(kind))
            out.push_back(op);
    return out;
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

// The corners of a triangle as a sorted list, for order-free comparison.
std::vector<std::pair<double, double>> Corners(const pfw::TPlotOp& op)
{
    std::vector<std::pair<double, double>> c;
    for (const auto& p : op.Points)
        c.push_back({std::round(p.X * 1e9) / 1e9, std::round(p.Y * 1e9) / 1e9});
    std::sort(c.begin(), c.end());
    return c;
}

Payload Grid(double xmin, double xmax, double ymin, double ymax, double a, double b, double c, double d,
             std::uint8_t setA, std::uint8_t setB, std::uint8_t setC, std::uint8_t setD)
{
    Payload g(158);
    g.f64(4, xmin).f64(12, xmax).f64(20, ymin).f64(28, ymax).f64(36, a).f64(44, b).f64(52, c).f64(60, d);
    g.u8(68, setD).u8(69, setC).u8(70, setB).u8(71, setA);
    g.pen(72, 0, 1, 1).pen(81, 0, 1, 2).pen(90, 0, 1, 3).pen(99, 0, 1, 4).u8(109, 1);
    return g;
}

} // namespace

// One table: each case a file and the operations the layout rules give.
TEST(PlotInterpreter, OperationsOfPolylinesGridsAndMeshes)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("two.cft");
    {
        QFile f(table);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0\t10\t255\r\n10\t20\t16711680\r\n");
    }
    Payload mesh(353);
    mesh.f64(4, 0).f64(12, 20).i32(20, 0).f64(24, 10).str(40, table.toLatin1()).i64(296, 72).u8(304, 1);

    struct Case {
        const char* name;
        PlotFile file;
        QStringList expected;
    };
    std::vector<Case> cases;
    cases.push_back({"polyline smoothed once",
                     PlotFile().record(44, Polyline(0, 48, 1), Points({{0, 0}, {1, 3}, {2, 0}})),
                     {"points layer=0 pen=0/1/0 color=0 (0,0) (1,1) (2,0)"}});
    cases.push_back({"polyline of two points",
                     PlotFile().record(44, Polyline(3, 32), Points({{0, 0}, {4, 4}})),
                     {"points layer=0 pen=0/1/0 color=0 (0,0) (4,4)"}});
    cases.push_back({"grid set A from 0.5 to 3",
                     PlotFile().record(46, Grid(0.5, 3, 0, 5, 1, 0, 0, 0, 1, 0, 0, 0)),
                     {"line layer=0 pen=0/1/1 color=1 (1,0) (1,5)", "line layer=0 pen=0/1/1 color=1 (2,0) (2,5)",
                      "line layer=0 pen=0/1/1 color=1 (3,0) (3,5)"}});
    cases.push_back({"grid sets in order A, B, C, D",
                     PlotFile().record(46, Grid(0, 2, 0, 2, 2, 2, 2, 2, 1, 1, 1, 1)),
                     {"line layer=0 pen=0/1/1 color=1 (0,0) (0,2)", "line layer=0 pen=0/1/1 color=1 (2,0) (2,2)",
                      "line layer=0 pen=0/1/2 color=2 (0,0) (0,2)", "line layer=0 pen=0/1/2 color=2 (2,0) (2,2)",
                      "line layer=0 pen=0/1/3 color=3 (0,0) (2,0)", "line layer=0 pen=0/1/3 color=3 (0,2) (2,2)",
                      "line layer=0 pen=0/1/4 color=4 (0,0) (2,0)", "line layer=0 pen=0/1/4 color=4 (0,2) (2,2)"}});
    cases.push_back({"grid with an interval of 0 draws that set not at all",
                     PlotFile().record(46, Grid(0, 2, 0, 2, 0, -1, 0, 0, 1, 1, 0, 0)),
                     {}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList got;
        for (const auto& op : Play(c.file).ops)
            got << op.ToText();
        EXPECT_EQ(got, c.expected);
    }

    // The mesh: one triangle (0,0,z0) (10,0,z10) (0,10,z20) over the bands
    // 0-10 red and 10-20 blue is cut at z = 10, which runs from (10,0) to
    // the middle (0,5) of the long edge: the lower piece red, the upper blue.
    const Played m = Play(PlotFile().record(47, mesh, Doubles({0, 0, 0, 10, 0, 10, 0, 10, 20})));
    const auto tris = OfKind(m.ops, "triangle");
    ASSERT_EQ(tris.size(), 2u);
    EXPECT_EQ(tris[0].Color, 255);
    EXPECT_EQ(Corners(tris[0]), (std::vector<std::pair<double, double>>{{0, 0}, {0, 5}, {10, 0}}));
    EXPECT_EQ(tris[1].Color, 16711680);
    EXPECT_EQ(Corners(tris[1]), (std::vector<std::pair<double, double>>{{0, 5}, {0, 10}, {10, 0}}));
}

TEST(PlotInterpreter, TriangleSlicesBetweenTwoCuts)
{
    // z 0, 10, 20. The band 5..15 holds the middle vertex: the slice between
    // the cuts has five corners (three triangles); the band 11..15 lies
    // above it: four corners (two triangles).
    pfw::TPlotOpRecorder r{QString(), QString()};
    pfw::TTriangle t{{{0, 0, 0}, {10, 0, 10}, {0, 10, 20}}};
    auto area = [&r]() {
        double a = 0;
        for (const auto& op : r.Ops) {
            const auto& p = op.Points;
            a += std::fabs((p[1].X - p[0].X) * (p[2].Y - p[0].Y) - (p[2].X - p[0].X) * (p[1].Y - p[0].Y)) / 2;
        }
        return a;
    };
    r.ClipTriangleToBand(7, 0, 5, 15, t);
    ASSERT_EQ(r.Ops.size(), 3u);
    // z = x + 2y over the triangle (area 50): below z 5 the corner
    // (0,0) (5,0) (0,2.5) of 6.25, above z 15 the corner (5,5) (0,7.5)
    // (0,10) of 6.25.
    EXPECT_NEAR(area(), 50 - 6.25 - 6.25, 1e-9);
    r.Ops.clear();
    r.ClipTriangleToBand(7, 0, 11, 15, t);
    ASSERT_EQ(r.Ops.size(), 2u);
    // Above z 11 the corner (9,1) (0,5.5) (0,10) of 20.25, less the 6.25
    // above z 15.
    EXPECT_NEAR(area(), 20.25 - 6.25, 1e-9);
    r.Ops.clear();
    r.ClipTriangleToBand(7, 0, 30, 40, t); // outside: nothing
    r.ClipTriangleToBand(7, 0, -5, 25, t); // inside: the whole triangle
    ASSERT_EQ(r.Ops.size(), 1u);
}

TEST(PlotInterpreter, PatternLegendSwatchesFollowTheRowRule)
{
    // Box 0..50 x 0..100, no title: title band = row gap = 10; three rows of
    // (100 - 10 - 4 * 10) / 3 units, each starting one gap below the last.
    Payload legend(419);
    legend.f64(4, 0).f64(12, 0).f64(20, 50).f64(28, 100).u8(36, 1).u8(37, 0).pen(38, 0, 1, 0);
    legend.f64(321, 20).f64(329, 10).f64(337, 4).f64(345, 2).f64(353, 2);
    legend.i64(362, 3 * 296).u8(370, 1);
    QByteArray entries;
    for (const char* label : {"Sand", "Clay", "Limestone"}) {
        Payload e(296);
        e.i32(0, 0x00FFFF).str(36, label);
        entries += e.bytes();
    }
    const Played p = Play(PlotFile().record(39, legend, entries));
    const auto swatches = OfKind(p.ops, "polygon");
    ASSERT_EQ(swatches.size(), 3u);
    const double row = (100.0 - 10 - 4 * 10) / 3;
    double top = 100 - 10;
    for (const auto& s : swatches) {
        top -= 10;
        double lo = 1e9, hi = -1e9, left = 1e9, right = -1e9;
        for (const auto& pt : s.Points) {
            lo = std::min(lo, pt.Y);
            hi = std::max(hi, pt.Y);
            left = std::min(left, pt.X);
            right = std::max(right, pt.X);
        }
        EXPECT_TRUE(Near(hi, top));
        EXPECT_TRUE(Near(hi - lo, row));
        EXPECT_TRUE(Near(left, 2));   // left margin 4 % of 50
        EXPECT_TRUE(Near(right, 10)); // swatch width 20 % of 50, from the box edge
        EXPECT_EQ(s.Color, 0x00FFFF);
        top -= row;
    }
    const auto labels = OfKind(p.ops, "text");
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[2].Text, "Limestone");
    EXPECT_TRUE(Near(labels[0].Points[0].X, 2 + 10 + 1)); // margin + swatch + gap
    EXPECT_TRUE(Near(labels[0].Points[0].Y, 80 - row / 2));
    EXPECT_EQ(labels[0].HAlign, 0);
    EXPECT_EQ(labels[0].VAlign, 1);
}

TEST(PlotInterpreter, AReversedAxisPutsItsTicksOnTheFlippedSide)
{
    auto axis = [](double v1, double v2, std::uint8_t side) {
        Payload a(703);
        a.f64(4, 0).f64(12, 0).f64(20, 100).f64(28, 0).f64(36, v1).f64(44, v2).pen(60, 0, 1, 0);
        a.u8(78, side).f64(335, 2).f64(344, 4).u8(352, 1).f64(353, 50).f64(361, 50).i32(650, 2).u8(654, 1);
        return a;
    };
    // Ticks along the tick direction (style 2) from the axis point.
    auto tickEnds = [](const Played& p) {
        std::vector<pfw::TPlotPoint> ends;
        for (const auto& op : OfKind(p.ops, "line"))
            if (Near(op.Points[0].X, op.Points[1].X)) // the vertical ticks
                ends.push_back(op.Points[1]);
        return ends;
    };
    auto swapped = [&axis]() {
        Payload a = axis(0, 100, 0);
        return a.f64(4, 100).f64(20, 0); // from (100,0) value 0 to (0,0) value 100
    };
    const auto forward = tickEnds(Play(PlotFile().record(40, axis(0, 100, 0))));
    const auto exchanged = tickEnds(Play(PlotFile().record(40, swapped())));
    const auto reversed = tickEnds(Play(PlotFile().record(40, axis(100, 0, 0))));
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(exchanged.size(), 3u);
    ASSERT_EQ(reversed.size(), 3u);
    // Forward: bearing 90, ticks at bearing 90 - 90 (up), value 0 at the left.
    for (const auto& e : forward)
        EXPECT_TRUE(Near(e.Y, 4));
    EXPECT_TRUE(Near(forward[0].X, 0));
    // From 0 at (100,0) to 100 at (0,0): bearing 270, ticks down.
    for (const auto& e : exchanged)
        EXPECT_TRUE(Near(e.Y, -4));
    // Values from 100 down to 0 along (0,0)-(100,0): drawn as that axis from
    // 0 at (100,0) to 100 at (0,0), with its side flipped: ticks up.
    for (const auto& e : reversed)
        EXPECT_TRUE(Near(e.Y, 4));
    EXPECT_TRUE(Near(reversed[0].X, 100));
    EXPECT_TRUE(Near(reversed[2].X, 0));
}

TEST(PlotInterpreter, AnAxisOfEqualValuesUsesScaleOne)
{
    Payload a(703);
    a.f64(4, 0).f64(12, 0).f64(20, 10).f64(28, 0).f64(36, 5).f64(44, 5).pen(60, 0, 1, 0).f64(344, 1);
    a.u8(352, 1).f64(353, 1).f64(361, 1).i32(650, 3).u8(654, 1);
    const auto lines = OfKind(Play(PlotFile().record(40, a)).ops, "line");
    // The axis line and one centred tick at the start (value 5).
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(Near(lines[1].Points[0].X, 0));
    EXPECT_TRUE(Near(lines[1].Points[0].Y, 0.5) || Near(lines[1].Points[0].Y, -0.5));
}

TEST(PlotInterpreter, TextTableWithOneRowAndATitleHasTwoEqualBands)
{
    Payload t(400);
    t.f64(4, 0).f64(12, 0).f64(20, 40).f64(28, 20).u8(46, 1).str(47, "Well").u8(351, 1);
    Payload row(512);
    row.str(0, "Top").str(256, "12.5");
    const auto texts = OfKind(Play(PlotFile().record(45, t.i64(343, 512), row.bytes())).ops, "text");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(Near(texts[0].Points[0].Y, 15)); // title band 10..20
    EXPECT_TRUE(Near(texts[1].Points[0].Y, 5));  // the row 0..10
    EXPECT_EQ(texts[1].Text, " Top ");
    EXPECT_LE(texts[1].Height, 10);
}

TEST(PlotInterpreter, ColorLegendModeEightShowsTwoSwatches)
{
    Payload c(725);
    c.f64(4, 0).f64(12, 0).f64(20, 40).f64(28, 40).f64(319, 25).f64(327, 10).f64(335, 5).f64(343, 5);
    c.f64(351, 5).i32(375, 8).f64(379, 123).i32(387, 0x00FF00).i32(391, 0x0000FF).u8(676, 1);
    const Played p = Play(PlotFile().record(48, c));
    const auto quads = OfKind(p.ops, "quad");
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].Color, 0x0000FF);
    EXPECT_EQ(quads[1].Color, 0x00FF00);
    const auto texts = OfKind(p.ops, "text");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, "True (1)");
    EXPECT_EQ(texts[1].Text, "False (2)");
}

TEST(PlotInterpreter, LayerFilterAndUnfilteredRecords)
{
    Payload tri(56);
    tri.i32(0, 9).f64(20, 1).f64(44, 1).i32(52, 255);
    const PlotFile f = PlotFile()
                           .record(43, Line(5, 0, 0, 1, 1))   // layer 5 not yet visible
                           .layer(5, 1)
                           .record(43, Line(5, 0, 0, 2, 2))   // drawn
                           .layer(5, 0)
                           .record(43, Line(5, 0, 0, 3, 3))   // hidden again
                           .layer(5, 2)                       // other values change nothing
                           .record(43, Line(5, 0, 0, 4, 4))
                           .record(34, tri);                  // layer 9 never declared: drawn
    const Played filtered = Play(f, true);
    ASSERT_EQ(filtered.ops.size(), 2u);
    EXPECT_EQ(filtered.ops[0].Points[1].X, 2);
    EXPECT_EQ(filtered.ops[1].Kind, "triangle");
    EXPECT_EQ(Play(f, false).ops.size(), 5u);
    EXPECT_TRUE(Play(PlotFile()).ops.empty());
}

TEST(PlotInterpreter, DecorationsAndLabelsAlongPolylines)
{
    // Kind 1 ticks every 4 units on a 10-unit line: at 4 and 8, to the left
    // of the direction of travel (bearing 90 - 90 = north).
    Payload deco = Polyline(0, 6 * 16);
    deco.i32(306, 1).f64(310, 0.5).f64(318, 4);
    const auto ticks = OfKind(
        Play(PlotFile().record(44, deco, Points({{0, 0}, {2, 0}, {4, 0}, {6, 0}, {8, 0}, {10, 0}}))).ops, "line");
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_TRUE(Near(ticks[0].Points[0].X, 4));
    EXPECT_TRUE(Near(ticks[0].Points[1].Y, 0.5));
    EXPECT_TRUE(Near(ticks[1].Points[0].X, 8));

    // A spacing longer than the line draws no decoration.
    deco.f64(318, 50).i64(330, 32);
    EXPECT_TRUE(OfKind(Play(PlotFile().record(44, deco, Points({{0, 0}, {10, 0}}))).ops, "line").empty());

    // A label whose path turns sharply within its width is moved along the
    // line past the turn: the label " A " (about 1.2 units wide) at
    // spacing 1 on a line that bends at x = 1.5 lands on the straight part
    // beyond the bend, running north.
    Payload label = Polyline(0, 3 * 16);
    label.str(13, "A").f64(273, 1).f64(286, 1);
    const Played lp = Play(PlotFile().record(44, label, Points({{0, 0}, {1.5, 0}, {1.5, 30}})));
    const auto texts = OfKind(lp.ops, "text");
    ASSERT_FALSE(texts.empty());
    // (At the corner of the dense points, within one step of 31.5 / 2000.)
    EXPECT_NEAR(texts[0].Points[0].X, 1.5, 0.02);
    EXPECT_GE(texts[0].Points[0].Y, 0);
    EXPECT_NEAR(texts[0].Angle, 0, 0.1);
    EXPECT_FALSE(OfKind(lp.ops, "points").empty());
}

TEST(PlotInterpreter, SymbolExaggerationRules)
{
    pfw::TPlotOpRecorder r{QString(), QString()};
    r.VerticalExaggeration = 2;
    struct Case {
        int angle;
        double w, h;
    };
    const Case cases[] = {{0, 5, 10}, {30, 5, 10}, {-170, 5, 10}, {90, 10, 5}, {45, 10 / 2 / 0.707, 10 / 2 / 0.707},
                          {150, 5, 10}};
    for (const Case& c : cases) {
        double w = 10, h = 10;
        r.AdjustSymbolSizeForExaggeration(w, h, c.angle);
        EXPECT_NEAR(w, c.w, 1e-9) << c.angle;
        EXPECT_NEAR(h, c.h, 1e-9) << c.angle;
    }
    // A symbol without a library draws a dot at its place.
    Payload s(104);
    s.pen(4, 0, 3, 255).f64(13, 7).f64(21, 8).i16(29, 1).f64(31, 1).f64(39, 1).f64(47, 90).u8(55, 1);
    const auto dots = OfKind(Play(PlotFile().record(41, s)).ops, "line");
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0].Points[0].X, 7);
    EXPECT_EQ(dots[0].Points[1].Y, 8);
}

TEST(PlotInterpreter, CraftedCompositesEndAndDrawWhatTheyCan)
{
    // A label as long as the line on a line that turns at every point: the
    // label search ends and the line is still drawn.
    Payload zig = Polyline(0, 20000 * 16);
    zig.str(13, QByteArray(200, 'W')).f64(273, 5).f64(286, 0);
    QByteArray pts;
    for (int i = 0; i < 20000; ++i)
        pts += Points({{double(i), double(i % 2)}});
    const Played p = Play(PlotFile().record(44, zig, pts));
    EXPECT_FALSE(OfKind(p.ops, "points").empty());

    // A ramp of ten thousand bands over a mesh of ten thousand triangles is
    // drawn; twenty thousand triangles under as many bands are too many
    // pairs and draw nothing.
    auto mesh = [](int triangles, double interval) {
        Payload m(353);
        m.f64(4, 0).f64(12, 10000).i32(20, 2).f64(24, interval).i64(296, std::int64_t(triangles) * 72).u8(304, 1);
        QByteArray t;
        for (int i = 0; i < triangles; ++i)
            t += Doubles({0, 0, 0.5, 1, 0, 0.5, 0, 1, 0.5});
        return PlotFile().record(47, m, t);
    };
    EXPECT_EQ(OfKind(Play(mesh(10000, 1)).ops, "triangle").size(), 10000u);
    EXPECT_TRUE(OfKind(Play(mesh(20001, 1)).ops, "triangle").empty());
}

// The plot renderer opens the page's symbol library through the shared
// library reader: a file that is no whole number of records is refused by
// name and never written, and a short library grows whole.
TEST(PlotSymbols, AFileThatIsNotASymbolLibraryIsNeverWritten)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("picture.png");
    QByteArray picture("\x89PNG\r\n\x1a\n", 8);
    picture += QByteArray(269, 'p');
    {
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture);
    }
    try {
        pfw::g_primal_object reader(QString(), png);
        ADD_FAILURE() << "opened";
    } catch (const ELibraryError& e) {
        EXPECT_TRUE(e.message().contains(png)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("not a symbol library")) << e.message().toStdString();
    }
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), picture);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"picture.png"});
}
