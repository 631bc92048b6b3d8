#pragma once
// The log designer window: six section canvases (three header panes, the log
// body, two footer panes) under a horizontal ruler, the tool lists, the
// toolbar, the menus the main window merges, and the status panel. It owns
// the open design (its entities live in the section views of the
// controller), its file, its undo snapshots and its reopen history.

#include "design/DesignList.h"
#include "designer/Controller.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/TabForm.h"

#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include <QAction>
class QComboBox;
class QLabel;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class TRealSpinBox;
class THistoryList;
class TScaledRuler;
class TScrollTrack;
class TCordraftFrm;

// The paint box of one section.
class TSectionCanvas : public QWidget {
    Q_OBJECT
public:
    TSectionCanvas(TCordraftFrm* form, TDesignSectionView* view, QWidget* parent);
    TDesignSectionView* view() const { return m_view; }
    TDesignSection section() const { return m_view->section(); }
    // The topmost entity whose control box holds the point; nullptr when none.
    TldBase* EntityAt(const QPoint& p) const;

    // The mouse, as the window system delivers it (tests call these).
    void Press(const QPoint& p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});
    void Move(const QPoint& p, Qt::KeyboardModifiers mods = {});
    void Release(const QPoint& p, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {});

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    TCordraftFrm* m_form;
    TDesignSectionView* m_view;
    TldBase* m_pressed = nullptr;
};

class TCordraftFrm : public QWidget, public TTabForm {
    Q_OBJECT
    // The keys the designer takes itself (DesignerKey), as QKeySequence's
    // portable texts: what a user can press in it.
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
    // It takes every Ctrl key besides, also those it does nothing with: why.
    Q_PROPERTY(QString takesEveryCtrlKey READ TakesEveryCtrlKey CONSTANT)
public:
    explicit TCordraftFrm(QWidget* parent = nullptr);
    ~TCordraftFrm() override;

    // TTabForm
    QWidget* TabWidget() override { return this; }
    QString TabCaption() const override;
    QList<MenuGroup> TabMenus() override;
    bool CanCloseTab() override;
    bool KeepForRecovery(bool orderly, QStringList& kept) override;
    void TabActivated(bool active) override;
    void PlaceHostActions(const QHash<QString, QAction*>& actions) override
    {
        m_hostOpen = actions.value(QStringLiteral("Open1"));
    }
    int HelpContext() const override;
    void TabClosed() override;
    bool OpenFile(const QString& file, bool blankSeparated) override;

    TldController& Controller() const { return *m_controller; }
    TXLDFHeader DesignHeader;
    // The sorted edit-text group names kept with the design ("Default" in a
    // new design); the edit text dialog offers and extends them.
    QStringList& EntityGroups() { return m_groups; }

    // ---- design files ----
    // The question before the design's edits would go: Yes saves, No drops
    // them, Cancel (also Escape and the close box) keeps them; false for
    // Cancel or a save that failed.
    bool QuerySaveChanges();
    void ClearDesign(bool keepScroll);
    bool OpenDesign(const QString& file);
    bool OpenAsCurrentDesign(const QString& file);
    // A recovery copy offered at the start and taken: the design it holds
    // becomes the designer's, modified and tied to no file (its Save asks
    // for a place); the design current for compiles stays as it was until
    // the work is saved under a name. False, the copy left as it is, when
    // the open design's question was cancelled or the copy cannot be read.
    bool TakeRecoveredCopy(const QString& copy);
    // The design shown is recovered work no file holds yet.
    bool RecoveredWithoutFile() const;
    // Whether the settings' design `current` is another design than the
    // one shown (one to load when the designer shows or is asked to).
    bool IsOtherDesign(const QString& current) const;
    void LoadCurrentDesign();
    // After `refused` was refused: the design `shown` stays current, or with
    // none shown the shipped default design, or none; the settings follow.
    void keepUsableDesign(const QString& refused, const QString& shown);
    bool SaveDesign(bool forUndo);
    // The header a save writes: the sections' heights as drawn, the page,
    // the grid and the units of the settings.
    void FillDesignHeader(TXLDFHeader& hdr, int h1, int h2, int f1, int f2, int rp);
    void Save1Click();
    void Saveas1Click();
    void New1Click();
    void Open2Click();
    // The design-only open dialog, its design made current.
    void OpenDesignFile();
    void HistoryListLoad(int index);
    void UpdateDesignCaption();
    void AddToHistory(const QString& file);
    void CreateNewDataTemplate1Click();
    // The save dialog's check of a chosen name: a name without extension
    // takes ".ldfx"; another extension is saved only when the user agrees.
    bool LogDSaveDlgCanClose(QString& name);
    THistoryList& History() const { return *m_history; }

