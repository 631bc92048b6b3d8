// The viewer's Export menu: the options dialogs fill the export options, the
// export functions write the pictures; the hand-over to the page-layout
// program.
#include "compiledlog/viewer/CorscopeFrm.h"

#include "compiledlog/viewer/ExportDialogs.h"
#include "compiledlog/viewer/ViewerDialogs.h"
#include "foundation/Messages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/Utils.h"
#include "platform/SafeFile.h"
#include "platform/Screen.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Hourglass and a disabled window while an export runs.
class Busy {
public:
    // Override cursors stack, so this push needs the one matching restore in the destructor. The
    // widget is not owned and must outlive this object.
    explicit Busy(QWidget* w) : m_w(w)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_w->setEnabled(false);
    }
    // Runs on an early return or an exception too, so a failed export cannot leave the window
    // disabled or the hourglass showing.
    ~Busy()
    {
        m_w->setEnabled(true);
        QApplication::restoreOverrideCursor();
        HideStatus();
    }

private:
    QWidget* m_w;
};

} // namespace

void TCorscopeFrm::RunExport(ExportKind kind)
{
    // The picture, HTML and metafile functions use m_renderer without checking it, so this test
    // must come before the dispatch. handOver repeats it for itself.
    if (NoPages || !m_renderer || m_renderer->Size() == 0) {
        ShowWarning(QStringLiteral("There is nothing to export. Load or compile a log first."));
        return;
    }
    switch (kind) {
    case ExportKind::Metafile: WMF1Click(); break;
    case ExportKind::Bmp: BMP1Click(); break;
    case ExportKind::Jpeg: JPEG1Click(); break;
    case ExportKind::Png: PNG1Click(); break;
    case ExportKind::Tiff: IFF1Click(); break;
    case ExportKind::HtmlTable: HTMLTable1Click(); break;
    case ExportKind::PagenfoldCurrentPage: CurrentPage1Click(); break;
    case ExportKind::PagenfoldEntireLog: EntireLog1Click(); break;
    }
}

// Fills what the formats share; each caller then adds its own format fields. The file name stays
// empty for a temporary or untitled log, so that a temporary name is never proposed.
TLogExportOptions TCorscopeFrm::exportDefaults(const QString& extension) const
{
    TLogExportOptions o;
    // The comparison is case-sensitive: the caption "UNTITLED" of a new window does not match, but
    // its empty FileName gives the same result below.
    const bool untitled = IsTemporaryLog(FileName) || windowTitle().contains(QStringLiteral("untitled"));
    if (!untitled && !FileName.isEmpty()) {
        const QFileInfo info(FileName);
        // completeBaseName drops only the last suffix: "well.2.qnt" exported as png becomes
        // "well.2.png" in the log's folder.
        o.fileName = QDir(info.path()).filePath(info.completeBaseName() + QLatin1Char('.') + extension);
    }
    o.folder = ExportFolder();
    // A stored resolution outside the permitted range is replaced by 96 here; the setting itself
    // stays as it is until an export dialog is accepted.
    o.resolution = gLogSettings.ExportResolution >= kMinExportDpi && gLogSettings.ExportResolution <= kMaxExportDpi
                       ? gLogSettings.ExportResolution
                       : 96;
    o.scale = m_renderer ? m_renderer->header.VerticalScale : 0;
    o.headerKind = 1;
    o.footerKind = 1;
    // Zero-based, as in the renderer: page "1 of 5" on the panel is index 0.
    o.page = CurrentPageIndex;
    return o;
}

QString TCorscopeFrm::ExportFolder() const
{
    // Where a print to a file goes, never the folder the program was started
    // from: beside the log, and for a compile's log in the System folder
    // beside its data file (or in the user's folder), never among the
    // program's own files.
    if (FileName.isEmpty())
        return gLogSettings.FilesLastFolder;
    return QFileInfo(PrintFileName()).absolutePath();
}

QString TCorscopeFrm::ExportPath(const QString& name) const
{
    // A name without a folder goes beside the log.
    if (name.isEmpty())
        return name;
    return TypedFileName(name, ExportFolder());
}

// The options come by value, so the dialog edits a copy. Cancelling returns before anything is
// written or the settings change.
void TCorscopeFrm::runPictureExport(TBmpOpsMode mode, TLogExportOptions o)
{
    if (!dialogs().PictureOptions(this, mode, m_pageImage.width(), m_pageImage.height(), o))
        return;
    o.fileName = ExportPath(o.fileName);
    // Becomes the default of the next export through exportDefaults, even if writing this picture
    // fails.
    gLogSettings.ExportResolution = o.resolution;
    // Set again after the dialog, so the page exported is the one on screen whatever the dialog
    // left in the options.
    o.page = CurrentPageIndex;
    // Created only after the dialog has closed, so the user answers it with a normal cursor and an
    // enabled window.
    Busy busy(this);
    ExportLogPicture(*m_renderer, o);
}

void TCorscopeFrm::BMP1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("bmp"));
    o.format = TPictureFormat::Bmp;
    o.bmpPixelFormat = 2;
    o.jpegQuality = 100;
    runPictureExport(TBmpOpsMode::Bmp, o);
}

void TCorscopeFrm::JPEG1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("jpg"));
    o.format = TPictureFormat::Jpeg;
    o.jpegImageFormat = 5;
    o.jpegQuality = 80;
    runPictureExport(TBmpOpsMode::Jpeg, o);
}

void TCorscopeFrm::PNG1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("png"));
    o.format = TPictureFormat::Png;
    o.pngCompression = 0;
    o.pngProgressive = false;
    o.pngTransparent = false;
    o.pngTransparentColor = plat::clWhite;
    runPictureExport(TBmpOpsMode::Png, o);
}

