/*
 * Runs the main window: a tree of the files in one folder, tabs for the designer and the data
 * editors, and the menus around them. The constructor plugs the window into hooks that other
 * modules call, and the destructor empties them again. Start must follow construction; it makes
 * the first tabs, acts on the command line and shows the window. m_tabForms ties each tab page to
 * its form, and CreateTab and CloseTab keep it in step with the tabs, the menu bar and Compile
 * All. Closing asks all its questions before it removes a tab, then stores gLogSettings, the
 * settings shared throughout.
 */
#include "shell/QN2007MainFrm.h"

#include "foundation/ui/ProgramEnd.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "design/DesignList.h"
#include "designer/CordraftFrm.h"
#include "foundation/Messages.h"
#include "foundation/NotifierForm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/PatternDlg.h"
#include "foundation/RasterSymbols.h"
#include "foundation/SymbolDialog.h"
#include "foundation/Settings.h"
#include "foundation/Status.h"
#include "foundation/Utils.h"
#include "foundation/ui/DialogHelp.h"
#include "foundation/ui/HistoryList.h"
#include "foundation/ui/TabForm.h"
#include "foundation/ui/WindowUtils.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/Screen.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LasImport.h"
#include "designer/Controller.h"
#include "dataeditor/KeySelectFrm.h"
#include "designer/LibraryPickers.h"
#include "foundation/ui/InteractiveResponder.h"
#include "dataeditor/BatchCompile.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/QnDatWriter.h"
#include "platform/SafeFile.h"
#include "shell/BatchCompileDlg.h"
#include "shell/BatchRun.h"
#include "shell/Commands.h"
#include "shell/CompileErrorsFrm.h"
#include "shell/FileList.h"
#include "foundation/HelpPages.h"
#include "shell/LDFPreviewFrm.h"
#include "designer/LogSettingsFra.h"
#include "shell/OptionsDlg.h"
#include "shell/PageSetupDlg.h"
#include "shell/ProgInfoFrm.h"
#include "shell/Startup.h"
#include "shell/TreeCompile.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdateForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// Set by the constructor and cleared by the destructor, so it is null before and after the
// window's life; PlaceLasDesign tests it for that reason.
TQN2007MainFrm* gMainForm = nullptr;

QChar YesNoChar(bool flag)
{
    return flag ? QLatin1Char('Y') : QLatin1Char('N');
}

namespace {

constexpr int kCategoryRole = Qt::UserRole;     // category code of a category node
constexpr int kDataRole = Qt::UserRole + 1;     // -1 or the borehole id
constexpr int kDetailsRole = Qt::UserRole + 2;  // the file's details text

// The order of the entries is a contract: their position, counted from 1, is the number
// OpenChosenFiles switches on. 1 and 2 are designs, 3 and 4 data files, 5 compiled logs. An entry
// added or moved here needs the same change there and in DefaultOpenFiles.
const QString kLongFilter = QStringLiteral(
    "Log Design (*.ldfx);;Old Log Design (*.ldf);;Data Files (*.dat);;Space Delimited Data (*.dat);;Corvane Logs (*.qnt)");
const QString kShortFilter =
    QStringLiteral("Data Files (*.dat);;Space Delimited Data (*.dat);;Corvane Logs (*.qnt)");

// Group indices of the main menu.
constexpr int kFileGroup = 0;
// The numbers 1 to 3 are left free: a tab form's menus with those indices land between File and
// Tools, because MergeTabMenu orders the bar by index.
constexpr int kToolsGroup = 4;
constexpr int kOptionsGroup = 5;
constexpr int kWindowGroup = 6;
constexpr int kHelpGroup = 7;

// Compares what follows the last dot, whatever its case. "A.DAT" matches "dat", but "x.ldfx" does
// not match "ldf", so both design extensions have to be listed.
bool HasExtension(const QString& file, std::initializer_list<const char*> exts)
{
    const QString suffix = QFileInfo(file).suffix();
    for (const char* e : exts)
        if (suffix.compare(QLatin1String(e), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}


// While previews are enabled, the preview window follows the design chosen
// in the dialog (for the first `designEntries` filter entries).
class TDialogPreview {
public:
    // The handlers capture this object, so it must live as long as the dialog can send signals;
    // the callers drop it after the dialog has returned. With previews switched off nothing is
    // connected and m_preview stays null.
    TDialogPreview(QFileDialog& dlg, const QStringList& filters, int designEntries, QWidget* owner)
    {
        if (!gLogSettings.CordraftPreviewEnabled)
            return;
        m_preview = std::make_unique<TLDFPreviewFrm>(owner);
        QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [this, &dlg, filters, designEntries](const QString& file) {
            // Counted from 1 like the open entries. The short filter passes 0 design entries, so
            // no entry of it, being 1 or more, lets a preview show.
            const int k = int(filters.indexOf(dlg.selectedNameFilter())) + 1;
            if (k <= designEntries && HasExtension(file, {"ldfx", "ldf"})) {
                m_preview->show();
                m_preview->ShowPreview(TLDFPreviewFrm::PreviewFileOf(file));
            }
        });
        // Leaving the first filter hides the window; it shows again when the next design is
        // picked.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [this, filters](const QString& f) {
            if (filters.indexOf(f) != 0)
                m_preview->hide();
        });
    }

private:
    std::unique_ptr<TLDFPreviewFrm> m_preview;
};

// designsFirst: the dialog starts on the design filter (File > Open of the
// designer's tab), else on the data files.
bool DefaultOpenFiles(QWidget* parent, bool designerOpen, QStringList& files, int& entry, bool designsFirst)
{
    // With nobody to answer, the result is the same as a Cancel.
    if (!plat::CurrentResponder().interactive())
        return false;
    const QString filter = designerOpen ? kLongFilter : kShortFilter;
    const QStringList filters = filter.split(QStringLiteral(";;"));
    std::unique_ptr<TDialogPreview> preview;
    QString chosenFilter;
    files = AskOpenFileNames(parent, QStringLiteral("Open"), gLogSettings.FilesLastFolder, filter, true, [&](QFileDialog& dlg) {
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        // The long filter starts on its design entry (0) or its data entry (2); the short one has
        // its data entry at 0.
        dlg.selectNameFilter(designerOpen ? filters[designsFirst ? 0 : 2] : filters[0]);
        // The filter is recorded while the dialog lives, because the entry number is worked out
        // after it has returned. The variable belongs to this function, so the handler's reference
        // stays valid.
        chosenFilter = dlg.selectedNameFilter();
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&chosenFilter](const QString& f) { chosenFilter = f; });
        // The first two entries of the long filter are the designs, whichever
        // entry the dialog starts on.
        preview = std::make_unique<TDialogPreview>(dlg, filters, designerOpen ? 2 : 0, parent);
    });
    preview.reset();
    if (files.isEmpty())
        return false;
    // The short filter lacks the two design entries, so 2 is added to reach the same numbering.
    // "Corvane Logs" is index 4 in the long filter, 4 + 1 = 5, and index 2 in the short one, 2 + 1
    // + 2 = 5.
    entry = int(filters.indexOf(chosenFilter)) + 1 + (designerOpen ? 0 : 2);
    // Entries 1 and 2 are designs, and one design can be current at a time. The file named in the
    // question is files.front(), the same one OpenChosenFiles opens.
    if (entry <= 2 && files.size() > 1) {
        const QString text = QStringLiteral("Multi-Select is not allowed for Cordrafts.\r\nOnly the last Cordraft selected [") +
                             files.front() + QStringLiteral("] can be opened.") + QStringLiteral("\r\n\r\n") +
                             QStringLiteral("Do you want to continue?");
        if (!ShowNotifier(nkConfirmation, text))
            return false;
    }
    return true;
}

} // namespace

