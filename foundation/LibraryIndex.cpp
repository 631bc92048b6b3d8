/*
 * Lays out the non-empty entries of a library as a grid of numbered cells, on one bitmap or on
 * printer pages. Both ways fill a TLibraryIndexLayout from the page width and the measured index
 * font, then pass it to DrawLibraryIndexPage, which returns the number the next page starts with.
 * The bitmap way counts the entries first and makes one image tall enough for them; the printer
 * way calls page after page until no entry is left. Problems found here leave as ELibraryError.
 */
#include "foundation/LibraryIndex.h"

#include "foundation/LibraryError.h"
#include "foundation/PatternLibrary.h"
#include "foundation/SymbolLibrary.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QBuffer>
#include <algorithm>
#include <cmath>

namespace {

bool EntryIsEmpty(const QString& library, bool symbols, int n)
{
    return symbols ? SymbolIsEmpty(library, n) : PatternIsEmpty(library, n);
}

plat::Font IndexFont(int resolution)
{
    plat::Font f;
    f.face = QStringLiteral("Arial");
    // Ten points in pixels: at 96 pixels per inch 10 * 96 / 72 is 13.3, so the height is -13.
    f.height = -plat::MulDiv(10, resolution, 72);
    return f;
}

} // namespace

int LibraryIndexCellSize(int pageWidthPx, int perRow)
{
    // A width of 800 with 10 per row gives 80 - 1 = 79. A page narrower than the row count gives
    // -1, which DrawLibraryIndexPage turns away.
    return pageWidthPx / std::max(1, perRow) - 1;
}

int LibraryIndexMargin(int cellSize)
{
    return std::max(1, int(std::lround(cellSize * 0.05)));
}

int CountLibraryEntries(const QString& library, bool symbols)
{
    int count = 0;
    for (int n = 1; n <= kMaxPatternIndex; ++n)
        if (!EntryIsEmpty(library, symbols, n))
            ++count;
    return count;
}

int DrawLibraryIndexPage(plat::Canvas& canvas, const QString& library, const TLibraryIndexLayout& layout, int first,
                         int pageWidth, int pageHeight)
{
    const int cell = layout.cellSize;
    // Has to come before the loops: with a cell size or row height of 0 they would never advance.
    if (cell <= 0 || layout.rowHeight <= 0 || cell > pageWidth || layout.rowHeight > pageHeight)
        return kMaxPatternIndex + 1;
    TPatternDrawingPass pass;
    int n = first;
    canvas.setTextAlign(plat::TA_CENTER | plat::TA_TOP);
    // Only whole rows and whole cells are used; what does not fit is left for the next page.
    for (int top = 0; top + layout.rowHeight <= pageHeight; top += layout.rowHeight) {
        for (int left = 0; left + cell <= pageWidth; left += cell) {
            // Empty numbers are passed over before the cell is filled, so they leave no gaps in
            // the table.
            while (n <= kMaxPatternIndex && EntryIsEmpty(library, layout.symbols, n))
                ++n;
            if (n > kMaxPatternIndex)
                return kMaxPatternIndex + 1;
            canvas.setTextColor(plat::clBlack);
            if (layout.symbols) {
                canvas.setBkMode(plat::bkTransparent);
            } else {
                canvas.setBkMode(plat::bkOpaque);
                canvas.setBkColor(plat::clWhite);
            }
            canvas.textOut(left + cell / 2, top, QString::number(n));
            // With a cell of 79 and a margin of 4 the picture runs from left + 4 to left + 75.
            const int l = left + layout.margin;
            const int r = left + cell - layout.margin;
            const int t = top + layout.labelOffset;
            const int b = top + layout.rowHeight - layout.margin;
            // The margins can use up a tiny cell: a cell of 2 with margin 1 makes r equal to l,
            // and only the number is drawn.
            if (r > l && b > t) {
                if (layout.symbols)
                    DrawSymbol(library, n, plat::clBlack, false, canvas, l, t, r, b, kSymbolGrid);
                else
                    DrawPatternFileClipped(library, canvas,
                                           MakePatternFill(n, plat::clWhite, plat::clBlack, layout.density, 0), l, t,
                                           r, b, true);
            }
            ++n;
        }
    }
    // The page is full. This number may itself be an empty entry; the next call skips it.
    return n;
}

