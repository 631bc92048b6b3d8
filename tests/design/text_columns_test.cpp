// Text, vertical text and interval text columns: element forms, defaults
// and placeholders.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/ItemDrawing.h"
#include "design/TextColumns.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

// Compares the child names of a freshly built column as whole lists, so an element that is
// missing, extra or out of order fails. The expected values are the ones a design gets when nobody
// has set the fields.
TEST(TextColumns, ElementsAndDefaults)
{
    QDomDocument doc;
    TldTextColumn t(dsBody);
    const QDomElement te = SaveOne(t, doc);
    EXPECT_EQ(ChildNames(te), (QStringList{"LOCATION", "ENTNAME", "Border", "FONT", "ALIGN", "DEPTHALIGN", "MARGINS"}));
    EXPECT_EQ(XmlFindChild(te, u"ALIGN").text(), "256");
    EXPECT_EQ(XmlFindChild(te, u"DEPTHALIGN").text(), "false");
    EXPECT_EQ(XmlFindChild(te, u"MARGINS").text(), "0.05");
    // Saving the same entity again has to pick up the changed field, not the default 256.
    t.alignment = 257;
    EXPECT_EQ(XmlFindChild(SaveOne(t, doc), u"ALIGN").text(), "257");

    TldVerticalText v(dsBody);
    EXPECT_EQ(ChildNames(SaveOne(v, doc)), (QStringList{"LOCATION", "ENTNAME", "Border", "FONT", "DOWN", "ARROW",
                                                         "ARROWSTYLE", "FILLBG", "BACKGROUND"}));
    // The colour holds red in its low byte, so 0x00FFFF is full red plus full green, yellow. It is
    // kept even while filling is off.
    EXPECT_EQ(v.background(), 0x00FFFFu);
    EXPECT_FALSE(v.fillBackground());
    TldIntervalText i(dsBody);
    EXPECT_EQ(ChildNames(SaveOne(i, doc)),
              (QStringList{"LOCATION", "ENTNAME", "Border", "FONT", "VALIGN", "HALIGN", "BOX", "MARGINS"}));
    // 0.0625 is a sixteenth of an inch, 6 pixels at 96 per inch, and has an exact binary form, so
    // comparing doubles for equality holds.
    EXPECT_EQ(i.FieldValue(u"MARGINS").toDouble(), 0.0625);
    EXPECT_EQ(i.FieldValue(u"VALIGN").toInt(), 1);
    EXPECT_EQ(i.font, gItemFont);

    // A bad margin stops the load with the conversion error.
    QDomDocument holder = XmlParse("<TEXT><MARGINS>0,05</MARGINS></TEXT>", "test");
    // The decimal comma in 0,05 is not accepted as a number, and the exception has to leave
    // LoadFromXML instead of the old margin being kept quietly.
    EXPECT_THROW(t.LoadFromXML(holder.documentElement()), EConvertError);
}

TEST(TextColumns, TextColumnSampleStartsAQuarterInchDown)
{
    auto column = std::make_unique<TldTextColumn>(dsBody);
    TldTextColumn* t = column.get();
    t->SetBoundsFromRect(plat::Rect{100, 0, 200, 200});
    const plat::Rect r = t->GetContainerRect();
    plat::RecordingCanvas rec;
    t->Draw(rec, r);
    const auto texts = rec.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    // round(0.05 x 96) = 5 pixels inside the left edge, 24 below the top.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Text %1,%2 \"Text Column\"").arg(r.left + 5).arg(r.top + 24)))
        << texts[0].toStdString();
    // The border is a single rectangle around the whole container rectangle, not around the text.
    const auto rects = rec.linesStartingWith("Rectangle ");
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(rects[0].startsWith("Rectangle " + plat::RecordingCanvas::rectText(r)));
    t->border = false;
    // Without clearing, the rectangle recorded by the first Draw would still be found below.
    rec.clear();
    t->Draw(rec, r);
    EXPECT_TRUE(rec.linesStartingWith("Rectangle ").empty());
}

