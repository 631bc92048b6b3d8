#pragma once
// The page window of Pagenfold14: the page in a paint box inside a scroll box
// with a ruler above and to the left, the layer tree, the tool bar, the
// status bar, the main menu and the object and layer pop-up menus. It drives
// the page (QWPage.h) with the mouse tools, the file, print and export
// commands, the layer and Edit commands, and the options dialogs.
//
// The paint box keeps a picture of what is on screen (the visible part of
// the page); the page draws into it through a screen context, and rubber
// shapes, move outlines and the snap marker are drawn into it in the not-XOR
// mode, so drawing a shape again erases it.

#include "foundation/ui/ProgramEnd.h"
#include "pagelayout/QWLayerTree.h"
#include "pagelayout/QWMouseAction.h"
#include "pagelayout/QWPage.h"
#include "pagelayout/QWPageOutput.h"
#include "pagelayout/QWUndo.h"
#include "platform/DoubleClicks.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QTimer;
class QMenu;
class QPrinter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TScaledRuler;
class TScrollTrack;

namespace plat {
class QPainterCanvas;
}

namespace qw {

class TQWReportFrm;

// The paint box: shows the screen picture and hands the mouse to the window.
class TQWPaintBox : public QWidget {
public:
    explicit TQWPaintBox(TQWReportFrm* owner);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    TQWReportFrm* m_owner;
};

// What the window asks the user besides messages; tests answer without
// windows. Each default opens the program's dialog.
struct TQWReportDialogs {
    // A document to open (empty: cancelled).
    std::function<QString(QWidget*)> OpenDocument;
    // A file name to save the document as (empty: cancelled).
    std::function<QString(QWidget*)> SaveDocument;
    // The metafile export's file and whether it is enhanced.
    std::function<bool(QWidget*, const QString& folder, QString& file, bool& enhanced)> SaveMetafile;
    // The options of the bitmap, JPEG and PNG exports: the file name given
    // back has passed ExportTargetAccepted (the dialog's OK asked it).
    std::function<bool(QString& file, int& pixelFormat, int& resolution)> BitmapOptions;
    std::function<bool(QString& file, int& imageFormat, int& resolution, int& quality)> JpegOptions;
    std::function<bool(QString& file, int& compression, bool& progressive, bool& transparent,
                       plat::COLORREF& transparentColor, int& resolution)>
        PngOptions;
    // The print dialog on the printer; false when cancelled.
    std::function<bool(QWidget*, QPrinter&)> Print;
    std::function<bool(int& xRes, int& yRes, int& horzOffset, int& vertOffset, int& pageWidth, int& pageHeight,
                       int& printWidth, int& printHeight, int& units)>
        PageSetup;
    std::function<bool()> ProgramFiles;
    std::function<bool()> Configuration;
    std::function<void()> About;
    // The layer chosen from the names (preselected -1: none); -1 when
    // cancelled.
    std::function<int(const QStringList& names, int preselected)> SelectLayer;
};

class TQWReportFrm : public QMainWindow {
public:
    explicit TQWReportFrm(QWidget* parent = nullptr);
    ~TQWReportFrm() override;

    TQWReportDialogs Dialogs;

    // Start-up after the window is shown: defaults, undo, first layer, page,
    // units, library check and the command-line argument (empty: none).
    void FormShow(const QString& startPath = QString());

    // The page, the tool state and the window state.
    TQWPage& Page() { return *m_page; }
    TMouseEvent& Tool() { return m_tool; }
    TUndo& Undo() { return m_undo; }
    TDraw& ScreenDraw() { return *m_draw; }
    TQWPaintBox* PaintBox() const { return m_paintBox; }
    TScrollTrack* Scroller() const { return m_scroller; }
    QTreeWidget* LayerList() const { return m_layerList; }
    TScaledRuler* TopRuler() const { return m_topRuler; }
    TScaledRuler* LeftRuler() const { return m_leftRuler; }
    int ActiveLayer() const { return m_activeLayer; }
    const QString& DocumentName() const { return m_documentName; }
    // The file a print to a file writes unless the user names another: the
    // document's name with ".pdf" beside it, or "Untitled.pdf" in the
    // document folder.
    QString PrintFileName() const;
    bool Modified() const { return m_modified; }
    bool SnapOn() const;
    void SetSnapOn(bool on);
    QString StatusText(int panel) const;
    // The action of a menu item or button by its object name ("Save1",
    // "RectBtn", ...); nullptr when there is none.
    QAction* ActionNamed(const QString& name) const;
    QMenu* MenuNamed(const QString& name) const;
    QToolButton* ToolButton(int action) const;

