// The entity base and the controller's model side.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"

using namespace designtest;

TEST(TldBase, DescribeAndInfoListInDisplayUnits)
{
    TestBox box(dsFooter2);
    box.setEntityName("Frame");
    box.SetBoundsFromRect(plat::Rect{96, 48, 192, 96});
    StoredDesignSettings().pageUnitsInchs = false;
    // At 96 pixels to the inch the left edge of 96 is 1 inch or 2.54 cm, and the top of 48 is 0.5
    // inch or 1.27 cm.
    EXPECT_EQ(box.Describe(), "[2.54, 1.27, 5.08, 2.54]");
    StoredDesignSettings().pageUnitsInchs = true;
    EXPECT_EQ(box.Describe(), "[1.00, 0.50, 2.00, 1.00]");
    // The info list gives the same four numbers with four decimals, where Describe gives two.
    EXPECT_EQ(box.GetInfoList(),
              (QStringList{"Frame", "Header Rectangle", "Footer 2", "1.0000", "0.5000", "2.0000", "1.0000"}));
}

TEST(TldBase, InchesAndPixels)
{
    // The right edge comes to 192.5 pixels and must land on 192, and 0.0052 inch is 0.4992 pixel,
    // which becomes 0.
    EXPECT_EQ(TldBase::InchesToPixels(TInchRect{1, 0.5, 2.0 + 1.0 / 192, 0.0052}, 96), (plat::Rect{96, 48, 192, 0}));
    EXPECT_EQ(TldBase::InchesToPixels(TInchRect{0.01, 0, 1, 1}, 300), (plat::Rect{3, 0, 300, 300}));
    const TInchRect r = TldBase::PixelsToInches(plat::Rect{48, 96, 144, 192}, 96);
    EXPECT_EQ(r, (TInchRect{0.5, 1, 1.5, 2}));
}

TEST(TldBase, SaveErrorNamesTheElement)
{
    TestBox box(dsHeader1);
    box.failOnSave = true;
    QDomDocument doc;
    QDomElement sec = doc.createElement("HEADER_1");
    doc.appendChild(sec);
    try {
        box.SaveToXML(sec);
        // Without this a save that returns normally would pass the test unnoticed.
        FAIL();
    } catch (const EDesignError& e) {
        EXPECT_EQ(e.message(), "disk full: saving TEST_BOX");
    }
}
