// The pattern library file and the pattern painter.
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"
#include "support/CallLogCanvas.h"

#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/RecordLibraryFile.h"
#include "foundation/SymbolLibrary.h"
#include "platform/SafeFile.h"

#include <QBuffer>
#include <QDir>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <set>

using testsupport::CallLogCanvas;
using Shape = CallLogCanvas::ShapeCall;

namespace {

TPatternRecord HorizontalLine(int cellWidth, int cellHeight)
{
    TPatternRecord r;
    r.count = 1;
    r.cellWidth = std::uint16_t(cellWidth);
    r.cellHeight = std::uint16_t(cellHeight);
    r.segments[0] = {0, 0, std::int8_t(cellWidth), 0};
    return r;
}

class PatternLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Test.Pat"));
    }
    void TearDown() override { ClosePatternLibraries(); }

    // A complete library with the given records.
    void MakeLibrary(const std::vector<std::pair<int, TPatternRecord>>& records)
    {
        QByteArray data(1001 * kPatternRecordSize, '\0');
        for (const auto& [index, rec] : records)
            data.replace(index * kPatternRecordSize, kPatternRecordSize, rec.toBytes());
        libtest::WriteBytes(path, data);
    }

    std::vector<Shape> ShapesOf(const CallLogCanvas& c, Shape::Kind k)
    {
        std::vector<Shape> out;
        for (const Shape& s : c.shapes)
            if (s.kind == k)
                out.push_back(s);
        return out;
    }

    QTemporaryDir dir;
    QString path;
};

TEST_F(PatternLibraryTest, RecordLayoutIsLittleEndianWithInt8Segments)
{
    TPatternRecord r;
    r.count = 2;
    r.cellWidth = 0x0102;
    r.cellHeight = 15;
    r.segments[0] = {0, -1, 15, 14};
    r.segments[1] = {3, 3, 3, 3};
    const QByteArray b = r.toBytes();
    ASSERT_EQ(b.size(), 206);
    EXPECT_EQ(b.left(6), QByteArray::fromHex("020002010f00"));
    EXPECT_EQ(b.mid(6, 8), QByteArray::fromHex("00ff0f0e03030303"));
    EXPECT_EQ(TPatternRecord::fromBytes(b), r);
}

TEST_F(PatternLibraryTest, EmptyFileGrowsTo1001BlankRecordsWithMessage)
{
    libtest::WriteBytes(path, {});
    libtest::MessageCapture messages;
    {
        pattern_object lib(path);
    }
    const QByteArray data = libtest::ReadBytes(path);
    EXPECT_EQ(data.size(), 206206);
    EXPECT_EQ(data, QByteArray(206206, '\0'));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, plat::MessageKind::Information);
    EXPECT_EQ(messages.messages[0].text,
              QStringLiteral("Your pattern library size has been automatically expanded from 0 maximum records "
                             "to the new maximum of 1000 records.  File Name = ") +
                  path);
}

TEST_F(PatternLibraryTest, ShortLibrariesAreExpandedKeepingTheirRecords)
{
    // 1000 records (0 to 999) must grow too, or record 1000 is out of reach.
    for (int n : {1, 999, 1000}) {
        SCOPED_TRACE(n);
        QByteArray data(n * kPatternRecordSize, '\0');
        const TPatternRecord last = HorizontalLine(4, 3);
        data.replace((n - 1) * kPatternRecordSize, kPatternRecordSize, last.toBytes());
        libtest::WriteBytes(path, data);
        libtest::MessageCapture messages;
        {
            pattern_object lib(path);
            lib.Pattern() = HorizontalLine(7, 7);
            lib.WritePattern(1000);
        }
        EXPECT_EQ(libtest::ReadBytes(path).size(), 206206);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_TRUE(messages.messages[0].text.contains(QStringLiteral("from %1 maximum").arg(n)));
        pattern_object again(path);
        again.ReadPattern(n - 1);
        EXPECT_EQ(again.Pattern(), last);
        again.ReadPattern(1000);
        EXPECT_EQ(again.Pattern(), HorizontalLine(7, 7));
    }
}

