/*
 * Drives the data editor, its dialogs and the compile, print and batch helpers through the calls
 * and menu actions a user's work would reach, then checks page cells, window state and the files
 * on disk. Most tests load a scratch copy of one sample borehole file, change it through the
 * editor or its page model, and compare the result with exact text. Dialogs are answered by
 * replaceable hooks, and questions by a responder. Settings, hooks and the responder are shared by
 * the whole process, so a test that changes one has to put it back or rely on the fixture to do
 * so.
 */
#include <gtest/gtest.h>

#include "compiledlog/viewer/CorscopeFrm.h"
#include "compiledlog/viewer/MainWindowServices.h"
#include "compiler/CompileDataFile.h"
#include "dataeditor/BatchCompile.h"
#include "dataeditor/DataCompile.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/DataPageModel.h"
#include "dataeditor/DataReports.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/KeySelectFrm.h"
#include "compiler/KeyList.h"
#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "platform/Responder.h"
#include "platform/SafeFile.h"
#include "foundation/HelpPages.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "platform/TextCodec.h"
#include "design/DesignTypes.h"
#include "support/TestSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWindow>
#include <QSpinBox>
#include <QToolBar>
#include <QDir>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Returns raw bytes, so comparisons also see line ends and encoding. EXPECT is used because
// gtest's ASSERT macros need a function returning void; a file that won't open fails the test but
// still yields an empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// gtest builds a new fixture object for each test, so each one gets its own temporary folder and
// sample copy. The folder goes away with the object.
struct EditorFixture : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        // The statistics and batch log tests look for their files directly in this folder. They
        // append the file name without a slash, so the value must end with a separator.
        QDir().mkpath(gSystemFolder);
        // These three values are pinned because expected results depend on them. With positive
        // depths off, depths below the surface are written as negative numbers, as in the sample's
        // -2.5.
        gLogSettings.CompileScale = 50;
        gLogSettings.CompilePositiveDepth = false;
        gLogSettings.TextTerminator = QStringLiteral("^");
        sample = dir.filePath("Borehole 1.dat");
        ASSERT_TRUE(QFile::copy(QStringLiteral(CORVANE_SOURCE_DIR "/resources/Samples/Borehole 1.dat"), sample));
        // QFile::copy also copies permissions. From a read-only source tree the copy would be
        // read-only too, and the tests that save over it would fail.
        QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    }
    // Hooks often capture a test's local variables by reference. Clearing them here, which gtest
    // does even after a failed ASSERT in the test body, keeps the next test from calling into
    // variables that are gone.
    void TearDown() override { DataEditorDialogHooks() = {}; }
    QTemporaryDir dir;
    QString sample;
};

// Returns the first page of the type, or nullptr if there is none. The loop starts at 1 because
// page 0 is SETUP.
TDataPage* findPage(TLogEditFrm& ed, int type)
{
    for (int i = 1; i < ed.Document().PageCount(); ++i)
        if (ed.Document().Page(i)->Type == type)
            return ed.Document().Page(i);
    return nullptr;
}

} // namespace

// Saves twice: the first save brings the file into the editor's own layout, so that the line by
// line comparison after the second save shows the edit alone and no reformatting.
TEST_F(EditorFixture, OpenEditSaveKeepsABackupAndChangesOnlyTheCell)
{
    TLogEditFrm ed;
    EXPECT_TRUE(ed.Reusable());
    ASSERT_TRUE(ed.LoadDataFile(sample));
    EXPECT_FALSE(ed.Reusable());
    EXPECT_EQ(ed.TabCaption(), QStringLiteral("Data - Borehole 1.dat"));
    // Normalise the sample into the editor's own form first.
    ed.Save1Click();
    // Taken after the first save, because these are the bytes the second save must move into the
    // backup.
    const QByteArray before = readAll(sample);

    TDataPage* curve = findPage(ed, 8);
    ASSERT_NE(curve, nullptr);
    ed.ActivatePage(curve);
    TDataGrid* grid = ed.CurrentGrid();
    ASSERT_EQ(grid->page(), curve);
    // Model rows count from 0 without the title row, while page rows count from 1. Model row 2 is
    // therefore page row 3, the one at depth -0.50 expected below.
    const QModelIndex cell = grid->model()->index(2, 1);
    ASSERT_TRUE(grid->model()->setData(cell, QStringLiteral("99.5"), Qt::EditRole));
    EXPECT_TRUE(ed.Modified());
    EXPECT_EQ(ed.StatusPanel(1)->text(), QStringLiteral("MODIFIED"));

    ed.Save1Click();
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(readAll(dir.filePath("Borehole 1.~da")), before);
    // Latin-1 gives each byte one character, so no difference between the two files can vanish in
    // decoding.
    const QStringList a = plat::SplitLines(QString::fromLatin1(before));
    const QStringList b = plat::SplitLines(QString::fromLatin1(readAll(sample)));
    // Must be an ASSERT: the loop below uses the same index for both lists.
    ASSERT_EQ(a.size(), b.size());
    QStringList changed;
    for (int i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            changed.append(b[i]);
    // One changed line is the edited row. The other may be the time stamp, which stays equal if
    // both saves produce the same stamp text, so one or two changes are accepted.
    ASSERT_LE(changed.size(), 2);
    EXPECT_TRUE(changed.contains(QStringLiteral("-0.50\t99.5")));
    // The stamp stands above the data rows, so when both lines differ it is the first entry.
    if (changed.size() == 2)
        EXPECT_TRUE(changed[0].startsWith(QStringLiteral(":Last Modified - ")));
}

// Checks the clipboard format in both directions: TAB between cells and CR LF between rows.
TEST_F(EditorFixture, CopyTwoByThreeAndPasteTwoByTwoAsTabText)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* lith = findPage(ed, 5);
    ASSERT_NE(lith, nullptr);
    ed.ActivatePage(lith);
    TDataGrid* grid = ed.CurrentGrid();
    // setCurrentCell takes a page row and the model index a model row, so 1 here and 0 in the next
    // statement name the same row. select() changes the selection without moving the current cell.
    grid->setCurrentCell(1, 0);
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 2)),
                                   QItemSelectionModel::ClearAndSelect);
    ed.Action("Copy1")->trigger();
    // Two rows of three cells. There is no CR LF after the last row.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("0\t-2.5\tsoil\r\n-2.5\t-9\ttill"));

    // Text from another program: two rows of two cells.
    QApplication::clipboard()->setText(QStringLiteral("5\t6\r\n7\t8\r\n"));
    // One cell is selected, so the size of the pasted block comes from the text. It starts at row
    // 5, column 1 and ends at row 6, column 2.
    grid->setCurrentCell(5, 1);
    grid->selectionModel()->select(grid->currentIndex(), QItemSelectionModel::ClearAndSelect);
    ed.Action("Paste1")->trigger();
    EXPECT_EQ(lith->Cell(5, 1), QStringLiteral("5"));
    EXPECT_EQ(lith->Cell(5, 2), QStringLiteral("6"));
    EXPECT_EQ(lith->Cell(6, 1), QStringLiteral("7"));
    EXPECT_EQ(lith->Cell(6, 2), QStringLiteral("8"));
    EXPECT_EQ(lith->Cell(5, 0), QStringLiteral("-21.5")); // untouched
    // The clipboard text ended with CR LF. That must not count as a third, empty row, which would
    // have cleared this cell.
    EXPECT_EQ(lith->Cell(7, 1), QStringLiteral("-47.5"));
    EXPECT_TRUE(ed.Modified());

    // A text without TAB or CR goes into every selected cell.
    QApplication::clipboard()->setText(QStringLiteral("same"));
    // Model rows 0 to 2 are page rows 1 to 3, of which the first and last are checked below.
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 4), grid->model()->index(2, 4)),
                                   QItemSelectionModel::ClearAndSelect);
    ed.Action("Paste1")->trigger();
    EXPECT_EQ(lith->Cell(1, 4), QStringLiteral("same"));
    EXPECT_EQ(lith->Cell(3, 4), QStringLiteral("same"));
}

