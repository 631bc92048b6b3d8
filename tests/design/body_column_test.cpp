// The geometry of body columns: horizontal extent only, six handles.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/BodyColumn.h"
#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

TEST(TldBody, PlacementKeepsOnlyTheHorizontalExtent)
{
    auto bare = TldController::CreateBare();
    TldBody body(bare.get(), dsBody);
    body.SetBoundsFromRect(plat::Rect{96, 288, 192, 864});
    const int g = gGrabSize.size();
    EXPECT_EQ(body.GetContainerRect(), (plat::Rect{96, g, 192, kBodyColumnHeight - g}));
    EXPECT_EQ(body.Bounds().top, 0);
    EXPECT_EQ(body.Bounds().height(), kBodyColumnHeight);
}

TEST(TldBody, HitTestHasSixHandlesAndNoTopOrBottomEdge)
{
    auto bare = TldController::CreateBare();
    TldBody body(bare.get(), dsBody);
    body.SetBoundsFromRect(plat::Rect{0, 0, 100, 0});
    const int g = gGrabSize.size();
    const int R = g + 100, B = kBodyColumnHeight - g, my = (g + B) / 2;
    const struct {
        int x, y;
        THandleKind kind;
    } cases[] = {
        {g, g, hkTopLeft},       {R, g, hkTopRight}, {R, B, hkBottomRight}, {g, B, hkBottomLeft},
        {g, my, hkLeft},         {R, my, hkRight},   {(g + R) / 2, g, hkMove}, {(g + R) / 2, B, hkMove},
        {(g + R) / 2, my, hkMove},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(body.HitTest(c.x, c.y), c.kind) << c.x << "," << c.y;
        EXPECT_EQ(body.handleKind(), c.kind);
    }
    for (THandleKind k : {hkTopLeft, hkTopRight, hkBottomRight, hkBottomLeft, hkLeft, hkRight})
        EXPECT_EQ(TldBody::CursorForHandle(k), TldBody::TBodyCursor::SizeWE);
    EXPECT_EQ(TldBody::CursorForHandle(hkMove), TldBody::TBodyCursor::Drag);
}

TEST(TldBody, DragsCountOnlyTheHorizontalOffset)
{
    auto bare = TldController::CreateBare();
    TldBody body(bare.get(), dsBody);
    body.SetBoundsFromRect(plat::Rect{50, 0, 150, 0});
    const plat::Rect r = body.GetContainerRect();
    EXPECT_EQ(body.DragRubberRect(hkMove, 0), r);
    EXPECT_EQ(body.DragRubberRect(hkMove, 12), (plat::Rect{62, r.top, 162, r.bottom}));
    EXPECT_EQ(body.DragRubberRect(hkTopLeft, -10), (plat::Rect{40, r.top, 150, r.bottom}));
    EXPECT_EQ(body.DragRubberRect(hkBottomRight, 7), (plat::Rect{50, r.top, 157, r.bottom}));
}

TEST(TldBody, TextsInInchesAndDisplayUnits)
{
    auto bare = TldController::CreateBare();
    TldBody body(bare.get(), dsBody);
    body.SetBoundsFromRect(TldBase::InchesToPixels(TInchRect{1.0, 0, 1.5, 0}));
    QStringList coords;
    body.AddCoordinates(coords);
    EXPECT_EQ(coords, (QStringList{QStringLiteral("1.0000"), QString(), QStringLiteral("1.5000")}));

    body.setEntityName(QStringLiteral("LITH1"));
    body.setLocation(TInchRect{2, 0, 3, 0});
    const bool inches = StoredDesignSettings().pageUnitsInchs;
    StoredDesignSettings().pageUnitsInchs = false;
    EXPECT_EQ(body.Describe(), QStringLiteral("LITH1 [5.08, 7.62]"));
    StoredDesignSettings().pageUnitsInchs = true;
    EXPECT_EQ(body.Describe(), QStringLiteral("LITH1 [2.00, 3.00]"));
    StoredDesignSettings().pageUnitsInchs = inches;
}

TEST(TldBody, SelectedColumnShowsSixHandles)
{
    DesignerModel m;
    TldBody* body = m.add<TldBody>(dsBody, plat::Rect{20, 0, 80, 0});
    m.controller->Select(body);
    plat::RecordingCanvas canvas;
    body->DrawSelection(canvas, body->GetContainerRect());
    EXPECT_EQ(canvas.linesStartingWith(QStringLiteral("Ellipse ")).size(), 6u);
}
