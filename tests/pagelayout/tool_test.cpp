// The page-document tool: dump, resave and the picture of the visible layers.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "platform/PictureCodecs.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace qw;

namespace {
// Exercises the page-document tool in process through RunPageDocTool, once as the built program,
// and calls RenderPage directly on pages built in memory. SetUp saves a four-shape page in a
// temporary folder before each test; run() passes arguments to the tool and leaves its text in out
// and err for the checks that follow. Messages meant for the user go to a scoped recording
// responder, which has to exist before the call whose messages are examined. Pictures are checked
// by pixel at low resolutions, so page units have to be scaled to pixels first.
struct ToolTest : ::testing::Test {
    void SetUp() override
    {
        // Tests below assign to DrawDefaults(), so the defaults are reset before the page is built
        // and one test's pattern file does not reach the next.
        pagetest::ResetDefaults();
        TQWPage page;
        pagetest::BuildFourShapes(page);
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against a
        // document that was not written.
        ASSERT_TRUE(page.SaveToFile(doc()));
    }
    QString doc() const { return dir.filePath(QStringLiteral("four.qw6")); }
    int run(const QStringList& args)
    {
        // Tests call run() several times; clearing both strings keeps text of an earlier run from
        // satisfying a later check.
        out.clear();
        err.clear();
        QTextStream o(&out), e(&err);
        return RunPageDocTool(args, o, e);
    }
    // Each test has its own fixture object and so its own folder, removed with its files when the
    // fixture goes. Equal file names in different tests cannot meet.
    QTemporaryDir dir;
    QString out, err;
};
} // namespace

TEST_F(ToolTest, DumpListsLayersThenObjects)
{
    ASSERT_EQ(run({doc()}), 0);
    // 70000 does not fit in 16 bits; an id cut to that width would be listed as 4464.
    EXPECT_TRUE(out.contains(QStringLiteral("layers 2\n  layer 0 id=7 name=\"Front\" visible\n  layer 1 id=70000 name=\"Hidden\" hidden\n")));
    EXPECT_TRUE(out.contains(QStringLiteral("  0 type=4 (rectangle) layer=7 bounds=(100,100,400,300) pen=(color=0x000000 width=3 style=0) fill=(type=0 brush=0x0000FF style=0")));
    // Objects name their layer by id, not by position: layer=70000 is the entry listed as layer 1.
    EXPECT_TRUE(out.contains(QStringLiteral("  3 type=3 (polygon) layer=70000 bounds=(300,600,500,800)")));
    EXPECT_TRUE(out.contains(QStringLiteral("points=4 [500,100 600,200 700,100 800,250]")));
}

TEST_F(ToolTest, RefusedDocumentExitsNonZero)
{
    testsupport::WriteBytes(dir.filePath(QStringLiteral("bad.qw6")), QByteArray("not a page"));
    test::ScopedRecordingResponder rec;
    // Exit code 1 stands for a document that was refused, while 2 below stands for a command line
    // that cannot be used: an option without its value, or no arguments.
    EXPECT_EQ(run({dir.filePath(QStringLiteral("bad.qw6"))}), 1);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("bad.qw6 is not a valid Pagenfold file.")));
    EXPECT_EQ(run({doc(), QStringLiteral("--dpi")}), 2);
    EXPECT_EQ(run({}), 2);
}

