// Picture exports of compiled logs.
#include "compiledlog/LogExport.h"
#include "platform/Responder.h"

#include "compiledlog/CorvObject.h"
#include "compiledlog/LogMfObject.h"
#include "foundation/Messages.h"
#include "foundation/Pictures.h"
#include "foundation/Status.h"
#include "platform/ExportNames.h"
#include "platform/Numeric.h"
#include "platform/PictureCodecs.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/TextCodec.h"
#include "platform/TerminationSignals.h"

#include "foundation/Utils.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Largest sides the writers take: JPEG's 16-bit sides (less the margin the
// library keeps), the PNG library's default limit, and the signed 32-bit
// sides of BMP and TIFF.
constexpr std::int64_t kMaxJpegSide = 65500;
constexpr std::int64_t kMaxPngSide = 1000000;
constexpr std::int64_t kMaxSide = std::numeric_limits<std::int32_t>::max();

// Divides by 1024 * 1024 and keeps one decimal, so the export limit of 1 << 30 bytes reads
// "1024.0" and a 1275x1650 picture of 8415000 bytes reads "8.0".
QString Megabytes(std::int64_t bytes)
{
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// The renderer's page set-up, put back when the export ends.
class RendererState {
public:
    // Copies the set-up by value, apart from the canvas, which is only a borrowed pointer. It must
    // be built before the first change to the renderer. A field that an export starts to change
    // has to be added here and in the destructor, or the viewer's renderer keeps the export's
    // value.
    explicit RendererState(corv_object& r)
        : m_r(r), m_canvas(r.Canvas), m_ppi(r.PixelsPerInch), m_hppi(r.HorizontalPixelsPerInch()), m_xScale(r.XScale),
          m_yScale(r.YScale), m_height(r.PageHeightPx), m_width(r.PageWidthPx), m_last(r.LastPageIndex),
          m_current(r.CurrentPage), m_lastBody(r.LastBodyPage), m_placement(r.ReportPlacement),
          m_offset(r.ReportOffset), m_headerSection(r.HeaderSection), m_printer(r.PrinterCanvas),
          m_bw(r.ForceBlackAndWhite), m_bodyTop(r.BodyTopWithoutHeader), m_header(r.header)
    {
    }
    ~RendererState()
    {
        m_r.header = m_header;
        // The resolution is passed back only when one had been set. The catch-all is needed
        // because a destructor is noexcept: an exception leaving it would end the program, and the
        // fields below would not be put back.
        if (m_ppi > 0) {
            try {
                m_r.SetResolution(m_ppi, m_hppi);
            } catch (...) {
            }
        }
        // The plain fields follow SetResolution so that the saved values have the last word,
        // whatever that call does to scales and page sizes.
        m_r.Canvas = m_canvas;
        m_r.XScale = m_xScale;
        m_r.YScale = m_yScale;
        m_r.PageHeightPx = m_height;
        m_r.PageWidthPx = m_width;
        m_r.LastPageIndex = m_last;
        m_r.CurrentPage = m_current;
        m_r.LastBodyPage = m_lastBody;
        m_r.ReportPlacement = m_placement;
        m_r.ReportOffset = m_offset;
        m_r.HeaderSection = m_headerSection;
        m_r.PrinterCanvas = m_printer;
        m_r.ForceBlackAndWhite = m_bw;
        m_r.BodyTopWithoutHeader = m_bodyTop;
    }

private:
    corv_object& m_r;
    plat::Canvas* m_canvas;
    std::int32_t m_ppi, m_hppi;
    double m_xScale, m_yScale;
    std::int32_t m_height, m_width, m_last, m_current, m_lastBody, m_placement, m_offset;
    std::uint8_t m_headerSection;
    bool m_printer, m_bw;
    std::int32_t m_bodyTop;
    TQntHeader m_header;
};

// Shows the message and also returns it, with ok false and no files. A caller that passes such an
// outcome on must not call Failed again with the same text, or the user sees the warning twice.
TExportOutcome Failed(const QString& message)
{
    ShowWarning(message);
    TExportOutcome out;
    out.message = message;
    return out;
}

TExportOutcome Written(const QString& file)
{
    TExportOutcome out;
    out.ok = true;
    out.files << file;
    return out;
}

// Opens the log only when it holds nothing yet, so a renderer that is already loaded is used as it
// stands. On false, `error` holds the reason and nothing has been shown; the caller decides how to
// report it.
bool EnsureOpen(corv_object& log, QString& error)
{
    try {
        if (log.Size() == 0 && !log.OpenCompiledLog()) {
            error = QStringLiteral("Unable to open the compiled log ") + log.FileName;
            return false;
        }
    } catch (const FileAccessError& e) {
        error = e.message();
        return false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        return false;
    }
    // Asked again because opening can succeed on a log that still has no content.
    if (log.Size() == 0) {
        error = QStringLiteral("The compiled log ") + log.FileName + QStringLiteral(" is empty");
        return false;
    }
    return true;
}

// A whole-log picture is measured and drawn with the scale from here in both places. If the two
// differed, the computed height would no longer match the drawing.
double ScaleOf(const corv_object& log, const TLogExportOptions& o)
{
    return o.scale > 0 ? o.scale : log.header.VerticalScale;
}

// Renders the picture the options ask for, after the size check.
QImage RenderForExport(corv_object& log, const TLogExportOptions& o, QString& error)
{
    // The log has to be open first, since the size below is taken from its header.
    if (!EnsureOpen(log, error))
        return QImage();
    if (o.resolution <= 0) {
        error = QStringLiteral("The resolution must be greater than 0.");
        return QImage();
    }
    const TRasterSize size = ExportPictureSize(log, o);
    const QString refusal = RasterSizeRefusal(o.format, size);
    if (!refusal.isEmpty()) {
        error = QStringLiteral("Unable to export ") + o.fileName + QStringLiteral(": at %1 pixels per inch ").arg(o.resolution) +
                refusal;
        // A picture too large at this resolution: the largest that works
        // tells the user what to choose.
        if (size.width > 0 && size.height > 0) {
            // Each trial sizes the same picture at another resolution and asks whether the refusal
            // comes back empty. Nothing is drawn, so the search costs only size calculations. It
            // is skipped when a side is 0 or less, as such a picture is not one that is too large.
            const int largest = plat::LargestFittingResolution(o.resolution, [&](int r) {
                TLogExportOptions at = o;
                at.resolution = r;
                return RasterSizeRefusal(o.format, ExportPictureSize(log, at)).isEmpty();
            });
            error += QLatin1Char(' ') + plat::LargestResolutionSentence(largest, QStringLiteral("this log"));
        }
        return QImage();
    }
    // The narrowing to int loses nothing here, because RasterSizeRefusal has already turned down
    // any side above the signed 32-bit limit.
    return RenderToBitmap(log, int(size.width), int(size.height), o.headerKind, o.footerKind, ScaleOf(log, o),
                          o.entireLog, o.resolution, o.page, &error);
}

// Shared path of the raster exports: name the file, draw, encode into memory, then write. `encode`
// turns the finished image into the file's bytes and may throw; that becomes a failed outcome
// before the target file is touched.
template <class Encode>
TExportOutcome WriteRaster(corv_object& log, TPictureFormat format, const TLogExportOptions& asked, Encode encode)
{
    // The copy takes the format given by the caller in place of the one in the options, so the
    // size limits and the file extension match the encoder even when ExportPng or ExportTiff is
    // called directly with another format set.
    TLogExportOptions o = asked;
    o.format = format;
    o.fileName = LogExportFileName(format, asked.fileName);
    QString error;
    const QImage picture = RenderForExport(log, o, error);
    if (picture.isNull())
        return Failed(error.isEmpty() ? QStringLiteral("Unable to draw the picture for ") + o.fileName : error);
    QByteArray bytes;
    try {
        bytes = encode(picture);
    } catch (const std::exception& e) {
        return Failed(QStringLiteral("Unable to write ") + o.fileName + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()));
    }
    if (!plat::WriteFileSafely(o.fileName, bytes, &error))
        return Failed(QStringLiteral("Unable to write ") + o.fileName + QStringLiteral(": ") + error);
    return Written(o.fileName);
}

} // namespace

