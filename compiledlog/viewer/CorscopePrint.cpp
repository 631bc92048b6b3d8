// The viewer's printing, custom page length, go to page and depth interval.
#include "compiledlog/viewer/CorscopeFrm.h"

#include "compiledlog/viewer/MagFrm.h"
#include "compiledlog/viewer/ViewerDialogs.h"
#include "foundation/Messages.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/QPainterCanvas.h"
#include "platform/Responder.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <optional>
#include <cmath>

void TCorscopeFrm::ReadPrinterPage()
{
    QPrinter* printer = plat::CurrentPrinter();
    if (!printer) {
        PrintableWidth = gLogSettings.PageWidth;
        PrintableHeight = gLogSettings.PageHeight;
        return;
    }
    PrinterVertPPI = printer->logicalDpiY();
    PrinterHorzPPI = printer->logicalDpiX();
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    PrintableWidth = PrinterHorzPPI > 0 ? double(page.width()) / PrinterHorzPPI : 0;
    PrintableHeight = PrinterVertPPI > 0 ? double(page.height()) / PrinterVertPPI : 0;
}

QString TCorscopeFrm::PrintFileName() const
{
    return PdfFileName.isEmpty() ? DefaultPrintFile(FileName) : PdfFileName;
}

void TCorscopeFrm::Print1Click(bool interactive)
{
    QPrinter* printer = plat::CurrentPrinter();
    if (!printer) {
        ShowWarning(QStringLiteral("No printers are installed."));
        return;
    }
    // Printing makes what it needs: a log that was opened but never counted
    // is counted here.
    if (m_renderer && m_renderer->Size() > 0 && m_renderer->LastPageIndex < 0 && NoPages)
        CountPages();
    if (!m_renderer || m_renderer->Size() == 0 || NoPages || m_renderer->LastPageIndex < 0) {
        ShowWarning(QStringLiteral("There is nothing to print. Load or compile a log before selecting Print."));
        return;
    }
    TPrintRange range;
    const int pageCount = m_renderer->LastPageIndex + 1;
    range.allowRange = pageCount > 1;
    range.fromPage = 1;
    range.toPage = pageCount;

    SetPrinterOrientation(gLogSettings.PageOrientation);

    const TQntHeader& h = m_renderer->header;
    // The PDF file printer takes the log's page as its paper and writes the
    // file beside the log under the log's name (the print dialog may change
    // it).
    range.outputFile = PrintFileName();
    if (plat::CurrentPrinterIsPdfFile()) {
        plat::FitPdfPaperToPage(h.PageWidth, h.PageHeight);
        printer->setOutputFileName(range.outputFile);
    }
    {
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        const double printableWidth = double(page.width()) / std::max(1, printer->logicalDpiX());
        const double printableHeight = double(page.height()) / std::max(1, printer->logicalDpiY());
        if (h.PageHeight - 0.01 > printableHeight || h.PageWidth - 0.01 > printableWidth) {
            const QString text =
                QString::asprintf("The output size (%f x %f) is larger than the printer page (%f x %f).", h.PageHeight,
                                  h.PageWidth, printableHeight, printableWidth) +
                QStringLiteral("\r\n") + QStringLiteral("The printout will be clipped.") + QStringLiteral("\r\n\r\n") +
                QStringLiteral("Do you want to continue?");
            if (plat::Ask(plat::MessageKind::Warning, QString(), text, plat::ansYes | plat::ansNo, plat::ansYes) !=
                plat::ansYes)
                return;
        }
    }

    if (interactive) {
        if (!dialogs().PrintDialog(this, *printer, range))
            return;
        // The print dialog puts its own paper on the printer when it closes
        // with Print; the PDF file printer prints the log's page at its true
        // size, as a print without the dialog does, so its paper is fitted
        // again (when the dialog left it writing a PDF file).
        if (plat::CurrentPrinterIsPdfFile() && printer->outputFormat() == QPrinter::PdfFormat)
            plat::FitPdfPaperToPage(h.PageWidth, h.PageHeight);
    } else {
        printer->setCopyCount(1);
    }
    range.fromPage = std::clamp(range.fromPage, 1, pageCount);
    range.toPage = std::clamp(range.toPage, range.fromPage, pageCount);

    setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_printing = true;
    ReadPrinterPage();

    const QString title = IsTemporaryLog(FileName) ? QStringLiteral("Corscope 7 - Untitled")
                                                   : QStringLiteral("Corscope 7 - ") + QFileInfo(FileName).fileName();
    printer->setDocName(title.left(127));

    corv_object& r = *m_renderer;
    const std::int32_t keepYOffset = r.YOffset;
    const int keepPage = CurrentPageIndex;
    bool aborted = false;
    // A printer that writes a file writes a temporary one beside it, which
    // takes the file's place only when the whole log was printed. It goes
    // after the painter has ended, whatever ends the print.
    plat::PrintFileGuard output(*printer);
    QPainter painter;
    std::unique_ptr<plat::QPainterCanvas> canvas;

    // Gives the renderer back to the screen, also when printing fails.
    struct Restore {
        TCorscopeFrm& f;
        QPainter& painter;
        std::unique_ptr<plat::QPainterCanvas>& canvas;
        std::int32_t yOffset;
        int page;
        ~Restore()
        {
            corv_object& r = *f.m_renderer;
            r.Canvas = nullptr;
            canvas.reset();
            if (painter.isActive())
                painter.end();
            r.PrinterCanvas = false;
            try {
                r.SetResolution(int(f.screenPpi()));
                r.CountPages();
            } catch (...) {
            }
            r.Canvas = f.m_pageCanvas.get();
            r.YOffset = yOffset;
            r.CurrentPage = page;
            f.CurrentPageIndex = page;
            f.m_printing = false;
            f.setEnabled(true);
            QApplication::restoreOverrideCursor();
            HideStatus();
        }
    } restore{*this, painter, canvas, keepYOffset, keepPage};

    gCancelPressed = false;
    if (!output.ready()) {
        ShowWarning(output.errorString());
        return;
    }
    if (!painter.begin(printer)) {
        ShowWarning(QStringLiteral("Unable to start printing on ") +
                    (output.toFile() ? output.target() : plat::PrinterDisplayName(*printer)));
        return;
    }
    const int vppi = printer->logicalDpiY();
    const int hppi = printer->logicalDpiX();
    const QRect device = printer->pageLayout().paintRectPixels(printer->resolution());
    // The pages are a drawing: a message met on the way is shown once the
    // printer has been let go.
    std::optional<plat::DrawingScope> drawing(std::in_place);
    canvas = std::make_unique<plat::QPainterCanvas>(&painter, plat::Size{device.width(), device.height()}, hppi, vppi);
    r.Canvas = canvas.get();
    r.PrinterCanvas = true;
    try {
        r.SetResolution(vppi, hppi);
        // The page count at the printer's resolution; a rounding difference to
        // the screen's never prints a page twice or leaves one out.
        const int printerPages = r.CountPages();
        range.toPage = std::min(range.toPage, std::max(1, printerPages));
        range.fromPage = std::min(range.fromPage, range.toPage);
    } catch (const std::exception& e) {
        ShowWarning(QString::fromUtf8(e.what()));
        return;
    }

    // The pictures the printout lacks, named once it is done.
    QStringList missing;
    for (int index = range.fromPage - 1; index <= range.toPage - 1; ++index) {
        const QString number = QString::number(index + 1);
        r.CurrentPage = index;
        StatusMessage(QStringLiteral("Printing page ") + number + QStringLiteral("..."));
        if (CancelRequested()) {
            aborted = true;
            break;
        }
        r.HeaderSection = index == 0 ? 1 : h.Continuous ? 2 : 0;
        r.CurrentPage = index;
        try {
            r.PlayCommands();
        } catch (const std::exception& e) {
            ShowWarning(QString::fromUtf8(e.what()));
            aborted = true;
            break;
        }
        // A page stopped midway (Cancel, or the program ending) ends the
        // print as aborted: no part page is printed as if whole.
        if (r.PlayStopped()) {
            aborted = true;
            break;
        }
        for (const QString& f : r.PictureFailures())
            if (!missing.contains(f))
                missing << f;
        StatusMessage(QStringLiteral("   Done printing page ") + number);
        if (index < range.toPage - 1)
            printer->newPage();
    }
    StatusMessage(QStringLiteral("Printing finished."));
    if (!aborted && CancelRequested())
        aborted = true;
    r.Canvas = nullptr;
    canvas.reset();
    const bool ended = painter.end();
    drawing.reset();
    if (!output.finish(ended, aborted)) {
        // A print to a file says what became of the file; one that ended
        // on a printer queue says it was aborted.
        if (output.toFile() && aborted)
            ShowWarning(output.errorString());
        else if (output.toFile())
            ShowWarning(output.errorString());
        else if (aborted)
            ShowWarning(QStringLiteral("Print job aborted."));
        else
            ShowWarning(QStringLiteral("Unable to print on ") + plat::PrinterDisplayName(*printer));
    }
    if (!missing.isEmpty())
        ShowWarning(QStringLiteral("The printout lacks the pictures that cannot be drawn:\r\n") +
                    missing.join(QStringLiteral("\r\n")));
}

