// The page-layout text formatter: widths from the font's design metrics,
// line breaking, aligned and turned text.
#include "pagelayout/TextFormat.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace qw;

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The negative height asks for a character height in pixels, rounded to a whole number: 10 points
// give -13 at 96 dpi (from 13.33) and -83 at 600 dpi (from 83.33). This rounding is why the
// formatter is also given the size in points.
plat::Font Arial(int dpi, double points)
{
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -int(std::lround(points * dpi / 72.0));
    return f;
}

// One Text record of the canvas. dx holds the advance of each character and stays empty when the
// record lists none.
struct DrawnLine {
    int x = 0, y = 0;
    QString text;
    std::vector<int> dx;
};

QString Unescape(QString s)
{
    s.replace(QLatin1String("\\r"), QLatin1String("\r"));
    s.replace(QLatin1String("\\n"), QLatin1String("\n"));
    s.replace(QLatin1String("\\t"), QLatin1String("\t"));
    s.replace(QLatin1String("\\\""), QLatin1String("\""));
    s.replace(QLatin1String("\\\\"), QLatin1String("\\"));
    return s;
}

std::vector<DrawnLine> TextLines(const plat::RecordingCanvas& c)
{
    // The quoted part accepts backslash pairs, so an escaped quote does not end the text early.
    // The dx list is optional and may follow other fields; without it the fourth capture is empty.
    static const QRegularExpression re(QStringLiteral("^Text (-?\\d+),(-?\\d+) \"((?:[^\"\\\\]|\\\\.)*)\"(?:.* dx=([-0-9,]+))?"));
    std::vector<DrawnLine> out;
    for (const QString& l : c.linesStartingWith(QStringLiteral("Text "))) {
        const auto m = re.match(l);
        EXPECT_TRUE(m.hasMatch()) << l.toStdString();
        DrawnLine d;
        d.x = m.captured(1).toInt();
        d.y = m.captured(2).toInt();
        d.text = Unescape(m.captured(3));
        // Skipping empty parts turns a missing list into no advances, rather than a single advance
        // of 0.
        for (const QString& v : m.captured(4).split(QLatin1Char(','), Qt::SkipEmptyParts))
            d.dx.push_back(v.toInt());
        out.push_back(d);
    }
    return out;
}

// Lays out text in a box `inches` wide at a resolution and gives the lines.
std::vector<QString> BreakAt(const QString& text, int dpi, double inches, double points = 10)
{
    // The canvas and box are far taller than the text needs, and ptNoClip is set as well, so the
    // lines returned depend on the width alone.
    plat::RecordingCanvas c(dpi, plat::Size{20000, 2000000});
    const plat::Font f = Arial(dpi, points);
    c.setFont(f);
    TTextFormat fmt(c, f, points, dpi);
    // The same width in inches gives proportional boxes: 2.5 inches are 240 px at 96 dpi and 1500
    // px at 600 dpi.
    plat::Rect r{0, 0, int(std::lround(inches * dpi)), 2000000};
    fmt.DrawText(text, r, ptWordBreak | ptNoClip);
    std::vector<QString> lines;
    for (const DrawnLine& d : TextLines(c))
        lines.push_back(d.text);
    return lines;
}

// The first line where two layouts differ, empty when they are the same.
QString FirstDifference(const std::vector<QString>& a, const std::vector<QString>& b)
{
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("<none>");
        const QString y = i < b.size() ? b[i] : QStringLiteral("<none>");
        if (x != y)
            return QStringLiteral("line %1: [%2] vs [%3]").arg(i).arg(x, y);
    }
    return {};
}

// Returns the first of the files that opens, or an empty string when none does. Callers have to
// check for that, since empty prose would make layout comparisons pass without testing anything.
QString LicenceProse()
{
    // A real page of prose: the licence texts every Debian system carries.
    for (const char* path : {"/usr/share/common-licenses/Apache-2.0", "/usr/share/common-licenses/GPL-3",
                             "/usr/share/common-licenses/GPL-2"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly)) {
            QString t = QString::fromUtf8(f.read(6000));
            // Paragraphs joined into CR LF separated ones, as the dialog's memo
            // gives them.
            t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // Paragraph breaks are parked as \x01 before the single line ends become blanks. In
            // the other order the double line ends would turn into blanks too, and the text would
            // be one paragraph.
            t.replace(QLatin1String("\n\n"), QLatin1String("\x01"));
            t.replace(QLatin1Char('\n'), QLatin1Char(' '));
            t.replace(QLatin1Char('\x01'), QLatin1String("\r\n"));
            return t;
        }
    }
    return {};
}

} // namespace

