// Page objects: bounds and handles, hit tests, dragging, reading their keyed
// values, the object list and the snap search.
#include "PageFixtures.h"
#include "pagelayout/QWBase.h"
#include "platform/QPainterCanvas.h"

#include <gtest/gtest.h>

using namespace qw;

namespace {
// Defaults are shared state that some tests change, so they are reset before each test. The TDraw
// has no canvas and serves only for scaling and hit tests; tests that compare pixels make their
// own over a bitmap.
struct ObjectsTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); draw.SetScale(100, 100, 100); }
    TDraw draw{nullptr}; // 1 device pixel = 1 page unit
};

// An object's keyed list (without type id and layer id) for ReadData.
QByteArray ObjectValues(const std::function<void(TQWWriter&)>& body)
{
    QByteArray b;
    TQWWriter w(b);
    body(w);
    // ReadData starts inside the list, so no list begin is written, but it does consume this end:
    // the bounds test below finds nothing remaining.
    w.WriteListEnd();
    return b;
}
} // namespace

TEST_F(ObjectsTest, RectangleFromAClickIsNinetySixUnitsSquare)
{
    TQWRectangle r(1);
    // An empty rectangle stands for a click and is widened by 96 each way: 50 + 96 = 146 and 60 +
    // 96 = 156. Handle 1 is then the middle of the top edge, x = (50 + 146) / 2 = 98.
    r.SetBounds(TRect{50, 60, 50, 60});
    EXPECT_EQ(r.Bounds, (TRect{50, 60, 146, 156}));
    ASSERT_EQ(r.Handles.Count(), 8);
    EXPECT_EQ(r.Handles.GetHandle(1).GetPoint(), (TPoint{98, 60}));
    EXPECT_EQ(r.Handles.GetHandle(7).Kind, hkLeft);
    // Corners given in reverse order are swapped, so Bounds ends up with left < right and top <
    // bottom.
    r.SetBounds(TRect{300, 400, 100, 200});
    EXPECT_EQ(r.Bounds, (TRect{100, 200, 300, 400}));
}

TEST_F(ObjectsTest, RectangleTakesItsDefaults)
{
    // The defaults are set before the rectangle is made because its constructor copies them.
    DrawDefaults().RectLineColor = 0x123456;
    DrawDefaults().RectFillStyle = 4;
    TQWRectangle r(1);
    EXPECT_EQ(r.Pen.color, 0x123456u);
    EXPECT_EQ(r.BrushStyle, 4);
    EXPECT_EQ(r.FillType, 0);
    EXPECT_EQ(r.Pattern.ForeColor, 0xFF0000u);
}

TEST_F(ObjectsTest, RectangleReadKeepsBoundsAsWritten)
{
    TQWRectangle r(1);
    const QByteArray data = ObjectValues([](TQWWriter& w) {
        // Unlike SetBounds, reading does not put the corners in order: left 500 stays greater than
        // right 100. The eight handles are still built.
        w.WriteString(QStringLiteral("RECTANGLE"));
        WriteRectValue(w, TRect{500, 10, 100, 90});
    });
    TQWReader rd(data);
    ASSERT_TRUE(r.ReadData(rd));
    EXPECT_EQ(r.Bounds, (TRect{500, 10, 100, 90}));
    EXPECT_EQ(r.Handles.Count(), 8);
    EXPECT_EQ(rd.Remaining(), 0);
}

TEST_F(ObjectsTest, AFailedReadDropsTheObject)
{
    TQWRectangle r(1);
    const QByteArray data = ObjectValues([](TQWWriter& w) {
        // FILLTYPE takes an integer, so a string in its place makes ReadData return false.
        w.WriteString(QStringLiteral("FILLTYPE"));
        w.WriteString(QStringLiteral("not a number"));
    });
    TQWReader rd(data);
    EXPECT_FALSE(r.ReadData(rd));
}

