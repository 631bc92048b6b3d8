/*
 * Turns picture files and in-memory picture data into QImage, and writes images out as BMP, PNG,
 * TIFF or JPEG. File loads choose a reader by extension and fall back to the content when the
 * extension is unknown, while loads from memory go by content alone. Most loading runs through one
 * decoder that throws on failure; the entry points then turn the exception into a warning, an
 * error text or just a null image. Saving first encodes the whole picture in memory and only then
 * hands the bytes to the file writer, so an encoder failure never touches the disk.
 */
#include "foundation/Pictures.h"

#include "foundation/LibraryError.h"
#include "foundation/Messages.h"

#include "platform/FileRead.h"
#include "platform/MetafilePlayer.h"
#include "platform/PictureCodecs.h"
#include "platform/Resample.h"
#include "platform/PictureFile.h"
#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

const QStringList gTiffCompressionNames = {
    QStringLiteral("Group 3 1d (B/W)"), QStringLiteral("Group 4 (B/W)"), QStringLiteral("none (color)"),
    QStringLiteral("Packbits (color)"), QStringLiteral("LZW"),
};
// Runs parallel to gTiffCompressionNames: the name at an index belongs to the code at the same
// index, so "Group 4 (B/W)" at index 1 is code 4. Reordering or extending one list means doing the
// same to the other.
const int gTiffCompressionCodes[5] = {2, 4, 0, 1, 7};

int PictureTypeFromExt(const QString& fileName)
{
    // suffix() takes only what follows the last dot, and the upper-casing makes the match
    // case-blind: "plan.v2.tif" gives "TIF". A name without an extension ends as ptOther, which
    // makes decode look at the content.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("BMP"))
        return ptBitmap;
    if (ext == QLatin1String("TIF") || ext == QLatin1String("TIFF"))
        return ptTiff;
    if (ext == QLatin1String("JPG") || ext == QLatin1String("JPEG"))
        return ptJpeg;
    if (ext == QLatin1String("PNG"))
        return ptPng;
    if (ext == QLatin1String("PCX"))
        return ptPcx;
    if (ext == QLatin1String("TGA"))
        return ptTarga;
    if (ext == QLatin1String("GIF"))
        return ptGif;
    if (ext == QLatin1String("WMF"))
        return ptWinMetafile;
    if (ext == QLatin1String("EMF"))
        return ptEnhMetafile;
    return ptOther;
}

int PictureTypeFromStream(const QByteArray& data)
{
    switch (plat::PictureKindOf(data)) {
    case plat::PictureKind::Bmp: return ptBitmap;
    case plat::PictureKind::Tiff: return ptTiff;
    case plat::PictureKind::Jpeg: return ptJpeg;
    case plat::PictureKind::Png: return ptPng;
    case plat::PictureKind::Pcx: return ptPcx;
    case plat::PictureKind::Tga: return ptTarga;
    case plat::PictureKind::Gif: return ptGif;
    case plat::PictureKind::Wmf: return ptWinMetafile;
    case plat::PictureKind::Emf: return ptEnhMetafile;
    case plat::PictureKind::None: break;
    }
    return ptOther;
}

