#pragma once
// The program's current printer: the system's default printer when one
// exists, chosen once and kept for the run (page setup and printing change its
// page and orientation). Sizes are in inches. CORVANE_NO_PRINTER set in the
// environment makes a run behave as on a machine without printers.

#include <QPageLayout>
#include <QString>

class QPrinter;

namespace plat {

struct PrinterPageSize {
    QString name;
    double physicalWidth = 0;
    double physicalHeight = 0;
    double printableWidth = 0;
    double printableHeight = 0;
};

// True when the program has a current printer.
bool HasPrinter();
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
// none at all; ResetPrinters returns to the system's printers.
void UseStandInPrinter(const QString& name, const QPageLayout& layout);
void UseNoPrinter();
void ResetPrinters();

} // namespace plat