// Raster and metafile formats only choose a kind here and leave the extension rule to
// ExportFileName. The HTML case returns by itself and never reaches that call.
QString LogExportFileName(TPictureFormat format, const QString& name)
{
    plat::PictureFileKind kind = plat::PictureFileKind::None;
    switch (format) {
    case TPictureFormat::Bmp: kind = plat::PictureFileKind::Bmp; break;
    case TPictureFormat::Jpeg: kind = plat::PictureFileKind::Jpeg; break;
    case TPictureFormat::Png: kind = plat::PictureFileKind::Png; break;
    case TPictureFormat::Tiff: kind = plat::PictureFileKind::Tiff; break;
    case TPictureFormat::Wmf: kind = plat::PictureFileKind::Wmf; break;
    case TPictureFormat::Emf: kind = plat::PictureFileKind::Emf; break;
    case TPictureFormat::Html: {
        // The table is a text page: a name that does not tell HTML gets the
        // extension, so no page is left named as a picture.
        const QString ext = QFileInfo(name).suffix().toLower();
        // The extension is compared in lower case, so "well.HTM" is kept as typed. An empty name
        // also comes back empty instead of turning into ".html".
        if (name.isEmpty() || ext == QLatin1String("html") || ext == QLatin1String("htm"))
            return name;
        // The extension is added, not swapped: "well.png" proposes "well.png.html".
        return plat::DerivedOutputName(name, name + QStringLiteral(".html"));
    }
    }
    return plat::ExportFileName(name, kind);
}