TEST_F(EditorFixture, PastingPastTheEndGrowsDataPagesButNotSetup)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* curve = findPage(ed, 8);
    ed.ActivatePage(curve);
    // The row above the last one is chosen because selecting the last row of a data page adds a
    // row by itself, which would blur the count.
    ed.CurrentGrid()->setCurrentCell(curve->RowCount() - 2, 0);
    const int rows = curve->RowCount();
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("%1\t%2\r\n").arg(-200 - i).arg(i);
    ed.PasteText(text);
    // The 60 lines start at row rows - 2, so the last lands on rows + 57. A count of rows + 59
    // leaves one free row behind it.
    EXPECT_GE(curve->RowCount(), rows + 59);
    // Growth comes in blocks of 50. At least 59 more rows are needed, so one block is too few and
    // the page gains 100 or more.
    EXPECT_EQ((curve->RowCount() - rows) % 50, 0);
    EXPECT_EQ(curve->Cell(rows - 2 + 59, 1), QStringLiteral("59"));

    ed.ActivatePage(ed.Document().Setup());
    // The paste starts in column 3, so the 1 goes there and the 2 into column 4. The second text
    // line has no row to go to, because SETUP keeps its title row and single value row.
    ed.CurrentGrid()->setCurrentCell(1, 3);
    ed.PasteText(QStringLiteral("1\t2\t3\r\n4\t5\t6"));
    EXPECT_EQ(ed.Document().Setup()->RowCount(), 2);
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 4), QStringLiteral("2"));
}

// Creates one page of each kind, saves them all to one file and reads that file into a second
// document, so a kind that the writer or reader doesn't handle shows up by its word.
TEST_F(EditorFixture, EveryKindOfPageThroughTheDataMenu)
{
    int counter = 0;
    DataEditorDialogHooks().entityName = [&](QString& name, QString& group, const QStringList&, const QString&,
                                             const QStringList*) {
        // The counter makes each name unique, for instance "Item 1" and then "Item 2", and a name
        // suggested by the editor is kept as the first part.
        name = QStringLiteral("%1 %2").arg(name.isEmpty() ? QStringLiteral("Item") : name).arg(++counter);
        group.clear();
        return true;
    };
    DataEditorDialogHooks().multiColumn = [](QStringList& titles, int type, const QStringList&) {
        // Multi-column pages ask for their column titles instead. Type 18 gets a different pair
        // from the other types that ask.
        titles = type == 18 ? QStringList{"POR", "PERM"} : QStringList{"GR", "SP"};
        return true;
    };
    TLogEditFrm ed;
    const auto& kinds = NewDataItemKinds();
    ASSERT_EQ(kinds.size(), 18u);
    for (const auto& k : kinds) {
        QAction* a = ed.Action(QStringLiteral("NewItem_") + QString::number(k.type));
        ASSERT_NE(a, nullptr) << k.kindWord;
        a->trigger();
        TDataPage* p = ed.CurrentPage();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->Type, k.type) << k.kindWord;
        // Two values in row 1 give each page some data to carry through the file.
        p->SetCell(1, 0, QStringLiteral("-1"));
        p->SetCell(1, 1, QStringLiteral("-2"));
    }
    ed.Action("AddanEditText1")->trigger();
    ed.Action("Note1")->trigger();
    // SETUP, the 18 kinds and the two pages from the edit text and note commands make 21.
    EXPECT_EQ(ed.Document().PageCount(), 1 + 18 + 2);
    EXPECT_TRUE(ed.Modified());

    // Installed after the pages are made, since the first save of an unnamed document is what asks
    // for a file name.
    DataEditorDialogHooks().fileName = [&](const QString&, const QString&, const QString&, bool save) {
        EXPECT_TRUE(save);
        return dir.filePath("kinds"); // the extension is added
    };
    ed.Save1Click(); // "Untitled" asks for a name
    EXPECT_FALSE(ed.Modified());
    EXPECT_EQ(ed.FileName(), QFileInfo(dir.filePath("kinds.dat")).absoluteFilePath());

    // A separate document makes sure that what is checked came from the file and not from the
    // editor's memory.
    TDataDocument back;
    const TDataFileReadResult r = ReadDataFile(back, dir.filePath("kinds.dat"));
    EXPECT_FALSE(r.informationLost) << r.errorLines.join('\n').toStdString();
    QList<int> types;
    for (int i = 1; i < back.PageCount(); ++i)
        types.append(back.Page(i)->Type);
    // A cross plot page comes back as a Multi-Curve page.
    for (const auto& k : kinds)
        EXPECT_TRUE(types.contains(k.type == 24 ? 17 : k.type)) << k.kindWord;
    // One is the Multi-Curve page itself and the other is the cross plot page, type 24, read back
    // as type 17.
    EXPECT_EQ(types.count(17), 2);
    EXPECT_TRUE(types.contains(1));
    EXPECT_TRUE(types.contains(28));
    // Compares the text each document would write. It matches even though the cross plot page
    // changed its type, so saving again loses nothing.
    EXPECT_EQ(DataFileLines(back, true), DataFileLines(ed.Document(), true));
}

