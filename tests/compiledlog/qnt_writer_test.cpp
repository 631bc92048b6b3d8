// Every record writer of the drawing device: its tag, its payload length and
// the value at each field's offset.
#include <gtest/gtest.h>

#include <QtEndian>
#include <cstring>
#include <functional>
#include <variant>

#include "QntTestUtil.h"
#include "compiledlog/RecordingDevice.h"

using namespace qnttest;

namespace {

// In each of these structs, off counts bytes from the start of the payload, behind the 4 bytes of
// tag and length. Doubles are compared exactly, which holds as long as a writer stores its
// argument unchanged: 0.1 passed in must come back as the same 0.1.
struct F64 { int off; double v; };
// The expected value is kept in 64 bits and cut to 32 when compared, so signed numbers and colours
// such as 0x00A1B2C3 can both be listed without a cast.
struct I32 { int off; std::int64_t v; }; // int32 or colour
struct U16 { int off; int v; };
struct U8 { int off; int v; };
struct I64 { int off; std::int64_t v; };
// A length byte at off, then the characters from off + 1. room is the most characters the field
// can hold and leaves out the length byte, so a field takes room + 1 bytes: in WriteFont, a Str at
// 0 with room 40 ends at byte 40 and the next field starts at 41.
struct Str { int off; int room; QString v; };
using Field = std::variant<F64, I32, U16, U8, I64, Str>;

// One row of the table: the call to make and the record it must leave. Only the offsets listed in
// fields are compared; WriteEndOfRun lists none, so its tag and length alone are tested.
struct WriterCase {
    const char* name;
    std::function<void(gd_object&)> write;
    int tag;
    // Counts the fixed payload only. Data that a writer puts behind its record is not included:
    // WriteSectionPicture has 38 here although its count and picture bytes follow.
    int length;
    std::vector<Field> fields;
};

// Copies the bytes instead of casting the pointer, because fields are packed and doubles fall on
// odd offsets, such as 1 in WriteMarker; reading through a cast pointer there would be a
// misaligned access.
double f64At(const char* p) { double d; std::memcpy(&d, p, 8); return d; }

// Reads at each offset without a bounds check, so the caller must first make sure that the payload
// has its full length. The checks are EXPECT, so one wrong field does not hide the others of the
// same record.
void CheckFields(const WriterCase& c, const QByteArray& payload)
{
    const char* p = payload.constData();
    for (const Field& f : c.fields) {
        // The field's type picks the way its bytes are read. The last branch takes whatever is not
        // named before it, which today is only Str; a new alternative in Field needs its own
        // branch above it.
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, F64>) {
                    EXPECT_EQ(f64At(p + v.off), v.v) << c.name << " double at " << v.off;
                } else if constexpr (std::is_same_v<T, I32>) {
                    EXPECT_EQ(qFromLittleEndian<std::int32_t>(p + v.off), std::int32_t(v.v)) << c.name << " int32 at " << v.off;
                } else if constexpr (std::is_same_v<T, U16>) {
                    EXPECT_EQ(qFromLittleEndian<std::uint16_t>(p + v.off), v.v) << c.name << " uint16 at " << v.off;
                } else if constexpr (std::is_same_v<T, U8>) {
                    EXPECT_EQ(std::uint8_t(p[v.off]), v.v) << c.name << " byte at " << v.off;
                } else if constexpr (std::is_same_v<T, I64>) {
                    EXPECT_EQ(qFromLittleEndian<std::int64_t>(p + v.off), v.v) << c.name << " int64 at " << v.off;
                } else {
                    // The cast matters where char is signed: a full field of 255 characters has
                    // the length byte 0xFF, which would otherwise be read as -1.
                    const int n = std::uint8_t(p[v.off]);
                    EXPECT_LE(n, v.room) << c.name;
                    // Compares only the n characters the length byte announces; what fills the
                    // rest of the room is left open. The text is read as one byte per character,
                    // Latin-1.
                    EXPECT_EQ(QString::fromLatin1(p + v.off + 1, n), v.v) << c.name << " text at " << v.off;
                }
            },
            f);
    }
}

// A symbol image whose bytes count down from 255 and start again after 256 steps: byte 0 is 255,
// byte 255 is 0, byte 256 is 255 and byte 511 is 0. The raster symbol cases look at bytes 0 and
// 511, so an image that starts or ends at the wrong offset shows up.
TSymbolImage Image()
{
    TSymbolImage im;
    for (std::size_t i = 0; i < im.size(); ++i)
        im[i] = std::uint8_t(255 - i);
    return im;
}

