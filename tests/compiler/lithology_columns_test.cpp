/*
 * Checks how lithology, percentage and fill-bar columns turn depth intervals into drawing
 * commands. Most tests add keywords and pages to a Harness, plot one column with its compiler, and
 * then sort the replayed calls into fills, lines and pens; keywords and pages have to be there
 * before the plot. Depths are negative downwards, so an interval's top is the larger number, and a
 * fill's y1 is the base and y2 the top. A few tests work directly on interval lists, the profile
 * curve or a keyword's pattern values. The sample borehole is compiled to a file and checked both
 * as commands and as pixels of a rendered page.
 */
#include <gtest/gtest.h>

#include "TextGridPage.h"
#include "column_harness.h"

#include "compiledlog/CorvObject.h"
#include "compiler/CompileDataFile.h"
#include "compiler/GridPage.h"
#include "compiler/TextToBinary.h"
#include "compiler/LithologyHandlers.h"
#include "design/CurveColumns.h"
#include "design/LithologyColumns.h"
#include "design/SymbolColumns.h"
#include "foundation/PatternLibrary.h"
#include "platform/Screen.h"
#include "support/TestSettings.h"

#include <QColor>
#include <QImage>

using namespace columntest;
using colfile::LithRecord;

namespace {

// Any colour other than 0 also sets width 2 and style 1, so one argument marks a contact line that
// differs from the default in all three values.
LithRecord R(double top, double base, const char* keyword, int color = 0)
{
    LithRecord r;
    r.top = top;
    r.base = base;
    r.keyword = QString::fromLatin1(keyword);
    r.contactColor = color;
    r.contactWidth = color ? 2 : 0;
    r.contactStyle = color ? 1 : 0;
    return r;
}

struct Span {
    double top, base;
    QString keyword;
    // Exact comparison is enough because the expected depths are whole numbers taken over from the
    // input.
    bool operator==(const Span& o) const { return top == o.top && base == o.base && keyword == o.keyword; }
};
// Lets a failed comparison print the intervals as depths and keywords.
std::ostream& operator<<(std::ostream& os, const Span& s)
{
    return os << "[" << s.top << ", " << s.base << " " << s.keyword.toStdString() << "]";
}
// The contact line is dropped here, so a comparison of spans says nothing about pens; a separate
// test covers those.
std::vector<Span> spans(const TLithIntervalList& list)
{
    std::vector<Span> out;
    for (const LithRecord& r : list)
        out.push_back({r.top, r.base, r.keyword});
    return out;
}

// Pattern fills as (pattern, x1, y1, x2, y2).
struct Fill {
    int pattern;
    double x1, y1, x2, y2;
};
// The pen width in argument 1 is skipped, so the coordinates are arguments 2 to 5. Hatch fills are
// a different command and are not returned.
std::vector<Fill> fillsOf(const std::vector<TRecordedCall>& calls)
{
    std::vector<Fill> out;
    for (const TRecordedCall& c : calls)
        if (c.op == QLatin1String("FillPatternColored"))
            out.push_back({c.args[0].toInt(), Arg(c, 2), Arg(c, 3), Arg(c, 4), Arg(c, 5)});
    return out;
}

// The pen (style, colour, width) in force at each line of the stream.
struct PenAt {
    Line line;
    int style, colour, width;
};
// Replays the pen state: each pen command changes the running values, and each line takes a copy
// of them. Lines drawn before any pen command get 0, 0, 0, which is also the default contact pen.
std::vector<PenAt> linesWithPens(const std::vector<TRecordedCall>& calls)
{
    std::vector<PenAt> out;
    int style = 0, colour = 0, width = 0;
    for (const TRecordedCall& c : calls) {
        if (c.op == QLatin1String("SetPenStyle"))
            style = c.args[0].toInt();
        else if (c.op == QLatin1String("SetDrawColor"))
            colour = c.args[0].toInt();
        else if (c.op == QLatin1String("SetPenWidth"))
            width = c.args[0].toInt();
        else if (c.op == QLatin1String("DrawLine"))
            out.push_back({{Arg(c, 0), Arg(c, 1), Arg(c, 2), Arg(c, 3)}, style, colour, width});
    }
    return out;
}

// A count rather than a search, so that a contact drawn twice, once by each neighbour, is noticed.
int countLine(const std::vector<Line>& lines, const Line& l)
{
    return int(std::count(lines.begin(), lines.end(), l));
}

// The name has to equal that of the page a test adds, and the width in inches runs from left to
// right.
std::unique_ptr<TldLithology> lithColumn(double left = 1, double right = 2)
{
    auto e = std::make_unique<TldLithology>(dsBody);
    e->setEntityName(QStringLiteral("LITH"));
    e->setLocation({left, 0, right, 1});
    return e;
}

} // namespace

