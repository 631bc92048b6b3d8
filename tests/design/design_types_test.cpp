// Type codes, sections, pixel rounding and the column grids.
#include <gtest/gtest.h>

#include "TestEntities.h"
#include "design/ColumnGrids.h"
#include "design/PaintLog.h"
#include "design/DesignTypes.h"
#include "support/CallLogCanvas.h"

#include <algorithm>

using namespace designtest;

TEST(DesignTypes, NamesPrefixesAndKeywords)
{
    EXPECT_EQ(EntityTypeName(27), "Unknown");
    EXPECT_EQ(EntityTypeName(30), "Unknown");
    EXPECT_EQ(EntityTypeName(200), "Unknown");
    // 136 is 128 + 8, and without the high bit the code is 8, a curve.
    EXPECT_EQ(EntityTypeName(136), "Curve"); // the high bit is masked
    EXPECT_EQ(EntityTypeName(21), "None");
    EXPECT_EQ(EntityTypeName(34), "User Scale Table");
    // Prefixes do not follow the names: 21 is called None and 27 Unknown, yet both have a prefix.
    EXPECT_EQ(QString(gEntityPrefixes[21]), "SZS");
    EXPECT_EQ(QString(gEntityPrefixes[27]), "INB");
    // Some types share a prefix, so a type cannot be worked out from its prefix alone.
    EXPECT_EQ(QString(gEntityPrefixes[5]), QString(gEntityPrefixes[6]));
    EXPECT_EQ(QString(gEntityPrefixes[17]), QString(gEntityPrefixes[24]));
    EXPECT_TRUE(DataSectionKeyword(0).isEmpty());
    EXPECT_EQ(DataSectionKeyword(10), "FILLBAR : ");
    EXPECT_EQ(DataSectionKeyword(24), DataSectionKeyword(8));
    EXPECT_EQ(EntityElementName(22), "HISTOGRAMVALUE");
    EXPECT_TRUE(EntityElementName(17).isEmpty());
    // Only the leading letters count and case does not matter. A name shorter than a prefix is
    // compared as it stands.
    EXPECT_TRUE(SameTypePrefix("crv1", "CRV_GR"));
    EXPECT_FALSE(SameTypePrefix("LTH1", "SCB1"));
    EXPECT_TRUE(SameTypePrefix("ab", "AB"));
    for (int c : {0, 1, 2, 3, 4, 19, 20, 28, 29, 31})
        EXPECT_TRUE(IsHeaderEntityType(c)) << c;
    // The last code is 0 with the high bit set. The bit is not masked here, unlike in the type
    // name, so it is no header type although 0 is one.
    for (int c : {5, 8, 24, 32, 40, 128 + 0})
        EXPECT_FALSE(IsHeaderEntityType(c)) << c;
    EXPECT_EQ(SectionDisplayName(dsReport), "Report");
    // Starting from another section shows that the call really stores its result.
    TDesignSection s = dsBody;
    EXPECT_TRUE(SectionFromElementName("footer_2", s));
    EXPECT_EQ(s, dsFooter2);
    EXPECT_FALSE(SectionFromElementName("LDFX_HEADER", s));
}

// A half goes down in these cases, 2.5 to 2 and 12.5 to 12, and negative values move towards zero,
// -1.7 to -1. Ordinary rounding would shift such lines by a pixel.
TEST(DesignTypes, RoundToPixel)
{
    const struct {
        double x;
        int px;
    } cases[] = {{2.5, 2}, {2.51, 3}, {-0.6, 0}, {-1.7, -1}, {12.5, 12}, {0.49, 0}, {95.99, 96}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToPixel(c.x), c.px) << c.x;
}