    // ---- undo ----
    void PushUndoState();
    void UndoLastChange();
    void ClearUndoFiles();
    const QStringList& UndoList() const { return m_undoList; }

    // ---- page, grid, panes ----
    void ResetPageView();
    void UpdatePageWidth();
    void ApplyDisplayUnits();
    int GridSpacingPixels() const;
    void SetGridSpacing(int pixels);
    void GridResEdChange();
    int SnapToGrid(int v) const;
    const QImage& GridImage() const { return m_gridTile; }
    void RepaintSections();
    void HeaderCmbChange(int index);
    void FooterCmbChange(int index);
    void UpdateStatus();
    bool ShowGrid() const;
    bool SnapOn() const;
    void SetShowGrid(bool on);
    void SetSnap(bool on);

    // ---- tools and editing ----
    void SetTool(int code);
    void ToolButtonClick(int code); // -1: Escape
    void ResetTool();
    // The tool lists with their texts under the icons (true) or beside them.
    void SetToolTextCentered(bool centered);
    bool ToolTextCentered() const { return m_toolTextCentered; }
    int Tool() const { return m_tool; }
    bool Armed() const { return m_armed; }
    void CreateEntityFromTool(TDesignSectionView* view, const plat::Rect& rect);
    int CountEntities() const;
    void NudgeSelection(int qtKey);
    void PrevNextEntBtnClick(bool next);
    void SelectAll1Click();
    void DeleteSelection();
    void Copy2Click();
    void Cut1Click();
    void Paste1Click();
    void AlignEnts(int op);
    bool AlignItemEnabled(int op) const;
    void SetSnapMargin1Click();
    void ShiftItems(TDesignSection section);
    void ViewEntityList1Click();
    void DoBeforeChange();
    // FormKeyUp and FormKeyPress: the keys the designer acts on; true when
    // taken.
    bool DesignerKey(int qtKey, Qt::KeyboardModifiers mods, const QString& text);
    // The keys DesignerKey acts on.
    static QStringList OwnKeys();
    // DesignerKey takes every Ctrl key, also one it does not act on (it does
    // nothing with it): the reason.
    static QString TakesEveryCtrlKey();

    // The toolbar's dock side; moving it there writes CORDRAFT "Program
    // Menu" (the alignment: 1 top, 2 bottom, 3 left, 4 right).
    void SetToolbarArea(Qt::ToolBarArea area);
    Qt::ToolBarArea ToolbarArea() const;
    void EntityTBPosChanged();
    QToolBar* Toolbar() const { return m_toolbar; }
    QListWidget* ToolList(bool body) const { return body ? m_bodyLv : m_headerLv; }

    // The canvases' mouse (container pixels).
    void CanvasMouseDown(TSectionCanvas* canvas, QPoint p);
    void CanvasMouseMove(TSectionCanvas* canvas, QPoint p);
    void CanvasMouseUp(TSectionCanvas* canvas, QPoint p);
    // The rubber shape the window draws while creating or selecting: a
    // rectangle or a line; empty when none.
    bool RubberShown() const { return m_rubberShown; }
    bool RubberIsLine() const { return m_rubberLine; }
    plat::Rect RubberRect() const { return m_rubber; }

    TSectionCanvas* Canvas(int section) const { return m_canvases[std::size_t(section)]; }
    TScrollTrack* Scroll(int section) const { return m_scrolls[std::size_t(section)]; }
    TScaledRuler* Ruler() const { return m_ruler; }
    QAction* Action(const QString& name) const;
    QLabel* ModifiedPanel() const { return m_modifiedPnl; }

    // Dialog hooks (tests replace them): the save dialog returns the chosen
    // file or empty; the open dialog likewise.
    std::function<QString(const QString& start)> SaveDialog;
    std::function<QString()> OpenDialog;
    // The shift dialog and the snap margin dialog (values in display units).
    std::function<bool(TDesignSection, TShiftRequest&)> ShiftDialog;
    std::function<bool(double& margin)> SnapMarginDialog;
    // The entity list dialog.
    std::function<void(TCordraftFrm&)> EntityListDialog;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The main window's File > Open, which the tab's Open runs (none alone).
    QPointer<QAction> m_hostOpen;
    void create();
    void buildWindow();
    void buildMenus();
    void fillToolLists();
    void fitToolItems(QListWidget* lv);
    void scrollHorizMove(TScrollTrack* sender);
    void syncPane(TDesignSection s);
    void rebuildGrid();
    bool openDesignFile(const QString& file);
    bool readDesignFile(const QString& file, bool keepScroll);
    QString chooseDesignFile(QString start);
    void refreshHost(bool fileTree);
    void attachHostActions();
    void writeNameList(const QString& designFile);
    void storeSettings();
    // Lets go of what makes this the program's designer (settings stored,
    // undo files, the global design list and designer pointer), once: when
    // its tab closes, or at the latest when it is destroyed, so that a new
    // designer can open before this one is deleted.
    void releaseProgramState();
    bool m_released = false;
    void setCursors();
    QTabWidget* hostTabs() const;

