// Every command the log program's windows offer, taken from the windows
// themselves: the program is started as a user starts it, and every item of
// every menu, tool bar and popup menu of the main window (with the designer's
// and the data editor's tab), of the viewer, and of the dialogs those open
// that own menus or tool bars (the library windows, the keyword editor, the
// batch list) is run with the mouse. What each opened is kept in
// data/command_inventory.txt; a command the file lacks, or a line the
// program no longer has, fails the walk, so a new command enters the checks
// below by itself.
//
// Over every command that opened a file dialog for reading, the dialog is
// given files a load must refuse; over every one that opened a file dialog
// for writing, targets a save must not replace without asking or may not
// write at all. Nothing the user has (documents, names, captions, modified
// marks, lists, the current design, keyword file and libraries on disk,
// the settings) may change.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MagFrm.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataFileText.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/LogCalForm.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/PageTabs.h"
#include "designer/CordraftFrm.h"
#include "designer/LogSettingsFra.h"
#include "foundation/ui/ValidateEdit.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/ActionWalk.h"
#include "support/CommandChecks.h"
#include "support/DialogChecks.h"
#include "support/FileDialogInput.h"
#include "support/MenuKeyClashes.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/PdfFilePrinter.h"
#include "support/ProgramAtASite.h"
#include "support/RealInput.h"
#include "support/SourceScan.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

