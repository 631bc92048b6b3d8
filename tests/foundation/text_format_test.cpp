// Device-independent text layout: the same lines at every resolution, line
// breaking rules, measuring, and text that runs over a band edge.
#include <gtest/gtest.h>

#include "foundation/TextFormat.h"
#include "platform/Numeric.h"
#include "support/CallLogCanvas.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <random>

using testsupport::CallLogCanvas;

namespace {

plat::Font SansFont()
{
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -12;
    return f;
}

// A long description-like text: words of many lengths, some hyphenated
// compounds, punctuation and a few hard line breaks.
QString LongText(int length, unsigned seed)
{
    static const QStringList words = {
        "sandstone", "fine", "to", "medium-grained", "grey", "with", "thin", "shale", "interbeds,",
        "calcareous", "cement;", "poorly", "sorted", "sub-angular", "quartz", "grains", "and", "rare",
        "glauconite.", "Mudstone", "dark", "brown-grey", "laminated", "fissile", "(carbonaceous)", "a",
        "I", "limestone:", "oolitic", "W", "well-cemented", "argillaceous", "trace", "pyrite", "fossils",
        "mm", "cm-scale", "cross-bedding", "bioturbated", "x", "iii", "MMMMM"};
    std::mt19937 gen(seed);
    QString s;
    while (s.size() < length) {
        if (!s.isEmpty())
            s += (gen() % 37 == 0) ? QStringLiteral("\r\n") : QStringLiteral(" ");
        s += words.at(int(gen() % words.size()));
    }
    return s.left(length);
}

QStringList DrawnLines(const CallLogCanvas& c)
{
    QStringList l;
    for (const auto& t : c.texts)
        l << t.text;
    return l;
}

QStringList LayOut(const QString& text, int dpi, double columnInches, double points, int flags)
{
    CallLogCanvas canvas(dpi);
    TTextFormat tf(canvas, SansFont(), points, dpi);
    plat::Rect r{0, 0, int(std::lround(columnInches * dpi)), 100 * dpi};
    tf.DrawText(text, r, flags);
    return DrawnLines(canvas);
}

} // namespace

TEST(TextFormat, DesignMetricsAreThoseOfTheMetricCompatibleFace)
{
    // Liberation Sans stands in for Arial with the same advance widths and
    // cell height: 2048 units per EM, space 569, 'a' 1139, 'W' 1933, cell
    // height 1854 + 434.
    CallLogCanvas canvas(2048 * 72 / 12);
    TTextFormat tf(canvas, SansFont(), 12, 2048 * 72 / 12); // one device unit per font unit
    EXPECT_DOUBLE_EQ(tf.CharWidth(' '), 569);
    EXPECT_DOUBLE_EQ(tf.CharWidth('a'), 1139);
    EXPECT_DOUBLE_EQ(tf.CharWidth('W'), 1933);
    EXPECT_DOUBLE_EQ(tf.CharWidth(QChar(0x20AC)), tf.CharWidths()[0x80]); // euro sign, code 0x80
    EXPECT_GT(tf.CharWidth(QChar(0x03B1)), 0);                              // outside the code page
    EXPECT_DOUBLE_EQ(tf.LineHeight(), 2288);
    EXPECT_GE(tf.LineHeightWithLeading(), tf.LineHeight());

    // Scaled linearly to any size and resolution.
    CallLogCanvas screen(96);
    TTextFormat tf9(screen, SansFont(), 9, 96);
    EXPECT_NEAR(tf9.CharWidth('a'), 12.0 * 1139 / 2048, 1e-12);
    EXPECT_NEAR(tf9.LineHeight(), 12.0 * 2288 / 2048, 1e-12);
    double w = 0, h = 0;
    tf9.TextExtent(QStringLiteral("a a\r\n"), w, h);
    EXPECT_NEAR(w, 12.0 * (1139 * 2 + 569) / 2048, 1e-12); // CR LF have no width
    EXPECT_DOUBLE_EQ(h, tf9.LineHeight());
}