// ---- sizes ---------------------------------------------------------------------

TRasterSize ExportPictureSize(corv_object& log, const TLogExportOptions& o)
{
    TRasterSize size;
    // At least 1, because it is a divisor below.
    const int screen = std::max(1, plat::Screen::pixelsPerInch());
    const TQntHeader& h = log.header;
    // Rounds twice, first to whole screen pixels and then to the export resolution. With a 96 ppi
    // screen and 150 ppi output, 8.27 inches gives 794 screen pixels and then 1240.625, so 1241; a
    // single rounding of 8.27 * 150 would give 1240. Changing this shifts page pictures by a
    // pixel.
    auto scaled = [&](double inches) -> std::int64_t {
        const double bitmap = std::nearbyint(screen * inches);
        const double v = std::nearbyint(bitmap * o.resolution / screen);
        return std::isfinite(v) && v < 9e18 ? std::int64_t(v) : std::numeric_limits<std::int64_t>::max() / 8;
    };
    size.width = scaled(h.PageWidth);
    if (!o.entireLog) {
        size.height = scaled(h.PageHeight);
        return size;
    }
    try {
        const double inches = log.WholeLogHeight(o.headerKind, o.footerKind, ScaleOf(log, o), true);
        // Rounded up so that a last, partly filled pixel row still has room: 20.005 inches at 100
        // ppi is 2000.5 and becomes 2001 rows.
        const double v = std::ceil(inches * o.resolution);
        size.height = std::isfinite(v) && v < 9e18 ? std::int64_t(v) : std::numeric_limits<std::int64_t>::max() / 8;
    } catch (const std::exception&) {
        // A log that cannot be measured gets height 0, which RasterSizeRefusal reports as holding
        // no picture; the exception's own text is dropped.
        size.height = 0;
    }
    return size;
}

