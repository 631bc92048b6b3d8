// Page documents: the exact layout, reading and writing, objects of kinds
// not built yet, and damaged or crafted documents.
#include "PageFixtures.h"
#include "pagelayout/QWDocTool.h"
#include "pagelayout/QWFiler.h"
#include "pagelayout/QWPage.h"
#include "support/FileBytes.h"
#include "support/RecordingResponder.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qw;

namespace {

// The drawing defaults are shared by the whole program and several tests change them, so they are
// reset before each test. Each test also gets its own temporary folder, which is deleted with the
// fixture.
struct DocumentTest : ::testing::Test {
    void SetUp() override { pagetest::ResetDefaults(); }
    QString path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Builds a short string as the file stores it: the tag byte 6, one length byte, then the
// characters without a closing zero. "NAME" becomes 06 04 4E 41 4D 45. One length byte limits this
// form to 255 characters.
QByteArray Str(const char* s)
{
    QByteArray b;
    b.append(char(6)).append(char(qstrlen(s))).append(s);
    return b;
}

// A document with hand-made objects after the standard start.
QByteArray DocumentWithObjects(const std::function<void(TQWWriter&)>& objects)
{
    QByteArray b;
    TQWWriter w(b);
    w.WriteHeader();
    // This list encloses the whole document. The layers come first and the objects follow in a
    // list of their own under QWOBJECTS. No PAGESIZE key is written, which some tests rely on.
    w.WriteListBegin();
    TLayerTree layers;
    // Layer 3 is the one the hand-made objects name as theirs.
    layers.Add(QStringLiteral("L"), 3, true);
    WriteLayers(w, layers);
    w.WriteString(QStringLiteral("QWOBJECTS"));
    w.WriteListBegin();
    objects(w);
    // The first end closes the object list and the second the document list.
    w.WriteListEnd();
    w.WriteListEnd();
    return b;
}

// WriteData writes the contents of an object but not the list around it, so the caller has to add
// the begin and end marks.
void WriteRectObject(TQWWriter& w, int layer, TRect r)
{
    TQWRectangle o(layer);
    o.SetBounds(r);
    w.WriteListBegin();
    o.WriteData(w);
    w.WriteListEnd();
}

// A text block as a later build writes it: the base keys, RECTANGLE, its own
// keys, a picture and an embedded file.
void WritePendingObject(TQWWriter& w, int typeId, int layer)
{
    TQWRectangle base(layer);
    base.SetBounds(TRect{10, 20, 110, 220});
    // Changing TypeId before WriteData gives an ordinary rectangle's base keys the type number of
    // another kind.
    base.TypeId = std::uint8_t(typeId);
    w.WriteListBegin();
    base.WriteData(w);
    w.WriteString(QStringLiteral("TEXT"));
    w.WriteString(QStringLiteral("Borehole 7"));
    WriteFontValue(w, TQWFont{});
    w.WriteString(QStringLiteral("MARGINS"));
    w.WriteFloat(0.12);
    w.WriteFloat(0.5);
    QImage pic(3, 2, QImage::Format_RGB32);
    pic.fill(Qt::red);
    WriteBitmapValue(w, pic);
    w.WriteString(QStringLiteral("EMBEDDED"));
    w.WriteInteger(5);
    // The five raw bytes have no tag or end mark. A reader knows where they stop from the 5
    // written just before, so the two must agree.
    w.WriteRaw(QByteArray("\x00\x01\x02\x03\x04", 5));
    w.WriteListEnd();
}

} // namespace

// Compares a saved page byte by byte with a document put together by hand, so any change to a tag,
// a key's spelling or the order of the keys fails here.
TEST_F(DocumentTest, EmptyPageWithOneLayerHasTheExactLayout)
{
    TQWPage page;
    page.Layers.Add(QStringLiteral("Base"), 5, true);
    const QByteArray doc = page.DocumentBytes();
    QByteArray expected = MakeHeader();
    // Byte 1 opens a list and byte 0 closes it. This one opens the document list, which the last
    // byte appended closes.
    expected.append(char(1));
    expected.append(Str("PAGESIZE"));
    // The page size is six plain 32-bit numbers, lowest byte first and without tags: both
    // resolutions, width, height and the two margins. 300 is written as 2C 01 00 00 and 3300 as E4
    // 0C 00 00.
    for (int v : {300, 300, 2550, 3300, 75, 75})
        for (int i = 0; i < 4; ++i)
            expected.append(char((v >> (8 * i)) & 0xFF));
    expected.append(Str("LAYERS")).append(char(1));
    expected.append(Str("LAYER")).append(char(1));
    expected.append(Str("NAME")).append(Str("Base"));
    // Small integers take one byte after the tag 2, so layer id 5 is written as 02 05.
    expected.append(Str("LAYERID")).append(char(2)).append(char(5));
    // The key really ends in a small "e", and the bytes have to match. The value 9 that follows is
    // a tag standing for true, with no data after it.
    expected.append(Str("LAYERACTIVe")).append(char(9));
    // These close LAYER and then LAYERS.
    expected.append(char(0)).append(char(0));
    expected.append(Str("QWOBJECTS")).append(char(1)).append(char(0));
    expected.append(char(0));
    EXPECT_EQ(doc, expected);
}

TEST_F(DocumentTest, TickLayerIdsTakeFourBytesAndNamesKeepTheirCharacters)
{
    TQWPage page;
    // The id is too large for two bytes and the name has a character outside ASCII, so both need
    // the longer forms of storage.
    page.Layers.Add(QStringLiteral("Gel\u00e4nde"), 86400123, false);
    ASSERT_TRUE(page.SaveToFile(path("a.qw6")));
    const QByteArray doc = testsupport::ReadBytes(path("a.qw6"));
    // The sizes are given explicitly because the byte patterns are not plain text; the next one
    // contains zero bytes that would otherwise end it early. Tag 4 announces a four-byte integer.
    EXPECT_TRUE(doc.contains(QByteArray("LAYERID\x04", 8)));
    // Tag 14 hex is a UTF-8 string with a four-byte length. The length counts bytes, not
    // characters: seven letters, with the umlaut taking two bytes, make 8.
    EXPECT_TRUE(doc.contains(QByteArray("\x14\x08\x00\x00\x00Gel\xC3\xA4nde", 13)));
    TQWPage back;
    back.Clear();
    ASSERT_TRUE(back.LoadFromFile(path("a.qw6"), false));
    ASSERT_EQ(back.Layers.Count(), 1);
    EXPECT_EQ(back.Layers.Nodes[0].Text, QStringLiteral("Gel\u00e4nde"));
    EXPECT_EQ(back.Layers.Nodes[0].Id, 86400123);
    EXPECT_FALSE(back.Layers.Nodes[0].Checked);
}

TEST_F(DocumentTest, ReadingAppendsAndSetsThePageSize)
{
    // These defaults are set before the page is created, so the saved file carries this size.
    DrawDefaults().Page = TPageSettings{200, 200, 1700, 2200, 50, 40, 1650, 2160};
    TQWPage page;
    pagetest::BuildFourShapes(page);
    ASSERT_TRUE(page.SaveToFile(path("p.qw6")));
    // With the defaults back to normal, the 1700 by 2200 sheet checked below has to come from the
    // file.
    pagetest::ResetDefaults();
    TQWPage back;
    back.Layers.Add(QStringLiteral("Existing"), 1, true);
    ASSERT_TRUE(back.LoadFromFile(path("p.qw6"), false));
    // The existing layer stays in front and the two from the file follow it. The selection ends on
    // the last one, index 2.
    EXPECT_EQ(back.Layers.Count(), 3);
    EXPECT_EQ(back.Layers.Nodes[1].Text, QStringLiteral("Front"));
    EXPECT_EQ(back.Layers.Selected, 2);
    EXPECT_EQ(back.Objects.Count(), 4);
    EXPECT_EQ(back.Sheet, (TRect{0, 0, 1700, 2200}));
    // The right and bottom edges follow from the margins: 1700 - 50 = 1650 and 2200 - 40 = 2160.
    EXPECT_EQ(back.Printable, (TRect{50, 40, 1650, 2160})); // symmetric margins
    EXPECT_EQ(back.PageXResolution, 200);
    for (TQWGObject* o : back.Objects.Items())
        EXPECT_FALSE(o->Selected);
}

TEST_F(DocumentTest, ADocumentWithoutPageSizeKeepsThePage)
{
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) { WriteRectObject(w, 3, TRect{0, 0, 50, 50}); });
    testsupport::WriteBytes(path("n.qw6"), doc);
    // The width is changed before the page is created. As the document has no PAGESIZE key,
    // reading it must leave this 1234 in place.
    DrawDefaults().Page.Width = 1234;
    TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(path("n.qw6"), false));
    EXPECT_EQ(page.Sheet.right, 1234);
    EXPECT_EQ(page.Objects.Count(), 1);
}