namespace {
// Decodes data of a known type. Data of no known type is told by its
// content, and what no reader of ours takes goes to the general reader.
QImage decode(int type, const QByteArray& data, const QString& source)
{
    // A known type is taken as given: data from a file named .jpg goes to the JPEG reader without
    // a look at its content. Only ptOther, or a value without a case here, reaches the content
    // check.
    switch (type) {
    case ptBitmap: return plat::ReadBmp(data, source);
    case ptJpeg: return plat::ReadJpeg(data, source);
    case ptPcx: return plat::ReadPcx(data, source);
    case ptPng: return plat::ReadPng(data, source);
    case ptTarga: return plat::ReadTga(data, source);
    case ptTiff: return plat::ReadTiff(data, source);
    case ptGif: return plat::ReadGif(data, source);
    case ptWinMetafile:
    case ptEnhMetafile: {
        // Metafiles are drawn over white at their own size.
        QString error;
        QImage img = plat::RenderMetafileToImage(data, plat::Size{}, &error, source);
        // A null image becomes an exception here, so callers receive a failed metafile the same
        // way as a failure thrown by one of the other readers.
        if (img.isNull())
            throw ELibraryError(error.isEmpty() ? QStringLiteral("Unable to read the metafile") : error);
        return img;
    }
    default: {
        const int byContent = PictureTypeFromStream(data);
        // The recursion goes one level deep at most, because each type PictureTypeFromStream
        // returns besides ptOther has its own case above.
        if (byContent != ptOther)
            return decode(byContent, data, source);
        QImage img = QImage::fromData(data);
        if (img.isNull())
            throw ELibraryError(QStringLiteral("Unknown picture format"));
        return img;
    }
    }
}

// A picture file decoded from its mapping, never read into memory whole;
// only a regular file is read (a device or a pipe named as a picture would
// be read without end or wait for a writer), and one that changes on disk
// while it is read is refused by name.
QImage decodeFile(int type, const QString& fileName)
{
    // Must outlive the decoding, since the bytes handed to the reader come from this object.
    plat::PictureFile f;
    if (QString why; !f.open(fileName, &why))
        throw ELibraryError(why);
    QImage img = decode(type, f.bytes(), QString());
    // Has to follow the decoding: checked earlier, it would miss a change made while the reader
    // was still working through the bytes.
    f.checkUnchanged();
    return img;
}

// A missing file gives a null image without a message, and so does a decoded picture with no area.
// Only an exception from opening, decoding or the change check shows the user a warning.
QImage loadFile(const QString& fileName, int type)
{
    if (!QFileInfo::exists(fileName))
        return QImage();
    try {
        QImage img = decodeFile(type, fileName);
        if (img.isNull() || img.width() == 0 || img.height() == 0)
            return QImage();
        return img;
    } catch (const std::exception& e) {
        ShowWarning(ExceptionMessage(e) + QStringLiteral(": loading [") + fileName + QStringLiteral("]."));
        return QImage();
    }
}

QImage fromStream(const QByteArray& data, QString* error = nullptr)
{
    const int type = PictureTypeFromStream(data);
    // Unrecognised data is refused here, so the general QImage reader at the end of decode serves
    // files only, not data from memory.
    if (type == ptOther) {
        if (error)
            *error = QStringLiteral("Unknown picture format");
        return QImage();
    }
    try {
        return decode(type, data, QString());
    } catch (const std::exception& e) {
        if (error)
            *error = ExceptionMessage(e);
        return QImage();
    }
}

QImage to32(const QImage& img)
{
    // Null passes through unconverted, so callers can still test the result for failure.
    if (img.isNull())
        return img;
    return img.convertToFormat(QImage::Format_ARGB32);
}

void writeSafely(const QString& fileName, const QByteArray& data)
{
    QString error;
    if (!plat::WriteFileSafely(fileName, data, &error))
        throw ELibraryError(error.isEmpty() ? QStringLiteral("Cannot write ") + fileName : error);
}

// Encoder failures arrive as standard exceptions; they reach callers as
// library errors with a readable text.
template <class F>
QByteArray encode(F&& f)
{
    try {
        // Caught ahead of the general handler so that a library error travels on unchanged instead
        // of being wrapped in a second one.
        return f();
    } catch (const ELibraryError&) {
        throw;
    } catch (const std::exception& e) {
        throw ELibraryError(ExceptionMessage(e));
    }
}
} // namespace

QImage LoadPicture(const QString& fileName)
{
    return loadFile(fileName, PictureTypeFromExt(fileName));
}