// The tests run from general to specific: no picture at all, then the program's memory limit, then
// the format's own side limit. A 70000x3000 picture takes 840000000 bytes and passes the memory
// test, yet it is refused as JPEG for its width and accepted as PNG.
QString RasterSizeRefusal(TPictureFormat format, const TRasterSize& size)
{
    const QString dims = QStringLiteral("the output dimensions (%1x%2 pixels, %3 MB as a 32-bit bitmap)")
                             .arg(size.width)
                             .arg(size.height)
                             .arg(size.width > 0 && size.height > 0 && size.width < kMaxSide && size.height < kMaxSide
                                      ? Megabytes(size.bitmapBytes())
                                      : QStringLiteral("too many"));
    if (size.width <= 0 || size.height <= 0)
        return dims + QStringLiteral(" hold no picture.");
    if (size.width > kMaxSide || size.height > kMaxSide || size.bitmapBytes() > kMaxExportBitmapBytes)
        return dims + QStringLiteral(" are too large: a picture may take at most %1 MB. Lower the resolution or "
                                     "export a page at a time.")
                          .arg(Megabytes(kMaxExportBitmapBytes));
    if (format == TPictureFormat::Jpeg && (size.width > kMaxJpegSide || size.height > kMaxJpegSide))
        return dims + QStringLiteral(" are too large: a JPEG picture is at most %1 pixels wide and high.")
                          .arg(kMaxJpegSide);
    if (format == TPictureFormat::Png && (size.width > kMaxPngSide || size.height > kMaxPngSide))
        return dims + QStringLiteral(" are too large: a PNG picture is at most %1 pixels wide and high.")
                          .arg(kMaxPngSide);
    return QString();
}

// ---- drawing ---------------------------------------------------------------------

QImage RenderToBitmap(corv_object& log, int width, int height, int headerKind, int footerKind, double scale,
                      bool entireLog, int resolution, int page, QString* error)
{
    // Callers may pass no `error`, so each failure goes through here to set the text if wanted and
    // return the null image that means failure.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    // Repeats the byte limit for callers that come here directly without asking RasterSizeRefusal.
    // At 4 bytes a pixel the limit is 268435456 pixels, for example 16384x16384.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height * 4 > kMaxExportBitmapBytes)
        return fail(QStringLiteral("Unable to make the bitmap: the output dimensions (%1x%2) are too large.")
                        .arg(width)
                        .arg(height));
    // Declared before `keep` on purpose. Locals are destroyed in reverse order, so the renderer
    // gets its old canvas back before this bitmap goes away and is never left pointing at a
    // deleted one.
    std::unique_ptr<plat::BitmapCanvas> bitmap;
    try {
        bitmap = std::make_unique<plat::BitmapCanvas>(width, height, resolution);
    } catch (const std::exception& e) {
        return fail(QString::fromUtf8(e.what()) +
                    QStringLiteral(" the output dimensions (%1x%2) are too large.").arg(width).arg(height));
    }
    // QImage signals a failed allocation by being null, not by throwing, so the catch above does
    // not cover it.
    if (bitmap->image().isNull())
        return fail(QStringLiteral("Out of memory: the output dimensions (%1x%2) are too large.").arg(width).arg(height));

    // A page the caller counted (at its own resolution) is drawn even when
    // rounding gives one page less at this resolution: it is the last one.
    const std::int32_t callerLast = log.LastPageIndex;
    // From here on each return, early failures included, puts the renderer's set-up back. The
    // caller's last page has to be read before this point's changes, since CountPages below
    // replaces it.
    RendererState keep(log);
    const plat::DrawingScope drawing; // a message met while drawing waits until the picture is done
    try {
        log.Canvas = bitmap.get();
        log.PrinterCanvas = false;
        log.ForceBlackAndWhite = false;
        log.BodyTopWithoutHeader = 0;
        log.SetResolution(resolution);
        if (entireLog) {
            // The strip gets the width and height worked out beforehand, so its layout has to
            // agree with WholeLogHeight for the same header, footer and scale.
            log.LayOutWholeLog(headerKind, footerKind, scale, true, width, height);
        } else {
            // The page size is set after the resolution and before CountPages, so the pages are
            // counted for the size in pixels that this bitmap has.
            log.PageWidthPx = width;
            log.PageHeightPx = height;
            log.CountPages();
            // If the caller counted 10 pages (last index 9) and this resolution gives 9 (last
            // index 8), page 9 is drawn as page 8. Page 10 lies beyond the caller's count as well,
            // so it is left alone and fails in the next test.
            if (page > log.LastPageIndex && page <= callerLast)
                page = log.LastPageIndex;
            if (page < 0 || page > log.LastPageIndex)
                return fail(QStringLiteral("The compiled log %1 has no page %2.").arg(log.FileName).arg(page + 1));
            log.CurrentPage = page;
            // The first page gets 1; later pages get 2 when the header is continuous and 0
            // otherwise. It is chosen from the page index after the adjustment above.
            log.HeaderSection = page == 0 ? 1 : log.header.Continuous ? 2 : 0;
        }
        log.PlayCommands();
    } catch (const std::exception& e) {
        // A file error carries its text in message() and not necessarily in what(), so it is told
        // apart here before the text is taken.
        const auto* fe = dynamic_cast<const FileAccessError*>(&e);
        return fail(fe ? fe->message() : QString::fromUtf8(e.what()));
    }
    // A drawing stopped midway is no picture of the log: nothing is written.
    if (log.PlayStopped())
        return fail(QStringLiteral("The picture of %1 was not drawn whole: %2").arg(log.FileName, log.PlayStopReason()));
    // Drawing can run to its end and still have recorded an error; that counts as a failure too,
    // so a faulty picture is not passed on as a good one.
    if (!log.LastError().isEmpty())
        return fail(log.LastError());
    return bitmap->image();
}

