// A metafile's bitmap records are drawn at the size they reach the device:
// a picture of 8192 x 8192 drawn into a few hundred pixels, or a part of it
// drawn enlarged into a window, makes the pixels drawn, never the picture
// whole (the decoders' record of the largest picture they made tells), also
// where the picture has a few million pixels and is drawn at a zoom.
#include <gtest/gtest.h>

#include "platform/MetafileCommon.h"
#include "platform/MetafilePlayer.h"
#include "platform/QPainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "support/BitmapRecordMetafile.h"
#include "support/ImageMagickDecode.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

using namespace plat;
using namespace bitmaprecords;

namespace {

struct BitmapCase {
    const char* name;
    int side;   // the picture's side, pixels
    int square; // its squares' side
    Rows rows;
    int records;
    Size canvas;
    Rect dest; // where the frame is played, canvas pixels
    std::optional<Rect> clip;
};

// The picture pixel drawn at a canvas pixel's centre, through the frame
// played at `dest` (a frame of side x side units).
QPoint SourceOf(const BitmapCase& c, int x, int y)
{
    const double u = (x + 0.5 - c.dest.left) / double(c.dest.right - c.dest.left);
    const double v = (y + 0.5 - c.dest.top) / double(c.dest.bottom - c.dest.top);
    return QPoint(int(std::floor(u * c.side)), int(std::floor(v * c.side)));
}

// A canvas pixel whose picture pixel is a whole picture pixel or more from
// the edge of its square: the one colour any nearest sampling gives.
bool ClearOfEdges(const BitmapCase& c, int x, int y)
{
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint a = SourceOf(c, x, y), b = SourceOf(c, x + dx, y + dy);
            if (a.x() < 0 || a.y() < 0 || a.x() >= c.side || a.y() >= c.side)
                return false;
            if (BitmapRecordIndex(a.x(), a.y(), c.square) != BitmapRecordIndex(b.x(), b.y(), c.square))
                return false;
        }
    return true;
}

} // namespace