TEST(LithologyList, CompareLithTopsOrdersFromTheTopDown)
{
    EXPECT_EQ(CompareLithTops(R(0, -1, "a"), R(-5, -6, "b")), -1);
    EXPECT_EQ(CompareLithTops(R(-5, -6, "a"), R(0, -1, "b")), 1);
    // Only the tops count: bases of -6 and -9 under the same top compare as equal.
    EXPECT_EQ(CompareLithTops(R(-5, -6, "a"), R(-5, -9, "b")), 0);
}

TEST(LithologyList, InterbedsSplitOrReplaceTheirHosts)
{
    struct Case {
        const char* what;
        std::vector<LithRecord> list;
        LithRecord interbed;
        std::vector<Span> expected;
    };
    // An interbed takes its depth range away from the intervals it overlaps. From -12 to -14 in a
    // shale of -10 to -20 it leaves shale above and below; from -5 to -15 it shortens both
    // neighbours. One that ends exactly at its host's base leaves no empty remainder. Outside all
    // intervals it is put in by depth, and a gap such as -10 to -30 stays open.
    const std::vector<Case> cases = {
        {"inside one interval",
         {R(0, -10, "sandstone"), R(-10, -20, "shale", 0xFF)},
         R(-12, -14, "limestone"),
         {{0, -10, "sandstone"}, {-10, -12, "shale"}, {-12, -14, "limestone"}, {-14, -20, "shale"}}},
        {"reaching into the next interval",
         {R(0, -10, "sand"), R(-10, -20, "shale")},
         R(-5, -15, "coal"),
         {{0, -5, "sand"}, {-5, -15, "coal"}, {-15, -20, "shale"}}},
        {"ending at the host's base",
         {R(0, -10, "sand"), R(-10, -20, "shale")},
         R(-5, -10, "coal"),
         {{0, -5, "sand"}, {-5, -10, "coal"}, {-10, -20, "shale"}}},
        {"above the first interval", {R(0, -10, "sand")}, R(5, 0, "fill"), {{5, 0, "fill"}, {0, -10, "sand"}}},
        {"into an empty list", {}, R(-1, -2, "coal"), {{-1, -2, "coal"}}},
        {"below every interval", {R(0, -10, "sand")}, R(-30, -40, "coal"), {{0, -10, "sand"}, {-30, -40, "coal"}}},
    };
    for (const Case& c : cases) {
        // InsertInterbed changes the list it is given, so each case works on a copy.
        TLithIntervalList list(c.list.begin(), c.list.end());
        InsertInterbed(list, c.interbed);
        EXPECT_EQ(spans(list), c.expected) << c.what;
    }
}

TEST(LithologyList, TheLowerPartOfASplitHostHasTheDefaultContactLine)
{
    TLithIntervalList list{R(0, -10, "sandstone"), R(-10, -20, "shale", 0xFF)};
    InsertInterbed(list, R(-12, -14, "limestone"));
    // The order is now sandstone, upper shale, limestone, lower shale. The test stops here on
    // another size, because the indexes below would be out of range.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].contactColor, 0xFF); // the host keeps its own
    // If the lower piece kept the shale's colour, the line at -14 would look like the top of a new
    // shale interval.
    EXPECT_EQ(list[3].contactColor, 0);
    EXPECT_EQ(list[3].contactWidth, 0);
    EXPECT_EQ(list[3].contactStyle, 0);
}

