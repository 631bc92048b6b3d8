#include "shell/BatchRun.h"

#include "platform/TerminationSignals.h"

#include "compiledlog/CorvObject.h"
#include "compiledlog/LogExport.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/BinaryData.h"
#include "compiler/CompileErrors.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFile.h"
#include "foundation/Messages.h"
#include "foundation/NumberText.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "platform/Numeric.h"
#include "platform/Printers.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "platform/TerminationSignals.h"
#include "shell/Commands.h"

#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <tuple>

int gBatchExitStatus = 0;

namespace {

const QString kRule83 = QString(83, QLatin1Char('='));

// Every message of the run goes to standard error and the execution log (as
// the unattended responder writes it) and, once the DEBUG report exists,
// into the report; nothing waits for an answer.
class TBatchResponder : public plat::Responder {
public:
    explicit TBatchResponder(TCommands& c) : m_commands(c), m_previous(plat::InstalledResponder())
    {
        plat::SetResponder(this);
    }
    ~TBatchResponder() override { plat::SetResponder(m_previous); }
    TBatchResponder(const TBatchResponder&) = delete;
    TBatchResponder& operator=(const TBatchResponder&) = delete;

    plat::Answer ask(const plat::Message& m) override
    {
        const plat::Answer a = m_unattended.ask(m);
        if (m.kind == plat::MessageKind::Error || m.kind == plat::MessageKind::Warning) {
            ++errors;
            last = m.text;
            if (reportReady)
                m_commands.AppendDebugEntry(m.text);
        }
        return a;
    }