namespace {

// Returns the x positions of the lines with one pen style, in the order they were drawn. The grids
// under test draw major lines with style 0 and minor ones with style 2, so the style separates
// them.
std::vector<int> LinesX(const testsupport::CallLogCanvas& c, int penStyle)
{
    std::vector<int> xs;
    for (const auto& s : c.shapes)
        if (s.kind == testsupport::CallLogCanvas::ShapeCall::Line && s.pen.style == penStyle) {
            EXPECT_EQ(s.r.left, s.r.right) << "a vertical line";
            xs.push_back(s.r.left);
        }
    return xs;
}

std::vector<int> LinesY(const testsupport::CallLogCanvas& c, int penStyle)
{
    std::vector<int> ys;
    for (const auto& s : c.shapes)
        if (s.kind == testsupport::CallLogCanvas::ShapeCall::Line && s.pen.style == penStyle)
            ys.push_back(s.r.top);
    return ys;
}

} // namespace

TEST(ColumnGrids, LinearValueGrid)
{
    THorzGrid g;
    g.plot = true;
    testsupport::CallLogCanvas c;
    ASSERT_TRUE(g.Draw(plat::Rect{100, 0, 200, 50}, c, 0, 100));
    // The column is 100 pixels wide for 100 units, so value 10 lands on 110. Minor lines are left
    // out where a major one stands, and neither edge gets a line.
    EXPECT_EQ(LinesX(c, 2), (std::vector<int>{110, 130, 150, 170, 190}));
    EXPECT_EQ(LinesX(c, 0), (std::vector<int>{120, 140, 160, 180}));

    // Plotting is off unless it is switched on, so a new grid draws nothing.
    THorzGrid off;
    testsupport::CallLogCanvas none;
    off.Draw(plat::Rect{0, 0, 100, 50}, none, 0, 100);
    EXPECT_TRUE(none.shapes.empty());
}

TEST(ColumnGrids, LogarithmicValueGrid)
{
    THorzGrid g;
    g.plot = true;
    g.linear = false;
    testsupport::CallLogCanvas up;
    ASSERT_TRUE(g.Draw(plat::Rect{0, 0, 300, 50}, up, 1, 1000));
    // Three decades share 300 pixels, 100 each. Unlike the linear grid, this one also draws both
    // edges.
    EXPECT_EQ(LinesX(up, 0), (std::vector<int>{0, 100, 200, 300}));
    std::vector<int> minors = LinesX(up, 2);
    // Each decade has minor lines at 2 to 9 times its start, so 8 lines in 3 decades make 24.
    ASSERT_EQ(minors.size(), 24u);
    EXPECT_EQ(minors[0], 30); // log10(2) of a 100-pixel decade

    testsupport::CallLogCanvas down;
    // With the limits swapped the lines are mirrored in the same drawing order: the one at 30
    // moves to 270.
    ASSERT_TRUE(g.Draw(plat::Rect{0, 0, 300, 50}, down, 1000, 1));
    std::vector<int> mirrored = LinesX(down, 2);
    ASSERT_EQ(mirrored.size(), minors.size());
    for (std::size_t i = 0; i < minors.size(); ++i)
        EXPECT_EQ(mirrored[i], 300 - minors[i]);

    testsupport::CallLogCanvas half;
    // From 1 to 3 is less than a full decade, and then no line is drawn at all.
    g.Draw(plat::Rect{0, 0, 300, 50}, half, 1, 3);
    EXPECT_TRUE(half.shapes.empty());
}

TEST(ColumnGrids, RefusedGridsDrawNothingAndSayWhyOnceInTheLog)
{
    ScriptedResponder responder;
    // Cleared first, so that the text read below can only come from this test.
    ClearPaintProblems();
    THorzGrid log;
    log.plot = true;
    log.linear = false;
    testsupport::CallLogCanvas c;
    // Zero and negative limits have no logarithm, so both are refused.
    for (double left : {0.0, -5.0}) {
        EXPECT_FALSE(log.Draw(plat::Rect{0, 0, 300, 50}, c, left, 100));
        EXPECT_FALSE(log.Draw(plat::Rect{0, 0, 300, 50}, c, left, 100)); // a repaint
    }
    EXPECT_TRUE(c.shapes.empty());
    // Painting never asks: the reason goes to the execution log.
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(LastPaintProblem().contains("above 0"));

    THorzGrid many;
    many.plot = true;
    // A huge count or a tiny interval must be refused before drawing starts, or a single paint
    // would loop for a very long time.
    many.minorCount = 2000000000;
    EXPECT_FALSE(many.Draw(plat::Rect{0, 0, 300, 50}, c, 0, 1));

    TVertGrid dense;
    dense.plot = true;
    dense.minorInterval = 1e-12;
    EXPECT_FALSE(dense.Draw(plat::Rect{0, 0, 50, 500}, c));
    EXPECT_TRUE(c.shapes.empty());
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_TRUE(LastPaintProblem().contains("too many lines"));
}

