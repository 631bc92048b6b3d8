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
#include "foundation/ui/LibraryGrid.h"
#include "foundation/ui/LibraryWindowHooks.h"
#include "shell/QN2007MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cstring>

namespace {

// Each test gets a new temporary folder, freshly loaded settings and a started main window of its
// own. Members are destroyed in reverse order of declaration, so the folder in dir is the last to
// go, after the window and the responder.
class LibraryCommands : public ::testing::Test {
protected:
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
    std::unique_ptr<TQN2007MainFrm> window;

    // The order counts here: the settings are loaded first because the raster symbols and the
    // window are built from them, and the window is registered as the main window services before
    // Start runs. A failed ASSERT here makes gtest skip the test body, but TearDown still runs.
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
        // The hooks hold lambdas that capture locals of the test body by reference. Those locals
        // are gone by now, so the hooks are dropped before anything else is taken down.
        ResetLibraryWindowHooks();
        window.reset();
        // No event loop runs after the test, so objects handed to deleteLater are destroyed here
        // by hand, while the services and the raster symbols they may still use exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainWindowServices(nullptr);
        FreeProgramRasterSymbols();
    }
    // Puts a copy of a library in the test's folder and returns its path. QFile::copy never
    // overwrites, so name must not exist there yet. A failed copy is recorded as a failure, but
    // the path is still returned.
    QString Copy(const QString& from, const char* name)
    {
        const QString to = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(from, to));
        return to;
    }
};

} // namespace

// The command runs twice. The first run chooses the copy and accepts, which must change the
// setting; the second chooses the former library and rejects, which must not.
TEST_F(LibraryCommands, PatternEditorOpensThePatternLibraryOfTheSettings)
{
    const QString other = Copy(gLogSettings.FilesVectorPatterns, "other.pat");
    const QString before = gLogSettings.FilesVectorPatterns;
    // Stands in for the file chooser, so no system dialog opens. The list it returns is taken as
    // the user's choice.
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString& title, const QString&, const QString&, bool) {
        EXPECT_EQ(title, QStringLiteral("Open a Pattern File"));
        return QStringList{other};
    };
    bool opened = false;
    // The handler must be set up before the command is triggered, because trigger() returns only
    // after the modal dialog has closed. The opened flag shows that the handler ran; without it, a
    // dialog that never came would pass unnoticed.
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
        // Chooses the library that is not the current one. If Cancel stored the choice after all,
        // the setting would go back to before and the last check would fail.
        LibraryWindowHooks().openFiles = [&](QWidget*, const QString&, const QString&, const QString&, bool) {
            return QStringList{before};
        };
        dlg->OpenClick();
        dlg->reject();
    });
    window->ActionByName(QStringLiteral("PatternEditorA"))->trigger();
    EXPECT_EQ(gLogSettings.FilesVectorPatterns, other);
}

// One Ok has to store both choices: the vector and the raster file are opened in the same run of
// the dialog, and both settings are checked afterwards.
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
        // One hook answers both choosers and tells them apart by title: "Open a Raster Symbol
        // File" contains "Raster" and gets the .rsf copy, a title without that word gets the .sym
        // copy.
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
    // The setting alone is not enough: the raster list in memory must also have moved to the new
    // file.
    EXPECT_EQ(gRasterSymbols->FileName(), otherRaster);
}

// ---- the symbol dialog driven with the mouse and the keyboard ----