TEST(LithologyColumn, TwoIntervalsGetTopContactsAndOneBaseLine)
{
    Harness h;
    // After the name come pattern, fill width in percent, border, background and foreground;
    // density and line width can follow.
    h.addKeyword("sandstone", 1, 100, true, 0x00FFFF, 0x000080);
    h.addKeyword("shale", 3);
    h.addPage("LITH", 5, {Lith(0, -10, "sandstone"), Lith(-10, -20, "shale", 0x0000FF, 2, 1)}, {"a", "b"});
    // The shale's contact has its own colour, width and style, which makes it possible to tell
    // below whose pen drew the line that both intervals share.
    auto e = lithColumn();
    PlotLithology(h.compiler, *e);
    const auto calls = h.played();

    const auto fills = fillsOf(calls);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].pattern, 1);
    EXPECT_EQ(fills[0].y1, -10);
    EXPECT_EQ(fills[0].y2, 0);
    EXPECT_EQ(fills[1].pattern, 3);
    EXPECT_EQ(fills[1].y1, -20);
    EXPECT_EQ(fills[1].y2, -10);

    const auto pens = linesWithPens(calls);
    const auto lines = LinesOf(calls);
    EXPECT_EQ(countLine(lines, {1, 0, 2, 0}), 1);
    EXPECT_EQ(countLine(lines, {1, -10, 2, -10}), 1); // no base line under the sandstone
    EXPECT_EQ(countLine(lines, {1, -20, 2, -20}), 1);
    // A contact belongs to the interval beneath it: the line at -10 has the shale's pen, and the
    // others have the default one.
    for (const PenAt& p : pens)
        if (p.line == Line{1, -10, 2, -10}) {
            EXPECT_EQ(p.style, 1);
            EXPECT_EQ(p.colour, 0x0000FF);
            EXPECT_EQ(p.width, 2);
        } else {
            EXPECT_EQ(p.style, 0) << p.line;
            EXPECT_EQ(p.colour, 0) << p.line;
            EXPECT_EQ(p.width, 0) << p.line;
        }
    // Both sides of both intervals.
    for (double x : {1., 2.}) {
        EXPECT_EQ(countLine(lines, {x, 0, x, -10}), 1);
        EXPECT_EQ(countLine(lines, {x, -10, x, -20}), 1);
    }
    // Three horizontal lines at 0, -10 and -20 plus two sides for each of two intervals make
    // seven, so nothing else was drawn.
    EXPECT_EQ(lines.size(), 7u);
}

TEST(LithologyColumn, PatternsTakeTheKeywordsLookAndTheSettingsDensity)
{
    Harness h;
    gLogSettings.CompilePatternDensity = 2.0;
    h.addKeyword("sandstone", 7, 100, true, 0x00FFFF, 0x000080, 1.5, 2);
    // The page has the keyword in capitals and the table in small letters; they still match.
    h.addPage("LITH", 5, {Lith(-10, -20, "SANDSTONE")});
    auto e = lithColumn();
    PlotLithology(h.compiler, *e);
    const auto calls = h.played();
    // Holds the last colour set before a fill; -1 means that none has been set yet.
    int colourBefore = -1;
    bool seen = false;
    for (const TRecordedCall& c : calls) {
        if (c.op == "SetDrawColor")
            colourBefore = c.args[0].toInt();
        if (c.op == "FillPatternColored") {
            seen = true;
            // pattern, pen width, x1, y1, x2, y2, densities, background, foreground, frame
            EXPECT_EQ(c.args[0], "7");
            EXPECT_EQ(c.args[1], "2");
            // The keyword's density of 1.5 is multiplied by the setting of 2.0, for both
            // directions.
            EXPECT_EQ(Arg(c, 6), 3.0);
            EXPECT_EQ(Arg(c, 7), 3.0);
            EXPECT_EQ(c.args[8].toInt(), 0x00FFFF);
            EXPECT_EQ(c.args[9].toInt(), 0x000080);
            EXPECT_EQ(c.args[10], "0");
            EXPECT_EQ(colourBefore, 0x000080); // drawn after a pen of the foreground
        }
    }
    // The checks in the loop run only if there is a fill, so its absence has to fail here.
    EXPECT_TRUE(seen);
}

TEST(LithologyColumn, InterbedsAreInsertedAndOnesWithoutBaseIgnored)
{
    Harness h;
    h.addKeyword("sandstone", 1);
    h.addKeyword("shale", 3);
    h.addKeyword("limestone", 7);
    h.addKeyword("coal", 11);
    // Given from the bottom up: the column sorts them.
    h.addPage("LITH", 5, {Lith(-10, -20, "shale"), Lith(0, -10, "sandstone")});
    // The coal at -3 has no base. Had it been used, it would have split the sandstone, which is
    // expected whole from 0 to -10.
    h.addPage("LITH", 27, {Lith(-12, -14, "limestone"), Lith(-3, colfile::kNoBase, "coal")});
    auto e = lithColumn();
    PlotLithology(h.compiler, *e);
    const auto fills = fillsOf(h.played());
    ASSERT_EQ(fills.size(), 4u);
    // The shale appears twice because the limestone from -12 to -14 cuts it in two.
    const int patterns[] = {1, 3, 7, 3};
    const double tops[] = {0, -10, -12, -14}, bases[] = {-10, -12, -14, -20};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fills[std::size_t(i)].pattern, patterns[i]) << i;
        EXPECT_EQ(fills[std::size_t(i)].y2, tops[i]) << i;
        EXPECT_EQ(fills[std::size_t(i)].y1, bases[i]) << i;
    }
}

