/*
 * Checks the description column from the bottom up: first the placing of text blocks by
 * TLithDescList, then the building and measuring of their texts, then its loading of rows, and
 * last the drawing calls PlotDescription leaves behind. The layout tests fill Items and NoBaseList
 * by hand with chosen text heights, so they need neither a store nor a font. The later tests put a
 * LITH page into a Harness and inspect the loaded items or the played-back calls. Depths are
 * signed and fall downwards, so a block's base is the smaller number and a longer text gives a
 * lower base.
 */
#include <gtest/gtest.h>

#include "column_harness.h"

#include "compiler/DescriptionColumn.h"
#include "compiler/TextColumnHandlers.h"
#include "design/LithologyColumns.h"
#include "platform/Screen.h"

using namespace columntest;

namespace {

// Column edges are in inches. The body font is fixed at 10 points because the measured heights and
// the recorded point size depend on it.
std::unique_ptr<TldDescription> descColumn(double left = 2, double right = 4)
{
    auto e = std::make_unique<TldDescription>(dsBody);
    e->setEntityName(QStringLiteral("LITH"));
    e->setLocation({left, 0, right, 1});
    e->font.name = QStringLiteral("Arial");
    e->font.size = 10;
    return e;
}

// An item as Load makes it, with the text height the layout works with.
TLith item(double top, double base, double textHeight)
{
    // The two lists treat rows without a base differently, so a kNoBase row must collapse to its
    // own top: item(-5, kNoBase, 6) starts with Base, LayoutTop and LayoutBase all at -5, and only
    // Layout gives it an extent.
    TLith l(QStringLiteral("k"), top, base, QString(), 0, 0, 0);
    if (l.NoBase)
        l.Base = l.LayoutTop = l.LayoutBase = l.Top;
    // Set by hand in depth units, so the expected blocks don't depend on how a font measures on
    // this machine.
    l.TextHeight = textHeight;
    return l;
}

struct Block {
    double top, base;
};
std::vector<Block> blocks(const TLithDescList& list)
{
    std::vector<Block> out;
    for (const TLith& l : list.Items)
        out.push_back({l.LayoutTop, l.LayoutBase});
    return out;
}

// Compares the laid-out extents, not the Top and Base of the rows, in list order. The size
// assertion ends only this helper, before an index could run past the shorter vector; the calling
// test carries on.
void expectBlocks(const TLithDescList& list, const std::vector<Block>& expected, const char* what)
{
    const auto got = blocks(list);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].top, expected[i].top, 1e-9) << what << " block " << i;
        EXPECT_NEAR(got[i].base, expected[i].base, 1e-9) << what << " block " << i;
    }
}

} // namespace

TEST(DescriptionLayout, WorkedExamples)
{
    auto e = descColumn();
    struct Case {
        const char* what;
        bool move;
        std::vector<TLith> items;
        std::vector<Block> expected;
    };
    // Each block starts where the one above ends and takes the larger of its interval and its
    // text. With text heights 25 and 4, the first runs 0 to -25, past the second's base at -20, so
    // the second gets just its text, -25 to -29. With MOVE, a text of 5 in the interval -10 to -12
    // reaches up from -12 to -7. A text of 9 would need -3, but the block above keeps its 4 units,
    // so it starts at -4 and ends at -13.
    const std::vector<Case> cases = {
        {"texts that fit fill their intervals", false, {item(0, -10, 4), item(-10, -20, 4)}, {{0, -10}, {-10, -20}}},
        {"a long text pushes the next block down", false, {item(0, -10, 15), item(-10, -20, 4)},
         {{0, -15}, {-15, -20}}},
        {"a block pushed below its interval keeps its text height", false, {item(0, -10, 25), item(-10, -20, 4)},
         {{0, -25}, {-25, -29}}},
        {"MOVE raises the bottom of the block above", true, {item(0, -10, 4), item(-10, -12, 5)},
         {{0, -7}, {-7, -12}}},
        {"MOVE shrinks the block above to its text", true, {item(0, -10, 4), item(-10, -12, 9)},
         {{0, -4}, {-4, -13}}},
        {"without MOVE the short interval's block runs below it", false, {item(0, -10, 4), item(-10, -12, 5)},
         {{0, -10}, {-10, -15}}},
    };
    for (const Case& c : cases) {
        // A null store is enough here, since the items are given directly and Layout only works on
        // them.
        TLithDescList list(*e, nullptr);
        list.Items = c.items;
        list.Layout(c.move);
        expectBlocks(list, c.expected, c.what);
    }
}