namespace {

// In a Qt mouse event, button is what caused the event and buttons is what is held down after it.
// A press therefore carries Left and Left, a release Left and none, a move none and none.
// sendEvent handles the event before it returns, so a caller can check the outcome on the next
// line.
void SendMouse(QWidget* w, QEvent::Type type, QPoint p)
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                         ? Qt::NoButton
                                         : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// Sends the move first, as a real pointer would, so that a widget which follows the pointer knows
// the position before the press arrives.
void Click(QWidget* w, QPoint p)
{
    SendMouse(w, QEvent::MouseMove, p);
    SendMouse(w, QEvent::MouseButtonPress, p);
    SendMouse(w, QEvent::MouseButtonRelease, p);
}

// Clicks the middle of a widget that must exist and be visible, since events sent directly would
// reach a hidden one too. A failed ASSERT ends only this helper: the failure is recorded and the
// calling test goes on.
void Click(QWidget* w)
{
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    Click(w, w->rect().center());
}

// Works for a menu and for a menu bar, as both keep their entries in actions(). The text must
// match exactly, ampersand and dots included: "&Open" is found, "Open" is not. Submenus are not
// searched, and no match gives null.
QAction* ActionByText(QWidget* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

// Clicks the entry `text` of a menu that is open.
void ClickMenuEntry(QMenu* menu, const QString& text)
{
    // The menu must already be up, so the click that opens it has to return while the menu is
    // still showing.
    ASSERT_TRUE(menu->isVisible()) << text.toStdString();
    QAction* a = ActionByText(menu, text);
    ASSERT_NE(a, nullptr) << text.toStdString();
    Click(menu, menu->actionGeometry(a).center());
}

// Opens a menu of the menu bar with the mouse and clicks its entry.
void ClickMainMenu(QMainWindow* window, const QString& menuTitle, const QString& entry)
{
    QMenuBar* bar = window->menuBar();
    QAction* title = ActionByText(bar, menuTitle);
    ASSERT_NE(title, nullptr) << menuTitle.toStdString();
    Click(bar, bar->actionGeometry(title).center());
    ClickMenuEntry(title->menu(), entry);
}

// Sends a press and a release for each character to w, whether or not w has the focus. Text that
// is selected in an edit box is replaced by the first character typed.
void Type(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        // Qt's key codes for Latin letters are those of the capitals, so "a" and "A" both send key
        // 0x41. They differ in the Shift modifier and in the text the event carries.
        const int key = c.toUpper().unicode();
        const Qt::KeyboardModifiers mods = c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QKeyEvent press(QEvent::KeyPress, key, mods, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// For keys that produce no character to insert, such as Enter. The release goes to the same
// widget, so w has to outlive whatever the press sets off.
void PressKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Looks the button up by its standard role, not its caption, so the result does not depend on the
// language. Gives null if the dialog has no button box or the box lacks that button.
QPushButton* DialogButton(QDialog* dlg, QDialogButtonBox::StandardButton which)
{
    auto* box = dlg->findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// Switches pages by a click on the second tab, index 1, the way a user does, and then confirms
// that the dialog itself counts the raster page as the current one.
void ShowBitmapPage(TSymbolDialog* dlg)
{
    QTabBar* tabs = dlg->Pages->tabBar();
    Click(tabs, tabs->tabRect(1).center());
    ASSERT_TRUE(dlg->RasterPage());
}

// Reads the file anew at each call, so that two calls show whether it was written in between. A
// file that cannot be opened gives an empty array, the same as an empty file.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Tools > SymbolEditor..., page "Bitmap Symbols", File > Open of a damaged
// raster file, then Cancel: the program's raster library stays as it was,
// and Ok in the next run of the dialog leaves its file byte for byte.
TEST_F(LibraryCommands, AFailedRasterOpenThenCancelKeepsTheRasterLibrary)
{
    ASSERT_NE(gRasterSymbols, nullptr);
    const QString shipped = gLogSettings.FilesRasterSymbols;
    const QByteArray shippedBytes = FileBytes(shipped);
    const int count = gRasterSymbols->Count();
    // The damaged file holds two good entries. With more than two in the library, a load that
    // stopped halfway and kept those two would show as a changed count.
    ASSERT_GT(count, 2);
    ASSERT_EQ(gRasterSymbols->FileName(), shipped);

    // Two good entries, then a name length of -5.
    QByteArray damagedBytes;
    // Steps over two entries to find where the third begins. An entry is a 4-byte length, a name
    // of that many bytes and 512 bytes more: with a 6-byte name, at goes from 0 to 4 + 6 + 512 =
    // 522. memcpy is used because the length need not lie on an aligned address.
    int at = 0;
    for (int entry = 0; entry < 2; ++entry) {
        qint32 len = 0;
        std::memcpy(&len, shippedBytes.constData() + at, 4);
        at += 4 + len + 512;
    }
    damagedBytes = shippedBytes.left(at);
    const qint32 bad = -5;
    damagedBytes.append(reinterpret_cast<const char*>(&bad), 4);
    const QString damaged = dir.filePath("damaged.rsf");
    {
        // The inner block closes the file and so flushes it to disk before the dialog reads it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damagedBytes);
    }
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString& title, const QString&, const QString&, bool) {
        EXPECT_EQ(title, QStringLiteral("Open a Raster Symbol File"));
        return QStringList{damaged};
    };

    bool ran = false;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        ran = true;
        ShowBitmapPage(dlg);
        Click(dlg->findChild<QPushButton*>(QStringLiteral("RsfFileBtn")));
        // Earlier messages are dropped, so that the count below covers the failed open alone.
        responder.messages.clear();
        ClickMenuEntry(dlg->RsfFileMenu, QStringLiteral("&Open"));
        // The error box names the file; the list and its file stay.
        EXPECT_EQ(responder.messages.size(), 1u);
        // EXPECT_EQ does not stop the handler, so front() needs its own guard against an empty
        // list.
        if (!responder.messages.empty())
            EXPECT_TRUE(responder.messages.front().text.contains(QStringLiteral(" - loading [") + damaged));
        EXPECT_EQ(gRasterSymbols->Count(), count);
        EXPECT_EQ(dlg->RasterFile(), shipped);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Select Symbol - Tarnwick.Rsf"));
        Click(DialogButton(dlg, QDialogButtonBox::Cancel));
    });
    ClickMainMenu(window.get(), QStringLiteral("&Tools"), QStringLiteral("SymbolEditor..."));
    ASSERT_TRUE(ran);
    EXPECT_EQ(gRasterSymbols->Count(), count);
    EXPECT_EQ(gRasterSymbols->FileName(), shipped);
    EXPECT_EQ(gLogSettings.FilesRasterSymbols, shipped);

    // The next run of the dialog, closed with Ok.
    ran = false;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        ran = true;
        EXPECT_EQ(dlg->RasterFile(), shipped);
        Click(DialogButton(dlg, QDialogButtonBox::Ok));
    });
    ClickMainMenu(window.get(), QStringLiteral("&Tools"), QStringLiteral("SymbolEditor..."));
    ASSERT_TRUE(ran);
    // Ok is the step that could write a spoiled list to disk. The library must be unchanged, and
    // so must the damaged file, which would have been overwritten had the dialog kept its name.
    EXPECT_EQ(FileBytes(shipped), shippedBytes);
    EXPECT_EQ(FileBytes(damaged), damagedBytes);
    EXPECT_EQ(gRasterSymbols->Count(), count);
}

