// Older binary designs (.ldf): the four editions read into entities with
// their edition defaults, saved as .ldfx and read back equal; damaged files
// refused with the file and the record named; the converter of the oldest
// layout with its backup.
#include <gtest/gtest.h>

#include "DesignTestUtil.h"
#include "LdfTestUtil.h"
#include "support/RecordingResponder.h"
#include "design/DesignList.h"
#include "design/EntityFactory.h"
#include "design/HeaderItems.h"
#include "design/LdfFile.h"
#include "design/TldBase.h"
#include "foundation/Settings.h"
#include "foundation/XmlNodes.h"
#include "platform/Bytes.h"
#include "platform/FileRead.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cmath>
#include <functional>

namespace {

// ---------------------------------------------------------------------------
// Fixture files written from the record layouts

const TInchRect kHeaderLoc{1.0, 0.5, 2.0, 0.9};
// Body items span 0 to 1 vertically; only the left and right edges place them. The left edge of
// 1.0 is also the start of the expected old vertical line in the edition tests.
const TInchRect kBodyLoc{1.0, 0.0, 2.0, 1.0};

// A row describes one entity type: fill writes the fields of its record over the common ones from
// MakeRecord, and expect names children of the saved XML with their texts. An empty expect still
// has its type, its section and the round trip checked.
struct TypeRow {
    int type;
    std::function<void(TLDComp&)> fill;
    // Children of the entity's saved element and their texts.
    std::vector<std::pair<const char*, const char*>> expect;
};

// The three offsets are passed separately because the kinds place them differently. A name field
// of 32 takes 33 bytes with its length byte, which is why a font name at 117 is followed by its
// size at 150.
void Font(TLDComp& c, int nameOff, const char* name, int sizeOff, int size, int styleOff, int style)
{
    c.setStr(nameOff, 32, QString::fromLatin1(name));
    c.setI16(sizeOff, std::int16_t(size));
    c.setU8(styleOff, std::uint8_t(style));
}

// The block covers 20 bytes from its start, up to off + 19. It may begin at an odd offset, such as
// 129 in the tadpole, so its fields cannot be assumed to be aligned.
void HorzGrid(TLDComp& c, int off)
{
    c.setI16(off, 4);       // MIN
    c.setI16(off + 2, 3);   // MAJ
    c.setI32(off + 4, 0x0000FF);
    c.setI32(off + 8, 0x00FF00);
    c.setU8(off + 12, 1);
    c.setU8(off + 13, 2);
    c.setI16(off + 14, 1);
    c.setI16(off + 16, 2);
    c.setFlag(off + 18, false);
    c.setFlag(off + 19, true);
}

// The intervals are 6-byte reals even in these newer layouts, and the block covers 27 bytes. In
// the curve, histogram, cross plot and tadpole it starts 52 bytes after the horizontal one, for
// example at 184 after 132.
void VertGrid(TLDComp& c, int off)
{
    c.setReal6(off, 5.0);
    c.setReal6(off + 6, 25.0);
    c.setI32(off + 12, 0xFF0000);
    c.setI32(off + 16, 0x808080);
    c.setI16(off + 20, 2);
    c.setI16(off + 22, 1);
    c.setU8(off + 24, 0);
    c.setU8(off + 25, 3);
    c.setFlag(off + 26, true);
}

// The table is built once and returned by reference, so a pointer to a row stays valid. Tests also
// use fixed positions: 0 is the static text, 2 the line, 3 the rectangle, 4 the picture, 5 the
// lithology and 23 the edit note. Inserting a row before one of these changes what those tests
// damage.
const std::vector<TypeRow>& Rows()
{
    static const std::vector<TypeRow> rows = {
        {etStaticText,
         [](TLDComp& c) {
             c.setI32(0, 0x0000FF);
             Font(c, 128, "Courier New", 162, 12, 166, 1);
             c.setStr(167, 120, QStringLiteral("Borehole"));
         },
         {{"TEXT", "Borehole"}, {"ANGLE", "0"}, {"TEXTALIGN", "0"}, {"FILLBG", "false"}}},
        {etEditText,
         [](TLDComp& c) {
             Font(c, 128, "Arial", 162, 9, 166, 0);
             c.setStr(167, 120, QStringLiteral("Client"));
             c.setStr(48, 64, QStringLiteral("CLIENT"));
             // The record has no alignment set, yet TEXTALIGN 2 is expected: it follows from the
             // angle of 90. The static text above has angle 0 and gets 0.
             c.setI16(164, 90);
             c.setStr(288, 87, QStringLiteral("Site"));
         },
         {{"ENTNAME", "CLIENT"}, {"GROUP", "Site"}, {"ANGLE", "90"}, {"TEXTALIGN", "2"}}},
        {etHeaderLine,
         [](TLDComp& c) {
             // The line has its own end points, from 1.0 to 3.0, while the record's location ends
             // at 2.0.
             c.setF32(120, 1.0f);
             c.setF32(124, 0.5f);
             c.setF32(128, 3.0f);
             c.setF32(132, 0.5f);
             c.setI16(136, 2);
             c.setU8(138, 1);
         },
         {}},
        {etHeaderRectangle,
         [](TLDComp& c) {
             c.setI32(4, 0x00FFFF);
             c.setFlag(8, true);
             c.setI16(118, 3);
             c.setU8(120, 2);
         },
         {{"FILLBG", "true"}}},
        {etHeaderPicture, [](TLDComp& c) { c.setFlag(132, true); }, {{"STRETCH", "false"}}},
        {etLithology,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("LITH"));
             c.setFlag(117, true);
             // The profile fields are filled although editions before LDF2004 have none. If such
             // an edition read them, PROFILE would come out true instead of its default of false.
             c.setFlag(118, true);
             c.setStr(119, 64, QStringLiteral("GRAIN"));
             c.setF64(184, 1.0);
             c.setF64(192, 6.0);
             c.setFlag(200, true);
         },
         {{"ENTNAME", "LITH"}, {"PROFILE", "true"}, {"PROFILENAME", "GRAIN"}, {"PROFILERIGHTVAL", "6"}}},
        {etDescription,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("LITH"));
             Font(c, 117, "Times New Roman", 150, 8, 152, 2);
             c.setFlag(153, true);
             c.setU8(160, 1);
             c.setF64(168, 0.1);
             // The value is a set of bits: with 1 and 4 set, TOP and NEWLINE come back true while
             // BASE stays false.
             c.setU8(176, 1 | 4);
             c.setI32(180, 3);
             c.setStr(184, 7, QStringLiteral(";"));
             c.setU8(192, '[');
             c.setU8(193, ']');
         },
         {{"ENTNAME", "LITH"}, {"SEPARATOR", ";"}, {"PREFIX", "["}, {"TOP", "true"}, {"NEWLINE", "true"},
          {"BASE", "false"}, {"DECIMALS", "3"}, {"THOUSANDS", "false"}}},
        {etScaleBar,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("Depth"));
             c.setF32(120, 1.5f);
             c.setF32(124, 0.0f);
             c.setF32(128, 0.1f);
             c.setF32(132, 0.0f);
             c.setF32(136, 0.05f);
             c.setF32(140, 10.0f);
             c.setF32(144, 2.0f);
             // The old label offset and the old angle are negative while the newer fields hold
             // other choices. One record thus tells the editions apart: LDF2001 must give
             // LABEL_LOCATION 0 and ANGLE 90, LDF2005 must give 2 and 0.
             c.setF32(148, -0.2f); // negative old label offset
             Font(c, 152, "Arial", 186, 8, 188, 0);
             c.setI16(190, 1);
             c.setI16(192, -1); // old angle, negative
             c.setI32(196, 2);
             c.setF64(200, 2.54);
             c.setU8(208, 2);
             c.setU8(209, 1);
         },
         {{"MAJTICK", "10"}, {"MAJRIGHT", "10"}, {"DECIMALS", "1"}, {"INDEX", "2"}}},
        {etCurve,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("GAMMA"));
             c.setI32(0, 0x0000FF);
             // The scale is reversed on purpose, 150 down to 0. An edition before LDF2004 derives
             // L2R from MIN < MAX and gets false, whereas the later ones are expected to give
             // true.
             c.setF32(120, 150.0f);
             c.setF32(124, 0.0f);
             c.setFlag(128, true);
             c.setU8(129, 0);
             c.setI16(130, 2);
             HorzGrid(c, 132);
             VertGrid(c, 184);
             c.setU8(244, 1);
             c.setFlag(317, true);
             c.setFlag(328, true);
             c.setFlag(329, true);
             c.setFlag(330, false);
         },
         {{"ENTNAME", "GAMMA"}, {"MIN", "150"}, {"MAX", "0"}, {"STYLE", "1"}}},
        {etHistogram,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("RQD"));
             c.setI32(0, 0x000080);
             c.setI32(4, 0x00C0C0);
             c.setF32(120, 0.0f);
             c.setF32(124, 100.0f);
             c.setFlag(128, true);
             c.setU8(129, 3);
             HorzGrid(c, 130);
             VertGrid(c, 182);
             c.setFlag(241, false);
             c.setFlag(242, true);
         },
         {{"ENTNAME", "RQD"}, {"MAX", "100"}, {"Border", "false"}, {"FILLBG", "false"}}},
        {etFillBar,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("FILL"));
             c.setU8(117, 2);
             c.setFlag(118, false);
         },
         {{"ENTNAME", "FILL"}, {"Border", "false"}}},
        {etTextColumn,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("NOTES"));
             Font(c, 117, "Arial", 150, 7, 152, 0);
             c.setFlag(153, true);
             c.setI32(156, 1);
             c.setF64(160, 0.125);
         },
         {{"ENTNAME", "NOTES"}, {"ALIGN", "1"}, {"MARGINS", "0.125"}}},
        {etPatternPercent, [](TLDComp& c) { c.setStr(48, 64, QStringLiteral("PCT")); },
         {{"ENTNAME", "PCT"}, {"Border", "true"}}},
        {etSymbolColumn,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("SYM"));
             c.setFlag(117, false);
         },
         {{"ENTNAME", "SYM"}, {"Border", "false"}}},
        {etVertLine,
         [](TLDComp& c) {
             // The line's own position differs from the record's left edge of 1.0. LDF2005 must
             // give 1.25, and an older edition a place one pixel right of 1.0, so the result shows
             // which field was used.
             c.setF32(120, 1.25f);
             c.setI16(124, 2);
             c.setU8(126, 1);
             c.setFlag(127, true);
         },
         {{"MARGINS", "true"}}},
        {etRasterColumn,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("CORE"));
             // These flags are set for the older editions' sake as well: LDF2004 must still report
             // IMBED and CLIP as false, and only LDF2005 takes IMBED from the record.
             c.setFlag(117, true);
             c.setFlag(118, true);
             c.setFlag(119, false);
             c.setFlag(120, true);
             c.setFlag(121, true);
         },
         {{"ENTNAME", "CORE"}, {"STRETCH", "true"}, {"FRAME", "false"}}},
        {etWellColumn,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("WELL"));
             c.setFlag(117, true);
             c.setF32(120, 8.0f);
         },
         {{"ENTNAME", "WELL"}, {"DIAMETER", "8"}}},
        {etHeaderSymbol,
         [](TLDComp& c) {
             // The name is filled in for all editions, but SYMNAME must come back empty from
             // LDF2004 and as "north" from LDF2005.
             c.setStr(48, 64, QStringLiteral("north"));
             c.setI32(4, 0x00FF00);
             c.setFlag(117, false);
             c.setI32(120, 7);
             c.setFlag(124, true);
         },
         {{"FRAME", "false"}, {"INDEX", "7"}}},
        {etHeaderPattern,
         [](TLDComp& c) {
             c.setFlag(117, true);
             c.setI32(120, 12);
             c.setF32(124, 2.0f);
             c.setI32(128, 2);
         },
         {{"INDEX", "12"}, {"PATDENSITY", "2"}, {"PATLINEWIDTH", "2"}}},
        {etHistText,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("RQD"));
             c.setStr(117, 32, QStringLiteral("Arial"));
             c.setI32(152, 9);
             c.setU8(156, 1);
             c.setFlag(165, true);
             c.setFlag(166, false);
             c.setI32(168, 2);
         },
         {{"ENTNAME", "RQD"}, {"ALIGN", "2"}, {"Opaque", "false"}, {"DECIMALS", "2"}}},
        {etVerticalText,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("FORMATION"));
             Font(c, 117, "Arial", 150, 10, 152, 0);
             c.setFlag(154, false);
             c.setFlag(155, true);
         },
         {{"ENTNAME", "FORMATION"}, {"DOWN", "false"}, {"ARROW", "true"}}},
        {etCrossPlot,
         [](TLDComp& c) {
             // The second axis repeats the fields of the first 64 bytes further on: 117 and 181,
             // 144 and 208, 152 and 216. The flag at 161 is set for the first axis only, and
             // LINEAR_1 is expected false with LINEAR_2 true, so the flag means the opposite of
             // the saved child.
             c.setStr(117, 26, QStringLiteral("NEUTRON"));
             c.setF64(144, 0.45);
             c.setF64(152, -0.15);
             c.setFlag(161, true);
             c.setStr(181, 26, QStringLiteral("DENSITY"));
             c.setF64(208, 1.95);
             c.setF64(216, 2.95);
             HorzGrid(c, 257);
             VertGrid(c, 309);
         },
         {{"ENTNAME_1", "NEUTRON"}, {"ENTNAME_2", "DENSITY"}, {"LINEAR_1", "false"}, {"LINEAR_2", "true"},
          {"LEFT_2", "1.95"}}},
        {etHorzLine,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("TOPS"));
             c.setF64(120, 0.5);
             c.setF64(128, 4.5);
             c.setFlag(139, true);
             c.setF64(144, 25.0);
         },
         {{"ENTNAME", "TOPS"}, {"AUTO", "true"}, {"INTERVAL", "25"}}},
        {etHeaderNote,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("REMARKS"));
             c.setI16(118, 1);
             c.setStr(120, 35, QStringLiteral("Arial"));
             c.setI16(160, 8);
             c.text = "Drilled dry.\r\nNo water.";
         },
         {{"ENTNAME", "REMARKS"}, {"TEXT", "Drilled dry./*No water."}, {"TEXTALIGN", "1"}}},
        {etHeaderStaticNote,
         [](TLDComp& c) {
             c.setStr(120, 35, QStringLiteral("Arial"));
             c.setI16(160, 8);
             // An empty note is written with length 0 and no bytes behind the record, and must
             // still save a TEXT child.
             c.text = "";
         },
         {{"TEXT", ""}}},
        {etHeaderLegend,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("GAMMA"));
             c.setStr(117, 60, QStringLiteral("Gamma"));
             c.setStr(178, 60, QStringLiteral("API"));
             c.setU8(240, 2);
             // Each font name takes a length byte and 32 characters, so the three stand 33 bytes
             // apart.
             for (int off : {241, 274, 307})
                 c.setStr(off, 32, QStringLiteral("Arial"));
             c.setU8(343, 8);
             c.setU8(344, 8);
             c.setU8(345, 7);
             c.setFlag(360, true);
         },
         {{"ENTNAME", "GAMMA"}, {"TEXT_1", "Gamma"}, {"TEXT_2", "API"}, {"DECIMALS", "2"}}},
        {etTadpole,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("DIP"));
             c.setF64(120, 0.15);
             HorzGrid(c, 129);
             VertGrid(c, 181);
             c.setU8(240, 1);
             c.setF64(248, 0.05);
             c.setF64(256, 0.2);
             c.setI32(268, 0x0000FF);
         },
         {{"ENTNAME", "DIP"}, {"SIZE", "0.15"}, {"STYLE", "1"}, {"MAX", "0.2"}}},
        {etIntervalText,
         [](TLDComp& c) {
             c.setStr(48, 64, QStringLiteral("SAMPLES"));
             c.setU8(117, 0);
             c.setU8(118, 2);
             c.setStr(121, 32, QStringLiteral("Arial"));
             c.setU8(155, 9);
             c.setF64(160, 0.03);
         },
         {{"ENTNAME", "SAMPLES"}, {"VALIGN", "0"}, {"HALIGN", "2"}, {"MARGINS", "0.03"}}},
    };
    return rows;
}

