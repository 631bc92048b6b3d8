// The page-document tool over texts, symbols, legends and scale bars: every
// field in the dump, the same bytes after a resave, and the picture.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "platform/PictureCodecs.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

using namespace qw;

namespace {

// Builds pages in memory, saves them in a temporary folder and checks what the page-document tool
// makes of them: its text dump, its resaved bytes and its picture. BuildEveryKind writes the
// legend tables before a legend names them, and its values and boxes are the ones that the dump
// texts and the ink rectangles are matched against. The run method calls the tool inside the test
// process and leaves its text in out and err, while one test starts the built program instead. The
// last two tests skip the tool and give extreme values and damaged files straight to the page
// code.
struct KindsToolTest : ::testing::Test {
    void SetUp() override
    {
        pagetest::ResetDefaults();
        // Both file names are set after the reset, so they hold whatever the reset puts there.
        DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
        DrawDefaults().SymbolFile = path("lib.sym");
        // QFile::copy does not overwrite an existing file. Each test has its own fixture and so
        // its own fresh folder, where the name is still free.
        QFile::copy(QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Sym"), DrawDefaults().SymbolFile);
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    int run(const QStringList& args)
    {
        // The strings hold one run's text only, so a caller that needs it longer must copy it
        // before the next run.
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return RunPageDocTool(args, o, e);
    }
    // One object of every kind this tool now draws.
    void BuildEveryKind(TQWPage& page)
    {
        // After the label come pattern, density, background, foreground and width:
        // 12/3.5/16777215/0/1 is dumped as pattern 12, density 3.5, back 0xFFFFFF, fore 0 and
        // width 1.
        testsupport::WriteBytes(path("strata.tab"), "Sandstone\t12/3.5/16777215/0/1\r\nShale\t2/3/16777215/0/0\r\n");
        // A row gives the two ends of a range, symbol/colour and a value, so the second is dumped
        // as "5 to 9", symbol 4, colour 0x00FF00 (65280), value 9.
        testsupport::WriteBytes(path("wells.tab"), "1\t5\t3/255\t1\r\n5\t9\t4/65280\t9\r\n");
        // Red is the low byte of a colour number, so 255 is red and 65280 = 0xFF00 is green.
        testsupport::WriteBytes(path("colours.tab"), "255\tRed\r\n65280\tGreen\r\n");
        page.Layers.Add(QStringLiteral("L"), 1, true);
        auto* text = new TQWText(1);
        text->Text = QStringLiteral("Hello");
        // The anchor is the bottom right corner of the box set below, because text turned by 180
        // runs back from its anchor.
        text->Origin = TPoint{400, 100};
        text->Angle = 180;
        text->Font.Size = 20;
        text->SetBounds(TRect{300, 60, 400, 100});
        page.Objects.Add(text);
        auto* block = new TQWTextBlock(1);
        block->SetBounds(TRect{100, 200, 500, 260});
        block->Text = QStringLiteral("A block of text\r\nover two paragraphs");
        block->HorzAlign = 1;
        page.Objects.Add(block);
        auto* sym = new TQWSymbol(1);
        sym->SetBounds(TRect{600, 100, 700, 200});
        sym->SymStyle = 6;
        sym->Angle = 15;
        page.Objects.Add(sym);
        auto* bar = new TQWScaleBar(1);
        bar->SetBounds(TRect{100, 300, 500, 400});
        bar->ScalePosition = 3;
        bar->Scaler = 24000;
        bar->MajorInterval = 2000;
        bar->MinorInterval = 500;
        page.Objects.Add(bar);
        auto* pat = new TQWPatternLegend(1);
        pat->SetBounds(TRect{100, 450, 600, 600});
        pat->SetFileName(path("strata.tab"));
        // The table must be named before it can be embedded. The picture test deletes this file
        // after saving, so the legend then depends on the copy in the document.
        pat->SetEmbedded(true);
        page.Objects.Add(pat);
        auto* wells = new TQWSymbolLegend(1);
        wells->SetBounds(TRect{100, 650, 600, 800});
        wells->SetFileName(path("wells.tab"));
        page.Objects.Add(wells);
        auto* colours = new TQWColorLegend(1);
        colours->SetBounds(TRect{100, 850, 600, 950});
        colours->SetFileName(path("colours.tab"));
        page.Objects.Add(colours);
    }
    QTemporaryDir dir;
    QString out, err;
};

} // namespace

TEST_F(KindsToolTest, EveryKindRoundTripsByteIdenticalAndIsDumped)
{
    test::ScopedRecordingResponder rec;
    TQWPage page;
    BuildEveryKind(page);
    ASSERT_TRUE(page.SaveToFile(path("all.qw6")));
    ASSERT_EQ(run({path("all.qw6"), QStringLiteral("--resave"), path("again.qw6")}), 0) << err.toStdString();
    // The dump below is made from the resaved file, so comparing whole files also catches
    // differences in bytes that the dump does not print.
    EXPECT_EQ(testsupport::ReadBytes(path("again.qw6")), testsupport::ReadBytes(path("all.qw6")));
    ASSERT_EQ(run({path("again.qw6")}), 0);
    const QString dump = out;
    // The seven are the text, the text block, the symbol, the scale bar and the three legends.
    EXPECT_TRUE(dump.contains(QStringLiteral("objects 7")));
    EXPECT_TRUE(dump.contains(QStringLiteral("type=5 (text)")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"Hello\" halign=0 valign=0 font=(name=\"Arial\" size=20 style=0 color=0x000000) point=400,100 angle=180")));
    EXPECT_TRUE(dump.contains(QStringLiteral("text=\"A block of text\\r\\nover two paragraphs\" halign=1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("symstyle=6 symindex=1 color=0x000000 fillcolor=0x00FFFF angle=15 hmargin=12 vmargin=12 bitmap=0 bytes")));
    // BuildEveryKind sets only the position, scaler and the two intervals. The other values here
    // are the defaults of a new bar, so changing a default breaks this line.
    EXPECT_TRUE(dump.contains(QStringLiteral("scalestyle=0 position=3 color=0x800000 scaler=24000 units=inch major=2000 minor=500 thickness=25 decimals=0 vmargin=12 hmargin=12 labels=yes start=0")));
    EXPECT_TRUE(dump.contains(QStringLiteral("table=\"strata.tab\" embedded (")));
    EXPECT_TRUE(dump.contains(QStringLiteral("entry \"Sandstone\" pattern=12 density=3.5 back=0xFFFFFF fore=0x000000 width=1")));
    EXPECT_TRUE(dump.contains(QStringLiteral("entry \"5 to 9\" symbol=4 color=0x00FF00 value=9")));
    EXPECT_TRUE(dump.contains(QStringLiteral("entry \"Green\" color=0x00FF00")));
    EXPECT_TRUE(dump.contains(QStringLiteral("linked columns=3 width=40 height=40")));
    EXPECT_FALSE(dump.contains(QStringLiteral("kept unchanged")));
}

TEST_F(KindsToolTest, TheBuiltToolRendersTextTurnedBy180Upright)
{
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* text = new TQWText(1);
    text->Text = QStringLiteral("Hello");
    text->Origin = TPoint{400, 200};
    text->Angle = 180;
    text->Font.Size = 48;
    // With no outline pen, the ink measured below comes from the filled letters.
    text->Pen = TQWPen{plat::psClear, 0, 0};
    page.Objects.Add(text);
    ASSERT_TRUE(page.SaveToFile(path("hello.qw6")));

    const QString exe = QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc");
    ASSERT_TRUE(QFile::exists(exe));
    QProcess p;
    // This is a separate process, so the defaults that SetUp changed in the test process do not
    // reach it.
    p.start(exe, {path("hello.qw6"), QStringLiteral("--png"), path("hello.png"), QStringLiteral("--dpi"),
                  QStringLiteral("150")});
    // The exit code means something only once the process has ended. The limit of a minute turns a
    // hang into a failure.
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QImage img = plat::ReadPng(testsupport::ReadBytes(path("hello.png")));
    ASSERT_FALSE(img.isNull());
    // The ink lies left of and above the anchor (6 and 3 inches at 150 dpi
    // is 600, 300): the text ends at the turned anchor.
    QRect ink;
    // Uniting an empty QRect with a pixel gives that pixel, so ink grows into the smallest box
    // around everything that is not white. The mask drops the alpha byte from the comparison.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    // A page unit is a hundredth of an inch, so the anchor's x of 400 lands on pixel 400 * 150 /
    // 100 = 600, and its y of 200 on 300. Two pixels are allowed for soft letter edges.
    EXPECT_LE(ink.right(), 600 + 2);
    EXPECT_LE(ink.bottom(), 300 + 2);
    EXPECT_GT(ink.width(), 100);

    // Read back by OCR where the machine has it: upright text reads "Hello".
    const QString ocr = QStandardPaths::findExecutable(QStringLiteral("tesseract"));
    // The skip ends the test here and marks it as skipped, but a failed position check above has
    // already been reported.
    if (ocr.isEmpty())
        GTEST_SKIP() << "no OCR program installed; the picture's position was checked";
    img.copy(ink.adjusted(-20, -20, 20, 20)).save(path("crop.png"));
    QProcess t;
    // Page segmentation mode 7 treats the picture as a single line of text, which suits the tight
    // crop.
    t.start(ocr, {path("crop.png"), QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("7")});
    ASSERT_TRUE(t.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(t.readAllStandardOutput()).trimmed(), QStringLiteral("Hello"));
}

TEST_F(KindsToolTest, ThePictureShowsEveryKind)
{
    test::ScopedRecordingResponder rec;
    TQWPage page;
    BuildEveryKind(page);
    ASSERT_TRUE(page.SaveToFile(path("all.qw6")));
    QFile::remove(path("strata.tab")); // embedded: still drawn
    // At 100 dpi one page unit is one pixel, so the rectangles below are page coordinates used
    // unchanged.
    ASSERT_EQ(run({path("all.qw6"), QStringLiteral("--png"), path("all.png"), QStringLiteral("--dpi"),
                   QStringLiteral("100")}),
              0)
        << err.toStdString();
    const QImage img = plat::ReadPng(testsupport::ReadBytes(path("all.png")));
    ASSERT_FALSE(img.isNull());
    // Both edges are counted, and the area is not clipped, so it must lie inside the picture.
    auto inkIn = [&](QRect r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    };
    EXPECT_GT(inkIn(QRect(QPoint(300, 60), QPoint(400, 100))), 50);   // the turned text
    EXPECT_GT(inkIn(QRect(QPoint(100, 200), QPoint(500, 260))), 100); // the text block
    // The symbol's box is centred on 650, 150, and this square around the centre has 21 * 21 = 441
    // pixels. More than 300 inked ones means a filled shape, not an outline.
    EXPECT_GT(inkIn(QRect(QPoint(640, 140), QPoint(660, 160))), 300); // the filled circle
    EXPECT_GT(inkIn(QRect(QPoint(100, 300), QPoint(500, 400))), 100); // the scale bar
    EXPECT_GT(inkIn(QRect(QPoint(110, 460), QPoint(160, 510))), 100); // the first pattern swatch
    EXPECT_GT(inkIn(QRect(QPoint(100, 650), QPoint(600, 800))), 50);  // the symbol legend
    // The swatch starts 12 units inside the legend's corner at 100, 850. The area has 37 * 37 =
    // 1369 pixels, so 1000 asks for a nearly solid fill.
    EXPECT_GT(inkIn(QRect(QPoint(112, 862), QPoint(148, 898))), 1000); // the red swatch
    // Drawing must not raise any message. Each recorded one becomes its own failure with its text.
    for (const plat::Message& m : rec.messages)
        ADD_FAILURE() << m.text.toStdString();
}


// Values no dialog gives, from a document written elsewhere: huge boxes,
// margins, fonts and texts draw without harm (the sanitizers watch every
// conversion) and the picture comes back.
TEST_F(KindsToolTest, CraftedValuesRenderWithoutHarm)
{
    test::ScopedRecordingResponder rec;
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    // The sides are valid integers but their distance is not: 2147483647 + 2147483647 = 4294967294
    // does not fit 32 signed bits.
    const TRect huge{-2147483647, -2147483647, 2147483647, 2147483647};
    auto* text = new TQWText(1);
    text->Text = QString(5000, QLatin1Char('W'));
    text->Font.Size = 100000;
    text->Origin = TPoint{2147483647, -2147483647};
    text->Angle = 2000000000;
    text->HorzAlign = 77;
    text->VertAlign = -3;
    page.Objects.Add(text);
    auto* block = new TQWTextBlock(1);
    // The box is written straight to the field and does not pass through SetBounds.
    block->Bounds = huge;
    // The 20000 letters have no blank to wrap at, and the line breaks after them make empty
    // paragraphs.
    block->Text = QString(20000, QLatin1Char('m')) + QStringLiteral(" a\r\n\r\n\r\n b");
    block->Font.Size = 1000;
    block->HorzAlign = 9;
    page.Objects.Add(block);
    auto* sym = new TQWSymbol(1);
    sym->Bounds = huge;
    sym->HMargin = -2147483647;
    sym->VMargin = 2147483647;
    sym->SymStyle = 0;
    sym->SymIndex = 3;
    page.Objects.Add(sym);
    for (int style : {0, 1}) {
        // The other tests here use position 3. 200 lies far outside the run of 0 to 3.
        for (std::uint8_t position : {0, 1, 2, 3, 200}) {
            auto* bar = new TQWScaleBar(1);
            bar->Bounds = huge;
            bar->ScaleStyle = std::uint8_t(style);
            bar->ScalePosition = position;
            // Dividing the major interval by this scaler gives 1e600, past the largest double of
            // about 1.8e308, so the result is infinite and must not be converted to an integer as
            // it is.
            bar->Scaler = 1e-300;
            bar->MajorInterval = 1e300;
            bar->MinorInterval = 1e-300;
            bar->Thickness = -2147483647;
            bar->HMargin = 2147483647;
            bar->Decimals = 1000;
            bar->Font.Size = -5;
            page.Objects.Add(bar);
        }
    }
    // The first label alone has 100000 characters, while the second row is an ordinary one.
    testsupport::WriteBytes(path("c.tab"), "255\t" + QByteArray(100000, 'x') + "\r\n1\t2\r\n");
    auto* legend = new TQWColorLegend(1);
    legend->Bounds = huge;
    legend->SetFileName(path("c.tab"));
    legend->Columns = -4;
    // Adding anything positive to this width, such as a margin, overflows a 32-bit integer.
    legend->EntryWidth = 2147483647;
    legend->EntryHeight = -2147483647;
    legend->HMargin = 2147483647;
    legend->Font.Size = 1000;
    page.Objects.Add(legend);
    // 600 dpi multiplies page units by 6, so coordinates that still fit at 20 dpi leave the
    // integer range here.
    for (int dpi : {20, 600}) {
        const QImage img = RenderPage(page, dpi);
        EXPECT_FALSE(img.isNull()) << dpi;
    }
}

// A document of every new kind cut short at every byte, and with bytes
// changed all through its objects: each read ends with the document read or
// refused, never a crash (the sanitizers watch every read), and what was
// read draws.
TEST_F(KindsToolTest, CutAndChangedDocumentsAreReadSafely)
{
    TQWPage page;
    BuildEveryKind(page);
    ASSERT_TRUE(page.SaveToFile(path("all.qw6")));
    const QByteArray doc = testsupport::ReadBytes(path("all.qw6"));
    // Cuts and changes start at this marker, so what comes before the objects stays whole and the
    // object readers are the ones put to the test.
    const qsizetype objects = doc.indexOf("QWOBJECTS");
    ASSERT_GT(objects, 0);
    test::ScopedRecordingResponder rec;
    int read = 0, refused = 0;
    auto attempt = [&](const QByteArray& bytes) {
        testsupport::WriteBytes(path("x.qw6"), bytes);
        // A fresh page for each attempt keeps objects of an earlier file from hiding or causing a
        // failure.
        TQWPage p;
        if (p.LoadFromFile(path("x.qw6"), false)) {
            ++read;
            RenderPage(p, 10);
        } else {
            ++refused;
        }
    };
    // The steps of 17 and 13 sample the offsets. As they are odd, they do not keep hitting the
    // same byte of four-byte fields.
    for (qsizetype n = objects; n < doc.size(); n += 17)
        attempt(doc.left(n));
    for (qsizetype i = objects; i < doc.size(); i += 13) {
        // 0xFF in the top byte of a length turns 5, 0, 0, 0 into 0xFF000005, which is negative as
        // a signed number. Zero can empty a length or wipe out a tag.
        for (char v : {char(0x00), char(0xFF)}) {
            QByteArray changed = doc;
            changed[i] = v;
            attempt(changed);
        }
    }
    // Both outcomes must occur. If every file were refused, nothing damaged would ever have been
    // drawn, and if none were, the refusals would be untested.
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}
