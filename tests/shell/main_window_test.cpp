// The main window offscreen: menus, file tree, status bar, the compile of
// ticked data files with its error list, the Window menu, hosted tab forms
// and printing a compiled log to the PDF file printer.
#include <gtest/gtest.h>

#include "support/FileBytes.h"
#include "support/FullTmpfs.h"
#include "support/PdfInfo.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/PageBreakDlg.h"
#include "compiledlog/viewer/SelectDepthFrm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/ui/HistoryList.h"
#include "foundation/ui/TabForm.h"
#include "platform/Printers.h"
#include "shell/BatchRun.h"
#include "shell/Commands.h"
#include "shell/FileList.h"
#include "platform/Status.h"
#include "foundation/HelpPages.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "shell/TreeCompile.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// CORVANE_SOURCE_DIR has to be a string literal, because it is joined to the path by literal
// concatenation. The path ends in a slash, so a test appends the bare file name. Samples are
// copied out of here and only the copies are compiled or changed.
const QString kSamples = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/");

// Finishes the deletions that closing a window has only posted. The tests run no event loop of
// their own, and processEvents() alone leaves deleteLater() requests pending, so those events are
// sent explicitly first, to every receiver, as nullptr means. Checks on files or lists that change
// in a destructor belong after this call.
void RunDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A data file whose lithology section has a depth that is not a number.
const QByteArray kBadData = "SETUP:\t0\t-20\t0\t0\t0\r\n"
                            "LITH:\tLITHOLOGY\r\n"
                            "0\t-5\tsand\r\n"
                            "Sand.^0/1/0\r\n"
                            "-5x\t-10\tclay\r\n"
                            "Clay.^0/1/0\r\n"
                            "END-DATA:\r\n"
                            "END-LOG:\r\n";

// The same with depths that grow downward.
const QByteArray kPositiveData = "SETUP:\t0\t20\t0\t0\t0\r\n"
                                 "LITH:\tLITHOLOGY\r\n"
                                 "0\t5\tsand\r\n"
                                 "Sand.^0/1/0\r\n"
                                 "END-DATA:\r\n"
                                 "END-LOG:\r\n";

// Gives each test a started main window over a small folder of its own. Dialogs, help pages and
// messages are replaced by recorders, so nothing waits for a user. Much of the state is global
// (settings, program arguments, responder, help opener, services, tab factories), so whatever
// SetUp or a test installs has to be taken back in TearDown, or it reaches the next test.
class MainWindowTest : public ::testing::Test {
protected:
    // Removes itself with everything in it when the fixture is destroyed, which is after TearDown
    // has closed the window and the settings file.
    QTemporaryDir dir;
    // Ends in a slash, so tests form a path by simply appending a name.
    QString folder;
    // Installed by raw pointer, so it has to stay in place for as long as the window can still
    // raise a message; TearDown unhooks it after the window is gone.
    test::RecordingResponder responder;
    QList<QUrl> helpPages;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        // The settings are loaded before the assignments below, which override single values of
        // them. A failed assertion here skips the test body but not TearDown, which therefore has
        // to cope with a window that was never created.
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        folder = dir.filePath("Site") + "/";
        QDir().mkpath(folder);
        ASSERT_TRUE(QFile::copy(kSamples + "Borehole 1.dat", folder + "Borehole 1.dat"));
        ASSERT_TRUE(QFile::copy(kSamples + "lithology1.ldfx", folder + "lithology1.ldfx"));
        // The tree lists files by their names, so these two need no real content. They give the
        // design and log categories something to show and must not be opened as what their
        // extensions say.
        WriteBytes(folder + "old.ldf", "old design");
        WriteBytes(folder + "saved.qnt", "not really a log");
        gLogSettings.ProgramShowTutorial = false;
        gLogSettings.FilesLastFolder = folder;
        gLogSettings.CompilePositiveDepth = false;
        // These globals are set before the window is made, because its constructor already decides
        // the start mode from the program arguments.
        gHasParameters = false;
        gProgramArguments.clear();
        gDesignerVisible = true;
        plat::SetResponder(&responder);
        // Requested pages are collected in order instead of being opened. The lambda captures the
        // fixture, so it must be removed before the fixture ends.
        SetHelpOpener([this](const QUrl& u) {
            helpPages << u;
            return true;
        });
        // The order matters: the constructor settles the start mode, the window is then registered
        // as the services object, the options dialog is replaced, and Start() comes last. The
        // replacement answers true, as if the user had accepted, so a compile goes on without
        // waiting.
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->dialogs().compileOptions = [](QWidget*, int) { return true; };
        window->Start();
    }
    void TearDown() override
    {
        // The window goes first, while the responder and the services it may call are still
        // installed, and its pending deletions are run before those are taken away.
        window.reset();
        RunDeferredDeletes();
        SetMainWindowServices(nullptr);
        SetHelpOpener({});
        plat::SetResponder(nullptr);
        // A test's factory captures a list local to that test by reference. Left installed, it
        // would write to a dead list when the next window creates a tab.
        SetTabFormFactory(TTabKind::DataEditor, {});
        SetTabFormFactory(TTabKind::Designer, {});
        // The settings, which name this test's files, go with it.
        CloseSettingsFile();
        QFile::remove(SettingsFileName());
    }
    // Ticks a file the way a user does in the tree. Category 0 holds data files, 1 the database, 2
    // designs and 3 compiled logs. The node must exist already, so a file written after SetUp
    // needs FolderEdChanged(true) first. The assertion leaves only this helper, not the calling
    // test.
    void tick(int category, const QString& name)
    {
        QTreeWidgetItem* node = window->FileNode(category, name);
        ASSERT_NE(node, nullptr) << name.toStdString();
        node->setCheckState(0, Qt::Checked);
    }
    QStringList messages() const { return responder.Texts(); }
};

