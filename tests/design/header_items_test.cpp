// Header and footer graphic items: line geometry, the element forms, the
// placeholders, the legend's sample row and the picture's aspect lock.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "TestEntities.h"
#include "design/DesignSettings.h"
#include "design/DesignGlobals.h"
#include "design/DesignList.h"
#include "design/HeaderItems.h"
#include "design/ItemDrawing.h"
#include "foundation/XmlNodes.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"

using namespace designtest;

namespace {

// A body column of the types a legend describes, with the fields the
// legend reads.
class LegendColumn : public TldBase {
public:
    // The column starts as a curve, and becomeBarGraph only changes the type, so one class serves
    // both forms of the legend's sample row.
    LegendColumn(TDesignSection s = dsBody) : TldBase(s) { setType(etCurve); }
    void becomeBarGraph() { setType(etHistogram); }
    QString ElementName() const override { return QStringLiteral("TEST_LEGEND_COLUMN"); }
    double minValue = 0, maxValue = 150;
    int style = 0, size = 2, index = 0;
    plat::COLORREF symbolColor = 0x00FF00;
    TPenRecord pen = MakePen(0, 0xFF0000, 0);
    bool valueColor = false;
    // The legend reads the column through these keys, not through the members, so a test changes a
    // member and draws again. The keys are compared in exact upper case, and one not listed here
    // goes on to TldBase.
    QVariant FieldValue(QStringView key) const override
    {
        if (key == u"MIN")
            return minValue;
        if (key == u"MAX")
            return maxValue;
        if (key == u"STYLE")
            return style;
        if (key == u"SIZE")
            return size;
        if (key == u"INDEX")
            return index;
        if (key == u"COLOR")
            return ColorField(symbolColor);
        // The pen travels as style/width/colour in decimal: the default pen here becomes
        // "0/0/16711680", since 0xFF0000 is 16711680.
        if (key == u"PEN")
            return QStringLiteral("%1/%2/%3").arg(pen.style).arg(pen.width).arg(pen.color);
        if (key == u"VALUECOLOR")
            return valueColor;
        if (key == u"MINCOLOR")
            return ColorField(0x0000FF);
        if (key == u"MAXCOLOR")
            return ColorField(0xFF0000);
        return TldBase::FieldValue(key);
    }
};

} // namespace

TEST(HeaderLine, EndPointsAreSavedAsTheyWereDrawn)
{
    TldLine line(dsHeader1);
    line.SetEndPoints(1, 2, 3, 1);
    EXPECT_FALSE(line.descending);
    // The container rect is normalised: the ends (1, 2) and (3, 1) inches give left 96, top 96,
    // right 288 and bottom 192. The direction is lost in it, so the descending flag has to carry
    // it.
    EXPECT_EQ(line.GetContainerRect(), (plat::Rect{96, 96, 288, 192}));
    QDomDocument doc;
    const QDomElement e = SaveOne(line, doc, "HEADER_1");
    EXPECT_EQ(ChildNames(e), (QStringList{"LOCATION", "PEN"}));
    const QDomElement loc = e.firstChildElement();
    EXPECT_EQ(loc.attribute("LEFT"), "1");
    // TOP is larger than BOTTOM on purpose. The element has no child for the direction, so the
    // order of these two values is what tells a rising line from a falling one when it is loaded.
    EXPECT_EQ(loc.attribute("TOP"), "2");
    EXPECT_EQ(loc.attribute("RIGHT"), "3");
    EXPECT_EQ(loc.attribute("BOTTOM"), "1");

    // Loading into an item of another section keeps two facts apart: section() says where the item
    // now lives, locId() what the file said.
    TldLine back(dsHeader2);
    ASSERT_TRUE(back.LoadFromXML(e));
    EXPECT_FALSE(back.descending);
    EXPECT_EQ(back.GetContainerRect(), (plat::Rect{96, 96, 288, 192}));
    EXPECT_EQ(back.section(), dsHeader2); // where it was read
    EXPECT_EQ(back.locId(), int(dsHeader1)); // as written

    // The same line given from its other end; a level line descends.
    TldLine swapped(dsHeader1);
    // Swapping both ends changes neither the box nor the direction, because the line still rises
    // from (1, 2) to (3, 1).
    swapped.SetEndPoints(3, 1, 1, 2);
    EXPECT_FALSE(swapped.descending);
    EXPECT_EQ(swapped.GetContainerRect(), line.GetContainerRect());
    TldLine level(dsHeader1);
    level.SetEndPoints(0.5, 1, 2, 1);
    EXPECT_TRUE(level.descending);
}

