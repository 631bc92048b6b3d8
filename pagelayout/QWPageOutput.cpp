/*
 * Draws a page's objects into metafiles, pixel pictures, printers and PDF, and turns a start-up
 * path into a kind and an object. Each output sets a scale on a drawing context, lets the page
 * draw its objects into it, and only then looks at the stop request and the collected draw
 * failures. Exports and PDFs are built whole in memory and reach the disk as the last step, so an
 * earlier failure leaves an existing file alone. Start-file objects come from a shared table of
 * factories, which has to be filled before it is asked.
 */
#include "pagelayout/QWPageOutput.h"
#include "platform/Responder.h"

#include "foundation/Status.h"
#include "pagelayout/QWBase.h"
#include "pagelayout/QWDraw.h"
#include "pagelayout/QWFiler.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/RasterTools.h"
#include "platform/FileRead.h"
#include "platform/PictureCodecs.h"
#include "platform/EmfCanvas.h"
#include "platform/ExportNames.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"
#include "platform/WmfCanvas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QBuffer>
#include <QPdfWriter>
#include <QPrinter>
#include <cmath>
#include <exception>

namespace qw {

// Called straight after drawing and before the result is looked at: a stopped drawing also yields
// empty bytes or a null picture, which would otherwise be reported as a drawing error. The error
// text is left untouched when nothing was stopped.
bool OutputStopped(const QString& fileName, QString* error)
{
    if (!CancelRequested())
        return false;
    if (error)
        *error = fileName.isEmpty() ? QStringLiteral("The print was stopped before the page was drawn whole.")
                                    : QStringLiteral("\"%1\" was not written: the page was stopped before it was drawn whole.")
                                          .arg(fileName);
    return true;
}

// Each axis uses its own page resolution. A sheet 2550 wide at 300 dots per inch gives 2550 * 96 /
// 300 = 816 pixels at r = 96.
int SheetPixelsX(const TQWPage& page, int r) { return MulDivClamped(r, page.Sheet.width(), page.PageXResolution); }
int SheetPixelsY(const TQWPage& page, int r) { return MulDivClamped(r, page.Sheet.height(), page.PageYResolution); }

// Goes through the screen's size in whole millimetres, so the result can differ a little from the
// exact length. At 96 pixels per inch a screen 1920 wide counts as 508 mm and 96 pixels become
// 2540; one 1366 wide counts as 361 mm and the same 96 pixels become 2537.
plat::Rect PaperToMillimetres(const plat::Rect& r)
{
    const plat::Size px = plat::Screen::monitorSize();
    const int ppi = std::max(1, plat::Screen::pixelsPerInch());
    const long long horzRes = std::max(1, px.cx), vertRes = std::max(1, px.cy);
    // The screen's size in millimetres, as the device reports it.
    const long long horzSize = std::llround(double(horzRes) * 25.4 / ppi);
    const long long vertSize = std::llround(double(vertRes) * 25.4 / ppi);
    // The product is formed in 64 bits because horzSize is long long; 508 * 50000 * 100 would
    // already overflow an int. Adding half the divisor rounds to the nearest unit for coordinates
    // that are not negative.
    auto mx = [&](int v) { return int((horzSize * v * 100 + horzRes / 2) / horzRes); };
    auto my = [&](int v) { return int((vertSize * v * 100 + vertRes / 2) / vertRes); };
    return plat::Rect{mx(r.left), my(r.top), mx(r.right), my(r.bottom)};
}

// Page scale and canvas size both come from the same r, so the objects fill exactly the sheet's
// rectangle. A sheet that shrinks to less than one pixel on either side gives empty bytes.
QByteArray BuildMetafile(const TQWPage& page, bool enhanced)
{
    const plat::DrawingScope drawing;
    const int r = std::max(1, plat::Screen::pixelsPerInch());
    const int width = SheetPixelsX(page, r), height = SheetPixelsY(page, r);
    if (width < 1 || height < 1)
        return {};
    try {
        if (enhanced) {
            plat::EmfCanvas emf(plat::Size{width, height}, r);
            // The enhanced metafile carries its physical size as a frame in hundredths of a
            // millimetre, while the Windows metafile below is given only its pixel size and r.
            emf.setFrame(PaperToMillimetres(plat::Rect{0, 0, width, height}));
            TExportDraw draw(&emf);
            draw.SetScale(100, r, r);
            page.DrawObjects(draw);
            return emf.finish();
        }
        plat::WmfCanvas wmf(plat::Size{width, height}, r, true);
        TExportDraw draw(&wmf);
        draw.SetScale(100, r, r);
        page.DrawObjects(draw);
        // Which letters could not be written is known only after the objects have been drawn, so
        // this has to follow DrawObjects. The notice gets an empty name because no file name is
        // known here.
        if (!wmf.unwrittenLetters().isEmpty())
            ReportDrawFailure(plat::UnwrittenLettersNotice(QString(), wmf.unwrittenLetters()), true);
        return wmf.finish();
    } catch (const EDrawStopped&) {
        return {}; // stopped within a picture: OutputStopped says so
    } catch (const std::exception&) {
        // The exception's text is not passed on; the caller sees only empty bytes, and ExportPage
        // words its own message for that.
        return {};
    }
}

QImage RenderPageBitmap(const TQWPage& page, int width, int height, int r)
{
    const plat::DrawingScope drawing;
    // The pixel count is compared as a double because an int product can overflow: 100000 x 100000
    // is 10,000,000,000. The test comes before the canvas is made, so an oversized picture is
    // refused without allocating it.
    if (width < 1 || height < 1 || r < 1 || double(width) * height > double(plat::kMaxPicturePixels))
        return {};
    try {
        plat::BitmapCanvas canvas(width, height, r, QImage::Format_RGB32, plat::clWhite);
        TExportDraw draw(&canvas);
        draw.SetScale(100, r, r);
        page.DrawObjects(draw);
        // A deep copy, so the returned picture does not depend on the canvas, which is destroyed
        // when the block ends.
        QImage out = canvas.image().copy();
        // Qt keeps the resolution in dots per metre: 96 per inch is 96 / 0.0254 = 3779.5, stored
        // as 3780.
        out.setDotsPerMeterX(int(std::lround(r / 0.0254)));
        out.setDotsPerMeterY(int(std::lround(r / 0.0254)));
        return out;
    } catch (const EDrawStopped&) {
        return {}; // stopped within a picture: OutputStopped says so
    } catch (const std::exception&) {
        return {};
    }
}

namespace {
// The export kinds by extension; the first extension of a kind is the one
// it is offered by.
const struct {
    const char* extension;
    TExportKind kind;
} kExportExtensions[] = {{"emf", TExportKind::Emf},  {"wmf", TExportKind::Wmf}, {"bmp", TExportKind::Bmp},
                         {"jpg", TExportKind::Jpeg}, {"jpeg", TExportKind::Jpeg}, {"png", TExportKind::Png}};
} // namespace

bool ExportKindOf(const QString& fileName, TExportKind& kind)
{
    // Only what follows the last dot counts, in any case of letters: "plan.v2.PNG" gives "png". On
    // an unknown extension `kind` keeps the caller's value.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    for (const auto& e : kExportExtensions)
        if (ext == QLatin1String(e.extension)) {
            kind = e.kind;
            return true;
        }
    return false;
}

QStringList ExportKindExtensions()
{
    QStringList extensions;
    QList<TExportKind> kinds;
    // "jpeg" is passed over because "jpg" has already entered its kind, so the order of the table
    // decides which extension is offered.
    for (const auto& e : kExportExtensions)
        if (!kinds.contains(e.kind)) {
            kinds << e.kind;
            extensions << QString::fromLatin1(e.extension);
        }
    return extensions;
}

namespace {
plat::PictureFileKind FileKindOf(TExportKind kind)
{
    // There is no default branch, so a compiler can warn when a new export kind is not handled
    // here; None is reached only by a value outside the enum.
    switch (kind) {
    case TExportKind::Bmp: return plat::PictureFileKind::Bmp;
    case TExportKind::Jpeg: return plat::PictureFileKind::Jpeg;
    case TExportKind::Png: return plat::PictureFileKind::Png;
    case TExportKind::Emf: return plat::PictureFileKind::Emf;
    case TExportKind::Wmf: return plat::PictureFileKind::Wmf;
    }
    return plat::PictureFileKind::None;
}

// The largest resolution at which the page's picture stays within the
// picture limit (0 when not even 1 pixel per inch does).
int LargestExportResolution(const TQWPage& page, int below)
{
    // Uses the same size functions as ExportPage, so a resolution suggested to the user also
    // passes the pixel limit in RenderPageBitmap.
    return plat::LargestFittingResolution(below, [&page](int r) {
        return double(SheetPixelsX(page, r)) * double(SheetPixelsY(page, r)) <= double(plat::kMaxPicturePixels);
    });
}
} // namespace

namespace {
// The kind an export of `name` writes: the metafile export too writes the
// kind its name asks for ("page.wmf" is a Windows metafile and "page.emf"
// an enhanced one whichever the dialog's filter).
TExportKind WrittenKind(const QString& name, TExportKind kind)
{
    // Only the two metafile kinds can change into each other. A pixel kind passes through even for
    // "page.wmf", and a metafile export named "page.png" keeps the kind it was called with.
    if (kind == TExportKind::Emf || kind == TExportKind::Wmf) {
        const QString ext = QFileInfo(name).suffix().toLower();
        if (ext == QLatin1String("wmf"))
            return TExportKind::Wmf;
        if (ext == QLatin1String("emf"))
            return TExportKind::Emf;
    }
    return kind;
}
} // namespace

QString ExportedFileName(const QString& name, TExportKind kind)
{
    // The bitmap export writes the kind its name asks for (BMP, JPEG, PNG or
    // TIFF); every other name gets the extension of the kind written, so a
    // file's name never tells another kind than its bytes.
    kind = WrittenKind(name, kind);
    return plat::ExportFileName(name, FileKindOf(kind), kind == TExportKind::Bmp);
}

// Settles the final name and kind first, then draws, encodes and writes. Every return before the
// last line happens without the file having been touched.
bool ExportPage(const TQWPage& page, const QString& name, TExportKind kind, const TExportOptions& options,
                QString* error)
{
    // Only the bitmap export lets the name choose the encoder; for the other kinds this stays
    // pkUnknown and the kind alone decides.
    const TPictureKind asked = kind == TExportKind::Bmp ? PictureKindOfFile(name) : pkUnknown;
    const QString fileName = ExportedFileName(name, kind);
    kind = WrittenKind(name, kind);
    QByteArray bytes;
    // Has to exist before either drawing branch runs, since it gathers what fails during the
    // drawing and is read after the encoding.
    const TDrawFailures failures;
    if (kind == TExportKind::Emf || kind == TExportKind::Wmf) {
        bytes = BuildMetafile(page, kind == TExportKind::Emf);
        if (OutputStopped(fileName, error))
            return false;
    } else {
        const int r = options.Resolution;
        if (r < 1) {
            if (error)
                *error = QStringLiteral("The resolution must be greater than 0.");
            return false;
        }
        const int width = SheetPixelsX(page, r), height = SheetPixelsY(page, r);
        const QImage picture = RenderPageBitmap(page, width, height, r);
        if (OutputStopped(fileName, error))
            return false;
        if (picture.isNull()) {
            // Too many pixels, or no memory for them: the size and the
            // resolution that does work tell the user what to choose.
            if (error) {
                // A largest resolution is searched for only when the pixel count is over the
                // limit. A picture within the limit that still came back null leaves 0 here, which
                // selects the memory wording below.
                const int largest =
                    double(width) * double(height) > double(plat::kMaxPicturePixels) ? LargestExportResolution(page, r)
                                                                                      : 0;
                *error = QStringLiteral("The page could not be drawn as a picture for \"%1\": at %2 pixels per inch "
                                        "it is %3 x %4 pixels")
                             .arg(fileName)
                             .arg(r)
                             .arg(width)
                             .arg(height);
                if (largest > 0)
                    *error += QStringLiteral(", more than a picture can hold. ") +
                              plat::LargestResolutionSentence(largest, QStringLiteral("this page"));
                else
                    *error += QStringLiteral(", more than there is memory for.");
            }
            return false;
        }
        // A bitmap export named "plan.jpg" is encoded with the fixed quality 80 and format 5, not
        // with the JPEG options. Only the Jpeg kind reads those, with the quality held to 1 to
        // 100, so 0 becomes 1 and 250 becomes 100.
        try {
            if (kind == TExportKind::Bmp && asked == pkJPEG)
                bytes = plat::WriteJpeg(picture, 80, 5, r);
            else if (kind == TExportKind::Bmp && asked == pkPNG)
                bytes = plat::WritePng(picture, plat::PngOptions{0, false, false, plat::clWhite, false, plat::clWhite},
                                       r);
            else if (kind == TExportKind::Bmp && asked == pkTIFF)
                bytes = plat::WriteTiff(picture, 0, 5, r);
            else if (kind == TExportKind::Bmp)
                bytes = plat::WriteBmp(picture, options.PixelFormat, r);
            else if (kind == TExportKind::Jpeg)
                bytes = plat::WriteJpeg(picture, std::clamp(options.JpegQuality, 1, 100), options.JpegFormat, r);
            else
                bytes = plat::WritePng(picture, options.Png, r);
        } catch (const std::exception& e) {
            if (error)
                *error = QStringLiteral("Unable to write \"%1\": %2").arg(fileName, QString::fromUtf8(e.what()));
            return false;
        }
    }
    // An object that could not be drawn fails the export, naming it.
    if (!failures.failures().isEmpty()) {
        if (error)
            *error = failures.failures().join(QStringLiteral("\r\n"));
        return false;
    }
    // Tested after the draw failures, so a message naming the object wins over this general one.
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("The page could not be drawn as a picture for \"%1\".").arg(fileName);
        return false;
    }
    return plat::WriteFileSafely(fileName, bytes, error);
}

