// The entities the LAS import adds to a design.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"

using namespace designtest;

TEST(CreateEntity, RefusesOtherKindsAndScalesWithoutASpan)
{
    TBaseList list(true);
    EXPECT_FALSE(list.CreateEntity(etHistogram, QStringLiteral("X"), {}, false, 0, 1, 1, 0, 0));
    EXPECT_FALSE(list.CreateEntity(etScaleBar, QStringLiteral("D"), {}, false, 100, 100, 1, 0, 0));
    EXPECT_EQ(list.count(), 0);
    // An owning list keeps the entity.
    EXPECT_TRUE(list.CreateEntity(etCurve, QStringLiteral("GR"), {}, false, 0, 1, 1, 0, 0));
    EXPECT_EQ(list.count(), 1);
}