TEST_F(DocumentTest, LayerWithoutActiveKeyIsHidden)
{
    QByteArray doc = MakeHeader();
    // The writer appends to the given buffer, which already holds the header, so WriteHeader is
    // not called again.
    TQWWriter w(doc);
    w.WriteListBegin();
    w.WriteString(QStringLiteral("LAYERS"));
    w.WriteListBegin();
    w.WriteString(QStringLiteral("LAYER"));
    w.WriteListBegin();
    w.WriteString(QStringLiteral("NAME"));
    w.WriteString(QStringLiteral("Quiet"));
    // Three ends close LAYER, LAYERS and the document. Neither an object list nor a page size is
    // needed for the read to succeed.
    w.WriteListEnd();
    w.WriteListEnd();
    w.WriteListEnd();
    testsupport::WriteBytes(path("h.qw6"), doc);
    TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(path("h.qw6"), false));
    ASSERT_EQ(page.Layers.Count(), 1);
    EXPECT_FALSE(page.Layers.Nodes[0].Checked);
    // A layer without a LAYERID key gets the id -1, just as one without the active key is hidden.
    EXPECT_EQ(page.Layers.Nodes[0].Id, -1);
}

TEST_F(DocumentTest, EveryKindRoundTripsByteIdenticalThroughTheTool)
{
    TQWPage page;
    pagetest::BuildFourShapes(page);
    // The added objects push values past the small storage forms: negative coordinates, a pen
    // width of 40000, a colour with its top bit set, layer id 70000, a name of 300 characters and
    // a negative layer id.
    TQWRectangle* patterned = pagetest::AddRect(page, 7, TRect{1000, 1000, 1500, 1400});
    patterned->FillType = 1;
    patterned->Pattern = TQWPatternFields{17, 2.345, 2, 0x0000FF, 0xEEEEEE};
    TQWRectangle* hatched = pagetest::AddRect(page, 7, TRect{-50, -60, 20, 30});
    hatched->BrushStyle = 7;
    hatched->Pen = TQWPen{6, 40000, 0x80000005};
    auto* long_ = new TQWPolyline(70000);
    // The y values climb to 6 * 40000 = 240000 and drop back to 0, so coordinates of different
    // sizes alternate within one point list.
    for (int i = 0; i < 500; ++i)
        long_->AddVertex(i * 3, (i % 7) * 40000);
    page.Objects.Add(long_);
    page.Layers.Add(QString(300, QLatin1Char('n')), -5, true);
    ASSERT_TRUE(page.SaveToFile(path("all.qw6")));

    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    ASSERT_EQ(RunPageDocTool({path("all.qw6"), QStringLiteral("--resave"), path("again.qw6")}, out, err), 0) << errText.toStdString();
    const QByteArray a = testsupport::ReadBytes(path("all.qw6"));
    EXPECT_EQ(testsupport::ReadBytes(path("again.qw6")), a);
    // Saving the resaved file once more shows that the output is stable, not just equal after one
    // pass.
    ASSERT_EQ(RunPageDocTool({path("again.qw6"), QStringLiteral("--resave"), path("third.qw6")}, out, err), 0);
    EXPECT_EQ(testsupport::ReadBytes(path("third.qw6")), a);

    // The values survive, not only the bytes.
    TQWPage back;
    ASSERT_TRUE(back.LoadFromFile(path("all.qw6"), false));
    ASSERT_EQ(back.Objects.Count(), 7);
    // The four basic shapes hold indexes 0 to 3, so the patterned rectangle is 4, the hatched one
    // 5 and the polyline 6.
    const TQWGObject* p = back.Objects.GetItem(4);
    EXPECT_EQ(p->Pattern, patterned->Pattern);
    EXPECT_EQ(p->FillType, 1);
    EXPECT_EQ(back.Objects.GetItem(5)->Bounds, (TRect{-50, -60, 20, 30}));
    EXPECT_EQ(back.Objects.GetItem(5)->Pen, hatched->Pen);
    EXPECT_EQ(static_cast<const TQWLine*>(back.Objects.GetItem(6))->VertexCount(), 500);
}

