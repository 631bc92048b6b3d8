// The metafile renderer's own drawing steps, read back from the metafile it
// writes: x positions are truncated, vector symbols are drawn at twice the
// screen's scale, section texts take their size from the record (larger and
// narrower in a WMF), labels are a size smaller in a WMF. The screen
// renderer draws the same log for comparison.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "CorvTestUtil.h"
#include "compiledlog/CorvObject.h"
#include "compiledlog/LogMfObject.h"
#include "platform/MetafilePlayer.h"
#include "platform/RecordingCanvas.h"
#include "platform/SafeFile.h"
#include "platform/WmfCanvas.h"
#include "support/RecordingResponder.h"

namespace {

using fixture::QntFixtureWriter;

struct Played {
    std::vector<QString> lines;
    int bodyTop = 0;
    int footerTop = 0;
};

// Exports the log as a metafile (header 1 and footer 1) and plays it back
// one unit to one pixel.
Played PlayMetafile(const QTemporaryDir& dir, const QntFixtureWriter& w, bool enhanced)
{
    const QString log = dir.filePath(QStringLiteral("steps.qnt"));
    w.save(log);
    logmf_object mf(corvtest::StandardLibraries());
    mf.FileName = log;
    EXPECT_TRUE(mf.loadFile());
    mf.Enhanced = enhanced;
    QString error;
    EXPECT_TRUE(mf.Prepare(1, 1, &error)) << error.toStdString();
    const QByteArray bytes = mf.RenderMetafile(&error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    plat::MetafilePlayer player;
    EXPECT_TRUE(player.load(bytes, log, &error)) << error.toStdString();
    const plat::Size size = player.sizeAt(96);
    plat::RecordingCanvas canvas(96, size);
    EXPECT_TRUE(player.play(canvas, plat::Rect{0, 0, size.cx, size.cy}, &error)) << error.toStdString();
    return Played{canvas.lines(), mf.BodyTop, mf.FooterTop};
}

// The first page of the log drawn by the screen renderer at 96 pixels per
// inch.
Played PlayScreen(const QTemporaryDir& dir, const QntFixtureWriter& w)
{
    const QString log = dir.filePath(QStringLiteral("screen.qnt"));
    w.save(log);
    corv_object r(corvtest::StandardLibraries());
    r.FileName = log;
    EXPECT_TRUE(r.OpenCompiledLog());
    r.SetResolution(96);
    EXPECT_GT(r.CountPages(), 0);
    plat::RecordingCanvas canvas(96, plat::Size{r.PageWidthPx, r.PageHeightPx});
    r.Canvas = &canvas;
    r.CurrentPage = 0;
    r.PlayCommands();
    EXPECT_TRUE(r.LastError().isEmpty()) << r.LastError().toStdString();
    return Played{canvas.lines(), r.BodyTop, r.FooterTop};
}

struct Segment {
    int x1, y1, x2, y2;
    int length() const { return std::max(std::abs(x2 - x1), std::abs(y2 - y1)); }
};

// Every drawn segment in the colour (lines and two-point polylines).
std::vector<Segment> SegmentsIn(const std::vector<QString>& lines, const QString& colour)
{
    static const QRegularExpression line(QStringLiteral("^Line (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) pen=\\d+/\\d+/(\\w+)"));
    static const QRegularExpression poly(QStringLiteral("^Polyline (-?\\d+),(-?\\d+) (-?\\d+),(-?\\d+) pen=\\d+/\\d+/(\\w+)$"));
    std::vector<Segment> out;
    for (const QString& l : lines) {
        QRegularExpressionMatch m = line.match(l);
        if (!m.hasMatch())
            m = poly.match(l);
        if (m.hasMatch() && m.captured(5) == colour)
            out.push_back({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()});
    }
    return out;
}

// The text lines that draw `text`.
std::vector<QString> TextsOf(const std::vector<QString>& lines, const QString& text)
{
    std::vector<QString> out;
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("Text ")) && l.contains(QLatin1Char('"') + text + QLatin1Char('"')))
            out.push_back(l);
    return out;
}

int FontHeight(const QString& textLine)
{
    static const QRegularExpression font(QStringLiteral(" font=[^/]*/(-?\\d+)/"));
    const QRegularExpressionMatch m = font.match(textLine);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QPoint TextPoint(const QString& textLine)
{
    static const QRegularExpression at(QStringLiteral("^Text (-?\\d+),(-?\\d+) "));
    const QRegularExpressionMatch m = at.match(textLine);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint(-1, -1);
}

std::vector<int> Advances(const QString& textLine)
{
    static const QRegularExpression dx(QStringLiteral(" dx=([-\\d,]+)"));
    std::vector<int> out;
    const QRegularExpressionMatch m = dx.match(textLine);
    if (m.hasMatch())
        for (const QString& v : m.captured(1).split(QLatin1Char(',')))
            out.push_back(v.toInt());
    return out;
}

constexpr std::uint32_t kSymbolColour = 0x00FF0000; // blue, drawn only by the symbols
const QString kSymbolPen = QStringLiteral("FF0000");

} // namespace

