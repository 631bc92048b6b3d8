#pragma once
// Picture loading, resampling and saving of the page-layout program: picture
// files and picture bytes become 32-bit bitmaps (QImage::Format_ARGB32; a
// null or empty image is "no picture"), bitmaps are resampled to device
// size, picture bytes are drawn into a device rectangle, and page images are
// saved as BMP, JPEG, PNG or TIFF. Nothing here keeps state between calls.

#include "pagelayout/QWGeometry.h"
#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace plat {
class Canvas;
class MetafilePlayer;
}

namespace qw {

enum TPictureKind : std::uint8_t {
    pkUnknown = 0,
    pkBMP = 1,
    pkEMF = 2,
    pkGIF = 3,
    pkJPEG = 4,
    pkPCX = 5,
    pkPNG = 6,
    pkTGA = 7,
    pkTIFF = 8,
    pkWMF = 9,
};

// The stretch filter codes passed to the resamplers.
enum TStretchFilter : std::uint8_t {
    sfNearest = 0,
    sfDraft = 1,
    sfLinear = 2,
    sfCosine = 3,
    sfSpline = 4,
    sfLanczos = 5,
    sfMitchell = 6,
};

// A failure of a resampler or a decoder; what() is the text the user sees.
class ERasterError : public std::runtime_error {
public:
    explicit ERasterError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The kind by the file's extension (case ignored).
TPictureKind PictureKindOfFile(const QString& fileName);
// The kind by the first bytes (unknown for fewer than ten).
TPictureKind PictureKindOfStream(const QByteArray& bytes);

// The picture of a file, or a null image: silently for a missing file; a
// file that cannot be decoded shows "<reason>: loading [file]." as an error
// message. Metafiles are drawn at their own size over white.
// shownName, when given, is the name the message gives for the file: the
// picture the user placed, not the working copy read in its place.
QImage LoadBitmap32(const QString& fileName, const QString& shownName = {});
// As LoadBitmap32 for a picture that is to be resampled to target: a JPEG
// is decoded at the largest reduction (1/2, 1/4, 1/8) that keeps at least
// twice the target's size. fullSize receives the picture's own size.
QImage LoadBitmap32ForSize(const QString& fileName, QSize target, QSize& fullSize, const QString& shownName = {});
// A picture larger than the size it is drawn at, read straight into that
// size without being held whole (PNG, JPEG, TIFF, BMP, GIF, PCX and Targa
// pictures): sizeFor
// gives the drawn size from the picture's own; partFor, when given, the
// part of the drawn size to make (a null part for the whole), at any size
// the picture is drawn at. 1 read
// (fullSize the picture's own size); 0 when the file is not such a picture
// (LoadBitmap32ForSize reads it); -1 when it cannot be read, said as
// LoadBitmap32 says it.
//
// With `covered`, a part of a picture drawn larger than it is is read at
// the picture's own pixels (never more, each way), only the rows and
// columns under the part: `covered` receives the part of the drawn size
// the picture read spans (the part, widened to whole pixels of the
// picture), over which the caller stretches it. Otherwise (and for a
// reduction) `covered` is a null rectangle and the picture is the part at
// the drawn size.
//
// `between`, when given, is asked before each row of the file is taken in
// or passed over (it throws to stop the reading), as in LoadPictureBands.
int LoadBitmap32Resampled(const QString& fileName, const std::function<QSize(QSize)>& sizeFor, QImage& picture,
                          QSize& fullSize, const QString& shownName = {},
                          const std::function<QRect(QSize)>& partFor = {}, QRect* covered = nullptr,
                          const std::function<void()>& between = {});
// Whether a file is a Windows or enhanced metafile (by its extension, or
// by its first bytes under another extension).
bool IsMetafileFile(const QString& fileName);
// Loads a metafile into player and returns its own size (its frame at 96
// pixels an inch); nothing is drawn. Throws ERasterError with the reason.
QSize LoadMetafileFile(const QString& fileName, plat::MetafilePlayer& player);
// The part (pixels from the top-left; the whole when null) of a metafile
// drawn at size, over white: only the part is made, so a picture drawn
// large or zoomed far in costs no more than what is shown. Throws
// ERasterError with the reason.
QImage DrawMetafilePart(const plat::MetafilePlayer& player, QSize size, QRect part);

// The pixels of a picture of `own` pixels drawn at `drawn` that lie under
// `part` (of the drawn size), and the drawn rectangle they span, when the
// picture is drawn larger than it is either way: the part of the picture
// to read at (at most) its own pixels. False for a reduction both ways or
// a part outside the picture.
bool OwnPixelsUnder(QSize own, QSize drawn, const QRect& part, QSize& read, QRect& pixels, QRect& spans);

// The part `pixels` of a picture file read at `read` (at most its own size
// each way) through the row readers, only the rows and columns under it:
// 1 read (fullSize the picture's own size), 0 for a file the row readers
// leave to the whole reader, -1 when it cannot be read, said as
// LoadBitmap32 says it. `between` as in LoadPictureBands.
int LoadPicturePart(const QString& fileName, QSize read, const QRect& pixels, QImage& picture, QSize& fullSize,
                    const QString& shownName = {}, const std::function<void()>& between = {});
// A picture file read at `read` (at most its own size each way) through the
// row readers in one pass and handed to `take` a band of at most `bandRows`
// rows at a time, top to bottom (the band as the readers hold it, valid
// during the call; the picture row it starts at): the picture is never held
// whole. 1 read, 0 for a metafile or a file the row readers leave to the
// whole reader, -1 when it cannot be read, said as LoadBitmap32 says it.
// `between`, when given, is asked before each row of the file is taken in
// (it throws to stop the reading).
int LoadPictureBands(const QString& fileName, QSize read, int bandRows,
                     const std::function<void(const QImage& band, int firstRow)>& take, QSize& fullSize,
                     const QString& shownName = {}, const std::function<void()>& between = {});
// The part `part` of a picture file drawn at `drawn` pixels (any size,
// larger than the picture's own too), made through the row readers exactly
// as a reading at the drawn size makes it, and handed to `take` a band of
// at most `bandRows` rows at a time, top to bottom (the band as the readers
// hold it, valid during the call; its first row counted from the part's
// top): neither the picture nor the part is held whole, and the rows of
// the picture under no row of the part are passed over. 1 read, 0 for a
// metafile or a file the row readers leave to the whole reader, -1 when it
// cannot be read, said as LoadBitmap32 says it. `between` as in
// LoadPictureBands.
int LoadDrawnPartBands(const QString& fileName, QSize drawn, const QRect& part, int bandRows,
                       const std::function<void(const QImage& band, int firstRow)>& take, QSize& fullSize,
                       const QString& shownName = {}, const std::function<void()>& between = {});
// The size a picture file's header states, without decoding the picture
// (every raster kind; a metafile is drawn to learn its size). Throws
// ERasterError with the reason for a file that cannot be read or whose
// header gives no size.
QSize PictureFileSize(const QString& fileName);
// Reads a picture file through the row readers at a small size, as it is
// read where it is drawn smaller than it is: every row is decoded and the
// picture is never held whole. A kind the row readers do not take is read
// as it is drawn at its own size. Throws ERasterError with the reason for a
// file that cannot be read.
void CheckPictureFile(const QString& fileName);
// The picture of a file by its extension (by its content for other
// extensions and GIF); throws ERasterError with the decoder's reason.
QImage ReadPictureFile(const QString& fileName);
// The picture of bytes by their content. Unknown bytes, and BMP bytes
// that fail, give a null image; the other kinds throw the decoder's error.
QImage Bitmap32FromStream(const QByteArray& bytes);

// The source resampled to width x height with the filter. Throws
// ERasterError "<reason> - output width=W height=H" when it cannot be done
// (a size past the picture limit, memory). A size not above 0 gives a null
// image.
QImage ResampleBitmap32(const QImage& source, int width, int height, TStretchFilter filter);
void ResampleIntoBitmap32(const QImage& source, QImage& target, int width, int height, TStretchFilter filter);

// Decodes bytes and draws them into the device rectangle r. With stretch the
// picture is resampled (Mitchell) to r's size (a rectangle whose bottom is
// above its top gets it mirrored); without it the picture keeps its
// proportions at r's left and top. False (drawn untouched) when the bytes
// give no picture; else the rectangle used.
bool DrawStreamPicture(plat::Canvas& canvas, const QByteArray& bytes, const TRect& r, bool stretch, TRect& drawn);
// The source rectangle (picture pixels, clamped to width-1 and height-1) of
// the decoded bytes resampled into the destination; without exact the
// destination keeps the resampled part's proportions.
bool DrawStreamPicturePart(plat::Canvas& canvas, const QByteArray& bytes, const TRect& source, const TRect& dest,
                           bool exact, TRect& drawn);

// Image formats of the JPEG and TIFF savers: 0 black and white, 1 16 grey
// levels, 2 256 grey levels (8-bit greyscale), 3 16 colours, 4 256 colours,
// 5 24-bit true colour.
enum TRasterImageFormat : std::uint8_t { rfBlackWhite = 0, rfGray16 = 1, rfGray256 = 2, rfColor16 = 3,
                                         rfColor256 = 4, rfTrueColor = 5 };
// BMP pixel formats: 1 1 bit, 2 4 bits, 3 8 bits, 4 15 bits, 5 16 bits,
// 6 24 bits, 7 32 bits.
enum TBmpPixelFormat : std::uint8_t { bpf1 = 1, bpf4 = 2, bpf8 = 3, bpf15 = 4, bpf16 = 5, bpf24 = 6, bpf32 = 7 };

// Writes a PNG through a temporary file. The compression choice (0 low,
// 1 medium, 2 high) sets the deflate level. Throws ERasterError when the
// file cannot be written.
bool SavePngFile(const QImage& bitmap, const QString& fileName, int compression, bool progressive, bool transparent,
                 plat::COLORREF transparentColor, bool writeBackground, plat::COLORREF backgroundColor);
// Writes by the name's extension: BMP, JPEG, PNG, TIFF, and a BMP file for
// any other name. False when the bitmap is null or empty; throws
// ERasterError when the file cannot be written.
bool SaveRasterFile(const QString& fileName, const QImage& bitmap, int jpegQuality, int jpegImageFormat,
                    int tiffCompression, int tiffImageFormat, int bmpPixelFormat);

} // namespace qw
