#pragma once
// Picture exports of a compiled log: raster pictures (BMP, JPEG, PNG, TIFF)
// of one page or of the whole log as one strip, vector pictures (Windows
// metafile, enhanced metafile) of the whole log, and an HTML table showing
// every page as a JPEG picture.
//
// Every export is one function taking the log's renderer and a
// TLogExportOptions; the viewer's dialogs, the batch run and
// corvane_logrender only fill the options. No export shows a dialog: errors
// go through the message routine (and come back in the outcome), so batch
// runs and tests never wait on a window.
//
//   corv_object log;
//   log.FileName = "well.qnt";
//   TLogExportOptions o;
//   o.format = TPictureFormat::Png;
//   o.fileName = "well.png";
//   o.resolution = 150;
//   o.entireLog = true;
//   TExportOutcome r = ExportLogPicture(log, o);
//
// The renderer is opened and counted when it is not yet; its page set-up
// (resolution, scales, page size, page count, current page and header) is
// the same after the export as before, so the viewer's renderer can be
// passed.
//
// A failed export leaves no partial file under the target name: every file
// is written to a temporary file beside it and renamed when complete. Before
// a raster picture is drawn its size is computed; a picture the format or
// the program cannot hold is refused with its size in the message.

#include "platform/Gdi.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

class corv_object;

enum class TPictureFormat { Bmp, Jpeg, Png, Tiff, Wmf, Emf, Html };

struct TLogExportOptions {
    TPictureFormat format = TPictureFormat::Png;
    QString fileName;
    // Where a file name typed without a folder lies (the log's folder);
    // empty: the name as given.
    QString folder;
    // Pixels per inch of raster pictures and of the HTML page pictures.
    std::int32_t resolution = 96;
    // The whole log as one strip (raster formats; metafiles are always the
    // whole log, the HTML table always every page).
    bool entireLog = false;
    // The page of a page picture, from 0.
    std::int32_t page = 0;
    // Depth units per inch of a whole-log raster picture; 0 or less: the
    // log's own scale.
    double scale = 0;
    // Header and footer of a whole-log picture: 0 none, 1 header/footer 1,
    // 2 header/footer 2.
    std::int32_t headerKind = 1;
    std::int32_t footerKind = 1;
    // BMP pixel format: 1 = 1 bit, 2 = 4, 3 = 8, 4 = 15, 5 = 16, 6 = 24,
    // 7 = 32 bits per pixel.
    std::int32_t bmpPixelFormat = 6;
    // JPEG (also the HTML page pictures): quality 1 to 100; image format 2
    // writes 256 greys, any other true colour.
    std::int32_t jpegQuality = 80;
    std::int32_t jpegImageFormat = 5;
    // TIFF compression code (0 none, 1 PackBits, 2 CCITT group 3, 4 CCITT
    // group 4, 5 deflate, 6 JPEG, 7 LZW) and image format (0 black and
    // white, 1 16 greys, 2 256 greys, 3 16 colours, 4 256 colours, 5 true
    // colour); codes 2 and 4 force black and white.
    std::int32_t tiffCompression = 1;
    std::int32_t tiffImageFormat = 5;
    // PNG: compression 0 low, 1 medium, 2 high; interlaced; transparency.
    std::int32_t pngCompression = 0;
    bool pngProgressive = false;
    bool pngTransparent = false;
    plat::COLORREF pngTransparentColor = plat::clWhite;
    // HTML: no closing message; open the page in the browser afterwards.
    bool quiet = false;
    bool openInBrowser = false;
};

struct TExportOutcome {
    bool ok = false;
    QString message; // the error shown, or empty
    QStringList files; // the files written
};

// The size of a raster picture before it is drawn.
struct TRasterSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Bytes of the 32-bit bitmap it is drawn into.
    std::int64_t bitmapBytes() const { return width * height * 4; }
};

// The largest bitmap a raster export draws into (bytes).
constexpr std::int64_t kMaxExportBitmapBytes = std::int64_t(1) << 30;

// Any export by options.format.
TExportOutcome ExportLogPicture(corv_object& log, const TLogExportOptions& options);

// BMP (options.format Bmp, with the pixel format) or JPEG (Jpeg, 24-bit
// colour or 256 greys by jpegImageFormat 2).
TExportOutcome ExportBitmap(corv_object& log, const TLogExportOptions& options);
TExportOutcome ExportTiff(corv_object& log, const TLogExportOptions& options);
TExportOutcome ExportPng(corv_object& log, const TLogExportOptions& options);
// The whole log as a Windows metafile (format Wmf) or an enhanced metafile
// (Emf) at 96 units per inch, with the header and footer kinds.
TExportOutcome ExportMetafile(corv_object& log, const TLogExportOptions& options);
// The HTML file and one JPEG picture per page beside it
// (<name>_page_0001.jpg ...), at options.resolution and jpegQuality.
TExportOutcome ExportHtmlTable(corv_object& log, const TLogExportOptions& options);

// The name a picture of the format is written under: the name as given when
// its extension tells the format, else the name with the format's extension
// added ("x.bmp" exported as JPEG is written as "x.bmp.jpg"), the rule the
// page program's exports follow too. The HTML table keeps its name. The
// outcome's files name what was written.
QString LogExportFileName(TPictureFormat format, const QString& name);

// The pixel size of a raster picture with these options.
TRasterSize ExportPictureSize(corv_object& log, const TLogExportOptions& options);
// Why a raster picture of this size cannot be written in the format, or
// empty when it can.
QString RasterSizeRefusal(TPictureFormat format, const TRasterSize& size);
// The page picture names of the HTML table: the HTML file's folder and base
// name, "_page_", the page number (1-based) in at least four digits, ".jpg".
QString HtmlPagePictureName(const QString& htmlFile, int pageNumber);
// The lines of the HTML table for these picture names (no folder).
QStringList HtmlTableLines(const QStringList& pictureNames);

// Draws a page (entireLog false; `page` from 0) or the whole log into a new
// 32-bit bitmap of width x height pixels at `resolution` pixels per inch.
// A null image (and `error`) when the bitmap cannot be made.
QImage RenderToBitmap(corv_object& log, int width, int height, int headerKind, int footerKind, double scale,
                      bool entireLog, int resolution, int page, QString* error = nullptr);

// The file format by name ("bmp", "jpeg"/"jpg", "png", "tiff"/"tif", "wmf",
// "emf", "html"/"htm"); false for another name.
bool PictureFormatFromName(const QString& name, TPictureFormat& format);
// One name of each format (bmp, jpeg, png, tiff, wmf, emf, html), as a
// tool offers them.
QStringList PictureFormatNames();
// Every name PictureFormatFromName takes, the other names of a format too.
QStringList PictureFormatWords();