// ---- the exports ---------------------------------------------------------------------

TExportOutcome ExportBitmap(corv_object& log, const TLogExportOptions& o)
{
    // Only Jpeg selects the JPEG writer; any other format value given to this function is written
    // as BMP. The settings are clamped because they come from the callers unchecked: a quality of
    // 0 becomes 1 and 150 becomes 100.
    if (o.format == TPictureFormat::Jpeg)
        return WriteRaster(log, TPictureFormat::Jpeg, o, [&](const QImage& p) {
            return plat::WriteJpeg(p, std::clamp(o.jpegQuality, 1, 100), o.jpegImageFormat == 2 ? 2 : 5, o.resolution);
        });
    return WriteRaster(log, TPictureFormat::Bmp, o, [&](const QImage& p) {
        return plat::WriteBmp(p, std::clamp(o.bmpPixelFormat, 1, 7), o.resolution);
    });
}

TExportOutcome ExportTiff(corv_object& log, const TLogExportOptions& o)
{
    // Only the image format is clamped; the compression code goes to the writer as given.
    return WriteRaster(log, TPictureFormat::Tiff, o, [&](const QImage& p) {
        return plat::WriteTiff(p, o.tiffCompression, std::clamp(o.tiffImageFormat, 0, 5), o.resolution);
    });
}

TExportOutcome ExportPng(corv_object& log, const TLogExportOptions& o)
{
    return WriteRaster(log, TPictureFormat::Png, o, [&](const QImage& p) {
        // Transparency and its colour are passed on together, and no background colour is written
        // to the file.
        plat::PngOptions png;
        png.compression = std::clamp(o.pngCompression, 0, 2);
        png.interlaced = o.pngProgressive;
        png.transparent = o.pngTransparent;
        png.transparentColor = o.pngTransparentColor;
        png.writeBackground = false;
        return plat::WritePng(p, png, o.resolution);
    });
}