namespace {

// While PROGRAM "Show Hints" is off, no tool tip shows anywhere in the
// program.
class THintSwitch : public QObject {
public:
    using QObject::QObject;
    // Installed on the application object, so it sees the events of all its widgets. Returning
    // true swallows the tool tip event. The setting is read for each event, so a change works
    // without a restart.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip && !gLogSettings.ProgramShowHints)
            return true;
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

// fileName is both the start and the result: a name given selects that file and its folder, and it
// is overwritten only when a file was chosen.
bool OpenDesignDialog(QString& fileName, int helpContext)
{
    if (!plat::CurrentResponder().interactive())
        return false;
    const QString filter = QStringLiteral("Log Design (*.ldfx);;Old Log Design (*.ldf)");
    std::unique_ptr<TDialogPreview> preview;
    const QString chosen = AskOpenFileName(
        gMainForm, QStringLiteral("Open"),
        fileName.isEmpty() ? gLogSettings.FilesLastFolder : QFileInfo(fileName).absolutePath(), filter,
        [&](QFileDialog& dlg) {
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            if (!fileName.isEmpty())
                dlg.selectFile(fileName);
            // Made inside the set-up callback, as it needs the dialog to connect to, but held
            // outside so that it outlives the callback.
            preview = std::make_unique<TDialogPreview>(dlg, filter.split(QStringLiteral(";;")), 2, nullptr);
            auto* help = new QShortcut(QKeySequence::HelpContents, &dlg);
            QObject::connect(help, &QShortcut::activated, &dlg, [helpContext] { ShowHelpContext(helpContext); });
        });
    preview.reset();
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

// ---- creation ---------------------------------------------------------------------------

TQN2007MainFrm::TQN2007MainFrm(QWidget* parent) : QMainWindow(parent)
{
    // From here to the event filter the window fills hooks that other modules call. Many of the
    // functions capture this, so the destructor has to empty them; a hook added here needs its
    // counterpart there.
    gMainForm = this;
    setObjectName(QStringLiteral("QN2007MainFrm"));
    m_dialogs.compileOptions = [](QWidget*, int helpContext) { return ShowOptions(helpContext); };
    TLogSettingsServices& logSettings = LogSettingsServices();
    logSettings.updateStatusBar = [this] { UpdateStatusBar(); };
    logSettings.openDesign = [](QString& file, int helpContext) { return OpenDesignDialog(file, helpContext); };
    logSettings.pageSetup = [] { return ShowPageSetup(); };
    // The designer shows these commands in its own menus and refreshes the
    // status bar and the file tree after its file commands.
    DesignerHost().action = [this](const QString& name) { return ActionByName(name); };
    DesignerHost().updateStatusBar = [this] { UpdateStatusBar(); };
    DesignerHost().refreshFileTree = [this] { FolderEdChanged(true); };
    BatchDialogRunner() = [](std::vector<TBatchRow>& rows) { return ShowBatchDialog(rows); };
    CompileDialogs().interval = [](int helpContext) { return ExecuteDepthDialog(helpContext); };
    CompileDialogs().options = [](int tab) { return ShowOptions(tab); };
    // A design chosen in the editor's compile dialogs opens in the designer.
    CompileDialogs().designChosen = [] { OpenSettingsDesignInDesigner(); };
    m_dialogs.openFiles = [this](QWidget* parent, bool designerOpen, QStringList& files, int& entry) {
        // The test of active matters: a tab without a form gives null, and with no designer open
        // designerForm is null too, so a bare comparison would take the two nulls for a match.
        const TTabForm* active = activeTabForm();
        return DefaultOpenFiles(parent, designerOpen, files, entry, active && active == designerForm());
    };
    // Imports that fill new documents open their data editor tabs here.
    // The data editor's own Open goes where the main window's does: into
    // the reusable editor or a new tab, or to the tab that holds the file.
    DataFileOpener() = [this](const QString& file, bool blankSeparated) {
        OpenDataFiles({file}, blankSeparated);
        return true;
    };
    // The factory is tested first because CreateTab adds an empty page when there is none. The
    // cast gives null when the form made is of another type.
    DataEditorTabCreator() = [this]() -> TLogEditFrm* {
        return TabFormFactory(TTabKind::DataEditor) ? dynamic_cast<TLogEditFrm*>(CreateTab(TTabKind::DataEditor)) : nullptr;
    };
    m_dialogs.options = [](int tab) { return ShowOptions(tab); };
    m_dialogs.pageSetup = [] { return ShowPageSetup(); };
    m_pageSetup = std::make_unique<TDefaultMainWindowServices>(this);
    // The designer's "Create New Data Template" opens a data editor tab.
    DataTemplateMaker() = [this] { return NewDataTemplate(); };
    // A data editor offers to save a changed design before it uses it.
    DesignSavePrompt() = [] { PromptSaveDesign(); };
    // The LAS import's new design goes into the open designer.
    SetLasDesignerHandler([](const QString& designFile, const TLDFArray& columns, int headerMode, double start,
                             double stop) { return PlaceLasDesign(designFile, columns, headerMode, start, stop); });
    // The keyword editor's "Pattern" button uses the library's selection.
    KeywordPatternPicker() = [](QString& library, TPatternFill& fill) {
        return SelectPattern(library, fill, nullptr, 0, 0, 0, 0);
    };
    // The filter belongs to the window and is removed with it.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(new THintSwitch(this));
    // The place and size used when the settings hold none; Start puts the stored ones over them.
    resize(703, 568);
    move(220, 142);
    buildWindow();
    buildMenus();
    buildFilePopup();

    // The reopen history: the oldest first, so entry 1 ends on top.
    m_reopenMenu = new QMenu(QStringLiteral("&Reopen"), this);
    m_history = std::make_unique<THistoryList>(m_reopenMenu, [this](int i) { ReopenClick(i); }, 10);
    for (int i = 9; i >= 0; --i) {
        // A file that is gone does not enter the menu. As closing writes the menu back to the
        // settings, such a name also disappears from the stored history.
        const QString file = gLogSettings.LogEditHistory[size_t(i)];
        if (!file.isEmpty() && QFileInfo(file).isFile())
            m_history->AddFile(file);
    }

    // This only settles how to start. Acting on it waits for Start, when the tabs exist.
    classifyArguments();
    m_leftPnl->setVisible(gLogSettings.ProgramFileTree);

    const TFileVersion v = GetFileVersionText(QCoreApplication::applicationFilePath(), true);
    setWindowTitle(v.text.isEmpty() ? QStringLiteral("Corvane 7") : QStringLiteral("Corvane ") + v.text);
    UpdateStatusBar();
}

TQN2007MainFrm::~TQN2007MainFrm()
{
    // Start handed out these two functions with this window inside them, so they go before
    // anything else is taken apart.
    TNotifierForm::setProgramExit({});
    programend::SetWorkKeeper(this, {});
    // A page closed late may still wait for its deleteLater, which needs an event loop. Pages
    // already deleted have become null in their QPointer, and deleting null does nothing.
    for (const QPointer<QWidget>& page : std::as_const(m_closedPages))
        delete page.data();
    m_closedPages.clear();
    // Viewers returns a list of its own, so a viewer that takes itself out of m_viewerItems while
    // it is deleted does not disturb this loop.
    for (TCorscopeFrm* v : Viewers())
        delete v;
    // Unregisters only itself: services set by someone else since stay in place.
    if (&MainWindowServices() == this)
        SetMainWindowServices(nullptr);
    DataEditorTabCreator() = nullptr;
    DataFileOpener() = nullptr;
    if (gMainForm == this)
        gMainForm = nullptr;
    // The log settings frame no longer reaches this window.
    LogSettingsServices() = TLogSettingsServices{};
    DesignerHost() = TDesignerHost{};
    BatchDialogRunner() = nullptr;
    CompileDialogs() = TCompileDialogs{};
    DataTemplateMaker() = nullptr;
    DesignSavePrompt() = nullptr;
    KeywordPatternPicker() = nullptr;
    SetLasDesignerHandler(nullptr);
}

void TQN2007MainFrm::buildWindow()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(6);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setOpaqueResize(true);

    m_leftPnl = new QWidget(m_splitter);
    m_leftPnl->setObjectName(QStringLiteral("LeftPnl"));
    auto* left = new QVBoxLayout(m_leftPnl);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    auto* folderRow = new QHBoxLayout;
    m_folderEd = new QLineEdit(m_leftPnl);
    m_folderEd->setObjectName(QStringLiteral("FolderEd"));
    m_folderEd->setReadOnly(true);
    m_folderBtn = new QToolButton(m_leftPnl);
    m_folderBtn->setText(QStringLiteral("..."));
    m_folderBtn->setToolTip(QStringLiteral("Choose a folder"));
    folderRow->addWidget(m_folderEd, 1);
    folderRow->addWidget(m_folderBtn);
    left->addLayout(folderRow);
    connect(m_folderBtn, &QToolButton::clicked, this, [this] {
        if (!plat::CurrentResponder().interactive())
            return;
        const QString f = AskFolderName(this, QStringLiteral("Folder"), folderPath());
        if (!f.isEmpty()) {
            m_folderEd->setText(plat::WithSlash(f));
            FolderEdChanged(true);
        }
    });

    m_fileTv = new QTreeWidget(m_leftPnl);
    m_fileTv->setObjectName(QStringLiteral("FileTv"));
    m_fileTv->setHeaderHidden(true);
    m_fileTv->setRootIsDecorated(true);
    m_fileTv->setContextMenuPolicy(Qt::CustomContextMenu);
    m_fileTv->setExpandsOnDoubleClick(true);
    left->addWidget(m_fileTv, 1);
    // The tree has a fixed shape: one root, four categories, and files below them. The other
    // methods tell the level by counting parents, so an extra level would break them.
    auto* root = new QTreeWidgetItem(m_fileTv, {QStringLiteral("..\\")});
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    // Tree items are checkable by default. The flag is taken from the root and the categories so
    // that it can tell which entries may be ticked.
    root->setFlags(root->flags() & ~Qt::ItemIsUserCheckable);
    for (TFileCategory c : {TFileCategory::Data, TFileCategory::Database, TFileCategory::Design, TFileCategory::Logs}) {
        auto* node = new QTreeWidgetItem(root, {FileCategoryCaption(c)});
        // The code is stored as text; the readers turn it back with value<int>.
        node->setData(0, kCategoryRole, QString::number(int(c)));
        node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        node->setIcon(0, style()->standardIcon(c == TFileCategory::Database ? QStyle::SP_DriveHDIcon
                                                                                : QStyle::SP_DirClosedIcon));
    }
    m_fileTv->expandAll();
    connect(m_fileTv, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) { fileTvDblClick(item); });
    connect(m_fileTv, &QTreeWidget::customContextMenuRequested, this, &TQN2007MainFrm::fileTvContextMenu);
    // The mouse events of a scroll area arrive at its viewport, so the filter has to sit there and
    // not on the tree.
    m_fileTv->viewport()->installEventFilter(this);

    m_pageCtrl = new QTabWidget(m_splitter);
    m_pageCtrl->setObjectName(QStringLiteral("PageCtrl"));
    m_pageCtrl->setDocumentMode(false);
    // Connected before the first tab exists, so adding that tab already runs pageCtrlChange.
    // CreateTab is arranged for this.
    connect(m_pageCtrl, &QTabWidget::currentChanged, this, &TQN2007MainFrm::pageCtrlChange);
    connect(m_pageCtrl, &QTabWidget::tabCloseRequested, this, [this](int index) { CloseTab(index); });
    m_pageCtrl->tabBar()->setMovable(true);
    connect(m_pageCtrl->tabBar(), &QTabBar::tabMoved, this, [this](int, int) { keepDesignerFirst(); });
    // With factors 0 and 1 a wider window gives the extra space to the tabs and leaves the file
    // tree its width.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    setCentralWidget(m_splitter);

    // The status bar: scale, output mode, page size, design.
    for (const char* text : {"Scale", "HdrFtr", "PageSize", "Format"}) {
        auto* panel = new QLabel(QString::fromLatin1(text), this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(50);
        m_statusPanels << panel;
        // The size is read after the panel was appended, so 4 means the last one: the design name
        // takes the remaining width, and the first three keep their own.
        statusBar()->addWidget(panel, m_statusPanels.size() == 4 ? 1 : 0);
    }
}

void TQN2007MainFrm::buildMenus()
{
    // Makes a command, connects it and adds it to m_actions. The object name is a key:
    // ActionByName and HostActions look commands up by it, so a changed name breaks whoever asks
    // for the old one.
    auto act = [this](const QString& caption, const char* name, const QString& hint, auto slot) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        a->setStatusTip(hint);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        connect(a, &QAction::triggered, this, slot);
        m_actions << a;
        return a;
    };

    // File (group 0).
    m_fileMenu = new QMenu(QStringLiteral("&File"), this);
    m_fileMenu->setObjectName(QStringLiteral("File1"));
    QMenu* newMenu = m_fileMenu->addMenu(QStringLiteral("&New..."));
    newMenu->addAction(act(QStringLiteral("Data Editor..."), "NewDataEditorA", QStringLiteral("Create a new data file"),
                           [this] { newDataEditorClick(); }));
    newMenu->addAction(act(QStringLiteral("Corscope..."), "NewCorscopeA", QStringLiteral("Open an empty Corscope window."),
                           [this] { NewCorscope(true); }));
    QAction* open = act(QStringLiteral("&Open..."), "Open1", QString(), [this] { OpenFiles(); });
    open->setShortcut(QKeySequence::Open);
    m_fileMenu->addAction(open);
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(act(QStringLiteral("Se&tup..."), "PageSetupA", QStringLiteral("Set the printer and pages size."),
                              [this] { pageSetupClick(); }));
    m_fileMenu->addSeparator();
    // Goes through close, so Exit asks the same questions as the window's close button.
    QAction* exit = act(QStringLiteral("Exit"), "FileExit1", QStringLiteral("Quits the application"), [this] { close(); });
    m_fileMenu->addAction(exit);

    // Tools (group 4).
    m_toolsMenu = new QMenu(QStringLiteral("&Tools"), this);
    m_toolsMenu->setObjectName(QStringLiteral("Tools1"));
    m_toolsMenu->addAction(act(QStringLiteral("Keyword Editor..."), "KeywordEditorA", QStringLiteral("Edit the keyword file"),
                               [this] { keywordEditorClick(); }));
    m_toolsMenu->addAction(act(QStringLiteral("Pattern Editor..."), "PatternEditorA", QString(),
                               [] {
                                   // The file chosen in the dialog becomes the program's pattern library.
                                   QString file = gLogSettings.FilesVectorPatterns;
                                   // The dialog works on a copy of the setting, which is taken
                                   // over only when the dialog returns true.
                                   if (ShowPatternLibrary(file, false))
                                       gLogSettings.FilesVectorPatterns = file;
                               }));
    m_toolsMenu->addAction(act(QStringLiteral("SymbolEditor..."), "SymbolEditorA", QString(),
                               [] {
                                   // As with the patterns, a copy goes in and comes back only on
                                   // true; the raster library is taken over in either case.
                                   QString file = gLogSettings.FilesVectorSymbols;
                                   if (ShowSymbolLibrary(file, false))
                                       gLogSettings.FilesVectorSymbols = file;
                                   // The raster page may have loaded another raster library.
                                   if (gRasterSymbols)
                                       gLogSettings.FilesRasterSymbols = gRasterSymbols->FileName();
                               }));

