// The "LAS Import" wizard driven offscreen: a picked file fills the header
// memo and the curve grid; the pages' checks; Finish hands the selection and
// options to the reader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>

#include "dataeditor/LasImportDlg.h"
#include "dataeditor/LasReader.h"
#include "design/DesignGlobals.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"

namespace {

// Writes a small file of four curves and three records. GR appears twice to force a renaming, and
// one RHOB reading is the NULL value. The file is closed, and so complete, when f goes out of
// scope at the return.
QString writeLas(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("w.las");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("~V\nVERS. 2.0 : x\nWRAP. NO : y\n~W\nSTRT.M 10 :\nSTOP.M 12 :\nSTEP.M 1 :\nNULL. -999.25 :\n"
            "WELL. A-1 : WELL\n~C\nDEPT.M : depth\nGR.GAPI : gamma\nGR.GAPI : gamma again\nRHOB.G/CC : density\n"
            "~A\n10 50 51 2.1\n11 60 61 -999.25\n12 70 71 2.3\n");
    return path;
}

} // namespace

// Picking a file must fill the caller's list, the memo and the curve grid at once, before any page
// is turned.
TEST(LasImportDlg, PickedFileFillsTheMemoAndCurveGridWithDistinctNames)
{
    QTemporaryDir dir;
    TLASReader reader;
    QStringList well, params;
    TLASImportDlg dlg(reader, well, params);
    dlg.SetLasFile(writeLas(dir));
    // Seven entries: the two version lines are listed together with the five of the well section.
    ASSERT_EQ(well.size(), 7);
    // The list holds the lines rebuilt with even spacing, while the memo checked below shows the
    // text as it is in the file.
    EXPECT_EQ(well[0], "VERS.   2.0");
    EXPECT_EQ(well[1], "WRAP.   NO");
    QTableWidget* g = dlg.CurveGrid();
    ASSERT_EQ(g->rowCount(), 4);
    EXPECT_EQ(g->item(1, 1)->text(), "GR");
    // Grid column 1 holds the names made distinct, so the second GR is shown as GR_2; column 2
    // holds the units.
    EXPECT_EQ(g->item(2, 1)->text(), "GR_2");
    EXPECT_EQ(g->item(3, 2)->text(), "G/CC");
    // Only the depth row starts out checked; the data curves are left for the user to choose.
    EXPECT_EQ(g->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(g->item(1, 0)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(dlg.findChild<QPlainTextEdit*>()->toPlainText().contains("WELL. A-1 : WELL"));
}

// Walks the wizard through its refusals in order, no file and then no curves, and at last through
// a Finish that leaves the reader ready to deliver the data.
TEST(LasImportDlg, PageChecksAndFinish)
{
    QTemporaryDir dir;
    gLogSettings.LasFilterTop = 0;
    gLogSettings.LasFilterBase = -100;
    TLASReader reader;
    QStringList well, params;
    TLASImportDlg dlg(reader, well, params);
    test::ScopedRecordingResponder responder;

    // Next on page 0 without a file is allowed; page 2 checks it.
    dlg.OKBtnClick();
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.CurrentPage(), 2);
    // The check fails on page 2 but leads back to page 0, where the file is picked.
    dlg.OKBtnClick();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "No valid LAS file has been selected.");
    EXPECT_EQ(dlg.CurrentPage(), 0);

    dlg.SetLasFile(writeLas(dir));
    dlg.ShowPage(2);
    // The depth row is checked, yet it does not count as a data column, so the wizard goes back to
    // the curve page.
    dlg.OKBtnClick();
    EXPECT_EQ(responder.messages.back().text, "No data columns have been selected.");
    EXPECT_EQ(dlg.CurrentPage(), 1);

    dlg.CurveGrid()->item(1, 0)->setCheckState(Qt::Checked);
    dlg.CurveGrid()->item(3, 0)->setCheckState(Qt::Checked);
    dlg.ShowPage(2);
    dlg.OKBtnClick();
    ASSERT_EQ(dlg.CurrentPage(), 3);
    // One entry per curve of the file, with 0 for the second GR. The count of 3 includes the
    // depth, while the design grid has rows for the two data curves only.
    EXPECT_EQ(reader.CurveSelection, (std::vector<int>{1, 1, 0, 1}));
    EXPECT_EQ(reader.SelectedCount, 3);
    ASSERT_EQ(dlg.DesignGrid()->rowCount(), 2);
    // The default width is shown in the user's units, so the expected text depends on the unit
    // factor in force.
    EXPECT_EQ(dlg.DesignGrid()->item(0, 5)->text(), QString(UnitFactor() == 1.0 ? "2.3" : "5.9"));
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.SelectedNames(), (QStringList{"DEPT", "GR", "RHOB"}));
    // The box that asks for a design file was never ticked, so there is no name to return.
    EXPECT_TRUE(dlg.DesignFileName().isEmpty());

    std::vector<double> values;
    // Finish itself reads no data: it leaves the selection in the reader, and the caller then
    // reads with it. The second GR (51, 61, 71) is left out, and the NULL reading stays a number.
    ASSERT_EQ(reader.ReadData(values), 3);
    EXPECT_EQ(values, (std::vector<double>{10, 50, 2.1, 11, 60, -999.25, 12, 70, 2.3}));
}