// Enter in the rename box ends the rename (also after "Duplicate name!") and
// the dialog stays open; Ok during a rename only ends it; the next Ok saves
// the renamed entry.
TEST_F(LibraryCommands, EnterEndsARasterRenameAndTheDialogStaysOpen)
{
    ASSERT_NE(gRasterSymbols, nullptr);
    const QString shipped = gLogSettings.FilesRasterSymbols;
    const QByteArray shippedBytes = FileBytes(shipped);
    const int count = gRasterSymbols->Count();
    ASSERT_GT(count, 2);
    const QString first = gRasterSymbols->Name(0);
    const QString second = gRasterSymbols->Name(1);

    bool ran = false;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        ran = true;
        ShowBitmapPage(dlg);
        // The first thumbnail, then Rename.
        Click(dlg->SymImg, QPoint(20, 20));
        ASSERT_EQ(dlg->SelectedRaster(), 0);
        Click(dlg->RenameBtn);
        ASSERT_TRUE(dlg->RenameEd->isVisible());
        // The whole old name is selected when the box opens, so what Type sends replaces it
        // instead of being added to it.
        ASSERT_EQ(dlg->RenameEd->selectedText(), first);

        // Another entry's name: the warning, and the dialog stays open.
        responder.messages.clear();
        // Typed in capitals, so that the duplicate check has to ignore case to catch it.
        Type(dlg->RenameEd, second.toUpper());
        PressKey(dlg->RenameEd, Qt::Key_Return);
        ASSERT_EQ(responder.messages.size(), 1u);
        EXPECT_EQ(responder.messages.front().text, QStringLiteral("Duplicate name!"));
        EXPECT_TRUE(dlg->isVisible());
        // 0 is QDialog::Rejected and also the value before a dialog has closed, so this shows that
        // Enter did not reach the Ok button.
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_FALSE(dlg->RenameEd->isVisible());
        EXPECT_EQ(FileBytes(shipped), shippedBytes);

        // A new name with Enter: renamed, still open, nothing saved yet.
        Click(dlg->SymImg, QPoint(20, 20));
        Click(dlg->RenameBtn);
        Type(dlg->RenameEd, QStringLiteral("Aardvark Burrow"));
        // Key_Enter is the key on the number pad and Key_Return the main one, used above. Both
        // have to end a rename.
        PressKey(dlg->RenameEd, Qt::Key_Enter);
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->result(), 0);
        EXPECT_EQ(dlg->SymNameCmb->currentText(), QStringLiteral("Aardvark Burrow"));
        EXPECT_EQ(FileBytes(shipped), shippedBytes);

        // Ok during a rename ends the rename only.
        Click(dlg->RenameBtn);
        ASSERT_TRUE(dlg->RenameEd->isVisible());
        Type(dlg->RenameEd, QStringLiteral("Aardvark Den"));
        // The same button is clicked twice in this test: with the rename box open it only takes
        // over the name, and with the box closed it accepts the dialog and saves.
        Click(DialogButton(dlg, QDialogButtonBox::Ok));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->RenameEd->isVisible());
        EXPECT_EQ(dlg->SymNameCmb->currentText(), QStringLiteral("Aardvark Den"));
        EXPECT_EQ(FileBytes(shipped), shippedBytes);

        // Ok now closes and saves.
        Click(DialogButton(dlg, QDialogButtonBox::Ok));
        EXPECT_FALSE(dlg->isVisible());
    });
    ClickMainMenu(window.get(), QStringLiteral("&Tools"), QStringLiteral("SymbolEditor..."));
    ASSERT_TRUE(ran);

    // The file holds the renamed entry with the old picture, and the rest.
    TBMPList original;
    original.LoadFromStream(shippedBytes);
    TBMPList saved;
    saved.LoadFromStream(FileBytes(shipped));
    ASSERT_EQ(saved.Count(), count);
    // A negative index means that the name is not in the list: the old name has to be gone, not
    // kept beside the new one.
    EXPECT_LT(saved.IndexOf(first), 0);
    ASSERT_GE(saved.IndexOf(QStringLiteral("Aardvark Den")), 0);
    EXPECT_EQ(saved.GetBitmap(saved.IndexOf(QStringLiteral("Aardvark Den"))), original.GetBitmap(0));
    // Starts at 1 because entry 0 is the renamed one. Pictures are looked up by name, so the test
    // does not depend on the order in which the entries were saved.
    for (int i = 1; i < count; ++i)
        EXPECT_EQ(saved.GetBitmap(saved.IndexOf(original.Name(i))), original.GetBitmap(i)) << i;
}

