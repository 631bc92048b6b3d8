// The main window's Tools commands open the pattern and symbol library
// dialogs on the program's libraries, and the files chosen there become the
// program's libraries.
#include <gtest/gtest.h>

#include "support/ModalDriver.h"
#include "support/TestSettings.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "foundation/PatternDlg.h"
#include "foundation/RasterSymbols.h"
#include "foundation/Settings.h"
#include "foundation/SymbolDialog.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "shell/QN2007MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

class LibraryCommands : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("System")));
        gLogSettings.ProgramShowTutorial = false;
        gLogSettings.FilesLastFolder = dir.path() + "/";
        CreateProgramRasterSymbols(); // as the program's start-up does
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
    }
    void TearDown() override
    {
        ResetLibraryWindowHooks();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainWindowServices(nullptr);
        FreeProgramRasterSymbols();
    }
    QString Copy(const QString& from, const char* name)
    {
        const QString to = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }
};

} // namespace

TEST_F(LibraryCommands, PatternEditorOpensThePatternLibraryOfTheSettings)
{
    const QString other = Copy(gLogSettings.FilesVectorPatterns, "other.pat");
    const QString before = gLogSettings.FilesVectorPatterns;
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString& title, const QString&, const QString&, bool) {
        EXPECT_EQ(title, QStringLiteral("Open a Pattern File"));
        return QStringList{other};
    };
    bool opened = false;
    test::WhenModalOpens<TPatternDlg>([&](TPatternDlg* dlg) {
        opened = true;
        EXPECT_EQ(dlg->FileName(), before);
        EXPECT_TRUE(dlg->LibraryOpen());
        dlg->OpenClick();
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select Pattern - ") + other);
        dlg->accept();
    });
    window->ActionByName(QStringLiteral("PatternEditorA"))->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(gLogSettings.FilesVectorPatterns, other);

    // Cancel keeps the library of the settings.
    test::WhenModalOpens<TPatternDlg>([&](TPatternDlg* dlg) {
        LibraryWindowHooks().openFiles = [&](QWidget*, const QString&, const QString&, const QString&, bool) {
            return QStringList{before};
        };
        dlg->OpenClick();
        dlg->reject();
    });
    window->ActionByName(QStringLiteral("PatternEditorA"))->trigger();
    EXPECT_EQ(gLogSettings.FilesVectorPatterns, other);
}

TEST_F(LibraryCommands, SymbolEditorOpensBothSymbolLibraries)
{
    ASSERT_NE(gRasterSymbols, nullptr);
    const QString other = Copy(gLogSettings.FilesVectorSymbols, "other.sym");
    const QString otherRaster = Copy(gLogSettings.FilesRasterSymbols, "other.rsf");
    const QString before = gLogSettings.FilesVectorSymbols;
    bool opened = false;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        opened = true;
        EXPECT_EQ(dlg->VectorFile(), before);
        EXPECT_FALSE(dlg->RasterPage());
        EXPECT_EQ(dlg->SelectedSymbol(), 1);
        EXPECT_EQ(dlg->Pages->tabText(0), QStringLiteral("Vector Symbols"));
        EXPECT_EQ(dlg->Pages->tabText(1), QStringLiteral("Bitmap Symbols"));
        LibraryWindowHooks().openFiles = [&](QWidget*, const QString& title, const QString&, const QString&, bool) {
            return QStringList{title.contains(QStringLiteral("Raster")) ? otherRaster : other};
        };
        dlg->OpenClick();
        dlg->RsfOpenClick();
        dlg->accept();
    });
    window->ActionByName(QStringLiteral("SymbolEditorA"))->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(gLogSettings.FilesVectorSymbols, other);
    EXPECT_EQ(gLogSettings.FilesRasterSymbols, otherRaster);
    EXPECT_EQ(gRasterSymbols->FileName(), otherRaster);
}