TEST_F(ObjectsTest, UnknownKeysAreSkippedWithoutAValue)
{
    TQWRectangle r(1);
    const QByteArray data = ObjectValues([](TQWWriter& w) {
        // Only the unknown key itself is skipped. Were a value skipped with it, FILLTYPE would be
        // swallowed and the 1 would be taken for a key.
        w.WriteString(QStringLiteral("FUTURE"));
        w.WriteString(QStringLiteral("FILLTYPE"));
        w.WriteInteger(1);
    });
    TQWReader rd(data);
    ASSERT_TRUE(r.ReadData(rd));
    EXPECT_EQ(r.FillType, 1);
}

TEST_F(ObjectsTest, LineKeepsTwoOfFivePoints)
{
    TQWLine l(1);
    const QByteArray data = ObjectValues([](TQWWriter& w) {
        w.WriteString(QStringLiteral("POINTS"));
        w.WriteListBegin();
        // The points are (0,0), (10,20), (20,40) and so on. The first two are kept, hence bounds
        // of 0, 0, 10, 20; the surplus does not fail the read. A full line refuses another vertex
        // with -1.
        for (int i = 0; i < 5; ++i)
            WritePointValue(w, TPoint{i * 10, i * 20});
        w.WriteListEnd();
    });
    TQWReader rd(data);
    ASSERT_TRUE(rd.Remaining() > 0);
    ASSERT_TRUE(l.ReadData(rd));
    EXPECT_EQ(l.VertexCount(), 2);
    EXPECT_EQ(l.Bounds, (TRect{0, 0, 10, 20}));
    EXPECT_EQ(l.AddVertex(1, 1), -1);
}

TEST_F(ObjectsTest, LineHitTests)
{
    // With both ends on one point the line has no direction. The test then allows 4 units up or
    // down but none sideways.
    TQWLine dot(1);
    dot.AddVertex(100, 100);
    dot.AddVertex(100, 100);
    EXPECT_TRUE(dot.ContainsPoint(100, 104, draw));
    EXPECT_TRUE(dot.ContainsPoint(100, 96, draw));
    EXPECT_FALSE(dot.ContainsPoint(100, 105, draw));
    EXPECT_FALSE(dot.ContainsPoint(101, 100, draw));

    TQWLine slanted(1);
    slanted.AddVertex(0, 0);
    slanted.AddVertex(100, 100); // length ~141: tolerance ~7 units from its course
    // Twice the area of the triangle formed with the ends is |100 * y - 100 * x|: 200 here, 1000
    // for (50, 60), which still hits, and 1100 for (50, 61), which misses.
    EXPECT_TRUE(slanted.ContainsPoint(50, 52, draw));
    EXPECT_TRUE(slanted.ContainsPoint(50, 60, draw)); // twice the triangle's area is exactly 1000
    EXPECT_FALSE(slanted.ContainsPoint(50, 61, draw));

    TQWLine single(1);
    // One vertex makes no segment, so even a click exactly on it misses.
    single.AddVertex(10, 10);
    EXPECT_FALSE(single.ContainsPoint(10, 10, draw));
}

TEST_F(ObjectsTest, LineRectangleTestUsesHalfOpenBoxes)
{
    TQWLine l(1);
    l.AddVertex(100, 100);
    l.AddVertex(300, 300);
    // The left and top edges belong to the box, the right and bottom ones do not. The line starts
    // at (100, 100), which is inside the first box but outside the second, whose right and bottom
    // are 100.
    EXPECT_TRUE(l.IntersectsRect(TRect{100, 100, 150, 150}, draw));
    EXPECT_FALSE(l.IntersectsRect(TRect{50, 50, 100, 100}, draw));
}

TEST_F(ObjectsTest, PolygonHitTestUsesTheEvenOddRule)
{
    TQWPolygon p(1);
    for (TPoint v : {TPoint{0, 0}, TPoint{200, 0}, TPoint{200, 200}, TPoint{0, 200}})
        p.AddVertex(v.x, v.y);
    EXPECT_TRUE(p.ContainsPoint(100, 100, draw));
    EXPECT_FALSE(p.ContainsPoint(250, 100, draw));
    TQWPolygon star(1);
    for (TPoint v : {TPoint{0, 100}, TPoint{300, 100}, TPoint{50, 300}, TPoint{150, 0}, TPoint{250, 300}})
        star.AddVertex(v.x, v.y);
    // A ray to the right from (150, 170) crosses two edges, near x = 207 and x = 212, and an even
    // count is outside. From (150, 50) it crosses one, near x = 167.
    EXPECT_FALSE(star.ContainsPoint(150, 170, draw)); // the pentagon in the middle is outside
    EXPECT_TRUE(star.ContainsPoint(150, 50, draw));
}