// Example: a printable area 2400 wide at 300 dots per inch is 4800 pixels on a 600 dpi printer. On
// a printer page 4000 pixels wide that gives w = 120, which makes PrintPercentage ask; on 6000
// pixels it gives 80 and fits. The lower bounds of 1 keep the divisors from being zero.
void PrinterPercentages(const TQWPage& page, QPrinter& printer, int& w, int& h)
{
    const int px = std::max(1, printer.logicalDpiX()), py = std::max(1, printer.logicalDpiY());
    const int width = MulDivClamped(page.Printable.width(), px, page.PageXResolution);
    const int height = MulDivClamped(page.Printable.height(), py, page.PageYResolution);
    const QRect printerPage = printer.pageLayout().paintRectPixels(px);
    w = MulDivClamped(width, 100, std::max(1, printerPage.width()));
    h = MulDivClamped(height, 100, std::max(1, printerPage.height()));
}

// The return value speaks of the drawing and `ended` of the print job, so a caller that needs both
// must pass `ended`. When the printer does not start, `error` is left as it was.
bool PrintPage(const TQWPage& page, QPagedPaintDevice& printer, int percentage, QString* error, bool* ended)
{
    const int px = std::max(1, printer.logicalDpiX()), py = std::max(1, printer.logicalDpiY());
    bool ok = true;
    {
        const plat::DrawingScope drawing; // what the page meets is shown once it is printed
        plat::QPainterCanvas canvas(&printer, px, py);
        // The page is begun before anything is drawn: an empty page prints
        // as a blank page, and a printer that does not start draws nothing.
        if (!canvas.begin()) {
            if (ended)
                *ended = false;
            return false;
        }
        if (ended)
            *ended = true;
        const TDrawFailures failures;
        // Both handlers swallow the exception and go on, so canvas.end() is reached and a page
        // once begun is also ended.
        try {
            TPrinterDraw draw(&canvas, printer);
            draw.SetScale(percentage, px, py);
            draw.DrawHandles = false;
            page.DrawObjects(draw);
        } catch (const EDrawStopped&) {
            // Stopped between the strips of a large picture.
            ok = false;
            if (error)
                *error = QStringLiteral("The print was stopped before the page was drawn whole.");
        } catch (const std::exception& e) {
            ok = false;
            if (error)
                *error = QString::fromUtf8(e.what());
        }
        // A stop between two objects need not throw, so it is asked for here as well. Testing `ok`
        // first keeps a reason that a handler has already written.
        if (ok && OutputStopped(QString(), error))
            ok = false;
        // An object that could not be drawn fails the print, naming it: a
        // printout never lacks a picture without a word.
        if (!failures.failures().isEmpty()) {
            // The list of failed objects becomes the message only when no earlier reason was
            // given; the print counts as failed in either case.
            if (ok && error)
                *error = failures.failures().join(QStringLiteral("\r\n"));
            ok = false;
        }
        // A failure while ending the job goes into `ended` only and leaves `ok` alone.
        const bool endedWell = canvas.end();
        if (ended)
            *ended = *ended && endedWell;
    }
    return ok;
}