TEST_F(DocumentTest, ObjectsOfKindsNotBuiltYetAreNamedKeptAndWrittenBack)
{
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) {
        WriteRectObject(w, 3, TRect{0, 0, 50, 50});
        // The object of the other kind sits between two rectangles. The second rectangle reads
        // correctly only if the reader finds the exact end of the one before it.
        WritePendingObject(w, qwGeomira, 3);
        WriteRectObject(w, 3, TRect{60, 60, 90, 90});
    });
    testsupport::WriteBytes(path("k.qw6"), doc);
    test::ScopedRecordingResponder rec;
    TQWPage page;
    ASSERT_TRUE(page.LoadFromFile(path("k.qw6"), false));
    ASSERT_EQ(page.Objects.Count(), 3);
    EXPECT_EQ(page.Objects.GetItem(1)->TypeId, qwGeomira);
    EXPECT_EQ(page.Objects.GetItem(1)->Bounds, (TRect{10, 20, 110, 220}));
    EXPECT_EQ(page.Objects.GetItem(2)->Bounds, (TRect{60, 60, 90, 90}));
    ASSERT_EQ(rec.messages.size(), 1u);
    // The message counts objects from 1, so the object at index 1 is named as object 2. Reading
    // still succeeds, because a known kind that cannot be drawn is kept.
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("Error loading object ID=7 (object 2, plot file object)")));
    EXPECT_TRUE(rec.messages[0].text.contains(path("k.qw6")));

    // Saved back, the document is the same bytes (the page size is added).
    DrawDefaults().Page = TPageSettings{};
    ASSERT_TRUE(page.SaveToFile(path("k2.qw6")));
    TQWPage again;
    ASSERT_TRUE(again.LoadFromFile(path("k2.qw6"), false));
    ASSERT_TRUE(again.SaveToFile(path("k3.qw6")));
    // The second file already has a page size, so another load and save must not change a byte.
    EXPECT_EQ(testsupport::ReadBytes(path("k3.qw6")), testsupport::ReadBytes(path("k2.qw6")));
    const QByteArray k2 = testsupport::ReadBytes(path("k2.qw6"));
    // The saved file differs from the original before the objects, where the page size was added.
    // From QWOBJECTS to the end the original bytes must appear unbroken.
    EXPECT_TRUE(k2.contains(doc.mid(doc.indexOf("QWOBJECTS"))));
}

