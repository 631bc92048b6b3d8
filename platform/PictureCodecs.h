#pragma once
// Readers and writers of raster picture files. Readers are bounded: every
// size, count and offset read from a file is checked before use, and a bad
// file throws FormatError naming the file, never a crash or a huge
// allocation. Writers return the file's bytes; callers write them safely.

#include "platform/Bytes.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace plat {

// Throws FormatError with the reason, after the picture's source ("file:
// reason") when there is one: how every picture reader refuses a file.
[[noreturn]] void FailPicture(const QString& source, const QString& why);

// Largest picture a reader accepts, in pixels. The fuzz build takes a
// smaller limit, so that inputs reach the limit's refusals in the fuzzer's
// time instead of decoding pictures of a gigabyte.
#ifdef CORVANE_FUZZ_PICTURE_PIXELS
constexpr qint64 kMaxPicturePixels = CORVANE_FUZZ_PICTURE_PIXELS;
#else
constexpr qint64 kMaxPicturePixels = qint64(1) << 28;
#endif

// The checks the readers share, each throwing FormatError naming the
// source: a size of no pixels or beyond the limit; a GIF's blocks that end
// before its trailer or hold too few coded bytes for its pictures; run-length
// coded bitmap rows (8 or 4 bits) that end before the last row.
void CheckPictureSize(const QString& source, qint64 w, qint64 h);
void CheckGifComplete(const QByteArray& data, const QString& source);
void CheckBmpRle(const QByteArray& data, qint64 offset, qint64 w, qint64 rows, bool rle8, const QString& source);

// Readers. The result is the picture in its natural Qt format (Mono,
// Indexed8, RGB32 or ARGB32); they throw FormatError on a bad file.
QImage ReadBmp(const QByteArray& data, const QString& source = {});
QImage ReadPng(const QByteArray& data, const QString& source = {});
QImage ReadJpeg(const QByteArray& data, const QString& source = {});
QImage ReadTiff(const QByteArray& data, const QString& source = {});
QImage ReadPcx(const QByteArray& data, const QString& source = {});
QImage ReadTga(const QByteArray& data, const QString& source = {});
QImage ReadGif(const QByteArray& data, const QString& source = {});
// A JPEG decoded at 1/2, 1/4 or 1/8 of its size (the decoder's own
// reduction) when that still leaves at least twice `target` each way; the
// whole picture otherwise. fullSize receives the picture's own size.
QImage ReadJpegForSize(const QByteArray& data, QSize target, QSize* fullSize, const QString& source = {});

// Every writer stores the picture's resolution (BMP pixels per metre, the
// JFIF density, PNG's physical pixel size, TIFF's resolution tags): dpi
// pixels per inch when above 0, else the picture's own dots per metre.
int ResolutionDotsPerMeter(const QImage& image, int dpi);

// The kind of a picture by its first bytes: every kind the readers take
// (PNG; JPEG with or without a JFIF or Exif mark; TIFF of either byte order;
// BMP; GIF; PCX; Targa of every type, told by a header whose every field is
// one a Targa may hold) and the metafiles (placeable and plain WMF, EMF).
// The one detector every caller that tells a picture by its bytes uses.
enum class PictureKind { None, Png, Jpeg, Tiff, Bmp, Gif, Pcx, Tga, Wmf, Emf };
PictureKind PictureKindOf(const QByteArray& data);

// Pictures of more pixels than this are read a few rows at a time
// (ReadResampled) where they are drawn, not decoded whole.
constexpr qint64 kRowReadPixels = qint64(4096) * 4096;

// The size a picture's header states (PNG, JPEG, TIFF, BMP, GIF, PCX or
// Targa, told by its first bytes), without decoding it; an invalid size for
// other data or a header that cannot be read.
QSize PictureHeaderSize(const QByteArray& data);
// A picture of any of those kinds decoded a few rows at a time (PNG rows,
// interlaced ones too; JPEG rows at the decoder's own reduction; TIFF
// rows, strips or tiles in any order and layout; bitmap, GIF, PCX and
// Targa rows) straight into width x height (the Mitchell filter), never
// held whole: memory is the target and a few of its rows (a progressive
// JPEG also holds its coefficients, up to a bound). With a part, only that
// part of the target is made; with rows (first row, count), only those
// rows of the picture are resampled.
//
// A null image when the data is none of these kinds, when the rows leave
// none, or for a layout of a picture no larger than kRowReadPixels that
// only the whole reader reads. Throws FormatError naming the source and
// the reason for a damaged picture, and for a larger picture that cannot be
// read this way within the program's bounds (callers say so rather than
// read it whole).
// With bands, the target is handed on a band at a time as it is made
// (RowBands), never held whole, and the image returned is its last row.
struct RowBands;
struct SourceRows {
    int first = 0;
    int count = -1; // to the picture's last row
    const RowBands* bands = nullptr;
};
QImage ReadResampled(const QByteArray& data, int width, int height, const QString& source = {},
                     const QRect& part = QRect(), SourceRows rows = {});

