#pragma once
// The questions a viewer window asks through dialogs of its own: the open and
// save file dialogs, the print dialog, custom page length, go to page, the
// depth interval and the resource warning. The interactive implementation
// shows the dialogs; without a display (tests, batch runs) every dialog is
// answered with Cancel, so nothing ever waits on a hidden window. Tests
// install a scripted implementation on a viewer.

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;
struct TLogExportOptions;
enum class TBmpOpsMode;

struct TPrintRange {
    int fromPage = 1; // 1-based
    int toPage = 1;
    bool allowRange = false; // more than one page: the dialog offers a range
    // The file a print to a file writes unless the user names another (a
    // name typed without a folder goes beside it).
    QString outputFile;
};

struct TResourceReport {
    QString caption;   // the window's caption
    QString sizeText;  // "Page Size: ..."
    QString colorText; // "Screen colors: ..."
    QString memoryText; // "Required Memory: ...k"
};

class TViewerDialogs {
public:
    virtual ~TViewerDialogs() = default;
    // "Open a Compiled Log": an existing file, or empty on Cancel.
    virtual QString OpenFileName(QWidget* parent, const QString& folder);
    // "Save Compiled Log As...": the chosen name as typed, or empty on Cancel.
    virtual QString SaveFileName(QWidget* parent, const QString& folder);
    // The print dialog on the printer; true on OK with the range.
    virtual bool PrintDialog(QWidget* parent, QPrinter& printer, TPrintRange& range);
    // Custom page length (ExecutePageBreaks); true on OK.
    virtual bool PageBreaks(QWidget* parent, bool& enabled, double& unitsPerPage);
    // Go to page: value in and out (1-based), maximum = page count.
    virtual bool GotoPage(QWidget* parent, int maximum, int& value);
    // Depth interval (ExecuteDepthInterval).
    virtual bool DepthInterval(QWidget* parent, double& top, double& base, double initialTop, double initialBase);
    // The resource warning window, modal.
    virtual void ResourceWarning(QWidget* parent, const TResourceReport& report);
    // The raster export options (TBMPOpsFrm in a mode): values in and, on
    // OK, out. The page bitmap's size serves the file-size estimate.
    virtual bool PictureOptions(QWidget* parent, TBmpOpsMode mode, int pageWidthPx, int pageHeightPx,
                                TLogExportOptions& values);
    // The metafile options (TWMFDlg).
    virtual bool MetafileOptions(QWidget* parent, TLogExportOptions& values);

protected:
    // True when dialogs may be shown (an interactive responder is installed).
    static bool Interactive();
};

// The shared interactive implementation.
TViewerDialogs& DefaultViewerDialogs();

// The compiled-log filter of the Open and Save dialogs.
QString CompiledLogFilter();
