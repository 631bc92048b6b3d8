// The data editor's small dialogs and the keyword editor as a user works
// them, with real mouse clicks and keys: the keyword picker opened from the
// modal percentage editor takes the clicks; the entity-name dialog shows its
// proposal selected, so typing replaces it; the rows, entity-name and
// multi-column dialogs open their help topics; the keyword editor keeps its
// list sorted, opens the pattern picker from the picture, deletes with the
// Delete key, takes digits only as the fill width and shows "not found"
// above its stay-on-top Find window.
#include <gtest/gtest.h>

#include "compiler/KeyList.h"
#include "dataeditor/DataPage.h"
#include "dataeditor/GridDialogs.h"
#include "dataeditor/KeyEditDlg.h"
#include "dataeditor/KeySelectFrm.h"
#include "foundation/HelpPages.h"
#include "foundation/PatternLibrary.h"
#include "foundation/ProgramFolders.h"
#include "foundation/Settings.h"
#include "support/HelpTopics.h"
#include "support/ModalDriver.h"
#include "support/RealInput.h"
#include "support/RecordingResponder.h"
#include "support/TestSettings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWindow>

namespace {

// A click that comes the way the window system delivers it: a window that a
// modal dialog blocks never receives it.
void WindowClick(QWidget* w, QPoint at)
{
    QWidget* top = w->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, w->mapTo(top, at));
}

QPushButton* ButtonTexted(QWidget* parent, const QString& text)
{
    for (QPushButton* b : parent->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct DialogsInput : ::testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::LoadTestSettings(dir.filePath("system")));
        QDir().mkpath(gSystemFolder);
    }
    void TearDown() override
    {
        KeywordPatternPicker() = nullptr;
        FindWindowRunner() = nullptr;
        DataEditorDialogHooks() = {};
        SetHelpOpener(nullptr);
        delete gKeySelectFrm;
    }
    // A keyword file of the keywords in the given order.
    QString keywordFile(const QStringList& keywords)
    {
        TKeyList list;
        for (const QString& k : keywords)
            list.Add(k, std::make_unique<TKeyPattern>());
        const QString file = dir.filePath("unsorted.key");
        EXPECT_TRUE(list.SaveKeyFile(file, true));
        return file;
    }
    QTemporaryDir dir;
    test::ScopedRecordingResponder responder;
};

} // namespace

// The percentage editor runs modally; "&Add Keywords" opens the picker above
// it, so the clicks on a keyword and on "&Select" reach the picker and the
// keyword reaches the list; closing the picker hands the clicks back.
TEST_F(DialogsInput, TheKeywordPickerOpenedFromTheModalPercentageEditorTakesClicks)
{
    QStringList names{"SHALE"};
    QString picked;
    bool pickerWasModal = false;
    test::WhenModalOpens<TPatPercFrm>([&](TPatPercFrm* dlg) {
        test::ClickButton(dlg->AddBtn);
        TKeySelectFrm* picker = gKeySelectFrm;
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(test::RunUntil([picker] { return picker->isVisible() && picker->windowHandle(); }));
        pickerWasModal = QApplication::activeModalWidget() == picker;
        auto* list = picker->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_GT(list->count(), 2);
        // The row the picker did not select itself, once the list is laid
        // out.
        const int row = list->currentRow() == 2 ? 3 : 2;
        list->scrollToItem(list->item(row));
        test::RunUntil([] { return false; }, 100);
        picked = list->item(row)->text();
        WindowClick(list->viewport(), list->visualItemRect(list->item(row)).center());
        ASSERT_TRUE(test::RunUntil([list, row] { return list->currentRow() == row; }, 2000));
        QPushButton* select = ButtonTexted(picker, "&Select");
        ASSERT_NE(select, nullptr);
        WindowClick(select, select->rect().center());
        QPushButton* close = ButtonTexted(picker, "&Close");
        ASSERT_NE(close, nullptr);
        WindowClick(close, close->rect().center());
        ASSERT_TRUE(test::RunUntil([picker] { return !picker->isVisible(); }));
        // The editor takes clicks again: its OK.
        auto* ok = dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        ASSERT_TRUE(test::RunUntil([dlg] { return QApplication::activeModalWidget() == dlg; }));
        WindowClick(ok, ok->rect().center());
    });
    EXPECT_TRUE(ExecutePercentHeadersDialog(names));
    EXPECT_TRUE(pickerWasModal);
    ASSERT_FALSE(picked.isEmpty());
    EXPECT_EQ(names, QStringList({"SHALE", picked}));
    // Opened again from a grid, the picker is modeless.
    ASSERT_TRUE(test::RunUntil([] { return gKeySelectFrm->windowModality() == Qt::NonModal; }));
}