// A 64 x 64 picture file the linked picture records name: a linked
// picture is checked as it is written.
QString LinkedPicture(const QString& name)
{
    // Static, so the folder outlives this call: the table keeps only the paths, and the writers
    // open the files later. It is removed with its pictures when the program ends.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    EXPECT_TRUE(picture.save(path, "PNG"));
    return path;
}

// Builds the table anew on each call. Lambdas that use the local strings capture them by value,
// since they run after this function has returned; a capture by reference would dangle.
// Coordinates are mostly distinct, such as 1, -2, 3, -4, so that two swapped fields do not pass.
std::vector<WriterCase> Cases()
{
    // Longer than the 60 characters that labels and section texts hold, so those cases also prove
    // the cut to left(60). The 300 characters below do the same for the rooms of 120 and 255.
    const QString long70 = QString(70, QLatin1Char('x'));
    const QString long300 = QString(300, QLatin1Char('y'));
    // The linked cases expect the whole path in a field of 255 characters, so the temporary
    // folder's path has to fit in that and be plain Latin-1.
    const QString pic = LinkedPicture(QStringLiteral("pic.png")), strip = LinkedPicture(QStringLiteral("strip.png"));
    // Offsets follow the record, not the order of the arguments. WriteLabel takes 10 and 45 first,
    // yet they lie at 24 and 32, behind the three doubles 1.5, -2.5 and 0.25.
    return {
        {"WriteDepthText", [](gd_object& d) { d.WriteDepthText(1, 1, 1.5, -2.5, 24, 1, "depth"); }, 208, 279,
         {F64{0, 1.5}, F64{8, -2.5}, U8{16, 1}, U8{17, 1}, I32{18, 24}, U8{22, 1}, Str{23, 255, "depth"}}},
        {"WriteDepthText long", [=](gd_object& d) { d.WriteDepthText(0, 0, 0, 0, 0, 0, long300); }, 208, 279,
         {Str{23, 255, long300.left(255)}}},
        {"WriteClampedText", [](gd_object& d) { d.WriteClampedText(2, 6, 1.25, -3, "clamp", 1); }, 1024, 278,
         {F64{0, 1.25}, F64{8, -3}, U8{16, 2}, I32{17, 6}, Str{21, 255, "clamp"}, U8{277, 1}}},
        {"WriteRasterImage linked",
         [=](gd_object& d) { d.WriteRasterImage(pic, 1, 1, -2, 3, -4, 1, 0, 100, 1); }, 220, 300,
         {F64{0, 1}, F64{8, -2}, F64{16, 3}, F64{24, -4}, Str{32, 255, pic}, I64{288, -1}, U8{296, 1},
          U8{297, 1}, U8{298, 0}, U8{299, 1}}},
        {"WriteRasterStrip linked",
         [=](gd_object& d) { d.WriteRasterStrip(strip, 1, 1, -2, 3, -4, 0, 1, 5, 50); }, 1027, 299,
         {F64{0, 1}, F64{8, -2}, F64{16, 3}, F64{24, -4}, Str{32, 255, strip}, U8{288, 1}, U8{289, 0},
          U8{290, 1}, I32{291, 5}, I32{295, 50}}},
        {"WriteColumnLine", [](gd_object& d) { d.WriteColumnLine(2.75); }, 211, 8, {F64{0, 2.75}}},
        {"WriteColor", [](gd_object& d) { d.WriteColor(0x00A1B2C3); }, 4, 4, {I32{0, 0x00A1B2C3}}},
        {"WriteEndOfRun", [](gd_object& d) { d.WriteEndOfRun(); }, 7, 1, {}},
        {"WriteWrappedText", [](gd_object& d) { d.WriteWrappedText(1, 0, 1, -2, 3, -4, "wrap"); }, 26, 38,
         {F64{0, 1}, F64{8, -2}, F64{16, 3}, F64{24, -4}, U8{36, 1}, U8{37, 0}}},
        {"WriteTextBox", [](gd_object& d) { d.WriteTextBox("box", 9, 1, -2, 3, -4, 17, 0.1, 0.5); }, 1023, 60,
         {F64{0, 1}, F64{8, -2}, F64{16, 3}, F64{24, -4}, I32{36, 9}, I32{40, 17}, F64{44, 0.1}, F64{52, 0.5}}},
        {"WriteCurveFill",
         [](gd_object& d) {
             // Seven int32 values, 11 to 17, are mixed with five single bytes and packed without
             // padding: 7 * 4 + 5 = 33. The int32 after the byte at 4 therefore starts at 5, not
             // at 8.
             d.WriteCurveFill(TCurveFill{11, 1, 12, 13, 1, 14, 5, 15, 16, 0, 17, 1});
         },
         207, 33,
         {I32{0, 11}, U8{4, 1}, I32{5, 12}, I32{9, 13}, U8{13, 1}, I32{14, 14}, U8{18, 5}, I32{19, 15},
          I32{23, 16}, U8{27, 0}, I32{28, 17}, U8{32, 1}}},
        {"WriteLabel", [=](gd_object& d) { d.WriteLabel(10, 45, 1.5, -2.5, 0.25, 4, long70); }, 24, 98,
         {F64{0, 1.5}, F64{8, -2.5}, F64{16, 0.25}, F64{24, 10}, I32{32, 45}, U8{36, 4}, Str{37, 60, long70.left(60)}}},
        {"WriteFont", [](gd_object& d) { d.WriteFont(QString(50, 'F'), 12, 5, 0xFF); }, 204, 50,
         {Str{0, 40, QString(40, 'F')}, I32{41, 12}, U8{45, 5}, I32{46, 0xFF}}},
        {"WriteSectionLine", [](gd_object& d) { d.WriteSectionLine(2, 0.5, 0.25, 4, 0.75); }, 101, 33,
         {F64{0, 0.5}, F64{8, 0.25}, F64{16, 4}, F64{24, 0.75}, U8{32, 2}}},
        {"WriteSectionTextBox",
         [](gd_object& d) {
             // The text itself is not in the 87 bytes; only its length, 4, is, at offset 43. The
             // characters go into a record of their own, which DataBehindRecords checks.
             d.WriteSectionTextBox(3, 17, 0.5, 0.5, 3, 1.5, 1, 1, 0xCCCCCC, 4, "text", 11, 0.1, 0.2, 0.3, 0.4);
         },
         1021, 87,
         {F64{0, 0.5}, F64{8, 0.5}, F64{16, 3}, F64{24, 1.5}, U8{32, 3}, I32{33, 17}, U8{37, 1}, U8{38, 1},
          I32{39, 0xCCCCCC}, I32{43, 4}, I32{51, 11}, F64{55, 0.1}, F64{63, 0.2}, F64{71, 0.3}, F64{79, 0.4}}},
        {"WriteSectionText", [=](gd_object& d) { d.WriteSectionText(7, 30, 1, 0.5, long70, 4); }, 102, 86,
         {F64{0, 1}, F64{8, 0.5}, I32{16, 7}, I32{20, 30}, Str{24, 60, long70.left(60)}, U8{85, 4}}},
        {"WriteSectionLongText", [=](gd_object& d) { d.WriteSectionLongText(7, 30, 1, 0.5, long300, 5); }, 1020, 146,
         {F64{0, 1}, F64{8, 0.5}, I32{16, 7}, I32{20, 30}, Str{24, 120, long300.left(120)}, U8{145, 5}}},
        {"WriteSectionStaticText",
         [](gd_object& d) { d.WriteSectionStaticText(9, 8, 1, 0.5, 90, 1, 0xFF00, "static", 1); }, 251, 290,
         {F64{0, 1}, F64{8, 0.5}, I32{16, 9}, I32{20, 8}, I32{24, 90}, U8{28, 1}, I32{29, 0xFF00},
          Str{33, 255, "static"}, U8{289, 1}}},
        {"WriteSectionPicture",
         [](gd_object& d) { d.WriteSectionPicture(5, QByteArray("12345"), 0, 0.5, 1, 1.5, 1, 2); }, 103, 38,
         {F64{0, 0}, F64{8, 0.5}, F64{16, 1}, F64{24, 1.5}, U8{36, 1}, U8{37, 2}}},
        {"WriteSectionBitmap",
         [](gd_object& d) {
             // Only the fixed 33 bytes are compared here. The pixels come behind them and are
             // checked in DataBehindRecords.
             QImage im(4, 3, QImage::Format_RGB32);
             im.fill(Qt::red);
             d.WriteSectionBitmap(im, 3, 0, 0.5, 1, 1.5);
         },
         206, 33, {F64{0, 0}, F64{8, 0.5}, F64{16, 1}, F64{24, 1.5}, U8{32, 3}}},
        {"WriteSectionColorRamp",
         [](gd_object& d) { d.WriteSectionColorRamp(2, 100, 200, 1, 0.5, 0.25, 3, 1.25); }, 222, 42,
         {U8{0, 2}, I32{1, 100}, I32{5, 200}, F64{9, 0.25}, F64{17, 0.5}, F64{25, 1.25}, F64{33, 3}, U8{41, 1}}},
        {"WriteSectionHatch", [](gd_object& d) { d.WriteSectionHatch(4, 6, 0xFF, 9, 0.5, 0.25, 3, 1.25); }, 223, 39,
         {U8{0, 4}, F64{1, 0.5}, F64{9, 0.25}, F64{17, 3}, F64{25, 1.25}, U8{33, 6}, I32{34, 0xFF}, U8{38, 9}}},
        {"WriteMarker", [](gd_object& d) { d.WriteMarker(11, 0xFF00FF, 1.5, -20, 0.05); }, 224, 29,
         {U8{0, 11}, F64{1, 1.5}, F64{9, -20}, F64{17, 0.05}, I32{25, 0xFF00FF}}},
        {"WriteSectionMarker", [](gd_object& d) { d.WriteSectionMarker(5, 3, 1.5, 0.5, 0.1, 0xFF); }, 225, 30,
         {U8{0, 5}, U8{1, 3}, F64{2, 1.5}, F64{10, 0.5}, F64{18, 0.1}, I32{26, 0xFF}}},
        {"WriteSectionPattern", [](gd_object& d) { d.WriteSectionPattern(15, 1, 0, 0.5, 1, 1.5, 2, 3, 1); }, 105, 54,
         {F64{0, 0}, F64{8, 0.5}, F64{16, 1}, F64{24, 1.5}, I32{32, 15}, F64{36, 2}, F64{44, 3}, U8{52, 1},
          U8{53, 1}}},
        {"WriteSectionPatternColored",
         [](gd_object& d) { d.WriteSectionPatternColored(16, 2, 0, 0.5, 1, 1.5, 2, 3, 0xFFFFFF, 0xFF, 1, 2); }, 230,
         67,
         {F64{0, 0}, F64{8, 0.5}, F64{16, 1}, F64{24, 1.5}, I32{32, 16}, F64{36, 2}, F64{44, 3}, I32{52, 2},
          I32{56, 0xFFFFFF}, I32{60, 0xFF}, U8{64, 1}, U8{65, 2}, U8{66, 0}}},
        {"WriteSectionSymbol", [](gd_object& d) { d.WriteSectionSymbol(14, 3, 1, 0.5, 0.125, 0.5, 1, 0.375); }, 104,
         51,
         {F64{0, 1}, F64{8, 0.5}, F64{16, 0.125}, U16{24, 14}, F64{26, 0.5}, F64{34, 1}, F64{42, 0.375},
          U8{50, 3}}},
        {"WriteSectionRasterSymbol",
         [](gd_object& d) { d.WriteSectionRasterSymbol(Image(), 0xFF, 0, 0.5, 1, 1.5, 0xFFFFFF, 4); }, 228, 554,
         {F64{0, 0}, F64{8, 0.5}, F64{16, 1}, F64{24, 1.5}, U8{32, 255}, U8{543, 255 - 511 % 256}, I32{544, 0xFF},
          I32{548, 0xFFFFFF}, U8{552, 0}, U8{553, 4}}},
        {"WriteLine", [](gd_object& d) { d.WriteLine(1, 2, 0, 3, 4, 0); }, 10, 48,
         {F64{0, 1}, F64{8, 2}, F64{16, 0}, F64{24, 3}, F64{32, 4}, F64{40, 0}}},
        {"WriteArrow", [](gd_object& d) { d.WriteArrow(1, 2, 0, 3, 4, 0, 0.125); }, 252, 56,
         {F64{0, 1}, F64{8, 2}, F64{24, 3}, F64{32, 4}, F64{48, 0.125}}},
        {"WritePatternColored",
         [](gd_object& d) { d.WritePatternColored(8, 1, 1, -2, 3, -4, 3, 2, 0xFFFFFF, 0, 1); }, 231, 66,
         {F64{0, 1}, F64{8, -2}, F64{16, 3}, F64{24, -4}, I32{32, 8}, F64{36, 3}, F64{44, 2}, I32{52, 1},
          I32{56, 0xFFFFFF}, I32{60, 0}, U8{64, 1}, U8{65, 0}}},
        {"WriteColorRamp", [](gd_object& d) { d.WriteColorRamp(100, 200, -10, 1, -20, 2, 1.5, 1); }, 1025, 49,
         {I32{0, 100}, I32{4, 200}, F64{8, -10}, F64{16, 1}, F64{24, -20}, F64{32, 2}, F64{40, 1.5}, U8{48, 1}}},
        {"WritePolygonColor", [](gd_object& d) { d.WritePolygonColor(0xABCDEF, 1, 1.5, 2.5, 77); }, 209, 25,
         {I32{0, 0xABCDEF}, F64{4, 1.5}, F64{12, 2.5}, U8{20, 1}, I32{21, 77}}},
        {"WritePolygonColorRamp", [](gd_object& d) { d.WritePolygonColorRamp(10, 20, 1, 2, 1); }, 1026, 25,
         {F64{0, 1}, F64{8, 2}, I32{16, 10}, I32{20, 20}, U8{24, 1}}},
        {"WritePolyline", [](gd_object& d) { d.WritePolyline(0); }, 14, 8, {F64{0, 0}}},
        {"WriteLineRun", [](gd_object& d) { d.WriteLineRun(3, 0xFF, 2); }, 210, 9,
         {I32{0, 3}, I32{4, 0xFF}, U8{8, 2}}},
        {"WritePoint", [](gd_object& d) { d.WritePoint(1.5, -2.5); }, 12, 16, {F64{0, 1.5}, F64{8, -2.5}}},
        {"WriteRectLines", [](gd_object& d) { d.WriteRectLines(1, 2, 3, 4); }, 16, 32,
         {F64{0, 1}, F64{8, 2}, F64{16, 3}, F64{24, 4}}},
        {"WriteFilledRect", [](gd_object& d) { d.WriteFilledRect(0xFF00, 1, 2, 3, 4); }, 250, 36,
         {F64{0, 1}, F64{8, 2}, F64{16, 3}, F64{24, 4}, I32{32, 0xFF00}}},
        {"WriteSectionRect", [](gd_object& d) { d.WriteSectionRect(0xFF, 2, 1, 2, 3, 4); }, 205, 37,
         {F64{0, 1}, F64{8, 2}, F64{16, 3}, F64{24, 4}, I32{32, 0xFF}, U8{36, 2}}},
        {"WriteTadpole", [](gd_object& d) { d.WriteTadpole(0xFF0000, 2, 2, -30, 0.1, 45); }, 226, 37,
         {F64{0, 2}, F64{8, -30}, F64{16, 0.1}, F64{24, 45}, I32{32, 0xFF0000}, U8{36, 2}}},
        {"WritePenStyle", [](gd_object& d) { d.WritePenStyle(4); }, 19, 1, {U8{0, 4}}},
        {"WriteVectorSymbol", [](gd_object& d) { d.WriteVectorSymbol(12, 1, -2, 0.5, 0.2, 0.3, 0.75); }, 20, 50,
         {F64{0, 1}, F64{8, -2}, F64{16, 0.5}, U16{24, 12}, F64{26, 0.2}, F64{34, 0.3}, F64{42, 0.75}}},
        {"WriteSymbolInInterval", [](gd_object& d) { d.WriteSymbolInInterval(13, 1, -2, 0.5, -4, 0.25); }, 221, 50,
         {F64{0, 1}, F64{8, -2}, F64{16, 0.5}, U16{24, 13}, F64{26, 0.25}, F64{34, -4}}},
        {"WriteRasterSymbol", [](gd_object& d) { d.WriteRasterSymbol(Image(), 0xFF, 1, -2, -3, 0.5, 0xFFFFFF, 1); },
         227, 553,
         {F64{0, 1}, F64{8, -2}, F64{16, -3}, F64{24, 0.5}, I32{32, 0xFF}, I32{36, 0xFFFFFF}, U8{40, 1},
          U8{41, 255}, U8{552, 255 - 511 % 256}}},
        {"WriteHatch", [](gd_object& d) { d.WriteHatch(6, 0xFF, 1, 2, 3, 4, 9); }, 27, 38,
         {F64{0, 1}, F64{8, 2}, F64{16, 3}, F64{24, 4}, U8{32, 6}, I32{33, 0xFF}, U8{37, 9}}},
        {"WriteIntervalText",
         [](gd_object& d) { d.WriteIntervalText(5, 1, 1, -10, 2, -20, 1, 0xFFFF, "interval"); }, 253, 295,
         {F64{0, 1}, F64{8, -10}, F64{16, 2}, F64{24, -20}, U8{32, 5}, U8{33, 1}, U8{34, 1}, I32{35, 0xFFFF},
          Str{39, 255, "interval"}}},
        {"WritePenWidth", [](gd_object& d) { d.WritePenWidth(7); }, 23, 4, {I32{0, 7}}},
    };
}

