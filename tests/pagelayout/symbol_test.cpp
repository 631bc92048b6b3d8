// Library symbols and simple shapes on the page.
#include "PageFixtures.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/SymbolFrm.h"
#include "platform/RecordingCanvas.h"
#include "platform/SafeFile.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <QRegularExpression>

using namespace qw;

namespace {

// Segments fill the record from index 0 while count keeps step, so count is both the next free
// slot and the final number. An empty list leaves count at its initial value; the list must not
// hold more segments than the record has slots for.
TSymbolRecord Record(std::initializer_list<TSymbolSegment> segs)
{
    TSymbolRecord r;
    for (const TSymbolSegment& s : segs)
        r.segments[r.count++] = s;
    return r;
}

// Each test gets a fresh fixture, so each starts from its own ten-record library in its own
// temporary directory, which QTemporaryDir removes afterwards. A test may therefore let the
// library grow without affecting the next one.
struct SymbolTest : ::testing::Test {
    void SetUp() override
    {
        // The drawing defaults outlive a single test, and some tests change them. Resetting comes
        // first, because the library path set at the end of this method must survive it.
        pagetest::ResetDefaults();
        // Record 1: a flat cross 10 wide and 4 high; record 2: a diagonal
        // twice as wide as high; records 3 to 9 empty.
        QByteArray bytes;
        // Records are addressed by their position in the file, so this first one is record 0. It
        // repeats the cross only to put the cross the tests use at index 1.
        bytes += Record({{-5, 0, 5, 0}, {0, -2, 0, 2}}).toBytes();
        bytes += Record({{-5, 0, 5, 0}, {0, -2, 0, 2}}).toBytes();
        bytes += Record({{-10, -5, 10, 5}}).toBytes();
        for (int i = 3; i < 10; ++i)
            bytes += TSymbolRecord{}.toBytes();
        testsupport::WriteBytes(lib(), bytes);
        // TQWSymbol is given only an index, never a path. Its drawing reaches the library through
        // this default.
        DrawDefaults().SymbolFile = lib();
    }
    QString lib() const { return dir.filePath(QStringLiteral("small.sym")); }
    QTemporaryDir dir;
};

// The minima start huge and the maxima hugely negative, so the first point replaces all four.
// Without any line they keep these inverted values, so lines has to be looked at before the extent
// means anything.
struct Extent {
    int minX = 1 << 30, minY = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30);
    int lines = 0;
};

// The extent of the Line records of a canvas.
Extent LineExtent(const plat::RecordingCanvas& c)
{
    static const QRegularExpression re(QStringLiteral("^Line (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+)"));
    Extent e;
    for (const QString& l : c.linesStartingWith(QStringLiteral("Line "))) {
        const auto m = re.match(l);
        for (int k : {1, 3}) {
            e.minX = std::min(e.minX, m.captured(k).toInt());
            e.maxX = std::max(e.maxX, m.captured(k).toInt());
            e.minY = std::min(e.minY, m.captured(k + 1).toInt());
            e.maxY = std::max(e.maxY, m.captured(k + 1).toInt());
        }
        ++e.lines;
    }
    return e;
}

} // namespace

TEST_F(SymbolTest, AShortLibraryGrowsTo1001RecordsOnFirstUse)
{
    test::ScopedRecordingResponder rec;
    {
        // The inner scope destroys the object before the file size is checked.
        qw::symbol_object s(lib());
        // Indices run from 0 to 1000, which makes 1001 records of 202 bytes. Index 1000, read
        // below, exists only because the library grew, and it must be empty.
        EXPECT_EQ(s.RecordCount(), 1001);
        s.ReadSymbol(2);
        EXPECT_EQ(s.Symbol.count, 1);
        s.ReadSymbol(1000);
        EXPECT_EQ(s.Symbol.count, 0);
    }
    EXPECT_EQ(QFileInfo(lib()).size(), 1001 * 202);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral(
        "Your symbol library size has been automatically expanded from 10 maximum records to the new maximum of "
        "1000 records.  File Name = ")));
    // Opened again, nothing more is said.
    qw::symbol_object again(lib());
    EXPECT_EQ(rec.messages.size(), 1u);
    // A missing library is an error; it is not created. EXPECT_THROW swallows the exception, so
    // the constructor runs once more below to check the wording.
    EXPECT_THROW(qw::symbol_object(dir.filePath(QStringLiteral("none.sym"))), std::runtime_error);
    try {
        qw::symbol_object none(dir.filePath(QStringLiteral("none.sym")));
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QStringLiteral("Error 1035, Loading Symbol File \"")));
    }
}