namespace {

const QString kInventory = QStringLiteral(CORVANE_TEST_DATA "/command_inventory.txt");
const QString kDialogs = QStringLiteral(CORVANE_TEST_DATA "/dialog_inventory.txt");

// The windows the walk starts from.
const QString kDesignerTab = QStringLiteral("main window, designer tab");
const QString kEditorTab = QStringLiteral("main window, data editor tab");
const QString kViewer = QStringLiteral("viewer with a log");
const QString kViewerMagnifier = QStringLiteral("viewer with a log, magnifier shown");
// A page of the data file in front, by its tab: "<editor tab>, page <tab>".
const QString kEditorPage = QStringLiteral("main window, data editor tab, page ");

// Commands whose faults are known and mended by another change: their
// faults are printed, not failed, until it is in; drop a line once its
// command passes. Each names the end of the inventory's window (the window
// or the dialog the command is in) and the end of the command's path.
const std::vector<test::KnownFault> kKnownFaults = {
};

// What the program holds that no route of the walk reaches, each with the
// reason: a dialog or window class by its name, an action as "<window
// class> | <its text>".
const QMap<QString, QString> kNotReached = {
    {"route kind tab close button", "no tab bar of the program shows close buttons; a tab is closed by its File > "
                                    "Close, which is walked"},
    {"TCompileErrors", "shown after a compile that met errors; the sample data compiles without any"},
    {"TLDFPreviewFrm", "the file tree's Preview, offered on a design file's node only; the tree's routes go to its first node"},
    {"TQN2007MainFrm | Preview", "the file tree's Preview, offered on a design file's node only"},
    {"TUpdateForm", "opened by Check for Updates, which reaches the network and is not run"},
    {"TNotifierForm", "the interactive responder's message window; the walk answers every message as its careful user"},
    {"TResourceBox", "the viewer's report of the resources a log needs, shown only when its view screen cannot be "
                     "made"},
    {"TQN2007MainFrm | Text (ASCII)", "an import of a second data editor the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | DBF", "an import of a second data editor the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | LAS", "an import of a second data editor the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Terravex Boreholes", "an import of a second data editor the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Excel", "an import of a second data editor the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Printer Font", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Close DataEditor", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Save As", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Print", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Open", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | Save", "a second data editor's command the walk opened; the one walked has its twin"},
    {"TQN2007MainFrm | 1 Corscope 7 - untitled2", "the Window menu's item of an empty viewer a command opened, made after the "
                                                   "menu was walked"},
};

class CommandInventory : public test::ProgramAtASite {
protected:
    std::unique_ptr<test::CarefulUser> user;
    test::ActionWalk walk;

    // Puts `text` into a file of the site before the line `before`.
    void insertIntoSiteFile(const QString& file, const QByteArray& before, QByteArray text)
    {
        QFile f(site + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf(before);
        ASSERT_GE(at, 0) << file.toStdString() << " holds no " << before.constData();
        bytes.insert(at, text.replace("\n", "\r\n"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    void replaceInSiteFile(const QString& file, const QByteArray& what, const QByteArray& by)
    {
        QFile f(site + file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        QByteArray bytes = f.readAll();
        f.close();
        ASSERT_TRUE(bytes.contains(what)) << file.toStdString() << " holds no " << what.constData();
        bytes.replace(what, by);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramAtASite::SetUp());
        // The walk's design holds a cross-fill column (in the gap left of the
        // lithology), and its data file a percent page and a bitmap page
        // whose picture lies beside it: what only those offer is walked too.
        ASSERT_NO_FATAL_FAILURE(insertIntoSiteFile(
            QStringLiteral("lithology1.ldfx"), "  </BODY>",
            "    <CROSSPLOT>\n"
            "      <LOCATION LEFT=\"0.3\" TOP=\"0\" RIGHT=\"0.75\" BOTTOM=\"1\" LOCID=\"0\"/>\n"
            "      <Border>true</Border>\n"
            "      <ONTOP>false</ONTOP>\n"
            "      <BRUSH STYLE=\"6\"><COLOR RED=\"255\" GREEN=\"0\" BLUE=\"255\"/></BRUSH>\n"
            "      <ENTNAME_1>GAMMA</ENTNAME_1>\n"
            "      <LEFT_1>0</LEFT_1>\n"
            "      <RIGHT_1>150</RIGHT_1>\n"
            "      <LINEAR_1>true</LINEAR_1>\n"
            "      <LINE_1>true</LINE_1>\n"
            "      <PEN_1 Width=\"0\" STYLE=\"0\"><COLOR RED=\"0\" GREEN=\"0\" BLUE=\"255\"/></PEN_1>\n"
            "      <BRUSH_1 STYLE=\"0\"><COLOR RED=\"200\" GREEN=\"200\" BLUE=\"0\"/></BRUSH_1>\n"
            "      <L2R_1>true</L2R_1>\n"
            "      <SCALE_1>0</SCALE_1>\n"
            "      <ENTNAME_2>RESISTIVITY</ENTNAME_2>\n"
            "      <LEFT_2>0</LEFT_2>\n"
            "      <RIGHT_2>200</RIGHT_2>\n"
            "      <LINEAR_2>true</LINEAR_2>\n"
            "      <LINE_2>true</LINE_2>\n"
            "      <PEN_2 Width=\"0\" STYLE=\"0\"><COLOR RED=\"255\" GREEN=\"0\" BLUE=\"0\"/></PEN_2>\n"
            "      <BRUSH_2 STYLE=\"4\"><COLOR RED=\"0\" GREEN=\"200\" BLUE=\"200\"/></BRUSH_2>\n"
            "      <L2R_2>false</L2R_2>\n"
            "      <SCALE_2>0</SCALE_2>\n"
            "    </CROSSPLOT>\n"));
        ASSERT_NO_FATAL_FAILURE(insertIntoSiteFile(QStringLiteral("Borehole 1.dat"), "END-LOG:",
                                                   "PERCENT:\tCUTTINGS\n"
                                                   "\"LIMESTONE\"\t\"SHALE\"\n"
                                                   "-40\t-50\t40\t60\n"
                                                   "-50\t-60\t75.5\t24.5\n"
                                                   "END-DATA:\n"
                                                   "\n"
                                                   "BITMAP:\tCORE PHOTO\n"
                                                   "-50\t-60\tGRANITE.bmp\t0\t8\t\n"
                                                   "END-DATA:\n"
                                                   "\n"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/GRANITE.bmp"),
                                site + QStringLiteral("GRANITE.bmp")));
        // The log is compiled to 700 m, on more pages than one, so that the
        // viewer's page commands are on.
        ASSERT_NO_FATAL_FAILURE(replaceInSiteFile(QStringLiteral("Borehole 1.dat"), "SETUP:\t0\t-100\t", "SETUP:\t0\t-700\t"));
        // Help pages are asked for, not shown in a browser.
        SetHelpOpener([](const QUrl&) { return true; });
        const QString temp = dir.path();
        walk.normalise = [temp](QString s) {
            s.replace(temp, QStringLiteral("<folder>"));
            s.replace(UserFolder(), QStringLiteral("<user>"));
            return s;
        };
        // What a wizard's page asks for is typed in: a file of the site's
        // kinds, a LAS file and a table, and new names in a folder of the
        // walk's own.
        const QString typed = dir.filePath(QStringLiteral("Typed"));
        const QString kinds = dir.filePath(QStringLiteral("Kinds"));
        QDir().mkpath(kinds);
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/las_file/unwrapped.las"), kinds + QStringLiteral("/well.las"));
        QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/dbf_table/shapelib.dbf"), kinds + QStringLiteral("/table.dbf"));
        walk.samples = {{QStringLiteral("ldfx"), site + QStringLiteral("lithology1.ldfx")},
                        {QStringLiteral("dat"), site + QStringLiteral("Borehole 1.dat")},
                        {QStringLiteral("las"), kinds + QStringLiteral("/well.las")},
                        {QStringLiteral("dbf"), kinds + QStringLiteral("/table.dbf")},
                        {QStringLiteral("bmp"), site + QStringLiteral("GRANITE.bmp")}};
        walk.newFiles = typed;
        // A bitmap page's picture is chosen as a user chooses it: the site's
        // own picture, so that the calibrator over it opens and is walked
        // (its points clicked and their depths given).
        walk.choosesSample = [](const QFileDialog* d) { return d->windowTitle() == QLatin1String("Open Picture"); };
        walk.notRun = [](const QString&, const QString& path) {
            // The one command that reaches the network.
            return path.endsWith(QLatin1String("Check for Updates")) ? QStringLiteral("(not run: reaches the network)")
                                                                     : QString();
        };
    }
    void start()
    {
        ASSERT_NO_FATAL_FAILURE(ProgramAtASite::start());
        // The help the program ships, so that a Help button's section can
        // be looked up.
        gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
        user = std::make_unique<test::CarefulUser>();
        // The choosers' printable index first saves the library they show
        // and makes it the system file: that is the site's own copy, already
        // the program's library, so the user goes on to the index.
        user->answer = [](const plat::Message& m) {
            return m.text.startsWith(QLatin1String("The preview function will save changes and make the current file "
                                                   "the system"))
                       ? plat::ansOk
                       : test::CarefulUser::Careful(m);
        };
    }
    void TearDown() override
    {
        test::DropPendingModalActions();
        user.reset();
        ProgramAtASite::TearDown();
        SetHelpOpener({});
    }
    // The windows commands opened on their own (an empty viewer, a text
    // view) go with the program.
    void afterWindowClosed() override
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!w->parent() && (w->inherits("TCorscopeFrm") || w->inherits("TStringListViewFrm")))
                w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TLogEditFrm* borehole() const
    {
        const QList<TLogEditFrm*> eds = editorsOf(site + QStringLiteral("Borehole 1.dat"));
        return eds.isEmpty() ? nullptr : eds.front();
    }
    bool clickTab(QWidget* page)
    {
        if (window->PageCtrl()->indexOf(page) < 0)
            return false;
        ProgramAtASite::clickTab(page);
        return window->PageCtrl()->currentWidget() == page;
    }
    // The data file opened from the file tree with a double click.
    bool openBorehole()
    {
        if (!borehole()) {
            window->FolderEdChange();
            if (!window->FileTv()->isVisible())
                window->FileTree1Click();
            doubleClickFileNode(0, QStringLiteral("Borehole 1.dat"));
            test::RunUntil([this] { return borehole() != nullptr && !QApplication::activeModalWidget(); }, 5000);
        }
        return borehole() && clickTab(borehole());
    }
    // The data file's pages, by their tabs' texts.
    QStringList editorPages() const
    {
        QStringList out;
        TLogEditFrm* ed = borehole();
        if (auto* pages = ed ? ed->findChild<TPageTabWidget*>() : nullptr)
            for (int i = 0; i < pages->count(); ++i) {
                // (A text met before gets "#2", "#3" ...)
                const int n = int(std::count_if(out.begin(), out.end(), [&](const QString& t) {
                                  return t.section(QStringLiteral(" #"), 0, 0) == pages->tabText(i);
                              })) + 1;
                out << pages->tabText(i) + (n > 1 ? QStringLiteral(" #") + QString::number(n) : QString());
            }
        return out;
    }
    // The page of the data file whose tab says `text`, brought in front by
    // a click on its tab (the bar scrolled to it first when it is out of
    // view, as its arrows do).
    bool clickPage(const QString& text)
    {
        TLogEditFrm* ed = borehole();
        auto* pages = ed ? ed->findChild<TPageTabWidget*>() : nullptr;
        if (!pages)
            return false;
        const QStringList names = editorPages();
        for (int i = 0; i < pages->count() && i < names.size(); ++i) {
            if (names.at(i) != text)
                continue;
            TPageTabBar* bar = pages->tabBar();
            if (bar->rect().contains(bar->tabRect(i)))
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            else
                pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            return pages->currentIndex() == i;
        }
        return false;
    }
    // The viewer of the data file's log, compiled with Log > Compile and OK
    // in the depth dialog.
    QWidget* viewerWithALog()
    {
        for (TCorscopeFrm* v : window->Viewers())
            if (v->isVisible())
                return v;
        if (!openBorehole())
            return nullptr;
        test::WhenModalOpens<TDepthDLG>([](TDepthDLG* d) {
            test::ClickButton(d->OKBtn);
            if (!d->isVisible())
                return;
            // OK refused: the walk's own commands on the SETUP page (a cell
            // cut, a text pasted) left depths the compile cannot take. The
            // depths the site's data file gives are typed, as a user types
            // them, and OK clicked once more; a dialog that still refuses is
            // left with Cancel, never waited on.
            std::printf("the depth dialog refused OK (Top \"%s\", Bottom \"%s\"); the data file's depths typed\n",
                        qPrintable(d->TopRe->text()), qPrintable(d->BottomRe->text()));
            const bool positive = d->LogSettings->PosDepthCb->isChecked();
            const QList<QPair<QLineEdit*, QString>> depths{
                {d->TopRe, QStringLiteral("0")}, {d->BottomRe, positive ? QStringLiteral("700") : QStringLiteral("-700")}};
            for (const auto& [field, text] : depths) {
                QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Delete);
                QTest::keyClicks(field, text);
            }
            test::ClickButton(d->OKBtn);
            if (d->isVisible())
                d->reject();
        });
        // Nothing is waited on without a limit: a depth dialog still open
        // after a minute (its OK never clicked) is left with Cancel.
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<TDepthDLG*>(QApplication::activeModalWidget())) {
                std::printf("the depth dialog was still open after a minute; left with Cancel\n");
                d->reject();
            }
        });
        limit.start(60000);
        if (!test::ClickMenuItem(window.get(), QStringLiteral("Log"), QStringLiteral("Compile1")))
            return nullptr;
        test::RunUntil([this] { return !window->Viewers().isEmpty() && !QApplication::activeModalWidget(); }, 20000);
        test::DropPendingModalActions();
        return window->Viewers().isEmpty() ? nullptr : static_cast<QWidget*>(window->Viewers().front());
    }
    // A window the walk starts from, on the screen and in front.
    QWidget* bring(const QString& name)
    {
        if (name == kDesignerTab) {
            if (window->PageCtrl()->indexOf(gCordraftFrm) < 0)
                window->ShowDesignerTab();
            // The file tree a command hid is shown again.
            if (!window->FileTv()->isVisible())
                window->FileTree1Click();
            return clickTab(gCordraftFrm) ? window.get() : nullptr;
        }
        if (name == kEditorTab)
            return openBorehole() ? window.get() : nullptr;
        if (name.startsWith(kEditorPage))
            return openBorehole() && clickPage(name.mid(kEditorPage.size())) ? window.get() : nullptr;
        if (name == kViewerMagnifier) {
            // The viewer with its magnifier shown by View > Magnify.
            auto* v = qobject_cast<QMainWindow*>(bring(kViewer));
            auto* mag = v ? v->findChild<TMagFrm*>() : nullptr;
            if (mag && !mag->isVisible())
                test::ClickMenuItem(v, QStringLiteral("View"), QStringLiteral("Magnify1"));
            return mag && test::RunUntil([mag] { return mag->isVisible(); }, 3000) ? v : nullptr;
        }
        if (name == kViewer) {
            QWidget* v = viewerWithALog();
            if (v) {
                v->show();
                v->raise();
                v->activateWindow();
            }
            return v;
        }
        return nullptr;
    }
    // The main window's own commands, walked once with the designer's tab.
    QSet<QAction*> mainWindowsOwn() const
    {
        QSet<QAction*> own;
        for (const test::ActionRoute& r : test::CollectRoutes(window.get()))
            if (QAction* a = r.chain.back(); a && (a->parent() == window.get() || (a->parent() && a->parent()->parent() == window.get())))
                own << a;
        return own;
    }
    void walkFrom(const QString& name, const QSet<QAction*>& skip = {})
    {
        QWidget* w = bring(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        walk.beforeEach = [this, name] { return bring(name) != nullptr; };
        walk.WalkWindow(w, name, skip);
        walk.beforeEach = {};
    }
    // The current files and the documents' names and modified marks.
    QString programState() const
    {
        QStringList s{QStringLiteral("design ") + gDesignFileName, QStringLiteral("format ") + gLogSettings.FilesFormat,
                      QStringLiteral("keywords ") + gLogSettings.FilesKeyWords,
                      QStringLiteral("patterns ") + gLogSettings.FilesVectorPatterns,
                      QStringLiteral("symbols ") + gLogSettings.FilesVectorSymbols,
                      QStringLiteral("raster symbols ") + gLogSettings.FilesRasterSymbols};
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                s << QStringLiteral("data editor ") + ed->FileName() + (ed->Modified() ? " modified" : "");
        return s.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    test::CommandChecks checks()
    {
        test::CommandChecks c(walk, *user, kKnownFaults);
        c.bring = [this](const QString& top) { return bring(top); };
        // The site holds the design, the keyword file, the libraries and the
        // data file; the program's own folder holds its execution log only.
        c.keptRoots = {site, SettingsFileName()};
        c.state = [this] { return programState(); };
        c.samples = {{QStringLiteral("ldfx"), site + QStringLiteral("lithology1.ldfx")},
                     {QStringLiteral("dat"), site + QStringLiteral("Borehole 1.dat")},
                     {QStringLiteral("pat"), site + QStringLiteral("Tarnwick.Pat")},
                     {QStringLiteral("sym"), site + QStringLiteral("Tarnwick.Sym")},
                     {QStringLiteral("rsf"), site + QStringLiteral("Tarnwick.Rsf")},
                     {QStringLiteral("key"), site + QStringLiteral("Corvane.Key")}};
        // A data file, a keyword file and a library are read as far as they
        // go when cut, as the reads of those kinds are meant to.
        c.readsCutFiles = {QStringLiteral("dat"), QStringLiteral("key"), QStringLiteral("pat"), QStringLiteral("sym"),
                           QStringLiteral("rsf")};
        c.otherKinds = {site + QStringLiteral("lithology1.ldfx"), site + QStringLiteral("Borehole 1.dat"),
                        QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/GRANITE.bmp")};
        c.takesAnyText = {QStringLiteral("dialog TImportFrm \"Import Data To Page\"")};
        c.scratch = dir.filePath(QStringLiteral("Given"));
        return c;
    }
};

} // namespace

// The walk over every window: the commands the program offers are the
// commands the kept inventory lists, each opening what the file says.
TEST_F(CommandInventory, TheWindowsOfferTheCommandsTheInventoryKeeps)
{
    QElapsedTimer walkTime;
    walkTime.start();
    const auto printTime = qScopeGuard([&] { std::printf("the walk took %lld s\n", walkTime.elapsed() / 1000); });
    ASSERT_NO_FATAL_FAILURE(start());
    test::ShownClasses shown;
    test::DialogInventory dialogs(walk);
    // Each item of a menu of a dialog the walk opens has a key of its own,
    // as the windows' menus do (EveryItemOfAMenuHasAKeyOfItsOwn). (Read
    // before the inventory looks at the dialog: its Help may end it.)
    test::DialogMenuKeys dialogKeys;
    walk.onDialog = dialogKeys.Checking(walk.onDialog, [this](QWidget* d) { return walk.normalise(walk.Describe(d)); });
    // An empty viewer a command opens is the viewer walked on its own.
    walk.walksNewWindow = [](QWidget* w) { return !w->inherits("TCorscopeFrm"); };
    walk.walkKeys = true;
    ASSERT_NO_FATAL_FAILURE(walkFrom(kDesignerTab));
    // The main window's own widgets are walked with the designer's tab.
    walk.takesWidget = [this](const QWidget* w) {
        TLogEditFrm* ed = borehole();
        return w->window() != window.get() || (ed && ed->isAncestorOf(w));
    };
    // (The cells of the grids are double-clicked, and given the grid's own
    // keys, page by page below.)
    walk.takesRoute = [](const test::ActionRoute& r) {
        return !((r.gesture == QLatin1String("double click") || r.gesture == QLatin1String("key")) && r.target &&
                 r.target->inherits("TDataGrid"));
    };
    ASSERT_NO_FATAL_FAILURE(walkFrom(kEditorTab, mainWindowsOwn()));
    // Every page of the data file, in front by its tab: each column's cell
    // of its grid double-clicked and given the grid's own keys (a character
    // typed into it, Return, F2, Delete); the commands and the grid's popup
    // are the editor's, walked above.
    walk.takesWidget = [](const QWidget* w) { return w->inherits("TDataGrid"); };
    walk.takesRoute = [](const test::ActionRoute& r) {
        return r.gesture == QLatin1String("double click") || r.gesture == QLatin1String("key");
    };
    // A command of the editor that was off above (one for a kind of page
    // the page in front was not) is walked on the first page where it is on.
    walk.walkKeys = false;
    // The data editor's grid is listed page by page as the walk first finds
    // each page: the walk's own commands (Edit Percentage Headers' Delete,
    // say) change a page's columns after that.
    QMap<QString, QStringList> gridLines;
    const auto takeGrid = [&] {
        TLogEditFrm* ed = borehole();
        if (!ed)
            return;
        for (int p = 0; p < ed->Document().PageCount(); ++p) {
            const TDataPage* page = ed->Document().Page(p);
            if (gridLines.contains(page->SheetName))
                continue;
            QStringList& columns = gridLines[page->SheetName];
            for (int c = page->FixedCols; c < page->ColCount(); ++c)
                columns << QStringLiteral("data editor grid \"%1\" | cell %2 \"%3\" %4")
                               .arg(page->SheetName)
                               .arg(c + 1)
                               .arg(page->Cell(0, c).simplified(), DataFileNumberCell(*page, c) ? QStringLiteral("number")
                                                                                               : QStringLiteral("text"));
        }
    };
    takeGrid();
    QSet<QString> off;
    for (const test::WalkedAction& e : walk.entries)
        if (e.window == kEditorTab && e.opened == QStringList{QStringLiteral("(disabled)")})
            off << e.path;
    for (const QString& page : editorPages()) {
        ASSERT_NE(bring(kEditorPage + page), nullptr) << page.toStdString();
        QSet<QAction*> commands;
        for (const test::ActionRoute& r : test::CollectRoutes(window.get()))
            if (!r.chain.isEmpty() && r.chain.back()) {
                if (r.chain.back()->isEnabled() && off.remove(walk.normalise(r.path)))
                    continue;
                commands << r.chain.back().data();
            }
        ASSERT_NO_FATAL_FAILURE(walkFrom(kEditorPage + page, commands));
        takeGrid();
    }
    walk.takesRoute = {};
    walk.takesWidget = {};
    walk.walkKeys = true;
    ASSERT_NO_FATAL_FAILURE(walkFrom(kViewer));
    // The magnifier's own popup, once View > Magnify shows it.
    walk.walkKeys = false;
    walk.takesWidget = [](const QWidget* w) { return w->inherits("TMagFrm"); };
    walk.takesRoute = [](const test::ActionRoute& r) { return r.gesture == QLatin1String("context menu"); };
    if (bring(kViewerMagnifier)) {
        QSet<QAction*> commands;
        for (const test::ActionRoute& r : test::CollectRoutes(bring(kViewerMagnifier)))
            if (!r.chain.isEmpty() && r.chain.back())
                commands << r.chain.back().data();
        ASSERT_NO_FATAL_FAILURE(walkFrom(kViewerMagnifier, commands));
    }
    walk.takesRoute = {};
    walk.takesWidget = {};
    // The calibrator is a window to work in over its picture: each click
    // in it is a command of the inventory, as a window's menu items are.
    walk.workWindow = [](const QString& dialog) { return dialog.startsWith(QLatin1String("dialog TLogCalForm ")); };
    walk.WalkDialogButtons([this](const QString& top) { return bring(top); });
    // Every page of every wizard, each page filled in before its Next.
    walk.WalkWizardPages([this](const QString& top) { return bring(top); });
    // Everything the program holds is reached: its dialog and window
    // classes and the actions of its windows.
    const QStringList declared = sourcescan::DerivedClasses(
        sourcescan::SourceRoot(),
        {QStringLiteral("shell"), QStringLiteral("designer"), QStringLiteral("dataeditor"), QStringLiteral("compiledlog"),
         QStringLiteral("compiler"), QStringLiteral("foundation")},
        {QStringLiteral("QDialog"), QStringLiteral("QMainWindow"), QStringLiteral("QWizard")});
    QList<QWidget*> windows{window.get()};
    if (QWidget* v = bring(kViewer))
        windows << v;
    const test::Completeness complete =
        test::CheckCompleteness(walk.entries, shown.classes, declared, windows, kNotReached, walk.workSteps,
                                test::RouteKinds());
    std::printf("%s", qPrintable(complete.counts));
    std::printf("dialogs whose menus were checked for keys of their own:\n%s\n", qPrintable(dialogKeys.Checked()));
    EXPECT_FALSE(dialogKeys.dialogs.isEmpty()) << "no dialog the walk opened owns a menu";
    EXPECT_TRUE(dialogKeys.clashes.isEmpty())
        << "items of one menu of a dialog that share their key (it then chooses none of them):\n"
        << dialogKeys.clashes.join(QLatin1Char('\n')).toStdString();
    const QString difference = test::CompareWithKeptInventory(test::InventoryLines(walk.entries), kInventory);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    // The data editor's grid, page by page of the sample: the columns whose
    // cells are numbers (written as the one rule reads them) and the texts.
    takeGrid();
    QStringList lines = dialogs.lines;
    for (const QStringList& columns : std::as_const(gridLines))
        lines << columns;
    // The dialogs those commands open, with their fields, buttons and help.
    const QString dialogDifference = test::CompareWithKeptInventory(lines, kDialogs);
    EXPECT_TRUE(dialogDifference.isEmpty()) << dialogDifference.toStdString();
}

// Each item of a menu has a key of its own: no two shown items of one menu
// of the program's windows (the main window with the designer's tab and
// with the data editor's, the viewer of a log; their menu bars, menus,
// submenus and popups, as built at run time) mark the same letter. The
// menus of the dialogs (a button's menu, the popups a dialog owns) are
// checked by the walk, which opens every dialog (TheWindowsOfferThe-
// CommandsTheInventoryKeeps).
TEST_F(CommandInventory, EveryItemOfAMenuHasAKeyOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QStringList clashes;
    int menus = 0;
    for (const QString& name : {kDesignerTab, kEditorTab, kViewer}) {
        QWidget* w = bring(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        // (A menu of the main window is met under each of its tabs: named
        // once, under the first.)
        for (const QString& c : test::MenuKeyClashes(w, name, &menus))
            if (!std::any_of(clashes.cbegin(), clashes.cend(), [&c](const QString& k) {
                    return k.section(QStringLiteral(" | "), 1) == c.section(QStringLiteral(" | "), 1);
                }))
                clashes << c;
    }
    EXPECT_GT(menus, 20);
    EXPECT_TRUE(clashes.isEmpty()) << "items of one menu that share their key (it then chooses none of them):\n"
                                   << clashes.join(QLatin1Char('\n')).toStdString();
}

// The calibrator over a bitmap page's picture, walked as the whole walk
// walks it: each key it takes is a route of its own and moves the picture,
// the completeness check names a key no route pressed, and its points go on
// through each answer of the clipping choice to the two clip points.
TEST_F(CommandInventory, TheCalibratorsKeysAndClipPointsAreRoutes)
{
    // The bitmap page's picture is a tall strip, so that the calibrator
    // shows a part of it and its keys have somewhere to move.
    QImage strip(8, 400, QImage::Format_Mono);
    strip.fill(1);
    ASSERT_TRUE(QFile::remove(site + QStringLiteral("GRANITE.bmp")));
    ASSERT_TRUE(strip.save(site + QStringLiteral("GRANITE.bmp"), "BMP"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString page = kEditorPage + QStringLiteral("CORE PHOTO");
    ASSERT_NE(bring(page), nullptr);
    // Only the grid's double click, which opens the picture's calibrator.
    QSet<QAction*> commands;
    for (const test::ActionRoute& r : test::CollectRoutes(window.get()))
        if (!r.chain.isEmpty() && r.chain.back())
            commands << r.chain.back().data();
    walk.walkKeys = false;
    walk.takesWidget = [](const QWidget* w) { return w->inherits("TDataGrid"); };
    walk.takesRoute = [](const test::ActionRoute& r) { return r.gesture == QLatin1String("double click"); };
    ASSERT_NO_FATAL_FAILURE(walkFrom(page, commands));
    walk.takesWidget = {};
    walk.takesRoute = {};
    walk.workWindow = [](const QString& dialog) { return dialog.startsWith(QLatin1String("dialog TLogCalForm ")); };
    walk.WalkDialogButtons([this](const QString& top) { return bring(top); });

    QString calibrator;
    for (auto it = walk.workSteps.begin(); it != walk.workSteps.end(); ++it)
        calibrator = it.key();
    ASSERT_TRUE(calibrator.contains(QLatin1String("dialog TLogCalForm "))) << calibrator.toStdString();
    const QStringList lines = test::InventoryLines(walk.entries);
    const QString all = lines.join(QLatin1Char('\n'));
    const QStringList keys = TLogCalForm::OwnKeys();
    ASSERT_EQ(keys.size(), 4);
    for (const QString& key : keys) {
        EXPECT_TRUE(walk.workSteps[calibrator].contains(QStringLiteral("press ") + key)) << key.toStdString();
        EXPECT_TRUE(lines.contains(calibrator + QStringLiteral(" | press ") + key + QStringLiteral(" | nothing")))
            << key.toStdString() << "\n" << all.toStdString();
    }
    // The clipping choice answered with each of its buttons; after "Add Top
    // and Bottom Clip Points" the two clip points, each asked for.
    const QString twoPoints = QStringLiteral("panel Image with OK > panel Image with OK");
    for (const char* choice : {"Clip Based on Calibration Points", "Add Top and Bottom Clip Points", "No Clipping"})
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
            return l.startsWith(calibrator + QStringLiteral(" | ") + twoPoints + QStringLiteral(", then ") +
                                QLatin1String(choice) + QStringLiteral(" | ")) &&
                   l.endsWith(QStringLiteral("dialog TLogClipFrm \"Log Clipping Options\" > (answered with ") +
                              QLatin1String(choice) + QLatin1Char(')'));
        })) << choice << "\n" << all.toStdString();
    const QString clip = calibrator + QStringLiteral(" | ") + twoPoints +
                         QStringLiteral(", then Add Top and Bottom Clip Points > panel Image");
    EXPECT_TRUE(lines.contains(clip + QStringLiteral(" | dialog TGetStubForm \"Clip Point\""))) << all.toStdString();
    EXPECT_TRUE(lines.contains(clip + QStringLiteral(" with OK > panel Image | dialog TGetStubForm \"Clip Point\"")))
        << all.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& l) {
        return l.startsWith(clip + QStringLiteral(" with OK > panel Image with OK | dialog TGetStubForm \"Clip Point\" > "
                                                  "(answered with OK)"));
    })) << all.toStdString();