TEST_F(EditorFixture, CompileOpensAViewerWithTheLogOfTheFileTree)
{
    // The same sample is compiled by two routes, first by the direct call and then by the editor's
    // menu action, and the outputs are compared byte for byte.
    const QString fromTree = dir.filePath("tree.qnt");
    const TCompileOutcome r = CompileDataFile(sample, fromTree);
    ASSERT_TRUE(r.ok) << r.message.toStdString();

    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    ed.Action("Compile1")->trigger();
    EXPECT_EQ(ed.Action("Compile1")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    TCorscopeFrm* viewer = MainWindowServices().ActiveViewer();
    ASSERT_NE(viewer, nullptr);
    // The viewer shows the temporary "~Qn" file the editor has just compiled, and counts it as not
    // yet saved.
    EXPECT_EQ(viewer->FileName, ed.LastCompiledLog());
    EXPECT_FALSE(viewer->Saved);
    EXPECT_TRUE(QFileInfo(viewer->FileName).fileName().startsWith(QStringLiteral("~Qn"), Qt::CaseInsensitive));
    // The two logs have different paths, so this also requires that a log's content doesn't depend
    // on where it is written.
    EXPECT_EQ(readAll(viewer->FileName), readAll(fromTree));
    EXPECT_FALSE(ed.Modified()); // a compile changes nothing in the document
    // The viewer holds an unsaved log at this point, so the flag is set before closing it.
    viewer->Saved = true;
    viewer->close();
    delete viewer;
}

TEST_F(EditorFixture, CompileErrorSelectsTheFailingCell)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* curve = findPage(ed, 8);
    // An empty depth in row 4 is what makes the compile fail.
    curve->SetCell(4, 0, QString());
    // Starts from SETUP, so that ending up on the curve page can only be the work of the failed
    // compile.
    ed.ActivatePage(ed.Document().Setup());
    ed.CompileData(false);
    EXPECT_EQ(ed.CurrentPage(), curve);
    EXPECT_EQ(ed.CurrentGrid()->currentPageRow(), 4);
    EXPECT_EQ(ed.CurrentGrid()->currentColumn(), 0);
    // A failed compile leaves no log name behind.
    EXPECT_TRUE(ed.LastCompiledLog().isEmpty());
}

TEST_F(EditorFixture, RowCommandsAndCaption)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* lith = findPage(ed, 5);
    ed.ActivatePage(lith);
    // Stands in for the row dialog. It writes the answer through the references, and true means
    // OK. Insert and delete get the same range, two rows from row 2 on, so the delete takes out
    // just what the insert put in.
    DataEditorDialogHooks().rows = [](int mode, int& row, int& count) {
        if (mode == rdInsert) {
            row = 2;
            count = 2;
        }
        if (mode == rdDelete) {
            row = 2;
            count = 2;
        }
        return true;
    };
    const int rows = lith->RowCount();
    ed.Insert1Click();
    EXPECT_EQ(lith->RowCount(), rows + 2);
    EXPECT_TRUE(lith->Cell(2, 2).isEmpty());
    // "till" stood in row 2 and moves down by the two inserted rows to row 4.
    EXPECT_EQ(lith->Cell(4, 2), QStringLiteral("till"));
    ed.Delete1Click();
    EXPECT_EQ(lith->RowCount(), rows + 2); // the row count stays
    EXPECT_EQ(lith->Cell(2, 2), QStringLiteral("till"));

    // Selecting a cell of the last row of a data page adds a row.
    const int before = lith->RowCount();
    // Row 0 holds the titles, so the last row is RowCount() - 1.
    ed.CurrentGrid()->setCurrentCell(before - 1, 0);
    EXPECT_EQ(lith->RowCount(), before + 1);

    // A long file name is cut in the caption.
    const QString longName = dir.filePath(QString(40, QLatin1Char('a')) + QStringLiteral(".dat"));
    QFile::copy(sample, longName);
    ASSERT_TRUE(ed.LoadDataFile(longName));
    // The name has 40 letters and an extension, 44 characters in all. The caption keeps the first
    // 29 and adds three dots.
    EXPECT_EQ(ed.TabCaption(), QStringLiteral("Data - ") + QString(29, QLatin1Char('a')) + QStringLiteral("..."));
}

