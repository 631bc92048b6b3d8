// The main window as the program builds it: the real log designer and data
// editors in its tabs, the main window's commands in the menus of every tab,
// opening, compiling every open editor, the data-template question and the
// close with an unsaved editor.
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/QntFixtureWriter.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/ViewerDialogs.h"
#include "compiledlog/viewer/ExportDialogs.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/KeySelectFrm.h"
#include "dataeditor/LasDocumentImport.h"
#include "dataeditor/LasImport.h"
#include "designer/Controller.h"
#include "dataeditor/LogEditFrm.h"
#include "design/DesignGlobals.h"
#include "designer/CordraftFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/HistoryList.h"
#include "foundation/ui/TabForm.h"
#include "foundation/Text2KFrm.h"
#include "platform/MetafilePlayer.h"
#include "platform/RecordingCanvas.h"
#include "shell/PageSetupDlg.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "shell/UpdateCheck.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>

using testsupport::WriteBytes;

namespace {

const QString kSamples = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/");

void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QString Plain(QString text)
{
    text.remove(QLatin1Char('&'));
    text = text.simplified();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

class MainWindowForms : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder;
    test::RecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        QDir().mkpath(gSystemFolder);
        folder = dir.filePath("Site") + "/";
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(kSamples + "Borehole 1.dat", folder + "Borehole 1.dat"));
        ASSERT_TRUE(QFile::copy(kSamples + "Borehole 1.dat", folder + "Borehole 2.dat"));
        ASSERT_TRUE(QFile::copy(kSamples + "lithology1.ldfx", folder + "lithology1.ldfx"));
        QFile::setPermissions(folder + "lithology1.ldfx", QFile::ReadOwner | QFile::WriteOwner);
        gLogSettings.ProgramShowTutorial = false;
        gLogSettings.FilesLastFolder = folder;
        gLogSettings.FilesFormat = folder + "lithology1.ldfx";
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.AutoDataTemplate = false;
        gLogSettings.ProgramShowHints = true;
        for (QString& h : gLogSettings.CordraftHistory)
            h.clear();
        gHasParameters = false;
        gProgramArguments.clear();
        gDesignerVisible = true;
        plat::SetResponder(&responder);
        SetHelpOpener([](const QUrl&) { return true; });
        RegisterDesignerForms();
        RegisterDataEditorForms();
    }
    void start()
    {
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->dialogs().compileOptions = [this](QWidget*, int context) {
            compileContexts << context;
            return true;
        };
        window->Start();
    }
    void TearDown() override
    {
        if (window) {
            // Nothing asks any more: the tabs close without saving.
            for (TLogEditFrm* e : editors())
                e->SetModified(false);
            window.reset();
        }
        RunDeferredDeletes();
        SetMainWindowServices(nullptr);
        SetHelpOpener({});
        plat::SetResponder(nullptr);
        SetTabFormFactory(TTabKind::DataEditor, {});
        SetTabFormFactory(TTabKind::Designer, {});
        KeywordEditorRunner() = nullptr;
    }
    QList<TLogEditFrm*> editors() const
    {
        QList<TLogEditFrm*> out;
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* e = qobject_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                out << e;
        return out;
    }
    int designerIndex() const
    {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (qobject_cast<TCordraftFrm*>(window->PageCtrl()->widget(i)))
                return i;
        return -1;
    }
    QList<QAction*> menuBarActions() const
    {
        QList<QAction*> out;
        for (QMenu* m : window->MenuBarMenus())
            out << MenuTreeActions(m);
        return out;
    }
    QMenu* menuBarMenu(const QString& title) const
    {
        for (QMenu* m : window->MenuBarMenus())
            if (Plain(m->title()) == title)
                return m;
        return nullptr;
    }
    QStringList messages() const { return responder.Texts(); }
    QList<int> compileContexts;
};

} // namespace