TEST_F(ObjectsTest, BoxHitTestNeedsARealOverlap)
{
    TQWRectangle r(1);
    r.SetBounds(TRect{100, 100, 200, 200});
    EXPECT_TRUE(r.ContainsPoint(150, 150, draw));
    // The hit square reaches 5 units to the right: from 96 to 101, past the edge at 100, while
    // from 95 it ends at 100 and shares no area with the box.
    EXPECT_TRUE(r.ContainsPoint(96, 150, draw));  // the hit square reaches in
    EXPECT_FALSE(r.ContainsPoint(95, 150, draw)); // only touches
}

TEST_F(ObjectsTest, ObjectAtGivesTheTopmost)
{
    TGObjectList list;
    // The list holds pointers to objects on the stack that are destroyed before it, so its
    // destructor must neither delete nor touch them.
    TQWRectangle a(1), b(1);
    a.SetBounds(TRect{0, 0, 100, 100});
    b.SetBounds(TRect{50, 50, 150, 150});
    list.Add(&a);
    list.Add(&b);
    // Objects added later lie on top: (75, 75) is in both boxes and gives index 1. Where nothing
    // is hit the result is -1.
    EXPECT_EQ(list.ObjectAt(75, 75, draw), 1);
    EXPECT_EQ(list.ObjectAt(10, 10, draw), 0);
    EXPECT_EQ(list.ObjectAt(500, 500, draw), -1);
}

TEST_F(ObjectsTest, SnapSearch)
{
    DrawDefaults().SnapRadius = 100;
    TGObjectList list;
    TQWLine a(1), b(1);
    a.AddVertex(100, 0);  // exactly at the radius from the origin
    a.AddVertex(0, 100);  // same distance, later
    b.AddVertex(500, 500);
    list.Add(&a);
    list.Add(&b);
    int x = -1, y = -1;
    // The radius is inclusive, and on equal distance the vertex found first wins, so (0, 100) does
    // not replace (100, 0).
    ASSERT_TRUE(list.FindSnapPoint(0, 0, x, y));
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(list.FindSnapPoint(300, 300, x, y));
}

TEST_F(ObjectsTest, RectangleHandleDrag)
{
    plat::BitmapCanvas canvas(400, 400, 100);
    TDraw d(&canvas);
    d.SetScale(100, 100, 100);
    TQWRectangle r(1);
    r.SetBounds(TRect{100, 100, 200, 200});
    // HandleHit records the handle in HitIndex, which the drag then works on, so it has to come
    // before BeginHandleDrag.
    ASSERT_TRUE(r.HandleHit(200, 200, d));
    EXPECT_EQ(r.Handles.HitIndex, 4);
    EXPECT_EQ(r.HandleCursor(200, 200, d), THoverCursor::SizeNWSE);
    const QImage before = canvas.image().copy();
    r.BeginHandleDrag(d);
    // The arguments are offsets from the start of the drag, not a position: corner (200, 200) ends
    // at (250, 230).
    r.DragHandle(50, 30, d);
    r.DrawDragOutline(d, 0, 0); // draw and erase an outline on top
    r.DrawDragOutline(d, 0, 0);
    // XOR drawing undoes itself when repeated with the same shape and colour, so the image must
    // match the copy taken before the drag exactly.
    d.DrawXorRect(r.DragRect, 0x800000); // erase the rubber band
    EXPECT_EQ(canvas.image(), before);
    r.EndHandleDrag(d);
    EXPECT_EQ(r.Bounds, (TRect{100, 100, 250, 230}));
}

