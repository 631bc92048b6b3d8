// The vector symbol library, the raster-symbol library and symbol references.
#include <gtest/gtest.h>

#include "LibraryTestHelpers.h"
#include "support/CallLogCanvas.h"

#include "foundation/LibraryError.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolLibrary.h"

#include "platform/Bytes.h"
#include "platform/Resample.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

using testsupport::CallLogCanvas;
using Shape = CallLogCanvas::ShapeCall;

namespace {

// Sets the count together with the segments, since a record whose count stays 0 is an empty
// symbol.
TSymbolRecord Symbol(std::initializer_list<TSymbolSegment> segs)
{
    TSymbolRecord r;
    r.count = std::uint16_t(segs.size());
    int i = 0;
    for (const auto& s : segs)
        r.segments[std::size_t(i++)] = s;
    return r;
}

// Holds a library path in a temporary folder without creating the file; a test writes it through
// MakeLibrary or byte by byte. Open libraries are closed in TearDown, before the folder is
// deleted.
class SymbolLibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Test.Sym"));
    }
    void TearDown() override { CloseSymbolLibraries(); }
    void MakeLibrary(const std::vector<std::pair<int, TSymbolRecord>>& records)
    {
        // Records 0 to 1000 make 1001. Writing the full length at once means that opening the file
        // does not expand it, and records not listed stay zero, which reads as empty.
        QByteArray data(1001 * kSymbolRecordSize, '\0');
        for (const auto& [index, rec] : records)
            data.replace(index * kSymbolRecordSize, kSymbolRecordSize, rec.toBytes());
        libtest::WriteBytes(path, data);
    }
    QTemporaryDir dir;
    QString path;
};

TEST_F(SymbolLibraryTest, ShortLibrariesGrowTo1001Records)
{
    // A file of 1000 records ends at record 999, so it is one short and has to grow as well.
    for (int n : {0, 1000}) {
        SCOPED_TRACE(n);
        QByteArray data(n * kSymbolRecordSize, '\0');
        // Marks the last record of the old file, so that the test can check below that growing
        // kept what was there.
        if (n > 0)
            data.replace((n - 1) * kSymbolRecordSize, kSymbolRecordSize, Symbol({{1, 2, 3, 4}}).toBytes());
        libtest::WriteBytes(path, data);
        libtest::MessageCapture messages;
        {
            symbol_object lib(path);
            lib.Symbol() = Symbol({{-10, 0, 10, 0}});
            // Record 1000 did not exist in either starting file; writing it works only because
            // opening has already expanded the library.
            lib.WriteSymbol(1000);
        }
        // 202 bytes for each of 1001 records, 202,202 in all.
        EXPECT_EQ(libtest::ReadBytes(path).size(), 1001 * 202);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].text,
                  QStringLiteral("Your symbol library size has been automatically expanded from %1 maximum records "
                                 "to the new maximum of 1000 records.  File Name = %2")
                      .arg(n)
                      .arg(path));
        EXPECT_FALSE(SymbolIsEmpty(path, 1000));
        if (n > 0) {
            // Reads the marked record through a new object, after the first has gone out of scope.
            symbol_object lib(path);
            lib.ReadSymbol(n - 1);
            EXPECT_EQ(lib.Symbol(), Symbol({{1, 2, 3, 4}}));
        }
        CloseSymbolLibraries();
    }
}

TEST_F(SymbolLibraryTest, MissingFileIsWarnedWith1035AndAbortsSilently)
{
    const QString missing = dir.filePath(QStringLiteral("gone.sym"));
    libtest::MessageCapture messages;
    CallLogCanvas canvas;
    EXPECT_THROW(DrawSymbol(missing, 1, 0, true, canvas, 0, 0, 20, 20), ESilentAbort);
    EXPECT_THROW(SymbolIsEmpty(missing, 1), ESilentAbort);
    // One warning for each of the two calls: a failed load is tried and reported again the next
    // time.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0].kind, plat::MessageKind::Warning);
    EXPECT_EQ(messages.messages[0].errorNumber, 1035);
    EXPECT_EQ(messages.messages[0].text, QStringLiteral("Loading Symbol File \"%1\"").arg(missing));
    EXPECT_TRUE(canvas.shapes.empty());
}

