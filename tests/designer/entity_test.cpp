// The entity base and the controller's model side.
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"

using namespace designtest;

// Points are given in the box's own coordinates, shifted by the grab margin g, so its top-left
// corner is at (g, g) and its place at (50, 50) in the section plays no part. A handle is hit
// while the squared distance to it is at most 25.
TEST(TldBase, HitTestCornersEdgesAndInside)
{
    TestBox box(dsHeader1);
    box.SetBoundsFromRect(plat::Rect{50, 50, 150, 150}); // 100 x 100
    const int g = gGrabSize.size();
    const struct {
        int x, y;
        THandleKind kind;
    } cases[] = {
        {g + 5, g, hkTopLeft},          // 25 is not greater than 25
        {g + 4, g + 4, hkMove},         // 32 is greater than 25
        {g + 100, g, hkTopRight},
        {g + 100, g + 100, hkBottomRight},
        {g, g + 100, hkBottomLeft},
        {g, g + 50, hkLeft},
        {g + 50, g, hkTop},
        {g + 102, g + 51, hkRight},
        {g + 50, g + 97, hkBottom},
        {g + 50, g + 50, hkMove},
    };
    // The rows share one assertion, so the point is added to the message to tell which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(TSelectionHandles::HitTest(box, c.x, c.y), c.kind) << c.x << "," << c.y;
    }
}

TEST(TldBase, EditRunsTheRegisteredSetupOnly)
{
    DesignerModel m;
    TestBox* box = m.add<TestBox>(dsHeader1, plat::Rect{10, 10, 50, 50});
    int changes = 0;
    m.controller->OnBeforeChange = [&] { ++changes; };
    // The flag is global and is set here so that a refused edit can be seen to leave it alone.
    gDesignSaved = true;
    // The program's dialogs, registered by an earlier test in this process,
    // are taken away for this kind.
    RegisterEntitySetup(etHeaderRectangle, nullptr);
    EXPECT_FALSE(m.controller->EditEntity(*box)); // nothing registered yet
    EXPECT_TRUE(gDesignSaved);
    // OnBeforeChange has fired although EditEntity returned false, so the callback is no proof
    // that anything was edited.
    EXPECT_EQ(changes, 1);

    bool editingSeen = false;
    RegisterEntitySetup(etHeaderRectangle, [&](TldBase& e) {
        editingSeen = m.controller->editing;
        // The result doubles as a check: with the left edge at pixel 10 and 96 pixels to the inch,
        // a stale location would return false and fail the EXPECT_TRUE on EditEntity.
        return e.location().left == 10.0 / 96; // location refreshed before the dialog
    });
    EXPECT_TRUE(m.controller->EditEntity(*box));
    EXPECT_TRUE(editingSeen);
    EXPECT_FALSE(m.controller->editing);
    EXPECT_FALSE(gDesignSaved);
    // A dialog closed without a change never marks the design saved.
    RegisterEntitySetup(etHeaderRectangle, [](TldBase&) { return false; });
    EXPECT_FALSE(m.controller->EditEntity(*box));
    EXPECT_FALSE(gDesignSaved);
    // The registry outlives this test, so no setup made here may stay behind in it.
    RegisterEntitySetup(etHeaderRectangle, nullptr);
    gDesignSaved = true;
}

TEST(Controller, SectionBottomsAndSelectionRectangles)
{
    DesignerModel m;
    // A section without entities gives -5, not 0.
    EXPECT_EQ(m.controller->SectionBottom(m.view(dsHeader2)), -5);
    m.add<TestBox>(dsHeader2, plat::Rect{10, 10, 50, 80});
    TestBox* low = m.add<TestBox>(dsHeader2, plat::Rect{60, 20, 90, 130});
    // Scrolling by 40 must not shift the result: the lowest edge stays 130, not 90 or 170.
    m.view(dsHeader2)->scrollPosition = plat::Point{0, 40};
    EXPECT_EQ(m.controller->SectionBottom(m.view(dsHeader2)), 130);

    m.controller->SetActiveSectionIndex(dsHeader2);
    // Touches only the grab margin of the lower box (x 91..95).
    EXPECT_EQ(m.controller->SelectInRect(plat::Rect{92, 0, 200, 200}), 1);
    EXPECT_EQ(m.controller->selection()->GetEntity(0), low);
    EXPECT_EQ(m.controller->SelectInRect(plat::Rect{0, 0, 200, 200}), 2);
    // The margin of the lower box ends at x 95, so a rectangle starting at 96 misses it by one
    // pixel.
    EXPECT_EQ(m.controller->SelectInRect(plat::Rect{96, 0, 200, 200}), 0);

    // Changing the section clears the selection.
    m.controller->SelectInRect(plat::Rect{0, 0, 200, 200});
    m.controller->SetActiveSectionIndex(dsHeader1);
    EXPECT_EQ(m.controller->selection()->count(), 0);
}