TEST_F(EditorFixture, ClosePromptSavesOnYes)
{
    // Answers Yes to whatever is asked and keeps the text, so that the wording can be checked
    // afterwards.
    struct YesResponder : plat::Responder {
        plat::Answer ask(const plat::Message& m) override
        {
            asked = m.text;
            return plat::ansYes;
        }
        QString asked;
    } yes;
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    // Nothing has been changed yet, so the tab may close without saving.
    EXPECT_TRUE(ed.CanCloseTab());
    findPage(ed, 8)->SetCell(1, 1, QStringLiteral("1"));
    // The cell was set on the page itself and not through the grid, so the modified flag is set by
    // hand.
    ed.SetModified(true);
    // The responder is a local object known to the process by its address, so it is taken out
    // again right after the call and before any check.
    plat::SetResponder(&yes);
    EXPECT_TRUE(ed.CanCloseTab());
    plat::SetResponder(nullptr);
    EXPECT_EQ(yes.asked, QStringLiteral("Save modifications to Corvane data file [%1]?").arg(QFileInfo(sample).absoluteFilePath()));
    EXPECT_FALSE(ed.Modified());
    // The backup proves that answering Yes ran the normal save.
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("Borehole 1.~da")));
}

TEST_F(EditorFixture, KeywordPickerFillsTheKeywordColumn)
{
    // The picker exists before the editor, so that activating the page can point it at the grid.
    TKeySelectFrm* picker = CreateKeySelectForm();
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    ed.ActivatePage(findPage(ed, 27)); // interbeds point the picker at the grid
    ASSERT_TRUE(picker->HasTarget());
    EXPECT_EQ(picker->Mode(), 1);
    ASSERT_TRUE(picker->LoadKeywords());
    // Keyword index 2 is used below, so the list must be long enough for it.
    ASSERT_GT(picker->Keywords().size(), 3);
    ed.CurrentGrid()->setCurrentCell(1, 2);
    picker->SetSelectedIndex(2);
    picker->SelectBtnClick();
    EXPECT_EQ(findPage(ed, 27)->Cell(1, 2), picker->Keywords()[2]);
    EXPECT_EQ(ed.CurrentGrid()->currentPageRow(), 2); // three columns: down one row
    EXPECT_TRUE(ed.Modified());
    picker->close();
    // Destroying the picker must also clear the global pointer to it, otherwise later code would
    // use a dead window.
    delete picker;
    EXPECT_EQ(gKeySelectFrm, nullptr);
}

TEST_F(EditorFixture, StatisticsAndCheckAgainstTheDesign)
{
    TDataPage page(TPageRole::Data, 8, PageTitles(8), 6);
    page.SetCell(1, 1, "1");
    // Not a number, so the statistics skip this row: two samples, 1 and 3, with the sum 4 and the
    // average 2.
    page.SetCell(2, 1, "x");
    page.SetCell(3, 1, "3");
    const QStringList lines = ColumnStatisticsLines(ColumnStatistics(page, 1));
    EXPECT_EQ(lines, (QStringList{"Samples = 2", "Minimum = 1.0000", "Maximum = 3.0000", "Sum     = 4.0000",
                                  "Average = 2.0000"}));
    const QString file = WriteColumnStatistics(page, 1);
    // The page belongs to no named data file, so the report goes out under the "untitled" name.
    EXPECT_EQ(file, gSystemFolder + QStringLiteral("untitled.txt"));

    TDataDocument doc;
    ReadDataFile(doc, sample);
    // Adds a page the design doesn't use, so the check has something to report.
    doc.CreateDataPage(8, "NOT IN DESIGN");
    const QStringList report = CheckDataAgainstDesign(doc, gLogSettings.FilesFormat);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report[0], QString(37, QLatin1Char('=')));
    EXPECT_TRUE(report.contains(QStringLiteral("NOT IN DESIGN - ") + EntityTypeName(8)));

    // Each character counts as one unit in place of real font widths, so the limit of 8 means 8
    // characters.
    const auto width = [](const QString& t) { return int(t.size()); };
    // The text is 11 wide and breaks behind the comma. The blank is kept at the start of the
    // second line.
    EXPECT_EQ(WrapPrintLine("ALPHA, BETA", width, 8), (QStringList{"ALPHA,", " BETA"}));
    // Without a place to break, the line stays whole although it is 16 wide.
    EXPECT_EQ(WrapPrintLine("ABCDEFGHIJKLMNOP", width, 8), QStringList{"ABCDEFGHIJKLMNOP"});
}

TEST_F(EditorFixture, BatchCompileWritesItsLog)
{
    TBatchRow good;
    good.dataFile = sample;
    good.designFile = gLogSettings.FilesFormat;
    good.top = 0;
    good.bottom = -50;
    good.scale = 50;
    good.outputFile = dir.filePath("batch.qnt");
    // Differs from the good row in its file names alone, so its error comes from the missing data
    // file.
    TBatchRow bad = good;
    bad.dataFile = dir.filePath("missing.dat");
    bad.outputFile = dir.filePath("missing.qnt");
    const QString cwd = QDir::currentPath();
    const QStringList log = RunBatchCompile({good, bad}, false);
    // The batch must leave the current folder as it found it, also after a row that failed.
    EXPECT_EQ(QDir::currentPath(), cwd);
    // Two heading lines and one line for each row. Rows are numbered from 1.
    ASSERT_EQ(log.size(), 4);
    EXPECT_EQ(log[0], QStringLiteral("Batch Log"));
    EXPECT_EQ(log[1], QStringLiteral("---------"));
    EXPECT_EQ(log[2], QStringLiteral("1 - File [%1] successfully compiled.").arg(sample));
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("2 - Error: ")));
    EXPECT_TRUE(QFileInfo::exists(good.outputFile));
    EXPECT_FALSE(QFileInfo::exists(bad.outputFile));
    EXPECT_TRUE(QFileInfo::exists(gSystemFolder + QStringLiteral("Batchlog.txt")));
    // A row's depths are written to the shared settings and stay there after the run, so later
    // code sees -50 as the bottom depth.
    EXPECT_EQ(gLogSettings.CompileBottomDepth, -50.0);
}