// Unlike the raster exports this does not draw with the caller's renderer. It loads the log into a
// separate logmf_object by file name, so the caller's page set-up is not involved, and resolution,
// page and scale are not read from the options.
TExportOutcome ExportMetafile(corv_object& log, const TLogExportOptions& asked)
{
    TLogExportOptions o = asked;
    // Any format but Emf is named as a Windows metafile, which matches the Enhanced flag set
    // further down.
    o.fileName = LogExportFileName(asked.format == TPictureFormat::Emf ? TPictureFormat::Emf : TPictureFormat::Wmf,
                                   asked.fileName);
    QString error;
    if (!EnsureOpen(log, error))
        return Failed(error);
    // A destructor clears the status line, so each return below does it, including those from the
    // catch blocks. It stands outside the try block, so a warning raised in a handler is shown
    // before the status goes.
    struct Hide {
        ~Hide() { HideStatus(); }
    } hide;
    try {
        // The second object reads the log from its file, so changes held only in memory have to be
        // saved first or they would be absent from the metafile. A failed save ends the export.
        if (QString unsaved; !log.SaveIfChanged(&unsaved))
            return Failed(unsaved);
        logmf_object mf(BorrowedDeviceLibraries(log.libraries()));
        mf.FileName = log.FileName;
        if (!mf.loadFile())
            return Failed(QStringLiteral("Unable to open the compiled log ") + log.FileName);
        mf.Enhanced = o.format == TPictureFormat::Emf;
        mf.MetafileName = o.fileName;
        const plat::DrawingScope drawing;
        // The order matters: WriteMetafile runs only when Prepare succeeded, and whichever of them
        // fails leaves its reason in `error`.
        if (!mf.Prepare(o.headerKind, o.footerKind, &error) || !mf.WriteMetafile(&error))
            return Failed(error);
    } catch (const FileAccessError& e) {
        return Failed(e.message());
    } catch (const std::exception& e) {
        return Failed(QStringLiteral("Unable to export ") + o.fileName + QStringLiteral(": ") +
                      QString::fromUtf8(e.what()));
    }
    return Written(o.fileName);
}

QString HtmlPagePictureName(const QString& htmlFile, int pageNumber)
{
    // completeBaseName drops only the last extension, so "run.2.html" with page 7 gives
    // "run.2_page_0007.jpg". The zeros pad to four digits and cut nothing: page 12345 keeps all
    // five.
    const QFileInfo info(htmlFile);
    return plat::DerivedOutputName(htmlFile, QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral("_page_") +
                                                                       QStringLiteral("%1").arg(pageNumber, 4, 10, QLatin1Char('0')) +
                                                                       QStringLiteral(".jpg")));
}

QStringList HtmlTableLines(const QStringList& pictureNames)
{
    QStringList lines;
    // No border, padding or spacing, so the page pictures, one to a row, join into one continuous
    // strip.
    lines << QStringLiteral("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=0>");
    // The names must come without a folder, because encoding would also turn a '/' into "%2F". As
    // an example, "a b#1.jpg" becomes "a%20b%231.jpg".
    for (const QString& name : pictureNames) {
        // The name is a relative address: a '#', '%', '?' or blank in it is
        // percent-encoded, and what stands in the attribute is escaped.
        const QString src = QString::fromLatin1(QUrl::toPercentEncoding(name)).toHtmlEscaped();
        lines << QStringLiteral("  <TR>");
        lines << QStringLiteral("    <TD><IMG BORDER=0 SRC=\"") + src + QStringLiteral("\"></TD>");
        lines << QStringLiteral("  </TR>");
    }
    lines << QStringLiteral("</TABLE>");
    return lines;
}