QStringList Titles(const QList<QMenu*>& menus)
{
    QStringList out;
    for (QMenu* m : menus)
        out << m->title();
    return out;
}

} // namespace

TEST_F(MainWindowTest, ShowsTheMenusTheFolderAndTheStatusBar)
{
    EXPECT_EQ(Titles(window->MenuBarMenus()), QStringList({"&File", "&Tools", "&Options", "&Window", "&Help"}));
    EXPECT_TRUE(window->windowTitle().startsWith("Corvane "));
    // The root shows just the last part of the folder's path, with a backslash on every platform.
    EXPECT_EQ(window->FileTv()->topLevelItem(0)->text(0), "..\\Site");
    EXPECT_NE(window->FileNode(0, "Borehole 1.dat"), nullptr);
    EXPECT_NE(window->FileNode(2, "lithology1.ldfx"), nullptr);
    EXPECT_NE(window->FileNode(2, "old.ldf"), nullptr);
    EXPECT_NE(window->FileNode(3, "saved.qnt"), nullptr);
    // Data files and logs carry check boxes, designs none.
    EXPECT_TRUE(window->FileNode(0, "Borehole 1.dat")->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(window->FileNode(2, "old.ldf")->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(window->FileNode(0, "Borehole 1.dat")->toolTip(0).startsWith(folder + "Borehole 1.dat\r\n-----"));
    // No database in the folder: the category is empty.
    EXPECT_EQ(window->FileTv()->topLevelItem(0)->child(1)->childCount(), 0);
    // The database path is derived from the folder's own name, so ".../Site/" gives
    // ".../Site/Site.mdb". It is set even though no such file exists.
    EXPECT_EQ(gProjectDatabase, folder + "Site.mdb");

    const QStringList status = window->StatusTexts();
    // Fatal, because the texts are indexed below. The blank that ends the scale text is part of it
    // and has to match.
    ASSERT_EQ(status.size(), 4);
    EXPECT_EQ(status[0], QString::asprintf("%.2f per in. ", gLogSettings.CompileScale));
    EXPECT_EQ(status[1], gLogSettings.Continuous ? "MULTI" : "SINGLE");
    EXPECT_EQ(status[3], gLogSettings.FilesFormat);

    // Without registered forms the designer and data-editor tabs are empty.
    EXPECT_EQ(window->PageCtrl()->count(), 2);
    // The shortcut of the Open command.
    EXPECT_EQ(window->ActionByName("Open1")->shortcut(), QKeySequence(QKeySequence::Open));
}

// Follows one compile from the ticked node to the viewer. The log is written beside the data file
// with the extension ".~qn", and the viewer that shows it is responsible for deleting it.
TEST_F(MainWindowTest, CompileSelectedFilesShowsTheLogAndTheViewerRemovesItOnClose)
{
    tick(0, "Borehole 1.dat");
    window->CompileSelectedFiles1Click();
    EXPECT_TRUE(window->LastCompileErrors().isEmpty()) << window->LastCompileErrors().join("\n").toStdString();
    const QList<TCorscopeFrm*> viewers = window->Viewers();
    ASSERT_EQ(viewers.size(), 1);
    TCorscopeFrm* v = viewers.front();
    EXPECT_EQ(v->FileName, folder + "Borehole 1.~qn");
    EXPECT_TRUE(QFile::exists(v->FileName));
    EXPECT_FALSE(v->NoPages);
    // The caption carries a running number that starts at 0, not the name of the temporary file.
    EXPECT_EQ(v->windowTitle(), "Corscope 7 - untitled0");
    EXPECT_EQ(window->ActiveViewer(), v);
    EXPECT_TRUE(v->isVisible());
    // Closing the viewer deletes the temporary log and its Window-menu entry.
    v->close();
    // The viewer may be gone after this, so the checks below use the spelled-out path and the
    // window's list, never v.
    RunDeferredDeletes();
    EXPECT_FALSE(QFile::exists(folder + "Borehole 1.~qn"));
    EXPECT_TRUE(window->Viewers().isEmpty());
}

TEST_F(MainWindowTest, CompilingTheSameFileTwiceGivesEachViewerItsOwnLog)
{
    tick(0, "Borehole 1.dat");
    window->CompileSelectedFiles1Click();
    window->CompileSelectedFiles1Click();
    ASSERT_TRUE(window->LastCompileErrors().isEmpty()) << window->LastCompileErrors().join("\n").toStdString();
    const QList<TCorscopeFrm*> viewers = window->Viewers();
    ASSERT_EQ(viewers.size(), 2);
    // Viewers() lists the newest first, so the first compile's viewer is at the back.
    TCorscopeFrm* first = viewers.back();
    TCorscopeFrm* second = viewers.front();
    EXPECT_EQ(first->FileName, folder + "Borehole 1.~qn");
    // Compared in lower case because names that differ only in letter case would be the same file
    // on some file systems, and one viewer would then delete the other's log.
    EXPECT_NE(second->FileName.toLower(), first->FileName.toLower());
    EXPECT_TRUE(second->FileName.endsWith(".~qn"));
    EXPECT_TRUE(second->FileName.startsWith(folder + "Borehole 1"));
    // The name is copied now because it is still needed after the second viewer has been closed
    // and deleted.
    const QString secondFile = second->FileName;
    const qint64 size = QFileInfo(secondFile).size();
    ASSERT_GT(size, 0);
    // Closing the first viewer leaves the second one's log whole.
    first->close();
    RunDeferredDeletes();
    EXPECT_FALSE(QFile::exists(folder + "Borehole 1.~qn"));
    ASSERT_TRUE(QFile::exists(secondFile));
    EXPECT_EQ(QFileInfo(secondFile).size(), size);
    // With the first name free again, a third compile takes it.
    window->CompileSelectedFiles1Click();
    // Two again: the second viewer is still open and the third compile added one. The newest
    // stands in front and has the plain name, which shows that a name is chosen by what is free at
    // that moment and not by a counter.
    ASSERT_EQ(window->Viewers().size(), 2);
    EXPECT_EQ(window->Viewers().front()->FileName, folder + "Borehole 1.~qn");
    second->close();
    RunDeferredDeletes();
    EXPECT_FALSE(QFile::exists(secondFile));
}

TEST_F(MainWindowTest, ABadDataFileGivesItsErrorLineAndLeavesNoLog)
{
    WriteBytes(folder + "Bad.dat", kBadData);
    // Reads the folder again so that the new file gets a node; without it tick() would find
    // nothing.
    window->FolderEdChanged(true);
    tick(0, "Bad.dat");
    tick(0, "Borehole 1.dat");
    window->CompileSelectedFiles1Click();
    const QStringList errors = window->LastCompileErrors();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Compile Error# 32:Invalid number in the depth column. Borehole=Bad Section="))
        << errors[0].toStdString();
    // The column is fixed at 0 because the bad value "-5x" stands in the first column, the depth,
    // and columns count from 0 in this message. Line and row may be any number, but nothing may
    // follow them.
    EXPECT_TRUE(errors[0].contains(QRegularExpression(" Line #=\\d+ Column=0 Row #=\\d+$"))) << errors[0].toStdString();
    EXPECT_FALSE(QFile::exists(folder + "Bad.~qn"));
    // The good file still compiled.
    ASSERT_EQ(window->Viewers().size(), 1);
    EXPECT_EQ(window->Viewers().front()->FileName, folder + "Borehole 1.~qn");
}

// SetUp turns CompilePositiveDepth off, so a depth of 5 below 0 runs the wrong way. The compile
// reports the number error and then a second line that names the setting, and it leaves neither a
// viewer nor a log.
TEST_F(MainWindowTest, PositiveDepthsWithTheNegativeSettingSayWhichSettingDecides)
{
    WriteBytes(folder + "Down.dat", kPositiveData);
    window->FolderEdChanged(true);
    tick(0, "Down.dat");
    window->CompileSelectedFiles1Click();
    const QStringList errors = window->LastCompileErrors();
    ASSERT_EQ(errors.size(), 2) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].startsWith("Compile Error# 32:"));
    EXPECT_TRUE(errors[1].contains("\"Positive Depth\""));
    EXPECT_TRUE(window->Viewers().isEmpty());
    EXPECT_FALSE(QFile::exists(folder + "Down.~qn"));
}

