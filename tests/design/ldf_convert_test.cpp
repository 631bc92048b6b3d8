// The converter of the design files from before 2001: in place with the
// "~ld" backup, an "LDF2001" file with the same count that the reader then
// loads, the grid groups upgraded, pictures (bitmap and metafile) carried
// over, and damaged files refused with the old file kept.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "LdfTestUtil.h"
#include "support/RecordingResponder.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/LdfFile.h"
#include "design/TldBase.h"
#include "foundation/XmlNodes.h"
#include "platform/Bytes.h"
#include "platform/Printers.h"
#include "platform/WmfCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// One old record of 161 bytes.
class OldRecord {
public:
    // A record starts as zeros, so a field that a fixture leaves alone reads as 0, as false or as
    // a string of length 0. Byte 0 holds the type, which some tests overwrite later to turn a
    // sound record into one of another kind.
    explicit OldRecord(int type)
        : bytes(161, '\0')
    {
        bytes[0] = char(type);
    }
    // The four edges are 6-byte reals at 1, 7, 13 and 19 and end with byte 24. The fields of a
    // kind come after them, at 25 or later.
    void rect(double l, double t, double r, double b)
    {
        real6(1, l);
        real6(7, t);
        real6(13, r);
        real6(19, b);
    }
    void u8(int off, int v) { bytes[off] = char(v); }
    // The writer encodes the value, which then replaces exactly as many bytes as it has, so the
    // record stays 161 bytes long. The other numeric setters work alike; a wrong width would shift
    // the fields behind it and the records that follow in the file.
    void i16(int off, int v)
    {
        plat::ByteWriter w;
        w.i16(std::int16_t(v));
        bytes.replace(off, 2, w.data());
    }
    void i32(int off, std::int32_t v)
    {
        plat::ByteWriter w;
        w.i32(v);
        bytes.replace(off, 4, w.data());
    }
    void f32(int off, float v)
    {
        plat::ByteWriter w;
        w.f32(v);
        bytes.replace(off, 4, w.data());
    }
    void real6(int off, double v)
    {
        plat::ByteWriter w;
        w.real48(v);
        bytes.replace(off, 6, w.data());
    }
    // A string is one length byte and then its characters, with no closing zero: "WELL LOG" at 76
    // puts 8 into byte 76 and the letters into 77 to 84. The field's width is not checked here, so
    // the caller keeps the text within it.
    void str(int off, const char* s)
    {
        const QByteArray b(s);
        bytes[off] = char(b.size());
        bytes.replace(off + 1, b.size(), b);
    }
    QByteArray bytes;
    // OldFile writes these bytes straight behind the record; they stay empty for kinds without a
    // picture. The record has to carry their length at offset 26.
    QByteArray after; // picture data
};

