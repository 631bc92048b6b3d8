// The program as a newcomer meets it, started the way its main starts it:
// a data file that is open already comes forward from the file tree instead
// of opening twice; a design the designer refuses at start does not become
// current; the designer's tab shows one Tools menu; a log named on the
// command line shows in front of the main window; and the small dialogs
// (the rows dialog, the symbol picker, the depth interval) show what they
// should.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/SelectDepthFrm.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LogEditFrm.h"
#include "design/DesignGlobals.h"
#include "designer/CordraftFrm.h"
#include "designer/LogSettingsFra.h"
#include "foundation/HelpPages.h"
#include "foundation/ProgramFolders.h"
#include "shell/OptionsDlg.h"
#include "foundation/Settings.h"
#include "foundation/SymbolDialog.h"
#include "platform/Responder.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/QntFixtureWriter.h"
#include "support/FileDialogInput.h"
#include "support/RealInput.h"
#include "support/ProgramAtASite.h"
#include "support/RecordingResponder.h"

#include <algorithm>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString kResources = QStringLiteral(CORVANE_SOURCE_DIR "/resources/");

class UserSession : public test::ProgramAtASite {
protected:
    // A copy of the sample design with another page width.
    QString designWithWidth(const QString& name, const QByteArray& width)
    {
        QFile in(kResources + QStringLiteral("Samples/lithology1.ldfx"));
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        const qsizetype at = bytes.indexOf("<PAGEWIDTH>");
        const qsizetype end = bytes.indexOf("</PAGEWIDTH>", at);
        EXPECT_GT(at, 0);
        bytes.replace(at + 11, end - at - 11, width);
        const QString path = site + name;
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // The settings name a design the designer refuses; the shipped default
    // design is in the Samples folder or not.
    void rememberedDesignRefusedAtStart(bool defaultShipped)
    {
        const QString refused = designWithWidth(QStringLiteral("wide.ldfx"), "1e12");
        {
            QFile file(SettingsFileName());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray ini = file.readAll();
            file.close();
            const QByteArray remembered = "Format=" + (site + QStringLiteral("lithology1.ldfx")).toLocal8Bit() + "\r\n";
            ASSERT_TRUE(ini.contains(remembered));
            ini.replace(remembered, "Format=" + refused.toLocal8Bit() + "\r\n");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(ini);
        }
        const QString fallback = gSamplesFolder + QStringLiteral("lithology1.ldfx");
        QFile::remove(fallback);
        if (defaultShipped)
            ASSERT_TRUE(QFile::copy(kResources + QStringLiteral("Samples/lithology1.ldfx"), fallback));
        const QString current = defaultShipped ? fallback : QString();

        ASSERT_NO_FATAL_FAILURE(start());
        ASSERT_NE(gCordraftFrm, nullptr);
        ASSERT_EQ(messagesContaining(refused), 1);
        const auto refusal = std::find_if(recorder.messages.begin(), recorder.messages.end(),
                                          [&](const auto& m) { return m.text.contains(refused); });
        EXPECT_TRUE(refusal->text.contains(QStringLiteral("no page size"))) << refusal->text.toStdString();
        EXPECT_EQ(gDesignFileName, current);
        EXPECT_EQ(gLogSettings.FilesFormat, current);

        // The designer's tab shown with clicks on the tabs.
        QTabBar* bar = window->PageCtrl()->tabBar();
        for (int round = 0; round < 2; ++round) {
            const int other = window->PageCtrl()->indexOf(gCordraftFrm) == 0 ? 1 : 0;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->PageCtrl()->indexOf(gCordraftFrm)).center());
            QCoreApplication::processEvents();
            EXPECT_EQ(window->PageCtrl()->currentWidget(), gCordraftFrm);
        }
        EXPECT_EQ(messagesContaining(refused), 1);