// The picture is twice as wide as high, which gives the ratio of 2 checked later. The one blue
// pixel in the top left corner exposes a reader that flips the rows or swaps red and blue.
QImage SamplePicture()
{
    QImage img(8, 4, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    img.setPixel(0, 0, qRgb(0, 0, 255));
    return img;
}

// The type, the section and the location come first and the row's own fields last, so a row can
// override what is common. Header kinds go to header 1 and the rest to the body, each with its own
// location.
TLDComp MakeRecord(const TypeRow& row)
{
    TLDComp c;
    c.setType(std::uint8_t(row.type));
    const bool header = IsHeaderEntityType(row.type);
    c.setU8(113, header ? dsHeader1 : dsBody);
    c.setLocation(header ? kHeaderLoc : kBodyLoc);
    if (row.type == etHeaderPicture)
        c.picture = SamplePicture();
    row.fill(c);
    return c;
}

// The record in file layout and what follows it.
QByteArray RecordBytes(TLDComp& c)
{
    QByteArray out;
    // The length of a note is stored from the text just before the bytes are taken, so the two
    // agree. A test that wants a false length therefore has to patch the finished file, because a
    // value set in the record would be overwritten here.
    if (c.type() == etHeaderNote || c.type() == etHeaderStaticNote)
        c.setI32(168, std::int32_t(c.text.size()));
    out += c.record;
    // No picture length is set in the record, unlike in the oldest layout; the bitmap's own header
    // states its size.
    if (c.type() == etHeaderPicture)
        out += BmpFromPicture32(c.picture);
    else if (c.type() == etHeaderNote || c.type() == etHeaderStaticNote)
        out += c.text;
    return out;
}

// The heights all differ, so two fields swapped by a reader or writer would show. The footer 2 and
// report values are set for any edition but reach the file only through the extension.
TLdfHeader FixtureHeader(int edition, int count)
{
    TLdfHeader h;
    h.version = QStringLiteral("LDF%1").arg(edition);
    h.count = count;
    h.pageHeight = 10.5;
    h.pageWidth = 8.0;
    h.header1Height = 2.0;
    h.header2Height = 1.0;
    h.footer1Height = 0.5;
    h.orientation = 0;
    h.gridSize = 20;
    h.gridShown = true;
    h.unitsInches = true;
    h.footer2Height = 0.75;
    h.report = true;
    h.reportHeight = 3.0;
    return h;
}

// The records are taken by value because RecordBytes stores the note length in them. The caller's
// records stay as they were.
QByteArray LdfFileBytes(int edition, std::vector<TLDComp> records)
{
    const TLdfHeader h = FixtureHeader(edition, int(records.size()));
    QByteArray out = PackLdfHeader(h);
    // Only LDF2005 has the extension; in the older editions the first record follows the header
    // directly.
    if (edition == 2005)
        out += PackLdfExtension(h);
    for (TLDComp& c : records)
        out += RecordBytes(c);
    return out;
}

// Each call builds new records, so a test can damage its own set without touching the next one.
std::vector<TLDComp> AllRecords()
{
    std::vector<TLDComp> v;
    for (const TypeRow& row : Rows())
        v.push_back(MakeRecord(row));
    return v;
}

using ldftest::ReadBytes;
using ldftest::WriteFile;

QDomElement Saved(TldBase& e, QDomDocument& doc)
{
    return designtest::SaveOne(e, doc, "SECTION");
}

// The marker matters for the children whose wanted text is empty, such as SYMNAME before LDF2005:
// an absent child does not pass as an empty one.
QString ChildText(const QDomElement& e, const char* key)
{
    const QDomElement c = XmlFindChild(e, QString::fromLatin1(key));
    return c.isNull() ? QStringLiteral("<missing>") : c.text();
}

// Returns the first entity of the type, or null if the list has none. Callers that use the result
// unchecked load AllRecords, which has every type of the table.
TldBase* FindType(const TBaseList& list, int type)
{
    for (TldBase* e : list.items())
        if (e->type() == type)
            return e;
    return nullptr;
}

// The folder and the responder are new for each test, so files with the same name in two tests do
// not meet.
class LdfFile : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltInEntityClasses(); }
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
};