void TCorscopeFrm::IFF1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("tiff"));
    o.format = TPictureFormat::Tiff;
    o.tiffCompression = 1;
    o.tiffImageFormat = 5;
    runPictureExport(TBmpOpsMode::Tiff, o);
}

void TCorscopeFrm::HTMLTable1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("html"));
    // An untitled log still gets a name here, unlike in the picture exports; ExportPath later adds
    // the folder.
    if (o.fileName.isEmpty())
        o.fileName = QStringLiteral("untitled.html");
    o.format = TPictureFormat::Html;
    o.jpegQuality = 80;
    o.jpegImageFormat = 5;
    if (!dialogs().PictureOptions(this, TBmpOpsMode::Html, m_pageImage.width(), m_pageImage.height(), o))
        return;
    gLogSettings.ExportResolution = o.resolution;
    o.fileName = ExportPath(o.fileName);
    o.format = TPictureFormat::Html;
    o.quiet = false;
    o.openInBrowser = gLogSettings.ExportAutoHTML;
    {
        // The inner block ends the busy state before PlotPage below, which disables the window and
        // sets the cursor itself.
        Busy busy(this);
        StatusMessage(QStringLiteral("Creating the HTML table...."));
        ExportHtmlTable(*m_renderer, o);
    }
    // PlotPage gives the renderer the screen canvas and the current page again. A LastPageIndex of
    // 0 means a single page, which needs no replot.
    if (!o.openInBrowser && m_renderer->LastPageIndex > 0) {
        StatusMessage(QStringLiteral("Replotting the original page..."));
        PlotPage();
    }
}

void TCorscopeFrm::WMF1Click()
{
    TLogExportOptions o = exportDefaults(QStringLiteral("wmf"));
    const TQntHeader& h = m_renderer->header;
    o.format = TPictureFormat::Wmf;
    o.entireLog = true;
    o.headerKind = h.HeaderFirst;
    // With the entire log in one picture, a continuous log ends with its last-page footer; a paged
    // log uses its first-page footer.
    o.footerKind = h.Continuous ? h.FooterLast : h.FooterFirst;
    if (!dialogs().MetafileOptions(this, o))
        return;
    o.fileName = ExportPath(o.fileName);
    Busy busy(this);
    ExportMetafile(*m_renderer, o);
}

QString TCorscopeFrm::FirstFreeFileName(const QString& folder, const QString& pattern)
{
    const QDir dir(folder);
    // Counts up from 0 until a name is free: with ~temp0.bmp and ~temp1.bmp present, the result is
    // ~temp2.bmp. Nothing is created here.
    for (int n = 0;; ++n) {
        const QString name = dir.filePath(pattern.arg(n));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Returns the path of the picture written, also when the page-layout program was not started. An
// empty string means there was no log to export or no file appeared.
QString TCorscopeFrm::handOver(bool entireLog)
{
    if (NoPages || !m_renderer || m_renderer->Size() == 0)
        return QString();
    QDir().mkpath(gSystemFolder);
    TLogExportOptions o;
    o.page = CurrentPageIndex;
    if (entireLog) {
        const TQntHeader& h = m_renderer->header;
        o.fileName = FirstFreeFileName(gSystemFolder, QStringLiteral("~temp%1.emf"));
        o.format = TPictureFormat::Emf;
        o.entireLog = true;
        o.headerKind = h.HeaderFirst;
        o.footerKind = h.Continuous ? h.FooterLast : h.FooterFirst;
    } else {
        // The options here do not come from exportDefaults: the current page goes out at screen
        // resolution, and fields not set keep their TLogExportOptions defaults.
        o.fileName = FirstFreeFileName(gSystemFolder, QStringLiteral("~temp%1.bmp"));
        o.format = TPictureFormat::Bmp;
        o.bmpPixelFormat = 6;
        o.jpegQuality = 100;
        o.resolution = plat::Screen::pixelsPerInch();
    }
    {
        Busy busy(this);
        ExportLogPicture(*m_renderer, o);
    }
    // Success is judged by the file on disk. The name was free before the export, so a file found
    // now is not an older picture.
    if (!QFileInfo::exists(o.fileName)) {
        ShowWarning((entireLog ? QStringLiteral("Unable to create a temporary metafile - ")
                               : QStringLiteral("Unable to create a temporary bitmap - ")) +
                    o.fileName + QStringLiteral("\r\n") + QStringLiteral("\r\n") +
                    QStringLiteral("Check your folder priveledges."));
        return QString();
    }
    if (!PagenfoldPath.isEmpty() && QFileInfo(PagenfoldPath).isFile()) {
        // The quotes keep a path with spaces together as one parameter.
        RunProgramWithParameter(PagenfoldPath, QLatin1Char('"') + o.fileName + QLatin1Char('"'));
        // The destructor deletes the files in this list. A picture that was not handed over is not
        // added, so it stays where the message says it is.
        m_handedOver << o.fileName;
        // Removed as the viewer closes; an end that closes no window (a
        // lost display) removes it too.
        plat::NoteTemporaryFile(o.fileName);
    } else
        ShowInfo(QStringLiteral("The picture was written to ") + o.fileName +
                 QStringLiteral(". The page-layout program Pagenfold14 was not started: its path is not set up or "
                                "the program is missing."));
    return o.fileName;
}

QString TCorscopeFrm::CurrentPage1Click()
{
    return handOver(false);
}

QString TCorscopeFrm::EntireLog1Click()
{
    return handOver(true);
}
