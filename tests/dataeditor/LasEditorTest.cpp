// The LAS commands of the data editor: the import wizard run through the
// dialog runner into a Multi-Curve page, SETUP and edit texts; the export of
// that page read back; the column tools on a page; the menu entries; and
// corvane_las on the published example files.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

#include "dataeditor/ColumnTools.h"
#include "dataeditor/ColumnToolsDlg.h"
#include "dataeditor/DataFile.h"
#include "dataeditor/LasEditorCommands.h"
#include "dataeditor/LasExportFrm.h"
#include "dataeditor/LasImportDlg.h"
#include "LasTestSupport.h"
#include "dataeditor/LasReader.h"
#include "dataeditor/LogEditFrm.h"
#include "dataeditor/ui/ModalRun.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

namespace {

// Three records from 100.0 to 101.0 at step 0.5. The middle one has the null value -999.25 for GR,
// and a comment line sits between the first two records, so both have to be handled before the
// expected cells come out right. The tests below repeat these numbers, so a change here must be
// carried into their expectations.
const QByteArray kLas = "# a contractor's file\r\n"
                        "~VERSION INFORMATION\r\n VERS. 2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\r\n"
                        " WRAP. NO : ONE LINE PER DEPTH STEP\r\n"
                        "~WELL INFORMATION\r\nSTRT.M 100.0 : START DEPTH\r\nSTOP.M 101.0 : STOP DEPTH\r\n"
                        "STEP.M 0.5 : STEP\r\nNULL. -999.25 : NULL VALUE\r\nWELL. A-1 : WELL\r\n"
                        "~CURVE INFORMATION\r\nDEPT.M : DEPTH\r\nGR.GAPI : GAMMA RAY\r\nRHOB.G/CC : DENSITY\r\n"
                        "~PARAMETER INFORMATION\r\nBHT.DEGC 35.5 : BOTTOM HOLE TEMPERATURE\r\n"
                        "~A\r\n100.0 45.25 2.3456\r\n# between\r\n100.5 -999.25 2.5\r\n101.0 61.125 2.75\r\n";

// The settings and the dialog runner are global, so the fixture sets each LAS import option its
// tests rely on and clears the runner afterwards. Each test gets its own temporary folder, which
// is why two tests can both write a v3.las.
struct LasEditor : ::testing::Test {
    void SetUp() override
    {
        // The settings are loaded before the assignments below, so the values assigned here are
        // the ones the tests run with. A failure here ends SetUp and the test body does not run.
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
        gLogSettings.LasIncludeSetup = true;
        gLogSettings.LasIncludeHeader = true;
        gLogSettings.LasIncludeParameters = true;
        gLogSettings.LasReverseInfo = false;
        // Four decimals is what turns the file's 45.25 into the cell text "45.2500".
        gLogSettings.LasDecimals = 4;
        // With this on, a cell equal to the file's NULL value is replaced by the text in
        // LasNullReplace, so GR at 100.5 becomes "NULL" instead of a number.
        gLogSettings.LasConvertNulls = true;
        gLogSettings.LasNullReplace = "NULL";
        las = dir.filePath("well.las");
        // The file object is local to SetUp, so it is flushed and closed before a test body opens
        // the path.
        QFile f(las);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kLas);
    }
    // Runs even when an assertion has ended the test early. The runners capture locals of the test
    // by reference, so one left installed would refer to variables that are gone.
    void TearDown() override { SetDialogRunner({}); }
    // Runs the import with the wizard answered: the file, every curve, Finish.
    void runImport(TLogEditFrm& ed, const QString& file)
    {
        // The runner stands in for the modal loop: it gets the dialog the command has built, fills
        // it in and returns the result code. A dialog of another type is rejected, so an
        // unexpected one cannot block the test.
        SetDialogRunner([&](QDialog& d) {
            auto* w = qobject_cast<TLASImportDlg*>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->SetLasFile(file);
            // Starts at row 1 and leaves row 0 as the wizard set it up.
            for (int r = 1; r < w->CurveGrid()->rowCount(); ++r)
                w->CurveGrid()->item(r, 0)->setCheckState(Qt::Checked);
            w->ShowPage(2);
            w->OKBtnClick();
            w->OKBtnClick();
            // The wizard's own result is passed on, not a fixed Accepted, so a file the wizard
            // refuses also ends the import as refused.
            return w->result();
        });
        LASImportClick(ed);
        SetDialogRunner({});
    }
    QTemporaryDir dir;
    QString las;
};

