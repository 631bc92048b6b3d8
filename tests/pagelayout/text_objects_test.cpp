// Text objects: the text block whose height follows its text, the single
// text turned about its anchor, their keyed values and defaults.
#include "PageFixtures.h"
#include "pagelayout/QWTextObjects.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPolygonF>
#include <QRegularExpression>

using namespace qw;

namespace {

struct TextObjectsTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The texts a canvas drew, in order.
std::vector<QString> DrawnTexts(const plat::RecordingCanvas& c)
{
    static const QRegularExpression re(QStringLiteral("^Text -?\\d+,-?\\d+ \"((?:[^\"\\\\]|\\\\.)*)\""));
    std::vector<QString> out;
    for (const QString& l : c.linesStartingWith(QStringLiteral("Text ")))
        out.push_back(re.match(l).captured(1));
    return out;
}

QString Prose()
{
    QFile f(QStringLiteral("/usr/share/common-licenses/Apache-2.0"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString t = QString::fromUtf8(f.read(5000)).simplified();
    return t;
}

} // namespace

TEST_F(TextObjectsTest, ATextBlockBreaksAtTheSameWordsOnScreenAndPrinter)
{
    const QString prose = Prose();
    ASSERT_GT(prose.size(), 3000);
    for (int width : {250, 333, 400, 650, 777}) {
        SCOPED_TRACE(width);
        TQWTextBlock block(1);
        block.SetBounds(TRect{100, 100, 100 + width, 200});
        block.Text = prose;
        block.Font.Size = 10;
        std::vector<QString> at[2];
        const int dpis[2] = {96, 600};
        for (int k = 0; k < 2; ++k) {
            plat::RecordingCanvas c(dpis[k], plat::Size{20000, 200000});
            TExportDraw d(&c);
            d.SetScale(100, dpis[k], dpis[k]);
            block.Draw(d);
            at[k] = DrawnTexts(c);
        }
        ASSERT_GT(at[0].size(), 10u);
        ASSERT_EQ(at[0].size(), at[1].size());
        for (std::size_t i = 0; i < at[0].size(); ++i)
            ASSERT_EQ(at[0][i].toStdString(), at[1][i].toStdString()) << "line " << i;
    }
}

TEST_F(TextObjectsTest, ATextBlockTakesTheHeightItsTextNeeds)
{
    plat::RecordingCanvas c(96, plat::Size{2000, 2000});
    TExportDraw d(&c);
    TQWTextBlock block(1);
    block.SetBounds(TRect{0, 0, 150, 20});
    block.Text = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
    block.Draw(d);
    const int grown = block.Bounds.bottom;
    EXPECT_GT(grown, 60); // several lines of 12 points
    EXPECT_EQ(block.Bounds.right, 150); // the width is the user's
    EXPECT_EQ(block.Handles.GetHandle(4).Y, grown);
    block.Text = QStringLiteral("one");
    block.Draw(d);
    EXPECT_LT(block.Bounds.bottom, grown);
    EXPECT_GT(block.Bounds.bottom, 10);
    // No text: the bounds stay.
    block.SetBounds(TRect{0, 0, 150, 500});
    block.Text.clear();
    block.Draw(d);
    EXPECT_EQ(block.Bounds, (TRect{0, 0, 150, 500}));
}

TEST_F(TextObjectsTest, AlignmentPlacesEachLine)
{
    for (int align : {0, 1, 2}) {
        plat::RecordingCanvas c(100, plat::Size{2000, 2000});
        TExportDraw d(&c);
        d.SetScale(100, 100, 100);
        TQWTextBlock block(1);
        block.SetBounds(TRect{0, 0, 500, 100});
        block.HorzAlign = align;
        block.Text = QStringLiteral("ab");
        block.Draw(d);
        const auto texts = c.linesStartingWith(QStringLiteral("Text "));
        ASSERT_EQ(texts.size(), 1u);
        // 500 units at 100 dpi: the box runs from 0 to 500 px less 10 px
        // margins on either side.
        const int x = texts[0].section(QLatin1Char(' '), 1, 1).section(QLatin1Char(','), 0, 0).toInt();
        const int expected[] = {10, 250, 490};
        EXPECT_EQ(x, expected[align]);
        const unsigned flags[] = {plat::TA_LEFT, plat::TA_CENTER, plat::TA_RIGHT};
        EXPECT_TRUE(texts[0].contains(QStringLiteral(" align=%1 ").arg(flags[align])));
    }
}

TEST_F(TextObjectsTest, TextTurnedBy180ReadsUprightInsideItsFrame)
{
    QImage img[2];
    int angles[2] = {0, 180};
    for (int k = 0; k < 2; ++k) {
        plat::BitmapCanvas c(400, 300, 96);
        TExportDraw d(&c);
        TQWText t(1);
        t.Text = QStringLiteral("Hello");
        t.Font.Size = 24;
        t.Origin = TPoint{200, 150};
        t.Angle = angles[k];
        t.Pen = TQWPen{plat::psClear, 0, 0};
        t.BrushStyle = 1;
        t.Draw(d);
        img[k] = c.image().copy();
        // The frame's corners turn with the text.
        if (angles[k] == 180) {
            EXPECT_LE(t.Bounds.right, 200 + 1);
            EXPECT_LE(t.Bounds.bottom, 150 + 1);
        } else {
            EXPECT_GE(t.Bounds.left, 200 - 1);
            EXPECT_GE(t.Bounds.top, 150 - 1);
        }
    }
    // The ink of both drawings: the turned one is the same picture moved,
    // so the text is upright, not upside down.
    auto inkBox = [](const QImage& im) {
        QRect box;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if ((im.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect a = inkBox(img[0]), b = inkBox(img[1]);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(img[0].copy(a), img[1].copy(b));
    // The upright text of angle 0 lies right of and below the anchor, that
    // of angle 180 left of and above it.
    EXPECT_GE(a.left(), 192);
    EXPECT_LE(b.right(), 208);
    EXPECT_LE(b.bottom(), 156);
}

TEST_F(TextObjectsTest, AFrameOrFillWidensTheTextBox)
{
    int widths[2] = {0, 0};
    for (int framed : {0, 1}) {
        plat::RecordingCanvas c(96);
        TExportDraw d(&c);
        TQWText t(1);
        t.Text = QStringLiteral("Wide words");
        t.Origin = TPoint{100, 100};
        t.Pen = framed ? TQWPen{plat::psSolid, 0, 0} : TQWPen{plat::psClear, 0, 0};
        t.BrushStyle = 1;
        t.FillType = 0;
        t.Draw(d);
        widths[framed] = t.Corners[1].x - t.Corners[0].x;
    }
    // Twice half the mean character width: 10 characters of 12 points.
    EXPECT_GT(widths[1] - widths[0], 4);
    EXPECT_LT(widths[1] - widths[0], 16);
}

TEST_F(TextObjectsTest, VerticalAlignmentMovesTheTextUpOrOntoItsBaseline)
{
    int tops[3];
    for (int v : {0, 1, 2}) {
        plat::RecordingCanvas c(96);
        TExportDraw d(&c);
        TQWText t(1);
        t.Text = QStringLiteral("Hg");
        t.Origin = TPoint{100, 100};
        t.VertAlign = v;
        t.Draw(d);
        tops[v] = t.Corners[0].y;
    }
    EXPECT_EQ(tops[0], 96);
    // Centred: up by half the line's height; on the baseline: up by the
    // line's ascent, the box then reaching down to the descenders.
    EXPECT_LT(tops[1], 96 - 6);
    EXPECT_GT(tops[1], 96 - 12);
    EXPECT_LT(tops[2], 96 - 12);
    EXPECT_GT(tops[2], 96 - 18);
}

TEST_F(TextObjectsTest, PrintingNeverMovesTheHandles)
{
    TQWText t(1);
    t.Text = QStringLiteral("Hello");
    t.Origin = TPoint{100, 100};
    t.Angle = 30;
    plat::RecordingCanvas screen(96);
    TExportDraw d(&screen);
    t.Draw(d);
    const TRect onScreen = t.Bounds;
    plat::RecordingCanvas paper(600);
    TPrinterDraw p(&paper, nullptr);
    p.SetScale(100, 600, 600);
    t.Angle = 60;
    t.Draw(p);
    EXPECT_EQ(t.Bounds, onScreen);
}

TEST_F(TextObjectsTest, TheyRoundTripThroughADocumentAndDropEmptyTexts)
{
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* block = new TQWTextBlock(1);
    block->SetBounds(TRect{10, 20, 300, 400});
    block->Text = QStringLiteral("Two\r\nparagraphs, \"quoted\" and ünïcode");
    block->HorzAlign = 2;
    block->Font = TQWFont{QStringLiteral("Times New Roman"), 14, fsBold | fsItalic, 0x0000FF};
    block->FillType = 1;
    block->Pattern = TQWPatternFields{7, 2.5, 1, 0x00FF00, 0xFF0000};
    page.Objects.Add(block);
    auto* text = new TQWText(1);
    text->Text = QStringLiteral("Hello");
    text->Origin = TPoint{500, 600};
    text->Angle = 180;
    text->VertAlign = 2;
    text->SetBounds(TRect{400, 550, 500, 600});
    page.Objects.Add(text);
    auto* empty = new TQWTextBlock(1);
    empty->SetBounds(TRect{0, 0, 10, 10});
    page.Objects.Add(empty);
    ASSERT_TRUE(page.SaveToFile(path("t.qw6")));

    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(path("t.qw6"), false));
    ASSERT_EQ(back.Objects.Count(), 2); // the empty text block is dropped
    const auto* b = dynamic_cast<const TQWTextBlock*>(back.Objects.GetItem(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Text, block->Text);
    EXPECT_EQ(b->Font, block->Font);
    EXPECT_EQ(b->HorzAlign, 2);
    EXPECT_EQ(b->Pattern, block->Pattern);
    EXPECT_EQ(b->Bounds, (TRect{10, 20, 300, 400}));
    const auto* t = dynamic_cast<const TQWText*>(back.Objects.GetItem(1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Origin, (TPoint{500, 600}));
    EXPECT_EQ(t->Angle, 180);
    EXPECT_EQ(t->VertAlign, 2);
    EXPECT_EQ(t->Bounds, (TRect{400, 550, 500, 600}));
    ASSERT_TRUE(back.SaveToFile(path("t2.qw6")));
    TQWPage third;
    ASSERT_TRUE(third.LoadFromFile(path("t2.qw6"), false));
    ASSERT_TRUE(third.SaveToFile(path("t3.qw6")));
    EXPECT_EQ(testsupport::ReadBytes(path("t3.qw6")), testsupport::ReadBytes(path("t2.qw6")));
}

TEST_F(TextObjectsTest, NewTextsTakeTheDrawingDefaultsAndGiveThemBack)
{
    TDrawDefaults& d = DrawDefaults();
    d.FontName = QStringLiteral("Courier New");
    d.FontSize = 9;
    d.FontHorzAlign = 1;
    d.FontPenStyle = 2;
    d.FontBrushColor = 0x123456;
    TQWText t(1);
    EXPECT_EQ(t.Font.Name, QStringLiteral("Courier New"));
    EXPECT_EQ(t.Font.Size, 9);
    EXPECT_EQ(t.HorzAlign, 1);
    EXPECT_EQ(t.Pen.style, 2);
    EXPECT_EQ(t.BrushColor, 0x123456u);
    EXPECT_EQ(t.Angle, 0);
    EXPECT_TRUE(t.Text.isEmpty());
    ASSERT_EQ(t.Handles.Count(), 5);
    EXPECT_EQ(t.Handles.GetHandle(4).Kind, hkTextOrigin);

    SetOptionsEditor([](TQWGObject& o, const TPoint&) {
        auto& x = dynamic_cast<TQWTextBlock&>(o);
        x.Font.Size = 31;
        x.VertAlign = 2;
        x.Pen.color = 0xABCDEF;
        return true;
    });
    EXPECT_TRUE(t.EditOptions(TPoint{0, 0}));
    SetOptionsEditor(nullptr);
    EXPECT_EQ(d.FontSize, 31);
    EXPECT_EQ(d.FontVertAlign, 2);
    EXPECT_EQ(d.FontPenColor, 0xABCDEFu);
}

TEST_F(TextObjectsTest, ATurnedTextIsHitInsideItsTurnedBoxOnly)
{
    plat::RecordingCanvas c(100);
    TExportDraw d(&c);
    d.SetScale(100, 100, 100);
    TQWText t(1);
    t.Text = QStringLiteral("A long turned label");
    t.Font.Size = 20;
    t.Origin = TPoint{200, 200};
    t.Angle = 45;
    t.Draw(d);
    // Along the turned baseline, up and to the right of the anchor.
    EXPECT_TRUE(t.ContainsPoint(260, 150, d));
    // Inside the bounding box but outside the turned box.
    EXPECT_FALSE(t.ContainsPoint(t.Bounds.right - 3, t.Bounds.bottom - 3, d));
    EXPECT_FALSE(t.ContainsPoint(100, 100, d));
    // Moving moves the anchor with it.
    t.MoveBy(10, -5);
    EXPECT_EQ(t.Origin, (TPoint{210, 195}));
}

// At every angle and alignment the text lies inside its frame: turned by 91
// to 269 degrees it is drawn upright into the same turned box, and with the
// baseline on the anchor the box reaches from the top of the line to the
// foot of its descenders.
TEST_F(TextObjectsTest, EveryAlignmentKeepsTheTextInsideItsFrameAtEveryAngle)
{
    for (int angle : {0, 30, 90, 120, 180, 200, 270, 300})
        for (int h : {0, 1, 2})
            for (int v : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << "angle " << angle << " halign " << h << " valign " << v);
                plat::BitmapCanvas c(600, 600, 96);
                TExportDraw d(&c);
                TQWText t(1);
                t.Text = QStringLiteral("Hgjy Qp");
                t.Font.Size = 24;
                t.Font.Color = 0x0000FF; // red
                t.Origin = TPoint{300, 300};
                t.Angle = angle;
                t.HorzAlign = h;
                t.VertAlign = v;
                t.Pen = TQWPen{plat::psSolid, 0, 0xFF0000}; // blue
                t.BrushStyle = 1;
                t.Draw(d);
                QPolygonF frame;
                for (int i = 0; i < 4; ++i)
                    frame << QPointF(t.Corners[std::size_t(i)].x, t.Corners[std::size_t(i)].y);
                const QImage img = c.image();
                int ink = 0, outside = 0;
                for (int y = 0; y < img.height(); ++y)
                    for (int x = 0; x < img.width(); ++x) {
                        const QColor px = img.pixelColor(x, y);
                        if (px.red() < px.blue() + 60)
                            continue; // white, the blue frame, or its blend
                        ++ink;
                        // Within two pixels of the frame counts as inside.
                        bool in = false;
                        for (int dy = -2; dy <= 2 && !in; ++dy)
                            for (int dx = -2; dx <= 2 && !in; ++dx)
                                in = frame.containsPoint(QPointF(x + 0.5 + dx, y + 0.5 + dy), Qt::OddEvenFill);
                        outside += !in;
                    }
                EXPECT_GT(ink, 100);
                EXPECT_EQ(outside, 0);
            }
}