TEST_F(PatternLibraryTest, CompleteLibraryOpensWithoutMessage)
{
    MakeLibrary({{5, HorizontalLine(2, 2)}});
    libtest::MessageCapture messages;
    pattern_object lib(path);
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(lib.RecordCount(), 1001);
}

TEST_F(PatternLibraryTest, MissingFileMessages)
{
    const QString missing = dir.filePath(QStringLiteral("none.pat"));
    try {
        pattern_object lib(missing);
        FAIL() << "no exception";
    } catch (const ELibraryError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error 1034, Loading Pattern File \"%1\"").arg(missing));
    }
    CallLogCanvas canvas;
    try {
        DrawPatternFile(missing, canvas, MakePatternFill(1, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 10, 10, false,
                        false);
        FAIL() << "no exception";
    } catch (const ELibraryError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The Pattern File [%1] is missing.").arg(missing));
    }
    EXPECT_TRUE(PatternIsEmpty(missing, 1));
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(PatternLibraryTest, ReadOutsideTheLibraryKeepsTheCurrentRecord)
{
    MakeLibrary({{3, HorizontalLine(5, 5)}});
    pattern_object lib(path);
    lib.ReadPattern(3);
    for (int bad : {-1, 1001, 100000}) {
        lib.ReadPattern(bad);
        EXPECT_EQ(lib.Pattern(), HorizontalLine(5, 5));
    }
}

TEST_F(PatternLibraryTest, ReadBeyondAShortenedFileNamesTheRecord)
{
    MakeLibrary({});
    pattern_object lib(path);
    QFile::resize(path, 10 * kPatternRecordSize);
    try {
        lib.ReadPattern(500);
        FAIL() << "no exception";
    } catch (const ELibraryError& e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(", Loading Pattern 500"))) << e.message().toStdString();
    }
}

TEST_F(PatternLibraryTest, PatternIsEmptyCases)
{
    MakeLibrary({{0, HorizontalLine(3, 3)}, {4, HorizontalLine(3, 3)}, {1000, HorizontalLine(3, 3)}});
    EXPECT_TRUE(PatternIsEmpty(path, 0)); // record 0 is never drawn
    EXPECT_FALSE(PatternIsEmpty(path, 4));
    EXPECT_TRUE(PatternIsEmpty(path, 5));
    EXPECT_FALSE(PatternIsEmpty(path, 1000));
    EXPECT_TRUE(PatternIsEmpty(path, 1001));
    EXPECT_TRUE(PatternIsEmpty(path, -3));
}

// One horizontal segment across the cell draws one line per row of cells on
// the row's baseline: top + k * cell height * scale, rounded halves to even.
TEST_F(PatternLibraryTest, HorizontalSegmentDrawsLinesOnTheRowBaselines)
{
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    CallLogCanvas canvas;
    DrawPatternFile(path, canvas, MakePatternFill(7, plat::clWhite, plat::clBlack, 3.0, 0), 0, 0, 200, 100, false,
                    true);
    // 96 ppi x density 3 x 0.02 = 5.76 pixels a unit; rows every 28.8
    // pixels: 28.8, 57.6, 86.4 and 115.2 (the last row starts above 100).
    std::set<int> rows;
    std::set<int> xs;
    for (const Shape& s : ShapesOf(canvas, Shape::Line)) {
        EXPECT_EQ(s.r.top, s.r.bottom);
        rows.insert(s.r.top);
        xs.insert(s.r.left);
        EXPECT_EQ(s.pen.color, plat::clBlack);
    }
    EXPECT_EQ(rows, (std::set<int>{29, 58, 86, 115}));
    // Cells every 57.6 pixels: 0, 57.6, 115.2, 172.8.
    EXPECT_EQ(xs, (std::set<int>{0, 58, 115, 173}));
    // Each line is completed by its end pixel.
    EXPECT_EQ(ShapesOf(canvas, Shape::Pixel).size(), ShapesOf(canvas, Shape::Line).size());
    // The background comes first.
    ASSERT_FALSE(canvas.shapes.empty());
    EXPECT_EQ(canvas.shapes.front().kind, Shape::FillRect);
    EXPECT_EQ(canvas.shapes.front().r, (plat::Rect{0, 0, 200, 100}));
    EXPECT_EQ(canvas.shapes.front().color, plat::clWhite);
}

