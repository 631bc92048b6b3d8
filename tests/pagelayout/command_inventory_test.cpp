// Every command the page program's window offers, taken from the window
// itself: the program is started as a user starts it, a rectangle is drawn
// and chosen so that the object commands are on, and every item of every
// menu, tool bar and popup menu of the window, and of the dialogs those open
// that own menus, is run with the mouse. What each opened is kept in
// data/command_inventory.txt; a command the file lacks, or a line the
// program no longer has, fails the walk. Over every command that opened a
// file dialog, the load and save checks of the log program's walk run too.
#include "PageFixtures.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "pagelayout/QWDefaults.h"
#include "pagelayout/QWLegend.h"
#include "pagelayout/QWRaster.h"
#include "pagelayout/QWScaleBar.h"
#include "pagelayout/QWSymbol.h"
#include "pagelayout/QWTextObjects.h"
#include "pagelayout/QWReportFrm.h"
#include "platform/Registry.h"
#include "support/ActionWalk.h"
#include "support/CommandChecks.h"
#include "support/DialogChecks.h"
#include "support/FileBytes.h"
#include "support/MenuKeyClashes.h"
#include "support/PdfFilePrinter.h"
#include "support/RealInput.h"
#include "support/SourceScan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace {

const QString kInventory = QStringLiteral(CORVANE_TEST_DATA "/command_inventory.txt");
const QString kDialogs = QStringLiteral(CORVANE_TEST_DATA "/dialog_inventory.txt");
const QString kPageWindow = QStringLiteral("page window, a rectangle chosen");

// The other kinds of object whose options dialog the popup's Properties
// opens: each is put on the page and chosen, and for each only that command
// is walked, in the window "page window, <kind> chosen".
struct PageKind {
    const char* name;
    std::function<qw::TQWGObject*(int layer, const QString& folder)> make;
};

template <class T>
qw::TQWGObject* Shape(int layer, std::initializer_list<qw::TPoint> points)
{
    auto* o = new T(layer);
    for (const qw::TPoint& p : points)
        o->AddVertex(p.x, p.y);
    return o;
}

template <class T>
qw::TQWGObject* Boxed(int layer, qw::TRect bounds)
{
    auto* o = new T(layer);
    o->SetBounds(bounds);
    return o;
}

template <class T>
qw::TQWGObject* Legend(int layer, const QString& table)
{
    auto* o = new T(layer);
    o->SetBounds(qw::TRect{100, 500, 500, 700});
    o->SetFileName(table);
    return o;
}

const std::vector<PageKind>& PageKinds()
{
    static const std::vector<PageKind> kinds = {
        {"a line", [](int l, const QString&) { return Shape<qw::TQWLine>(l, {{100, 500}, {700, 500}}); }},
        {"a polyline", [](int l, const QString&) { return Shape<qw::TQWPolyline>(l, {{500, 100}, {600, 200}, {700, 100}}); }},
        {"a polygon", [](int l, const QString&) { return Shape<qw::TQWPolygon>(l, {{300, 600}, {500, 600}, {400, 800}}); }},
        {"a text",
         [](int l, const QString&) {
             auto* t = static_cast<qw::TQWText*>(Boxed<qw::TQWText>(l, qw::TRect{100, 100, 400, 200}));
             t->Text = QStringLiteral("T");
             return static_cast<qw::TQWGObject*>(t);
         }},
        {"a text block",
         [](int l, const QString&) {
             auto* t = static_cast<qw::TQWTextBlock*>(Boxed<qw::TQWTextBlock>(l, qw::TRect{100, 100, 400, 300}));
             t->Text = QStringLiteral("Block");
             return static_cast<qw::TQWGObject*>(t);
         }},
        {"a symbol", [](int l, const QString&) { return Boxed<qw::TQWSymbol>(l, qw::TRect{100, 100, 200, 200}); }},
        {"a scale bar", [](int l, const QString&) { return Boxed<qw::TQWScaleBar>(l, qw::TRect{100, 400, 500, 450}); }},
        {"a pattern legend", [](int l, const QString& f) { return Legend<qw::TQWPatternLegend>(l, f + QStringLiteral("/strata.tab")); }},
        {"a symbol legend", [](int l, const QString& f) { return Legend<qw::TQWSymbolLegend>(l, f + QStringLiteral("/wells.tab")); }},
        {"a colour legend", [](int l, const QString& f) { return Legend<qw::TQWColorLegend>(l, f + QStringLiteral("/colours.tab")); }},
        {"a picture", [](int l, const QString&) { return Boxed<qw::TQWRaster>(l, qw::TRect{100, 100, 400, 400}); }},
        {"a world picture", [](int l, const QString&) { return Boxed<qw::TQWWorldRaster>(l, qw::TRect{100, 100, 400, 400}); }},
    };
    return kinds;
}

