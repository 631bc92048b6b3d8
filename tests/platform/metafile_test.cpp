// EMF and WMF writers and the metafile player: round trips through a
// recording and a bitmap canvas, the 16-bit limits of WMF, damaged files,
// and pictures written by another program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "metafile_support.h"
#include "platform/Bytes.h"
#include "platform/EmfCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/WmfCanvas.h"

using namespace plat;
using namespace mftest;

namespace {

// PlainWmf and Wmf share one writer. They differ in whether the 22-byte placeable header is put in
// front of the standard WMF header.
enum class Format { Emf, Wmf, PlainWmf };

// For trace messages and console output. The names of the test instances are built separately,
// because "plain WMF" holds a space.
const char* formatName(Format f) { return f == Format::Emf ? "EMF" : f == Format::Wmf ? "WMF" : "plain WMF"; }

// Runs `draw` on a fresh canvas of the format and returns the finished file bytes. The callback
// sees only the Canvas interface, so one drawing serves all three formats and also the bitmap
// canvas of renderDirect. `size` is the picture size in pixels at 96 per inch.
QByteArray writeWith(Format f, Size size, const std::function<void(Canvas&)>& draw)
{
    if (f == Format::Emf) {
        EmfCanvas c(size);
        draw(c);
        return c.finish();
    }
    // The third argument asks for the placeable header, and 96 is the number of units per inch
    // that goes into it. Without that header the file starts at the plain WMF header, and offsets
    // such as those in wmfRecords do not apply.
    WmfCanvas c(size, 96, f == Format::Wmf);
    draw(c);
    return c.finish();
}

// Plays the file into a canvas that notes its calls as lines of text, so a test can look for the
// call it made when writing. It uses EXPECT and not ASSERT because gtest's ASSERT macros need a
// function returning void. After a failed load it therefore goes on and returns whatever was
// recorded.
std::vector<QString> playRecorded(const QByteArray& bytes, const Rect& dest)
{
    MetafilePlayer mf;
    QString error;
    EXPECT_TRUE(mf.load(bytes, QStringLiteral("test"), &error)) << error.toStdString();
    RecordingCanvas rec(96, Size{2000, 2000});
    EXPECT_TRUE(mf.play(rec, dest, &error)) << error.toStdString();
    return rec.lines();
}

// Compares beginnings, so an expected text may leave out trailing fields such as a brush or text
// advances. A number at the end of `start` is open as well: "Rectangle 0,0,10,10" would also
// accept "Rectangle 0,0,10,100".
bool hasLine(const std::vector<QString>& lines, const QString& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
}

// One recorded call per row, for failure messages: a missing line is easiest to explain by seeing
// what was played instead.
QString dump(const std::vector<QString>& lines)
{
    QString s;
    for (const QString& l : lines)
        s += l + QLatin1Char('\n');
    return s;
}

// The reference for the picture comparisons: the same callback drawn straight to a bitmap, with no
// file between. copy() gives the result its own pixels, as the canvas is destroyed on return.
QImage renderDirect(const std::function<void(Canvas&)>& draw, Size size)
{
    BitmapCanvas c(size.cx, size.cy);
    draw(c);
    return c.image().copy();
}

// Writes the drawing, then renders the file at the size it was written with, so no scaling enters
// the comparison. If rendering fails, a null image is returned. Its size differs from the direct
// drawing, so ComparePictures gives 1e9 and the caller's limits fail too.
QImage renderThrough(Format f, const std::function<void(Canvas&)>& draw, Size size)
{
    QByteArray bytes = writeWith(f, size, draw);
    QString error;
    QImage img = RenderMetafileToImage(bytes, size, &error);
    EXPECT_FALSE(img.isNull()) << error.toStdString();
    return img;
}

} // namespace

// --- each drawing operation comes back as the same canvas call ---

struct RoundTripCase {
    const char* name;
    std::function<void(Canvas&)> draw;
    const char* expected; // start of a recorded line
};

// Holds no state. The parameter is the file format, so each TEST_P below runs once for EMF, once
// for WMF and once for plain WMF.
class MetafileRoundTrip : public ::testing::TestWithParam<Format> {};

// Writes each case to its own file, plays it and looks for the expected call. Some calls come back
// in another form: a one-segment line as "Line", a pen of width 0 with width 1, and fillRect as a
// four-point polygon with pen style 5, so that no outline is added.
TEST_P(MetafileRoundTrip, DrawingCallsComeBack)
{
    // Colours in the expected lines are hex numbers with blue in the high byte and red in the low
    // one: RGB(10, 20, 30) is 1E140A and RGB(255, 0, 0) is 0000FF.
    const RoundTripCase cases[] = {
        {"rectangle", [](Canvas& c) { c.setPen(Pen{psSolid, 1, RGB(255, 0, 0)}); c.setBrush(Brush::solid(RGB(0, 255, 0))); c.rectangle(10, 20, 110, 70); },
         "Rectangle 10,20,110,70 pen=0/1/0000FF brush=solid/00FF00"},
        {"ellipse with a clear brush", [](Canvas& c) { c.setBrush(Brush::clear()); c.ellipse(5, 5, 55, 35); },
         "Ellipse 5,5,55,35 pen=0/1/000000 brush=clear"},
        {"dashed line", [](Canvas& c) { c.setPen(Pen{psDash, 1, RGB(0, 0, 255)}); c.moveTo(3, 4); c.lineTo(150, 4); },
         "Line 3,4,150,4 pen=1/1/FF0000"},
        {"dotted line", [](Canvas& c) { c.setPen(Pen{psDot, 0, clBlack}); c.moveTo(3, 4); c.lineTo(3, 90); }, "Line 3,4,3,90 pen=2/1/000000"},
        {"wide pen", [](Canvas& c) { c.setPen(Pen{psSolid, 4, RGB(1, 2, 3)}); c.polyline({Point{0, 0}, Point{50, 60}, Point{90, 10}}); },
         "Polyline 0,0 50,60 90,10 pen=0/4/030201"},
        {"polygon, winding fill", [](Canvas& c) { c.setPolyFillMode(pfWinding); c.setBrush(Brush::solid(RGB(9, 8, 7))); c.polygon({Point{10, 10}, Point{60, 10}, Point{35, 50}}); },
         "Polygon 10,10 60,10 35,50 fill=winding pen=0/1/000000 brush=solid/070809"},
        {"two polygons", [](Canvas& c) { c.polyPolygon({{Point{0, 0}, Point{10, 0}, Point{10, 10}}, {Point{20, 20}, Point{30, 20}, Point{30, 30}}}); },
         "Polygon 0,0 10,0 10,10 | 20,20 30,20 30,30 fill=alternate"},
        {"hatch brush", [](Canvas& c) { c.setBrush(Brush::hatched(hsDiagCross, RGB(0, 0, 128))); c.rectangle(0, 0, 40, 40); },
         "Rectangle 0,0,40,40 pen=0/1/000000 brush=hatch/5/800000"},
        {"pattern brush", [](Canvas& c) { c.setBrush(Brush::patterned(brickPattern())); c.rectangle(0, 0, 40, 40); },
         "Rectangle 0,0,40,40 pen=0/1/000000 brush=pattern/8x8"},
        {"pixel", [](Canvas& c) { c.setPixel(7, 9, RGB(10, 20, 30)); }, "SetPixel 7,9 1E140A"},
        {"text with advances", [](Canvas& c) {
             // No face is set here, so the "Arial" in the expected line is the default of Font.
             // The advances are left out of the expected text, and TextAdvancesAreKept checks
             // them.
             Font f;
             f.height = -20;
             c.setFont(f);
             c.setTextColor(RGB(255, 0, 0));
             c.setBkMode(bkTransparent);
             c.extTextOut(30, 40, 0, nullptr, QStringLiteral("Abc"), {11, 12, 13});
         },
         "Text 30,40 \"Abc\" align=0 font=Arial/-20/0/0/400/0/0/0 color=0000FF bk=transparent"},
        {"rotated bold text", [](Canvas& c) {
             Font f;
             f.height = -16;
             f.escapement = 900;
             f.weight = 700;
             f.italic = true;
             c.setFont(f);
             // TA_BASELINE is 24 and TA_CENTER is 6, which together give the align=30 of the
             // expected line.
             c.setTextAlign(TA_BASELINE | TA_CENTER);
             c.textOut(100, 100, QStringLiteral("Up"));
         },
         "Text 100,100 \"Up\" align=30 font=Arial/-16/0/900/700/1/0/0"},
        {"stretched bitmap", [](Canvas& c) { c.stretchDraw(Rect{10, 10, 106, 82}, gradientPicture()); },
         "StretchDraw 10,10,106,82 src=0,0,32,24 picture=32x24"},
        {"fill rectangle", [](Canvas& c) { c.fillRect(Rect{5, 6, 25, 26}, Brush::solid(RGB(0, 0, 255))); },
         "Polygon 5,6 25,6 25,26 5,26 fill=alternate pen=5/"},
    };
    // The format belongs in the trace because the same table runs once per format, and a case may
    // fail in just one of them.
    for (const RoundTripCase& tc : cases) {
        SCOPED_TRACE(std::string(tc.name) + " as " + formatName(GetParam()));
        // The destination equals the written size, so the scale is 1 and coordinates must come
        // back unchanged.
        std::vector<QString> lines = playRecorded(writeWith(GetParam(), Size{200, 150}, tc.draw), Rect{0, 0, 200, 150});
        EXPECT_TRUE(hasLine(lines, QString::fromUtf8(tc.expected))) << dump(lines).toStdString();
    }
}

