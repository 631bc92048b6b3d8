// The mouse on entities: presses select, drags show rubber bands and move or
// resize on release, Ctrl toggles, a second press in time edits.
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/CurveColumns.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

namespace {

// The tests call the controller's mouse methods directly, with points in the pressed entity's own
// coordinates. Those start a grab margin outside its rectangle, so g + 50 lies 50 pixels in from
// its left edge.
struct Mouse : ::testing::Test {
    DesignerModel m;
    std::int64_t now = 1000;
    int changes = 0;
    int statuses = 0;
    void SetUp() override
    {
        // Each reading is 2000 ms after the one before, the first being 3000. A test that wants a
        // double click puts in a faster clock.
        m.controller->pressClock = [this] { return now += 2000; }; // never a double click unless said
        m.controller->OnBeforeChange = [this] { ++changes; };
        m.controller->OnStatus = [this] { ++statuses; };
    }
    TldController& c() { return *m.controller; }
    const int g = gGrabSize.size();
};

} // namespace

TEST_F(Mouse, APressSelectsAndADragMovesTheWholeSelection)
{
    TestBox* a = m.add<TestBox>(dsHeader1, {100, 100, 200, 150});
    TestBox* b = m.add<TestBox>(dsHeader1, {300, 100, 400, 150});
    c().MouseDown(*a, TMouseButton::Left, {}, g + 50, g + 25);
    EXPECT_EQ(c().currentView(), m.view(dsHeader1));
    ASSERT_EQ(c().selection()->count(), 1);
    c().MouseUp(*a, TMouseButton::Left, {}, g + 50, g + 25);
    // A release without movement changes nothing.
    EXPECT_EQ(changes, 0);
    // The press and the release together report one status.
    EXPECT_EQ(statuses, 1);

    // Ctrl adds b; a press inside a selected entity keeps the group.
    c().MouseDown(*b, TMouseButton::Left, {.ctrl = true}, g + 50, g + 25);
    // The Ctrl press already put b in the selection; its release must not take it out again.
    c().MouseUp(*b, TMouseButton::Left, {.ctrl = true}, g + 50, g + 25);
    ASSERT_EQ(c().selection()->count(), 2);
    c().MouseDown(*a, TMouseButton::Left, {}, g + 50, g + 25);
    EXPECT_EQ(c().handleKind(), hkMove);
    EXPECT_EQ(c().selection()->count(), 2);
    // The drag is 10 right and 20 down from the press at (g + 50, g + 25), and both selected boxes
    // get a band though the mouse events go to a alone.
    c().MouseMove(*a, {}, g + 60, g + 45);
    EXPECT_EQ(c().rubberBands().size(), 2u);
    plat::RecordingCanvas canvas;
    c().DrawRubberBands(canvas);
    EXPECT_EQ(canvas.linesStartingWith("Rectangle ").size(), 2u);
    c().MouseUp(*a, TMouseButton::Left, {}, g + 60, g + 45);
    // The group moves as one change: the counter rises by one, not by one per box. Adding (10, 20)
    // to {100, 100, 200, 150} gives {110, 120, 210, 170}.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(a->GetContainerRect(), (plat::Rect{110, 120, 210, 170}));
    EXPECT_EQ(b->GetContainerRect(), (plat::Rect{310, 120, 410, 170}));
    EXPECT_TRUE(c().rubberBands().empty());

    // Ctrl on a selected entity takes it out while others stay.
    c().MouseDown(*b, TMouseButton::Left, {.ctrl = true}, g + 5, g + 5);
    EXPECT_EQ(c().selection()->count(), 1);
    c().MouseUp(*b, TMouseButton::Left, {.ctrl = true}, g + 5, g + 5);
    c().MouseDown(*a, TMouseButton::Left, {.ctrl = true}, g + 5, g + 5);
    EXPECT_EQ(c().selection()->count(), 1) << "the last selected entity stays";
}

TEST_F(Mouse, AHandleResizesTheEntityAndBodyColumnsStayAtTheTop)
{
    TestBox* box = m.add<TestBox>(dsHeader2, {100, 100, 200, 150});
    c().MouseDown(*box, TMouseButton::Left, {}, g + 100, g + 50); // bottom-right corner
    EXPECT_EQ(c().handleKind(), hkBottomRight);
    EXPECT_EQ(c().MouseMove(*box, {}, g + 130, g + 70), TDesignCursor::SizeNWSE);
    // The corner was dragged by (30, 20), so right goes from 200 to 230 and bottom from 150 to
    // 170, while left and top stay.
    c().MouseUp(*box, TMouseButton::Left, {}, g + 130, g + 70);
    EXPECT_EQ(box->GetContainerRect(), (plat::Rect{100, 100, 230, 170}));

    TldCurve* curve = m.add<TldCurve>(dsBody, {100, 0, 200, 0});
    const plat::Rect before = curve->GetContainerRect();
    c().MouseDown(*curve, TMouseButton::Left, {}, g + 50, g + 50);
    EXPECT_EQ(c().MouseMove(*curve, {}, g + 70, g + 90), TDesignCursor::Drag);
    c().MouseUp(*curve, TMouseButton::Left, {}, g + 70, g + 90);
    // Of the drag by (20, 40) a body column takes the horizontal part alone: 100..200 becomes
    // 120..220.
    EXPECT_EQ(curve->GetContainerRect(), (plat::Rect{120, before.top, 220, before.bottom}));
}

TEST_F(Mouse, ASecondPressInTimeEditsAndAnInsertToolPassesThePressOn)
{
    TestBox* box = m.add<TestBox>(dsHeader1, {100, 100, 200, 150});
    int edits = 0;
    // Returning false stands for a cancelled dialog. The function holds a reference to the local
    // counter, so it has to be unregistered before the test ends.
    RegisterEntitySetup(etHeaderRectangle, [&](TldBase&) {
        ++edits;
        return false;
    });
    m.controller->pressClock = [this] { return now += 100; };
    c().MouseDown(*box, TMouseButton::Left, {}, g + 10, g + 10);
    c().MouseUp(*box, TMouseButton::Left, {}, g + 10, g + 10);
    c().MouseDown(*box, TMouseButton::Left, {}, g + 10, g + 10);
    EXPECT_EQ(edits, 1);
    // The second press went to the setup, so no drag may be left waiting for a release.
    EXPECT_FALSE(c().dragging());
    RegisterEntitySetup(etHeaderRectangle, {});

    plat::Point passed{-1, -1};
    c().insertToolActive = true;
    c().OnInsertPress = [&](TDesignSectionView*, plat::Point p) { passed = p; };
    c().MouseDown(*box, TMouseButton::Left, {}, g + 10, g + 20);
    EXPECT_TRUE(c().insertDragCaptured);
    // The press is handed on in section coordinates: the box starts at (100, 100) and the point
    // lies (10, 20) inside it.
    EXPECT_EQ(passed, (plat::Point{110, 120}));
    EXPECT_EQ(c().MouseMove(*box, {}, g + 30, g + 20), TDesignCursor::Default);
    c().MouseUp(*box, TMouseButton::Left, {}, g + 30, g + 20);
    EXPECT_FALSE(c().insertDragCaptured);
    EXPECT_EQ(box->GetContainerRect(), (plat::Rect{100, 100, 200, 150}));
}
