// Body lines and the scale bar: handles, boxes, element forms, the scale
// bar's ticks and labels, and tick loops that must end.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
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

namespace {

// The texts and the horizontal lines (as "x1-x2@y") a drawing made.
struct Drawn {
    QStringList texts;
    std::vector<int> tickRows; // y of every horizontal line, in order
    explicit Drawn(const plat::RecordingCanvas& rec)
    {
        // The coordinates may be negative, and the capture stops at the first closing quote, which
        // is enough for tick labels.
        static const QRegularExpression text(QStringLiteral("^Text -?\\d+,-?\\d+ \"([^\"]*)\""));
        static const QRegularExpression line(QStringLiteral("^Line (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) "));
        for (const QString& l : rec.lines()) {
            if (const auto m = text.match(l); m.hasMatch())
                texts << m.captured(1);
            // A line is horizontal when both y captures are the same text, so the vertical bar
            // itself stays out of tickRows.
            if (const auto m = line.match(l); m.hasMatch() && m.captured(2) == m.captured(4))
                tickRows.push_back(m.captured(2).toInt());
        }
    }
};

// Each call draws on a fresh canvas, so repeated calls don't add up. The default rectangle is 190
// high and starts at 5, and the rows expected below depend on both: ticks are spread over 190 - 1
// = 189 pixels, from 5 to 194.
Drawn DrawScalebar(const TldScalebar& bar, plat::Rect rect = {0, 5, 100, 195})
{
    plat::RecordingCanvas rec;
    bar.Draw(rec, rect);
    return Drawn(rec);
}

} // namespace

TEST(BodyLines, ElementsWriteTheirChildrenInOrder)
{
    QDomDocument doc;
    TldVertLine v(dsBody);
    EXPECT_EQ(ChildNames(SaveOne(v, doc)), (QStringList{"LOCATION", "PEN", "MARGINS"}));
    TldScalebar s(dsBody);
    EXPECT_EQ(ChildNames(SaveOne(s, doc)),
              (QStringList{"LOCATION", "ENTNAME", "STYLE", "MAJLEFT", "MAJRIGHT", "MINLEFT", "MINRIGHT", "MAJTICK",
                           "MINTICK", "ANGLE", "ADJUST", "VERTDIP", "LABEL_LOCATION", "FONT", "DECIMALS", "ABSOLUTE",
                           "CONVERT", "INDEX", "VALUE"}));
    TldHorzLine h(dsBody);
    EXPECT_EQ(ChildNames(SaveOne(h, doc)), (QStringList{"LOCATION", "ENTNAME", "PEN", "AUTO", "INTERVAL"}));

    // The scale bar is written as its bar: LEFT = RIGHT = x, TOP 0.
    s.setBarX(192);
    const QDomElement loc = XmlFindChild(SaveOne(s, doc), u"LOCATION");
    EXPECT_EQ(loc.attribute("LEFT"), "2");
    EXPECT_EQ(loc.attribute("RIGHT"), "2");
    EXPECT_EQ(loc.attribute("TOP"), "0");
    EXPECT_EQ(loc.attribute("BOTTOM"), XmlFloatText(200 / 96.0));
    // Defaults the compiler reads.
    EXPECT_TRUE(s.vertDip);
    EXPECT_EQ(s.FieldValue(u"LABEL_LOCATION").toInt(), 1);
    EXPECT_EQ(s.FieldValue(u"VALUE").toDouble(), 2.54);
    EXPECT_EQ(h.FieldValue(u"INTERVAL").toDouble(), 50.0);
}

TEST(BodyLines, ScaleBarBoxHoldsTicksAndLabels)
{
    TldScalebar bar(dsBody);
    bar.setBarX(200);
    const plat::Size ext = ItemTextExtent(bar.font, "1000");
    const int w = ext.cx + ext.cy / 4;
    EXPECT_EQ(bar.GetContainerRect().left, 200);
    EXPECT_EQ(bar.GetContainerRect().right, 200 + 10 + w);
    bar.labelLocation = 2;
    // labelLocation is assigned directly, so EndResize is called before the box is read again.
    // With location 2 the labels extend the box w pixels to the left of the bar.
    bar.EndResize();
    EXPECT_EQ(bar.GetContainerRect().left, 200 - w);
    // The label width reserved is that of 1000 x 0.3048, whatever the style.
    bar.labelLocation = 1;
    bar.convert = true;
    bar.style = 3;
    bar.EndResize();
    // 1000 x 0.3048 = 304.8, measured as the rounded text 305. Style 3 ignores the conversion when
    // it draws, yet the box still uses the converted width.
    const plat::Size conv = ItemTextExtent(bar.font, "305");
    EXPECT_EQ(bar.GetContainerRect().right, 200 + 10 + conv.cx + conv.cy / 4);
    // Moves go to the bar; SetRect takes its left.
    bar.MoveBy(5, 40);
    EXPECT_EQ(bar.barX(), 205);
    bar.SetRect(plat::Rect{300, 0, 400, 10});
    EXPECT_EQ(bar.barX(), 300);
}

