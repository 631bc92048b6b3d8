// The data editor keeps the user's data: pasted text never puts TAB or line
// ends into a cell, a save that does not happen keeps the editor open, a
// storage failure of the compile is reported, commands that make rows are
// bounded, and the editor's compile refuses the depths the file tree's
// compile refuses.
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/LasEditorCommands.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <vector>
#include <sys/resource.h>

namespace {

// Every test gets its own temporary folder with the settings and a private copy of the sample in
// it, so a test may edit, save or lock the file without touching the source tree or another test.
// The folder goes away with the fixture.
struct EditorSafety : ::testing::Test {
    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, so no test runs on
        // settings that did not load.
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
        sample = dir.filePath("Borehole 1.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), sample));
        // QFile::copy carries the permissions of the source along, and a read-only source tree
        // would make every save to the copy fail.
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    }
    void TearDown() override
    {
        // Hooks and dialog runner are global and hold lambdas that often capture locals of a test
        // by reference. They are cleared even after a failed assertion, so no later test calls
        // into variables that are gone.
        DataEditorDialogHooks() = {};
        SetDialogRunner({});
    }
    // Finds the first page of the type, or null. The search starts at index 1, so page 0 is never
    // returned, whatever its type; callers must check for null before they use the result.
    TDataPage* page(TLogEditFrm& ed, int type)
    {
        for (int i = 1; i < ed.Document().PageCount(); ++i)
            if (ed.Document().Page(i)->Type == type)
                return ed.Document().Page(i);
        return nullptr;
    }
    // Looks for TAB, CR and LF in every column, from row 1 to the last row. Row 0 is left out.
    bool anyCellHoldsABreak(const TDataPage* p)
    {
        for (int r = 1; r < p->RowCount(); ++r)
            for (int c = 0; c < p->ColCount(); ++c)
                if (p->Cell(r, c).contains(QLatin1Char('\t')) || p->Cell(r, c).contains(QLatin1Char('\r')) ||
                    p->Cell(r, c).contains(QLatin1Char('\n')))
                    return true;
        return false;
    }
    QTemporaryDir dir;
    QString sample;
};

} // namespace

// A block of two rows, of two cells or of one, with each kind of line end,
// lands in two rows whether one cell or several are selected.
TEST_F(EditorSafety, PastedRowsSpreadWithEveryKindOfLineEnd)
{
    struct Case {
        const char* end;
        bool twoColumns;
        bool severalSelected;
    };
    std::vector<Case> cases;
    // Three line ends, two widths and two selections make twelve cases. Each opens the sample in a
    // new editor, so one paste never sees the cells of the one before.
    for (const char* end : {"\r\n", "\n", "\r"})
        for (bool twoColumns : {true, false})
            for (bool severalSelected : {false, true})
                cases.push_back({end, twoColumns, severalSelected});
    for (const Case& c : cases) {
        // The line end is traced as hex, because the characters themselves would break up the
        // failure message: CR LF reads 0d0a.
        SCOPED_TRACE(QByteArray(c.end).toHex().toStdString() + (c.twoColumns ? " two columns" : " one column") +
                     (c.severalSelected ? ", several cells" : ", one cell"));
        TLogEditFrm ed;
        ASSERT_TRUE(ed.LoadDataFile(sample));
        TDataPage* lith = page(ed, 5);
        ASSERT_NE(lith, nullptr);
        ed.ActivatePage(lith);
        TDataGrid* grid = ed.CurrentGrid();
        // Read before the paste, as the pasted text ends with a line end. If that end counted as
        // the start of a third row, the paste from row 5 would reach row 7 and change this cell.
        const QString below = lith->Cell(7, 1);
        const QString keywordBefore = lith->Cell(5, 2);
        grid->setCurrentCell(5, 1);
        // setCurrentCell takes page rows, while the model counts one less: model rows 4 and 5 are
        // page rows 5 and 6. The selection is thus the two by two block that starts at the current
        // cell.
        if (c.severalSelected)
            grid->selectionModel()->select(QItemSelection(grid->model()->index(4, 1), grid->model()->index(5, 2)),
                                           QItemSelectionModel::ClearAndSelect);
        else
            grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::ClearAndSelect);
        const QString e = QString::fromLatin1(c.end);
        QApplication::clipboard()->setText(c.twoColumns ? QStringLiteral("5\t6") + e + QStringLiteral("7\t8") + e
                                                        : QStringLiteral("5") + e + QStringLiteral("7") + e);
        ed.Action("Paste1")->trigger();
        EXPECT_EQ(lith->Cell(5, 1), QStringLiteral("5"));
        EXPECT_EQ(lith->Cell(6, 1), QStringLiteral("7"));
        // With one column pasted into a selection two columns wide, the second column must keep
        // its text: the block is neither repeated nor padded to fill the selection.
        EXPECT_EQ(lith->Cell(5, 2), c.twoColumns ? QStringLiteral("6") : keywordBefore);
        if (c.twoColumns)
            EXPECT_EQ(lith->Cell(6, 2), QStringLiteral("8"));
        EXPECT_EQ(lith->Cell(7, 1), below);
        EXPECT_FALSE(anyCellHoldsABreak(lith));
    }
}

