// Header and footer graphic items: line geometry, the element forms, the
// placeholders, the legend's sample row and the picture's aspect lock.
#include <gtest/gtest.h>

#include "design/DesignTestUtil.h"
#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/DesignSettings.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/ItemDrawing.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

// A line has two handles, and its direction decides which corners of its rectangle carry them. The
// other corners and the edge middles, which are handles on a box, move the line instead.
TEST(HeaderLine, HandlesSitOnTheEndsOnly)
{
    TldLine line(dsHeader1);
    line.SetEndPoints(0, 0, 1, 1); // 96 x 96 pixels, descending
    const int g = gGrabSize.size();
    EXPECT_EQ(TSelectionHandles::HitTest(line, g, g), hkTopLeft);
    EXPECT_EQ(TSelectionHandles::HitTest(line, g + 96, g + 96), hkBottomRight);
    EXPECT_EQ(TSelectionHandles::HitTest(line, g + 96, g), hkMove);
    EXPECT_EQ(TSelectionHandles::HitTest(line, g, g + 48), hkMove); // middle of the left edge
    // End points are in inches as x, y pairs: (0, 1) to (1, 0) runs from bottom left to top right,
    // so the handles change corners.
    line.SetEndPoints(0, 1, 1, 0);                 // rising
    EXPECT_EQ(TSelectionHandles::HitTest(line, g + 96, g), hkTopRight);
    EXPECT_EQ(TSelectionHandles::HitTest(line, g, g + 96), hkBottomLeft);
    EXPECT_EQ(TSelectionHandles::HitTest(line, g, g), hkMove);
}

TEST(HeaderLine, DraggingAnEndAcrossTheOtherTurnsTheLine)
{
    DesignerModel m;
    TldLine* line = m.add<TldLine>(dsHeader1, plat::Rect{100, 100, 200, 150});
    ASSERT_TRUE(line->descending);
    const int g = gGrabSize.size();
    ASSERT_EQ(TSelectionHandles::HitTest(*line, g + 100, g + 50), hkBottomRight);
    // The bottom-right end dragged to (180, 60): above the left end.
    m.controller->MouseDown(*line, TMouseButton::Left, {}, g + 100, g + 50);
    EXPECT_EQ(m.controller->handleKind(), hkBottomRight);
    // The pointer moves by (-20, -90) from where it was pressed, which takes the end at (200, 150)
    // to (180, 60).
    m.controller->MouseMove(*line, {}, g + 80, g - 40);
    ASSERT_EQ(m.controller->rubberBands().size(), 1u);
    // During the drag the band keeps the two ends as they are, so its bottom (60) may lie above
    // its top (100). Sorting the edges waits until the button is released.
    EXPECT_EQ(m.controller->rubberBands()[0].second, (plat::Rect{100, 100, 180, 60}));
    m.controller->MouseUp(*line, TMouseButton::Left, {}, g + 80, g - 40);
    EXPECT_TRUE(m.controller->rubberBands().empty());
    EXPECT_FALSE(line->descending);
    EXPECT_EQ(line->GetContainerRect(), (plat::Rect{100, 60, 180, 100}));
    line->UpdateInches();
    // The container rectangle is sorted, but the location in inches still holds the ends: left and
    // top for the left end, right and bottom for the right one. A rising line therefore has a top
    // greater than its bottom.
    EXPECT_DOUBLE_EQ(line->location().left, 100 / 96.0);
    EXPECT_DOUBLE_EQ(line->location().top, 100 / 96.0); // the left end stayed
    EXPECT_DOUBLE_EQ(line->location().bottom, 60 / 96.0);

    // SetRect takes its corners as the two ends.
    line->SetRect(plat::Rect{300, 10, 200, 40});
    // The right end (300, 10) is higher than the left end (200, 40), which makes the line rising.
    EXPECT_FALSE(line->descending);
    EXPECT_EQ(line->GetContainerRect(), (plat::Rect{200, 10, 300, 40}));
}

TEST(HeaderTexts, TextsOnlyMoveFromTheirAnchorHandle)
{
    TldStaticText t(dsHeader1);
    t.text = "Orrin Field";
    t.setAnchorPoint({100, 50});
    const plat::Size ext = ItemTextExtent(t.font, t.text);
    const int g = gGrabSize.size();
    EXPECT_EQ(TSelectionHandles::HitTest(t, g, g), hkMove);
    EXPECT_EQ(TSelectionHandles::HitTest(t, g + ext.cx, g + ext.cy), hkMove);
    const std::vector<THandle> handles = TSelectionHandles::Layout(t);
    ASSERT_EQ(handles.size(), 1u);
    // Layout gives handle centres in section coordinates, without the grab margin that HitTest
    // expects in its points.
    EXPECT_EQ(handles[0].centre, (plat::Point{100, 50}));
}