// The checksum that tells a large picture's bytes from another's (CRC-32
// of them all), the file's pages let go as it passes them. Asked again for
// the same bytes within one ReadResampled, it is not computed again.
std::uint32_t PictureBytesCrc(const QByteArray& data);
// The last target ReadResampled made of a whole picture (no part, every
// row) larger than kRowReadPixels is kept (at most kKeptTargetBytes), tied
// to the bytes' size and checksum and to the target's size: the same
// picture asked for again at the same size (a pasted copy of it, an object
// brought back by undo, a repaint) is not decoded again. A reading of a
// part, of some rows or in bands neither keeps one nor takes one.
constexpr qint64 kKeptTargetBytes = qint64(64) << 20;
// Lets go of the target kept (tests, and whoever knows it is not wanted).
void ForgetKeptTarget();

// The same for one kind each.
QSize PngHeaderSize(const QByteArray& data);
QSize JpegHeaderSize(const QByteArray& data);
QSize TiffHeaderSize(const QByteArray& data);
QSize BmpHeaderSize(const QByteArray& data);
QSize GifHeaderSize(const QByteArray& data);
QSize PcxHeaderSize(const QByteArray& data);
QSize TgaHeaderSize(const QByteArray& data);
QImage ReadPngResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows);
QImage ReadJpegResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                         SourceRows rows);
QImage ReadTiffResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                         SourceRows rows);
QImage ReadBmpResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows);
QImage ReadGifResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows);
QImage ReadPcxResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows);
QImage ReadTgaResampled(const QByteArray& data, int width, int height, const QString& source, const QRect& part,
                        SourceRows rows);
// The rows of a picture of `height` rows that `rows` names, checked: false
// when they leave none.
bool PictureRows(SourceRows& rows, int height);

// Every writer (BMP, PNG, JPEG, TIFF) looks between its rows or blocks of
// output whether the program is being asked to end without its user
// (EndRequested) and then gives up, throwing std::runtime_error whose text
// ends with kStoppedForTheEnd; the caller writes nothing, so the old file
// stays.

// BMP pixel formats: 1 = 1 bit, 2 = 4 bits, 3 = 8 bits, 4 = 15 bits (5-5-5),
// 5 = 16 bits (5-6-5), 6 = 24 bits, 7 = 32 bits per pixel. 1, 4 and 8 bits
// use a fixed palette (black and white; the 16 standard colours; a 6x7x6
// colour cube with greys) and the nearest colour.
QByteArray WriteBmp(const QImage& image, int pixelFormat, int dpi = 0);

struct PngOptions {
    int compression = 1;     // 0 low, 1 medium, 2 high (deflate levels 1, 5, 9)
    bool interlaced = false;
    bool transparent = false;
    COLORREF transparentColor = clWhite;
    bool writeBackground = false;
    COLORREF backgroundColor = clWhite;
};
QByteArray WritePng(const QImage& image, const PngOptions& options, int dpi = 0);

// Image formats of the TIFF and JPEG writers: 0 black and white, 1 16 grey
// levels, 2 256 grey levels, 3 16 colours, 4 256 colours, 5 true colour.
// TIFF compression codes: 0 none, 1 PackBits, 2 CCITT group 3 (1-D),
// 4 CCITT group 4, 5 deflate, 6 JPEG, 7 LZW. The two fax codes need black
// and white (the writer forces it). JPEG needs grey or true colour.
QByteArray WriteTiff(const QImage& image, int compression, int imageFormat, int dpi = 0);
// quality 1 to 100; image format 2 (grey) or 5 (true colour); others write
// true colour.
QByteArray WriteJpeg(const QImage& image, int quality, int imageFormat = 5, int dpi = 0);

// The picture reduced to an image format (0 to 5) for the writers above.
QImage ReduceToImageFormat(const QImage& image, int imageFormat);

} // namespace plat