// The texts are joined so that a test can look for a file name or a record wherever it was
// reported.
QString Messages(const test::RecordingResponder& r)
{
    QStringList texts;
    for (const plat::Message& m : r.messages)
        texts << m.text;
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// ---------------------------------------------------------------------------

TEST_F(LdfFile, EveryTypeOfEveryEditionLoadsWithItsFieldsAndSavesAsLdfxThatLoadsBackEqual)
{
    // The same records are written under each edition, and only the version text and the extension
    // differ. What differs after loading is therefore the doing of the edition rules.
    for (int edition : {2001, 2003, 2004, 2005}) {
        SCOPED_TRACE(edition);
        const QString path = WriteFile(dir, QStringLiteral("all%1.ldf").arg(edition), LdfFileBytes(edition, AllRecords()));
        QString error;
        auto list = LoadDesignList(path, &error);
        ASSERT_TRUE(list) << error.toStdString() << Messages(responder).toStdString();
        ASSERT_EQ(list->count(), int(Rows().size()));
        EXPECT_EQ(list->fileVersion, edition);
        for (std::size_t i = 0; i < Rows().size(); ++i) {
            const TypeRow& row = Rows()[i];
            TldBase* e = list->GetEntity(int(i));
            SCOPED_TRACE(row.type);
            ASSERT_EQ(e->type(), row.type);
            EXPECT_EQ(e->section(), IsHeaderEntityType(row.type) ? dsHeader1 : dsBody);
            QDomDocument doc;
            const QDomElement x = Saved(*e, doc);
            for (const auto& [key, want] : row.expect) {
                // Fields that an older edition replaces by its defaults are
                // checked by the edition tests.
                if (edition < 2005 && row.type == etDescription && (QLatin1String(key) == "SEPARATOR" || QLatin1String(key) == "PREFIX"))
                    continue;
                // LDF2001 replaces most of a description's fields: the record says 3 decimals, for
                // example, but the edition's default of 2 is what loads. Only the name and
                // THOUSANDS are compared here.
                if (edition == 2001 && row.type == etDescription && QLatin1String(key) != "ENTNAME" && QLatin1String(key) != "THOUSANDS")
                    continue;
                if (edition == 2001 && row.type == etTextColumn && QLatin1String(key) != "ENTNAME")
                    continue;
                // The record is named "Depth", but an LDF2001 scale bar loads as "Scalebar0".
                if (edition == 2001 && row.type == etScaleBar && QLatin1String(key) == "ENTNAME")
                    continue;
                if (edition < 2004 && row.type == etLithology && QLatin1String(key) != "ENTNAME")
                    continue;
                EXPECT_EQ(ChildText(x, key), QString::fromUtf8(want)) << key;
            }
        }

        // Saved as .ldfx beside it, it loads back equal.
        TXLDFHeader header;
        // ReadDesignHeader may change the name it is given, as it does for a file without a
        // version, so it gets a copy and path stays usable.
        QString p2 = path;
        ASSERT_TRUE(ReadDesignHeader(p2, header));
        EXPECT_EQ(header.id, QStringLiteral("LDF%1").arg(edition));
        const QString ldfx = dir.filePath(QStringLiteral("all%1.ldfx").arg(edition));
        const QDomDocument first = BuildDesignDocument(header, *list);
        ASSERT_TRUE(SaveDesignDocument(ldfx, first));
        auto back = LoadDesignList(ldfx, &error);
        ASSERT_TRUE(back) << error.toStdString();
        TXLDFHeader header2;
        QString p3 = ldfx;
        ASSERT_TRUE(ReadDesignHeader(p3, header2));
        // Comparing the bytes of both documents covers what the expect lists leave out. A field
        // lost or rounded on the way through .ldfx makes them differ.
        EXPECT_EQ(XmlDocumentBytes(BuildDesignDocument(header2, *back)), XmlDocumentBytes(first));
    }
}

TEST_F(LdfFile, HeaderFieldsAndTheExtensionOfTheNewestEdition)
{
    // A design without records is valid in this layout, unlike in the oldest one, where the
    // converter refuses it.
    const QString p5 = WriteFile(dir, QStringLiteral("h5.ldf"), LdfFileBytes(2005, {}));
    TXLDFHeader h;
    QString name = p5;
    ASSERT_TRUE(ReadDesignHeader(name, h));
    EXPECT_EQ(h.pageHeight, 10.5);
    EXPECT_EQ(h.header1Height, 2.0);
    EXPECT_EQ(h.footer1Height, 0.5);
    EXPECT_EQ(h.footer2Height, 0.75);
    EXPECT_TRUE(h.report);
    EXPECT_EQ(h.reportHeight, 3.0);
    EXPECT_EQ(h.snapGrid, 20);

    // Loading the newest edition copies its grid, units and page into the
    // settings.
    const TLogEdRecord saved = gLogSettings;
    gLogSettings.CordraftGridSize = 99;
    gLogSettings.PageHeight = 1.0;
    ASSERT_TRUE(LoadDesignList(p5));
    EXPECT_EQ(gLogSettings.CordraftGridSize, 20);
    EXPECT_TRUE(gLogSettings.CordraftGridOn);
    EXPECT_TRUE(gLogSettings.CordraftPageUnitsInchs);
    EXPECT_EQ(gLogSettings.PageHeight, 10.5);
    EXPECT_EQ(gLogSettings.PageWidth, 8.0);
    gLogSettings = saved;

    // An older edition has no extension: footer 2 and the report are off.
    const QString p3 = WriteFile(dir, QStringLiteral("h3.ldf"), LdfFileBytes(2003, {}));
    name = p3;
    // The same h is used again and still holds 0.75 and a report from the newest edition. The
    // reader has to clear them, not merely leave them out.
    ASSERT_TRUE(ReadDesignHeader(name, h));
    EXPECT_EQ(h.footer2Height, 0.0);
    EXPECT_FALSE(h.report);
}

TEST_F(LdfFile, HeaderWriteKeepsTheFilesOwnRecordCount)
{
    std::vector<TLDComp> two{MakeRecord(Rows()[0]), MakeRecord(Rows()[2])};
    const QString a = WriteFile(dir, QStringLiteral("a.ldf"), LdfFileBytes(2005, two));
    const QString b = WriteFile(dir, QStringLiteral("b.ldf"), LdfFileBytes(2005, {}));
    TXLDFHeader h;
    QString name = a;
    ASSERT_TRUE(ReadDesignHeader(name, h)); // remembers nothing for b
    h.pageHeight = 14.0;
    h.header1Height = 1.25;
    // The header comes from a file with two records and goes into one with none. If the count
    // travelled with it, b would claim two records that it does not have.
    ASSERT_TRUE(WriteDesignHeader(b, h));
    ASSERT_TRUE(WriteDesignHeader(a, h));
    plat::ByteReader rb(ReadBytes(b));
    EXPECT_EQ(ParseLdfHeader(rb).count, 0);
    plat::ByteReader ra(ReadBytes(a));
    const TLdfHeader ha = ParseLdfHeader(ra);
    EXPECT_EQ(ha.count, 2);
    EXPECT_EQ(ha.pageHeight, 14.0);
    EXPECT_EQ(ha.header1Height, 1.25);
    // Loading the file again shows that the records still start where the reader expects them
    // after the header was replaced.
    auto list = LoadDesignList(a);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2);

    // A file of no edition is not written.
    const QString x = WriteFile(dir, QStringLiteral("x.ldf"), QByteArray(60, 'x'));
    // Sixty letters carry no known version, so the write must fail before the file is touched.
    EXPECT_FALSE(WriteDesignHeader(x, h));
    EXPECT_EQ(ReadBytes(x), QByteArray(60, 'x'));
}