class MetafileSteps : public ::testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(MetafileSteps, VectorSymbolsAreTwiceTheScreensSizeAndXIsTruncated)
{
    // A cross of symbol units -10..10 each way. x = 2.006 inches is 192.576
    // units: 192 in the metafile, 193 on the screen.
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&)> record;
        int metafileLength; // of each arm, end to end
        int screenLength;
        int metafileCentreX; // of the vertical arm (-1: not checked)
    };
    const Case cases[] = {
        // slot 67: 96 x width per 10 units on paper (48 per side for 0.5 in)
        {"symbol", [](QntFixtureWriter& w) { w.vectorSymbol(2.006, -500, 0, 1, 0.5, 0.5, 0); }, 96, 48, 192},
        // slot 69: the width fits the same way; the height spans the interval
        {"symbol in an interval",
         [](QntFixtureWriter& w) { w.symbolInInterval(2.006, -400, 0, 1, 0.5, -600); }, 96, 48, 192},
        // slot 70: the second size alone decides (0.4 in: 38.4 units a side)
        {"header symbol", [](QntFixtureWriter& w) { w.sectionSymbol(1.0, 0.5, 0, 1, 0.2, 0.4, 0, 1); }, 76, 38, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        c.record(w);
        for (bool enhanced : {false, true}) {
            SCOPED_TRACE(enhanced ? "EMF" : "WMF");
            const Played mf = PlayMetafile(dir, w, enhanced);
            const std::vector<Segment> segs = SegmentsIn(mf.lines, kSymbolPen);
            ASSERT_EQ(segs.size(), 2u) << QStringList(mf.lines.begin(), mf.lines.end()).join('\n').toStdString();
            const Segment& across = segs[0];
            EXPECT_EQ(across.y1, across.y2);
            EXPECT_EQ(across.length(), c.metafileLength);
            const Segment& upright = segs[1];
            EXPECT_EQ(upright.x1, upright.x2);
            {
                EXPECT_EQ(upright.x1, c.metafileCentreX);
                EXPECT_EQ(across.x1 + across.x2, 2 * c.metafileCentreX);
            }
        }
        const Played screen = PlayScreen(dir, w);
        const std::vector<Segment> segs = SegmentsIn(screen.lines, kSymbolPen);
        ASSERT_EQ(segs.size(), 2u);
        EXPECT_EQ(segs[0].length(), c.screenLength);
        if (c.metafileCentreX == 192) {
            EXPECT_EQ(segs[1].x1, 193); // the screen rounds
        }
    }
}

TEST_F(MetafileSteps, SectionItemsAtHalfAnInchLieAtRowFortyEightOfTheirSection)
{
    // The header's items from the top; the footer's from FooterTop, text
    // boxes one unit higher.
    {
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        w.sectionSymbol(1.0, 0.5, 0, 1, 0.2, 0.2, 0, 1);
        w.sectionSymbol(3.0, 0.5, 0, 1, 0.2, 0.2, 0, 3);
        const Played mf = PlayMetafile(dir, w, true);
        const std::vector<Segment> segs = SegmentsIn(mf.lines, kSymbolPen);
        ASSERT_EQ(segs.size(), 4u);
        EXPECT_EQ(segs[0].y1, 48);
        EXPECT_EQ(segs[2].y1, mf.footerTop + 48);
        EXPECT_GT(mf.footerTop, mf.bodyTop);
    }
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&, std::uint8_t)> record;
        int footerShift;
    };
    const Case cases[] = {
        {"rectangle", [](QntFixtureWriter& w, std::uint8_t s) { w.sectionRect(1.0, 0.5, 2.0, 0.75, 0x00123456, s); }, 0},
        {"text box",
         [](QntFixtureWriter& w, std::uint8_t s) {
             w.sectionTextBox(1.0, 0.5, 2.0, 0.75, s, 0, 0, 1, 0x00123456, QString(), 10, 0, 0, 0, 0);
         },
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint8_t section : {std::uint8_t(1), std::uint8_t(3)}) {
            QntFixtureWriter w;
            w.header303();
            c.record(w, section);
            const Played mf = PlayMetafile(dir, w, false);
            std::vector<QString> fills;
            for (const QString& l : mf.lines)
                if (l.contains(QStringLiteral("brush=solid/123456")) && !l.startsWith(QStringLiteral("Set")))
                    fills.push_back(l);
            ASSERT_EQ(fills.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
            const int top = section == 1 ? 48 : mf.footerTop + 48 + c.footerShift;
            // A rectangle or the polygon of its corners.
            EXPECT_TRUE(fills[0].contains(QStringLiteral(" 96,%1,192,").arg(top)) ||
                        fills[0].contains(QStringLiteral(" 96,%1 192,%1 ").arg(top)))
                << fills[0].toStdString();
        }
    }
}

TEST_F(MetafileSteps, SectionTextSizesComeFromTheRecordAndAWmfDrawsThemLargerAndCloser)
{
    QntFixtureWriter w;
    w.header303();
    w.font(QStringLiteral("Arial"), 30, 0, 0); // the canvas font; the record's size replaces it
    w.sectionText(1.0, 0.5, 10, 0, QStringLiteral("WELL"), 1);
    w.sectionText(1.0, 0.5, 10, 90, QStringLiteral("TURNED"), 1);

    // WMF: Round(10 x 96 / 72) - 1 = 12 points (16 units), one unit closer
    // per character.
    const Played wmf = PlayMetafile(dir, w, false);
    const std::vector<QString> wmfText = TextsOf(wmf.lines, QStringLiteral("WELL"));
    ASSERT_EQ(wmfText.size(), 1u) << QStringList(wmf.lines.begin(), wmf.lines.end()).join('\n').toStdString();
    EXPECT_EQ(FontHeight(wmfText[0]), -16);
    EXPECT_EQ(TextPoint(wmfText[0]), QPoint(96, 48));
    plat::RecordingCanvas measure(96);
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -16;
    measure.setFont(f);
    const std::vector<int> advances = Advances(wmfText[0]);
    ASSERT_EQ(advances.size(), 4u) << wmfText[0].toStdString();
    const QString word = QStringLiteral("WELL");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(advances[size_t(i)], measure.textExtent(QString(word[i])).cx - 1) << i;

    // EMF: the record's 10 points (13 units), normal spacing.
    const Played emf = PlayMetafile(dir, w, true);
    const std::vector<QString> emfText = TextsOf(emf.lines, QStringLiteral("WELL"));
    ASSERT_EQ(emfText.size(), 1u);
    EXPECT_EQ(FontHeight(emfText[0]), -13);
    f.height = -13;
    measure.setFont(f);
    const std::vector<int> emfAdvances = Advances(emfText[0]);
    for (size_t i = 0; i < emfAdvances.size(); ++i)
        EXPECT_EQ(emfAdvances[i], measure.textExtent(QString(word[qsizetype(i)])).cx) << i;

    // A turned text keeps the size and moves down by its width.
    for (const Played* p : {&wmf, &emf}) {
        const std::vector<QString> turned = TextsOf(p->lines, QStringLiteral("TURNED"));
        ASSERT_EQ(turned.size(), 1u);
        EXPECT_TRUE(turned[0].contains(QStringLiteral("/900/"))) << turned[0].toStdString();
        EXPECT_EQ(FontHeight(turned[0]), p == &wmf ? -16 : -13);
        EXPECT_GT(TextPoint(turned[0]).y(), 48);
        EXPECT_EQ(TextPoint(turned[0]).x(), 96);
    }
}