// Does the work of LoadPicture without the warning. A missing file or a picture with no area
// returns null with the error text left empty, so test the image, not the text, for success.
QImage LoadPictureQuietly(const QString& fileName, QString* error)
{
    if (error)
        error->clear();
    if (!QFileInfo::exists(fileName))
        return QImage();
    try {
        QImage img = decodeFile(PictureTypeFromExt(fileName), fileName);
        if (img.isNull() || img.width() == 0 || img.height() == 0)
            return QImage();
        return img;
    } catch (const std::exception& e) {
        if (error)
            *error = ExceptionMessage(e);
        return QImage();
    }
}

QImage PictureFromStream(const QByteArray& data)
{
    return fromStream(data);
}

QImage PictureFromStreamQuietly(const QByteArray& data, QString* error)
{
    if (error)
        error->clear();
    return fromStream(data, error);
}

QImage LoadBitmap32(const QString& fileName)
{
    return to32(loadFile(fileName, PictureTypeFromExt(fileName)));
}

// Loads a picture at the size sizeFor picks from its own size, or only the part partFor picks from
// that target size. Metafiles are drawn directly at the target size, pictures with a readable
// header are resampled from the mapped bytes, and the rest are decoded whole and then scaled.
// sizeFor may be called twice, so it should give the same answer for the same size.
QImage LoadPictureForSize(const QString& fileName, const std::function<QSize(QSize)>& sizeFor, QSize* own,
                          QString* error, const std::function<QRect(QSize)>& partFor)
{
    // Calling an empty std::function would throw, so a missing partFor yields a null rectangle,
    // which stands for the whole picture.
    const auto partOf = [&partFor](QSize size) { return partFor ? partFor(size) : QRect(); };
    if (error)
        error->clear();
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    try {
        // Read from the file's mapping, never into memory whole.
        plat::PictureFile file;
        if (QString why; !file.open(fileName, &why))
            return fail(why);
        const QByteArray& bytes = file.bytes();
        // Decided by content, so a metafile under any extension takes this path.
        if (plat::DetectMetafileKind(bytes) != plat::MetafileKind::Unknown) {
            // A drawing: drawn at the size asked for, whatever its frame.
            plat::MetafilePlayer player;
            QString why;
            if (!player.load(bytes, fileName, &why))
                return fail(why);
            const plat::Size s = player.sizeAt(96);
            const QSize full(s.cx, s.cy), size = sizeFor(full);
            // Filled in before the size test, so the caller learns the picture's own size even
            // when the requested one is empty.
            if (own)
                *own = full;
            if (size.isEmpty())
                return fail(QStringLiteral("The picture has no size"));
            QImage img = plat::RenderMetafilePart(player, plat::Size{size.width(), size.height()}, partOf(size), &why);
            return img.isNull() ? fail(why) : img;
        }
        const QSize full = plat::PictureHeaderSize(bytes);
        if (full.isValid()) {
            const QSize size = sizeFor(full);
            if (own)
                *own = full;
            if (size.isEmpty())
                return fail(QStringLiteral("The picture has no size"));
            const QRect part = partOf(size);
            // An 800x600 picture asked for at 800x600 with no part skips this and is decoded
            // whole; asked for at 400x300, or with a part, it is resampled here.
            if (size != full || !part.isNull()) {
                QImage img = plat::ReadResampled(bytes, size.width(), size.height(), fileName, part);
                file.checkUnchanged();
                // A null result is not yet a failure: control falls through to the whole reader
                // below.
                if (!img.isNull())
                    return img;
            }
        }
        // At its own size, or a layout only the whole reader takes (the row
        // readers leave only small pictures to it).
        QImage img = decode(PictureTypeFromExt(fileName), bytes, fileName);
        file.checkUnchanged();
        if (img.isNull() || img.width() == 0 || img.height() == 0)
            return fail(QStringLiteral("Unknown picture format"));
        // When the header gave no size, the decoded image is the first source of it.
        if (own && !full.isValid())
            *own = img.size();
        // Asked again with the decoded size, because the header may have given none.
        const QSize size = sizeFor(img.size());
        if (size.isEmpty())
            return fail(QStringLiteral("The picture has no size"));
        if (const QRect part = partOf(size); !part.isNull())
            return plat::ResamplePart(img, size.width(), size.height(), part, plat::ResampleFilter::Mitchell);
        // An image already at the target size is returned as decoded, without a pass through the
        // filter.
        return size == img.size() ? img : plat::Resample(img, size.width(), size.height(), plat::ResampleFilter::Mitchell);
    } catch (const std::exception& e) {
        return fail(ExceptionMessage(e));
    }
}

