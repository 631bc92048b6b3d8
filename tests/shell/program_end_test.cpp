// The log program's end without its user: a termination signal while the
// data editor holds typed, unsaved cells keeps them as a recovery copy
// (never over the user's file), the program ends as File > Exit ends it,
// and the next start offers the copy.
#include <gtest/gtest.h>

#include "support/EditorInTheProgram.h"
#include "support/FileBytes.h"
#include "support/FileDialogInput.h"
#include "support/HangGuard.h"
#include "support/ModalDriver.h"
#include "support/OwnFileKinds.h"
#include "support/PermissionsApply.h"
#include "support/RealInput.h"

#include "compiledlog/viewer/MainWindowServices.h"
#include "compiledlog/viewer/CorscopeFrm.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "designer/LogSettingsFra.h"
#include "compiler/KeyList.h"
#include "foundation/LibraryEdits.h"
#include "foundation/Messages.h"
#include "foundation/PatternDlg.h"
#include "foundation/PatternEditorForm.h"
#include "foundation/RasterSymbols.h"
#include "foundation/ui/LibraryGrid.h"
#include "foundation/SymbolDialog.h"
#include "foundation/SymbolEditorForm.h"
#include "foundation/Settings.h"
#include "foundation/ui/ValidateEdit.h"
#include "shell/BatchCompileDlg.h"
#include "dataeditor/PageTabs.h"
#include "foundation/ui/ProgramEnd.h"
#include "platform/Folders.h"
#include "platform/Responder.h"
#include "platform/TerminationSignals.h"
#include "shell/QN2007MainFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <csignal>
#include <optional>
#include <unistd.h>