    std::array<std::unique_ptr<TDesignSectionView>, kSectionCount> m_views;
    std::array<TSectionCanvas*, kSectionCount> m_canvases{};
    std::array<TScrollTrack*, kSectionCount> m_scrolls{};
    std::unique_ptr<TldController> m_controller;
    std::unique_ptr<TBaseList> m_designList;
    QStringList m_groups;
    QStringList m_undoList;
    QStringList m_historyNames;
    THistoryList* m_history = nullptr;
    QImage m_gridTile;
    int m_gridSpacing = -1;
    int m_tool = 0;
    bool m_armed = false;
    bool m_creating = false;
    bool m_selecting = false;
    bool m_rubberShown = false;
    bool m_rubberLine = false;
    plat::Rect m_rubber;
    int m_horzPos = 0;
    bool m_scrollSync = false;
    bool m_placing = false;
    bool m_toolTextCentered = true;
    bool m_bandsMoved = false;
    bool m_toolPanelMoved = false;
    int m_currentSection = -1;
    // A design recovered at the start; the design that was current then,
    // which stays current until the work is saved.
    programend::RecoveredWork m_recovered;
    QString m_currentBeforeRecovery;
    bool m_settingsStored = false;
    bool m_hostActionsAttached = false;

    TScaledRuler* m_ruler = nullptr;
    QTabWidget* m_headerNB = nullptr;
    QTabWidget* m_footerNB = nullptr;
    QSplitter* m_vsplit = nullptr;
    QSplitter* m_hsplit = nullptr;
    QWidget* m_toolPnl = nullptr;
    QListWidget* m_headerLv = nullptr;
    QListWidget* m_bodyLv = nullptr;
    QToolBar* m_toolbar = nullptr;
    QMainWindow* m_dockSite = nullptr;
    QLabel* m_xyPnl = nullptr;
    QToolButton* m_gridBtn = nullptr;
    QToolButton* m_snapBtn = nullptr;
    TRealSpinBox* m_gridResEd = nullptr;
    QComboBox* m_headerCmb = nullptr;
    QComboBox* m_footerCmb = nullptr;
    QLabel* m_modifiedPnl = nullptr;
    QMap<QString, QMenu*> m_menus;
    QList<QAction*> m_actions;
    QMenu* m_reopenMenu = nullptr;
    QMenu* m_entityPopup = nullptr;
    TldBase* m_popupEntity = nullptr;
};

// The designer window; nullptr while none exists.
extern TCordraftFrm* gCordraftFrm;
// The file of the open design; empty when none.
extern QString gDesignFileName;
bool IsDesignerOpen();
// Asks to save the open design when it has unsaved changes (before compiles
// and data templates).
void PromptSaveDesign();
// Opens the settings' design (FILES "Format") in the open designer when it
// differs from the designer's design (names compared ignoring case) and the
// file exists; a missing file is left to the caller to report.
void OpenSettingsDesignInDesigner();

// Makes a new data editor filled from the current design (the program's
// main window sets it: the designer does not know the data editor); false
// when no editor was made or the template failed.
std::function<bool()>& DataTemplateMaker();

// What the program's main window lends the designer: its commands, shown
// in the designer's menus while the designer's tab is active (by the
// action's object name), its status bar and its file tree.
struct TDesignerHost {
    std::function<QAction*(const QString& objectName)> action;
    std::function<void()> updateStatusBar;
    std::function<void()> refreshFileTree;
};
TDesignerHost& DesignerHost();

// The page or the units changed (page setup, restored settings): the open
// designer shows the new page and units.
void DesignerPageChanged();
// The options were confirmed: the open designer takes a design made current
// there and repaints with the new settings.
void DesignerOptionsChanged();

// The toolbar area of a stored alignment value and back.
Qt::ToolBarArea ToolBarAreaOfAlignment(int alignment);
int AlignmentOfToolBarArea(Qt::ToolBarArea area);

// Registers the designer's tab form with the main window and the setup
// dialog of every entity kind.
void RegisterDesignerForms();
