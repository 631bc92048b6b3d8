#pragma once
#include "foundation/HelpPages.h"
// The data editor: one borehole's data in a main-window tab, shown as a row
// of pages (SETUP, one grid per data item, edit-text groups, notes). The
// document and its file live in DataDocument and DataFile; this form shows
// the pages in grids, edits them, saves them and compiles them into a viewer.

#include "dataeditor/DataDocument.h"
#include "foundation/DataFileLines.h"
#include "foundation/ui/ProgramEnd.h"
#include "foundation/ui/TabForm.h"

#include <QHash>
#include <QPointer>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include <QAction>
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class TPageTabWidget;
class QBoxLayout;
class QToolBar;
class TDataPageModel;
// The data editor's own help page (its window and its SETUP page).
constexpr int kDataEditorHelp = HelpTopic(7000);

class TLogEditFrm;

// A comment line with a run of more characters than this without a blank
// is wrapped anywhere in the comment box, not at word boundaries.
constexpr int kLongCommentWord = 2000;
// True when a line holds more than `limit` characters without a blank.
bool HasLongUnbrokenRun(const QStringList& lines, int limit);

// The grid of one page.
class TDataGrid : public QTableView {
    Q_OBJECT
    // The keys the grid takes itself (keyPressEvent), as QKeySequence's
    // portable texts; "A" stands for a character typed into a cell.
    Q_PROPERTY(QStringList ownKeys READ OwnKeys CONSTANT)
public:
    static QStringList OwnKeys();
    TDataGrid(TLogEditFrm* editor, TDataPage* page, QWidget* parent);
    TDataPage* page() const { return m_page; }
    TDataPageModel* pageModel() const { return m_model; }
    // The current cell as page row (from 1) and column.
    int currentPageRow() const;
    int currentColumn() const;
    void setCurrentCell(int pageRow, int col);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    // Commits the text of an open in-cell editor to its cell and closes it.
    void commitOpenEdit();
    // The text of an open in-cell editor put into its cell of the page,
    // touching no widget (the windows may be gone); true when the cell's
    // text changed.
    bool putOpenEditIntoPage();
    void applyColumnWidths();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    TLogEditFrm* m_editor;
    TDataPage* m_page;
    TDataPageModel* m_model;
};

class TLogEditFrm : public QWidget, public TTabForm {
    Q_OBJECT
public:
    explicit TLogEditFrm(QWidget* parent = nullptr);
    ~TLogEditFrm() override;

    // TTabForm
    QWidget* TabWidget() override { return this; }
    QString TabCaption() const override;
    QList<MenuGroup> TabMenus() override;
    bool CanCloseTab() override;
    bool KeepForRecovery(bool orderly, QStringList& kept) override;
    // The document was just opened from the recovery copy `copy`: it
    // becomes the work it holds, modified and tied to no file (its Save
    // asks for a place), shown by the document's own name as recovered.
    void TakeRecoveredCopy(const QString& copy);
    void TabActivated(bool active) override;
    void TabClosed() override;
    bool OpenFile(const QString& fileName, bool blankSeparated) override;
    bool Reusable() const override { return m_reusable; }
    int HelpContext() const override { return CurrentHelpContext(); }
    void PlaceHostActions(const QHash<QString, QAction*>& actions) override;
    // The tool bar (its buttons in order) and the help context of the page
    // on the active tab.
    QToolBar* ToolBar() const { return m_toolBar; }
    int CurrentHelpContext() const;
    // Puts the tool bar at the top (1), bottom (2), left (3) or right (4) of
    // the pages, as the setting "Toolbar" says.
    void PlaceToolBar(int alignment);
    int ToolBarAlignment() const { return m_toolBarAlignment; }

    TDataDocument& Document() { return m_doc; }
    QString FileName() const { return m_fileName; }
    // Where a file name typed without a folder lies: beside the document,
    // or, for a document not saved yet, in the folder of the last file.
    QString DocumentFolder() const;
    bool Modified() const { return m_modified; }
    QString TabHint() const { return m_fileName; }
    QLabel* StatusPanel(int i) const { return i == 0 ? m_rowPanel : m_modifiedPanel; }

    // Reads a data file into the editor (its pages replaced); false with the
    // message shown when it cannot be read.
    // passed: when given, the lines the reading passed over (each named to
    // the user already).
    bool LoadDataFile(const QString& fileName, bool blankSeparated = false,
                      std::vector<TPassedLine>* passed = nullptr);
    // Writes the pages; false when refused.
    bool SaveDataFile(const QString& fileName, bool dateStamp);
    // Another data editor of the program whose document is the file, or
    // null.
    TLogEditFrm* OtherEditorOf(const QString& fileName) const;
    bool NewFromDesignTemplate();
    bool BuildTemplateFromDesign(const QString& designFile);
    TDataPage* CreateDataPage(int type, const QString& name);
    TDataPage* AddEditText(const QString& nameAndText, const QString& group);
    TDataPage* AddNote(const QString& nameAndText);
    void ClearPages();
    // Shows the document's pages and comments again after an import changed
    // them outside the grids, and marks it modified.
    void DocumentChanged();
    // The document's name in the tab after an import (no file yet).
    void SetDocumentName(const QString& name);
    void UpdateCaptionAndMenus();
    void SetModified(bool value);

