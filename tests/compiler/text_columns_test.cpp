/*
 * Checks how text columns, vertical texts and interval texts turn stored records into drawing
 * calls. A drawing test encodes records with the small builders below, adds them as a page to a
 * Harness, gives an entity the name of that page or of one of its columns, runs the Plot function
 * on the harness's compiler and reads the recorded calls back through played(). The page has to be
 * added before plotting, since the name is how the handler finds its rows. Arguments are compared
 * by position, so their order counts as much as their values.
 */
#include <gtest/gtest.h>

#include "column_harness.h"

#include "compiler/TextColumnHandlers.h"
#include "design/TextColumns.h"
#include "platform/Numeric.h"

using namespace columntest;

namespace {

// The record holds nothing but the depth; its text goes to addPage in a second list, paired with
// the records by position.
QByteArray depthRecord(double d)
{
    plat::ByteWriter w;
    w.f64(d);
    return w.data();
}

QByteArray vertText(double top, double base, const QString& text)
{
    colfile::VertTextRecord r;
    r.top = top;
    r.base = base;
    r.text = text;
    return r.encode();
}

QByteArray intervalRow(double top, double base, const QStringList& values)
{
    colfile::IntervalRow r;
    r.top = top;
    r.base = base;
    r.values = values;
    // The count is the two depths plus the values: 3 for one text, 4 for two, the same number the
    // tests hand to addPage.
    return r.encode(int(values.size()) + 2);
}

// Keeps the calls in the order they were played, so index i can be held against the i-th drawn
// record.
std::vector<TRecordedCall> only(const std::vector<TRecordedCall>& calls, const char* op)
{
    std::vector<TRecordedCall> out;
    for (const TRecordedCall& c : calls)
        if (c.op == QLatin1String(op))
            out.push_back(c);
    return out;
}

// Drops one character at each end without looking at it, so quotes that belong to the text itself
// survive.
QString unquote(const QString& s) { return s.mid(1, s.size() - 2); }

// One line of a 10-point font, in depth units at 50 units per inch.
constexpr double kMinLine = 12 * 50 / 96.0, kMaxLine = 17 * 50 / 96.0;

} // namespace