// Text given to a cell (typed, pasted into the open cell editor by the
// editor's own paste) never holds TAB, CR or LF; a saved row keeps its
// fields.
TEST_F(EditorSafety, CellsNeverHoldTabsOrLineBreaks)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* lith = page(ed, 5);
    ASSERT_NE(lith, nullptr);
    ed.ActivatePage(lith);
    TDataGrid* grid = ed.CurrentGrid();
    QAbstractItemModel* model = grid->model();

    struct Case {
        const char* given;
        const char* stored;
    };
    // A break inside the text becomes a space, with CR LF counted as one break, and a break at the
    // end is dropped. Two CRs are two breaks, so "a\r\rb" keeps two spaces.
    const Case cases[] = {
        {"sand\tsilt", "sand silt"},
        {"sand\r\nsilt", "sand silt"},
        {"sand\nsilt\r", "sand silt"},
        {"grey\r", "grey"},
        {"a\r\rb", "a  b"},
    };
    for (const Case& c : cases) {
        // Goes through the grid's model, not straight to the page, since the cleaning is expected
        // on that way in. Model row 0 is page row 1, which the next check reads.
        ASSERT_TRUE(model->setData(model->index(0, 2), QString::fromLatin1(c.given), Qt::EditRole));
        EXPECT_EQ(lith->Cell(1, 2), QString::fromLatin1(c.stored)) << QByteArray(c.given).toHex().toStdString();
    }

    // Ctrl+V in the open cell editor with a block of rows: the editor closes
    // and the rows spread over the grid from the cell.
    grid->setCurrentCell(3, 2);
    ed.StartCellEdit();
    // The open cell editor is a line edit that lives as a child of the grid's viewport, which is
    // how the test gets hold of it.
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("clay\nsilt\ngravel"));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    // The key goes to the line edit itself, not to the grid. A line edit's own paste would put the
    // whole text into one cell, so the three rows checked below show that the editor took the key
    // over. The events processed next let queued work finish first.
    QApplication::sendEvent(line, &paste);
    QCoreApplication::processEvents();
    EXPECT_EQ(lith->Cell(3, 2), QStringLiteral("clay"));
    EXPECT_EQ(lith->Cell(4, 2), QStringLiteral("silt"));
    EXPECT_EQ(lith->Cell(5, 2), QStringLiteral("gravel"));
    EXPECT_FALSE(anyCellHoldsABreak(lith));

    // Saved and read back, the rows have the fields they had.
    const QString out = dir.filePath("pasted.dat");
    ASSERT_TRUE(ed.SaveDataFile(out, false));
    // The file is read into a separate document, so the comparison rests on what was written and
    // not on what the editor still holds in memory.
    TDataDocument back;
    ReadDataFile(back, out);
    const TDataPage* again = back.FindDataPage(5, lith->Caption);
    ASSERT_NE(again, nullptr);
    // Compares the first four columns cell by cell, so a field that slid to another column or row
    // during the save shows up with its position.
    for (int r = 1; r <= lith->LastUsedRow(); ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(again->Cell(r, c), lith->Cell(r, c)) << r << "," << c;
}