TEST_F(MainWindowTest, NothingTickedWarnsAndCancelCompilesNothing)
{
    window->CompileSelectedFiles1Click();
    EXPECT_TRUE(messages().contains("No files were selected."));
    // Emptied so that the last check sees only what the cancelled compile says, which has to be
    // nothing.
    responder.messages.clear();
    tick(0, "Borehole 1.dat");
    window->dialogs().compileOptions = [](QWidget*, int) { return false; };
    window->CompileSelectedFiles1Click();
    EXPECT_TRUE(window->Viewers().isEmpty());
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(MainWindowTest, SelectAllTicksTheCategoryOrEveryCategory)
{
    WriteBytes(folder + "Two.dat", kPositiveData);
    window->FolderEdChanged(true);
    // A design node selected: every category with check boxes.
    window->FileTv()->setCurrentItem(window->FileNode(2, "old.ldf"));
    window->SelectAllClick(true);
    // Two data files, the copied sample and Two.dat, and one log, saved.qnt.
    EXPECT_EQ(window->CheckedFiles(0).size(), 2);
    EXPECT_EQ(window->CheckedFiles(3).size(), 1);
    // Clearing while the design node is still selected unticks the logs too. The last check of
    // this test depends on that, since selecting all data files leaves other categories as they
    // are.
    window->SelectAllClick(false);
    EXPECT_TRUE(window->CheckedFiles(0).isEmpty());
    // A data file selected: its siblings only.
    window->FileTv()->setCurrentItem(window->FileNode(0, "Two.dat"));
    window->SelectAllClick(true);
    EXPECT_EQ(window->CheckedFiles(0), QStringList({folder + "Borehole 1.dat", folder + "Two.dat"}));
    EXPECT_TRUE(window->CheckedFiles(3).isEmpty());
}

TEST_F(MainWindowTest, WindowMenuNumbersTheViewersNewestFirst)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(window->NewCorscope(false));
    // Fills the menu from the open viewers: three entries for them, newest first, followed by five
    // fixed commands, which makes eight.
    window->Window1Click();
    const QList<QAction*> items = window->WindowMenu()->actions();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items[0]->text(), "&1 Corscope 7 - untitled2");
    EXPECT_EQ(items[1]->text(), "&2 Corscope 7 - untitled1");
    EXPECT_EQ(items[2]->text(), "&3 Corscope 7 - untitled0");
    EXPECT_EQ(items[3]->text(), "&Cascade");
    EXPECT_EQ(items[6]->text(), "&Show File Manager");
    EXPECT_EQ(items[7]->text(), "&Log Designer");
    // The viewer is deleted directly, without a close. Its entry has to leave the menu by itself,
    // as Window1Click is not called again, so 8 becomes 7.
    delete window->Viewers().front();
    EXPECT_EQ(window->WindowMenu()->actions().size(), 7);
}