TEST(HeaderLine, DescribeAndCoordinatesGiveTheEnds)
{
    TldLine line(dsHeader1);
    line.SetEndPoints(1, 2, 3, 1);
    StoredDesignSettings().pageUnitsInchs = true;
    // The ends are printed as drawn, 2.00 before 1.00, and not as the normalised box, which would
    // put the smaller value first.
    EXPECT_EQ(line.Describe(), "Line :(1.00, 2.00, 3.00, 1.00)");
    QStringList coords;
    line.AddCoordinates(coords);
    EXPECT_EQ(coords, (QStringList{"1.0000", "2.0000", "3.0000", "1.0000"}));
}

TEST(HeaderItems, ElementsWriteTheirChildrenInOrder)
{
    // One document creates the elements of all the cases. The lists are compared whole, so a child
    // that is missing, extra, out of order or in another case ("Border") fails the test.
    QDomDocument doc;
    const struct {
        std::unique_ptr<TldBase> entity;
        QStringList children;
    } cases[] = {
        {std::make_unique<TldRectangle>(dsHeader1), {"LOCATION", "BACKGROUND", "FILLBG", "PEN"}},
        {std::make_unique<TldPattern>(dsHeader1),
         {"LOCATION", "BACKGROUND", "FILLBG", "FOREGROUND", "FRAME", "INDEX", "PATDENSITY", "PATLINEWIDTH"}},
        {std::make_unique<TldSymbol>(dsHeader1),
         {"LOCATION", "BACKGROUND", "FOREGROUND", "FRAME", "INDEX", "SYMBITMAP", "SYMNAME"}},
        {std::make_unique<TldPicture>(dsHeader1), {"LOCATION", "STRETCH"}},
        {std::make_unique<TldLegend>(dsHeader1),
         {"LOCATION", "ENTNAME", "FONT_1", "FONT_2", "FONT_MM", "Border", "TEXT_1", "TEXT_2", "DECIMALS", "GRAPHIC",
          "FILLBG", "BACKGROUND"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChildNames(SaveOne(*c.entity, doc, "HEADER_1")), c.children)
            << c.entity->ElementName().toStdString();

    // The PICTURE child is written only when the item holds an image, which is why the empty
    // picture in the table above ends at STRETCH.
    TldPicture pic(dsHeader1);
    QImage img(4, 2, QImage::Format_ARGB32);
    img.fill(qRgba(10, 20, 30, 255));
    pic.SetPicture(img);
    EXPECT_EQ(ChildNames(SaveOne(pic, doc, "HEADER_1")), (QStringList{"LOCATION", "STRETCH", "PICTURE"}));
}

TEST(HeaderItems, DefaultsOfNewItems)
{
    TldPattern pattern(dsHeader1);
    EXPECT_TRUE(pattern.frame);
    EXPECT_EQ(pattern.index, 1);
    EXPECT_EQ(pattern.density, 3.0);
    EXPECT_EQ(pattern.patternLineWidth, 1);
    TldSymbol symbol(dsHeader1);
    // The C++ literal stands for the three characters 1, backslash and 0. A vector symbol is
    // referred to by its index, which is 1 in a new item.
    EXPECT_EQ(symbol.SymbolReference(), "1\\0");
    symbol.raster = true;
    symbol.rasterName = "Quartz";
    symbol.setForeground(255);
    // A raster symbol is referred to by name, followed by its foreground and background as decimal
    // colours: 255 was set just above, and 16777215 is 0xFFFFFF.
    EXPECT_EQ(symbol.SymbolReference(), "B\\Quartz\\255\\16777215\\B");
    TldLegend legend(dsHeader1);
    EXPECT_EQ(legend.background(), 0x00FFFFu);
    EXPECT_FALSE(legend.fillBackground());
    EXPECT_EQ(legend.decimals, 1);
    EXPECT_EQ(legend.font1, gItemFont);
    TldLine line(dsHeader1);
    EXPECT_TRUE(line.descending);
    EXPECT_EQ(line.pen, (TPenRecord{}));
    // Pens reach the compiler as line-style texts.
    line.pen = MakePen(3, 0x123456, 2);
    // MakePen takes style, colour and width, but the text has the width before the colour.
    // 0x123456 is 1193046 in decimal.
    EXPECT_EQ(line.FieldValue(u"PEN").toString(), "3/2/1193046");
    line.pen = MakePen(0, plat::clWindowText, 0);
    // A system colour has its top bit set, so as a signed 32-bit number it is negative, and
    // PenOfField must take the minus sign back. The key in lower case shows that the item ignores
    // case here.
    EXPECT_EQ(line.FieldValue(u"pen").toString(), "0/0/-2147483640");
    EXPECT_EQ(PenOfField(line.FieldValue(u"PEN")), line.pen);
}

TEST(HeaderItems, RectangleReadsChildrenInAnyOrderAndItsOwnLocid)
{
    QDomDocument holder;
    // The children stand in another order than the one in which they are saved, the names mix
    // upper and lower case, and MYSTERY is unknown. The load must skip the unknown child and still
    // succeed.
    const QDomElement reversed = ParseElement(holder, R"(<HEADER_RECTANGLE>
        <PEN Width="2" STYLE="1"><COLOR RED="255" GREEN="0" BLUE="0"/></PEN>
        <MYSTERY>1</MYSTERY>
        <fillbg>true</fillbg>
        <BACKGROUND RED="0" GREEN="0" BLUE="255"/>
        <LOCATION LEFT="1" TOP="0.5" RIGHT="2" BOTTOM="1" LOCID="3"/>
        <LOCID>4</LOCID>
      </HEADER_RECTANGLE>)");
    TldRectangle r(dsHeader1);
    ASSERT_TRUE(r.LoadFromXML(reversed));
    // Colours keep red in the low byte, so RED 255 reads as 0x0000FF, while the BLUE 255 of the
    // background below reads as 0xFF0000.
    EXPECT_EQ(r.pen, MakePen(1, 0x0000FF, 2));
    EXPECT_TRUE(r.fillBackground());
    EXPECT_EQ(r.background(), 0xFF0000u);
    EXPECT_EQ(r.GetContainerRect(), (plat::Rect{96, 48, 192, 96}));
    // LOCATION had set 3 before the LOCID child replaced it with 4. Children are applied in
    // document order, so the later one decides.
    EXPECT_EQ(r.locId(), int(dsFooter2)); // the LOCID child came last
    EXPECT_EQ(r.section(), dsHeader1);      // it stays where it was read

    // A LOCATION after the LOCID child overrides it; a line ignores LOCID.
    const QDomElement before = ParseElement(holder, R"(<HEADER_RECTANGLE><LOCID>4</LOCID>
        <LOCATION LEFT="1" TOP="0.5" RIGHT="2" BOTTOM="1" LOCID="2"/></HEADER_RECTANGLE>)");
    TldRectangle r2(dsHeader1);
    ASSERT_TRUE(r2.LoadFromXML(before));
    EXPECT_EQ(r2.locId(), int(dsHeader2));
    const QDomElement line = ParseElement(holder, R"(<HEADER_LINE>
        <LOCATION LEFT="1" TOP="0.5" RIGHT="2" BOTTOM="1" LOCID="1"/><LOCID>4</LOCID></HEADER_LINE>)");
    // The LOCID child comes last here too, yet the line keeps the 1 from its LOCATION, unlike the
    // rectangle above.
    TldLine l(dsHeader1);
    ASSERT_TRUE(l.LoadFromXML(line));
    EXPECT_EQ(l.locId(), int(dsHeader1));

    // Items that write no entity name read none either.
    const QDomElement named = ParseElement(holder, R"(<HEADER_RECTANGLE><ENTNAME>X</ENTNAME>
        <LOCATION LEFT="1" TOP="0.5" RIGHT="2" BOTTOM="1" LOCID="1"/></HEADER_RECTANGLE>)");
    TldRectangle r3(dsHeader1);
    ASSERT_TRUE(r3.LoadFromXML(named));
    EXPECT_TRUE(r3.entityName().isEmpty());
}

TEST(HeaderItems, BadNumbersAndMissingLocation)
{
    QDomDocument holder;
    TldPattern p(dsHeader1);
    // A decimal comma is refused with an exception and not read as 3. Bad numbers throw, whereas a
    // missing LOCATION, as for the symbol below, makes the load return false, so callers have to
    // handle both.
    EXPECT_THROW(p.LoadFromXML(ParseElement(holder, "<HEADER_PATTERN><PATDENSITY>3,5</PATDENSITY></HEADER_PATTERN>")),
                 EConvertError);
    TldLegend l(dsHeader1);
    EXPECT_THROW(l.LoadFromXML(ParseElement(holder, "<HEADER_LEGEND><DECIMALS>two</DECIMALS></HEADER_LEGEND>")),
                 EConvertError);
    TldSymbol s(dsHeader1);
    EXPECT_FALSE(s.LoadFromXML(ParseElement(holder, "<HEADER_SYMBOL><INDEX>3</INDEX></HEADER_SYMBOL>")));
    // A picture that does not decode leaves the item without one.
    TldPicture pic(dsHeader1);
    // The payload is valid base64 but holds no image. The load still succeeds because the LOCATION
    // is good, and the item ends up as if no picture had been given, with an aspect ratio of 0.
    ASSERT_TRUE(pic.LoadFromXML(ParseElement(holder, R"(<HEADER_PICTURE>
        <LOCATION LEFT="0" TOP="0" RIGHT="1" BOTTOM="1" LOCID="1"/>
        <PICTURE encoding="base64">bm90IGEgcGljdHVyZQ==</PICTURE></HEADER_PICTURE>)")));
    EXPECT_TRUE(pic.picture().isNull());
    EXPECT_EQ(pic.aspectRatio(), 0.0);
}

TEST(HeaderItems, DescriptionsNameTheKind)
{
    // The units are a setting shared by the tests, so it is set here and not left to whatever an
    // earlier test chose.
    StoredDesignSettings().pageUnitsInchs = true;
    const plat::Rect r{96, 48, 192, 96};
    TldRectangle rect(dsHeader1);
    rect.SetBoundsFromRect(r);
    EXPECT_EQ(rect.Describe(), "Rectangle [1.00, 0.50, 2.00, 1.00]");
    TldPattern pattern(dsHeader1);
    pattern.SetBoundsFromRect(r);
    EXPECT_EQ(pattern.Describe(), "Pattern [1.00, 0.50, 2.00, 1.00]");
    TldSymbol symbol(dsHeader1);
    symbol.SetBoundsFromRect(r);
    EXPECT_EQ(symbol.Describe(), "Symbol [1.00, 0.50, 2.00, 1.00]");
    TldPicture picture(dsHeader1);
    picture.SetBoundsFromRect(r);
    EXPECT_EQ(picture.Describe(), "Picture [1.00, 0.50, 2.00, 1.00]");
    TldLegend legend(dsHeader1);
    legend.SetBoundsFromRect(r);
    // A legend is described by its entity name, where the other kinds in this test use a fixed
    // word.
    legend.setEntityName("GR");
    EXPECT_EQ(legend.Describe(), "GR [1.00, 0.50, 2.00, 1.00]");
}

TEST(HeaderItems, PlaceholdersToThePixel)
{
    plat::BitmapCanvas c(300, 200);
    // A pattern box paints its background even without fill background.
    TldPattern pattern(dsHeader1);
    pattern.setBackground(0x00FF00);
    pattern.Draw(c, plat::Rect{10, 10, 60, 60});
    // This point may fall on a line of the pattern or between two lines, so either colour is
    // accepted. The next check, one pixel inside the left edge, is the one that pins the
    // background.
    EXPECT_EQ(Px(c, 30, 30) == 0x00FF00 || Px(c, 30, 30) == pattern.foreground(), true);
    EXPECT_EQ(Px(c, 11, 30), 0x00FF00u);
    EXPECT_EQ(Px(c, 10, 30), 0u); // the frame

    // A vector symbol gets a frame in its colour; a raster symbol never.
    TldSymbol vector(dsHeader1);
    vector.setForeground(0x0000FF);
    vector.Draw(c, plat::Rect{100, 10, 140, 50});
    // 0x0000FF is red, as the low byte holds the red part. The probe sits on the left edge, where
    // only a frame would leave colour.
    EXPECT_EQ(Px(c, 100, 30), 0x0000FFu);
    TldSymbol raster(dsHeader1);
    raster.raster = true;
    raster.rasterName = "None such";
    raster.setForeground(0x0000FF);
    raster.Draw(c, plat::Rect{150, 10, 190, 50});
    // The name matches no raster symbol, so nothing is painted there, and the left edge must stay
    // white even though a foreground is set.
    EXPECT_EQ(Px(c, 150, 30), plat::clWhite);

    // A picture without one says so in red.
    TldPicture empty(dsHeader1);
    empty.Draw(c, plat::Rect{10, 100, 200, 180});
    EXPECT_EQ(Px(c, 10, 140), 0x0000FFu);
    // The right edge of a rect is exclusive, so a box that ends at 200 has its last column at 199.
    EXPECT_EQ(Px(c, 199, 140), 0x0000FFu);
    // The pixels cannot show which words were drawn, so the same item is drawn again on a canvas
    // that records its calls. The text sits at the centre of the box: (10 + 200) / 2 = 105 and
    // (100 + 180) / 2 = 140.
    plat::RecordingCanvas rec;
    empty.Draw(rec, plat::Rect{10, 100, 200, 180});
    const auto texts = rec.linesStartingWith("Text ");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].startsWith("Text 105,140 \"NO IMAGE\" align=30")) << texts[0].toStdString();

    // A rectangle: fill in the background colour inside its pen.
    TldRectangle rect(dsHeader1);
    rect.pen = MakePen(0, 0xFF0000, 0);
    rect.setFillBackground(true);
    rect.setBackground(0x00FFFF);
    plat::BitmapCanvas r(100, 100);
    rect.Draw(r, plat::Rect{10, 10, 50, 50});
    EXPECT_EQ(Px(r, 10, 10), 0xFF0000u);
    // A pen of width 0 still draws one pixel, and the far corner is 49, 49 because 50 lies outside
    // the box, as the check on column 50 confirms.
    EXPECT_EQ(Px(r, 49, 49), 0xFF0000u);
    EXPECT_EQ(Px(r, 30, 30), 0x00FFFFu);
    EXPECT_EQ(Px(r, 50, 30), plat::clWhite);
}

TEST(HeaderPicture, AspectLockFollowsThePicture)
{
    TldPicture pic(dsHeader1);
    plat::Rect rubber{10, 20, 110, 500};
    pic.ApplyAspectLock(rubber); // no picture: no ratio to follow
    EXPECT_EQ(rubber, (plat::Rect{10, 20, 110, 500}));

    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(qRgba(0, 0, 0, 255));
    pic.SetPicture(img);
    EXPECT_DOUBLE_EQ(pic.aspectRatio(), 2.0);
    pic.ApplyAspectLock(rubber);
    // Only the bottom moves: the width of 100 divided by the ratio of 2 gives a height of 50, and
    // 20 + 50 is 70.
    EXPECT_EQ(rubber, (plat::Rect{10, 20, 110, 70}));
    rubber = plat::Rect{10, 20, 15, 500};
    pic.ApplyAspectLock(rubber); // 2.5 rounds to 2
    EXPECT_EQ(rubber.bottom, 22);
    // With stretch on, the picture may be distorted to fill its box, so the rubber rect is left as
    // it is.
    pic.stretch = true;
    rubber = plat::Rect{10, 20, 110, 500};
    pic.ApplyAspectLock(rubber);
    EXPECT_EQ(rubber.bottom, 500);
    pic.stretch = false;
    // Setting a null image must also clear the ratio. If the old 2.0 stayed behind, the bottom
    // would jump from 500 to 70 here.
    pic.SetPicture(QImage());
    pic.ApplyAspectLock(rubber);
    EXPECT_EQ(rubber.bottom, 500);
}

// The legend finds its column in the open design's list.
class LegendTest : public ::testing::Test {
protected:
    TBaseList design{true};
    // The open design is a global. It is kept here and put back in TearDown, because the list that
    // replaces it belongs to the fixture and dies with it.
    TBaseList* previous = nullptr;
    // Both pointers only observe; the design list owns the objects, so they stay valid as long as
    // the list keeps the items.
    LegendColumn* column = nullptr;
    TldLegend* legend = nullptr;
    template <class T>
    T* add(TDesignSection s, plat::Rect r)
    {
        auto e = std::make_unique<T>(s);
        e->SetBoundsFromRect(r);
        // The plain pointer has to be taken before the move, since e is empty afterwards.
        T* raw = e.get();
        design.add(std::move(e));
        return raw;
    }
    void SetUp() override
    {
        previous = gDesignList;
        gDesignList = &design;
        column = add<LegendColumn>(dsBody, plat::Rect{0, 5, 90, 195}); // control 100 x 200
        column->setEntityName("GR");
        legend = add<TldLegend>(dsHeader1, plat::Rect{0, 0, 200, 90});
        // The names differ only in case, so each test that draws with the column also relies on
        // the lookup ignoring case.
        legend->setEntityName("gr");
    }
    void TearDown() override { gDesignList = previous; }
};

TEST_F(LegendTest, FindsItsColumnByNameInTheBody)
{
    EXPECT_EQ(legend->FindColumn(), column);
    legend->setEntityName("Other");
    EXPECT_EQ(legend->FindColumn(), nullptr);
    // Without a column only the frame and the texts are drawn.
    legend->text1 = "Gamma";
    plat::RecordingCanvas rec;
    legend->Draw(rec, plat::Rect{0, 0, 200, 90});
    // The one text is "Gamma". The scale values come from the column, so without it neither of
    // them may appear.
    EXPECT_EQ(rec.linesStartingWith("Text ").size(), 1u);
}

TEST_F(LegendTest, ScaleValuesSitAtTheEndsOfTheSecondRow)
{
    legend->text2 = "API";
    legend->decimals = 2;
    // Without the graphic the legend has two rows to share the height, not three.
    legend->graphic = false;
    plat::RecordingCanvas rec;
    legend->Draw(rec, plat::Rect{0, 0, 200, 90});
    const auto texts = rec.linesStartingWith("Text ");
    // The second text and the two scale values make three. The first text is empty and draws
    // nothing, but its row is still reserved, or the others would not start at 45.
    ASSERT_EQ(texts.size(), 3u);
    // M = 4; two rows of (90 - 8) / 2 = 41: the second row starts at 45.
    EXPECT_TRUE(texts[0].startsWith("Text 100,45 \"API\" align=6")) << texts[0].toStdString();
    // The maximum comes from the column's MAX field, is formatted with the two decimals set above,
    // and ends at 200 - 4 = 196. The minimum starts at the left margin of 4.
    EXPECT_TRUE(texts[1].startsWith("Text 196,45 \"150.00\" align=2")) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith("Text 4,45 \"0.00\" align=0")) << texts[2].toStdString();
}

TEST_F(LegendTest, SampleRowFollowsTheCurveStyle)
{
    // Rows of (90 - 8) / 3 = 27: the sample line lies at 4 + 27 + 27 + 8 = 66;
    // symbols at 4, 100 and 196, half size 100 * 2 / 200 = 1, made even: 2.
    column->style = 2; // symbols only
    plat::BitmapCanvas c(200, 90);
    legend->Draw(c, plat::Rect{0, 0, 200, 90});
    // The last symbol is centred on 196, and 195 is still inside it because it reaches two pixels
    // to each side.
    for (int x : {4, 100, 195})
        EXPECT_EQ(Px(c, x, 66), 0x00FF00u) << x;
    // The points halfway between the symbols must stay white, as style 2 draws no line to join
    // them.
    EXPECT_EQ(Px(c, 50, 66), plat::clWhite);
    EXPECT_EQ(Px(c, 150, 66), plat::clWhite);

    column->style = 0; // line only
    // A fresh canvas is needed, or the symbols of the first drawing would still be there.
    plat::BitmapCanvas d(200, 90);
    legend->Draw(d, plat::Rect{0, 0, 200, 90});
    EXPECT_EQ(Px(d, 50, 66), 0xFF0000u);
    // Row 64 is 66 - 2, the top row a symbol would cover, so white here shows that the line
    // carries no symbol at 100.
    EXPECT_EQ(Px(d, 100, 64), plat::clWhite);
}

TEST_F(LegendTest, NarrowSampleRowEndsWithOneSymbol)
{
    column->style = 2;
    // 8 + 1 pixels wide: xL = 4, xR = 5, no step between symbols.
    plat::RecordingCanvas rec;
    // With xR only one pixel past xL the distance between symbols comes to zero, and a loop
    // advancing by it would never finish. The drawing must return with a single symbol.
    legend->Draw(rec, plat::Rect{0, 0, 9, 90});
    // Both kinds of call are counted, so the test does not depend on which shape the symbol takes;
    // one of the two is the border.
    EXPECT_EQ(rec.linesStartingWith("Rectangle ").size() + rec.linesStartingWith("Ellipse ").size(), 2u)
        << "the border and one symbol";
}

TEST_F(LegendTest, BarGraphSampleIsABar)
{
    column->becomeBarGraph();
    plat::BitmapCanvas c(200, 90);
    legend->Draw(c, plat::Rect{0, 0, 200, 90});
    // The bar runs from (4, 62) to (196, 85) in the default brush colour.
    EXPECT_EQ(Px(c, 100, 70), 0x800000u);
    // Column 4 is the bar's left edge, so it shows the column's blue pen and not the fill.
    EXPECT_EQ(Px(c, 4, 70), 0xFF0000u); // outlined in the pen colour
    column->valueColor = true;
    plat::BitmapCanvas d(200, 90);
    legend->Draw(d, plat::Rect{0, 0, 200, 90});
    // The ramp runs between the column's MINCOLOR and MAXCOLOR. Two points near opposite ends of
    // the bar are only required to differ, which leaves the exact steps free.
    EXPECT_NE(Px(d, 10, 70), Px(d, 190, 70)); // a colour ramp
}