// Blanks go only where a line break follows them, so a last line keeps its own. The first empty
// line ends the trimming: a text that opens with a break is left as it is.
TEST(TextColumn, TrimLineEnds)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"", ""},
        {"abc  ", "abc  "},
        {"a  \r\nb ", "a\r\nb "},
        {"a\t \r\nb", "a\r\nb"},
        {"\r\nabc  ", "\r\nabc  "},
        {"a \r\n\r\nb  \r\nc", "a\r\n\r\nb  \r\nc"}, // nothing after the first empty line
    };
    for (const Case& c : cases)
        EXPECT_EQ(TrimLineEnds(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Seven records give six boxes: -150 lies under the log's bottom of -100 and is dropped, while 10,
// above its top, is still drawn.
TEST(TextColumn, TextsHangFromTheirDepths)
{
    Harness h(0, -100);
    h.addPage("TXT", 11,
              {depthRecord(-10), depthRecord(-150), depthRecord(-20), depthRecord(-30), depthRecord(-40),
               depthRecord(-50), depthRecord(10)},
              {"a", "below the log", "\"quoted\"", "\"", "\"half", "one   /*two  /*three ", "above"});
    TldTextColumn e(dsBody);
    e.setEntityName("TXT");
    e.setLocation({1, 0, 3, 1});
    e.alignment = 2;
    e.margin = 0.1;
    e.font.size = 12;
    PlotTextColumn(h.compiler, e);
    const auto boxes = h.played("DrawTextBox");
    ASSERT_EQ(boxes.size(), 6u);
    const char* texts[] = {"a", "quoted", "\"", "\"half", "one\r\ntwo\r\nthree ", "above"};
    const double depths[] = {-10, -20, -30, -40, -50, 10};
    for (std::size_t i = 0; i < 6; ++i) {
        // text, point size, x1, y1, x2, y2, flags, margin, inset
        EXPECT_EQ(unquote(boxes[i].args[0]), QString::fromLatin1(texts[i])) << i;
        EXPECT_EQ(boxes[i].args[1], "12");
        EXPECT_EQ(Arg(boxes[i], 2), 1);
        EXPECT_EQ(Arg(boxes[i], 3), depths[i]);
        EXPECT_EQ(Arg(boxes[i], 4), 3);
        // Every box reaches down to the log's bottom, whatever the depth of its text; only the top
        // follows the record.
        EXPECT_EQ(Arg(boxes[i], 5), -100);
        EXPECT_EQ(boxes[i].args[6], "258");
        EXPECT_EQ(Arg(boxes[i], 7), 0.1);
        EXPECT_EQ(Arg(boxes[i], 8), 0);
    }
}

TEST(TextColumn, DepthAlignRaisesTheBoxByHalfALine)
{
    // Indexed by the bool of the loop: 0 holds the plain top, 1 the centred one.
    double tops[2] = {};
    for (bool centred : {false, true}) {
        Harness h(0, -100, 50);
        h.addPage("TXT", 11, {depthRecord(-10)}, {"a"});
        TldTextColumn e(dsBody);
        e.setEntityName("TXT");
        e.setLocation({1, 0, 3, 1});
        e.depthCentre = centred;
        e.font.size = 10;
        PlotTextColumn(h.compiler, e);
        const auto boxes = h.played("DrawTextBox");
        ASSERT_EQ(boxes.size(), 1u);
        tops[centred] = Arg(boxes[0], 3);
    }
    EXPECT_EQ(tops[0], -10);
    // The rise has to lie between 3.125 and about 4.43 depth units, half of the line heights 6.25
    // and 8.85; it is a range because the height of a line depends on the font.
    EXPECT_GT(tops[1] - tops[0], kMinLine / 2);
    EXPECT_LT(tops[1] - tops[0], kMaxLine / 2);
}

TEST(VerticalText, IntervalsAreClippedAndFlagsFollowBorderAndArrows)
{
    struct Case {
        bool border, arrow;
        int style;
        int flags;
    };
    // The flags fit a sum: 4 without a border, plus 1 for arrows of style 0, 2 for style 1 and
    // nothing for style 2 or no arrows. So {false, true, 0} gives 4 + 1 = 5.
    const Case cases[] = {{false, false, 0, 4}, {true, true, 1, 2}, {true, false, 0, 0}, {false, true, 0, 5},
                          {false, true, 2, 4}};
    for (const Case& c : cases) {
        Harness h(0, -100);
        h.addPage("VT", 23,
                  {vertText(10, -20, "crossing the top"), vertText(-30, -40, "inside"), vertText(50, -150, "all"),
                   vertText(-200, -300, "below"), vertText(-90, -120, "crossing the bottom")});
        TldVerticalText e(dsBody);
        e.setEntityName("VT");
        e.setLocation({1, 0, 2, 1});
        e.border = c.border;
        e.arrows = c.arrow;
        e.arrowStyle = std::uint8_t(c.style);
        e.down = false;
        e.setFillBackground(true);
        e.setBackground(0x00FF00);
        e.setForeground(0x123456);
        PlotVerticalText(h.compiler, e);
        const auto calls = h.played();
        const auto texts = only(calls, "DrawIntervalText");
        ASSERT_EQ(texts.size(), 4u);
        // Depths are cut to the log's 0 to -100: 10 to -20 becomes 0 to -20 and 50 to -150 the
        // whole log. The interval from -200 to -300 lies outside and leaves no call.
        const double tops[] = {0, -30, 0, -90}, bases[] = {-20, -40, -100, -100};
        for (std::size_t i = 0; i < 4; ++i) {
            // leader flags, direction, x1, y1, x2, y2, opaque, background, text
            EXPECT_EQ(texts[i].args[0].toInt(), c.flags);
            EXPECT_EQ(texts[i].args[1], "0");
            EXPECT_EQ(Arg(texts[i], 2), 1);
            EXPECT_EQ(Arg(texts[i], 3), tops[i]) << i;
            EXPECT_EQ(Arg(texts[i], 4), 2);
            EXPECT_EQ(Arg(texts[i], 5), bases[i]) << i;
            EXPECT_EQ(texts[i].args[6], "1");
            EXPECT_EQ(texts[i].args[7].toInt(), 0x00FF00);
        }
        const auto lines = LinesOf(calls);
        if (c.border) {
            // Two lines for each of the four intervals, across its top and its base. They follow
            // the clipped depths, so the first lies at 0 and not at 10.
            ASSERT_EQ(lines.size(), 8u);
            EXPECT_EQ(lines[0], (Line{1, 0, 2, 0}));
            EXPECT_EQ(lines[1], (Line{1, -20, 2, -20}));
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // The text is drawn in the entity's foreground.
        int colour = -1;
        // Walks the unfiltered calls, because the colour in force depends on the last SetDrawColor
        // before a text. Starting at -1 makes a text drawn before any colour was set fail.
        for (const TRecordedCall& call : calls) {
            if (call.op == "SetDrawColor")
                colour = call.args[0].toInt();
            if (call.op == "DrawIntervalText")
                EXPECT_EQ(colour, 0x123456);
        }
        EXPECT_EQ(e.location().top, -90); // the last record's interval stays on the entity
        EXPECT_EQ(e.location().bottom, -100);
    }
}

TEST(VerticalText, AnArrowStyleBeyondTwoIsARangeError)
{
    Harness h;
    h.addPage("VT", 23, {vertText(-10, -20, "x")});
    TldVerticalText e(dsBody);
    e.setEntityName("VT");
    e.setLocation({1, 0, 2, 1});
    e.arrowStyle = 3;
    EXPECT_THROW(PlotVerticalText(h.compiler, e), plat::RangeError);
}

// Four rows give two texts and three frames: the empty text is framed but not drawn, and the row
// below the log gets neither.
TEST(IntervalText, TextsAreAlignedInTheirIntervalsWithBoxes)
{
    double boxTops[3] = {};
    for (int valign : {0, 1, 2}) {
        Harness h(0, -100, 50);
        h.addPage("IV", 9,
                  {intervalRow(10, -10, {"  Alpha "}), intervalRow(-10, -20, {""}), intervalRow(-200, -300, {"x"}),
                   intervalRow(-20, -40, {"Beta"})},
                  {}, 3);
        TldIntervalText e(dsBody);
        e.setEntityName("IV");
        e.setLocation({1, 0, 3, 1});
        e.verticalAlign = std::uint8_t(valign);
        e.horizontalAlign = 2;
        e.margin = 0.1;
        PlotIntervalText(h.compiler, e);
        const auto calls = h.played();
        const auto boxes = only(calls, "DrawTextBox");
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(unquote(boxes[0].args[0]), "Alpha");
        EXPECT_EQ(unquote(boxes[1].args[0]), "Beta");
        // The margin is taken off the box itself, 1 + 0.1 and 3 - 0.1, and is therefore passed on
        // as 0 in argument 7; a text column leaves its box whole and passes the margin.
        EXPECT_NEAR(Arg(boxes[1], 2), 1.1, 1e-12);
        EXPECT_NEAR(Arg(boxes[1], 4), 2.9, 1e-12);
        EXPECT_EQ(Arg(boxes[1], 5), -40);
        EXPECT_EQ(boxes[1].args[6], "274");
        EXPECT_EQ(Arg(boxes[1], 7), 0);
        boxTops[valign] = Arg(boxes[1], 3);
        // Boxes around every drawn row, empty text included, at the row's own depths.
        // (a rectangle plays back as its four sides)
        const auto lines = LinesOf(calls);
        ASSERT_EQ(lines.size(), 12u);
        const double tops[] = {10, -10, -20}, bases[] = {-10, -20, -40};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(lines[4 * i], (Line{1, tops[i], 1, bases[i]}));
            EXPECT_EQ(lines[4 * i + 2], (Line{3, tops[i], 3, bases[i]}));
        }
    }
    EXPECT_EQ(boxTops[0], -20);
    // With alignment 2 the top stands one line above the base, so the difference is the line's
    // height: a top of -33 would give 7.
    const double H = boxTops[2] - (-40); // the last line ends at the base
    EXPECT_GT(H, kMinLine);
    EXPECT_LT(H, kMaxLine);
    // With a height of 7 the top would be (-20 - 40 + 7) / 2 = -26.5, which leaves 6.5 both above
    // and below the line.
    EXPECT_NEAR(boxTops[1], (-20 + -40 + H) / 2, 1e-9); // centred
}

TEST(IntervalText, MultiIntervalColumnsReadTheirOwnTextAndOddAlignmentsAlignLeft)
{
    Harness h;
    h.addPage("MULTI", 18, {intervalRow(0, -10, {"a1", "b1"}), intervalRow(-10, -20, {"a2", "b2"})}, {}, 4,
              {"A", "B"});
    TldIntervalText e(dsBody);
    // The entity names a column of the page, not the page MULTI, and so gets the second value of
    // each row.
    e.setEntityName("B");
    e.setLocation({1, 0, 3, 1});
    e.horizontalAlign = 7;
    e.frameSample = false;
    PlotIntervalText(h.compiler, e);
    const auto calls = h.played();
    const auto boxes = only(calls, "DrawTextBox");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(unquote(boxes[0].args[0]), "b1");
    EXPECT_EQ(unquote(boxes[1].args[0]), "b2");
    // The test above has 274 with alignment 2; 272 is the same without it, so 7 counts as 0.
    EXPECT_EQ(boxes[0].args[6], "272");
    EXPECT_TRUE(LinesOf(calls).empty());
}