TEST(DescriptionLayout, RowWithoutBaseGoesBelowItsIntervalsTextAndPushesTheRest)
{
    auto e = descColumn();
    TLithDescList list(*e, nullptr);
    list.Items = {item(0, -10, 8), item(-10, -20, 4)};
    // The row at -5 lies inside the interval 0 to -10, whose text of 8 units ends at -8. The row
    // therefore takes -8 to -14, and the interval below loses its first 4 units but still has 6
    // for a text of 4.
    list.NoBaseList = {item(-5, colfile::kNoBase, 6)};
    list.Layout(false);
    // Layout merges NoBaseList into Items, each such row right after the interval that holds it.
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_TRUE(list.Items[1].NoBase);
    // Under the host's text (0 .. -8), stretching the host to -14.
    expectBlocks(list, {{0, -14}, {-8, -14}, {-14, -20}}, "no-base row");
}

TEST(DescriptionLayout, RowsWithoutBaseOnlyAreLaidOutDownwardsWithoutOverlap)
{
    auto e = descColumn();
    TLithDescList list(*e, nullptr);
    // Given deepest first, so the test also proves the sorting by top. The tops are half a unit
    // apart while each text needs 2 units, so the blocks would overlap if they stayed at their own
    // depths.
    list.NoBaseList = {item(-11, colfile::kNoBase, 2), item(-10.5, colfile::kNoBase, 2),
                       item(-10, colfile::kNoBase, 2)};
    list.Layout(false);
    ASSERT_EQ(list.Items.size(), 3u);
    EXPECT_EQ(list.Items[0].Top, -10);
    EXPECT_EQ(list.Items[1].Top, -10.5);
    EXPECT_EQ(list.Items[2].Top, -11);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(list.Items[i].LayoutTop - list.Items[i].LayoutBase, 2, 1e-9);
        if (i > 0)
            EXPECT_LE(list.Items[i].LayoutTop, list.Items[i - 1].LayoutBase + 1e-9);
    }
    EXPECT_EQ(list.Items[0].LayoutTop, -10);
}

TEST(DescriptionLayout, BaseLinesMarkGapsAndTheLastInterval)
{
    auto e = descColumn();
    TLithDescList list(*e, nullptr);
    list.Items = {item(0, -10, 4), item(-10, -20, 15), item(-25, -30, 1)};
    list.NoBaseList = {item(-31, colfile::kNoBase, 1)};
    list.Layout(false);
    ASSERT_EQ(list.Items.size(), 4u);
    ASSERT_TRUE(list.Items[3].NoBase);
    list.MarkBaseLines();
    // Block 1 runs to -25, meeting block 2: no leader at its bottom; block 0
    // meets block 1; the last block with a base gets one.
    EXPECT_FALSE(list.Items[0].BaseLine);
    EXPECT_FALSE(list.Items[1].BaseLine);
    EXPECT_TRUE(list.Items[2].BaseLine);
    EXPECT_FALSE(list.Items[3].BaseLine);

    // The extents are set by hand and Layout is not run, because Layout would stretch the first
    // block to fill its interval. The blocks 0 to -4 and -20 to -24 leave a gap, so both need a
    // line at their bottom.
    TLithDescList gap(*e, nullptr);
    gap.Items = {item(0, -10, 4), item(-20, -30, 4)};
    gap.Items[0].LayoutTop = 0;
    gap.Items[0].LayoutBase = -4;
    gap.Items[1].LayoutTop = -20;
    gap.Items[1].LayoutBase = -24;
    gap.MarkBaseLines();
    EXPECT_TRUE(gap.Items[0].BaseLine);
    EXPECT_TRUE(gap.Items[1].BaseLine);
}

