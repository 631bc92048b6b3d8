// The geometry of body columns: horizontal extent only, six handles.
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/BodyColumn.h"
#include "design/DesignGlobals.h"
#include "design/DesignSettings.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

TEST(TldBody, HitTestHasSixHandlesAndNoTopOrBottomEdge)
{
    TldBody body(dsBody);
    // The bounds have no height: the bottom edge tested below comes from kBodyColumnHeight, not
    // from this rectangle. Hit points count from the entity's own corner, where the grab margin g
    // shifts the 100 pixel width to run from g to g + 100.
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
        EXPECT_EQ(TSelectionHandles::HitTest(body, c.x, c.y), c.kind) << c.x << "," << c.y;
    }
    // Corners also show the sideways cursor, since dragging one changes only the width.
    for (THandleKind k : {hkTopLeft, hkTopRight, hkBottomRight, hkBottomLeft, hkLeft, hkRight})
        EXPECT_EQ(TSelectionHandles::CursorAt(body, k, false, TDesignCursor::Default), TDesignCursor::SizeWE);
    EXPECT_EQ(TSelectionHandles::CursorAt(body, hkMove, false, TDesignCursor::Default), TDesignCursor::Drag);
}

TEST(TldBody, SelectedColumnShowsSixHandles)
{
    DesignerModel m;
    TldBody* body = m.add<TldBody>(dsBody, plat::Rect{20, 0, 80, 0});
    // Handles are painted for a selected entity, so the selection comes first; each handle is one
    // ellipse.
    m.controller->Select(body);
    plat::RecordingCanvas canvas;
    m.controller->Paint(canvas, *body);
    EXPECT_EQ(canvas.linesStartingWith(QStringLiteral("Ellipse ")).size(), 6u);
}

TEST(TldBody, DragsCountOnlyTheHorizontalOffset)
{
    TldBody body(dsBody);
    body.SetBoundsFromRect(plat::Rect{50, 0, 150, 0});
    // Top and bottom are read back from the entity, as the zero-height bounds don't give them.
    // Each drag passes 9 as the vertical offset and must leave both unchanged: a move by 12 turns
    // 50 to 150 into 62 to 162, while a corner shifts only its own side.
    const plat::Rect r = body.GetContainerRect();
    EXPECT_EQ(TSelectionHandles::DragRubberRect(body, hkMove, 0, 9), r);
    EXPECT_EQ(TSelectionHandles::DragRubberRect(body, hkMove, 12, 9), (plat::Rect{62, r.top, 162, r.bottom}));
    EXPECT_EQ(TSelectionHandles::DragRubberRect(body, hkTopLeft, -10, 9), (plat::Rect{40, r.top, 150, r.bottom}));
    EXPECT_EQ(TSelectionHandles::DragRubberRect(body, hkBottomRight, 7, 9), (plat::Rect{50, r.top, 157, r.bottom}));
}