TEST(LithologyColumn, FillWidthEndsPatternAndContactsInsideTheColumn)
{
    Harness h;
    h.addKeyword("sand", 22, 50);
    h.addPage("LITH", 5, {Lith(0, -10, "sand")});
    // The column is 2 inches wide, so a fill width of 50 percent ends at 1 + 1 = 2.
    auto e = lithColumn(1, 3);
    PlotLithology(h.compiler, *e);
    const auto calls = h.played();
    const auto fills = fillsOf(calls);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].x1, 1);
    EXPECT_EQ(fills[0].x2, 2);
    const auto lines = LinesOf(calls);
    // The whole list is compared, so the order counts too: top contact, left side, right side,
    // base. Nothing reaches the column's edge at 3.
    EXPECT_EQ(lines, (std::vector<Line>{{1, 0, 2, 0}, {1, 0, 1, -10}, {2, 0, 2, -10}, {1, -10, 2, -10}}));
}

TEST(LithologyColumn, KeywordsMissingFromTheTable)
{
    {
        // Alone: nothing at all.
        Harness h;
        // With no known keyword on the page, even the contact lines are left out.
        h.addPage("LITH", 5, {Lith(0, -10, "unobtainium")});
        auto e = lithColumn();
        PlotLithology(h.compiler, *e);
        const auto calls = h.played();
        EXPECT_TRUE(fillsOf(calls).empty());
        EXPECT_TRUE(LinesOf(calls).empty());
    }
    {
        // Among others: contacts across the full width, no pattern.
        Harness h;
        h.addKeyword("sand", 22, 50);
        // The sand stops at half the width, x = 2, but the line at -10 is the unknown interval's
        // top and goes on to 3.
        h.addPage("LITH", 5, {Lith(0, -10, "sand"), Lith(-10, -20, "unobtainium")});
        auto e = lithColumn(1, 3);
        PlotLithology(h.compiler, *e);
        const auto calls = h.played();
        EXPECT_EQ(fillsOf(calls).size(), 1u);
        const auto lines = LinesOf(calls);
        EXPECT_EQ(countLine(lines, {1, -10, 3, -10}), 1);
        EXPECT_EQ(countLine(lines, {3, -10, 3, -20}), 1);
        EXPECT_EQ(countLine(lines, {1, -20, 3, -20}), 1);
    }
    {
        // A keyword without its border draws no contact lines.
        Harness h;
        // The border flag governs the sides as well as the contacts; the pattern is filled all the
        // same.
        h.addKeyword("sand", 22, 100, false);
        h.addPage("LITH", 5, {Lith(0, -10, "sand"), Lith(-10, -20, "sand")});
        auto e = lithColumn();
        PlotLithology(h.compiler, *e);
        const auto calls = h.played();
        EXPECT_EQ(fillsOf(calls).size(), 2u);
        EXPECT_TRUE(LinesOf(calls).empty());
    }
}

TEST(LithologyColumn, IntervalsAreClippedToTheLog)
{
    // The log's depth range, which the intervals below cross, miss or just touch.
    Harness h(0, -100);
    h.addKeyword("sand", 22);
    h.addPage("LITH", 5,
              {Lith(20, -10, "sand"), Lith(-90, -120, "sand"), Lith(-50, colfile::kNoBase, "sand"),
               Lith(200, 100, "sand"), Lith(-100, -150, "sand")});
    auto e = lithColumn();
    PlotLithology(h.compiler, *e);
    const auto fills = fillsOf(h.played());
    // 20 to -10 is cut to 0 to -10, and -90 to -120 to -90 to -100. The one without a base and the
    // one above the log are dropped, and so is the one whose top lies on the log's end at -100,
    // since it has no thickness left inside.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].y2, 0);
    EXPECT_EQ(fills[0].y1, -10);
    EXPECT_EQ(fills[1].y2, -90);
    EXPECT_EQ(fills[1].y1, -100);
}

TEST(LithologyColumn, NoPageDrawsNothing)
{
    // A column whose page is missing is left empty and does not raise an error.
    Harness h;
    auto e = lithColumn();
    PlotLithology(h.compiler, *e);
    EXPECT_TRUE(fillsOf(h.played()).empty());
    EXPECT_TRUE(LinesOf(h.played()).empty());
}