TEST_F(SymbolTest, TheGridRendererKeepsTheGridTheExtentRendererFillsTheBox)
{
    test::ScopedRecordingResponder rec;
    plat::RecordingCanvas grid(96);
    // The cross is 10 units wide and comes out 100 px wide, so a unit takes 10 px, as 20 units
    // across the 200 px box would give. Centred on 100, the arm runs from 50 to 150 and does not
    // reach the edges.
    DrawLibrarySymbol(lib(), 1, 0xFF, 20, 0, 0, 200, 200, grid);
    const Extent g = LineExtent(grid);
    EXPECT_EQ(g.minX, 50);
    EXPECT_EQ(g.maxX, 150);

    plat::RecordingCanvas stretched(96);
    // With equal scaling off, each axis gets its own scale: 10 units over 200 px is 20 px a unit
    // across, and 4 units over 100 px is 25 px a unit down. The cross touches all four sides.
    DrawSymbolStretched(lib(), 1, 0xFF, false, stretched, 0, 0, 200, 100, false);
    const Extent s = LineExtent(stretched);
    EXPECT_EQ(s.minX, 0);
    EXPECT_EQ(s.maxX, 200);
    EXPECT_EQ(s.minY, 0);
    EXPECT_EQ(s.maxY, 100);

    // Equal scales keep a symbol twice as wide as high in proportion,
    // centred vertically.
    plat::RecordingCanvas equal(96);
    // Record 2 is 20 by 10 units. The width allows 10 px a unit and the height 20, and the smaller
    // wins: 200 px wide, 100 px high, leaving 50 px above and below.
    DrawSymbolStretched(lib(), 2, 0xFF, false, equal, 0, 0, 200, 200, true);
    const Extent q = LineExtent(equal);
    EXPECT_EQ(q.maxX - q.minX, 200);
    EXPECT_EQ(q.minY, 50);
    EXPECT_EQ(q.maxY, 150);

    // Empty records and indices outside the library draw nothing.
    for (int index : {5, -1, 1001}) {
        plat::RecordingCanvas none(96);
        DrawSymbolStretched(lib(), index, 0xFF, true, none, 0, 0, 200, 200, true);
        // Other canvas records are allowed; only a Line record would mean that a symbol was drawn.
        // Index 1001 is the first one past the end of a grown library.
        EXPECT_TRUE(none.lines().empty() || LineExtent(none).lines == 0) << index;
    }
}

TEST_F(SymbolTest, ShapesAreDrawnInTheMiddleSquare)
{
    struct Case {
        int style;
        const char* record;
    };
    // The square's side is the shorter side of the 100 by 40 box, so it spans (100 - 40) / 2 = 30
    // to 70 across and 0 to 40 down. Styles 6 to 8 repeat the shapes of 3 to 5 with a fill. The
    // blank ending each prefix keeps 40 from also matching 400.
    for (const Case& k : {Case{3, "Ellipse 30,0,70,40 "}, Case{4, "Rectangle 30,0,70,40 "},
                          Case{5, "Polygon 50,0 30,40 70,40 "}, Case{6, "Ellipse 30,0,70,40 "},
                          Case{7, "Rectangle 30,0,70,40 "}, Case{8, "Polygon 50,0 30,40 70,40 "}}) {
        SCOPED_TRACE(k.style);
        plat::RecordingCanvas c(100);
        TExportDraw d(&c);
        // At this scale one page unit is one pixel, so the bounds can be compared directly with
        // the recorded coordinates.
        d.SetScale(100, 100, 100);
        TQWSymbol s(1);
        s.SetBounds(TRect{0, 0, 100, 40});
        s.HMargin = 0;
        s.VMargin = 0;
        s.SymStyle = std::uint8_t(k.style);
        s.FillColor = 0x00FF00;
        s.Pen = TQWPen{plat::psClear, 0, 0};
        s.Draw(d);
        bool found = false;
        for (const QString& l : c.lines())
            if (l.startsWith(QString::fromLatin1(k.record))) {
                found = true;
                // The comparison works both ways: the filled styles must show the solid brush, and
                // the outline styles must not.
                EXPECT_EQ(l.contains(QStringLiteral("brush=solid/00FF00")), k.style >= 6) << l.toStdString();
            }
        EXPECT_TRUE(found) << c.text().toStdString();
    }
    // Cross and diagonals.
    for (int style : {1, 2}) {
        plat::RecordingCanvas c(100);
        TExportDraw d(&c);
        d.SetScale(100, 100, 100);
        TQWSymbol s(1);
        s.SetBounds(TRect{0, 0, 100, 40});
        s.HMargin = 0;
        s.VMargin = 0;
        s.SymStyle = std::uint8_t(style);
        s.Draw(d);
        const Extent e = LineExtent(c);
        EXPECT_EQ(e.lines, 2);
        EXPECT_EQ(e.minX, 30);
        EXPECT_EQ(e.maxX, 70);
    }
}