    // Options (group 5).
    m_optionsMenu = new QMenu(QStringLiteral("&Options"), this);
    m_optionsMenu->setObjectName(QStringLiteral("Options1"));
    m_optionsMenu->addAction(act(QStringLiteral("Log Settings..."), "LogSettingsA", QStringLiteral("Set Corvane options"),
                                 [this] { optionsClick(0); }));
    m_optionsMenu->addAction(act(QStringLiteral("System Settings..."), "SystemSettingsA", QString(),
                                 [this] { optionsClick(1); }));
    m_optionsMenu->addAction(act(QStringLiteral("Program Files..."), "ProgramFilesA", QString(),
                                 [this] { optionsClick(2); }));
    m_optionsMenu->addSeparator();
    m_optionsMenu->addAction(act(QStringLiteral("Restore Default Settings..."), "RestoreA", QString(),
                                 [this] { restoreClick(); }));

    // Window (group 6).
    m_windowMenu = new QMenu(QStringLiteral("&Window"), this);
    m_windowMenu->setObjectName(QStringLiteral("Window1"));
    m_windowMenu->addAction(act(QStringLiteral("&Cascade"), "Cascade1", QString(), [this] { Cascade1Click(); }));
    m_windowMenu->addAction(act(QStringLiteral("&Display Logs"), "DisplayLogs1", QString(), [this] { DisplayLogs1Click(); }));
    m_windowMenu->addSeparator();
    m_showFileManager = act(QStringLiteral("&Show File Manager"), "FileTree1", QString(), [this] { FileTree1Click(); });
    m_showFileManager->setCheckable(true);
    m_showFileManager->setChecked(true);
    m_windowMenu->addAction(m_showFileManager);
    // The designer's tab, opened again when it was closed.
    m_windowMenu->addAction(act(QStringLiteral("&Log Designer"), "LogDesignerA", QStringLiteral("Show the log designer"),
                                [this] { ShowDesignerTab(); }));
    // The viewers' entries get their numbers and current titles each time the menu opens.
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TQN2007MainFrm::Window1Click);

    // Help (group 7).
    m_helpMenu = new QMenu(QStringLiteral("&Help"), this);
    m_helpMenu->setObjectName(QStringLiteral("Help1"));
    QAction* contents = act(QStringLiteral("Contents"), "HelpContents1", QStringLiteral("Help Contents"),
                            [] { ShowHelpContext(0); });
    m_helpMenu->addAction(contents);
    m_helpMenu->addAction(act(QStringLiteral("&Search"), "HelpTopicSearch1", QStringLiteral("Topic Search"),
                              [this] { HelpTopicSearch(activeHelpContext()); }));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(act(QStringLiteral("&Check for Updates..."), "CheckforUpdates1", QString(),
                              [this] { CheckForUpdates(false); }));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(act(QStringLiteral("Tutorial"), "Tutorial1", QString(), [] { ShowHelpContext(hcTutorial); }));
    m_helpMenu->addSeparator();
    m_helpMenu->addAction(act(QStringLiteral("About Corvane..."), "AboutA", QString(), [this] { aboutClick(); }));

    // Compile All: the data editors' compile, by its shortcut.
    m_compileAll = act(QStringLiteral("Compile All..."), "ACompileAll",
                       QStringLiteral("Compiles All Open Logs withe same settings."), [this] { compileAllClick(); });
    m_compileAll->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    // Off until two data editors are open; CreateTab and CloseTab set it again whenever the tabs
    // change.
    m_compileAll->setEnabled(false);
    // None of the menus built here holds this command, so it is added to the window itself: an
    // action's shortcut works only when a widget has the action.
    addAction(m_compileAll);

    // F1: the help page of the active window part.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    connect(f1, &QShortcut::activated, this, [this] { ShowHelpContext(activeHelpContext()); });

    // Gives the window a complete menu bar while there is no tab yet.
    MergeTabMenu();
}

// The Preview entry and its separator are kept as members because fileTvContextMenu hides them for
// entries that are no designs.
void TQN2007MainFrm::buildFilePopup()
{
    m_filePopup = new QMenu(this);
    m_filePopup->setObjectName(QStringLiteral("FilePopup"));
    m_previewItem = m_filePopup->addAction(QStringLiteral("&Preview"), this, [this] { preview1Click(); });
    m_previewSep = m_filePopup->addSeparator();
    m_filePopup->addAction(QStringLiteral("Select All"), this, [this] { SelectAllClick(true); });
    m_filePopup->addAction(QStringLiteral("Unselect All"), this, [this] { SelectAllClick(false); });
    m_filePopup->addSeparator();
    m_filePopup->addAction(QStringLiteral("&Open Selected Files"), this, [this] { OpenSelectedFiles(); });
    m_filePopup->addAction(QStringLiteral("&Compile Selected Files"), this, [this] { CompileSelectedFiles1Click(); });
    m_filePopup->addSeparator();
    m_filePopup->addAction(QStringLiteral("Refresh Files"), this, [this] { FolderEdChanged(true); });
    m_filePopup->addAction(QStringLiteral("Hide"), this, [this] { FileTree1Click(); });
}

// Turns the first argument into a start mode. m_commands survives only for a batch run, where the
// early return keeps it for RunBatchFile; the other cases drop it at the end. An argument that is
// not understood gets a warning and leaves the normal start.
void TQN2007MainFrm::classifyArguments()
{
    StartMode = smNormal;
    if (!gHasParameters || gProgramArguments.isEmpty())
        return;
    const QString first = gProgramArguments.front();
    m_commands = std::make_unique<TCommands>(
        first, JoinCommandLine(QStringList{QCoreApplication::applicationFilePath()} + gProgramArguments),
        gLogSettings.ExportResolution);
    switch (m_commands->ClassifyParameter()) {
    case 0:
        StartMode = smBatch;
        return;
    case 1:
        StartMode = smOpenFile;
        // Made absolute now, while the current folder is still the one the argument was given in.
        StartFile = QFileInfo(m_commands->Parameter).absoluteFilePath();
        break;
    case 2:
        StartMode = smRefused;
        ShowInfo(QStringLiteral("Corvane no longer works with Terravex 99.\r\nUse Corvane 2001 for this functionality."));
        break;
    default:
        ShowWarning(QStringLiteral("Invalid command or filename parameter: ") + first);
        break;
    }
    m_commands.reset();
}

// Runs the batch command kept by classifyArguments, giving the run a set of callbacks into this
// window. Without such a command it does nothing, which also covers a second call, as m_commands
// is dropped after the run.
void TQN2007MainFrm::RunBatchFile(TTabForm* editor)
{
    if (!m_commands)
        return;
    TBatchHost host;
    host.showMinimised = [this](bool minimise) {
        if (minimise)
            showMinimized();
        else if (isMinimized())
            showNormal();
    };
    // Null when the tab has no data editor; the two callbacks below test for that.
    auto* dataEditor = dynamic_cast<TLogEditFrm*>(editor);
    // A null result tells the run that the file was not loaded. Otherwise it works on the editor's
    // own document, so the tab has to stay open during the run.
    host.loadDataFile = [this, dataEditor](const QString& file, int& passedLines) -> const TDataDocument* {
        std::vector<TPassedLine> passed;
        if (!dataEditor || !dataEditor->LoadDataFile(file, false, &passed))
            return nullptr;
        passedLines = int(passed.size());
        AddToHistory(file);
        return &dataEditor->Document();
    };
    // Leads the user to the cell that stopped the run: window restored, page shown, cell current
    // and focused. It gives up quietly when the editor or the page does not exist.
    host.showStoreError = [this, dataEditor](int pageIndex, int row, int col) {
        if (isMinimized())
            showNormal();
        if (!dataEditor)
            return;
        const TDataPage* page = dataEditor->Document().Page(pageIndex);
        if (!page)
            return;
        dataEditor->ActivatePage(page);
        if (TDataGrid* grid = dataEditor->GridOf(page)) {
            grid->setCurrentCell(row, col);
            grid->setFocus();
        }
    };
    // On a display, an error that stops the run at a cell shows in a box
    // over the editor (the run's own messages go to standard error only).
    if (!plat::RunningUnattended())
        host.showErrorBox = [this](const QString& text) {
            if (isMinimized())
                showNormal();
            // A responder used for this one message and not installed as the current one, so the
            // run's other messages are not turned into boxes.
            InteractiveResponder box;
            plat::Message m;
            m.kind = plat::MessageKind::Warning;
            m.caption = QCoreApplication::applicationName();
            m.text = text;
            box.ask(m);
        };
    // The leading colons pick the free function; without them the method would find its own name.
    const TBatchOutcome outcome = ::RunBatchFile(*m_commands, host);
    m_commands.reset();
    BatchOutcome = outcome;
    switch (outcome.ending) {
    case TBatchEnding::Display:
        // The program goes on with the user.
        InstallInteractiveResponder();
        break;
    case TBatchEnding::Closed:
        // Has to be set before close: closeQuery then skips the questions about unsaved logs, and
        // storeSettingsOnClose skips SaveSettings.
        m_keepSettings = true;
        close();
        break;
    case TBatchEnding::StayOpen:
    case TBatchEnding::Minimised:
        // Nobody could use the program without a display: it ends.
        if (plat::RunningUnattended()) {
            m_keepSettings = true;
            close();
        } else {
            InstallInteractiveResponder();
        }
        break;
    }
}

// The grabber is made for the first check and kept, so that closeEvent can ask about a running
// download and the closing code can store its state. Later checks reuse it and read the install
// data again.
void TQN2007MainFrm::CheckForUpdates(bool silent)
{
    if (!m_updates) {
        m_updates = new TUrlGrabber(QCoreApplication::applicationFilePath(), this);
        m_updates->ConfigureFromSettings(gIniFile.get());
        // Called when the grabber has something to offer. The answer goes back through the two
        // references: whether the user accepted, and the folder as left in the form.
        m_updates->OnNotice = [this](TUrlGrabber& g, bool& accepted, QString& folder) {
            TUpdateForm form(this);
            form.SetDateFormat(QStringLiteral("dddddd"));
            form.SetLocalDate(g.ProgramDate());
            form.SetWebDate(g.ServerDate());
            form.SetDownloadFolder(folder);
            accepted = ExecModal(form) == QDialog::Accepted;
            folder = form.GetDownloadFolder();
        };
    }
    if (gIniFile)
        m_updates->LoadInstallInfo(*gIniFile, QStringLiteral("PROGRAM"));
    m_updates->StartCheck(silent, QStringLiteral("Corvane7^direct"), QString());
}

// ---- showing and closing ----------------------------------------------------------------

void TQN2007MainFrm::fitToScreen() { FitWindowToItsScreen(this); }