// The batch compile dialog's rows name letters a compiled log cannot keep
// by their page, row, column and line, and refuse an empty data file by name.
TEST_F(EditorFixture, BatchCompileNamesLettersALogCannotKeepAndRefusesAnEmptyFile)
{
    QFile in(sample);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray letters = in.readAll();
    in.close();
    // Counts the line ends before the text and adds 1. Text on the third line has two line ends
    // before it and gives 3.
    const int line = int(letters.left(letters.indexOf("Water strike")).count('\n')) + 1;
    // The dotless i doesn't exist in Latin-1. The replacement contains no line end, so the line
    // number found above still holds.
    letters.replace("Water strike", QStringLiteral("Water str\u0131ke").toUtf8());
    // logWritten separates a warning, after which the log is still written, from an error, which
    // leaves no output.
    struct Case {
        const char* what;
        QByteArray data;
        QString wanted; // in the row's last log line
        bool logWritten;
    };
    // One path serves all cases, because the expected messages quote it.
    const QString data = dir.filePath("case.dat");
    const std::vector<Case> cases = {
        {"a letter a log cannot keep", letters,
         QStringLiteral("1 - Warning: ") , true},
        {"an empty file", QByteArray(), QStringLiteral("\"%1\" is empty").arg(data), false},
        {"blank lines only", QByteArray("\r\n  \r\n"), QStringLiteral("\"%1\" is empty").arg(data), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.data);
        f.close();
        TBatchRow row;
        row.dataFile = data;
        row.designFile = gLogSettings.FilesFormat;
        row.top = 0;
        row.bottom = -80;
        row.scale = 50;
        row.outputFile = dir.filePath("case.qnt");
        // The first case writes this very file. If it were left there, the later cases would find
        // an output they didn't make.
        QFile::remove(row.outputFile);
        const QStringList log = RunBatchCompile({row}, false);
        ASSERT_FALSE(log.isEmpty());
        const QString all = log.join('\n');
        EXPECT_TRUE(log.last().contains(c.wanted)) << all.toStdString();
        EXPECT_EQ(QFileInfo::exists(row.outputFile), c.logWritten);
        if (c.logWritten) {
            EXPECT_TRUE(
                log.last().contains(QStringLiteral("Page [COMMENTS], row 1, column 2 (line %1): \"\u0131\"").arg(line)))
                << all.toStdString();
        } else {
            EXPECT_TRUE(log.last().startsWith(QStringLiteral("1 - Error: "))) << all.toStdString();
        }
    }
}

// The batch compile dialog's rows meet the bounds of the file tree's
// compile before anything is written: an existing output stays as it was.
TEST_F(EditorFixture, BatchCompileRefusesDepthsAndPaperBeyondTheBounds)
{
    // Each case breaks one bound. A NaN depth needs its own case because comparisons such as
    // greater than are false for it, so a plain range test would let it through. In the paper case
    // the depth is just inside 1000000, which leaves the paper length as the reason to refuse.
    struct Case {
        const char* name;
        double top, bottom, scale;
        const char* wanted;
    };
    const Case cases[] = {
        {"depth", 0, -1e7, 50, "lie beyond 1000000 depth units"},
        {"not a number", 0, std::nan(""), 50, "lie beyond 1000000 depth units"},
        {"paper", 0, -999999, 1, "the longest log that can be compiled is 100000 inches"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBatchRow row;
        row.dataFile = sample;
        row.designFile = gLogSettings.FilesFormat;
        row.top = c.top;
        row.bottom = c.bottom;
        row.scale = c.scale;
        row.outputFile = dir.filePath("kept.qnt");
        {
            // The inner block closes the file, so its content is on disk before the batch runs.
            QFile f(row.outputFile);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("an older log");
        }
        const QStringList log = RunBatchCompile({row}, false);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log.last().startsWith(QStringLiteral("1 - Error: "))) << log.join('\n').toStdString();
        EXPECT_TRUE(log.last().contains(QLatin1String(c.wanted))) << log.join('\n').toStdString();
        QFile f(row.outputFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("an older log"));
        // No temporary log may be left beside the output either.
        EXPECT_EQ(QDir(dir.path()).entryList({"~Qn*"}, QDir::Files), QStringList{});
    }
}

TEST_F(EditorFixture, KeywordEditorEditsTheKeywordFile)
{
    TKeyEditDlg dlg;
    const QStringList start = dlg.Keywords();
    ASSERT_GT(start.size(), 3);
    EXPECT_FALSE(dlg.Modified());
    // A keyword differing only in case is refused.
    EXPECT_FALSE(dlg.AddUnique(start[0].toLower() == start[0] ? start[0].toUpper() : start[0].toLower()));
    // So is one longer than a compiled log looks up (60 characters).
    EXPECT_FALSE(dlg.AddUnique(QString(61, QLatin1Char('q'))));
    EXPECT_FALSE(dlg.Modified());
    EXPECT_TRUE(dlg.AddUnique(QStringLiteral("zz breccia")));
    EXPECT_TRUE(dlg.Modified());
    EXPECT_EQ(dlg.Keywords().last(), QStringLiteral("zz breccia"));

    dlg.SetCurrentIndex(int(dlg.Keywords().size()) - 1);
    // The tests below need a known starting value, as a new keyword's width isn't fixed here.
    const int before = dlg.CurrentPattern()->FillWidth;
    dlg.SetFillWidthText(QStringLiteral("250")); // refused: the width stays
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, before);
    dlg.SetFillWidthText(QStringLiteral("40"));
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 40);
    dlg.SetFillWidthText(QString()); // ignored
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 40);
    dlg.SetFillWidthText(QStringLiteral("0")); // waits for the field's limits
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 40);
    dlg.SetFillWidthText(QStringLiteral("100"));
    dlg.StepFillWidth(1); // stops at 100
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 100);

    // Deleting the last row moves the current row to the new last row.
    const int count = int(dlg.Keywords().size());
    dlg.DeleteCurrent();
    EXPECT_EQ(dlg.CurrentIndex(), count - 2);

    // The search starts at the current row and goes on behind a find.
    dlg.SetCurrentIndex(0);
    dlg.SearchIndex = -1;
    // The search text is the start of the first keyword, so the search has to include the current
    // row to stop at 0.
    ASSERT_TRUE(dlg.FindNext(start[0].left(2)));
    EXPECT_EQ(dlg.CurrentIndex(), 0);

    const QStringList listing = dlg.TextListing();
    EXPECT_EQ(listing[0], QStringLiteral("Corvane KeyWord List"));
    EXPECT_EQ(listing[1], QString(20, QLatin1Char('-')));
    // One line for each keyword and four others, two of which are the title and its underline.
    EXPECT_EQ(listing.size(), 4 + dlg.Keywords().size());

    const QString saved = dir.filePath("saved.key");
    ASSERT_TRUE(dlg.SaveKeywords(saved));
    TKeyList back;
    // Reads the file with the keyword list class and not the dialog, so the file itself is
    // checked.
    ASSERT_TRUE(back.LoadKeyFile(saved, true));
    EXPECT_EQ(back.Count(), int(dlg.Keywords().size()));
}