// The order is part of the fixture, because tests reach the entities by position: 3 and 4 are the
// pictures, 7 the scale bar, 8 the curve and 16 the well column. A record inserted before these
// moves the numbers.
std::vector<OldRecord> OldRecords()
{
    std::vector<OldRecord> v;
    {
        OldRecord r(etStaticText);
        r.rect(0.5, 0.25, 2.5, 0.5);
        r.u8(25, dsHeader1);
        r.str(38, "Arial");
        r.i16(71, 14);
        r.str(76, "WELL LOG");
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderLine);
        r.rect(0.5, 1.0, 3.5, 1.0);
        r.u8(25, dsHeader1);
        r.real6(26, 0.5);
        r.real6(32, 1.0);
        r.real6(38, 3.5);
        r.real6(44, 1.0);
        r.i16(50, 2);
        r.i32(52, 0x0000FF);
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderRectangle);
        r.rect(0.25, 0.1, 8.0, 1.9);
        r.u8(25, dsHeader1);
        r.i16(26, 1);
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderPicture);
        r.rect(6.0, 0.2, 7.0, 0.7);
        r.u8(25, dsHeader1);
        QImage img(6, 3, QImage::Format_RGB32);
        img.fill(qRgb(0, 128, 0));
        r.after = BmpFromPicture32(img);
        // The length comes from the finished bytes, so it agrees with what OldFile appends. The
        // damage test overwrites this same field to claim more than the file holds.
        r.i32(26, std::int32_t(r.after.size()));
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderPicture);
        r.rect(7.0, 0.2, 8.0, 0.7);
        r.u8(25, dsHeader1);
        // 40 by 20 gives the aspect ratio of 2 that is checked after the conversion. The brush
        // colour has red in its low byte, so 0x0000FF comes back as qRed 255.
        plat::WmfCanvas wmf(plat::Size{40, 20}, 96, false);
        wmf.fillRect(plat::Rect{0, 0, 40, 20}, plat::Brush::solid(0x0000FF));
        r.after = wmf.finish();
        r.i32(26, std::int32_t(r.after.size()));
        // Byte 30 is what tells this metafile from the bitmap before it, whose byte 30 stays 0.
        r.u8(30, 1);
        v.push_back(r);
    }
    {
        OldRecord r(etLithology);
        r.rect(0.5, 0, 1.0, 1);
        // Offset 25 held the section in the header records above; here it is the length byte of
        // the name. Offsets therefore hold for one kind only, and body columns set no section at
        // all.
        r.str(25, "LITH");
        v.push_back(r);
    }
    {
        OldRecord r(etDescription);
        r.rect(1.0, 0, 3.0, 1);
        r.str(25, "Arial");
        r.i16(58, 8);
        r.str(61, "LITH");
        r.u8(82, 1);
        v.push_back(r);
    }
    {
        // Negative label offset and negative angle.
        OldRecord r(etScaleBar);
        r.rect(0.25, 0, 0.5, 1);
        r.real6(26, 0.4);
        r.real6(32, 0.0);
        r.real6(38, 0.1);
        r.real6(44, 0.0);
        r.real6(50, 0.05);
        r.real6(56, 10.0);
        r.real6(62, 2.0);
        r.real6(68, -0.15);
        r.str(74, "Arial");
        r.i16(107, 8);
        r.i16(112, -90);
        v.push_back(r);
    }
    {
        // Filled: STYLE 4 whatever the style byte holds.
        OldRecord r(etCurve);
        r.rect(3.0, 0, 4.0, 1);
        // The scale runs from 0 up to 150, so the converted curve is expected to have L2R true and
        // MAX 150.
        r.real6(25, 0.0);
        r.real6(31, 150.0);
        r.u8(37, 1);
        r.u8(38, 1);
        r.i32(39, 0x00FF00);
        r.i16(46, 4);  // horizontal grid MIN
        r.i16(48, 2);  // MAJ
        r.u8(61, 1);   // PLOT
        r.real6(62, 5.0);
        r.real6(68, 20.0);
        r.u8(84, 1);   // PLOT
        r.str(85, "GAMMA");
        r.u8(107, 2);
        v.push_back(r);
    }
    {
        OldRecord r(etHistogram);
        r.rect(4.0, 0, 5.0, 1);
        r.real6(31, 100.0);
        r.str(82, "RQD");
        v.push_back(r);
    }
    {
        OldRecord r(etFillBar);
        r.rect(5.0, 0, 5.5, 1);
        r.str(30, "FILL");
        v.push_back(r);
    }
    {
        OldRecord r(etTextColumn);
        r.rect(5.5, 0, 6.5, 1);
        r.str(25, "Arial");
        r.i16(58, 8);
        r.str(62, "NOTES");
        v.push_back(r);
    }
    {
        OldRecord r(etPatternPercent);
        r.rect(6.5, 0, 7.0, 1);
        r.str(25, "PCT");
        v.push_back(r);
    }
    {
        OldRecord r(etSymbolColumn);
        r.rect(7.0, 0, 7.5, 1);
        r.str(26, "SYM");
        v.push_back(r);
    }
    {
        OldRecord r(etVertLine);
        r.rect(3.0, 0, 3.0, 1);
        r.real6(25, 3.0);
        v.push_back(r);
    }
    {
        OldRecord r(etRasterColumn);
        r.rect(7.5, 0, 8.0, 1);
        r.str(27, "CORE");
        v.push_back(r);
    }
    {
        OldRecord r(etWellColumn);
        r.rect(8.0, 0, 8.25, 1);
        r.str(26, "WELL");
        // This field is a 4-byte float, unlike the 6-byte reals of the location.
        r.f32(47, 6.0f);
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderSymbol);
        r.rect(1.0, 1.2, 1.3, 1.5);
        r.i32(26, 3);
        r.u8(34, dsHeader1);
        v.push_back(r);
    }
    {
        OldRecord r(etHeaderPattern);
        r.rect(1.5, 1.2, 1.8, 1.5);
        r.i32(26, 5);
        r.f32(30, 2.0f);
        r.u8(39, dsHeader1);
        v.push_back(r);
    }
    return v;
}