TEST(LithologyColumn, ProfileLeavesTheCutSideWithoutEdgesAndWidensTheColumn)
{
    // Both directions are tried because the cut side moves with the flag: the left edge goes when
    // the profile runs from left to right, otherwise the right one.
    for (bool leftToRight : {true, false}) {
        Harness h;
        h.addKeyword("sand", 22);
        h.addPage("LITH", 5, {Lith(0, -10, "sand")});
        auto e = lithColumn(1, 2);
        e->profile = true;
        e->profileLeftToRight = leftToRight;
        PlotLithology(h.compiler, *e);
        const auto lines = LinesOf(h.played());
        EXPECT_EQ(countLine(lines, {1, 0, 1, -10}), leftToRight ? 0 : 1);
        EXPECT_EQ(countLine(lines, {2, 0, 2, -10}), leftToRight ? 1 : 0);
        // One screen pixel, in inches. Plotting moves the column's own location outwards by this
        // much on the cut side; at 96 pixels per inch a left edge of 1 becomes about 0.9896.
        const double pixel = 1.0 / plat::Screen::pixelsPerInch();
        EXPECT_DOUBLE_EQ(e->location().left, leftToRight ? 1 - pixel : 1);
        EXPECT_DOUBLE_EQ(e->location().right, leftToRight ? 2 : 2 + pixel);
    }
}

TEST(LithologyColumn, ProfileCurveIsAWhiteFilledCurveWithCrossedScale)
{
    auto e = lithColumn(1, 2);
    e->profile = true;
    e->profileName = QStringLiteral("GRAIN");
    e->profileLeftValue = 10;
    e->profileRightValue = 90;
    e->profileLeftToRight = false;
    // The curve takes the column's location, but with left and right values exchanged: 10 and 90
    // become 90 and 10. It has neither border nor legend, because its white fill only hides part
    // of the patterns beneath.
    auto curve = MakeProfileCurve(*e);
    EXPECT_EQ(curve->entityName(), "GRAIN");
    EXPECT_EQ(curve->leftValue, 90);
    EXPECT_EQ(curve->rightValue, 10);
    EXPECT_EQ(curve->style, 4);
    EXPECT_EQ(curve->background(), plat::clWhite);
    EXPECT_FALSE(curve->border);
    EXPECT_FALSE(curve->legend.enabled);
    EXPECT_FALSE(curve->fillLeftToRight);
    EXPECT_TRUE(curve->linear);
    EXPECT_EQ(curve->wrap, 0);
    EXPECT_EQ(curve->scaleMode, 0);
    EXPECT_EQ(curve->pen, MakePen(0, 0, 0));
    EXPECT_EQ(curve->location().left, 1);
    EXPECT_EQ(curve->location().right, 2);
}

TEST(PatternPercentColumn, ColumnsShareTheWidthByTheirPercentages)
{
    Harness h;
    h.addKeyword("sand", 22);
    h.addKeyword("clay", 24);
    h.addKeyword("shale", 3);
    // A row is a plain run of doubles: top, base, then one share for each keyword. With four
    // keywords that makes the 6 passed to addPage as its last argument.
    auto row = [](std::vector<double> v) {
        plat::ByteWriter w;
        for (double d : v)
            w.f64(d);
        return w.data();
    };
    // The third keyword is not in the table: its share still counts.
    h.addPage("PCT", 12,
              {row({0, -10, 30, 0.4, 70, 0}), row({-10, -20, 20, 10, 20, 50}), row({-20, -30, 60, 0, 60, 0})},
              {"sand", "clay", "shale", "unobtainium"}, 6);
    TldPatternPercent e(dsBody);
    e.setEntityName("PCT");
    e.setLocation({1, 0, 3, 1});
    PlotPatternPercent(h.compiler, e);
    const auto fills = fillsOf(h.played());
    ASSERT_EQ(fills.size(), 7u);
    struct Expect { int pattern; double x1, x2; };
    // Shares are measured on the 2-inch width from x = 1, so 30 percent is 0.6 and ends at 1.6.
    // The clay's 0.4 percent is not drawn and takes no room either: the shale starts at 1.6, not
    // 1.608. In the second row 20, 10 and 20 percent end at 1.4, 1.6 and 2. In the third, 60
    // percent twice gives 2.2 and 3.4, so shares are not scaled down to fit.
    const Expect expect[] = {{22, 1, 1.6}, {3, 1.6, 3},                // 30 %, clay skipped, 70 %
                             {22, 1, 1.4}, {24, 1.4, 1.6}, {3, 1.6, 2}, // the last 50 % has no pattern
                             {22, 1, 2.2}, {3, 2.2, 3.4}};              // 120 %: beyond the right edge
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(fills[i].pattern, expect[i].pattern) << i;
        // The edges are sums of fractions such as 0.6 and 1.4, so they are compared with a
        // tolerance.
        EXPECT_NEAR(fills[i].x1, expect[i].x1, 1e-6) << i;
        EXPECT_NEAR(fills[i].x2, expect[i].x2, 1e-6) << i;
    }
}

