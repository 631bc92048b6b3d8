// Copy, cut and paste of entities through the entity clipboard format.
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "platform/Clipboard.h"
#include "platform/UserLocale.h"

using namespace designtest;

namespace {

// Fixture for copying, cutting and pasting under a locale that writes decimals with a comma and
// thousands with a point. It points gDesignList at a list of its own, so a test can count what
// cutting and pasting add to and take from that list.
class EntityClipboard : public EntityClassesFixture {
protected:
    void SetUp() override
    {
        EntityClassesFixture::SetUp();
        plat::UserLocale comma;
        comma.decimalSeparator = QLatin1Char(',');
        comma.thousandsSeparator = QLatin1Char('.');
        plat::UserLocale::set(comma);
        gDesignList = &designList;
    }
    // The global pointer is cleared while designList still exists, since members are destroyed
    // after TearDown. The locale is process-wide, so it is reset or later tests would inherit the
    // comma.
    void TearDown() override
    {
        gDesignList = nullptr;
        plat::UserLocale::reset();
        EntityClassesFixture::TearDown();
    }
    TBaseList designList{false};
    DesignerModel m;

    // The controller takes no part here, so the box is entered in the design list by hand. Without
    // that the counts after a paste or a cut would not add up.
    TestBox* AddBox(TDesignSection s, plat::Rect r)
    {
        TestBox* b = m.add<TestBox>(s, r);
        designList.addRef(b);
        return b;
    }
    std::vector<TldBase*> Selected() const { return m.controller->selection()->items(); }
};

} // namespace

TEST_F(EntityClipboard, CopyAndPasteRoundTripsInACommaLocale)
{
    TestBox* box = AddBox(dsHeader1, plat::Rect{48, 24, 150, 75});
    box->setEntityName("Frame");
    box->density = 1.5;
    box->pen = MakePen(3, 0x123456, 2);
    m.controller->SetActiveSectionIndex(dsHeader1);
    m.controller->Select(box);
    ASSERT_TRUE(m.controller->CopySelection(false));

    const QByteArray xml = plat::ClipboardData(gEntityClipboardFormat);
    EXPECT_TRUE(xml.contains("<HEADER_1 CUT=\"false\">"));
    EXPECT_TRUE(xml.contains("<DENSITY>1.5</DENSITY>"));
    // 48 pixels at 96 to the inch give 0.5, written with a point although the locale uses a comma.
    EXPECT_TRUE(xml.contains("LEFT=\"0.5\""));
    EXPECT_FALSE(xml.contains("1,5"));

    // Into its own section: half an inch right and down, and selected.
    ASSERT_TRUE(m.controller->PasteEntities());
    ASSERT_EQ(Selected().size(), 1u);
    auto* copy = dynamic_cast<TestBox*>(Selected()[0]);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, box);
    // Both offsets are 48 pixels: 48 + 48 = 96 across and 24 + 48 = 72 down, with the size of 102
    // by 51 unchanged.
    EXPECT_EQ(copy->GetContainerRect(), (plat::Rect{96, 72, 198, 123}));
    EXPECT_EQ(copy->density, 1.5);
    EXPECT_EQ(copy->pen, box->pen);
    EXPECT_EQ(copy->entityName(), "Frame");
    EXPECT_EQ(m.controller->ViewOf(copy), m.view(dsHeader1));
    // The original and its copy: pasting registers the new entity in the design list itself.
    EXPECT_EQ(designList.count(), 2);

    // Into another header: where it was copied.
    m.controller->SetActiveSectionIndex(dsHeader2);
    ASSERT_TRUE(m.controller->PasteEntities());
    EXPECT_EQ(Selected()[0]->GetContainerRect(), box->GetContainerRect());
    EXPECT_EQ(m.controller->ViewOf(Selected()[0]), m.view(dsHeader2));

    // Never into the body.
    m.controller->SetActiveSectionIndex(dsBody);
    EXPECT_FALSE(m.controller->PasteEntities());
    EXPECT_TRUE(m.view(dsBody)->entities().empty());
}

TEST_F(EntityClipboard, CutAndPastePutsEntitiesBack)
{
    TestBox* a = AddBox(dsFooter1, plat::Rect{10, 10, 40, 40});
    TestBox* b = AddBox(dsFooter1, plat::Rect{60, 20, 90, 50});
    m.controller->SetActiveSectionIndex(dsFooter1);
    // b is selected first although a was added first, so the order after the paste tells selection
    // order from the order in the pane.
    m.controller->Select(b);
    m.controller->Select(a);
    int changes = 0;
    m.controller->OnBeforeChange = [&] { ++changes; };
    ASSERT_TRUE(m.controller->CutSelection());
    EXPECT_TRUE(m.view(dsFooter1)->entities().empty());
    EXPECT_EQ(designList.count(), 0);
    // This is the same section the entities came from, yet after a cut they return to their old
    // places without the half-inch shift a copy gets.
    ASSERT_TRUE(m.controller->PasteEntities());
    ASSERT_EQ(Selected().size(), 2u);
    // Selection order is kept: b first.
    EXPECT_EQ(Selected()[0]->GetContainerRect(), (plat::Rect{60, 20, 90, 50}));
    EXPECT_EQ(Selected()[1]->GetContainerRect(), (plat::Rect{10, 10, 40, 40}));
    // One call for the cut and one for the paste, however many entities each of them handles.
    EXPECT_EQ(changes, 2);
}

TEST_F(EntityClipboard, BodyColumnsPasteOnlyIntoTheBody)
{
    TestCurve* curve = m.add<TestCurve>(dsBody, plat::Rect{96, 4, 192, 200});
    curve->setEntityName("GR");
    curve->minValue = 0.25;
    m.controller->SetActiveSectionIndex(dsBody);
    m.controller->Select(curve);
    ASSERT_TRUE(m.controller->CopySelection(false));
    EXPECT_TRUE(plat::ClipboardData(gEntityClipboardFormat).contains("<MIN>0.25</MIN>"));
    m.controller->SetActiveSectionIndex(dsReport);
    EXPECT_FALSE(m.controller->PasteEntities());
    m.controller->SetActiveSectionIndex(dsBody);
    ASSERT_TRUE(m.controller->PasteEntities());
    auto* copy = dynamic_cast<TestCurve*>(Selected().at(0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetContainerRect(), (plat::Rect{144, 4, 240, 200})); // half an inch right only
    EXPECT_EQ(copy->minValue, 0.25);
    // Text on the clipboard that is no design entity is not pasted.
    plat::SetClipboardData(gEntityClipboardFormat, "<PICTURE/>");
    EXPECT_FALSE(m.controller->PasteEntities());
    // The curve and its one copy: neither refused paste left anything behind.
    EXPECT_EQ(m.view(dsBody)->entities().size(), 2u);
}