// Returns the first page of type 17, or nullptr when the import made none, so callers must check
// before using it. The search begins at page 1 and passes over page 0.
TDataPage* multiCurvePage(TLogEditFrm& ed)
{
    for (int i = 1; i < ed.Document().PageCount(); ++i)
        if (ed.Document().Page(i)->Type == 17)
            return ed.Document().Page(i);
    return nullptr;
}

} // namespace

TEST_F(LasEditor, ImportFillsAMultiCurvePageSetupAndEditTexts)
{
    TLogEditFrm ed;
    runImport(ed, las);
    TDataPage* p = multiCurvePage(ed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ed.CurrentPage(), p);
    EXPECT_TRUE(ed.Modified());
    // Column 0 holds the depth, and GR and RHOB follow in file order. Data rows count from 1, so
    // Cell(2, 1) is GR at depth 100.5.
    ASSERT_EQ(p->ColCount(), 3);
    EXPECT_EQ(p->Titles().value(1), "GR");
    EXPECT_EQ(p->Titles().value(2), "RHOB");
    EXPECT_EQ(p->Cell(1, 0), "100.0000");
    EXPECT_EQ(p->Cell(1, 1), "45.2500");
    EXPECT_EQ(p->Cell(1, 2), "2.3456");
    EXPECT_EQ(p->Cell(2, 1), "NULL");
    EXPECT_EQ(p->Cell(3, 0), "101.0000");
    EXPECT_EQ(p->Cell(3, 1), "61.1250");
    // SETUP gets the first and last depth, 100 and 101, in the same four-decimal form as the data
    // cells.
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 0), "100.0000");
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 1), "101.0000");
    // Entries of the well and parameter sections become edit texts under their mnemonics, while
    // those of the version section are left out.
    const QStringList texts = ed.Document().GetPageEntityNames(ed.Document().DefaultEditTextPage());
    EXPECT_TRUE(texts.contains("WELL"));
    EXPECT_TRUE(texts.contains("BHT"));
    EXPECT_TRUE(texts.contains("STRT"));
    EXPECT_FALSE(texts.contains("VERS"));
    EXPECT_FALSE(texts.contains("WRAP"));
}

TEST_F(LasEditor, ARefusedFileLeavesTheDocumentUnchanged)
{
    TLogEditFrm ed;
    const int pages = ed.Document().PageCount();
    const QString v3 = dir.filePath("v3.las");
    QFile f(v3);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("~V\nVERS. 3.0 :\n~C\nDEPT.M :\nGR. :\n~A\n1 2\n");
    // The file must be closed by hand because f stays in scope during the import, and buffered
    // text might not be on disk yet.
    f.close();
    test::ScopedRecordingResponder responder;
    runImport(ed, v3);
    EXPECT_EQ(ed.Document().PageCount(), pages);
    EXPECT_FALSE(ed.Modified());
    ASSERT_FALSE(responder.messages.empty());
    EXPECT_TRUE(responder.messages[0].text.contains("Version Invalid"));
}