        // Log > Compile a Log... from the data editor, OK in the depth
        // dialog; without a design OK is refused and the dialog is left with
        // Escape.
        ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Borehole 1.dat")));
        ASSERT_EQ(editorsOf(site + QStringLiteral("Borehole 1.dat")).size(), 1);
        const auto viewers = window->Viewers().size();
        {
            test::ScopedInteractiveResponder user;
            bool stayed = false;
            test::WhenModalOpens<TDepthDLG>([&stayed](TDepthDLG* d) {
                test::ClickButton(d->OKBtn);
                stayed = d->isVisible();
                if (stayed)
                    QTest::keyClick(d, Qt::Key_Escape);
            });
            ASSERT_TRUE(test::ClickMenuItem(window.get(), "Log", "Compile1"));
            QCoreApplication::processEvents();
            test::DropPendingModalActions();
            QStringList texts;
            for (const auto& m : user.messages)
                texts << m.text;
            const std::string shown = texts.join('|').toStdString();
            EXPECT_FALSE(texts.join('|').contains(refused)) << shown;
            EXPECT_FALSE(texts.join('|').contains(QStringLiteral("Error reading Log Design Header"))) << shown;
            EXPECT_EQ(stayed, !defaultShipped) << shown;
            EXPECT_EQ(window->Viewers().size(), viewers + (defaultShipped ? 1 : 0)) << shown;
        }
        EXPECT_EQ(gLogSettings.FilesFormat, current);

        // File > Exit: no second error, and the settings stored without the
        // refused file.
        recorder.answer = plat::ansNo;
        ASSERT_TRUE(test::ClickMenuItem(window.get(), "File", "FileExit1"));
        EXPECT_TRUE(test::RunUntil([&] { return !window->isVisible(); }));
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        EXPECT_EQ(messagesContaining(refused), 1);
        QFile stored(SettingsFileName());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_FALSE(stored.readAll().contains(refused.toLocal8Bit()));
    }
    int messagesContaining(const QString& text) const
    {
        int n = 0;
        for (const auto& m : recorder.messages)
            n += m.text.contains(text) ? 1 : 0;
        return n;
    }
};

} // namespace

// A second double click on a data file that is open brings its editor
// forward; no second editor of the file is made, and the edit stays.
TEST_F(UserSession, ADataFileOpenAlreadyComesForwardFromTheFileTree)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString file = site + QStringLiteral("Borehole 1.dat");
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Borehole 1.dat")));
    ASSERT_EQ(editorsOf(file).size(), 1);
    TLogEditFrm* ed = editorsOf(file).front();
    TDataPage* page = ed->Document().PageCount() > 1 ? ed->Document().Page(1) : nullptr;
    ASSERT_NE(page, nullptr);
    ed->ActivatePage(page);
    QAbstractItemModel* model = ed->CurrentGrid()->model();
    model->setData(model->index(0, 0), QStringLiteral("typed"), Qt::EditRole);
    ASSERT_TRUE(ed->Modified());
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    const int tabs = window->PageCtrl()->count();

    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Borehole 1.dat")));
    EXPECT_EQ(editorsOf(file).size(), 1);
    EXPECT_EQ(window->PageCtrl()->count(), tabs);
    EXPECT_EQ(window->PageCtrl()->currentWidget(), ed);
    EXPECT_TRUE(ed->Modified());
    EXPECT_EQ(ed->CurrentGrid()->model()->index(0, 0).data().toString(), QStringLiteral("typed"));
}

// A design named on the command line that the designer refuses: the error
// once; the design of the settings stays current, so showing the designer's
// tab again, or another design made current and refused, brings no second
// error and compiles keep the shown design.
TEST_F(UserSession, ADesignRefusedAtStartLeavesThePreviousDesignCurrent)
{
    const QString refused = designWithWidth(QStringLiteral("wide.ldfx"), "1e12");
    ASSERT_NO_FATAL_FAILURE(start({refused}));
    ASSERT_NE(gCordraftFrm, nullptr);
    const QString previous = site + QStringLiteral("lithology1.ldfx");
    EXPECT_EQ(messagesContaining(refused), 1);
    EXPECT_EQ(gLogSettings.FilesFormat, previous);
    EXPECT_EQ(gDesignFileName, previous);

    // The designer's tab shown again with a click on its tab.
    QTabBar* bar = window->PageCtrl()->tabBar();
    for (int round = 0; round < 2; ++round) {
        const int other = window->PageCtrl()->indexOf(gCordraftFrm) == 0 ? 1 : 0;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->PageCtrl()->indexOf(gCordraftFrm)).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(window->PageCtrl()->currentWidget(), gCordraftFrm);
    }
    EXPECT_EQ(messagesContaining(refused), 1);
    EXPECT_EQ(gLogSettings.FilesFormat, previous);

    // A refused design made current elsewhere (as the program files
    // settings do) is refused once when the designer shows, and the shown
    // design stays current.
    const QString wider = designWithWidth(QStringLiteral("wider.ldfx"), "1e13");
    gLogSettings.FilesFormat = wider;
    const int other = window->PageCtrl()->indexOf(gCordraftFrm) == 0 ? 1 : 0;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(other).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(window->PageCtrl()->indexOf(gCordraftFrm)).center());
    QCoreApplication::processEvents();
    EXPECT_EQ(messagesContaining(wider), 1);
    EXPECT_EQ(gLogSettings.FilesFormat, previous);
    EXPECT_EQ(gDesignFileName, previous);
}