TEST_F(MetafileSteps, LabelsInAWmfAreOneSizeSmaller)
{
    QntFixtureWriter w;
    w.header303();
    w.font(QStringLiteral("Arial"), 10, 0, 0);
    // Justification 3: the size is in points.
    w.label(2.0, -500, 0, 12, 0, 3, QStringLiteral("LBL"));
    const Played wmf = PlayMetafile(dir, w, false);
    const Played emf = PlayMetafile(dir, w, true);
    const std::vector<QString> a = TextsOf(wmf.lines, QStringLiteral("LBL"));
    const std::vector<QString> b = TextsOf(emf.lines, QStringLiteral("LBL"));
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(FontHeight(a[0]), -plat::MulDiv(11, 96, 72));
    EXPECT_EQ(FontHeight(b[0]), -plat::MulDiv(12, 96, 72));
    EXPECT_EQ(TextPoint(a[0]).x(), 192);
}

TEST_F(MetafileSteps, TextsKeptInsideTheBodyAreHeldWithinTheMarginsAroundIt)
{
    // Header 1 (2 in) and the margin (0.25 in): the body starts at 216; the
    // body ends at 216 + 900 x 0.96 = 1080, the footer at 1104, so the limit
    // is 1104 - 24 = 1080.
    plat::RecordingCanvas measure(96);
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -plat::MulDiv(10, 96, 72);
    measure.setFont(f);
    const int h = measure.textExtent(QStringLiteral("KEEP")).cy;
    struct Case {
        const char* what;
        double depth;
        std::uint8_t keep;
        int expectedY;
    };
    const Case cases[] = {
        {"above the body, kept", -80, 1, 216 - 12},
        {"above the body, free", -80, 0, plat::RoundHalfEven(-20 * 0.96) + 216 - h / 2},
        {"inside the body", -500, 1, 216 + 384 - h / 2},
        {"below the limit, kept", -1030, 1, 1080 + 12 - h},
        {"below the limit, free", -1030, 0, 216 + plat::RoundHalfEven(930 * 0.96) - h / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.font(QStringLiteral("Arial"), 10, 0, 0);
        w.clampedText(2.0, c.depth, 0, 0, QStringLiteral("KEEP"), c.keep);
        const Played mf = PlayMetafile(dir, w, true);
        ASSERT_EQ(mf.bodyTop, 216);
        ASSERT_EQ(mf.footerTop, 1104);
        const std::vector<QString> t = TextsOf(mf.lines, QStringLiteral("KEEP"));
        ASSERT_EQ(t.size(), 1u);
        EXPECT_EQ(TextPoint(t[0]).y(), c.expectedY) << t[0].toStdString();
    }
}

TEST_F(MetafileSteps, PenWidthsAreTakenInUnitsWithoutTheScreensShare)
{
    // The screen draws a width of 4 as 4 x 72 / 96 = 3 pixels; the metafile
    // as 4 units.
    struct Case {
        std::int32_t width;
        int metafile;
        int screen;
    };
    for (const Case& c : {Case{4, 4, 3}, Case{8, 8, 6}}) {
        SCOPED_TRACE(c.width);
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        w.penWidth(c.width);
        w.line(1.0, -500, 3.0, -500);
        for (bool enhanced : {false, true}) {
            const Played mf = PlayMetafile(dir, w, enhanced);
            bool found = false;
            for (const QString& l : mf.lines)
                if ((l.startsWith(QStringLiteral("Line ")) || l.startsWith(QStringLiteral("Polyline "))) &&
                    l.endsWith(QStringLiteral("/") + kSymbolPen)) {
                    found = true;
                    EXPECT_TRUE(l.contains(QStringLiteral(" pen=0/%1/").arg(c.metafile))) << l.toStdString();
                }
            EXPECT_TRUE(found);
        }
        const Played screen = PlayScreen(dir, w);
        bool found = false;
        for (const QString& l : screen.lines)
            if (l.startsWith(QStringLiteral("Line ")) && l.endsWith(QStringLiteral("/") + kSymbolPen)) {
                found = true;
                EXPECT_TRUE(l.contains(QStringLiteral(" pen=0/%1/").arg(c.screen))) << l.toStdString();
            }
        EXPECT_TRUE(found);
    }
}

TEST_F(MetafileSteps, IntervalTextsAreWrittenAsTextNotAsPictures)
{
    QntFixtureWriter w;
    w.header303();
    w.font(QStringLiteral("Arial"), 10, 0, 0x000080);
    // Reading upward (direction 0) and downward (1), each in a box of half
    // an inch by 200 depth units (192 units).
    w.intervalText(1.0, -400, 1.5, -600, 0, 0, 0, 0, QStringLiteral("UPWARD"));
    w.intervalText(3.0, -400, 3.5, -600, 0, 1, 1, 0x00C0C0C0, QStringLiteral("DOWNWARD"));
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const Played mf = PlayMetafile(dir, w, enhanced);
        for (const QString& l : mf.lines)
            EXPECT_FALSE(l.startsWith(QStringLiteral("StretchDraw"))) << l.toStdString();
        const std::vector<QString> up = TextsOf(mf.lines, QStringLiteral("UPWARD"));
        const std::vector<QString> down = TextsOf(mf.lines, QStringLiteral("DOWNWARD"));
        ASSERT_EQ(up.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join('\n').toStdString();
        ASSERT_EQ(down.size(), 1u);
        // A WMF gives the point size as a cell height (positive).
        const int height = enhanced ? -13 : 13;
        EXPECT_EQ(FontHeight(up[0]), height) << up[0].toStdString();
        EXPECT_EQ(FontHeight(down[0]), height);
        EXPECT_TRUE(up[0].contains(QStringLiteral("/900/"))) << up[0].toStdString();
        EXPECT_TRUE(down[0].contains(QStringLiteral("/-900/"))) << down[0].toStdString();
        EXPECT_TRUE(up[0].contains(QStringLiteral("color=000080")));
        // The box spans rows 216 + 288 = 504 to 696 and x 96 to 144 (upward)
        // and 288 to 336 (downward); the texts start on the rectangle's
        // bottom-left and top-right corners, centred in the box.
        const QPoint a = TextPoint(up[0]), b = TextPoint(down[0]);
        EXPECT_LT(a.x(), 120);
        EXPECT_GT(a.x(), 96);
        EXPECT_GT(a.y(), 600);
        EXPECT_LT(a.y(), 696);
        EXPECT_GT(b.x(), 312);
        EXPECT_LT(b.x(), 336);
        EXPECT_LT(b.y(), 600);
        EXPECT_GT(b.y(), 504);
        EXPECT_TRUE(up[0].contains(QStringLiteral("bk=opaque/FFFFFF"))) << up[0].toStdString();
        EXPECT_TRUE(down[0].contains(QStringLiteral("bk=transparent"))) << down[0].toStdString();
    }
    // The screen draws them as pictures.
    const Played screen = PlayScreen(dir, w);
    EXPECT_TRUE(TextsOf(screen.lines, QStringLiteral("UPWARD")).empty());
}

TEST_F(MetafileSteps, HatchedBarsAreAWhiteBoxUnderTheHatchOutlinedInTheirColourWhenFramed)
{
    struct Case {
        const char* what;
        std::uint8_t style;
        std::uint8_t frame;
        QString brush;   // of the second box
        QString outline; // its pen colour
    };
    // Pen colour blue (the symbol colour) before the bar; hatch colour green.
    const Case cases[] = {
        {"hatched, no frame", 6, 0, QStringLiteral("hatch/"), kSymbolPen},
        {"hatched, framed", 6, 1, QStringLiteral("hatch/"), QStringLiteral("00FF00")},
        {"clear", 1, 0, QStringLiteral("clear"), QStringLiteral("00FF00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        w.hatch(2.0, -400, 3.0, -500, c.style, 0x0000FF00, c.frame);
        w.line(1.0, -700, 3.0, -700); // drawn after the bar: black
        for (bool enhanced : {false, true}) {
            SCOPED_TRACE(enhanced ? "EMF" : "WMF");
            const Played mf = PlayMetafile(dir, w, enhanced);
            std::vector<QString> boxes;
            for (const QString& l : mf.lines)
                if (l.startsWith(QStringLiteral("Rectangle ")))
                    boxes.push_back(l);
            ASSERT_EQ(boxes.size(), 2u) << QStringList(mf.lines.begin(), mf.lines.end()).join('\n').toStdString();
            // x 192 + 1 to 288, rows 216 + 288 = 504 to 600.
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Rectangle 193,504,288,600 "))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("/FFFFFF brush=solid/FFFFFF"))) << boxes[0].toStdString();
            EXPECT_TRUE(boxes[1].startsWith(QStringLiteral("Rectangle 193,504,288,600 ")));
            EXPECT_TRUE(boxes[1].contains(QStringLiteral("/") + c.outline + QStringLiteral(" brush=") + c.brush))
                << boxes[1].toStdString();
            // The pen is black again afterwards.
            EXPECT_FALSE(SegmentsIn(mf.lines, QStringLiteral("000000")).empty());
        }
    }
}

TEST_F(MetafileSteps, LinesAreDrawnWholeBetweenTheirOwnEnds)
{
    // Header 1 (2 in): the header ends at 192, the body runs from 216 to
    // 1080, the footer starts at 1104. Depth -50 maps to 168, -1050 to 1128.
    auto normalised = [](std::vector<Segment> segs) {
        std::vector<std::array<int, 4>> out;
        for (Segment s : segs) {
            if (std::make_pair(s.y2, s.x2) < std::make_pair(s.y1, s.x1)) {
                std::swap(s.x1, s.x2);
                std::swap(s.y1, s.y2);
            }
            out.push_back({s.x1, s.y1, s.x2, s.y2});
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    using Segs = std::vector<std::array<int, 4>>;
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&)> record;
        Segs metafile;
    };
    const Case cases[] = {
        {"line past both body edges", [](QntFixtureWriter& w) { w.line(1.0, -50, 1.0, -1050); }, {{96, 168, 96, 1128}}},
        {"column line", [](QntFixtureWriter& w) { w.columnLine(2.0); }, {{192, 192, 192, 1104}}},
        {"header line, not lengthened",
         [](QntFixtureWriter& w) { w.sectionLine(1.0, 0.5, 1.0, 1.0, 1); }, {{96, 48, 96, 96}}},
        // x = 9 inches lies beyond the page's 8.5: the screen holds it at 816.
        {"curve leaving the body and the page",
         [](QntFixtureWriter& w) { w.lineRun(1, kSymbolColour, 0).line(1.0, -50, 9.0, -500).endOfRun(); },
         {{96, 168, 864, 600}}},
        {"polyline starting above the body",
         [](QntFixtureWriter& w) { w.polyline().point(1.0, -50).point(2.0, -50).point(2.0, -1050).endOfRun(); },
         {{96, 168, 192, 168}, {192, 168, 192, 1128}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        c.record(w);
        for (bool enhanced : {false, true}) {
            SCOPED_TRACE(enhanced ? "EMF" : "WMF");
            const Played mf = PlayMetafile(dir, w, enhanced);
            ASSERT_EQ(mf.bodyTop, 216);
            EXPECT_EQ(normalised(SegmentsIn(mf.lines, kSymbolPen)), c.metafile)
                << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
            for (const QString& l : mf.lines)
                EXPECT_TRUE(!l.startsWith(QStringLiteral("Clip ")) || l == QStringLiteral("Clip none"))
                    << l.toStdString();
        }
        // The screen's page cuts or lengthens each of them.
        const Played screen = PlayScreen(dir, w);
        EXPECT_NE(normalised(SegmentsIn(screen.lines, kSymbolPen)), c.metafile);
    }
}

TEST_F(MetafileSteps, ArrowHeadsAreNinetySixUnitsPerInchOfTheirSize)
{
    QntFixtureWriter w;
    w.header303();
    w.color(kSymbolColour);
    // Tip at the top, pointing up out of the body; a head of 0.25 in.
    w.arrow(2.0, -50, 2.0, -500, 0.25);
    const Played mf = PlayMetafile(dir, w, true);
    std::vector<QString> heads;
    for (const QString& l : mf.lines)
        if (l.startsWith(QStringLiteral("Polygon ")) && l.contains(QStringLiteral("brush=solid/FF0000")))
            heads.push_back(l);
    ASSERT_EQ(heads.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
    // The tip at (192, 168); the other corners 24 units away at 15 degrees
    // either side of the shaft: 24 x cos 15 = 23.2 below, 24 x sin 15 = 6.2
    // aside.
    EXPECT_TRUE(heads[0].startsWith(QStringLiteral("Polygon 192,168 "))) << heads[0].toStdString();
    EXPECT_TRUE(heads[0].contains(QStringLiteral(" 186,191 "))) << heads[0].toStdString();
    EXPECT_TRUE(heads[0].contains(QStringLiteral(" 198,191 "))) << heads[0].toStdString();
    // Above the body and not cut: no clip on the way.
    for (const QString& l : mf.lines)
        EXPECT_TRUE(!l.startsWith(QStringLiteral("Clip ")) || l == QStringLiteral("Clip none")) << l.toStdString();
}

TEST_F(MetafileSteps, ItemsAboveTheBodyAreDrawnUncut)
{
    // Depth -50 lies at row 168, in the margin above the body (216).
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&)> record;
        QString drawn; // the start of the line that draws it
    };
    const Case cases[] = {
        {"depth text", [](QntFixtureWriter& w) { w.depthText(2.0, -50, 0, 1, 0, 0, QStringLiteral("ABOVE")); },
         QStringLiteral("Text 192,168 \"ABOVE\"")},
        {"filled rectangle", [](QntFixtureWriter& w) { w.filledRect(2.0, -50, 3.0, -150, 0x00FF0000); },
         QStringLiteral("Polygon 192,168 288,168 ")},
        {"tadpole", [](QntFixtureWriter& w) { w.tadpole(2.0, -50, 0.25, 90, 0x00FF0000, 1); },
         QStringLiteral("Ellipse 180,156,204,180 ")},
        {"colour polygon",
         [](QntFixtureWriter& w) {
             w.polygonColor(0x0000FF00, 0, 0, 0, 0).point(2.0, -50).point(3.0, -50).point(3.0, -150).endOfRun();
         },
         QStringLiteral("Polygon 192,168 288,168 288,264 ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        c.record(w);
        const Played mf = PlayMetafile(dir, w, false);
        bool found = false;
        for (const QString& l : mf.lines) {
            found = found || l.startsWith(c.drawn);
            // At most the whole picture (816 x 1248 + 24 units).
            EXPECT_TRUE(!l.startsWith(QStringLiteral("Clip ")) || l == QStringLiteral("Clip none") ||
                        l == QStringLiteral("Clip 0,0,816,1272"))
                << l.toStdString();
        }
        EXPECT_TRUE(found) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
    }
    // A rectangle wholly above the body is left out.
    QntFixtureWriter w;
    w.header303();
    w.filledRect(2.0, -20, 3.0, -60, 0x00FF0000);
    for (const QString& l : PlayMetafile(dir, w, false).lines)
        EXPECT_FALSE(l.contains(QStringLiteral("brush=solid/FF0000")) && !l.startsWith(QStringLiteral("Set")))
            << l.toStdString();
}

TEST_F(MetafileSteps, AFooterPatternLandsInTheFooterWithSinglePixelDotsInsideItsBox)
{
    // Pattern 2: dots every 6 units of 0.02 in (11.52 units) at density 1;
    // a box 1 to 2 in across and 0.25 to 0.75 in down the footer.
    QntFixtureWriter w;
    w.header303();
    w.color(kSymbolColour);
    w.sectionPattern(1.0, 0.25, 2.0, 0.75, 2, 1, 1, 0, 3);
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const Played mf = PlayMetafile(dir, w, enhanced);
        for (const QString& l : mf.lines)
            EXPECT_FALSE(l.startsWith(QStringLiteral("Ellipse"))) << l.toStdString();
        // Drawn: blue pixels only inside the box, one pixel each.
        const QString file = dir.filePath(enhanced ? QStringLiteral("dots.emf") : QStringLiteral("dots.wmf"));
        {
            logmf_object out(corvtest::StandardLibraries());
            out.FileName = dir.filePath(QStringLiteral("steps.qnt"));
            ASSERT_TRUE(out.loadFile());
            out.Enhanced = enhanced;
            out.MetafileName = file;
            QString error;
            ASSERT_TRUE(out.Prepare(1, 1, &error));
            ASSERT_TRUE(out.WriteMetafile(&error)) << error.toStdString();
        }
        QString error;
        const QImage img = plat::RenderMetafileFileToImage(file, plat::Size{816, 1272}, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        const QRect box(96, mf.footerTop + 24, 96, 48);
        int inside = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                if (qBlue(p) > 128 && qRed(p) < 128) {
                    EXPECT_TRUE(box.contains(x, y)) << x << "," << y;
                    EXPECT_FALSE(qBlue(img.pixel(x + 1, y)) > 128 && qRed(img.pixel(x + 1, y)) < 128) << x << "," << y;
                    ++inside;
                }
            }
        // About 8 x 4 cells of two dots each.
        EXPECT_GE(inside, 40);
    }
}

TEST_F(MetafileSteps, DescriptionsAreBoxedOrIndentedWithLinesAsHighAsXy)
{
    plat::RecordingCanvas measure(96);
    plat::Font f;
    f.face = QStringLiteral("Arial");
    f.height = -plat::MulDiv(10, 96, 72);
    measure.setFont(f);
    const int lineHeight = measure.textExtent(QStringLiteral("Xy")).cy;
    // x 2 to 4 in (192 to 384), depth -400 to -500 (rows 504 to 600).
    struct Case {
        const char* what;
        std::uint8_t insetA, insetB;
        QPoint first;
        bool outlined;
    };
    const Case cases[] = {
        {"boxed", 0, 1, QPoint(197, 509), true},
        {"indented", 1, 0, QPoint(192, 506), false},
        {"plain", 0, 0, QPoint(197, 504), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.font(QStringLiteral("Arial"), 10, 0, 0);
        w.wrappedText(2.0, -400, 4.0, -500, c.insetA, c.insetB, QStringLiteral("ONE  \rTWO\r"));
        const Played mf = PlayMetafile(dir, w, true);
        const std::vector<QString> one = TextsOf(mf.lines, QStringLiteral("ONE  ")); // blanks kept
        const std::vector<QString> two = TextsOf(mf.lines, QStringLiteral("TWO"));
        ASSERT_EQ(one.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
        ASSERT_EQ(two.size(), 1u);
        EXPECT_EQ(TextPoint(one[0]), c.first);
        EXPECT_EQ(TextPoint(two[0]), c.first + QPoint(0, lineHeight));
        bool outline = false;
        for (const QString& l : mf.lines)
            outline = outline || l.startsWith(QStringLiteral("Rectangle 192,504,384,600 "));
        EXPECT_EQ(outline, c.outlined);
    }
}

TEST_F(MetafileSteps, TextBoxesAreSetInByTheirInsetAlsoOnAContinuousLog)
{
    fixture::QntHeaderFields h;
    h.continuous = 1;
    QntFixtureWriter w;
    w.header303(h);
    w.font(QStringLiteral("Arial"), 10, 0, 0);
    // An inset of one line height of "O" at 10 points (some 15 units).
    w.textBox(2.0, -400, 4.0, -500, 10, 0, 0, 1.0, QStringLiteral("WORD"));
    const Played mf = PlayMetafile(dir, w, true);
    const Played screen = PlayScreen(dir, w);
    const std::vector<QString> a = TextsOf(mf.lines, QStringLiteral("WORD"));
    const std::vector<QString> b = TextsOf(screen.lines, QStringLiteral("WORD"));
    ASSERT_EQ(a.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(mf.bodyTop, screen.bodyTop);
    const int down = TextPoint(a[0]).y() - TextPoint(b[0]).y();
    EXPECT_GE(down, 10) << a[0].toStdString() << " / " << b[0].toStdString();
    EXPECT_LE(down, 20);
    EXPECT_EQ(TextPoint(a[0]).x(), TextPoint(b[0]).x());
}

TEST_F(MetafileSteps, RasterSymbolsAreScaledToTheirBoxAndNotCut)
{
    // A checker of 8 x 8 blocks; a point symbol of 0.25 in at depth -70
    // (row 187): a box of 24 units around (192, 187), across the top of the
    // band the screen cuts at (row 192).
    QntFixtureWriter::Image checker{};
    for (int y = 0; y < 64; ++y)
        for (int b = 0; b < 8; ++b)
            checker[std::size_t(y * 8 + b)] = ((y / 8 + b) % 2) ? 0xFF : 0x00;
    QntFixtureWriter w;
    w.header303();
    w.rasterSymbol(2.0, -70, -70, 0.25, 0x000000FF, 0x00FFFFFF, 1, checker);
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const Played mf = PlayMetafile(dir, w, enhanced);
        bool drawn = false, framed = false;
        for (const QString& l : mf.lines) {
            drawn = drawn || l.startsWith(QStringLiteral("StretchDraw 180,175,204,199 src=0,0,24,24 picture=24x24"));
            framed = framed || l.startsWith(QStringLiteral("Rectangle 180,175,204,199 "));
            EXPECT_TRUE(!l.startsWith(QStringLiteral("Clip ")) || l == QStringLiteral("Clip none")) << l.toStdString();
        }
        EXPECT_TRUE(drawn) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
        EXPECT_TRUE(framed);
    }
}

TEST_F(MetafileSteps, ArcsAndCirclesAreChainsOfDegreeChordsDrawnWhole)
{
    // Centre x 3 in (288 units), radius 0.5 in record units: 48 units across
    // and 0.48 units up and down (half a depth unit). The log's top is depth
    // -100: at depth -60 the circle lies in the margin above the body (row
    // 216), which the screen cuts away.
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&)> record;
        int chords; // one a degree
        int row;    // of the centre
    };
    const Case cases[] = {
        {"circle above the body", [](QntFixtureWriter& w) { w.circle(3.0, -60, 0.5); }, 360, 216 - 38},
        {"quarter arc in the body", [](QntFixtureWriter& w) { w.arc(3.0, -500, 0.5, 0, 90); }, 90, 216 + 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.color(kSymbolColour);
        c.record(w);
        for (bool enhanced : {false, true}) {
            SCOPED_TRACE(enhanced ? "EMF" : "WMF");
            const Played mf = PlayMetafile(dir, w, enhanced);
            ASSERT_EQ(mf.bodyTop, 216);
            const std::vector<Segment> segs = SegmentsIn(mf.lines, kSymbolPen);
            // One line a degree and the last one to the end bearing (of no
            // length here).
            ASSERT_EQ(int(segs.size()), c.chords + 1)
                << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
            for (const Segment& s : segs) {
                for (int x : {s.x1, s.x2}) {
                    EXPECT_GE(x, 288 - 48);
                    EXPECT_LE(x, 288 + 48);
                }
                for (int y : {s.y1, s.y2}) {
                    EXPECT_GE(y, c.row - 1);
                    EXPECT_LE(y, c.row + 1);
                }
            }
            // One chain: each chord starts where the one before ended.
            for (size_t i = 1; i < segs.size(); ++i) {
                const bool joined = (segs[i].x1 == segs[i - 1].x2 && segs[i].y1 == segs[i - 1].y2) ||
                                    (segs[i].x2 == segs[i - 1].x2 && segs[i].y2 == segs[i - 1].y2) ||
                                    (segs[i].x1 == segs[i - 1].x1 && segs[i].y1 == segs[i - 1].y1);
                EXPECT_TRUE(joined) << i;
            }
            for (const QString& l : mf.lines) {
                EXPECT_FALSE(l.startsWith(QStringLiteral("Ellipse")) || l.startsWith(QStringLiteral("Arc")))
                    << l.toStdString();
                EXPECT_TRUE(!l.startsWith(QStringLiteral("Clip ")) || l == QStringLiteral("Clip none"))
                    << l.toStdString();
            }
        }
    }
}

namespace {

// A plain Windows metafile (no placeable header) filled red.
QByteArray RedWmf(int width, int height)
{
    plat::WmfCanvas wmf(plat::Size{width, height}, 96, false);
    wmf.setPen(plat::Pen{plat::psClear, 0, 0});
    wmf.fillRect(plat::Rect{0, 0, width, height}, plat::Brush::solid(0x000000FF));
    return wmf.finish();
}

// A 24-bit bitmap file of one colour.
QByteArray GreenBmp(int width, int height)
{
    QImage img(width, height, QImage::Format_RGB888);
    img.fill(QColor(0, 255, 0));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

QStringList TempFolderEntries()
{
    return QDir(plat::ProcessTempFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

TEST_F(MetafileSteps, SectionPicturesAreStretchedBitmapsInTheirBoxes)
{
    // A box 1 to 2 in across and 0.25 to 0.75 in down its section: 96 x 48
    // units. A metafile is painted at the box's size and stretched in as a
    // bitmap; a bitmap keeps its own size until it is stretched.
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&, std::uint8_t)> record;
        QString picture; // the stretched bitmap's size
    };
    const Case cases[] = {
        {"metafile picture",
         [](QntFixtureWriter& w, std::uint8_t s) { w.sectionPicture(1.0, 0.25, 2.0, 0.75, 0, s, RedWmf(40, 20)); },
         QStringLiteral("96x48")},
        {"bitmap picture",
         [](QntFixtureWriter& w, std::uint8_t s) { w.sectionPicture(1.0, 0.25, 2.0, 0.75, 1, s, GreenBmp(8, 4)); },
         QStringLiteral("8x4")},
        {"section bitmap",
         [](QntFixtureWriter& w, std::uint8_t s) { w.sectionBitmap(1.0, 0.25, 2.0, 0.75, s, GreenBmp(8, 4)); },
         QStringLiteral("8x4")},
    };
    const QStringList tempBefore = TempFolderEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint8_t section : {std::uint8_t(1), std::uint8_t(3)}) {
            SCOPED_TRACE(section);
            QntFixtureWriter w;
            w.header303();
            c.record(w, section);
            for (bool enhanced : {false, true}) {
                SCOPED_TRACE(enhanced ? "EMF" : "WMF");
                const Played mf = PlayMetafile(dir, w, enhanced);
                const int top = section == 1 ? 24 : mf.footerTop + 24;
                std::vector<QString> drawn;
                for (const QString& l : mf.lines) {
                    if (l.startsWith(QStringLiteral("StretchDraw ")))
                        drawn.push_back(l);
                    // The metafile's own red fill never reaches the picture
                    // as a vector area.
                    EXPECT_FALSE(l.contains(QStringLiteral("brush=solid/0000FF"))) << l.toStdString();
                }
                ASSERT_EQ(drawn.size(), 1u)
                    << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
                EXPECT_TRUE(drawn[0].startsWith(QStringLiteral("StretchDraw 96,%1,192,%2 ").arg(top).arg(top + 48)))
                    << drawn[0].toStdString();
                EXPECT_TRUE(drawn[0].contains(QStringLiteral(" picture=") + c.picture)) << drawn[0].toStdString();
            }
        }
    }
    // The metafile passed through a file of the program's own temporary
    // folder, which is gone again.
    EXPECT_EQ(TempFolderEntries(), tempBefore);
    EXPECT_FALSE(QFileInfo::exists(logmf_object::TempMetafileName()));

    // The picture in the written file shows the metafile's colour.
    QntFixtureWriter w;
    w.header303();
    w.sectionPicture(1.0, 0.25, 2.0, 0.75, 0, 1, RedWmf(40, 20));
    const QString log = dir.filePath(QStringLiteral("picture.qnt"));
    w.save(log);
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const QString file = dir.filePath(enhanced ? QStringLiteral("picture.emf") : QStringLiteral("picture.wmf"));
        {
            logmf_object out(corvtest::StandardLibraries());
            out.FileName = log;
            ASSERT_TRUE(out.loadFile());
            out.Enhanced = enhanced;
            out.MetafileName = file;
            QString error;
            ASSERT_TRUE(out.Prepare(1, 1, &error));
            ASSERT_TRUE(out.WriteMetafile(&error)) << error.toStdString();
        }
        QString error;
        const QImage img = plat::RenderMetafileFileToImage(file, plat::Size{816, 1272}, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(img.pixel(144, 48) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(img.pixel(90, 48) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(img.pixel(144, 80) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(MetafileSteps, AHeaderMetafileWithoutSizeWarnsAndAnUnreadableOneFailsTheExportByName)
{
    {
        // No width: the picture has no size.
        QntFixtureWriter w;
        w.header303();
        w.sectionPicture(1.0, 0.25, 1.0, 0.75, 0, 1, RedWmf(40, 20));
        test::ScopedRecordingResponder messages;
        const Played mf = PlayMetafile(dir, w, false);
        for (const QString& l : mf.lines)
            EXPECT_FALSE(l.startsWith(QStringLiteral("StretchDraw "))) << l.toStdString();
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text, QStringLiteral("Unable to convert this Window's metafile (wmf)."));
    }
    {
        QntFixtureWriter w;
        w.header303();
        w.sectionPicture(1.0, 0.25, 2.0, 0.75, 0, 1, QByteArray("no metafile, only text of some length"));
        const QString log = dir.filePath(QStringLiteral("junk.qnt"));
        w.save(log);
        test::ScopedRecordingResponder messages;
        logmf_object mf(corvtest::StandardLibraries());
        mf.FileName = log;
        ASSERT_TRUE(mf.loadFile());
        mf.MetafileName = dir.filePath(QStringLiteral("junk.wmf"));
        QString error;
        ASSERT_TRUE(mf.Prepare(1, 1, &error));
        EXPECT_FALSE(mf.WriteMetafile(&error));
        EXPECT_TRUE(error.contains(log)) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("header picture"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(mf.MetafileName));
        EXPECT_FALSE(QFileInfo::exists(logmf_object::TempMetafileName()));
    }
}

TEST_F(MetafileSteps, FontsAreSizedAtNinetySixUnitsPerInchAndTextBoxesAtTheCanvasResolution)
{
    // 11 points at 96 per inch are 14.67 units, a font height of 14 (a text
    // box's own size reaches the same). Bold is a plain bold (700) in the
    // metafile and a heavy one (900) on the screen; a text box's size goes
    // to its own font, not the one before it.
    struct Case {
        const char* what;
        std::function<void(QntFixtureWriter&)> record;
        QString text;
        int metafileHeight;
        int metafileWeight;
        int screenHeight; // 0: not compared
    };
    const Case cases[] = {
        {"font record, depth text",
         [](QntFixtureWriter& w) { w.depthText(2.0, -500, 0, 1, 0, 0, QStringLiteral("DEPTH")); },
         QStringLiteral("DEPTH"), -14, 700, -14},
        {"text box",
         [](QntFixtureWriter& w) { w.textBox(2.0, -400, 4.0, -500, 11, 0, 0, 0, QStringLiteral("BOX")); },
         QStringLiteral("BOX"), -14, 700, 0},
        {"header text box",
         [](QntFixtureWriter& w) {
             w.sectionTextBox(1.0, 0.5, 4.0, 1.5, 1, 0, 0, 0, 0, QStringLiteral("HEAD"), 11, 0, 0, 0, 0);
         },
         QStringLiteral("HEAD"), -14, 700, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QntFixtureWriter w;
        w.header303();
        w.font(QStringLiteral("Arial"), c.text == QStringLiteral("DEPTH") ? 11 : 30, 1, 0);
        c.record(w);
        for (bool enhanced : {false, true}) {
            SCOPED_TRACE(enhanced ? "EMF" : "WMF");
            const Played mf = PlayMetafile(dir, w, enhanced);
            const std::vector<QString> t = TextsOf(mf.lines, c.text);
            ASSERT_EQ(t.size(), 1u) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
            EXPECT_EQ(FontHeight(t[0]), c.metafileHeight) << t[0].toStdString();
            EXPECT_TRUE(t[0].contains(QStringLiteral("/%1/").arg(c.metafileWeight))) << t[0].toStdString();
        }
        if (c.screenHeight != 0) {
            const Played screen = PlayScreen(dir, w);
            const std::vector<QString> t = TextsOf(screen.lines, c.text);
            ASSERT_EQ(t.size(), 1u);
            EXPECT_EQ(FontHeight(t[0]), c.screenHeight) << t[0].toStdString();
            EXPECT_TRUE(t[0].contains(QStringLiteral("/900/"))) << t[0].toStdString();
        }
    }
}

TEST_F(MetafileSteps, SectionRasterSymbolsPassTheirColourToPenAndBrush)
{
    QntFixtureWriter::Image solid{}; // all ink
    QntFixtureWriter w;
    w.header303();
    w.color(kSymbolColour);
    w.sectionRasterSymbol(1.0, 0.25, 1.5, 0.75, solid, 0x000000FF, 0x00FFFFFF, 1);
    w.line(1.0, -500, 3.0, -500); // no colour record of its own
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const Played mf = PlayMetafile(dir, w, enhanced);
        bool drawn = false;
        for (const QString& l : mf.lines)
            drawn = drawn || l.startsWith(QStringLiteral("StretchDraw 96,24,144,72 src=0,0,48,48 picture=48x48"));
        EXPECT_TRUE(drawn) << QStringList(mf.lines.begin(), mf.lines.end()).join(QLatin1Char(10)).toStdString();
        const std::vector<Segment> red = SegmentsIn(mf.lines, QStringLiteral("0000FF"));
        ASSERT_EQ(red.size(), 1u);
        EXPECT_EQ(red[0].y1, 600);
        EXPECT_TRUE(SegmentsIn(mf.lines, kSymbolPen).empty());
    }
}

TEST_F(MetafileSteps, FillsBetweenCurvesReachBelowTheBodyAndTheirOutlinesAreWhole)
{
    // Curve 1 runs down x = 2 in (192) from depth -50 (row 168, above the
    // body's top at 216) to -1050 (row 1128, below the body's bottom at 1080
    // and the footer's top at 1104), its area reaching back to the base line
    // at x = 1 in; curve 2 is a small box beside it.
    QntFixtureWriter w;
    w.header303();
    w.curveFill(0x00FF0000, 0, 1, 0x0000FF00, 0, 0x00000000, 5, 1, 0x000000FF, 0, 0x00FFFF00, 0);
    w.point(1.0, -50).point(2.0, -50).point(2.0, -1050).point(1.0, -1050).point(1.0, -50).endOfRun();
    w.point(5.0, -400).point(6.0, -400).point(6.0, -500).point(5.0, -500).point(5.0, -400).endOfRun();
    const QString log = dir.filePath(QStringLiteral("curves.qnt"));
    w.save(log);
    const QRgb green = 0x00FF00, blue = 0x0000FF, red = 0xFF0000, white = 0xFFFFFF;
    struct Probe {
        const char* what;
        int x, y;
        QRgb colour;
    };
    const Probe probes[] = {
        {"area in the body", 144, 600, green},
        {"area below the body's bottom", 144, 1095, green},
        {"area below the footer's top", 144, 1120, green},
        {"no area above the body", 144, 200, white},
        {"outline above the body", 192, 190, blue},
        {"outline below the body", 192, 1110, blue},
        {"second area", 528, 550, red},
    };
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced ? "EMF" : "WMF");
        const QString file = dir.filePath(enhanced ? QStringLiteral("curves.emf") : QStringLiteral("curves.wmf"));
        {
            logmf_object out(corvtest::StandardLibraries());
            out.FileName = log;
            ASSERT_TRUE(out.loadFile());
            out.Enhanced = enhanced;
            out.MetafileName = file;
            QString error;
            ASSERT_TRUE(out.Prepare(1, 1, &error));
            ASSERT_EQ(out.TotalHeight, 1248);
            ASSERT_TRUE(out.WriteMetafile(&error)) << error.toStdString();
            ASSERT_EQ(out.BodyTop, 216);
            ASSERT_EQ(out.FooterTop, 1104);
        }
        QString error;
        const QImage img = plat::RenderMetafileFileToImage(file, plat::Size{816, 1272}, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        for (const Probe& p : probes)
            EXPECT_EQ(img.pixel(p.x, p.y) & 0xFFFFFF, p.colour) << p.what;
    }
}
