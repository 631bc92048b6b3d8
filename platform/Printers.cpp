#include "platform/Printers.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

namespace plat {

namespace {

enum class Mode { System, StandIn, None };

// Letter with quarter-inch margins: a printable page of 8 x 10.5 inches.
QPageLayout DefaultPdfLayout()
{
    return QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0.25, 0.25, 0.25, 0.25),
                       QPageLayout::Inch);
}

bool NoSystemQueues()
{
    return !qEnvironmentVariableIsEmpty("CORVANE_NO_PRINTER");
}

struct PrinterState {
    Mode mode = Mode::System;
    bool chosen = false;
    bool pdfFile = false; // the current printer is the PDF file printer
    std::unique_ptr<QPrinter> printer;
    QString standInName; // a PDF printer has no name of its own
};

PrinterState& state()
{
    static PrinterState s;
    return s;
}

void choose()
{
    PrinterState& s = state();
    if (s.chosen)
        return;
    s.chosen = true;
    if (s.mode != Mode::System)
        return;
    const QList<QPrinterInfo> all = NoSystemQueues() ? QList<QPrinterInfo>() : QPrinterInfo::availablePrinters();
    if (!all.isEmpty()) {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            info = all.front();
        s.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        if (s.printer->isValid())
            return;
        s.printer.reset();
    }
    // No queue: the PDF file printer.
    s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s.printer->setOutputFormat(QPrinter::PdfFormat);
    s.printer->setPageLayout(DefaultPdfLayout());
    s.pdfFile = true;
}

} // namespace

QPrinter* CurrentPrinter()
{
    choose();
    return state().printer.get();
}

bool HasPrinter()
{
    return CurrentPrinter() != nullptr;
}

QString PdfFilePrinterName()
{
    return QStringLiteral("PDF File");
}

QStringList PrinterNames()
{
    QStringList names;
    if (state().mode == Mode::None)
        return names;
    if (state().mode == Mode::System && !NoSystemQueues())
        names = QPrinterInfo::availablePrinterNames();
    names << PdfFilePrinterName();
    return names;
}

bool CurrentPrinterIsPdfFile()
{
    return CurrentPrinter() && state().pdfFile;
}

void FitPdfPaperToPage(double width, double height)
{
    if (!CurrentPrinterIsPdfFile() || width <= 0 || height <= 0)
        return;
    const QPageSize size(QSizeF(width, height), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    state().printer->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
}

bool QueryPrinterPage(PrinterPageSize& out)
{
    QPrinter* p = CurrentPrinter();
    if (!p)
        return false;
    const QPageLayout layout = p->pageLayout();
    if (!layout.isValid())
        return false;
    const QRectF full = layout.fullRect(QPageLayout::Inch);
    const QRectF paint = layout.paintRect(QPageLayout::Inch);
    out.name = state().mode == Mode::StandIn ? state().standInName
               : state().pdfFile                ? PdfFilePrinterName()
                                                : p->printerName();
    out.physicalWidth = full.width();
    out.physicalHeight = full.height();
    out.printableWidth = paint.width();
    out.printableHeight = paint.height();
    return true;
}

int PrinterOrientation()
{
    QPrinter* p = CurrentPrinter();
    if (!p)
        return 0;
    return p->pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
}

void SetPrinterOrientation(int orientation)
{
    QPrinter* p = CurrentPrinter();
    if (!p)
        return;
    const QPageLayout::Orientation want = orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (p->pageLayout().orientation() == want)
        return;
    p->setPageOrientation(want);
}

void UseStandInPrinter(const QString& name, const QPageLayout& layout)
{
    PrinterState& s = state();
    s.mode = Mode::StandIn;
    s.chosen = true;
    s.pdfFile = false;
    s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s.printer->setOutputFormat(QPrinter::PdfFormat);
    s.printer->setPrinterName(QString());
    s.printer->setPageLayout(layout);
    s.standInName = name;
}

void UseNoPrinter()
{
    PrinterState& s = state();
    s.mode = Mode::None;
    s.chosen = true;
    s.pdfFile = false;
    s.printer.reset();
}

void ResetPrinters()
{
    PrinterState& s = state();
    s.mode = Mode::System;
    s.chosen = false;
    s.pdfFile = false;
    s.printer.reset();
}

} // namespace plat