TEST(DescriptionTexts, DepthsKeywordsAndDescriptions)
{
    struct Case {
        const char* what;
        std::function<void(TldDescription&)> set;
        const char* keyword;
        const char* description;
        const char* expected;
    };
    // Each entry changes a fresh column through its function and then builds the text of one row
    // from -5 to -10. The colon appears only between a keyword and a description that are both
    // printed.
    const std::vector<Case> cases = {
        {"keyword and description", [](TldDescription&) {}, "sand", "fine", "sand: fine"},
        {"without the colon", [](TldDescription& d) { d.keywordColon = false; }, "sand", "fine", "sand fine"},
        {"a keyword \"?\" is never printed", [](TldDescription&) {}, "?", "unknown", "unknown"},
        {"no description", [](TldDescription& d) { d.plotDescription = false; }, "sand", "fine", "sand"},
        {"no keyword", [](TldDescription& d) { d.plotKeyword = false; }, "sand", "fine", "fine"},
        {"absolute depths",
         [](TldDescription& d) {
             // positiveDepth drops the sign of both depths, and one decimal turns -5 and -10 into
             // 5.0 and 10.0.
             d.top = d.base = d.positiveDepth = true;
             d.decimals = 1;
         },
         "sand", "fine", "5.0, 10.0 sand: fine"},
        {"signed top only in parentheses on its own line",
         [](TldDescription& d) {
             // The prefix and postfix take the place of the parentheses, and newLine ends the
             // depth with a carriage return and line feed instead of a space.
             d.top = d.parentheses = d.newLine = true;
             d.prefix = "[";
             d.postfix = "]";
         },
         "sand", "", "[-5]\r\nsand"},
        {"elevation",
         [](TldDescription& d) {
             d.base = d.elevation = true;
             d.decimals = 2;
         },
         "sand", "a/*b", "90.00 sand: a\r\nb"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.compiler.Elevation = 100;
        auto e = descColumn();
        c.set(*e);
        TLithDescList list(*e, &h.store);
        list.Items.emplace_back(QString::fromLatin1(c.keyword), -5, -10, QString::fromLatin1(c.description), 0, 0, 0);
        list.BuildDescriptionTexts(h.compiler, 50);
        EXPECT_EQ(list.Items[0].Description, QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(DescriptionTexts, TextHeightIsTheWrappedTextPlusOneLine)
{
    Harness h;
    auto e = descColumn(2, 3.5);
    TLithDescList list(*e, &h.store);
    const QString longText = QStringLiteral("Fine to medium grained sand, well sorted, saturated below 11 m, with "
                                            "thin layers of silt and clay and scattered shell fragments.");
    list.Items.emplace_back(QString(), 0, -10, QStringLiteral("sand"), 0, 0, 0);
    list.Items.emplace_back(QString(), -10, -20, QStringLiteral("a/*b/*c"), 0, 0, 0);
    list.Items.emplace_back(QString(), -20, -30, longText, 0, 0, 0);
    list.BuildDescriptionTexts(h.compiler, 50);
    const double one = list.Items[0].TextHeight;
    // One line of 10-point text and one more line: two line heights of 12
    // to 17 pixels at 96 pixels per inch, at 50 depth units per inch.
    EXPECT_GT(one, 2 * 12 * 50 / 96.0);
    EXPECT_LT(one, 2 * 17 * 50 / 96.0);
    EXPECT_NEAR(list.Items[1].TextHeight, 2 * one, 0.2);
    // More than four line heights including the extra one, so the long text must have wrapped into
    // at least four lines in this column of 1.5 inches.
    EXPECT_GT(list.Items[2].TextHeight, 2 * one);
}

TEST(DescriptionTexts, LoadKeepsRowsOverlappingTheLogClippedToIt)
{
    Harness h(0, -50);
    h.addPage("LITH", 5,
              {Lith(-10, -20, "b"), Lith(10, -5, "a"), Lith(-40, -60, "c"), Lith(-60, -70, "d"),
               Lith(-30, colfile::kNoBase, "e"), Lith(-80, colfile::kNoBase, "f"), Lith(-25, -25, "g")},
              {"1", "2", "3", "4", "5", "6", "7"});
    auto e = descColumn();
    TLithDescList list(*e, &h.store);
    ASSERT_TRUE(list.Load(h.compiler.LogTop, h.compiler.LogBottom));
    QStringList keys;
    for (const TLith& l : list.Items)
        keys << l.Keyword + ":" + l.Description;
    // Sorted by top from the surface down, while each description stays with the record it was
    // written beside: "a" is the second row of the page and keeps text 2. Rows "d" and "f" lie
    // wholly below -50 and are dropped; "g" has no thickness but is kept.
    EXPECT_EQ(keys, (QStringList{"a:2", "b:1", "g:7", "c:3"}));
    EXPECT_EQ(list.Items[0].Top, 0);
    // Row "a" runs from 10 to -5 and is cut at the log's top, so its height counts from 0 and is
    // 5, not 15.
    EXPECT_EQ(list.Items[0].Height, 5);
    EXPECT_EQ(list.Items[3].Base, -50);
    ASSERT_EQ(list.NoBaseList.size(), 1u);
    EXPECT_EQ(list.NoBaseList[0].Keyword, "e");
    EXPECT_EQ(list.NoBaseList[0].Base, -30);
}

TEST(DescriptionTexts, NoPageOrACutRecordLoadsNothing)
{
    Harness h;
    auto e = descColumn();
    EXPECT_FALSE(TLithDescList(*e, &h.store).Load(0, -100));
    // The first record is whole and only the second is cut to 50 bytes, yet the load as a whole
    // reports failure.
    h.addPage("LITH", 5, {Lith(0, -10, "a"), Lith(-10, -20, "b").left(50)}, {"x", "y"});
    EXPECT_FALSE(TLithDescList(*e, &h.store).Load(0, -100));
}

TEST(DescriptionColumn, BlocksLeadersAndFlags)
{
    Harness h(0, -100, 20); // one line of text needs less than 10 depth units
    h.addPage("LITH", 5, {Lith(0, -10, "sand", 0x0000FF, 3, 2), Lith(-10, -20, "shale")}, {"fine", "grey"});
    auto e = descColumn(2, 4);
    e->alignment = 1;
    PlotDescription(h.compiler, *e);
    const auto calls = h.played();
    std::vector<TRecordedCall> boxes;
    for (const TRecordedCall& c : calls)
        if (c.op == "DrawTextBox")
            boxes.push_back(c);
    ASSERT_EQ(boxes.size(), 2u);
    // text, point size, x1, y1, x2, y2, flags, margin, inset
    EXPECT_EQ(boxes[0].args[0], "\"sand: fine\"");
    EXPECT_EQ(boxes[0].args[1], "10");
    // The text keeps clear of the slanting part of the leaders, 0.0625 inch, and of a further
    // 0.025 inch, so it spans 2.0875 to 3.9125 in the column from 2 to 4.
    EXPECT_NEAR(Arg(boxes[0], 2), 2 + 0.0625 + 0.025, 1e-9);
    EXPECT_NEAR(Arg(boxes[0], 4), 4 - 0.0625 - 0.025, 1e-9);
    EXPECT_EQ(Arg(boxes[0], 3), 0);
    EXPECT_EQ(Arg(boxes[0], 5), -10);
    EXPECT_EQ(boxes[0].args[6], "17");
    EXPECT_EQ(Arg(boxes[0], 8), 0.5);
    EXPECT_EQ(Arg(boxes[1], 3), -10);
    EXPECT_EQ(Arg(boxes[1], 5), -20);

    // Leaders: straight across at each top, and the last block's bottom.
    const auto lines = LinesOf(calls);
    const std::vector<Line> expected = {
        {2, 0, F(2.0625), 0},     {F(2.0625), 0, F(3.9375), 0},     {F(3.9375), 0, 4, 0},
        {2, -10, F(2.0625), -10}, {F(2.0625), -10, F(3.9375), -10}, {F(3.9375), -10, 4, -10},
        {4, -20, F(3.9375), -20}, {F(3.9375), -20, F(2.0625), -20}, {F(2.0625), -20, 2, -20},
        {2, -100, 4, -100}, // the column's bottom, below the last block
    };
    // Each expected line must be drawn exactly once; together with the count below, this rules out
    // both doubled contacts and stray lines.
    for (const Line& l : expected)
        EXPECT_EQ(std::count(lines.begin(), lines.end(), l), 1) << l;
    EXPECT_EQ(lines.size(), expected.size());
}

TEST(DescriptionColumn, LongTextsLengthenTheLog)
{
    Harness h(0, -10, 50);
    // Starts at the log's own bottom, so a lower value afterwards can only come from the plot. At
    // 50 units per inch the log is 0.2 inch long, room for a single line of 10-point text.
    h.device->header.BottomY = -10;
    h.addPage("LITH", 5, {Lith(0, -10, "sand")},
              {"A long description that needs a good number of lines in a narrow column, so that its block runs "
               "well below the bottom of the log."});
    auto e = descColumn(2, 3);
    PlotDescription(h.compiler, *e);
    EXPECT_LT(h.device->header.BottomY, -10);
}

TEST(DescriptionColumn, WithoutAutoTextsHangFromTheirTopsInTheContactPen)
{
    Harness h;
    h.addPage("LITH", 5, {Lith(0, -10, "sand", 0x00FF00, 3, 1), Lith(-10, -20, "clay")}, {"fine", ""});
    auto e = descColumn(2, 4);
    e->offsetDescriptions = false;
    PlotDescription(h.compiler, *e);
    const auto calls = h.played();
    // Follows the pen through the played calls, since a setting holds until the next one. The
    // start value -1 shows up as a failure if the pen was never set before the first text.
    int style = -1, colour = -1, width = -1;
    std::vector<TRecordedCall> boxes;
    for (const TRecordedCall& c : calls) {
        if (c.op == "SetPenStyle")
            style = c.args[0].toInt();
        if (c.op == "SetDrawColor")
            colour = c.args[0].toInt();
        if (c.op == "SetPenWidth")
            width = c.args[0].toInt();
        if (c.op == "DrawTextBox") {
            boxes.push_back(c);
            // The first text must come after its row's contact pen is set: style 1 and the row's
            // colour. The pen width is 0 although the record carries a 3.
            if (boxes.size() == 1) {
                EXPECT_EQ(style, 1);
                EXPECT_EQ(colour, 0x00FF00);
                EXPECT_EQ(width, 0);
            }
        }
    }
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].args[6], QString::number(0x110));
    EXPECT_NEAR(Arg(boxes[0], 2), 2.0625, 1e-9);
    const auto lines = LinesOf(calls);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Line{2, 0, 4, 0}), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Line{2, -10, 4, -10}), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), Line{4, -20, 2, -20}), 1);
}

// With no LITH page to load, the plot must stop before it draws its frame, so not even the
// column's bottom line appears.
TEST(DescriptionColumn, NoDataDrawsNothingNotEvenTheBorder)
{
    Harness h;
    auto e = descColumn();
    PlotDescription(h.compiler, *e);
    for (const TRecordedCall& c : h.played())
        EXPECT_NE(c.op, "DrawLine");
}