// A design larger than a block of the copy: its header is changed reading
// the header alone, never the design whole, and its records stay as they
// were.
TEST_F(LdfFile, HeaderWriteReadsOnlyTheHeader)
{
    // 8000 equal records make a file of more than 1 MiB, which the check on its size confirms. A
    // smaller file could be read whole without the measurement telling the difference.
    const std::vector<TLDComp> many(8000, MakeRecord(Rows()[0]));
    const QString path = WriteFile(dir, QStringLiteral("many.ldf"), LdfFileBytes(2005, many));
    const QByteArray before = ReadBytes(path);
    ASSERT_GT(before.size(), 1 << 20);
    TXLDFHeader h;
    QString name = path;
    ASSERT_TRUE(ReadDesignHeader(name, h));
    h.pageHeight = 14.0;
    // The result is dropped on purpose: the call clears the measure, so the value taken after the
    // write covers that write alone.
    plat::TakeLargestReadForTests();
    ASSERT_TRUE(WriteDesignHeader(path, h));
    const qint64 held = plat::TakeLargestReadForTests();
    EXPECT_LE(held, kLdfHeaderSize + kLdfExtensionSize) << "read " << held << " bytes of a design of " << before.size();
    const QByteArray after = ReadBytes(path);
    ASSERT_EQ(after.size(), before.size());
    // Everything behind the header and its extension must be byte for byte the same; the equal
    // size above makes sure nothing moved.
    EXPECT_EQ(after.mid(kLdfHeaderSize + kLdfExtensionSize), before.mid(kLdfHeaderSize + kLdfExtensionSize));
    plat::ByteReader r(after);
    const TLdfHeader written = ParseLdfHeader(r);
    EXPECT_EQ(written.count, 8000);
    EXPECT_EQ(written.pageHeight, 14.0);
}

