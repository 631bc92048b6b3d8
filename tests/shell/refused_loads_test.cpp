// Loads that are refused change nothing: every command of the log program
// that reads a file into what is open (the data editor's Open, Reopen and
// imports, the template from the design, the designer's Open, a design or
// data file from the file tree, the viewer's Open commands, the pattern and
// symbol windows' Open, the keyword editor's Open and Append) is
// given files it must refuse: a PDF, a folder, a file that cannot be read
// and a file cut short. The open document, its name, its modified mark and
// the current design stay, and a later Save writes the bytes it wrote
// before. The program is started as a user starts it and driven with
// clicks on its menus, its tabs, its file tree and the real file dialog.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "dataeditor/DataDocument.h"
#include "dataeditor/DBFImportFrm.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/ImportFrm.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LasImportDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "design/DesignGlobals.h"
#include "designer/CordraftFrm.h"
#include "foundation/ImportPatternsFrm.h"
#include "foundation/PatternDlg.h"
#include "foundation/ui/InteractiveResponder.h"
#include "foundation/ProgramFolders.h"
#include "foundation/SymbolDialog.h"
#include "foundation/Settings.h"
#include "platform/JetDatabase.h"
#include "platform/Responder.h"
#include "platform/Status.h"
#include "shell/BatchCompileDlg.h"
#include "shell/BatchList.h"
#include "shell/OptionsDlg.h"
#include "shell/QN2007MainFrm.h"
#include "shell/Startup.h"
#include "shell/TreeCompile.h"
#include "support/FileBytes.h"
#include "support/MainWindowStart.h"
#include "support/ModalDriver.h"
#include "support/PipeFeeder.h"
#include "support/ProgramAtASite.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/UserScript.h"
#include "../dataeditor/ProjectDatabaseSupport.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

using testsupport::PdfBytes;
using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

const QString kResources = QStringLiteral(CORVANE_SOURCE_DIR "/resources/");

// The files a load is given: each must be refused.
struct RefusedFile {
    const char* what;
    QString path;
};

// A folder of refused files for a kind of document (`ext` with its dot);
// `sample` is a good file of the kind, cut to make the cut file (none:
// the kind's reader reads a cut file as far as it goes).
QList<RefusedFile> MakeRefusedFiles(const QString& folder, const QString& ext, const QString& sample,
                                    std::vector<std::unique_ptr<test::PipeFeeder>>& pipes)
{
    QDir().mkpath(folder);
    QList<RefusedFile> out;
    WriteBytes(folder + "/manual" + ext, PdfBytes());
    out << RefusedFile{"a PDF", folder + "/manual" + ext};
    QDir().mkpath(folder + "/folder" + ext);
    out << RefusedFile{"a folder", folder + "/folder" + ext};
    if (::geteuid() != 0) {
        // Without read permission: a good file nobody may read.
        const QString locked = folder + "/locked" + ext;
        WriteBytes(locked, sample.isEmpty() ? PdfBytes() : ReadBytes(sample));
        QFile(locked).setPermissions({});
        out << RefusedFile{"a file without read permission", locked};
    } else {
        // The tests run as root, whom no permission stops: a named pipe
        // nobody writes to is the file that cannot be read.
        const QString pipe = folder + "/pipe" + ext;
        pipes.push_back(std::make_unique<test::PipeFeeder>(pipe, PdfBytes()));
        out << RefusedFile{"a named pipe (a file that cannot be read as a file)", pipe};
    }
    if (ext == QLatin1String(".dat")) {
        // No SETUP and no page: a data file cut before its start.
        WriteBytes(folder + "/empty" + ext, QByteArray());
        out << RefusedFile{"an empty file", folder + "/empty" + ext};
        // Cut at the line end after a page's keyword: its titles and rows
        // are missing, as for a page cut among its rows.
        WriteBytes(folder + "/cut-at-a-page" + ext, QByteArray("SETUP:\t0\t-100\r\nMULTICURVE:\r\n"));
        out << RefusedFile{"a file cut after a page's keyword", folder + "/cut-at-a-page" + ext};
    }
    if (!sample.isEmpty()) {
        const QByteArray whole = ReadBytes(sample);
        WriteBytes(folder + "/cut" + ext, whole.left(whole.size() / 2));
        out << RefusedFile{"a file cut short", folder + "/cut" + ext};
    }
    return out;
}

class RefusedLoads : public test::ProgramAtASiteAsUser {
protected:
    QStringList texts() const
    {
        QStringList out;
        if (user)
            for (const auto& m : user->messages)
                out << m.text;
        return out;
    }
    // The file tree read afresh (a file a test just made is in it), then
    // the double click on the node.
    void doubleClickFileNode(int category, const QString& name)
    {
        window->FolderEdChange();
        ProgramAtASite::doubleClickFileNode(category, name);
    }
    // The data file of the site open in an editor tab, brought forward.
    TLogEditFrm* openBorehole()
    {
        const QString file = site + QStringLiteral("Borehole 1.dat");
        if (editorsOf(file).isEmpty())
            doubleClickFileNode(0, QStringLiteral("Borehole 1.dat"));
        EXPECT_EQ(editorsOf(file).size(), 1);
        if (editorsOf(file).isEmpty())
            return nullptr;
        TLogEditFrm* ed = editorsOf(file).front();
        clickTab(ed);
        return ed;
    }
    // A menu command of the main window's menu bar, run by a script that
    // answers what it opens.
    void runMenu(QMainWindow* w, const QString& menu, const QString& item, test::UserScript& script)
    {
        ASSERT_TRUE(test::ClickMenuItem(w, menu, item)) << item.toStdString();
        EXPECT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 10000))
            << item.toStdString() << ": " << texts().join(" | ").toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A submenu's item of a menu bar menu, clicked with the mouse.
    void runSubMenu(QMainWindow* w, const QString& menu, const QString& sub, const QString& item,
                    test::UserScript& script)
    {
        QMenuBar* bar = w->menuBar();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->menu() && a->isVisible() && test::PlainMenuTitle(a->text()) == menu)
                top = a;
        ASSERT_NE(top, nullptr) << menu.toStdString();
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, bar->mapTo(w, bar->actionGeometry(top).center()));
        QMenu* m = top->menu();
        ASSERT_TRUE(test::RunUntil([m] { return m->isVisible(); }, 2000));
        QAction* subAction = nullptr;
        for (QAction* a : m->actions())
            if (a->menu() && test::PlainMenuTitle(a->text()) == sub)
                subAction = a;
        ASSERT_NE(subAction, nullptr) << sub.toStdString();
        QTest::mouseClick(m->windowHandle(), Qt::LeftButton, {}, m->actionGeometry(subAction).center());
        QMenu* s = subAction->menu();
        ASSERT_TRUE(test::RunUntil([s] { return s->isVisible() && s->windowHandle(); }, 2000)) << sub.toStdString();
        QAction* target = nullptr;
        for (QAction* a : s->actions())
            if (test::PlainMenuTitle(a->text()) == item || a->text().endsWith(item))
                target = a;
        ASSERT_NE(target, nullptr) << item.toStdString();
        QTest::mouseClick(s->windowHandle(), Qt::LeftButton, {}, s->actionGeometry(target).center());
        EXPECT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 10000))
            << item.toStdString() << ": " << texts().join(" | ").toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // A compiled log of the site's borehole, kept as a log file of its own.
    QString compiledLog(const QString& name)
    {
        QStringList errors;
        QString out;
        EXPECT_TRUE(CompileTreeDataFile(site + QStringLiteral("Borehole 1.dat"), errors, true, out))
            << errors.join('\n').toStdString();
        const QString log = site + name;
        QFile::remove(log);
        EXPECT_TRUE(QFile::rename(out, log));
        TCorscopeFrm::MarkTemporaryLog(QString());
        return log;
    }
};

// What a command leaves of the open document: its name and caption, its
// modified mark, the current design, and what Save writes.
struct Held {
    QString name, caption, design;
    bool modified = false;
    QByteArray saved;
    int count = 0;
    bool operator==(const Held& o) const
    {
        return name == o.name && caption == o.caption && design == o.design && modified == o.modified &&
               saved == o.saved && count == o.count;
    }
};
std::ostream& operator<<(std::ostream& os, const Held& h)
{
    return os << "{name " << h.name.toStdString() << ", caption " << h.caption.toStdString() << ", design "
              << h.design.toStdString() << ", modified " << h.modified << ", " << h.saved.size()
              << " bytes saved, count " << h.count << "}";
}

} // namespace