TEST_F(MainWindowTest, HelpCommandsOpenThePagesOfTheirContexts)
{
    // The opener receives file addresses below this folder, so the loop further down can prove
    // that each page really exists and not just that its name is right.
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    window->ActionByName("HelpTopicSearch1")->trigger();
    window->ActionByName("Tutorial1")->trigger();
    window->ActionByName("HelpContents1")->trigger();
    window->HelpTopicSearch(174); // the viewer's help button
    ASSERT_EQ(helpPages.size(), 4);
    EXPECT_TRUE(helpPages[0].toLocalFile().endsWith("/Help/main-window.html"));
    EXPECT_TRUE(helpPages[1].toLocalFile().endsWith("/Help/tutorial.html"));
    EXPECT_TRUE(helpPages[2].toLocalFile().endsWith("/Help/index.html"));
    EXPECT_TRUE(helpPages[3].toLocalFile().endsWith("/Help/viewer.html"));
    for (const QUrl& u : helpPages)
        EXPECT_TRUE(QFile::exists(u.toLocalFile())) << u.toString().toStdString();

    // The Help buttons of the viewer's dialogs.
    helpPages.clear();
    // The dialogs are never shown: click() on a button emits its signal on a hidden dialog as
    // well. Both lead to the same page as the viewer's own help button.
    TFPageBreakDlg pageBreaks(nullptr, false, 100);
    pageBreaks.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    TSelectDepthFrm interval(nullptr, 0, -100, 0, -100);
    interval.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Help)->click();
    ASSERT_EQ(helpPages.size(), 2);
    EXPECT_TRUE(helpPages[0].toLocalFile().endsWith("/Help/viewer.html"));
    EXPECT_TRUE(helpPages[1].toLocalFile().endsWith("/Help/viewer.html"));
}

namespace {

// A hosted form that records what the main window asks of it; like the real
// forms it is the widget of its tab.
class FakeTabForm : public QWidget, public TTabForm {
public:
    // The menus are children of the form and go when it does, so the main window must not keep
    // them in its menu bar after the tab is closed.
    explicit FakeTabForm(QWidget* parent) : QWidget(parent)
    {
        file = new QMenu(QStringLiteral("&File (editor)"), this);
        edit = new QMenu(QStringLiteral("&Edit"), this);
    }
    QWidget* TabWidget() override { return this; }
    QString TabCaption() const override { return QStringLiteral("Untitled"); }
    // The number is the menu's place in the merge: 0 replaces the main window's own File menu, and
    // 1 is put in after it, before Tools.
    QList<MenuGroup> TabMenus() override { return {{0, file}, {1, edit}}; }
    bool CanCloseTab() override { return allowClose; }
    bool OpenFile(const QString& f, bool) override
    {
        opened << f;
        return true;
    }
    // A form counts as fresh until it has opened a file. OpenDataFiles relies on this to choose
    // between filling an existing editor and creating another.
    bool Reusable() const override { return opened.isEmpty(); }

    QMenu* file;
    QMenu* edit;
    bool allowClose = true;
    QStringList opened;
};

} // namespace