TEST(TextFormat, SameLinesAtEveryResolution)
{
    // A 3000-character text in a 1.75 inch column of 9-point text.
    for (unsigned seed : {1u, 2u, 3u}) {
        const QString text = LongText(3000, seed);
        for (int flags : {int(tfWordBreak | tfNoBottom), int(tfNoBottom)}) {
            const QStringList at96 = LayOut(text, 96, 1.75, 9, flags);
            const QStringList at300 = LayOut(text, 300, 1.75, 9, flags);
            const QStringList at600 = LayOut(text, 600, 1.75, 9, flags);
            ASSERT_GT(at96.size(), 40) << "seed " << seed;
            EXPECT_EQ(at96, at300) << "seed " << seed << " flags " << flags;
            EXPECT_EQ(at96, at600) << "seed " << seed << " flags " << flags;
        }
    }
}

TEST(TextFormat, EveryLineFitsAndNoTextIsLost)
{
    const QString text = LongText(3000, 7);
    CallLogCanvas canvas(600);
    TTextFormat tf(canvas, SansFont(), 9, 600);
    plat::Rect r{100, 200, 100 + 1050, 200 + 60000};
    tf.DrawText(text, r, tfWordBreak | tfNoBottom);
    ASSERT_FALSE(canvas.texts.empty());
    QString joined;
    for (size_t i = 0; i < canvas.texts.size(); ++i) {
        const auto& t = canvas.texts[i];
        EXPECT_EQ(t.x, 100);
        EXPECT_EQ(t.align, plat::TA_LEFT | plat::TA_TOP);
        if (!t.text.contains(' '))
            continue; // a single word may overflow
        EXPECT_LE(tf.TextWidth(t.text), 1050 + 0.001) << t.text.toStdString();
        // The advances add up to the rounded width of the line.
        int sum = 0;
        for (int d : t.dx)
            sum += d;
        EXPECT_EQ(sum, int(std::floor(tf.TextWidth(t.text) + 0.5)));
        EXPECT_EQ(t.dx.size(), size_t(t.text.size()));
    }
    for (const auto& t : canvas.texts)
        joined += t.text;
    QString expected = text;
    expected.remove(QRegularExpression("\\s"));
    joined.remove(QRegularExpression("\\s"));
    EXPECT_EQ(joined, expected);
}

TEST(TextFormat, LineBreakRules)
{
    CallLogCanvas canvas(96);
    TTextFormat tf(canvas, SansFont(), 9, 96);
    const int wordW = int(tf.TextWidth("Supercalifragilistic"));
    struct Case {
        const char* name;
        QString text;
        int width;
        int flags;
        QStringList lines;
    } cases[] = {
        {"single word wider than the box stands alone", "Supercalifragilistic is long", wordW / 2, tfWordBreak | tfNoBottom,
         {"Supercalifragilistic", "is long"}},
        {"single word is never broken without word mode", "Supercalifragilistic", wordW / 2, tfNoBottom,
         {"Supercalifragilistic"}},
        {"hyphenated word breaks after its hyphen", "shale sandy-silty",
         int(tf.TextWidth("shale sandy-")) + 1, tfWordBreak | tfNoBottom, {"shale sandy-", "silty"}},
        {"leading CR LF makes an empty first line", "\r\nabc", 500, tfWordBreak | tfNoBottom, {"abc"}},
        {"hard breaks", "one\r\ntwo\r\n\r\nthree", 500, tfWordBreak | tfNoBottom, {"one", "two", "three"}},
        {"lone CR keeps the next character", "ab\rcd", 500, tfWordBreak | tfNoBottom, {"ab", "cd"}},
        {"a lone line feed is a blank", "ab\ncd", 500, tfWordBreak | tfNoBottom, {"ab\ncd"}},
    };
    for (const Case& c : cases) {
        CallLogCanvas cv(96);
        TTextFormat f(cv, SansFont(), 9, 96);
        plat::Rect r{0, 0, c.width, 1000};
        f.DrawText(c.text, r, c.flags);
        EXPECT_EQ(DrawnLines(cv), c.lines) << c.name;
    }

    // Without word mode two words that do not fit together break inside the
    // second word, at the last character that fits.
    {
        CallLogCanvas cv(96);
        TTextFormat f(cv, SansFont(), 9, 96);
        const QString text = "alpha betagammadelta";
        const int w = int(f.TextWidth("alpha beta")) + 1;
        plat::Rect r{0, 0, w, 1000};
        f.DrawText(text, r, tfNoBottom);
        const QStringList lines = DrawnLines(cv);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0], "alpha beta");
        EXPECT_TRUE(lines[1].startsWith("gamma"));
    }
}