TEST(TextColumns, VerticalTextSample)
{
    TldVerticalText v(dsBody);
    const plat::Rect r{10, 5, 60, 195};
    plat::BitmapCanvas c(100, 200);
    v.Draw(c, r);
    // Yellow background colour, but not filled: white.
    EXPECT_EQ(Px(c, 15, 100), plat::clWhite);
    // x = 35 is the middle of the 10 to 60 width, and y = 20 lies 15 pixels below the top edge,
    // clear of the text.
    EXPECT_EQ(Px(c, 35, 20), 0u); // the arrow line above the text
    EXPECT_EQ(Px(c, 10, 100), 0u); // the border
    v.setFillBackground(true);
    v.arrows = false;
    v.down = false;
    // A fresh bitmap, so no arrow or white pixel of the first drawing can affect the checks. The
    // two pixels probed before must now both show the fill.
    plat::BitmapCanvas d(100, 200);
    v.Draw(d, r);
    EXPECT_EQ(Px(d, 15, 100), 0x00FFFFu);
    EXPECT_EQ(Px(d, 35, 20), 0x00FFFFu); // no arrows
    plat::RecordingCanvas rec;
    v.Draw(rec, r);
    const auto texts = rec.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains("\"Vertical Text Col.\""));
    // The angle is in tenths of a degree: 900 is a quarter turn.
    EXPECT_TRUE(texts[0].contains("/900/")) << "turned to read upward: " << texts[0].toStdString();
}

TEST(TextColumns, IntervalTextSampleFillsTheMiddleThird)
{
    TldIntervalText i(dsBody);
    const plat::Rect r{0, 5, 120, 195}; // H = 190, third 63: 68 to 131
    plat::BitmapCanvas c(130, 200);
    i.Draw(c, r);
    // The sample takes rows 68 up to but not including 131, so its frame lies on rows 68 and 130,
    // and row 67 is still background.
    EXPECT_EQ(Px(c, 60, 68), 0u);   // the sample's frame
    EXPECT_EQ(Px(c, 60, 130), 0u);
    EXPECT_EQ(Px(c, 60, 67), plat::clWhite);
    EXPECT_EQ(Px(c, 0, 20), 0u);    // the border
    plat::RecordingCanvas rec;
    i.Draw(rec, r);
    const auto texts = rec.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    // The extent is measured with the column's own font because text size depends on the fonts
    // installed. The 6 and 114 are the 0.0625 inch margin taken off both sides of the 0 to 120
    // width, leaving 108 by 63 to centre in.
    const plat::Size ext = ItemTextExtent(i.font, "Interval Text");
    // Centred both ways in (6, 68, 114, 131).
    const int x = 6 + (108 - ext.cx) / 2;
    const int y = 68 + (63 - ext.cy) / 2;
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Text %1,%2 \"Interval Text\"").arg(x).arg(y)))
        << texts[0].toStdString() << " expected near " << x << "," << y;

    EXPECT_EQ(i.SampleFlags(), unsigned(plat::DT_VCENTER | plat::DT_CENTER | plat::DT_WORD_ELLIPSIS | plat::DT_SINGLELINE));
    i.verticalAlign = 2;
    i.horizontalAlign = 2;
    EXPECT_EQ(i.SampleFlags(), unsigned(plat::DT_BOTTOM | plat::DT_RIGHT | plat::DT_WORD_ELLIPSIS | plat::DT_SINGLELINE));
    // Values outside the known alignments add no flag, and DT_TOP and DT_LEFT are both zero, so
    // only the ellipsis and single-line flags remain.
    i.verticalAlign = 7; // from a hand-edited file: top, left
    i.horizontalAlign = 9;
    EXPECT_EQ(i.SampleFlags(), unsigned(plat::DT_WORD_ELLIPSIS | plat::DT_SINGLELINE));
}