    // Mouse on the paint box (device points of the paint box).
    // A press at (x, y) of the paint box. `time` is the input's timestamp
    // (ms), which decides a double click; a press without one (time < 0) is
    // never part of a double click. `doubleClickEvent`: the window system's
    // double-click event that came without its press, the double click.
    void PaintBoxMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y, qint64 time = -1,
                           bool doubleClickEvent = false);
    // Whether a double-click event at `time` follows the press of its time,
    // which has acted already.
    bool IsEchoOfPress(qint64 time) const { return m_clicks.IsEchoOfPress(time); }
    void PaintBoxMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void PaintBoxMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ActionClick(int action);
    void ToolChanged();
    void FormKeyDown(int key, bool autoRepeat = false);
    // The keys the window takes itself (its key filter: F2 and the arrows
    // that move the chosen objects; Escape ends a drawing tool), as
    // QKeySequence's portable texts. The window lists them in its "ownKeys"
    // property: what a user can press in it.
    static QStringList OwnKeys();
    void FormKeyUp(int key);
    void FormMouseWheel(bool down);
    void SnapOnBtnClick();
    void OnScroll();

    void RedrawPage();
    void DrawObject(TQWGObject& object);
    void SetModified(bool m);
    void SetUnits(int units);
    void UpdateTitle();
    bool QuerySave();
    // Writes the page, when modified, as a recovery copy (the program ends
    // without its user) and adds the copy's name to `kept`; false when it
    // could not be written.
    // `orderly`: false when the windows can no longer be used (a name being
    // typed in the layer tree then goes to the page without them).
    bool KeepForRecovery(bool orderly, QStringList& kept);
    void ActualSize1Click();
    void FittoPage1Click();

    // File commands.
    void New1Click();
    void OpenDocument(const QString& file, bool append);
    // Opens a recovery copy as the work it holds: modified, tied to no file
    // (its Save asks for a place) and shown by the document's own name as
    // recovered; false when the copy could not be read.
    bool OpenRecoveredDocument(const QString& copy);
    // Reads a document after (append) or instead of the page's objects and
    // layers; false, with the page unchanged, when it cannot be read.
    bool ReadDocument(const QString& file, bool append);
    // Whether an object of the page names another file than the document
    // it was read from, chosen by the user for a missing one; the marks are
    // cleared.
    bool TakeReplacedLinks();
    void Open1Click(bool append);
    bool Save1Click();
    bool SaveAs1Click();
    // Writes the page to `file` as the Save commands do, the job named in
    // the title while it lasts.
    bool SavePage(const QString& file);
    void PrintSetup1Click();
    void Print1Click();
    void WindowsMetafile1Click();
    void Bitmap1Click();
    void JPEG1Click();
    void PNG1Click();
    void ProgramFiles1Click();
    void Configuration1Click();
    void StartWithFile(const QString& path);

    // Layer and Edit commands.
    void NewLayer();
    void ClearPage();
    void ActivateLayer(int node);
    void SetLayerVisible(int node, bool visible);
    void DeleteLayerClick();
    // A layer renamed in the tree (an empty name is refused and the old one
    // shown again), and a layer dragged to another node's place; both are
    // changes of the document that Undo takes back. The active layer stays
    // the one it was.
    void RenameLayer(int node, const QString& text);
    // The name a layer takes from what was typed for it (one line; none when
    // empty or its name already): empty when it takes none.
    QString TypedLayerName(int node, const QString& typed) const;
    // The node of the layer `id`: the node `at` when it is that layer's,
    // else the first with the id; -1 when the page has no such layer.
    int LayerNodeOf(int id, int at) const;
    // The node of the layer a tree node was made for (LayerNodeOf).
    int LayerNodeOf(QTreeWidgetItem* item) const;
    void MoveLayer(int from, int to);
    void DeleteLayerAt(int node);
    int CountLayerObjects(int node) const;
    void SelectlayerItems1Click();
    void SendtoBack3Click(bool toFront);
    void ChangeLayer1Click();
    void Undo1Click();
    void Cut1Click();
    void Copy1Click();
    void Paste1Click();
    void Delete1Click();
    void SelectAll1Click();
    // From the Edit menu (fromPopup false) or the object pop-up.
    void MoveObjectPosition(bool toFront, bool fromPopup);
    void Properties1Click();
    void Edit1Click();
    void GObjPopmenuPopup();
    void LayerPopupPopup();

    // Draws the screen picture onto the paint box (its paint event).
    void PaintScreen(QPainter& painter, const QRect& area);

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // A long job the window runs to its end before it takes input again (a
    // print, an export, a save): while it lasts the wait cursor shows and
    // the window's title names the job after the document ("... -
    // Printing"). The title reaches the window system at once, though the
    // job lets no event through, so the job is seen under way from outside
    // the window too (the user switching windows, a test).
    class JobUnderWay {
    public:
        JobUnderWay(TQWReportFrm& window, const QString& doing);
        ~JobUnderWay();
        JobUnderWay(const JobUnderWay&) = delete;
        JobUnderWay& operator=(const JobUnderWay&) = delete;