// The proposed name is selected when the dialog shows: typing replaces it.
TEST_F(DialogsInput, TheEntityNameDialogShowsItsProposalSelected)
{
    QString name = "Gamma Ray";
    QString group;
    test::WhenModalOpens<QDialog>([](QDialog* dlg) {
        auto* combo = dlg->findChild<QComboBox*>("NameEdCmb");
        ASSERT_NE(combo, nullptr);
        ASSERT_TRUE(test::RunUntil([combo] { return combo->lineEdit()->hasSelectedText(); }, 2000));
        EXPECT_EQ(combo->lineEdit()->selectedText(), "Gamma Ray");
        QTest::keyClicks(combo->lineEdit(), "Resistivity");
        test::ClickButton(dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    ASSERT_TRUE(ExecuteEntityNameDialog(name, group, {}, QString(), nullptr));
    EXPECT_EQ(name, "Resistivity");
}

// Each dialog's Help button opens its topic.
TEST_F(DialogsInput, TheRowsEntityNameAndMultiColumnDialogsHaveHelp)
{
    test::HelpTopics help({149, 78, 80});
    auto helpThenCancel = [](QDialog* dlg) {
        auto* box = dlg->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr) << dlg->windowTitle().toStdString();
        QPushButton* helpButton = box->button(QDialogButtonBox::Help);
        ASSERT_NE(helpButton, nullptr) << dlg->windowTitle().toStdString();
        test::ClickButton(helpButton);
        test::ClickButton(box->button(QDialogButtonBox::Cancel));
    };
    struct Case {
        int context;
        std::function<void()> run;
    };
    TDataPage page(TPageRole::Data, 24, PageTitles(24), 6);
    const Case cases[] = {
        {149, [] { int row = 1, count = 1; ExecuteRowsDialog(rdInsert, row, count); }},
        {78, [] { QString n = "A", g; ExecuteEntityNameDialog(n, g, {}, QString(), nullptr); }},
        {80, [&page] { ExecuteMultiColumnDialog(page, 24, {}); }},
    };
    for (const Case& c : cases) {
        help.opened.clear();
        test::WhenModalOpens<QDialog>(helpThenCancel);
        c.run();
        ASSERT_EQ(help.opened.size(), 1) << c.context;
        EXPECT_TRUE(help.opened[0].toLocalFile().endsWith(QStringLiteral("c%1.html").arg(c.context)))
            << help.opened[0].toString().toStdString();
    }
}

// The list is sorted after loading and after Add; a new "aaa" goes first.
TEST_F(DialogsInput, TheKeywordEditorKeepsItsListSorted)
{
    gLogSettings.FilesKeyWords = keywordFile({"SHALE", "COAL", "sandstone", "Limestone"});
    TKeyEditDlg dlg;
    EXPECT_EQ(dlg.Keywords(), QStringList({"COAL", "Limestone", "sandstone", "SHALE"}));
    DataEditorDialogHooks().inputText = [](const QString&, const QString&, QString& value) {
        value = "aaa";
        return true;
    };
    dlg.show();
    test::ClickButton(ButtonTexted(&dlg, "&Add"));
    EXPECT_EQ(dlg.Keywords(), QStringList({"aaa", "COAL", "Limestone", "sandstone", "SHALE"}));
    // The new keyword is the current row.
    EXPECT_EQ(dlg.CurrentIndex(), 0);
    auto* list = dlg.findChild<QListWidget*>("ListBox1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentItem()->text(), "aaa");
    EXPECT_TRUE(dlg.Modified());
}

// A click on the pattern picture opens the pattern picker; the Delete key
// in the list deletes the current keyword; the width edit takes digits only.
TEST_F(DialogsInput, TheKeywordEditorsPictureDeleteKeyAndWidthEdit)
{
    gLogSettings.FilesKeyWords = keywordFile({"COAL", "LIMESTONE", "SHALE"});
    TKeyEditDlg dlg;
    dlg.show();
    ASSERT_TRUE(test::RunUntil([&dlg] { return dlg.isVisible(); }));
    int picks = 0;
    KeywordPatternPicker() = [&picks](QString&, TPatternFill& fill) {
        ++picks;
        fill.pattern = 7;
        return true;
    };
    auto* picture = dlg.findChild<QLabel*>("PatternImg");
    ASSERT_NE(picture, nullptr);
    dlg.SetCurrentIndex(1);
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
    EXPECT_EQ(picks, 1);
    ASSERT_NE(dlg.CurrentPattern(), nullptr);
    EXPECT_EQ(dlg.CurrentPattern()->Pattern, 7);

    auto* list = dlg.findChild<QListWidget*>("ListBox1");
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(dlg.Keywords(), QStringList({"COAL", "SHALE"}));
    EXPECT_EQ(dlg.CurrentIndex(), 1);

    auto* width = dlg.findChild<QLineEdit*>("FillEDIT");
    ASSERT_NE(width, nullptr);
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, "4x-5a0");
    // The letters, the sign and the digit that would make 450 are refused;
    // the field shows what is stored. (A decimal point is shown as typed and
    // refused by the field when OK is pressed.)
    EXPECT_EQ(width->text(), "45");
    ASSERT_NE(dlg.CurrentPattern(), nullptr);
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 45);
    width->selectAll();
    QTest::keyClicks(width, "x7");
    EXPECT_EQ(width->text(), "7");
    EXPECT_EQ(dlg.CurrentPattern()->FillWidth, 7);
}

// "Not found": while the message shows, the stay-on-top Find window is no
// longer above other windows; afterwards it is again.
TEST_F(DialogsInput, TheNotFoundMessageIsNotHiddenUnderTheFindWindow)
{
    gLogSettings.FilesKeyWords = keywordFile({"COAL", "SHALE"});
    TKeyEditDlg dlg;
    dlg.show();
    struct Watch : test::RecordingResponder {
        QWindow* find = nullptr;
        bool onTopDuringMessage = true;
        plat::Answer ask(const plat::Message& m) override
        {
            if (find)
                onTopDuringMessage = find->flags().testFlag(Qt::WindowStaysOnTopHint);
            return RecordingResponder::ask(m);
        }
    } watch;
    plat::SetResponder(&watch);
    FindWindowRunner() = [&watch](TFindKeyDlg& find) {
        find.show();
        ASSERT_TRUE(test::RunUntil([&find] { return find.windowHandle() != nullptr; }));
        watch.find = find.windowHandle();
        find.SrchEDIT->setText("granite");
        test::ClickButton(find.NextBtn);
        EXPECT_TRUE(find.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
        find.close();
    };
    test::ClickButton(ButtonTexted(&dlg, "&Find"));
    plat::SetResponder(&responder);
    ASSERT_EQ(watch.messages.size(), 1u);
    EXPECT_EQ(watch.messages[0].text, "The search string [GRANITE] was not found!");
    EXPECT_FALSE(watch.onTopDuringMessage);
}
