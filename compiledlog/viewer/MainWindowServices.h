#pragma once
// What a viewer window needs of the program's main window: the Window menu
// entries of the viewers, the active viewer, the file-tree refresh after Save
// As, the page setup dialog, bringing the main window to front and its help
// action. The shell's main window implements this interface and installs
// itself with SetMainWindowServices; until then TDefaultMainWindowServices
// serves (a plain list of viewers, no file tree, a small page setup dialog).

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>

class QMenu;
class QWidget;
class TCorscopeFrm;

// The page setup values EditPageSize edits (inches; orientation 0 portrait,
// 1 landscape).
struct TPageSizeEdit {
    double pageHeight = 0;
    double pageWidth = 0;
    std::uint8_t orientation = 0;
    double printableHeight = 0;
    double printableWidth = 0;
    double logPageWidth = 0;
    double logPageHeight = 0;
};

class TMainWindowServices {
public:
    virtual ~TMainWindowServices() = default;

    // The main window itself (owner of the viewers); may be null.
    virtual QWidget* MainWindow() const = 0;
    // Creates a viewer, lists it in the Window menu and makes it the active
    // viewer; shows it when asked. False (after the error) when it cannot be
    // made.
    virtual bool NewCorscope(bool show) = 0;
    // The viewer that was activated (or created) last, or null.
    virtual TCorscopeFrm* ActiveViewer() const = 0;
    virtual void SetActiveViewer(TCorscopeFrm* viewer) = 0;
    // The Window-menu entry of the viewer takes its caption.
    virtual void RenameViewMenuItem(TCorscopeFrm* viewer) = 0;
    // The Window-menu entry of the viewer goes.
    virtual void RemoveViewMenuItem(TCorscopeFrm* viewer) = 0;
    // Refills the file tree from the main window's folder (no sender).
    virtual void FolderEdChange() = 0;
    // The modal page setup dialog; true on OK with the edited page height,
    // width and orientation.
    virtual bool EditPageSize(TPageSizeEdit& values) = 0;
    // Brings the main window to front.
    virtual void BringMainWindowToFront() = 0;
    // The main window's help action (context id of the caller).
    virtual void HelpTopicSearch(int helpContext) = 0;
    // The data-file reopen history takes the file (an existing entry moves to
    // the top).
    virtual void AddToHistory(const QString& file) { (void)file; }
    // The "&Reopen" menu of the data-file history, which a data editor lends
    // into its own File menu; null when the main window has none.
    virtual QMenu* ReopenMenu() { return nullptr; }
};

// The installed services (the default ones until the main window installs
// its own).
TMainWindowServices& MainWindowServices();
// Installs services (not owned); nullptr returns to the default ones.
void SetMainWindowServices(TMainWindowServices* services);

// The services of a program whose main window does not list viewers yet.
class TDefaultMainWindowServices : public TMainWindowServices {
public:
    // `mainWindow` owns the viewers when given.
    explicit TDefaultMainWindowServices(QWidget* mainWindow = nullptr);
    ~TDefaultMainWindowServices() override;

    QWidget* MainWindow() const override { return m_mainWindow; }
    void setMainWindow(QWidget* w) { m_mainWindow = w; }
    bool NewCorscope(bool show) override;
    TCorscopeFrm* ActiveViewer() const override;
    void SetActiveViewer(TCorscopeFrm* viewer) override;
    void RenameViewMenuItem(TCorscopeFrm* viewer) override;
    void RemoveViewMenuItem(TCorscopeFrm* viewer) override;
    void FolderEdChange() override {}
    bool EditPageSize(TPageSizeEdit& values) override;
    void BringMainWindowToFront() override;
    void HelpTopicSearch(int helpContext) override;

    // The Window-menu entries, newest first: the viewer and its caption.
    struct Entry {
        QPointer<TCorscopeFrm> viewer;
        QString caption;
    };
    const QList<Entry>& Entries() const { return m_entries; }
    // Viewers created so far (the number in "Corscope 7 - untitled<n>").
    int ViewerCounter() const { return m_counter; }

private:
    QWidget* m_mainWindow = nullptr;
    QPointer<TCorscopeFrm> m_active;
    QList<Entry> m_entries;
    int m_counter = 0;
};

// The cascade position of the n-th new viewer (n from 0) of the given width
// on a screen of the given width and pixels per inch: (n + 2) x (ppi div 4),
// or 0 when the window would pass the screen's right edge.
int NewViewerPosition(int counter, int viewerWidth, int screenWidth, int pixelsPerInch);

// Creates the n-th new viewer (n from 0), owned by `owner`: caption
// "Corscope 7 - untitled<n>", placed at its cascade position and kept inside
// the work area. When it cannot be made: the error "Unable to create a new
// Corscope Window. ..." and null.
TCorscopeFrm* CreateViewerWindow(QWidget* owner, int counter);

// Opens each compiled log in a viewer of its own, as the main window's Open
// command does: a new viewer, the file name, saved, OpenLog, CreateCanvas
// (false, false), caption "Corscope 7 - " + the file for a ".qnt" file,
// CountPages, PlotPage. A viewer whose file fails to open stays open and
// empty. Returns the viewers.
QList<TCorscopeFrm*> OpenLogFiles(const QStringList& files);
// Shows a compiled log's recovery copy in a viewer of its own as work not
// yet saved (TCorscopeFrm::TakeRecoveredCopy); the viewer, or null (the
// viewer closed again) when the copy cannot be shown.
TCorscopeFrm* OpenRecoveredLog(const QString& copy);