bool PrintPageOnPrinter(const TQWPage& page, QPrinter& printer, int percentage, QString* error)
{
    // Made before anything is printed and finished after it, so the guard spans the whole job;
    // when it is not ready, nothing is sent to the printer.
    plat::PrintFileGuard output(printer);
    if (!output.ready()) {
        if (error)
            *error = output.errorString();
        return false;
    }
    QString drawError;
    bool ended = true;
    const bool ok = PrintPage(page, printer, percentage, &drawError, &ended);
    // Called after a failed print too, with both outcomes, so the guard can settle the output
    // file. Success needs a complete drawing and a finish that worked.
    const bool saved = output.finish(ended, !ok);
    if (ok && saved)
        return true;
    if (error) {
        // The drawing's reason comes first, then the file's. For a real printer the general
        // sentence is added only when there is no drawing reason, as when the printer did not
        // start.
        QStringList text;
        if (!drawError.isEmpty())
            text << drawError;
        if (output.toFile())
            text << output.errorString();
        else if (drawError.isEmpty())
            text << QStringLiteral("Unable to print on ") + plat::PrinterDisplayName(printer);
        *error = text.join(QStringLiteral("\r\n\r\n"));
    }
    return false;
}

bool PrintPageToPdf(const TQWPage& page, const QString& fileName, QString* error)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is destroyed, and has finished with the
        // buffer, before the buffer is closed and read.
        QPdfWriter printer(&pdf);
        // Set before PrintPage, which reads the device's resolution to scale the page; at 100
        // percent the objects then come out at true size.
        printer.setResolution(1200);
        printer.setCreator(QStringLiteral("Pagenfold14"));
        const QSizeF inches(double(page.Sheet.width()) / page.PageXResolution,
                            double(page.Sheet.height()) / page.PageYResolution);
        // ExactMatch keeps Qt from replacing the size by a similar standard one, and zero margins
        // put the origin at the sheet's corner. Portrait leaves width and height as given, so a
        // sheet of 3300 x 2550 at 300 dots per inch becomes a page of 11 x 8.5 inches.
        printer.setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        if (!PrintPage(page, printer, 100, error))
            return false;
    }
    pdf.close();
    if (pdf.data().isEmpty()) {
        if (error)
            *error = QStringLiteral("The page could not be printed to \"%1\".").arg(fileName);
        return false;
    }
    return plat::WriteFileSafely(fileName, pdf.data(), error);
}

