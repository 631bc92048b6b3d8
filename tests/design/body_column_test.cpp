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
    TldBody body(dsBody);
    body.SetBoundsFromRect(plat::Rect{96, 288, 192, 864});
    const int g = gGrabSize.size();
    // The given top of 288 and bottom of 864 are dropped. The bounds span the full column height,
    // and this rectangle is inset by the grab size g at top and bottom.
    EXPECT_EQ(body.GetContainerRect(), (plat::Rect{96, g, 192, kBodyColumnHeight - g}));
    EXPECT_EQ(body.Bounds().top, 0);
    EXPECT_EQ(body.Bounds().height(), kBodyColumnHeight);
}

TEST(TldBody, TextsInInchesAndDisplayUnits)
{
    TldBody body(dsBody);
    body.SetBoundsFromRect(TldBase::InchesToPixels(TInchRect{1.0, 0, 1.5, 0}));
    QStringList coords;
    body.AddCoordinates(coords);
    EXPECT_EQ(coords, (QStringList{QStringLiteral("1.0000"), QString(), QStringLiteral("1.5000")}));

    body.setEntityName(QStringLiteral("LITH1"));
    body.setLocation(TInchRect{2, 0, 3, 0});
    // The settings are shared with other tests, so the old unit is kept and put back at the end;
    // EXPECT doesn't leave the test early.
    const bool inches = StoredDesignSettings().pageUnitsInchs;
    StoredDesignSettings().pageUnitsInchs = false;
    // In centimetres 2 * 2.54 = 5.08 and 3 * 2.54 = 7.62.
    EXPECT_EQ(body.Describe(), QStringLiteral("LITH1 [5.08, 7.62]"));
    StoredDesignSettings().pageUnitsInchs = true;
    EXPECT_EQ(body.Describe(), QStringLiteral("LITH1 [2.00, 3.00]"));
    StoredDesignSettings().pageUnitsInchs = inches;
}