TEST_F(SymbolTest, ALibrarySymbolFillsItsBoxInsideTheMargins)
{
    test::ScopedRecordingResponder rec;
    plat::RecordingCanvas c(100);
    TExportDraw d(&c);
    d.SetScale(100, 100, 100);
    TQWSymbol s(1);
    s.SetBounds(TRect{0, 0, 300, 100});
    s.HMargin = 20;
    s.VMargin = 10;
    s.SymStyle = 0;
    s.SymIndex = 1;
    // With equal scales the height would limit the cross to 20 px a unit, so it would span only 50
    // to 250. Turned off, it fills the 300 by 100 box less margins of 20 and 10: 20 to 280 across,
    // 10 to 90 down.
    s.EqualScale = false;
    s.Draw(d);
    const Extent e = LineExtent(c);
    EXPECT_EQ(e.minX, 20);
    EXPECT_EQ(e.maxX, 280);
    EXPECT_EQ(e.minY, 10);
    EXPECT_EQ(e.maxY, 90);
    // An index beyond the library shows only the frame and fill.
    s.SymIndex = 1001;
    // A fresh canvas is needed, since the first one still holds the lines of the cross.
    plat::RecordingCanvas none(100);
    TExportDraw nd(&none);
    nd.SetScale(100, 100, 100);
    s.Draw(nd);
    EXPECT_EQ(LineExtent(none).lines, 0);
    EXPECT_EQ(none.linesStartingWith(QStringLiteral("Rectangle ")).size(), 1u);
}

TEST_F(SymbolTest, BitmapAndAngleAreKeptAndEqualScaleIsTheDefault)
{
    QImage pic(4, 3, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    QByteArray bmp;
    {
        QByteArray tmp;
        TQWWriter w(tmp);
        WriteBitmapValue(w, pic);
        bmp = tmp.mid(8); // after the key
    }
    TQWPage page;
    page.Layers.Add(QStringLiteral("L"), 1, true);
    auto* s = new TQWSymbol(1);
    s->SetBounds(TRect{10, 10, 90, 90});
    s->Bitmap = bmp;
    s->Angle = 33;
    s->SymStyle = 7;
    s->FillColor = 0x0000FF;
    page.Objects.Add(s);
    const QString f = dir.filePath(QStringLiteral("s.qw6"));
    ASSERT_TRUE(page.SaveToFile(f));
    // The default changes only after the page was saved. The loaded symbol is expected to follow
    // it, so EqualScale comes from the default in force at loading.
    DrawDefaults().SymbolEqualScale = false;
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(f, false));
    auto* b = dynamic_cast<TQWSymbol*>(back.Objects.GetItem(0));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bitmap, bmp);
    EXPECT_EQ(b->Angle, 33);
    EXPECT_EQ(b->SymStyle, 7);
    EXPECT_EQ(b->FillColor, 0x0000FFu);
    EXPECT_FALSE(b->EqualScale);
    const QString f2 = dir.filePath(QStringLiteral("s2.qw6"));
    ASSERT_TRUE(back.SaveToFile(f2));
    // Saving the loaded page must reproduce the first file byte for byte, which also covers the
    // values not compared one by one above.
    EXPECT_EQ(testsupport::ReadBytes(f2), testsupport::ReadBytes(f));
}