// The two W's are given different advances, 17 and 25. A player that measured the letters with the
// font would give both the same width, so "dx=17,3,25" can only come from the file.
TEST_P(MetafileRoundTrip, TextAdvancesAreKept)
{
    std::vector<QString> lines = playRecorded(writeWith(GetParam(), Size{200, 100}, [](Canvas& c) {
                                                  c.extTextOut(10, 20, 0, nullptr, QStringLiteral("WiW"), {17, 3, 25});
                                              }),
                                              Rect{0, 0, 200, 100});
    // The search can come back empty, so the iterator is asserted before it is dereferenced.
    auto it = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Text "); });
    ASSERT_NE(it, lines.end());
    EXPECT_TRUE(it->contains(QStringLiteral("dx=17,3,25"))) << it->toStdString();
}

// Draws one rectangle under a clip region with a hole and one after the clip is removed, then
// checks which clip was in force at each.
TEST_P(MetafileRoundTrip, ClipRegionsAreKept)
{
    std::vector<QString> lines = playRecorded(writeWith(GetParam(), Size{200, 100}, [](Canvas& c) {
                                                  // A 50 x 50 square with a 10 x 10 hole. As
                                                  // rectangles this is a band above the hole
                                                  // (10,10,60,30), a piece on each side of it
                                                  // (10,30,30,40 and 40,30,60,40) and a band below
                                                  // (10,40,60,60). The checks look for the top band
                                                  // and the right-hand piece.
                                                  Region r = Region::fromRect(Rect{10, 10, 60, 60});
                                                  r.combine(Region::fromRect(Rect{30, 30, 40, 40}), RegionOp::Diff);
                                                  c.selectClipRgn(&r);
                                                  c.rectangle(0, 0, 100, 100);
                                                  c.selectClipRgn(nullptr);
                                                  c.rectangle(0, 0, 10, 10);
                                              }),
                                              Rect{0, 0, 200, 100});
    // The clip in force at each rectangle.
    QString clipAtFirst, clipAtSecond, clip = QStringLiteral("none");
    // A recorded rectangle does not name its clip, so the loop carries the latest "Clip" line
    // forward. Order matters here, and comparing only the presence of lines would miss a clip set
    // too late or never removed.
    for (const QString& l : lines) {
        if (l.startsWith("Clip "))
            clip = l.mid(5);
        else if (l.startsWith("Rectangle 0,0,100,100"))
            clipAtFirst = clip;
        else if (l.startsWith("Rectangle 0,0,10,10"))
            clipAtSecond = clip;
    }
    EXPECT_EQ(Region::fromRect(Rect{10, 10, 60, 60}).rects().size(), 1u);
    EXPECT_TRUE(clipAtFirst.contains(QStringLiteral("10,10,60,30"))) << dump(lines).toStdString();
    EXPECT_TRUE(clipAtFirst.contains(QStringLiteral("40,30,60,40"))) << dump(lines).toStdString();
    // clipAtSecond starts as a null string, so the value "none" also proves that the second
    // rectangle was played.
    EXPECT_EQ(clipAtSecond, QStringLiteral("none")) << dump(lines).toStdString();
}

// The 100 x 50 picture goes into a 200 x 100 area at (200, 100), so the scale is 2 both ways. The
// left edge becomes 200 + 10 * 2 = 220, the top 100 + 10 * 2 = 120, the right 260 and the bottom
// 140.
TEST_P(MetafileRoundTrip, ScaledIntoTheDestination)
{
    std::vector<QString> lines = playRecorded(writeWith(GetParam(), Size{100, 50}, [](Canvas& c) { c.rectangle(10, 10, 30, 20); }),
                                              Rect{200, 100, 400, 200});
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Rectangle 220,120,260,140"))) << dump(lines).toStdString();
}

// The transform doubles x and then shifts by (50, 20): (0, 0) goes to (50, 20) and (10, 10) to (2
// * 10 + 50, 10 + 20) = (70, 30). WMF has no record for a world transform, so there the points
// themselves have to carry it. The played line must be the same in all formats.
TEST_P(MetafileRoundTrip, WorldTransformIsApplied)
{
    std::vector<QString> lines = playRecorded(writeWith(GetParam(), Size{200, 200}, [](Canvas& c) {
                                                  XForm x;
                                                  x.eDx = 50;
                                                  x.eDy = 20;
                                                  x.eM11 = 2;
                                                  c.setWorldTransform(x);
                                                  c.moveTo(0, 0);
                                                  c.lineTo(10, 10);
                                              }),
                                              Rect{0, 0, 200, 200});
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Line 50,20,70,30"))) << dump(lines).toStdString();
}

