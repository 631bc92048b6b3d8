#pragma once
// Picture files: the type of a picture by its extension or its first bytes,
// loading into pictures (QImage in the picture's own format) and 32-bit
// bitmaps (QImage::Format_ARGB32), and the BMP, PNG, TIFF and JPEG savers
// with the options the export dialogs collect.

#include "platform/Gdi.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <functional>
#include <QString>
#include <QStringList>

// Picture type codes.
enum TPictureType : int {
    ptOther = 0,
    ptBitmap = 1,
    ptEnhMetafile = 2,
    ptGif = 3,
    ptJpeg = 4,
    ptPcx = 5,
    ptPng = 6,
    ptTarga = 7,
    ptTiff = 8,
    ptWinMetafile = 9,
};

int PictureTypeFromExt(const QString& fileName);
// The type by the first bytes of the data (every kind the readers take).
int PictureTypeFromStream(const QByteArray& data);

// A new picture, or a null image. A missing file gives none without a
// message; a file that cannot be read shows "<reason>: loading [file]." and
// gives none.
QImage LoadPicture(const QString& fileName);
// As LoadPicture, without a message: why the file gave no picture goes to
// `error` (empty for a missing file or an empty picture).
QImage LoadPictureQuietly(const QString& fileName, QString* error);
// Never reports; none for unknown data or a bad picture.
QImage PictureFromStream(const QByteArray& data);
// As PictureFromStream; why there is none goes to `error`.
QImage PictureFromStreamQuietly(const QByteArray& data, QString* error);
// As LoadPicture, as a 32-bit bitmap; metafiles are drawn over white.
QImage LoadBitmap32(const QString& fileName);
// The picture of a file at the size it is kept or drawn, never decoded
// whole when it is larger: sizeFor gives that size from the picture's own
// (own receives it, when given). A raster picture larger than that size is
// read through the row readers straight into it, a metafile is drawn at
// it; a picture at or below it (or one only the whole reader takes, which
// the row readers leave only when it is small) is read as it is and
// resampled. partFor, when given, gives the part of that size to make (a
// null part for the whole): only the part is made. A null image, the
// reason in `error`, when it cannot be read.
QImage LoadPictureForSize(const QString& fileName, const std::function<QSize(QSize own)>& sizeFor, QSize* own,
                          QString* error, const std::function<QRect(QSize size)>& partFor = {});
QImage Bitmap32FromStream(const QByteArray& data);

// The savers throw ELibraryError when the file cannot be written; the file
// is written safely (the old one stays whole on failure).
bool SaveBitmap32AsBmp(const QImage& bitmap, const QString& fileName, int pixelFormat);
bool SaveBitmap32AsPng(const QImage& bitmap, const QString& fileName, int compression, bool interlaced,
                       bool transparent, plat::COLORREF transparentColor, bool writeBackground,
                       plat::COLORREF backgroundColor);
bool SaveBitmap32AsTiff(const QImage& bitmap, const QString& fileName, int compressionCode, int imageFormat,
                        int resolution);
// By the file's extension (BMP, JPEG, PNG, TIFF). False when the bitmap is
// missing or empty, and - with an error message, writing nothing - when the
// extension names a type we cannot write.
bool SaveBitmap32ByExtension(const QString& fileName, const QImage& bitmap, int jpegQuality, int jpegImageFormat,
                             int tiffCompressionCode, int tiffImageFormat, int bmpPixelFormat);

// The TIFF compression choices of the export options.
extern const QStringList gTiffCompressionNames;
extern const int gTiffCompressionCodes[5];