TEST(TextFormat, EmptyFirstLineAdvancesAndLinesSitAtRoundedTops)
{
    CallLogCanvas cv(300);
    TTextFormat tf(cv, SansFont(), 9, 300);
    plat::Rect r{10, 20, 1000, 2000};
    tf.DrawText("\r\nfirst\r\nsecond", r, tfWordBreak);
    ASSERT_EQ(cv.texts.size(), 2u);
    EXPECT_EQ(tf.LineCount(), 3);
    const double h = tf.LineHeight();
    EXPECT_EQ(cv.texts[0].y, int(std::floor(20 + h + 0.5)));
    EXPECT_EQ(cv.texts[1].y, int(std::floor(20 + 2 * h + 0.5)));
}

TEST(TextFormat, MeasureOnlyGivesTheHeightAndDrawsNothing)
{
    CallLogCanvas cv(96);
    TTextFormat tf(cv, SansFont(), 9, 96, 0.1, 0.2, 0.25, 0.5);
    EXPECT_EQ(tf.LeftMargin(), 10);  // Trunc(9.6 + 0.5)
    EXPECT_EQ(tf.RightMargin(), 19); // Trunc(19.2 + 0.5)
    EXPECT_EQ(tf.TopMargin(), 24);
    EXPECT_EQ(tf.BottomMargin(), 48);
    plat::Rect r{0, 100, 500, 110}; // far too low: measuring ignores the bottom
    tf.DrawText("one\r\ntwo\r\nthree\r\nfour", r, tfMeasureOnly | tfWordBreak);
    EXPECT_TRUE(cv.texts.empty());
    EXPECT_EQ(tf.LineCount(), 4);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 500);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.bottom, 100 + 24 + int(std::ceil(4 * tf.LineHeight())) + 48);

    // An empty text leaves the rectangle as it was.
    plat::Rect e{1, 2, 3, 4};
    tf.DrawText("", e, tfMeasureOnly);
    EXPECT_EQ(e, (plat::Rect{1, 2, 3, 4}));
}

TEST(TextFormat, BottomLimit)
{
    const QString text = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8";
    CallLogCanvas cv(96);
    TTextFormat tf(cv, SansFont(), 9, 96);
    const double h = tf.LineHeight();
    // Room for three whole lines and a part of a fourth.
    const int bottom = int(3.5 * h);
    plat::Rect r{0, 0, 300, bottom};
    tf.DrawText(text, r, 0);
    EXPECT_EQ(DrawnLines(cv), (QStringList{"1", "2", "3"}));
    for (const auto& t : cv.texts)
        EXPECT_LE(t.y, bottom - h + 0.5);

    CallLogCanvas all(96);
    TTextFormat tf2(all, SansFont(), 9, 96);
    plat::Rect r2{0, 0, 300, bottom};
    tf2.DrawText(text, r2, tfNoBottom);
    EXPECT_EQ(all.texts.size(), 8u);
}

TEST(TextFormat, AlignmentAndBackground)
{
    CallLogCanvas cv(96);
    TTextFormat tf(cv, SansFont(), 9, 96);
    tf.BackgroundMode = plat::bkOpaque;
    tf.BackgroundColour = plat::RGB(1, 2, 3);
    plat::Rect r{10, 0, 210, 100};
    tf.DrawText("centred", r, tfCenter);
    plat::Rect r2{10, 0, 210, 100};
    tf.DrawText("right", r2, tfRight);
    ASSERT_EQ(cv.texts.size(), 2u);
    EXPECT_EQ(cv.texts[0].x, 110);
    EXPECT_EQ(cv.texts[0].align, plat::TA_CENTER | plat::TA_TOP);
    EXPECT_EQ(cv.texts[1].x, 210);
    EXPECT_EQ(cv.texts[1].align, plat::TA_RIGHT | plat::TA_TOP);
    EXPECT_EQ(cv.texts[0].bkMode, plat::bkOpaque);
    EXPECT_EQ(cv.texts[0].bkColor, plat::RGB(1, 2, 3));
}