TEST_F(EditorFixture, ReadOnlyFileStaysModifiedAndBackupNamesAreBare)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    findPage(ed, 8)->SetCell(1, 1, QStringLiteral("3"));
    ed.SetModified(true);
    QFile::setPermissions(sample, QFile::ReadOwner);
    // A caption that is too long is cut and ends in dots, which can hide the read-only mark, so
    // either form is accepted.
    EXPECT_TRUE(ed.TabCaption().endsWith(QStringLiteral("...")) || ed.TabCaption().contains(QStringLiteral("(Read Only)")));
    ed.Save1Click();
    // The save couldn't write the file, so the change must still count as unsaved.
    EXPECT_TRUE(ed.Modified());
    EXPECT_EQ(ed.StatusPanel(1)->text(), QStringLiteral("MODIFIED"));
    // The copy made next takes over these permissions, so the write right is given back first.
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);

    // A backup copy opens under its bare name, so Save asks for a name.
    const QString backup = dir.filePath("Borehole 1.~da");
    // QFile::copy won't overwrite, so this also shows that the failed save left no backup file
    // behind.
    ASSERT_TRUE(QFile::copy(sample, backup));
    ASSERT_TRUE(ed.LoadDataFile(backup));
    EXPECT_EQ(ed.FileName(), QStringLiteral("Borehole 1"));
    bool asked = false;
    // Records that a name was asked for and returns none, so nothing is written.
    DataEditorDialogHooks().fileName = [&](const QString&, const QString&, const QString&, bool) {
        asked = true;
        return QString();
    };
    ed.Save1Click();
    EXPECT_TRUE(asked);
}

TEST_F(EditorFixture, EnterInTheLastRowGoesBackToTheFirst)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    ed.ActivatePage(ed.Document().Setup());
    TDataGrid* grid = ed.CurrentGrid();
    ed.show();
    grid->setCurrentCell(1, 2);
    ed.StartCellEdit();
    ASSERT_TRUE(grid->isEditing());
    // Item views create their cell editors as children of the viewport. The whole grid is searched
    // if none is found there.
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    if (!line)
        line = grid->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("12.5"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line, &enter);
    QApplication::processEvents(); // the delegate commits on the next turn
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 2), QStringLiteral("12.5"));
    EXPECT_EQ(grid->currentPageRow(), 1); // SETUP has one row: back to row 1
    EXPECT_TRUE(ed.Modified());
}

TEST_F(EditorFixture, NewDocumentFromTheDesignAndPrinting)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.NewFromDesignTemplate());
    EXPECT_GT(ed.Document().PageCount(), 1);
    // A document built from the design holds no work of the user yet, so it is unmodified and its
    // window may be reused.
    EXPECT_FALSE(ed.Modified());
    EXPECT_TRUE(ed.Reusable());
    EXPECT_EQ(ed.FileName(), QStringLiteral("Untitled"));
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 0), QStringLiteral("0"));
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 1), QStringLiteral("-100"));
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 4), QStringLiteral("0"));
    // The pages are those the design needs: the check finds no difference.
    const QStringList report = CheckDataAgainstDesign(ed.Document(), gLogSettings.FilesFormat);
    EXPECT_TRUE(report.isEmpty()) << report.join('\n').toStdString();

    // A design file of another kind is refused.
    EXPECT_FALSE(ed.BuildTemplateFromDesign(dir.filePath("design.txt")));

    TDataDocument doc;
    ReadDataFile(doc, sample);
    QString pdf;
    ASSERT_TRUE(PrintDataDocument(doc, nullptr, &pdf));
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // The print chooses this path, not the test, so the file is removed by hand.
    QFile::remove(pdf);
}

// The data file's print to a PDF file on a full disk (the safe-write
// helper's room for tests) keeps the older file and says why, naming it.
TEST_F(EditorFixture, APrintedDataFileOnAFullDiskKeepsTheOlderPdf)
{
    TDataDocument doc;
    ReadDataFile(doc, sample);
    // This is the name the print writes to, so the older file has to lie exactly there.
    const QString pdf = plat::ProcessTempFolder() + QStringLiteral("/Qnpr.pdf");
    const QByteArray old(1500, 'o');
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    test::RecordingResponder responder;
    plat::SetResponder(&responder);
    // 256 bytes are far too few for a PDF of this document, which is larger than 1000 bytes. A
    // room of -1 lifts the limit again.
    plat::SetSafeWriteRoomForTests(256);
    const bool printed = PrintDataDocument(doc, nullptr);
    plat::SetSafeWriteRoomForTests(-1);
    plat::SetResponder(nullptr);
    // The limit and the responder were reset before this first check, so a failed ASSERT can't
    // leave either in force for later tests.
    EXPECT_FALSE(printed);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.contains(pdf)) << responder.messages[0].text.toStdString();
    // The wildcards and the hidden filter also catch a part-written file under a similar name, so
    // the failed print must have cleaned up after itself.
    EXPECT_EQ(QDir(plat::ProcessTempFolder()).entryList({QStringLiteral("*Qnpr.pdf*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Qnpr.pdf")});
    QFile::remove(pdf);
}