// "Save modifications...?" answered Yes keeps the editor open when the save
// does not happen: a cancelled Save As, a read-only file.
TEST_F(EditorSafety, AnsweringYesKeepsTheEditorWhenNothingWasSaved)
{
    struct Case {
        const char* name;
        bool untitled;
    };
    for (const Case c : {Case{"Save As cancelled", true}, Case{"read-only file", false}}) {
        SCOPED_TRACE(c.name);
        TLogEditFrm ed;
        if (!c.untitled)
            ASSERT_TRUE(ed.LoadDataFile(sample));
        else
            ed.CreateDataPage(8, QStringLiteral("GR"));
        // The untitled case has no file behind it: creating a page in an empty editor makes it the
        // current one. The other case edits the first page of the same type in the sample.
        TDataPage* p = c.untitled ? ed.CurrentPage() : page(ed, 8);
        ASSERT_NE(p, nullptr);
        p->SetCell(1, 1, QStringLiteral("42"));
        // The cell is written directly to the page, so the editor is told of the change here; the
        // question on closing must come up in both cases.
        ed.SetModified(true);
        if (!c.untitled)
            QFile::setPermissions(sample, QFile::ReadOwner);
        int saveDialogs = 0;
        // Plays a user who cancels the file dialog by giving back no name, and counts only the
        // dialogs that ask where to save.
        DataEditorDialogHooks().fileName = [&](const QString&, const QString&, const QString&, bool save) {
            saveDialogs += save ? 1 : 0;
            return QString();
        };
        test::ScopedRecordingResponder responder;
        responder.answer = plat::ansYes;
        EXPECT_FALSE(ed.CanCloseTab());
        EXPECT_TRUE(ed.Modified());
        EXPECT_EQ(p->Cell(1, 1), QStringLiteral("42"));
        // Only the untitled document asks for a name. A read-only file must not lead on to a Save
        // As dialog.
        EXPECT_EQ(saveDialogs, c.untitled ? 1 : 0);
        // The first message is the question; a report of the failed save may follow it, so the
        // test does not fix the number of messages.
        ASSERT_FALSE(responder.messages.empty());
        EXPECT_TRUE(responder.messages.front().text.startsWith(QStringLiteral("Save modifications to Corvane data file")));
        // Made writable before No is tried, so the next check depends on the answer alone.
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);

        // No still closes without saving.
        responder.answer = plat::ansNo;
        EXPECT_TRUE(ed.CanCloseTab());
    }
}

// A storage failure while the editor compiles (here: no file may grow, as
// on a full disk) is reported; the document and its edits stay.
TEST_F(EditorSafety, AStorageFailureOfTheCompileIsReportedAndTheEditsStay)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* curve = page(ed, 8);
    ASSERT_NE(curve, nullptr);
    curve->SetCell(2, 1, QStringLiteral("77.5"));
    ed.SetModified(true);

    test::ScopedRecordingResponder responder;
    // Makes writes that would grow a file fail for as long as the object lives. The limit holds
    // for the whole process, test output redirected to a file included, so its scope is kept as
    // small as possible.
    struct FileSizeLimit {
        rlimit old{};
        void (*oldHandler)(int) = nullptr;
        FileSizeLimit()
        {
            getrlimit(RLIMIT_FSIZE, &old);
            // Going over the limit raises SIGXFSZ, which by default ends the process. It must be
            // ignored before the limit is set, so that the write returns an error instead.
            oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit none = old;
            // Only the soft limit drops to zero. The hard limit stays as it was, because an
            // ordinary process could not raise it again afterwards.
            none.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &none);
        }
        ~FileSizeLimit()
        {
            // The limit is lifted before the old handler returns; the other way round, a write in
            // between could end the process.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        }
    };
    {
        FileSizeLimit full;
        EXPECT_NO_THROW(ed.CompileData(false));
    }
    EXPECT_TRUE(ed.LastCompiledLog().isEmpty());
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().kind, plat::MessageKind::Warning);
    EXPECT_TRUE(ed.Modified());
    EXPECT_EQ(curve->Cell(2, 1), QStringLiteral("77.5"));

    // With room again the same editor compiles.
    ed.CompileData(false);
    EXPECT_FALSE(ed.LastCompiledLog().isEmpty());
    // A viewer left active by the successful compile is not owned by this test's editor, so the
    // test deletes it; a later test compares the active viewer before and after.
    if (TCorscopeFrm* v = MainWindowServices().ActiveViewer()) {
        v->Saved = true;
        delete v;
    }
}