// The design the settings remember, refused at start: the error once,
// naming the file and why; the shipped default design takes its place (or,
// where there is none, no design is current). Showing the designer's tab,
// a compile from the data editor's Log menu and File > Exit meet the
// refused file no more, and the stored settings no longer name it.
TEST_F(UserSession, ARememberedDesignRefusedAtStartGivesWayToTheDefaultDesign)
{
    rememberedDesignRefusedAtStart(true);
}

TEST_F(UserSession, ARememberedDesignRefusedAtStartWithoutADefaultLeavesNoDesignCurrent)
{
    rememberedDesignRefusedAtStart(false);
}

// The designer's tab merges its Tools menu with the main window's: one
// Tools menu with the design tools and the library editors.
// F1 and the Help buttons show the section about the window in hand: the
// designer's tab, the data editor's tab and the options dialog's tab, each
// from the shipped help pages.
TEST_F(UserSession, HelpShowsTheSectionOfTheWindowInHand)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString keep = gHelpFolder;
    gHelpFolder = QStringLiteral(CORVANE_SOURCE_DIR "/resources/Help/");
    QList<QUrl> opened;
    SetHelpOpener([&opened](const QUrl& u) {
        opened << u;
        return true;
    });
    auto shown = [&opened]() {
        return opened.isEmpty() ? QString()
                                : QFileInfo(opened.last().toLocalFile()).fileName() + QLatin1Char('#') + opened.last().fragment();
    };
    // A tab chosen with the mouse, then F1.
    auto f1On = [&](QWidget* form) {
        QTabBar* bar = window->PageCtrl()->tabBar();
        const int index = window->PageCtrl()->indexOf(form);
        ASSERT_GE(index, 0);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_TRUE(test::RunUntil([&] { return window->PageCtrl()->currentIndex() == index; }, 2000));
        const qsizetype before = opened.size();
        QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keyClick(focus, Qt::Key_F1);
        ASSERT_TRUE(test::RunUntil([&] { return opened.size() > before; }, 2000));
    };
    ASSERT_NE(gCordraftFrm, nullptr);
    ASSERT_NO_FATAL_FAILURE(f1On(gCordraftFrm));
    EXPECT_EQ(shown(), QStringLiteral("designer.html#designer"));
    TLogEditFrm* editor = nullptr;
    for (int i = 0; i < window->PageCtrl()->count() && !editor; ++i)
        editor = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i));
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(f1On(editor));
    EXPECT_EQ(shown(), QStringLiteral("data-editor.html#data-editor"));

    // Options > System Settings, Help, Cancel.
    auto* interactive = new test::ScopedInteractiveResponder;
    bool dialogSeen = false;
    test::WhenModalOpens<TOptionsFrm>([&dialogSeen](TOptionsFrm* d) {
        dialogSeen = true;
        auto* buttons = d->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        test::ClickButton(buttons->button(QDialogButtonBox::Help));
        test::ClickButton(buttons->button(QDialogButtonBox::Cancel));
    });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("Options"), QStringLiteral("SystemSettingsA")));
    const bool closed = test::RunUntil([&] { return dialogSeen && !QApplication::activeModalWidget(); }, 5000);
    delete interactive;
    plat::SetResponder(&recorder);
    ASSERT_TRUE(closed);
    EXPECT_EQ(shown(), QStringLiteral("options.html#system-settings"));
    SetHelpOpener({});
    gHelpFolder = keep;
}