TEST_F(SymbolLibraryTest, RecordBeyondAShortenedFileIsError1037)
{
    MakeLibrary({});
    symbol_object lib(path);
    // Cut while the library is open, so the check made at opening has already passed. Records 0 to
    // 99 remain, and record 100 starts exactly at the new end.
    QFile::resize(path, 100 * kSymbolRecordSize);
    try {
        lib.ReadSymbol(100); // the record just past the end
        FAIL() << "no exception";
    } catch (const ELibraryError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error 1037, Loading Symbol = 100"));
    }
}

TEST_F(SymbolLibraryTest, SymbolIsCentredInTheSquareOfTheSmallerSide)
{
    MakeLibrary({{3, Symbol({{-10, 0, 10, 0}, {0, 10, 0, 10}})}});
    CallLogCanvas canvas;
    // The rectangle is 40 x 20, so the symbol gets a square of 20 around the centre (120, 60).
    // Symbol coordinates run from -10 to 10, which makes one unit one pixel here: x from -10 to 10
    // becomes 110 to 130.
    DrawSymbol(path, 3, plat::RGB(0, 128, 0), false, canvas, 100, 50, 140, 70);
    ASSERT_EQ(canvas.shapes.size(), 2u);
    EXPECT_EQ(canvas.shapes[0].kind, Shape::Line);
    EXPECT_EQ(canvas.shapes[0].r, (plat::Rect{110, 60, 130, 60}));
    EXPECT_EQ(canvas.shapes[0].pen, (plat::Pen{plat::psSolid, 0, plat::RGB(0, 128, 0)}));
    // A segment that ends where it starts is drawn as a pixel, as a line of no length might leave
    // no mark. Its y of 10 lands at 50, the top edge, so y grows upwards in a symbol and downwards
    // on the canvas.
    EXPECT_EQ(canvas.shapes[1].kind, Shape::Pixel); // a dot at the top centre
    EXPECT_EQ(canvas.shapes[1].r.left, 120);
    EXPECT_EQ(canvas.shapes[1].r.top, 50);
}

TEST_F(SymbolLibraryTest, VectorReferences)
{
    MakeLibrary({{7, Symbol({{-5, -5, 5, 5}})}, {1000, Symbol({{-5, 0, 5, 0}})}});
    // A reference is a record number with an optional colour after a backslash. A missing or
    // unreadable colour gives 0, black, but an unreadable number draws nothing. Numbers outside 0
    // to 1000 are passed over as well. 16711680 is 0xFF0000 in decimal.
    struct Case {
        const char* ref;
        bool draws;
        plat::COLORREF color;
    } cases[] = {
        {"7", true, 0},          {"7\\255", true, 255}, {"x\\255", false, 0}, {"", false, 0},
        {"1001", false, 0},      {"-1", false, 0},      {"1000\\16711680", true, 0xFF0000},
        {"7\\junk", true, 0},    {"3", false, 0}, // an empty symbol
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ref);
        CallLogCanvas canvas;
        DrawSymbolRef(path, canvas, {0, 0, 40, 40}, QString::fromLatin1(c.ref), false);
        if (!c.draws) {
            // Not even the background is erased when there is nothing to draw, so a bad reference
            // leaves what is already on the canvas.
            EXPECT_TRUE(canvas.shapes.empty());
            continue;
        }
        // Vector symbols erase the rectangle in the window colour first.
        ASSERT_EQ(canvas.shapes.size(), 2u);
        EXPECT_EQ(canvas.shapes[0].kind, Shape::FillRect);
        EXPECT_EQ(canvas.shapes[0].color, plat::clWindow);
        EXPECT_EQ(canvas.shapes[1].pen.color, c.color);
    }
}