QString KindWindow(const PageKind& k) { return QStringLiteral("page window, %1 chosen").arg(QString::fromLatin1(k.name)); }

// Commands whose faults another change mends; their faults are printed, not
// failed, until it is in.
const std::vector<test::KnownFault> kKnownFaults = {
};

// What the program holds that no route of the walk reaches, each with the
// reason: a dialog or window class by its name, an action as "<window
// class> | <its text>".
const QMap<QString, QString> kNotReached = {
    {"TGeomiraFrm", "the options of a Geomira plot on the page; the kinds of object the walk places hold no GM6 plot"},
    {"route kind tab", "the page window has no tab bar; the tabs of its dialogs are clicked by the dialog walk, and "
                       "none of their clicks opens a file or print dialog, which would make it a route"},
    {"route kind wizard page", "the program has no dialog led page by page with Back and Next"},
    {"route kind column header", "the program's lists and tables have no header that takes a click"},
    {"route kind tab close button", "the program's tab bars have no close buttons"},
    {"route kind work window step", "the program has no window to work in (as the calibrator over its picture)"},
};

class PageCommandInventory : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString keepFolder;
    QString keepHelp;
    std::unique_ptr<test::CarefulUser> user;
    std::unique_ptr<qw::TQWReportFrm> window;
    test::ActionWalk walk;

    // The program's settings as a user who installed it has them, with the
    // copies of the libraries.
    void freshSettings()
    {
        pagetest::ResetDefaults();
        const QString system = dir.filePath(QStringLiteral("System"));
        QFile::remove(plat::RegistryFileName(QString::fromLatin1(qw::kRegistryKey)));
        plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(qw::kRegistryKey));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), system + QStringLiteral("/Tarnwick.Pat"));
        reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"), system + QStringLiteral("/Tarnwick.Sym"));
        // The setting that shows the Windows Metafile export, on, so that
        // the walk reaches the command it reveals.
        reg.WriteString(QStringLiteral("Main Window"), QStringLiteral("MetafileOption"), QStringLiteral("1"));
    }
    void SetUp() override
    {
        pagetest::ResetDefaults();
        // The libraries the program uses are copies of the shipped ones, so
        // no command can change the build's.
        const QString system = dir.filePath(QStringLiteral("System"));
        QDir().mkpath(system);
        for (const char* lib : {"Tarnwick.Pat", "Tarnwick.Sym"}) {
            const QString to = system + QLatin1Char('/') + QString::fromLatin1(lib);
            ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/") + QString::fromLatin1(lib), to));
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        freshSettings();
        // The tables the legends read.
        testsupport::WriteBytes(dir.filePath(QStringLiteral("strata.tab")), "Sandstone\t12/3.5/16777215/0/1\r\nShale\t2/3/16777215/0/0\r\n");
        testsupport::WriteBytes(dir.filePath(QStringLiteral("wells.tab")), "1\t5\t3/255\t1\r\n5\t9\t4/65280\t9\r\n");
        testsupport::WriteBytes(dir.filePath(QStringLiteral("colours.tab")), "255\tRed\r\n65280\tGreen\r\n");
        user = std::make_unique<test::CarefulUser>();
        SetHelpOpener([](const QUrl&) { return true; });
        // The help the program ships, so that a Help button's section can
        // be looked up.
        keepHelp = gHelpFolder;
        gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
        keepFolder = QDir::currentPath();
        QDir::setCurrent(dir.path());
        const QString temp = dir.path();
        walk.normalise = [temp](QString s) { return s.replace(temp, QStringLiteral("<folder>")); };
        walk.startOver = [this](const QString& name) { return startOver(name); };
        walk.notRun = [](const QString&, const QString& path) {
            return path.endsWith(QLatin1String("Check for Updates")) ? QStringLiteral("(not run: reaches the network)")
                                                                     : QString();
        };
    }
    void TearDown() override
    {
        if (window) {
            user->answer = [](const plat::Message&) { return plat::ansNo; };
            window->close();
        }
        window.reset();
        user.reset();
        plat::SetResponder(nullptr);
        SetHelpOpener({});
        gHelpFolder = keepHelp;
        QDir::setCurrent(keepFolder);
    }
    void start() { ASSERT_TRUE(open()); }
    // The program started, its window shown and a rectangle drawn and
    // chosen.
    bool open()
    {
        window = qw::StartPagenfold({});
        if (!window)
            return false;
        window->show();
        window->activateWindow();
        test::RunUntil([this] { return window->isVisible(); }, 10000);
        chosen = kPageWindow;
        fresh = true;
        return drawRectangle();
    }
    // The program as a user starts it again: the window closed without
    // saving, the settings it kept put back, and the program started anew
    // (what a route left, a tool chosen, the units switched, the clipboard,
    // goes with it).
    QWidget* startOver(const QString& name)
    {
        if (window) {
            const auto keep = std::exchange(user->answer, [](const plat::Message&) { return plat::ansNo; });
            window->close();
            window.reset();
            user->answer = keep;
            test::RunQueued();
        }
        freshSettings();
        return open() ? bring(name) : nullptr;
    }
    // The rectangle tool, a drag on the page, and the rectangle chosen.
    bool drawRectangle()
    {
        QWidget* box = window->PaintBox();
        test::ClickButton(window->ToolButton(qw::taRectangle));
        QTest::mousePress(box, Qt::LeftButton, {}, QPoint(60, 60));
        for (int k = 1; k <= 4; ++k) {
            QMouseEvent move(QEvent::MouseMove, QPointF(60 + 30 * k, 60 + 20 * k), box->mapToGlobal(QPointF(60 + 30 * k, 60 + 20 * k)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(box, &move);
        }
        QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(180, 140));
        QApplication::processEvents();
        return window->Page().Selection.Count() > 0;
    }
    QWidget* bring(const QString& name)
    {
        if (!window)
            return nullptr;
        const auto kind = std::find_if(PageKinds().begin(), PageKinds().end(),
                                       [&](const PageKind& k) { return KindWindow(k) == name; });
        if (name != kPageWindow && kind == PageKinds().end())
            return nullptr;
        window->show();
        window->activateWindow();
        // (Another kind of object is placed on a page as it starts.)
        if (name != chosen && !std::exchange(fresh, false) && !startOver(kPageWindow))
            return nullptr;
        fresh = false;
        qw::TQWPage& page = window->Page();
        if (name != chosen || page.Selection.Count() == 0) {
            page.Selection.UnselectAll();
            if (kind == PageKinds().end()) {
                if (!drawRectangle())
                    return nullptr;
            } else {
                qw::TQWGObject* o = kind->make(page.Layers.Nodes[0].Id, dir.path());
                page.Objects.Add(o);
                page.Selection.Add(o);
                o->SetSelected(true);
                window->RedrawPage();
            }
            chosen = name;
        }
        return window.get();
    }
    // The window (the kind of object chosen) bring() made last.
    QString chosen = kPageWindow;
    // Whether the window is as open() left it, no route run in it yet.
    bool fresh = false;
    // The load and save checks over the window, with the program's
    // libraries and settings as what no command may change unasked.
    test::CommandChecks checks()
    {
        test::CommandChecks c(walk, *user, kKnownFaults);
        c.bring = [this](const QString& top) { return bring(top); };
        c.keptRoots = {dir.filePath(QStringLiteral("System")),
                       plat::RegistryFileName(QString::fromLatin1(qw::kRegistryKey))};
        c.samples = {{QStringLiteral("pat"), dir.filePath(QStringLiteral("System/Tarnwick.Pat"))},
                     {QStringLiteral("sym"), dir.filePath(QStringLiteral("System/Tarnwick.Sym"))}};
        c.otherKinds = {QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/lithology1.ldfx"),
                        QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"),
                        QStringLiteral(CORVANE_SOURCE_DIR "/resources/System/GRANITE.bmp")};
        c.scratch = dir.filePath(QStringLiteral("Given"));
        return c;
    }
};

} // namespace

