// The entities the LAS import adds to a design.
#include <gtest/gtest.h>

#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/BodyLines.h"
#include "design/CurveColumns.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"

using namespace designtest;

TEST(CreateEntity, BuildsTheFourKindsInTheirSections)
{
    DesignerModel m;
    TBaseList list(false);
    TBaseList* previous = gDesignList;
    gDesignList = &list;
    // The setting is shared by the whole process, so its value is kept and put back after the
    // entities are made.
    const int decimals = StoredDesignSettings().lasImportDecimals;
    StoredDesignSettings().lasImportDecimals = 3;

    // The upper value comes before the lower, followed by width, top and left in inches. Left is
    // 2.0 * 96 = 192 and right is 192 + 1.5 * 96 = 336. The true flag makes the curve non-linear.
    ASSERT_TRUE(m.controller->CreateEntity(etCurve, QStringLiteral("GR"), QString(), true, 150, 0, 1.5,
                                  0, 2.0));
    ASSERT_TRUE(m.controller->CreateEntity(etScaleBar, QStringLiteral("DEPTH"), QString(), false, 1200,
                                  200, 0.5, 0, 0.25));
    ASSERT_TRUE(m.controller->CreateEntity(etStaticText, QStringLiteral("Well A"), QString(), false, 0, 0,
                                  0, 0.5, 1.0));
    ASSERT_TRUE(m.controller->CreateEntity(etHeaderLegend, QStringLiteral("GR"), QStringLiteral("API"),
                                  false, 0, 0, 1.5, 1.0, 2.0));
    // Restored ahead of the checks that follow, because a failing ASSERT leaves the test at once.
    StoredDesignSettings().lasImportDecimals = decimals;
    gDesignList = previous;
    ASSERT_EQ(list.count(), 4);
    // Creating an entity switches to its section, and the legend, made last, belongs in header 1.
    EXPECT_EQ(m.controller->currentView(), m.view(dsHeader1));

    const auto* curve = dynamic_cast<const TldCurve*>(list.GetEntity(0));
    // The cast gives null for another class, so this must stop the test before the pointer is
    // used.
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(m.view(dsBody)->owns(curve));
    EXPECT_EQ(curve->entityName(), QStringLiteral("GR"));
    EXPECT_EQ(curve->leftValue, 0.0);
    EXPECT_EQ(curve->rightValue, 150.0);
    EXPECT_FALSE(curve->linear);
    EXPECT_EQ(curve->GetContainerRect().left, 192);
    EXPECT_EQ(curve->GetContainerRect().right, 336);

    const auto* bar = dynamic_cast<const TldScalebar*>(list.GetEntity(1));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(m.view(dsBody)->owns(bar));
    EXPECT_EQ(bar->barX(), 24);
    // The range 200 to 1200 spans 1000, whose logarithm is 3, so the major tick is 10^2.
    EXPECT_EQ(bar->majTick, 100.0); // 10^(round(log10(1000)) - 1)
    EXPECT_EQ(bar->minTick, 10.0);

    const auto* text = dynamic_cast<const TldStaticText*>(list.GetEntity(2));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(m.view(dsHeader1)->owns(text));
    EXPECT_EQ(text->text, QStringLiteral("Well A"));
    // Top 0.5 and left 1.0 become y 48 and x 96.
    EXPECT_EQ(text->anchor(), (plat::Point{96, 48}));

    const auto* legend = dynamic_cast<const TldLegend*>(list.GetEntity(3));
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(m.view(dsHeader1)->owns(legend));
    EXPECT_EQ(legend->entityName(), QStringLiteral("GR"));
    // The name passed in serves twice, as the link to the curve and as the first text.
    EXPECT_EQ(legend->text1, QStringLiteral("GR"));
    EXPECT_EQ(legend->text2, QStringLiteral("API"));
    EXPECT_EQ(legend->decimals, 3);
    EXPECT_EQ(legend->GetContainerRect(), (plat::Rect{192, 96, 336, 192}));
}