TEST(BodyLines, ScaleBarLabelsCountDownOrUp)
{
    TldScalebar bar(dsBody);
    // H = 190: four major intervals of 189 / 4 = 47.25 pixels.
    Drawn d = DrawScalebar(bar);
    EXPECT_EQ(d.texts, (QStringList{"0", "-100", "-200", "-300", "-400"}));
    bar.absolute = true;
    EXPECT_EQ(DrawScalebar(bar).texts, (QStringList{"0", "100", "200", "300", "400"}));
    bar.absolute = false;
    bar.style = 4;
    EXPECT_EQ(DrawScalebar(bar).texts, (QStringList{"0", "100", "200", "300", "400"}));
    // Style 1 keeps the minus sign although absolute is on. Together with label location 2, every
    // value comes out twice in a row, and one decimal gives 0.0 and -100.0.
    bar.style = 1;
    bar.absolute = true;
    bar.decimals = 1;
    bar.labelLocation = 2;
    EXPECT_EQ(DrawScalebar(bar).texts,
              (QStringList{"0.0", "0.0", "-100.0", "-100.0", "-200.0", "-200.0", "-300.0", "-300.0", "-400.0", "-400.0"}));
}

TEST(BodyLines, ScaleBarTickSpacing)
{
    TldScalebar bar(dsBody);
    bar.minTick = 0;
    // Majors every 47.25 pixels from the top at 5.
    EXPECT_EQ(DrawScalebar(bar).tickRows, (std::vector<int>{5, 52, 100, 147, 194}));
    // Feet to metres: (H - 1) / (4 x 0.3048) apart; the labels keep their values.
    bar.convert = true;
    Drawn d = DrawScalebar(bar);
    // 189 / (4 x 0.3048) is about 155.02, so the second tick falls on row 160 and a third, near
    // 315, would lie below the rectangle.
    EXPECT_EQ(d.tickRows, (std::vector<int>{5, 160}));
    EXPECT_EQ(d.texts, (QStringList{"0", "-100"}));
    // A survey style ignores the conversion.
    bar.style = 3;
    EXPECT_EQ(DrawScalebar(bar).tickRows, (std::vector<int>{5, 52, 100, 147, 194}));
    // No major ticks: no labels, minors every (H - 1) / 20.
    bar.style = 0;
    bar.convert = false;
    bar.majTick = 0;
    bar.minTick = 20;
    d = DrawScalebar(bar);
    EXPECT_TRUE(d.texts.isEmpty());
    // This must stop the test on a mismatch, since the next lines index up to 20.
    ASSERT_EQ(d.tickRows.size(), 21u);
    EXPECT_EQ(d.tickRows[1], 14); // 5 + 9.45
    EXPECT_EQ(d.tickRows[20], 194);
}