// Objects of kinds not drawn yet are read key by key: a string value spelled
// like a key ("RECTANGLE", "BITMAP", "EMBEDDED", ...) stays a value, and the
// object is kept and written back as it was.
TEST_F(DocumentTest, StringValuesSpelledLikeKeysStayValues)
{
    // Each case supplies the keys of one kind, with values chosen to look like keys. A reader that
    // searched for names instead of stepping from key to value would take the wrong branch.
    const struct {
        const char* what;
        int typeId;
        std::function<void(TQWWriter&)> keys;
    } cases[] = {
        {"text block", qwTextBlock,
         [](TQWWriter& w) {
             w.WriteString("TEXT");
             w.WriteString("RECTANGLE");
             w.WriteString("HALIGN");
             w.WriteInteger(1);
             WriteFontValue(w, TQWFont{});
         }},
        {"text", qwText,
         [](TQWWriter& w) {
             w.WriteString("TEXT");
             w.WriteString("BITMAP");
             w.WriteString("POINT");
             WritePointValue(w, TPoint{5, 6});
             w.WriteString("ANGLE");
             w.WriteInteger(45);
         }},
        {"symbol", qwSymbol,
         [](TQWWriter& w) {
             w.WriteString("SYMINDEX");
             w.WriteInteger(3);
             WriteColorValue(w, 0x0000FF);
         }},
        {"pattern legend", qwPatternLegend,
         [](TQWWriter& w) {
             w.WriteString("NAME");
             // Here EMBEDDED is first the value of NAME and later a real key. The real one is
             // followed by its count, 8, which is the length of "<KEY99>" plus the line break.
             w.WriteString("EMBEDDED");
             w.WriteString("COLUMNS");
             w.WriteInteger(2);
             w.WriteString("EMBEDDED");
             w.WriteInteger(8);
             w.WriteRaw(QByteArray("<KEY99>\n"));
         }},
        {"plot file object", qwGeomira,
         [](TQWWriter& w) {
             w.WriteString("EQUALSCALE");
             w.WriteBoolean(true);
             w.WriteString("NAME");
             w.WriteString("PEN");
             w.WriteString("HMARGIN");
             w.WriteFloat(0.25);
         }},
        // Rasters and world rasters are drawn kinds with a reader of their
        // own: raster_test.cpp reads the same values spelled like keys.
        {"scale bar", qwScaleBar,
         [](TQWWriter& w) {
             w.WriteString("SCALER");
             w.WriteFloat(24000);
             w.WriteString("PLOTLABELS");
             w.WriteBoolean(true);
             WriteFontValue(w, TQWFont{});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray doc = DocumentWithObjects([&](TQWWriter& w) {
            WriteRectObject(w, 3, TRect{0, 0, 50, 50});
            TQWRectangle base(3);
            base.SetBounds(TRect{10, 20, 110, 220});
            base.TypeId = std::uint8_t(c.typeId);
            w.WriteListBegin();
            base.WriteData(w);
            c.keys(w);
            w.WriteListEnd();
            // This rectangle shows that the reader is back in step after the special object; if it
            // stopped too early or too late, these bounds would be wrong.
            WriteRectObject(w, 3, TRect{60, 60, 90, 90});
        });
        testsupport::WriteBytes(path("s.qw6"), doc);
        test::ScopedRecordingResponder rec;
        TQWPage page;
        ASSERT_TRUE(page.LoadFromFile(path("s.qw6"), false)) << page.LastError().toStdString();
        ASSERT_EQ(page.Objects.Count(), 3);
        EXPECT_EQ(page.Objects.GetItem(1)->TypeId, c.typeId);
        EXPECT_EQ(page.Objects.GetItem(1)->Bounds, (TRect{10, 20, 110, 220}));
        EXPECT_EQ(page.Objects.GetItem(2)->Bounds, (TRect{60, 60, 90, 90}));
        // no object left out (those are named "object N (ID=..")
        for (const auto& m : rec.messages)
            EXPECT_FALSE(m.text.contains("(ID=")) << m.text.toStdString();
        ASSERT_TRUE(page.SaveToFile(path("s2.qw6")));
        const QByteArray saved = testsupport::ReadBytes(path("s2.qw6"));
        // The objects have to be written back byte for byte, so values that resemble keys are
        // neither moved nor dropped.
        EXPECT_TRUE(saved.contains(doc.mid(doc.indexOf("QWOBJECTS"))));
    }
}

TEST_F(DocumentTest, TypeIdOutsideTheTableStopsTheRead)
{
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) {
        WriteRectObject(w, 3, TRect{0, 0, 50, 50});
        w.WriteListBegin();
        // 14 lies outside the table of kinds. Unlike a known kind that is not drawn, it ends the
        // read with an error, so the rectangle after it is not loaded.
        w.WriteInteger(14);
        w.WriteInteger(3);
        w.WriteListEnd();
        WriteRectObject(w, 3, TRect{60, 60, 90, 90});
    });
    testsupport::WriteBytes(path("x.qw6"), doc);
    test::ScopedRecordingResponder rec;
    TQWPage page;
    EXPECT_FALSE(page.LoadFromFile(path("x.qw6"), false));
    EXPECT_EQ(page.Objects.Count(), 1); // what was read before stays
    EXPECT_EQ(page.Layers.Count(), 1);
    ASSERT_FALSE(rec.messages.empty());
    EXPECT_TRUE(rec.messages[0].text.contains(QStringLiteral("Error loading object ID=14")));
    EXPECT_TRUE(rec.messages[0].text.contains(path("x.qw6")));
}