TEST_F(PageCommandInventory, TheWindowOffersTheCommandsTheInventoryKeeps)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::ShownClasses shown;
    test::DialogInventory dialogs(walk);
    // Each item of a menu of a dialog the walk opens has a key of its own,
    // as the window's menus do (WindowUserTest.EveryItemOfAMenuHasAKeyOf-
    // ItsOwn). (Read before the inventory looks at the dialog.)
    test::DialogMenuKeys dialogKeys;
    walk.onDialog = dialogKeys.Checking(walk.onDialog, [this](QWidget* d) { return walk.normalise(walk.Describe(d)); });
    walk.beforeEach = [this] { return bring(kPageWindow) != nullptr; };
    walk.walkKeys = true;
    walk.WalkWindow(window.get(), kPageWindow);
    walk.walkKeys = false;
    // The widgets are the page window's, walked with the rectangle.
    walk.walkWidgets = false;
    for (const PageKind& k : PageKinds()) {
        const QString name = KindWindow(k);
        // (The program started anew with the object placed.)
        QWidget* w = bring(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        walk.beforeEach = [this, name] { return bring(name) != nullptr; };
        QSet<QAction*> others;
        for (const test::ActionRoute& r : test::CollectRoutes(w))
            if (QAction* a = r.chain.isEmpty() ? nullptr : r.chain.back().data(); a && r.path != QLatin1String("popup GObjPopmenu > Properties"))
                others << a;
        walk.WalkWindow(w, name, others);
    }
    walk.walkWidgets = true;
    walk.beforeEach = [this] { return bring(kPageWindow) != nullptr; };
    walk.WalkDialogButtons([this](const QString& top) { return bring(top); });
    // Every page of every wizard, each page filled in before its Next.
    walk.WalkWizardPages([this](const QString& top) { return bring(top); });
    // Everything the program holds is reached: its dialog and window
    // classes and the actions of its window.
    const QStringList declared =
        sourcescan::DerivedClasses(sourcescan::SourceRoot(), {QStringLiteral("pagelayout"), QStringLiteral("plotfile")},
                                   {QStringLiteral("QDialog"), QStringLiteral("QMainWindow"), QStringLiteral("QWizard")});
    const test::Completeness complete =
        test::CheckCompleteness(walk.entries, shown.classes, declared, {window.get()}, kNotReached, {}, test::RouteKinds());
    std::printf("%s", qPrintable(complete.counts));
    EXPECT_TRUE(complete.faults.isEmpty()) << complete.faults.join(QLatin1Char('\n')).toStdString();
    std::printf("dialogs whose menus were checked for keys of their own:\n%s\n", qPrintable(dialogKeys.Checked()));
    EXPECT_TRUE(dialogKeys.clashes.isEmpty())
        << "items of one menu of a dialog that share their key (it then chooses none of them):\n"
        << dialogKeys.clashes.join(QLatin1Char('\n')).toStdString();
    const QString difference = test::CompareWithKeptInventory(test::InventoryLines(walk.entries), kInventory);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    // The dialogs those commands open, with their fields, buttons and help.
    const QString dialogDifference = test::CompareWithKeptInventory(dialogs.lines, kDialogs);
    EXPECT_TRUE(dialogDifference.isEmpty()) << dialogDifference.toStdString();
}