TEST(ColumnGrids, DepthGridPlaceholder)
{
    TVertGrid g;
    g.plot = true;
    testsupport::CallLogCanvas c;
    g.minorInterval = 10;
    g.majorInterval = 50;
    ASSERT_TRUE(g.Draw(plat::Rect{0, 0, 40, 400}, c));
    // Major lines are 100 pixels apart for 50 units, so a minor step of 10 units takes 20 pixels.
    // The bottom edge at 400 gets no line.
    EXPECT_EQ(LinesY(c, 0), (std::vector<int>{100, 200, 300}));
    std::vector<int> minors = LinesY(c, 2);
    EXPECT_EQ(minors.size(), 16u); // 20 minor steps less the 4 that fall on major lines (incl. the bottom)
    EXPECT_EQ(minors.front(), 20);

    TVertGrid pixels;
    pixels.plot = true;
    // Without a major interval only minor lines appear, one pixel apart from just below the top.
    // They stop after 100 although the column is 500 pixels high.
    pixels.majorInterval = 0;
    pixels.minorInterval = 1;
    testsupport::CallLogCanvas p;
    pixels.Draw(plat::Rect{0, 10, 40, 510}, p);
    std::vector<int> ys = LinesY(p, 2);
    ASSERT_EQ(ys.size(), 100u);
    EXPECT_EQ(ys.front(), 11);
    EXPECT_EQ(ys.back(), 110);
    EXPECT_TRUE(LinesY(p, 0).empty());
}

TEST(ColumnGrids, XmlKeepsMissingFields)
{
    THorzGrid g;
    // Both values are set by hand before loading, so finding them unchanged shows that fields
    // absent from the element are left alone.
    g.minorCount = 7;
    g.linear = false;
    QDomDocument doc = XmlParse("<HORZGRID><plot>TRUE</plot></HORZGRID>", "grid");
    g.LoadFromXML(doc.documentElement());
    EXPECT_TRUE(g.plot);
    EXPECT_EQ(g.minorCount, 7);
    EXPECT_FALSE(g.linear);

    // A round trip through the element.
    QDomDocument out;
    QDomElement e = out.createElement("CURVE");
    out.appendChild(e);
    TVertGrid v;
    v.minorInterval = 2.5;
    v.majorPen = MakePen(1, 0x00FF00, 2);
    v.SaveToXML(e);
    QStringList order;
    for (const QDomElement& c : XmlChildElements(XmlFindChild(e, u"VERTGRID")))
        order << c.tagName();
    EXPECT_EQ(order, (QStringList{"PLOT", "MIN", "MAJ", "MAJPEN", "MINPEN"}));
    TVertGrid back;
    // The lower-case name finds the upper-case element, so lookups ignore case.
    back.LoadFromXML(XmlFindChild(e, u"vertgrid"));
    EXPECT_EQ(back.minorInterval, 2.5);
    EXPECT_EQ(back.majorPen, v.majorPen);

    // A decimal comma is refused with an exception and not read as 1 or 15.
    QDomDocument bad = XmlParse("<VERTGRID><MIN>1,5</MIN></VERTGRID>", "grid");
    EXPECT_THROW(v.LoadFromXML(bad.documentElement()), EConvertError);
}
