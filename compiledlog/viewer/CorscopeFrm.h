#pragma once
// The viewer window "Corscope 7": shows one compiled log page by page, reads
// depths under the pointer, saves the log under another name, prints it at
// true size, limits the depth units per page, shows part of the depth range
// and magnifies the page.
//
// The caller (main window, data editor) sets FileName and Saved and calls
// OpenLog, CreateCanvas(false, false), CountPages and PlotPage in this order.
// A log is temporary when the program made it (a compile's output, a log
// recovered at the start shown from a working copy), no one has saved it yet
// and it is marked so (MarkTemporaryLog): the viewer offers Save As for it and
// deletes its file when it closes. Its name decides nothing: a user's log in "Surveys~QNorth/" is the user's.
//
// Opening, counting and drawing pages never write the log's file; only the
// custom page length and the page dimensions of "Open with Page Dimensions"
// change it, on the user's command.

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "compiledlog/CorvObject.h"
#include "compiledlog/LogExport.h"
#include "foundation/ui/ProgramEnd.h"

enum class TBmpOpsMode;

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollArea;
class QToolBar;
class TMagFrm;
class TViewerDialogs;
struct TResourceReport;

namespace plat {
class QPainterCanvas;
}

// The page bitmap of the viewer: paints the page picture and reports the
// pointer's row.
class TPageImage : public QWidget {
    Q_OBJECT
public:
    explicit TPageImage(QWidget* parent = nullptr);
    void setPicture(QImage* picture);
    QImage* picture() const { return m_picture; }

signals:
    void pointerMoved(int x, int y, bool rightButton);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QImage* m_picture = nullptr;
};

// The page-layout program the hand-over starts: the file the registry value
// Pagenfold14 "FilePath" (local machine, "SOFTWARE\Kelvane") names when it
// exists, else "Pagenfold14" in `programFolder` (the programs are installed
// and built side by side); empty when neither exists.
QString FindPagenfoldProgram(const QString& programFolder);

class TCorscopeFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit TCorscopeFrm(QWidget* owner = nullptr);
    ~TCorscopeFrm() override;

    // ---- fields --------------------------------------------------------
    double InitialTopDepth = 0;
    double InitialBaseDepth = 0;
    std::int32_t PrinterVertPPI = 0;
    std::int32_t PrinterHorzPPI = 0;
    double PrintableWidth = 0;
    double PrintableHeight = 0;
    QString PagenfoldPath;
    bool Saved = false;
    QString FileName;
    // Where the PDF file printer writes; empty: beside the log under its
    // name. A batch run of a temporary log prints beside its data file.
    QString PdfFileName;
    // The file a print to a file writes unless the user names another:
    // PdfFileName, else DefaultPrintFile of the log (beside it under its
    // name; a compile's log in the System folder prints to "Untitled.pdf" in
    // the user's folder).
    QString PrintFileName() const;
    std::int32_t CurrentPageIndex = 0;
    bool NoPages = true;

    // ---- operations of the main window and the data editor --------------
    bool OpenLog();
    // Whether closing or opening another log would lose a plot the user may
    // want to keep: a log shown and not saved (an empty viewer has none).
    bool HasPlotToSave() const;
    // The close prompt: a plot to save asks "Do you want to save the current
    // plot [...]?" (Yes, No, Cancel). True when the plot may go: it was
    // saved, No was answered, or there was nothing to ask. The saved flag
    // is left to the caller: a load or an exit cancelled later keeps the
    // question for the next time.
    bool MayDropPlot();
    // The program ends without its user (a signal, a lost display): a log
    // compiled and not saved is copied to the recovery folder (the copy's
    // name added to `kept`); false when it could not be copied.
    bool KeepForRecovery(bool orderly, QStringList& kept);
    // A recovery copy offered at the start and taken: the log it holds is
    // shown from a temporary copy of its own, as a compiled log not yet
    // saved, titled by its name with the mark that it is recovered; the
    // recovery copy stays until the log is saved under a name or dropped
    // by the user. False, the copy left as it is, when it cannot be shown.
    bool TakeRecoveredCopy(const QString& copy);
    bool CreateCanvas(bool checkPageSize, bool askPageSize);
    void CountPages();
    void PlotPage();
    void BringToView();
    // Prints; with `interactive` (a menu or button) the print dialog is shown,
    // without it every page is printed once.
    void Print1Click(bool interactive);

    // ---- commands --------------------------------------------------------
    void Open1Click();
    void OpenwithPageDimensions1Click();
    // Save As; true when the log was saved.
    bool SaveAs1Click();
    // Save for the close prompt: Save As for a temporary log; the result is
    // the saved flag.
    bool Save();
    void PageDown1Click();
    void PageUp1Click();
    void PageNumBTNClick();
    void CustomPageBreaks1Click();
    void SelectInterval1Click();
    void MagnifierBtnClick(bool down);
    void Copy1Click();
    void CopyDepth1Click();
    // Reads the printer's resolution and printable page (the settings' page
    // without a printer).
    void ReadPrinterPage();

    // ---- state read by the main window, tests and exports ---------------
    corv_object* Renderer() const { return m_renderer.get(); }
    // The page bitmap (the page drawn last).
    const QImage& PageBitmap() const { return m_pageImage; }
    bool LowColorPage() const { return m_lowColor; }
    QString PagePanelText() const;
    QString DepthText() const;
    TMagFrm* Magnifier() const { return m_magnifier; }
    QScrollArea* ScrollBox() const { return m_scrollBox; }
    TPageImage* PageImage() const { return m_image; }
    QToolBar* ToolBar() const { return m_toolBar; }
    bool Printing() const { return m_printing; }
    // True when the log is a temporary log this program made and marked.
    static bool IsTemporaryLog(const QString& fileName);
    // Marks a log the program made as temporary (the compiles that hand a
    // viewer their output); Unmark: the file was saved, deleted or is gone.
    static void MarkTemporaryLog(const QString& fileName);
    static void UnmarkTemporaryLog(const QString& fileName);
    // The log as the user knows it in messages: the file, or for a
    // temporary log the window's name for it ("untitled1").
    QString LogDisplayName() const;
    // Moves the pointer over the page bitmap (the depth read-out).
    void Image1MouseMove(int x, int y, bool rightButton);
    // The enabled state of the menu commands as their menus would show them.
    struct CommandState {
        bool print, exportItems, saveAs, copyPage, copyDepth, pageDown, pageUp, gotoPage, pageLength, interval,
            magnify, customPageChecked;
    };
    CommandState Commands();

    // ---- hooks -------------------------------------------------------------
    // The dialogs the viewer asks through (the interactive ones by default).
    void setDialogs(TViewerDialogs* dialogs);
    TViewerDialogs& dialogs() const;
    // How viewers make their renderer (tests give one without libraries).
    static void SetRendererFactory(std::function<std::unique_ptr<corv_object>()> factory);
    // The largest page bitmap in bytes (tests lower it).
    static void SetPageBitmapLimit(std::int64_t bytes);
    // The picture export commands of the Export menu.
    enum class ExportKind { Metafile, Bmp, Jpeg, Png, Tiff, HtmlTable, PagenfoldCurrentPage, PagenfoldEntireLog };
    void RunExport(ExportKind kind);
    void BMP1Click();
    void JPEG1Click();
    void PNG1Click();
    void IFF1Click();
    void HTMLTable1Click();
    void WMF1Click();
    // The hand-over to the page-layout program: the current page as a BMP
    // or the whole log as an EMF in the user's System folder, passed to the
    // program at PagenfoldPath; the viewer removes the pictures it handed
    // over when it closes. Without the program the picture stays and a
    // message says where it is. Returns the picture written, or empty.
    QString CurrentPage1Click();
    // The file an export writes for the name the user gave: a name without
    // a folder lies in ExportFolder(): where a print to a file goes (beside
    // the log; for a compile's log in the System folder, beside its data
    // file or in the user's folder).
    QString ExportPath(const QString& name) const;
    QString ExportFolder() const;
    QString EntireLog1Click();
    // The first `pattern` name (with %1 for the number, from 0) that does not
    // exist in the folder.
    static QString FirstFreeFileName(const QString& folder, const QString& pattern);

    // The resource warning's texts for a printable page (inches).
    static TResourceReport ResourceReport(double printableWidth, double printableHeight, int screenPpi,
                                          int screenBitsPerPixel);