// Called once after construction, and the order counts: place and folder first, then the tabs,
// then whatever the command line asked for, then the window shows. Only after that are the
// program's exit and the keeping of unsaved work connected, and left-over recovery copies offered.
void TQN2007MainFrm::Start()
{
    const TLogEdRecord& s = gLogSettings;
    // Stored sizes of 0 or less leave the constructor's size in place.
    if (s.ProgramWidth > 0 && s.ProgramHeight > 0)
        resize(s.ProgramWidth, s.ProgramHeight);
    // Stored positions count from the primary monitor's top-left corner.
    const plat::Rect primary = plat::Screen::primaryRect();
    // storeSettingsOnClose subtracts the same corner. With the primary monitor's left edge at
    // 1920, a stored 100 puts the window at 2020.
    move(primary.left + s.ProgramLeft, primary.top + s.ProgramTop);
    fitToScreen();
    // The tabs get at least 100 pixels even if the stored tree is nearly as wide as the window:
    // for a width of 703 and a tree of 650 the rest would be 53, so 100 is asked for.
    if (s.ProgramFileTreeWidth > 0)
        m_splitter->setSizes({s.ProgramFileTreeWidth, std::max(100, width() - s.ProgramFileTreeWidth)});
    // setChecked does not send triggered, so FileTree1Click does not run and the panel has to be
    // set as well.
    m_showFileManager->setChecked(s.ProgramFileTree);
    m_leftPnl->setVisible(s.ProgramFileTree);

    SetFolder(s.FilesLastFolder.isEmpty() ? gSamplesFolder : s.FilesLastFolder);

    // The designer comes first, so that the data editor made after it ends as the tab in front.
    if (gDesignerVisible)
        CreateTab(TTabKind::Designer);
    TTabForm* editor = CreateTab(TTabKind::DataEditor);

    if (StartMode == smRefused) {
        // The refused request ends the program at once.
        m_keepSettings = true;
        // exit does nothing while the main loop is not running, so it is queued until the loop
        // starts. m_closed lets a close event pass without questions, and the return below means
        // the window does not show in this mode.
        QTimer::singleShot(0, this, [this] {
            m_closed = true;
            QCoreApplication::exit(1);
        });
        return;
    }
    if (StartMode == smBatch) {
        // The run starts once the message loop runs, so that the program can
        // end from it.
        QTimer::singleShot(0, this, [this, editor] { RunBatchFile(editor); });
    } else if (StartMode == smOpenFile) {
        const QString name = StartFile;
        if (HasExtension(name, {"dat"})) {
            // A file enters the history only after it was read. An editor of null means that the
            // tab could not be made.
            if (editor && editor->OpenFile(name, false))
                AddToHistory(name);
            else if (!editor)
                notAvailable(QStringLiteral("The data editor"));
        } else if (HasExtension(name, {"qnt"})) {
            for (TCorscopeFrm* v : OpenLogFiles({name}))
                m_startViewers << v;
        } else if (HasExtension(name, {"ldfx"})) {
            // The designer makes the design current once it has read it; one
            // it refuses leaves the current design as it was.
            if (TTabForm* designer = designerForm()) {
                designer->OpenFile(name, false);
            } else {
                gLogSettings.FilesFormat = name;
                UpdateStatusBar();
            }
        }
    } else if (gLogSettings.AutoDataTemplate && !gLogSettings.FilesFormat.trimmed().isEmpty()) {
        // A normal start may begin with a data template of the current design
        // (none when no design is current: the remembered design and the
        // shipped one were both refused).
        if (auto* dataEditor = dynamic_cast<TLogEditFrm*>(editor))
            dataEditor->NewFromDesignTemplate();
    }
    // Not during a batch run, where a help page would be in the way.
    if (gLogSettings.ProgramShowTutorial && StartMode != smBatch)
        ShowHelpContext(hcTutorial, true);

    if (StartMode == smBatch)
        showMinimized();
    else if (s.ProgramMaximized)
        showMaximized();
    else
        show();
    // The frame is known once the window shows: it must fit as well.
    if (!s.ProgramMaximized && StartMode != smBatch)
        fitToScreen();
    m_shown = true;
    // A log named on the command line is what the user asked to see: its
    // viewer comes in front of the main window that showed after it.
    for (const QPointer<TCorscopeFrm>& v : std::as_const(m_startViewers))
        if (v)
            v->BringToView();
    m_startViewers.clear();
    // From here on "Cancel (Terminate Program)" in a message window ends the
    // program the way File > Exit does (before, nothing can be modified and
    // the program ends at once, as its main loop is not running yet).
    TNotifierForm::setProgramExit([this] { close(); });
    // An end without the user keeps each tab's modified documents as
    // recovery copies; the copies an earlier such end kept are offered now.
    programend::SetWorkKeeper(this, [this](bool orderly, QStringList& kept) {
        // A failure is remembered but does not end the loop, so that one tab whose work cannot be
        // kept does not cost the others their copies.
        bool ok = true;
        for (const TabEntry& t : std::as_const(m_tabForms))
            if (t.form && !t.form->KeepForRecovery(orderly, kept))
                ok = false;
        return ok;
    });
    if (StartMode != smBatch)
        programend::OfferKeptWork([this](const QString& copy) {
            // The suffix decides who takes the copy back. The function returns true when the copy
            // has found its place and false when it has not.
            const QString suffix = QFileInfo(copy).suffix().toLower();
            // A keyword list and a batch list come back in their editors,
            // once the start is over.
            if (suffix == QLatin1String("key")) {
                // The editor opens from the event loop, so true means here that the request is
                // queued and not that the list has been read.
                QTimer::singleShot(0, this, [copy] { EditRecoveredKeywords(copy); });
                return true;
            }
            if (suffix == QLatin1String("btc")) {
                QTimer::singleShot(0, this, [copy] {
                    std::vector<TBatchRow> rows;
                    // Closing the list with OK starts its compile, as it does for a list made by
                    // hand.
                    if (ShowBatchDialog(rows, copy))
                        RunBatchCompile(rows);
                });
                return true;
            }
            // A library comes back in its library window as unsaved work.
            if (OpenRecoveredLibraryLater(copy, this))
                return true;
            // A design comes back in the designer and a compiled log in a
            // viewer of its own, each as work no file holds yet; the design
            // current for compiles stays as it was until the work is saved.
            if (suffix.startsWith(QLatin1String("ldf")))
                return ShowDesignerTab() && gCordraftFrm && gCordraftFrm->TakeRecoveredCopy(copy);
            if (suffix == QLatin1String("qnt"))
                return OpenRecoveredLog(copy) != nullptr;
            // 3 is the data file entry of the open dialog. What reaches this line matched none of
            // the suffixes above and is tried as a data file; the editor is then looked up by the
            // file it holds, which gives null if the open was refused.
            OpenChosenFiles({copy}, 3);
            // A data file read whole becomes the work it holds, tied to no
            // file; one that could not be read leaves the copy as it is.
            TLogEditFrm* editor = dataEditorOf(copy);
            if (!editor)
                return false;
            editor->TakeRecoveredCopy(copy);
            return true;
        });
    // The silent update check, only for a start without an argument and with
    // someone to answer it.
    if (!gHasParameters && gLogSettings.ProgramUpdates && !plat::RunningUnattended())
        QTimer::singleShot(0, this, [this] { CheckForUpdates(true); });
}

bool TQN2007MainFrm::closeQuery()
{
    // Every tab is asked before any closes: a Cancel on one leaves all of
    // them as they were, edits included.
    for (int i = m_pageCtrl->count() - 1; i >= 0; --i) {
        // Brings the tab forward before its question, so the user sees which document is meant.
        m_pageCtrl->setCurrentIndex(i);
        // A tab without a form has nothing to lose and is passed over.
        if (TTabForm* form = formOf(m_pageCtrl->widget(i)); form && !form->CanCloseTab())
            return false;
    }
    // A compiled log shown and not saved asks as its viewer's own close
    // does; a batch run that ends the program asks nothing.
    if (!m_keepSettings)
        for (TCorscopeFrm* v : Viewers())
            if (!v->MayDropPlot())
                return false;
    // CanCloseTab has answered for these tabs already, so they close without asking again. Going
    // from the last to the first keeps the remaining indices valid while tabs disappear.
    for (int i = m_pageCtrl->count() - 1; i >= 0; --i)
        CloseTab(i, false);
    // True only when no tab is left; closeEvent relies on it before it stores the settings.
    return m_pageCtrl->count() == 0;
}

void TQN2007MainFrm::closeEvent(QCloseEvent* event)
{
    // Set once an earlier close went through, or by the refused start: nothing is asked or stored
    // a second time.
    if (m_closed) {
        event->accept();
        return;
    }
    // The download question comes before any tab is closed, so that a No
    // leaves every tab open.
    if (m_updates) {
        bool mayClose = true;
        // The grabber may turn mayClose to false, which stops the close before any question about
        // documents.
        m_updates->QueryStopDownload(mayClose);
        if (!mayClose) {
            event->ignore();
            return;
        }
    }
    // A document the user discards on the way keeps its recovery copy until
    // every question is answered: a Cancel on a later one discards nothing.
    programend::DiscardRound round;
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    // Reached only after all the answers were given. The returns above leave the round without
    // this call.
    round.GoesThrough();
    // Set before quit, since quitting can send the window a further close event; that one then
    // passes at the top.
    m_closed = true;
    storeSettingsOnClose();
    event->accept();
    QCoreApplication::quit();
}

// Runs once, at the end of a close that went through. It writes in a fixed order: the viewers,
// then the window's own place, the history and the update data, then the settings; the settings
// file is closed last because the steps before it still use it.
void TQN2007MainFrm::storeSettingsOnClose()
{
    StatusMessage(QStringLiteral("Closing Corvane..."));
    StatusMessage(QStringLiteral("  saving position and size"));
    // The viewers go first: each stores its own place.
    for (TCorscopeFrm* v : Viewers())
        delete v;
    TLogEdRecord& s = gLogSettings;
    s.ProgramMaximized = isMaximized();
    // A maximised window leaves the stored place and size alone, so the next normal window gets
    // the last ones that were not maximised.
    if (!isMaximized()) {
        const plat::Rect primary = plat::Screen::primaryRect();
        s.ProgramLeft = x() - primary.left;
        s.ProgramTop = y() - primary.top;
        s.ProgramWidth = width();
        s.ProgramHeight = height();
    }
    s.ProgramFileTree = m_showFileManager->isChecked();
    // A hidden panel keeps the width stored earlier, so it comes back as wide as it was.
    if (m_leftPnl->isVisible())
        s.ProgramFileTreeWidth = m_leftPnl->width();
    FreeProgramRasterSymbols();
    StatusMessage(QStringLiteral("  saving default data"));
    // Writes all ten places: those beyond the current count are cleared, or names dropped from the
    // menu would live on.
    for (int i = 0; i < 10; ++i)
        s.LogEditHistory[size_t(i)] = i < m_history->Count() ? (*m_history)[i] : QString();
    if (m_updates && gIniFile)
        m_updates->SaveInstallInfo(*gIniFile, QStringLiteral("PROGRAM"));
    // A batch run that ends the program keeps its settings to itself.
    if (gIniFile && !m_keepSettings)
        SaveSettings();
    HideStatus();
    CloseSettingsFile();
}

// The forms are asked for their menus again whenever the window becomes active, after Qt has
// handled the event itself.
bool TQN2007MainFrm::event(QEvent* e)
{
    const bool r = QMainWindow::event(e);
    if (e->type() == QEvent::WindowActivate)
        MergeTabMenu();
    return r;
}

// ---- tabs -------------------------------------------------------------------------------