// The old header is 14 bytes, a 16-bit count and two 6-byte heights, and has no version text. The
// records start at byte 14, an offset that the truncation cases rely on.
QByteArray OldFile(const std::vector<OldRecord>& records)
{
    plat::ByteWriter w;
    w.u16(std::uint16_t(records.size()));
    w.real48(2.0);
    // The negative height is expected back as a header 2 height of 0, not as -1.
    w.real48(-1.0); // no header 2
    for (const OldRecord& r : records) {
        w.bytes(r.bytes);
        w.bytes(r.after);
    }
    return w.data();
}

using ldftest::ReadBytes;
using ldftest::WriteFile;

// The entity is checked through the element it saves, so private fields can be compared too.
// "<missing>" keeps an absent child apart from one with an empty text.
QString ChildText(TldBase& e, const char* key)
{
    QDomDocument doc;
    const QDomElement x = designtest::SaveOne(e, doc, "SECTION");
    const QDomElement c = XmlFindChild(x, QString::fromLatin1(key));
    return c.isNull() ? QStringLiteral("<missing>") : c.text();
}

class LdfConvert : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterBuiltInEntityClasses();
        // With no printer the page size comes from the settings, so the result does not depend on
        // the machine. TearDown undoes this for the tests that run afterwards.
        plat::UseNoPrinter();
    }
    void TearDown() override { plat::ResetPrinters(); }
    QTemporaryDir dir;
    // While its answer is unset, a question counts as answered No; the tests also read the
    // recorded messages from it.
    test::ScopedRecordingResponder responder;
};

} // namespace

TEST_F(LdfConvert, InPlaceLeavesTheBackupAndAnLdf2001FileWithTheSameCount)
{
    const QByteArray old = OldFile(OldRecords());
    const QString path = WriteFile(dir, QStringLiteral("old.ldf"), old);
    // The same path as input and output means a conversion in place, the case that makes a backup.
    ASSERT_TRUE(ConvertOldLdf(path, path));
    const QString backup = dir.filePath(QStringLiteral("old~ld"));
    EXPECT_EQ(LdfBackupName(path), backup);
    EXPECT_EQ(ReadBytes(backup), old);

    plat::ByteReader r(ReadBytes(path));
    const TLdfHeader h = ParseLdfHeader(r);
    EXPECT_EQ(h.version, QStringLiteral("LDF2001"));
    EXPECT_EQ(h.count, int(OldRecords().size()));
    EXPECT_EQ(h.header1Height, 2.0);
    EXPECT_EQ(h.header2Height, 0.0);
    // Without a printer the page is the settings' and portrait.
    EXPECT_EQ(h.orientation, 0);
    EXPECT_GT(h.pageHeight, 0.0);

    auto list = LoadDesignList(path);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), int(OldRecords().size()));
    // The list has to keep the order of the file, so entity i is compared with the type byte of
    // old record i.
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->GetEntity(i)->type(), OldRecords()[std::size_t(i)].bytes.at(0));

    // The scale bar: labels left of the bar, turned to read upward.
    TldBase& bar = *list->GetEntity(7);
    EXPECT_EQ(ChildText(bar, "LABEL_LOCATION"), QStringLiteral("0"));
    EXPECT_EQ(ChildText(bar, "ANGLE"), QStringLiteral("90"));
    // The old record sets no name for its scale bar, so this name comes from the conversion.
    EXPECT_EQ(ChildText(bar, "ENTNAME"), QStringLiteral("Scalebar0"));
    // The filled curve: STYLE 4; the grids upgraded with widths 0.
    TldBase& curve = *list->GetEntity(8);
    EXPECT_EQ(ChildText(curve, "STYLE"), QStringLiteral("4"));
    EXPECT_EQ(ChildText(curve, "ENTNAME"), QStringLiteral("GAMMA"));
    EXPECT_EQ(ChildText(curve, "L2R"), QStringLiteral("true"));
    EXPECT_EQ(ChildText(curve, "MAX"), QStringLiteral("150"));
    ASSERT_TRUE(curve.HorizontalGrid() && curve.VerticalGrid());
    EXPECT_EQ(curve.HorizontalGrid()->minorCount, 4);
    EXPECT_EQ(curve.HorizontalGrid()->majorCount, 2);
    EXPECT_TRUE(curve.HorizontalGrid()->plot);
    EXPECT_EQ(curve.VerticalGrid()->majorInterval, 20.0);
    EXPECT_TRUE(curve.VerticalGrid()->plot);
    EXPECT_EQ(curve.VerticalGrid()->majorPen.width, 0);
    // Texts and the description.
    EXPECT_EQ(ChildText(*list->GetEntity(0), "TEXT"), QStringLiteral("WELL LOG"));
    EXPECT_EQ(ChildText(*list->GetEntity(6), "AUTO"), QStringLiteral("true"));
    EXPECT_EQ(ChildText(*list->GetEntity(16), "DIAMETER"), QStringLiteral("6"));
    // The bitmap and the played metafile.
    auto* bmp = dynamic_cast<TldPicture*>(list->GetEntity(3));
    auto* wmf = dynamic_cast<TldPicture*>(list->GetEntity(4));
    ASSERT_TRUE(bmp && wmf);
    EXPECT_EQ(bmp->picture().size(), QSize(6, 3));
    // The mask drops the alpha byte, leaving qRgb(0, 128, 0) as 0x008000.
    EXPECT_EQ(bmp->picture().pixel(2, 1) & 0xFFFFFF, 0x008000u);
    ASSERT_FALSE(wmf->picture().isNull());
    EXPECT_DOUBLE_EQ(wmf->aspectRatio(), 2.0);
    // The pixel size of the played picture is not fixed here, only its ratio, so the sample is
    // taken at the centre, wherever that falls.
    EXPECT_EQ(qRed(wmf->picture().pixel(wmf->picture().width() / 2, wmf->picture().height() / 2)), 255);
}