// Covers what the recorded calls cannot show: the pixels. The limits are tighter than for foreign
// pictures because both sides are drawn by our own code. 480 x 360 pixels make 60 x 45 = 2700
// blocks, so fewer than 27 of them may differ by more than 40 levels.
TEST_P(MetafileRoundTrip, PictureMatchesDirectDrawing)
{
    const Size size{kPictureWidth, kPictureHeight};
    QImage direct = renderDirect(DrawTestPicture, size);
    QImage played = renderThrough(GetParam(), DrawTestPicture, size);
    Difference d = ComparePictures(direct, played);
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LT(d.bad, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Formats, MetafileRoundTrip, ::testing::Values(Format::Emf, Format::Wmf, Format::PlainWmf),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and needs them to be distinct, so formatName cannot be used here.
                             return std::string(info.param == Format::Emf ? "Emf" : info.param == Format::Wmf ? "Wmf" : "PlainWmf");
                         });

// --- objects are created, selected and deleted ---

TEST(EmfWriter, ObjectsAreDeletedWhenReplaced)
{
    EmfCanvas c(Size{100, 100});
    // A new colour on each pass makes the canvas replace its pen and brush 50 times. If replaced
    // objects were kept, the handle table would grow with the loop.
    for (int i = 0; i < 50; ++i) {
        c.setPen(Pen{psSolid, 1, RGB(i, 0, 0)});
        c.setBrush(Brush::solid(RGB(0, i, 0)));
        c.rectangle(i, i, i + 10, i + 10);
    }
    QByteArray b = c.finish();
    ByteReader r(b);
    // Byte 56 of the EMF header holds the size of the handle table, as a 16-bit number that counts
    // the reserved slot 0.
    r.seek(56);
    std::uint16_t handles = r.u16();
    // Never more than pen, brush and font alive at once (plus slot 0).
    EXPECT_LE(handles, 4);
    // Every created object is deleted by the end.
    std::map<std::uint32_t, int> alive;
    // Walks the records from the header on. Each starts with a type and a size in bytes that
    // includes those two fields, so adding the size to `pos` leads to the next record.
    std::size_t pos = 0;
    while (pos < std::size_t(b.size())) {
        r.seek(pos);
        std::uint32_t type = r.u32(), size = r.u32();
        // These four types create an object and type 40 deletes one. In all five the handle is the
        // first field after the size. A handle number may be used again, but only once its former
        // object is gone.
        if (type == 38 || type == 39 || type == 82 || type == 94) {
            std::uint32_t h = r.u32();
            // The map gives 0 for a handle not met before, so a first creation passes and a
            // deletion without a creation fails.
            EXPECT_EQ(alive[h], 0) << "handle reused while alive";
            alive[h] = 1;
        } else if (type == 40) {
            std::uint32_t h = r.u32();
            EXPECT_EQ(alive[h], 1) << "deleting a handle not alive";
            alive[h] = 0;
        }
        pos += size;
    }
    for (auto [h, a] : alive)
        EXPECT_EQ(a, 0) << "handle " << h << " left alive";
}

// Reads the header fields in file order, so the skipped ones must be read too. The frame is in
// hundredths of a millimetre and fixes the physical size, from which the player works out pixels
// for any resolution.
TEST(EmfWriter, HeaderCarriesFrameAndSizes)
{
    EmfCanvas c(Size{960, 480});
    c.rectangle(0, 0, 10, 10);
    QByteArray b = c.finish();
    ByteReader r(b);
    EXPECT_EQ(r.u32(), 1u);
    std::uint32_t headerSize = r.u32();
    // Passes over the bounds, four 32-bit numbers, to reach the frame.
    r.skip(16);
    // 960 pixels at 96 per inch are 10 inches = 25400 hundredths of a millimetre.
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.i32(), 0);
    EXPECT_EQ(r.i32(), 25400);
    EXPECT_EQ(r.i32(), 12700);
    // The signature, stored low byte first, so the file holds a space followed by "EMF".
    EXPECT_EQ(r.u32(), 0x464D4520u);
    r.u32();
    // The header repeats the length of the whole file, which the writer can know only once the
    // last record is written.
    EXPECT_EQ(r.u32(), std::uint32_t(b.size()));
    EXPECT_GE(headerSize, 88u);
    MetafilePlayer mf;
    ASSERT_TRUE(mf.load(b));
    EXPECT_EQ(mf.sizeAt(96), (Size{960, 480}));
    // Twice the resolution gives twice the pixels: the size comes from the 10 by 5 inches of the
    // frame and not from a stored pixel count.
    EXPECT_EQ(mf.sizeAt(192), (Size{1920, 960}));
}

TEST(EmfWriter, SavesFileSafely)
{
    // The folder and its contents are removed when `dir` goes out of scope.
    QTemporaryDir dir;
    EmfCanvas c(Size{50, 50});
    c.rectangle(1, 1, 20, 20);
    QString path = dir.filePath(QStringLiteral("picture.emf"));
    QString error;
    ASSERT_TRUE(c.save(path, &error)) << error.toStdString();
    MetafilePlayer mf;
    EXPECT_TRUE(mf.loadFile(path, &error)) << error.toStdString();
    EXPECT_EQ(mf.kind(), MetafileKind::Emf);
    // A folder that does not exist: an error, no file.
    EmfCanvas d(Size{50, 50});
    // Nothing creates the folder "missing", so opening the target must fail. save has to report
    // this by returning false and setting a message.
    EXPECT_FALSE(d.save(dir.filePath(QStringLiteral("missing/picture.emf")), &error));
    EXPECT_FALSE(error.isEmpty());
}

// --- the placeable header ---

TEST(PlaceableHeader, ChecksumIsXorOfTenWords)
{
    // The placeable header is 22 bytes: ten 16-bit words followed by their checksum.
    WmfCanvas c(Size{300, 200}, 96, true);
    QByteArray b = c.finish();
    ASSERT_GE(b.size(), 22);
    // With zero in the handle and reserved words, the XOR runs over CDD7, 9AC6, 012C (300), 00C8
    // (200) and 0060 (96) and comes to 5695. The reader then stands on the eleventh word, which
    // must hold this value.
    ByteReader r(b);
    std::uint16_t x = 0;
    for (int i = 0; i < 10; ++i)
        x ^= r.u16();
    EXPECT_EQ(r.u16(), x);
    // All 22 bytes are passed, with the stored checksum among them. That word must stay out of the
    // sum: XORed with itself it would give 0.
    EXPECT_EQ(PlaceableChecksum(b.left(22)), x);
    r.seek(0);
    EXPECT_EQ(r.u32(), 0x9AC6CDD7u);
    // The handle word, which is read only to reach the box: left, top, right and bottom as signed
    // 16-bit numbers, followed by the units per inch.
    r.u16();
    EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), 0);
    EXPECT_EQ(r.i16(), 300);
    EXPECT_EQ(r.i16(), 200);
    EXPECT_EQ(r.u16(), 96);
}