TExportOutcome ExportHtmlTable(corv_object& log, const TLogExportOptions& asked)
{
    TLogExportOptions o = asked;
    o.fileName = LogExportFileName(TPictureFormat::Html, asked.fileName);
    QString error;
    if (!EnsureOpen(log, error))
        return Failed(error);
    // The pages as they come out at the pictures' resolution.
    int pages = 0;
    try {
        // The inner scope restores the renderer as soon as the count is known. Each page export
        // sets up and counts again for itself, so only the number is carried on.
        RendererState keep(log);
        log.SetResolution(o.resolution > 0 ? o.resolution : plat::Screen::pixelsPerInch());
        pages = log.CountPages();
    } catch (const std::exception& e) {
        return Failed(QStringLiteral("The compiled log ") + log.FileName +
                      QStringLiteral(" cannot be divided into pages: ") + QString::fromUtf8(e.what()));
    }
    if (pages <= 0)
        return Failed(QStringLiteral("The compiled log ") + log.FileName + QStringLiteral(" has no pages."));

    // Every name the export writes under is checked before the first is
    // written: a folder, a pipe or a device under a page's name ends the
    // export by that name with nothing written.
    for (int i = 0; i <= pages; ++i) {
        // The loop runs one step past the pages: with 3 pages, steps 0 to 2 check the pictures and
        // step 3 checks the HTML file itself.
        const QString name = i < pages ? HtmlPagePictureName(o.fileName, i + 1) : o.fileName;
        if (!plat::CheckWritableTarget(name, nullptr, &error))
            return Failed(error);
    }

    // The pictures first, then the table: a failure removes the pictures
    // this export made, so no table names pictures that are not there. A
    // picture of the same name that was there before is the user's file: it
    // is never removed.
    TExportOutcome out;
    QStringList names;
    // Holds only pictures that did not exist before, with their folder, for removal. `names` holds
    // every picture without its folder, for the table.
    QStringList created;
    // Until the table is written, the pictures this export made are its
    // work files: an end that cannot wait for the export (a lost display)
    // removes them too.
    auto undo = [&]() {
        for (const QString& f : std::as_const(created)) {
            QFile::remove(f);
            plat::ForgetTemporaryFile(f);
        }
    };
    // Cleared before the first page so that the flag does not start out set from earlier work.
    gCancelPressed = false;
    for (int i = 0; i < pages; ++i) {
        // A stop (the status window's Cancel confirmed, or the program
        // ending without its user) before a page leaves no table and none of
        // the pictures this export made; nothing more is said about it.
        if (CancelRequested()) {
            undo();
            HideStatus();
            out.message = QStringLiteral("The HTML table ") + o.fileName + QStringLiteral(" was not written: ") +
                          (plat::EndRequested() ? QString::fromLatin1(plat::kStoppedForTheEnd)
                                                : QStringLiteral("the export was stopped."));
            return out;
        }
        const QString picture = HtmlPagePictureName(o.fileName, i + 1);
        // Must be asked before the picture is written, since afterwards the file is there in any
        // case. exists() follows links and answers no for a link whose target is missing, so the
        // second test makes such a link count as already there.
        const bool existed = QFileInfo::exists(picture) || QFileInfo(picture).isSymLink();
        StatusMessage(QStringLiteral("Creating page %1 = %2.jpg")
                          .arg(i + 1)
                          .arg(QDir(QFileInfo(picture).path()).filePath(QFileInfo(picture).completeBaseName())));
        TLogExportOptions page = o;
        page.format = TPictureFormat::Jpeg;
        page.fileName = picture;
        page.entireLog = false;
        page.page = i;
        page.jpegImageFormat = 5;
        page.headerKind = page.footerKind = 0;
        // ExportBitmap has already shown its own warning on failure, so the message below is
        // copied into the outcome without calling Failed.
        const TExportOutcome r = ExportBitmap(log, page);
        if (!r.ok) {
            undo();
            HideStatus();
            out.message = r.message;
            return out;
        }
        out.files << picture;
        if (!existed) {
            created << picture;
            plat::NoteTemporaryFile(picture);
        }
        names << QFileInfo(picture).fileName();
    }
    if (!plat::WriteTextLines(o.fileName, HtmlTableLines(names), &error)) {
        undo();
        HideStatus();
        out.files.clear();
        return Failed(QStringLiteral("Unable to write the HTML file ") + o.fileName + QStringLiteral(": ") + error);
    }
    // The table now refers to these pictures, so they stop being work files. Only the note is
    // dropped; the files stay. Leaving it out would let a later abrupt end delete pictures of a
    // finished export.
    for (const QString& f : std::as_const(created))
        plat::ForgetTemporaryFile(f);
    // The HTML file goes first in the list, ahead of its pictures in page order.
    out.files.prepend(o.fileName);
    out.ok = true;
    // Success is already settled here: a browser that does not start brings a box but leaves ok
    // true. `quiet` silences only the closing message, not that box.
    if (o.openInBrowser) {
        StatusMessage(QStringLiteral("Starting your Internet Browser..."));
        if (!OpenFileWithDesktop(o.fileName))
            // The page is written; only the browser is missing: a plain box.
            ShowWarningBox(QStringLiteral("Unable to find a default HTML browser or open the file.") +
                           QStringLiteral("\r\n") + QFileInfo(o.fileName).absoluteFilePath());
    } else if (!o.quiet) {
        ShowInfo(o.fileName + QStringLiteral(" with ") + QString::number(pages) +
                 QStringLiteral(" pages was successfully created."));
    }
    HideStatus();
    return out;
}