TEST_F(LdfConvert, TheReaderAsksAndAnUnattendedRunAnswersNo)
{
    const QByteArray old = OldFile(OldRecords());
    const QString path = WriteFile(dir, QStringLiteral("ask.ldf"), old);
    QString error;
    // No answer has been set, so the question is answered No and the load fails with the file
    // unchanged and no backup beside it.
    EXPECT_FALSE(LoadDesignList(path, &error));
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.front().text,
              QDir::toNativeSeparators(path) + QStringLiteral(" is not a Corvane 7 LDFX. Do you want to convert this file?"));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_FALSE(QFile::exists(LdfBackupName(path)));

    // A Yes converts it in place and reads the result.
    responder.answer = plat::ansYes;
    auto list = LoadDesignList(path, &error);
    ASSERT_TRUE(list) << error.toStdString();
    EXPECT_EQ(list->count(), int(OldRecords().size()));
    EXPECT_EQ(ReadBytes(LdfBackupName(path)), old);

    // An explicit request converts without asking.
    const QString again = WriteFile(dir, QStringLiteral("again.ldf"), old);
    // With the answer unset again, a question would get No and the load below would fail. Its
    // success shows that the explicit Yes was enough.
    responder.answer.reset();
    responder.messages.clear();
    TBaseList l2(true);
    TXLDFHeader h;
    ASSERT_TRUE(LoadFromLDF(l2, again, h, nullptr, TLdfConvertAnswer::Yes));
    EXPECT_EQ(l2.count(), int(OldRecords().size()));
    EXPECT_EQ(h.id, QStringLiteral("LDF2001"));
}