TEST_F(PatternLibraryTest, EndPointsRoundHalvesToEven)
{
    // Density 0.78125 gives exactly 1.5 pixels a unit: baselines at 1.5, 3,
    // 4.5, 6, 7.5 round to 2, 3, 4, 6, 8.
    MakeLibrary({{2, HorizontalLine(4, 1)}});
    CallLogCanvas canvas;
    DrawPatternFile(path, canvas, MakePatternFill(2, plat::clWhite, plat::clBlack, 0.78125, 0), 0, 0, 5, 7, false,
                    false);
    std::set<int> rows;
    for (const Shape& s : ShapesOf(canvas, Shape::Line))
        rows.insert(s.r.top);
    EXPECT_EQ(rows, (std::set<int>{2, 3, 4, 6, 8}));
}

TEST_F(PatternLibraryTest, SmallDensityIsRaisedToOnePixelAUnit)
{
    MakeLibrary({{1, HorizontalLine(3, 2)}});
    CallLogCanvas canvas;
    DrawPatternFile(path, canvas, MakePatternFill(1, plat::clWhite, plat::clBlack, 0.5, 0), 10, 20, 16, 24, false,
                    false);
    std::set<std::pair<int, int>> lines;
    for (const Shape& s : ShapesOf(canvas, Shape::Line))
        lines.insert({s.r.left, s.r.top});
    // 0.96 pixels a unit becomes 1: cells 3 x 2 pixels from (10, 20).
    EXPECT_EQ(lines, (std::set<std::pair<int, int>>{{10, 22}, {13, 22}, {10, 24}, {13, 24}}));
}

