#pragma once
// The main window of Corvane7: the file panel on the left (a folder and its
// data files, project-database boreholes, designs and compiled logs), tabs
// hosting the log designer and data editors, the menus of the program, the
// Window menu of the viewer windows and the status bar with the settings of
// the next compile. It provides the services the viewers and the data
// editor need of the main window.

#include "compiledlog/viewer/MainWindowServices.h"

#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QRect>
#include <QPointer>
#include <QStringList>

#include "shell/BatchRun.h"
#include "foundation/ui/WindowUtils.h" // FitWindowToScreen
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QToolButton;
class TCorscopeFrm;
class TLogEditFrm;
class THistoryList;
class TTabForm;
class TCommands;
class TUrlGrabber;
enum class TTabKind;

class TQN2007MainFrm : public QMainWindow, public TMainWindowServices {
    Q_OBJECT
public:
    // 0 normal start, 1 batch run, 2 open the file named on the command line.
    // 3: the refused "TERRAVEX=" request, which ends the program.
    enum StartModes { smNormal = 0, smBatch = 1, smOpenFile = 2, smRefused = 3 };

    explicit TQN2007MainFrm(QWidget* parent = nullptr);
    ~TQN2007MainFrm() override;

    // FormShow: geometry, folder, designer tab, first data-editor tab and
    // the start mode's action; then the window is shown.
    void Start();

    // ---- main-window services --------------------------------------------
    QWidget* MainWindow() const override { return const_cast<TQN2007MainFrm*>(this); }
    bool NewCorscope(bool show) override;
    TCorscopeFrm* ActiveViewer() const override;
    void SetActiveViewer(TCorscopeFrm* viewer) override;
    void RenameViewMenuItem(TCorscopeFrm* viewer) override;
    void RemoveViewMenuItem(TCorscopeFrm* viewer) override;
    void FolderEdChange() override { FolderEdChanged(false); }
    bool EditPageSize(TPageSizeEdit& values) override;
    void BringMainWindowToFront() override;
    void HelpTopicSearch(int helpContext) override;
    void AddToHistory(const QString& file) override;
    QMenu* ReopenMenu() override { return m_reopenMenu; }


    // ---- operations ------------------------------------------------------
    void AddViewMenuItem(const QString& caption, TCorscopeFrm* viewer);
    void UpdateStatusBar();
    // Refills the tree for the folder; `expand` (a sender: the folder edit or
    // "Refresh Files") expands every node.
    void FolderEdChanged(bool expand);
    void SetFolder(const QString& folder);
    void OpenFiles();
    void OpenDataFiles(const QStringList& files, bool blankSeparated);
    QList<TCorscopeFrm*> OpenLogFiles(const QStringList& files);
    void OpenDbBoreholes(const QList<QPair<QString, int>>& boreholes);
    // Opens the files as the Open dialog does for its filter entry K (1..5
    // of the long filter: design, old design, data, space-delimited data,
    // compiled logs).
    void OpenChosenFiles(const QStringList& files, int entry);
    void CompileSelectedFiles1Click();
    void CompileDataFiles(const QStringList& files);
    void CompileDbBoreholes(const QList<QPair<QString, int>>& boreholes);
    void ShowCompileErrors(const QStringList& lines);
    void MergeTabMenu();
    // Opens a hosted form in a new tab (an empty tab when no form of that
    // kind is registered); the form, or null.
    TTabForm* CreateTab(TTabKind kind);
    // Closes the tab after asking its form (unless the form has agreed
    // already: `ask` false); false when the form refused.
    bool CloseTab(int index, bool ask = true);
    // True when "Compile All..." may run: two or more data editors are open.
    bool CompileAllEnabled() const;
    // The designer's tab made active, or opened when it is closed.
    bool ShowDesignerTab();
    // A new data editor tab holding a data template of the current design;
    // the tab goes again when no template could be built.
    bool NewDataTemplate();
    // The main window's actions by object name (what the hosted forms get).
    QHash<QString, QAction*> HostActions() const;
    const QList<QAction*>& AllActions() const { return m_actions; }
    void Window1Click();
    void Cascade1Click();
    void DisplayLogs1Click();
    void FileTree1Click();
    void SelectAllClick(bool state);
    void OpenSelectedFiles();
    void ReopenClick(int index);
    // The batch run of a "BATCH=" start with the data-editor form of the
    // first tab; ends the program unless the log is to stay on screen.
    void RunBatchFile(TTabForm* editor);
    // "&Check for Updates..." (silent: the start-up check).
    void CheckForUpdates(bool silent);
    // The update check, once the first check has made it (else null).
    TUrlGrabber* UpdateGrabber() const { return m_updates; }

    // ---- state read by others and by tests --------------------------------
    QPointer<TCorscopeFrm> ViewerWindow;
    int StartMode = smNormal;
    QString StartFile; // the file of start mode 2
    TBatchOutcome BatchOutcome; // how the batch run ended
    THistoryList* History() const { return m_history.get(); }
    QTreeWidget* FileTv() const { return m_fileTv; }
    QTabWidget* PageCtrl() const { return m_pageCtrl; }
    QLineEdit* FolderEd() const { return m_folderEd; }
    QWidget* LeftPnl() const { return m_leftPnl; }
    QMenu* WindowMenu() const { return m_windowMenu; }
    QStringList StatusTexts() const;
    QList<QMenu*> MenuBarMenus() const;
    QList<TCorscopeFrm*> Viewers() const;
    QAction* ActionByName(const QString& objectName) const;
    // The file node of a category with that text, or null.
    QTreeWidgetItem* FileNode(int category, const QString& text) const;
    QStringList CheckedFiles(int category) const;
    // The lines the last compile error window showed.
    const QStringList& LastCompileErrors() const { return m_lastCompileErrors; }

