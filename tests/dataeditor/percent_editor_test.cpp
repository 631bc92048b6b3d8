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
#include <QListWidget>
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