TEST_F(PatternLibraryTest, DotsAreDiscsOrPixelsByPenWidth)
{
    TPatternRecord dot;
    dot.count = 1;
    dot.cellWidth = 10;
    dot.cellHeight = 10;
    dot.segments[0] = {5, 5, 5, 5};
    MakeLibrary({{9, dot}});
    // Density 50/96 gives one pixel a unit: the dot is at (left + 5, top + 10 - 5).
    const double density = 50.0 / 96.0;
    struct Case {
        int penWidth;
        bool disc;
        plat::Rect box;
    } cases[] = {{0, false, {}}, {1, false, {}}, {3, true, {4, 4, 7, 7}}, {4, true, {3, 3, 7, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.penWidth);
        CallLogCanvas canvas;
        DrawPatternFile(path, canvas, MakePatternFill(9, plat::clWhite, plat::RGB(255, 0, 0), density, c.penWidth),
                        0, 0, 10, 10, false, false);
        const auto discs = ShapesOf(canvas, Shape::Ellipse);
        const auto pixels = ShapesOf(canvas, Shape::Pixel);
        if (c.disc) {
            ASSERT_EQ(discs.size(), 1u);
            EXPECT_EQ(discs[0].r, c.box);
            EXPECT_EQ(discs[0].pen.width, 0);
            EXPECT_EQ(discs[0].brush.kind, plat::BrushKind::Solid);
            EXPECT_EQ(discs[0].brush.color, plat::RGB(255, 0, 0));
            EXPECT_TRUE(pixels.empty());
        } else {
            EXPECT_TRUE(discs.empty());
            ASSERT_EQ(pixels.size(), 1u);
            EXPECT_EQ(pixels[0].r.left, 5);
            EXPECT_EQ(pixels[0].r.top, 5);
        }
        // The pen keeps the fill's width after the dot.
        EXPECT_EQ(canvas.pen().width, c.penWidth);
    }
}

TEST_F(PatternLibraryTest, OutOfRangeNumbersDrawNothing)
{
    MakeLibrary({{7, HorizontalLine(10, 5)}, {1000, HorizontalLine(10, 5)}});
    for (int number : {0, -1, 1001, 5000}) {
        SCOPED_TRACE(number);
        CallLogCanvas canvas;
        DrawPatternFile(path, canvas, MakePatternFill(number, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 50, 50, true,
                        true);
        EXPECT_TRUE(canvas.shapes.empty());
    }
    // Directly on the object, a number outside the library must not repaint
    // the record read before.
    pattern_object lib(path);
    CallLogCanvas first;
    lib.DrawPattern(first, MakePatternFill(7, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 50, 50, false, false);
    EXPECT_FALSE(first.shapes.empty());
    CallLogCanvas second;
    lib.DrawPattern(second, MakePatternFill(1001, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 50, 50, false, false);
    EXPECT_TRUE(second.shapes.empty());
    // Record 1000 is drawable.
    CallLogCanvas last;
    DrawPatternFile(path, last, MakePatternFill(1000, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 50, 50, false, false);
    EXPECT_FALSE(ShapesOf(last, Shape::Line).empty());
}

TEST_F(PatternLibraryTest, ClippedFillPutsTheCallersClipBack)
{
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    const plat::Region callers = plat::Region::fromRect({5, 5, 300, 300});
    for (bool hadClip : {false, true}) {
        SCOPED_TRACE(hadClip);
        CallLogCanvas canvas;
        if (hadClip)
            canvas.selectClipRgn(&callers);
        DrawPatternFileClipped(path, canvas, MakePatternFill(7, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 40, 30,
                               false);
        EXPECT_EQ(canvas.hasClipRegion(), hadClip);
        if (hadClip) {
            EXPECT_EQ(*canvas.clipRegion(), callers);
        }
        EXPECT_EQ(canvas.brush().kind, plat::BrushKind::Clear);
    }
}

TEST_F(PatternLibraryTest, EmptyRecordFillsBackgroundAndOutline)
{
    MakeLibrary({});
    CallLogCanvas canvas;
    canvas.setPen(plat::Pen{plat::psDash, 1, plat::clBlack});
    DrawPatternFile(path, canvas, MakePatternFill(12, plat::RGB(1, 2, 3), plat::RGB(0, 0, 200), 3, 2), 1, 2, 30, 40,
                    true, false);
    ASSERT_EQ(canvas.shapes.size(), 2u);
    EXPECT_EQ(canvas.shapes[0].kind, Shape::FillRect);
    EXPECT_EQ(canvas.shapes[0].color, plat::RGB(1, 2, 3));
    EXPECT_EQ(canvas.shapes[1].kind, Shape::Rectangle);
    EXPECT_EQ(canvas.shapes[1].r, (plat::Rect{1, 2, 30, 40}));
    EXPECT_EQ(canvas.shapes[1].pen.color, plat::RGB(0, 0, 200));
    EXPECT_EQ(canvas.shapes[1].pen.style, plat::psDash); // the canvas's pen style
    EXPECT_EQ(canvas.shapes[1].brush.kind, plat::BrushKind::Clear);
}

TEST_F(PatternLibraryTest, CellWithoutSizeDrawsOnlyTheBackground)
{
    TPatternRecord flat = HorizontalLine(4, 0);
    MakeLibrary({{3, flat}});
    CallLogCanvas canvas;
    DrawPatternFile(path, canvas, MakePatternFill(3, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 100, 100, false,
                    false);
    ASSERT_EQ(canvas.shapes.size(), 1u);
    EXPECT_EQ(canvas.shapes[0].kind, Shape::FillRect);
}

TEST_F(PatternLibraryTest, OpenLibraryIsRereadWhenTheFileChanges)
{
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    const TPatternFill fill = MakePatternFill(7, plat::clWhite, plat::clBlack, 3, 0);
    CallLogCanvas a;
    DrawPatternFile(path, a, fill, 0, 0, 60, 30, false, false);
    const std::size_t before = a.shapes.size();

    // An edit through another library object is seen at the next fill.
    {
        pattern_object editor(path);
        editor.Pattern() = TPatternRecord{};
        editor.WritePattern(7);
    }
    CallLogCanvas b;
    DrawPatternFile(path, b, fill, 0, 0, 60, 30, false, false);
    EXPECT_EQ(b.shapes.size(), 1u); // background only

    // So is a file replaced behind our back.
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    CallLogCanvas c;
    DrawPatternFile(path, c, fill, 0, 0, 60, 30, false, false);
    EXPECT_EQ(c.shapes.size(), before);

    // And a file that went away.
    QFile::remove(path);
    CallLogCanvas d;
    EXPECT_THROW(DrawPatternFile(path, d, fill, 0, 0, 60, 30, false, false), ELibraryError);
}

TEST_F(PatternLibraryTest, DrawingErrorsNameTheFill)
{
    // A density so large that the end points leave the integer range.
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    CallLogCanvas canvas;
    try {
        DrawPatternFile(path, canvas, MakePatternFill(7, plat::clWhite, plat::clBlack, 1e12, 0), 0, 0, 60, 30, false,
                        true);
        FAIL() << "no exception";
    } catch (const ELibraryError& e) {
        EXPECT_TRUE(e.message().endsWith(
            QStringLiteral(", Error Drawing Pattern: index=7, density=1000000000000.0, dimensions=60x30")))
            << e.message().toStdString();
    }
    EXPECT_FALSE(canvas.hasClipRegion());
}

TEST(PatternFill, MakePatternFillKeepsItsArguments)
{
    const TPatternFill f = MakePatternFill(12, plat::RGB(1, 2, 3), plat::RGB(4, 5, 6), 2.5, 3);
    EXPECT_EQ(f.pattern, 12);
    EXPECT_EQ(f.background, plat::RGB(1, 2, 3));
    EXPECT_EQ(f.foreground, plat::RGB(4, 5, 6));
    EXPECT_EQ(f.density, 2.5);
    EXPECT_EQ(f.penWidth, 3);
}

} // namespace

#include "platform/QPainterCanvas.h"

namespace {

// The same fill on a real bitmap: inside the clipped 200 x 100 rectangle
// exactly the rows 29, 58 and 86 are foreground, every pixel of them.
TEST_F(PatternLibraryTest, HorizontalSegmentPixels)
{
    MakeLibrary({{7, HorizontalLine(10, 5)}});
    plat::BitmapCanvas canvas(240, 140, 96, QImage::Format_RGB32, plat::RGB(0, 255, 0));
    DrawPatternFileClipped(path, canvas, MakePatternFill(7, plat::clWhite, plat::clBlack, 3.0, 0), 0, 0, 200, 100,
                           false);
    const QImage& img = canvas.image();
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 240; ++x) {
            QRgb want;
            if (x >= 200 || y >= 100)
                want = qRgb(0, 255, 0); // outside the clip
            else if (y == 29 || y == 58 || y == 86)
                want = qRgb(0, 0, 0);
            else
                want = qRgb(255, 255, 255);
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, want & 0xFFFFFF) << "x=" << x << " y=" << y;
        }
    }
}

TEST_F(PatternLibraryTest, WideDotsArePaintedAsDiscs)
{
    TPatternRecord dot;
    dot.count = 1;
    dot.cellWidth = 20;
    dot.cellHeight = 20;
    dot.segments[0] = {10, 10, 10, 10};
    MakeLibrary({{9, dot}});
    plat::BitmapCanvas canvas(20, 20);
    DrawPatternFile(path, canvas, MakePatternFill(9, plat::clWhite, plat::clBlack, 50.0 / 96.0, 3), 0, 0, 20, 20,
                    false, true);
    // The disc's box is (9, 9)-(12, 12): 3 x 3 pixels around (10, 10).
    const QImage& img = canvas.image();
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(13, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(7, 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(10, 13) & 0xFFFFFF, 0xFFFFFFu);
}

} // namespace

namespace {
TPatternRecord Strokes(std::initializer_list<TPatternSegment> segments, int cell)
{
    TPatternRecord r;
    r.count = std::uint16_t(segments.size());
    r.cellWidth = r.cellHeight = std::uint16_t(cell);
    int i = 0;
    for (const TPatternSegment& s : segments)
        r.segments[std::size_t(i++)] = s;
    return r;
}
} // namespace

TEST_F(PatternLibraryTest, AFillBeyondTheStrokeBoundIsAHatch)
{
    // One stroke a 1-pixel cell: a rectangle of w x h pixels needs w * h
    // strokes. Just under the bound the strokes are drawn; above it (a page
    // at printer resolution) one hatched rectangle stands for them, on the
    // background, and the fill is counted for a notice.
    MakeLibrary({{5, HorizontalLine(1, 1)}});
    (void)TakeSimplifiedPatternFills();
    struct Case {
        int width, height;
        bool hatch;
    };
    for (const Case& c : {Case{400, 500, false}, Case{401, 500, true}, Case{10200, 13200, true}}) {
        SCOPED_TRACE(c.width);
        CallLogCanvas canvas(1200, plat::Size{c.width, c.height});
        DrawPatternFile(path, canvas, MakePatternFill(5, plat::clWhite, 0x0000FF, 0.01, 0), 0, 0, c.width, c.height,
                        false, true);
        const auto lines = ShapesOf(canvas, Shape::Line);
        const auto fills = ShapesOf(canvas, Shape::FillRect);
        if (!c.hatch) {
            EXPECT_EQ(lines.size(), std::size_t(c.width) * c.height);
            EXPECT_EQ(TakeSimplifiedPatternFills(), 0);
            continue;
        }
        EXPECT_TRUE(lines.empty());
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[0].color, plat::clWhite);
        EXPECT_EQ(fills[1].brush.kind, plat::BrushKind::Hatch);
        EXPECT_EQ(fills[1].brush.hatch, plat::hsHorizontal);
        EXPECT_EQ(fills[1].brush.color, plat::COLORREF(0x0000FF));
        EXPECT_EQ(fills[1].r, (plat::Rect{0, 0, c.width, c.height}));
        EXPECT_EQ(TakeSimplifiedPatternFills(), 1);
        EXPECT_EQ(TakeSimplifiedPatternFills(), 0);
        // The clip and the brush are put back as after any fill.
        EXPECT_FALSE(canvas.hasClipRegion());
        EXPECT_EQ(canvas.brush().kind, plat::BrushKind::Clear);
    }
}

TEST(PatternFill, TheHatchFollowsTheStrokesDirections)
{
    struct Case {
        const char* what;
        TPatternRecord record;
        int hatch;
    };
    const Case cases[] = {
        {"horizontal", Strokes({{0, 0, 8, 0}}, 8), plat::hsHorizontal},
        {"vertical", Strokes({{2, 0, 2, 8}}, 8), plat::hsVertical},
        {"grid", Strokes({{0, 0, 8, 0}, {0, 0, 0, 8}}, 8), plat::hsCross},
        // Pattern y grows upward: rising to the right is '/' on the device.
        {"rising", Strokes({{0, 0, 8, 8}}, 8), plat::hsBDiagonal},
        {"falling", Strokes({{0, 8, 8, 0}}, 8), plat::hsFDiagonal},
        {"both diagonals", Strokes({{0, 0, 8, 8}, {0, 8, 8, 0}}, 8), plat::hsDiagCross},
        {"mixed", Strokes({{0, 0, 8, 0}, {0, 0, 8, 8}}, 8), plat::hsDiagCross},
        {"dots", Strokes({{3, 3, 3, 3}}, 8), plat::hsDiagCross},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HatchOfPattern(c.record), c.hatch) << c.what;
}

// ---------------------------------------------------------------------------
// Only a library is a library: a file that is not a whole number of records,
// or whose records do not read as pattern records (a text, a picture), is
// refused by name, whichever way it is reached, and never written. A short
// library grows through the safe writer (a new file takes the old one's
// place), never in place.

namespace {

QByteArray PngBytes()
{
    QImage img(60, 40, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The bytes padded with zeros to a whole number of records.
QByteArray PaddedTo(QByteArray bytes, int recordSize)
{
    if (bytes.size() % recordSize)
        bytes.append(QByteArray(recordSize - bytes.size() % recordSize, '\0'));
    return bytes;
}

QByteArray TextOf(int size)
{
    QByteArray text;
    while (text.size() < size)
        text += "Sandstone, fine grained, grey.\r\n";
    return text.left(size);
}

std::uint64_t InodeOf(const QString& path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_ino) : 0;
}

} // namespace

TEST_F(PatternLibraryTest, FilesThatAreNotLibrariesAreRefusedAndNeverWritten)
{
    const QByteArray png = PngBytes();
    QByteArray partial(3 * kPatternRecordSize, '\0');
    partial.append("xyz");
    const std::vector<std::pair<const char*, QByteArray>> files = {
        {"a text of two records", TextOf(2 * kPatternRecordSize)},
        {"a 404-byte text", TextOf(404)},
        {"a picture", png},
        {"a picture of whole records", PaddedTo(png, kPatternRecordSize)},
        {"a library with a partial record", partial},
    };
    for (const auto& [what, bytes] : files) {
        SCOPED_TRACE(what);
        ClosePatternLibraries();
        libtest::WriteBytes(path, bytes);
        libtest::MessageCapture messages;
        try {
            pattern_object lib(path);
            ADD_FAILURE() << "opened as a library";
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("not a pattern library"))) << e.message().toStdString();
        }
        CallLogCanvas canvas;
        try {
            DrawPatternFile(path, canvas, MakePatternFill(1, plat::clWhite, plat::clBlack, 3, 0), 0, 0, 50, 50, false,
                            true);
            ADD_FAILURE() << "drawn";
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
        EXPECT_THROW(PatternIsEmpty(path, 1), ELibraryError);
        for (const plat::Message& m : messages.messages)
            EXPECT_FALSE(m.text.contains(QStringLiteral("expanded"))) << m.text.toStdString();
        EXPECT_EQ(libtest::ReadBytes(path), bytes) << "the file was written";
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Test.Pat")});
    }
}

TEST_F(PatternLibraryTest, AShortLibraryGrowsThroughTheSafeWriter)
{
    QByteArray data(5 * kPatternRecordSize, '\0');
    data.replace(4 * kPatternRecordSize, kPatternRecordSize, HorizontalLine(3, 3).toBytes());
    libtest::WriteBytes(path, data);
    const std::uint64_t before = InodeOf(path);
    libtest::MessageCapture messages;
    {
        pattern_object lib(path);
        EXPECT_EQ(lib.RecordCount(), 1001);
        lib.ReadPattern(4);
        EXPECT_EQ(lib.Pattern(), HorizontalLine(3, 3));
    }
    EXPECT_NE(InodeOf(path), before) << "grown in place";
    const QByteArray grown = libtest::ReadBytes(path);
    EXPECT_EQ(grown.size(), 1001 * kPatternRecordSize);
    EXPECT_EQ(grown.left(data.size()), data);
    // A library that cannot grow (a full disk, a folder the user cannot
    // write) is left whole and still used as it is: its records read, the
    // ones it lacks read as empty, and the user is warned once.
    libtest::WriteBytes(path, data);
    plat::SetSafeWriteRoomForTests(1000);
    messages.messages.clear();
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        pattern_object lib(path);
        EXPECT_EQ(lib.RecordCount(), 5);
        lib.ReadPattern(4);
        EXPECT_EQ(lib.Pattern(), HorizontalLine(3, 3));
        lib.ReadPattern(1000);
        EXPECT_EQ(lib.Pattern(), TPatternRecord{});
    }
    plat::SetSafeWriteRoomForTests(-1);
    EXPECT_EQ(libtest::ReadBytes(path), data);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].kind, plat::MessageKind::Warning);
    EXPECT_TRUE(messages.messages[0].text.contains(path)) << messages.messages[0].text.toStdString();
}