// Each case plays its metafile onto a canvas and reads every canvas pixel:
// those clear of the squares' edges have their picture pixel's colour, and
// no picture made on the way was larger than a few times the canvas.
TEST(MetafileBitmapRecords, AreMadeAtTheSizeTheyReachTheDevice)
{
    const BitmapCase cases[] = {
        {"run-length 8192 x 8192 into 240 x 240", 8192, 512, Rows::RunLengthBottomUp, 2, Size{240, 240},
         Rect{0, 0, 240, 240}, {}},
        {"run-length 8192 x 8192 enlarged, a window onto its middle", 8192, 512, Rows::RunLengthBottomUp, 1,
         Size{200, 160}, Rect{-7000, -9100, 7384, 5284}, {}},
        {"run-length 8192 x 8192 mirrored both ways", 8192, 512, Rows::RunLengthBottomUp, 1, Size{200, 200},
         Rect{200, 200, 0, 0}, {}},
        {"run-length 8192 x 8192 at its own size, clipped to a corner", 8192, 128, Rows::RunLengthBottomUp, 1,
         Size{400, 400}, Rect{0, 0, 8192, 8192}, Rect{300, 250, 400, 400}},
        {"8-bit top-down 3000 x 3000 into 150 x 300", 3000, 200, Rows::PlainTopDown, 1, Size{150, 300},
         Rect{0, 0, 150, 300}, {}},
        // Pictures of a few million pixels drawn at a zoom or at their own
        // size into a window that shows a part of them.
        {"run-length 2000 x 2000 enlarged 7 / 4, a window onto its middle", 2000, 125, Rows::RunLengthBottomUp, 1,
         Size{200, 160}, Rect{-1650, -1670, 1850, 1830}, {}},
        {"8-bit top-down 1500 x 1500 at its own size, a window onto its corner", 1500, 100, Rows::PlainTopDown, 1,
         Size{300, 200}, Rect{-1100, -1200, 400, 300}, {}},
        {"8-bit top-down 1500 x 1500 at its own size, clipped to a corner", 1500, 100, Rows::PlainTopDown, 1,
         Size{400, 400}, Rect{0, 0, 1500, 1500}, Rect{300, 250, 400, 400}},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wmf = BitmapRecordMetafile(c.side, c.records, c.square, c.rows);
        MetafilePlayer player;
        QString error;
        ASSERT_TRUE(player.load(wmf, QStringLiteral("records.wmf"), &error)) << error.toStdString();
        BitmapCanvas canvas(c.canvas.cx, c.canvas.cy, 96, QImage::Format_RGB32, clWhite);
        if (c.clip)
            canvas.intersectClipRect(*c.clip);
        mf::TakeLargestDibForTests();
        ASSERT_TRUE(player.play(canvas, c.dest, &error)) << error.toStdString();
        const qint64 largest = mf::TakeLargestDibForTests();
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, 2 * qint64(c.canvas.cx) * c.canvas.cy) << "a picture of " << largest << " pixels was made";
        const QImage& drawn = canvas.image();
        int checked = 0, wrong = 0, shown = 0;
        for (int y = 0; y < c.canvas.cy; ++y)
            for (int x = 0; x < c.canvas.cx; ++x) {
                const bool inClip = !c.clip || (x >= c.clip->left && x < c.clip->right && y >= c.clip->top &&
                                                y < c.clip->bottom);
                const QRgb got = drawn.pixel(x, y) | 0xFF000000u;
                if (!inClip) {
                    if (got != qRgb(255, 255, 255))
                        ++wrong;
                    continue;
                }
                ++shown;
                if (!ClearOfEdges(c, x, y))
                    continue;
                ++checked;
                const QPoint s = SourceOf(c, x, y);
                if (got != BitmapRecordColour(s.x(), s.y(), c.square)) {
                    if (wrong < 5)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " (picture " << s.x() << ", " << s.y() << ")";
                    ++wrong;
                }
            }
        EXPECT_GT(checked, shown / 2);
        EXPECT_EQ(wrong, 0);
    }
}

// A record of several million pixels drawn pixel for pixel onto a canvas
// as large is made and drawn a band of rows at a time: no picture made on
// the way holds half the canvas, and every pixel, across the bands' seams
// too, is its picture pixel, whichever order the rows are stored in.
TEST(MetafileBitmapRecords, DrawnAtTheirOwnSizeAreMadeABandAtATime)
{
    const int side = 3000;
    for (const Rows rows : {Rows::RunLengthBottomUp, Rows::PlainTopDown}) {
        SCOPED_TRACE(rows == Rows::PlainTopDown ? "top row first" : "run-length, bottom row first");
        const QByteArray wmf = BitmapRecordMetafile(side, 1, 100, rows);
        MetafilePlayer player;
        QString error;
        ASSERT_TRUE(player.load(wmf, QStringLiteral("records.wmf"), &error)) << error.toStdString();
        BitmapCanvas canvas(side, side, 96, QImage::Format_RGB32, clWhite);
        mf::TakeLargestDibForTests();
        ASSERT_TRUE(player.play(canvas, Rect{0, 0, side, side}, &error)) << error.toStdString();
        const qint64 largest = mf::TakeLargestDibForTests();
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, qint64(side) * side / 2) << "a picture of " << largest << " pixels was made";
        const QImage& drawn = canvas.image();
        int wrong = 0;
        for (int y = 0; y < side; ++y)
            for (int x = y % 7; x < side; x += 7)
                if ((drawn.pixel(x, y) | 0xFF000000u) != BitmapRecordColour(x, y, 100) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y;
        EXPECT_EQ(wrong, 0);
    }
}