void SaveLibraryIndexBitmap(const QString& outFile, const QString& library, bool symbols, int perRow,
                            double pageWidthInches)
{
    const int ppi = plat::Screen::pixelsPerInch();
    // The fraction is cut off, so a very small page width becomes 0 and is refused below.
    const int width = int(ppi * pageWidthInches);
    if (width <= 0)
        throw ELibraryError(QStringLiteral("The Page Width must be greater than 0"));
    // Needed here as well as in LibraryIndexCellSize, because the row count below divides by it.
    perRow = std::max(1, perRow);
    TLibraryIndexLayout layout;
    layout.symbols = symbols;
    layout.cellSize = LibraryIndexCellSize(width, perRow);
    layout.margin = LibraryIndexMargin(layout.cellSize);
    layout.density = 3.0;

    // The text height comes from the index font at screen resolution.
    int textHeight = 0;
    {
        // A throwaway image to measure on: the real one cannot be made until the text height has
        // settled its size.
        QImage probe(8, 8, QImage::Format_RGB32);
        plat::QPainterCanvas c(&probe, ppi, ppi);
        c.setFont(IndexFont(ppi));
        textHeight = c.textHeight(QStringLiteral("1"));
        layout.labelOffset = textHeight;
    }
    // Symbols get the full cell width as height below the number, patterns about 0.6 of it. With a
    // cell of 79 and text 16 high, a symbol row is 95 and a pattern row 16 + 48 - 1 = 63.
    layout.rowHeight = symbols ? textHeight + layout.cellSize
                               : textHeight + int(std::ceil(layout.cellSize * 0.6)) - 1;
    const int count = CountLibraryEntries(library, symbols);
    // Rounds up, so a last row that is only partly filled still gets its height: 23 entries at 10
    // per row give 32 / 10 = 3 rows.
    const int rows = (count + perRow - 1) / perRow;
    // An empty library still gets a height of 1, since a QImage without height is null and could
    // not be saved.
    const int height = std::max(1, rows * layout.rowHeight);

    QImage image(std::max(1, width), height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        plat::QPainterCanvas canvas(&image, ppi, ppi);
        canvas.setFont(IndexFont(ppi));
        if (count > 0)
            DrawLibraryIndexPage(canvas, library, layout, 1, width, height);
    }
    // Black and white: anything darker than mid grey is ink.
    QImage mono(image.size(), QImage::Format_Mono);
    // The colour table ties index 0 to black and 1 to white; the values written by setPixel below
    // depend on this order.
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            mono.setPixel(x, y, qGray(line[x]) < 128 ? 0 : 1);
    }
    // The resolution is stored per metre: 96 pixels per inch become 3780, which lets the bitmap
    // keep its width in inches.
    mono.setDotsPerMeterX(int(std::lround(ppi / 0.0254)));
    mono.setDotsPerMeterY(int(std::lround(ppi / 0.0254)));
    // The picture is encoded in memory first, so an encoding error is thrown before the output
    // file is touched.
    QBuffer bmp;
    bmp.open(QIODevice::WriteOnly);
    QString error;
    if (!mono.save(&bmp, "BMP"))
        throw ELibraryError(QStringLiteral("Saving \"%1\": the picture could not be encoded.").arg(outFile));
    if (!plat::WriteFileSafely(outFile, bmp.data(), &error))
        throw ELibraryError(QStringLiteral("Saving \"%1\": %2").arg(outFile, error));
}