TEST(PlaceableHeader, AddedToAPlainMetafile)
{
    // Writes a file without the placeable header, as a metafile kept in memory would be, and puts
    // the header on afterwards.
    WmfCanvas plain(Size{64, 32}, 96, false);
    plain.rectangle(0, 0, 64, 32);
    QByteArray bytes = plain.finish();
    EXPECT_EQ(DetectMetafileKind(bytes), MetafileKind::Wmf);
    // A stale size field is put right from the data.
    QByteArray stale = bytes;
    // Bytes 6 and 7 are the low half of the file size field in the standard header. This file is
    // far too short to need the high half, so the field now reads 0.
    stale[6] = 0;
    stale[7] = 0;
    QByteArray placed = AddPlaceableHeader(stale, Rect{0, 0, 64, 32}, 96);
    EXPECT_EQ(DetectMetafileKind(placed), MetafileKind::PlaceableWmf);
    // The old header follows directly after the 22 new bytes, and its first six bytes, which come
    // before the size field, are unchanged.
    EXPECT_EQ(placed.mid(22, 6), bytes.left(6));
    ByteReader r(placed);
    // 22 + 6 is where the size field now lies. It counts 16-bit words, hence the division by 2,
    // and leaves the placeable header out.
    r.seek(28);
    EXPECT_EQ(r.u32(), std::uint32_t(bytes.size() / 2));
    MetafilePlayer mf;
    QString error;
    ASSERT_TRUE(mf.load(placed, {}, &error)) << error.toStdString();
    // The box of 64 x 32 units at 96 per inch is 64 x 32 pixels at 96, and half of that at 48.
    EXPECT_EQ(mf.sizeAt(96), (Size{64, 32}));
    EXPECT_EQ(mf.sizeAt(48), (Size{32, 16}));
}

// --- texts beyond Windows-1252 in WMF ---

// A text whose letters a font character set's code page holds is written in
// that page, the font record naming the set, and plays back letter for
// letter; letters no page holds beside the rest of their text are named.
TEST(WmfWriter, TextsAreWrittenInACodePageThatHoldsThem)
{
    // `unwritten` is the exact list of letters the writer must report. In the last case no single
    // page holds both Cyrillic and Chinese letters, so both groups are listed. The space between
    // them is not, since it can be written.
    const struct {
        QString text;
        QString unwritten;
    } cases[] = {
        {QStringLiteral("Clay and sand"), QString()},
        {QString::fromUtf8("Глина"), QString()},
        {QString::fromUtf8("Ελληνικά"), QString()},
        {QString::fromUtf8("Łódź ił"), QString()},
        {QString::fromUtf8("Глина 粘土"), QString::fromUtf8("Глина粘土")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        WmfCanvas w(Size{400, 100}, 96, true);
        Font f;
        f.face = QStringLiteral("Arial");
        f.height = -16;
        w.setFont(f);
        w.textOut(10, 50, c.text);
        // The letters are collected while the text is written, so the list can be asked for before
        // the file is finished.
        EXPECT_EQ(w.unwrittenLetters(), c.unwritten);
        const std::vector<QString> lines = playRecorded(w.finish(), Rect{0, 0, 400, 100});
        const auto text = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Text "); });
        ASSERT_NE(text, lines.end()) << dump(lines).toStdString();
        if (c.unwritten.isEmpty())
            EXPECT_TRUE(text->contains(c.text)) << text->toStdString();
        else
            EXPECT_TRUE(text->contains(QLatin1Char('?'))) << text->toStdString();
    }
    // The notice shown to the user must quote the very letters that were lost.
    EXPECT_TRUE(UnwrittenLettersNotice(QStringLiteral("log.wmf"), QString::fromUtf8("粘土"))
                    .contains(QString::fromUtf8("\"粘土\"")));
}

// --- 16-bit coordinates in WMF ---

TEST(WmfWriter, CoordinatesBeyondSixteenBitsAreClipped)
{
    // WMF stores coordinates as signed 16-bit numbers, -32768 to 32767. Lines, polygons and
    // rectangles are cut at that range and still written, while a text, a pixel or a bitmap that
    // does not fit is left out whole and counted.
    WmfCanvas c(Size{1000, 1000}, 96, true);
    c.setPen(Pen{psSolid, 1, RGB(255, 0, 0)});
    c.moveTo(0, 100);
    c.lineTo(100000, 100); // cut at the edge of the range
    c.setBrush(Brush::solid(clBlack));
    // The top side runs along y = 0 from -50000 to 50000, so cutting it at the right-hand edge
    // must produce the point (32767, 0), which is checked below.
    c.polygon({Point{-50000, 0}, Point{50000, 0}, Point{0, 50000}});
    c.rectangle(-70000, 10, 70000, 20);
    c.textOut(40000, 10, QStringLiteral("far"));
    c.setPixel(10, -40000, clBlack);
    c.stretchDraw(Rect{0, 0, 40000, 10}, gradientPicture());
    // The three dropped calls are the text at x = 40000, the pixel at y = -40000 and the bitmap
    // reaching to x = 40000.
    EXPECT_EQ(c.droppedCount(), 3);
    QByteArray b = c.finish();
    // Played at scale 1, so that the limits show up in the lines as they stand in the file.
    std::vector<QString> lines = playRecorded(b, Rect{0, 0, 1000, 1000});
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Line 0,100,32767,100"))) << dump(lines).toStdString();
    EXPECT_TRUE(hasLine(lines, QStringLiteral("Rectangle -32768,10,32767,20"))) << dump(lines).toStdString();
    // The polygon is cut along the range's edges: no point lies beyond them.
    auto poly = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("Polygon "); });
    ASSERT_NE(poly, lines.end());
    EXPECT_TRUE(poly->contains(QStringLiteral("32767,0"))) << poly->toStdString();
    EXPECT_FALSE(hasLine(lines, QStringLiteral("Text ")));
}

// --- damaged files are refused ---

namespace {
// The drawing holds rectangles, polygons, text and a bitmap, so the damage cases find the record
// types they look for. It is laid out for 480 x 360 and reaches past this smaller canvas, which
// keeps the rendered pictures small.
QByteArray sampleEmf()
{
    EmfCanvas c(Size{120, 90});
    DrawTestPicture(c);
    return c.finish();
}
// Relies on the writer's default arguments giving a placeable header: wmfRecords skips one, and
// the bad version case writes at 22 + 4.
QByteArray sampleWmf()
{
    WmfCanvas c(Size{120, 90});
    DrawTestPicture(c);
    return c.finish();
}
// Overwrites four bytes low byte first, whatever the byte order of the machine: 27 becomes 1B 00
// 00 00. The array is changed in place and keeps its length.
void putU32(QByteArray& b, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}
// The offset of the n-th record of a type in an EMF.
int emfRecord(const QByteArray& b, std::uint32_t type, int nth = 0)
{
    // Returns the start of the record, where its type field lies, or -1 if there are not that
    // many. The ClipRegionIsResetThenIntersected test counts `nth` up until it gets -1.
    ByteReader r(b);
    std::size_t pos = 0;
    while (pos + 8 <= std::size_t(b.size())) {
        r.seek(pos);
        std::uint32_t t = r.u32(), s = r.u32();
        // `nth` goes down only when the type matches, because && stops before it otherwise. With
        // nth = 1 the first match leaves it at 0 and the second one returns.
        if (t == type && nth-- == 0)
            return int(pos);
        // A size of 0 would keep the loop on the same record for ever.
        if (s == 0)
            break;
        pos += s;
    }
    return -1;
}
// Every record of a WMF: function and the offset of its parameters.
std::vector<std::pair<std::uint16_t, int>> wmfRecords(const QByteArray& b)
{
    // Needs a file with a placeable header. The list ends before the closing record, whose
    // function is 0.
    std::vector<std::pair<std::uint16_t, int>> out;
    ByteReader r(b);
    // 22 bytes of placeable header and 18 of standard header come before the first record.
    std::size_t pos = 22 + 18;
    while (pos + 6 <= std::size_t(b.size())) {
        r.seek(pos);
        std::uint32_t words = r.u32();
        std::uint16_t f = r.u16();
        if (words == 0 || f == 0)
            break;
        // The parameters follow a 4-byte size and a 2-byte function number, which is the 6 that
        // wmfRecord takes off again.
        out.emplace_back(f, int(pos + 6));
        // WMF record sizes count 16-bit words, unlike the byte sizes of EMF.
        pos += words * 2;
    }
    return out;
}
// Gives the offset of the first record with this function, pointing at its size field and not at
// its parameters, or -1 if there is none. putU32 at the result therefore replaces the record size.
int wmfRecord(const QByteArray& b, std::uint16_t func)
{
    for (const auto& [f, at] : wmfRecords(b))
        if (f == func)
            return at - 6;
    return -1;
}
} // namespace