TEST_F(EditorFixture, PagesMoveAndDeleteButSetupStaysFirst)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    TDataPage* first = ed.Document().Page(1);
    TDataPage* second = ed.Document().Page(2);
    ed.ActivatePage(first);
    // The page stands right behind SETUP, which must stay first, so it can't go further left.
    EXPECT_FALSE(ed.Action("MoveLeft1")->isEnabled());
    EXPECT_TRUE(ed.Action("MoveRight1")->isEnabled());
    ed.MoveRight1Click();
    EXPECT_EQ(ed.Document().Page(1), second);
    EXPECT_EQ(ed.Document().Page(2), first);
    EXPECT_EQ(ed.CurrentPage(), first);
    // The first call undoes the move to the right. The second has nowhere to go and changes
    // nothing.
    ed.MoveLeft1Click();
    ed.MoveLeft1Click(); // not before the first data page
    EXPECT_EQ(ed.Document().Page(1), first);
    EXPECT_EQ(ed.Document().Page(0), ed.Document().Setup());

    const int pages = ed.Document().PageCount();
    struct YesResponder : plat::Responder {
        plat::Answer ask(const plat::Message&) override { return plat::ansYes; }
    } yes;
    plat::SetResponder(&yes);
    ed.DeleteCurrPage();
    plat::SetResponder(nullptr);
    EXPECT_EQ(ed.Document().PageCount(), pages - 1);
    // The pointer serves as a value to look up and is not followed, since its page has just been
    // deleted.
    EXPECT_EQ(ed.Document().IndexOf(first), -1);
    EXPECT_TRUE(ed.Modified());
    // SETUP cannot be deleted.
    ed.ActivatePage(ed.Document().Setup());
    ed.DeleteCurrPage();
    EXPECT_EQ(ed.Document().PageCount(), pages - 1);
}

TEST_F(EditorFixture, FillDepthAndLongDescriptions)
{
    // With positive depths the interval is typed as 0 to 10 and the filled values grow downwards.
    gLogSettings.CompilePositiveDepth = true;
    TLogEditFrm ed;
    ed.Document().Setup()->SetCell(1, 0, "0");
    ed.Document().Setup()->SetCell(1, 1, "10");
    ed.CreateDataPage(8, "GR");
    // The fill dialog, answered with an interval of 3 and 2 decimals.
    SetDialogRunner([](QDialog& d) {
        // Any dialog other than the fill dialog is cancelled, so an unexpected one can't stop the
        // test.
        auto* fill = qobject_cast<TFillDepthFrm*>(&d);
        if (!fill)
            return int(QDialog::Rejected);
        fill->IntervalEd->setText(QStringLiteral("3"));
        fill->DecimalsEd->setValue(2);
        return int(QDialog::Accepted);
    });
    ed.CurrentGrid()->setCurrentCell(1, 0);
    ed.FillDepthColumn1Click();
    SetDialogRunner({});
    TDataPage* p = ed.CurrentPage();
    EXPECT_EQ(p->Cell(1, 0), QStringLiteral("0.00"));
    // Steps of 3 from 0 give 0, 3, 6, 9 and 12. The fill ends with the first value that reaches or
    // passes the bottom of 10, which is row 5, and row 6 stays empty.
    EXPECT_EQ(p->Cell(5, 0), QStringLiteral("12.00"));
    EXPECT_TRUE(p->Cell(6, 0).isEmpty());
    gLogSettings.CompilePositiveDepth = false;

    ed.CreateDataPage(5, "LITHOLOGY");
    TDataGrid* g = ed.CurrentGrid();
    // A description may have 2048 characters. One more is refused as a whole and not cut, so the
    // cell stays empty.
    EXPECT_FALSE(g->model()->setData(g->model()->index(0, 4), QString(2049, QLatin1Char('d')), Qt::EditRole));
    EXPECT_TRUE(ed.CurrentPage()->Cell(1, 4).isEmpty());
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, 4), QString(2048, QLatin1Char('d')), Qt::EditRole));
    // A keyword is held to what a compiled log keeps and a keyword file looks up.
    EXPECT_TRUE(g->model()->setData(g->model()->index(0, 2), QString(300, QLatin1Char('k')), Qt::EditRole));
    // Unlike the description, a keyword that is too long is accepted and cut to its first 60
    // characters.
    EXPECT_EQ(ed.CurrentPage()->Cell(1, 2).size(), 60);
}

TEST_F(EditorFixture, SaveAsChecksTheExtension)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    QString answer = dir.filePath("well.txt");
    // The hook reads the variable at the time of each call, so changing it below changes the next
    // answer.
    DataEditorDialogHooks().fileName = [&](const QString&, const QString&, const QString&, bool) { return answer; };
    ed.SaveAs1Click(); // asked about the extension; No (the unattended answer) keeps it unsaved
    EXPECT_FALSE(QFileInfo::exists(answer));
    answer = dir.filePath("well");
    ed.SaveAs1Click();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("well.dat")));
    EXPECT_EQ(ed.FileName(), QFileInfo(dir.filePath("well.dat")).absoluteFilePath());

    // Rows: go to 0 goes to row 1, far past the end to the last row.
    ed.ActivatePage(findPage(ed, 8));
    DataEditorDialogHooks().rows = [](int, int& row, int&) {
        row = 0;
        return true;
    };
    ed.Goto1Click();
    EXPECT_EQ(ed.CurrentGrid()->currentPageRow(), 1);
    DataEditorDialogHooks().rows = [](int, int& row, int&) {
        row = 999999;
        return true;
    };
    // Read before the jump, because arriving there adds a row. With 10 rows the last is 9, and
    // afterwards there are 11, which is lastRow + 2.
    const int lastRow = ed.CurrentPage()->RowCount() - 1;
    ed.Goto1Click();
    EXPECT_EQ(ed.CurrentGrid()->currentPageRow(), lastRow);
    EXPECT_EQ(ed.CurrentPage()->RowCount(), lastRow + 2); // reaching the last row adds one
}