TEST_F(DocumentTest, HeaderChecks)
{
    test::ScopedRecordingResponder rec;
    QByteArray doc = DocumentWithObjects([](TQWWriter& w) { WriteRectObject(w, 3, TRect{0, 0, 50, 50}); });
    QByteArray bad = doc;
    // Byte 0 is the length of the identifier and bytes 1 to 7 are its letters, so this turns
    // "QWR2006" into "QWRX006".
    bad[4] = 'X';
    testsupport::WriteBytes(path("bad.qw6"), bad);
    TQWPage page;
    EXPECT_FALSE(page.LoadFromFile(path("bad.qw6"), false));
    EXPECT_EQ(page.LastError(), path("bad.qw6") + QStringLiteral(" is not a valid Pagenfold file."));
    EXPECT_EQ(page.Objects.Count(), 0);

    QByteArray older = doc;
    older.replace(0, 8, QByteArray("\x07QWR2004", 8));
    testsupport::WriteBytes(path("old.qwr"), older);
    // An older identifier is not an error but leads to a question. No refuses the file and leaves
    // the page empty, which is why the later Yes gives exactly one object on the same page.
    rec.answer = plat::ansNo;
    EXPECT_FALSE(page.LoadFromFile(path("old.qwr"), false));
    EXPECT_EQ(page.Objects.Count(), 0);
    rec.answer = plat::ansYes;
    ASSERT_TRUE(page.LoadFromFile(path("old.qwr"), false));
    EXPECT_EQ(page.Objects.Count(), 1);
    // The page remembers the older header after loading. The question asked when saving depends on
    // it.
    EXPECT_EQ(HeaderIdentifier(page.Header), QStringLiteral("QWR2004"));

    // Saving a page that came from an older document asks first.
    testsupport::WriteBytes(path("keep.qw6"), QByteArray("old contents"));
    rec.answer = plat::ansCancel;
    EXPECT_FALSE(page.SaveToFile(path("keep.qw6")));
    EXPECT_EQ(testsupport::ReadBytes(path("keep.qw6")), QByteArray("old contents"));
    rec.answer = plat::ansOk;
    EXPECT_TRUE(page.SaveToFile(path("keep.qw6")));
    // Once the user agrees, the file is written with the current identifier and not the older one
    // it came from.
    EXPECT_EQ(HeaderIdentifier(testsupport::ReadBytes(path("keep.qw6"))), QStringLiteral("QWR2006"));
}