namespace {

class ProgramEndInTheEditor : public test::EditorInTheProgram {
protected:
    // Types `text` into a cell as a user does: F2, the keys, Return.
    static void typeInto(TDataGrid* grid, int row, int col, const QString& text)
    {
        grid->setFocus();
        grid->setCurrentCell(row, col);
        QTest::keyClick(grid, Qt::Key_F2);
        ASSERT_TRUE(grid->isEditing());
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        ASSERT_TRUE(test::RunUntil([grid] { return !grid->isEditing(); }, 2000));
    }
    TLogEditFrm* editorOf(const QString& name)
    {
        for (int i = 0; i < window->PageCtrl()->count(); ++i)
            if (auto* ed = dynamic_cast<TLogEditFrm*>(window->PageCtrl()->widget(i)))
                if (ed->FileName() == name || QFileInfo(ed->FileName()) == QFileInfo(name))
                    return ed;
        return nullptr;
    }
};

QStringList KeptCopies()
{
    return QDir(plat::RecoveryFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

TEST_F(ProgramEndInTheEditor, ATerminationSignalKeepsTheTypedCellsAndTheNextStartOffersThem)
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    const struct {
        int signal;
        const char* typed;
    } cases[] = {{SIGTERM, "KeptAfterTerm"}, {SIGINT, "KeptAfterInt"}, {SIGHUP, "KeptAfterHangup"}};
    const QByteArray original = testsupport::ReadBytes(file);
    ASSERT_FALSE(original.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QDir(plat::RecoveryFolder()).removeRecursively();
        TLogEditFrm* ed = openEditor();
        ASSERT_NE(ed, nullptr);
        ASSERT_NO_FATAL_FAILURE(typeInto(ed->CurrentGrid(), 1, 1, QString::fromLatin1(c.typed)));
        ASSERT_TRUE(ed->Modified());
        responder.messages.clear();

        ASSERT_TRUE(programend::InstallTerminationHandling());
        ::kill(::getpid(), c.signal);
        const bool ended = test::RunUntil([&] { return window->isHidden(); }, 5000);
        plat::OnTerminationSignal({});
        EXPECT_TRUE(ended) << "the program did not end within 5 s of the signal";
        EXPECT_FALSE(plat::AnsweringUnattended());
        EXPECT_FALSE(plat::EndRequested());
        // Nothing was asked of the user, and the user's file is as it was.
        for (const plat::Message& m : responder.messages)
            EXPECT_NE(m.kind, plat::MessageKind::Confirmation) << m.text.toStdString();
        EXPECT_EQ(testsupport::ReadBytes(file), original);
        const QStringList kept = KeptCopies();
        ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
        const QString copy = plat::RecoveryFolder() + kept.front();
        EXPECT_TRUE(testsupport::ReadBytes(copy).contains(c.typed));

        // The next start names the copy; Yes opens it in a data editor.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        responder.messages.clear();
        responder.answer = plat::ansYes;
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        window->Start();
        responder.answer.reset();
        int offers = 0;
        for (const plat::Message& m : responder.messages)
            offers += m.text.contains(QDir::toNativeSeparators(copy)) ? 1 : 0;
        EXPECT_EQ(offers, 1);
        // It comes back as unsaved work under the document's own name, not
        // as a file in the recovery folder.
        TLogEditFrm* reopened = editorOf(QFileInfo(copy).fileName());
        ASSERT_NE(reopened, nullptr);
        EXPECT_TRUE(reopened->Modified());
        EXPECT_TRUE(reopened->Document().Page(1) != nullptr);
        // A fresh main window for the next signal.
        responder.answer = plat::ansNo;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        responder.answer.reset();
        window = std::make_unique<TQN2007MainFrm>();
        SetMainWindowServices(window.get());
        QDir(plat::RecoveryFolder()).removeRecursively();
        window->Start();
    }
    QDir(plat::RecoveryFolder()).removeRecursively();
}

namespace {

// The list editors and the compiled log: each kind of modified document a
// window of the log program holds while a signal comes.
struct HeldWork {
    const char* what;
    const char* suffix; // of the recovery copy
    // Makes the work (a modal editor left open with it, or a viewer) and
    // sends the signal from where the user is; false when that failed.
    std::function<void(int signal)> make;
    // At the next start, Yes on the offer: checks what came back.
    std::function<void(const QString& copy)> reopened;
    // Checks the copy kept (when the kind has no check of its own below).
    std::function<void(const QString& copy)> keptCheck = {};
};

// The record `number` of a symbol or pattern library as stored.
QByteArray LibraryRecord(const QString& library, int recordSize, int number)
{
    const std::vector<QByteArray> records = ReadLibraryRecords(library, recordSize, number, number);
    return records.empty() ? QByteArray() : records.front();
}

// Library > Edit, then Clear in the record editor, then the signal, all
// from where the user is; `number` receives the record being edited.
template <class LibraryDialog, class Editor>
void ClearARecordThenSignal(LibraryDialog* dlg, int signal, int& number, const std::function<int(LibraryDialog*)>& selected)
{
    number = selected(dlg);
    test::WhenModalOpens<Editor>([signal](Editor* editor) {
        auto* clear = editor->template findChild<QPushButton*>(QStringLiteral("ClearBtn"));
        ASSERT_NE(clear, nullptr);
        ASSERT_FALSE(editor->Segments().empty());
        test::ClickButton(clear);
        ASSERT_TRUE(editor->Modified());
        ::kill(::getpid(), signal);
    });
    QPushButton* edit = nullptr;
    for (QPushButton* b : dlg->template findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("Edit") && b->isVisible())
            edit = b;
    ASSERT_NE(edit, nullptr);
    test::ClickButton(edit);
}

// Tools > SymbolEditor..., the page "Bitmap Symbols", the first raster
// symbol renamed to `name` with the Rename button and typing, then the
// signal; `ended`: Return ends the rename first, else the signal comes while
// the name is being typed.
void RenameARasterSymbolThenSignal(TSymbolDialog* dlg, int signal, const QString& name, bool ended)
{
    QTabBar* tabs = dlg->Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(dlg->Pages->currentIndex(), 1);
    QTest::mouseClick(dlg->SymImg, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_EQ(dlg->SelectedRaster(), 0);
    test::ClickButton(dlg->RenameBtn);
    ASSERT_TRUE(dlg->RenameEd->isVisible());
    dlg->RenameEd->selectAll();
    QTest::keyClicks(dlg->RenameEd, name);
    if (ended) {
        QTest::keyClick(dlg->RenameEd, Qt::Key_Return);
        ASSERT_EQ(dlg->SymNameCmb->currentText(), name);
    }
    ::kill(::getpid(), signal);
}

// Presses Cancel of a dialog as a user does.
void ClickCancel(QDialog* d)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel") && b->isVisible()) {
            test::ClickButton(b);
            return;
        }
    ADD_FAILURE() << "no Cancel button in " << d->windowTitle().toStdString();
    d->reject();
}

} // namespace

// A keyword list or a batch list being edited in its dialog, a symbol or a
// pattern being edited in its library's editor, or a log compiled and not
// saved, when SIGTERM, SIGINT or SIGHUP comes: the program ends, the work is
// kept as a recovery copy in the list's, the library's or the log's own
// format (the user's files untouched), and the next start offers it; Yes
// brings it back, still to be saved, and closing it with No to its save
// discards it with its copy.
TEST_F(ProgramEndInTheEditor, ATerminationSignalKeepsEachListBeingEditedAndACompiledLogNotSaved)
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    test::ScopedInteractiveResponder user; // dialogs open as for a user
    const QString keywordFile = gLogSettings.FilesKeyWords;
    const QByteArray keywords = testsupport::ReadBytes(keywordFile);
    ASSERT_FALSE(keywords.isEmpty());
    bool border = false; // the first keyword's border, as the signal found it
    QByteArray compiled;  // the compiled log's bytes, as the signal found them
    const QString symbols = gLogSettings.FilesVectorSymbols;
    const QString patterns = gLogSettings.FilesVectorPatterns;
    const QByteArray symbolBytes = testsupport::ReadBytes(symbols);
    const QByteArray patternBytes = testsupport::ReadBytes(patterns);
    ASSERT_FALSE(symbolBytes.isEmpty());
    ASSERT_FALSE(patternBytes.isEmpty());
    int edited = -1; // the library record being edited when the signal came
    // A copy of a library holds the cleared record and every other record
    // as the library holds it.
    const auto keptLibrary = [&](const QString& library, const QByteArray& bytes, int recordSize) {
        return [&, library, recordSize](const QString& copy) {
            EXPECT_EQ(testsupport::ReadBytes(library), bytes) << "the library itself was written";
            ASSERT_GE(edited, 0);
            const QByteArray record = LibraryRecord(copy, recordSize, edited);
            ASSERT_EQ(record.size(), recordSize);
            EXPECT_NE(record, LibraryRecord(library, recordSize, edited));
            // The segment count, the record's first two bytes, is 0.
            EXPECT_EQ(record.left(2), QByteArray(2, '\0'));
            const int other = edited == 2 ? 3 : 2;
            EXPECT_EQ(LibraryRecord(copy, recordSize, other), LibraryRecord(library, recordSize, other));
        };
    };