    private:
        TQWReportFrm& m_window;
    };
    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void SyncLayerTree();
    void ApplyZoomToWidgets();
    struct TScreenDrawing;
    void EnsureScreenPicture();
    void DrawPendingFrames();
    void FinishScreenDrawing();
    void EraseSnapMarker();
    void DrawSnapMarker();
    QPoint ScreenPoint(int x, int y) const;
    QString DocumentFolder() const;
    void ShowZoomPanel();
    void CreateObjectAt(int action, int x, int y);
    void NotAvailableYet(int action);
    TQWGObject* HitObject() const;
    void SetStatus(int panel, const QString& text);
    // An undo snapshot of the page as it is; the first that cannot be written
    // is reported, and the window goes on without them.
    bool SaveUndoSnapshot();
    void SaveWindowState();
    // `nameAccepted`: the options dialog that gave the name took it through
    // ExportTargetAccepted (and asked before a file there is replaced).
    bool ExportPicture(TExportKind kind, const QString& typed, const TExportOptions& options, bool nameAccepted = false);
    void RecordPopupHit();

    std::unique_ptr<TQWPage> m_page;
    TMouseEvent m_tool;
    TUndo m_undo;

    // Widgets.
    TScrollTrack* m_scroller = nullptr;
    TQWPaintBox* m_paintBox = nullptr;
    TScaledRuler* m_topRuler = nullptr;
    TScaledRuler* m_leftRuler = nullptr;
    TLayerTreeView* m_layerList = nullptr;
    QLabel* m_panels[6] = {}; // the sixth shows "Undo OFF" once snapshots cannot be written
    QMenu* m_objectPopup = nullptr;
    QMenu* m_layerPopup = nullptr;
    QAction* m_snapAction = nullptr;
    bool m_syncingTree = false;

    // The screen picture and its context.
    QImage m_screen;
    QPoint m_screenOrigin; // paint-box point of the picture's top-left pixel
    std::unique_ptr<plat::QPainterCanvas> m_canvas;
    std::unique_ptr<TDraw> m_draw;
    // Drawings of the screen picture under way: while one runs, the picture
    // and its context stay as they are, and a redraw asked for meanwhile is
    // made once it has ended.
    int m_screenDrawings = 0;
    bool m_redrawWanted = false;
    // Runs the work objects left for later (TDraw::DeferWork) once the
    // window has been idle for a moment.
    QTimer* m_deferTimer = nullptr;

    // Mouse and window state.
    bool m_mouseDown = false;
    // The polyline or polygon being drawn point by point, until its tool ends.
    TQWGObject* m_drawnShape = nullptr;
    bool m_modifiedBeforeShape = false;
    QString m_snapshotBeforeShape;
    // Ends the shape being drawn: one with fewer points than its kind needs
    // (two for a polyline, three for a polygon) leaves the page. True when
    // it left.
    bool EndDrawnShape();
    TPoint m_anchor{0, 0};
    TPoint m_current{0, 0};
    TPoint m_snap{-999, 0};
    int m_hitIndex = -1;
    int m_popupHit = -1;
    QPoint m_popupPoint;
    int m_activeLayer = -1;
    QString m_documentName = QStringLiteral("UNKNOWN");
    // The folder of the page last opened, appended or saved (or the folder
    // the program was started on): where an untitled page's files go.
    QString m_lastFolder;
    // The recovery copy the page was opened from, until the work is safe.
    programend::RecoveredWork m_recovered;
    bool m_modified = false;
    // The job under way (JobUnderWay), named in the title; empty when none.
    QString m_jobUnderWay;
    double m_unitFactor = 1.0;
    plat::DoubleClicks m_clicks;
    bool m_shown = false;
    bool m_moveOutlineShown = false;
    bool m_rubberShown = false;
};

// The caption of a new window: "Pagenfold14 " and the version text, with
// " - " and the document for a named one.
QString ReportTitle(const QString& documentName);

// Installs the options dialogs of texts, text blocks, symbols, the three
// legends and scale bars for the window's dispatcher.
void InstallKindOptionsDialogs();

// The program's start-up: application title, version text, message
// responder, the shape dialogs, and the window shown with the first argument
// (if any).
std::unique_ptr<TQWReportFrm> StartPagenfold(const QStringList& arguments);
// Runs the program: the window shown with the first argument (if any);
// returns the application's exit code.
int RunPagenfold(const QStringList& arguments);

} // namespace qw