TEST_F(LdfFile, EditionDefaults)
{
    const int p = plat::Screen::pixelsPerInch();
    // The vertical line of an edition before LDF2005 stands one pixel right
    // of its record's left edge.
    const QString oldLine = QString::number((RoundToPixel(1.0 * p) + 1) / double(p), 'g', 15);
    struct Case {
        int edition;
        int type;
        const char* key; // a child, or child@attribute
        QString want;
    };
    // Most settings appear with an edition on each side of the change, so both the default and the
    // value from the record are checked. The records are those of Rows, which hold values other
    // than these defaults.
    const std::vector<Case> cases = {
        // LDF2001 scale bar: "Scalebar0", angle from the old angle's sign,
        // labels left of the bar for a negative old offset.
        {2001, etScaleBar, "ENTNAME", QStringLiteral("Scalebar0")},
        {2001, etScaleBar, "ANGLE", QStringLiteral("90")},
        {2001, etScaleBar, "LABEL_LOCATION", QStringLiteral("0")},
        {2001, etScaleBar, "ADJUST", QStringLiteral("false")},
        {2001, etScaleBar, "VERTDIP", QStringLiteral("true")},
        {2005, etScaleBar, "ENTNAME", QStringLiteral("Depth")},
        {2005, etScaleBar, "ANGLE", QStringLiteral("0")},
        {2005, etScaleBar, "LABEL_LOCATION", QStringLiteral("2")},
        // Curves: L2R from MIN < MAX (150 > 0) before LDF2004.
        {2003, etCurve, "L2R", QStringLiteral("false")},
        {2003, etCurve, "VERTDIP", QStringLiteral("true")},
        {2003, etCurve, "TRUEDEPTH", QStringLiteral("false")},
        {2004, etCurve, "L2R", QStringLiteral("true")},
        {2005, etCurve, "L2R", QStringLiteral("true")},
        {2005, etCurve, "VERTDIP", QStringLiteral("false")},
        {2005, etCurve, "TRUEDEPTH", QStringLiteral("true")},
        {2001, etCurve, "ONTOP", QStringLiteral("false")},
        {2003, etCurve, "ONTOP", QStringLiteral("true")},
        {2001, etHistogram, "ONTOP", QStringLiteral("false")},
        {2003, etHistogram, "ONTOP", QStringLiteral("true")},
        // Descriptions.
        {2004, etDescription, "SEPARATOR", QStringLiteral(",")},
        {2004, etDescription, "PREFIX", QStringLiteral("(")},
        {2004, etDescription, "POSTFIX", QStringLiteral(")")},
        {2004, etDescription, "TOP", QStringLiteral("true")},
        {2005, etDescription, "POSTFIX", QStringLiteral("]")},
        {2001, etDescription, "TOP", QStringLiteral("false")},
        {2001, etDescription, "MOVE", QStringLiteral("true")},
        {2001, etDescription, "DECIMALS", QStringLiteral("2")},
        // Text columns of LDF2001.
        {2001, etTextColumn, "ALIGN", QStringLiteral("256")},
        {2001, etTextColumn, "MARGINS", QStringLiteral("0.05")},
        // Lithology profiles arrived with LDF2004.
        {2003, etLithology, "PROFILE", QStringLiteral("false")},
        {2003, etLithology, "PROFILELEFT2RIGHT", QStringLiteral("false")},
        {2003, etLithology, "PROFILERIGHTVAL", QStringLiteral("100")},
        {2004, etLithology, "PROFILE", QStringLiteral("true")},
        // Raster columns, header symbols and vertical lines before LDF2005.
        {2004, etRasterColumn, "IMBED", QStringLiteral("false")},
        {2004, etRasterColumn, "CLIP", QStringLiteral("false")},
        {2005, etRasterColumn, "IMBED", QStringLiteral("true")},
        {2004, etHeaderSymbol, "SYMNAME", QString()},
        {2004, etHeaderSymbol, "SYMBITMAP", QStringLiteral("false")},
        {2004, etHeaderSymbol, "BACKGROUND@GREEN", QStringLiteral("255")},
        {2005, etHeaderSymbol, "SYMNAME", QStringLiteral("north")},
        {2005, etHeaderSymbol, "BACKGROUND@BLUE", QStringLiteral("0")},
        {2004, etVertLine, "LOCATION@LEFT", oldLine},
        {2005, etVertLine, "LOCATION@LEFT", QStringLiteral("1.25")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 type %2 %3").arg(c.edition).arg(c.type).arg(QLatin1String(c.key)).toStdString());
        const TypeRow* row = nullptr;
        for (const TypeRow& r : Rows())
            if (r.type == c.type)
                row = &r;
        ASSERT_TRUE(row);
        // Each case gets a file with one record, so the entity in question is number 0 and other
        // kinds cannot disturb it.
        const QString path = WriteFile(dir, QStringLiteral("d.ldf"), LdfFileBytes(c.edition, {MakeRecord(*row)}));
        auto list = LoadDesignList(path);
        ASSERT_TRUE(list);
        QDomDocument doc;
        const QDomElement x = Saved(*list->GetEntity(0), doc);
        // "BACKGROUND@GREEN" splits into the child and its attribute; a key without "@" leaves one
        // part and is read as the child's text.
        const QStringList key = QString::fromLatin1(c.key).split(QLatin1Char('@'));
        const QString got = key.size() == 2 ? XmlFindChild(x, key[0]).attribute(key[1]) : ChildText(x, c.key);
        bool numeric = false;
        const double wantValue = c.want.toDouble(&numeric);
        // Only numeric attributes are compared with a tolerance. Children must match as text, so a
        // number that is written differently fails even if its value is equal.
        if (numeric && key.size() == 2)
            EXPECT_NEAR(got.toDouble(), wantValue, 1e-6) << got.toStdString(); // stored as a single
        else
            EXPECT_EQ(got, c.want);
    }

    // The LDF2001 scale bar's box reaches left of the bar for its labels.
    for (const TypeRow& r : Rows())
        if (r.type == etScaleBar) {
            auto list = LoadDesignList(WriteFile(dir, QStringLiteral("s.ldf"), LdfFileBytes(2001, {MakeRecord(r)})));
            ASSERT_TRUE(list);
            // The bar itself stands at 1.5 inches, pixel 144 at 96 per inch. The box starting left
            // of it shows that the labels are counted in.
            EXPECT_LT(list->GetEntity(0)->GetContainerRect().left, RoundToPixel(1.5 * p));
        }
}

TEST_F(LdfFile, PicturesNotesAndTextAnchors)
{
    auto list = LoadDesignList(WriteFile(dir, QStringLiteral("p.ldf"), LdfFileBytes(2005, AllRecords())));
    ASSERT_TRUE(list);
    auto* pic = dynamic_cast<TldPicture*>(FindType(*list, etHeaderPicture));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->picture().size(), QSize(8, 4));
    // The blue corner pixel is still at the top left, so the rows were read the right way up.
    EXPECT_EQ(pic->picture().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_DOUBLE_EQ(pic->aspectRatio(), 2.0);
    // The record sets the flag at 132, and stretch is false: the file stores the opposite of the
    // member.
    EXPECT_FALSE(pic->stretch);

    // The note of length 0 reads as an empty text.
    QDomDocument doc;
    EXPECT_EQ(ChildText(Saved(*FindType(*list, etHeaderStaticNote), doc), "TEXT"), QString());

    // A text at 90 degrees is anchored at the record's top left, flags 2.
    const int p = plat::Screen::pixelsPerInch();
    const QDomElement loc = XmlFindChild(Saved(*FindType(*list, etEditText), doc), u"LOCATION");
    EXPECT_DOUBLE_EQ(loc.attribute(QStringLiteral("LEFT")).toDouble(), RoundToPixel(1.0 * p) / double(p));
    EXPECT_DOUBLE_EQ(loc.attribute(QStringLiteral("TOP")).toDouble(), RoundToPixel(0.5 * p) / double(p));

    // Worked at 100 pixels per inch, the location is 100, 50, 200, 90. At -90 degrees the anchor
    // is the top right corner. At 30 and -30 it stands half of the 20 right of the left edge, 100
    // + 10 = 110, at the bottom for the rising text and at the top for the falling one.
    const TOldTextAnchor down = OldTextAnchor(kHeaderLoc, 20, -90, 100);
    EXPECT_EQ(down.flags, 0u);
    EXPECT_EQ(down.anchor, (plat::Point{200, 50}));
    const TOldTextAnchor up = OldTextAnchor(kHeaderLoc, 20, 30, 100);
    EXPECT_EQ(up.flags, 8u);
    EXPECT_EQ(up.anchor, (plat::Point{110, 90}));
    const TOldTextAnchor slant = OldTextAnchor(kHeaderLoc, 20, -30, 100);
    EXPECT_EQ(slant.anchor, (plat::Point{110, 50}));
}

TEST_F(LdfFile, AMissingFileIsNamedInTheMessage)
{
    const QString path = dir.filePath(QStringLiteral("missing.ldf"));
    QString error;
    EXPECT_FALSE(LoadDesignList(path, &error));
    // The reason comes back through the error argument, with the path in the form the platform
    // shows to users.
    EXPECT_EQ(error, QDir::toNativeSeparators(path) + QStringLiteral(" cannot be opened."));
    TXLDFHeader h;
    QString name = path;
    EXPECT_FALSE(ReadDesignHeader(name, h));
}

TEST_F(LdfFile, InvalidTypeStopsTheReadNamingTypeFileAndRecord)
{
    TLDComp multi;
    // Nothing but the type is set: the kind alone has to stop the read. A sound record comes
    // before it, so the message must count from 1 and say record 2.
    multi.setType(etMultiCurve);
    std::vector<TLDComp> recs{MakeRecord(Rows()[0]), multi};
    const QString path = WriteFile(dir, QStringLiteral("t17.ldf"), LdfFileBytes(2005, recs));
    QString error;
    EXPECT_FALSE(LoadDesignList(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Invalid type \"Multi-Curve\" (#17)"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("record 2"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
}

TEST_F(LdfFile, DamagedFilesAreRefusedNamingFileAndRecord)
{
    const QByteArray whole = LdfFileBytes(2005, AllRecords());
    // record is the text that must follow "record " in the message: a number counted from 1,
    // "header" or "header extension".
    struct Case {
        QString name;
        QByteArray bytes;
        QString record;
    };
    std::vector<Case> cases;
    // Truncated at every record boundary and inside every record.
    std::size_t at = kLdfHeaderSize + kLdfExtensionSize;
    int index = 0;
    // at is the offset at which the current record starts. It grows by the whole length with
    // picture or note, so each cut falls where it is meant to even behind records of different
    // length.
    for (TLDComp& c : AllRecords()) {
        ++index;
        const QByteArray rec = RecordBytes(c);
        const QString record = QString::number(index);
        // The file ends exactly where this record should begin. The records before it are whole,
        // and the message still has to name the one that could not be read.
        cases.push_back({QStringLiteral("cut before record %1").arg(index), whole.left(qsizetype(at)), record});
        cases.push_back({QStringLiteral("cut inside record %1").arg(index), whole.left(qsizetype(at + 100)), record});
        // Only records with something behind them get this third cut, which leaves a single byte
        // of the picture or note. The empty note has nothing to cut.
        if (rec.size() > kLdfRecordSize)
            cases.push_back({QStringLiteral("cut after record %1").arg(index),
                             whole.left(qsizetype(at + kLdfRecordSize + 1)), record});
        at += std::size_t(rec.size());
    }
    // A cut inside what follows a record names that record.
    {
        std::vector<TLDComp> one{MakeRecord(Rows()[4])}; // the picture
        QByteArray b = LdfFileBytes(2005, one);
        b.chop(10);
        cases.push_back({QStringLiteral("picture cut"), b, QStringLiteral("1")});
    }
    {
        std::vector<TLDComp> one{MakeRecord(Rows()[23])}; // the edit note
        QByteArray b = LdfFileBytes(2005, one);
        b.chop(3);
        cases.push_back({QStringLiteral("note cut"), b, QStringLiteral("1")});
    }
    // The first and the last value are negative as signed 32-bit numbers and must be refused with
    // the header. 0x7FFFFFFF is still positive, so reading goes on until the file ends and the
    // record after the last one is named.
    for (std::uint32_t count : {0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        QByteArray b = whole;
        plat::ByteWriter w;
        w.u32(count);
        b.replace(8, 4, w.data());
        cases.push_back({QStringLiteral("count %1").arg(count), b,
                         count == 0x7FFFFFFFu ? QString::number(Rows().size() + 1) : QStringLiteral("header")});
    }
    {
        // A font name longer than its field of 32.
        std::vector<TLDComp> recs = AllRecords();
        // Byte 128 is the length byte of the static text's font name. The name field at 48 is
        // overstated in the same way below, with 200 for a width of 64.
        recs[0].setU8(128, 40);
        cases.push_back({QStringLiteral("font name past its field"), LdfFileBytes(2005, recs), QStringLiteral("1")});
    }
    {
        std::vector<TLDComp> recs = AllRecords();
        recs[5].setU8(48, 200); // entity name of the lithology
        cases.push_back({QStringLiteral("name past its field"), LdfFileBytes(2005, recs), QStringLiteral("6")});
    }
    {
        // A note length past the file, and a negative one.
        for (std::int32_t n : {std::int32_t(0x7FFFFFFF), -5}) {
            QByteArray b = LdfFileBytes(2005, {MakeRecord(Rows()[23])});
            plat::ByteWriter w;
            w.i32(n);
            // The length is patched in the finished file, because RecordBytes would have put the
            // true one back.
            b.replace(kLdfHeaderSize + kLdfExtensionSize + 168, 4, w.data());
            cases.push_back({QStringLiteral("note length %1").arg(n), b, QStringLiteral("1")});
        }
    }
    {
        // A bitmap whose size field claims more than is left.
        QByteArray b = LdfFileBytes(2005, {MakeRecord(Rows()[4])});
        plat::ByteWriter w;
        w.u32(0x7FFFFFF0u);
        // In a bitmap file the two letters "BM" come first and the 32-bit file size follows, hence
        // the 2 behind the record.
        b.replace(kLdfHeaderSize + kLdfExtensionSize + kLdfRecordSize + 2, 4, w.data());
        cases.push_back({QStringLiteral("bitmap size"), b, QStringLiteral("1")});
    }
    // The value that is not a number needs its own case: it compares false with any limit, so a
    // test such as value > limit alone would let it pass.
    for (double bad : {1e300, -1e12, std::nan("")}) {
        // A location no screen can hold.
        std::vector<TLDComp> recs = AllRecords();
        // Two records are damaged, in different edges of the location, but the read stops at the
        // first, and the message names record 3.
        recs[2].setF64(16, bad);
        recs[3].setF64(32, bad);
        cases.push_back({QStringLiteral("location %1").arg(bad), LdfFileBytes(2005, recs), QStringLiteral("3")});
    }
    // Numbers that are not finite: a tadpole's size, a curve legend's
    // interval, a page height of the header.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        std::vector<TLDComp> recs = AllRecords();
        int tadpole = 0, curve = 0;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            // The record is found by type and not by position, so this case survives a change in
            // the table. The index plus 1 is the number the message uses.
            if (recs[i].type() == etTadpole && !tadpole) {
                recs[i].setF64(120, bad);
                tadpole = int(i) + 1;
            }
        }
        ASSERT_GT(tadpole, 0);
        cases.push_back({QStringLiteral("tadpole size %1").arg(bad), LdfFileBytes(2005, recs), QString::number(tadpole)});
        recs = AllRecords();
        for (std::size_t i = 0; i < recs.size(); ++i) {
            if (recs[i].type() == etCurve && !curve) {
                // This field is a 4-byte float. Infinity and not-a-number survive the narrowing,
                // so the reader meets the same kinds of value as in the 8-byte fields.
                recs[i].setF32(254, float(bad));
                curve = int(i) + 1;
            }
        }
        ASSERT_GT(curve, 0);
        cases.push_back({QStringLiteral("legend interval %1").arg(bad), LdfFileBytes(2005, recs), QString::number(curve)});
        QByteArray b = whole;
        plat::ByteWriter w;
        w.f64(bad);
        b.replace(12, 8, w.data()); // the page height
        cases.push_back({QStringLiteral("page height %1").arg(bad), b, QStringLiteral("header")});
    }
    cases.push_back({QStringLiteral("shorter than the header"), whole.left(20), QStringLiteral("header")});
    {
        // The header is whole and promises an extension by its version, but the bytes behind it
        // are too few, so the extension is named and not the header.
        QByteArray b = whole.left(kLdfHeaderSize + 100); // LDF2005 without its extension
        cases.push_back({QStringLiteral("no extension"), b, QStringLiteral("header extension")});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = WriteFile(dir, QStringLiteral("bad.ldf"), c.bytes);
        // The responder keeps its messages from case to case; without clearing, a name reported
        // earlier could satisfy the checks below.
        responder.messages.clear();
        QString error;
        EXPECT_FALSE(LoadDesignList(path, &error));
        const QString shown = Messages(responder);
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("record ") + c.record)) << shown.toStdString();
        // Loading must leave a damaged file as it is, byte for byte, also when it failed far into
        // the records.
        EXPECT_EQ(ReadBytes(path), c.bytes); // nothing written
    }
}

// The header alone (the designer's page settings) refuses a page size that
// is not a finite number, naming the file and the record.
TEST_F(LdfFile, HeaderNumbersThatAreNotFiniteAreRefusedByTheHeaderReader)
{
    for (double bad : {std::nan(""), HUGE_VAL}) {
        SCOPED_TRACE(bad);
        QByteArray b = LdfFileBytes(2005, AllRecords());
        plat::ByteWriter w;
        w.f64(bad);
        // The page width is the 8-byte number behind the page height, which starts at byte 12.
        b.replace(20, 8, w.data()); // the page width
        const QString path = WriteFile(dir, QStringLiteral("width.ldf"), b);
        responder.messages.clear();
        TXLDFHeader h;
        QString name = path;
        EXPECT_FALSE(ReadDesignHeader(name, h));
        const QString shown = Messages(responder);
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(path))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("record header"))) << shown.toStdString();
    }
}