TEST(TextFormat, LeadingBlankOfAWrappedLineIsNotDrawn)
{
    CallLogCanvas cv(96);
    TTextFormat tf(cv, SansFont(), 9, 96);
    // Without word mode a line may start with the blank it broke at.
    const QString text = "aaaa bbbb cccc";
    plat::Rect r{0, 0, int(tf.TextWidth("aaaa bbbb")) + 1, 1000};
    tf.DrawText(text, r, tfNoBottom);
    const QStringList lines = DrawnLines(cv);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], "cccc");
}

TEST(TextFormat, BandMovesLinesOffTheBandEdges)
{
    const QString text = "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\nl6";
    CallLogCanvas probe(96);
    TTextFormat p(probe, SansFont(), 9, 96);
    const double h = p.LineHeight();

    // Line 3 (top at 2h) sticks out below the band bottom by a little.
    {
        CallLogCanvas cv(96);
        TTextFormat tf(cv, SansFont(), 9, 96);
        const int B = int(std::floor(3 * h - 3)); // sticks out by about 3 units
        ASSERT_LE(3 * h - B, h / 2 - 1);
        plat::Rect r{0, 0, 300, 1000};
        tf.DrawTextInBand(text, r, tfWordBreak, 0, B);
        const auto& lines = tf.BandLines();
        ASSERT_EQ(lines.size(), 6u);
        // Its bottom comes to lie 1 unit above the band bottom.
        EXPECT_NEAR(lines[2].y + h, B - 1, 1e-9);
        // Line 1 moved above the band top and is not drawn.
        QStringList drawn = DrawnLines(cv);
        EXPECT_EQ(drawn, (QStringList{"l2", "l3"}));
    }
    // Line 3 sticks out by more than half a line: everything moves up by
    // half a line plus 1, and line 3 waits for the next band.
    {
        CallLogCanvas cv(96);
        TTextFormat tf(cv, SansFont(), 9, 96);
        const int B = int(std::floor(2 * h + h / 4));
        plat::Rect r{0, 0, 300, 1000};
        tf.DrawTextInBand(text, r, tfWordBreak, 0, B);
        const auto& lines = tf.BandLines();
        EXPECT_NEAR(lines[0].y, -(h / 2 + 1), 1e-9);
        EXPECT_NEAR(lines[2].y, 2 * h - (h / 2 + 1), 1e-9);
        for (const auto& t : cv.texts)
            EXPECT_NE(t.text, "l3");
    }
    // A line crossing the band top by less than half a line moves down into
    // the band, with every later line.
    {
        CallLogCanvas cv(96);
        TTextFormat tf(cv, SansFont(), 9, 96);
        const int T = int(std::ceil(3 * h + 1)); // line 4 (top 3h) crosses it by a unit or two
        plat::Rect r{0, 0, 300, 1000};
        tf.DrawTextInBand(text, r, tfWordBreak, T, 1000);
        const auto& lines = tf.BandLines();
        EXPECT_NEAR(lines[2].y, 2 * h, 1e-9);
        EXPECT_GE(lines[3].y, T);
        EXPECT_EQ(DrawnLines(cv), (QStringList{"l4", "l5", "l6"}));
    }
}

TEST(TextFormat, FontHeightForDC)
{
    CallLogCanvas cv(96);
    EXPECT_EQ(FontHeightForDC(cv, 9, 600, 1), 75);
    EXPECT_EQ(FontHeightForDC(cv, 10, 96, 2), 6); // 960 / 72 = 13, / 2 = 6
    plat::XForm x;
    x.eM11 = 2;
    x.eM22 = -4; // four device units per logical unit down the page, y flipped
    cv.setWorldTransform(x);
    EXPECT_EQ(FontHeightForDC(cv, 9, 600, 1), 18); // 5400 / 4 = 1350, / 72
    EXPECT_THROW(FontHeightForDC(cv, 9, 600, 0), plat::RangeError);
}