// Gives a device with a fresh file, whose stream is just the 401 byte header, so the first record
// written starts at 401. With embed false the picture writers store the file's path, as the linked
// cases expect.
std::unique_ptr<TRecordingDevice> NewDevice(bool embed)
{
    auto dev = std::make_unique<TRecordingDevice>();
    TDeviceSettings s = dev->settings();
    s.embedPictures = embed;
    // The provider is shared by the whole program, so it is set only around NewFile and taken away
    // again right after; left in place, it would carry these settings into other tests.
    SetDeviceSettingsProvider([s] { return s; });
    dev->NewFile();
    SetDeviceSettingsProvider(nullptr);
    return dev;
}

} // namespace

// Each case gets its own device, so its record lies at a known place: tag at 401, length at 403,
// payload from 405.
TEST(QntWriters, EveryWriterLaysOutItsRecord)
{
    for (const WriterCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto dev = NewDevice(false);
        c.write(*dev);
        const QByteArray s = dev->Stream();
        // At least, not exactly, this size, because some writers add data behind the record. It
        // must be an ASSERT: the reads below would run past the end of a shorter stream.
        ASSERT_GE(s.size(), 401 + 4 + c.length);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData() + 401), c.tag);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData() + 403), c.length);
        CheckFields(c, s.mid(405, c.length));
    }
}