TEST_F(ToolTest, PictureShowsTheVisibleLayerOnly)
{
    const QString png = dir.filePath(QStringLiteral("four.png"));
    ASSERT_EQ(run({doc(), QStringLiteral("--png"), png, QStringLiteral("--dpi"), QStringLiteral("50")}), 0) << err.toStdString();
    const QImage img = plat::ReadPng(testsupport::ReadBytes(png));
    ASSERT_EQ(img.width(), 425); // 8.5 inches at 50 dpi
    ASSERT_EQ(img.height(), 550);
    // Page units are 1/100 inch, so at 50 dpi two units make one pixel: page point (250, 200) is
    // read at pixel (125, 100). The mask drops the alpha byte, leaving 0xRRGGBB.
    auto at = [&](int pageX, int pageY) { return img.pixel(pageX / 2, pageY / 2) & 0xFFFFFF; };
    EXPECT_EQ(at(250, 200), 0xFF0000u); // inside the red rectangle (BGR 0x0000FF)
    EXPECT_EQ(at(400, 500), 0x0000FFu); // on the blue line
    EXPECT_EQ(at(400, 700), 0xFFFFFFu); // the polygon's layer is hidden
    EXPECT_EQ(at(600, 200), 0xFFFFFFu); // so is the polyline's
    int nonWhiteBelow = 0;
    // Row 280 is page position 560, below the visible line and rectangle and above the hidden
    // polygon, which spans 600 to 800 (rows 300 to 400). One coloured pixel from here down would
    // mean that the hidden layer was drawn.
    for (int y = 280; y < 550; ++y)
        for (int x = 0; x < 425; ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                ++nonWhiteBelow;
    EXPECT_EQ(nonWhiteBelow, 0);
}

TEST_F(ToolTest, TheBuiltToolRuns)
{
    // The program has to be built before this test runs; the check on the next line tells a
    // missing program from one that fails.
    const QString exe = QStringLiteral(CORVANE_BINARY_DIR "/bin/pagenfold_doc");
    ASSERT_TRUE(QFile::exists(exe));
    QProcess p;
    p.start(exe, {doc()});
    // waitForFinished gives false on a timeout as well as on a failed start. The process must also
    // have ended before the same QProcess is started again below.
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("objects 4"));
    // The first 600 bytes make a document that breaks off early. The program must end with 1 and
    // name the file on its error output.
    testsupport::WriteBytes(dir.filePath(QStringLiteral("cut.qw6")), testsupport::ReadBytes(doc()).left(600));
    p.start(exe, {dir.filePath(QStringLiteral("cut.qw6"))});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("cut.qw6"));
}

TEST_F(ToolTest, CraftedValuesRenderWithoutHarm)
{
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    TQWRectangle* r = pagetest::AddRect(page, 1, TRect{-2147483647, -2147483647, 2147483647, 2147483647});
    // Left and right are swapped at the ends of the int range, so right minus left is -4294967294,
    // which does not fit in 32 bits. Drawing has to cope with both the reversed box and the
    // overflow.
    r->Bounds = TRect{2147483647, -5, -2147483647, 300};
    r->Pen = TQWPen{99, 100000, 0xFFFFFFFF};
    r->BrushStyle = 200;
    TQWRectangle* p = pagetest::AddRect(page, 1, TRect{10, 10, 200, 200});
    p->FillType = 1;
    p->Pattern.Index = 5000;
    TQWPolygon* g = pagetest::AddShape<TQWPolygon>(page, 1, {{0, 0}, {2147483647, 5}, {-2147483647, 2147483647}});
    g->FillType = 1;
    // No such file is written to the folder. Both the second rectangle and the polygon have
    // FillType 1, so two objects ask for the library and the count below can tell one report from
    // two.
    DrawDefaults().PatternFile = dir.filePath(QStringLiteral("missing.pat"));
    test::ScopedRecordingResponder rec;
    const QImage img = RenderPage(page, 20);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 170);
    // The missing pattern library is reported once, not once per object.
    int reports = 0;
    for (const plat::Message& m : rec.messages)
        reports += m.text.contains(QStringLiteral("missing.pat")) ? 1 : 0;
    EXPECT_EQ(reports, 1);
    // At 100000 dpi the picture would be 850,000 pixels wide; a null image is the expected answer
    // to a size that is too large.
    EXPECT_TRUE(RenderPage(page, 100000).isNull());
}