TEST(RecordLibraryFile, TheShippedLibrariesAreLibraries)
{
    QString why;
    EXPECT_EQ(CheckRecordLibrary(libtest::SystemFile(QStringLiteral("Tarnwick.Pat")), kPatternLibraryFormat, &why),
              1001)
        << why.toStdString();
    EXPECT_EQ(CheckRecordLibrary(libtest::SystemFile(QStringLiteral("Tarnwick.Sym")), kSymbolLibraryFormat, &why),
              1001)
        << why.toStdString();
    // Every record of them, not only the first thousand and one.
    for (const auto& [name, format] : {std::pair{"Tarnwick.Pat", kPatternLibraryFormat},
                                       std::pair{"Tarnwick.Sym", kSymbolLibraryFormat}}) {
        const QByteArray bytes = libtest::ReadBytes(libtest::SystemFile(QString::fromLatin1(name)));
        EXPECT_TRUE(RecordLibraryBytesAreValid(bytes, QString::fromLatin1(name), format, &why)) << why.toStdString();
    }
}

TEST(RecordLibraryFile, ARecordReadsAsALibraryRecordByItsSegmentCount)
{
    struct Case {
        QByteArray bytes;
        bool valid;
    };
    const std::vector<Case> cases = {
        {QByteArray(), true},
        {QByteArray(202, '\0'), true},
        {QByteArray::fromHex("3200") + QByteArray(200, '\x7f'), true},                   // 50 segments
        {QByteArray::fromHex("3300") + QByteArray(200, '\0'), false},                    // 51
        {QByteArray(202, '\0') + QByteArray::fromHex("0001") + QByteArray(200, '\0'), false}, // 256 in record 1
        {QByteArray(203, '\0'), false},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(RecordLibraryBytesAreValid(c.bytes, QStringLiteral("x.sym"), kSymbolLibraryFormat, &why), c.valid)
            << c.bytes.size();
        if (!c.valid) {
            EXPECT_TRUE(why.contains(QStringLiteral("x.sym"))) << why.toStdString();
        }
    }
}