// Tools > SymbolEditor..., page "Bitmap Symbols": an entry renamed, then
// File > Open. The program asks first whether to save the changed raster
// symbols; Cancel, the answer nobody gives, keeps the rename and chooses no
// file; No goes on to the file and opens it. Nothing is written.
TEST_F(LibraryCommands, RasterOpenAfterARenameAsksFirst)
{
    ASSERT_NE(gRasterSymbols, nullptr);
    const QString shipped = gLogSettings.FilesRasterSymbols;
    const QByteArray shippedBytes = FileBytes(shipped);
    const QString other = Copy(shipped, "other.rsf");
    int chooserRuns = 0;
    LibraryWindowHooks().openFiles = [&](QWidget*, const QString&, const QString&, const QString&, bool) {
        ++chooserRuns;
        return QStringList{other};
    };
    bool ran = false;
    // The handler only collects values and the checks follow once the dialog has closed. The
    // chooser count starts at -1, so a handler that stopped early cannot pass for the expected 0.
    std::size_t beforeOpen = 0;
    QString nameAfterCancel, fileAfterCancel, fileAfterNo;
    int choosersAfterCancel = -1;
    test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* dlg) {
        ran = true;
        ShowBitmapPage(dlg);
        Click(dlg->SymImg, QPoint(20, 20));
        ASSERT_EQ(dlg->SelectedRaster(), 0);
        Click(dlg->RenameBtn);
        ASSERT_TRUE(dlg->RenameEd->isVisible());
        Type(dlg->RenameEd, QStringLiteral("Aardvark Burrow"));
        PressKey(dlg->RenameEd, Qt::Key_Return);
        ASSERT_EQ(dlg->SymNameCmb->currentText(), QStringLiteral("Aardvark Burrow"));

        // Marks where the messages of the open begin; the question is read from this index later.
        beforeOpen = responder.messages.size();
        responder.answer.reset(); // the answer nobody gives
        Click(dlg->findChild<QPushButton*>(QStringLiteral("RsfFileBtn")));
        ClickMenuEntry(dlg->RsfFileMenu, QStringLiteral("&Open"));
        choosersAfterCancel = chooserRuns;
        nameAfterCancel = gRasterSymbols->Name(0);
        fileAfterCancel = dlg->RasterFile();

        // The rename is still unsaved after the cancelled attempt, so the same click asks again.
        // This time No lets the chooser run.
        responder.answer = plat::ansNo;
        Click(dlg->findChild<QPushButton*>(QStringLiteral("RsfFileBtn")));
        ClickMenuEntry(dlg->RsfFileMenu, QStringLiteral("&Open"));
        fileAfterNo = dlg->RasterFile();
        Click(DialogButton(dlg, QDialogButtonBox::Cancel));
    });
    ClickMainMenu(window.get(), QStringLiteral("&Tools"), QStringLiteral("SymbolEditor..."));
    ASSERT_TRUE(ran);
    EXPECT_EQ(choosersAfterCancel, 0) << "the file was chosen without a question";
    EXPECT_EQ(nameAfterCancel, QStringLiteral("Aardvark Burrow"));
    EXPECT_EQ(fileAfterCancel, shipped);
    // Makes sure that the index used on the next line exists.
    ASSERT_GT(responder.messages.size(), beforeOpen);
    const plat::Message& asked = responder.messages[beforeOpen];
    EXPECT_EQ(asked.kind, plat::MessageKind::Confirmation) << asked.text.toStdString();
    // The buttons are bit flags, so equality demands these three and no others.
    EXPECT_EQ(asked.buttons, unsigned(plat::ansYes | plat::ansNo | plat::ansCancel));
    EXPECT_EQ(asked.defaultAnswer, plat::ansCancel);
    // The question shows the path in the system's own form, with backslashes on Windows, while the
    // settings use forward slashes.
    EXPECT_TRUE(asked.text.contains(QDir::toNativeSeparators(shipped))) << asked.text.toStdString();
    EXPECT_EQ(fileAfterNo, other);
    EXPECT_EQ(FileBytes(shipped), shippedBytes);
}