// Every dialog of the kept inventory, opened by each command that opens
// it: its number fields refuse what they cannot apply and apply what they
// show, its one-line text fields take no TAB or line feed, and its Help and
// F1 open its own section.
TEST_F(PageCommandInventory, EveryDialogRefusesWhatItCannotApplyAndOpensItsOwnHelp)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks commands(walk, *user, {});
    commands.bring = [this](const QString& top) { return bring(top); };
    test::DialogChecks dialogChecks(commands, walk, *user);
    SetHelpOpener([&dialogChecks](const QUrl& u) {
        dialogChecks.helpAsked << u;
        return true;
    });
    // Each dialog by every route of the command inventory that opens it.
    QStringList routes;
    const std::vector<test::KeptDialog> dialogs =
        test::EveryRouteOf(test::KeptDialogs(kDialogs), test::KeptInventory(kInventory), routes);
    ASSERT_FALSE(dialogs.empty()) << "no dialog in " << kDialogs.toStdString();
    std::printf("%s\n", qPrintable(routes.join(QLatin1Char('\n'))));
    // The page is kept in whole dots of the printer: a length is applied to
    // the nearest dot, so a number of more places than a dot holds is not
    // shown again digit for digit.
    dialogChecks.coarserSteps = [](const test::KeptDialog& d, const QString&) {
        return d.dialog == QLatin1String("dialog QDialog \"Page Setup\"")
                   ? QStringLiteral("the page is kept in whole dots of the printer; a length is applied to the nearest dot")
                   : QString();
    };
    const QStringList faults = dialogChecks.Check(dialogs);
    std::printf("%s\n", qPrintable(dialogChecks.done.join(QLatin1Char('\n'))));
    std::printf("not applied with OK here:\n  %s\n", qPrintable(dialogChecks.notApplied.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PageCommandInventory, EveryLoadAndSaveOfTheWindowChangesNothingItMayNot)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const std::vector<test::InventoryEntry> inventory = test::KeptInventory(kInventory);
    QStringList faults = c.CheckLoads(inventory);
    faults << c.CheckSaves(inventory);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    std::printf("%s", qPrintable(c.Coverage()));
}

// Every field of a dialog that names a file to write (the export options'
// File Name: the field its "..." button's file dialog fills), given the
// save's targets typed with the keyboard: nothing is asked while the name
// is typed, and once OK takes it a file there is replaced only after a
// question naming it, and what may not be written is refused by name.
TEST_F(PageCommandInventory, EveryTypedNameOfAFileToWriteIsCheckedAsTheFileDialogsAre)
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
TEST_F(PageCommandInventory, EveryPrintToATypedFileIsCheckedAsTheFileDialogsAre)
{
    testsupport::ScopedPdfFilePrinter noQueues;
    ASSERT_NO_FATAL_FAILURE(start());
    test::CommandChecks c = checks();
    const QStringList faults = c.CheckPrintFiles(test::KeptInventory(kInventory));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(c.covered.size(), 0) << "no command of the inventory opened a print dialog";
    std::printf("%s", qPrintable(c.Coverage()));
}