TTabForm* TQN2007MainFrm::CreateTab(TTabKind kind)
{
    // There are three outcomes. Without a factory the tab gets an empty page and no form; a form
    // that throws adds no tab; otherwise the form's own widget becomes the page. Null can
    // therefore still mean that a tab was added, and callers that do not want an empty one test
    // TabFormFactory first.
    const TTabFormFactory factory = TabFormFactory(kind);
    TTabForm* form = nullptr;
    try {
        form = factory ? factory(m_pageCtrl) : nullptr;
    } catch (const std::exception& e) {
        // A form that cannot be made (a design it refuses to show, say) is
        // reported; the program goes on without the tab.
        ShowWarning((kind == TTabKind::Designer ? QStringLiteral("Unable to open the log designer: ")
                                                : QStringLiteral("Unable to open a data editor: "))
                    + QString::fromLocal8Bit(e.what()));
        return nullptr;
    }
    QWidget* page = form ? form->TabWidget() : new QWidget(m_pageCtrl);
    const QString caption = form ? form->TabCaption()
                                 : (kind == TTabKind::Designer ? QStringLiteral("Cordraft") : QStringLiteral("Data Editor"));
    // Recorded before the page is inserted: inserting the first tab makes it current at once, and
    // pageCtrlChange then looks the page up in this list.
    m_tabForms << TabEntry{page, form, kind};
    // The designer's tab is the first one.
    const int index = kind == TTabKind::Designer ? m_pageCtrl->insertTab(0, page, caption) : m_pageCtrl->addTab(page, caption);
    m_pageCtrl->setTabToolTip(index, caption);
    if (form)
        placeHostActions(form);
    if (kind == TTabKind::Designer)
        giveDesignerTabItsCloseButton(page);
    m_pageCtrl->setCurrentIndex(index);
    // Called even though a tab change does so too: a first tab is current from the moment it was
    // inserted, so setCurrentIndex sends no signal, and the host commands were placed after that.
    MergeTabMenu();
    m_compileAll->setEnabled(CompileAllEnabled());
    return form;
}

// Null has two meanings here: the page is unknown, or it is an empty page made without a factory.
TTabForm* TQN2007MainFrm::formOf(const QWidget* page) const
{
    for (const TabEntry& t : m_tabForms)
        if (t.page == page)
            return t.form;
    return nullptr;
}

// Returns false only when the form refuses, which needs ask; an index without a tab counts as
// closed. Callers that have asked already pass false. The form is not deleted yet when this
// returns.
bool TQN2007MainFrm::CloseTab(int index, bool ask)
{
    QWidget* page = m_pageCtrl->widget(index);
    if (!page)
        return true;
    TTabForm* form = formOf(page);
    if (ask && form && !form->CanCloseTab())
        return false;
    // The entry is still in m_tabForms at this point. If the tab was the current one, the change
    // of tab tells its form that it is no longer active before TabClosed reaches it.
    m_pageCtrl->removeTab(index);
    // After a removal the next entry moves to the same index, so i steps back for it to be looked
    // at too.
    for (int i = 0; i < m_tabForms.size(); ++i)
        if (m_tabForms[i].page == page)
            m_tabForms.removeAt(i--);
    // The close may come from the form's own menu (Close DataEditor, Exit),
    // which is still handling its click: the form goes once the event loop
    // has it back. Until then it is hidden and out of the tab.
    page->hide();
    if (form)
        form->TabClosed();
    // Pages deleted since the last close have become null; clearing them keeps the list from
    // growing. The destructor deletes those still left in it.
    m_closedPages.removeAll(nullptr);
    m_closedPages << page;
    page->deleteLater();
    MergeTabMenu();
    m_compileAll->setEnabled(CompileAllEnabled());
    return true;
}

// Counts by kind and not by form. With a single editor its own compile command does the same, so
// two are needed.
bool TQN2007MainFrm::CompileAllEnabled() const
{
    int editors = 0;
    for (const TabEntry& t : m_tabForms)
        editors += t.kind == TTabKind::DataEditor ? 1 : 0;
    return editors >= 2;
}

TTabForm* TQN2007MainFrm::designerForm() const
{
    for (const TabEntry& t : m_tabForms)
        if (t.kind == TTabKind::Designer)
            return t.form;
    return nullptr;
}

void TQN2007MainFrm::keepDesignerFirst()
{
    // Tabs move freely, but the first place is the designer's while it is
    // open.
    for (const TabEntry& t : std::as_const(m_tabForms)) {
        if (t.kind != TTabKind::Designer)
            continue;
        // Moving the tab sends tabMoved, which calls this method again. By then the position is 0
        // and nothing more moves, so the calls end. A page that is not in a tab gives -1 and is
        // left alone.
        const int at = m_pageCtrl->indexOf(t.page);
        if (at > 0)
            m_pageCtrl->tabBar()->moveTab(at, 0);
    }
}

// A form without a help page of its own, or no form at all, leads to the main window's page.
int TQN2007MainFrm::activeHelpContext() const
{
    const TTabForm* form = activeTabForm();
    const int context = form ? form->HelpContext() : 0;
    return context > 0 ? context : int(hcMainWindow);
}

TTabForm* TQN2007MainFrm::activeTabForm() const
{
    QWidget* page = m_pageCtrl ? m_pageCtrl->currentWidget() : nullptr;
    for (const TabEntry& t : m_tabForms)
        if (t.page == page)
            return t.form;
    return nullptr;
}

// Every form is told and not just the new one, so that the form left behind also learns that it is
// inactive.
void TQN2007MainFrm::pageCtrlChange(int)
{
    for (const TabEntry& t : std::as_const(m_tabForms))
        if (t.form)
            t.form->TabActivated(t.page == m_pageCtrl->currentWidget());
    MergeTabMenu();
}

void TQN2007MainFrm::MergeTabMenu()
{
    // The map sorts by group number, which gives the order on the bar. A form's menu replaces the
    // window's menu of the same number: a form with menus 0 and 2 leads to its own 0 and 2, then
    // the window's 4 to 7.
    QMap<int, QMenu*> groups{{kFileGroup, m_fileMenu},
                             {kToolsGroup, m_toolsMenu},
                             {kOptionsGroup, m_optionsMenu},
                             {kWindowGroup, m_windowMenu},
                             {kHelpGroup, m_helpMenu}};
    if (TTabForm* form = activeTabForm())
        for (const TTabForm::MenuGroup& g : form->TabMenus())
            if (g.menu)
                groups[g.groupIndex] = g.menu;
    QMenuBar* bar = menuBar();
    // clear takes the menus off the bar without deleting them; they belong to the window and to
    // the forms.
    bar->clear();
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it.value())
            bar->addMenu(it.value());
}

QList<QMenu*> TQN2007MainFrm::MenuBarMenus() const
{
    QList<QMenu*> out;
    for (QAction* a : menuBar()->actions())
        if (a->menu())
            out << a->menu();
    return out;
}

// Takes the object names given in buildMenus; an unknown name gives null, which the caller has to
// expect.
QAction* TQN2007MainFrm::ActionByName(const QString& objectName) const
{
    for (QAction* a : m_actions)
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

// ---- status bar -------------------------------------------------------------------------

void TQN2007MainFrm::UpdateStatusBar()
{
    const QStringList texts = StatusBarTexts(gLogSettings);
    for (int i = 0; i < 4 && i < m_statusPanels.size(); ++i) {
        QLabel* panel = m_statusPanels[i];
        panel->setText(texts[i]);
        if (i < 3) {
            // The first three panels follow their text with a fifth to spare and at least 24
            // pixels: a text 50 pixels wide gives 60, plus the frame on both sides. The fourth is
            // left out because it stretches.
            const int w = std::max(24, int(std::lround(panel->fontMetrics().horizontalAdvance(texts[i]) * 1.2)));
            panel->setFixedWidth(w + 2 * panel->frameWidth());
        }
    }
}

QStringList TQN2007MainFrm::StatusTexts() const
{
    QStringList out;
    for (QLabel* l : m_statusPanels)
        out << l->text();
    return out;
}

// ---- file tree --------------------------------------------------------------------------

QString TQN2007MainFrm::folderPath() const
{
    // The edit's text is where the folder is kept; there is no second copy in the window.
    // SetFolder and the folder button both pass it through WithSlash first.
    return m_folderEd->text();
}

void TQN2007MainFrm::SetFolder(const QString& folder)
{
    // An empty folder stays empty and does not become a lone slash.
    m_folderEd->setText(folder.isEmpty() ? QString() : plat::WithSlash(folder));
    FolderEdChanged(false);
}

void TQN2007MainFrm::FolderEdChanged(bool expand)
{
    // The tree does not repaint while its nodes are replaced one by one.
    m_fileTv->setUpdatesEnabled(false);
    fillTree(folderPath());
    m_fileTv->setUpdatesEnabled(true);
    // The open dialogs start in the folder stored here, so they follow the tree.
    gLogSettings.FilesLastFolder = folderPath();
    m_folderEd->setToolTip(folderPath());
    (void)expand;
    // Every category shows its files.
    m_fileTv->expandAll();
    m_fileTv->scrollToTop();
}

// Throws away the file nodes of each category and reads the folder anew. Ticks are lost, and a
// pointer to a file node must not be kept across a call.
void TQN2007MainFrm::fillTree(const QString& folder)
{
    QTreeWidgetItem* root = m_fileTv->topLevelItem(0);
    root->setText(0, QStringLiteral("..\\") + FolderLastComponent(folder));
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* category = root->child(c);
        // takeChildren hands the nodes over to the caller, who has to delete them.
        qDeleteAll(category->takeChildren());
        const int code = category->data(0, kCategoryRole).value<int>();
        QList<TFileEntry> entries;
        switch (TFileCategory(code)) {
        case TFileCategory::Data: entries = ListFolderFiles(folder, QStringLiteral("*.dat"), true); break;
        case TFileCategory::Database: {
            QString error;
            entries = ListDatabaseBoreholes(folder, &error);
            // The error goes to the log and not into a box, as the tree is filled again with each
            // change of folder.
            if (!error.isEmpty())
                LogLine(QStringLiteral("Project database not read: ") + error);
            break;
        }
        case TFileCategory::Design:
            // The new designs are listed ahead of the old ones.
            entries = ListFolderFiles(folder, QStringLiteral("*.ldfx"), false) +
                      ListFolderFiles(folder, QStringLiteral("*.ldf"), false);
            break;
        case TFileCategory::Logs: entries = ListFolderFiles(folder, QStringLiteral("*.qnt"), true); break;
        }
        for (const TFileEntry& e : std::as_const(entries)) {
            auto* node = new QTreeWidgetItem(category, {e.text});
            node->setData(0, kDataRole, e.data);
            node->setData(0, kDetailsRole, e.details);
            if (e.checkable) {
                node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                node->setCheckState(0, Qt::Unchecked);
            } else {
                node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
            }
            // A borehole is no file, so its hint names the database and the borehole in place of a
            // path.
            QString hint = TFileCategory(code) == TFileCategory::Database
                               ? gProjectDatabase + QStringLiteral("::") + e.text
                               : plat::WithSlash(folder) + e.text;
            if (!e.details.isEmpty())
                hint += QStringLiteral("\r\n") + QStringLiteral("----------------------------------------------") +
                        QStringLiteral("\r\n") + e.details;
            node->setToolTip(0, hint);
        }
    }
}

QList<QTreeWidgetItem*> TQN2007MainFrm::fileNodes(int category) const
{
    QList<QTreeWidgetItem*> out;
    QTreeWidgetItem* root = m_fileTv->topLevelItem(0);
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* cat = root->child(c);
        if (cat->data(0, kCategoryRole).value<int>() == category)
            for (int i = 0; i < cat->childCount(); ++i)
                out << cat->child(i);
    }
    return out;
}

QTreeWidgetItem* TQN2007MainFrm::FileNode(int category, const QString& text) const
{
    for (QTreeWidgetItem* node : fileNodes(category))
        if (node->text(0) == text)
            return node;
    return nullptr;
}

// Files come back as full paths, boreholes as bare names. An entry that cannot be ticked has no
// check state and so counts as unchecked.
QStringList TQN2007MainFrm::CheckedFiles(int category) const
{
    QStringList out;
    for (QTreeWidgetItem* node : fileNodes(category))
        if (node->checkState(0) == Qt::Checked)
            out << (category == int(TFileCategory::Database) ? node->text(0)
                                                              : plat::WithSlash(folderPath()) + node->text(0));
    return out;
}

