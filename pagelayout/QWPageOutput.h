#pragma once
// What the page window hands to files and printers: the metafile and picture
// exports of the visible objects, printing with the rescale rule, and the
// kind of a path given on the command line. Kept apart from the window so
// that pagenfold_doc and the tests run the same code.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>

#include "platform/PictureCodecs.h"

class QPagedPaintDevice;
class QPrinter;

namespace qw {

class TQWPage;

// The sheet's size in pixels at r pixels per inch.
int SheetPixelsX(const TQWPage& page, int r);
int SheetPixelsY(const TQWPage& page, int r);

// A rectangle of screen pixels in hundredths of a millimetre, with the
// screen's size in millimetres and in pixels (halves rounded up).
plat::Rect PaperToMillimetres(const plat::Rect& r);

// The visible objects as an enhanced (EMF) or Windows (WMF) metafile at the
// screen's resolution; empty when it cannot be built.
QByteArray BuildMetafile(const TQWPage& page, bool enhanced);
// The visible objects on white at r pixels per inch in a picture of the
// given size; a null picture when it cannot be made.
QImage RenderPageBitmap(const TQWPage& page, int width, int height, int r);

enum class TExportKind { Emf, Wmf, Bmp, Jpeg, Png };
// The kind by the file's extension (emf, wmf, bmp, jpg/jpeg, png); false for
// any other.
bool ExportKindOf(const QString& fileName, TExportKind& kind);
// The extensions ExportKindOf takes, one a kind (emf, wmf, bmp, jpg, png).
QStringList ExportKindExtensions();

struct TExportOptions {
    int Resolution = 96;  // pixel pictures only
    int PixelFormat = 7;  // BMP (1 to 7, see plat::WriteBmp)
    int JpegFormat = 5;   // 2 greyscale, 5 true colour
    int JpegQuality = 80;
    plat::PngOptions Png;
};
// The file an export of the page under `name` writes: the name with the
// extension of the kind written when it has none of that kind.
QString ExportedFileName(const QString& name, TExportKind kind);
// A print or an export the user cancelled, or that the program's end
// stopped (its drawing stops at the next object), writes nothing: true, with
// the reason naming `fileName` (none: a print), when it is to stop.
bool OutputStopped(const QString& fileName, QString* error);
// Writes the page as a picture through a temporary file, so a failure leaves
// an older file whole; false (with the reason) when nothing was written.
bool ExportPage(const TQWPage& page, const QString& fileName, TExportKind kind, const TExportOptions& options,
                QString* error = nullptr);

// The print percentage from the width and height percentages of the
// printable area on the printer's page: 100 when both fit; otherwise the
// answer to the rescale question decides (askRescale returns 1 Yes, 0 No,
// -1 Cancel), Yes giving the larger of the two. -1 for Cancel.
template <class Ask>
int PrintPercentage(int w, int h, Ask askRescale)
{
    if (w <= 100 && h <= 100)
        return 100;
    const int a = askRescale();
    if (a < 0)
        return -1;
    return a > 0 ? (w > h ? w : h) : 100;
}
// The printable area's width and height percentages of the printer's
// printable page, the area converted to the printer's resolution first.
void PrinterPercentages(const TQWPage& page, QPrinter& printer, int& w, int& h);
// Draws the visible objects on the printer as one page at the percentage;
// false with the reason when drawing failed (the job is ended either way),
// false without one when the printer did not start. `ended` (when given)
// tells whether the printer started and ended without a failure.
bool PrintPage(const TQWPage& page, QPagedPaintDevice& printer, int percentage, QString* error = nullptr,
               bool* ended = nullptr);
// The page printed on a printer as the window prints it: a printer that
// writes a file (the PDF file printer, or a print to a file) writes a
// temporary file beside it that takes the file's place only when the page
// printed whole; on a failure the old file stays as it was. False with one
// message naming the file (or the printer) and why.
bool PrintPageOnPrinter(const TQWPage& page, QPrinter& printer, int percentage, QString* error = nullptr);
// One PDF page of the sheet's size with the visible objects at true size,
// made in memory and written through the safe-write helper (a full disk
// leaves an older file whole and gives the reason).
bool PrintPageToPdf(const TQWPage& page, const QString& fileName, QString* error = nullptr);

// Start-file kinds of the command line.
enum TStartFileKind {
    sfPicture = 0,
    sfDocument = 1,
    sfPlotFile = 2,
    sfScript = 5,
    sfFolder = 6,
    sfMissing = 7,
};
TStartFileKind ClassifyStartFile(const QString& path);

class TQWGObject;
// The object a picture or plot file named on the command line becomes (a
// raster or plot object on the given layer, bounds (100, 100, 700, 700));
// the plot kind registers its own. A picture without a registered kind
// becomes an embedded raster.
using TStartFileObjectFactory = std::function<std::unique_ptr<TQWGObject>(const QString& path, int layerId)>;
void RegisterStartFileKind(TStartFileKind kind, TStartFileObjectFactory factory);
// Nothing when no kind is registered or it gives no object.
bool StartFileKindAvailable(TStartFileKind kind);
std::unique_ptr<TQWGObject> CreateStartFileObject(TStartFileKind kind, const QString& path, int layerId);

} // namespace qw