    // Without the routes that pressed End, the check names End.
    std::vector<test::WalkedAction> withoutEnd;
    for (const test::WalkedAction& e : walk.entries)
        if (!(e.window == calibrator && e.path == QLatin1String("press End")))
            withoutEnd.push_back(e);
    const test::Completeness complete = test::CheckCompleteness(withoutEnd, {}, {}, {}, {}, walk.workSteps);
    EXPECT_EQ(complete.faults, QStringList{QStringLiteral("no route clicks ") + calibrator + QStringLiteral(" | press End")});

    // The keys, pressed as the routes press them, move the picture in its
    // scroll box, also while the size field has the focus (a user who has
    // just set the size).
    QStringList levels = calibrator.split(QStringLiteral(" // "));
    const QString top = levels.takeFirst();
    int atEnd = -1, atHome = -1, maximum = -1;
    bool sizeHadFocus = false;
    const bool reached = walk.Reach(bring(top), levels, [&](QWidget* w) {
        auto* cal = qobject_cast<TLogCalForm*>(w);
        if (!cal)
            return;
        QScrollBar* v = cal->WorkSpace()->verticalScrollBar();
        maximum = v->maximum();
        cal->activateWindow();
        if (!QTest::qWaitForWindowActive(cal, 5000))
            return;
        QTest::mouseClick(cal->SizeEdit(), Qt::LeftButton, {}, cal->SizeEdit()->rect().center());
        sizeHadFocus = QApplication::focusWidget() == cal->SizeEdit();
        walk.Run(test::ActionWalk::Find(cal, QStringLiteral("press End"), walk.normalise));
        atEnd = v->value();
        walk.Run(test::ActionWalk::Find(cal, QStringLiteral("press Home"), walk.normalise));
        atHome = v->value();
    });
    ASSERT_TRUE(reached);
    ASSERT_GT(maximum, 0) << "the whole picture shows";
    EXPECT_TRUE(sizeHadFocus);
    EXPECT_EQ(atEnd, maximum);
    EXPECT_EQ(atHome, 0);
}