TEST_F(SymbolLibraryTest, SymbolIsEmptyReadsRecordZero)
{
    MakeLibrary({{0, Symbol({{0, 0, 1, 1}})}});
    EXPECT_FALSE(SymbolIsEmpty(path, 0));
    EXPECT_TRUE(SymbolIsEmpty(path, 1));
    // An index outside the library counts as empty and does not raise, so callers may probe
    // without checking the range first.
    EXPECT_TRUE(SymbolIsEmpty(path, 1001));
    EXPECT_TRUE(SymbolIsEmpty(path, -1));
}

// ---------------------------------------------------------------------------
// Raster symbols

QImage SymbolPicture(int inkFromRow)
{
    // Builds a 64 x 64 test picture whose ink fills the left half from the given row down.
    // Different rows make pictures that can be told apart by a single pixel.
    QImage img(64, 64, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // Index 1 is white paper in the colour table above; the loop then sets the ink to index 0.
    img.fill(1);
    for (int y = inkFromRow; y < 64; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixel(x, y, 0);
    return img;
}

// Builds one library entry: a 32-bit name length, the name, and 64 rows of 8 bytes, 512 in all. A
// lengthOverride other than 0 writes a false length in front of the real name, for the tests with
// damaged files.
QByteArray Entry(const QByteArray& name, int inkFromRow, int lengthOverride = 0)
{
    plat::ByteWriter w;
    w.i32(lengthOverride ? lengthOverride : std::int32_t(name.size()));
    w.bytes(name);
    const QImage img = SymbolPicture(inkFromRow);
    // 64 pixels of one bit are 8 bytes, a multiple of the 4 bytes to which QImage aligns its rows,
    // so no padding gets into the entry.
    for (int y = 0; y < 64; ++y)
        w.bytes(QByteArray(reinterpret_cast<const char*>(img.constScanLine(y)), 8));
    return w.take();
}

// The tests set gRasterSymbols to a list on their own stack, so it is cleared after each of them
// to leave no pointer to a destroyed list.
class RasterSymbolTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    void TearDown() override { gRasterSymbols = nullptr; }
    QTemporaryDir dir;
};

TEST_F(RasterSymbolTest, ListIsSortedWithoutRegardToCaseAndSavedInThatOrder)
{
    const QString file = dir.filePath(QStringLiteral("a.rsf"));
    // Stored in the order that needs sorting. A plain byte comparison would leave "Star" first,
    // because upper-case letters come before lower-case ones in ASCII.
    libtest::WriteBytes(file, Entry("Star", 10) + Entry("apple", 20));
    TBMPList list;
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Name(0), QStringLiteral("apple"));
    EXPECT_EQ(list.Name(1), QStringLiteral("Star"));
    EXPECT_EQ(list.FileName(), file);
    // Sorting moves each picture along with its name: "apple" still has ink from row 20 and "Star"
    // from row 10.
    EXPECT_EQ(list.SaveToStream(), Entry("apple", 20) + Entry("Star", 10));
    // The picture bytes come back as they were: row 10 on is ink on the left.
    const QImage star = list.GetBitmap(1);
    EXPECT_EQ(star.pixelIndex(0, 9), 1);
    EXPECT_EQ(star.pixelIndex(0, 10), 0);
    EXPECT_EQ(star.pixelIndex(32, 10), 1);

    const QString saved = dir.filePath(QStringLiteral("b.rsf"));
    list.SaveToFile(saved);
    EXPECT_EQ(libtest::ReadBytes(saved), Entry("apple", 20) + Entry("Star", 10));
    // Saving under another name makes that file the list's own from then on.
    EXPECT_EQ(list.FileName(), saved);
}