TEST(FillBarColumn, KnownKeywordsArePatternsOthersTheColumnsHatch)
{
    Harness h;
    h.addKeyword("sand", 22, 50, true);
    h.addKeyword("clay", 24, 100, false);
    auto rec = [](double t, double b, const char* k) {
        colfile::FillBarRecord r;
        r.top = t;
        r.base = b;
        r.keyword = QString::fromLatin1(k);
        return r.encode();
    };
    // One keyword with a border, one without, and one missing from the table. The record from -200
    // to -300 is expected to leave no fill.
    h.addPage("FILL", 10, {rec(0, -10, "sand"), rec(-10, -20, "clay"), rec(-20, -30, "cement"), rec(-200, -300, "x")});
    TldFillColumn e(dsBody);
    e.setEntityName("FILL");
    e.setLocation({1, 0, 3, 1});
    e.brush = TBrushSpec{4, 0x008000};
    e.setForeground(0x0000FF);
    PlotFillBar(h.compiler, e);
    const auto calls = h.played();
    std::vector<TRecordedCall> fills;
    // Two variables are needed because colour goes on changing after the hatch, while the other
    // keeps the value in force when it was drawn.
    int colourBeforeHatch = -1, colour = -1;
    for (const TRecordedCall& c : calls) {
        if (c.op == "SetDrawColor")
            colour = c.args[0].toInt();
        if (c.op == "FillPatternColored" || c.op == "FillHatch") {
            fills.push_back(c);
            if (c.op == "FillHatch")
                colourBeforeHatch = colour;
        }
    }
    ASSERT_EQ(fills.size(), 3u);
    EXPECT_EQ(fills[0].op, "FillPatternColored");
    // The 50 percent fill width applies to this kind of column too: 1 + 0.5 * 2 = 2.
    EXPECT_EQ(Arg(fills[0], 4), 2);      // half the width
    EXPECT_EQ(fills[0].args[10], "1");   // framed: the keyword's border
    EXPECT_EQ(fills[1].args[10], "0");
    EXPECT_EQ(fills[2].op, "FillHatch"); // brush style, colour, x1, y1, x2, y2
    EXPECT_EQ(fills[2].args[0], "4");
    EXPECT_EQ(fills[2].args[1].toInt(), 0x008000);
    EXPECT_EQ(Arg(fills[2], 2), 1);
    EXPECT_EQ(Arg(fills[2], 3), -30);
    // Without a table entry there is no fill width, so the hatch takes the full column from 1 to
    // 3.
    EXPECT_EQ(Arg(fills[2], 4), 3);
    EXPECT_EQ(Arg(fills[2], 5), -20);
    EXPECT_EQ(colourBeforeHatch, 0x0000FF); // outlined in the column's foreground
}

TEST(KeyPattern, PatternFillCarriesTheFiveDrawingValues)
{
    TKeyPattern k;
    k.Pattern = 12;
    k.Density = 2.5;
    k.Background = 0x102030;
    k.Foreground = 0x405060;
    k.LineWidth = 3;
    // Fill width, border and factor are set away from their defaults although the fill does not
    // carry them.
    k.FillWidth = 40;
    k.Border = false;
    k.Factor = 7;
    TPatternFill f;
    k.GetPatternFill(f);
    // The argument order is pattern, background, foreground, density, line width, which differs
    // from the order in the keyword text, where density comes second.
    EXPECT_EQ(f, MakePatternFill(12, 0x102030, 0x405060, 2.5, 3));

    TKeyPattern back;
    // The opposite direction, into a new pattern, so that the fields the fill lacks can be seen to
    // keep their defaults.
    back.SetPatternFill(MakePatternFill(4, 0xFFFFFF, 0x0000FF, 1.25, 1));
    EXPECT_EQ(back.Pattern, 4);
    EXPECT_EQ(back.Density, 1.25);
    EXPECT_EQ(back.Background, 0xFFFFFF);
    EXPECT_EQ(back.Foreground, 0x0000FF);
    EXPECT_EQ(back.LineWidth, 1);
    // The rest is not part of the fill.
    EXPECT_EQ(back.FillWidth, 100);
    EXPECT_TRUE(back.Border);
    EXPECT_EQ(back.Factor, 1.0);
}

