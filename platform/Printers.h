#pragma once
// The program's current printer: the system's default printer when one
// exists, chosen once and kept for the run (page setup and printing change its
// page and orientation). Beside the system's queues the program always offers
// a printer that writes a PDF file; on a machine without print queues it is
// the current printer. Sizes are in inches. CORVANE_NO_PRINTER set in the
// environment makes a run behave as on a machine without print queues (the
// PDF file printer remains).

#include <QPageLayout>
#include <QString>
#include <QStringList>

class QPrinter;

namespace plat {

struct PrinterPageSize {
    QString name;
    double physicalWidth = 0;
    double physicalHeight = 0;
    double printableWidth = 0;
    double printableHeight = 0;
};

// The name of the PDF file printer.
QString PdfFilePrinterName();
// The printers the program offers: the system's queues, then the PDF file
// printer.
QStringList PrinterNames();

// True when the program has a current printer.
bool HasPrinter();
// True when the current printer is the PDF file printer.
bool CurrentPrinterIsPdfFile();
// Makes the PDF file printer's paper the given page (inches) without margins,
// so a page prints at its true size; nothing for any other printer.
void FitPdfPaperToPage(double width, double height);
// The current printer, or nullptr when the system has none.
QPrinter* CurrentPrinter();
// The current printer's name, page and printable area in its current
// orientation; false (and nothing filled) when there is no printer.
bool QueryPrinterPage(PrinterPageSize& out);
// 0 portrait, 1 landscape; 0 without a printer.
int PrinterOrientation();
// Sets the current printer's orientation (0 portrait, 1 landscape); nothing
// happens without a printer or when it already has that orientation.
void SetPrinterOrientation(int orientation);

// Tests: a stand-in printer (a PDF printer with the given name and page), or
// none at all (not even the PDF file printer); ResetPrinters returns to the
// system's printers.
void UseStandInPrinter(const QString& name, const QPageLayout& layout);
void UseNoPrinter();
void ResetPrinters();

} // namespace plat