TEST_F(DocumentTest, UnknownTopLevelKeyIsACorruptedTable)
{
    // The header and the outer list are correct, so the refusal can come from the unknown key
    // alone.
    QByteArray doc = MakeHeader();
    TQWWriter w(doc);
    w.WriteListBegin();
    w.WriteString(QStringLiteral("SOMETHING"));
    w.WriteListEnd();
    testsupport::WriteBytes(path("t.qw6"), doc);
    test::ScopedRecordingResponder rec;
    TQWPage page;
    EXPECT_FALSE(page.LoadFromFile(path("t.qw6"), false));
    EXPECT_TRUE(page.LastError().contains(QStringLiteral("Invalid table or corrupted file.")));
}

TEST_F(DocumentTest, AFailedSaveLeavesTheOldDocumentWhole)
{
    TQWPage page;
    pagetest::BuildFourShapes(page);
    ASSERT_TRUE(page.SaveToFile(path("s.qw6")));
    const QByteArray before = testsupport::ReadBytes(path("s.qw6"));
    // An infinite density cannot be written, so the save fails although the page, the path and the
    // folder are otherwise in order.
    page.Objects.GetItem(0)->Pattern.Density = std::numeric_limits<double>::infinity();
    test::ScopedRecordingResponder rec;
    EXPECT_FALSE(page.SaveToFile(path("s.qw6")));
    // The earlier file must still be there in full. Writing straight into it would have left it
    // cut short when the save failed.
    EXPECT_EQ(testsupport::ReadBytes(path("s.qw6")), before);
    EXPECT_FALSE(rec.messages.empty());
    EXPECT_FALSE(page.SaveToFile(dir.filePath(QStringLiteral("no/such/folder/s.qw6"))));
}

TEST_F(DocumentTest, TruncatedDocumentsAreRefusedAtEveryByte)
{
    TQWPage page;
    pagetest::BuildFourShapes(page);
    const QByteArray doc = DocumentWithObjects([&](TQWWriter& w) {
        for (TQWGObject* o : page.Objects.Items()) {
            w.WriteListBegin();
            o->WriteData(w);
            w.WriteListEnd();
        }
        WritePendingObject(w, qwGeomira, 3);
    });
    test::ScopedRecordingResponder rec;
    // Each length from 0 to one byte short of the whole is tried. The last cut removes just the
    // final list end, and even that has to be refused.
    for (int n = 0; n < doc.size(); ++n) {
        const QString file = path(QStringLiteral("cut%1.qw6").arg(n));
        testsupport::WriteBytes(file, doc.left(n));
        TQWPage p;
        rec.messages.clear();
        EXPECT_FALSE(p.LoadFromFile(file, false)) << "cut at " << n;
        ASSERT_FALSE(rec.messages.empty()) << "cut at " << n;
        EXPECT_TRUE(p.LastError().contains(file)) << p.LastError().toStdString();
        QFile::remove(file);
    }
    testsupport::WriteBytes(path("whole.qw6"), doc);
    TQWPage p;
    // The uncut document loads, so the refusals above come from the cuts and not from something in
    // the objects.
    EXPECT_TRUE(p.LoadFromFile(path("whole.qw6"), false));
}

