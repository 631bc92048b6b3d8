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
#include "pagelayout/QWReportFrm.h"
#include "platform/Registry.h"
#include "support/ActionWalk.h"
#include "support/CommandChecks.h"
#include "support/DialogChecks.h"
#include "support/RealInput.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <memory>

namespace {

const QString kInventory = QStringLiteral(CORVANE_TEST_DATA "/command_inventory.txt");
const QString kDialogs = QStringLiteral(CORVANE_TEST_DATA "/dialog_inventory.txt");
const QString kPageWindow = QStringLiteral("page window, a rectangle chosen");

// Commands whose faults another change mends; their faults are printed, not
// failed, until it is in.
const std::vector<test::KnownFault> kKnownFaults = {
};

class PageCommandInventory : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString keepFolder;
    QString keepHelp;
    std::unique_ptr<test::CarefulUser> user;
    std::unique_ptr<qw::TQWReportFrm> window;
    test::ActionWalk walk;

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
        QFile::remove(plat::RegistryFileName(QString::fromLatin1(qw::kRegistryKey)));
        {
            plat::RegistryIniFile reg(plat::RegistryRoot::CurrentUser, QString::fromLatin1(qw::kRegistryKey));
            reg.WriteString(QStringLiteral("Files"), QStringLiteral("Pattern File"), system + QStringLiteral("/Tarnwick.Pat"));
            reg.WriteString(QStringLiteral("Files"), QStringLiteral("Symbol File"), system + QStringLiteral("/Tarnwick.Sym"));
        }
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
    void start()
    {
        window = qw::StartPagenfold({});
        ASSERT_TRUE(window);
        window->show();
        window->activateWindow();
        test::RunUntil([this] { return window->isVisible(); }, 2000);
        ASSERT_TRUE(drawRectangle());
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
        if (name != kPageWindow || !window)
            return nullptr;
        window->show();
        window->activateWindow();
        if (window->Page().Selection.Count() == 0 && !drawRectangle())
            return nullptr;
        return window.get();
    }
};

} // namespace

TEST_F(PageCommandInventory, TheWindowOffersTheCommandsTheInventoryKeeps)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::DialogInventory dialogs(walk);
    walk.beforeEach = [this] { return bring(kPageWindow) != nullptr; };
    walk.WalkWindow(window.get(), kPageWindow);
    walk.WalkDialogButtons([this](const QString& top) { return bring(top); });
    const QString difference = test::CompareWithKeptInventory(test::InventoryLines(walk.entries), kInventory);
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();
    // The dialogs those commands open, with their fields, buttons and help.
    const QString dialogDifference = test::CompareWithKeptInventory(dialogs.lines, kDialogs);
    EXPECT_TRUE(dialogDifference.isEmpty()) << dialogDifference.toStdString();
}

// Every dialog of the kept inventory, opened by its command: its number
// fields refuse what they cannot apply and apply what they show, its
// one-line text fields take no TAB or line feed, and its Help and F1 open
// its own section.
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
    const std::vector<test::KeptDialog> dialogs = test::KeptDialogs(kDialogs);
    ASSERT_FALSE(dialogs.empty()) << "no dialog in " << kDialogs.toStdString();
    const QStringList faults = dialogChecks.Check(dialogs);
    std::printf("%s\n", qPrintable(dialogChecks.done.join(QLatin1Char('\n'))));
    std::printf("not applied with OK here:\n  %s\n", qPrintable(dialogChecks.notApplied.join(QStringLiteral("\n  "))));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(PageCommandInventory, EveryLoadAndSaveOfTheWindowChangesNothingItMayNot)
{
    ASSERT_NO_FATAL_FAILURE(start());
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
    const std::vector<test::InventoryEntry> inventory = test::KeptInventory(kInventory);
    QStringList faults = c.CheckLoads(inventory);
    faults << c.CheckSaves(inventory);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    std::printf("%s", qPrintable(c.Coverage()));
}