TEST(LithologyColumn, SampleBoreholeShowsItsLithologyAndDescriptions)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
    // The settings are global and have to be in place before the compile.
    gLogSettings.CompileScale = 10;
    gLogSettings.CompilePositiveDepth = false;
    const QString out = dir.filePath("Borehole 1.qnt");
    const TCompileOutcome r =
        CompileDataFile(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), out);
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    TRecordingDevice player;
    player.forwardToBase = false;
    player.FileName = out;
    ASSERT_TRUE(player.loadFile());
    player.PlayCommands();
    // The lithology column (0.8 to 1.6 inches): twelve intervals, two of them
    // split by an interbed into three pieces each.
    int patterns = 0, texts = 0;
    // The lithology fills are picked out by the column's left and right edges, so patterns drawn
    // by other columns are not counted.
    for (const TRecordedCall& c : player.calls) {
        if (c.op == "FillPatternColored" && Arg(c, 2) == F(0.8) && Arg(c, 4) == F(1.6))
            ++patterns;
        if (c.op == "DrawTextBox" && c.args[0].startsWith("\"limestone: Fossiliferous"))
            ++texts;
    }
    // Ten intervals stay whole and two become three pieces each: 10 + 2 * 3 = 16.
    EXPECT_EQ(patterns, 16);
    EXPECT_EQ(texts, 1);

    // On the first page, the sand from -9 to -16 shows its keyword's colour
    // and the description column its text.
    corv_object page;
    page.FileName = out;
    ASSERT_TRUE(page.OpenCompiledLog());
    page.SetResolution(96);
    ASSERT_GE(page.CountPages(), 1);
    const QImage image = page.RenderPage(0, 96, false);
    ASSERT_FALSE(image.isNull());
    // The colour is read from the keyword file the compile used, so changing it there does not
    // break the test. The pattern is returned as a copy because the list that owns it ends with
    // the lambda.
    const TKeyPattern sand = [] {
        TKeyList keys;
        keys.LoadKeyFile(gLogSettings.FilesKeyWords, true);
        return *keys.Find("sand");
    }();
    const QColor expected(plat::GetRValue(plat::COLORREF(sand.Background)),
                          plat::GetGValue(plat::COLORREF(sand.Background)),
                          plat::GetBValue(plat::COLORREF(sand.Background)));
    // Depths -10 to -15 keep clear of the contacts at -9 and -16. The strip has to be more than 20
    // pixel rows high for the counts to mean something.
    ASSERT_LT(page.MapY(-10) + 20, page.MapY(-15));
    int coloured = 0, inked = 0;
    for (int y = page.MapY(-10); y < page.MapY(-15); ++y) {
        // The x range stays 0.05 inches inside the column on both sides, so the edge lines are not
        // sampled.
        for (int x = page.MapX(0.85); x < page.MapX(1.55); ++x)
            coloured += image.pixelColor(x, y) == expected;
        // Pixels darker than middle grey count as text in the description column.
        for (int x = page.MapX(1.7); x < page.MapX(3.5); ++x)
            inked += qGray(image.pixel(x, y)) < 128;
    }
    // Eighty percent of the area is enough, since the pattern's own strokes cover part of the
    // background.
    EXPECT_GT(coloured, (page.MapY(-15) - page.MapY(-10)) * (page.MapX(1.55) - page.MapX(0.85)) * 8 / 10);
    EXPECT_GT(inked, 50);
}

TEST(LithologyColumn, ProfileCurveCutsThePatternsInWhite)
{
    // Registered first, since this test plots the profile's curve as well as the column.
    RegisterBuiltInHandlers();
    Harness h;
    h.addKeyword("sand", 22);
    h.addPage("LITH", 5, {Lith(0, -20, "sand")});
    auto row = [](double d, double v) {
        plat::ByteWriter w;
        w.f64(d);
        w.f64(v);
        return w.data();
    };
    // Each row is a depth and a value, so the curve is furthest right at -10, where the value is
    // 80.
    h.addPage("GRAIN", 8, {row(0, 20), row(-10, 80), row(-20, 50)}, {}, 2);
    auto e = lithColumn(1, 2);
    e->profile = true;
    e->profileName = "GRAIN";
    e->profileLeftValue = 100; // "Low to High": 0 at the left edge, 100 at the right
    e->profileRightValue = 0;
    // The profile curve exchanges the two values, so its scale runs from 0 on the left to 100 on
    // the right.
    PlotLithology(h.compiler, *e);
    const auto calls = h.played();
    // lastPattern ends at the last pattern fill, whiteFill at the first white polygon. A whiteFill
    // of 0 means none was found, and the comparison below then fails.
    std::size_t lastPattern = 0, whiteFill = 0;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].op == "FillPatternColored")
            lastPattern = i;
        if (calls[i].op == "FillPolygonColor" && calls[i].args[0].toInt() == 0xFFFFFF && !whiteFill)
            whiteFill = i;
    }
    // The white area has to come after every pattern, or a later pattern would paint over it.
    ASSERT_GT(whiteFill, lastPattern);
    // The polygon runs between the widened left edge and the curve, which
    // reaches 80 % of the widened column at -10.
    QString points = calls[whiteFill].args.last();
    // The prefix takes 8 characters and the closing bracket one more, hence the 9. Points are
    // parted by a semicolon and a blank, x from y by a blank.
    points = points.mid(8, points.size() - 9); // inside "points:[...]"
    double minX = 1e9, maxX = -1e9;
    for (const QString& p : points.split("; ")) {
        const double x = p.section(' ', 0, 0).toDouble();
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    const double left = 1 - 1.0 / plat::Screen::pixelsPerInch();
    EXPECT_NEAR(minX, left, 1e-6);
    // The share is taken of the widened column: at 96 pixels per inch, left is about 0.9896 and
    // the curve reaches 0.9896 + 0.8 * 1.0104, about 1.798.
    EXPECT_NEAR(maxX, left + 0.8 * (2 - left), 1e-6);
}