// A file named as the library that is not one (a picture chosen under "All
// Files") is never grown or written, whichever drawing reaches it first; the
// page's drawing names it.
TEST_F(SymbolTest, AFileThatIsNotALibraryIsNeverWritten)
{
    // 277 bytes: not a whole number of 202-byte records; 404 bytes of text:
    // two "records" that do not read as symbol records.
    QByteArray png277("\x89PNG\r\n\x1a\n", 8);
    png277 += QByteArray(269, 'p');
    QByteArray text;
    // The text is 20 bytes long, so the loop stops at 420 and the cut leaves exactly 2 * 202. The
    // size alone looks like a library, so only the content can give it away.
    while (text.size() < 404)
        text += "Symbol 1: a cross.\r\n";
    text.truncate(404);
    for (const QByteArray& picture : {png277, text}) {
    SCOPED_TRACE(picture.size());
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool named; // the dialog's preview stays empty without a word
    };
    const std::vector<Case> cases = {
        {"page symbol",
         [] {
             plat::RecordingCanvas c(100);
             TExportDraw d(&c);
             d.SetScale(100, 100, 100);
             TQWSymbol s(1);
             s.SetBounds(TRect{0, 0, 300, 100});
             s.SymStyle = 0;
             s.SymIndex = 1;
             s.Draw(d);
             ReportDrawProblems();
         },
         true},
        {"symbol legend swatch",
         [this] {
             TQWSymbolLegend legend(1);
             legend.SetBounds(TRect{0, 0, 500, 500});
             QFile t(dir.filePath(QStringLiteral("s.tab")));
             EXPECT_TRUE(t.open(QIODevice::WriteOnly));
             t.write("0\t10\t1/255\t10\r\n");
             // Closing writes out the buffered row before the legend opens the table by name.
             t.close();
             legend.SetFileName(t.fileName());
             plat::RecordingCanvas c(100, plat::Size{2000, 2000});
             TExportDraw d(&c);
             d.SetScale(100, 100, 100);
             legend.Draw(d);
             ReportDrawProblems();
         },
         true},
        {"symbol dialog preview",
         [] {
             TQWSymbol s(1);
             s.SymStyle = 0;
             s.SymIndex = 1;
             TSymbolFrm dlg(s, nullptr);
             // The preview must still return an image when the library is refused.
             EXPECT_FALSE(dlg.DrawPreview(120, 120).isNull());
         },
         false},
    };
    // A file of its own per case: each drawing problem is shown once.
    QString png;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The name joins the case and the picture's size, as in "page-symbol277.png", so no two
        // rounds of either loop share a file.
        png = dir.filePath(QString::fromLatin1(k.what).replace(u' ', u'-') + QString::number(picture.size()) +
                           QStringLiteral(".png"));
        testsupport::WriteBytes(png, picture);
        // The path has to be set before draw runs, because the lambdas find the file only through
        // this default.
        DrawDefaults().SymbolFile = png;
        test::ScopedRecordingResponder rec;
        k.draw();
        EXPECT_EQ(testsupport::ReadBytes(png), picture) << "the file is not touched";
        // Wildcards on both sides of the base name, and hidden files, would also catch a temporary
        // or backup copy left beside the picture.
        EXPECT_EQ(QDir(dir.path()).entryList({QLatin1Char('*') + QFileInfo(png).completeBaseName() + QLatin1Char('*')},
                                             QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(png).fileName()});
        int named = 0;
        for (const plat::Message& m : rec.messages) {
            EXPECT_FALSE(m.text.contains(QStringLiteral("expanded"))) << m.text.toStdString();
            named += m.text.contains(png) && m.text.contains(QStringLiteral("not a symbol library"));
        }
        EXPECT_EQ(named > 0, k.named) << rec.messages.size();
    }
    // The library itself refuses it, naming it.
    try {
        qw::symbol_object lib(png);
        // Reached only if the constructor accepts the file. The failure is recorded without
        // throwing, so the catch below does not hide it.
        ADD_FAILURE() << "opened";
    } catch (const std::runtime_error& e) {
        const QString why = QString::fromStdString(e.what());
        EXPECT_TRUE(why.contains(png)) << e.what();
        EXPECT_TRUE(why.contains(QStringLiteral("not a symbol library"))) << e.what();
    }
    EXPECT_EQ(testsupport::ReadBytes(png), picture);
    }
}

// A short library is grown by writing the grown file beside it and renaming
// it over the old one: a full disk leaves the old library whole, and the
// library is read as it is, with a warning.
TEST_F(SymbolTest, ALibraryThatCannotBeGrownWholeIsKeptAsItWas)
{
    const QByteArray before = testsupport::ReadBytes(lib());
    ASSERT_EQ(before.size(), 10 * 202);
    test::ScopedRecordingResponder rec;
    // Room for 100 records is more than the old 10 but less than the 1001 needed, so writing the
    // grown file must fail.
    plat::SetSafeWriteRoomForTests(100 * 202);
    EXPECT_NO_THROW(qw::symbol_object s(lib()));
    // -1 lifts the limit again. It comes before the first ASSERT, which would leave the test early
    // and keep the limit for later ones.
    plat::SetSafeWriteRoomForTests(-1);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages.back().text.contains(lib())) << rec.messages.back().text.toStdString();
    EXPECT_EQ(testsupport::ReadBytes(lib()), before);
    // Nothing but the library may remain, so the unfinished grown file has to be gone as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("small.sym")});
    // With room it grows, keeping every record it had.
    {
        qw::symbol_object s(lib());
        EXPECT_EQ(s.RecordCount(), 1001);
    }
    // The old 2020 bytes must be the start of the grown file: new records are added only at the
    // end, and existing indices keep their symbols.
    EXPECT_EQ(testsupport::ReadBytes(lib()).left(before.size()), before);
}