TEST_F(DocumentTest, CraftedLengthsAndCountsAreRefused)
{
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) {
        WriteRectObject(w, 3, TRect{0, 0, 50, 50});
        WritePendingObject(w, qwGeomira, 3);
    });
    // Finds the tag byte of the text value. The literal is in two parts because the B of
    // "Borehole" is a hex digit and would otherwise be read as part of the escape before it.
    const int text = int(doc.indexOf("\x06\x0A" "Borehole 7"));
    // Adding the length of the key's name leads to the first byte of its value, the tag that the
    // case replaces.
    const int embedded = int(doc.indexOf("EMBEDDED")) + 8;
    const int bitmap = int(doc.indexOf("BITMAP")) + 6;
    // The layers are written before the objects, so the first NAME in the file belongs to the
    // layer.
    const int layerName = int(doc.indexOf("NAME")) + 4;
    ASSERT_GT(text, 0);
    struct Case { const char* what; int at; QByteArray bytes; };
    // Numbers are stored lowest byte first, so FF FF FF 7F is 2^31 - 1 and 00 00 00 80 is 2^31, or
    // -2^31 when read as signed. The cases aim at sums that overflow, negative lengths, and
    // lengths that simply run past the end.
    const Case cases[] = {
        {"long string of 2^31 - 1 bytes", text, QByteArray("\x0C\xFF\xFF\xFF\x7F", 5)},
        {"long string of -2^31 bytes", text, QByteArray("\x0C\x00\x00\x00\x80", 5)},
        {"UTF-8 string past the end", text, QByteArray("\x14\x00\x00\x10\x00", 5)},
        {"wide string of 2^31 - 1 characters", text, QByteArray("\x12\xFF\xFF\xFF\x7F", 5)},
        {"embedded count of -2^31", embedded, QByteArray("\x04\x00\x00\x00\x80", 5)},
        {"embedded count past the end", embedded, QByteArray("\x04\x00\x00\x00\x40", 5)},
        {"bitmap size of 2^32 - 1", bitmap + 2, QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {"layer name of 2^31 bytes", layerName, QByteArray("\x0C\x00\x00\x00\x80", 5)},
    };
    test::ScopedRecordingResponder rec;
    for (const Case& c : cases) {
        QByteArray bad = doc;
        // As many bytes are replaced as are put in, so the file keeps its size and everything
        // after the damage stays where it was.
        bad.replace(c.at, c.bytes.size(), c.bytes);
        const QString file = path(QStringLiteral("crafted.qw6"));
        testsupport::WriteBytes(file, bad);
        rec.messages.clear();
        TQWPage p;
        const bool ok = p.LoadFromFile(file, false);
        // The damaged object is never kept; the read either stops with an
        // error or leaves the object out with a message.
        EXPECT_FALSE(rec.messages.empty()) << c.what;
        // The intact rectangle may remain, but the damaged object may not. When the layer name is
        // damaged, the read may end before any object.
        EXPECT_LE(p.Objects.Count(), 1) << c.what;
        if (!ok) {
            EXPECT_TRUE(p.LastError().contains(file)) << c.what;
        }
    }
}

TEST_F(DocumentTest, CraftedObjectListOfHugeCountsStaysBounded)
{
    // A polyline with far more points than it may hold, and list nesting far
    // deeper than any object uses.
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) {
        w.WriteListBegin();
        w.WriteInteger(qwPolyline);
        w.WriteInteger(3);
        w.WriteString(QStringLiteral("POINTS"));
        w.WriteListBegin();
        // A polyline holds at most 16384 points. The surplus is left out and the object is kept,
        // so a long list costs no more memory than the limit allows.
        for (int i = 0; i < 20000; ++i) {
            w.WriteInteger(i);
            w.WriteInteger(i);
        }
        w.WriteListEnd();
        w.WriteListEnd();
        w.WriteListBegin();
        w.WriteInteger(qwSymbol);
        w.WriteInteger(3);
        // None of these lists is closed. A reader that called itself for each level could run out
        // of stack, so the depth has to be limited; this object ends the read with an error.
        for (int i = 0; i < 100000; ++i)
            w.WriteListBegin();
    });
    testsupport::WriteBytes(path("deep.qw6"), doc);
    test::ScopedRecordingResponder rec;
    TQWPage page;
    EXPECT_FALSE(page.LoadFromFile(path("deep.qw6"), false));
    // The polyline was complete before the nested object stopped the read, so it stays on the
    // page.
    ASSERT_EQ(page.Objects.Count(), 1);
    EXPECT_EQ(static_cast<TQWLine*>(page.Objects.GetItem(0))->VertexCount(), 16384);
}