// "Convert Depth Units" converts the SETUP depths with the data depths.
TEST_F(LasEditor, ConvertedDepthsGoToSetupToo)
{
    TLogEditFrm ed;
    // Has its own runner because runImport does not touch the unit options, which have to be set
    // before the wizard is finished.
    SetDialogRunner([&](QDialog& d) {
        auto* w = qobject_cast<TLASImportDlg*>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->SetLasFile(las);
        for (int r = 1; r < w->CurveGrid()->rowCount(); ++r)
            w->CurveGrid()->item(r, 0)->setCheckState(Qt::Checked);
        w->ShowPage(2);
        // The controls are found by their captions. If a caption changes, the loop sets nothing
        // and the depth check below fails with an unconverted 100.
        for (QCheckBox* c : w->findChildren<QCheckBox*>())
            if (c->text() == QStringLiteral("Convert Depth Units"))
                c->setChecked(true);
        for (QRadioButton* b : w->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("Feet to Meters"))
                b->setChecked(true);
        w->OKBtnClick();
        w->OKBtnClick();
        return w->result();
    });
    LASImportClick(ed);
    SetDialogRunner({});
    TDataPage* p = multiCurvePage(ed);
    ASSERT_NE(p, nullptr);
    // 100 ft times 0.3048 is 30.48 m. Comparing SETUP with the page's first and last rows then
    // shows that both went through the same conversion.
    EXPECT_EQ(p->Cell(1, 0), FormatUserFixed(100.0 * 0.3048, 4));
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 0), p->Cell(1, 0));
    EXPECT_EQ(ed.Document().Setup()->Cell(1, 1), p->Cell(3, 0));
}

// Reading on after the LAS 3.0 question imports nothing this reader knows;
// the user is told so rather than left with nothing.
TEST_F(LasEditor, Las3ReadOnAfterTheQuestionEndsWithAMessage)
{
    TLogEditFrm ed;
    const int pages = ed.Document().PageCount();
    const QString v3 = dir.filePath("v3.las");
    QFile f(v3);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("~VERSION INFORMATION\r\n VERS. 3.0 : CWLS LOG ASCII STANDARD -VERSION 3.0\r\n"
            " WRAP. NO : ONE LINE PER DEPTH STEP\r\n DLM . COMMA : DELIMITING CHARACTER\r\n"
            "~Well Information\r\n STRT.M 10.0 : First\r\n STOP.M 11.0 : Last\r\n STEP.M 0.5 : STEP\r\n"
            " NULL. -999.25 : NULL VALUE\r\n~CURVE INFORMATION\r\n DEPT.M : DEPTH\r\n GR.GAPI : GAMMA\r\n"
            "~Log_Data | Log_Definition\r\n10.0,45\r\n10.5,46\r\n11.0,47\r\n");
    f.close();
    test::ScopedRecordingResponder responder;
    // Answers yes to the version question, so the import reads on instead of stopping at the first
    // message.
    responder.answer = plat::ansYes;
    runImport(ed, v3);
    EXPECT_EQ(ed.Document().PageCount(), pages);
    EXPECT_FALSE(ed.Modified());
    // Two messages are needed: the version question first and the closing report last. The check
    // also guards front() and back() against an empty list.
    ASSERT_GE(responder.messages.size(), 2u);
    EXPECT_TRUE(responder.messages.front().text.contains("Version Invalid"));
    EXPECT_TRUE(responder.messages.back().text.contains("No data was imported from " + v3))
        << responder.messages.back().text.toStdString();
    EXPECT_TRUE(responder.messages.back().text.contains("LAS 3.0"));
}