TEST(LdfSaveName, AnLdfFileIsSavedAsLdfxBesideIt)
{
    EXPECT_EQ(DesignSaveName(QStringLiteral("/d/old.ldf")), QStringLiteral("/d/old.ldfx"));
    // The ending is matched in capitals too, while the rest of the name keeps its case and the new
    // ending is lower case.
    EXPECT_EQ(DesignSaveName(QStringLiteral("/d/OLD.LDF")), QStringLiteral("/d/OLD.ldfx"));
    EXPECT_EQ(DesignSaveName(QStringLiteral("/d/new.ldfx")), QStringLiteral("/d/new.ldfx"));
    // Here "ldf" is the whole name and not an ending, so it stays as it is.
    EXPECT_EQ(DesignSaveName(QStringLiteral("/d/ldf")), QStringLiteral("/d/ldf"));
}

TEST_F(LdfFile, ScaleBarComponentSpansTheTicksAndTheLabelsAsTheBarDoes)
{
    const TypeRow* barRow = nullptr;
    for (const TypeRow& row : Rows())
        if (row.type == etScaleBar)
            barRow = &row;
    ASSERT_TRUE(barRow);
    TLDComp made = MakeRecord(*barRow);
    const QByteArray bytes = LdfFileBytes(2005, {made});
    auto list = LoadDesignList(WriteFile(dir, QStringLiteral("bar.ldf"), bytes));
    ASSERT_TRUE(list);
    plat::ByteReader r(bytes);
    // The component is read directly from the same bytes that the list was loaded from. The seek
    // puts the reader at the start of the one record, behind the header and the extension.
    r.seek(kLdfHeaderSize + kLdfExtensionSize);
    TLDComp c;
    const int p = plat::Screen::pixelsPerInch();
    c.LoadFromStream(r, p);
    // Labels on both sides: the component reaches past both tick ends.
    const int bar = RoundToPixel(1.5 * p);
    EXPECT_LT(c.rect.left, bar);
    EXPECT_GT(c.rect.right, bar + RoundToPixel(0.1 * p));
    // The component and the loaded entity work out their extent separately, and both must come to
    // the same pixels.
    EXPECT_EQ(c.rect.left, list->GetEntity(0)->GetContainerRect().left);
    EXPECT_EQ(c.rect.right, list->GetEntity(0)->GetContainerRect().right);
    // These two are plain pixel numbers, expected at any resolution, while left and right follow
    // the pixels per inch.
    EXPECT_EQ(c.rect.top, 4);
    EXPECT_EQ(c.rect.bottom, 204);
}