TEST_F(MainWindowForms, EveryCommandOfTheMainWindowIsInTheMenusWhateverTabIsActive)
{
    start();
    ASSERT_GE(designerIndex(), 0);
    ASSERT_EQ(editors().size(), 1);
    struct State {
        const char* name;
        std::function<void()> activate;
        bool dataEditor;
    };
    const State states[] = {
        {"data editor", [this] { window->PageCtrl()->setCurrentWidget(editors().front()); }, true},
        {"designer", [this] { window->PageCtrl()->setCurrentIndex(designerIndex()); }, false},
        {"no tab", [this] {
             while (window->PageCtrl()->count() > 0)
                 ASSERT_TRUE(window->CloseTab(0));
         }, false},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        state.activate();
        window->MergeTabMenu();
        const QList<QAction*> reachable = menuBarActions();
        QStringList reachableTexts;
        for (QAction* a : reachable)
            reachableTexts << Plain(a->text());
        for (QAction* a : window->AllActions()) {
            // Compile All belongs to the data editors' Log menu (and its
            // shortcut works everywhere).
            if (a->objectName() == "ACompileAll" && !state.dataEditor)
                continue;
            // A form's own command of the same caption stands for it (the
            // designer's "Open...").
            EXPECT_TRUE(reachable.contains(a) || reachableTexts.contains(Plain(a->text())))
                << a->objectName().toStdString();
        }
        // Options > System Settings and File > Exit are the main window's
        // own commands in every state.
        EXPECT_TRUE(reachable.contains(window->ActionByName("SystemSettingsA")));
        EXPECT_TRUE(reachable.contains(window->ActionByName("FileExit1")));
        QMenu* file = menuBarMenu("File");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(MenuTreeActions(file).back(), window->ActionByName("FileExit1"));
    }
}

TEST_F(MainWindowForms, TheDataEditorPlacesTheMainWindowsCommandsWhereItsMenusAndToolBarShowThem)
{
    start();
    TLogEditFrm* editor = editors().front();
    window->PageCtrl()->setCurrentWidget(editor);
    // File: "New" holds the new data editor and the new viewer; page setup
    // comes before "Close DataEditor" and exit last.
    QMenu* newMenu = editor->Menu("New");
    ASSERT_NE(newMenu, nullptr);
    EXPECT_EQ(newMenu->actions(), (QList<QAction*>{window->ActionByName("NewDataEditorA"), window->ActionByName("NewCorscopeA")}));
    const QList<QAction*> file = MenuTreeActions(editor->Menu("File"));
    const qsizetype setup = file.indexOf(window->ActionByName("PageSetupA"));
    const qsizetype close = file.indexOf(editor->Action("Exit1"));
    ASSERT_GE(setup, 0);
    EXPECT_EQ(close, setup + 1);
    EXPECT_EQ(file.back(), window->ActionByName("FileExit1"));
    // Options: "Scrolling Tabs" first, then the settings commands.
    QStringList options;
    for (QAction* a : MenuTreeActions(editor->Menu("Options")))
        options << a->objectName();
    EXPECT_EQ(options, QStringList({"ScrollingTabs1", "LogSettingsA", "SystemSettingsA", "ProgramFilesA", "RestoreA"}));
    // Log: compile, compile all, batch compile.
    QStringList log;
    for (QAction* a : MenuTreeActions(editor->Menu("Log")))
        log << a->objectName();
    EXPECT_EQ(log, QStringList({"Compile1", "ACompileAll", "BatchCompile1"}));
    // The tool bar's twelve buttons in their sections.
    QStringList buttons;
    for (QAction* a : editor->ToolBar()->actions())
        if (!a->isSeparator())
            buttons << a->objectName();
    EXPECT_EQ(buttons, QStringList({"NewDataEditorA", "Open1", "Save1", "NewCorscopeA", "Cut1", "Copy1", "Paste1",
                                    "LogSettingsA", "KeywordEditorA", "Compile1", "ACompileAll", "HelpBtn"}));
}

TEST_F(MainWindowForms, OpeningByDoubleClickFileOpenAndReopenFillsTheEditors)
{
    start();
    // A double-click on a data file: the fresh editor of the start takes it.
    QTreeWidgetItem* node = window->FileNode(0, "Borehole 1.dat");
    ASSERT_NE(node, nullptr);
    emit window->FileTv()->itemDoubleClicked(node, 0);
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors()[0]->FileName(), folder + "Borehole 1.dat");
    EXPECT_GT(editors()[0]->Document().PageCount(), 1);

    // File > Open with a data file: a new editor, since the first holds one.
    window->dialogs().openFiles = [this](QWidget*, bool designerOpen, QStringList& files, int& entry) {
        EXPECT_TRUE(designerOpen);
        files = {folder + "Borehole 2.dat"};
        entry = 3;
        return true;
    };
    window->ActionByName("Open1")->trigger();
    ASSERT_EQ(editors().size(), 2);
    EXPECT_EQ(editors()[1]->FileName(), folder + "Borehole 2.dat");
    EXPECT_EQ(window->History()->Files(), QStringList({folder + "Borehole 2.dat", folder + "Borehole 1.dat"}));

    // Reopen: entry 2 of the history is the first file, open already: its
    // editor comes forward, and no second editor of it is made.
    window->ReopenClick(1);
    ASSERT_EQ(editors().size(), 2);
    EXPECT_EQ(editors()[0]->FileName(), folder + "Borehole 1.dat");
    EXPECT_EQ(window->PageCtrl()->currentWidget(), editors()[0]);

    // The editor's File menu lends the reopen history when it opens.
    QMenu* file = editors()[0]->Menu("File");
    emit file->aboutToShow();
    EXPECT_TRUE(file->actions().contains(window->ReopenMenu()->menuAction()));
}