// The imported page exported to LAS at the file's step reads back to the
// file's values within the written precision; so does a page a data file
// round trip has been through.
TEST_F(LasEditor, ImportedPageExportsBackToTheSameValues)
{
    TLogEditFrm ed;
    runImport(ed, las);
    ASSERT_NE(multiCurvePage(ed), nullptr);
    const QString dat = dir.filePath("well.dat");
    ASSERT_TRUE(ed.SaveDataFile(dat, false));
    // The export runs from this second editor, which knows the page only through the saved data
    // file, so a loss in saving or loading would show up in the LAS values too.
    TLogEditFrm again;
    ASSERT_TRUE(again.LoadDataFile(dat));

    const QString out = dir.filePath("back.las");
    // The step equals that of the imported file, so each exported depth falls on an existing row.
    gLogSettings.LasStep = 0.5;
    gLogSettings.LasDecimals = 4;
    gLogSettings.LasDepthDecimals = 2;
    // Turns the "NULL" cell back into the number the source file had, which the comparison below
    // expects.
    gLogSettings.LasNullExport = "-999.25";
    gLogSettings.CompilePositiveDepth = true;
    gLogSettings.LasClosestPoint = true;
    SetDialogRunner([&](QDialog& d) {
        auto* w = qobject_cast<TLASExportFrm*>(&d);
        if (!w)
            return int(QDialog::Rejected);
        // Only EXPECT can be used here: a failing ASSERT returns without a value, and this lambda
        // must return an int.
        EXPECT_EQ(w->StartDepthEd->text(), "100.0000");
        // The two rows are GR and RHOB; the depth column is not offered as a curve.
        EXPECT_EQ(w->CurveGrid()->rowCount(), 2);
        w->LASNameEd->setText(out);
        w->MetersRb->setChecked(true);
        w->ShowPage(3);
        w->OKBtnClick();
        return w->result();
    });
    LASExportClick(again);
    SetDialogRunner({});

    TLASReader r;
    const LasHeader h = ReadLasHeader(r, out);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.start, 100);
    EXPECT_EQ(h.stop, 101);
    EXPECT_EQ(r.Step, 0.5);
    ASSERT_EQ(r.CurveCount(), 3);
    // One entry per curve, depth included. ReadData returns the number of records and fills v
    // record by record, so three records of three curves give nine values and v[4] is GR at 100.5.
    r.CurveSelection = {1, 1, 1};
    std::vector<double> v;
    ASSERT_EQ(r.ReadData(v), 3);
    const std::vector<double> expected = {100, 45.25, 2.3456, 100.5, -999.25, 2.5, 101, 61.125, 2.75};
    // The tolerance is half a unit of the fourth decimal, the largest rounding error that four
    // written decimals can cause.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v[i], expected[i], 5e-5) << i;
}

TEST_F(LasEditor, ColumnToolsRewriteTheCurrentPage)
{
    TLogEditFrm ed;
    TDataPage* p = ed.CreateDataPage(8, "GR");
    // Row 0 is not a data row, so four rows hold three samples: depths 0, 10 and 20 with values 1,
    // 2 and 3.
    p->SetRowCount(4);
    for (int r = 1; r <= 3; ++r) {
        p->SetCell(r, 0, QString::number((r - 1) * 10));
        p->SetCell(r, 1, QString::number(r));
    }
    ed.RefreshPage(p);
    // Clears the flag raised while building the page, so the later checks show only what the
    // column tool did.
    ed.SetModified(false);
    // Cancel changes nothing.
    SetDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    ColumnToolClick(ed, ctResample);
    EXPECT_EQ(p->Cell(2, 0), "10");
    EXPECT_FALSE(ed.Modified());
    SetDialogRunner([](QDialog& d) {
        auto* f = qobject_cast<TResampleFrm*>(&d);
        f->IntervalEd->setText("5");
        f->DecimalsEd->setValue(1);
        return int(QDialog::Accepted);
    });
    ColumnToolClick(ed, ctResample);
    EXPECT_TRUE(ed.Modified());
    // Depths 0 to 20 at interval 5 give five samples in rows 1 to 5; the count of 7 includes row 0
    // and one row after them. Depth 5 lies halfway between the values 1 and 2, hence 1.5, and row
    // 5 is depth 20 with its original 3.
    EXPECT_EQ(p->RowCount(), 7);
    EXPECT_EQ(p->Cell(2, 0), "5.0");
    EXPECT_EQ(p->Cell(2, 1), "1.5");
    EXPECT_EQ(p->Cell(5, 1), "3.0");

    SetDialogRunner([](QDialog& d) {
        auto* m = qobject_cast<TMathFrm*>(&d);
        m->FirstCb->setCurrentIndex(1);
        m->OutputCb->setCurrentIndex(1);
        // Operator index 2 multiplies: 1.5 in row 2 times 10 gives 15, written back to the same
        // column without decimals.
        m->OperatorCb->setCurrentIndex(2);
        m->ConstantEd->setText("10");
        m->DecimalsEd->setValue(0);
        return int(QDialog::Accepted);
    });
    ColumnToolClick(ed, ctMathConstant);
    EXPECT_EQ(p->Cell(2, 1), "15");
    // The filter does nothing on a page that is not a curve page.
    ed.ActivatePage(ed.Document().Setup());
    // Stays false only if the command returns before it opens a dialog; a rejected dialog alone
    // would not prove that.
    bool asked = false;
    SetDialogRunner([&](QDialog&) {
        asked = true;
        return int(QDialog::Rejected);
    });
    ColumnToolClick(ed, ctFilter);
    EXPECT_FALSE(asked);
}