// Commands that make rows: a count beyond what a page holds is refused with
// a message, a large one is asked about (No when nobody answers), a usual
// one goes through. Nothing aborts.
TEST_F(EditorSafety, CommandsThatMakeRowsAreBounded)
{
    struct Case {
        const char* name;
        std::function<void(TLogEditFrm&)> run;
        bool refused;  // the warning, nothing changes
        bool asked;    // the question, No leaves the page
        int rowsAfter; // with the question answered Yes (0: unchanged)
    };
    // Each of these helpers returns a command that first sets the answers to its dialog and then
    // runs the editor's function. Values are captured by copy, because the command runs long after
    // the helper has returned.
    auto appendRows = [](int count) {
        return [count](TLogEditFrm& ed) {
            DataEditorDialogHooks().rows = [count](int, int&, int& n) {
                n = count;
                return true;
            };
            ed.AppendRows1Click();
        };
    };
    auto insertRows = [](int count) {
        return [count](TLogEditFrm& ed) {
            DataEditorDialogHooks().rows = [count](int, int& row, int& n) {
                row = 1;
                n = count;
                return true;
            };
            ed.Insert1Click();
        };
    };
    auto fill = [](const char* interval) {
        return [interval](TLogEditFrm& ed) {
            SetDialogRunner([interval](QDialog& d) {
                auto* f = qobject_cast<TFillDepthFrm*>(&d);
                // Any other dialog is rejected at once, so an unexpected one ends the command
                // instead of waiting for a user.
                if (!f)
                    return int(QDialog::Rejected);
                f->StartEd->setText(QStringLiteral("0"));
                // The range is 100 long, so the interval alone decides the number of rows: 10
                // gives 11 depths, which fit the page, while 0.0000001 would give about a thousand
                // million.
                f->EndEd->setText(QStringLiteral("-100"));
                f->IntervalEd->setText(QString::fromLatin1(interval));
                return int(QDialog::Accepted);
            });
            ed.FillDepthColumn1Click();
        };
    };
    auto resample = [](const char* interval) {
        return [interval](TLogEditFrm& ed) {
            SetDialogRunner([interval](QDialog& d) {
                auto* f = qobject_cast<TResampleFrm*>(&d);
                if (!f)
                    return int(QDialog::Rejected);
                f->StartEd->setText(QStringLiteral("0"));
                f->IntervalEd->setText(QString::fromLatin1(interval));
                return int(QDialog::Accepted);
            });
            ColumnToolClick(ed, ctResample);
        };
    };
    auto paste = [](int lines) {
        return [lines](TLogEditFrm& ed) {
            QString text;
            // Each line is two characters, "1" and the line end. The count is widened before it is
            // multiplied, and the room reserved once keeps the text from being moved as it grows.
            text.reserve(qsizetype(lines) * 2);
            for (int i = 0; i < lines; ++i)
                text += QStringLiteral("1\n");
            ed.PasteText(text);
        };
    };
    // Expected counts include row 0. A new page has 101 rows, so appending 200000 gives 200101.
    // Pasting 150000 lines from row 1 gives 150001. Filling 100 at 0.0005 takes 200000 steps, so
    // 200001 depths and 200002 rows.
    const Case cases[] = {
        {"append 9999999", appendRows(9'999'999), true, false, 0},
        {"paste 1200000 lines", paste(1'200'000), true, false, 0},
        {"paste 150000 lines", paste(150'000), false, true, 150'001},
        {"append 200000", appendRows(200'000), false, true, 101 + 200'000},
        {"append 50", appendRows(50), false, false, 101 + 50},
        {"insert 5000000", insertRows(5'000'000), true, false, 0},
        {"fill with interval 0.0000001", fill("0.0000001"), true, false, 0},
        {"fill with interval 0.0005", fill("0.0005"), false, true, 200'002},
        {"fill with interval 10", fill("10"), false, false, 101},
        {"resample with interval 0.00001", resample("0.00001"), true, false, 0},
        {"resample with interval 0.0005", resample("0.0005"), false, true, 200'003},
    };
    for (const Case& c : cases) {
        // Both answers run on every case: a refusal must hold even where the user would say Yes,
        // and a usual count must go through without any question.
        for (bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? ", Yes" : ", No"));
            TLogEditFrm ed;
            TDataPage* p = ed.CreateDataPage(8, QStringLiteral("GR"));
            // The expected counts in the table are built on this size, so a different default
            // stops the test here.
            ASSERT_EQ(p->RowCount(), 101);
            // Two samples, at 0 and at -100, give the resample command the same range that the
            // fill command is given through its dialog.
            p->SetCell(1, 0, QStringLiteral("0"));
            p->SetCell(1, 1, QStringLiteral("1"));
            p->SetCell(2, 0, QStringLiteral("-100"));
            p->SetCell(2, 1, QStringLiteral("2"));
            // The paste starts at the current cell, so it has to be row 1 for the counts to come
            // out.
            ed.CurrentGrid()->setCurrentCell(1, 0);
            const int before = p->RowCount();
            test::ScopedRecordingResponder responder;
            if (yes)
                responder.answer = plat::ansYes;
            c.run(ed);
            DataEditorDialogHooks() = {};
            SetDialogRunner({});
            if (c.refused) {
                EXPECT_EQ(p->RowCount(), before);
                // Exactly one message: too large a count is refused outright, not asked about
                // first and refused afterwards.
                ASSERT_EQ(responder.messages.size(), 1u);
                EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Warning);
                EXPECT_TRUE(responder.messages[0].text.contains(QString::number(kMaxPageRows)));
            } else if (c.asked) {
                ASSERT_EQ(responder.messages.size(), 1u);
                EXPECT_EQ(responder.messages[0].kind, plat::MessageKind::Confirmation);
                EXPECT_EQ(p->RowCount(), yes ? c.rowsAfter : before);
            } else {
                EXPECT_TRUE(responder.messages.empty());
                EXPECT_EQ(p->RowCount(), c.rowsAfter);
            }
            // Checked for every outcome. The limit counts the rows below row 0, hence the one
            // more.
            EXPECT_LE(p->RowCount(), kMaxPageRows + 1);
        }
    }
}

// The editor's compile refuses SETUP depths the file tree's compile refuses;
// nothing is compiled and no viewer opens.
TEST_F(EditorSafety, CompileRefusesSetupDepthsBeyondTheBound)
{
    // One value far below the bound, one just a single unit past it, and one far out on the
    // positive side, so the check cannot cover one sign only.
    for (const char* bottom : {"-1e10", "-1000001", "1e300"}) {
        SCOPED_TRACE(bottom);
        TLogEditFrm ed;
        ASSERT_TRUE(ed.LoadDataFile(sample));
        ed.Document().Setup()->SetCell(1, 1, QString::fromLatin1(bottom));
        test::ScopedRecordingResponder responder;
        // An earlier test may have left a viewer active, so the test compares with the one found
        // here and does not expect null.
        TCorscopeFrm* before = MainWindowServices().ActiveViewer();
        ed.CompileData(false);
        EXPECT_TRUE(ed.LastCompiledLog().isEmpty());
        EXPECT_EQ(MainWindowServices().ActiveViewer(), before);
        ASSERT_FALSE(responder.messages.empty());
        EXPECT_TRUE(responder.messages.back().text.contains(QStringLiteral("1000000"))) <<
            responder.messages.back().text.toStdString();
    }
}

// A lithology base that is not a number stops the editor's compile at that
// cell with error 32.
TEST_F(EditorSafety, ALithologyBaseThatIsNoNumberIsReportedAtItsCell)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* lith = page(ed, 5);
    ASSERT_NE(lith, nullptr);
    lith->SetCell(2, 1, QStringLiteral("abc"));
    // Leaves the lithology page first, so the checks below prove that the failed compile itself
    // switched to the page and moved to the bad cell.
    ed.ActivatePage(ed.Document().Setup());
    test::ScopedRecordingResponder responder;
    ed.CompileData(false);
    EXPECT_TRUE(ed.LastCompiledLog().isEmpty());
    EXPECT_EQ(ed.CurrentPage(), lith);
    // Counted in page rows, the same numbering in which the bad text was set, so no shift by one
    // is needed here.
    EXPECT_EQ(ed.CurrentGrid()->currentPageRow(), 2);
    EXPECT_EQ(ed.CurrentGrid()->currentColumn(), 1);
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_EQ(responder.messages.back().text, QStringLiteral("Invalid number in the depth column."));
}