TEST_F(MainWindowForms, CompileAllCompilesEveryOpenEditorIntoItsViewerAndNeedsTwo)
{
    start();
    QAction* all = window->ActionByName("ACompileAll");
    EXPECT_EQ(all->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L));
    window->OpenDataFiles({folder + "Borehole 1.dat"}, false);
    ASSERT_EQ(editors().size(), 1);
    EXPECT_FALSE(all->isEnabled());
    all->trigger();
    EXPECT_TRUE(window->Viewers().isEmpty());
    EXPECT_TRUE(compileContexts.isEmpty());

    window->OpenDataFiles({folder + "Borehole 2.dat"}, false);
    ASSERT_EQ(editors().size(), 2);
    EXPECT_TRUE(all->isEnabled());
    all->trigger();
    EXPECT_EQ(compileContexts, QList<int>{hcCompileAll});
    ASSERT_EQ(window->Viewers().size(), 2) << messages().join('|').toStdString();
    // Each editor compiled its own log.
    QStringList logs;
    for (TLogEditFrm* e : editors())
        logs << e->LastCompiledLog();
    ASSERT_EQ(logs.size(), 2);
    EXPECT_FALSE(logs[0].isEmpty());
    EXPECT_FALSE(logs[1].isEmpty());
    EXPECT_NE(logs[0], logs[1]);
    for (TCorscopeFrm* v : window->Viewers())
        EXPECT_FALSE(v->NoPages);

    // Display Logs puts the two viewers side by side.
    window->ActionByName("DisplayLogs1")->trigger();
    const QList<TCorscopeFrm*> viewers = window->Viewers();
    EXPECT_NE(viewers[0]->geometry().left(), viewers[1]->geometry().left());
    EXPECT_EQ(viewers[0]->geometry().width(), viewers[1]->geometry().width());

    // Closing an editor leaves one: disabled again.
    editors()[1]->SetModified(false);
    ASSERT_TRUE(window->CloseTab(window->PageCtrl()->indexOf(editors()[1])));
    EXPECT_FALSE(all->isEnabled());
}

TEST_F(MainWindowForms, NewDataEditorOffersATemplateOfTheOpenDesign)
{
    start();
    ASSERT_EQ(editors().size(), 1);
    // No: an empty editor.
    responder.answer = plat::ansNo;
    window->ActionByName("NewDataEditorA")->trigger();
    ASSERT_EQ(editors().size(), 2);
    EXPECT_TRUE(messages().contains("Do you want to create a data template based on a Cordraft?"));
    EXPECT_EQ(editors()[1]->Document().PageCount(), 1);
    // Yes: the pages the design needs.
    responder.answer = plat::ansYes;
    window->ActionByName("NewDataEditorA")->trigger();
    ASSERT_EQ(editors().size(), 3);
    EXPECT_GT(editors()[2]->Document().PageCount(), 1);
    EXPECT_FALSE(editors()[2]->Modified());

    // Without a designer nothing is asked.
    ASSERT_TRUE(window->CloseTab(designerIndex()));
    responder.messages.clear();
    window->ActionByName("NewDataEditorA")->trigger();
    EXPECT_EQ(editors().size(), 4);
    EXPECT_TRUE(responder.messages.empty());
}

TEST_F(MainWindowForms, AutoDataTemplateStartsWithTheDesignsPages)
{
    gLogSettings.AutoDataTemplate = true;
    start();
    ASSERT_EQ(editors().size(), 1);
    EXPECT_GT(editors()[0]->Document().PageCount(), 1);
    EXPECT_TRUE(editors()[0]->Reusable());
    // The start's editor takes the next opened file.
    window->OpenDataFiles({folder + "Borehole 1.dat"}, false);
    EXPECT_EQ(editors().size(), 1);
}

