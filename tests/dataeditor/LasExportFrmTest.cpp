// The export list from the editor's pages, and the "LAS Export" wizard
// writing a file from page columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "dataeditor/LasExportFrm.h"
#include "LasTestSupport.h"
#include "dataeditor/LasReader.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"

// Each expected text reads name:page:column, where the column is a zero-based place among all of
// the page's columns, the depth columns included. GAMMA on page 1 therefore gets 1, while PORO on
// page 3 gets 2 because Top and Base come before it.
TEST(LasExportList, ColumnsByPageType)
{
    const QList<TLasPageInfo> pages = {
        {1, 8, {"GAMMA"}, {"Depth", "GAMMA"}},
        {2, 17, {"A", "B"}, {"Depth", "A", "B"}},
        {3, 9, {"PORO"}, {"Top", "Base", "PORO"}},
        {4, 18, {"X", "Y"}, {"Top", "Base", "X", "Y"}},
        {5, 7, {"SCALE"}, {"Depth", "Left", "Right"}},
        {6, 12, {"PCT"}, {"Top", "Base", "Sand", "Shale"}},
        {7, 5, {"LITH"}, {"Top", "Base", "Lith"}},
        {8, 17, {}, {"Depth", "Z"}},
    };
    // The page type decides where the names come from: type 7 joins the curve name and the column
    // title (SCALE_Left), and type 12 uses the titles alone (Sand, Shale). The type 5 page and the
    // page with no curve names add nothing.
    const auto items = BuildLasExportList(pages);
    QStringList names;
    for (const TDataRec& r : items)
        names << QString("%1:%2:%3").arg(r.ColumnName).arg(r.PageIndex).arg(r.ColIndex);
    EXPECT_EQ(names, (QStringList{"GAMMA:1:1", "A:2:1", "B:2:2", "PORO:3:2", "X:4:2", "Y:4:3", "SCALE_Left:5:1",
                                  "SCALE_Right:5:2", "Sand:6:2", "Shale:6:3"}));
}

TEST(LasExportFrm, WritesTheSelectedCurvesOntoTheDepthGrid)
{
    QTemporaryDir dir;
    const QList<QStringList> curve = {{"Depth", "0", "10", "20"}, {"GAMMA", "1", "2", "3"}};
    const QList<QStringList> interval = {{"Top", "0", "10"}, {"Base", "10", "20"}, {"PORO", "7", "9"}};
    std::vector<TDataRec> items = BuildLasExportList({{1, 8, {"GAMMA"}, curve.value(0)}, {2, 9, {"PORO"}, {}}});
    ASSERT_EQ(items.size(), 2u);
    // The first cell of a column is its title, so mid(1) hands over the values alone. Page 1 is
    // the point data, and the other page is the interval data.
    auto columnTexts = [&](int page, int col) {
        const QList<QStringList>& p = page == 1 ? curve : interval;
        return p.value(col).mid(1);
    };
    // These settings are global to the process, so those the written file depends on are set
    // before the dialog is built.
    gLogSettings.CompileUnitInchs = false;
    gLogSettings.LasASCIIFormat = true;
    gLogSettings.LasClosestPoint = true;
    gLogSettings.LasStep = 5;
    gLogSettings.LasFixedColumnWidth = false;
    gLogSettings.LasDepthDecimals = 1;
    gLogSettings.LasDecimals = 1;
    gLogSettings.LasNullExport = "-999.25";
    gLogSettings.CompilePositiveDepth = true;
    TLASExportFrm dlg("0", "20", items, columnTexts);
    EXPECT_TRUE(dlg.MetersRb->isChecked());
    EXPECT_EQ(dlg.WellInfoGrid()->item(10, 0)->text(), "API");
    // The first exported curve keeps units of its own: the depth units
    // belong to the depth curve only.
    EXPECT_TRUE(!dlg.CurveGrid()->item(0, 2) || dlg.CurveGrid()->item(0, 2)->text().isEmpty());
    dlg.CurveGrid()->setItem(0, 2, new QTableWidgetItem("API"));
    // Switching to feet and back runs the unit change twice; the unit typed for GAMMA has to
    // survive both.
    dlg.FeetRb->setChecked(true);
    dlg.MetersRb->setChecked(true);
    EXPECT_EQ(dlg.CurveGrid()->item(0, 2)->text(), "API");
    // QTableWidget::item returns null for a cell that was never filled, so the cell is either
    // edited or given a new item, which the table then owns.
    dlg.WellInfoGrid()->item(1, 1) ? dlg.WellInfoGrid()->item(1, 1)->setText("A-1")
                                   : dlg.WellInfoGrid()->setItem(1, 1, new QTableWidgetItem("A-1"));

    test::ScopedRecordingResponder responder;
    // Without a file name, OK on the last page only reports and goes back to page 0. That is why
    // page 3 has to be shown again before the second click.
    dlg.ShowPage(3);
    dlg.OKBtnClick();
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Enter a name for your LAS file.");
    EXPECT_EQ(dlg.CurrentPage(), 0);
    const QString out = dir.filePath("out.las");
    dlg.LASNameEd->setText(out);
    dlg.ShowPage(3);
    dlg.OKBtnClick();
    ASSERT_EQ(dlg.result(), QDialog::Accepted) << (responder.messages.empty() ? "" : responder.messages.back().text.toStdString());

    TLASReader r;
    const LasHeader h = ReadLasHeader(r, out);
    ASSERT_TRUE(h.ok);
    EXPECT_EQ(h.start, 0);
    EXPECT_EQ(h.stop, 20);
    EXPECT_EQ(r.Step, 5);
    EXPECT_EQ(h.depthUnit, lduMetres);
    ASSERT_EQ(r.CurveCount(), 3);
    // The header list holds four texts per curve, so index 4 is the name of the second curve,
    // after the four of the depth curve.
    EXPECT_EQ(h.curves[4], "GAMMA");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains("\r\nGAMMA.API ")) << text.constData();
        EXPECT_TRUE(text.contains("\r\nDepth.M ")) << text.constData();
        EXPECT_FALSE(text.contains("GAMMA.M"));
    }
    EXPECT_TRUE(h.well.contains("WELL.       A-1                          :WELL NAME"));
    r.CurveSelection = {1, 1, 1};
    std::vector<double> v;
    ASSERT_EQ(r.ReadData(v), 5);
    // Five records of depth, GAMMA, PORO. Depth 5 lies midway between 0 and 10 and takes the
    // deeper value 2. Depth 10 is the base of one interval and the top of the next, and takes the
    // upper one's 7.
    EXPECT_EQ(v, (std::vector<double>{0, 1, 7, 5, 2, 7, 10, 2, 7, 15, 3, 9, 20, 3, 9}));
}