// Every command that reads a file, from the kept inventory, given what it
// must refuse.
TEST_F(CommandInventory, EveryLoadRefusesWhatItCannotReadAndChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const QStringList faults = c.CheckLoads(test::KeptInventory(kInventory));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(c.covered.size(), 0) << "no command of the inventory opened a file dialog for reading";
    std::printf("%s", qPrintable(c.Coverage()));
}

// Every command that writes a file, from the kept inventory, given targets
// it may not replace without asking or may not write: a file there is
// replaced only after a question naming it, and a read-only file, a folder,
// a FIFO and a device are refused by name, what is no file at all while
// the file dialog is still open.
TEST_F(CommandInventory, EverySaveAsksBeforeReplacingAndRefusesWhatItMayNotWrite)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const QStringList faults = c.CheckSaves(test::KeptInventory(kInventory));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(c.covered.size(), 0) << "no command of the inventory opened a file dialog for writing";
    std::printf("%s", qPrintable(c.Coverage()));
}

// Every field of a dialog that names a file to write (found from the
// dialogs of the kept inventory: the field its button's file dialog fills),
// given the save's targets typed with the keyboard: nothing is asked while
// the name is typed, and once the dialog takes it a file there is replaced
// only after a question naming it, and what may not be written is refused
// by name.
TEST_F(CommandInventory, EveryTypedNameOfAFileToWriteIsCheckedAsTheFileDialogsAre)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const QStringList faults = c.CheckTypedSaves(test::KeptInventory(kInventory));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(std::any_of(c.covered.begin(), c.covered.end(),
                            [](const QString& l) { return l.contains(QLatin1String("typed-name check")); }))
        << "no dialog of the inventory has a field that names a file to write";
    std::printf("%s", qPrintable(c.Coverage()));
}