TExportOutcome ExportLogPicture(corv_object& log, const TLogExportOptions& o)
{
    // Tested before the name rules apply, which could otherwise build a file name out of nothing
    // but an extension.
    if (o.fileName.isEmpty())
        return Failed(QStringLiteral("You must enter the name of the output file."));
    switch (o.format) {
    case TPictureFormat::Bmp:
    case TPictureFormat::Jpeg: return ExportBitmap(log, o);
    case TPictureFormat::Png: return ExportPng(log, o);
    case TPictureFormat::Tiff: return ExportTiff(log, o);
    case TPictureFormat::Wmf:
    case TPictureFormat::Emf: return ExportMetafile(log, o);
    case TPictureFormat::Html: return ExportHtmlTable(log, o);
    }
    // Reached only when the value is none of the listed formats, such as a number cast to the
    // enum.
    return Failed(QStringLiteral("Unknown picture format for ") + o.fileName);
}

namespace {
// The formats by name; the first name of a format is the one it is offered by.
const struct {
    const char* name;
    TPictureFormat format;
} kFormatNames[] = {{"bmp", TPictureFormat::Bmp},   {"jpeg", TPictureFormat::Jpeg}, {"jpg", TPictureFormat::Jpeg},
                    {"png", TPictureFormat::Png},   {"tiff", TPictureFormat::Tiff}, {"tif", TPictureFormat::Tiff},
                    {"wmf", TPictureFormat::Wmf},   {"emf", TPictureFormat::Emf},   {"html", TPictureFormat::Html},
                    {"htm", TPictureFormat::Html}};
} // namespace

bool PictureFormatFromName(const QString& name, TPictureFormat& format)
{
    // Blanks around the name and its case do not matter, so " JPG " finds Jpeg. When nothing
    // matches, `format` keeps the value the caller gave it.
    const QString n = name.trimmed().toLower();
    for (const auto& e : kFormatNames)
        if (n == QLatin1String(e.name)) {
            format = e.format;
            return true;
        }
    return false;
}

QStringList PictureFormatWords()
{
    QStringList names;
    for (const auto& e : kFormatNames)
        names << QString::fromLatin1(e.name);
    return names;
}

QStringList PictureFormatNames()
{
    QStringList names;
    QList<TPictureFormat> formats;
    // Keeps a name only when its format has not been seen yet, so "jpg" is skipped after "jpeg".
    // The table's order therefore decides both which name is offered and the order of the list.
    for (const auto& e : kFormatNames)
        if (!formats.contains(e.format)) {
            formats << e.format;
            names << QString::fromLatin1(e.name);
        }
    return names;
}