TEST_F(LasEditor, MenuEntries)
{
    TLogEditFrm ed;
    ASSERT_NE(ed.Action("LASImport1"), nullptr);
    QAction* exp = ed.Action("LASExport1");
    ASSERT_NE(exp, nullptr);
    EXPECT_FALSE(HasLasExportablePage(ed));
    // A page of type 5 does not count as exportable, while one of type 8 does, so having some page
    // is not enough.
    ed.CreateDataPage(5, "LITHOLOGY");
    EXPECT_FALSE(HasLasExportablePage(ed));
    ed.CreateDataPage(8, "GR");
    EXPECT_TRUE(HasLasExportablePage(ed));
    // No exportable data: the warning.
    TLogEditFrm empty;
    test::ScopedRecordingResponder responder;
    LASExportClick(empty);
    // Exactly one message: the command warns once and stops, and no runner is installed to answer
    // a dialog.
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "No numeric data was found to export to LAS");
}

// corvane_las on the published example files: the counts of their ~C and ~A
// sections; version 3.0 refused with error 1 and a non-zero exit.
TEST(CorvaneLas, PublishedFiles)
{
    const QString tool = QStringLiteral(CORVANE_BINARY_DIR "/bin/corvane_las");
    const QString data = QStringLiteral(CORVANE_SOURCE_DIR "/../shared/data/las");
    if (!QFile::exists(tool) || !QDir(data).exists())
        GTEST_SKIP() << "no tool or no example files";
    // The text fields are whole output lines, and first is null where the first record is not
    // compared. The curve count includes the depth curve, as the eight numbers of the first sample
    // record show.
    struct Expect {
        const char* file;
        int curves;
        const char* records;
        const char* first;
    };
    const Expect files[] = {
        {"v1.2-sample.las", 8, "records 3", "first 1670 123.45 2550 0.45 123.45 123.45 110.2 105.6"},
        {"v1.2-sample_big.las", 8, "records 29897", nullptr},
        {"v1.2-sample_wrapped.las", 36, "records 5", nullptr},
        {"v2.0-sample_2.0_based.las", 3, "records 6", "first 0 0.2125 16564.1445"},
        {"v2.0-sample_2.0_wrapped.las", 36, "records 2", nullptr},
    };
    for (const Expect& e : files) {
        SCOPED_TRACE(e.file);
        QProcess p;
        p.start(tool, {data + "/" + e.file});
        // Returns false if the tool did not start or ran past a minute, so the exit code is read
        // only from a finished run.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.filter(QRegularExpression("^curve ")).size(), e.curves);
        // Matches a complete line, so "records 3" is not satisfied by a line such as "records 30".
        EXPECT_TRUE(lines.contains(e.records));
        if (e.first) {
            EXPECT_TRUE(lines.contains(e.first));
        }
    }
    QProcess p;
    p.start(tool, {data + "/v3.0-sample_3.0.las"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardError().contains("error 1: Version Invalid or Version newer than 2.0"));
}