// Each block skips the header, the 4 bytes of tag and length and the writer's fixed payload, and
// then looks at what follows. The numbers 38, 87 and 33 are the lengths from the table and must
// change with it.
TEST(QntWriters, DataBehindRecords)
{
    {   // text records behind WrappedText and TextBox: the whole text and its zero
        auto dev = NewDevice(false);
        const QString longText = QString(300, QLatin1Char('w'));
        // With 300 characters the text is longer than a length byte could count, which shows that
        // it is stored uncut. The length 301 includes the closing zero.
        dev->WriteWrappedText(0, 0, 0, 0, 0, 0, longText);
        const QByteArray s = dev->Stream().mid(401 + 4 + 38);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData()), 0);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData() + 2), 301);
        EXPECT_EQ(s.mid(4), longText.toLatin1() + QByteArray(1, '\0'));
    }
    {   // a section text box: 1022 with text length + 1 bytes; none when empty
        auto dev = NewDevice(false);
        dev->WriteSectionTextBox(1, 0, 0, 0, 1, 1, 0, 0, 0, 4, "abcd", 8, 0, 0, 0, 0);
        dev->WriteSectionTextBox(1, 0, 0, 0, 1, 1, 0, 0, 0, 0, "", 8, 0, 0, 0, 0);
        const QByteArray s = dev->Stream().mid(401 + 4 + 87);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData()), 1022);
        EXPECT_EQ(qFromLittleEndian<std::uint16_t>(s.constData() + 2), 5);
        EXPECT_EQ(s.mid(4, 5), QByteArray("abcd\0", 5));
        // After the first box come its text record, 4 + 5 bytes, and the second box, 4 + 87, which
        // makes 100. A text record for the empty box would make the stream longer.
        EXPECT_EQ(s.size(), 4 + 5 + 4 + 87);
    }
    {   // a section picture: uint16 0, int32 count, the bytes
        auto dev = NewDevice(false);
        dev->WriteSectionPicture(5, QByteArray("12345"), 0, 0, 1, 1, 1, 1);
        // The literal is split before 12345 because "\012" would be read as one octal character.
        // The size 11, that is 2 + 4 + 5, is given since the data begins with a zero, where a
        // plain C string would end.
        EXPECT_EQ(dev->Stream().mid(401 + 4 + 38), QByteArray("\0\0\x05\0\0\0" "12345", 11));
    }
    {   // a section bitmap holds a BMP file
        auto dev = NewDevice(false);
        QImage im(4, 3, QImage::Format_RGB32);
        im.fill(Qt::blue);
        dev->WriteSectionBitmap(im, 1, 0, 0, 1, 1);
        const QByteArray behind = dev->Stream().mid(401 + 4 + 33);
        // The count sits behind the leading uint16, hence + 2, and the BMP data starts at 6. Its
        // size must use up the rest of the stream exactly.
        const std::int32_t n = qFromLittleEndian<std::int32_t>(behind.constData() + 2);
        EXPECT_EQ(behind.size(), 6 + n);
        EXPECT_TRUE(behind.mid(6).startsWith("BM"));
        EXPECT_EQ(QImage::fromData(behind.mid(6), "BMP").pixelColor(1, 1), QColor(Qt::blue));
    }
}