TEST(TextFormat, AParagraphOfProseBreaksAtTheSameWordsAt96And600Dpi)
{
    const QString prose = LicenceProse();
    ASSERT_GT(prose.size(), 3000) << "no licence text installed";
    for (double points : {8.0, 10.0, 11.0, 12.0}) {
        for (double inches : {2.5, 4.0, 6.5}) {
            SCOPED_TRACE(testing::Message() << points << " pt in " << inches << " in");
            // At 10 points the screen font is 13 px high instead of 13.33, about 2.5 percent too
            // small, while the printer's 83 px is off by only 0.4 percent. Widths taken from such
            // rounded fonts could break lines at different words; widths scaled from the design
            // metrics do not.
            const auto screen = BreakAt(prose, 96, inches, points);
            const auto printer = BreakAt(prose, 600, inches, points);
            // A floor on the number of lines, so that two nearly empty layouts cannot pass as
            // equal.
            ASSERT_GT(screen.size(), 20u);
            EXPECT_EQ(FirstDifference(screen, printer).toStdString(), "");
            // And at a zoomed screen's resolution.
            EXPECT_EQ(FirstDifference(screen, BreakAt(prose, 192, inches, points)).toStdString(), "");
        }
    }
}

TEST(TextFormat, LinesFitTheirBoxAndAdvancesNeverDrift)
{
    const int dpi = 96;
    plat::RecordingCanvas c(dpi, plat::Size{2000, 20000});
    const plat::Font f = Arial(dpi, 10);
    c.setFont(f);
    TTextFormat fmt(c, f, 10, dpi);
    const QString prose = LicenceProse();
    // The left edge is 10 rather than 0, so the width checked below is 300 and not the right edge
    // of 310.
    plat::Rect r{10, 0, 10 + 300, 20000};
    fmt.DrawText(prose, r, ptWordBreak);
    const auto lines = TextLines(c);
    ASSERT_GT(lines.size(), 10u);
    for (const DrawnLine& d : lines) {
        ASSERT_EQ(d.dx.size(), std::size_t(d.text.size()));
        // Each character at its own rounded position: the advances add up to
        // the rounded sum of the scaled widths.
        int sum = 0;
        for (int v : d.dx)
            sum += v;
        double exact = 0;
        for (QChar ch : d.text)
            exact += fmt.CharWidth(ch);
        // Rounding each width by itself would let errors pile up: three characters of 7.4 would
        // advance 7 + 7 + 7 = 21 instead of 22. Rounded positions 7, 15 and 22 give advances 7, 8
        // and 7, which end where the exact sum does.
        EXPECT_EQ(sum, int(std::trunc(exact + 0.5)));
        // A line without a blank may be a single word wider than the box, which is kept whole, so
        // only lines with a blank must fit. The 0.001 allows for floating-point error.
        if (d.text.contains(QLatin1Char(' '))) {
            EXPECT_LE(fmt.TextWidth(d.text), 300.001) << d.text.toStdString();
        }
        EXPECT_FALSE(d.text.endsWith(QLatin1Char(' ')));
    }
}