// Pairs each ticked name with the id that fillTree stored with it; the writer of the data files
// needs the id, the name only serves for the file name.
QList<QPair<QString, int>> TQN2007MainFrm::checkedBoreholes() const
{
    QList<QPair<QString, int>> out;
    for (QTreeWidgetItem* node : fileNodes(int(TFileCategory::Database)))
        if (node->checkState(0) == Qt::Checked)
            out << qMakePair(node->text(0), node->data(0, kDataRole).value<int>());
    return out;
}

bool TQN2007MainFrm::eventFilter(QObject* watched, QEvent* e)
{
    // Adds to what the tree does with a press and does not replace it: the event still goes on, so
    // the entry is selected as usual.
    if (watched == m_fileTv->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        QTreeWidgetItem* item = m_fileTv->itemAt(me->position().toPoint());
        if (item && (item->flags() & Qt::ItemIsUserCheckable)) {
            if (me->button() == Qt::RightButton) {
                // A right click ticks the entry beneath it, so the popup's commands for selected
                // files include the one that was clicked.
                item->setCheckState(0, Qt::Checked);
            } else if (me->button() == Qt::LeftButton) {
                // A click beside the check box toggles it too.
                const QRect r = m_fileTv->visualItemRect(item);
                // Presses on the box itself are left to Qt, or the two toggles would cancel out.
                // With an indicator 14 pixels wide the limit is 20: a press at 15 is Qt's, one at
                // 30 is handled here.
                const int box = m_fileTv->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
                if (me->position().x() > r.left() + box)
                    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            }
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TQN2007MainFrm::fileTvContextMenu(const QPoint& pos)
{
    QTreeWidgetItem* item = m_fileTv->itemAt(pos);
    if (item)
        m_fileTv->setCurrentItem(item);
    // Having both a parent and a grandparent marks a file; the root and the categories fail the
    // test before their names are looked at.
    const bool design = item && item->parent() && item->parent()->parent() &&
                        HasExtension(item->text(0), {"ldfx", "ldf"});
    m_previewItem->setVisible(design);
    m_previewSep->setVisible(design);
    // Opens one line of text below the click, so the clicked entry stays visible.
    m_filePopup->popup(m_fileTv->viewport()->mapToGlobal(pos + QPoint(0, fontMetrics().height())));
}

void TQN2007MainFrm::fileTvDblClick(QTreeWidgetItem* item)
{
    if (!item || !item->parent() || !item->parent()->parent())
        return; // root and categories expand and collapse
    // The category decides how the entry opens, not its extension. The path below is of no use for
    // a borehole, which goes by name and id instead.
    const int category = item->parent()->data(0, kCategoryRole).value<int>();
    const QString path = plat::WithSlash(folderPath()) + item->text(0);
    LockWindowRedraw(this, true);
    switch (TFileCategory(category)) {
    case TFileCategory::Data: OpenDataFiles({path}, false); break;
    case TFileCategory::Database: OpenDbBoreholes({qMakePair(item->text(0), item->data(0, kDataRole).value<int>())}); break;
    // Entry 1 serves old and new designs alike, as OpenChosenFiles treats 1 and 2 the same.
    case TFileCategory::Design: OpenChosenFiles({path}, 1); break;
    case TFileCategory::Logs: OpenLogFiles({path}); break;
    }
    LockWindowRedraw(this, false);
}

void TQN2007MainFrm::SelectAllClick(bool state)
{
    const Qt::CheckState s = state ? Qt::Checked : Qt::Unchecked;
    auto setChildren = [s](QTreeWidgetItem* parent) {
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->child(i)->flags() & Qt::ItemIsUserCheckable)
                parent->child(i)->setCheckState(0, s);
    };
    QTreeWidgetItem* selected = m_fileTv->currentItem();
    // Select All is limited to the category of the current entry where that can be ticked.
    // Unselect All has no such limit and clears the whole tree.
    if (state && selected && selected->parent()) {
        const bool isCategory = !selected->parent()->parent();
        // The first child stands for the whole category here, because a category's entries are
        // taken to be either all checkable or none.
        if (isCategory && selected->childCount() > 0 && (selected->child(0)->flags() & Qt::ItemIsUserCheckable)) {
            setChildren(selected);
            return;
        }
        if (!isCategory && (selected->flags() & Qt::ItemIsUserCheckable)) {
            setChildren(selected->parent());
            return;
        }
    }
    // Reached for Unselect All, and for Select All without a usable current entry: then all the
    // categories with checkable files change.
    QTreeWidgetItem* root = m_fileTv->topLevelItem(0);
    for (int c = 0; c < root->childCount(); ++c) {
        QTreeWidgetItem* cat = root->child(c);
        if (cat->childCount() > 0 && (cat->child(0)->flags() & Qt::ItemIsUserCheckable))
            setChildren(cat);
    }
}

void TQN2007MainFrm::OpenSelectedFiles()
{
    // All three lists are read before the first file opens, so nothing done while opening can
    // change the choice. Designs are not among them.
    const QStringList data = CheckedFiles(int(TFileCategory::Data));
    const auto boreholes = checkedBoreholes();
    const QStringList logs = CheckedFiles(int(TFileCategory::Logs));
    if (data.isEmpty() && boreholes.isEmpty() && logs.isEmpty()) {
        ShowWarning(QStringLiteral("No files were selected."));
        return;
    }
    LockWindowRedraw(this, true);
    if (!data.isEmpty())
        OpenDataFiles(data, false);
    if (!boreholes.isEmpty())
        OpenDbBoreholes(boreholes);
    if (!logs.isEmpty())
        OpenLogFiles(logs);
    LockWindowRedraw(this, false);
}

void TQN2007MainFrm::preview1Click()
{
    QTreeWidgetItem* item = m_fileTv->currentItem();
    if (!item)
        return;
    const QString picture = TLDFPreviewFrm::PreviewFileOf(plat::WithSlash(folderPath()) + item->text(0));
    // A design without a picture beside it opens no window and gives no message.
    if (!QFileInfo(picture).isFile())
        return;
    TLDFPreviewFrm preview(nullptr);
    preview.SetModalButtonsVisible(true);
    preview.ShowPreview(picture);
    if (plat::CurrentResponder().interactive())
        ExecModal(preview);
}

void TQN2007MainFrm::FileTree1Click()
{
    // Goes by what is visible and not by the check mark: the menu entry has already flipped its
    // own mark when it calls this, while Hide in the popup has not. Both end with mark and panel
    // in agreement.
    m_showFileManager->setChecked(!m_leftPnl->isVisible());
    m_leftPnl->setVisible(m_showFileManager->isChecked());
}

// ---- opening ----------------------------------------------------------------------------

void TQN2007MainFrm::OpenFiles()
{
    // Design files are offered only while the designer is open.
    const bool designerOpen = designerForm() != nullptr;
    QStringList files;
    int entry = 0;
    if (!m_dialogs.openFiles || !m_dialogs.openFiles(this, designerOpen, files, entry) || files.isEmpty())
        return;
    // The window takes no input while the files load, so no second open can start in between.
    setEnabled(false);
    OpenChosenFiles(files, entry);
    setEnabled(true);
}

namespace {

// Whether the design file can be read whole; when not, the reason is shown
// naming the file.
bool DesignFileReadable(const QString& file)
{
    QString error;
    std::unique_ptr<TBaseList> design;
    try {
        // The design is loaded whole only as a test and dropped again. A null result and an
        // exception lead to the same warning.
        design = LoadDesignList(file, &error);
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
        design.reset();
    }
    if (design)
        return true;
    ShowWarning(QStringLiteral("[%1] %2").arg(file, error.isEmpty() ? QStringLiteral("Unable to read the design.") : error));
    return false;
}

} // namespace

void TQN2007MainFrm::OpenChosenFiles(const QStringList& files, int entry)
{
    if (files.isEmpty())
        return;
    switch (entry) {
    case 1:
    case 2: {
        // One design: the designer's current design, or without a designer
        // the design of the next compile.
        // A design the designer refuses, or one that cannot be read, does
        // not become current: the next compile keeps the design it had.
        TTabForm* designer = designerForm();
        if (designer) {
            // The tab comes forward only when the designer has taken the file.
            if (designer->OpenFile(files.front(), false))
                m_pageCtrl->setCurrentIndex(m_pageCtrl->indexOf(designer->TabWidget()));
        } else if (DesignFileReadable(files.front())) {
            // Without a designer nothing else would check the file, hence the trial read before it
            // becomes current. The read-only mark changes together with the name.
            gLogSettings.FilesFormat = files.front();
            gLogSettings.FilesFormatReadOnly = IsReadOnlyFile(files.front());
            UpdateStatusBar();
        }
        break;
    }
    // 3 and 4 call the same method and differ only in whether the columns are separated by blanks.
    case 3: OpenDataFiles(files, false); break;
    case 4: OpenDataFiles(files, true); break;
    case 5: OpenLogFiles(files); break;
    default: break;
    }
}

TLogEditFrm* TQN2007MainFrm::dataEditorOf(const QString& file) const
{
    const QFileInfo wanted(file);
    // A missing file has an empty canonical path, and two empty paths would compare as equal. That
    // is why existence is tested here and again for the file each editor holds.
    if (!wanted.exists())
        return nullptr;
    // The canonical path resolves links and relative parts, so the same file is found under
    // another spelling of its path.
    const QString path = wanted.canonicalFilePath();
    for (const TabEntry& t : m_tabForms) {
        auto* ed = dynamic_cast<TLogEditFrm*>(t.form);
        // Only a document read from or saved as a file names one (an
        // imported borehole is named after it).
        if (!ed || !QFileInfo(ed->FileName()).isAbsolute())
            continue;
        const QFileInfo held(ed->FileName());
        if (held.exists() && held.canonicalFilePath() == path)
            return ed;
    }
    return nullptr;
}

// Opens the files one after another. The editor variable carries over from file to file: the
// active tab takes the first one if it is reusable, and a new tab is made as soon as the editor at
// hand is not.
void TQN2007MainFrm::OpenDataFiles(const QStringList& files, bool blankSeparated)
{
    TTabForm* editor = activeTabForm();
    if (!TabFormFactory(TTabKind::DataEditor)) {
        notAvailable(QStringLiteral("The data editor"));
        return;
    }
    for (const QString& file : files) {
        // A file open already is not read a second time: two editors of one
        // file would overwrite each other's saves. Its editor comes forward.
        if (TLogEditFrm* open = dataEditorOf(file)) {
            m_pageCtrl->setCurrentWidget(open);
            editor = open;
            continue;
        }
        // Remembered so that the tab in front can be restored if a tab made for this file has to
        // go again.
        QWidget* shown = m_pageCtrl->currentWidget();
        bool made = false;
        if (!editor || !editor->Reusable()) {
            editor = CreateTab(TTabKind::DataEditor);
            made = editor != nullptr;
        }
        // No editor could be made for this file; the next file tries again.
        if (!editor)
            continue;
        if (editor->OpenFile(file, blankSeparated)) {
            AddToHistory(file);
        } else if (made) {
            // The tab made for a file that was refused goes again, and the
            // tab shown before comes back: a refused open changes nothing.
            CloseTab(m_pageCtrl->indexOf(editor->TabWidget()), false);
            // The form is on its way out, so the next file must not be given to it.
            editor = nullptr;
            if (shown && m_pageCtrl->indexOf(shown) >= 0)
                m_pageCtrl->setCurrentWidget(shown);
        }
    }
}

QList<TCorscopeFrm*> TQN2007MainFrm::OpenLogFiles(const QStringList& files)
{
    return ::OpenLogFiles(files);
}

namespace {

// A writer of the project database's boreholes with the settings' depth sign
// and text terminator; none (after the message) when the database is missing
// or cannot be opened.
std::unique_ptr<TQnDatWriter> BoreholeWriter(const QString& folder)
{
    // Checked first, so a missing database gets a message with its name and not one from the
    // database layer.
    if (!QFileInfo(gProjectDatabase).isFile()) {
        ShowWarning(QStringLiteral("Unable to find ") + gProjectDatabase);
        return nullptr;
    }
    std::unique_ptr<TQnDatWriter> writer;
    try {
        writer = std::make_unique<TQnDatWriter>(folder, gProjectDatabase);
    } catch (const plat::JetError& e) {
        ShowWarning(e.message());
        return nullptr;
    }
    // Not a property of the writer but a setting outside it, so it has to be right before the
    // first borehole is written.
    SetDbDepthSign(gLogSettings.ProgramQWDBPositive);
    const QString terminator = gLogSettings.TextTerminator;
    // With no terminator in the settings, "^" is used.
    writer->TextTerminator = terminator.isEmpty() ? QStringLiteral("^") : terminator;
    writer->CopyBitmaps = false;
    return writer;
}

} // namespace

// Writes each borehole to a temporary data file, opens that in an editor and deletes it again; the
// editor then holds the only copy. A database error ends the loop, but the boreholes opened before
// it stay open.
void TQN2007MainFrm::OpenDbBoreholes(const QList<QPair<QString, int>>& boreholes)
{
    const QString temp = plat::ProcessTempFolder();
    std::unique_ptr<TQnDatWriter> writer = BoreholeWriter(temp);
    if (!writer)
        return;
    try {
        for (const auto& [name, id] : boreholes) {
            const QString file = BuildSafeFileName(temp, name, QString(), QStringLiteral(".~da"));
            writer->WriteBorehole(id, file);
            // The writer may have left no file for a borehole; such a one is passed over.
            if (QFileInfo::exists(file)) {
                OpenDataFiles({file}, false);
                QFile::remove(file);
            }
        }
    } catch (const plat::JetError& e) {
        ShowWarning(e.message());
    }
    HideStatus();
}

void TQN2007MainFrm::ReopenClick(int index)
{
    const QString file = (*m_history)[index];
    // The file may have gone since the menu was filled. The entry stays in the menu after the
    // message.
    if (!QFileInfo(file).isFile()) {
        ShowWarning(QStringLiteral("File not found [") + file + QStringLiteral("]"));
        return;
    }
    OpenDataFiles({file}, false);
}

void TQN2007MainFrm::AddToHistory(const QString& file)
{
    m_history->AddFile(file);
}

// ---- compiling --------------------------------------------------------------------------

void TQN2007MainFrm::CompileSelectedFiles1Click()
{
    // The open design is not offered for saving: the compile reads the
    // design file named by the settings.
    if (m_dialogs.compileOptions && !m_dialogs.compileOptions(this, hcCompileSelected))
        return;
    // The options may have changed the scale, the page or the design, which the status bar shows.
    UpdateStatusBar();
    const QStringList data = CheckedFiles(int(TFileCategory::Data));
    const auto boreholes = checkedBoreholes();
    if (data.isEmpty() && boreholes.isEmpty()) {
        ShowWarning(QStringLiteral("No files were selected."));
        return;
    }
    // Files and boreholes are compiled in two separate runs, each with its own list of errors.
    if (!data.isEmpty())
        CompileDataFiles(data);
    if (!boreholes.isEmpty())
        CompileDbBoreholes(boreholes);
}

// Compiles file after file and opens a viewer for each log that succeeds. The errors are gathered
// over all the files and shown once at the end, so one bad file does not stop the others.
void TQN2007MainFrm::CompileDataFiles(const QStringList& files)
{
    QStringList errors;
    for (const QString& file : files) {
        QString output;
        // Built anew for each file, because the log opened in the round before is now on show as
        // well and has to be in the list.
        QStringList shown;
        for (TCorscopeFrm* v : Viewers())
            shown << v->FileName;
        if (CompileTreeDataFile(file, errors, true, output, shown))
            OpenLogFiles({output});
    }
    HideStatus();
    if (!errors.isEmpty())
        ShowCompileErrors(errors);
}

// Works like OpenDbBoreholes up to the data file, then compiles it. After a database error the
// compile errors gathered so far are still shown.
void TQN2007MainFrm::CompileDbBoreholes(const QList<QPair<QString, int>>& boreholes)
{
    const QString temp = plat::ProcessTempFolder();
    std::unique_ptr<TQnDatWriter> writer = BoreholeWriter(temp);
    if (!writer)
        return;
    QStringList errors;
    try {
        // The temporary data files stay (in the program's temporary folder).
        for (const auto& [name, id] : boreholes) {
            const QString file = BuildSafeFileName(temp, name, QString(), QStringLiteral(".~da"));
            writer->WriteBorehole(id, file);
            QString output;
            // A log still shown (the borehole compiled before) keeps its
            // file: this compile gets one of its own.
            QStringList shown;
            for (TCorscopeFrm* v : Viewers())
                shown << v->FileName;
            if (QFileInfo::exists(file) && CompileTreeDataFile(file, errors, false, output, shown))
                OpenLogFiles({output});
        }
    } catch (const plat::JetError& e) {
        ShowWarning(e.message());
    }
    HideStatus();
    if (!errors.isEmpty())
        ShowCompileErrors(errors);
}

void TQN2007MainFrm::ShowCompileErrors(const QStringList& lines)
{
    // Kept so that the last errors can be read after their window has gone.
    m_lastCompileErrors = lines;
    ::ShowCompileErrors(lines, this);
}

void TQN2007MainFrm::compileAllClick()
{
    if (!CompileAllEnabled())
        return;
    // The design is offered for saving before the options, as the compile reads the design from
    // its file and not from the designer.
    PromptSaveDesign();
    if (m_dialogs.compileOptions && !m_dialogs.compileOptions(this, hcCompileAll))
        return;
    UpdateStatusBar();
    // Every data editor in tab order compiles its own log into a viewer.
    QList<QPointer<TLogEditFrm>> editors;
    // Goes by tab position, because m_tabForms is in the order of creation and the user can move
    // tabs.
    for (int i = 0; i < m_pageCtrl->count(); ++i)
        for (const TabEntry& t : std::as_const(m_tabForms))
            if (t.page == m_pageCtrl->widget(i))
                if (auto* e = dynamic_cast<TLogEditFrm*>(t.form))
                    editors << e;
    // An editor could be closed while another compiles; its QPointer is then null and it is passed
    // over.
    for (const QPointer<TLogEditFrm>& e : std::as_const(editors))
        if (e)
            e->CompileData(false);
}

// ---- viewers and the Window menu -------------------------------------------------------

bool TQN2007MainFrm::NewCorscope(bool show)
{
    // The counter moves on only after a window was made, so a failed attempt uses up no number.
    TCorscopeFrm* viewer = CreateViewerWindow(this, m_viewerCounter);
    if (!viewer)
        return false;
    AddViewMenuItem(viewer->windowTitle(), viewer);
    ViewerWindow = viewer;
    if (show)
        viewer->show();
    ++m_viewerCounter;
    return true;
}

TCorscopeFrm* TQN2007MainFrm::ActiveViewer() const
{
    return ViewerWindow.data();
}

void TQN2007MainFrm::SetActiveViewer(TCorscopeFrm* viewer)
{
    ViewerWindow = viewer;
}

void TQN2007MainFrm::AddViewMenuItem(const QString& caption, TCorscopeFrm* viewer)
{
    auto* item = new QAction(caption, this);
    // The entry may outlive its viewer for a moment, so a click tests the pointer before using it.
    QPointer<TCorscopeFrm> guard(viewer);
    connect(item, &QAction::triggered, this, [guard] {
        if (guard)
            guard->BringToView();
    });
    // Both the menu and m_viewerItems take the new viewer at the front, so the newest comes first
    // in either and their orders agree.
    m_windowMenu->insertAction(m_windowMenu->actions().value(0, nullptr), item);
    m_viewerItems.prepend(qMakePair(guard, item));
}

void TQN2007MainFrm::RemoveViewMenuItem(TCorscopeFrm* viewer)
{
    for (int i = 0; i < m_viewerItems.size(); ++i) {
        // A viewer that is just being destroyed may already read as null in its QPointer, so a
        // null entry counts as a match too. One entry goes per call.
        if (m_viewerItems[i].first == viewer || m_viewerItems[i].first.isNull()) {
            QAction* item = m_viewerItems[i].second;
            m_viewerItems.removeAt(i);
            m_windowMenu->removeAction(item);
            item->deleteLater();
            break;
        }
    }
    // The active viewer must not go on pointing to a window that has left the menu.
    if (ViewerWindow == viewer)
        ViewerWindow = nullptr;
}

// Sets the bare title; the number in front comes back when the Window menu opens next.
void TQN2007MainFrm::RenameViewMenuItem(TCorscopeFrm* viewer)
{
    for (auto& p : m_viewerItems)
        if (p.first == viewer)
            p.second->setText(viewer->windowTitle());
}

void TQN2007MainFrm::Window1Click()
{
    const QList<QAction*> items = m_windowMenu->actions();
    if (items.size() < 5)
        return;
    // The viewers stand ahead of the five fixed entries. With two viewers the menu has seven
    // actions and the loop looks at three: the first two become 1 and 2, the third is Cascade,
    // matches no viewer and keeps its text.
    for (int i = 0; i < items.size() - 4; ++i)
        for (const auto& p : std::as_const(m_viewerItems))
            if (p.second == items[i] && p.first)
                items[i]->setText(QStringLiteral("&%1 ").arg(i + 1) + p.first->windowTitle());
}

// Lists the living viewers, newest first. It is a copy, so callers may close or delete viewers
// while they go through it.
QList<TCorscopeFrm*> TQN2007MainFrm::Viewers() const
{
    QList<TCorscopeFrm*> out;
    for (const auto& p : m_viewerItems)
        if (p.first)
            out << p.first.data();
    return out;
}

void TQN2007MainFrm::Cascade1Click()
{
    QRect work(QPoint(0, 0), QSize(plat::Screen::desktopSize().cx, plat::Screen::desktopSize().cy));
    // Uses the screen without its task bar, unless the screen size is pinned; then the size
    // reported by the platform layer stands.
    if (const QScreen* s = QGuiApplication::primaryScreen(); s && !plat::Screen::pinned())
        work = s->availableGeometry();
    move(work.topLeft());
    // Half an inch: 48 pixels at 96 per inch.
    const int step = plat::Screen::pixelsPerInch() / 2;
    // Width is six tenths of the work area but no more than its height. For 1920 by 1040 that
    // gives the smaller of 1152 and 1040, so 1040, and a height of 624. The top starts one step
    // below the main window's, which was moved just before.
    QRect r(step, y() + step, std::min(work.width() * 6 / 10, work.height()), work.height() * 6 / 10);
    QList<TCorscopeFrm*> viewers = Viewers();
    // Oldest first, so the newest viewer is raised last and ends on top of the pile.
    std::reverse(viewers.begin(), viewers.end());
    for (TCorscopeFrm* v : viewers) {
        if (v->isMinimized() || v->isMaximized())
            v->showNormal();
        v->setGeometry(r);
        v->raise();
        r.translate(step, step);
        // Once the left edge is past the middle, the row starts again at the left while the top
        // goes on moving down.
        if (r.left() > work.width() / 2)
            r.moveLeft(0);
    }
}

void TQN2007MainFrm::DisplayLogs1Click()
{
    QList<TCorscopeFrm*> viewers = Viewers();
    if (viewers.isEmpty())
        return;
    // Turned round so that the oldest viewer gets the leftmost place.
    std::reverse(viewers.begin(), viewers.end());
    QRect work(QPoint(0, 0), QSize(plat::Screen::desktopSize().cx, plat::Screen::desktopSize().cy));
    if (const QScreen* s = QGuiApplication::primaryScreen(); s && !plat::Screen::pinned())
        work = s->availableGeometry();
    int i = 0;
    for (TCorscopeFrm* v : viewers) {
        if (v->isMinimized() || v->isMaximized())
            v->showNormal();
        // The window's frame (title bar and borders) shares the screen too.
        const QRect frame = v->frameGeometry(), client = v->geometry();
        // The difference between the outer and the inner rectangle on each side. It is read after
        // showNormal, since a maximised window has other borders.
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                               frame.bottom() - client.bottom());
        // setGeometry sets the inner area, so the frame's margins are taken off beforehand.
        v->setGeometry(SideBySideClientRects(work, int(viewers.size()), margins).value(i++));
        v->raise();
    }
}

// Splits the work area into columns of equal width and takes the frame off each. 1000 pixels for 3
// windows give columns of 333 at 0, 333 and 666, with one pixel left over; side margins of 8 leave
// 317 for the inside. A count of 0 or less returns early, before the division.
QList<QRect> SideBySideClientRects(const QRect& work, int count, const QMargins& frame)
{
    QList<QRect> out;
    if (count <= 0)
        return out;
    const int w = work.width() / count;
    for (int i = 0; i < count; ++i) {
        const QRect outer(work.left() + i * w, work.top(), w, work.height());
        out << outer.marginsRemoved(frame);
    }
    return out;
}

// ---- other commands ---------------------------------------------------------------------

bool TQN2007MainFrm::EditPageSize(TPageSizeEdit& values)
{
    return ::EditPageSize(values);
}

void TQN2007MainFrm::BringMainWindowToFront()
{
    // A minimised window would stay out of sight however it is raised, so it is restored first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TQN2007MainFrm::HelpTopicSearch(int helpContext)
{
    ShowHelpContext(helpContext);
}

void TQN2007MainFrm::notAvailable(const QString& what)
{
    ShowInfo(what + QStringLiteral(" is not available yet."));
}

void TQN2007MainFrm::aboutClick()
{
    const QString exe = QCoreApplication::applicationFilePath();
    const QFileInfo fi(exe);
    // Folder and name without the last extension: /opt/prog/app.exe gives /opt/prog/app, to which
    // the about box adds the extension of its revision file.
    ShowAboutBox(fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName(), QStringLiteral("Corvane 7"), this);
}

void TQN2007MainFrm::optionsClick(int tab)
{
    // A Cancel leaves the designer and the status bar untouched.
    if (!m_dialogs.options || !m_dialogs.options(tab))
        return;
    // A design chosen in the options replaces the one in the designer, and
    // the designer follows the units.
    DesignerOptionsChanged();
    UpdateStatusBar();
}

void TQN2007MainFrm::restoreClick()
{
    if (!ShowNotifier(nkConfirmation, QStringLiteral("Are you sure you want to change the current settings?")))
        return;
    if (gIniFile)
        LoadSettings();
    DesignerPageChanged();
    UpdateStatusBar();
}

void TQN2007MainFrm::newDataEditorClick()
{
    if (!TabFormFactory(TTabKind::DataEditor)) {
        notAvailable(QStringLiteral("The data editor"));
        return;
    }
    // With a designer open the user may start from its design; then the designer's own command
    // makes the document. A No, or no designer, gives an empty editor.
    if (gCordraftFrm && designerForm()
        && ShowNotifier(nkConfirmation, QStringLiteral("Do you want to create a data template based on a Cordraft?"))) {
        gCordraftFrm->CreateNewDataTemplate1Click();
        return;
    }
    CreateTab(TTabKind::DataEditor);
}

// The tab has to be there before the template can be tried, so a failure takes it away again. True
// means that the editor holds a template.
bool TQN2007MainFrm::NewDataTemplate()
{
    TTabForm* form = CreateTab(TTabKind::DataEditor);
    auto* editor = dynamic_cast<TLogEditFrm*>(form);
    if (editor && editor->NewFromDesignTemplate()) {
        // The template took the design's page.
        UpdateStatusBar();
        return true;
    }
    // The tab goes again when no template could be built.
    if (form)
        CloseTab(m_pageCtrl->indexOf(form->TabWidget()));
    return false;
}

void TQN2007MainFrm::keywordEditorClick()
{
    if (!KeywordEditorRunner()) {
        notAvailable(QStringLiteral("The keyword editor"));
        return;
    }
    KeywordEditorRunner()(QString());
}

void TQN2007MainFrm::pageSetupClick()
{
    if (!m_dialogs.pageSetup || !m_dialogs.pageSetup())
        return;
    // The page was changed outside the designer, so the designer has to be told before the status
    // bar is drawn.
    DesignerPageChanged();
    UpdateStatusBar();
}

// Builds the design of a LAS import in the open designer. The result says who has dealt with it:
// false asks the caller to write the design as a file, true means it is settled here, which
// includes the user's Cancel.
bool PlaceLasDesign(const QString& designFile, const TLDFArray& columns, int headerMode, double start, double stop)
{
    // Without the designer the design is written as a file.
    if (!IsDesignerOpen() || !gCordraftFrm)
        return false;
    // Cancel on the save question: no design is made.
    if (!gCordraftFrm->QuerySaveChanges())
        return true;
    // The save question has been answered by now, so the old design can go. It must be cleared
    // before the new entities are created.
    gCordraftFrm->ClearDesign(false);
    // The name is set in both places before Save1Click, which is given none; otherwise the new
    // design could be saved over the old file.
    gDesignFileName = designFile;
    gLogSettings.FilesFormat = designFile;
    gCordraftFrm->UpdateDesignCaption();
    TldController& controller = gCordraftFrm->Controller();
    // Hands the entity builder a plain function, so that it works without knowing the designer's
    // controller.
    AddLasDesignEntities(
        [&controller](TEntityType type, const QString& name, const QString& caption, bool logarithmic, double first,
                      double second, double width, double top, double left) {
            return controller.CreateEntity(type, name, caption, logarithmic, first, second, width, top, left);
        },
        columns, headerMode, start, stop);
    gCordraftFrm->Save1Click();
    if (gMainForm)
        gMainForm->UpdateStatusBar();
    return true;
}

// Brings the designer forward or opens it again. False means that no designer form could be made.
bool TQN2007MainFrm::ShowDesignerTab()
{
    if (TTabForm* designer = designerForm()) {
        m_pageCtrl->setCurrentWidget(designer->TabWidget());
        return true;
    }
    return CreateTab(TTabKind::Designer) != nullptr;
}

void TQN2007MainFrm::giveDesignerTabItsCloseButton(QWidget* page)
{
    // The designer's tab closes with the button on it (the data editors close
    // from their File menu).
    auto* button = new QToolButton(m_pageCtrl->tabBar());
    button->setObjectName(QStringLiteral("CloseDesignerBtn"));
    button->setAutoRaise(true);
    button->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    button->setToolTip(QStringLiteral("Close the Log Designer"));
    button->setFixedSize(16, 16);
    // Keeps the page and not its index, since tabs move and close; the index is looked up at the
    // click, and -1 means that the tab has gone.
    connect(button, &QToolButton::clicked, this, [this, page] {
        const int at = m_pageCtrl->indexOf(page);
        if (at >= 0)
            CloseTab(at);
    });
    // Needs the page to be in the tabs already, as the button is set by index; CreateTab calls
    // this after inserting it.
    m_pageCtrl->tabBar()->setTabButton(m_pageCtrl->indexOf(page), QTabBar::RightSide, button);
}

QHash<QString, QAction*> TQN2007MainFrm::HostActions() const
{
    QHash<QString, QAction*> out;
    for (QAction* a : m_actions)
        out.insert(a->objectName(), a);
    return out;
}

namespace {

// A menu text without its accelerator marks and trailing dots.
QString PlainMenuText(QString text)
{
    // Makes captions comparable: "&Open..." and "Open" both become "Open", and "Se&tup..." becomes
    // "Setup".
    text.remove(QLatin1Char('&'));
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.simplified();
}

// Goes down through the submenus and collects the commands at their ends. Separators and the
// submenus' own entries are left out.
void CollectMenuActions(const QMenu* menu, QList<QAction*>& out)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            CollectMenuActions(a->menu(), out);
        else
            out << a;
    }
}

} // namespace