TEST_F(MainWindowTest, HostedFormsMergeTheirMenusAndMayRefuseTheClose)
{
    QList<FakeTabForm*> forms;
    // Each form made is remembered in order, so forms[0] is the tab created below and forms[1] the
    // one that OpenDataFiles adds. The list holds plain pointers and owns nothing.
    SetTabFormFactory(TTabKind::DataEditor, [&forms](QWidget* parent) {
        forms << new FakeTabForm(parent);
        return forms.back();
    });
    TTabForm* form = window->CreateTab(TTabKind::DataEditor);
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(Titles(window->MenuBarMenus()), QStringList({"&File (editor)", "&Edit", "&Tools", "&Options", "&Window", "&Help"}));

    // Opening data files: the fresh editor takes the first, a new tab the next.
    window->OpenDataFiles({folder + "Borehole 1.dat", folder + "old.ldf"}, false);
    ASSERT_EQ(forms.size(), 2);
    EXPECT_EQ(forms[0]->opened, QStringList({folder + "Borehole 1.dat"}));
    // The ".ldf" name changes nothing here: OpenDataFiles hands every path to a data editor,
    // whatever the extension. In the history the file opened last comes first.
    EXPECT_EQ(forms[1]->opened, QStringList({folder + "old.ldf"}));
    EXPECT_EQ(window->History()->Files(), QStringList({folder + "old.ldf", folder + "Borehole 1.dat"}));

    // Two data editors: "Compile All..." may run.
    EXPECT_TRUE(window->ActionByName("ACompileAll")->isEnabled());

    // Tabs move, but the designer's tab stays first.
    window->PageCtrl()->tabBar()->moveTab(0, 2);
    EXPECT_EQ(window->PageCtrl()->tabText(0), "Cordraft");
    // Four tabs are open: the designer at 0, then the empty data editor and the two fake editors,
    // with forms[1] last at 3. Moving 3 to 1 is allowed because it leaves place 0 alone; the move
    // after the check puts forms[1] back.
    window->PageCtrl()->tabBar()->moveTab(3, 1);
    EXPECT_EQ(window->PageCtrl()->widget(1), forms[1]);
    window->PageCtrl()->tabBar()->moveTab(1, 3);

    // The first editor refuses: the window stays, and no tab closed, not
    // even those asked before it.
    forms[0]->allowClose = false;
    // Every form has to be asked before a single tab goes. Closing tabs one by one while asking
    // would lose some of them when a later form refuses.
    EXPECT_FALSE(window->close());
    // The empty designer and data-editor tabs of the start, and both editors.
    EXPECT_EQ(window->PageCtrl()->count(), 4);
    EXPECT_NE(window->PageCtrl()->indexOf(form->TabWidget()), -1);
    EXPECT_NE(window->PageCtrl()->indexOf(forms[1]), -1);
    // Allowed again, since the tab close below asks this same form.
    forms[0]->allowClose = true;

    // A form's own close command asks the page control to close its tab.
    const int before = window->PageCtrl()->count();
    emit window->PageCtrl()->tabCloseRequested(window->PageCtrl()->indexOf(form->TabWidget()));
    EXPECT_EQ(window->PageCtrl()->count(), before - 1);
    // The form may be deleted by now. indexOf only compares the pointer and does not look into the
    // object.
    EXPECT_EQ(window->PageCtrl()->indexOf(forms[0]), -1);
}

TEST_F(MainWindowTest, AFileNamedOnTheCommandLineOpensByItsKind)
{
    QList<FakeTabForm*> forms;
    SetTabFormFactory(TTabKind::DataEditor, [&forms](QWidget* parent) {
        forms << new FakeTabForm(parent);
        return forms.back();
    });
    // The start mode is fixed in the constructor, so the fixture's window cannot be reused with
    // other arguments; a new one is made for each case.
    window.reset();
    // A data file: into the data editor that the start creates.
    gHasParameters = true;
    gProgramArguments = {folder + "Borehole 1.dat"};
    window = std::make_unique<TQN2007MainFrm>();
    SetMainWindowServices(window.get());
    EXPECT_EQ(window->StartMode, TQN2007MainFrm::smOpenFile);
    window->Start();
    ASSERT_EQ(forms.size(), 1);
    EXPECT_EQ(forms[0]->opened, QStringList({folder + "Borehole 1.dat"}));
    EXPECT_EQ(window->History()->Files(), QStringList({folder + "Borehole 1.dat"}));
    window.reset();
    RunDeferredDeletes();

    // A compiled log (any letter case of the extension): in a viewer.
    QString out;
    QStringList errors;
    ASSERT_TRUE(QFile::copy(folder + "Borehole 1.dat", folder + "Copy.dat"));
    // Makes a real log for the viewer to load and gives its path in out. The copy under another
    // name keeps this log apart from the sample's, and the rename then supplies the upper-case
    // extension.
    ASSERT_TRUE(CompileTreeDataFile(folder + "Copy.dat", errors, true, out));
    ASSERT_TRUE(QFile::rename(out, folder + "Copy.QNT"));
    gProgramArguments = {folder + "Copy.QNT"};
    window = std::make_unique<TQN2007MainFrm>();
    SetMainWindowServices(window.get());
    window->Start();
    ASSERT_EQ(window->Viewers().size(), 1);
    EXPECT_EQ(window->Viewers().front()->windowTitle(), "Corscope 7 - " + folder + "Copy.QNT");
    EXPECT_FALSE(window->Viewers().front()->NoPages);

    // A name that is no file: the error, then a normal start.
    window.reset();
    RunDeferredDeletes();
    responder.messages.clear();
    gProgramArguments = {folder + "missing.dat"};
    window = std::make_unique<TQN2007MainFrm>();
    // Start() is not called for this window: both the fallback to the normal mode and the message
    // have to come from the constructor.
    EXPECT_EQ(window->StartMode, TQN2007MainFrm::smNormal);
    EXPECT_TRUE(messages().contains("Invalid command or filename parameter: " + folder + "missing.dat"));
    gHasParameters = false;
    gProgramArguments.clear();
}