// The remembered design and the shipped default are both refused at start:
// no design is current, so the start builds no data template (and says
// nothing about an empty extension); asked for a template later, the editor
// says that no design is current.
TEST_F(MainWindowForms, NoDesignCurrentAtStartBuildsNoDataTemplate)
{
    WriteBytes(folder + "broken.ldfx", "not a design");
    const QString samples = dir.filePath("Samples") + "/";
    QDir().mkpath(samples);
    WriteBytes(samples + "lithology1.ldfx", "not a design either");
    const QString keepSamples = gSamplesFolder;
    gSamplesFolder = samples;
    gLogSettings.FilesFormat = folder + "broken.ldfx";
    gLogSettings.AutoDataTemplate = true;
    start();
    gSamplesFolder = keepSamples;
    EXPECT_TRUE(gLogSettings.FilesFormat.isEmpty()) << gLogSettings.FilesFormat.toStdString();
    for (const QString& m : messages())
        EXPECT_FALSE(m.contains(QStringLiteral("is not a valid Cordraft extension"))) << m.toStdString();
    ASSERT_EQ(editors().size(), 1);
    EXPECT_EQ(editors()[0]->Document().PageCount(), 1);
    responder.messages.clear();
    EXPECT_FALSE(editors()[0]->NewFromDesignTemplate());
    ASSERT_EQ(messages().size(), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(messages()[0].contains(QStringLiteral("No design is current"))) << messages()[0].toStdString();
}

TEST_F(MainWindowForms, ToolsKeywordEditorOpensTheEditor)
{
    start();
    int runs = 0;
    KeywordEditorRunner() = [&runs](const QString& add) {
        EXPECT_TRUE(add.isEmpty());
        ++runs;
        return QString();
    };
    window->ActionByName("KeywordEditorA")->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(responder.messages.empty()) << messages().join('|').toStdString();
}

TEST_F(MainWindowForms, OptionsOkOpensADesignChosenThereInTheDesigner)
{
    start();
    ASSERT_TRUE(QFile::copy(folder + "lithology1.ldfx", folder + "other.ldfx"));
    ASSERT_TRUE(gCordraftFrm);
    EXPECT_EQ(gDesignFileName, folder + "lithology1.ldfx");
    window->dialogs().options = [this](int tab) {
        EXPECT_EQ(tab, 1);
        gLogSettings.FilesFormat = folder + "other.ldfx";
        return true;
    };
    window->PageCtrl()->setCurrentWidget(editors().front());
    window->ActionByName("SystemSettingsA")->trigger();
    EXPECT_EQ(gDesignFileName, folder + "other.ldfx");
    EXPECT_EQ(window->StatusTexts()[3], folder + "other.ldfx");

    // Cancel changes nothing.
    window->dialogs().options = [this](int) {
        gLogSettings.FilesFormat = folder + "lithology1.ldfx";
        return false;
    };
    window->ActionByName("LogSettingsA")->trigger();
    EXPECT_EQ(gDesignFileName, folder + "other.ldfx");
}

TEST_F(MainWindowForms, ADesignChosenInTheEditorsCompileDialogsOpensInTheDesigner)
{
    start();
    ASSERT_TRUE(QFile::copy(folder + "lithology1.ldfx", folder + "other.ldfx"));
    ASSERT_TRUE(QFile::copy(folder + "lithology1.ldfx", folder + "third.ldfx"));
    ASSERT_TRUE(gCordraftFrm);
    ASSERT_EQ(gDesignFileName, folder + "lithology1.ldfx");
    window->OpenDataFiles({folder + "Borehole 1.dat"}, false);
    ASSERT_FALSE(editors().isEmpty());
    TLogEditFrm* editor = editors().back();
    window->PageCtrl()->setCurrentWidget(editor);
    QAction* compile = editor->Action(QStringLiteral("Compile1"));
    ASSERT_TRUE(compile);

    struct Case {
        const char* what;
        QString chosenInInterval; // the design the depth dialog leaves in the settings
        bool intervalOk;
        QString chosenInOptions;  // empty: the options dialog is not expected
        QString designerAfter;
        int viewersAdded;
    };
    const Case cases[] = {
        {"cancelled depth dialog", folder + "other.ldfx", false, {}, folder + "lithology1.ldfx", 0},
        {"confirmed depth dialog", folder + "other.ldfx", true, {}, folder + "other.ldfx", 1},
        {"same design", folder + "other.ldfx", true, {}, folder + "other.ldfx", 1},
        {"missing design, then one chosen in the options", folder + "missing.ldfx", true, folder + "third.ldfx",
         folder + "third.ldfx", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int optionRuns = 0;
        CompileDialogs().interval = [&c](int context) {
            // The data editor's Compile a Log opens the interval's own help
            // section, not the file tree's.
            EXPECT_EQ(context, int(hcCompileInterval));
            gLogSettings.FilesFormat = c.chosenInInterval;
            return c.intervalOk;
        };
        CompileDialogs().options = [&c, &optionRuns](int tab) {
            EXPECT_EQ(tab, 0);
            ++optionRuns;
            // While the dialog is up the designer still shows the old design.
            EXPECT_NE(gDesignFileName, c.chosenInOptions);
            gLogSettings.FilesFormat = c.chosenInOptions;
            return true;
        };
        const auto before = window->Viewers().size();
        responder.messages.clear();
        compile->trigger();
        EXPECT_EQ(optionRuns, c.chosenInOptions.isEmpty() ? 0 : 1);
        EXPECT_EQ(gDesignFileName, c.designerAfter) << messages().join('|').toStdString();
        EXPECT_TRUE(IsDesignerOpen());
        EXPECT_EQ(window->Viewers().size() - before, c.viewersAdded) << messages().join('|').toStdString();
        if (!c.chosenInOptions.isEmpty()) {
            EXPECT_TRUE(messages().contains("Could not find default design format file."));
        }
    }

    // With the designer closed the compile still uses the chosen design.
    ASSERT_TRUE(window->CloseTab(designerIndex()));
    ASSERT_FALSE(IsDesignerOpen());
    CompileDialogs().interval = [this](int) {
        gLogSettings.FilesFormat = folder + "other.ldfx";
        return true;
    };
    const auto before = window->Viewers().size();
    compile->trigger();
    EXPECT_EQ(window->Viewers().size(), before + 1);
    EXPECT_EQ(gLogSettings.FilesFormat, folder + "other.ldfx");
}

TEST_F(MainWindowForms, ClosingWithAnUnsavedEditorAsksAndCancelKeepsEverything)
{
    start();
    window->OpenDataFiles({folder + "Borehole 1.dat"}, false);
    TLogEditFrm* editor = editors().front();
    editor->SetModified(true);
    const int tabs = window->PageCtrl()->count();
    responder.answer = plat::ansCancel;
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(messages().contains("Save modifications to Corvane data file [" + folder + "Borehole 1.dat]?"));
    EXPECT_EQ(window->PageCtrl()->count(), tabs);
    // No: the program closes without writing the file.
    const QByteArray before = testsupport::ReadBytes(folder + "Borehole 1.dat");
    responder.answer = plat::ansNo;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(window->PageCtrl()->count(), 0);
    EXPECT_EQ(testsupport::ReadBytes(folder + "Borehole 1.dat"), before);
}

TEST_F(MainWindowForms, TheDesignerTabClosesAndOpensAgain)
{
    start();
    ASSERT_GE(designerIndex(), 0);
    QWidget* button = window->PageCtrl()->tabBar()->tabButton(designerIndex(), QTabBar::RightSide);
    ASSERT_NE(button, nullptr);
    // The data editors have no close button: they close from their menu.
    EXPECT_EQ(window->PageCtrl()->tabBar()->tabButton(window->PageCtrl()->indexOf(editors().front()), QTabBar::RightSide),
              nullptr);
    QMetaObject::invokeMethod(button, "click");
    EXPECT_EQ(designerIndex(), -1);
    EXPECT_FALSE(IsDesignerOpen());
    ASSERT_TRUE(window->ShowDesignerTab());
    EXPECT_EQ(designerIndex(), 0);
    EXPECT_TRUE(IsDesignerOpen());
}

TEST_F(MainWindowForms, HintsFollowTheShowHintsSetting)
{
    start();
    struct Counter : QWidget {
        int tips = 0;
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::ToolTip)
                ++tips;
            return QWidget::event(e);
        }
    } w;
    for (const bool on : {true, false}) {
        gLogSettings.ProgramShowHints = on;
        const int before = w.tips;
        QHelpEvent e(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
        QApplication::sendEvent(&w, &e);
        EXPECT_EQ(w.tips - before, on ? 1 : 0);
    }
}

TEST(FitWindowToScreen, TheWindowIsCutToTheScreenAndMovedInside)
{
    const QMargins frame(4, 30, 4, 4);
    struct Case {
        QRect wanted, available, expected;
    };
    const Case cases[] = {
        // Fits already: unchanged.
        {{220, 142, 703, 568}, {0, 0, 1600, 1000}, {220, 142, 703, 568}},
        // The default width on a narrower screen: cut to the room there is.
        {{0, 0, 1728, 900}, {0, 0, 1600, 1000}, {4, 30, 1592, 900}},
        // Off the right and bottom edges: moved back inside.
        {{1200, 800, 700, 500}, {0, 0, 1600, 1000}, {896, 496, 700, 500}},
        // A second screen right of the first: it stays on that screen.
        {{1700, 100, 2000, 600}, {1600, 0, 1280, 1024}, {1604, 100, 1272, 600}},
        // Too high as well.
        {{0, 0, 800, 1400}, {0, 0, 1600, 1000}, {4, 30, 800, 966}},
    };
    for (const Case& c : cases) {
        const QRect r = FitWindowToScreen(c.wanted, c.available, frame);
        EXPECT_EQ(r, c.expected) << c.wanted.x() << "," << c.wanted.y() << " " << c.wanted.width() << "x" << c.wanted.height();
        EXPECT_TRUE(c.available.contains(r.marginsAdded(frame)));
    }
}

TEST_F(MainWindowForms, AStoredSizeWiderThanTheScreenIsCutAtStart)
{
    // The pinned desktop of the tests is 1920 x 1080.
    gLogSettings.ProgramWidth = 2600;
    gLogSettings.ProgramHeight = 900;
    gLogSettings.ProgramLeft = 0;
    gLogSettings.ProgramTop = 0;
    gLogSettings.ProgramMaximized = false;
    start();
    EXPECT_LE(window->frameGeometry().right(), 1919);
    EXPECT_LE(window->width(), 1920);
    EXPECT_GE(window->x(), 0);
}

TEST_F(MainWindowForms, HelpButtonsOpenTheirPagesAndAPageNoBrowserOpensIsNamed)
{
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    QList<QUrl> pages;
    bool opens = true;
    SetHelpOpener([&pages, &opens](const QUrl& u) {
        pages << u;
        return opens;
    });
    // At start-up a tutorial nobody can show is only logged.
    gLogSettings.ProgramShowTutorial = true;
    opens = false;
    start();
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].toLocalFile().endsWith("/tutorial.html"));
    EXPECT_TRUE(responder.messages.empty()) << messages().join('|').toStdString();

    // From the menu the user hears it, with the file to open by hand.
    window->ActionByName("Tutorial1")->trigger();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(messages()[0], "No browser could open the help page " + pages.back().toLocalFile() + ".");
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));

    // The Help buttons of the page setup and the description editor.
    opens = true;
    pages.clear();
    TPageSetupFrm setup(true);
    ASSERT_NE(setup.HelpBtn, nullptr);
    setup.HelpBtn->click();
    TText2KFrm description(nullptr);
    description.HelpBtn->click();
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].toLocalFile().endsWith("/Help/page-setup.html"));
    EXPECT_TRUE(QFile::exists(pages[0].toLocalFile()));
    // The description editor has a section of its own, not the contents.
    EXPECT_TRUE(pages[1].toLocalFile().endsWith("/Help/data-editor.html")) << pages[1].toString().toStdString();
    EXPECT_EQ(pages[1].fragment(), QStringLiteral("description-editor"));
    EXPECT_EQ(responder.messages.size(), 1u);
}