// --- long curves and clip records ---

namespace {
std::int16_t i16At(const QByteArray& b, int at)
{
    // The bytes go through an unsigned type because char may be signed. 16000 is stored as 80 3E,
    // and a sign-extended 80 would set all the higher bits and spoil the result.
    return std::int16_t(std::uint8_t(b[at]) | (std::uint8_t(b[at + 1]) << 8));
}
// A closed wavy ring of n points around the middle of a 400 x 400 picture.
std::vector<Point> wavyRing(int n)
{
    // The radius swings between 120 and 180 around (200, 200), so the ring keeps 20 pixels away
    // from the picture's edges and always encloses its middle. With 40,000 points on so short a
    // curve, many neighbours round to the same pixel, and the writer has to cope with such
    // repeats.
    std::vector<Point> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double rad = 150 + 30 * std::sin(a * 7);
        pts.push_back(Point{int(std::lround(200 + rad * std::cos(a))), int(std::lround(200 + rad * std::sin(a)))});
    }
    return pts;
}
// Counts pixels whose colour differs at all, ignoring the top byte, which may differ between image
// formats. It runs over the size of `a`, so `b` must be at least as large.
int differingPixels(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}
} // namespace

TEST(WmfWriter, LongPolylineIsWrittenAsSeveralRecordsThatPlay)
{
    // A 40,000-point curve: one record would need a point count past 16 bits
    // of signed values and more than readers take.
    std::vector<Point> curve;
    // x runs from 10 to 409 and y from 10 to 316, so the curve lies within the 420 x 330 picture.
    // Consecutive points jump about 300 pixels up or down.
    for (int i = 0; i < 40000; ++i)
        curve.push_back(Point{10 + i / 100, 10 + (i % 2) * 300 + (i % 7)});
    auto draw = [&](Canvas& c) {
        c.fillRect(Rect{0, 0, 420, 330}, Brush::solid(clWhite));
        c.setPen(Pen{psSolid, 1, RGB(0, 0, 160)});
        c.polyline(curve);
    };
    const QByteArray b = writeWith(Format::Wmf, Size{420, 330}, draw);
    int records = 0;
    std::size_t points = 0;
    // The white ground is written as a polygon record and so does not enter the count.
    for (const auto& [func, at] : wmfRecords(b)) {
        if (func != mf::META_POLYLINE)
            continue;
        const int n = i16At(b, at);
        EXPECT_GT(n, 1);
        EXPECT_LE(n, 16000);
        points += std::size_t(n);
        ++records;
    }
    // Each record after the first repeats the last point of the one before, so that the line goes
    // on without a gap. Two records would reach 16000 + 15999 = 31999 points, too few for 40,000,
    // and a third covers the rest.
    EXPECT_EQ(records, 3);
    EXPECT_EQ(points, curve.size() + 2); // two shared end points
    // No pixel may differ: the pen is solid and one pixel wide, so meeting twice at a shared point
    // leaves no trace.
    EXPECT_EQ(differingPixels(renderThrough(Format::Wmf, draw, Size{420, 330}), renderDirect(draw, Size{420, 330})), 0);
}

// Unlike a polyline, a filled shape cannot be cut into separate records, since each would be
// filled and outlined by itself. The writer splits it into parts of one META_POLYPOLYGON record,
// whose parts are filled together. Both modes are tried because they count the overlapping edges
// differently.
TEST(WmfWriter, LongPolygonFillsTheSameAreaInBothFillModes)
{
    const std::vector<Point> ring = wavyRing(40000);
    for (int mode : {pfAlternate, pfWinding}) {
        SCOPED_TRACE(mode);
        auto draw = [&](Canvas& c) {
            c.fillRect(Rect{0, 0, 400, 400}, Brush::solid(clWhite));
            c.setPolyFillMode(mode);
            c.setPen(Pen{psSolid, 1, clBlack});
            c.setBrush(Brush::solid(RGB(60, 170, 60)));
            c.polygon(ring);
        };
        const QByteArray b = writeWith(Format::Wmf, Size{400, 400}, draw);
        int polyPolygons = 0;
        for (const auto& [func, at] : wmfRecords(b)) {
            if (func == mf::META_POLYGON) {
                EXPECT_LE(i16At(b, at), 4); // only the white ground
            }
            if (func != mf::META_POLYPOLYGON)
                continue;
            ++polyPolygons;
            // The record starts with the number of parts, followed by one 16-bit point count for
            // each part and then by the points. The count of part i is therefore at 2 + 2 * i.
            const int parts = i16At(b, at);
            EXPECT_EQ(parts, 3);
            for (int i = 0; i < parts; ++i)
                EXPECT_LE(i16At(b, at + 2 + 2 * i), 16000);
        }
        EXPECT_EQ(polyPolygons, 1);
        const QImage through = renderThrough(Format::Wmf, draw, Size{400, 400});
        const QImage direct = renderDirect(draw, Size{400, 400});
        // The fill and the outline cover the same pixels (a few pixels of
        // the outline's joins may differ).
        EXPECT_LT(differingPixels(through, direct), 40);
        // The middle of the ring is checked on its own, because the tolerance above is for the
        // outline and a wrong fill must not pass.
        EXPECT_EQ(through.pixel(200, 200) & 0xFFFFFF, direct.pixel(200, 200) & 0xFFFFFF);
    }
}