// A design column so wide that its right edge lies farther than the design
// reader takes is refused on the last page, naming its row and the widest it
// may be; nothing is accepted until the width fits.
TEST(LasImportDlg, AWidthBeyondTheDesignReadersBoundIsRefused)
{
    QTemporaryDir dir;
    gLogSettings.LasFilterTop = 0;
    gLogSettings.LasFilterBase = -100;
    TLASReader reader;
    QStringList well, params;
    TLASImportDlg dlg(reader, well, params);
    test::ScopedRecordingResponder responder;
    dlg.SetLasFile(writeLas(dir));
    dlg.CurveGrid()->item(1, 0)->setCheckState(Qt::Checked);
    dlg.CurveGrid()->item(3, 0)->setCheckState(Qt::Checked);
    dlg.ShowPage(2);
    dlg.OKBtnClick();
    ASSERT_EQ(dlg.CurrentPage(), 3);
    // The last page's check box and design file name.
    QWidget* page = dlg.DesignGrid();
    // Climbs from the grid to the widget that sits directly in the page stack. Searching from
    // there finds only this page's check box and edits, not those of the other pages.
    while (page->parentWidget() && !qobject_cast<QStackedWidget*>(page->parentWidget()))
        page = page->parentWidget();
    QCheckBox* create = page->findChild<QCheckBox*>();
    ASSERT_TRUE(create);
    // click() acts as a user's click and emits clicked(), which setChecked() would not do.
    create->click();
    QLineEdit* name = nullptr;
    // The grid may own line edits of its own, so those are passed over and the first one outside
    // it is taken as the file name.
    for (QLineEdit* e : page->findChildren<QLineEdit*>())
        if (!dlg.DesignGrid()->isAncestorOf(e))
            name = name ? name : e;
    ASSERT_TRUE(name);
    name->setText(dir.filePath("wide.ldfx"));
    ASSERT_EQ(dlg.DesignGrid()->rowCount(), 2);
    // Each column's scale (Min, Max).
    for (int r = 0; r < 2; ++r)
        for (const auto& [column, value] : {std::pair{1, "0"}, std::pair{2, "100"}})
            dlg.DesignGrid()->setItem(r, column, new QTableWidgetItem(QString::fromLatin1(value)));

    // Column 5 is the width. Only the second row is made too wide, so the message can be checked
    // for naming the right one.
    dlg.DesignGrid()->item(1, 5)->setText(QStringLiteral("300000"));
    const size_t before = responder.messages.size();
    dlg.OKBtnClick();
    // The refusal leaves the dialog open and usable: the same one is corrected and accepted below.
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(responder.messages.size(), before + 1);
    const QString text = responder.messages.back().text;
    // The message counts rows from 1, so grid row 1 is "row 2".
    EXPECT_TRUE(text.contains(QStringLiteral("row 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("at most"))) << text.toStdString();

    dlg.DesignGrid()->item(1, 5)->setText(QStringLiteral("2"));
    dlg.OKBtnClick();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}