TEST(TextFormat, BreakingCases)
{
    struct Case {
        const char* name;
        QString text;
        double widthInEms; // box width in units of the letter "n"
        int flags;
        std::vector<QString> lines;
    };
    // An empty line leaves no Text record, so the first case expects only "A" and "B". In the last
    // case five n and a blank fit into 6.2 widths, while a sixth n would need six widths plus the
    // blank.
    const std::vector<Case> cases = {
        {"empty line between two letters", QStringLiteral("A\r\n\r\nB"), 40, ptWordBreak, {QStringLiteral("A"), QStringLiteral("B")}},
        {"word wider than the box stays whole", QStringLiteral("Incomprehensibilities are"), 4, ptWordBreak,
         {QStringLiteral("Incomprehensibilities"), QStringLiteral("are")}},
        {"hyphenated word breaks after its hyphen", QStringLiteral("aa well-known"), 9, ptWordBreak,
         {QStringLiteral("aa well-"), QStringLiteral("known")}},
        {"a single hyphenated word wider than the box stays whole", QStringLiteral("well-known"), 6, ptWordBreak,
         {QStringLiteral("well-known")}},
        {"blanks at a soft break are dropped", QStringLiteral("aa bb    cc"), 5.5, ptWordBreak,
         {QStringLiteral("aa bb"), QStringLiteral("cc")}},
        {"blanks after a hard break stay", QStringLiteral("aa\r\n  bb"), 40, ptWordBreak,
         {QStringLiteral("aa"), QStringLiteral("  bb")}},
        {"without word break a long line is cut after what fits", QStringLiteral("nnnn nnnn"), 6.2, 0,
         {QStringLiteral("nnnn n"), QStringLiteral("nnn")}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        plat::RecordingCanvas c(96, plat::Size{2000, 2000});
        const plat::Font f = Arial(96, 12);
        c.setFont(f);
        TTextFormat fmt(c, f, 12, 96);
        // The box is measured in the formatter's own width of "n", so the cases do not depend on
        // the pixel widths of whichever font stands in for Arial. Rounding down never makes the
        // box wider than the case asks.
        const int w = int(std::floor(k.widthInEms * fmt.CharWidth(QLatin1Char('n'))));
        plat::Rect r{0, 0, w, 2000};
        fmt.DrawText(k.text, r, k.flags);
        std::vector<QString> got;
        for (const DrawnLine& d : TextLines(c))
            got.push_back(d.text);
        EXPECT_EQ(got, k.lines);
    }
}

TEST(TextFormat, EachLineAdvancesByTheLineHeight)
{
    plat::RecordingCanvas c(96, plat::Size{2000, 2000});
    const plat::Font f = Arial(96, 12);
    c.setFont(f);
    TTextFormat fmt(c, f, 12, 96);
    ASSERT_GT(fmt.LineHeight, 12.0);
    plat::Rect r{5, 7, 500, 2000};
    fmt.DrawText(QStringLiteral("A\r\n\r\nB"), r, ptWordBreak);
    const auto lines = TextLines(c);
    // Three lines are laid out but only two are recorded. The empty one shows up solely as the
    // double line height between the two y values.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].y, 7);
    // The empty line in between takes its line too.
    EXPECT_EQ(lines[1].y, int(std::trunc(7 + 2 * fmt.LineHeight + 0.5)));
}

TEST(TextFormat, MeasuringGivesTheNeededBottomAndLeavesAnEmptyTextAlone)
{
    plat::RecordingCanvas c(96, plat::Size{2000, 2000});
    const plat::Font f = Arial(96, 12);
    c.setFont(f);
    // The last four arguments are margins in inches, in the order left, right, top, bottom. At 96
    // dpi 0.1 becomes 9.6, rounded to 10, while 0.25 and 0.5 become exactly 24 and 48.
    TTextFormat fmt(c, f, 12, 96, 0.1, 0.2, 0.25, 0.5);
    EXPECT_EQ(fmt.LeftMargin, 10);
    EXPECT_EQ(fmt.TopMargin, 24);
    EXPECT_EQ(fmt.BottomMargin, 48);
    plat::Rect r{100, 100, 600, 130};
    fmt.DrawText(QString(), r, ptMeasureOnly | ptWordBreak);
    EXPECT_EQ(r, (plat::Rect{100, 100, 600, 130}));
    // Measuring rewrites only the bottom of the rectangle, from its top, the margins and the text.
    // The 30 px it had are too few and do not limit the result.
    fmt.DrawText(QStringLiteral("one line"), r, ptMeasureOnly | ptWordBreak);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.right, 600);
    EXPECT_EQ(r.top, 100);
    // The end of the text is rounded up before the bottom margin is added, so a fractional line
    // height never loses its last pixel.
    EXPECT_EQ(r.bottom, int(std::ceil(100 + 24 + fmt.LineHeight)) + 48);
    EXPECT_TRUE(c.linesStartingWith(QStringLiteral("Text ")).empty());
}

TEST(TextFormat, DrawingStopsAtTheBottomUnlessToldToGoOn)
{
    for (int flags : {int(ptWordBreak), ptWordBreak | ptNoClip}) {
        plat::RecordingCanvas c(96, plat::Size{2000, 2000});
        const plat::Font f = Arial(96, 12);
        c.setFont(f);
        TTextFormat fmt(c, f, 12, 96);
        // Room for two lines and a half.
        plat::Rect r{0, 0, 400, int(2.5 * fmt.LineHeight)};
        fmt.DrawText(QStringLiteral("one\r\ntwo\r\nthree\r\nfour"), r, flags);
        // The third line would end at three line heights, below the bottom at two and a half. It
        // is left out whole rather than drawn in part, and the fourth is not drawn either; with
        // ptNoClip all four appear.
        EXPECT_EQ(TextLines(c).size(), (flags & ptNoClip) ? 4u : 2u);
    }
}