QList<QAction*> MenuTreeActions(const QMenu* menu)
{
    QList<QAction*> out;
    if (menu)
        CollectMenuActions(menu, out);
    return out;
}

// Puts the window's commands into the menus of a form, whose menus take the place of the window's
// own. The form places what it wants first; the rest is added here, group by group, without
// repeating a command that is there already.
void TQN2007MainFrm::placeHostActions(TTabForm* form)
{
    form->PlaceHostActions(HostActions());
    // Whatever the form did not place joins the form's menu of the group it
    // belongs to, when the form's menu replaces the main window's.
    const QMap<int, QMenu*> own{{kFileGroup, m_fileMenu},
                                {kToolsGroup, m_toolsMenu},
                                {kOptionsGroup, m_optionsMenu},
                                {kWindowGroup, m_windowMenu},
                                {kHelpGroup, m_helpMenu}};
    for (const TTabForm::MenuGroup& g : form->TabMenus()) {
        QMenu* mine = own.value(g.groupIndex);
        // A group that the window does not have replaces nothing, so nothing could get lost there.
        if (!g.menu || !mine)
            continue;
        // Taken after the form has placed its share and before anything is added here, so the
        // comparison is with the form's own choice.
        const QList<QAction*> present = MenuTreeActions(g.menu);
        QStringList presentTexts;
        for (QAction* a : present)
            presentTexts << PlainMenuText(a->text());
        // One separator for each group, put in just before the first command added; a group that
        // gets nothing has no stray line at its end.
        bool separated = false;
        for (QAction* item : mine->actions()) {
            if (item->isSeparator() || item == m_reopenMenu->menuAction())
                continue;
            QList<QAction*> wanted;
            if (item->menu())
                CollectMenuActions(item->menu(), wanted);
            else
                wanted << item;
            QMenu* target = g.menu;
            if (item->menu()) {
                // A submenu of the same caption takes them, or a new one.
                target = nullptr;
                for (QAction* a : g.menu->actions())
                    if (a->menu() && PlainMenuText(a->text()) == PlainMenuText(item->text()))
                        target = a->menu();
            }
            for (QAction* a : wanted) {
                // The form's own command of the same caption serves (its
                // "Open..." is the program's open command).
                if (present.contains(a) || presentTexts.contains(PlainMenuText(a->text())))
                    continue;
                // The submenu is made only when a command needs it, so a submenu whose commands
                // are all present already leaves no empty one behind.
                if (!target) {
                    if (!separated)
                        g.menu->addSeparator();
                    separated = true;
                    target = g.menu->addMenu(item->text());
                    // The new submenu is tied to the form's menu and goes with it, while the
                    // commands inside stay the window's.
                    if (target->parent() != g.menu)
                        target->setParent(g.menu, target->windowFlags());
                } else if (target == g.menu && !separated) {
                    g.menu->addSeparator();
                    separated = true;
                }
                // The same action object goes into the menu and not a copy, so its enabled state
                // and its shortcut are shared with the window's own menu.
                target->addAction(a);
            }
        }
    }
}