TEST(EmfWriter, ClipRegionIsResetThenIntersected)
{
    // Readers that take a region given with RGN_COPY as "no clip" (office
    // suites among them) honour a reset followed by an intersection.
    EmfCanvas c(Size{200, 200});
    // Two rectangles apart from each other, both crossed by the diagonal drawn below, with a
    // stretch of that diagonal between them.
    Region two = Region::fromRect(Rect{10, 10, 50, 50});
    two.combine(Region::fromRect(Rect{100, 100, 150, 140}), RegionOp::Or);
    c.selectClipRgn(&two);
    c.setPen(Pen{psSolid, 1, clBlack});
    c.moveTo(0, 0);
    c.lineTo(200, 200);
    c.selectClipRgn(nullptr);
    c.moveTo(0, 200);
    c.lineTo(200, 0);
    const QByteArray b = c.finish();
    // One clip record as read back. `size` is the byte length of the region data, and 0 means the
    // record carries no region, which together with RGN_COPY removes the clip.
    struct Clip {
        std::uint32_t size, mode, count = 0;
        std::vector<Rect> rects;
    };
    std::vector<Clip> clips;
    // Collects the clip records in file order by asking for the next one until there is none.
    for (int i = 0;; ++i) {
        const int at = emfRecord(b, mf::EMR_EXTSELECTCLIPRGN, i);
        if (at < 0)
            break;
        ByteReader r(b);
        // Steps over the record's type and size fields.
        r.seek(std::size_t(at) + 8);
        Clip k;
        k.size = r.u32();
        k.mode = r.u32();
        // A record without region data ends after the mode, so reading on would take fields from
        // the next record.
        if (k.size > 0) {
            EXPECT_EQ(r.u32(), 32u); // header size
            EXPECT_EQ(r.u32(), 1u);  // rectangles
            k.count = r.u32();
            r.u32();
            r.seek(r.pos() + 16); // bounds
            for (std::uint32_t j = 0; j < k.count; ++j) {
                Rect q;
                q.left = r.i32();
                q.top = r.i32();
                q.right = r.i32();
                q.bottom = r.i32();
                k.rects.push_back(q);
            }
        }
        clips.push_back(k);
    }
    // Setting the region gives two records, a reset and an intersection. Removing it gives one, a
    // reset alone.
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0].size, 0u);
    EXPECT_EQ(clips[0].mode, std::uint32_t(mf::RGN_COPY));
    EXPECT_EQ(clips[1].mode, std::uint32_t(mf::RGN_AND));
    ASSERT_EQ(clips[1].count, 2u);
    EXPECT_EQ(clips[1].rects[0], (Rect{10, 10, 50, 50}));
    EXPECT_EQ(clips[1].rects[1], (Rect{100, 100, 150, 140}));
    EXPECT_EQ(clips[2].size, 0u); // the clip removed
    EXPECT_EQ(clips[2].mode, std::uint32_t(mf::RGN_COPY));
    // Our own player clips the same way.
    QString error;
    const QImage img = RenderMetafileToImage(b, Size{200, 200}, &error);
    ASSERT_FALSE(img.isNull()) << error.toStdString();
    // Both points lie on the first line: (30, 30) inside the first rectangle, where it is drawn,
    // and (75, 75) in the gap between the two, where the clip must keep the ground white.
    EXPECT_EQ(img.pixel(30, 30) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(75, 75) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0u); // the second line, unclipped
}

// One way to spoil a valid file. `emf` picks the sample that `damage` then changes in place, so
// offsets and record numbers in it belong to that format.
struct DamageCase {
    const char* name;
    bool emf;
    std::function<void(QByteArray&)> damage;
};