signals:
    void pageDrawn();

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void buildWindow();
    void buildMenus();
    void placeFromSettings();
    std::unique_ptr<corv_object> makeRenderer();
    // Sizes the page bitmap; false when no bitmap can be made at all.
    bool sizePageBitmap(int width, int height);
    void giveRendererScreen();
    void updatePageControls();
    void updateMenus();
    void setCaptionFile(const QString& name);
    void openFromDialog(bool askPageSize);
    void resourceFailure();
    void finishClose();
    void deleteTemporaryFile(const QString& name);
    // Why the log cannot be divided into pages as its header now stands
    // (empty when it can); the count is left as it came out.
    QString pageCountProblem();
    // The export options with the values every raster command starts from.
    TLogExportOptions exportDefaults(const QString& extension) const;
    void runPictureExport(TBmpOpsMode mode, TLogExportOptions options);
    QString handOver(bool entireLog);
    // The pixels per inch of the page bitmap: the screen's, fewer for a
    // page too large for the bitmap's bound.
    double screenPpi() const;

    std::unique_ptr<corv_object> m_renderer;
    QImage m_pageImage;
    std::unique_ptr<plat::QPainterCanvas> m_pageCanvas;
    bool m_lowColor = false;
    bool m_printing = false;
    bool m_closing = false;
    // The pictures handed to the page-layout program. The program takes its
    // own copy when it starts; they are removed when the viewer closes.
    QStringList m_handedOver;
    bool m_destroyed = false;
    TViewerDialogs* m_dialogs = nullptr;
    programend::RecoveredWork m_recovered;

    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scrollBox = nullptr;
    TPageImage* m_image = nullptr;
    QLabel* m_pagePanel = nullptr;
    QLineEdit* m_depthEd = nullptr;
    QCheckBox* m_elevationCb = nullptr;
    TMagFrm* m_magnifier = nullptr; // a child window: lives as long as the viewer

    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_exportMenu = nullptr;
    QAction* m_open = nullptr;
    QAction* m_openDims = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_print = nullptr;
    QAction* m_close = nullptr;
    QAction* m_copy = nullptr;
    QAction* m_copyDepth = nullptr;
    QAction* m_pageDown = nullptr;
    QAction* m_pageUp = nullptr;
    QAction* m_gotoPage = nullptr;
    QAction* m_customPage = nullptr;
    QAction* m_interval = nullptr;
    QAction* m_magnify = nullptr;
    QAction* m_mainWindow = nullptr;
    QAction* m_help = nullptr;
    QAction* m_pagenfold = nullptr;
    QList<QAction*> m_exportActions;
    // Toolbar buttons that follow their menu items.
    QAction* m_pageLengthBtn = nullptr;
};