// Data editor > File > Open of a PDF: the refusal, and the file open in the
// editor keeps every page; a digit typed in SETUP and Save writes the whole
// file, not an empty document.
TEST_F(RefusedLoads, TheDataEditorsOpenOfAPdfKeepsThePagesAndSaveWritesThemAll)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TLogEditFrm* ed = openBorehole();
    ASSERT_NE(ed, nullptr);
    const QString file = site + QStringLiteral("Borehole 1.dat");
    const int pages = ed->Document().PageCount();
    ASSERT_GT(pages, 3);
    const qint64 size = QFileInfo(file).size();
    const QString pdf = dir.filePath(QStringLiteral("manual.pdf"));
    WriteBytes(pdf, PdfBytes());

    test::UserScript script;
    script.chooseInFileDialog(pdf);
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "File", "Open1", script));
    EXPECT_FALSE(script.dialogStayed());
    EXPECT_TRUE(texts().join('|').contains(pdf)) << texts().join(" | ").toStdString();
    ASSERT_EQ(editorsOf(file).size(), 1);
    ed = editorsOf(file).front();
    EXPECT_EQ(ed->Document().PageCount(), pages);
    EXPECT_EQ(window->PageCtrl()->currentWidget(), ed);
    EXPECT_EQ(editors().size(), 1) << "no tab is left for the refused file";

    // A cell of the first data page changed, then File > Save.
    ed->ActivatePage(ed->Document().Page(1));
    ASSERT_NE(ed->CurrentGrid(), nullptr);
    QAbstractItemModel* model = ed->CurrentGrid()->model();
    model->setData(model->index(0, 0), QStringLiteral("7"), Qt::EditRole);
    ASSERT_TRUE(ed->Modified());
    test::UserScript none;
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "File", "Save1", none));
    EXPECT_FALSE(ed->Modified());
    EXPECT_GT(QFileInfo(file).size(), size / 2) << "the saved file holds the pages it had";
    EXPECT_EQ(ed->Document().PageCount(), pages);
}

// A design the designer refuses, double-clicked in the file tree or chosen
// with File > Open, does not become current: the next compile keeps the
// design that was current.
TEST_F(RefusedLoads, ADesignTheDesignerRefusesDoesNotBecomeCurrent)
{
    // A design whose page no screen can show.
    QByteArray bytes = ReadBytes(kResources + QStringLiteral("Samples/lithology1.ldfx"));
    const qsizetype at = bytes.indexOf("<PAGEWIDTH>");
    const qsizetype end = bytes.indexOf("</PAGEWIDTH>", at);
    ASSERT_GT(at, 0);
    bytes.replace(at + 11, end - at - 11, "1e12");
    const QString refused = site + QStringLiteral("wide.ldfx");
    WriteBytes(refused, bytes);
    WriteBytes(site + QStringLiteral("paper.ldfx"), PdfBytes());

    ASSERT_NO_FATAL_FAILURE(start());
    const QString current = site + QStringLiteral("lithology1.ldfx");
    ASSERT_EQ(gLogSettings.FilesFormat, current);
    for (const QString& name : {QStringLiteral("wide.ldfx"), QStringLiteral("paper.ldfx")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(2, name));
        EXPECT_TRUE(texts().join('|').contains(site + name)) << texts().join(" | ").toStdString();
        EXPECT_EQ(gLogSettings.FilesFormat, current);
        EXPECT_EQ(gDesignFileName, current);
        EXPECT_EQ(window->StatusTexts().value(3), current);
    }
    // With the designer's tab closed, the design double-clicked in the file
    // tree is read before it becomes the design of the next compile.
    ASSERT_NE(gCordraftFrm, nullptr);
    ASSERT_TRUE(window->CloseTab(window->PageCtrl()->indexOf(gCordraftFrm), false));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    const auto said = user->messages.size();
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(2, QStringLiteral("paper.ldfx")));
    EXPECT_EQ(gLogSettings.FilesFormat, current);
    EXPECT_EQ(window->StatusTexts().value(3), current);
    EXPECT_GT(user->messages.size(), said);
    EXPECT_TRUE(texts().join('|').contains(site + QStringLiteral("paper.ldfx")));
    // A design that reads is taken.
    WriteBytes(site + QStringLiteral("copy.ldfx"), ReadBytes(current));
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(2, QStringLiteral("copy.ldfx")));
    EXPECT_EQ(gLogSettings.FilesFormat, site + QStringLiteral("copy.ldfx"));
}

// The data editor's own Open of a file another tab holds brings that tab
// forward instead of a second editor of the file; Save As onto it is
// refused, naming the file.
TEST_F(RefusedLoads, AFileHeldByAnotherTabComesForwardAndIsNoSaveAsTarget)
{
    ASSERT_NO_FATAL_FAILURE(start());
    TLogEditFrm* holder = openBorehole();
    ASSERT_NE(holder, nullptr);
    const QString file = site + QStringLiteral("Borehole 1.dat");
    const QByteArray bytes = ReadBytes(file);
    // A second data file in another tab.
    WriteBytes(site + QStringLiteral("Other.dat"), bytes);
    ASSERT_NO_FATAL_FAILURE(doubleClickFileNode(0, QStringLiteral("Other.dat")));
    ASSERT_EQ(editorsOf(site + QStringLiteral("Other.dat")).size(), 1);
    TLogEditFrm* other = editorsOf(site + QStringLiteral("Other.dat")).front();
    ASSERT_NO_FATAL_FAILURE(clickTab(other));

    // File > Open of the held file: its tab comes forward.
    {
        test::UserScript script;
        script.chooseInFileDialog(file);
        ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "File", "Open1", script));
        EXPECT_EQ(editorsOf(file).size(), 1);
        EXPECT_EQ(window->PageCtrl()->currentWidget(), holder);
        EXPECT_EQ(editorsOf(site + QStringLiteral("Other.dat")).size(), 1);
    }
    // The held file's editor modified; the other editor's Save As onto it
    // is refused and writes nothing.
    holder->ActivatePage(holder->Document().Page(1));
    QAbstractItemModel* model = holder->CurrentGrid()->model();
    model->setData(model->index(0, 0), QStringLiteral("kept"), Qt::EditRole);
    ASSERT_TRUE(holder->Modified());
    ASSERT_NO_FATAL_FAILURE(clickTab(other));
    other->SetModified(true);
    {
        test::UserScript script;
        script.chooseInFileDialog(file);
        ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "File", "SaveAs1", script));
    }
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(other->FileName(), site + QStringLiteral("Other.dat"));
    EXPECT_TRUE(other->Modified());
    EXPECT_EQ(editorsOf(file).size(), 1);
    EXPECT_TRUE(texts().join('|').contains(file)) << texts().join(" | ").toStdString();
    EXPECT_TRUE(holder->Modified());
}

