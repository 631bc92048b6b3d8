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
// The current printer, or nullptr when the system has none. Between prints
// it is always one that can print: a printer a failed or cut-short print
// left in the middle of a job, or one the print dialog left without a queue,
// is made again (the PDF file printer when no queue is named), keeping its
// page and output file.
QPrinter* CurrentPrinter();
// What a message names for a printer: the file it writes, its queue, or
// that no queue was chosen.
QString PrinterDisplayName(const QPrinter& printer);
// The current printer's name, page and printable area in its current
// orientation; false (and nothing filled) when there is no printer.
bool QueryPrinterPage(PrinterPageSize& out);
// 0 portrait, 1 landscape; 0 without a printer.
int PrinterOrientation();
// Sets the current printer's orientation (0 portrait, 1 landscape); nothing
// happens without a printer or when it already has that orientation.
void SetPrinterOrientation(int orientation);

// A print whose printer writes a file (the PDF file printer, or a queue the
// print dialog sent to a file) is saved as every other file is. Made just
// before the painter begins, it points the printer at a hidden temporary file
// beside the target; finish(), after the painter ended, checks what the
// printer wrote (the painter's end, the printer's state, a whole PDF document
// of more than no bytes) and renames it over the target. On any failure, an
// aborted print or a guard dropped unfinished, the temporary file goes and
// the old file stays as it was. The printer names the target again once the
// painter has ended. A printer without an output file passes through.
class PrintFileGuard {
public:
    explicit PrintFileGuard(QPrinter& printer);
    ~PrintFileGuard();
    PrintFileGuard(const PrintFileGuard&) = delete;
    PrintFileGuard& operator=(const PrintFileGuard&) = delete;

    // False when the temporary file could not be made (errorString says
    // why); the printer then still names the target and nothing is printed.
    bool ready() const { return m_ready; }
    // True when the printer writes a file.
    bool toFile() const { return !m_target.isEmpty(); }
    // The file the user chose (empty for a printer without one).
    QString target() const { return m_target; }
    // After painter.end(): `ended` is its result, `aborted` a print the user
    // or an error stopped. True when the target now holds the printed
    // document, or the printer writes no file and the painter ended.
    bool finish(bool ended, bool aborted = false);
    // Why finish() or the start failed, naming the target: one message.
    QString errorString() const { return m_error; }

private:
    void drop();
    QPrinter& m_printer;
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_ready = true;
};

// True while a print (a PrintFileGuard) is under way: the current printer
// is then in use and is not made again.
bool PrintUnderWay();

// Tests: a stand-in printer (a PDF printer with the given name and page), or
// none at all (not even the PDF file printer); ResetPrinters returns to the
// system's printers.
void UseStandInPrinter(const QString& name, const QPageLayout& layout);
void UseNoPrinter();
void ResetPrinters();

} // namespace plat