TEST(BodyLines, ScaleBarTickLoopsEnd)
{
    const struct {
        const char* what;
        double majTick, minTick;
        bool convert;
        int index;
        double value;
        // An upper limit, not an exact count: 5 leaves room for the majors alone, 0 demands that
        // no tick is drawn, and 1 + 1 allows one major and one minor at the top.
        size_t maxRows;
    } cases[] = {
        {"minor step far below a pixel", 100, 1e-9, false, 1, 2.54, 5},
        {"custom factor 0", 100, 20, true, 3, 0.0, 0},
        {"negative factor without majors", 0, 20, true, 3, -2.0, 0},
        {"huge factor", 100, 20, true, 3, 1e300, 0},
        {"tiny factor", 100, 20, true, 3, 1e-300, 1 + 1},
        {"negative intervals", -100, -20, false, 1, 2.54, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TldScalebar bar(dsBody);
        bar.majTick = c.majTick;
        bar.minTick = c.minTick;
        bar.convert = c.convert;
        bar.index = c.index;
        bar.value = c.value;
        bar.EndResize();
        // A step that is zero, negative or too small to advance could keep the loop from ending,
        // so a failure here may show as a hang and not as a wrong count.
        const Drawn d = DrawScalebar(bar);
        EXPECT_LE(d.tickRows.size(), c.maxRows);
        plat::BitmapCanvas bitmap(200, 200);
        bar.Draw(bitmap, plat::Rect{0, 5, 100, 195});
    }
}

TEST(BodyLines, ScaleBarKeepsItsHeightThroughSaveAndLoad)
{
    TBaseList list(true);
    auto bar = std::make_unique<TldScalebar>(dsBody);
    bar->setBarX(150);
    // The box is copied here because the list takes the bar over on the next line.
    const plat::Rect box = bar->GetContainerRect();
    list.add(std::move(bar));
    TXLDFHeader header;
    QByteArray bytes = XmlDocumentBytes(BuildDesignDocument(header, list));
    // Each round loads what the round before wrote, so a rounding drift in the inch texts would
    // show up as changed bytes or a moved box.
    for (int round = 0; round < 3; ++round) {
        TBaseList back(true);
        TXLDFHeader h;
        ASSERT_TRUE(back.LoadFromLDFX(XmlParse(bytes, "design"), h, nullptr));
        ASSERT_EQ(back.count(), 1);
        EXPECT_EQ(back.GetEntity(0)->GetContainerRect(), box);
        const QByteArray again = XmlDocumentBytes(BuildDesignDocument(h, back));
        EXPECT_EQ(again, bytes);
        bytes = again;
    }
}

TEST(BodyLines, Descriptions)
{
    // Describe depends on the units in the shared settings, so the test sets them first: 144 / 96
    // = 1.50 inches here, and 1 inch = 2.54 centimetres further down.
    StoredDesignSettings().pageUnitsInchs = true;
    TldScalebar bar(dsBody);
    bar.setBarX(144);
    EXPECT_EQ(bar.Describe(), "Scalebar [1.50]");
    bar.setEntityName("DIP");
    EXPECT_EQ(bar.Describe(), "DIP [1.50]");
    QStringList coords;
    bar.AddCoordinates(coords);
    EXPECT_EQ(coords, QStringList{"1.5000"});

    TldHorzLine h(dsBody);
    h.setLocation(TInchRect{1, 0, 3, 2});
    EXPECT_EQ(h.Describe(), "Horizontal Line [1.00, 3.00]");
    StoredDesignSettings().pageUnitsInchs = false;
    TldVertLine v(dsBody);
    v.SetBoundsFromRect({96, 0, 96, 200});
    EXPECT_EQ(v.Describe(), "Body Line [2.54]");
    StoredDesignSettings().pageUnitsInchs = true;
    coords.clear();
    v.AddCoordinates(coords);
    EXPECT_EQ(coords, QStringList{"1.0000"});
}

TEST(BodyLines, Placeholders)
{
    // The three drawings share one canvas but lie apart in x, at 20, 50 to 150 and from 200 on, so
    // none can cover another's pixels.
    plat::BitmapCanvas c(300, 220);
    TldVertLine v(dsBody);
    v.pen = MakePen(0, 0x0000FF, 0);
    v.Draw(c, plat::Rect{20, 5, 20, 195});
    EXPECT_EQ(c.getPixel(20, 100) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(c.getPixel(21, 100) & 0xFFFFFF, plat::clWhite);
    TldHorzLine h(dsBody);
    h.pen = MakePen(0, 0x00FF00, 0);
    // The line runs through the middle of the rectangle: (5 + 195) / 2 = 100. Row 101 staying
    // white shows that it doesn't spill downwards.
    h.Draw(c, plat::Rect{50, 5, 150, 195});
    EXPECT_EQ(c.getPixel(100, 100) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(c.getPixel(100, 101) & 0xFFFFFF, plat::clWhite);
    TldScalebar bar(dsBody);
    bar.setBarX(200);
    bar.Draw(c, bar.GetContainerRect());
    EXPECT_EQ(c.getPixel(200, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(c.getPixel(205, 5) & 0xFFFFFF, 0u); // the first major tick
}