TEST_F(MainWindowForms, TheEditorOffersToSaveAChangedDesignBeforeUsingIt)
{
    start();
    ASSERT_TRUE(gCordraftFrm);
    TLogEditFrm* editor = editors().front();
    window->PageCtrl()->setCurrentWidget(editor);
    const QString question = "The Log Design File [" + gDesignFileName +
                             "] or Page Settings have been modified.\r\n\r\nDo you want to save before continuing?";
    responder.answer = plat::ansNo;
    for (const char* command : {"UpdateDataTabs", "ShowDiffs1", "Compile1"}) {
        SCOPED_TRACE(command);
        // An unchanged design: nothing is asked.
        gDesignSaved = true;
        responder.messages.clear();
        editor->Action(QString::fromLatin1(command))->trigger();
        EXPECT_FALSE(messages().contains(question));
        gDesignSaved = false;
        responder.messages.clear();
        editor->Action(QString::fromLatin1(command))->trigger();
        EXPECT_TRUE(messages().contains(question)) << messages().join('|').toStdString();
    }
    gDesignSaved = true;
}

namespace {

// The viewer's picture dialogs answered with a file name per kind.
class ExportAnswers : public TViewerDialogs {
public:
    QString folder;
    bool PictureOptions(QWidget*, TBmpOpsMode mode, int, int, TLogExportOptions& v) override
    {
        modes << int(mode);
        v.fileName = mode == TBmpOpsMode::Png    ? QStringLiteral("page.png")
                     : mode == TBmpOpsMode::Jpeg ? QStringLiteral("page.jpg")
                                                 : folder + QStringLiteral("pages.html");
        return true;
    }
    QList<int> modes;
};

} // namespace