TEST_F(ObjectsTest, PolylineDragShowsOneOrTwoSegments)
{
    TQWPolyline p(1);
    for (int i = 0; i < 4; ++i)
        p.AddVertex(i * 100, 0);
    // Setting HitIndex directly stands in for HandleHit. An end vertex has one neighbour, giving
    // two points; an inner one has two, giving three with the dragged vertex in the middle. A new
    // Begin replaces the earlier points instead of adding to them.
    p.Handles.HitIndex = 0;
    p.BeginHandleDrag(draw);
    EXPECT_EQ(p.DevicePoints.size(), 2u);
    p.Handles.HitIndex = 2;
    p.BeginHandleDrag(draw);
    ASSERT_EQ(p.DevicePoints.size(), 3u);
    EXPECT_EQ(p.DevicePoints[1], (TPoint{200, 0}));
    p.DragHandle(5, 7, draw);
    p.EndHandleDrag(draw);
    EXPECT_EQ(p.Vertex(2), (TPoint{205, 7}));
    EXPECT_TRUE(p.DevicePoints.empty());

    TQWPolygon g(1);
    for (int i = 0; i < 4; ++i)
        g.AddVertex(i * 100, i * 10);
    g.Handles.HitIndex = 0;
    g.BeginHandleDrag(draw);
    ASSERT_EQ(g.DevicePoints.size(), 3u);
    // In a polygon vertex 0 also has a predecessor, the last vertex.
    EXPECT_EQ(g.DevicePoints[0], (TPoint{300, 30})); // the ring closes
}

TEST_F(ObjectsTest, MoveAllConvertsDeviceDistances)
{
    TDraw d(nullptr);
    d.SetScale(200, 100, 100); // 2 device pixels per page unit
    TGObjectList list;
    TQWLine l(1);
    l.AddVertex(0, 0);
    l.AddVertex(10, 10);
    list.Add(&l);
    // The device distance is divided by the scale: 20 / 2 = 10 and -10 / 2 = -5, so (10, 10)
    // becomes (20, 5). Bounds must follow the vertices.
    list.MoveAll(d, 20, -10);
    EXPECT_EQ(l.Vertex(1), (TPoint{20, 5}));
    EXPECT_EQ(l.Bounds, (TRect{10, -5, 20, 5}));
}

TEST_F(ObjectsTest, PolygonWithOneVertexDrawsNothingWithTwoALine)
{
    plat::BitmapCanvas canvas(100, 100, 100);
    TDraw d(&canvas);
    d.SetScale(100, 100, 100);
    TQWPolygon g(1);
    g.Pen = TQWPen{0, 1, 0x000000};
    g.AddVertex(10, 50);
    g.Draw(d);
    // The canvas is reused for the second drawing, so the first must leave it white.
    EXPECT_EQ(canvas.getPixel(10, 50), plat::clWhite);
    g.AddVertex(90, 50);
    g.Draw(d);
    EXPECT_EQ(canvas.getPixel(50, 50), 0x000000u);
}

TEST_F(ObjectsTest, FactoryKnowsTheIds)
{
    EXPECT_NE(dynamic_cast<TQWPolygon*>(CreateObject(1, qwPolygon).get()), nullptr);
    // The plot kind registers itself where it is linked; here it is pending.
    EXPECT_NE(dynamic_cast<TQWPendingObject*>(CreateObject(1, qwGeomira).get()), nullptr);
    EXPECT_EQ(dynamic_cast<TQWPendingObject*>(CreateObject(1, qwTextBlock).get()), nullptr);
    // Unknown ids give null, not a pending object, so callers have to check the result.
    EXPECT_EQ(CreateObject(1, 14), nullptr);
    EXPECT_EQ(CreateObject(1, -1), nullptr);
    EXPECT_FALSE(ObjectKindAvailable(qwGeomira));
    for (int id : {qwSymbol, qwText, qwTextBlock, qwRaster, qwScaleBar, qwWorldRaster, qwPatternLegend,
                   qwSymbolLegend, qwColorLegend}) {
        EXPECT_TRUE(ObjectKindAvailable(id)) << id;
        EXPECT_EQ(CreateObject(1, id)->TypeId, id);
    }
}

