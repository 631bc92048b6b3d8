#include "platform/Printers.h"
#include "platform/FileRead.h"

#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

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
    int printing = 0;    // PrintFileGuards alive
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

// The printer made again when a print left it unable to print: still in a
// job (its painter never ended or its engine failed), or a queue of no name
// (what the print dialog leaves when it offered no queue).
void recover()
{
    PrinterState& s = state();
    if (!s.printer || s.printing > 0 || s.mode != Mode::System)
        return;
    QPrinter& p = *s.printer;
    const QPrinter::PrinterState st = p.printerState();
    const bool stuck = st == QPrinter::Active || st == QPrinter::Error;
    const bool noQueue = p.outputFormat() == QPrinter::NativeFormat &&
                         (p.printerName().isEmpty() || QPrinterInfo::printerInfo(p.printerName()).isNull());
    if (!stuck && !noQueue)
        return;
    const QPageLayout layout = p.pageLayout();
    const QString file = p.outputFileName();
    const QString queue = p.printerName();
    if (noQueue || p.outputFormat() == QPrinter::PdfFormat) {
        s.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        s.printer->setOutputFormat(QPrinter::PdfFormat);
        s.printer->setPageLayout(layout.isValid() ? layout : DefaultPdfLayout());
        s.printer->setOutputFileName(file);
        s.pdfFile = noQueue || s.pdfFile;
        return;
    }
    s.printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(queue), QPrinter::HighResolution);
    if (layout.isValid())
        s.printer->setPageLayout(layout);
}

} // namespace

QPrinter* CurrentPrinter()
{
    choose();
    recover();
    return state().printer.get();
}

QString PrinterDisplayName(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return printer.outputFileName();
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return QStringLiteral("no printer (no print queue was chosen)");
}

bool PrintUnderWay() { return state().printing > 0; }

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

// ---------------------------------------------------------------------------

namespace {

// True when the opened file of `size` bytes holds a whole PDF document: the
// header, and a trailer whose cross-reference offset points at the table (or
// at the object of a cross-reference stream), so no byte before it was lost.
// Only those few places are read.
bool WholePdf(QIODevice& file, qint64 size)
{
    const auto read = [&](qint64 from, qint64 n) { return file.seek(from) ? file.read(n) : QByteArray(); };
    if (!read(0, 5).startsWith("%PDF-"))
        return false;
    const qint64 tailStart = std::max<qint64>(0, size - 1024);
    const QByteArray tail = read(tailStart, size - tailStart);
    const int eof = tail.lastIndexOf("%%EOF");
    const int start = tail.lastIndexOf("startxref");
    if (eof < 0 || start < 0 || start > eof)
        return false;
    bool ok = false;
    const qint64 offset = tail.mid(start + 9, eof - start - 9).trimmed().toLongLong(&ok);
    if (!ok || offset < 0 || offset + 4 > size)
        return false;
    const QByteArray at = read(offset, 32);
    if (at.startsWith("xref"))
        return true;
    static const QRegularExpression object(QStringLiteral("^\\d+\\s+\\d+\\s+obj\\b"));
    return object.match(QString::fromLatin1(at)).hasMatch();
}

// Why a printer's file came out short: the process's file size limit, a full
// disk, or neither that can be told.
QString WhyShort(const QString& file, qint64 size)
{
    struct rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size >= qint64(limit.rlim_cur))
        return QString::fromLocal8Bit(std::strerror(EFBIG));
    struct statvfs fs{};
    if (::statvfs(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), &fs) == 0 && fs.f_bavail == 0)
        return QString::fromLocal8Bit(std::strerror(ENOSPC));
    return QStringLiteral("the printer did not write the whole document");
}

} // namespace

PrintFileGuard::PrintFileGuard(QPrinter& printer) : m_printer(printer)
{
    ++state().printing;
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return;
    m_target = target;
    m_temp = CreateTemporaryFileFor(target, &m_error);
    if (m_temp.isEmpty()) {
        m_ready = false;
        return;
    }
    printer.setOutputFileName(m_temp);
}

PrintFileGuard::~PrintFileGuard()
{
    drop();
    --state().printing;
}

// The temporary file goes, and the printer names the target again (a
// printer still printing cannot be renamed; it keeps the temporary name
// until its painter ends, which leaves no file of the user's changed).
void PrintFileGuard::drop()
{
    if (m_temp.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_temp).constData());
    if (m_printer.printerState() != QPrinter::Active && m_printer.outputFileName() == m_temp)
        m_printer.setOutputFileName(m_target);
    m_temp.clear();
}

bool PrintFileGuard::finish(bool ended, bool aborted)
{
    if (!toFile())
        return ended && !aborted;
    if (!m_ready)
        return false;
    const QString temp = m_temp;
    auto fail = [&](const QString& why) {
        m_error = why;
        drop();
        return false;
    };
    const QString named = QStringLiteral(" \"") + m_target + QStringLiteral("\"");
    const QString kept = QStringLiteral(". The file was left as it was.");
    const QPrinter::PrinterState state = m_printer.printerState();
    if (!ended || state == QPrinter::Error || state == QPrinter::Active)
        return fail(QStringLiteral("Unable to write file") + named + QStringLiteral(": the printer failed") + kept);
    if (aborted || state == QPrinter::Aborted)
        return fail(QStringLiteral("Print job aborted: the file") + named + QStringLiteral(" was left as it was."));
    QFile file(temp);
    if (QString why; !OpenRegularFile(file, &why))
        return fail(QStringLiteral("Unable to write file") + named + QStringLiteral(": ") + why + kept);
    const qint64 size = file.size();
    // Tests: the disk took only the room they left.
    const qint64 room = SafeWriteRoomForTests();
    if (room >= 0 && size > room)
        return fail(QStringLiteral("Unable to write file") + named + QStringLiteral(": ") +
                    QString::fromLocal8Bit(std::strerror(ENOSPC)) + kept);
    const bool whole = size > 0 && WholePdf(file, size);
    file.close();
    if (size <= 0 || !whole)
        return fail(QStringLiteral("Unable to write file") + named + QStringLiteral(": ") + WhyShort(temp, size) + kept);
    // The printer is done with the temporary file: it names the target again.
    m_printer.setOutputFileName(m_target);
    m_temp.clear();
    if (!ReplaceWithWrittenFile(temp, m_target, size, &m_error))
        return false;
    return true;
}

} // namespace plat