// Each kind of damage must give a null image and a message, not a partly drawn picture.
TEST(MetafileDamage, DamagedFilesAreRefusedWithAMessage)
{
    // Offsets are counted from the start of a record. In EMF the size is at + 4, after the type,
    // while in WMF it comes first. Cutting 6 bytes off the WMF removes its closing record exactly,
    // a 4-byte size and a 2-byte function, so the records before it stay whole.
    const DamageCase cases[] = {
        {"empty", true, [](QByteArray& b) { b.clear(); }},
        {"EMF cut in its header", true, [](QByteArray& b) { b.truncate(60); }},
        {"EMF cut in half", true, [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"EMF without its last bytes", true, [](QByteArray& b) { b.chop(4); }},
        {"EMF record of size 0", true, [](QByteArray& b) { putU32(b, emfRecord(b, 43) + 4, 0); }},
        {"EMF record reaching past the end", true, [](QByteArray& b) { putU32(b, emfRecord(b, 43) + 4, 0x7FFFFFF0u); }},
        {"EMF record size not a multiple of 4", true, [](QByteArray& b) { putU32(b, emfRecord(b, 43) + 4, 27); }},
        {"EMF with a bad signature", true, [](QByteArray& b) { b[40] = 'X'; }},
        {"EMF polygon count beyond its record", true, [](QByteArray& b) { putU32(b, emfRecord(b, 86) + 24, 0x40000000u); }},
        {"EMF polypolygon counts not adding up", true, [](QByteArray& b) {
             // The case needs a record with several polygons. If the sample holds none, an
             // impossible point count in a plain polygon takes its place.
             int at = emfRecord(b, 91);
             if (at < 0) { // no polypolygon: damage a polygon instead
                 putU32(b, emfRecord(b, 86) + 24, 0xFFFFFFFFu);
                 return;
             }
             // Changes the total number of points while the counts of the single polygons stay as
             // they were, so the two no longer agree.
             putU32(b, at + 28, 5);
         }},
        {"EMF bitmap wider than its bits", true, [](QByteArray& b) {
             // The bitmap's header starts 80 bytes into this record and its width 4 bytes further
             // on. The stored bits are those of a 32 x 24 picture, far too few for rows of 100000
             // pixels.
             int at = emfRecord(b, 81);
             putU32(b, at + 80 + 4, 100000);
         }},
        {"EMF bitmap offset past its record", true, [](QByteArray& b) { putU32(b, emfRecord(b, 81) + 56, 0x10000000u); }},
        {"EMF text offset past its record", true, [](QByteArray& b) { putU32(b, emfRecord(b, 84) + 48, 0x7FFFFF00u); }},
        {"WMF cut in its header", false, [](QByteArray& b) { b.truncate(30); }},
        {"WMF cut in half", false, [](QByteArray& b) { b.truncate(b.size() / 2); }},
        {"WMF record of size 0", false, [](QByteArray& b) { putU32(b, wmfRecord(b, 0x041B), 0); }},
        {"WMF record reaching past the end", false, [](QByteArray& b) { putU32(b, wmfRecord(b, 0x041B), 0x40000000u); }},
        {"WMF polygon count beyond its record", false, [](QByteArray& b) {
             // The point count follows the 6 bytes of size and function. FF 7F is 32767, the
             // largest signed 16-bit number, so it is not refused merely for being negative.
             int at = wmfRecord(b, 0x0324);
             b[at + 6] = char(0xFF);
             b[at + 7] = char(0x7F);
         }},
        {"WMF without end-of-file record", false, [](QByteArray& b) { b.chop(6); }},
        {"WMF header with a bad version", false, [](QByteArray& b) { b[22 + 4] = 7; }},
        {"WMF bitmap header size unknown", false, [](QByteArray& b) { putU32(b, wmfRecord(b, 0x0F43) + 28, 77); }},
    };
    for (const DamageCase& tc : cases) {
        SCOPED_TRACE(tc.name);
        // A fresh sample for each case, as the damage is done in place and must not add up.
        QByteArray b = tc.emf ? sampleEmf() : sampleWmf();
        tc.damage(b);
        QString error;
        // The last argument is just the name to use in messages, so it serves the WMF cases too.
        QImage img = RenderMetafileToImage(b, Size{120, 90}, &error, QStringLiteral("damaged.emf"));
        EXPECT_TRUE(img.isNull());
        EXPECT_FALSE(error.isEmpty());
        // For empty data a message is enough, and it need not carry the name.
        if (!b.isEmpty()) {
            EXPECT_TRUE(error.contains(QStringLiteral("damaged.emf"))) << error.toStdString();
        }
    }
}

TEST(MetafileDamage, RandomDamageNeverCrashes)
{
    // Flipped bytes may give a refused file or a changed picture, never a
    // crash, a hang or a huge allocation (the sanitizers watch).
    const QByteArray sources[] = {sampleEmf(), sampleWmf()};
    // A fixed seed makes each run damage the same bytes, so a failure can be repeated.
    QRandomGenerator rng(20240611);
    int refused = 0;
    for (const QByteArray& src : sources)
        for (int round = 0; round < 150; ++round) {
            QByteArray b = src;
            // One to eight bytes are replaced. A new value may equal the old one, so some rounds
            // may leave the file as it was, and an accepted picture is no failure.
            int flips = 1 + int(rng.bounded(8));
            for (int i = 0; i < flips; ++i)
                b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
            QString error;
            QImage img = RenderMetafileToImage(b, Size{120, 90}, &error);
            if (img.isNull()) {
                ++refused;
                EXPECT_FALSE(error.isEmpty());
            }
        }
    // Guards the test itself: if nothing were refused, the damage would not be reaching the checks
    // at all.
    EXPECT_GT(refused, 0);
}

// Covers data of another kind and a file that cannot be opened. Both give a null image and a
// message, and the second message must name the path.
TEST(MetafileDamage, NotAMetafile)
{
    QString error;
    // The length is given explicitly: 8 bytes of PNG signature and 10 characters after it make 18.
    EXPECT_TRUE(RenderMetafileToImage(QByteArray("\x89PNG\r\n\x1a\n0000000000", 18), Size{}, &error).isNull());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(RenderMetafileFileToImage(QStringLiteral("/nonexistent/x.wmf"), Size{}, &error).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/x.wmf")));
}

// --- loading a picture: drawn over white at its own size ---

TEST(MetafileImage, DrawnOverWhiteAtItsOwnSize)
{
    for (Format f : {Format::Emf, Format::Wmf}) {
        SCOPED_TRACE(formatName(f));
        QByteArray b = writeWith(f, Size{40, 30}, [](Canvas& c) {
            // With no outline, the coloured area comes from the brush alone.
            c.setPen(Pen{psClear, 0, 0});
            c.setBrush(Brush::solid(RGB(255, 0, 0)));
            c.rectangle(10, 10, 21, 21);
        });
        QString error;
        // An empty size asks for the picture's own size, here 40 x 30.
        QImage img = RenderMetafileToImage(b, Size{}, &error);
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        EXPECT_EQ(img.size(), QSize(40, 30));
        // Setting the top byte makes the pixel comparable with qRgb, which gives an opaque colour,
        // whether or not the image format keeps alpha.
        EXPECT_EQ(img.pixel(0, 0) | 0xFF000000u, qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(39, 29) | 0xFF000000u, qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(15, 15) | 0xFF000000u, qRgb(255, 0, 0));
        // Asked for twice the size, the picture is scaled.
        QImage big = RenderMetafileToImage(b, Size{80, 60}, &error);
        // At twice the size the square starts at 20, so (30, 30) is inside it, while (10, 10), its
        // corner at the original size, is now outside.
        ASSERT_FALSE(big.isNull());
        EXPECT_EQ(big.pixel(30, 30) | 0xFF000000u, qRgb(255, 0, 0));
        EXPECT_EQ(big.pixel(10, 10) | 0xFF000000u, qRgb(255, 255, 255));
    }
}

// A whole log is a narrow strip many pages tall: it is bounded by its pixels,
// not by a side, and drawn in bands that join without a seam. A picture past
// the pixel limit is still refused with its size.
TEST(MetafileImage, TallStripIsDrawnWholeInBands)
{
    for (Format f : {Format::Emf, Format::Wmf}) {
        SCOPED_TRACE(formatName(f));
        // WMF coordinates are 16-bit: its strip stays under 32767.
        const Size size{816, 19533};
        QByteArray b = writeWith(f, size, [](Canvas& c) {
            c.setPen(Pen{psClear, 0, 0});
            c.setBrush(Brush::solid(RGB(255, 0, 0)));
            // The rows on either side of 8192 are checked below. A band drawn with a wrong offset
            // would leave a gap or shift the rectangle there.
            c.rectangle(100, 8000, 301, 8401); // across the first band's end
            c.setBrush(Brush::solid(RGB(0, 0, 255)));
            c.rectangle(500, 19400, 701, 19501); // near the foot
            c.setPen(Pen{psSolid, 1, RGB(0, 128, 0)});
            c.moveTo(50, 100);
            c.lineTo(50, 19000); // one line through every band
        });
        QString error;
        const QImage img = RenderMetafileToImage(b, Size{}, &error, QStringLiteral("strip"));
        ASSERT_FALSE(img.isNull()) << error.toStdString();
        ASSERT_EQ(img.size(), QSize(816, 19533));
        EXPECT_EQ(img.pixel(200, 8100) | 0xFF000000u, qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(200, 8191) | 0xFF000000u, qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(200, 8192) | 0xFF000000u, qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(200, 8300) | 0xFF000000u, qRgb(255, 0, 0));
        // 8401 is the bottom edge, which is no longer part of the rectangle. A red pixel here
        // would mean that the second band is shifted down or stretched.
        EXPECT_EQ(img.pixel(200, 8401) | 0xFF000000u, qRgb(255, 255, 255));
        EXPECT_EQ(img.pixel(600, 19450) | 0xFF000000u, qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(600, 19532) | 0xFF000000u, qRgb(255, 255, 255));
        // The rows on both sides of 8192 and 16384, with the first and last rows of the line. The
        // line stops short of its end point, so row 18999 is the last one drawn.
        for (int y : {100, 8191, 8192, 16383, 16384, 18999})
            EXPECT_EQ(img.pixel(50, y) | 0xFF000000u, qRgb(0, 128, 0)) << "row " << y;
    }
    // Past the pixel limit: refused, naming the size and the file.
    QByteArray big = writeWith(Format::Emf, Size{20000, 20000}, [](Canvas& c) {
        // What is drawn does not matter. 20000 x 20000 is 400 million pixels, about 25 times the
        // strip above, and the size alone must lead to the refusal.
        c.moveTo(0, 0);
        c.lineTo(10, 10);
    });
    QString error;
    EXPECT_TRUE(RenderMetafileToImage(big, Size{}, &error, QStringLiteral("big.emf")).isNull());
    EXPECT_TRUE(error.contains(QStringLiteral("Picture size 20000 x 20000 cannot be rendered"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("big.emf")));
}

// A two-colour pattern has no colours of its own: it takes the text and background colours in
// force when it is used. The same pattern is filled twice with a change of text colour between, so
// a writer or player that fixed the colours once would paint both halves alike.
TEST(MetafileImage, PatternBrushTakesTheColoursOfItsTime)
{
    for (Format f : {Format::Emf, Format::Wmf}) {
        SCOPED_TRACE(formatName(f));
        auto draw = [](Canvas& c) {
            c.setPen(Pen{psClear, 0, 0});
            c.setTextColor(RGB(255, 0, 0));
            c.setBkColor(RGB(0, 0, 255));
            c.fillRect(Rect{0, 0, 16, 16}, Brush::patterned(brickPattern()));
            c.setTextColor(RGB(0, 160, 0));
            c.fillRect(Rect{16, 0, 32, 16}, Brush::patterned(brickPattern()));
        };
        QImage direct = renderDirect(draw, Size{32, 16});
        QImage played = renderThrough(f, draw, Size{32, 16});
        // Compared exactly, since an area filled with a pattern has no smoothed edges. Converting
        // both to one format leaves only the colours to differ.
        EXPECT_EQ(direct.convertToFormat(QImage::Format_RGB32), played.convertToFormat(QImage::Format_RGB32));
    }
}

// --- pictures written by another program (from an SVG drawing) ---

// The tolerance for pictures drawn by another program: the mean colour of
// 8 x 8 pixel blocks may differ by 6 levels of 255 on average, and by more
// than 40 levels in no more than 3% of the blocks (smoothed against aliased
// text and edges, and edges a pixel apart, stay within it).
constexpr double kForeignMean = 6.0;
// A share of the blocks from 0 to 1, like Difference::bad, and not a percentage. The LibreOffice
// test uses both limits as well.
constexpr double kForeignBad = 0.03;

// A metafile in the test data folder and the picture it is compared with.
struct ForeignCase {
    const char* file;
    const char* png; // that program's own rendering
};

TEST(MetafileForeign, PlaysLikeTheWritingProgramShowsThem)
{
    const ForeignCase cases[] = {{"svgdrawing.emf", "svgdrawing_emf.png"}, {"svgdrawing.wmf", "svgdrawing_wmf.png"}};
    for (const ForeignCase& tc : cases) {
        SCOPED_TRACE(tc.file);
        // The macro must expand to a string literal, set by the build, as QStringLiteral takes
        // nothing else.
        const QString dir = QStringLiteral(CORVANE_TEST_DATA);
        QImage reference(dir + QLatin1Char('/') + QLatin1String(tc.png));
        ASSERT_FALSE(reference.isNull());
        // This player is loaded only to learn the picture's size at 96 pixels per inch. The
        // rendering below reads the file again by itself.
        MetafilePlayer mf;
        QString error;
        ASSERT_TRUE(mf.loadFile(dir + QLatin1Char('/') + QLatin1String(tc.file), &error)) << error.toStdString();
        QImage ours = RenderMetafileFileToImage(dir + QLatin1Char('/') + QLatin1String(tc.file), mf.sizeAt(96), &error);
        ASSERT_FALSE(ours.isNull()) << error.toStdString();
        // The reference may show the picture on a somewhat larger page, so the best fitting part
        // of it is cut out first. A reference of equal size is used whole.
        QImage theirs = CropBestMatch(reference, ours);
        Difference d = ComparePictures(ours, theirs);
        // Here it only matters that the variable is set, and the pictures go to the system's
        // temporary folder. The LibreOffice test below takes the variable's value as the folder.
        if (qEnvironmentVariableIsSet("CORVANE_KEEP_PICTURES")) {
            ours.save(QDir::temp().filePath(QStringLiteral("ours_%1.png").arg(QLatin1String(tc.file))));
            theirs.save(QDir::temp().filePath(QStringLiteral("theirs_%1.png").arg(QLatin1String(tc.file))));
        }
        EXPECT_LT(d.mean, kForeignMean) << "worst block " << d.worst;
        EXPECT_LT(d.bad, kForeignBad) << "worst block " << d.worst;
    }
}

// --- the test drawing as another program shows it ---
//
// Runs when CORVANE_SOFFICE names the LibreOffice program (the check script
// tests/platform/metafile_libreoffice_check.sh sets it): the test drawing is
// written as EMF and as WMF, converted to PNG by LibreOffice, and compared
// with our own rendering of the drawing, within the tolerance above.
//
// LibreOffice does not draw hatch and pattern brushes from metafiles: it fills
// hatched shapes with the hatch colour and pattern-filled ones with the
// pattern's average colour (WMF) or not at all (EMF). Those two areas of the
// drawing are left out of the comparison (our own player draws them, see
// PictureMatchesDirectDrawing); LibreOffice also draws one-pixel dashed pens
// of a WMF solid, which the block comparison absorbs.


TEST(MetafileLibreOffice, TestDrawingMatchesOurRendering)
{
    const QString soffice = qEnvironmentVariable("CORVANE_SOFFICE");
    // Skipped and not failed, so the suite can run on machines without LibreOffice.
    if (soffice.isEmpty())
        GTEST_SKIP() << "CORVANE_SOFFICE is not set (run tests/platform/metafile_libreoffice_check.sh)";
    const Size size{kPictureWidth, kPictureHeight};
    QImage ours = renderDirect(DrawTestPicture, size);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (Format f : {Format::Emf, Format::Wmf}) {
        SCOPED_TRACE(formatName(f));
        // The two base names differ on purpose. ConvertWithOffice names the PNG after the base
        // name and puts both into one folder, so with equal names a failed WMF conversion could
        // pick up the picture made from the EMF.
        const QString file = dir.filePath(f == Format::Emf ? QStringLiteral("drawing_emf.emf") : QStringLiteral("drawing_wmf.wmf"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(writeWith(f, size, DrawTestPicture));
        // Closing writes out buffered data, which must be on disk before another program opens the
        // file.
        out.close();
        QString log;
        QImage page = ConvertWithOffice(soffice, file, dir.path(), log);
        ASSERT_FALSE(page.isNull()) << log.toStdString();
        // The page must be at least as large as our picture: CropBestMatch cuts a piece of our
        // size from it, and QImage::copy would fill anything beyond the page with blank pixels.
        ASSERT_GE(page.width(), ours.width());
        ASSERT_GE(page.height(), ours.height());
        QImage theirs = CropBestMatch(page, ours);
        // Separate copies to paint on, so that the pictures saved below still show the brush
        // areas.
        QImage a = ours.convertToFormat(QImage::Format_RGB32), b = theirs.convertToFormat(QImage::Format_RGB32);
        // The first area spans x 16 to 351 and y 200 to 259, around the six hatched rectangles (20
        // to 345, 205 to 255). The second spans 356 to 463 and 200 to 283, around both pattern
        // fills (360 to 460, 205 to 280). If DrawTestPicture moves these shapes, the areas must
        // move with them.
        for (const QRect& brushAreas : {QRect(16, 200, 336, 60), QRect(356, 200, 108, 84)}) {
            // Both painters end with each pass, which they must before the images are painted on
            // again or compared.
            QPainter pa(&a), pb(&b);
            pa.fillRect(brushAreas, Qt::white);
            pb.fillRect(brushAreas, Qt::white);
        }
        Difference d = ComparePictures(a, b);
        // Printed on success as well, to show how near the result is to the limits.
        std::cout << formatName(f) << " against LibreOffice: mean block difference " << d.mean << ", blocks over the limit "
                  << d.bad * 100 << "%\n";
        const QString keep = qEnvironmentVariable("CORVANE_KEEP_PICTURES");
        // The value is the folder to save in. Our picture is the same for both formats and is
        // simply written twice, while the other one carries the format in its name.
        if (!keep.isEmpty()) {
            ours.save(keep + QStringLiteral("/ours.png"));
            theirs.save(keep + QStringLiteral("/office_") + QFileInfo(file).completeBaseName() + QStringLiteral(".png"));
        }
        EXPECT_LT(d.mean, kForeignMean) << "worst block " << d.worst;
        EXPECT_LT(d.bad, kForeignBad) << "worst block " << d.worst;
    }
}