namespace {
std::map<int, TStartFileObjectFactory>& StartFileKinds()
{
    // Created on first use, so a kind can be registered from another file's static initialiser
    // whatever the order in which those run.
    static std::map<int, TStartFileObjectFactory> kinds;
    return kinds;
}
} // namespace

// Registering a kind again replaces its factory, and an empty factory removes the kind.
void RegisterStartFileKind(TStartFileKind kind, TStartFileObjectFactory factory)
{
    if (factory)
        StartFileKinds()[kind] = std::move(factory);
    else
        StartFileKinds().erase(kind);
}

// Tells only of registered factories: for sfPicture it can be false while CreateStartFileObject
// still makes an embedded raster.
bool StartFileKindAvailable(TStartFileKind kind) { return StartFileKinds().count(kind) > 0; }

// A registered factory always wins, for pictures too, and its null result is returned without
// trying the built-in raster. That fallback also needs a layer id of 0 or more.
std::unique_ptr<TQWGObject> CreateStartFileObject(TStartFileKind kind, const QString& path, int layerId)
{
    const auto it = StartFileKinds().find(kind);
    if (it != StartFileKinds().end())
        return it->second(path, layerId);
    // A picture (the log program hands its pages over this way) is embedded,
    // so the page keeps it when the handed-over file is deleted.
    if (kind == sfPicture && layerId >= 0)
        return CreateRasterObject(path, layerId, 100, 100, 700, 700, true);
    return nullptr;
}