TEST_F(DocumentTest, OversizedFilesAreRefusedBeforeReading)
{
    QFile f(path("huge.qw6"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MakeHeader());
    // The file is one byte over the limit and starts with a correct header, so its size is the
    // reason for the refusal.
    ASSERT_TRUE(f.resize(kMaxDocumentBytes + 1)); // sparse: no disk used
    f.close();
    test::ScopedRecordingResponder rec;
    TQWPage page;
    EXPECT_FALSE(page.LoadFromFile(path("huge.qw6"), false));
    EXPECT_TRUE(page.LastError().contains(QStringLiteral("too large")));
    EXPECT_TRUE(page.LastError().contains(path("huge.qw6")));
}

// Any one byte of a document of six objects damaged: the document is either
// refused, naming the file, or read with every object it leaves out named.
// The cases that used to lose objects without a word: the length byte of a
// key (STYLE in a pen or a brush) grown over the end of the object's lists.
TEST_F(DocumentTest, EveryObjectASingleDamagedByteLeavesOutIsNamedOrTheDocumentIsRefused)
{
    const QByteArray doc = DocumentWithObjects([](TQWWriter& w) {
        // Six rectangles of the same size stand 100 apart, from left edge 10 to 510, so each is a
        // separate object.
        for (int i = 0; i < 6; ++i)
            WriteRectObject(w, 3, TRect{10 + 100 * i, 10, 90 + 100 * i, 90});
    });
    static const QRegularExpression named(QStringLiteral("object \\d+ \\(ID="));
    // Loads one damaged copy and accepts either outcome: a refusal whose error names the file, or
    // a read in which the objects kept and the objects named as left out add up to six.
    const auto check = [&](const QByteArray& bytes, const std::string& what) {
        const QString file = path(QStringLiteral("damaged.qw6"));
        testsupport::WriteBytes(file, bytes);
        test::ScopedRecordingResponder rec;
        // Damage to the header may make the file look like an older document, which leads to a
        // question. No turns that case into a refusal.
        rec.answer = plat::ansNo;
        TQWPage p;
        p.Clear();
        if (!p.LoadFromFile(file, false)) {
            EXPECT_TRUE(p.LastError().contains(file)) << what << " " << p.LastError().toStdString();
            return;
        }
        int dropped = 0;
        // Matches are counted within each message, because one message can name several objects.
        for (const plat::Message& m : rec.messages)
            dropped += int(m.text.count(named));
        EXPECT_EQ(p.Objects.Count() + dropped, 6) << what;
    };
    // Every length byte of every STYLE key, shorter and longer, into the
    // object's lists, the next object and past the end.
    int keys = 0;
    // The search text includes the length byte 5, so the position found is that of the length and
    // not of the letter S. The copy is damaged, never the original, so the next search still finds
    // its key.
    for (qsizetype at = doc.indexOf("\x05STYLE"); at >= 0; at = doc.indexOf("\x05STYLE", at + 1), ++keys)
        for (const int length : {0, 4, 6, 9, 17, 40, 120, 255}) {
            QByteArray bytes = doc;
            bytes[at] = char(length);
            check(bytes, "STYLE at " + std::to_string(at) + " length " + std::to_string(length));
        }
    // The count also guards the search itself: if the key were stored differently, the loop would
    // find nothing and the checks above would pass without testing anything.
    EXPECT_EQ(keys, 12) << "a pen and a brush for each object";
    // Every byte, one up.
    for (qsizetype at = 0; at < doc.size(); ++at) {
        QByteArray bytes = doc;
        // Each byte is raised by one in a fresh copy, so the damage never adds up; FF wraps round
        // to 0. A changed coordinate may still read as a valid object, which the check allows as
        // long as all six are accounted for.
        bytes[at] = char(bytes[at] + 1);
        check(bytes, "byte " + std::to_string(at));
    }
}