TEST_F(MainWindowForms, TheViewerOfATreeCompileCopiesAndExportsFromItsMenus)
{
    gLogSettings.ExportAutoHTML = false;
    start();
    QTreeWidgetItem* node = window->FileNode(0, "Borehole 1.dat");
    ASSERT_NE(node, nullptr);
    node->setCheckState(0, Qt::Checked);
    window->CompileSelectedFiles1Click();
    ASSERT_EQ(window->Viewers().size(), 1) << messages().join('|').toStdString();
    TCorscopeFrm* viewer = window->Viewers().front();
    ASSERT_FALSE(viewer->NoPages);
    ExportAnswers answers;
    answers.folder = folder;
    viewer->setDialogs(&answers);
    auto action = [viewer](const char* name) {
        QAction* a = viewer->findChild<QAction*>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    };

    // Copy page: the page picture; Copy depth: the depth shown.
    QGuiApplication::clipboard()->clear();
    action("Copy1")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), viewer->PageBitmap().size());
    QGuiApplication::clipboard()->setText("old");
    action("CopyDepth1")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), viewer->DepthText());

    // The exports: names without a folder land beside the log.
    action("PNG1")->trigger();
    action("JPEG1")->trigger();
    action("HTMLTable1")->trigger();
    EXPECT_EQ(answers.modes.size(), 3);
    const QImage png(folder + "page.png");
    EXPECT_EQ(png.size(), viewer->PageBitmap().size());
    EXPECT_FALSE(QImage(folder + "page.jpg").isNull());
    QFile html(folder + "pages.html");
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(text.contains("<img", Qt::CaseInsensitive)) << text.toStdString();
    viewer->setDialogs(nullptr);
}