TEST_F(ToolTest, PatternFillsOfHugeShapesStayBoundedAndFollowTheOutline)
{
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    ASSERT_TRUE(QFile::exists(DrawDefaults().PatternFile));
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    // At 20 dpi one pixel is five page units. The rectangle's bottom edge at 400 falls on row 80
    // and the polygon's top at 600 on row 120, so the rows sampled below, 40 and 130, lie inside
    // one shape each.
    TQWRectangle* r = pagetest::AddRect(page, 1, TRect{-2000000000, -2000000000, 2000000000, 400});
    r->FillType = 1;
    r->Pattern = TQWPatternFields{1, 3.0, 0, 0x000000, 0x00FFFF};
    TQWPolygon* g = pagetest::AddShape<TQWPolygon>(page, 1, {{0, 600}, {2000000000, 600}, {0, 2000000000}});
    g->FillType = 1;
    g->Pattern = TQWPatternFields{1, 3.0, 0, 0x000000, 0xFF00FF};
    test::ScopedRecordingResponder rec;
    const QImage img = RenderPage(page, 20);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(rec.messages.empty());
    auto background = [&](int x, int y) { return img.pixel(x, y) & 0xFFFFFF; };
    // The pattern backgrounds (yellow, then magenta) show where the shapes are.
    int yellow = 0, magenta = 0;
    for (int x = 0; x < img.width(); ++x) {
        // Colours in the pattern fields are in BGR order and pixels in RGB, so 0x00FFFF is found
        // as 0xFFFF00. Magenta reads the same both ways.
        yellow += background(x, 40) == 0xFFFF00u ? 1 : 0;
        magenta += background(x, 130) == 0xFF00FFu ? 1 : 0;
    }
    // The pattern's own marks may cover part of a row, so more than half of the 170 pixels is
    // asked for, not the full width.
    EXPECT_GT(yellow, img.width() / 2);
    EXPECT_GT(magenta, img.width() / 2);
}

// A pattern-filled polygon drawn after another one is filled only inside
// its own outline: its pattern never spills over the rest of its box.
TEST_F(ToolTest, EachPatternFilledPolygonStaysInsideItsOutline)
{
    DrawDefaults().PatternFile = QStringLiteral(CORVANE_BINARY_DIR "/bin/System/Tarnwick.Pat");
    ASSERT_TRUE(QFile::exists(DrawDefaults().PatternFile));
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    // Three triangles with their right angle at the top right of their boxes
    // (page units of 1/100 inch: at 60 dpi 200 units are 120 pixels).
    const int lefts[] = {0, 250, 500};
    const plat::COLORREF backs[] = {0x00FFFF, 0xFF00FF, 0xFFFF00};
    for (int k = 0; k < 3; ++k) {
        const int l = lefts[k];
        TQWPolygon* g = pagetest::AddShape<TQWPolygon>(page, 1, {{l, 0}, {l + 200, 0}, {l + 200, 200}});
        g->FillType = 1;
        g->Pattern = TQWPatternFields{1, 3.0, 0, 0x000000, backs[k]};
    }
    const QImage img = RenderPage(page, 60);
    ASSERT_FALSE(img.isNull());
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Converts page units to pixels at 60 dpi: 250 becomes 150 and 500 becomes 300.
        const int l = lefts[k] * 6 / 10;
        int inside = 0, outside = 0;
        // Two pixels are left out along each side of the 120-pixel box, so that its edges do not
        // count.
        for (int y = 2; y < 118; ++y)
            for (int x = l + 2; x < l + 118; ++x) {
                const bool coloured = (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFFu;
                // The slanting side runs from the top left to the bottom right, where x - l equals
                // y. Pixels within three of it belong to neither count, as the outline is drawn
                // there.
                if (x - l > y + 3)
                    inside += coloured;
                else if (x - l < y - 3)
                    outside += coloured;
            }
        // Of the 116 x 116 pixels tested, 6328 lie on each side of the band. The threshold leaves
        // room for white marks inside, while outside not a single coloured pixel is allowed.
        EXPECT_GT(inside, 5000);
        EXPECT_EQ(outside, 0);
    }
}