// Every command of the kept inventory that opens the print dialog, its
// "Print to File" entry given the save's targets typed with the keyboard:
// nothing is asked while the name is typed, and on Print a file there is
// replaced only after the program's question naming it, and what may not be
// written is refused by name before anything opens it.
TEST_F(CommandInventory, EveryPrintToATypedFileIsCheckedAsTheFileDialogsAre)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const QStringList faults = c.CheckPrintFiles(test::KeptInventory(kInventory));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(c.covered.size(), 0) << "no command of the inventory opened a print dialog";
    std::printf("%s", qPrintable(c.Coverage()));
}

// Every dialog of the kept inventory, opened by each command of the
// command inventory that opens it: its number fields refuse what they
// cannot apply and apply what they show, its one-line text fields take no
// TAB or line feed, and its Help and F1 open its own section. One case per
// window and per kind of route (the route the dialog inventory keeps, or
// the others), so that each stays short and ctest runs them side by side.
struct DialogShard {
    const char* top;
    bool keptRoute; // the dialog inventory's own route, else every other
};

class DialogFieldsAndHelp : public CommandInventory,
                            public ::testing::WithParamInterface<DialogShard> {
};

TEST_P(DialogFieldsAndHelp, EveryDialogRefusesWhatItCannotApplyAndOpensItsOwnHelp)
{
    const QString top = QString::fromUtf8(GetParam().top);
    const bool keptRoute = GetParam().keptRoute;
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks commands = checks();
    test::DialogChecks dialogChecks(commands, walk, *user);
    SetHelpOpener([&dialogChecks](const QUrl& u) {
        dialogChecks.helpAsked << u;
        return true;
    });
    const std::vector<test::KeptDialog> kept = test::KeptDialogs(kDialogs);
    QStringList routes;
    const std::vector<test::KeptDialog> every = test::EveryRouteOf(kept, test::KeptInventory(kInventory), routes);
    const auto isKept = [&kept](const test::KeptDialog& d) {
        return std::any_of(kept.begin(), kept.end(), [&d](const test::KeptDialog& k) {
            return k.dialog == d.dialog && k.from.window == d.from.window && k.from.path == d.from.path;
        });
    };
    std::vector<test::KeptDialog> mine;
    QSet<QString> named;
    for (const test::KeptDialog& d : every)
        if (d.from.window.startsWith(top) && isKept(d) == keptRoute) {
            mine.push_back(d);
            named << d.dialog;
        }
    ASSERT_FALSE(mine.empty()) << "no dialog of " << top.toStdString() << " in " << kDialogs.toStdString();
    for (const QString& l : routes)
        if (named.contains(l.left(l.indexOf(QStringLiteral(": ")))))
            std::printf("%s\n", qPrintable(l));
    dialogChecks.exempt = [](const test::KeptDialog& d) {
        // The replay's double click on a list is the double-click event
        // alone, with no press before it: a list with no pressed item takes
        // it for a press on the item, not a double click. The walk found
        // the dialog because its earlier clicks had left a pressed item.
        // (A route through a point of the designer's canvas is followed:
        // the check looks for the entity on the canvas, see RunUntilTaken.)
        if (d.from.path == QLatin1String("double click on ListBox1"))
            return QStringLiteral("the replay's double click on the list sends no press before it, and a program "
                                  "started afresh has no pressed keyword (left open)");
        return QString();
    };
    // The pattern editor's title names the pattern the library dialog under
    // it has chosen: the keyword editor's Pattern button chooses the current
    // keyword's, which earlier commands may have changed. The editor opened
    // is the kept one when its number is the one the route's own library
    // dialog shows.
    dialogChecks.sameDialog = [](const test::KeptDialog& d, QWidget* opened, const QString& described) {
        static const QRegularExpression editor(QStringLiteral("^dialog QDialog \"Pattern #(\\d+)\"$"));
        const auto m = editor.match(described);
        if (!editor.match(d.dialog).hasMatch() || !m.hasMatch() || d.from.path != QLatin1String("button Edit"))
            return false;
        auto* library = opened->parentWidget() ? opened->parentWidget()->window() : nullptr;
        auto* number = library ? library->findChild<QLabel*>(QStringLiteral("PatternNumber")) : nullptr;
        return number && number->text() == m.captured(1);
    };
    // The data editor's commands depend on the page in front and on the
    // data files open: a dialog its command does not open is looked for
    // from each page in turn, then with a second data file open beside the
    // first (the commands over every open data file, Log > Compile All and
    // its button, are on only then).
    dialogChecks.anotherState = [this, top](const test::KeptDialog&, int n) {
        TLogEditFrm* ed = top == kEditorTab && bring(kEditorTab) ? borehole() : nullptr;
        auto* pages = ed ? ed->findChild<TPageTabWidget*>() : nullptr;
        if (!pages || n > pages->count())
            return false;
        if (n == pages->count()) {
            if (editors().size() < 2) {
                // File > New > Data Editor from the designer's menus, as
                // a user opens a second data file.
                if (!bring(kDesignerTab) || !test::ClickMenuPath(window.get(), {QStringLiteral("File"), QStringLiteral("New"),
                                                                                QStringLiteral("Data Editor")}))
                    return false;
                test::RunUntil([this] { return editors().size() >= 2 && !QApplication::activeModalWidget(); }, 5000);
            }
            return editors().size() >= 2 && bring(kEditorTab) != nullptr;
        }
        TPageTabBar* bar = pages->tabBar();
        if (bar->rect().contains(bar->tabRect(n)))
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(n).center());
        else
            pages->setCurrentIndex(n); // a tab scrolled out of the bar
        QCoreApplication::processEvents();
        return true;
    };
    // What a dialog waits for before its fields can be applied, given as a
    // user gives it: the file typed into a wizard's first page (a LAS file
    // to read, with all its curves chosen; a table to import; a LAS file to
    // write), a library chosen through the import's browse button.
    const QString given = dir.filePath(QStringLiteral("Filled in"));
    QDir().mkpath(given);
    const QString las = given + QStringLiteral("/well.las");
    {
        QFile f(las);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("~VERSION INFORMATION\n VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\n WRAP.   NO : ONE LINE PER DEPTH STEP\n"
                "~WELL INFORMATION\n STRT.M   100.0 :\n STOP.M   102.0 :\n STEP.M   0.5 :\n NULL.   -999.25 :\n WELL.   TEST : WELL\n"
                "~CURVE INFORMATION\n DEPT.M   : DEPTH\n GR  .GAPI : GAMMA RAY\n RHOB.G/C3 : BULK DENSITY\n"
                "~A\n100.0 45.0 2.31\n100.5 50.0 2.35\n101.0 55.0 2.40\n101.5 60.0 2.42\n102.0 65.0 2.45\n");
    }
    const QString patterns = given + QStringLiteral("/Source.Pat");
    const QString symbols = given + QStringLiteral("/Source.Sym");
    ASSERT_TRUE(QFile::copy(site + QStringLiteral("Tarnwick.Pat"), patterns));
    ASSERT_TRUE(QFile::copy(site + QStringLiteral("Tarnwick.Sym"), symbols));
    const auto typeInto = [](QWidget* dialog, const QString& caption, const QString& text) {
        for (const test::DialogField& f : test::DialogFieldList(dialog))
            if (auto* e = qobject_cast<QLineEdit*>(f.widget.data()); e && f.caption == caption) {
                QTest::mouseClick(e, Qt::LeftButton, {}, e->rect().center());
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Delete);
                QTest::keyClicks(e, text);
                return true;
            }
        return false;
    };
    const auto click = [](QWidget* dialog, const QString& name) {
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if ((b->objectName() == name || test::PlainMenuTitle(b->text()) == name) && b->isVisible() && b->isEnabled()) {
                test::ClickButton(b);
                return;
            }
    };
    dialogChecks.fillIn = [&](const test::KeptDialog& d, QWidget* dialog) {
        if (d.dialog == QLatin1String("dialog TLASImportDlg \"LAS Import\"")) {
            typeInto(dialog, QStringLiteral("1. Select a file"), las);
            click(dialog, QStringLiteral("Next"));
            click(dialog, QStringLiteral("All"));
            click(dialog, QStringLiteral("Scan for Min/Max Values"));
        } else if (d.dialog == QLatin1String("dialog TLASExportFrm \"LAS Export\"")) {
            typeInto(dialog, QStringLiteral("Output File"), given + QStringLiteral("/export.las"));
        } else if (d.dialog == QLatin1String("dialog TDBFImportFrm \"Import DBF\"")) {
            typeInto(dialog, QStringLiteral("DBF Database Name"),
                     QStringLiteral(CORVANE_SOURCE_DIR "/tests/fuzz/corpus/dbf_table/shapelib.dbf"));
        } else if (d.dialog == QLatin1String("dialog QDialog \"Import Patterns\"") ||
                   d.dialog == QLatin1String("dialog QDialog \"Import Symbols\"")) {
            const QString library = d.dialog.contains(QLatin1String("Patterns")) ? patterns : symbols;
            test::WhenModalOpens<QFileDialog>([library](QFileDialog* f) { test::ChooseInFileDialog(f, QString(), library); });
            click(dialog, QStringLiteral("BrowseBtn"));
            test::RunUntil([] { return !qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); }, 5000);
            test::DropPendingModalActions();
        }
    };
    // Fields whose number is applied once and not kept: the dialog opened
    // again starts afresh, so what they applied is not read back from it.
    dialogChecks.noReadBack = [](const test::KeptDialog& d, const QString& caption) {
        static const QRegularExpression shift(QStringLiteral("^dialog QDialog \"Shift .* Items\"$"));
        if (shift.match(d.dialog).hasMatch())
            return QStringLiteral("a shift moves the items once; each opening starts from no shift");
        if (d.dialog.startsWith(QLatin1String("dialog QDialog \"Select Pattern - ")) && caption == QLatin1String("Density"))
            return QStringLiteral("Tools > Pattern Editor takes the library's file alone; the density is the fill a "
                                  "design's own pattern choice takes");
        static const QRegularExpression imports(QStringLiteral(
            "^dialog (QDialog \"Import (Patterns|Symbols)\"|TDBFImportFrm \"Import DBF\"|TLASImportDlg \"LAS Import\")( page \\d+ of \\d+)?$"));
        if (imports.match(d.dialog).hasMatch() && caption != QLatin1String("Decimal Places"))
            return QStringLiteral("an import's range, first row and resampling are its own; each opening starts from "
                                  "the file's first item");
        if (d.dialog.startsWith(QLatin1String("dialog TGetStubForm ")))
            return QStringLiteral("the calibrator asks each point's depth afresh, from the row's own depth");
        static const QRegularExpression rows(QStringLiteral("^dialog QDialog \"(Append|Insert|Delete|Go To)\"$"));
        if (rows.match(d.dialog).hasMatch())
            return QStringLiteral("a row command acts once; each opening starts from one row and the current row");
        if (d.dialog.startsWith(QLatin1String("dialog TFillDepthFrm ")) ||
            (d.dialog == QLatin1String("dialog TResampleFrm \"Resample Data\"") && caption == QLatin1String("Interval")))
            return QStringLiteral("each opening starts from the page's own depths and step");
        if (d.dialog.startsWith(QLatin1String("dialog TLASExportFrm \"LAS Export\"")) && caption == QLatin1String("Ending Depth"))
            return QStringLiteral("each opening starts from the data's own depths, and the file's STOP is the last "
                                  "whole step from the Starting Depth");
        return QString();
    };
    // The resampled depths are written with the dialog's Decimal Places, and
    // each opening starts from the page's first depth.
    dialogChecks.coarserSteps = [](const test::KeptDialog& d, const QString& caption) {
        if (d.from.window.contains(QLatin1String("// dialog TEntLstDlg \"Entity Listing\"")) &&
            (caption == QLatin1String("Y") || caption == QLatin1String("Y2") || caption == QLatin1String("Bar position")))
            return QStringLiteral("a place on the design is kept in whole dots of the screen; a length is applied to the "
                                  "nearest dot");
        return d.dialog == QLatin1String("dialog TResampleFrm \"Resample Data\"") && caption == QLatin1String("Start")
                   ? QStringLiteral("the resampled depths are written with the dialog's Decimal Places, and each opening "
                                    "starts from the page's first depth")
                   : QString();
    };
    // The LAS export's Starting Depth is the file's STRT, written positive
    // or below zero as the export's Positive Depth box says.
    // (The file written last: the one typed above, or the one the walk's
    // steps to a later page typed.)
    const QStringList exportFolders{given, walk.newFiles};
    dialogChecks.appliedElsewhere = [exportFolders](const test::KeptDialog& d, const QString& caption, double& found) {
        if (!d.dialog.startsWith(QLatin1String("dialog TLASExportFrm \"LAS Export\"")) || caption != QLatin1String("Starting Depth"))
            return false;
        found = std::nan("");
        QFileInfo newest;
        for (const QString& folder : exportFolders)
            for (const QFileInfo& i : QDir(folder).entryInfoList({QStringLiteral("*.las")}, QDir::Files))
                if (!newest.exists() || i.lastModified() > newest.lastModified())
                    newest = i;
        QFile f(newest.filePath());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.trimmed().startsWith("STRT")) {
                    const QByteArray value = line.mid(line.indexOf('.') + 1).split(':').front().simplified();
                    found = std::fabs((value.contains(' ') ? value.split(' ').back() : value).toDouble());
                    break;
                }
        return true;
    };
    const QStringList faults = dialogChecks.Check(mine);
    std::printf("%s\n", qPrintable(dialogChecks.done.join(QLatin1Char('\n'))));
    std::printf("not applied with OK here:\n  %s\n", qPrintable(dialogChecks.notApplied.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(ByWindow, DialogFieldsAndHelp,
                         ::testing::Values(DialogShard{"main window, designer tab", true},
                                           DialogShard{"main window, designer tab", false},
                                           DialogShard{"main window, data editor tab", true},
                                           DialogShard{"main window, data editor tab", false},
                                           DialogShard{"viewer with a log", true}),
                         [](const ::testing::TestParamInfo<DialogShard>& i) {
                             std::string name;
                             for (const char* c = i.param.top; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name + (i.param.keptRoute ? "_KeptRoute" : "_OtherRoutes");
                         });