// A cross plot has two curve names and no single one, so name lists and searches must look at
// both. Entities with an empty name add nothing, not even an empty string.
TEST(Controller, NamesOfTypesReadCrossPlotCurves)
{
    DesignerModel m;
    TestCurve* gr = m.add<TestCurve>(dsBody, plat::Rect{0, 4, 100, 200});
    gr->setEntityName("GR");
    TestCross* cross = m.add<TestCross>(dsBody, plat::Rect{100, 4, 200, 200});
    cross->curve1 = "NPHI";
    cross->curve2 = "RHOB";
    m.add<TestCurve>(dsBody, plat::Rect{200, 4, 300, 200}); // a curve without a name
    TestBox* box = m.add<TestBox>(dsHeader1, plat::Rect{0, 0, 10, 10});
    box->setEntityName("");

    const TEntityTypeSet curves{8, 24};
    EXPECT_EQ(m.controller->EntityNamesOfTypes(m.view(dsBody), curves), (QStringList{"GR", "NPHI", "RHOB"}));
    EXPECT_EQ(m.controller->EntityNamesOfTypes(m.view(dsBody), TEntityTypeSet{8}), (QStringList{"GR"}));
    EXPECT_TRUE(m.controller->EntityNamesOfTypes(m.view(dsHeader1), TEntityTypeSet{3}).isEmpty());
    // The search ignores case and matches the second curve of the cross plot, returning the entity
    // that holds it.
    EXPECT_EQ(m.controller->FindEntity("rhob", m.view(dsBody), curves), cross);
    EXPECT_EQ(m.controller->FindEntity("gr", m.view(dsBody), curves), gr);
    // The type set limits the search: GR belongs to an entity of type 8, so asking for type 24
    // alone finds nothing.
    EXPECT_EQ(m.controller->FindEntity("GR", m.view(dsBody), TEntityTypeSet{24}), nullptr);

    QStringList lines;
    m.controller->ListDataEntities(lines);
    EXPECT_EQ(lines, (QStringList{"CURVE: GR", "Curve: NPHI", "Curve: RHOB"}));
}

TEST(Controller, DeleteShiftAndSendToBack)
{
    DesignerModel m;
    TBaseList designList(false);
    // The global points at a local list, so it has to be cleared before the test returns.
    gDesignList = &designList;
    TestBox* a = m.add<TestBox>(dsHeader1, plat::Rect{30, 40, 60, 70});
    TestBox* b = m.add<TestBox>(dsHeader1, plat::Rect{100, 60, 120, 90});
    designList.addRef(a);
    designList.addRef(b);

    m.controller->SetActiveSectionIndex(dsHeader1);
    m.controller->SendToBack(b);
    // The back of the drawing order is the front of the view's entity list.
    EXPECT_EQ(m.view(dsHeader1)->entities().front(), b);

    m.controller->OnShiftDialog = [](TDesignSection s, TShiftRequest& r) {
        EXPECT_EQ(s, dsHeader1);
        r.deadSpace = true;
        r.x = 0.5;
        return true;
    };
    int undo = 0;
    m.controller->OnPushUndoState = [&] { ++undo; };
    EXPECT_TRUE(m.controller->ShiftItems());
    EXPECT_EQ(undo, 1);
    // Dead space is taken off the top alone: the highest item starts at 40, so both move up by 40.
    // The 0.5 inch then adds 48 pixels to x, giving 30 + 48 = 78 here and 100 + 48 = 148 for b.
    EXPECT_EQ(a->GetContainerRect(), (plat::Rect{78, 0, 108, 30}));
    EXPECT_EQ(b->GetContainerRect(), (plat::Rect{148, 20, 168, 50}));

    m.controller->Select(a);
    EXPECT_TRUE(m.controller->DeleteSelection());
    EXPECT_EQ(designList.count(), 1);
    EXPECT_EQ(m.view(dsHeader1)->entities().size(), 1u);
    // The first deletion emptied the selection, so a second one has nothing to do and reports
    // false.
    EXPECT_FALSE(m.controller->DeleteSelection());

    // One entity deleted by itself (the entity list) leaves the list and the view.
    m.controller->Select(b);
    // b is still selected at this point, so the deletion must also drop it from the selection, or
    // a pointer to a removed entity would remain there.
    m.controller->DeleteEntity(b);
    EXPECT_EQ(designList.count(), 0);
    EXPECT_TRUE(m.view(dsHeader1)->entities().empty());
    EXPECT_EQ(m.controller->selection()->count(), 0);
    gDesignList = nullptr;
}