namespace {
// Why a print job could not be written: the output file and what is wrong
// with its folder, or the printer's name.
QString PrinterStartProblem(const QPrinter& printer)
{
    const QString file = printer.outputFileName();
    // Without an output file name the job goes to a real printer, and there is no folder to
    // examine.
    if (file.isEmpty())
        return QStringLiteral("The index could not be printed: the printer [%1] did not start.")
            .arg(plat::PrinterDisplayName(printer));
    const QString folder = QFileInfo(file).absolutePath();
    // The nearest part of the path that exists says why the folder is missing.
    QString existing = folder;
    // Climbs until a path exists or is its own parent, as the root is. For /data/out/x.pdf where
    // /data is a file, it stops at /data and the message names that as the obstacle.
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    QString why;
    if (!QFileInfo(folder).isDir()) {
        if (QFileInfo(existing).isFile())
            why = QStringLiteral("the folder [%1] cannot be made, as [%2] is a file").arg(folder, existing);
        else
            why = QStringLiteral("the folder [%1] does not exist").arg(folder);
    } else if (!QFileInfo(folder).isWritable()) {
        why = QStringLiteral("the folder [%1] cannot be written").arg(folder);
    } else {
        why = QStringLiteral("the file cannot be created");
    }
    return QStringLiteral("The index could not be printed to [%1]: %2.").arg(file, why);
}
} // namespace

// The result is always true, since each failure handled here throws instead. The cell layout
// follows the bitmap's, but measures come from the printer's resolution.
bool PrintLibraryIndex(QPrinter& printer, const QString& library, bool symbols, int perRow)
{
    printer.setDocName(symbols ? QStringLiteral("Corvane Symbol Index") : QStringLiteral("Corvane Pattern Index"));
    // A printer that writes a file writes a temporary one beside it, which
    // takes the file's place only when the whole index was printed.
    if (!printer.outputFileName().isEmpty() && !QFileInfo(QFileInfo(printer.outputFileName()).absolutePath()).isDir())
        throw ELibraryError(PrinterStartProblem(printer));
    plat::PrintFileGuard output(printer);
    if (!output.ready())
        throw ELibraryError(output.errorString());
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The guard is told of the failure before the exception leaves, so that the job is not
        // taken for a finished one.
        output.finish(false);
        throw ELibraryError(PrinterStartProblem(printer));
    }
    // Only the size of this rectangle is used, because a QPrinter's painter has its origin at the
    // corner of the printable area unless full-page mode is set.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int dpiX = printer.logicalDpiX();
    const int dpiY = printer.logicalDpiY();
    plat::QPainterCanvas canvas(&painter, plat::Size{page.width(), page.height()}, dpiX, dpiY);
    canvas.setFont(IndexFont(dpiY));
    perRow = std::max(1, perRow);
    TLibraryIndexLayout layout;
    layout.symbols = symbols;
    layout.cellSize = LibraryIndexCellSize(page.width(), perRow);
    layout.margin = LibraryIndexMargin(layout.cellSize);
    // With a cell of 100 and text 20 high, a symbol row is 20 + 120 - 1 = 139 and a pattern row 20
    // + 60 - 1 = 79.
    layout.rowHeight = canvas.textHeight(QStringLiteral("1")) +
                       int(std::lround(layout.cellSize * (symbols ? 1.2 : 0.6))) - 1;
    layout.labelOffset = 2 * canvas.textWidth(QStringLiteral("1"));
    // The screen density of 3 is scaled by the ratio of the resolutions: a 600 dpi printer and a
    // 96 dpi screen give 18.75.
    layout.density = 3.0 * dpiX / std::max(1, plat::Screen::pixelsPerInch());
    int n = 1;
    // In an empty library the first call returns 1001 and the loop ends without asking for a new
    // page.
    while (n <= kMaxPatternIndex) {
        const int next = DrawLibraryIndexPage(canvas, library, layout, n, page.width(), page.height());
        // A page that placed nothing would be repeated for ever, so it ends the loop.
        if (next <= n)
            break;
        n = next;
        // A new page only when some number is still to come.
        int probe = n;
        while (probe <= kMaxPatternIndex && (symbols ? SymbolIsEmpty(library, probe) : PatternIsEmpty(library, probe)))
            ++probe;
        if (probe > kMaxPatternIndex)
            break;
        printer.newPage();
    }
    // The painter must end before the guard finishes: end() completes the job, and its result
    // tells the guard whether the output counts as whole.
    const bool ended = painter.end();
    if (!output.finish(ended))
        throw ELibraryError(output.toFile() ? output.errorString() : PrinterStartProblem(printer));
    return true;
}