namespace {

// The viewer's metafile dialog answered with a file name.
class MetafileAnswer : public TViewerDialogs {
public:
    QString fileName;
    TPictureFormat format = TPictureFormat::Wmf;
    bool MetafileOptions(QWidget*, TLogExportOptions& v) override
    {
        v.fileName = fileName;
        v.format = format;
        return true;
    }
};

// The text lines of a metafile played one unit to one pixel.
QStringList PlayedTexts(const QString& file)
{
    plat::MetafilePlayer player;
    QString error;
    if (!player.loadFile(file, &error))
        return {QStringLiteral("unreadable: ") + error};
    const plat::Size size = player.sizeAt(96);
    plat::RecordingCanvas canvas(96, size);
    player.play(canvas, plat::Rect{0, 0, size.cx, size.cy}, &error);
    QStringList out;
    for (const QString& l : canvas.lines())
        if (l.startsWith(QStringLiteral("Text ")))
            out << l;
    return out;
}

} // namespace

TEST_F(MainWindowForms, TheViewersMetafileExportWritesHeaderTextsAtTheMetafilesSizes)
{
    start();
    // A log with a 10-point header text at x = 2.006 inches (192.576 units).
    fixture::QntFixtureWriter w;
    w.header303();
    w.font(QStringLiteral("Arial"), 24, 0, 0);
    w.sectionText(2.006, 0.5, 10, 0, QStringLiteral("HEADER WORD"), 1);
    w.save(folder + "words.qnt");
    const QList<TCorscopeFrm*> viewers = window->OpenLogFiles({folder + "words.qnt"});
    ASSERT_EQ(viewers.size(), 1) << messages().join('|').toStdString();
    TCorscopeFrm* viewer = viewers.front();
    ASSERT_FALSE(viewer->NoPages);
    MetafileAnswer answer;
    viewer->setDialogs(&answer);
    QAction* exportMetafile = viewer->findChild<QAction*>(QStringLiteral("WMF1"));
    ASSERT_NE(exportMetafile, nullptr);
    struct Case {
        TPictureFormat format;
        const char* name;
        int fontHeight; // 12 points in a WMF, the record's 10 in an EMF
    };
    for (const Case& c : {Case{TPictureFormat::Wmf, "words.wmf", -16}, Case{TPictureFormat::Emf, "words.emf", -13}}) {
        SCOPED_TRACE(c.name);
        answer.format = c.format;
        answer.fileName = QString::fromLatin1(c.name); // no folder: beside the log
        exportMetafile->trigger();
        const QStringList texts = PlayedTexts(folder + c.name).filter(QStringLiteral("\"HEADER WORD\""));
        ASSERT_EQ(texts.size(), 1) << messages().join('|').toStdString();
        EXPECT_TRUE(texts[0].startsWith(QStringLiteral("Text 192,48 "))) << texts[0].toStdString();
        EXPECT_TRUE(texts[0].contains(QStringLiteral("/%1/").arg(c.fontHeight))) << texts[0].toStdString();
    }
    viewer->setDialogs(nullptr);
}