namespace {
// The status window's calls, in order.
class StatusEvents : public plat::StatusSink {
public:
    // Holds only the kind of each call. The test's own host callbacks add "cell" and "box" to the
    // same list, so one sequence shows how the two sides interleave.
    QStringList events;
    void statusMessage(const QString&) override { events << "message"; }
    void showProgress(double) override { events << "progress"; }
    // Answers no and is not recorded, so polling for a cancel neither stops the run nor clutters
    // the sequence.
    bool cancelRequested() override { return false; }
    void hideStatus() override { events << "hide"; }
};
} // namespace

// A batch run on a display that stops at a data error selects the bad cell,
// hides the "Processing" window and shows the error in a box; the run ends
// with status 1 and the same reason.
TEST_F(MainWindowTest, ABatchRunStoppedAtADataErrorShowsItInABoxAndHidesTheStatus)
{
    WriteBytes(folder + "bad.dat", kBadData);
    WriteBytes(folder + "job.txt", "DATAFILE=" + (folder + "bad.dat").toLocal8Bit() + "\r\nSAVEFILE=" +
                                       (folder + "bad.qnt").toLocal8Bit() + "\r\n");
    TCommands c(QStringLiteral("BATCH=") + folder + "job.txt", QStringLiteral("Corvane7 BATCH=job.txt"), 96);
    ASSERT_EQ(c.ClassifyParameter(), 0);
    StatusEvents status;
    // The sink is a local object, so the previous one is put back right after the run, before any
    // assertion can leave the test.
    plat::StatusSink* before = plat::CurrentStatusSink();
    plat::SetStatusSink(&status);
    QStringList boxes;
    QList<int> cell;
    TBatchHost host;
    host.showStoreError = [&](int page, int row, int col) {
        cell = {page, row, col};
        status.events << "cell";
    };
    host.showErrorBox = [&](const QString& text) {
        boxes << text;
        status.events << "box";
    };
    const TBatchOutcome out = RunBatchFile(c, host);
    plat::SetStatusSink(before);
    EXPECT_EQ(out.exitStatus, 1);
    EXPECT_EQ(out.ending, TBatchEnding::StayOpen);
    ASSERT_EQ(boxes.size(), 1) << status.events.join(' ').toStdString();
    EXPECT_EQ(boxes[0], out.reason);
    EXPECT_EQ(cell.size(), 3);
    // Nothing shows the status window after it was hidden for the box.
    const qsizetype box = status.events.indexOf("box");
    // Searches backward from the box for the nearest hide. With message, progress, cell, hide,
    // box, hide the box is at 4 and the hide at 3. A result of -1 would mean the box came up with
    // the status window still showing.
    const qsizetype hidden = status.events.lastIndexOf("hide", box);
    ASSERT_GE(hidden, 0) << status.events.join(' ').toStdString();
    for (qsizetype i = hidden; i < status.events.size(); ++i)
        EXPECT_NE(status.events[i], "progress") << status.events.join(' ').toStdString();
    // The run has to end hidden too, not only be hidden for the box.
    EXPECT_EQ(status.events.last(), "hide") << status.events.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + "bad.qnt"));
}

// Display Logs shares the work area among the viewers' frames: each
// window's title bar and borders lie within its share, the shares side by
// side without overlap.
TEST(DisplayLogs, EachViewersFrameFitsItsShareOfTheScreen)
{
    const QRect work(0, 0, 1920, 1040);
    for (const QMargins& frame : {QMargins(0, 0, 0, 0), QMargins(4, 30, 4, 4), QMargins(1, 24, 1, 1)}) {
        for (int n : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << n << " windows, frame top " << frame.top());
            // The function returns client areas, without title bar and borders. Adding the frame's
            // margins again gives the outer rectangle, which is what must fit the share.
            const QList<QRect> clients = SideBySideClientRects(work, n, frame);
            ASSERT_EQ(clients.size(), n);
            for (int i = 0; i < n; ++i) {
                const QRect outer = clients[i].marginsAdded(frame);
                EXPECT_TRUE(work.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                                  << outer.height();
                EXPECT_EQ(outer.top(), work.top());
                EXPECT_EQ(outer.height(), work.height());
                // With n = 3 each share is 1920 / 3 = 640 wide. For margins 4, 30, 4, 4 the first
                // client area is then 632 by 1006 at (4, 30), and its outer rectangle covers 0 to
                // 639.
                EXPECT_EQ(outer.width(), work.width() / n);
                // QRect::right() is the last column inside the rectangle, left + width - 1, so a
                // neighbour that touches without overlap starts one further: 639 + 1 = 640.
                if (i > 0)
                    EXPECT_EQ(outer.left(), clients[i - 1].marginsAdded(frame).right() + 1);
            }
        }
    }
}