// File > Open of the data editor's tab and of the designer's tab is the
// program's Open: designs, data files and compiled logs, the design filter
// first on the designer's tab, the data files on the editor's; the same
// dialog from each tab's Ctrl+O and tool bar button. A compiled log chosen
// from the editor's File > Open opens in a viewer.
TEST_F(UserSession, FileOpenFromEveryTabIsTheProgramsOpen)
{
    fixture::QntFixtureWriter w;
    w.header303();
    w.line(1, -200, 6, -900);
    const QString log = site + QStringLiteral("well.qnt");
    ASSERT_TRUE(w.save(log));
    ASSERT_NO_FATAL_FAILURE(start());
    TLogEditFrm* editor = nullptr;
    for (int i = 0; i < window->PageCtrl()->count() && !editor; ++i)
        editor = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(gCordraftFrm, nullptr);
    // The tab chosen with the mouse, then a click into its window, as a
    // user starts to work there.
    auto chooseTab = [&](QWidget* form, QWidget* inside) {
        // The program's window is the one the user works in.
        window->activateWindow();
        if (!test::RunUntil([&] { return QApplication::activeWindow() == window.get(); }, 2000))
            return false;
        QTabBar* bar = window->PageCtrl()->tabBar();
        const int index = window->PageCtrl()->indexOf(form);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        if (!test::RunUntil([&] { return window->PageCtrl()->currentIndex() == index; }, 2000))
            return false;
        QTest::mouseClick(inside, Qt::LeftButton, {}, inside->rect().center());
        QCoreApplication::processEvents();
        return true;
    };
    auto* interactive = new test::ScopedInteractiveResponder;
    struct Seen {
        int opened = 0;
        QStringList filters;
        QString selected;
    };
    // Each way into the dialog; the dialog is looked at and cancelled.
    enum class Way { Menu, Key, Button };
    auto openAndCancel = [&](QWidget* form, const QString& item, QToolBar* toolBar, Way way) {
        Seen seen;
        test::WhenModalOpens<QFileDialog>([&seen](QFileDialog* d) {
            ++seen.opened;
            seen.filters = d->nameFilters();
            seen.selected = d->selectedNameFilter();
            test::ClickButton(test::FileDialogButton(d, QDialogButtonBox::Cancel));
        });
        QAction* own = nullptr;
        for (QAction* a : form->findChildren<QAction*>())
            if (a->objectName() == item)
                own = a;
        switch (way) {
        case Way::Menu: EXPECT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), item)); break;
        case Way::Key: {
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus && form->isAncestorOf(focus));
            QTest::keyClick(focus ? focus : form, Qt::Key_O, Qt::ControlModifier);
            break;
        }
        case Way::Button: {
            QWidget* button = own ? toolBar->widgetForAction(own) : nullptr;
            EXPECT_NE(button, nullptr);
            if (button)
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            break;
        }
        }
        EXPECT_TRUE(test::RunUntil([&] { return seen.opened > 0 && !QApplication::activeModalWidget(); }, 5000));
        test::DropPendingModalActions();
        return seen;
    };
    auto isTheProgramsDialog = [](const Seen& s) {
        return s.opened == 1 && s.filters.contains(QStringLiteral("Log Design (*.ldfx)")) &&
               s.filters.contains(QStringLiteral("Data Files (*.dat)")) &&
               s.filters.contains(QStringLiteral("Corvane Logs (*.qnt)"));
    };
    for (Way way : {Way::Menu, Way::Key, Way::Button}) {
        SCOPED_TRACE(int(way));
        // The designer's tab: the designs first.
        ASSERT_TRUE(chooseTab(gCordraftFrm, gCordraftFrm->Canvas(dsHeader1)));
        const Seen designer = openAndCancel(gCordraftFrm, QStringLiteral("Open2"), gCordraftFrm->Toolbar(), way);
        EXPECT_TRUE(isTheProgramsDialog(designer)) << designer.opened << designer.filters.join('|').toStdString();
        EXPECT_EQ(designer.filters.value(0), QStringLiteral("Log Design (*.ldfx)"));
        EXPECT_EQ(designer.selected, QStringLiteral("Log Design (*.ldfx)"));
        // The data editor's tab: the data files.
        ASSERT_TRUE(chooseTab(editor, editor->CurrentGrid()->viewport()));
        const Seen data = openAndCancel(editor, QStringLiteral("Open1"), editor->ToolBar(), way);
        EXPECT_TRUE(isTheProgramsDialog(data)) << data.opened << data.filters.join('|').toStdString();
        EXPECT_EQ(data.selected, QStringLiteral("Data Files (*.dat)"));
    }
    EXPECT_TRUE(window->Viewers().empty());

    // A compiled log chosen with its file type in the editor's File > Open.
    bool chosen = false;
    test::WhenModalOpens<QFileDialog>([&chosen, log](QFileDialog* d) {
        chosen = test::ChooseInFileDialog(d, QStringLiteral("Corvane Logs (*.qnt)"), log);
    });
    ASSERT_TRUE(test::ClickMenuItem(window.get(), QStringLiteral("File"), QStringLiteral("Open1")));
    const bool viewerShown = test::RunUntil([&] { return chosen && window->Viewers().size() == 1; }, 30000);
    delete interactive;
    plat::SetResponder(&recorder);
    ASSERT_TRUE(viewerShown) << chosen << ' ' << recorder.messages.size();
    EXPECT_EQ(QFileInfo(window->Viewers().front()->FileName), QFileInfo(log));
    // The editor keeps its document.
    EXPECT_GE(window->PageCtrl()->indexOf(editor), 0);
}