    // The dialogs the main window asks through; tests replace them.
    struct Dialogs {
        // The minimal compile dialog (interval and depth sign); true on OK.
        std::function<bool(QWidget*, int helpContext)> compileOptions;
        // The Open dialog: the chosen files and filter entry (1-based, of the
        // long filter); false on Cancel.
        std::function<bool(QWidget*, bool designerOpen, QStringList& files, int& entry)> openFiles;
        // The options dialog on a tab (0 to 2); true on OK.
        std::function<bool(int tab)> options;
        // The page setup dialog; true on OK.
        std::function<bool()> pageSetup;
    };
    Dialogs& dialogs() { return m_dialogs; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildWindow();
    void buildMenus();
    void buildFilePopup();
    void classifyArguments();
    void fillTree(const QString& folder);
    void fileTvDblClick(QTreeWidgetItem* item);
    void fileTvContextMenu(const QPoint& pos);
    void pageCtrlChange(int index);
    void storeSettingsOnClose();
    bool closeQuery();
    void notAvailable(const QString& what);
    QString folderPath() const;
    TTabForm* activeTabForm() const;
    // The help context of the active tab's form, or the main window's.
    int activeHelpContext() const;
    void preview1Click();
    void aboutClick();
    void optionsClick(int tab);
    void restoreClick();
    void newDataEditorClick();
    void keywordEditorClick();
    void pageSetupClick();
    void placeHostActions(TTabForm* form);
    void giveDesignerTabItsCloseButton(QWidget* page);
    void fitToScreen();
    void compileAllClick();
    void runOnSelectedFiles(bool compile);
    QList<QPair<QString, int>> checkedBoreholes() const;
    QList<QTreeWidgetItem*> fileNodes(int category) const;

    QWidget* m_leftPnl = nullptr;
    QLineEdit* m_folderEd = nullptr;
    QToolButton* m_folderBtn = nullptr;
    QTreeWidget* m_fileTv = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_pageCtrl = nullptr;
    QList<QLabel*> m_statusPanels;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_toolsMenu = nullptr;
    QMenu* m_optionsMenu = nullptr;
    QMenu* m_windowMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_reopenMenu = nullptr;
    QMenu* m_filePopup = nullptr;
    QAction* m_showFileManager = nullptr;
    QAction* m_previewItem = nullptr;
    QAction* m_previewSep = nullptr;
    QAction* m_compileAll = nullptr;
    QList<QAction*> m_actions;
    // The tabs: the widget each holds, its form (null for an empty tab) and
    // its kind.
    struct TabEntry {
        QWidget* page = nullptr;
        TTabForm* form = nullptr;
        TTabKind kind;
    };
    QList<TabEntry> m_tabForms;
    // Closed tabs whose forms wait for the event loop to delete them; the
    // window deletes those still there when it goes.
    QList<QPointer<QWidget>> m_closedPages;
    // The designer's form when its tab is open.
    TTabForm* designerForm() const;
    // The form in a tab page; nullptr for an empty tab.
    TTabForm* formOf(const QWidget* page) const;
    // The data editor that holds a file; nullptr when none does.
    TLogEditFrm* dataEditorOf(const QString& file) const;
    void keepDesignerFirst();
    QList<QPair<QPointer<TCorscopeFrm>, QAction*>> m_viewerItems;
    // The viewers of the logs named on the command line, raised once the
    // main window shows.
    QList<QPointer<TCorscopeFrm>> m_startViewers;
    std::unique_ptr<THistoryList> m_history;
    int m_viewerCounter = 0;
    bool m_closed = false;
    bool m_shown = false;
    bool m_keepSettings = false;
    std::unique_ptr<TCommands> m_commands;
    TUrlGrabber* m_updates = nullptr;
    QStringList m_lastCompileErrors;
    Dialogs m_dialogs;
    std::unique_ptr<TDefaultMainWindowServices> m_pageSetup;
};

// The window the program runs with (null before it exists).
extern TQN2007MainFrm* gMainForm;

// The design-only open dialog (with the design preview while previews are
// enabled); true with the chosen file when confirmed. Nothing without a
// display.
bool OpenDesignDialog(QString& fileName, int helpContext);
// Display Logs: the client rectangles of `count` windows side by side on the
// work area, each window's frame (of the given margins) within its share.
QList<QRect> SideBySideClientRects(const QRect& work, int count, const QMargins& frame);

// The LAS import's new design placed in the open designer (after its save
// question; Cancel makes none) and saved under the chosen name; false when
// no designer is open, and the import writes the design file itself.
struct TLDFRec;
bool PlaceLasDesign(const QString& designFile, const std::vector<TLDFRec>& columns, int headerMode, double start,
                    double stop);


// Every command of a menu and its submenus (separators and submenu items
// left out).
QList<QAction*> MenuTreeActions(const QMenu* menu);

// "Y" for true, "N" for false (the batch run's report).
QChar YesNoChar(bool flag);
