/*
 * Reads picture files and byte streams into 32-bit images, resamples and draws them, and saves
 * images to files. A file's kind comes from its extension and, when that says nothing, from its
 * bytes; metafiles are then played at a wanted size, while raster files are decoded from a
 * mapping, whole or through the row reader. The loaders that return an int share one code: 1 for
 * read, 0 when the caller has to take another way, -1 when the failure has already been shown.
 * Underneath, failures travel as exceptions, mostly ERasterError, and the Load functions for
 * pictures turn them into one warning.
 */
#include "pagelayout/RasterTools.h"

#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "platform/Canvas.h"
#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/PictureFile.h"
#include "platform/Resample.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <optional>

namespace qw {

// Judges by the name alone and does not open the file, so it also serves for files that are still
// to be written.
TPictureKind PictureKindOfFile(const QString& fileName)
{
    // The extension with its dot, compared exactly after upper-casing.
    const QString name = QFileInfo(fileName).fileName();
    // The folder has been stripped first, so a dot in a folder's name does not count:
    // "maps.old/plan" has no extension and is unknown.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : name.mid(dot).toUpper();
    if (ext == QLatin1String(".BMP"))
        return pkBMP;
    if (ext == QLatin1String(".TIF") || ext == QLatin1String(".TIFF"))
        return pkTIFF;
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG"))
        return pkJPEG;
    if (ext == QLatin1String(".PNG"))
        return pkPNG;
    if (ext == QLatin1String(".PCX"))
        return pkPCX;
    if (ext == QLatin1String(".TGA"))
        return pkTGA;
    if (ext == QLatin1String(".GIF"))
        return pkGIF;
    if (ext == QLatin1String(".WMF"))
        return pkWMF;
    if (ext == QLatin1String(".EMF"))
        return pkEMF;
    // Unknown is not a failure: the readers go on to look at the file's bytes, and SaveRasterFile
    // falls back to a bitmap.
    return pkUnknown;
}

// The cast holds only as long as both enumerations number the kinds alike; a kind added to one
// must get the same number in the other.
TPictureKind PictureKindOfStream(const QByteArray& bytes)
{
    // The kind codes are the picture type codes.
    return TPictureKind(PictureTypeFromStream(bytes));
}

namespace {

// Brings every decoder's result to one pixel format, and turns an image without pixels into the
// null image, so that callers need to test only isNull.
QImage to32(QImage img)
{
    if (img.isNull() || img.width() == 0 || img.height() == 0)
        return QImage();
    // RGB32 pixels are opaque ARGB32 pixels already: no copy.
    if (img.format() == QImage::Format_RGB32 && img.reinterpretAsFormat(QImage::Format_ARGB32))
        return img;
    return img.format() == QImage::Format_ARGB32 ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// Opaque drawing: the alpha of the picture is not blended.
QImage opaque(const QImage& img) { return img.convertToFormat(QImage::Format_RGB32); }

// The tail of a resampling error, such as " - output width=800 height=600".
QString sizeSuffix(int width, int height)
{
    return QStringLiteral(" - output width=%1 height=%2").arg(width).arg(height);
}

// Draft shares the linear filter, and a value without a case of its own gets Mitchell.
plat::ResampleFilter resampler(TStretchFilter f)
{
    switch (f) {
    case sfNearest: return plat::ResampleFilter::Nearest;
    case sfDraft:
    case sfLinear: return plat::ResampleFilter::Linear;
    case sfCosine: return plat::ResampleFilter::Cosine;
    case sfSpline: return plat::ResampleFilter::Spline;
    case sfLanczos: return plat::ResampleFilter::Lanczos;
    default: return plat::ResampleFilter::Mitchell;
    }
}

// Fits r into the proportions width:height, keeping its left and top.
void fitProportions(TRect& r, double width, double height)
{
    // Shrinks the side that is too long. A 200 x 100 rectangle for a square picture has 2 > 1, so
    // its right edge moves to left + 100; a 100 x 200 one keeps its width and gets the bottom at
    // top + 100. A rectangle without height takes the second branch, which avoids dividing by zero
    // and derives the height from the width.
    const double rw = r.right - r.left, rh = r.bottom - r.top;
    const double p = width / height;
    if (rh != 0 && rw / rh > p)
        r.right = r.left + plat::RoundHalfEven(rh * p);
    else
        r.bottom = r.top + plat::RoundHalfEven(rw / p);
}

// Draws the picture into r as it is, mirrored when r runs upward or leftward.
void blit(plat::Canvas& canvas, const QImage& picture, const TRect& r)
{
    // The canvas is given the normalized rectangle, so the direction of r has to be carried over
    // by mirroring the picture itself.
    TRect n;
    NormalizeRect(r, n);
    if (n.right <= n.left || n.bottom <= n.top)
        return;
    const bool flipX = r.right < r.left, flipY = r.bottom < r.top;
    canvas.stretchDraw(n, opaque(flipX || flipY ? picture.mirrored(flipX, flipY) : picture));
}

// Turns a failed write into ERasterError, with a text of its own when the writer gives none.
void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QString error;
    if (!plat::WriteFileSafely(fileName, bytes, &error))
        throw ERasterError(error.isEmpty() ? QStringLiteral("Cannot write ") + fileName : error);
}

// Runs an encoder and lets its failures out as ERasterError. It is used as the argument of
// writeFile, so encoding is complete before the target file is touched, and a failed encoding
// leaves an existing file as it was.
template <class F>
QByteArray encode(F&& f)
{
    try {
        return f();
    } catch (const ERasterError&) {
        // Passed on first, because ERasterError is also a std::exception and the last handler
        // would rebuild it from its what() text.
        throw;
    } catch (const plat::FormatError& e) {
        throw ERasterError(e.message());
    } catch (const std::exception& e) {
        throw ERasterError(QString::fromStdString(e.what()));
    }
}

} // namespace

namespace {
// The program's own exceptions carry their text as a QString in message(), which is preferred to
// what(); running out of memory gets a plain phrase instead of the library's wording.
QString LoadFailure(const std::exception& e)
{
    if (const auto* fe = dynamic_cast<const plat::FormatError*>(&e))
        return fe->message();
    if (const auto* re = dynamic_cast<const ERasterError*>(&e))
        return re->message();
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("Out of memory");
    return QString::fromStdString(e.what());
}

// Shows "<reason>: loading [name]." once for a picture that cannot be read,
// as a warning with OK: the program goes on without the picture.
void ReportLoadFailure(const std::exception& e, const QString& fileName, const QString& shownName)
{
    // The name shown falls back to the file name, giving for example "Out of memory: loading
    // [plan.tif]."
    ShowWarning(LoadFailure(e) + QStringLiteral(": loading [") + (shownName.isEmpty() ? fileName : shownName) +
              QStringLiteral("]."));
}
} // namespace

bool IsMetafileFile(const QString& fileName)
{
    // A known extension settles the question without opening the file: a metafile named .bmp is
    // not treated as one.
    const TPictureKind kind = PictureKindOfFile(fileName);
    if (kind == pkWMF || kind == pkEMF)
        return true;
    if (kind != pkUnknown)
        return false;
    // Another extension: the file's first bytes tell.
    QByteArray head;
    // At most 64 bytes are read, and a file that cannot be read counts as no metafile.
    return plat::ReadRegularFileHead(fileName, head, 64) &&
           plat::DetectMetafileKind(head) != plat::MetafileKind::Unknown;
}

// Loads the player and returns the metafile's own size in pixels at 96 per inch. Callers may rely
// on both sides being at least 1, since they divide by them and use them as upper limits.
QSize LoadMetafileFile(const QString& fileName, plat::MetafilePlayer& player)
{
    // A metafile is a list of drawing calls, played from its bytes: small
    // beside the picture it draws, and read whole.
    QByteArray bytes;
    QString error;
    if (!plat::ReadRegularFile(fileName, bytes, plat::kPictureRead, &error))
        throw ERasterError(error);
    if (!player.load(bytes, fileName, &error))
        throw ERasterError(error.isEmpty() ? QStringLiteral("Unable to read the metafile") : error);
    const plat::Size own = player.sizeAt(96);
    if (own.cx <= 0 || own.cy <= 0)
        throw ERasterError(QStringLiteral("The metafile's frame is empty"));
    return QSize(own.cx, own.cy);
}

// Here size is that of the whole drawing and part a piece of it; a null part asks for everything.
// A drawing that yields no image becomes an exception, so the result needs no test.
QImage DrawMetafilePart(const plat::MetafilePlayer& player, QSize size, QRect part)
{
    QString error;
    QImage img = plat::RenderMetafilePart(player, plat::Size{size.width(), size.height()}, part, &error);
    if (img.isNull())
        throw ERasterError(error);
    return to32(img);
}

namespace {
// A metafile drawn at its drawn size (a part of it when a part is asked):
// as LoadBitmap32Resampled. A whole picture drawn larger than its own size
// and larger than a screen's picture is left to LoadBitmap32ForSize, which
// draws it at no more than its own size.
int LoadMetafileResampled(const QString& fileName, const std::function<QSize(QSize)>& sizeFor, QImage& picture,
                          QSize& fullSize, const QString& shownName, const std::function<QRect(QSize)>& partFor)
{
    try {
        plat::MetafilePlayer player;
        const QSize own = LoadMetafileFile(fileName, player);
        // The caller picks the drawn size once it knows the metafile's own; an empty answer means
        // it wants nothing read, which is no failure.
        const QSize target = sizeFor(own);
        if (target.width() <= 0 || target.height() <= 0)
            return 0;
        const QRect part = partFor ? partFor(target) : QRect();
        // Counted in 64 bits, since a target of 50000 x 50000 already exceeds an int.
        const qint64 pixels = qint64(target.width()) * target.height();
        // For a metafile of 800 x 600, a whole drawing of 4000 x 4000 is 16,000,000 pixels and is
        // made here; 5000 x 4000 is 20,000,000, above 4096 x 4096 = 16,777,216, and returns 0. A
        // requested part is not held to this limit.
        if (part.isNull() && pixels > std::max(qint64(own.width()) * own.height(), qint64(4096) * 4096))
            return 0;
        picture = DrawMetafilePart(player, target, part);
        fullSize = own;
        return 1;
    } catch (const std::exception& e) {
        ReportLoadFailure(e, fileName, shownName);
    }
    return -1;
}
} // namespace

namespace {
// Opens a picture file for its readers: mapped, never read whole.
void OpenPicture(plat::PictureFile& f, const QString& fileName)
{
    // The file object belongs to the caller and has to stay open for as long as the bytes taken
    // from it are in use.
    if (QString why; !f.open(fileName, &why))
        throw ERasterError(why);
}
} // namespace

// A null image comes back both for a missing file and for an unreadable one, but only the
// unreadable one is reported.
QImage LoadBitmap32(const QString& fileName, const QString& shownName)
{
    // Every kind the program knows; a file that cannot be decoded is reported
    // with ": loading [file]."; metafiles are drawn over white.
    if (!QFileInfo::exists(fileName))
        return QImage();
    try {
        return ReadPictureFile(fileName);
    } catch (const std::exception& e) {
        ReportLoadFailure(e, fileName, shownName);
        return QImage();
    }
}

QImage LoadBitmap32ForSize(const QString& fileName, QSize target, QSize& fullSize, const QString& shownName)
{
    // Emptied first, so that a failure does not leave the size of an earlier picture behind.
    fullSize = QSize();
    if (QFileInfo::exists(fileName) && IsMetafileFile(fileName)) {
        // Drawn at the size asked for, never above its own size.
        try {
            plat::MetafilePlayer player;
            const QSize own = LoadMetafileFile(fileName, player);
            // Each side is limited separately: with an own size of 400 x 300, a target of 1000 x
            // 200 is drawn at 400 x 200. A target side of 0 becomes 1.
            QImage img = DrawMetafilePart(
                player, QSize(std::clamp(target.width(), 1, own.width()), std::clamp(target.height(), 1, own.height())),
                QRect());
            // Set only after the drawing has succeeded, so the failure path still returns an empty
            // size.
            fullSize = own;
            return img;
        } catch (const std::exception& e) {
            ReportLoadFailure(e, fileName, shownName);
            return QImage();
        }
    }
    // Only JPEG files are decoded with the target size in mind; the other raster kinds are read
    // whole, and their size is that of the image.
    if (PictureKindOfFile(fileName) != pkJPEG) {
        QImage img = qw::LoadBitmap32(fileName, shownName);
        fullSize = img.size();
        return img;
    }
    if (!QFileInfo::exists(fileName))
        return QImage();
    try {
        plat::PictureFile f;
        OpenPicture(f, fileName);
        QImage img = to32(plat::ReadJpegForSize(f.bytes(), target, &fullSize));
        // Checked after decoding and before the image is handed out, because the decoder reads
        // from the mapping while another program could be rewriting the file.
        f.checkUnchanged();
        return img;
    } catch (const std::exception& e) {
        ReportLoadFailure(e, fileName, shownName);
        // The decoder may have filled in the size before it failed.
        fullSize = QSize();
        return QImage();
    }
}

// Finds which source pixels lie under a visible part of an enlarged picture, so that only those
// are read. For an own size of 100 x 100 drawn at 400 x 400 and a part of columns 10 to 59, the
// scale is 0.25: the pixels run from floor(2.5) = 2 up to ceil(15) = 15, exclusive, and cover
// drawn columns 8 to 59. It returns false when neither side is enlarged or the part lies outside
// the drawing.
bool OwnPixelsUnder(QSize own, QSize drawn, const QRect& part, QSize& read, QRect& pixels, QRect& spans)
{
    if (own.isEmpty() || drawn.isEmpty() || (drawn.width() <= own.width() && drawn.height() <= own.height()))
        return false;
    const QRect p = part & QRect(QPoint(0, 0), drawn);
    if (p.isEmpty())
        return false;
    // Read at the drawn size, but at most the picture's own each way.
    read = QSize(std::min(drawn.width(), own.width()), std::min(drawn.height(), own.height()));
    const double fx = double(read.width()) / drawn.width(), fy = double(read.height()) / drawn.height();
    // The edges are rounded outward so that pixels only partly under the part are included, and
    // the clamps leave at least one pixel each way.
    const int x0 = std::clamp(int(std::floor(p.left() * fx)), 0, read.width() - 1);
    const int y0 = std::clamp(int(std::floor(p.top() * fy)), 0, read.height() - 1);
    // The + 1 is there because QRect::right() names the last column inside the rectangle, not the
    // one after it.
    const int x1 = std::clamp(int(std::ceil((p.right() + 1) * fx)), x0 + 1, read.width());
    const int y1 = std::clamp(int(std::ceil((p.bottom() + 1) * fy)), y0 + 1, read.height());
    pixels = QRect(x0, y0, x1 - x0, y1 - y0);
    // An edge is placed from its pixel index alone, so two neighbouring parts put their common
    // edge at the same drawn position, without a gap or overlap.
    const auto atX = [&](int x) { return int(std::llround(double(x) / fx)); };
    const auto atY = [&](int y) { return int(std::llround(double(y) / fy)); };
    // Back to inclusive corners, as the QRect constructor from two points expects.
    spans = QRect(QPoint(atX(x0), atY(y0)), QPoint(atX(x1) - 1, atY(y1) - 1));
    return true;
}

namespace {
// The part `pixels` of a picture of `full` pixels read at `read` (at most
// `full` each way). At its own height only the part's rows are resampled,
// the rows above passed over and the decoder stopped after the last;
// `asked`, when given, is asked before each row.
QImage ReadPart(const QByteArray& bytes, QSize full, QSize read, const QRect& pixels, const plat::RowBands* asked)
{
    // With the height unchanged, a target row needs just its own source row. The skipping is done
    // by SourceRows, so the rectangle's top is 0 here: it counts from the first row kept.
    if (read.height() == full.height())
        return plat::ReadResampled(bytes, read.width(), pixels.height(), QString(),
                                   QRect(pixels.x(), 0, pixels.width(), pixels.height()),
                                   plat::SourceRows{pixels.y(), pixels.height(), asked});
    // With a changed height a target row can draw on several source rows, so the part is cut from
    // the resampled picture instead.
    return plat::ReadResampled(bytes, read.width(), read.height(), QString(), pixels, plat::SourceRows{0, -1, asked});
}

// What a reading asks before each row, when anything: no bands, the
// target made whole.
std::optional<plat::RowBands> AskedBetweenRows(const std::function<void()>& between)
{
    // No callback gives no bands at all, and the callers then hand the reader a null pointer.
    if (!between)
        return std::nullopt;
    plat::RowBands asked;
    asked.between = between;
    return asked;
}
} // namespace

namespace {
// A raster picture file (of a kind the row readers know, told by its first
// bytes) read from its mapping by `read`, given its bytes and its own size:
// 1 read, 0 for a metafile or a file the row readers leave to the whole
// reader, -1 when it cannot be read (or changed while it was read), said as
// LoadBitmap32 says it.
template <class Read>
int ReadRasterFile(const QString& fileName, const QString& shownName, Read&& read)
{
    if (!QFileInfo::exists(fileName) || IsMetafileFile(fileName))
        return 0;
    try {
        plat::PictureFile f;
        OpenPicture(f, fileName);
        // Only the header is looked at here; a file whose header gives no size is left to the
        // whole reader.
        const QSize full = plat::PictureHeaderSize(f.bytes());
        if (!full.isValid())
            return 0;
        const bool made = read(f.bytes(), full);
        // Comes after the reading, so when it fails, the outputs may already be filled and bands
        // already delivered. Callers have to go by the return value, not by the contents of the
        // outputs.
        f.checkUnchanged();
        return made ? 1 : 0;
    } catch (const plat::FormatError& e) {
        ReportLoadFailure(ERasterError(e.message()), fileName, shownName);
    } catch (const std::exception& e) {
        ReportLoadFailure(e, fileName, shownName);
    }
    return -1;
}
} // namespace

int LoadPicturePart(const QString& fileName, QSize read, const QRect& pixels, QImage& picture, QSize& fullSize,
                    const QString& shownName, const std::function<void()>& between)
{
    // Kept in a local variable for the whole call, because the reader receives only a pointer to
    // it.
    const std::optional<plat::RowBands> asked = AskedBetweenRows(between);
    return ReadRasterFile(fileName, shownName, [&](const QByteArray& bytes, QSize full) {
        // The reading size may not exceed the file's own on either side, and the wanted pixels
        // must lie wholly inside it; otherwise the result is 0 and the outputs stay as they were.
        if (read.isEmpty() || read.width() > full.width() || read.height() > full.height() || pixels.isEmpty() ||
            !QRect(QPoint(0, 0), read).contains(pixels))
            return false;
        QImage img = ReadPart(bytes, full, read, pixels, asked ? &*asked : nullptr);
        if (img.isNull())
            return false;
        picture = std::move(img);
        fullSize = full;
        return true;
    });
}

// Delivers the picture to take in bands while it is being read, so the caller does not need the
// whole image in memory. The bands arrive before the outcome is known; after 0 or -1 those already
// taken do not make a complete picture.
int LoadPictureBands(const QString& fileName, QSize read, int bandRows,
                     const std::function<void(const QImage& band, int firstRow)>& take, QSize& fullSize,
                     const QString& shownName, const std::function<void()>& between)
{
    return ReadRasterFile(fileName, shownName, [&](const QByteArray& bytes, QSize full) {
        if (read.isEmpty() || read.width() > full.width() || read.height() > full.height() || bandRows <= 0)
            return false;
        const plat::RowBands bands{bandRows, take, between};
        // The returned image serves here only as a sign of success; the pixels have gone to take.
        if (plat::ReadResampled(bytes, read.width(), read.height(), QString(), QRect(), plat::SourceRows{0, -1, &bands})
                .isNull())
            return false;
        fullSize = full;
        return true;
    });
}

// Unlike LoadPictureBands, this allows a drawn size above the file's own, and the part is given in
// drawn pixels.
int LoadDrawnPartBands(const QString& fileName, QSize drawn, const QRect& part, int bandRows,
                       const std::function<void(const QImage& band, int firstRow)>& take, QSize& fullSize,
                       const QString& shownName, const std::function<void()>& between)
{
    return ReadRasterFile(fileName, shownName, [&](const QByteArray& bytes, QSize full) {
        // The part is not clipped: one that reaches beyond the drawn picture returns 0, so callers
        // must cut it beforehand.
        if (drawn.isEmpty() || part.isEmpty() || !QRect(QPoint(0, 0), drawn).contains(part) || bandRows <= 0)
            return false;
        const plat::RowBands bands{bandRows, take, between};
        if (plat::ReadResampled(bytes, drawn.width(), drawn.height(), QString(), part, plat::SourceRows{0, -1, &bands})
                .isNull())
            return false;
        fullSize = full;
        return true;
    });
}

// The picture comes back in one of two forms. With covered left empty, it is already at the drawn
// scale; with covered set, it holds source pixels that the caller has to stretch over that span of
// the drawing, which can reach slightly beyond the part asked for.
int LoadBitmap32Resampled(const QString& fileName, const std::function<QSize(QSize)>& sizeFor, QImage& picture,
                          QSize& fullSize, const QString& shownName, const std::function<QRect(QSize)>& partFor,
                          QRect* covered, const std::function<void()>& between)
{
    const std::optional<plat::RowBands> asked = AskedBetweenRows(between);
    const plat::RowBands* const askedRows = asked ? &*asked : nullptr;
    // Cleared before any return, so a rectangle from an earlier call cannot be taken for this
    // one's.
    if (covered)
        *covered = QRect();
    // Metafiles are drawn by their own player, at the size drawn.
    if (QFileInfo::exists(fileName) && IsMetafileFile(fileName))
        return LoadMetafileResampled(fileName, sizeFor, picture, fullSize, shownName, partFor);
    return ReadRasterFile(fileName, shownName, [&](const QByteArray& bytes, QSize full) {
        const QSize target = sizeFor(full);
        if (target.width() <= 0 || target.height() <= 0)
            return false;
        // A reduction, or a part of a picture drawn larger than it is (the
        // screen zoomed far in): a whole picture drawn larger is read whole.
        const QRect part = partFor ? partFor(target) : QRect();
        // For a file of 4000 x 3000, a whole target of 800 x 600 is read here, while one of 4000 x
        // 3000 or more returns 0. The products are taken in 64 bits, since large sizes overflow an
        // int.
        if (part.isNull() && qint64(target.width()) * target.height() >= qint64(full.width()) * full.height())
            return false;
        QImage img;
        QSize read;
        QRect pixels, spans;
        // Source pixels are returned only to a caller that passed covered, as others could not
        // know where to place them; they get the part resampled to the drawn scale.
        if (covered && !part.isNull() && OwnPixelsUnder(full, target, part, read, pixels, spans)) {
            // Zoomed in: the pixels under the part at the picture's own size.
            img = ReadPart(bytes, full, read, pixels, askedRows);
            if (!img.isNull())
                *covered = spans;
        } else {
            img = plat::ReadResampled(bytes, target.width(), target.height(), QString(), part,
                                      plat::SourceRows{0, -1, askedRows});
        }
        // Tested before the outputs are assigned, so a reader that makes nothing leaves the
        // caller's picture and size alone.
        if (img.isNull())
            return false;
        picture = std::move(img);
        fullSize = full;
        return true;
    });
}

namespace {
// The same question as IsMetafileFile, answered from bytes that are already open instead of
// reading the head again.
bool IsMetafile(const QString& fileName, const QByteArray& bytes)
{
    TPictureKind kind = PictureKindOfFile(fileName);
    if (kind == pkUnknown)
        kind = PictureKindOfStream(bytes);
    return kind == pkWMF || kind == pkEMF;
}
} // namespace

// Gives the size without decoding the picture, and throws instead of warning, so the caller
// decides what to show.
QSize PictureFileSize(const QString& fileName)
{
    // The header readers touch only the pages they read (a TIFF's
    // directory may lie at the file's end).
    plat::PictureFile f;
    OpenPicture(f, fileName);
    const QByteArray& bytes = f.bytes();
    if (IsMetafile(fileName, bytes))
    {
        plat::MetafilePlayer player;
        return LoadMetafileFile(fileName, player); // its frame's size, not drawn
    }
    const QSize size = plat::PictureHeaderSize(bytes);
    // Asked before the size is judged, because a header read during a rewrite could be wrong in
    // either direction; the message then names the real cause.
    if (f.changed())
        throw ERasterError(QStringLiteral("The picture file changed on disk while it was read"));
    // The two messages keep apart a file that neither name nor content identifies and one of a
    // known kind whose header cannot be used.
    if (!size.isValid())
        throw ERasterError(PictureKindOfStream(bytes) == pkUnknown && PictureKindOfFile(fileName) == pkUnknown
                               ? QStringLiteral("Unknown picture format")
                               : QStringLiteral("The picture's header gives no size"));
    // The product is taken in 64 bits so that huge sides cannot wrap round and slip under the
    // limit.
    if (qint64(size.width()) * size.height() > plat::kMaxPicturePixels)
        throw ERasterError(QStringLiteral("Picture too large (%1 x %2 pixels)").arg(size.width()).arg(size.height()));
    return size;
}

// Proves that a file can be read by decoding it into a tiny image that is thrown away. Returning
// means success; any failure is thrown.
void CheckPictureFile(const QString& fileName)
{
    plat::PictureFile file;
    OpenPicture(file, fileName);
    const QByteArray& bytes = file.bytes();
    if (IsMetafile(fileName, bytes)) {
        // Every record played into at most 64 x 64 pixels.
        plat::MetafilePlayer player;
        const QSize own = LoadMetafileFile(fileName, player);
        // A 640 x 480 picture gets the factor 0.1 and is drawn at 64 x 48; one already below 64
        // keeps its size. The lower limit of 1 matters for narrow pictures: 10000 x 10 would
        // otherwise come out with a height of 0.
        const double f = std::min(1.0, 64.0 / std::max(own.width(), own.height()));
        DrawMetafilePart(player, QSize(std::max(1, int(own.width() * f)), std::max(1, int(own.height() * f))), QRect());
        return;
    }
    const QSize full = plat::PictureHeaderSize(bytes);
    if (full.isValid()) {
        // Every row through the row reader into at most 64 x 64 pixels.
        const double f = std::min(1.0, 64.0 / std::max(full.width(), full.height()));
        const int w = std::max(1, int(full.width() * f)), h = std::max(1, int(full.height() * f));
        try {
            const bool read = !plat::ReadResampled(bytes, w, h).isNull();
            // Asked even when nothing was read, so a change on disk is not mistaken for a kind the
            // row reader does not handle.
            file.checkUnchanged();
            if (read)
                return;
        } catch (const plat::FormatError& e) {
            throw ERasterError(e.message());
        }
    }
    // Closed first, since ReadPictureFile opens the same file again for itself.
    file.close();
    ReadPictureFile(fileName); // a kind the row readers leave to the whole reader
}

// Reads the whole picture and trusts a known extension over the content: a PNG named .jpg goes to
// the JPEG reader. Only a name that says nothing leads to a look at the bytes. Failures are
// thrown; LoadBitmap32 is the variant that reports them.
QImage ReadPictureFile(const QString& fileName)
{
    plat::PictureFile f;
    OpenPicture(f, fileName);
    const QByteArray& bytes = f.bytes();
    // The image is passed as an argument, so decoding is finished by the time the file is checked
    // for changes.
    const auto unchanged = [&](QImage img) {
        f.checkUnchanged();
        return img;
    };
    try {
        switch (PictureKindOfFile(fileName)) {
        case pkBMP: return unchanged(to32(plat::ReadBmp(bytes)));
        case pkJPEG: return unchanged(to32(plat::ReadJpeg(bytes)));
        case pkPCX: return unchanged(to32(plat::ReadPcx(bytes)));
        case pkPNG: return unchanged(to32(plat::ReadPng(bytes)));
        case pkTGA: return unchanged(to32(plat::ReadTga(bytes)));
        case pkTIFF: return unchanged(to32(plat::ReadTiff(bytes)));
        case pkGIF: return unchanged(to32(plat::ReadGif(bytes)));
        case pkWMF:
        case pkEMF: {
            QString error;
            const QImage img = plat::RenderMetafileToImage(bytes, plat::Size{}, &error);
            if (img.isNull())
                throw ERasterError(error.isEmpty() ? QStringLiteral("Unable to read the metafile") : error);
            return unchanged(to32(img));
        }
        default: break;
        }
        // Asked separately from the decoding below, so that an unknown format and a damaged
        // picture get different messages.
        const TPictureKind byContent = PictureKindOfStream(bytes);
        if (byContent == pkUnknown)
            throw ERasterError(QStringLiteral("Unknown picture format"));
        QImage img = qw::Bitmap32FromStream(bytes);
        if (img.isNull())
            throw ERasterError(QStringLiteral("Unable to read the picture"));
        return unchanged(img);
    } catch (const plat::FormatError& e) {
        throw ERasterError(e.message());
    }
}

// Decides by the bytes alone, as a stream has no name. Null means an unknown kind or a bitmap that
// cannot be read; the other kinds throw ERasterError when their data is bad.
QImage Bitmap32FromStream(const QByteArray& bytes)
{
    try {
        switch (PictureKindOfStream(bytes)) {
        case pkBMP:
            // The inner handler keeps a bad bitmap from reaching the outer one, so it ends as a
            // null image. ReadPictureFile turns that null into its own message.
            try {
                return to32(plat::ReadBmp(bytes));
            } catch (const std::exception&) {
                return QImage();
            }
        case pkWMF:
        case pkEMF: {
            QString error;
            QImage img = plat::RenderMetafileToImage(bytes, plat::Size{}, &error);
            if (img.isNull())
                throw ERasterError(error.isEmpty() ? QStringLiteral("Unable to read the metafile") : error);
            return to32(img);
        }
        case pkGIF: return to32(plat::ReadGif(bytes));
        case pkJPEG: return to32(plat::ReadJpeg(bytes));
        case pkPCX: return to32(plat::ReadPcx(bytes));
        case pkPNG: return to32(plat::ReadPng(bytes));
        case pkTGA: return to32(plat::ReadTga(bytes));
        case pkTIFF: return to32(plat::ReadTiff(bytes));
        default: return QImage();
        }
    } catch (const plat::FormatError& e) {
        throw ERasterError(e.message());
    }
}

// An empty source or size gives a null image, while too many pixels or too little memory throws,
// with the wanted size in the text.
QImage ResampleBitmap32(const QImage& source, int width, int height, TStretchFilter filter)
{
    if (source.isNull() || width <= 0 || height <= 0)
        return QImage();
    // Refused before anything is allocated, and multiplied in 64 bits because the sides come
    // straight from the caller.
    if (qint64(width) * qint64(height) > plat::kMaxPicturePixels)
        throw ERasterError(QStringLiteral("The picture is too large") + sizeSuffix(width, height));
    QImage out;
    try {
        out = plat::Resample(source, width, height, resampler(filter));
    } catch (const std::bad_alloc&) {
        throw ERasterError(QStringLiteral("Out of memory") + sizeSuffix(width, height));
    }
    // A null result for valid input is treated as a failed allocation, like bad_alloc above.
    if (out.isNull())
        throw ERasterError(QStringLiteral("Out of memory") + sizeSuffix(width, height));
    return out;
}

void ResampleIntoBitmap32(const QImage& source, QImage& target, int width, int height, TStretchFilter filter)
{
    // The target is replaced only after resampling has succeeded: an exception leaves it as it
    // was, and source and target may be the same image.
    target = ResampleBitmap32(source, width, height, filter);
}

// Returns false only when the stream holds no picture; drawn is then left unset. Otherwise it
// receives the rectangle used, which without stretch can be smaller than r.
bool DrawStreamPicture(plat::Canvas& canvas, const QByteArray& bytes, const TRect& r, bool stretch, TRect& drawn)
{
    const QImage picture = qw::Bitmap32FromStream(bytes);
    if (picture.isNull())
        return false;
    TRect used = r;
    if (stretch) {
        // The height is taken without its sign because r may run upward; blit does the mirroring
        // from the original rectangle.
        const int w = r.right - r.left, h = std::abs(r.bottom - r.top);
        // A failure's text already ends with the output size.
        const QImage target = ResampleBitmap32(picture, w, h, sfMitchell);
        if (!target.isNull())
            blit(canvas, target, used);
    } else {
        // Without stretch the picture is not resampled here: the rectangle is cut to its
        // proportions and the canvas does the scaling.
        fitProportions(used, picture.width(), picture.height());
        blit(canvas, picture, used);
    }
    drawn = used;
    return true;
}

bool DrawStreamPicturePart(plat::Canvas& canvas, const QByteArray& bytes, const TRect& source, const TRect& dest,
                           bool exact, TRect& drawn)
{
    const QImage picture = qw::Bitmap32FromStream(bytes);
    if (picture.isNull())
        return false;
    TRect s = source;
    // Cut to the picture first, because QImage::copy would fill an area outside it with blank
    // pixels.
    s.left = std::max(s.left, 0);
    s.top = std::max(s.top, 0);
    s.right = std::min(s.right, picture.width() - 1);
    s.bottom = std::min(s.bottom, picture.height() - 1);
    const int tw = dest.right - dest.left, th = dest.bottom - dest.top;
    TRect used = dest;
    // An empty piece or a destination without positive sides draws nothing, yet the call still
    // returns true with drawn equal to dest.
    if (s.right > s.left && s.bottom > s.top && tw > 0 && th > 0) {
        const QImage part = picture.copy(s.left, s.top, s.right - s.left, s.bottom - s.top);
        const QImage target = ResampleBitmap32(part, tw, th, sfMitchell);
        if (!exact)
            fitProportions(used, tw, th);
        blit(canvas, target, used);
    }
    drawn = used;
    return true;
}

// Returns true or throws; there is no false result to handle. Transparency is given as one colour,
// since the conversion below drops the alpha channel.
bool SavePngFile(const QImage& bitmap, const QString& fileName, int compression, bool progressive, bool transparent,
                 plat::COLORREF transparentColor, bool writeBackground, plat::COLORREF backgroundColor)
{
    plat::PngOptions o;
    // Out-of-range settings are pulled to the nearest allowed level, so 9 is stored as 2.
    o.compression = std::clamp(compression, 0, 2);
    o.interlaced = progressive;
    o.transparent = transparent;
    o.transparentColor = transparentColor;
    o.writeBackground = writeBackground;
    o.backgroundColor = backgroundColor;
    // The page image is stored as 24-bit true colour.
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    writeFile(fileName, encode([&] { return plat::WritePng(rgb, o); }));
    return true;
}

// The extension of the name picks the encoder, and the format settings that do not belong to it
// are ignored. False means an empty bitmap; a failed encoding or write throws.
bool SaveRasterFile(const QString& fileName, const QImage& bitmap, int jpegQuality, int jpegImageFormat,
                    int tiffCompression, int tiffImageFormat, int bmpPixelFormat)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return false;
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB32);
    switch (PictureKindOfFile(fileName)) {
    case pkBMP:
        writeFile(fileName, encode([&] { return plat::WriteBmp(rgb, std::clamp(bmpPixelFormat, 1, 7)); }));
        break;
    case pkJPEG:
        writeFile(fileName, encode([&] {
                      return plat::WriteJpeg(rgb, std::clamp(jpegQuality, 1, 100), jpegImageFormat);
                  }));
        break;
    // Takes the original bitmap because SavePngFile converts it itself. The options are fixed
    // here, so a caller who wants others has to call SavePngFile directly.
    case pkPNG: SavePngFile(bitmap, fileName, 0, false, false, plat::clWhite, false, plat::clWhite); break;
    case pkTIFF:
        writeFile(fileName, encode([&] { return plat::WriteTiff(rgb, tiffCompression, tiffImageFormat); }));
        break;
    // This also takes the kinds that can be read but have no case here, such as .gif or .tga: the
    // file keeps its name and holds bitmap data.
    default:
        // Any other name gets the plain bitmap writer.
        writeFile(fileName, encode([&] { return plat::WriteBmp(rgb, bpf24); }));
        break;
    }
    return true;
}

} // namespace qw