TEST_F(RasterSymbolTest, FirstOfTheSameNameWins)
{
    const QString file = dir.filePath(QStringLiteral("dup.rsf"));
    libtest::WriteBytes(file, Entry("star", 50));
    TBMPList list;
    // Added before loading, to show that LoadFromFile keeps the entries already in the list and
    // adds to them.
    ASSERT_EQ(list.AddBitmap(QStringLiteral("Star"), SymbolPicture(5)), 0);
    list.LoadFromFile(file);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Name(0), QStringLiteral("Star"));
    // Ink in row 5 proves that the first picture was kept; the one in the file has none above row
    // 50.
    EXPECT_EQ(list.GetBitmap(0).pixelIndex(0, 5), 0);
    // The result is the new entry's index, or -1 when the name is taken, upper and lower case
    // being the same.
    EXPECT_EQ(list.AddBitmap(QStringLiteral("STAR"), SymbolPicture(1)), -1);
}

TEST_F(RasterSymbolTest, MissingFileBecomesAnEmptyLibrary)
{
    const QString file = dir.filePath(QStringLiteral("new.rsf"));
    libtest::MessageCapture messages;
    TBMPList list;
    list.LoadFromFile(file);
    // Loading creates the missing file and says nothing, unlike the vector library, which warns
    // and aborts.
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(RasterSymbolTest, DamagedFilesKeepTheEntriesBeforeTheDamage)
{
    const QByteArray good = Entry("one", 3);
    // Each tail follows one good entry. The zero length has 512 bytes after it, so only the length
    // itself is wrong. 0x7FFFFFF0 lies just below the largest 32-bit value, where adding a
    // position could overflow. A length of 600 exceeds the 515 bytes that follow it. The cut
    // picture has 193 of its 512 bytes, and the last tail holds two of the four bytes of a length.
    struct Case {
        const char* what;
        QByteArray tail;
    } cases[] = {
        {"zero length", Entry("", 3, 0).mid(0, 4) + QByteArray(512, 'x')},
        {"negative length", Entry("bad", 3, -5)},
        {"huge length", Entry("bad", 3, 0x7FFFFFF0)},
        {"length past the end", Entry("bad", 3, 600)},
        {"truncated picture", Entry("two", 3).left(200)},
        {"truncated length", QByteArray("\x05\x00", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("damaged.rsf"));
        libtest::WriteBytes(file, good + c.tail);
        libtest::MessageCapture messages;
        TBMPList list;
        list.LoadFromFile(file);
        EXPECT_EQ(list.Count(), 1);
        EXPECT_EQ(list.Name(0), QStringLiteral("one"));
        // After a damaged load the list has no file name, so it is not tied to the file from which
        // entries are missing.
        EXPECT_TRUE(list.FileName().isEmpty());
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0].kind, plat::MessageKind::Warning);
        // A plain warning box with OK: no window whose Cancel ends the program.
        EXPECT_EQ(messages.messages[0].buttons, unsigned(plat::ansOk));
        EXPECT_FALSE(messages.messages[0].ownWindow);
        EXPECT_TRUE(messages.messages[0].text.endsWith(QStringLiteral(" - loading [") + file + QStringLiteral("]")))
            << messages.messages[0].text.toStdString();
    }
}