TEST(Geometry, DialogsStayInsideTheWorkArea)
{
    const TRect area{0, 0, 1920, 1040};
    // The rectangle is shifted, not shrunk: it overhangs by 180 and 160, so left becomes 1620 and
    // top 840 while the size stays 300 by 200.
    EXPECT_EQ(FitRectToWorkArea(TRect{1800, 1000, 2100, 1200}, area), (TRect{1620, 840, 1920, 1040}));
    EXPECT_EQ(FitRectToWorkArea(TRect{-50, -20, 250, 180}, area), (TRect{0, 0, 300, 200}));
    EXPECT_EQ(FitRectToWorkArea(TRect{100, 100, 400, 300}, area), (TRect{100, 100, 400, 300}));
}

TEST(Geometry, Routines)
{
    TRect r;
    NormalizeRect(TRect{5, 9, 1, 2}, r);
    EXPECT_EQ(r, (TRect{1, 2, 5, 9}));
    // PointInRect counts the right and bottom edges as inside, whereas RectsIntersect below does
    // not count boxes that only share an edge.
    EXPECT_TRUE(PointInRect(5, 9, r));
    EXPECT_FALSE(PointInRect(6, 9, r));
    // The margin is inclusive: 5 + 2 = 7 and 9 + 2 = 11 still count.
    EXPECT_TRUE(PointNearRectXY(7, 11, r, 2));
    EXPECT_FALSE(PointNearRectXY(8, 11, r, 2));
    EXPECT_TRUE(PointOnSegment(TPoint{0, 0}, TPoint{10, 0}, TPoint{5, 0}, 0));
    // The point lies on the same straight line but beyond the end of the segment.
    EXPECT_FALSE(PointOnSegment(TPoint{0, 0}, TPoint{10, 0}, TPoint{11, 0}, 0));
    int lo = 5, hi = 5;
    ExtendRange(-3, lo, hi);
    ExtendRange(8, lo, hi);
    EXPECT_EQ(lo, -3);
    EXPECT_EQ(hi, 8);
    EXPECT_FALSE(RectsIntersect(TRect{0, 0, 10, 10}, TRect{10, 0, 20, 10}));
}

TEST_F(ObjectsTest, OptionsOnOkBecomeTheDefaultsOfTheKind)
{
    TQWPolygon g(1);
    g.Pen = TQWPen{2, 3, 0x112233};
    g.BrushColor = 0x445566;
    g.FillType = 1;
    EXPECT_FALSE(g.EditOptions(TPoint{10, 10})); // no dialog installed
    EXPECT_EQ(DrawDefaults().LineColor, 0x800000u);
    bool ok = true;
    // The lambda captures ok by reference, so the test can switch between OK and cancel without
    // installing another editor.
    SetOptionsEditor([&](TQWGObject&, const TPoint&) { return ok; });
    ASSERT_TRUE(g.EditOptions(TPoint{10, 10}));
    // On OK the object's own values are copied into the defaults of its kind. Polygons and
    // rectangles use separate fields, so RectLineColor stays as it was until a rectangle is
    // accepted.
    EXPECT_EQ(DrawDefaults().LineColor, 0x112233u);
    EXPECT_EQ(DrawDefaults().LineStyle, 2);
    EXPECT_EQ(DrawDefaults().PolyFillColor, 0x445566u);
    EXPECT_EQ(DrawDefaults().PolyFillType, 1);
    TQWRectangle r(1);
    r.Pen.color = 0x999999;
    ok = false;
    EXPECT_FALSE(r.EditOptions(TPoint{0, 0}));
    EXPECT_EQ(DrawDefaults().RectLineColor, 0x800000u);
    ok = true;
    ASSERT_TRUE(r.EditOptions(TPoint{0, 0}));
    EXPECT_EQ(DrawDefaults().RectLineColor, 0x999999u);
    // The editor is kept outside the test and refers to the local ok, so it must be removed before
    // ok goes out of scope.
    SetOptionsEditor(nullptr);
}