// A borehole of the project database compiled twice from the file tree:
// each viewer shows a log of its own, so closing the first leaves the
// second one's log. The borehole is ticked in the tree, then the tree's
// popup menu (a right click) > Compile Selected Files and OK in the
// compile's options, twice.
TEST_F(RefusedLoads, ADatabaseBoreholeCompiledTwiceGivesEachViewerItsOwnLog)
{
    auto db = projectdb::Build(QStringLiteral("Site.mdb"));
    ASSERT_NO_FATAL_FAILURE(start());
    const QString mdb = site + QStringLiteral("Site.mdb");
    WriteBytes(mdb, "registered in memory");
    plat::JetDatabase::Register(mdb, db);
    struct Unregister {
        QString mdb;
        ~Unregister() { plat::JetDatabase::Register(mdb, nullptr); }
    } unregister{mdb};
    window->FolderEdChange();
    // B-2: the borehole whose sections name no picture file.
    const QString borehole = QStringLiteral("B-2");
    QTreeWidgetItem* node = window->FileNode(1, borehole);
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = window->FileTv();
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(node);
    QCoreApplication::processEvents();
    const QPoint at = tree->viewport()->mapTo(window.get(), tree->visualItemRect(node).center());
    // The borehole made current with a click and ticked with the space bar.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(tree->currentItem(), node);
    if (node->checkState(0) != Qt::Checked)
        QTest::keyClick(tree, Qt::Key_Space);
    ASSERT_EQ(node->checkState(0), Qt::Checked);

    const auto before = window->Viewers().size();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        test::UserScript script;
        script.chooseInPopup(QStringLiteral("Compile Selected Files"));
        script.then([] { return dynamic_cast<TOptionsFrm*>(QApplication::activeModalWidget()) != nullptr; },
                    [] {
                        auto* d = dynamic_cast<TOptionsFrm*>(QApplication::activeModalWidget());
                        for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                            if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                                test::ClickButton(ok);
                    });
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
        EXPECT_TRUE(test::RunUntil([&] { return script.done() && !QApplication::activeModalWidget(); }, 20000))
            << texts().join(" | ").toStdString();
        ASSERT_TRUE(test::RunUntil([&] { return window->Viewers().size() == before + run + 1; }, 20000))
            << texts().join(" | ").toStdString();
    }
    const QList<TCorscopeFrm*> viewers = window->Viewers();
    TCorscopeFrm* first = viewers.back();
    TCorscopeFrm* second = viewers.front();
    ASSERT_NE(first, second);
    EXPECT_NE(first->FileName.toLower().toStdString(), second->FileName.toLower().toStdString());
    const QString firstLog = first->FileName;
    const QString secondLog = second->FileName;
    ASSERT_TRUE(QFile::exists(firstLog));
    ASSERT_TRUE(QFile::exists(secondLog));
    const QByteArray secondBytes = ReadBytes(secondLog);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(secondLog)) << "closing one viewer leaves the other's log";
    EXPECT_EQ(ReadBytes(secondLog), secondBytes);
    EXPECT_FALSE(second->NoPages);
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keyword editor > File > Append To Current File: the appended keywords are
// a change; Cancel asks whether to save them.
TEST_F(RefusedLoads, AppendedKeywordsAreAChangeCancelAsksAbout)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString more = dir.filePath(QStringLiteral("more.key"));
    QFile::copy(gLogSettings.FilesKeyWords, more);
    QPointer<TKeyEditDlg> seen;
    int countBefore = -1, countAfter = -1;
    bool modified = false;
    test::UserScript script;
    script.then([] { return dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget()) != nullptr; },
                [&] {
                    seen = dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget());
                    countBefore = seen->findChild<QListWidget*>()->count();
                    for (QPushButton* b : seen->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("&File"))
                            test::ClickButton(b);
                });
    script.chooseInPopup(QStringLiteral("Append To Current File"));
    script.chooseInFileDialog(more);
    script.then([&] { return seen && QApplication::activeModalWidget() == seen.data(); },
                [&] {
                    countAfter = seen->findChild<QListWidget*>()->count();
                    modified = seen->Modified();
                    user->answer = plat::ansNo;
                    for (QPushButton* b : seen->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Tools", "KeywordEditorA", script));
    user->answer.reset();
    EXPECT_GT(countBefore, 0);
    EXPECT_EQ(countAfter, 2 * countBefore);
    EXPECT_TRUE(modified);
    EXPECT_TRUE(texts().contains(QStringLiteral("Save modifications to the current Keyword file?")))
        << texts().join(" | ").toStdString();
}

// The keyword editor's Open after an Append, answered Yes to the save
// question, when the list cannot be saved (its file's name is now a folder's):
// the save says why, and the Open does not happen, so the appended keywords
// are still there and still a change; Cancel then asks again.
TEST_F(RefusedLoads, KeywordsThatCouldNotBeSavedAreKeptWhenAnotherFileIsOpened)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString keyFile = gLogSettings.FilesKeyWords;
    const QByteArray keyBytes = ReadBytes(keyFile);
    const QString more = dir.filePath(QStringLiteral("more.key"));
    const QString other = dir.filePath(QStringLiteral("other.key"));
    QFile::copy(keyFile, more);
    QFile::copy(keyFile, other);
    QPointer<TKeyEditDlg> seen;
    int countBefore = -1, countAfterAppend = -1, countAfterOpen = -1;
    bool modifiedAfterOpen = false;
    const auto fileButton = [&seen] {
        for (QPushButton* b : seen->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&File"))
                test::ClickButton(b);
    };
    test::UserScript script;
    script.then([] { return dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget()) != nullptr; },
                [&] {
                    seen = dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget());
                    countBefore = seen->findChild<QListWidget*>()->count();
                    fileButton();
                });
    script.chooseInPopup(QStringLiteral("Append To Current File"));
    script.chooseInFileDialog(more);
    script.then([&] { return seen && QApplication::activeModalWidget() == seen.data(); },
                [&] {
                    countAfterAppend = seen->findChild<QListWidget*>()->count();
                    // The list's own file can no longer be written.
                    QFile::remove(keyFile);
                    QDir().mkpath(keyFile);
                    user->answer = plat::ansYes;
                    fileButton();
                });
    script.chooseInPopup(QStringLiteral("Open"));
    script.chooseInFileDialog(other);
    script.then([&] { return seen && QApplication::activeModalWidget() == seen.data(); },
                [&] {
                    countAfterOpen = seen->findChild<QListWidget*>()->count();
                    modifiedAfterOpen = seen->Modified();
                    user->answer = plat::ansNo;
                    for (QPushButton* b : seen->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Tools", "KeywordEditorA", script));
    user->answer.reset();
    QDir(keyFile).removeRecursively();
    WriteBytes(keyFile, keyBytes);
    EXPECT_GT(countBefore, 0);
    EXPECT_EQ(countAfterAppend, 2 * countBefore);
    EXPECT_EQ(countAfterOpen, 2 * countBefore) << texts().join(" | ").toStdString();
    EXPECT_TRUE(modifiedAfterOpen);
    EXPECT_EQ(texts().count(QStringLiteral("Save modifications to the current Keyword file?")), 2)
        << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts().join('|').contains(QDir::toNativeSeparators(keyFile)) || texts().join('|').contains(keyFile))
        << texts().join(" | ").toStdString();
}

// An empty viewer has nothing to save: its Open and its closing ask
// nothing.
TEST_F(RefusedLoads, AnEmptyViewerAsksNothingOnOpenAndClose)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString log = compiledLog(QStringLiteral("well.qnt"));
    ASSERT_TRUE(QFile::exists(log));
    // File > New > Corscope... from the data editor's File menu.
    const auto before = window->Viewers().size();
    ASSERT_NE(openBorehole(), nullptr);
    test::UserScript none;
    ASSERT_NO_FATAL_FAILURE(runSubMenu(window.get(), "File", "New", "Corscope", none));
    ASSERT_EQ(window->Viewers().size(), before + 1);
    TCorscopeFrm* v = window->Viewers().front();
    for (TCorscopeFrm* c : window->Viewers())
        if (c->FileName.isEmpty())
            v = c;
    ASSERT_TRUE(v->FileName.isEmpty());
    ASSERT_TRUE(test::RunUntil([v] { return v->isVisible(); }));
    const auto asked = [this] {
        int n = 0;
        for (const QString& t : texts())
            n += t.contains(QStringLiteral("Do you want to save the current plot")) ? 1 : 0;
        return n;
    };
    // File > Open, the log chosen in the file dialog. Every question takes
    // its default answer (the printer's page differs from the log's: the
    // page is kept as the log has it).
    {
        test::UserScript script;
        script.chooseInFileDialog(log);
        ASSERT_NO_FATAL_FAILURE(runMenu(v, "File", "Open1", script));
    }
    EXPECT_EQ(asked(), 0) << texts().join(" | ").toStdString();
    EXPECT_EQ(v->FileName, log) << "the log opened";
    // A second empty viewer closed with File > Close.
    ASSERT_NO_FATAL_FAILURE(runSubMenu(window.get(), "File", "New", "Corscope", none));
    TCorscopeFrm* empty = nullptr;
    for (TCorscopeFrm* c : window->Viewers())
        if (c->FileName.isEmpty())
            empty = c;
    ASSERT_NE(empty, nullptr);
    QPointer<TCorscopeFrm> gone(empty);
    ASSERT_TRUE(test::RunUntil([empty] { return empty->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(runMenu(empty, "File", "Exit1", none));
    EXPECT_TRUE(test::RunUntil([&] { return !gone || !gone->isVisible(); }));
    EXPECT_EQ(asked(), 0) << texts().join(" | ").toStdString();
}

// Every load command of the log program, each given every refused file:
// what is open stays as it was, and Save writes what it wrote before.
TEST_F(RefusedLoads, EveryLoadCommandLeavesWhatIsOpenAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString data = site + QStringLiteral("Borehole 1.dat");
    const QString design = site + QStringLiteral("lithology1.ldfx");
    const QString log = compiledLog(QStringLiteral("well.qnt"));
    const QString keyFile = gLogSettings.FilesKeyWords;
    TLogEditFrm* ed = openBorehole();
    ASSERT_NE(ed, nullptr);
    const QString otherDat = site + QStringLiteral("Spare.dat");
    WriteBytes(otherDat, ReadBytes(data));
    const QList<TCorscopeFrm*> shown = window->OpenLogFiles({log});
    ASSERT_EQ(shown.size(), 1);
    QPointer<TCorscopeFrm> viewer(shown.front());

    // The data editor: its document as Save writes it.
    const auto editorHeld = [&] {
        Held h;
        TLogEditFrm* e = editorsOf(data).value(0);
        if (!e)
            return h;
        h.name = e->FileName();
        h.caption = window->PageCtrl()->tabText(window->PageCtrl()->indexOf(e));
        h.modified = e->Modified();
        h.design = gLogSettings.FilesFormat;
        h.count = int(editors().size());
        clickTab(e);
        test::UserScript none;
        runMenu(window.get(), "File", "Save1", none);
        h.saved = ReadBytes(data);
        return h;
    };
    // The designer: its design as Save writes it.
    const auto designerHeld = [&] {
        Held h;
        h.name = gDesignFileName;
        h.design = gLogSettings.FilesFormat;
        h.modified = !gDesignSaved;
        h.caption = window->PageCtrl()->tabText(window->PageCtrl()->indexOf(gCordraftFrm));
        clickTab(gCordraftFrm);
        test::UserScript none;
        runMenu(window.get(), "File", "Save1", none);
        h.saved = ReadBytes(design);
        return h;
    };
    // The viewer: the log it shows and the file of that log.
    const auto viewerHeld = [&] {
        Held h;
        if (!viewer)
            return h;
        h.name = viewer->FileName;
        h.caption = viewer->windowTitle();
        h.modified = !viewer->Saved;
        h.count = viewer->NoPages ? 0 : 1;
        h.saved = ReadBytes(log);
        return h;
    };
    // The keyword editor as it is shown again after the command.
    struct KeyRun {
        Held held;
    };

    struct Command {
        const char* name;
        QString ext;
        QString sample;
        std::function<Held()> held;
        std::function<void(const QString& file, test::UserScript& script)> run;
    };
    const auto editorMenu = [&](const char* item) {
        return [&, item](const QString& file, test::UserScript& script) {
            if (TLogEditFrm* e = editorsOf(data).value(0))
                clickTab(e);
            script.chooseInFileDialog(file);
            runMenu(window.get(), "File", item, script);
        };
    };
    const auto editorImport = [&](const char* item) {
        return [&, item](const QString& file, test::UserScript& script) {
            if (TLogEditFrm* e = editorsOf(data).value(0))
                clickTab(e);
            script.chooseInFileDialog(file);
            runSubMenu(window.get(), "File", "Import", item, script);
        };
    };
    const auto viewerMenu = [&](const char* item) {
        return [&, item](const QString& file, test::UserScript& script) {
            ASSERT_TRUE(viewer);
            viewer->activateWindow();
            script.chooseInFileDialog(file);
            runMenu(viewer.data(), "File", item, script);
        };
    };
    // The keyword editor opened from Tools, its File button's item chosen,
    // the file chosen; then what it holds, and OK (which saves the list).
    Held keyHeld;
    const auto keywordMenu = [&](const char* item) {
        return [&, item](const QString& file, test::UserScript& script) {
            keyHeld = {};
            QPointer<TKeyEditDlg> seen;
            const auto fileButton = [&seen] {
                for (QPushButton* b : seen->findChildren<QPushButton*>())
                    if (b->text() == QStringLiteral("&File"))
                        test::ClickButton(b);
            };
            script.then([] { return dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget()) != nullptr; },
                        [&seen, fileButton] {
                            seen = dynamic_cast<TKeyEditDlg*>(QApplication::activeModalWidget());
                            fileButton();
                        });
            if (!file.isEmpty()) {
                script.chooseInPopup(QString::fromLatin1(item));
                script.chooseInFileDialog(file);
                script.then([&seen] { return seen && QApplication::activeModalWidget() == seen.data(); },
                            [fileButton] { fileButton(); });
            }
            script.then([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
                        [&seen, &keyHeld] {
                            keyHeld.caption = seen->windowTitle();
                            keyHeld.modified = seen->Modified();
                            keyHeld.count = seen->findChild<QListWidget*>()->count();
                            keyHeld.name = gLogSettings.FilesKeyWords;
                        });
            script.chooseInPopup(QStringLiteral("Save"));
            script.then([&seen] { return seen && QApplication::activeModalWidget() == seen.data(); },
                        [&seen] {
                            for (QPushButton* b : seen->findChildren<QPushButton*>())
                                if (b->text() == QStringLiteral("Cancel"))
                                    test::ClickButton(b);
                        });
            runMenu(window.get(), "Tools", "KeywordEditorA", script);
            keyHeld.saved = ReadBytes(keyFile);
        };
    };
    const auto keywordHeld = [&] {
        test::UserScript script;
        keywordMenu("")(QString(), script);
        return keyHeld;
    };

    // A library window opened from Tools, its File button's Open chosen,
    // the file chosen; then its caption, OK, and the library the program
    // uses from then on with its bytes.
    Held libraryHeld;
    const auto libraryMenu = [&](const char* tool, QString* setting) {
        return [&, tool, setting](const QString& file, test::UserScript& script) {
            libraryHeld = {};
            QPointer<QDialog> seen;
            const auto isLibrary = [] {
                QWidget* w = QApplication::activeModalWidget();
                return dynamic_cast<TPatternDlg*>(w) != nullptr || dynamic_cast<TSymbolDialog*>(w) != nullptr;
            };
            script.then(isLibrary, [&seen, file] {
                seen = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (file.isEmpty())
                    return;
                for (QPushButton* b : seen->findChildren<QPushButton*>(QStringLiteral("FileBtn")))
                    if (b->isVisible())
                        test::ClickButton(b);
            });
            if (!file.isEmpty()) {
                script.chooseInPopup(QStringLiteral("Open"));
                script.chooseInFileDialog(file);
            }
            script.then([&seen] { return seen && QApplication::activeModalWidget() == seen.data(); },
                        [&seen, &libraryHeld] {
                            libraryHeld.caption = seen->windowTitle();
                            if (QPushButton* ok = seen->findChild<QPushButton*>(QStringLiteral("OKBtn")))
                                test::ClickButton(ok);
                        });
            runMenu(window.get(), "Tools", tool, script);
            libraryHeld.name = *setting;
            libraryHeld.saved = ReadBytes(*setting);
        };
    };
    const auto libraryHeldOf = [&](const char* tool, QString* setting) {
        return [&, tool, setting] {
            test::UserScript script;
            libraryMenu(tool, setting)(QString(), script);
            return libraryHeld;
        };
    };

    // An import of the data editor whose dialog takes the file in a field:
    // the file typed there, the dialog's button clicked; a dialog that
    // refuses the file and stays is left with Cancel.
    const auto importDialog = [&]<class D>(const char* item, QLineEdit* (*field)(D*), QPushButton* (*go)(D*)) {
        return [&, item, field, go](const QString& file, test::UserScript& script) {
            if (TLogEditFrm* e = editorsOf(data).value(0))
                clickTab(e);
            auto clock = std::make_shared<QElapsedTimer>();
            auto seen = std::make_shared<QPointer<QDialog>>();
            script.then([] { return dynamic_cast<D*>(QApplication::activeModalWidget()) != nullptr; },
                        [file, field, go, clock, seen] {
                            auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
                            *seen = d;
                            QLineEdit* edit = field(d);
                            edit->setFocus();
                            edit->selectAll();
                            QTest::keyClicks(edit, file);
                            clock->start();
                            if (QPushButton* b = go(d))
                                test::ClickButton(b);
                        });
            script.then([clock, seen] { return !*seen || QApplication::activeModalWidget() != seen->data() ||
                                               clock->elapsed() > 400; },
                        [seen] {
                            QDialog* d = seen->data();
                            if (!d || QApplication::activeModalWidget() != d)
                                return;
                            for (QPushButton* b : d->findChildren<QPushButton*>())
                                if (test::PlainMenuTitle(b->text()) == QStringLiteral("Cancel")) {
                                    test::ClickButton(b);
                                    return;
                                }
                            d->reject();
                        });
            runSubMenu(window.get(), "File", "Import", item, script);
        };
    };

    const QList<Command> commands{
        {"Data editor: File > Open", ".dat", QString(), editorHeld, editorMenu("Open1")},
        {"Data editor: File > Import > Terravex Boreholes", ".bh", QString(), editorHeld,
         editorImport("Terravex Boreholes")},
        {"Data editor: File > Import > Excel", ".xlsx", QString(), editorHeld, editorImport("Excel")},
        {"Data editor: File > Import > Text (ASCII), the file typed into the import's file field, OK", ".txt",
         QString(), editorHeld,
         importDialog.operator()<TImportFrm>("Text (ASCII)", [](TImportFrm* d) { return d->ImportEd; },
                                             [](TImportFrm* d) {
                                                 for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                                                     if (QPushButton* ok = box->button(QDialogButtonBox::Ok))
                                                         return ok;
                                                 return static_cast<QPushButton*>(nullptr);
                                             })},
        {"Data editor: File > Import > DBF, the file typed into the import's file field, Next", ".dbf", QString(),
         editorHeld,
         importDialog.operator()<TDBFImportFrm>("DBF", [](TDBFImportFrm* d) { return d->FilenameEd; },
                                                [](TDBFImportFrm* d) { return d->NextBtn; })},
        {"Data editor: File > Import > LAS, the file typed into the wizard's file field, Next", ".las", QString(),
         editorHeld,
         importDialog.operator()<TLASImportDlg>("LAS",
                                                [](TLASImportDlg* d) {
                                                    // The first page's only field: the file.
                                                    for (QLineEdit* e : d->findChildren<QLineEdit*>())
                                                        if (e->isVisible())
                                                            return e;
                                                    return static_cast<QLineEdit*>(nullptr);
                                                },
                                                [](TLASImportDlg* d) {
                                                    for (QPushButton* b : d->findChildren<QPushButton*>())
                                                        if (b->isVisible() && test::PlainMenuTitle(b->text()) == "Next")
                                                            return b;
                                                    return static_cast<QPushButton*>(nullptr);
                                                })},
        {"Data editor: Data > Update Data Template From Cordraft, the current design refused", ".ldfx", design,
         editorHeld,
         [&](const QString& file, test::UserScript& script) {
             if (TLogEditFrm* e = editorsOf(data).value(0))
                 clickTab(e);
             // The design named as current by the settings (as a design
             // changed on disk since it was taken is) is read for the
             // template; the refusal leaves the tables as they were.
             const QString current = gLogSettings.FilesFormat;
             gLogSettings.FilesFormat = file;
             runMenu(window.get(), "Data", "UpdateDataTabs", script);
             gLogSettings.FilesFormat = current;
         }},
        {"Data editor: File > Reopen", ".dat", QString(), editorHeld,
         [&](const QString& file, test::UserScript& script) {
             if (TLogEditFrm* e = editorsOf(data).value(0))
                 clickTab(e);
             window->AddToHistory(file);
             runSubMenu(window.get(), "File", "Reopen", QFileInfo(file).fileName(), script);
         }},
        {"Designer: File > Open", ".ldfx", design, designerHeld,
         [&](const QString& file, test::UserScript& script) {
             clickTab(gCordraftFrm);
             script.chooseInFileDialog(file);
             runMenu(window.get(), "File", "Open2", script);
         }},
        {"Designer: File > Reopen", ".ldfx", design, designerHeld,
         [&](const QString& file, test::UserScript& script) {
             clickTab(gCordraftFrm);
             gCordraftFrm->AddToHistory(file);
             gCordraftFrm->AddToHistory(design);
             runSubMenu(window.get(), "File", "Reopen", QFileInfo(file).fileName(), script);
         }},
        {"Main window: a design double-clicked in the file tree", ".ldfx", design, designerHeld,
         [&](const QString& file, test::UserScript&) {
             // The file tree lists the site's files: the refused one is
             // copied in for the double click and goes again.
             const QString inSite = site + QStringLiteral("refused-") + QFileInfo(file).fileName();
             if (!QFileInfo(file).isFile())
                 return; // a folder or a pipe is no design the tree lists
             QFile::copy(file, inSite);
             doubleClickFileNode(2, QFileInfo(inSite).fileName());
             QFile::remove(inSite);
             window->FolderEdChange();
         }},
        {"Main window: a data file double-clicked in the file tree", ".dat", QString(), editorHeld,
         [&](const QString& file, test::UserScript&) {
             const QString inSite = site + QStringLiteral("refused-") + QFileInfo(file).fileName();
             if (!QFileInfo(file).isFile())
                 return;
             QFile::copy(file, inSite);
             doubleClickFileNode(0, QFileInfo(inSite).fileName());
             QFile::remove(inSite);
             window->FolderEdChange();
         }},
        {"Viewer: File > Open", ".qnt", log, viewerHeld, viewerMenu("Open1")},
        {"Viewer: File > Open with Page Dimensions", ".qnt", log, viewerHeld, viewerMenu("OpenwithPageDimensions1")},
        // A library's records have a fixed size: a file cut at a record's
        // end reads as a shorter library, so these rows have no cut file.
        {"Pattern editor (Tools > Pattern Editor): File > Open", ".pat", QString(),
         libraryHeldOf("PatternEditorA", &gLogSettings.FilesVectorPatterns),
         libraryMenu("PatternEditorA", &gLogSettings.FilesVectorPatterns)},
        {"Symbol editor (Tools > SymbolEditor): File > Open", ".sym", QString(),
         libraryHeldOf("SymbolEditorA", &gLogSettings.FilesVectorSymbols),
         libraryMenu("SymbolEditorA", &gLogSettings.FilesVectorSymbols)},
        {"Keyword editor: File > Open", ".key", QString(), keywordHeld, keywordMenu("Open")},
        {"Keyword editor: File > Append To Current File", ".key", QString(), keywordHeld,
         keywordMenu("Append To Current File")},
    };

    int folderIndex = 0;
    std::vector<std::unique_ptr<test::PipeFeeder>> pipes;
    for (const Command& c : commands) {
        const QList<RefusedFile> files =
            MakeRefusedFiles(dir.filePath(QStringLiteral("refused%1").arg(folderIndex++)), c.ext, c.sample, pipes);
        for (const RefusedFile& f : files) {
            SCOPED_TRACE(std::string(c.name) + " given " + f.what + " (" + f.path.toStdString() + ")");
            const Held before = c.held();
            const auto messages = user->messages.size();
            test::UserScript script;
            c.run(f.path, script);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(test::RunUntil([&] { return !QApplication::activeModalWidget(); }, 5000));
            const Held after = c.held();
            EXPECT_EQ(after, before);
            // A refusal the dialog made itself (a folder is entered, not
            // chosen) needs no message; every other one names the file.
            if (!script.dialogStayed() && QFileInfo(f.path).isFile()) {
                QStringList said;
                for (auto i = messages; i < user->messages.size(); ++i)
                    said << user->messages[i].text;
                EXPECT_TRUE(said.join('|').contains(QFileInfo(f.path).fileName())) << said.join(" | ").toStdString();
            }
            ASSERT_TRUE(viewer) << "the viewer stays";
        }
    }
}

namespace {

// The modal dialog of type D on the screen, or none.
template <class D>
D* ModalOf()
{
    return dynamic_cast<D*>(QApplication::activeModalWidget());
}

// The messages from `from` up to `to` that name `file`.
std::vector<plat::Message> MessagesNaming(const std::vector<plat::Message>& all, std::size_t from, const QString& file,
                                          std::size_t to = std::size_t(-1))
{
    std::vector<plat::Message> out;
    for (std::size_t i = from; i < std::min(to, all.size()); ++i)
        if (all[i].text.contains(file) || all[i].windowLines.join('\n').contains(file))
            out.push_back(all[i]);
    return out;
}

// A refusal of a user's file: one warning naming it, with OK only (no offer
// to end the program).
void ExpectOneWarningNaming(const std::vector<plat::Message>& all, std::size_t from, const QString& file,
                            std::size_t to = std::size_t(-1))
{
    const std::vector<plat::Message> said = MessagesNaming(all, from, file, to);
    ASSERT_EQ(said.size(), 1u) << file.toStdString();
    EXPECT_EQ(said[0].kind, plat::MessageKind::Warning) << said[0].text.toStdString();
    EXPECT_EQ(said[0].buttons, unsigned(plat::ansOk)) << said[0].text.toStdString();
}

} // namespace

// Log > Batch Compile > Load of a file that is no batch list (a log design,
// a PDF, a file shorter than one row) keeps the list and the name Save
// proposes and refuses the file with a warning naming it; a cancelled Load
// changes nothing either. Save onto a file that is not the list's own asks
// first, and No leaves that file byte for byte.
TEST_F(RefusedLoads, BatchLoadKeepsTheListAndSaveAsksBeforeReplacingAnotherFile)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(openBorehole(), nullptr);
    const QString list = site + QStringLiteral("wells.btc");
    TBatchList rows(2, NewBatchRow(gLogSettings));
    rows[0].dataFile = site + QStringLiteral("Borehole 1.dat");
    rows[1].dataFile = site + QStringLiteral("Borehole 2.dat");
    WriteBatchListFile(list, rows);
    const QString design = site + QStringLiteral("lithology1.ldfx");
    const QByteArray designBytes = ReadBytes(design);
    const QString pdf = dir.filePath(QStringLiteral("manual.pdf"));
    WriteBytes(pdf, PdfBytes());
    const QString cut = dir.filePath(QStringLiteral("cut.btc"));
    WriteBytes(cut, QByteArray("2005") + QByteArray(400, '\0'));
    const QList<QString> refused{design, pdf, cut};

    QPointer<TBatchFrm> seen;
    QList<QPair<int, QString>> held; // rows and caption after each step
    const auto tool = [&seen](const QString& text) { test::ClickToolBarButton(seen, text); };
    const auto back = [&seen] { return seen && QApplication::activeModalWidget() == seen.data(); };
    const auto note = [&] { held << qMakePair(int(seen->List.size()), seen->windowTitle()); };
    std::vector<std::size_t> before;
    test::UserScript script;
    script.then([] { return ModalOf<TBatchFrm>() != nullptr; },
                [&] {
                    seen = ModalOf<TBatchFrm>();
                    tool(QStringLiteral("Load"));
                });
    script.chooseInFileDialog(list);
    for (const QString& f : refused) {
        script.then(back, [&] {
            note();
            before.push_back(user->messages.size());
            tool(QStringLiteral("Load"));
        });
        // Under "All Files", as a user shows a file the type box hides.
        script.then([] { return test::UserScript::FileDialog() != nullptr; },
                    [f] { test::ChooseInFileDialog(test::UserScript::FileDialog(), QStringLiteral("All Files (*)"), f); });
    }
    // Load, and Cancel in the file dialog.
    script.then(back, [&] {
        note();
        tool(QStringLiteral("Load"));
    });
    script.then([] { return test::UserScript::FileDialog() != nullptr; },
                [] { test::ClickButton(test::FileDialogButton(test::UserScript::FileDialog(), QDialogButtonBox::Cancel)); });
    // Save onto the design: the question, answered No by default.
    script.then(back, [&] {
        note();
        before.push_back(user->messages.size());
        tool(QStringLiteral("Save"));
    });
    script.chooseInFileDialog(design);
    script.then(back, [&] {
        note();
        for (QPushButton* b : seen->findChildren<QPushButton*>())
            if (test::PlainMenuTitle(b->text()) == QStringLiteral("Cancel"))
                test::ClickButton(b);
    });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Log", "BatchCompile1", script));

    const QPair<int, QString> loaded(2, QStringLiteral("Batch Compile - ") + list);
    ASSERT_EQ(held.size(), 6) << texts().join(" | ").toStdString();
    for (int i = 0; i < held.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(held[i].first, loaded.first);
        EXPECT_EQ(held[i].second.toStdString(), loaded.second.toStdString());
    }
    ASSERT_EQ(before.size(), refused.size() + 1);
    for (int i = 0; i < refused.size(); ++i) {
        SCOPED_TRACE(refused[i].toStdString());
        ExpectOneWarningNaming(user->messages, before[std::size_t(i)], refused[i], before[std::size_t(i) + 1]);
    }
    // The question came through the program's message layer, and No kept
    // the design.
    const std::vector<plat::Message> asked = MessagesNaming(user->messages, before.back(), design);
    ASSERT_EQ(asked.size(), 1u) << texts().join(" | ").toStdString();
    EXPECT_EQ(asked[0].buttons, unsigned(plat::ansYes | plat::ansNo));
    EXPECT_EQ(ReadBytes(design), designBytes);
}

// Log > Batch Compile: a list loaded, a row deleted, then Load. The program
// asks first whether to save the changed list (Yes, No and Cancel); Cancel,
// the answer nobody gives, keeps the list as it was edited and opens no
// file dialog. No goes on to the file dialog and loads the file.
TEST_F(RefusedLoads, BatchLoadAsksBeforeDroppingEditedRows)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NE(openBorehole(), nullptr);
    const QString list = site + QStringLiteral("wells.btc");
    TBatchList rows(3, NewBatchRow(gLogSettings));
    for (int i = 0; i < 3; ++i)
        rows[std::size_t(i)].dataFile = site + QStringLiteral("Borehole %1.dat").arg(i + 1);
    WriteBatchListFile(list, rows);

    QPointer<TBatchFrm> seen;
    const auto tool = [&seen](const QString& text) { test::ClickToolBarButton(seen, text); };
    const auto back = [&seen] { return seen && QApplication::activeModalWidget() == seen.data(); };
    std::size_t beforeLoad = 0;
    int rowsAfterCancel = -1;
    bool fileDialogWithoutQuestion = false;
    test::UserScript script;
    script.then([] { return ModalOf<TBatchFrm>() != nullptr; },
                [&] {
                    seen = ModalOf<TBatchFrm>();
                    tool(QStringLiteral("Load"));
                });
    script.chooseInFileDialog(list);
    // Delete (its own question is answered Yes by default), then Load.
    script.then([&] { return back() && seen->List.size() == 3; }, [&] { tool(QStringLiteral("Delete")); });
    script.then([&] { return back() && seen->List.size() == 2; },
                [&] {
                    beforeLoad = user->messages.size();
                    user->answer = plat::ansCancel;
                    tool(QStringLiteral("Load"));
                });
    // Cancel: back at the list at once, no file dialog.
    script.then([&] { return back() || test::UserScript::FileDialog() != nullptr; },
                [&] {
                    if (QFileDialog* d = test::UserScript::FileDialog()) {
                        fileDialogWithoutQuestion = true;
                        test::ClickButton(test::FileDialogButton(d, QDialogButtonBox::Cancel));
                    }
                });
    script.then(back, [&] {
        rowsAfterCancel = int(seen->List.size());
        user->answer = plat::ansNo;
        tool(QStringLiteral("Load"));
    });
    script.chooseInFileDialog(list);
    script.then([&] { return back() && seen->List.size() == 3; },
                [&] {
                    for (QPushButton* b : seen->findChildren<QPushButton*>())
                        if (test::PlainMenuTitle(b->text()) == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Log", "BatchCompile1", script));

    EXPECT_FALSE(fileDialogWithoutQuestion) << "Load went to the file dialog without a question";
    EXPECT_EQ(rowsAfterCancel, 2) << "Cancel kept the edited list";
    ASSERT_GT(user->messages.size(), beforeLoad) << texts().join(" | ").toStdString();
    const plat::Message& asked = user->messages[beforeLoad];
    EXPECT_EQ(asked.kind, plat::MessageKind::Confirmation) << asked.text.toStdString();
    EXPECT_EQ(asked.buttons, unsigned(plat::ansYes | plat::ansNo | plat::ansCancel)) << asked.text.toStdString();
    EXPECT_EQ(asked.defaultAnswer, plat::ansCancel);
    EXPECT_TRUE(asked.text.contains(QStringLiteral("save changes"))) << asked.text.toStdString();
}

// Tools > Pattern Editor > File > Import Patterns of a file of random bytes,
// From 1 To 1000: the source is refused by name before one record is
// written, and the program's pattern library stays byte for byte.
TEST_F(RefusedLoads, ImportPatternsOfRandomBytesWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString library = gLogSettings.FilesVectorPatterns;
    const QByteArray libraryBytes = ReadBytes(library);
    ASSERT_FALSE(libraryBytes.isEmpty());
    const QString junk = dir.filePath(QStringLiteral("noise.pat"));
    QByteArray noise(20000, '\0');
    quint32 x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x & 0xFF);
    }
    WriteBytes(junk, noise);

    QPointer<TPatternDlg> seen;
    QPointer<TImportPatternsFrm> import;
    std::size_t before = 0;
    test::UserScript script;
    script.then([] { return ModalOf<TPatternDlg>() != nullptr; },
                [&] {
                    seen = ModalOf<TPatternDlg>();
                    test::ClickButton(seen->findChild<QPushButton*>(QStringLiteral("FileBtn")));
                });
    script.chooseInPopup(QStringLiteral("Import Patterns"));
    script.then([] { return ModalOf<TImportPatternsFrm>() != nullptr; },
                [&] {
                    import = ModalOf<TImportPatternsFrm>();
                    test::ClickButton(import->findChild<QPushButton*>(QStringLiteral("BrowseBtn")));
                });
    script.chooseInFileDialog(junk);
    script.then([&] { return import && QApplication::activeModalWidget() == import.data(); },
                [&] {
                    before = user->messages.size();
                    test::ClickButton(import->OKBtn);
                });
    // The import refused stays open: Cancel; then Cancel in the editor.
    script.then([&] { return seen && QApplication::activeModalWidget() != nullptr; },
                [&] {
                    if (import && QApplication::activeModalWidget() == import.data())
                        test::ClickButton(import->findChild<QPushButton*>(QStringLiteral("CancelBtn")));
                });
    script.then([&] { return seen && QApplication::activeModalWidget() == seen.data(); },
                [&] {
                    if (QPushButton* cancel = seen->findChild<QPushButton*>(QStringLiteral("CancelBtn")))
                        test::ClickButton(cancel);
                    else
                        seen->reject();
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Tools", "PatternEditorA", script));
    EXPECT_EQ(gLogSettings.FilesVectorPatterns, library);
    EXPECT_TRUE(ReadBytes(library) == libraryBytes) << "the program's pattern library was written";
    ExpectOneWarningNaming(user->messages, before, junk);
}

// Keyword editor > File > Import > "Corvane98, 97 + 1" of a PDF: the PDF is
// refused by name before anything is written; the keyword file, the
// caption and the program's keyword file stay.
TEST_F(RefusedLoads, TheLegacyKeywordImportRefusesAPdfBeforeWritingAnything)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString keyFile = gLogSettings.FilesKeyWords;
    const QByteArray keyBytes = ReadBytes(keyFile);
    const QString pdf = dir.filePath(QStringLiteral("table.key"));
    WriteBytes(pdf, PdfBytes() + QByteArray(800, 'x'));
    const QString target = dir.filePath(QStringLiteral("imported.key"));

    QPointer<TKeyEditDlg> seen;
    QString captionBefore, captionAfter;
    std::size_t before = 0;
    const auto fileButton = [&seen] {
        for (QPushButton* b : seen->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("&File"))
                test::ClickButton(b);
    };
    QElapsedTimer back;
    test::UserScript script;
    script.then([] { return ModalOf<TKeyEditDlg>() != nullptr; },
                [&] {
                    seen = ModalOf<TKeyEditDlg>();
                    captionBefore = seen->windowTitle();
                    before = user->messages.size();
                    fileButton();
                });
    script.chooseInPopup(QStringLiteral("Import"));
    // The submenu, once it is the popup on the screen.
    const QString legacy = QStringLiteral("Corvane98, 97 + 1");
    script.then(
        [legacy] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return false;
            for (QAction* a : menu->actions())
                if (test::PlainMenuTitle(a->text()) == legacy)
                    return true;
            return false;
        },
        [legacy] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            for (QAction* a : menu->actions())
                if (test::PlainMenuTitle(a->text()) == legacy)
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        });
    script.chooseInFileDialog(pdf);
    // A second file dialog (the import's target) comes only when the PDF
    // was taken; it is answered as a user would.
    script.then(
        [&] {
            if (test::UserScript::FileDialog())
                return true;
            if (!seen || QApplication::activeModalWidget() != seen.data()) {
                back.invalidate();
                return false;
            }
            if (!back.isValid())
                back.start();
            return back.elapsed() > 300;
        },
        [&] {
            if (QFileDialog* d = test::UserScript::FileDialog()) {
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    edit->setText(target);
                test::ClickButton(test::FileDialogButton(d, QDialogButtonBox::Save));
            }
        });
    script.then([&] { return seen && QApplication::activeModalWidget() == seen.data(); },
                [&] {
                    captionAfter = seen->windowTitle();
                    for (QPushButton* b : seen->findChildren<QPushButton*>())
                        if (b->text() == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Tools", "KeywordEditorA", script));
    EXPECT_EQ(gLogSettings.FilesKeyWords, keyFile);
    EXPECT_EQ(ReadBytes(keyFile), keyBytes);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(captionAfter, captionBefore);
    ExpectOneWarningNaming(user->messages, before, pdf);
}

// The designer's question before File > Reopen drops a modified design
// offers Cancel, and Escape answers it: the design and its edits stay.
TEST_F(RefusedLoads, EscapeOnTheDesignersSaveQuestionKeepsTheModifiedDesign)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString current = gDesignFileName;
    ASSERT_FALSE(current.isEmpty());
    const QString other = site + QStringLiteral("other.ldfx");
    WriteBytes(other, ReadBytes(current));
    ASSERT_NE(gCordraftFrm, nullptr);
    clickTab(gCordraftFrm);
    gCordraftFrm->AddToHistory(other);
    gCordraftFrm->AddToHistory(current);
    // An edit not yet saved.
    gDesignSaved = false;

    // The program's own boxes from here on, answered with the keyboard.
    InteractiveResponder boxes;
    plat::SetResponder(&boxes);
    QStringList asked;
    bool offeredCancel = false;
    test::UserScript script;
    script.then([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr; },
                [&] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    asked << box->text();
                    offeredCancel = box->button(QMessageBox::Cancel) != nullptr;
                    QTest::keyClick(box, Qt::Key_Escape);
                });
    // Any box a design opened after it would bring is left the same way.
    QElapsedTimer settle;
    script.then(
        [&settle] {
            if (!settle.isValid())
                settle.start();
            return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr || settle.elapsed() > 500;
        },
        [&asked] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                asked << box->text();
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
    runSubMenu(window.get(), "File", "Reopen", QFileInfo(other).fileName(), script);
    plat::SetResponder(user.get());
    ASSERT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Save modifications"))) << asked[0].toStdString();
    EXPECT_TRUE(offeredCancel);
    EXPECT_EQ(gDesignFileName, current);
    EXPECT_EQ(gLogSettings.FilesFormat, current);
    EXPECT_FALSE(gDesignSaved) << "the edits are still there to save";
    gDesignSaved = true;
}

// The viewer's Open of a file that is no compiled log, or of a log cut
// short, is refused with a warning naming the file and OK only; the
// "Processing" status it showed goes with the refusal.
TEST_F(RefusedLoads, TheViewersRefusalsAreWarningsAndTakeTheStatusDown)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString log = compiledLog(QStringLiteral("well.qnt"));
    const QList<TCorscopeFrm*> shown = window->OpenLogFiles({log});
    ASSERT_EQ(shown.size(), 1);
    QPointer<TCorscopeFrm> viewer(shown.front());
    const QByteArray whole = ReadBytes(log);
    const QString cut = dir.filePath(QStringLiteral("cut.qnt"));
    WriteBytes(cut, whole.left(whole.size() / 2));
    const QString other = dir.filePath(QStringLiteral("data.qnt"));
    WriteBytes(other, ReadBytes(site + QStringLiteral("Borehole 1.dat")));

    struct Status : plat::StatusSink {
        QStringList events;
        void statusMessage(const QString&) override { events << QStringLiteral("message"); }
        void showProgress(double) override {}
        bool cancelRequested() override { return false; }
        void hideStatus() override { events << QStringLiteral("hide"); }
    } status;
    plat::StatusSink* sinkBefore = plat::CurrentStatusSink();
    plat::SetStatusSink(&status);
    for (const QString& file : {cut, other}) {
        SCOPED_TRACE(file.toStdString());
        status.events.clear();
        const std::size_t before = user->messages.size();
        viewer->activateWindow();
        test::UserScript script;
        script.chooseInFileDialog(file);
        runMenu(viewer.data(), "File", "Open1", script);
        ASSERT_TRUE(viewer);
        EXPECT_EQ(viewer->FileName, log);
        ExpectOneWarningNaming(user->messages, before, file);
        if (status.events.contains(QStringLiteral("message")))
            EXPECT_EQ(status.events.last(), QStringLiteral("hide")) << status.events.join(' ').toStdString();
    }
    plat::SetStatusSink(sinkBefore);
}

// The Batch Editor's file fields, reached with Log > Batch Compile and Add:
// they are filled by their "..." buttons only, and look so. A click and keys
// typed into one change nothing, the field shows the window's colour, not
// the white of a field that takes typing, and an empty one says which
// button fills it.
TEST_F(RefusedLoads, TheBatchEditorsFileFieldsLookAsFieldsThatTakeNoTyping)
{
    ASSERT_NO_FATAL_FAILURE(start());
    QPointer<TBatchFrm> batch;
    struct Seen {
        QString name;
        QString before, after, placeholder;
        bool readOnly = false;
        QRgb inside = 0, window = 0, base = 0;
    };
    std::vector<Seen> seen;
    test::UserScript script;
    script.then([] { return ModalOf<TBatchFrm>() != nullptr; },
                [&] {
                    batch = ModalOf<TBatchFrm>();
                    test::ClickToolBarButton(batch, QStringLiteral("Add"));
                });
    script.then([] { return ModalOf<TBatEditFrm>() != nullptr; },
                [&] {
                    TBatEditFrm* e = ModalOf<TBatEditFrm>();
                    const std::pair<const char*, QLineEdit*> fields[] = {
                        {"Data File", e->DataEd}, {"Cordraft File", e->LdfxEd}, {"Output", e->QntEd}};
                    e->OutputCb->setChecked(true);
                    for (auto [name, field] : fields) {
                        Seen s;
                        s.name = QString::fromLatin1(name);
                        s.before = field->text();
                        QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
                        QTest::keyClick(field, Qt::Key_End);
                        QTest::keyClicks(field, QStringLiteral("typed"));
                        s.after = field->text();
                        s.readOnly = field->isReadOnly();
                        s.placeholder = field->placeholderText();
                        // A spot right of any text, inside the frame.
                        const QImage shot = field->grab().toImage();
                        s.inside = shot.pixel(shot.width() - 6, shot.height() / 2);
                        s.window = e->palette().color(QPalette::Active, QPalette::Window).rgb();
                        s.base = e->palette().color(QPalette::Active, QPalette::Base).rgb();
                        seen.push_back(s);
                    }
                    for (QPushButton* b : e->findChildren<QPushButton*>())
                        if (test::PlainMenuTitle(b->text()) == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    script.then([&] { return batch && QApplication::activeModalWidget() == batch.data(); },
                [&] {
                    user->answer = plat::ansNo;
                    for (QPushButton* b : batch->findChildren<QPushButton*>())
                        if (test::PlainMenuTitle(b->text()) == QStringLiteral("Cancel"))
                            test::ClickButton(b);
                });
    ASSERT_NO_FATAL_FAILURE(runMenu(window.get(), "Log", "BatchCompile1", script));
    user->answer.reset();
    ASSERT_EQ(seen.size(), 3u) << texts().join(" | ").toStdString();
    for (const Seen& s : seen) {
        SCOPED_TRACE(s.name.toStdString());
        EXPECT_TRUE(s.readOnly);
        EXPECT_EQ(s.after, s.before);
        ASSERT_NE(s.window, s.base) << "the style draws fields in the window's colour anyway";
        EXPECT_EQ(qGray(s.inside), qGray(s.window)) << std::hex << s.inside << " " << s.window;
        EXPECT_NE(s.inside, s.base);
        EXPECT_TRUE(s.placeholder.contains(QStringLiteral("\"...\""))) << s.placeholder.toStdString();
    }
}

// Data editor: File > Import > Text (ASCII), the file typed into the
// import's file field and OK clicked, of text files the line reader
// refuses: a NUL byte, a file cut in a line, UTF-16 cut in half a
// character. Each is refused with one warning naming the file (and the
// line), and the document stays as Save wrote it; a good file of the same
// rows in UTF-16 imports.
TEST_F(RefusedLoads, TheTextImportRefusesADamagedFileByNameAndLine)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const QString data = site + QStringLiteral("Borehole 1.dat");
    TLogEditFrm* ed = openBorehole();
    ASSERT_NE(ed, nullptr);
    const auto saved = [&] {
        clickTab(ed);
        test::UserScript none;
        runMenu(window.get(), "File", "Save1", none);
        return ReadBytes(data);
    };
    const auto utf16 = [](const QString& text) {
        QByteArray b("\xFF\xFE");
        for (QChar c : text) {
            b.append(char(c.unicode() & 0xFF));
            b.append(char(c.unicode() >> 8));
        }
        return b;
    };
    const QString rows = QStringLiteral("0\t-5\tSand\r\n-5\t-10\tClay\r\n-10\t-15\tSilt\r\n");
    QByteArray nul = rows.toUtf8();
    nul[nul.indexOf("Silt") + 2] = '\0';
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* named; // in the warning, beside the file's name; empty: imports
    };
    const Case cases[] = {
        {"a NUL byte on line 3", nul, "line 3"},
        {"cut in line 3", rows.toUtf8().left(rows.indexOf(QStringLiteral("-15"))), "line 3"},
        {"UTF-16 cut in half a character", utf16(rows).chopped(1), "half a character"},
        {"UTF-16 whole", utf16(rows), ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath(QStringLiteral("damaged%1.txt").arg(n++));
        WriteBytes(file, c.bytes);
        const QByteArray before = saved();
        const auto messages = user->messages.size();
        test::UserScript script;
        auto seen = std::make_shared<QPointer<QDialog>>();
        script.then([] { return dynamic_cast<TImportFrm*>(QApplication::activeModalWidget()) != nullptr; },
                    [file, seen] {
                        auto* d = dynamic_cast<TImportFrm*>(QApplication::activeModalWidget());
                        *seen = d;
                        d->ImportEd->setFocus();
                        d->ImportEd->selectAll();
                        QTest::keyClicks(d->ImportEd, file);
                        for (QDialogButtonBox* box : d->findChildren<QDialogButtonBox*>())
                            if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                                test::ClickButton(ok);
                                return;
                            }
                    });
        clickTab(ed);
        runSubMenu(window.get(), "File", "Import", "Text (ASCII)", script);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(test::RunUntil([&] { return !QApplication::activeModalWidget(); }, 5000));
        QStringList said;
        for (auto i = messages; i < user->messages.size(); ++i)
            said << user->messages[i].text;
        if (!*c.named) {
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
            EXPECT_NE(saved(), before);
            continue;
        }
        ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
        EXPECT_TRUE(said[0].contains(file)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QLatin1String(c.named))) << said[0].toStdString();
        EXPECT_EQ(saved(), before);
    }
}