    // The raster library as the program's start-up loads it. A copy of it
    // holds the renamed symbol and every other as the library holds them;
    // the library itself is not written.
    // (The main window's close frees it: each start below loads it again.)
    CreateProgramRasterSymbols();
    ASSERT_NE(gRasterSymbols, nullptr);
    ASSERT_GT(gRasterSymbols->Count(), 1);
    const QString rasters = gLogSettings.FilesRasterSymbols;
    const QByteArray rasterBytes = testsupport::ReadBytes(rasters);
    const QString firstRaster = gRasterSymbols->Name(0);
    const auto keptRaster = [&](const QString& name) {
        return [&, name](const QString& copy) {
            EXPECT_EQ(testsupport::ReadBytes(rasters), rasterBytes) << "the raster library itself was written";
            TBMPList kept, library;
            ASSERT_TRUE(kept.LoadFromFile(copy));
            ASSERT_TRUE(library.LoadFromFile(rasters));
            ASSERT_EQ(kept.Count(), library.Count());
            EXPECT_GE(kept.IndexOf(name), 0);
            EXPECT_LT(kept.IndexOf(firstRaster), 0);
            EXPECT_EQ(kept.GetBitmap(kept.IndexOf(name)), library.GetBitmap(0));
            for (int i = 1; i < library.Count(); ++i)
                EXPECT_EQ(kept.GetBitmap(kept.IndexOf(library.Name(i))), library.GetBitmap(i)) << i;
        };
    };
    // Yes on the offer shows the copy on the page of raster symbols; once it
    // is closed, the program's raster library is its own again.
    const auto keptRasterReopened = [&](const QString& name) {
        return [&, name](const QString& copy) {
            bool seen = false;
            test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* d) {
                seen = true;
                EXPECT_EQ(d->Pages->currentIndex(), 1);
                EXPECT_EQ(QFileInfo(d->RasterFile()), QFileInfo(copy));
                EXPECT_GE(gRasterSymbols->IndexOf(name), 0);
                EXPECT_TRUE(d->Recovered());
                ClickCancel(d);
            });
            EXPECT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
            test::DropPendingModalActions();
            // Closed with No to its save: discarded, and the copy with it.
            EXPECT_FALSE(QFileInfo::exists(copy));
            EXPECT_EQ(QFileInfo(gRasterSymbols->FileName()), QFileInfo(rasters));
            EXPECT_LT(gRasterSymbols->IndexOf(name), 0);
            EXPECT_EQ(gRasterSymbols->Name(0), firstRaster);
        };
    };

    const HeldWork kinds[] = {
        {"a keyword list", "key",
         [&](int signal) {
             test::WhenModalOpens<TKeyEditDlg>([&, signal](TKeyEditDlg* d) {
                 const QList<QCheckBox*> boxes = d->findChildren<QCheckBox*>();
                 ASSERT_EQ(boxes.size(), 1);
                 d->SetCurrentIndex(0);
                 boxes.front()->setFocus();
                 QTest::keyClick(boxes.front(), Qt::Key_Space);
                 ASSERT_TRUE(d->Modified());
                 border = d->CurrentPattern()->Border;
                 ::kill(::getpid(), signal);
             });
             ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Tools"), QStringLiteral("KeywordEditorA")}));
         },
         [&](const QString& copy) {
             bool seen = false;
             test::WhenModalOpens<TKeyEditDlg>([&](TKeyEditDlg* d) {
                 seen = true;
                 EXPECT_TRUE(d->Modified());
                 EXPECT_TRUE(d->Recovered());
                 d->SetCurrentIndex(0);
                 ASSERT_NE(d->CurrentPattern(), nullptr);
                 EXPECT_EQ(d->CurrentPattern()->Border, border);
                 ClickCancel(d);
             });
             EXPECT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
             test::DropPendingModalActions();
             // Closed with No to its save: discarded, and the copy with it.
             EXPECT_FALSE(QFileInfo::exists(copy));
         }},
        {"a batch list", "btc",
         [&](int signal) {
             test::WhenModalOpens<TBatchFrm>([&, signal](TBatchFrm* frm) {
                 test::WhenModalOpens<TBatEditFrm>([&](TBatEditFrm* ed) {
                     // The data file comes from its file dialog, as the
                     // field takes no typing; its SETUP line gives the depths.
                     test::WhenModalOpens<QFileDialog>([&](QFileDialog* d) { test::ChooseInFileDialog(d, {}, file); });
                     QToolButton* browse = nullptr;
                     for (QToolButton* b : ed->findChildren<QToolButton*>())
                         if (b->text() == QLatin1String("...") && !browse)
                             browse = b;
                     if (browse)
                         test::ClickButton(browse);
                     test::RunUntil([&] { return !ed->DataEd->text().isEmpty(); }, 10000);
                     for (QPushButton* b : ed->findChildren<QPushButton*>())
                         if (b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                             test::ClickButton(b);
                     if (ed->isVisible())
                         ed->reject(); // refused: the failure below names why
                 });
                 QToolBar* tools = frm->findChild<QToolBar*>();
                 for (QAction* a : tools ? tools->actions() : QList<QAction*>())
                     if (a->text() == QLatin1String("&Add"))
                         QTest::mouseClick(tools->widgetForAction(a), Qt::LeftButton);
                 test::DropPendingModalActions();
                 if (!frm->Modified) {
                     QStringList said;
                     for (const plat::Message& m : user.messages)
                         said << m.text;
                     ADD_FAILURE() << "the row was not added: " << said.join(" | ").toStdString();
                     frm->done(QDialog::Rejected);
                     return;
                 }
                 ::kill(::getpid(), signal);
             });
             ASSERT_TRUE(test::ClickMenuItem(window.get(), "Log", "BatchCompile1"));
         },
         [&](const QString& copy) {
             bool seen = false;
             test::WhenModalOpens<TBatchFrm>([&](TBatchFrm* frm) {
                 seen = true;
                 EXPECT_TRUE(frm->Modified);
                 EXPECT_TRUE(frm->Recovered());
                 EXPECT_TRUE(frm->FileName.isEmpty());
                 EXPECT_EQ(frm->List.size(), 1u);
                 if (!frm->List.empty())
                     EXPECT_EQ(QFileInfo(frm->List.front().dataFile), QFileInfo(file));
                 ClickCancel(frm);
             });
             EXPECT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
             test::DropPendingModalActions();
             // Closed with No to its save: discarded, and the copy with it.
             EXPECT_FALSE(QFileInfo::exists(copy));
         }},
        {"a compiled log not saved", "qnt",
         [&](int signal) {
             test::WhenModalOpens<TDepthDLG>([](TDepthDLG* d) { test::ClickButton(d->OKBtn); });
             ASSERT_TRUE(test::ClickMenuItem(window.get(), "Log", "Compile1"));
             TCorscopeFrm* viewer = nullptr;
             ASSERT_TRUE(test::RunUntil(
                 [&] {
                     for (TCorscopeFrm* v : window->Viewers())
                         if (v->HasPlotToSave())
                             viewer = v;
                     return viewer && !QApplication::activeModalWidget();
                 },
                 20000))
                 << "no compiled log was shown";
             test::DropPendingModalActions();
             compiled = testsupport::ReadBytes(viewer->FileName);
             ASSERT_FALSE(compiled.isEmpty());
             ::kill(::getpid(), signal);
         },
         [&](const QString& copy) {
             // The log comes back as a log not yet saved, named as recovered
             // and shown from a file of the program's own with the copy's
             // bytes; the copy stays until the log is saved or dropped.
             TCorscopeFrm* shown = nullptr;
             for (TCorscopeFrm* v : window->Viewers())
                 if (v->windowTitle().endsWith(QStringLiteral(" (recovered)")))
                     shown = v;
             ASSERT_NE(shown, nullptr) << "no viewer shows the kept log";
             EXPECT_TRUE(shown->HasPlotToSave());
             EXPECT_FALSE(programend::InRecoveryFolder(shown->FileName)) << shown->FileName.toStdString();
             EXPECT_EQ(testsupport::ReadBytes(shown->FileName), testsupport::ReadBytes(copy));
             EXPECT_TRUE(QFileInfo::exists(copy));
         }},
        {"a symbol being edited", "sym",
         [&](int signal) {
             test::WhenModalOpens<TSymbolDialog>([&, signal](TSymbolDialog* d) {
                 ClearARecordThenSignal<TSymbolDialog, TSymbolEditorForm>(
                     d, signal, edited, [](TSymbolDialog* dlg) { return dlg->SelectedSymbol(); });
             });
             ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Tools"), QStringLiteral("SymbolEditorA")}));
         },
         [&](const QString& copy) {
             bool seen = false;
             test::WhenModalOpens<TSymbolDialog>([&](TSymbolDialog* d) {
                 seen = true;
                 // Unsaved work, shown from a working copy outside the
                 // recovery folder.
                 EXPECT_TRUE(d->Recovered());
                 EXPECT_FALSE(programend::InRecoveryFolder(d->VectorFile())) << d->VectorFile().toStdString();
                 EXPECT_EQ(testsupport::ReadBytes(d->VectorFile()), testsupport::ReadBytes(copy));
                 ClickCancel(d);
             });
             EXPECT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
             test::DropPendingModalActions();
             EXPECT_EQ(gLogSettings.FilesVectorSymbols, symbols);
             // Closed with No to its save: discarded, and the copy with it.
             EXPECT_FALSE(QFileInfo::exists(copy));
         },
         keptLibrary(symbols, symbolBytes, kSymbolRecordSize)},
        {"a pattern being edited", "pat",
         [&](int signal) {
             test::WhenModalOpens<TPatternDlg>([&, signal](TPatternDlg* d) {
                 ClearARecordThenSignal<TPatternDlg, TPatternEditorForm>(
                     d, signal, edited, [](TPatternDlg* dlg) { return dlg->Selected(); });
             });
             ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Tools"), QStringLiteral("PatternEditorA")}));
         },
         [&](const QString& copy) {
             bool seen = false;
             test::WhenModalOpens<TPatternDlg>([&](TPatternDlg* d) {
                 seen = true;
                 // Unsaved work, shown from a working copy outside the
                 // recovery folder.
                 EXPECT_TRUE(d->Recovered());
                 EXPECT_FALSE(programend::InRecoveryFolder(d->FileName())) << d->FileName().toStdString();
                 EXPECT_EQ(testsupport::ReadBytes(d->FileName()), testsupport::ReadBytes(copy));
                 ClickCancel(d);
             });
             EXPECT_TRUE(test::RunUntil([&] { return seen && !QApplication::activeModalWidget(); }, 10000));
             test::DropPendingModalActions();
             EXPECT_EQ(gLogSettings.FilesVectorPatterns, patterns);
             // Closed with No to its save: discarded, and the copy with it.
             EXPECT_FALSE(QFileInfo::exists(copy));
         },
         keptLibrary(patterns, patternBytes, kPatternRecordSize)},
        {"raster symbols renamed", "rsf",
         [&](int signal) {
             test::WhenModalOpens<TSymbolDialog>([&, signal](TSymbolDialog* d) {
                 RenameARasterSymbolThenSignal(d, signal, QStringLiteral("Kept Raster"), true);
             });
             ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Tools"), QStringLiteral("SymbolEditorA")}));
         },
         keptRasterReopened(QStringLiteral("Kept Raster")), keptRaster(QStringLiteral("Kept Raster"))},
        {"a raster symbol's name being typed", "rsf",
         [&](int signal) {
             test::WhenModalOpens<TSymbolDialog>([&, signal](TSymbolDialog* d) {
                 RenameARasterSymbolThenSignal(d, signal, QStringLiteral("Typed Raster"), false);
             });
             ASSERT_TRUE(test::ClickMenuPath(window.get(), {QStringLiteral("Tools"), QStringLiteral("SymbolEditorA")}));
         },
         keptRasterReopened(QStringLiteral("Typed Raster")), keptRaster(QStringLiteral("Typed Raster"))},
    };
    for (const HeldWork& kind : kinds) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
            SCOPED_TRACE(std::string(kind.what) + ", signal " + std::to_string(sig));
            const test::HangGuard bound(180, "a list or log kept at a signal");
            QDir(plat::RecoveryFolder()).removeRecursively();
            const QByteArray data = testsupport::ReadBytes(file);
            TLogEditFrm* ed = openEditor();
            ASSERT_NE(ed, nullptr);
            user.messages.clear();

            ASSERT_TRUE(programend::InstallTerminationHandling());
            kind.make(sig);
            const bool ended = test::RunUntil([&] { return window->isHidden(); }, 10000);
            plat::OnTerminationSignal({});
            test::DropPendingModalActions();
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(ended) << "the program did not end after the signal";
            EXPECT_FALSE(plat::AnsweringUnattended());
            EXPECT_FALSE(QApplication::activeModalWidget());
            // Nothing was written over the user's files.
            EXPECT_EQ(testsupport::ReadBytes(keywordFile), keywords);
            EXPECT_EQ(testsupport::ReadBytes(file), data);
            const QStringList kept = KeptCopies();
            ASSERT_EQ(kept.size(), 1) << kept.join(", ").toStdString();
            const QString copy = plat::RecoveryFolder() + kept.front();
            EXPECT_EQ(QFileInfo(copy).suffix().toLower(), QLatin1String(kind.suffix));
            if (kind.keptCheck)
                kind.keptCheck(copy);
            else if (QLatin1String(kind.suffix) == QLatin1String("key"))
                EXPECT_NE(testsupport::ReadBytes(copy), keywords);
            else if (QLatin1String(kind.suffix) == QLatin1String("btc"))
                EXPECT_TRUE(testsupport::ReadBytes(copy).contains("Borehole 1.dat"));
            else
                EXPECT_EQ(testsupport::ReadBytes(copy), compiled);

            // The next start names the copy; Yes brings the work back.
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            user.messages.clear();
            user.answer = plat::ansYes;
            window = std::make_unique<TQN2007MainFrm>();
            SetMainWindowServices(window.get());
            CreateProgramRasterSymbols();
            window->Start();
            user.answer = plat::ansNo;
            int offers = 0;
            for (const plat::Message& m : user.messages)
                offers += m.text.contains(QDir::toNativeSeparators(copy)) ? 1 : 0;
            EXPECT_EQ(offers, 1);
            kind.reopened(copy);
            // A fresh main window for the next signal.
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            user.answer.reset();
            QDir(plat::RecoveryFolder()).removeRecursively();
            window = std::make_unique<TQN2007MainFrm>();
            SetMainWindowServices(window.get());
            CreateProgramRasterSymbols();
            window->Start();
        }
    }
    QDir(plat::RecoveryFolder()).removeRecursively();
}

