// The pattern percentage editor: Delete, the keyword limit, the keyword
// picker aimed at its list and the remembered position.
#include <gtest/gtest.h>

#include "dataeditor/GridDialogs.h"
#include "dataeditor/KeySelectFrm.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

struct PercentEditor : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
    }
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
};

} // namespace

TEST_F(PercentEditor, DeleteByKeyAndButtonAndAtMost120Keywords)
{
    TPatPercFrm dlg({"LIMESTONE", "SHALE", "SANDSTONE"});
    dlg.PercentLb->setCurrentRow(1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(dlg.PercentLb, &del);
    EXPECT_EQ(dlg.Names(), QStringList({"LIMESTONE", "SANDSTONE"}));
    dlg.PercentLb->setCurrentRow(0);
    dlg.DeleteBtn->click();
    EXPECT_EQ(dlg.Names(), QStringList({"SANDSTONE"}));

    for (int i = 1; i < TPatPercFrm::kMaxPercentKeywords; ++i)
        ASSERT_TRUE(dlg.AddKeyword(QStringLiteral("K%1").arg(i)));
    EXPECT_EQ(dlg.Names().size(), 120);
    EXPECT_TRUE(responder.messages.empty());
    EXPECT_FALSE(dlg.AddKeyword("ONE MORE"));
    EXPECT_EQ(dlg.Names().size(), 120);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "Can't add [ONE MORE], the maximum (120) has been reached.");
}

TEST_F(PercentEditor, AddKeywordsAimsThePickerAtTheListAndThePlaceIsRemembered)
{
    gLogSettings.ColumnEditLeft = -1;
    gLogSettings.ColumnEditTop = -1;
    {
        TPatPercFrm dlg({"SHALE"});
        dlg.AddKeywordsClick();
        ASSERT_NE(gKeySelectFrm, nullptr);
        EXPECT_TRUE(gKeySelectFrm->HasTarget());
        EXPECT_EQ(gKeySelectFrm->Mode(), 0);
        dlg.move(123, 77);
        dlg.reject();
        // Closing lets the picker go and remembers the place.
        EXPECT_FALSE(gKeySelectFrm->HasTarget());
        EXPECT_EQ(gLogSettings.ColumnEditLeft, dlg.x());
        EXPECT_EQ(gLogSettings.ColumnEditTop, dlg.y());
    }
    const int left = gLogSettings.ColumnEditLeft;
    const int top = gLogSettings.ColumnEditTop;
    TPatPercFrm again({"SHALE"});
    EXPECT_EQ(again.pos(), QPoint(left, top));
    delete gKeySelectFrm;
}

TEST_F(PercentEditor, TheMultiColumnEditorNumbersItsRowsAndFloatsTheNameList)
{
    TMultiColF dlg({"GAMMA", "SP"}, 17, {"RESISTIVITY", "GAMMA"});
    EXPECT_EQ(dlg.windowTitle(), "Multi-Data Column Editor");
    ASSERT_EQ(dlg.HeaderGrd->rowCount(), 40);
    EXPECT_EQ(dlg.HeaderGrd->horizontalHeaderItem(0)->text(), "Order");
    EXPECT_EQ(dlg.HeaderGrd->horizontalHeaderItem(1)->text(), "Curve Name");
    EXPECT_EQ(dlg.HeaderGrd->item(0, 0)->text(), "1");
    EXPECT_EQ(dlg.HeaderGrd->item(39, 0)->text(), "40");
    // The list: the design's names, then the titles it lacks.
    QStringList list;
    for (int i = 0; i < dlg.NameCmb->count(); ++i)
        list << dlg.NameCmb->itemText(i);
    EXPECT_EQ(list, QStringList({"RESISTIVITY", "GAMMA", "SP"}));
    EXPECT_EQ(dlg.NameCmb->currentText(), "GAMMA");

    // The order column cannot be chosen: the name beside it is.
    dlg.HeaderGrd->setCurrentCell(2, 0);
    EXPECT_EQ(dlg.HeaderGrd->currentColumn(), 1);
    EXPECT_EQ(dlg.HeaderGrd->currentRow(), 2);
    // An empty row shows the list's first entry; what the user types goes
    // into the cell and the list when the list moves on.
    EXPECT_EQ(dlg.NameCmb->currentText(), "RESISTIVITY");
    dlg.NameCmb->setCurrentText("CALIPER");
    dlg.HeaderGrd->setCurrentCell(5, 1);
    EXPECT_EQ(dlg.HeaderGrd->item(2, 1)->text(), "CALIPER");
    EXPECT_GE(dlg.NameCmb->findText("CALIPER"), 0);
    EXPECT_EQ(dlg.Titles(), QStringList({"GAMMA", "SP", "CALIPER"}));

    // Too long a name keeps the dialog open on its row.
    dlg.HeaderGrd->item(7, 1)->setText(QString(65, QLatin1Char('N')));
    dlg.HeaderGrd->setCurrentCell(0, 1);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_EQ(responder.messages[0].text, "The header name on line 8 is longer than 64 characters.");
    EXPECT_EQ(dlg.HeaderGrd->currentRow(), 7);
    EXPECT_EQ(dlg.NameCmb->currentText().size(), 65);
    dlg.NameCmb->setCurrentText(QString(64, QLatin1Char('N')));
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Titles().size(), 8);
}

// A name with a double quote (12" caliper) would be split by a data file,
// which writes the names between double quotes: the dialog stays open on its
// row and says so.
TEST_F(PercentEditor, TheMultiColumnEditorRefusesADoubleQuoteInAName)
{
    TMultiColF dlg({"GAMMA", "SP"}, 17, {});
    dlg.HeaderGrd->item(2, 1)->setText("12\" caliper");
    dlg.HeaderGrd->setCurrentCell(0, 1);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(responder.messages.size(), 1u);
    EXPECT_TRUE(responder.messages[0].text.startsWith("The header name on line 3 holds a double quote"))
        << responder.messages[0].text.toStdString();
    EXPECT_EQ(dlg.HeaderGrd->currentRow(), 2);
    dlg.NameCmb->setCurrentText("12'' caliper");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Titles(), QStringList({"GAMMA", "SP", "12'' caliper"}));
}