TEST_F(EditorFixture, SaveCommitsAnOpenCellEdit)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    ed.ActivatePage(findPage(ed, 8));
    TDataGrid* grid = ed.CurrentGrid();
    grid->setCurrentCell(1, 1);
    ed.StartCellEdit();
    ASSERT_TRUE(grid->isEditing());
    auto* line = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->setText(QStringLiteral("77.7"));
    // Saves while the cell editor is still open. The typed text has to reach the page before the
    // file is written, or it would be lost.
    ed.Save1Click();
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(findPage(ed, 8)->Cell(1, 1), QStringLiteral("77.7"));
    // The line ends on both sides show that the file has exactly this row, with nothing before or
    // after the two values.
    EXPECT_TRUE(QString::fromLatin1(readAll(sample)).contains(QStringLiteral("\r\n0.00\t77.7\r\n")));
}

TEST_F(EditorFixture, SetupValuesGoToTheSettingsWithTheDepthSign)
{
    TDataDocument doc;
    doc.Setup()->SetCell(1, 0, "10");
    doc.Setup()->SetCell(1, 1, "250");
    doc.Setup()->SetCell(1, 4, "1200");
    gLogSettings.CompilePositiveDepth = true;
    // The user typed positive depths, but the settings hold depths below the surface as negative,
    // so 10 and 250 become -10 and -250. The elevation is no depth and keeps its sign.
    TSetupValues v = ApplySetupToSettings(doc);
    EXPECT_EQ(gLogSettings.CompileTopDepth, -10.0);
    EXPECT_EQ(gLogSettings.CompileBottomDepth, -250.0);
    EXPECT_EQ(v.elevation, 1200.0);
    EXPECT_EQ(v.easting, 0.0); // an empty cell gives 0
    gLogSettings.CompilePositiveDepth = false;
    v = ApplySetupToSettings(TDataDocument());
    EXPECT_EQ(v.top, 0.0);
    EXPECT_EQ(v.bottom, 0.0);
}

TEST_F(EditorFixture, TwoCompilesOpenTwoViewersOnTwoFiles)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    // No viewer is closed between the two compiles, so the second must choose a new file name
    // instead of writing over the log the first one shows.
    ed.CompileData(false);
    TCorscopeFrm* first = MainWindowServices().ActiveViewer();
    const QString a = ed.LastCompiledLog();
    ed.CompileData(false);
    TCorscopeFrm* second = MainWindowServices().ActiveViewer();
    const QString b = ed.LastCompiledLog();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    // The test deletes both viewers itself and marks their logs as saved first.
    for (TCorscopeFrm* v : {first, second}) {
        v->Saved = true;
        delete v;
    }
}

TEST_F(EditorFixture, TheIntervalDialogComesFirstAndCancelEndsTheCompile)
{
    TLogEditFrm ed;
    ASSERT_TRUE(ed.LoadDataFile(sample));
    std::vector<int> contexts;
    // Returning false cancels the interval dialog. Each call leaves its help context in the list,
    // so both the number of calls and the topic can be checked.
    CompileDialogs().interval = [&contexts](int helpContext) {
        contexts.push_back(helpContext);
        return false;
    };
    ed.CompileData(true);
    EXPECT_EQ(contexts, std::vector<int>{hcCompileInterval});
    EXPECT_TRUE(ed.LastCompiledLog().isEmpty());
    // Without the interval question the dialog is not asked.
    ed.CompileData(false);
    // The count is still 1, so the second compile ran without calling the hook.
    EXPECT_EQ(contexts.size(), 1u);
    EXPECT_FALSE(ed.LastCompiledLog().isEmpty());
    // The fixture doesn't reset these hooks, and this one refers to a local list, so it is taken
    // out here.
    CompileDialogs() = TCompileDialogs{};
    if (TCorscopeFrm* v = MainWindowServices().ActiveViewer()) {
        v->Saved = true;
        delete v;
    }
}

// The check's report opens in a read-only text view; File > Close closes it
// without asking to save a text no one typed.
TEST_F(EditorFixture, TheCheckReportClosesWithoutAskingToSave)
{
    TDataDocument doc;
    // A minimal data file whose one curve has a name the design doesn't know, which gives the
    // report some content.
    ReadDataLines(doc, {"SETUP:\t0\t-100", "CURVE:\tNOT IN THE DESIGN", "-10\t1", "END-DATA:"});
    const QStringList report = CheckDataAgainstDesign(doc, gLogSettings.FilesFormat);
    ASSERT_FALSE(report.isEmpty());
    test::ScopedRecordingResponder responder;
    responder.answer = plat::ansCancel; // a question would keep the window
    // A QPointer turns null when its object is destroyed, which is how the test sees that closing
    // the view also deletes it.
    QPointer<TStringListViewFrm> view = ShowStringListView(report);
    // The menu is worked with real input, so the window must be on the screen first.
    ASSERT_TRUE(test::RunUntil([&] { return view->windowHandle() && view->windowHandle()->isExposed(); }));
    ASSERT_TRUE(test::ClickMenuItem(view, QStringLiteral("File"), QStringLiteral("Close1")));
    EXPECT_TRUE(test::RunUntil([&] { return view.isNull(); }));
    // gtest evaluates the text behind the check only on failure, when there is a message, so
    // front() is never called on an empty list.
    EXPECT_TRUE(responder.messages.empty()) << responder.messages.front().text.toStdString();
    // After a normal close the pointer is null and this does nothing. It cleans up a view that
    // failed to close.
    delete view.data();
}