TEST_F(RasterSymbolTest, DeleteOutsideTheListChangesNothing)
{
    TBMPList list;
    list.AddBitmap(QStringLiteral("a"), SymbolPicture(1));
    // Both sides of the valid range are tried, and neither call removes the entry or raises.
    // GetBitmap answers a bad index with a null image in the same way.
    list.DeleteBitmap(5);
    list.DeleteBitmap(-1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.GetBitmap(3).isNull());
    list.DeleteBitmap(0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(RasterSymbolTest, ReferencesAreMadeAndParsed)
{
    TBMPList list;
    list.AddBitmap(QStringLiteral("Star"), SymbolPicture(1));
    // The fields are the mark B, the name, two colours as decimal numbers, and B for a border or N
    // for none. 16777215 is 0xFFFFFF, white.
    EXPECT_EQ(TBMPList::MakeSymbolRef({QStringLiteral("Star"), 255, 16777215, true}),
              QStringLiteral("B\\Star\\255\\16777215\\B"));
    // Colours that cannot be read or are not there become black and white, and a missing last
    // field means no border. Marks and names are matched without regard to case, but the reference
    // keeps the name as written: "star" finds "Star" and stays "star". An unknown name gives -1
    // and still fills in the reference.
    struct Case {
        const char* text;
        int index;
        RasterSymbolRef ref;
    } cases[] = {
        {"B\\Star\\x\\y\\N", 0, {QStringLiteral("Star"), 0, 0xFFFFFF, false}},
        {"b\\star\\255\\0\\b", 0, {QStringLiteral("star"), 255, 0, true}},
        {"B\\Moon\\1\\2\\B", -1, {QStringLiteral("Moon"), 1, 2, true}},
        {"B\\Star", 0, {QStringLiteral("Star"), 0, 0xFFFFFF, false}}, // no colours, no border field
        {"B", -1, {QString(), 0, 0xFFFFFF, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new object for each row, so that no field can be left over from the row before.
        RasterSymbolRef ref;
        EXPECT_EQ(list.ParseSymbolRef(QString::fromLatin1(c.text), ref), c.index);
        EXPECT_EQ(ref, c.ref);
    }
}

TEST_F(RasterSymbolTest, DrawingColoursAndReduces)
{
    TBMPList list;
    list.AddBitmap(QStringLiteral("half"), SymbolPicture(0)); // left half ink
    // Black on white stays as it is; a red foreground turns only the ink red.
    QImage plain = list.ColoredBitmap(0, plat::clBlack, plat::clWhite);
    // The two corners stand for the two colours: column 0 is in the ink half and column 63 in the
    // paper half.
    EXPECT_EQ(plain.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(plain.pixel(63, 0), qRgb(255, 255, 255));
    QImage red = list.ColoredBitmap(0, plat::RGB(255, 0, 0), plat::clWhite);
    EXPECT_EQ(red.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(red.pixel(63, 0), qRgb(255, 255, 255));
    // A system colour is resolved.
    QImage sys = list.ColoredBitmap(0, plat::clBlack, plat::clBtnFace);
    // clBtnFace names a system colour and is no colour value itself; it has to become real red,
    // green and blue parts before it can go into a picture.
    EXPECT_EQ(sys.pixel(63, 0), qRgb(240, 240, 240));

    // Reduced to 16 x 16 with the cosine filter: the column on the ink edge
    // blends the two colours; the others stay pure.
    QImage small = plat::Resample(plain, 16, 16);
    ASSERT_EQ(small.size(), QSize(16, 16));
    EXPECT_EQ(small.pixel(0, 8), qRgb(0, 0, 0));
    EXPECT_EQ(small.pixel(15, 8), qRgb(255, 255, 255));
    // Each reduced column stands for four source columns, so the ink edge at column 32 falls
    // between columns 7 and 8.
    const int edge = qRed(small.pixel(7, 8)) + qRed(small.pixel(8, 8));
    EXPECT_GT(qRed(small.pixel(8, 8)), 0);
    EXPECT_LT(qRed(small.pixel(7, 8)), 255);
    EXPECT_GT(edge, 0);

    CallLogCanvas canvas;
    list.Draw(canvas, {10, 10, 26, 26}, 0, plat::clBlack, plat::clWhite, true);
    ASSERT_EQ(canvas.images.size(), 1u);
    EXPECT_EQ(canvas.images[0].dest, (plat::Rect{10, 10, 26, 26}));
    // The picture is reduced to the size of the target, 26 - 10 = 16, before it is handed to the
    // canvas.
    EXPECT_EQ(canvas.images[0].picture.size(), QSize(16, 16));
    ASSERT_EQ(canvas.shapes.size(), 1u);
    // The border asked for by the last argument is a separate rectangle with a pen of width 0.
    EXPECT_EQ(canvas.shapes[0].kind, Shape::Rectangle);
    EXPECT_EQ(canvas.shapes[0].pen.width, 0);
}

TEST_F(RasterSymbolTest, RasterReferenceDrawsIntoTheCentredSquareUnlessStretched)
{
    TBMPList list;
    list.AddBitmap(QStringLiteral("Star"), SymbolPicture(1));
    // DrawSymbolRef takes no raster list as an argument and finds it through this global.
    gRasterSymbols = &list;
    const QString ref = QStringLiteral("B\\Star\\0\\16777215\\N");
    CallLogCanvas square;
    DrawSymbolRef(QString(), square, {0, 0, 60, 20}, ref, false);
    ASSERT_EQ(square.images.size(), 1u);
    // The square has the smaller side, 20, and the 40 spare pixels are split evenly: it runs from
    // 20 to 40.
    EXPECT_EQ(square.images[0].dest, (plat::Rect{20, 0, 40, 20}));
    EXPECT_TRUE(square.shapes.empty()); // raster symbols do not erase
    CallLogCanvas tall;
    DrawSymbolRef(QString(), tall, {0, 0, 20, 61}, ref, false);
    ASSERT_EQ(tall.images.size(), 1u);
    // The spare height is 61 - 20 = 41. Half of it, cut to 20, comes off the top and the bottom,
    // so the odd pixel stays in the picture and makes it 21 high.
    EXPECT_EQ(tall.images[0].dest, (plat::Rect{0, 20, 20, 41}));
    CallLogCanvas stretched;
    DrawSymbolRef(QString(), stretched, {0, 0, 60, 20}, ref, true);
    ASSERT_EQ(stretched.images.size(), 1u);
    // With the last argument true the whole rectangle is used and the picture's proportions are
    // given up.
    EXPECT_EQ(stretched.images[0].dest, (plat::Rect{0, 0, 60, 20}));
    CallLogCanvas unknown;
    DrawSymbolRef(QString(), unknown, {0, 0, 60, 20}, QStringLiteral("B\\Moon\\0\\0\\N"), false);
    // A name that is not in the list draws nothing and raises nothing.
    EXPECT_TRUE(unknown.images.empty());
}

} // namespace

// A file named as the symbol library whose records do not read as symbol
// records (a 404-byte text is two "records" of text; a picture) is refused
// by name and never grown or written, whichever way it is reached.
TEST_F(SymbolLibraryTest, FilesWhoseRecordsAreNotSymbolRecordsAreRefusedAndNeverWritten)
{
    QByteArray text;
    while (text.size() < 404)
        text += "Symbol 1: a cross.\r\n";
    // 404 is exactly two records of 202 bytes, so the length looks right and only the content can
    // give the file away.
    text.truncate(404);
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    {
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
    }
    // Pads the picture to whole records for the same reason: 500 bytes would leave 96 over and get
    // 106 more, making 606 or three records. The outer remainder adds nothing when the length
    // already fits.
    png.append(QByteArray((kSymbolRecordSize - png.size() % kSymbolRecordSize) % kSymbolRecordSize, '\0'));
    for (const QByteArray& bytes : {text, png}) {
        SCOPED_TRACE(bytes.left(4).toStdString());
        // Lets go of the library from the pass before, since the next line overwrites the file
        // under the same path.
        CloseSymbolLibraries();
        libtest::WriteBytes(path, bytes);
        libtest::MessageCapture messages;
        try {
            symbol_object lib(path);
            // Records the failure without leaving the test, so the checks on drawing and on the
            // file's bytes still run.
            ADD_FAILURE() << "opened as a library";
        } catch (const ELibraryError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("not a symbol library"))) << e.message().toStdString();
        }
        CallLogCanvas canvas;
        // The second way in, by path and without an object of one's own. It must meet the same
        // refusal and may not fall back on expanding the file.
        EXPECT_THROW(DrawSymbol(path, 1, plat::clBlack, true, canvas, 0, 0, 40, 40), ELibraryError);
        for (const plat::Message& m : messages.messages)
            EXPECT_FALSE(m.text.contains(QStringLiteral("expanded"))) << m.text.toStdString();
        EXPECT_EQ(libtest::ReadBytes(path), bytes) << "the file was written";
    }
}