TEST(HistoryList, MoveToTopAndAtMostTheMaximum)
{
    QMenu menu;
    QList<int> clicks;
    THistoryList h(&menu, [&clicks](int i) { clicks << i; }, 10);
    for (int i = 1; i <= 10; ++i)
        h.AddFile(QStringLiteral("/data/well%1.dat").arg(i));
    EXPECT_EQ(h.Count(), 10);
    // A name already listed moves to the top and does not count twice. The order is now 3, 10, 9
    // and so on down to 1, so the next new file, well11, pushes out well1, the oldest.
    h.AddFile("/data/well3.dat");
    EXPECT_EQ(h.Count(), 10);
    EXPECT_EQ(h[0], "/data/well3.dat");
    EXPECT_EQ(menu.actions().front()->text(), "well3.dat");
    h.AddFile("/data/well11.dat");
    EXPECT_EQ(h.Count(), 10);
    EXPECT_EQ(h[0], "/data/well11.dat");
    EXPECT_FALSE(h.Files().contains("/data/well1.dat"));
    ASSERT_EQ(menu.actions().size(), 10);
    // Menu and list must keep the same order, because a click reports only the position of its
    // entry.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(menu.actions()[i]->text(), QFileInfo(h[i]).fileName());
    menu.actions()[2]->trigger();
    EXPECT_EQ(clicks, QList<int>({2}));
    // After the deletion well3 moves up to the front, in the list and in the menu.
    h.DeleteEntry(0);
    EXPECT_EQ(menu.actions().size(), 9);
    EXPECT_EQ(menu.actions().front()->text(), "well3.dat");
}

// "Well.dat" and "well.dat" are two files where case counts: both stay in
// the history and each entry opens its own; two spellings of one file (a
// link, a "./" in the path) are one entry.
TEST(HistoryList, NamesAreComparedAsTheFileSystemDoes)
{
    QTemporaryDir dir;
    WriteBytes(dir.filePath("Well.dat"), "upper");
    WriteBytes(dir.filePath("well.dat"), "lower");
    // Where case is ignored the second write went into the first file, so it reads "lower" and the
    // test has nothing to tell apart.
    if (ReadBytes(dir.filePath("Well.dat")) != "upper")
        GTEST_SKIP() << "the temporary folder ignores case";
    QMenu menu;
    QList<int> clicks;
    THistoryList h(&menu, [&clicks](int i) { clicks << i; }, 10);
    h.AddFile(dir.filePath("Well.dat"));
    h.AddFile(dir.filePath("well.dat"));
    ASSERT_EQ(h.Count(), 2);
    EXPECT_EQ(h[0], dir.filePath("well.dat"));
    EXPECT_EQ(h[1], dir.filePath("Well.dat"));
    ASSERT_TRUE(QFile::link(dir.filePath("Well.dat"), dir.filePath("link.dat")));
    // Both the link and the "./" path lead to Well.dat, so each only moves that entry to the top.
    // The count stays 2, and the entry reads as the plain path, not as the spelling added last.
    h.AddFile(dir.filePath("link.dat"));
    h.AddFile(dir.path() + "/./Well.dat");
    EXPECT_EQ(h.Count(), 2);
    EXPECT_EQ(h[0], dir.filePath("Well.dat"));
    EXPECT_EQ(ReadBytes(h[0]), "upper");
    EXPECT_EQ(ReadBytes(h[1]), "lower");
}

TEST(HistoryList, TheMainWindowDropsEntriesWhoseFilesAreGone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
    WriteBytes(dir.filePath("a.dat"), "x");
    WriteBytes(dir.filePath("c.dat"), "x");
    // Cleared first so that only the three entries below can appear.
    gLogSettings.LogEditHistory = {};
    gLogSettings.LogEditHistory[0] = dir.filePath("a.dat");
    gLogSettings.LogEditHistory[1] = dir.filePath("b.dat"); // deleted since
    gLogSettings.LogEditHistory[2] = dir.filePath("c.dat");
    gHasParameters = false;
    // Not started, so the history has to be read and filtered in the constructor. b.dat was never
    // written; a and c keep their order, and the reopen menu holds just these two.
    TQN2007MainFrm w;
    EXPECT_EQ(w.History()->Files(), QStringList({dir.filePath("a.dat"), dir.filePath("c.dat")}));
    EXPECT_EQ(w.ReopenMenu()->actions().size(), 2);
}

using testsupport::ReadPdfInfo;
using testsupport::PdfInfo;