TEST(TextFormat, ControlCharactersAddNoWidth)
{
    plat::RecordingCanvas c(96);
    const plat::Font f = Arial(96, 12);
    TTextFormat fmt(c, f, 12, 96);
    double w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    fmt.TextExtent(QStringLiteral("abc"), w1, h1);
    // The literal is split because a hex escape takes every hex digit that follows: "\x01c" would
    // be the single character 0x1C and the c would be lost.
    fmt.TextExtent(QStringLiteral("a\tb\x01" "c"), w2, h2);
    EXPECT_GT(w1, 0);
    EXPECT_DOUBLE_EQ(w1, w2);
    fmt.TextExtent(QString(), w2, h2);
    EXPECT_EQ(w2, 0);
    EXPECT_EQ(h2, 0);
    // Widths scale with the size in floating point.
    TTextFormat big(c, f, 24, 96);
    // Both formatters get the same font with the same pixel height; only the point size differs.
    // The doubled width shows that widths follow the points and not the font's rounded height.
    EXPECT_NEAR(big.TextWidth(QStringLiteral("abc")), 2 * w1, 1e-9);
}

TEST(TextFormat, TurnedTextReadsUpright)
{
    struct Case {
        int angle;
        unsigned align;
        int escapement;
    };
    // Text turned by more than 90 and less than 270 degrees would stand on its head, so it gets
    // another half turn and is aligned right to cover the same place. 100 becomes 280, escapement
    // 2800; 269 becomes 449, that is 89, escapement 890. 270 is already outside that range and
    // keeps its angle and left alignment.
    for (const Case& k : {Case{0, plat::TA_LEFT, 0}, Case{45, plat::TA_LEFT, 450}, Case{180, plat::TA_RIGHT, 0},
                          Case{100, plat::TA_RIGHT, 2800}, Case{269, plat::TA_RIGHT, 890},
                          Case{270, plat::TA_LEFT, 2700}}) {
        SCOPED_TRACE(k.angle);
        plat::RecordingCanvas c(96);
        const plat::Font f = Arial(96, 12);
        c.setFont(f);
        TTextFormat fmt(c, f, 12, 96);
        fmt.TextOutAngle(50, 60, QStringLiteral("Label"), k.angle);
        const auto texts = c.linesStartingWith(QStringLiteral("Text "));
        ASSERT_EQ(texts.size(), 1u);
        // The blank after the number makes the match exact; otherwise align=2 would also be found
        // in align=24.
        EXPECT_TRUE(texts[0].contains(QStringLiteral(" align=%1 ").arg(k.align))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("Arial/%1/0/%2/").arg(f.height).arg(k.escapement)))
            << texts[0].toStdString();
        // The canvas font is given back.
        EXPECT_EQ(c.font(), f);
    }
}

TEST(TextFormat, AlignedTextSetsTheAlignmentForTheCallOnly)
{
    plat::RecordingCanvas c(96);
    const plat::Font f = Arial(96, 12);
    c.setFont(f);
    TTextFormat fmt(c, f, 12, 96);
    // At 180 degrees the text is again drawn with escapement 0. Centred text needs no change of
    // side for that, so the flags stay as passed: 6 for TA_CENTER and 24 for TA_BASELINE make the
    // 30 expected below.
    fmt.TextOutAligned(10, 10, QStringLiteral("x"), plat::TA_CENTER | plat::TA_BASELINE, 180);
    const auto texts = c.linesStartingWith(QStringLiteral("Text "));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].contains(QStringLiteral(" align=30 ")));
    EXPECT_TRUE(texts[0].contains(QStringLiteral("Arial/%1/0/0/").arg(f.height)));
    EXPECT_EQ(c.textAlign(), 0u);
}

TEST(TextFormat, LongLinesGetAnAdvanceForEveryCharacter)
{
    plat::RecordingCanvas c(96);
    const plat::Font f = Arial(96, 12);
    c.setFont(f);
    TTextFormat fmt(c, f, 12, 96);
    const QString text(700, QLatin1Char('m'));
    fmt.TextOut(0, 0, text);
    const auto lines = TextLines(c);
    // TextOut does not break lines, so all 700 characters have to arrive in one record with an
    // advance each.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].dx.size(), 700u);
}

TEST(TextFormat, RotationTurnsClockwiseOnADownwardAxis)
{
    const T2DMath m(90, plat::Point{100, 100});
    // The offset from the centre is turned, then the centre is added back: (10, 0) becomes (0,
    // 10). With y growing downwards that is a clockwise turn on the page.
    EXPECT_EQ(m.Rotate(plat::Point{110, 100}), (plat::Point{100, 110}));
    const T2DMath back(-90, plat::Point{0, 0});
    EXPECT_EQ(back.Rotate(plat::Point{10, 0}), (plat::Point{0, -10}));
    const T2DMath half(180, plat::Point{5, 5});
    // The offset (3, 4) becomes (-3, -4), which gives (2, 1) around (5, 5). The exact comparison
    // requires the small errors of sine and cosine to be rounded away, since cutting 1.999 down
    // would give 1.
    EXPECT_EQ(half.Rotate(plat::Point{8, 9}), (plat::Point{2, 1}));
}