// A short file of nothing but zeros named as a library is none (the program
// makes a library as an empty file and grows it whole at once): refused by
// name when opened, and never grown. An empty file and a full library of
// blank records are libraries.
TEST_F(PatternLibraryTest, AShortFileOfZerosIsNoLibraryAndIsNotGrown)
{
    struct Case {
        const char* name;
        qint64 bytes;
        std::function<void(const QString&)> open;
    };
    const std::vector<Case> cases = {
        {"zeros.pat", 10 * kPatternRecordSize, [](const QString& f) { pattern_object lib(f); }},
        {"zeros.sym", 10 * kSymbolRecordSize, [](const QString& f) { symbol_object lib(f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        libtest::WriteBytes(file, QByteArray(qsizetype(c.bytes), '\0'));
        libtest::MessageCapture messages;
        try {
            c.open(file);
            ADD_FAILURE() << "taken as a library";
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("all blank"))) << e.message().toStdString();
        }
        EXPECT_EQ(libtest::ReadBytes(file), QByteArray(qsizetype(c.bytes), '\0'));
        EXPECT_TRUE(messages.messages.empty());
    }
    // A full library of blank records opens as it is.
    libtest::WriteBytes(path, QByteArray(1001 * kPatternRecordSize, '\0'));
    pattern_object lib(path);
    EXPECT_EQ(lib.RecordCount(), 1001);
}

// A library a run only draws from (a tool's named library) is never grown:
// an empty file, which the program grows into a new library when it opens
// it for use, holds no record to draw and is refused by name, left empty;
// a library with records is taken with its count.
TEST_F(PatternLibraryTest, AnEmptyLibraryToDrawFromIsRefusedByNameAndLeftEmpty)
{
    const struct {
        const char* name;
        const TRecordLibraryFormat& format;
        qint64 records; // -1: refused
    } cases[] = {
        {"empty.pat", kPatternLibraryFormat, -1},
        {"empty.sym", kSymbolLibraryFormat, -1},
        {"full.pat", kPatternLibraryFormat, 1001},
        {"full.sym", kSymbolLibraryFormat, 1001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        const QByteArray bytes(qsizetype(c.records < 0 ? 0 : c.records * c.format.recordSize), '\0');
        libtest::WriteBytes(file, bytes);
        libtest::MessageCapture messages;
        QString why;
        EXPECT_EQ(CheckRecordLibraryToDrawFrom(file, c.format, &why), c.records);
        if (c.records < 0) {
            EXPECT_TRUE(why.contains(file)) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("empty file"))) << why.toStdString();
            EXPECT_TRUE(why.contains(QLatin1String(c.format.kind))) << why.toStdString();
        }
        EXPECT_EQ(libtest::ReadBytes(file), bytes);
        EXPECT_TRUE(messages.messages.empty());
    }
}