// What stands where the recovery folder goes and cannot be listed (a pipe,
// a link to a file without end, a read-only file, a file the user may not
// read): the start names it once, waits on nothing and leaves it as it was;
// a second start in the same run says nothing more.
TEST_F(ProgramEndInTheEditor, ARecoveryFolderThatCannotBeListedIsNamedOnceAndKept)
{
    QCoreApplication::setApplicationName(QStringLiteral("Corvane7"));
    const QString where = QDir::cleanPath(plat::RecoveryFolder());
    for (const test::OwnFileKind kind : test::OwnFileKinds()) {
        if (kind == test::OwnFileKind::Folder)
            continue; // the recovery folder itself
        SCOPED_TRACE(test::OwnFileKindName(kind));
        ASSERT_TRUE(test::MakeOwnFileKind(kind, where));
        ForgetToldAbout();
        responder.messages.clear();
        for (int start = 0; start < 2; ++start) {
            const test::HangGuard bound(120, "a start beside a recovery folder it cannot list");
            std::optional<test::PermissionsApply> asAUser;
            if (kind == test::OwnFileKind::Unreadable)
                asAUser.emplace();
            window.reset();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            window = std::make_unique<TQN2007MainFrm>();
            SetMainWindowServices(window.get());
            window->Start();
        }
        int naming = 0;
        for (const plat::Message& m : responder.messages)
            naming += m.text.contains(QDir::toNativeSeparators(where)) ? 1 : 0;
        EXPECT_EQ(naming, 1);
        EXPECT_TRUE(test::StillOwnFileKind(kind, where));
        test::RemoveOwnFileKind(where);
    }
    ForgetToldAbout();
}