TEST_F(LdfConvert, DamagedOldFilesAreRefusedAndTheFileIsKept)
{
    const QByteArray whole = OldFile(OldRecords());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Case> cases;
    // Fourteen zero bytes are a complete header with a count of 0.
    cases.push_back({"no records", QByteArray(14, '\0')});
    // The cut falls at 14 + 322 + 50 = 386, so two records are whole and the third has 50 of its
    // 161 bytes.
    cases.push_back({"cut inside the third record", whole.left(2 + 12 + 161 * 2 + 50)});
    {
        QByteArray b = whole;
        b.replace(0, 2, QByteArray("\xFF\xFF", 2)); // count 65535
        cases.push_back({"count past the file", b});
    }
    {
        std::vector<OldRecord> recs = OldRecords();
        recs[3].i32(26, 0x7FFFFFFF); // picture size
        cases.push_back({"picture size past the file", OldFile(recs)});
    }
    {
        std::vector<OldRecord> recs = OldRecords();
        // Only the length byte changes; the record keeps its size, so nothing but the check of the
        // string against its field can refuse it.
        recs[0].u8(38, 60); // font name of 60 in a field of 32
        cases.push_back({"string past its field", OldFile(recs)});
    }
    {
        std::vector<OldRecord> recs = OldRecords();
        recs[5].real6(13, 1e30); // a rectangle no screen can hold
        cases.push_back({"rectangle out of range", OldFile(recs)});
    }
    // Kinds the converter has no readable form for are refused before the
    // file is replaced.
    const struct {
        int kind;
        const char* name;
    } kinds[] = {{17, "item of kind 17"}, {18, "item of kind 18"}, {21, "item of kind 21"}, {255, "item of kind 255"}};
    for (const auto& k : kinds) {
        std::vector<OldRecord> recs = OldRecords();
        // Only the type byte changes, so the records still line up and the refusal is due to the
        // kind alone.
        recs[2].u8(0, k.kind);
        cases.push_back({k.name, OldFile(recs)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(dir, QStringLiteral("bad.ldf"), c.bytes);
        responder.messages.clear();
        EXPECT_FALSE(ConvertOldLdf(path, path));
        EXPECT_EQ(ReadBytes(path), c.bytes);
        // A design without records must be refused and left as it is, but no message is demanded
        // for it.
        if (QLatin1String(c.name) != QLatin1String("no records")) {
            ASSERT_FALSE(responder.messages.empty());
            EXPECT_TRUE(responder.messages.back().text.contains(QDir::toNativeSeparators(path)));
            EXPECT_TRUE(responder.messages.back().text.contains(QStringLiteral("record ")));
        }
    }
    // Into another file: nothing is written when the input is damaged.
    const QString in = WriteFile(dir, QStringLiteral("in.ldf"), whole.left(300));
    const QString out = dir.filePath(QStringLiteral("out.ldf"));
    EXPECT_FALSE(ConvertOldLdf(in, out));
    EXPECT_FALSE(QFile::exists(out));
    // A missing input converts nothing and says nothing.
    responder.messages.clear();
    EXPECT_FALSE(ConvertOldLdf(dir.filePath(QStringLiteral("none.ldf")), out));
    EXPECT_TRUE(responder.messages.empty());
}

// A refused conversion leaves the backup of an earlier conversion as it was
// and makes none: the backup is made only once the old design is read.
TEST_F(LdfConvert, ARefusedConversionMakesNoBackupAndKeepsAnEarlierOne)
{
    const QByteArray whole = OldFile(OldRecords());
    std::vector<OldRecord> kind17 = OldRecords();
    kind17[2].u8(0, 17);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"cut inside the third record", whole.left(2 + 12 + 161 * 2 + 50)},
        {"an item of kind 17", OldFile(kind17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile(dir, QStringLiteral("bad.ldf"), c.bytes);
        const QString backup = LdfBackupName(path);
        // The previous turn of the loop left its planted backup under this same name; without the
        // removal the check for no backup would fail in the second case.
        QFile::remove(backup);
        EXPECT_FALSE(ConvertOldLdf(path, path));
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(backup));

        // The text is no design at all, so any write to the backup, even of the right file, would
        // show in the comparison.
        const QByteArray earlier("the design before an earlier conversion");
        WriteFile(dir, QFileInfo(backup).fileName(), earlier);
        EXPECT_FALSE(ConvertOldLdf(path, path));
        EXPECT_EQ(ReadBytes(path), c.bytes);
        EXPECT_EQ(ReadBytes(backup), earlier);
    }
    // A sound file still leaves its backup.
    const QString good = WriteFile(dir, QStringLiteral("good.ldf"), whole);
    ASSERT_TRUE(ConvertOldLdf(good, good));
    EXPECT_EQ(ReadBytes(LdfBackupName(good)), whole);
}

TEST_F(LdfConvert, ReadOnlyInputIsNotConverted)
{
    const QByteArray old = OldFile(OldRecords());
    const QString path = WriteFile(dir, QStringLiteral("ro.ldf"), old);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    EXPECT_FALSE(ConvertOldLdf(path, path));
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text,
              QStringLiteral("Corvane can't convert %1: the file is set for Read Only.").arg(QDir::toNativeSeparators(path)));
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_FALSE(QFile::exists(LdfBackupName(path)));
    // Write permission is given back so that the temporary folder can delete the file on platforms
    // that refuse to remove read-only ones.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}