TEST(QntWriters, RefusedWritesLeaveTheStreamWhole)
{
    CapturingResponder responder;
    auto dev = NewDevice(false);
    dev->WriteLabel(10, 0, 1, 1, 0, 0, QString()); // an empty label writes nothing
    // Asks for 10 bytes where only 3 are given; the next call has a negative count. Both are
    // refused with a message, as is the null image after them, while the empty label is dropped
    // silently.
    dev->WriteSectionPicture(10, QByteArray("123"), 0, 0, 1, 1, 1, 1);
    dev->WriteSectionPicture(-1, QByteArray("123"), 0, 0, 1, 1, 1, 1);
    dev->WriteSectionBitmap(QImage(), 1, 0, 0, 1, 1);
    // Still the bare header: a refused write may not leave a tag or half a record behind, or
    // everything after it would be read from the wrong place.
    EXPECT_EQ(dev->Size(), 401);
    // Three messages for four calls. It is an ASSERT because the lines below index into the list.
    ASSERT_EQ(responder.messages.size(), 3u);
    EXPECT_TRUE(responder.messages[0].text.startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(responder.messages[2].text, QStringLiteral("Out of Resources: unable to save the header picture."));
}

// All steps share one device and the extents only grow, so each expected value rests on the calls
// before it; moving or removing a step changes the later ones.
TEST(QntWriters, ExtentsOfTheHeader)
{
    auto dev = NewDevice(false);
    // Depths run downwards as negative numbers, so the bottom is the smaller y: -60, not -50.
    dev->WriteLine(1, -50, 0, 2, -60, 0);
    EXPECT_EQ(dev->header.MinX, 1);
    EXPECT_EQ(dev->header.MaxX, 2);
    EXPECT_EQ(dev->header.BottomY, -60);
    dev->WriteLine(-1e27, -70, 0, 1.5, -55, 0); // a missing x widens nothing
    EXPECT_EQ(dev->header.MinX, 1);
    EXPECT_EQ(dev->header.BottomY, -70);
    dev->WriteWrappedText(0, 0, 0.5, -80, 3, -90, "t"); // lowered to y1
    EXPECT_EQ(dev->header.MinX, 0.5);
    EXPECT_EQ(dev->header.MaxX, 3);
    EXPECT_EQ(dev->header.BottomY, -80);
    // The marker at x 4 reaches right by its full size: 4 + 0.25 = 4.25.
    dev->WriteSectionMarker(1, 0, 4, 0.5, 0.25, 0);
    EXPECT_EQ(dev->header.MaxX, 4.25);
    dev->WriteVectorSymbol(1, 5, 0, 0, 0.5, 0.5, 0);
    EXPECT_EQ(dev->header.MaxX, 5.5);
    // This symbol is centred on its x, so half its width counts: 0.2 - 0.6 / 2 = -0.1. That
    // difference is not exact in binary, hence the comparison with a tolerance.
    dev->WriteSectionSymbol(1, 1, 0.2, 0, 0, 0.6, 0.6, 0);
    EXPECT_DOUBLE_EQ(dev->header.MinX, -0.1);
    dev->WriteMarker(0, 0, 100, 0, 1); // markers, texts and tadpoles widen nothing
    dev->WriteDepthText(0, 0, 100, 0, 0, 0, "t");
    EXPECT_EQ(dev->header.MaxX, 5.5);
    dev->WriteTextBox("t", 8, 1, -1, 1, -1, 0, 0, 0);
    EXPECT_EQ(dev->header.BottomY, -80); // a text box does not lower the bottom
}