// A record of several million pixels drawn larger or smaller than its own
// size (a page printed at a printer's resolution, a window zoomed in or
// out) is made a band of rows at a time too, each band drawn onto its share
// of the rows: no picture made on the way holds half the record, and every
// canvas pixel clear of the squares' edges, across the bands' seams too, is
// its picture pixel, whichever order the rows are stored in, mirrored, and
// where the canvas scales what it draws.
TEST(MetafileBitmapRecords, DrawnLargerOrSmallerAreMadeABandAtATime)
{
    const int side = 3000, square = 100;
    struct Case {
        const char* name;
        Rows rows;
        Size canvas;
        Rect dest;
        double scale; // the canvas's world transform
    };
    const Case cases[] = {
        {"run-length, enlarged 4 / 3", Rows::RunLengthBottomUp, Size{4000, 4000}, Rect{0, 0, 4000, 4000}, 1},
        {"top row first, enlarged 4 / 3", Rows::PlainTopDown, Size{4000, 4000}, Rect{0, 0, 4000, 4000}, 1},
        {"run-length, reduced to 2400", Rows::RunLengthBottomUp, Size{2400, 2400}, Rect{0, 0, 2400, 2400}, 1},
        {"top row first, reduced to 2400, mirrored both ways", Rows::PlainTopDown, Size{2400, 2400},
         Rect{2400, 2400, 0, 0}, 1},
        {"run-length, enlarged by the canvas's world transform", Rows::RunLengthBottomUp, Size{3600, 3600},
         Rect{0, 0, 300, 300}, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray wmf = BitmapRecordMetafile(side, 1, square, c.rows);
        MetafilePlayer player;
        QString error;
        ASSERT_TRUE(player.load(wmf, QStringLiteral("records.wmf"), &error)) << error.toStdString();
        BitmapCanvas canvas(c.canvas.cx, c.canvas.cy, 96, QImage::Format_RGB32, clWhite);
        if (c.scale != 1)
            canvas.setWorldTransform(XForm{c.scale, 0, 0, c.scale, 0, 0});
        mf::TakeLargestDibForTests();
        ASSERT_TRUE(player.play(canvas, c.dest, &error)) << error.toStdString();
        const qint64 largest = mf::TakeLargestDibForTests();
        EXPECT_GT(largest, 0);
        EXPECT_LE(largest, qint64(side) * side / 2) << "a picture of " << largest << " pixels was made";
        // Where the record lies on the canvas, through the world transform.
        const BitmapCase at{c.name, side, square, c.rows, 1, c.canvas,
                            Rect{int(c.dest.left * c.scale), int(c.dest.top * c.scale), int(c.dest.right * c.scale),
                                 int(c.dest.bottom * c.scale)},
                            {}};
        const QImage& drawn = canvas.image();
        int checked = 0, wrong = 0;
        for (int y = 0; y < c.canvas.cy; ++y)
            for (int x = y % 7; x < c.canvas.cx; x += 7) {
                if (!ClearOfEdges(at, x, y))
                    continue;
                ++checked;
                const QPoint s = SourceOf(at, x, y);
                if ((drawn.pixel(x, y) | 0xFF000000u) != BitmapRecordColour(s.x(), s.y(), square) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " (picture " << s.x() << ", " << s.y() << ")";
            }
        EXPECT_GT(checked, c.canvas.cx * c.canvas.cy / 14);
        EXPECT_EQ(wrong, 0);
    }
}

namespace {

void Le32(QByteArray& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void Le16(QByteArray& b, std::uint32_t v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

// A run-length DIB of width x height pixels (8 or 4 bits, 16 colours, the
// first a green no code draws) over the codes given.
QByteArray RunLengthDib(int width, int height, bool rle8, const QByteArray& codes)
{
    QByteArray dib;
    Le32(dib, 40);
    Le32(dib, std::uint32_t(width));
    Le32(dib, std::uint32_t(height));
    Le16(dib, 1);
    Le16(dib, rle8 ? 8 : 4);
    Le32(dib, rle8 ? 1 : 2);
    Le32(dib, std::uint32_t(codes.size()));
    Le32(dib, 3780);
    Le32(dib, 3780);
    Le32(dib, 16);
    Le32(dib, 0);
    for (int i = 0; i < 16; ++i) {
        const QRgb c = i == 0 ? qRgb(10, 200, 30) : qRgb(i * 15, 255 - i * 13, (i * 71) % 256);
        dib.append(char(qBlue(c)));
        dib.append(char(qGreen(c)));
        dib.append(char(qRed(c)));
        dib.append('\0');
    }
    return dib + codes;
}

} // namespace

// A run-length bitmap record whose codes jump over pixels and rows and end
// before its last row is drawn as ImageMagick decodes the same bitmap as a
// file: what no code draws is the first colour, in a record as in a file,
// since one reader reads both.
TEST(MetafileBitmapRecords, PixelsNoRunLengthCodeDrawsAreTheFirstColourAsInABitmapFile)
{
    if (!imagemagick::Available())
        GTEST_SKIP() << "ImageMagick's convert is not installed: the bitmaps have no reference";
    const auto bytes = [](std::initializer_list<int> b) {
        QByteArray a;
        for (int v : b)
            a.append(char(v));
        return a;
    };
    struct Case {
        const char* name;
        bool rle8;
        QByteArray codes;
    };
    const Case cases[] = {
        // Bottom row: 3 of colour 1, 3 given as they are (5, 6, 7), then a
        // jump of 2 across and 2 up, 4 of colour 3, the end of the bitmap.
        {"8 bits", true, bytes({3, 1, 0, 3, 5, 6, 7, 0, 0, 2, 2, 2, 4, 3, 0, 1})},
        // Bottom row: 5 alternating 1 and 2, the row's end; a jump of 3
        // across and 1 up; 3 given as they are (4, 5, 6); the end.
        {"4 bits", false, bytes({5, 0x12, 0, 0, 0, 2, 3, 1, 0, 3, 0x45, 0x60, 0, 1})},
    };
    QTemporaryDir dir;
    const int width = 12, height = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ImageMagick wants the bytes the header promises: a few more after
        // the end of the bitmap.
        const QByteArray dib = RunLengthDib(width, height, c.rle8, c.codes + QByteArray(32, '\0'));
        QByteArray bmp("BM");
        Le32(bmp, std::uint32_t(14 + dib.size()));
        Le32(bmp, 0);
        Le32(bmp, 14 + 40 + 16 * 4);
        bmp += dib;
        const QString file = dir.filePath(QStringLiteral("jumps.bmp"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bmp) == bmp.size());
        f.close();
        QString why;
        const QImage reference = imagemagick::Decode(file, &why);
        ASSERT_FALSE(reference.isNull()) << why.toStdString();
        MetafilePlayer player;
        QString error;
        ASSERT_TRUE(player.load(DibRecordMetafile(dib, width, height, 1), QStringLiteral("jumps.wmf"), &error))
            << error.toStdString();
        BitmapCanvas canvas(width, height, 96, QImage::Format_RGB32, clWhite);
        ASSERT_TRUE(player.play(canvas, Rect{0, 0, width, height}, &error)) << error.toStdString();
        EXPECT_TRUE(imagemagick::Within(canvas.image(), reference, 0));
    }
}

namespace {

// The pictures of the records of a case: 64 x 64 run-length pictures in
// squares of 8, 16 and 4 pixels.
QByteArray CasePicture(int which)
{
    static const int squares[] = {8, 16, 4};
    return BitmapRecordDib(64, squares[which], Rows::RunLengthBottomUp);
}

// A record of a case: a picture's whole 64 x 64 drawn into a rectangle of
// the 64-unit frame with a raster operation (a source of another side
// reaches past the picture or leaves part of it), or (picture -1) the clip
// narrowed to that rectangle.
struct CaseRecord {
    int picture;
    Rect at;
    std::uint32_t rop = mf::SRCCOPY;
    int source = 64; // the side of the source square from the picture's corner
};

WmfRecord ToWmf(const CaseRecord& r)
{
    if (r.picture < 0)
        return IntersectClipRecord(r.at.left, r.at.top, r.at.right, r.at.bottom);
    return StretchDibRecord(CasePicture(r.picture), 0, 0, r.source, r.source, r.at.left, r.at.top, r.at.width(),
                            r.at.height(), r.rop);
}

} // namespace

// A bitmap record that a later plain copy of a whole bitmap paints over
// whole, with the clip and the mapping the same, is never made nor drawn;
// every other record is, and the canvas shows what it shows when every
// record is drawn one after the other: a copy over a smaller rectangle, a
// mask operation, a clip narrowed between them or a source reaching past
// its picture leave the earlier record drawn.
TEST(MetafileBitmapRecords, ARecordPaintedOverWholeByALaterCopyIsNotDrawn)
{
    const Rect whole{0, 0, 64, 64}, half{0, 0, 32, 64}, inner{8, 8, 40, 40};
    struct Case {
        const char* name;
        std::vector<CaseRecord> records;
        int drawn; // pictures the canvas is handed
    };
    const Case cases[] = {
        {"three copies over the whole frame", {{0, whole}, {1, whole}, {2, whole}}, 1},
        {"a copy into the middle, then one over the whole frame", {{0, inner}, {1, whole}}, 1},
        {"a copy over the whole frame, then one over its left half", {{0, whole}, {1, half}}, 2},
        {"a copy, a mask over the whole frame", {{0, whole}, {1, whole, mf::SRCAND}}, 2},
        {"a mask, a copy over the whole frame", {{0, whole, mf::SRCPAINT}, {1, whole}}, 1},
        {"a copy, then one whose source reaches past its picture", {{0, whole}, {1, whole, mf::SRCCOPY, 80}}, 2},
        {"a copy, then one of part of its picture", {{0, whole}, {1, whole, mf::SRCCOPY, 40}}, 1},
        {"a copy, the clip narrowed, a copy over the whole frame", {{0, whole}, {-1, half}, {1, whole}}, 2},
        {"two copies under one over the whole frame, the clip narrowed before them",
         {{-1, inner}, {0, half}, {1, inner}, {2, whole}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<WmfRecord> records;
        for (const CaseRecord& r : c.records)
            records.push_back(ToWmf(r));
        MetafilePlayer player;
        QString error;
        ASSERT_TRUE(player.load(RecordsMetafile(records, 64, 64), QStringLiteral("records.wmf"), &error))
            << error.toStdString();
        const Rect dest{10, 10, 138, 138};
        RecordingCanvas recorded(96, Size{150, 150});
        ASSERT_TRUE(player.play(recorded, dest, &error)) << error.toStdString();
        EXPECT_EQ(int(recorded.linesStartingWith(QStringLiteral("StretchDraw ")).size()), c.drawn);

        // What every record drawn one after the other shows: each record
        // alone (after the clips before it) played in turn.
        BitmapCanvas canvas(150, 150, 96, QImage::Format_RGB32, clWhite);
        ASSERT_TRUE(player.play(canvas, dest, &error)) << error.toStdString();
        BitmapCanvas each(150, 150, 96, QImage::Format_RGB32, clWhite);
        std::vector<WmfRecord> clips;
        for (const CaseRecord& r : c.records) {
            if (r.picture < 0) {
                clips.push_back(ToWmf(r));
                continue;
            }
            std::vector<WmfRecord> alone = clips;
            alone.push_back(ToWmf(r));
            MetafilePlayer one;
            ASSERT_TRUE(one.load(RecordsMetafile(alone, 64, 64), QStringLiteral("one.wmf"), &error));
            ASSERT_TRUE(one.play(each, dest, &error)) << error.toStdString();
        }
        EXPECT_EQ(canvas.image(), each.image());
    }
}