TEST_F(LdfFile, HeaderOfAFileWithoutVersionIsReadFromAConvertedCopy)
{
    // A pre-2001 file of one static text.
    plat::ByteWriter w;
    // The file is written by hand as 2 + 6 + 6 + 161 = 175 bytes: the count, both header heights
    // and one record whose type byte stays 0.
    w.u16(1);
    w.real48(1.5);
    w.real48(0.0);
    QByteArray rec(161, '\0');
    rec[25] = char(dsHeader1);
    w.bytes(rec);
    const QString path = WriteFile(dir, QStringLiteral("pre.ldf"), w.data());
    QString name = path;
    TXLDFHeader h;
    // A file of this name left in the shared folder by something else would make the later check
    // fail, so it is removed first.
    QFile::remove(QDir(QDir::tempPath()).filePath(QStringLiteral("UNTITLED.LDF")));
    ASSERT_TRUE(ReadDesignHeader(name, h));
    // The name now points to the converted copy, and the caller has to keep the original path
    // itself to be able to remove the copy later.
    EXPECT_NE(name, path);
    // The copy lies in this process's own temporary folder, under a name no
    // other conversion of the run takes; the shared folder gets nothing.
    const QFileInfo copy(name);
    EXPECT_EQ(copy.absolutePath(), QDir(plat::ProcessTempFolder()).absolutePath());
    EXPECT_TRUE(copy.fileName().startsWith(QStringLiteral("UNTITLED"))) << name.toStdString();
    EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral(".LDF"))) << name.toStdString();
    EXPECT_FALSE(QFile::exists(QDir(QDir::tempPath()).filePath(QStringLiteral("UNTITLED.LDF"))));
    EXPECT_EQ(h.id, QStringLiteral("LDF2001"));
    EXPECT_EQ(h.header1Height, 1.5);
    EXPECT_EQ(ReadBytes(path), w.data()); // the file itself is not touched
    EXPECT_FALSE(QFile::exists(LdfBackupName(path)));
    QString second = path;
    TXLDFHeader h2;
    ASSERT_TRUE(ReadDesignHeader(second, h2));
    // A second read of the same file makes a second copy and leaves the first in place, so two
    // readers do not share one.
    EXPECT_NE(second, name);
    EXPECT_TRUE(QFile::exists(name));
    // The reader's user removes each copy; the original stays.
    RemoveConvertedDesign(path, name);
    RemoveConvertedDesign(path, second);
    // With both names equal there is no copy, and the call must not delete the original. A caller
    // can thus clean up without asking whether a conversion took place.
    RemoveConvertedDesign(path, path);
    EXPECT_FALSE(QFile::exists(name));
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_TRUE(QFile::exists(path));
}