// An exception no handler of a dialog caught, raised while the dialog runs
// its own event loop inside another's: the user is told through the message
// layer, the dialog stays usable and closes, and the event loops under it
// go on (an exception through Qt's delivery would unwind the dialog's exec()
// and the dialog would crash when closed or deleted).
TEST(EventHandlerGuard, AnExceptionAHandlerLeftIsReportedAndTheDialogsCloseAsUsual)
{
    test::ScopedInteractiveResponder user;
    QDialog outer;
    auto* open = new QPushButton(QStringLiteral("Open"), &outer);
    bool innerClosed = false;
    QObject::connect(open, &QPushButton::clicked, &outer, [&outer, &innerClosed] {
        QDialog inner(&outer);
        auto* fail = new QPushButton(QStringLiteral("Fail"), &inner);
        QObject::connect(fail, &QPushButton::clicked, &inner, [] { throw std::runtime_error("the handler's own fault"); });
        test::WhenModalOpens<QDialog>([fail](QDialog* d) {
            QTest::mouseClick(fail, Qt::LeftButton, {}, fail->rect().center());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        test::ExecWithin(inner, 10000);
        innerClosed = true;
    });
    test::WhenModalOpens<QDialog>([open](QDialog* d) {
        QTest::mouseClick(open, Qt::LeftButton, {}, open->rect().center());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    test::ExecWithin(outer, 20000);
    test::DropPendingModalActions();
    EXPECT_TRUE(innerClosed);
    ASSERT_EQ(user.messages.size(), 1u) << user.Texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(user.messages.front().text.contains(QStringLiteral("the handler's own fault")))
        << user.messages.front().text.toStdString();
}