    // The page on the active tab and its grid; its page type (21 for SETUP).
    TDataPage* CurrentPage() const;
    TDataGrid* CurrentGrid() const;
    int CurrentPageType() const;
    TDataGrid* GridOf(const TDataPage* page) const;
    void ActivatePage(const TDataPage* page);
    // Shows the page's cells again after they were changed outside the grid.
    void RefreshPage(const TDataPage* page) { refreshGrid(page); }
    int PageIndexOnTab(const TDataPage* page) const;
    // Commits an open in-cell edit.
    void EndEdit();

    // Compiles the pages into a new viewer.
    void CompileData(bool askInterval);
    // The last compiled log this editor handed to a viewer (for tests).
    QString LastCompiledLog() const { return m_lastCompiled; }

    // Named menu items ("Save1", "Copy1", "NewItem_Curve", ...).
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QMenu* Menu(const QString& name) const { return m_menus.value(name); }

    // Grid commands (the Edit menu, the grid menu and the grids' keys).
    void EditCellByDialog();
    // A picture chosen for a Bitmap row: the raster log calibrator runs on
    // it and the row takes the picture, the calibrated depths and the clip
    // rows.
    void CalibrateBitmapRow(int row, const QString& file);
    void StartCellEdit();
    void DeleteSelectedCells();
    // The selected cells as TAB/CR LF text.
    QString SelectionText() const;
    void PasteText(const QString& text);

public slots:
    void Open1Click();
    void Save1Click();
    void SaveAs1Click();
    void Copy1Click();
    void Cut1Click();
    void Paste1Click();
    void SelectAll1Click();
    void AppendRows1Click();
    void Insert1Click();
    void Delete1Click();
    void Goto1Click();
    void FillDepthColumn1Click();
    void FillIntervalColumn1Click();
    void EditPercentageHeaders1Click();
    void InsertANewpage(int type, const QString& kindWord);
    void AddanEditText1Click();
    void Note1Click();
    void EditEntityNameClick();
    void EditGroupName1Click();
    void DeleteCurrPage();
    void DeleteEditText2Click();
    void EditMultiColumnHeaders1Click();
    void MoveLeft1Click();
    void MoveRight1Click();
    void ScrollingTabs1Click();
    void Compile1Click();
    void BatchCompile1Click();
    void UpdateDataTabs();
    void ShowDiffs1Click();
    void Statistics1Click();
    void Print1Click();
    void PrinterFont1Click();
    void Exit1Click();
    void TabPCChange();

signals:
    // The tab's caption or the menus changed.
    void captionChanged(const QString& caption);
    void closeRequested();

private:
    TDataDocument m_doc;
    QString m_fileName = QStringLiteral("Untitled");
    // The recovery copy the document was opened from, until the work is safe.
    programend::RecoveredWork m_recovered;
    bool m_modified = false;
    bool m_reusable = true;
    bool m_loading = false;
    QString m_lastCompiled;

    TPageTabWidget* m_tabs = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    void fitCommentWrap();
    QLabel* m_rowPanel = nullptr;
    QLabel* m_modifiedPanel = nullptr;
    QWidget* m_setupSheet = nullptr;
    QHash<const TDataPage*, TDataGrid*> m_grids;
    // The tab pages of pages whose grid is not made yet.
    QHash<const TDataPage*, QWidget*> m_gridHolders;
    TDataGrid* makeGrid(TDataPage* page, QWidget* holder);
    // Every grid of a page, the setup page's too, is the editor's: it is
    // found by its page and shows the editor's popup on a right click.
    TDataGrid* takeGrid(TDataGrid* grid);
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QMenu* m_gridMenu = nullptr;
    QToolBar* m_toolBar = nullptr;
    QAction* m_helpAction = nullptr;
    // The main window's File > Open, which the tab's Open runs (none alone).
    QPointer<QAction> m_hostOpen;
    QBoxLayout* m_barLayout = nullptr;
    int m_toolBarAlignment = 1;
    QPointer<QMenu> m_borrowedReopen;

    void buildMenus();
    void buildToolBar(const QHash<QString, QAction*>& host);
    QTabWidget* hostTabs() const;
    QAction* addAction(QMenu* menu, const QString& name, const QString& text, void (TLogEditFrm::*slot)(),
                       const QKeySequence& key = {});
    void rebuildTabs();
    void dropPageTabs();
    void addTabFor(TDataPage* page);
    void syncDocumentOrderFromTabs();
    void refreshGrid(const TDataPage* page);
    void fillColumn(bool interval);
    void moveCurrentPage(int delta);
    void pageAdded(TDataPage* page);
    void showFailingCell(int pageIndex, int row, int col);
    void gridMenuPopup(const QPoint& pos);
    void updateMenuStates();
    bool keywordTarget(const QString& keyword, int mode);
    void pointKeywordPicker();
};

// The offer to save a changed design in the designer, asked before the
// editor compiles, checks its data against the design or updates its
// template from it (the main window sets it while the designer exists).
std::function<void()>& DesignSavePrompt();

// Registers the data editor's tab-form factory with the main window and
// creates the keyword picker, hidden.
void RegisterDataEditorForms();
// Where a data file opened from an editor goes when that editor holds a
// document already (the main window opens it in a new tab); unset, the
// editor asks to save and reads it itself.
std::function<bool(const QString& file, bool blankSeparated)>& DataFileOpener();
// Opens a new data editor tab (the main window installs it); unset, or when
// the main window cannot make one, the imports that need a new document
// refuse with a message.
std::function<TLogEditFrm*()>& DataEditorTabCreator();