// The tests run from the path itself to its extension and then its contents, so a missing "x.png"
// is sfMissing and a folder named "x.png" is sfFolder.
TStartFileKind ClassifyStartFile(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return sfFolder;
    if (!info.exists())
        return sfMissing;
    // The last dot is looked for in the whole path, so "dir.v2/run" yields "V2/RUN", which matches
    // no extension and ends as a script.
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? path.mid(dot + 1).toUpper() : QString();
    static const QStringList pictures{QStringLiteral("JPG"), QStringLiteral("JPEG"), QStringLiteral("BMP"),
                                      QStringLiteral("WMF"), QStringLiteral("EMF"),  QStringLiteral("PCX"),
                                      QStringLiteral("PNG"), QStringLiteral("TGA"),  QStringLiteral("TIF"),
                                      QStringLiteral("TIFF")};
    if (pictures.contains(ext))
        return sfPicture;
    if (ext == QLatin1String("GM6"))
        return sfPlotFile;
    // The extension alone is not enough: a file shorter than the header, or one with another
    // identifier, falls through to sfScript. Only the head is read for this.
    if (ext == QLatin1String("QWR") || ext == QLatin1String("QW6")) {
        // A device or a pipe is no document; it is refused by name where it
        // is read.
        QByteArray header;
        if (plat::ReadRegularFileHead(path, header, kHeaderSize) && header.size() == kHeaderSize &&
            HeaderIdentifier(header) == QLatin1String(kCurrentIdentifier))
            return sfDocument;
    }
    return sfScript;
}

} // namespace qw
