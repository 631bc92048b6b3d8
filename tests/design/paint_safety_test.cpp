// Painting never throws and never asks: values that load but cannot be drawn
// are held to drawable ones for the picture only, loops are bounded, and the
// problems go to the execution log.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/CurveColumns.h"
#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "design/HeaderTexts.h"
#include "design/PaintLog.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

#include <QElapsedTimer>

using namespace designtest;

namespace {

std::unique_ptr<TBaseList> LoadText(const QByteArray& text)
{
    auto list = std::make_unique<TBaseList>(true);
    TXLDFHeader header;
    EXPECT_TRUE(list->LoadFromLDFX(XmlParse(text, QStringLiteral("design")), header, nullptr));
    return list;
}

} // namespace

TEST(PaintSafety, ValuesThatLoadButCannotBeDrawnStillPaint)
{
    ScriptedResponder responder;
    auto list = LoadText(R"(<LDFX><LDFX_HEADER/><HEADER_1>
      <HEADER_STATIC_NOTE><LOCATION LEFT="0.5" TOP="0.5" RIGHT="3" BOTTOM="1.5" LOCID="1"/>
        <TEXT>Drilled with mud</TEXT>
        <MARGINS LEFT="1e300" TOP="-1e300" RIGHT="0" BOTTOM="0" LOCID="1"/></HEADER_STATIC_NOTE>
      <HEADER_STATIC_NOTE><LOCATION LEFT="0.5" TOP="2.5" RIGHT="3" BOTTOM="3.5" LOCID="1"/>
        <TEXT>Argile grise</TEXT><FONT NAME="Arial" SIZE="-2000000000"/></HEADER_STATIC_NOTE>
      <HEADER_EDIT_NOTE><LOCATION LEFT="3" TOP="0.5" RIGHT="5" BOTTOM="1.5" LOCID="1"/>
        <TEXT>Sable</TEXT><FONT NAME="Arial" SIZE="2000000000"/></HEADER_EDIT_NOTE>
      <HEADER_STATIC_TEXT><LOCATION LEFT="0.5" TOP="2" RIGHT="0.5" BOTTOM="2" LOCID="1"/>
        <TEXT>Huge</TEXT><FONT NAME="Arial" SIZE="-2000000000"/></HEADER_STATIC_TEXT>
      <HEADER_LEGEND><LOCATION LEFT="3" TOP="2" RIGHT="5" BOTTOM="3" LOCID="1"/>
        <FONT_1 NAME="Arial" SIZE="2000000000"/></HEADER_LEGEND>
    </HEADER_1></LDFX>)");
    ASSERT_EQ(list->count(), 5);
    const auto* note = dynamic_cast<const TldStaticNote*>(list->GetEntity(0));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->margins.left, 1e300); // the stored value stays as loaded
    for (const TldBase* e : list->items()) {
        SCOPED_TRACE(e->ElementName().toStdString());
        // Drawn, not merely caught: Draw itself does not throw.
        plat::BitmapCanvas bitmap(600, 400);
        EXPECT_NO_THROW(e->Draw(bitmap, e->GetContainerRect()));
        plat::RecordingCanvas recording;
        EXPECT_NO_THROW(e->Draw(recording, e->GetContainerRect()));
        EXPECT_FALSE(recording.lines().empty());
    }
    EXPECT_TRUE(responder.messages.empty());
}

TEST(PaintSafety, AHugeLegendLabelCountIsBoundedForDrawing)
{
    auto list = LoadText(R"(<LDFX><LDFX_HEADER/><BODY>
      <CURVE><LOCATION LEFT="1" TOP="0" RIGHT="2.5" BOTTOM="2" LOCID="0"/><ENTNAME>GR</ENTNAME>
        <LEGEND><ENABLED>true</ENABLED><LABELS>2000000000</LABELS></LEGEND></CURVE>
    </BODY></LDFX>)");
    ASSERT_EQ(list->count(), 1);
    const auto* curve = dynamic_cast<const TldCurve*>(list->GetEntity(0));
    ASSERT_TRUE(curve);
    EXPECT_EQ(curve->legend.labels, 2000000000);
    ClearPaintProblems();
    QElapsedTimer clock;
    clock.start();
    plat::RecordingCanvas recording;
    curve->Paint(recording, curve->GetContainerRect());
    // One label per pixel at most: a few hundred texts, not two thousand million.
    EXPECT_LE(recording.linesStartingWith("Text ").size(), 400u);
    EXPECT_TRUE(LastPaintProblem().contains("2000000000")) << LastPaintProblem().toStdString();
    // A hang's bound, not a speed test: the benchmarks measure speed.
    EXPECT_LT(clock.elapsed(), 60000);
}

TEST(PaintSafety, WideDashedPlaceholderLinesAreDashed)
{
    TldRectangle box(dsHeader1);
    box.pen = MakePen(1, 0, 5); // dash, black, 5 pixels wide
    box.SetBoundsFromRect(plat::Rect{10, 10, 410, 110});
    plat::BitmapCanvas bitmap(420, 120);
    box.Paint(bitmap, box.GetContainerRect());
    // Along the top edge ink and gaps alternate.
    int runs = 0;
    bool inked = false;
    for (int x = 10; x <= 410; ++x) {
        const bool now = (bitmap.getPixel(x, 10) & 0xFFFFFF) == 0;
        if (now && !inked)
            ++runs;
        inked = now;
    }
    EXPECT_GT(runs, 3);
}