TEST_F(ToolTest, ADamagedObjectIsNamedAndTheRestDumped)
{
    // Object 1's PEN key loses a letter: the three objects after it are kept.
    QByteArray bytes = testsupport::ReadBytes(doc());
    const qsizetype pen = bytes.indexOf("PEN");
    ASSERT_GT(pen, 0);
    // The key becomes PEX at the same length, so everything after it stays at its offset and only
    // this object is damaged.
    bytes[pen + 2] = 'X';
    const QString damaged = dir.filePath(QStringLiteral("damaged.qw6"));
    testsupport::WriteBytes(damaged, bytes);
    test::ScopedRecordingResponder rec;
    // Losing one object is not a refusal: the tool still ends with 0 and reports the loss through
    // a message.
    ASSERT_EQ(run({damaged}), 0) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("objects 3\n"))) << out.toStdString();
    // The dump numbers the objects that were kept, from 0, so the line moves up to 0. The message
    // counts the stored objects from 1, which makes the lost rectangle object 1.
    EXPECT_TRUE(out.contains(QStringLiteral("  0 type=1 (line) layer=7"))) << out.toStdString();
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("object 1 (ID=4, rectangle)"))) << rec.messages[0].text.toStdString();
    EXPECT_FALSE(rec.messages[0].text.contains(QStringLiteral("object 2"))) << rec.messages[0].text.toStdString();
}

// A picture placed from the command line that cannot be read is refused
// with its reason and name, and the tool ends with 1 without saving.
TEST_F(ToolTest, APlacedPictureThatCannotBeReadEndsWithOne)
{
    QImage img(80, 60, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 255));
    const QByteArray png = plat::WritePng(img, plat::PngOptions{});
    const QByteArray jpeg = plat::WriteJpeg(img, 90);
    struct Case {
        const char* name;
        QByteArray bytes;
        int code;
    } cases[] = {{"cut.png", png.left(png.size() / 2), 1},
                 {"cut.jpg", jpeg.left(jpeg.size() / 3) + QByteArray("\xFF\xD9", 2), 1},
                 {"whole.png", png, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pic = dir.filePath(QString::fromLatin1(c.name));
        testsupport::WriteBytes(pic, c.bytes);
        const QString saved = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".qw6"));
        test::ScopedRecordingResponder rec;
        EXPECT_EQ(run({QStringLiteral("--place"), pic, QStringLiteral("--save"), saved}), c.code) << err.toStdString();
        // The output file must exist exactly when the run succeeded. Each case saves under its own
        // name, since the cases share one folder.
        EXPECT_EQ(QFileInfo::exists(saved), c.code == 0);
        if (c.code != 0) {
            EXPECT_TRUE(err.contains(pic)) << err.toStdString();
            EXPECT_TRUE(err.contains(QStringLiteral(": loading ["))) << err.toStdString();
            // The picture is refused without --save too. This run clears err, so it has to come
            // after the checks on the text of the first run.
            EXPECT_EQ(run({QStringLiteral("--place"), pic}), 1);
        }
    }
}

// A placed picture is checked through the row readers, as the window reads
// it, never decoded whole: a picture cut short is refused with the row
// reader's reason (the file ends before the picture does), a whole one is
// placed.
TEST_F(ToolTest, APlacedPictureIsCheckedThroughTheRowReaders)
{
    QImage img(400, 300, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    const QByteArray png = plat::WritePng(img, plat::PngOptions{});
    const QString cut = dir.filePath(QStringLiteral("cut scan.png"));
    testsupport::WriteBytes(cut, png.left(png.size() / 2));
    test::ScopedRecordingResponder rec;
    EXPECT_EQ(run({QStringLiteral("--place"), cut}), 1);
    EXPECT_TRUE(err.contains(QStringLiteral("the file ends before the picture does"))) << err.toStdString();
    // The space in the name checks that the whole path appears between the brackets.
    EXPECT_TRUE(err.contains(QStringLiteral(": loading [") + cut + "]")) << err.toStdString();
    const QString whole = dir.filePath(QStringLiteral("scan.png"));
    testsupport::WriteBytes(whole, png);
    const QString saved = dir.filePath(QStringLiteral("placed.qw6"));
    EXPECT_EQ(run({QStringLiteral("--place"), whole, QStringLiteral("--save"), saved}), 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(saved));
}