TEST_F(MainWindowTest, WithoutPrintQueuesALogPrintsToAPdfFileAtItsTrueSize)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    // Set before ResetPrinters(), which makes the printer code look at its surroundings again; an
    // earlier result would otherwise stay in force.
    qputenv("CORVANE_NO_PRINTER", "1");
    plat::ResetPrinters();
    // A destructor does the restoring because a failed ASSERT returns from the test at once. It
    // also removes the variable before the reset, so that later tests find the machine's real
    // printers.
    struct Restore {
        ~Restore()
        {
            qunsetenv("CORVANE_NO_PRINTER");
            plat::ResetPrinters();
        }
    } restore;
    ASSERT_TRUE(plat::HasPrinter());
    EXPECT_TRUE(plat::CurrentPrinterIsPdfFile());
    EXPECT_EQ(plat::PrinterNames(), QStringList({"PDF File"}));

    tick(0, "Borehole 1.dat");
    window->CompileSelectedFiles1Click();
    ASSERT_EQ(window->Viewers().size(), 1);
    TCorscopeFrm* v = window->Viewers().front();
    // LastPageIndex counts from 0, so one more is the number of pages the PDF must have.
    const int pages = v->Renderer()->LastPageIndex + 1;
    ASSERT_GT(pages, 0);
    v->Print1Click(false);
    const QString pdf = folder + "Borehole 1.pdf";
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(messages().contains("No printers are installed.")) << messages().join("\n").toStdString();
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, pages);
    // PDF sizes are in points, 72 to the inch, and the header's page size is in inches: a width of
    // 8.5 would give 612. The small tolerance allows for rounding but not for scaling to another
    // paper size.
    EXPECT_NEAR(info.widthPts, v->Renderer()->header.PageWidth * 72.0, 0.6);
    EXPECT_NEAR(info.heightPts, v->Renderer()->header.PageHeight * 72.0, 0.6);
}

TEST(CommandLine, HelpAndUnknownOptionsPrintTheUsageAndFailWithoutADisplay)
{
    EXPECT_TRUE(ArgumentsWantUsage({"--help"}));
    EXPECT_TRUE(ArgumentsWantUsage({"-x"}));
    // A plain file name and BATCH= are proper arguments; what the two rejected ones share is the
    // leading dash.
    EXPECT_FALSE(ArgumentsWantUsage({"Borehole 1.dat"}));
    EXPECT_FALSE(ArgumentsWantUsage({"BATCH=run.txt"}));

    const QString program = QStringLiteral(CORVANE_BINARY_DIR "/bin/Corvane7");
    ASSERT_TRUE(QFile::exists(program));
    for (const QString& arg : {QStringLiteral("--help"), QStringLiteral("--frobnicate")}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // With no display named and no platform chosen, a program that created its GUI first would
        // fail there. The usage text therefore has to be printed before that.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {arg});
        ASSERT_TRUE(p.waitForFinished(30000)) << arg.toStdString();
        // A crash would also give a code other than zero, so the exit has to be a normal one as
        // well.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(p.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_TRUE(err.startsWith("usage: Corvane7")) << err.toStdString();
        EXPECT_TRUE(err.contains("BATCH=FILE"));
    }
}

// Text in a number column: the log is made without the value, and the
// compile's error list names the page, row and column in one message.
TEST_F(MainWindowTest, TextInANumberColumnIsNamedInTheErrorList)
{
    WriteBytes(folder + "Text.dat", "SETUP:\t0\t-100\t0\t0\t0\r\n"
                                    "CURVE:\tGAMMA\r\n"
                                    "-10\t5\r\n"
                                    "-20\tabc\r\n"
                                    "-30\t7\r\n"
                                    "END-DATA:\r\n"
                                    "END-LOG:\r\n");
    window->FolderEdChanged(true);
    tick(0, "Text.dat");
    window->CompileSelectedFiles1Click();
    const QStringList errors = window->LastCompileErrors();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].contains(folder + "Text.dat")) << errors[0].toStdString();
    // Rows and columns count from 1 here: "-20, abc" is the second data row under GAMMA, and the
    // text is in its second column, after the depth.
    EXPECT_TRUE(errors[0].contains("Page [GAMMA], row 2, column 2")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("\"abc\"")) << errors[0].toStdString();
    // The log was made and shows.
    EXPECT_EQ(window->Viewers().size(), 1);
}

// The data file's folder is a full disk (a 1 MB tmpfs filled to the last
// byte) holding an older compiled log of the same name: the compile fails
// naming the log, and no viewer shows the older one.
TEST_F(MainWindowTest, ACompileWhoseLogCannotBeSavedFailsNamingIt)
{
    const QString full = folder + "Full";
    const test::FullTmpfs tmpfs(full);
    if (!tmpfs.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here: " << tmpfs.why().toStdString();
    // Both files have to be in place before Fill() takes the last free byte.
    ASSERT_TRUE(QFile::copy(folder + "Borehole 1.dat", full + "/Borehole 1.dat"));
    const QString older = full + "/Borehole 1.~qn";
    ASSERT_TRUE(QFile::copy(kSamples + "Borehole 1.dat", older)); // stands for an older log
    tmpfs.Fill();
    // The files are passed directly, since the tree shows the Site folder and this one lies in a
    // folder below it.
    window->CompileDataFiles({full + "/Borehole 1.dat"});
    const QStringList errors = window->LastCompileErrors();
    ASSERT_EQ(errors.size(), 1) << errors.join("\n").toStdString();
    EXPECT_TRUE(errors[0].contains(older)) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("Unable to save the compiled log")) << errors[0].toStdString();
    // The older log still has the expected name, so finding a file there must not be taken as
    // success; a viewer would show outdated content.
    EXPECT_TRUE(window->Viewers().isEmpty());
}