// The data editor's tool bar stands where the setting "Toolbar" puts it in
// the started program: at the top (1), the bottom (2), the left (3, the
// default) or the right (4) of the pages, the status bar along the bottom.
TEST_F(UserSession, TheDataEditorsToolBarStandsWhereTheToolbarSettingPutsIt)
{
    for (int alignment : {1, 2, 3, 4}) {
        SCOPED_TRACE(alignment);
        if (window)
            test::CloseMainWindow(window);
        test::ForgetSiteSettings();
        QTemporaryDir round;
        ASSERT_NO_FATAL_FAILURE(test::WriteSiteSettings(round.filePath(QStringLiteral("Site")) + QLatin1Char('/'),
                                                        "[PROGRAM]\r\nShow Tutorial=0\r\nUpdates=0\r\n"
                                                        "[LOGEDIT]\r\nToolbar=" +
                                                            QByteArray::number(alignment) + "\r\n"));
        ASSERT_NO_FATAL_FAILURE(start());
        TLogEditFrm* editor = nullptr;
        for (int i = 0; i < window->PageCtrl()->count() && !editor; ++i)
            editor = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i));
        ASSERT_NE(editor, nullptr);
        QTabBar* tabs = window->PageCtrl()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window->PageCtrl()->indexOf(editor)).center());
        QToolBar* bar = editor->ToolBar();
        auto* pages = editor->findChild<QWidget*>(QStringLiteral("TabPC"));
        auto* status = editor->findChild<QStatusBar*>();
        ASSERT_TRUE(bar && pages && status);
        ASSERT_TRUE(test::RunUntil([&] { return bar->isVisible() && pages->isVisible(); }, 2000));
        const QRect b = bar->geometry(), p = pages->geometry(), s = status->geometry();
        switch (alignment) {
        case 1: EXPECT_LE(b.bottom(), p.top()); break;
        case 2: EXPECT_GE(b.top(), p.bottom()); break;
        case 3: EXPECT_LE(b.right(), p.left()); break;
        case 4: EXPECT_GE(b.left(), p.right()); break;
        }
        EXPECT_EQ(bar->orientation(), alignment >= 3 ? Qt::Vertical : Qt::Horizontal);
        EXPECT_GE(s.top(), std::max(b.bottom(), p.bottom()));
        EXPECT_GE(s.width(), p.width());
    }
}

TEST_F(UserSession, TheDesignersTabShowsOneToolsMenu)
{
    ASSERT_NO_FATAL_FAILURE(start());
    window->PageCtrl()->setCurrentWidget(gCordraftFrm);
    QCoreApplication::processEvents();
    QList<QMenu*> tools;
    for (QMenu* m : window->MenuBarMenus())
        if (test::PlainMenuTitle(m->title()) == QLatin1String("Tools"))
            tools << m;
    ASSERT_EQ(tools.size(), 1);
    QStringList texts;
    for (QAction* a : tools.front()->actions())
        texts << test::PlainMenuTitle(a->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Header/Footer Items"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Log Body Items"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Keyword Editor"))) << texts.join('|').toStdString();
}

// A log named on the command line (the README's run command) shows in front
// of the main window.
TEST_F(UserSession, ALogNamedOnTheCommandLineShowsInFrontOfTheMainWindow)
{
    fixture::QntFixtureWriter w;
    w.header303();
    w.line(1, -200, 6, -900);
    const QString log = site + QStringLiteral("well.qnt");
    ASSERT_TRUE(w.save(log));
    ASSERT_NO_FATAL_FAILURE(start({log}));
    ASSERT_EQ(window->Viewers().size(), 1);
    TCorscopeFrm* viewer = window->Viewers().front();
    ASSERT_TRUE(test::RunUntil([&] { return QApplication::activeWindow() != nullptr; }, 2000));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), viewer);
}