QImage Bitmap32FromStream(const QByteArray& data)
{
    return to32(fromStream(data));
}

bool SaveBitmap32AsBmp(const QImage& bitmap, const QString& fileName, int pixelFormat)
{
    // encode runs to completion before writeSafely is entered. Failure of either arrives as an
    // exception, so the return value is always true; the other two SaveBitmap32As functions work
    // the same way.
    writeSafely(fileName, encode([&] { return plat::WriteBmp(bitmap, pixelFormat); }));
    return true;
}

bool SaveBitmap32AsPng(const QImage& bitmap, const QString& fileName, int compression, bool interlaced,
                       bool transparent, plat::COLORREF transparentColor, bool writeBackground,
                       plat::COLORREF backgroundColor)
{
    plat::PngOptions o;
    o.compression = compression;
    o.interlaced = interlaced;
    o.transparent = transparent;
    o.transparentColor = transparentColor;
    o.writeBackground = writeBackground;
    o.backgroundColor = backgroundColor;
    writeSafely(fileName, encode([&] { return plat::WritePng(bitmap, o); }));
    return true;
}

bool SaveBitmap32AsTiff(const QImage& bitmap, const QString& fileName, int compressionCode, int imageFormat,
                        int resolution)
{
    // The two black-and-white compressions override the caller's image format: code 4 with format
    // 2 is written with format 0.
    if (compressionCode == 2 || compressionCode == 4)
        imageFormat = 0;
    writeSafely(fileName, encode([&] { return plat::WriteTiff(bitmap, compressionCode, imageFormat, resolution); }));
    return true;
}

// Has three outcomes besides success: false without a message for an image with no area, false
// with a warning for an extension that cannot be written, and an ELibraryError when encoding or
// writing fails.
bool SaveBitmap32ByExtension(const QString& fileName, const QImage& bitmap, int jpegQuality, int jpegImageFormat,
                             int tiffCompressionCode, int tiffImageFormat, int bmpPixelFormat)
{
    if (bitmap.isNull() || bitmap.width() == 0 || bitmap.height() == 0)
        return false;
    switch (PictureTypeFromExt(fileName)) {
    case ptBitmap:
        return SaveBitmap32AsBmp(bitmap, fileName, bmpPixelFormat);
    case ptJpeg:
        writeSafely(fileName, encode([&] { return plat::WriteJpeg(bitmap, jpegQuality, jpegImageFormat); }));
        return true;
    case ptPng:
        return SaveBitmap32AsPng(bitmap, fileName, 1, false, false, plat::clWhite, false, plat::clWhite);
    case ptTiff:
        writeSafely(fileName,
                    encode([&] { return plat::WriteTiff(bitmap, tiffCompressionCode, tiffImageFormat, 0); }));
        return true;
    // Types that can be loaded but not written, such as GIF, PCX, Targa and the metafiles, end
    // here together with unknown extensions.
    default:
        // A picture type we cannot write: say so and leave the disk alone
        // (writing a bitmap under a foreign extension would mislead every
        // program that opens it).
        ShowWarning(QStringLiteral("Pictures cannot be saved as \"%1\" files: [%2]")
                        .arg(QFileInfo(fileName).suffix(), fileName));
        return false;
    }
}
