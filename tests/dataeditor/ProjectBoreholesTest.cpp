// The boreholes of a folder's project database in the main window as the
// program starts it: listed in the file tree, opened into a data editor by
// double-click with the settings' depth sign, and compiled from the tree.
#include <gtest/gtest.h>

#include "ProjectDatabaseSupport.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/LogEditFrm.h"
#include "foundation/Settings.h"
#include "platform/SafeFile.h"
#include "foundation/ui/TabForm.h"
#include "shell/FileList.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace projectdb;

namespace {

// Gives each test its own temporary folder, a database registered for it and a main window that
// has already started. SetUp changes process-wide state (settings, responder, form factory,
// registered database), and TearDown takes the last three back so that no pointer into a finished
// test remains.
class ProjectBoreholes : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString folder, dbFile;
    test::RecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        // The closing slash matters: file names are appended to folder by plain concatenation.
        folder = dir.filePath("Site") + "/";
        QDir().mkpath(folder);
        dbFile = folder + "Site.mdb";
        // An empty file is enough on disk, because the tables come from the database registered
        // for the same path.
        QFile f(dbFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        plat::JetDatabase::Register(dbFile, Build(dbFile));
        // Borehole 1 has a Bitmap row naming core.bmp without a path, so a real picture lies
        // beside the database.
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
        ASSERT_TRUE(picture.save(folder + "core.bmp", "BMP"));
        gLogSettings.ProgramShowTutorial = false;
        gLogSettings.FilesLastFolder = folder;
        gLogSettings.CompilePositiveDepth = false;
        // Stored depths are to be negated; set here because another test may have left it true.
        gLogSettings.ProgramQWDBPositive = false;
        gHasParameters = false;
        gProgramArguments.clear();
        plat::SetResponder(&responder);
        RegisterDataEditorForms();
        // Comes last, since the tests expect the borehole nodes in the tree right after SetUp.
        start();
    }
    void start()
    {
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        // Answers for the compile options dialog, so a compile runs without anyone to press a
        // button.
        window->dialogs().compileOptions = [](QWidget*, int) { return true; };
        window->Start();
    }
    void TearDown() override
    {
        // The window goes first, while the responder and the form factory it may use are still in
        // place.
        window.reset();
        // Objects released with deleteLater wait for an event loop, which no test runs, so their
        // deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainWindowServices(nullptr);
        plat::SetResponder(nullptr);
        SetTabFormFactory(TTabKind::DataEditor, {});
        plat::JetDatabase::Register(dbFile, nullptr);
    }
    // Null when the current tab is no data editor or there is no tab, so callers assert before
    // use.
    TLogEditFrm* activeEditor() const { return dynamic_cast<TLogEditFrm*>(window->PageCtrl()->currentWidget()); }
    static const TDataPage* page(TLogEditFrm* ed, const QString& caption)
    {
        for (int i = 0; i < ed->Document().PageCount(); ++i)
            if (ed->Document().Page(i)->Caption == caption)
                return ed->Document().Page(i);
        return nullptr;
    }
};

} // namespace

TEST_F(ProjectBoreholes, DoubleClickOpensTheBoreholeInADataEditorWithTheSettingsDepthSign)
{
    QTreeWidgetItem* category = window->FileTv()->topLevelItem(0)->child(1);
    ASSERT_EQ(category->childCount(), 2);
    // B-1 comes first although the Location table stores B-2 before it.
    EXPECT_EQ(category->child(0)->text(0), "B-1");
    QTreeWidgetItem* node = window->FileNode(1, "B-1");
    ASSERT_NE(node, nullptr);
    // Emitting the signal runs directly connected slots before returning, so the editor can be
    // checked at once.
    emit window->FileTv()->itemDoubleClicked(node, 0);
    TLogEditFrm* ed = activeEditor();
    ASSERT_NE(ed, nullptr);
    const TDataPage* lith = page(ed, "Lithology");
    ASSERT_NE(lith, nullptr);
    // The 0 to 10 sand row is stored second but is first by depth.
    EXPECT_EQ(lith->Cell(1, 1), "-10"); // bottom of the first row, negated
    EXPECT_NE(page(ed, "GR"), nullptr);
    EXPECT_NE(page(ed, "Well Construction"), nullptr);
    // The temporary data file is gone once the editor holds the borehole.
    EXPECT_TRUE(QDir(plat::ProcessTempFolder()).entryList({"*.~da"}).isEmpty());

    // With "QW DB Positive" the stored depths keep their sign.
    gLogSettings.ProgramQWDBPositive = true;
    emit window->FileTv()->itemDoubleClicked(window->FileNode(1, "B-1"), 0);
    // Fetched again because the second opening may have put another tab in front.
    ed = activeEditor();
    ASSERT_NE(ed, nullptr);
    ASSERT_NE(page(ed, "Lithology"), nullptr);
    EXPECT_EQ(page(ed, "Lithology")->Cell(1, 1), "10");
}

TEST_F(ProjectBoreholes, TickedBoreholesCompileIntoViewers)
{
    window->FileNode(1, "B-1")->setCheckState(0, Qt::Checked);
    window->FileNode(1, "B-2")->setCheckState(0, Qt::Checked);
    window->CompileSelectedFiles1Click();
    EXPECT_TRUE(window->LastCompileErrors().isEmpty()) << window->LastCompileErrors().join("\n").toStdString();
    // One viewer for each ticked borehole.
    EXPECT_EQ(window->Viewers().size(), 2);
}

TEST_F(ProjectBoreholes, AMissingDatabaseIsReported)
{
    // The node must be found while the database still exists; it stays in the tree afterwards.
    QTreeWidgetItem* node = window->FileNode(1, "B-2");
    ASSERT_NE(node, nullptr);
    plat::JetDatabase::Register(dbFile, nullptr);
    QFile::remove(dbFile);
    // Drops earlier messages, so the one checked below comes from this double-click.
    responder.messages.clear();
    emit window->FileTv()->itemDoubleClicked(node, 0);
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text, "Unable to find " + dbFile);
}