    bool reportReady = false;
    int errors = 0;
    QString last;

private:
    TCommands& m_commands;
    plat::Responder* m_previous;
    plat::UnattendedResponder m_unattended;
};

// The pages of a compiled log as the viewer divides it; 0 when it cannot
// be read (the outputs then say why).
int BatchLogPages(const QString& logFile)
{
    try {
        corv_object log;
        log.FileName = logFile;
        if (!log.OpenCompiledLog())
            return 0;
        log.SetResolution(plat::Screen::pixelsPerInch());
        return log.CountPages();
    } catch (const std::exception&) {
        return 0;
    }
}

void toStderr(const QString& text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Removes a temporary compiled log when the run ends.
struct TempLog {
    QString path;
    ~TempLog()
    {
        if (!path.isEmpty())
            QFile::remove(path);
    }
};

} // namespace

TBatchOutcome RunBatchFile(TCommands& c, const TBatchHost& host)
{
    TBatchOutcome out;
    TBatchResponder responder(c);
    TLogEdRecord& s = gLogSettings;
    const TLogEdRecord before = s;
    bool settingsApplied = false;

    // Ends the run with a failure: the reason goes to standard error and,
    // unless a message of the run already carried it, into the report.
    auto fail = [&](TBatchEnding ending, const QString& reason, bool reported) {
        out.exitStatus = 1;
        out.ending = ending;
        out.reason = reason;
        if (!reported)
            c.AppendDebugEntry(reason);
        toStderr(QStringLiteral("Batch run failed: ") + QString(reason).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
        return out;
    };
    // Lines of the data file the reader passed over (each named): the run
    // does not end as a clean one.
    bool linesPassedOver = false;
    auto finish = [&](TBatchOutcome o) -> TBatchOutcome {
        if (linesPassedOver && o.exitStatus == 0)
            o.exitStatus = 1;
        // The "Processing" window goes with the run, however it ended.
        HideStatus();
        // A run that ends the program keeps its settings to itself.
        if (settingsApplied && (o.ending == TBatchEnding::Closed || plat::RunningUnattended()))
            s = before;
        if (o.ending != TBatchEnding::Minimised && host.showMinimised)
            host.showMinimised(false);
        gBatchExitStatus = o.exitStatus;
        return o;
    };

    if (host.showMinimised)
        host.showMinimised(true);

    // The program is ending without its user (a termination signal): the
    // run stops at the next step, its temporary files go with it, and no
    // later output is begun.
    const QString endedText = QStringLiteral("The batch run was ended before its outputs were all written: the program is ending.");
    auto ended = [&] { return plat::EndRequested(); };

    try {
        // Steps of the run.
        const bool readOk = c.ReadBatchFile();
        if (QString why; c.DebugGiven && !c.WriteDebugReport(s, &why)) {
            // The writer's reason follows: read-only, not a regular file, a full disk.
            const QString message = QStringLiteral("Unable to create the DEBUG report file ") + c.DebugFile.path +
                                    (why.isEmpty() ? QString() : QStringLiteral(". ") + why);
            toStderr(message);
            c.DebugGiven = false;
            return finish(fail(TBatchEnding::Minimised, message, true));
        }
        responder.reportReady = true;
        // Problems of the batch file are in the report already.
        const QString readFailure =
            readOk ? QString() : QStringLiteral("The batch file has errors: ") + c.Errors.value(0);

        if (!c.DataFile.valid) {
            const QString text = QStringLiteral("The command line parameters must include the Data file name.\r\n\r\n")
                                 + c.CommandLine;
            ShowWarning(text);
            return finish(fail(TBatchEnding::StayOpen, text, true));
        }

        // The batch file's values on top of the settings.
        settingsApplied = true;
        if (c.Scale.valid)
            s.CompileScale = double(c.Scale.value);
        if (c.Header.valid)
            s.Continuous = c.Header.value;
        if (c.Margin.valid)
            s.CompileHeaderMargin = double(c.Margin.value);
        if (c.Inches.valid)
            s.CompileUnitInchs = c.Inches.value;
        if (c.Pattern.valid)
            s.CompilePatternDensity = double(c.Pattern.value);
        if (c.FormatFile.valid)
            s.FilesFormat = c.FormatFile.path;
        if (c.DepthGiven)
            s.CompilePositiveDepth = c.PositiveDepth;
        if (!s.CompileUnitInchs) {
            if (c.Scale.valid)
                s.CompileScale *= 2.54;
            if (c.Margin.valid)
                s.CompileHeaderMargin /= 2.54;
        }
        // In either unit, and after the float the keys are read into, the
        // values stay within what the settings reader takes back.
        s.CompileScale = std::clamp(s.CompileScale, kMinScale, kMaxScale);
        s.CompileHeaderMargin = std::clamp(s.CompileHeaderMargin, kMinMarginInches, kMaxMarginInches);
        s.CompilePatternDensity = std::clamp(s.CompilePatternDensity, kMinPatternDensity, kMaxPatternDensity);
        const double factor = s.CompilePositiveDepth ? -1.0 : 1.0;

        // The data file: its folder becomes the current folder, and it is
        // loaded into the data editor (or, without one, into a document of
        // the run's own).
        const QString dataFile = c.DataFile.path;
        const QString dataFolder = QFileInfo(dataFile).absolutePath();
        QDir::setCurrent(dataFolder);
        // A data file of no lines, or of blank ones only, holds nothing to
        // compile: it is refused by name, whoever would load it. (A file
        // that cannot be read is named by the load below.)
        bool empty = false;
        try {
            empty = DataFileHoldsOnlyBlankLines(dataFile);
        } catch (const std::exception&) {
        }
        if (empty) {
            const QString text = DataFileEmpty(dataFile);
            ShowWarning(text);
            return finish(fail(TBatchEnding::StayOpen, text, true));
        }
        TDataDocument ownDocument;
        int passedByEditor = 0;
        const TDataDocument* doc = host.loadDataFile ? host.loadDataFile(dataFile, passedByEditor) : nullptr;
        // The editor named the lines it passed over; the run does not end as
        // a clean one either way.
        linesPassedOver = doc && passedByEditor > 0;
        if (linesPassedOver)
            c.AppendDebugEntry(QStringLiteral("%1 line(s) of [%2] were passed over when it was read; the log is "
                                              "without them.")
                                   .arg(passedByEditor)
                                   .arg(dataFile));
        if (!doc) {
            const TDataFileReadResult read = ReadDataFile(ownDocument, dataFile);
            for (const QString& line : read.errorLines)
                ShowWarning(line);
            linesPassedOver = !read.errorLines.isEmpty();
            doc = &ownDocument;
        }
        // The SETUP row, by the rule of number cells (as the compile reads
        // the line): an empty cell keeps the setting's value, and so does a
        // cell that is no number, named.
        auto setupNumber = [doc, &dataFile](int col, double fallback) {
            double v = 0;
            const TDataPage& setup = *doc->Setup();
            const QString text = setup.Cell(1, col);
            if (ReadNumberCell(text, v))
                return v;
            if (!text.trimmed().isEmpty())
                ShowWarning(QStringLiteral("%1 of [%2] is no number (\"%3\"); %4 is used.")
                                .arg(CellPlace(setup, 1, col), dataFile, text.trimmed().left(40),
                                     plat::FloatToText(fallback)));
            return fallback;
        };
        s.CompileTopDepth = c.Top.valid ? double(c.Top.value) : setupNumber(0, s.CompileTopDepth);
        s.CompileBottomDepth = c.Bottom.valid ? double(c.Bottom.value) : setupNumber(1, s.CompileBottomDepth);
        s.CompileTopDepth *= factor;
        s.CompileBottomDepth *= factor;
        if (s.CompileBottomDepth >= s.CompileTopDepth) {
            const QString text = QStringLiteral("The Boring Top Depth [%1] is %2 the Bottom Depth [%3].")
                                     .arg(plat::FloatToFixed(s.CompileTopDepth, 2),
                                          s.CompileBottomDepth == s.CompileTopDepth ? QStringLiteral("equal to")
                                                                                    : QStringLiteral("lower than"),
                                          plat::FloatToFixed(s.CompileBottomDepth, 2));
            return finish(fail(TBatchEnding::Closed, text, false));
        }
        const double elevation = setupNumber(4, 0);
        const double easting = setupNumber(2, 0);
        const double northing = setupNumber(3, 0);

        if (!c.AnyOutput()) {
            out.ending = plat::RunningUnattended() ? TBatchEnding::Closed : TBatchEnding::StayOpen;
            if (!readFailure.isEmpty())
                return finish(fail(out.ending, readFailure, true));
            return finish(out);
        }

        // The compile.
        TempLog temp;
        QString logFile;
        if (c.SaveFile.valid) {
            logFile = c.SaveFile.path;
        } else {
            logFile = MakeTempFileName();
            temp.path = logFile;
        }
        {
            TBinaryData store(false, s.CompileTopDepth, s.CompileBottomDepth, elevation, easting, northing);
            const TStoreFillResult fill = FillStoreFromDocument(store, *doc, dataFolder);
            if (!fill.ok) {
                const QString text = CompileErrorText(fill.errorCode);
                if (fill.pageIndex < 0) {
                    // The edit texts: the program stays minimised (with
                    // nobody to see it, the run ends).
                    ShowWarning(text);
                    return finish(fail(TBatchEnding::Minimised, text, true));
                }
                const TDataPage* page = doc->Page(fill.pageIndex);
                const QString caption = page ? page->Caption : QString();
                c.AppendDebugEntry(QStringLiteral("ERROR: %1\r\tFile: %2\r\tSection: %3\r\tLine number: %4 Column: %5")
                                       .arg(text, dataFile, caption)
                                       .arg(fill.row)
                                       .arg(fill.col + 1));
                // The status window stops with the error; the bad cell is
                // selected and, on a display, the error shows in a box.
                HideStatus();
                if (host.showStoreError)
                    host.showStoreError(fill.pageIndex, fill.row, fill.col);
                // The report holds the entry above; the message does not add
                // it a second time.
                responder.reportReady = false;
                ShowWarning(text);
                responder.reportReady = true;
                if (host.showErrorBox)
                    host.showErrorBox(text);
                return finish(fail(TBatchEnding::StayOpen, text, true));
            }
            const int errorsBefore = responder.errors;
            if (!CompileToQntFile(store, logFile)) {
                const QString text = responder.errors > errorsBefore ? responder.last
                                                                     : QStringLiteral("Unable to compile [") + dataFile + QStringLiteral("].");
                return finish(fail(TBatchEnding::StayOpen, text, true));
            }
            if (const QString unread = store.UnreadValuesMessage(dataFile); !unread.isEmpty())
                ShowWarning(unread);
            // Whatever the log lost (cells left out, texts cut, letters it
            // cannot keep) was passed over as lines are: the run does not end
            // as a clean one, as the compile tool's does not.
            if (store.LostAnything())
                linesPassedOver = true;
        }
        if (c.SaveFile.valid)
            out.written << logFile;
        if (ended())
            return finish(fail(TBatchEnding::Closed, endedText, false));

        if (!c.AnyViewerOutput()) {
            out.ending = TBatchEnding::Closed;
            if (!readFailure.isEmpty())
                return finish(fail(out.ending, readFailure, true));
            return finish(out);
        }

        // The outputs, in order; a failed one does not stop the later ones.
        QStringList failures;
        corv_object log;
        log.FileName = logFile;
        auto exportOne = [&](TLogExportOptions o) {
            if (ended())
                return;
            const int errorsBefore = responder.errors;
            const TExportOutcome r = ExportLogPicture(log, o);
            // The picture may be written under the name with its kind's
            // extension added: the outcome names the files written.
            if (r.ok && !r.files.isEmpty() && QFileInfo::exists(r.files.front()))
                out.written << r.files;
            else
                failures << (r.message.isEmpty() ? (responder.errors > errorsBefore ? responder.last
                                                                                  : QStringLiteral("Unable to write ") + o.fileName)
                                                 : r.message);
        };
        const int resolutionBefore = s.ExportResolution;

        // Printing and the HTML page write a page or a picture per log page:
        // a log of more pages than the bound is refused for them.
        bool pagesBounded = true;
        if (c.HtmlFile.valid || c.Print) {
            const int pages = BatchLogPages(logFile);
            if (pages > kMaxBatchPages) {
                pagesBounded = false;
                const QString text =
                    QStringLiteral("The log [%1] has %2 pages; a batch run prints or writes page pictures for at most "
                                   "%3 pages. Raise the SCALE or narrow the depth range.")
                        .arg(logFile)
                        .arg(pages)
                        .arg(kMaxBatchPages);
                ShowWarning(text);
                failures << text;
            }
        }

        if (c.HtmlFile.valid && pagesBounded) {
            TLogExportOptions o;
            o.format = TPictureFormat::Html;
            o.fileName = c.HtmlFile.path;
            o.resolution = resolutionBefore;
            o.jpegQuality = c.HtmlQuality;
            o.quiet = true;
            o.openInBrowser = c.HtmlDisplay;
            exportOne(o);
        }

        TCorscopeFrm* viewer = nullptr;
        if ((c.Print && pagesBounded) || c.Display) {
            TMainWindowServices& main = MainWindowServices();
            if (main.NewCorscope(false))
                viewer = main.ActiveViewer();
            if (!viewer) {
                failures << QStringLiteral("Unable to create a new Corscope Window.");
            } else {
                viewer->FileName = logFile;
                viewer->Saved = true;
                if (c.SaveFile.valid)
                    viewer->setWindowTitle(QStringLiteral("Corscope 7 - ") + logFile);
                else {
                    TCorscopeFrm::MarkTemporaryLog(logFile);
                    temp.path.clear(); // the viewer removes its temporary log
                }
                viewer->OpenLog();
                viewer->CreateCanvas(false, false);
                viewer->CountPages();
                viewer->PlotPage();
                if (c.Print && pagesBounded) {
                    // A temporary log lives in the System folder: its PDF
                    // goes beside the data file under the data file's name.
                    if (!c.SaveFile.valid)
                        viewer->PdfFileName = dataFolder + QLatin1Char('/') + QFileInfo(dataFile).completeBaseName() +
                                              QStringLiteral(".pdf");
                    const QString pdf = viewer->PdfFileName.isEmpty()
                                            ? QFileInfo(logFile).absolutePath() + QLatin1Char('/') +
                                                  QFileInfo(logFile).completeBaseName() + QStringLiteral(".pdf")
                                            : viewer->PdfFileName;
                    const bool toPdf = plat::CurrentPrinterIsPdfFile();
                    const QDateTime before = QFileInfo(pdf).lastModified();
                    const int errorsBefore = responder.errors;
                    viewer->Print1Click(false);
                    if (responder.errors > errorsBefore) {
                        failures << responder.last;
                    } else if (toPdf && QFileInfo::exists(pdf) && QFileInfo(pdf).lastModified() != before) {
                        out.written << pdf;
                        const QString text = QStringLiteral("The log was printed to the PDF file [") + pdf + QStringLiteral("].");
                        toStderr(text);
                        c.AppendDebugEntry(text);
                    }
                }
            }
        }

        if (ended()) {
            if (viewer)
                viewer->close();
            return finish(fail(TBatchEnding::Closed, endedText, false));
        }
        const int header = c.MetafileHeader ? s.HeaderPage1 : 0;
        const int footer = c.MetafileFooter ? (s.Continuous ? s.FooterPageLast : s.FooterPage1) : 0;
        s.ExportResolution = c.Dpi;
        auto picture = [&](TPictureFormat format, const QString& file) {
            TLogExportOptions o;
            o.format = format;
            o.fileName = file;
            o.resolution = c.Dpi;
            o.entireLog = c.OnePage;
            o.scale = s.CompileScale;
            o.headerKind = s.HeaderPage1;
            o.footerKind = s.FooterPageLast;
            return o;
        };
        for (const auto& [valid, file, format] :
             {std::tuple{c.WmfFile.valid, c.WmfFile.path, TPictureFormat::Wmf},
              std::tuple{c.EmfFile.valid, c.EmfFile.path, TPictureFormat::Emf}}) {
            if (!valid)
                continue;
            TLogExportOptions o;
            o.format = format;
            o.fileName = file;
            o.headerKind = header;
            o.footerKind = footer;
            exportOne(o);
        }
        if (c.JpegFile.valid) {
            TLogExportOptions o = picture(TPictureFormat::Jpeg, c.JpegFile.path);
            o.bmpPixelFormat = 6;
            o.jpegQuality = c.JpegQuality;
            exportOne(o);
        }
        if (c.BitmapFile.valid) {
            TLogExportOptions o = picture(TPictureFormat::Bmp, c.BitmapFile.path);
            // A pixel format the bitmap writer does not know gives 24 bits.
            o.bmpPixelFormat = c.BmpFormat >= 1 && c.BmpFormat <= 7 ? c.BmpFormat : 6;
            o.jpegQuality = 100;
            exportOne(o);
        }
        if (c.TiffFile.valid) {
            TLogExportOptions o = picture(TPictureFormat::Tiff, c.TiffFile.path);
            o.tiffCompression = c.TiffCompression;
            o.tiffImageFormat = c.TiffFormat;
            exportOne(o);
        }
        if (c.PngFile.valid) {
            TLogExportOptions o = picture(TPictureFormat::Png, c.PngFile.path);
            // An unknown compression is written with the medium one.
            o.pngCompression = c.PngCompression >= 0 && c.PngCompression <= 2 ? c.PngCompression : 1;
            o.pngTransparent = false;
            o.pngProgressive = false;
            o.pngTransparentColor = plat::clWhite;
            exportOne(o);
        }

        if (c.Display && viewer && !plat::RunningUnattended()) {
            if (host.showMinimised)
                host.showMinimised(false);
            viewer->BringToView();
            out.ending = TBatchEnding::Display;
        } else {
            if (c.Display)
                toStderr(QStringLiteral("DISPLAY needs a display; the log was not shown."));
            if (viewer)
                viewer->close();
            out.ending = TBatchEnding::Closed;
        }
        if (ended())
            return finish(fail(out.ending, endedText, false));
        if (!failures.isEmpty())
            return finish(fail(out.ending, failures.join(QStringLiteral("; ")), true));
        if (!readFailure.isEmpty())
            return finish(fail(out.ending, readFailure, true));
        return finish(out);
    } catch (const std::exception& e) {
        const QString text = QString::fromStdString(e.what());
        ShowWarning(text);
        return finish(fail(TBatchEnding::Minimised, text, true));
    }
}