// The rows dialog shows a row box only where its form has a row: no box
// outside the layout sits over a label, whatever the command.
TEST_F(UserSession, TheRowsDialogHasNoBoxOverItsLabels)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::ScopedInteractiveResponder user;
    for (const int mode : {int(rdAppend), int(rdInsert), int(rdDelete), int(rdGoTo)}) {
        SCOPED_TRACE(mode);
        QStringList overlaps;
        int boxes = -1;
        test::WhenModalOpens<QDialog>([&](QDialog* d) {
            boxes = 0;
            for (QSpinBox* box : d->findChildren<QSpinBox*>()) {
                if (!box->isVisible())
                    continue;
                ++boxes;
                for (QLabel* label : d->findChildren<QLabel*>())
                    if (label->isVisible() && box->geometry().intersects(label->geometry()))
                        overlaps << label->text();
            }
            QTest::keyClick(d, Qt::Key_Escape);
        });
        int row = 3, count = 2;
        EXPECT_FALSE(ExecuteRowsDialog(mode, row, count));
        test::DropPendingModalActions();
        EXPECT_EQ(boxes, mode == rdInsert || mode == rdDelete ? 2 : 1);
        EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join('|').toStdString();
    }
}

// Ok in the symbol picker with no symbol chosen leaves the reference as it
// was (a data cell keeps its text); with one chosen it gives that symbol.
TEST_F(UserSession, TheSymbolPickersOkWithNothingChosenChoosesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    test::ScopedInteractiveResponder user;
    const struct {
        const char* before;
        bool chosen;
    } cases[] = {{"", false}, {"abc", false}, {"3\\255", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        test::WhenModalOpens<TSymbolDialog>([](TSymbolDialog* d) {
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("OKBtn"));
            ASSERT_NE(ok, nullptr);
            test::ClickButton(ok);
        });
        QString file = gLogSettings.FilesVectorSymbols;
        QString reference = QString::fromLatin1(c.before);
        EXPECT_EQ(SelectSymbol(file, reference, true, false), c.chosen);
        test::DropPendingModalActions();
        EXPECT_EQ(reference, QString::fromLatin1(c.before));
        EXPECT_FALSE(reference.startsWith(QStringLiteral("-1")));
    }
}

// The depth interval dialog names the log's own interval with the digits its
// single-precision depths hold.
TEST(DepthIntervalLabels, TheLogsIntervalShowsWithTheDigitsItsDepthsHold)
{
    const struct {
        double top, base;
        const char* startText;
        const char* endText;
    } cases[] = {
        {double(-12.5f), double(-327.474f), "New Starting Depth (-12.5)", "New Ending Depth (-327.474)"},
        {double(1234.5678f), double(0.1f), "New Starting Depth (1234.5677)", "New Ending Depth (0.1)"},
        {-100, -1000, "New Starting Depth (-100)", "New Ending Depth (-1000)"},
        // A depth that is no single-precision number keeps its 15 digits.
        {-0.1, -327.474, "New Starting Depth (-0.1)", "New Ending Depth (-327.474)"},
    };
    for (const auto& c : cases) {
        TSelectDepthFrm dlg(nullptr, c.top, c.base, c.top, c.base);
        EXPECT_EQ(dlg.StartLbl->text(), QString::fromLatin1(c.startText));
        EXPECT_EQ(dlg.EndLbl->text(), QString::fromLatin1(c.endText));
    }
    int field = -1;
    EXPECT_EQ(CheckDepthInterval(-100, double(-327.5f), -100, double(-327.474f), field),
              QStringLiteral("The Ending Depth (-327.5) is lower than the log's base (-327.474)"));
}