void TCorscopeFrm::CustomPageBreaks1Click()
{
    if (!m_renderer || m_renderer->Size() == 0)
        return;
    corv_object& r = *m_renderer;
    const double keepTop = r.header.TopY;
    const double keepBase = r.header.BottomY;
    try {
        if (!r.loadFile())
            return;
    } catch (const std::exception& e) {
        const auto* fe = dynamic_cast<const FileAccessError*>(&e);
        ShowWarning(fe ? fe->message() : QString::fromUtf8(e.what()));
        return;
    }
    const bool oldEnabled = r.header.CustomPageLength == 1;
    const double oldUnits = r.header.CustomPageUnits;
    const double fileTop = r.header.TopY;
    const double fileBase = r.header.BottomY;
    bool enabled = oldEnabled;
    double units = oldUnits;
    const auto showInterval = [&] {
        r.header.TopY = keepTop;
        r.header.BottomY = keepBase;
    };
    const auto takeLength = [&](bool on, double perPage) {
        r.header.CustomPageLength = on ? 1 : 0;
        r.header.CustomPageUnits = perPage;
    };
    if (!dialogs().PageBreaks(this, enabled, units)) {
        showInterval();
        return;
    }

    // The new length is counted before anything is written: over the log's
    // whole depth range (as it opens next time) and over the interval shown.
    // A length that gives no pages is refused and the log keeps its own.
    takeLength(enabled, units);
    QString problem = pageCountProblem();
    if (problem.isEmpty()) {
        showInterval();
        problem = pageCountProblem();
    }
    QString unsaved;
    if (problem.isEmpty()) {
        // The file keeps its own depth range; only the length changes.
        r.header.TopY = fileTop;
        r.header.BottomY = fileBase;
        r.RewriteHeader();
        if (!r.SaveIfChanged(&unsaved)) {
            // The file keeps the old length; so does the memory image.
            try {
                r.loadFile();
            } catch (const std::exception&) {
            }
        }
        showInterval();
    }
    if (!problem.isEmpty() || !unsaved.isEmpty()) {
        takeLength(oldEnabled, oldUnits);
        showInterval();
        const QString length = oldEnabled ? QString::number(oldUnits, 'g', 15) + QStringLiteral(" depth units per page")
                                          : QStringLiteral("the log's own page");
        const QString why = problem.isEmpty() ? unsaved : problem + QStringLiteral(".");
        CountPages();
        if (CurrentPageIndex > r.LastPageIndex)
            CurrentPageIndex = std::max(0, r.LastPageIndex);
        PlotPage();
        m_customPage->setChecked(oldEnabled && !r.header.Continuous);
        ShowWarningBox(QStringLiteral("The custom page length of ") + QString::number(units, 'g', 15) +
                  QStringLiteral(" depth units cannot be used for the compiled log ") + LogDisplayName() +
                  QStringLiteral(".\r\n\r\n") + why + QStringLiteral("\r\n\r\nThe page length stays ") + length +
                  QStringLiteral("."));
        return;
    }
    m_customPage->setChecked(enabled);
    gLogSettings.CorscopeUnitsPerPage = units;
    gLogSettings.CorscopeCustomUnitsPerPage = enabled ? 1 : 0;
    CountPages();
    if (CurrentPageIndex > r.LastPageIndex)
        CurrentPageIndex = std::max(0, r.LastPageIndex);
    PlotPage();
}

void TCorscopeFrm::PageNumBTNClick()
{
    if (NoPages)
        return;
    const int count = m_renderer->LastPageIndex + 1;
    int value = CurrentPageIndex + 1;
    if (!dialogs().GotoPage(this, count, value))
        return;
    CurrentPageIndex = std::clamp(value, 1, count) - 1;
    PlotPage();
}

void TCorscopeFrm::SelectInterval1Click()
{
    if (NoPages && (!m_renderer || m_renderer->Size() == 0))
        return;
    corv_object& r = *m_renderer;
    double top = r.header.TopY;
    double base = r.header.BottomY;
    if (!dialogs().DepthInterval(this, top, base, InitialTopDepth, InitialBaseDepth))
        return;
    r.header.TopY = top;
    r.header.BottomY = base;
    CountPages();
    if (CurrentPageIndex >= r.LastPageIndex)
        CurrentPageIndex = 0;
    PlotPage();
}
