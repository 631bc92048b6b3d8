// Every header and footer item, body line and text column kind: every
// placeholder of a selected entity paints on the bitmap and the recording
// canvas.
#include <gtest/gtest.h>

#include "design/ItemKindsTable.h"
#include "designer/DesignerModel.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QImage>

using namespace designtest;

TEST(ItemKinds, EveryPlaceholderPaintsOnBothCanvases)
{
    DesignerModel m;
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.element);
        m.controller->SetActiveSectionIndex(k.section);
        auto created = Create(k.element, k.section);
        ASSERT_TRUE(created);
        TldBase* e = m.view(k.section)->adopt(std::move(created));
        for (int variant = 0; variant < 2; ++variant) {
            if (variant == 1)
                k.fill(*e);
            m.controller->Select(e);
            plat::BitmapCanvas bitmap(600, 300);
            m.controller->Paint(bitmap, *e);
            plat::RecordingCanvas recording;
            m.controller->Paint(recording, *e);
            EXPECT_FALSE(recording.lines().empty());
            // Something other than white was drawn.
            const QImage& img = bitmap.image();
            bool inked = false;
            for (int y = 0; y < img.height() && !inked; ++y)
                for (int x = 0; x < img.width() && !inked; ++x)
                    inked = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            EXPECT_TRUE(inked);
            m.controller->ClearSelection();
        }
    }
}