TEST_F(MainWindowForms, TheLasImportsDesignGoesIntoTheOpenDesigner)
{
    start();
    ASSERT_TRUE(IsDesignerOpen());
    TLDFArray columns(2);
    columns[0] = {"GR", "Gamma Ray", false, 0, 150, 1.5};
    columns[1] = {"RES", "Resistivity", true, 0.2, 2000, 2.0};
    const QString file = folder + "from las.ldfx";
    responder.answer = plat::ansNo; // the open design is not saved
    ASSERT_TRUE(MakeLasDesign(file, columns, 1, 0, -100));
    EXPECT_EQ(gDesignFileName, file);
    EXPECT_EQ(gLogSettings.FilesFormat, file);
    EXPECT_TRUE(gDesignSaved);
    // The designer holds the scale bar, the curves and their legends, and
    // saved them under the chosen name.
    QStringList kinds;
    for (TldBase* e : gCordraftFrm->Controller().AllEntities())
        kinds << QString::number(int(e->type()));
    EXPECT_EQ(kinds.count(QString::number(int(etCurve))), 2);
    EXPECT_EQ(kinds.count(QString::number(int(etScaleBar))), 1);
    EXPECT_EQ(kinds.count(QString::number(int(etHeaderLegend))), 2);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    EXPECT_TRUE(text.contains("<ENTNAME>GR</ENTNAME>"));
    EXPECT_TRUE(text.contains("<ENTNAME>RES</ENTNAME>"));

    // Cancel on the designer's save question: no design is made.
    gDesignSaved = false;
    responder.answer = plat::ansCancel;
    const QString other = folder + "other las.ldfx";
    EXPECT_TRUE(MakeLasDesign(other, columns, 1, 0, -100));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(gDesignFileName, file);

    // Without the designer the design is written as a file.
    gDesignSaved = true;
    ASSERT_TRUE(window->CloseTab(designerIndex()));
    ASSERT_FALSE(IsDesignerOpen());
    EXPECT_TRUE(MakeLasDesign(other, columns, 0, 0, -100));
    EXPECT_TRUE(QFile::exists(other));
}

TEST_F(MainWindowForms, ClosingAsksAboutARunningDownloadBeforeAnyTab)
{
    start();
    // No site configured: the command says so with a plain OK.
    window->ActionByName("CheckforUpdates1")->trigger();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(messages()[0].contains("Update Site"));
    EXPECT_EQ(responder.messages[0].buttons, unsigned(plat::ansOk));
    TUrlGrabber* grabber = window->UpdateGrabber();
    ASSERT_NE(grabber, nullptr);

    // A site that takes the request and never answers: the transfer runs.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    grabber->SetSite(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()), true);
    grabber->Connected = [] { return true; };
    grabber->StartCheck(false, QStringLiteral("Corvane7^direct"), QString());
    ASSERT_TRUE(grabber->busy());

    window->OpenDataFiles({folder + "Borehole 1.dat"}, false);
    editors().front()->SetModified(true);
    const int tabs = window->PageCtrl()->count();
    responder.messages.clear();
    responder.answer = plat::ansNo;
    EXPECT_FALSE(window->close());
    // Only the download question came; every tab is still there.
    ASSERT_EQ(responder.messages.size(), 1u) << messages().join('|').toStdString();
    EXPECT_EQ(messages()[0], "Download is still running\rDo you want to stop it?");
    EXPECT_EQ(window->PageCtrl()->count(), tabs);
    EXPECT_TRUE(grabber->busy());

    // Yes stops it; then the editor asks.
    responder.messages.clear();
    responder.answer = plat::ansYes;
    editors().front()->SetModified(false);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(grabber->busy());
}
