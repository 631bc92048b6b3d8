// Body lines and the scale bar: handles, boxes, element forms, the scale
// bar's ticks and labels, and tick loops that must end.
#include <gtest/gtest.h>

#include "design/DesignTestUtil.h"
#include "designer/DesignerModel.h"
#include "designer/SelectionHandles.h"
#include "design/BodyLines.h"
#include "design/DesignList.h"
#include "design/DesignSettings.h"
#include "design/ItemDrawing.h"
#include "design/TextColumns.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QRegularExpression>

using namespace designtest;

TEST(BodyLines, VerticalLineAndScaleBarOnlyMove)
{
    TldVertLine line(dsBody);
    line.SetBoundsFromRect({50, 0, 50, 200});
    TldScalebar bar(dsBody);
    const int g = gGrabSize.size();
    for (TldBase* e : std::initializer_list<TldBase*>{&line, &bar})
        for (const plat::Point p : {plat::Point{g, g}, plat::Point{g, g + 95}, plat::Point{g, g + 190}})
            EXPECT_EQ(TSelectionHandles::HitTest(*e, p.x, p.y), hkMove) << e->ElementName().toStdString();

    // The horizontal line drags its ends.
    TldHorzLine h(dsBody);
    h.SetBoundsFromRect({100, 0, 200, 200});
    const int m = (g + g + h.GetContainerRect().height()) / 2;
    EXPECT_EQ(TSelectionHandles::HitTest(h, g, m), hkLeft);
    EXPECT_EQ(TSelectionHandles::HitTest(h, g + 100, m + 3), hkRight);
    EXPECT_EQ(TSelectionHandles::HitTest(h, g, g), hkMove);
    EXPECT_EQ(TSelectionHandles::HitTest(h, g + 50, m), hkMove);
}