// A PERCENT page whose heading keyword the keyword file lacks, or whose
// heading has no keyword over a column that holds a share, is named (page,
// column, and the line of the data file) when the column is drawn, on both
// compiles: of the data file and of the editor's page.
TEST(PatternPercentColumn, AHeadingKeywordTheKeywordFileLacksIsNamed)
{
    for (const bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "the data file's compile" : "the editor's page");
        Harness h;
        h.addKeyword("sand", 22);
        h.addKeyword("clay", 24);
        if (fromFile) {
            // The headings are the third line of this text and the first data row is the fourth.
            // The empty heading stands over a share of 10 in that row, and over 0 in the next,
            // which loses nothing.
            TTextToBinary conv(QStringList{"SETUP:\t0\t-100", "PERCENT:\tPCT", "\"sand\"\t\"unobtainium\"\t\"\"\t\"clay\"",
                                           "0\t-10\t30\t20\t10\t40", "-10\t-20\t50\t0\t0\t50", "END-DATA:",
                                           "END-LOG:"},
                               QStringLiteral("pct.dat"), &h.store);
            conv.Convert();
            ASSERT_EQ(conv.ErrorCode, 0);
        } else {
            // The same table as the editor holds it: Top and Base are headings of their own here,
            // and there is no data file to take line numbers from.
            ASSERT_TRUE(AddGridPage(h.store, QStringLiteral("PCT"), 12,
                                    compilertest::TextGridPage({{"Top", "Base", "sand", "unobtainium", "", "clay"},
                                                 {"0", "-10", "30", "20", "10", "40"},
                                                 {"-10", "-20", "50", "0", "0", "50"}})));
        }
        // The empty heading is named when the page is read; the keyword the
        // file lacks when the column is drawn (once, however often).
        ASSERT_EQ(h.store.PassedRows.size(), 1u);
        TldPatternPercent e(dsBody);
        e.setEntityName("PCT");
        e.setLocation({1, 0, 3, 1});
        PlotPatternPercent(h.compiler, e);
        // Plotting again must not add a second note for the same keyword.
        PlotPatternPercent(h.compiler, e);
        ASSERT_EQ(h.store.PassedRows.size(), 2u);
        const TBinaryData::UnreadValue& gap = h.store.PassedRows[0];
        EXPECT_EQ(gap.page, "PCT");
        // Row 0 is the heading row, so the share of 10 is in row 1. Columns count from 1 and
        // include Top and Base, which puts the empty heading at 5.
        EXPECT_EQ(gap.row, 1);
        EXPECT_EQ(gap.column, 5);
        EXPECT_EQ(gap.lacking, "no keyword in its column's heading");
        // The line is that of the row holding the share, not of the heading; 0 means no line is
        // known.
        EXPECT_EQ(gap.line, fromFile ? 4 : 0);
        const TBinaryData::UnreadValue& missing = h.store.PassedRows[1];
        EXPECT_EQ(missing.page, "PCT");
        EXPECT_EQ(missing.row, 0);
        EXPECT_EQ(missing.column, 4);
        EXPECT_EQ(missing.lacking, "\"unobtainium\" is not in the keyword file");
        EXPECT_EQ(missing.line, fromFile ? 3 : 0);
        EXPECT_TRUE(h.store.LostAnything());
        const QString notes = h.store.UnreadValuesMessage(QStringLiteral("pct.dat"));
        // When the line is 0, the message leaves out the part in brackets.
        EXPECT_TRUE(notes.contains(fromFile ? QStringLiteral("Page [PCT], column 4 (line 3): \"unobtainium\"")
                                            : QStringLiteral("Page [PCT], column 4: \"unobtainium\"")))
            << notes.toStdString();
    }
}
